/*
 * Works out the points of the shape under the mouse and measures a finished one. Straight lines,
 * ellipses and rectangles are rebuilt from the start and the pointer, while a freehand curve grows
 * from the points of earlier calls, so the caller must keep the same list through one gesture.
 * Differences are taken in 64 bits, so points far apart do not overflow.
 */
#include "ShapeBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/MapVocabulary.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

}  // namespace

double PolylineLength(const QList<TPoint>& pts) {
  double total = 0.0;
  for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
    const float dx = float(int64_t(pts[i + 1].X) - pts[i].X);
    const float dy = float(int64_t(pts[i + 1].Y) - pts[i].Y);
    total += double(std::hypot(dx, dy));
  }
  return total;
}

bool IsKeptShape(const QList<TPoint>& points) { return points.size() > 1 && PolylineLength(points) >= 2.0; }

void UpdateShapePoints(QList<TPoint>& points, TPoint start, TPoint p, Qt::KeyboardModifiers shift,
                       const QString& mode) {
  const bool shiftHeld = shift.testFlag(Qt::ShiftModifier);
  const int64_t dx = int64_t(p.X) - start.X;
  const int64_t dy = int64_t(p.Y) - start.Y;

  if (mode == DrawModes::Straight) {
    TPoint end = p;
    if (shiftHeld) {
      if (std::llabs(dx) <= std::llabs(dy))
        end.X = start.X;  // vertical; ties go vertical
      else
        end.Y = start.Y;
    } else if (shift.testFlag(Qt::ControlModifier)) {
      // Snap the direction to a multiple of 45 degrees, keeping the length.
      const float angle = float(std::atan2(double(dy), double(dx)));
      // k counts eighths of a turn, from -4 to 4. For dx = 10 and dy = 3 the angle is about 0.29,
      // so k is 0, the length 10.44 rounds to 10 and the line ends at start + (10, 0).
      const int32_t k = RoundHalfEven(double(angle) / (Pi / 4));
      const int32_t length = RoundHalfEven(double(std::hypot(float(dx), float(dy))));
      end = ClampedPoint(int64_t(start.X) + RoundHalfEven(std::cos(k * Pi / 4) * length),
                         int64_t(start.Y) + RoundHalfEven(std::sin(k * Pi / 4) * length));
    }
    points = {start, end};
  } else if (mode == DrawModes::Freehand) {
    if (points.isEmpty() || points.last() != p) points.append(p);
  } else if (mode == DrawModes::Circle || mode == DrawModes::Rectangle) {
    int64_t w = std::llabs(dx);
    int64_t h = std::llabs(dy);
    if (shiftHeld) w = h = std::max(w, h);  // circle or square
    // The box grows toward the pointer: from (100, 100) to (70, 90) with Shift, w = h = 30 and the
    // corner is (70, 70).
    const int64_t left = dx < 0 ? start.X - w : start.X;
    const int64_t top = dy < 0 ? start.Y - h : start.Y;
    points.clear();
    if (mode == DrawModes::Circle) {
      const int64_t rx = w / 2;
      const int64_t ry = h / 2;
      // A box under 2 pixels either way leaves the list empty, which IsKeptShape rejects.
      if (rx < 1 || ry < 1) return;
      points.reserve(73);
      // The steps are 5 degrees, and i = 72 repeats the first point to close the ring.
      for (int i = 0; i <= 72; ++i) {
        const double a = 2 * i * Pi / 72;
        points.append(ClampedPoint(left + rx + RoundHalfEven(double(rx) * std::cos(a)),
                                   top + ry + RoundHalfEven(double(ry) * std::sin(a))));
      }
    } else {
      points = {ClampedPoint(left, top), ClampedPoint(left + w, top), ClampedPoint(left + w, top + h),
                ClampedPoint(left, top + h), ClampedPoint(left, top)};
    }
  }
}
