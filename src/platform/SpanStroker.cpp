#include "SpanStroker.h"

#include <QImage>
#include <QRectF>
#include <QtMath>
#include <algorithm>
#include <cmath>

// The size limit works with InReach: an image at most 8192 wide and points at most 8192 beyond it
// keep coordinates between -8192 and 16384, and 16384 * 65536 is 2^30, which fits 32 bits.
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
  // Both halves meet at (xm, ym). Neither output may be the curve itself, because X4 and Y4 are
  // still read after first is written.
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
template <class TPush>
void FlattenCubic(const TCubic& c, TPush push) {
  constexpr double Threshold = 0.25;
  // Ten entries are enough: each split takes one level off and raises top by one, so levels[top]
  // is at most 9 - top, and a curve at level 0 is not split.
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
      // With a chord this short the cross products say little, and for coinciding ends they are
      // zero, so the control points' distances from the start are summed instead.
      d = std::abs(b.X1 - b.X2) + std::abs(b.Y1 - b.Y2) + std::abs(b.X1 - b.X3) + std::abs(b.Y1 - b.Y3);
      l = 1.;
    }
    // d / l approximates the control points' summed distance from the chord. For a chord from
    // (0,0) to (10,0) with both control points at y = 1, d is 20 and the limit 2.5, so the curve
    // is split.
    if (d < Threshold * l || levels[top] == 0) {
      push(QPointF(b.X4, b.Y4));
      --top;
    } else {
      TCubic first, second;
      b.Split(first, second);
      // The half nearer the start goes on top, so the pieces are pushed in order along the curve.
      stack[top + 1] = first;
      stack[top] = second;
      levels[top + 1] = --levels[top];
      ++top;
    }
  }
}

// Rounds to the nearest 1/64 pixel as the painter's outline does.
inline int ToFixed26(double v) { return qRound(v * 64); }


// Length of an arc's control lines per unit of radius.
constexpr double Kappa = 0.5522847498;

// Weights of the four points of a cubic at t. a and d must be taken from the squares before b and
// c are scaled; t = 0.5 gives 0.125, 0.375, 0.375, 0.125.
inline void Coefficients(double t, double& a, double& b, double& c, double& d) {
  const double mt = 1. - t;
  b = mt * mt;
  c = t * t;
  d = c * t;
  a = b * mt;
  b *= 3. * t;
  c *= 3. * mt;
}

// The parameter of the unit quarter-circle cubic at which it reaches the
// angle (degrees, 0 to 90): two Newton steps on each coordinate, averaged.
double TForArcAngle(double angle) {
  // Both ends are returned directly. At 0 the first guess would be 0 too, and so would the divisor
  // of the cosine step.
  if (qFuzzyIsNull(angle)) return 0;
  if (qFuzzyCompare(angle, double(90))) return 1;
  const double radians = qDegreesToRadians(angle);
  const double cosAngle = qCos(radians);
  const double sinAngle = qSin(radians);
  double tc = angle / 90;
  tc -= ((((2 - 3 * Kappa) * tc + 3 * (Kappa - 1)) * tc) * tc + 1 - cosAngle) /
        (((6 - 9 * Kappa) * tc + 6 * (Kappa - 1)) * tc);
  tc -= ((((2 - 3 * Kappa) * tc + 3 * (Kappa - 1)) * tc) * tc + 1 - cosAngle) /
        (((6 - 9 * Kappa) * tc + 6 * (Kappa - 1)) * tc);
  double ts = tc;
  ts -= ((((3 * Kappa - 2) * ts - 6 * Kappa + 3) * ts + 3 * Kappa) * ts - sinAngle) /
        (((9 * Kappa - 6) * ts + 12 * Kappa - 6) * ts + 3 * Kappa);
  ts -= ((((3 * Kappa - 2) * ts - 6 * Kappa + 3) * ts + 3 * Kappa) * ts - sinAngle) /
        (((9 * Kappa - 6) * ts + 12 * Kappa - 6) * ts + 3 * Kappa);
  return 0.5 * (tc + ts);
}

