#include "SpanStroker.h"

#include <QImage>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

bool TSpanStroker::Handles(const QImage& image) {
  const QImage::Format f = image.format();
  return (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
          f == QImage::Format_ARGB32_Premultiplied) &&
         image.width() > 0 && image.height() > 0 && image.width() <= MaxReach && image.height() <= MaxReach;
}

namespace {

// A cubic curve, split in halves at its middle parameter as the painter does.
struct TCubic {
  double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
  void Split(TCubic& first, TCubic& second) const {
    const double x12 = (X1 + X2) * .5, y12 = (Y1 + Y2) * .5;
    const double x23 = (X2 + X3) * .5, y23 = (Y2 + Y3) * .5;
    const double x34 = (X3 + X4) * .5, y34 = (Y3 + Y4) * .5;
    const double x1223 = (x12 + x23) * .5, y1223 = (y12 + y23) * .5;
    const double x2334 = (x23 + x34) * .5, y2334 = (y23 + y34) * .5;
    const double xm = (x1223 + x2334) * .5, ym = (y1223 + y2334) * .5;
    first = {X1, Y1, x12, y12, x1223, y1223, xm, ym};
    second = {xm, ym, x2334, y2334, x34, y34, X4, Y4};
  }
};

// Appends the end points of the straight pieces that replace the curve: it is
// halved until both control points lie close enough to the chord (a quarter
// pixel, measured as the raster engine measures it), at most nine times.
void FlattenCubic(const TCubic& c, std::vector<QPointF>& out) {
  constexpr double Threshold = 0.25;
  TCubic stack[10];
  int levels[10];
  stack[0] = c;
  levels[0] = 9;
  int top = 0;
  while (top >= 0) {
    TCubic& b = stack[top];
    const double y4y1 = b.Y4 - b.Y1;
    const double x4x1 = b.X4 - b.X1;
    double l = std::abs(x4x1) + std::abs(y4y1);
    double d;
    if (l > 1.) {
      d = std::abs((x4x1) * (b.Y1 - b.Y2) - (y4y1) * (b.X1 - b.X2)) +
          std::abs((x4x1) * (b.Y1 - b.Y3) - (y4y1) * (b.X1 - b.X3));
    } else {
      d = std::abs(b.X1 - b.X2) + std::abs(b.Y1 - b.Y2) + std::abs(b.X1 - b.X3) + std::abs(b.Y1 - b.Y3);
      l = 1.;
    }
    if (d < Threshold * l || levels[top] == 0) {
      out.push_back(QPointF(b.X4, b.Y4));
      --top;
    } else {
      TCubic first, second;
      b.Split(first, second);
      stack[top + 1] = first;
      stack[top] = second;
      levels[top + 1] = --levels[top];
      ++top;
    }
  }
}

// Rounds to the nearest 1/64 pixel as the painter's outline does.
inline int ToFixed26(double v) { return qRound(v * 64); }

}  // namespace

void TSpanStroker::Flatten(const QPointF* pts, const int* types, int n) {
  FPoints.clear();
  FContourEnds.clear();
  size_t start = 0;
  auto close = [&] {
    if (FPoints.size() > start) {
      if (FPoints.back() != FPoints[start]) FPoints.push_back(FPoints[start]);
      FContourEnds.push_back(int(FPoints.size()));
    }
  };
  for (int i = 0; i < n; ++i) {
    switch (types[i]) {
      case QPainterPath::MoveToElement:
        if (i == n - 1) continue;
        close();
        start = FPoints.size();
        FPoints.push_back(pts[i]);
        break;
      case QPainterPath::LineToElement:
        FPoints.push_back(pts[i]);
        break;
      case QPainterPath::CurveToElement:
        if (!FPoints.empty() && i + 2 < n) {
          const QPointF a = FPoints.back();
          FlattenCubic({a.x(), a.y(), pts[i].x(), pts[i].y(), pts[i + 1].x(), pts[i + 1].y(), pts[i + 2].x(),
                        pts[i + 2].y()},
                       FPoints);
        }
        i += 2;
        break;
      default:
        break;
    }
  }
  close();
}

// An edge whose rows reach past the left or right side of the image is cut
// there: the part outside becomes a vertical edge on the side, found as the
// raster engine finds it.
void TSpanStroker::ClipEdge(int64_t& xFP, int& top, int& bottom, int64_t slopeFP, int64_t edgeFP, int winding,
                            bool& done) {
  const bool right = edgeFP == FRightFP;
  if (xFP == edgeFP) {
    if ((slopeFP > 0) ^ right) return;
    FEdges.push_back({edgeFP, 0, top, bottom, winding});
    done = true;
    return;
  }
  const int64_t lastFP = xFP + slopeFP * (bottom - top);
  if (lastFP == edgeFP) {
    if ((slopeFP < 0) ^ right) return;
    FEdges.push_back({edgeFP, 0, top, bottom, winding});
    done = true;
    return;
  }
  if ((lastFP < edgeFP) ^ (xFP < edgeFP)) {
    const int64_t deltaY = int64_t(double(edgeFP - xFP) / (double(slopeFP) * (1. / 65536.)));
    if ((xFP < edgeFP) ^ right) {
      const int height = int((deltaY + 1) >> 16);
      const int middle = top + height;
      FEdges.push_back({edgeFP, 0, top, middle, winding});
      if (middle != bottom) {
        xFP += slopeFP * (height + 1);
        top = middle + 1;
      } else {
        done = true;
      }
    } else {
      const int height = int(deltaY >> 16);
      const int middle = top + height;
      if (middle != bottom) {
        FEdges.push_back({edgeFP, 0, middle + 1, bottom, winding});
        bottom = middle;
      }
    }
    return;
  }
  if ((xFP < edgeFP) ^ right) {
    FEdges.push_back({edgeFP, 0, top, bottom, winding});
    done = true;
  }
}

