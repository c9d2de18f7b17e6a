#include "HitTest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/MapVocabulary.h"

// Coordinates come from map files and may lie anywhere in the 32-bit range,
// so differences are taken in 64 bits before they are used.

namespace {

// Distance between two points with the differences and the hypot in single
// precision, as the vertex tests measure it.
float SingleDistance(TPoint a, TPoint b) {
  const float dx = float(int64_t(a.X) - int64_t(b.X));
  const float dy = float(int64_t(a.Y) - int64_t(b.Y));
  return std::hypot(dx, dy);
}

bool IsClosedDrawMode(const QString& mode) {
  return mode == DrawModes::Circle || mode == DrawModes::Rectangle || mode == DrawModes::Freehand;
}

// Even-odd ray test: counts the edges of the closed polygon that a ray from p
// to the right crosses. The last point pairs with the first.
bool PolygonContains(const QList<TPoint>& pts, TPoint p) {
  const qsizetype n = pts.size();
  int crossings = 0;
  for (qsizetype j = 0; j < n; ++j) {
    const TPoint a = pts[j];
    const TPoint b = pts[(j + 1) % n];
    if ((a.Y > p.Y) != (b.Y > p.Y)) {
      // The product of two 33-bit differences fits no 64-bit integer in the
      // worst case; as doubles both factors are exact and the product is exact
      // wherever it fits 53 bits, which covers every 32-bit product.
      const double num = double(int64_t(b.X) - int64_t(a.X)) * double(int64_t(p.Y) - int64_t(a.Y));
      const double x = num / (double(int64_t(b.Y) - int64_t(a.Y)) + 0.000001) + double(a.X);
      if (x > double(p.X)) ++crossings;
    }
  }
  return (crossings % 2) == 1;
}

}  // namespace

double DistanceToSegment(TPoint p, TPoint a, TPoint b) {
  const double dx = double(b.X) - double(a.X);
  const double dy = double(b.Y) - double(a.Y);
  if (dx == 0.0 && dy == 0.0) return double(SingleDistance(p, a));
  double t = ((double(p.X) - double(a.X)) * dx + (double(p.Y) - double(a.Y)) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  const double cx = double(a.X) + t * dx;
  const double cy = double(a.Y) + t * dy;
  return std::hypot(double(p.X) - cx, double(p.Y) - cy);
}

const TMapText* FindTextAt(const TMapData& data, TPoint p, const THitTolerance& tol) {
  for (int i = data.Texts.Count() - 1; i >= 0; --i) {
    const TMapText* t = data.Texts[i];
    // A size that is not a number leaves the smallest square (std::max keeps the first).
    const double r = std::max(tol.TextSquare, double(t->Text.size()) * double(t->FontSize));
    const double dx = std::fabs(double(int64_t(p.X) - int64_t(t->Location.X)));
    const double dy = std::fabs(double(int64_t(p.Y) - int64_t(t->Location.Y)));
    if (dx < r && dy < r) return t;
  }
  return nullptr;
}

const TMapSymbol* FindSymbolAt(const TMapData& data, TPoint p, const THitTolerance& tol) {
  for (int i = data.Symbols.Count() - 1; i >= 0; --i) {
    const TMapSymbol* s = data.Symbols[i];
    const int64_t m = tol.SymbolMargin;
    const int64_t left = int64_t(s->Location.X) - m;
    const int64_t top = int64_t(s->Location.Y) - m;
    const int64_t right = int64_t(s->Location.X) + s->Width + m;
    const int64_t bottom = int64_t(s->Location.Y) + s->Height + m;
    if (left <= p.X && p.X < right && top <= p.Y && p.Y < bottom) return s;
  }
  return nullptr;
}

bool LineHitAt(const TMapLine& l, TPoint p, const THitTolerance& tol) {
  const QList<TPoint>& pts = l.Points;
  if (l.LineType == LineTypes::Text && !pts.isEmpty() && double(SingleDistance(p, pts.first())) < tol.TextLineStart)
    return true;
  for (const TPoint& q : pts)
    if (double(SingleDistance(p, q)) < tol.Vertex) return true;
  // A width that is not a number leaves the smallest threshold (std::max keeps the first).
  const double limit = std::max(tol.SegmentLeast, double(l.LineWidth) / 2.0 + tol.SegmentBeyondHalf);
  for (qsizetype j = 0; j + 1 < pts.size(); ++j)
    if (DistanceToSegment(p, pts[j], pts[j + 1]) < limit) return true;
  return false;
}

const TMapLine* FindLineAt(const TMapData& data, TPoint p, const THitTolerance& tol) {
  for (int i = data.Lines.Count() - 1; i >= 0; --i)
    if (LineHitAt(*data.Lines[i], p, tol)) return data.Lines[i];
  return nullptr;
}

const TMapLine* FindClosedShapeAt(const TMapData& data, TPoint p) {
  for (int i = data.Lines.Count() - 1; i >= 0; --i) {
    const TMapLine* l = data.Lines[i];
    if (!IsClosedDrawMode(l->DrawMode)) continue;
    const QList<TPoint>& pts = l->Points;
    if (pts.size() < 3) continue;
    if (l->DrawMode == DrawModes::Freehand && double(SingleDistance(pts.first(), pts.last())) > 50.0)
      continue;
    if (PolygonContains(pts, p)) return l;
  }
  return nullptr;
}