// The points of the ellipse in r at the arc's two ends.
void EllipseEnds(const QRectF& r, double angle, double length, QPointF& startPoint, QPointF& endPoint) {
  const double w2 = r.width() / 2;
  const double h2 = r.height() / 2;
  const double angles[2] = {angle, angle + length};
  QPointF* points[2] = {&startPoint, &endPoint};
  for (int i = 0; i < 2; ++i) {
    // Brings the angle into one turn, negative ones included: -30 becomes 330, which is quadrant
    // 3.
    const double theta = angles[i] - 360 * qFloor(angles[i] / 360);
    double t = theta / 90;
    const int quadrant = int(t);
    t -= quadrant;
    t = TForArcAngle(90 * t);
    // Odd quadrants are measured from their other end. For 100 degrees, t is found for 10 and
    // turned into the one for 80; negating x below then gives the point at 100.
    if (quadrant & 1) t = 1 - t;
    double a, b, c, d;
    Coefficients(t, a, b, c, d);
    QPointF p(a + b + c * Kappa, d + c + b * Kappa);
    if (quadrant == 1 || quadrant == 2) p.rx() = -p.x();
    // Image rows grow downwards, so the upper half of the ellipse has negative y.
    if (quadrant == 0 || quadrant == 1) p.ry() = -p.y();
    *points[i] = r.center() + QPointF(w2 * p.x(), h2 * p.y());
  }
}

// Left part of the cubic up to t; the cubic keeps the rest.
void SplitLeft(TCubic& b, double t, TCubic& left) {
  left.X1 = b.X1;
  left.Y1 = b.Y1;
  left.X2 = b.X1 + t * (b.X2 - b.X1);
  left.Y2 = b.Y1 + t * (b.Y2 - b.Y1);
  // left.X3 and left.Y3 hold the middle point of the construction for now. The rest's second
  // control point needs it, so it gets its final value only after that.
  left.X3 = b.X2 + t * (b.X3 - b.X2);
  left.Y3 = b.Y2 + t * (b.Y3 - b.Y2);
  b.X3 = b.X3 + t * (b.X4 - b.X3);
  b.Y3 = b.Y3 + t * (b.Y4 - b.Y3);
  b.X2 = left.X3 + t * (b.X3 - left.X3);
  b.Y2 = left.Y3 + t * (b.Y3 - left.Y3);
  left.X3 = left.X2 + t * (left.X3 - left.X2);
  left.Y3 = left.Y2 + t * (left.Y3 - left.Y2);
  left.X4 = b.X1 = left.X3 + t * (b.X2 - left.X3);
  left.Y4 = b.Y1 = left.Y3 + t * (b.Y2 - left.Y3);
}

TCubic OnInterval(const TCubic& c, double t0, double t1) {
  if (t0 == 0 && t1 == 1) return c;
  TCubic b = c, result;
  SplitLeft(b, t0, result);
  // The first cut leaves only t0 to 1 in b, so t1 is rescaled to that range: 0.5 to 0.75 of the
  // whole is cut at 0.5 of the rest. t0 must be below 1.
  const double trueT = (t1 - t0) / (1 - t0);
  SplitLeft(b, trueT, result);
  return result;
}

