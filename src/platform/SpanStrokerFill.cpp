// The span stroker's scan conversion: the outline's crossings of each row
// listed, or counted into winding cells, and the rows filled as spans.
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
  // Most edges lie between the image's sides, where there is nothing to cut.
  const int64_t lastFP = xFP + slopeFP * (bottom - top);
  if (std::min(xFP, lastFP) > FLeftFP && std::max(xFP, lastFP) < FRightFP) {
    Count(xFP, slopeFP, top, bottom, winding);
    return;
  }
  bool done = false;
  ClipEdge(xFP, top, bottom, slopeFP, FLeftFP, winding, done);
  if (done) return;
  ClipEdge(xFP, top, bottom, slopeFP, FRightFP, winding, done);
  if (done) return;
  Count(xFP, slopeFP, top, bottom, winding);
}

// Counts an edge's crossing of each of its rows at the cell of the pixel it
// starts: a pixel is inside when the crossings at or left of it add up to a
// winding other than zero. A row lists its first ListCap crossings and
// counts the rest into its cells.
void TSpanStroker::Count(int64_t x, int64_t delta, int top, int bottom, int winding) {
  // The members in locals: the stores into the rows could otherwise be
  // taken to change them, and they would be read again for every row.
  const int left = FLeft, lastCell = FRight + 1 - FLeft;
  const size_t stride = size_t(FStride);
  const int32_t down = winding > 0 ? 1 : 0;
  size_t r = size_t(top - FTop);
  uint8_t* count = FCounts.data() + r;
  int32_t* list = FLists.data() + r * ListCap;
  for (int y = top; y <= bottom; ++y, ++r, ++count, list += ListCap, x += delta) {
    const int c = std::clamp(int(x >> 16) - left, 0, lastCell);
    const int n = *count;
    if (n < ListCap) {
      list[n] = c * 2 + down;
      *count = uint8_t(n + 1);
      continue;
    }
    if (n == ListCap) ToCells(r);
    FCells.data()[r * stride + size_t(c)] += winding;
    TRowSpan& used = FUsed.data()[r];
    used.From = std::min(used.From, c);
    used.To = std::max(used.To, c);
  }
}

void TSpanStroker::ToCells(size_t row) {
  if (FCells.size() < FCellsNeeded) FCells.resize(FCellsNeeded, 0);
  int32_t* cell = FCells.data() + row * size_t(FStride);
  const int32_t* list = FLists.data() + row * ListCap;
  TRowSpan used{INT32_MAX, -1};
  for (int i = 0; i < ListCap; ++i) {
    const int c = list[i] >> 1;
    cell[c] += (list[i] & 1) * 2 - 1;
    used.From = std::min(used.From, c);
    used.To = std::max(used.To, c);
  }
  FUsed[row] = used;
  FCounts[row] = ListCap + 1;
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
// must, more as blocks of eight and a last one overlapping the one before:
// no loop over the pixels, and none at all up to sixteen.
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

// The two in order, by selects rather than branches.
inline void Exchange(int32_t& a, int32_t& b) {
  const int32_t x = a, y = b;
  a = y < x ? y : x;
  b = y < x ? x : y;
}

// Up to eight of a row's crossings in order, made up to eight with
// crossings past every other and sorted by a fixed network of exchanges,
// which takes no branches. The sweep reads them from `v`: copying them back
// would load whole blocks of values just stored one by one, a load that
// waits for the stores to reach the cache.
inline void SortEight(const int32_t* list, int n, int32_t (&v)[8]) {
  for (int i = 0; i < 8; ++i) v[i] = i < n ? list[i] : INT32_MAX;
  Exchange(v[0], v[2]), Exchange(v[1], v[3]), Exchange(v[4], v[6]), Exchange(v[5], v[7]);
  Exchange(v[0], v[4]), Exchange(v[1], v[5]), Exchange(v[2], v[6]), Exchange(v[3], v[7]);
  Exchange(v[0], v[1]), Exchange(v[2], v[3]), Exchange(v[4], v[5]), Exchange(v[6], v[7]);
  Exchange(v[2], v[4]), Exchange(v[3], v[5]);
  Exchange(v[1], v[4]), Exchange(v[3], v[6]);
  Exchange(v[1], v[2]), Exchange(v[3], v[4]), Exchange(v[5], v[6]);
}

// More of them, in place.
inline void InsertionSort(int32_t* list, int n) {
  for (int i = 1; i < n; ++i) {
    const int32_t v = list[i];
    int j = i;
    for (; j > 0 && list[j - 1] > v; --j) list[j] = list[j - 1];
    list[j] = v;
  }
}

}  // namespace

