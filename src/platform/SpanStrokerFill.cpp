// The span stroker's scan conversion: the outline's edges counted into
// winding cells row by row, and the cells filled as spans.
#include "SpanStroker.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>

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
    Count(std::clamp(aFP, FLeftFP, FRightFP), 0, top, bottom, winding);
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
  Count(xFP, slopeFP, top, bottom, winding);
}

// Counts an edge's crossing of each of its rows into the cell of the pixel
// it starts: a pixel is inside when the crossings at or left of it add up to
// a winding other than zero.
void TSpanStroker::Count(int64_t x, int64_t delta, int top, int bottom, int winding) {
  int32_t* row = FCells.data() + size_t(top - FTop) * size_t(FStride);
  for (int y = top; y <= bottom; ++y, x += delta, row += FStride) {
    const int c = std::clamp(int(x >> 16), FLeft, FRight + 1) - FLeft;
    row[c] += winding;
    TRowSpan& used = FUsed[size_t(y - FTop)];
    used.From = std::min(used.From, c);
    used.To = std::max(used.To, c);
  }
}

namespace {

// The first cell from c to end (or end + 1) that is not zero: most cells
// between an outline's edges are, and are passed over eight at a time.
inline int NextNonZero(const int32_t* cell, int c, int end) {
  while (c + 7 <= end) {
    uint64_t a, b, d, e;
    std::memcpy(&a, cell + c, 8);
    std::memcpy(&b, cell + c + 2, 8);
    std::memcpy(&d, cell + c + 4, 8);
    std::memcpy(&e, cell + c + 6, 8);
    if ((a | b | d | e) != 0) break;
    c += 8;
  }
  while (c <= end && cell[c] == 0) ++c;
  return c;
}

// Eight pixels of one colour, copied as a block.
struct TPattern {
  QRgb Pixels[8];
  explicit TPattern(QRgb color) { std::fill(Pixels, Pixels + 8, color); }
};

// Pixels [from, to) of the line, when there are any: up to three one by
// one (some twice), up to sixteen as two blocks that overlap as far as they
// must, more as blocks of eight and a last one overlapping the one before.
// The few sizes of span take a branch each and no loop over the pixels.
inline void Paint(QRgb* line, int from, int to, const TPattern& pattern) {
  const int n = to - from;
  if (n <= 0) return;
  QRgb* p = line + from;
  if (n <= 3) {
    p[0] = p[n / 2] = p[n - 1] = pattern.Pixels[0];
  } else if (n <= 8) {
    std::memcpy(p, pattern.Pixels, 16);
    std::memcpy(p + n - 4, pattern.Pixels, 16);
  } else if (n <= 16) {
    std::memcpy(p, pattern.Pixels, 32);
    std::memcpy(p + n - 8, pattern.Pixels, 32);
  } else {
    for (QRgb* const last = p + n - 8; p < last; p += 8) std::memcpy(p, pattern.Pixels, 32);
    std::memcpy(line + to - 8, pattern.Pixels, 32);
  }
}

}  // namespace

// Paints the pixels whose winding is not zero (odd, by the odd-even rule),
// row by row over the cells the edges reached, and leaves those cells zero
// for the next outline.
void TSpanStroker::Fill(QImage& image, QRgb color, bool oddEven) {
  // The image is the painter's device: its pixels are written in place, as
  // the painter writes them (constBits makes no copy).
  uchar* bits = const_cast<uchar*>(image.constBits());
  const qsizetype bpl = image.bytesPerLine();
  const int last = std::min(FRight, image.width() - 1) - FLeft;  // last cell painted
  const int rows = FBottom - FTop + 1;
  const int32_t mask = oddEven ? 1 : -1;
  const TPattern pattern(color);
  for (int r = 0; r < rows; ++r) {
    const TRowSpan used = FUsed[size_t(r)];
    if (used.From > used.To) continue;
    FUsed[size_t(r)] = TRowSpan{INT32_MAX, -1};
    QRgb* line = reinterpret_cast<QRgb*>(bits + qsizetype(FTop + r) * bpl) + FLeft;
    int32_t* cell = FCells.data() + size_t(r) * size_t(FStride);
    const int end = std::min(used.To, last);
    int winding = 0;
    int c = used.From;
    for (;;) {
      c = NextNonZero(cell, c, end);
      if (c > end) break;
      winding += cell[c];
      if ((winding & mask) == 0) {
        ++c;
        continue;
      }
      // Inside from c up to the cell whose crossing takes the winding out.
      const int from = c;
      for (++c;; ++c) {
        c = NextNonZero(cell, c, end);
        if (c > end || ((winding += cell[c]) & mask) == 0) break;
      }
      Paint(line, from, std::min(c, end + 1), pattern);
      ++c;
    }
    std::fill(cell + used.From, cell + used.To + 1, 0);
  }
}

// An edge whose rows reach past the left or right side of the image is cut
// there: the part outside becomes a vertical edge on the side, found as the
// raster engine finds it.
void TSpanStroker::ClipEdge(int64_t& xFP, int& top, int& bottom, int64_t slopeFP, int64_t edgeFP, int winding,
                            bool& done) {
  const bool right = edgeFP == FRightFP;
  if (xFP == edgeFP) {
    if ((slopeFP > 0) ^ right) return;
    Count(edgeFP, 0, top, bottom, winding);
    done = true;
    return;
  }
  const int64_t lastFP = xFP + slopeFP * (bottom - top);
  if (lastFP == edgeFP) {
    if ((slopeFP < 0) ^ right) return;
    Count(edgeFP, 0, top, bottom, winding);
    done = true;
    return;
  }
  if ((lastFP < edgeFP) ^ (xFP < edgeFP)) {
    const int64_t deltaY = int64_t(double(edgeFP - xFP) / (double(slopeFP) * (1. / 65536.)));
    if ((xFP < edgeFP) ^ right) {
      const int height = int((deltaY + 1) >> 16);
      const int middle = top + height;
      Count(edgeFP, 0, top, middle, winding);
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
        Count(edgeFP, 0, middle + 1, bottom, winding);
        bottom = middle;
      }
    }
    return;
  }
  if ((xFP < edgeFP) ^ right) {
    Count(edgeFP, 0, top, bottom, winding);
    done = true;
  }
}