// The cubic pieces of an arc of the ellipse in rect from startAngle
// (degrees, counterclockwise on screen) over sweep: control points, three to
// a piece; returns how many points.
int ArcCurves(const QRectF& rect, double startAngle, double sweepLength, QPointF* curves) {
  // The arc's start is not among the points returned; the caller's outline is expected to stand
  // there already.
  int count = 0;
  if (rect.isNull()) return 0;
  const double x = rect.x(), y = rect.y();
  const double w = rect.width(), w2 = rect.width() / 2, w2k = w2 * Kappa;
  const double h = rect.height(), h2 = rect.height() / 2, h2k = h2 * Kappa;
  // Clockwise on screen from the rightmost point. Each quarter starts at a multiple of 3 and
  // shares its last point with the next, so index 12 repeats index 0.
  const QPointF points[16] = {QPointF(x + w, y + h2),
                              QPointF(x + w, y + h2 + h2k), QPointF(x + w2 + w2k, y + h), QPointF(x + w2, y + h),
                              QPointF(x + w2 - w2k, y + h), QPointF(x, y + h2 + h2k), QPointF(x, y + h2),
                              QPointF(x, y + h2 - h2k), QPointF(x + w2 - w2k, y), QPointF(x + w2, y),
                              QPointF(x + w2 + w2k, y), QPointF(x + w, y + h2 - h2k), QPointF(x + w, y + h2)};
  if (sweepLength > 360)
    sweepLength = 360;
  else if (sweepLength < -360)
    sweepLength = -360;
  if (startAngle == 0.0) {
    if (sweepLength == 360.0) {
      for (int i = 11; i >= 0; --i) curves[count++] = points[i];
      return count;
    }
    if (sweepLength == -360.0) {
      for (int i = 1; i <= 12; ++i) curves[count++] = points[i];
      return count;
    }
  }
  int startSegment = int(qFloor(startAngle / 90));
  int endSegment = int(qFloor((startAngle + sweepLength) / 90));
  double startT = (startAngle - startSegment * 90) / 90;
  double endT = (startAngle + sweepLength - endSegment * 90) / 90;
  const int delta = sweepLength > 0 ? 1 : -1;
  // A clockwise arc runs through each quarter backwards, so its parameters count from the other
  // end.
  if (delta < 0) {
    startT = 1 - startT;
    endT = 1 - endT;
  }
  // An arc that starts at the far end of a quarter begins in the next one. From 90 over -90,
  // segment 1 at parameter 1 becomes segment 0 at 0, and a single whole piece results.
  if (qFuzzyIsNull(startT - double(1))) {
    startT = 0;
    startSegment += delta;
  }
  // Likewise an end at the very start of a quarter belongs to the one before: 0 over 90 ends in
  // segment 0 at 1, not in segment 1 at 0.
  if (qFuzzyIsNull(endT)) {
    endT = 1;
    endSegment -= delta;
  }
  startT = TForArcAngle(startT * 90);
  endT = TForArcAngle(endT * 90);
  const bool splitAtStart = !qFuzzyIsNull(startT);
  const bool splitAtEnd = !qFuzzyIsNull(endT - double(1));
  const int end = endSegment + delta;
  // A zero sweep on a quarter's boundary ends up here, as its start has moved past its end; a zero
  // sweep elsewhere is caught in the loop.
  if (startSegment == end) return 0;
  QPointF startPoint, endPoint;
  EllipseEnds(rect, startAngle, sweepLength, startPoint, endPoint);
  for (int i = startSegment; i != end; i += delta) {
    // Segments count counterclockwise and may be negative or above 3, while the points run
    // clockwise: segment -1 wraps to 3 and uses quadrant 0.
    const int quadrant = 3 - ((i % 4) + 4) % 4;
    const int j = 3 * quadrant;
    TCubic b;
    if (delta > 0)
      b = {points[j + 3].x(), points[j + 3].y(), points[j + 2].x(), points[j + 2].y(),
           points[j + 1].x(), points[j + 1].y(), points[j].x(),     points[j].y()};
    else
      b = {points[j].x(),     points[j].y(),     points[j + 1].x(), points[j + 1].y(),
           points[j + 2].x(), points[j + 2].y(), points[j + 3].x(), points[j + 3].y()};
    if (startSegment == endSegment && qFuzzyCompare(startT, endT)) return 0;
    if (i == startSegment) {
      if (i == endSegment && splitAtEnd)
        b = OnInterval(b, startT, endT);
      else if (splitAtStart)
        b = OnInterval(b, startT, 1);
    } else if (i == endSegment && splitAtEnd) {
      b = OnInterval(b, 0, endT);
    }
    curves[count++] = QPointF(b.X2, b.Y2);
    curves[count++] = QPointF(b.X3, b.Y3);
    curves[count++] = QPointF(b.X4, b.Y4);
  }
  // The end computed from the angle replaces the one left by the splits. The loop has run at least
  // once, so count is at least 3.
  curves[count - 1] = endPoint;
  return count;
}

