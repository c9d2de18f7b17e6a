#include "ShapeSpans.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace ShapeSpans {

namespace {

// Widest pen whose shapes are remembered: bound on the scratch image's margin.
constexpr int MaxPenWidth = 64;

// Pixels of the scratch image a shape is first drawn on (only its box is
// touched; 64 MiB of address space): bound on where shapes are remembered
// from; one further out is left to QPainter.
constexpr int64_t MaxRecordPixels = int64_t(1) << 24;

// A run of pixels of one colour, from the top-left of the shape's scratch image.
struct TRun {
  int Y, X, Length;
  bool Pen;
};

struct TShape {
  bool Usable = false;  // false: QPainter painted something other than pen and brush
  int Margin = 0;       // of the scratch image around the shape's box
  std::vector<TRun> Runs;
};

// Colours the scratch is painted in, to tell pen from brush.
constexpr QRgb PenMark = 0xFFFF0000u, BrushMark = 0xFF0000FFu;

bool Opaque(const QColor& c) { return c.alpha() == 255; }

// Which power of two [2^k, 2^(k+1)) holds both ends of [from, to] (from > 0),
// or -1 when they lie in different ones.
int Binade(int64_t from, int64_t to) {
  int k = 0;
  while ((int64_t(2) << k) <= from) ++k;
  return to < (int64_t(2) << k) ? k : -1;
}

// The ellipse drawn by QPainter at (left, top) on a scratch image, as runs
// of pen and brush from (left - margin, top - margin). Only the shape's box
// with its margin is cleared, painted and read; the rest of the scratch is
// never touched.
TShape Record(int left, int top, int width, int height, const QPen& pen, bool brush, int margin) {
  TShape shape;
  shape.Margin = margin;
  QImage whole(left + width + margin, top + height + margin, QImage::Format_ARGB32_Premultiplied);
  if (whole.isNull()) return shape;
  const int x0 = left - margin, y0 = top - margin;
  const int sw = width + 2 * margin, sh = height + 2 * margin;
  for (int y = 0; y < sh; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(whole.scanLine(y0 + y)) + x0;
    std::fill(row, row + sw, 0u);
  }
  {
    QPainter p(&whole);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen marked(pen);
    if (marked.style() != Qt::NoPen) marked.setColor(QColor::fromRgba(PenMark));
    p.setPen(marked);
    p.setBrush(brush ? QBrush(QColor::fromRgba(BrushMark)) : QBrush(Qt::NoBrush));
    p.drawEllipse(QRectF(left, top, width - 1, height - 1));
  }
  for (int y = 0; y < sh; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(whole.constScanLine(y0 + y)) + x0;
    int x = 0;
    while (x < sw) {
      const QRgb c = row[x];
      if (c == 0) {
        ++x;
        continue;
      }
      // Anything but the two marks, or paint reaching the scratch's edge
      // (where the shape might have been cut), and the shape is left to QPainter.
      if ((c != PenMark && c != BrushMark) || y == 0 || y == sh - 1 || x == 0) return shape;
      const int from = x;
      while (x < sw && row[x] == c) ++x;
      if (x == sw) return shape;
      shape.Runs.push_back({y, from, x - from, c == PenMark});
    }
  }
  shape.Usable = true;
  return shape;
}

}  // namespace

bool Ellipse(QImage& image, int left, int top, int width, int height, const QPen& pen, const QBrush& brush) {
  const QImage::Format f = image.format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
    return false;
  if (width < 1 || height < 1 || width > MaxSide || height > MaxSide) return false;
  const bool hasPen = pen.style() != Qt::NoPen;
  const bool hasBrush = brush.style() != Qt::NoBrush;
  if (hasBrush && (brush.style() != Qt::SolidPattern || !Opaque(brush.color()))) return false;
  int penWidth = 0;
  if (hasPen) {
    const double w = pen.widthF();
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || !Opaque(pen.color()) ||
        pen.joinStyle() != Qt::RoundJoin || pen.isCosmetic() || w < 1 || w > MaxPenWidth || w != std::floor(w))
      return false;
    penWidth = int(w);
  }
  // Room around the box for the pen's half width, the outline's control
  // points and rounding, with more to spare.
  const int margin = penWidth + 4;
  if (int64_t(left) - margin < 1 || int64_t(top) - margin < 1 ||
      int64_t(left) + width + margin > image.width() || int64_t(top) + height + margin > image.height())
    return false;
  if (!hasPen && !hasBrush) return true;
  // The painter's arithmetic in reals moves with the shape by whole pixels
  // as long as its coordinates keep their binary exponent: a shape is
  // remembered for each power of two its box lies in, and one across a
  // power of two is left to QPainter.
  const int bx = Binade(int64_t(left) - margin, int64_t(left) + width + margin);
  const int by = Binade(int64_t(top) - margin, int64_t(top) + height + margin);
  if (bx < 0 || by < 0) return false;

  static std::unordered_map<uint64_t, TShape> shapes;
  const uint64_t key = uint64_t(width) | uint64_t(height) << 10 | uint64_t(penWidth) << 20 |
                       uint64_t(hasPen ? pen.capStyle() : 0) << 28 | uint64_t(hasPen) << 40 |
                       uint64_t(hasBrush) << 41 | uint64_t(bx) << 42 | uint64_t(by) << 48;
  auto it = shapes.find(key);
  if (it == shapes.end()) {
    if ((int64_t(left) + width + margin) * (int64_t(top) + height + margin) > MaxRecordPixels) return false;
    if (shapes.size() >= size_t(MaxShapes)) shapes.clear();
    it = shapes.emplace(key, Record(left, top, width, height, pen, hasBrush, margin)).first;
  }
  const TShape& shape = it->second;
  if (!shape.Usable) return false;

  // The image is the painter's device: its pixels are written in place, as
  // the painter writes them (constBits makes no copy).
  uchar* bits = const_cast<uchar*>(image.constBits());
  const qsizetype bpl = image.bytesPerLine();
  const QRgb penColor = hasPen ? 0xFF000000u | pen.color().rgb() : 0;
  const QRgb brushColor = hasBrush ? 0xFF000000u | brush.color().rgb() : 0;
  const int x0 = left - shape.Margin, y0 = top - shape.Margin;
  for (const TRun& r : shape.Runs) {
    QRgb* line = reinterpret_cast<QRgb*>(bits + qsizetype(y0 + r.Y) * bpl) + x0 + r.X;
    std::fill(line, line + r.Length, r.Pen ? penColor : brushColor);
  }
  return true;
}

}  // namespace ShapeSpans