// One edge of the outline, in 26.6: the rows whose centres lie below its
// upper end and not below its lower end, each crossed at the edge's
// x + 1/2 in 16.16.
void TSpanStroker::AddEdge(int ax, int ay, int bx, int by) {
  int winding = 1;
  if (ay > by) {
    std::swap(ax, bx);
    std::swap(ay, by);
    winding = -1;
  }
  int top = std::max(FTop, (ay + 32) >> 6);
  int bottom = std::min(FBottom, (by - 32) >> 6);
  if (top > bottom) return;
  const int64_t aFP = 32768 + int64_t(ax) * 1024;
  if (bx == ax) {
    FEdges.push_back({std::clamp(aFP, FLeftFP, FRightFP), 0, top, bottom, winding});
    return;
  }
  const double slope = (bx - ax) / double(by - ay);
  const int64_t slopeFP = int64_t(slope * 65536.);
  int64_t xFP = aFP + ((slopeFP * (int64_t(top) * 65536 + 32768 - int64_t(ay) * 1024)) >> 16);
  bool done = false;
  ClipEdge(xFP, top, bottom, slopeFP, FLeftFP, winding, done);
  if (done) return;
  ClipEdge(xFP, top, bottom, slopeFP, FRightFP, winding, done);
  if (done) return;
  FEdges.push_back({xFP, slopeFP, top, bottom, winding});
}

void TSpanStroker::Fill(QImage& image, QRgb color) {
  const int stride = FRight - FLeft + 2;  // the last cell takes crossings right of the box
  const int rows = FBottom - FTop + 1;
  FCells.assign(size_t(rows) * size_t(stride), 0);
  for (const TEdge& e : FEdges) {
    int64_t x = e.X;
    int32_t* cell = FCells.data() + size_t(e.Top - FTop) * size_t(stride);
    for (int y = e.Top; y <= e.Bottom; ++y, x += e.Delta, cell += stride) {
      const int c = std::clamp(int(x >> 16), FLeft, FRight + 1) - FLeft;
      cell[c] += e.Winding;
    }
  }
  // The image is the painter's device: its pixels are written in place, as
  // the painter writes them (constBits makes no copy).
  uchar* bits = const_cast<uchar*>(image.constBits());
  const qsizetype bpl = image.bytesPerLine();
  const int last = std::min(FRight, image.width() - 1) - FLeft;  // last cell painted
  for (int r = 0; r < rows; ++r) {
    QRgb* line = reinterpret_cast<QRgb*>(bits + qsizetype(FTop + r) * bpl) + FLeft;
    const int32_t* cell = FCells.data() + size_t(r) * size_t(stride);
    int winding = 0;
    int c = 0;
    while (c <= last) {
      winding += cell[c];
      if (winding == 0) {
        ++c;
        continue;
      }
      const int from = c;
      ++c;
      while (c <= last && (winding += cell[c]) != 0) ++c;
      std::fill(line + from, line + c, color);
      ++c;
    }
  }
}

bool TSpanStroker::Polyline(QImage& image, const QPoint* points, int count, int width, QRgb color) {
  if (!points || count < 2 || width < 2 || !Handles(image)) return false;
  // A polyline ending where it starts: the painter strokes it open, with two
  // round ends, where the path stroker would close it with a join.
  if (points[0] == points[count - 1]) return false;
  const int w = image.width(), h = image.height();
  for (int i = 0; i < count; ++i) {
    const QPoint p = points[i];
    if (p.x() < -MaxReach || p.y() < -MaxReach || p.x() > w + MaxReach || p.y() > h + MaxReach) return false;
  }

  // The pen's outline.
  QPainterPath path;
  path.moveTo(points[0]);
  for (int i = 1; i < count; ++i) path.lineTo(points[i]);
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  const QPainterPath outline = stroker.createStroke(path);
  const int n = outline.elementCount();
  if (n == 0) return true;  // nothing to draw: the line has no length
  std::vector<QPointF> pts(static_cast<size_t>(n));
  std::vector<int> types(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element& e = outline.elementAt(i);
    pts[size_t(i)] = QPointF(e.x, e.y);
    types[size_t(i)] = int(e.type);
  }
  Flatten(pts.data(), types.data(), n);
  if (FPoints.empty()) return true;

  // In 26.6, and the rows and columns it can touch.
  FFixed.resize(FPoints.size() * 2);
  int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
  for (size_t i = 0; i < FPoints.size(); ++i) {
    const int x = ToFixed26(FPoints[i].x()), y = ToFixed26(FPoints[i].y());
    FFixed[2 * i] = x;
    FFixed[2 * i + 1] = y;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  FTop = std::max(0, (minY + 32) >> 6);
  FBottom = std::min(h - 1, (maxY - 32) >> 6);
  if (FTop > FBottom) return true;
  FLeft = std::clamp(((minX + 32) >> 6) - 1, 0, w);
  FRight = std::clamp(((maxX + 32) >> 6) + 1, 0, w);
  if (FLeft >= w || FRight <= 0) return true;
  FLeftFP = 0;
  FRightFP = int64_t(w) * 65536;

  FEdges.clear();
  size_t first = 0;
  for (const int end : FContourEnds) {
    for (size_t j = first; j + 1 < size_t(end); ++j)
      AddEdge(FFixed[2 * j], FFixed[2 * j + 1], FFixed[2 * j + 2], FFixed[2 * j + 3]);
    first = size_t(end);
  }
  if (!FEdges.empty()) Fill(image, color);
  return true;
}