// The direction of a line on the unit circle, in degrees: the painter's
// QLineF(0, 0, 1, 0).angleTo(line), taken without the arctangent of the
// x axis, whose angle is -0 (the arctangent of -0 over 1).
inline double AngleOnX(const QLineF& line) {
  if (line.isNull()) return 0;
  const double delta = line.angle() - (-0.0);  // as angleTo subtracts it: -0 becomes +0
  if (qFuzzyCompare(delta, double(360))) return 0;
  return delta < 0 ? delta + 360 : delta;
}

}  // namespace

// --- The outline ------------------------------------------------------------

void TSpanStroker::EmitMoveTo(double x, double y) {
  FBack2X = FBack1X;
  FBack2Y = FBack1Y;
  FBack1X = x;
  FBack1Y = y;
  // The old contour has to be closed before FStart and FLast are overwritten, since closing draws
  // back to the old start.
  CloseContour();
  FContourOpen = true;
  FStart = QPointF(x, y);
  FStartX = ToFixed26(x);
  FStartY = ToFixed26(y);
  FLast = FStart;
  FLastX = FStartX;
  FLastY = FStartY;
}

void TSpanStroker::EmitLineTo(double x, double y) {
  FBack2X = FBack1X;
  FBack2Y = FBack1Y;
  FBack1X = x;
  FBack1Y = y;
  Push(QPointF(x, y));
}

void TSpanStroker::EmitCubicTo(double c1x, double c1y, double c2x, double c2y, double ex, double ey) {
  // FBack2 to FBack1 must give the direction in which the curve ends, because Join reads it. A
  // control point lying on the end gives none, so the first control point is used, or the previous
  // point if both coincide with the end.
  if (c2x == ex && c2y == ey) {
    if (c1x == ex && c1y == ey) {
      FBack2X = FBack1X;
      FBack2Y = FBack1Y;
    } else {
      FBack2X = c1x;
      FBack2Y = c1y;
    }
  } else {
    FBack2X = c2x;
    FBack2Y = c2y;
  }
  FBack1X = ex;
  FBack1Y = ey;
  if (!FContourOpen) return;
  FlattenCubic({FLast.x(), FLast.y(), c1x, c1y, c2x, c2y, ex, ey}, [this](const QPointF& p) { Push(p); });
}

void TSpanStroker::Join(double focalX, double focalY, const QLineF& next, bool cap) {
  // Already connected.
  if (qFuzzyCompare(FBack1X, next.x1()) && qFuzzyCompare(FBack1Y, next.y1())) return;
  const QLineF prev(FBack2X, FBack2Y, FBack1X, FBack1Y);
  if (!cap) {
    QPointF isect;
    const QLineF::IntersectionType type = prev.intersects(next, &isect);
    // The inner side of the turn: through the vertex, unless the next
    // segment is shorter than half the width. The angle is only needed
    // when the lines do not cross.
    auto sharp = [&] { return QLineF(prev.p2(), next.p1()).angleTo(prev) > double(90.01); };
    if ((type == QLineF::BoundedIntersection || sharp()) && next.length() > FOffset) {
      EmitLineTo(focalX, focalY);
      EmitLineTo(next.x1(), next.y1());
      return;
    }
    const double l1 = AngleOnX(prev);
    const double l2 = AngleOnX(next);
    const double sweep = qAbs(l2 - l1);
    QPointF curves[15];
    const int n = ArcCurves(QRectF(focalX - FOffset, focalY - FOffset, FOffset * 2, FOffset * 2), l1 + 90, -sweep,
                            curves);
    for (int i = 0; i + 2 < n; i += 3)
      EmitCubicTo(curves[i].x(), curves[i].y(), curves[i + 1].x(), curves[i + 1].y(), curves[i + 2].x(),
                  curves[i + 2].y());
    EmitLineTo(next.x1(), next.y1());
    return;
  }
  // A round end: two quarter circles.
  QLineF l1 = prev;
  const double dp = QPointF::dotProduct(QPointF(prev.dx(), prev.dy()), QPointF(next.dx(), next.dy()));
  if (dp > 0)
    l1 = QLineF(prev.p2(), prev.p1());
  else
    l1.translate(l1.dx(), l1.dy());
  l1.setLength(Kappa * FOffset);
  QLineF l2(focalX, focalY, prev.x2(), prev.y2());
  l2.translate(-l2.dy(), l2.dx());
  l2.setLength(Kappa * FOffset);
  EmitCubicTo(l1.x2(), l1.y2(), l2.x2(), l2.y2(), l2.x1(), l2.y1());
  l2 = QLineF(l2.x1(), l2.y1(), l2.x1() - l2.dx(), l2.y1() - l2.dy());
  l1.translate(next.x1() - l1.x1(), next.y1() - l1.y1());
  EmitCubicTo(l2.x2(), l2.y2(), l1.x2(), l1.y2(), l1.x1(), l1.y1());
}

