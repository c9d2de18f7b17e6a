#include "ThinLines.h"

#include <QImage>
#include <cstdlib>
#include <utility>

namespace {

// The directions a line is stepped in, as recorded for the join to the next.
enum TDir : int { NoDir = 0, Down = 1, Up = 2, Right = 4, Left = 8 };

// Whole pixels to 26.6.
inline int ToFixed26(int v) { return v * 64; }

}  // namespace

bool TThinLines::Handles(const QImage& image) {
  const QImage::Format f = image.format();
  return (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
          f == QImage::Format_ARGB32_Premultiplied) &&
         image.width() > 0 && image.height() > 0 && image.width() <= MaxSide && image.height() <= MaxSide;
}

bool TThinLines::Inside(const QImage& image, const QPoint* points, int count) {
  const int w = image.width(), h = image.height();
  for (int i = 0; i < count; ++i)
    if (points[i].x() < 0 || points[i].y() < 0 || points[i].x() > w || points[i].y() > h) return false;
  return true;
}

bool TThinLines::Inside(const QImage& image, const QLine* lines, int count) {
  for (int i = 0; i < count; ++i) {
    const QPoint ends[2] = {lines[i].p1(), lines[i].p2()};
    if (!Inside(image, ends, 2)) return false;
  }
  return true;
}

TThinLines::TThinLines(QImage& image, QRgb color)
    // The painter draws into the image's own pixels: constBits makes no copy.
    : FBits(reinterpret_cast<QRgb*>(const_cast<uchar*>(image.constBits()))),
      FPerLine(image.bytesPerLine() / 4),
      FWidth(image.width()),
      FHeight(image.height()),
      FColor(color) {}

void TThinLines::Lines(const QLine* lines, int count) {
  // The painter joins no line to the one before, but remembers its direction.
  FLastDir = NoDir;
  for (int i = 0; i < count; ++i) {
    const QLine& l = lines[i];
    if (l.p1() == l.p2()) {
      Put(l.x1(), l.y1());
      continue;
    }
    FLast = {NoPixel, NoPixel};
    Step(l.p1(), l.p2(), true);
  }
}

void TThinLines::Path(const QPoint* points, int count, bool closed) {
  if (count < 2) return;
  FLast = {NoPixel, NoPixel};
  FLastDir = NoDir;
  const bool endsAtStart = points[0] == points[count - 1];
  if (closed || endsAtStart) {
    // The first line joins to the closing one: to the line into the start
    // from the last point, or from the one before it when the path returns
    // to its start by itself.
    const QPoint from = endsAtStart && count > 2 ? points[count - 2] : points[count - 1];
    Step(from, points[0], false);
  }
  for (int i = 1; i < count; ++i) Step(points[i - 1], points[i], true);
  if (closed) Step(points[count - 1], points[0], true);
}

void TThinLines::Step(QPoint a, QPoint b, bool paint) {
  const int x1 = ToFixed26(a.x()), y1 = ToFixed26(a.y()), x2 = ToFixed26(b.x()), y2 = ToFixed26(b.y());
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  if (dx < dy)
    Along<true>(y1, x1, y2, x2, paint);
  else if (dx > 0)
    Along<false>(x1, y1, x2, y2, paint);
}

template <bool Vertical>
void TThinLines::Along(int m1, int n1, int m2, int n2, bool paint) {
  auto at = [](int m, int64_t n) { return Vertical ? TPixel{int(n >> 16), m} : TPixel{m, int(n >> 16)}; };
  const int forward = Vertical ? Down : Right, backward = Vertical ? Up : Left;
  // Stepped from the smaller end; dir is the way the line itself runs.
  const bool back = m1 > m2;
  if (back) {
    std::swap(m1, m2);
    std::swap(n1, n2);
  }
  const int dir = back ? backward : forward;
  // The position across the line in 16.16, and its change per pixel along.
  const int64_t inc = int64_t(n2 - n1) * 65536 / (m2 - m1);
  int64_t n = int64_t(n1) * 1024;
  // A line that runs straight back along the line before begins half a
  // pixel before its start (at the larger end when stepped backwards).
  const bool early = FLastDir == (back ? forward : backward);
  if (early) {
    if (back) {
      m2 += 32;
    } else {
      m1 -= 32;
      n -= inc >> 1;
    }
  }
  int m = (m1 + 32) >> 6, end = (m2 + 32) >> 6;  // pixels m .. end - 1
  // Where the line before ended a row or column further on, it begins level
  // with that.
  const int lastAlong = Vertical ? FLast.Y : FLast.X;
  if (early && !back && lastAlong == m + 1) ++m;
  TPixel last = FLast;
  if (m != end) {
    const int round = inc > 0 ? 32 : 0;
    n += int64_t(m * 64 + round - m1) * inc >> 6;
    TPixel first = at(m, n), final = at(end - 1, n + int64_t(end - m - 1) * inc);
    if (back) std::swap(first, final);
    last = final;
    const bool nearAxis = std::abs(inc) < (1 << 14);
    if (FLast.X != NoPixel) {
      const int offX = std::abs(FLast.X - first.X), offY = std::abs(FLast.Y - first.Y);
      if (first == FLast) {
        // Painted already: leave it out.
        if (back) {
          --end;
        } else {
          ++m;
          n += inc;
        }
      } else if (FLastDir != dir &&
                 ((nearAxis && FLastNearAxis && offX != 0 && offY != 0) || offX > 1 || offY > 1)) {
        // A gap at the turn: one pixel more before the start.
        if (back) {
          ++end;
        } else {
          --m;
          n -= inc;
        }
      } else if (FLastDir == dir && offX <= 1 && offY > 1) {
        // On in the same direction but more than a row away: half a step
        // further across.
        n += inc >> 1;
        const int64_t lastN = back ? n : n + int64_t(end - m - 1) * inc;
        (Vertical ? last.X : last.Y) = int(lastN >> 16);
      }
    }
    FLastDir = dir;
    FLastNearAxis = nearAxis;
    if (paint) {
      // At least one pixel, as the painter paints: a line stepped forwards
      // whose only pixel was left out paints the one after it.
      do {
        const TPixel p = at(m, n);
        Put(p.X, p.Y);
        n += inc;
      } while (++m < end);
    }
  }
  FLast = last;
}
