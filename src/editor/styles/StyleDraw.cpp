#include "StyleDraw.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Styles {

double WidthOf(const TMapLine& line) {
  const double w = line.LineWidth;
  if (std::isnan(w)) return 0;
  return std::clamp(w, -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max()));
}

int PenWidth(int lo, int32_t r, int add) {
  const int64_t v = int64_t(r) + add;
  return int(std::clamp<int64_t>(v, lo, INT32_MAX));
}

// Liang-Barsky on the whole line.
bool LineInRect(TVec2 o, TVec2 u, const QRectF& r, double& s0, double& s1) {
  s0 = -std::numeric_limits<double>::infinity();
  s1 = std::numeric_limits<double>::infinity();
  const double p[4] = {-u.X, u.X, -u.Y, u.Y};
  const double q[4] = {o.X - r.left(), r.right() - o.X, o.Y - r.top(), r.bottom() - o.Y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      s0 = std::max(s0, t);
    else
      s1 = std::min(s1, t);
  }
  return s0 <= s1;
}

bool ClipToLimit(TVec2& a, TVec2& b) {
  const TVec2 u = b - a;
  double s0, s1;
  if (!LineInRect(a, u, QRectF(-CoordLimit, -CoordLimit, 2 * CoordLimit, 2 * CoordLimit), s0, s1))
    return false;
  s0 = std::max(s0, 0.0);
  s1 = std::min(s1, 1.0);
  if (s0 > s1) return false;
  const TVec2 a0 = a;
  a = a0 + u * s0;
  b = a0 + u * s1;
  return true;
}

void DrawSegment(TCanvas& canvas, TVec2 a, TVec2 b) {
  if (!InRange(a) || !InRange(b)) {
    if (!ClipToLimit(a, b)) return;
  }
  const TPoint ra = Round(a), rb = Round(b);
  canvas.MoveTo(ra.X, ra.Y);
  canvas.LineTo(rb.X, rb.Y);
}

std::vector<TVec2> ClipHalfPlane(const std::vector<TVec2>& in, TVec2 n, double c) {
  std::vector<TVec2> out;
  const size_t count = in.size();
  for (size_t i = 0; i < count; ++i) {
    const TVec2 a = in[i];
    const TVec2 b = in[(i + 1) % count];
    const double da = n.X * a.X + n.Y * a.Y - c;
    const double db = n.X * b.X + n.Y * b.Y - c;
    if (da <= 0) out.push_back(a);
    if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
      const double t = da / (da - db);
      out.push_back({a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)});
    }
  }
  return out;
}

void DrawPolygon(TCanvas& canvas, std::vector<TVec2> points) {
  if (!std::all_of(points.begin(), points.end(), InRange)) {
    points = ClipHalfPlane(points, {1, 0}, CoordLimit);
    points = ClipHalfPlane(points, {-1, 0}, CoordLimit);
    points = ClipHalfPlane(points, {0, 1}, CoordLimit);
    points = ClipHalfPlane(points, {0, -1}, CoordLimit);
  }
  if (points.size() < 2) return;
  QList<TPoint> out;
  out.reserve(qsizetype(points.size()));
  for (const TVec2& p : points) out.append(Round(p));
  canvas.Polygon(out);
}

namespace {
// Polylines up to this many points are handed to the canvas whole.
constexpr qsizetype PieceMinimum = 1024;
// Most points of one piece of a wide polyline: bound on the memory the
// canvas takes to stroke it.
constexpr qsizetype PieceMaximum = 4096;
// Bound: the most a polyline of more points than PieceMinimum strokes, as the
// sum over its visible segments of (visible length + pen width) x pen width: about
// 170 windows of 816 x 489 covered over. What lies past it is left out.
constexpr double MaxStrokeArea = double(int64_t(1) << 26);
}  // namespace

void DrawPolyline(TCanvas& canvas, const QList<TPoint>& points) {
  const qsizetype n = points.size();
  if (n <= PieceMinimum) {
    canvas.Polyline(points);
    return;
  }
  // A stroke lies within half its pen of its points; a segment none of whose
  // stroke reaches the visible area is left out, and a piece ends at a point
  // whose joins and ends cannot show either.
  const double margin = canvas.Pen.Width / 2.0 + 4;
  const QRectF area = canvas.VisibleRect().adjusted(-margin, -margin, margin, margin);
  auto touches = [&](qsizetype k) {
    const TVec2 a(points[k]), b(points[k + 1]);
    if (std::max(a.X, b.X) < area.left() || std::min(a.X, b.X) > area.right() ||
        std::max(a.Y, b.Y) < area.top() || std::min(a.Y, b.Y) > area.bottom())
      return false;
    double s0, s1;
    return LineInRect(a, b - a, area, s0, s1) && s1 >= 0 && s0 <= 1;
  };
  // The length of the part of segment k in the area.
  auto VisibleLength = [&](qsizetype k) {
    const TVec2 a(points[k]), b(points[k + 1]);
    double s0, s1;
    if (!LineInRect(a, b - a, area, s0, s1)) return 0.0;
    return std::max(0.0, std::min(s1, 1.0) - std::max(s0, 0.0)) * (b - a).Length();
  };
  // A wide pen joins and ends round, so a piece may also end at any point
  // and the next start there; a 1-pixel pen's joins depend on the segment
  // before, so its visible runs stay whole.
  const qsizetype longest = canvas.Pen.Width > 1 ? PieceMaximum : n;
  const double pen = std::max(1, canvas.Pen.Width);
  double stroked = 0;
  qsizetype k = 0;
  while (k + 1 < n && stroked <= MaxStrokeArea) {
    if (!touches(k)) {
      ++k;
      continue;
    }
    const qsizetype first = k;
    while (k + 1 < n && touches(k) && k + 1 - first + 1 < longest && stroked <= MaxStrokeArea) {
      stroked += (VisibleLength(k) + pen) * pen;
      ++k;
    }
    canvas.Polyline(points.constData() + first, int(k - first + 1));
  }
}

double NextRoundingChange(double s, const double* c, const double* k, int n) {
  double next = std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i) {
    if (k[i] == 0) continue;
    const double f = c[i] - std::floor(c[i]);
    if (f == 0.5) return s;
    double boundary;
    if (k[i] > 0)
      boundary = std::floor(c[i] + 0.5) + 0.5;
    else
      boundary = std::ceil(c[i] - 0.5) - 0.5;
    next = std::min(next, s + (boundary - c[i]) / k[i]);
  }
  return next;
}

}  // namespace Styles