// One side of the line, from its first point to its last or back; an open
// polyline is stroked open even when it ends where it starts, a closed one
// joins its last line to its first.
void TSpanStroker::StrokeSide(const QPoint* points, int count, bool forward, bool capFirst, bool closed,
                              QLineF& startTangent) {
  QPointF prev = forward ? QPointF(points[0]) : QPointF(points[count - 1]);
  bool first = true;
  for (int k = 1; k < count; ++k) {
    const QPointF e = forward ? QPointF(points[k]) : QPointF(points[count - 1 - k]);
    QLineF line(prev, e);
    // A repeated point gives no direction to offset, so it is skipped and prev stays.
    if (line.p1() == line.p2()) continue;
    // The normal always lies on the same hand of the direction of travel, so walking the points
    // backwards yields the line's other side.
    QLineF normal = line.normalVector();
    normal.setLength(FOffset);
    line.translate(normal.dx(), normal.dy());
    if (first) {
      if (capFirst)
        Join(prev.x(), prev.y(), line, true);
      else
        EmitMoveTo(line.x1(), line.y1());
      startTangent = line;
      first = false;
    } else {
      Join(prev.x(), prev.y(), line, false);
    }
    EmitLineTo(line.x2(), line.y2());
    prev = e;
  }
  // When all points coincide nothing was emitted and startTangent is unset, so there is nothing to
  // join.
  if (closed && !first) Join(prev.x(), prev.y(), startTangent, false);
}

// --- Flattening and scan conversion -------------------------------------------

void TSpanStroker::Push(const QPointF& p) {
  if (!FContourOpen) return;
  const int x = ToFixed26(p.x()), y = ToFixed26(p.y());
  AddEdge(FLastX, FLastY, x, y);
  // The unrounded point is kept as well, so a following curve starts from it and rounding does not
  // build up.
  FLast = p;
  FLastX = x;
  FLastY = y;
}

// Closes the contour back to its start unless it ends there already.
void TSpanStroker::CloseContour() {
  if (!FContourOpen) return;
  if (FLast != FStart) Push(FStart);
  FContourOpen = false;
}

// Needs at least one point. The box is complete only when the result is true.
bool TSpanStroker::InReach(const QImage& image, const QPoint* points, int count, int& minX, int& minY,
                           int& maxX, int& maxY) {
  const int w = image.width(), h = image.height();
  minX = maxX = points[0].x();
  minY = maxY = points[0].y();
  for (int i = 0; i < count; ++i) {
    const QPoint p = points[i];
    if (p.x() < -MaxReach || p.y() < -MaxReach || p.x() > w + MaxReach || p.y() > h + MaxReach) return false;
    minX = std::min(minX, p.x());
    maxX = std::max(maxX, p.x());
    minY = std::min(minY, p.y());
    maxY = std::max(maxY, p.y());
  }
  return true;
}