// Paints the pixels whose winding is not zero (odd, by the odd-even rule),
// row by row, and leaves the counts and the cells zero for the next outline.
void TSpanStroker::Fill(QImage& image, QRgb color, bool oddEven) {
  // The image is the painter's device: its pixels are written in place, as
  // the painter writes them (constBits makes no copy).
  uchar* bits = const_cast<uchar*>(image.constBits());
  const qsizetype bpl = image.bytesPerLine();
  const int last = std::min(FRight, image.width() - 1) - FLeft;  // last cell painted
  const int rows = FBottom - FTop + 1;
  const int32_t mask = oddEven ? 1 : -1;
  const TPattern pattern(color);
  // The members in locals, as in Count: the image's pixels and the counts
  // could otherwise be taken to change them.
  uint8_t* const counts = FCounts.data();
  int32_t* list = FLists.data();
  int32_t* const cells = FCells.data();
  const TRowSpan* const spans = FUsed.data();
  const size_t stride = size_t(FStride);
  const int top = FTop, left = FLeft;
  for (int r = 0; r < rows; ++r, list += ListCap) {
    const int n = counts[r];
    if (n == 0) continue;
    counts[r] = 0;
    QRgb* line = reinterpret_cast<QRgb*>(bits + qsizetype(top + r) * bpl) + left;
    if (n <= ListCap) {
      // Most rows: one edge in and one out, or two of each (at a join, or
      // where the line turns back), listed in the order of the outline.
      if (n == 2 && ((list[0] ^ list[1]) & 1) != 0) {
        int32_t a = list[0], b = list[1];
        Exchange(a, b);
        Paint(line, a >> 1, std::min(b >> 1, last + 1), pattern);
        continue;
      }
      if (n == 4 && (list[0] & 1) + (list[1] & 1) + (list[2] & 1) + (list[3] & 1) == 2) {
        int32_t a = list[0], b = list[1], c = list[2], d = list[3];
        Exchange(a, b), Exchange(c, d);
        Exchange(a, c), Exchange(b, d);
        Exchange(b, c);
        // Inside from a to d, unless the winding between b and c is out.
        const bool through = ((2 * ((a & 1) + (b & 1) - 1)) & mask) != 0;
        Paint(line, a >> 1, std::min((through ? c : b) >> 1, last + 1), pattern);
        Paint(line, c >> 1, std::min(d >> 1, last + 1), pattern);
        continue;
      }
      // The others swept in the order of their cells; crossings at one cell
      // come in any order, which may split a span there but paints the
      // same pixels.
      int32_t eight[8];
      const int32_t* sorted = list;
      if (n <= 8) {
        SortEight(list, n, eight);
        sorted = eight;
      } else {
        InsertionSort(list, n);
      }
      int winding = 0, from = 0;
      bool inside = false;
      for (int i = 0; i < n; ++i) {
        winding += (sorted[i] & 1) * 2 - 1;
        const bool now = (winding & mask) != 0;
        if (now == inside) continue;
        inside = now;
        const int c = sorted[i] >> 1;
        if (now)
          from = c;
        else
          Paint(line, from, std::min(c, last + 1), pattern);
      }
      continue;
    }
    const TRowSpan used = spans[r];
    int32_t* cell = cells + size_t(r) * stride;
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