TSpanStroker::TBegun TSpanStroker::Begin(const QImage& image, int minX, int minY, int maxX, int maxY,
                                         int reach) {
  const int w = image.width(), h = image.height();
  FTop = std::max(0, minY - reach);
  FBottom = std::min(h - 1, maxY + reach);
  FLeft = std::clamp(minX - reach, 0, w);
  FRight = std::clamp(maxX + reach, 0, w);
  if (FTop > FBottom || FLeft >= w || FRight <= 0) return TBegun::Nothing;
  FLeftFP = 0;
  FRightFP = int64_t(w) * 65536;
  FStride = FRight - FLeft + 2;  // the last cell takes crossings right of the box
  // The counts and cells are zero between lines; they only grow, the cells
  // when a row first goes over to them.
  const size_t rows = size_t(FBottom - FTop + 1);
  const size_t cells = rows * size_t(FStride);
  if (int64_t(cells) > MaxCells) return TBegun::TooLarge;
  FCellsNeeded = cells;
  if (FCounts.size() < rows) {
    FCounts.resize(rows, 0);
    FLists.resize(rows * ListCap);
    FUsed.resize(rows);
  }
  return TBegun::Ready;
}

// The outline of the pen along the points, counted into the cells.
void TSpanStroker::Outline(const QPoint* points, int count, int width, bool closed) {
  FOffset = width / 2.0;
  FBack1X = FBack1Y = FBack2X = FBack2Y = 0;
  // Keeps the first EmitMoveTo from closing a contour that is not part of this outline.
  FContourOpen = false;
  QLineF forwardStart, backwardStart;
  StrokeSide(points, count, true, false, closed, forwardStart);
  // An open line makes one contour: this side begins with the cap at the far end, and the join
  // below caps the first point. A closed one makes two contours in opposite directions, whose
  // windings cancel in the area between them.
  StrokeSide(points, count, false, !closed, closed, backwardStart);
  if (!closed && !forwardStart.isNull()) Join(points[0].x(), points[0].y(), forwardStart, true);
  CloseContour();
}

bool TSpanStroker::Polyline(QImage& image, const QPoint* points, int count, int width, QRgb color) {
  if (!points || count < 2 || width < 2 || !Handles(image)) return false;
  int minX, minY, maxX, maxY;
  if (!InReach(image, points, count, minX, minY, maxX, maxY)) return false;
  // Rows and columns the outline can reach: half the width around the
  // points, and a pixel more for rounding.
  const TBegun begun = Begin(image, minX, minY, maxX, maxY, width / 2 + 2);
  // A shape wholly outside the image counts as drawn; only one too large for the cells goes back
  // to the caller.
  if (begun != TBegun::Ready) return begun == TBegun::Nothing;
  Outline(points, count, width, false);
  Fill(image, color);
  return true;
}

bool TSpanStroker::Polygon(QImage& image, const QPoint* points, int count, QRgb fill, int width, QRgb color) {
  // Width 0 means no outline and is accepted, while width 1 is refused.
  if (!points || count < 2 || width == 1 || width < 0 || !Handles(image)) return false;
  int minX, minY, maxX, maxY;
  if (!InReach(image, points, count, minX, minY, maxX, maxY)) return false;
  const TBegun begun = Begin(image, minX, minY, maxX, maxY, width / 2 + 2);
  if (begun != TBegun::Ready) return begun == TBegun::Nothing;
  if (fill != 0) {
    // The painter fills first, every edge straight between whole pixels.
    FContourOpen = false;
    EmitMoveTo(points[0].x(), points[0].y());
    for (int i = 1; i < count; ++i) Push(QPointF(points[i]));
    CloseContour();
    // Must come before the outline, which paints over the fill's border. Fill leaves the cells
    // zero and the rows unmarked, so the outline can use them without another Begin.
    Fill(image, fill, true);
  }
  if (width == 0) return true;
  // The first point is repeated so that the closing edge is stroked like the others.
  FClosed.assign(points, points + count);
  FClosed.push_back(points[0]);
  Outline(FClosed.data(), count + 1, width, true);
  Fill(image, color);
  return true;
}
