// The river: three light-blue wavy lines along the path.
//
// Each wave is a polyline through its rounded samples, stroked by a round
// 2-pixel pen. Such a pen covers exactly the 2 x 2 pixels around each whole
// pixel vertex, so the polyline is drawn as its segments with flat ends (the
// short ones, where that is known to give the same pixels; long ones keep
// round ends) plus those 2 x 2 blocks, all in a few batched calls. On an
// image the short segments' pixels, as the canvas strokes them, and the
// blocks are written into the image straight away. On a long
// river, segments and blocks already drawn by the same call are not drawn
// again (the same colour over the same pixels changes nothing), and the
// samples of a path segment walked again at the same phase are not made again.

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "LineStyles.h"
#include "StyleDraw.h"

namespace Styles {

namespace {

constexpr TColor RiverColor = 0xDCAA50;
constexpr double Amplitude = 5;
constexpr double Wavelength = 30;
constexpr double SampleStep = 3;

// Segments no longer than this in x and y are drawn with flat ends plus the
// vertex blocks; the pixels are those of the round polyline.
constexpr int ShortSegment = 7;
// Batch size of the drawing calls: bound on the memory of the batches.
constexpr size_t BatchSize = 8192;
// Segments drawn (and path segments walked) before repeats are looked for,
// and the most of them remembered (bound on the memory of the repeat checks).
constexpr size_t RepeatCheckFrom = 65536;
constexpr size_t WalkCheckFrom = 256;
constexpr size_t MaxRemembered = size_t(1) << 20;
// Bound: the most samples one wave of a river makes (a wave of about 800,000
// pixels, the window's area); the river past them is left out, on all three
// waves alike.
constexpr int64_t MaxWaveSamples = int64_t(1) << 18;

// The pixels of a short segment from (0, 0) to (dx, dy) with dx >= 0, as the
// canvas strokes it with a 2-pixel pen and flat ends: looked up once a
// process for each of the few such segments.
const std::vector<QPoint>& ShortSegmentPixels(int dx, int dy) {
  static std::vector<QPoint> known[ShortSegment + 1][2 * ShortSegment + 1];
  static bool made[ShortSegment + 1][2 * ShortSegment + 1] = {};
  std::vector<QPoint>& pixels = known[dx][dy + ShortSegment];
  if (!made[dx][dy + ShortSegment]) {
    pixels = TCanvas::FlatLinePixels(dx, dy, 2);
    made[dx][dy + ShortSegment] = true;
  }
  return pixels;
}

// The strokes of one river, as polylines given a point at a time.
class TWaveStrokes {
 public:
  explicit TWaveStrokes(TCanvas& canvas) : FCanvas(canvas), FPixelsDirect(canvas.PixelTarget(FTarget)) {}
  ~TWaveStrokes() { Flush(); }
  TWaveStrokes(const TWaveStrokes&) = delete;
  TWaveStrokes& operator=(const TWaveStrokes&) = delete;

  // Ends the current polyline; the next point starts a new one.
  void Break() { FCount = 0; }

  void Add(TPoint p) {
    if (FCount == 0) {
      FFirst = FLast = p;
      FCount = 1;
      FDrawn = false;
      return;
    }
    ++FCount;
    if (p == FLast) return;  // a polyline all on one pixel draws nothing; later ones add nothing
    if (!FDrawn) {
      Block(FFirst);
      FDrawn = true;
    }
    Segment(FLast, p);
    Block(p);
    FLast = p;
  }

  void Flush() {
    if (FWrote) ++FCanvas.DrawCalls;  // the pixels written since the last flush, as one call
    FWrote = false;
    if (!FShort.empty()) FCanvas.Segments(FShort.data(), int(FShort.size()), false);
    if (!FLong.empty()) FCanvas.Segments(FLong.data(), int(FLong.size()), true);
    if (!FBlocks.empty()) FCanvas.FillPenRects(FBlocks.data(), int(FBlocks.size()));
    FShort.clear();
    FLong.clear();
    FBlocks.clear();
  }

 private:
  struct TKey {
    int32_t A, B, C, D;
    bool operator==(const TKey& o) const { return A == o.A && B == o.B && C == o.C && D == o.D; }
  };
  struct THash {
    size_t operator()(const TKey& k) const {
      uint64_t h = (uint64_t(uint32_t(k.A)) << 32 | uint32_t(k.B)) * 0x9E3779B97F4A7C15ull;
      h ^= (uint64_t(uint32_t(k.C)) << 32 | uint32_t(k.D)) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
      return size_t(h);
    }
  };

  // Whether this segment or block was drawn before by this river; remembers it.
  bool Repeats(const TKey& k) {
    if (FSeen < RepeatCheckFrom) {
      ++FSeen;
      return false;
    }
    if (FRemembered.count(k)) return true;
    if (FRemembered.size() < MaxRemembered) FRemembered.insert(k);
    return false;
  }

  void Segment(TPoint a, TPoint b) {
    if (b.X < a.X || (b.X == a.X && b.Y < a.Y)) std::swap(a, b);  // one key either way
    if (Repeats({a.X, a.Y, b.X, b.Y})) return;
    const bool isShort =
        std::abs(int64_t(b.X) - a.X) <= ShortSegment && std::abs(int64_t(b.Y) - a.Y) <= ShortSegment;
    if (isShort && FPixelsDirect) {
      // The pixels the canvas's own stroke would paint, put down directly.
      for (const QPoint& q : ShortSegmentPixels(b.X - a.X, b.Y - a.Y))
        FTarget.Set(int64_t(a.X) + q.x(), int64_t(a.Y) + q.y());
      FWrote = true;
      return;
    }
    std::vector<TPoint>& to = isShort ? FShort : FLong;
    to.push_back(a);
    to.push_back(b);
    if (to.size() >= 2 * BatchSize) Flush();
  }

  void Block(TPoint p) {
    if (Repeats({p.X, p.Y, INT32_MIN, INT32_MIN})) return;
    if (FPixelsDirect) {
      // Only vertices near the device come here (the samples are made near
      // the visible area), so the block's pixels are in the 32-bit range.
      if (std::abs(int64_t(p.X)) < (int64_t(1) << 30) && std::abs(int64_t(p.Y)) < (int64_t(1) << 30)) {
        for (int dy = -1; dy <= 0; ++dy)
          for (int dx = -1; dx <= 0; ++dx) FTarget.Set(int64_t(p.X) + dx, int64_t(p.Y) + dy);
        FWrote = true;
        return;
      }
    }
    // The pixels whose centres lie within 1 of the vertex; kept inside the 32-bit range.
    FBlocks.push_back(QRect(std::max(p.X, INT32_MIN + 1) - 1, std::max(p.Y, INT32_MIN + 1) - 1, 2, 2));
    if (FBlocks.size() >= BatchSize) Flush();
  }

  TCanvas& FCanvas;
  TPoint FFirst, FLast;
  int64_t FCount = 0;
  bool FDrawn = false;
  TCanvas::TPixelTarget FTarget;
  const bool FPixelsDirect;
  bool FWrote = false;
  std::vector<TPoint> FShort, FLong;
  std::vector<QRect> FBlocks;
  size_t FSeen = 0;
  std::unordered_set<TKey, THash> FRemembered;
};

// Feeds the samples of one wave to the strokes: rounded where they lie in
// the 32-bit range, and a step that leaves that range drawn on its own,
// clipped to it.
class TWaveFeed {
 public:
  explicit TWaveFeed(TWaveStrokes& strokes) : FStrokes(strokes) {}

  // joined: the sample follows on from the one before (false starts a new polyline).
  void Add(TVec2 p, bool joined) {
    if (InRange(p)) p = TVec2(Round(p));
    if (!FHave || !joined) {
      FStrokes.Break();
      if (InRange(p)) FStrokes.Add(Round(p));
    } else if (InRange(FLast) && InRange(p)) {
      FStrokes.Add(Round(p));
    } else {
      FStrokes.Break();
      TVec2 a = FLast, b = p;
      if (ClipToLimit(a, b)) {
        FStrokes.Add(Round(a));
        FStrokes.Add(Round(b));
        if (!InRange(p)) FStrokes.Break();
      }
    }
    FLast = p;
    FHave = true;
  }

 private:
  TWaveStrokes& FStrokes;
  TVec2 FLast;
  bool FHave = false;
};

// The segments of a river walked so far, with the side of the wave and the
// phase they start at: a segment met again with both the same makes the same
// samples again (up to the last bit of the phase's sine), so its inner
// samples are not made again.
class TSegmentsWalked {
 public:
  // Whether the segment a-b was walked before on this side and phase; remembers it.
  bool Repeats(TPoint a, TPoint b, int side, double phase) {
    if (FCount < WalkCheckFrom) {
      ++FCount;
      return false;
    }
    const TKey k{a.X, a.Y, b.X, b.Y, side, phase};
    if (FSeen.count(k)) return true;
    if (FSeen.size() < MaxRemembered) FSeen.insert(k);
    return false;
  }

 private:
  struct TKey {
    int32_t AX, AY, BX, BY;
    int Side;
    double Phase;
    bool operator==(const TKey& o) const {
      return AX == o.AX && AY == o.AY && BX == o.BX && BY == o.BY && Side == o.Side && Phase == o.Phase;
    }
  };
  struct THash {
    size_t operator()(const TKey& k) const {
      uint64_t h = (uint64_t(uint32_t(k.AX)) << 32 | uint32_t(k.AY)) * 0x9E3779B97F4A7C15ull;
      h ^= (uint64_t(uint32_t(k.BX)) << 32 | uint32_t(k.BY)) * 0xC2B2AE3D27D4EB4Full + uint64_t(k.Side);
      return size_t(h ^ std::hash<double>()(k.Phase));
    }
  };
  size_t FCount = 0;
  std::unordered_set<TKey, THash> FSeen;
};

// Sample step of the smooth waves (a vector device or a map drawn larger):
// twenty samples a wavelength, and the most samples one river makes there
// (bound: 4M points, 64 MB; a longer visible river is cut there).
constexpr double SmoothStep = 1.5;
constexpr int64_t MaxSmoothSamples = int64_t(1) << 22;

// The same waves as real polylines through unrounded samples: one polyline a
// wave for each stretch that may show, in one style.
void DrawRiverSmooth(TCanvas& canvas, const TMapLine& line, double w) {
  const QList<TPoint>& pts = line.Points;
  const int n = int(pts.size());
  const QRectF visible = canvas.VisibleRect().adjusted(-12, -12, 12, 12);
  std::vector<QPointF> wave;
  int64_t made = 0;
  auto flush = [&] {
    if (wave.size() >= 2) canvas.PolylineF(wave.data(), int(wave.size()));
    wave.clear();
  };
  for (int sigma = -1; sigma <= 1; ++sigma) {
    const double off = sigma * 0.45 * w;
    double walked = 0;
    for (int k = 0; k + 1 < n && made < MaxSmoothSamples; ++k) {
      TStretch seg;
      if (!StretchOf(pts[k], pts[k + 1], MinStretch, seg)) continue;
      const TVec2 a = seg.Start, u = seg.Unit, nn = seg.Normal;
      const double d = seg.Length;
      double s0, s1;
      if (!LineInRect(a + nn * off, u, visible, s0, s1) || s1 < 0 || s0 > d) {
        flush();
        walked += d;
        continue;
      }
      const double from = std::max(0.0, s0), to = std::min(d, s1);
      if (from > 0) flush();  // the stretch before did not reach here
      for (double along = from;; along += SmoothStep) {
        const bool last = along >= to;
        if (last) along = to;
        const double o = off + Amplitude * std::sin(2 * M_PI * (walked + along) / Wavelength);
        const TVec2 p = a + u * along + nn * o;
        if (InRange(p)) wave.push_back(QPointF(p.X, p.Y));
        if (last || ++made >= MaxSmoothSamples) break;
      }
      if (to < d) flush();
      walked += d;
    }
    flush();
  }
}

}  // namespace

void DrawRiver(TCanvas& canvas, const TMapLine& line) {
  const QList<TPoint>& pts = line.Points;
  const int n = int(pts.size());
  const double w = WidthOf(line);
  canvas.Pen.Color = RiverColor;
  canvas.Pen.Width = 2;
  if (canvas.DrawsVectors()) {
    DrawRiverSmooth(canvas, line, w);
    return;
  }
  // Only the samples near the visible area are made; the waves elsewhere
  // cannot show. Margin: amplitude 5, a chord of at most 5, the pen.
  const QRectF visible = canvas.VisibleRect().adjusted(-12, -12, 12, 12);
  TWaveStrokes strokes(canvas);
  TSegmentsWalked segments;
  for (int sigma = -1; sigma <= 1; ++sigma) {
    const double off = sigma * 0.45 * w;
    TWaveFeed feed(strokes);
    double walked = 0;
    int64_t made = 0;  // samples of this wave
    for (int k = 0; k + 1 < n && made < MaxWaveSamples; ++k) {
      TStretch seg;
      if (!StretchOf(pts[k], pts[k + 1], MinStretch, seg)) continue;
      const TVec2 a = seg.Start, u = seg.Unit, nn = seg.Normal;
      const double d = seg.Length;
      // Samples j = 0 .. last with 3j < d.
      int64_t last = int64_t(std::ceil(d / SampleStep)) - 1;
      while (last > 0 && SampleStep * double(last) >= d) --last;
      while (SampleStep * double(last + 1) < d) ++last;
      int64_t from = 1, to = 0;  // the samples between the ends that may show
      double s0, s1;
      if (LineInRect(a + nn * off, u, visible, s0, s1) && s1 >= 0 && s0 <= d) {
        from = std::max<int64_t>(0, int64_t(std::floor(std::max(s0, 0.0) / SampleStep)) - 1);
        to = std::min<int64_t>(last, int64_t(std::ceil(std::min(s1, d) / SampleStep)) + 1);
      }
      int64_t prev = -1;
      auto sample = [&](int64_t j) {
        const double along = SampleStep * double(j);
        const double ph = walked + along;
        const double o = off + Amplitude * std::sin(2 * M_PI * ph / Wavelength);
        // The first sample of a segment follows on from the last one of the segment before.
        feed.Add(a + u * along + nn * o, j == 0 || j == prev + 1);
        prev = j;
        ++made;
      };
      sample(0);
      if (from <= to && segments.Repeats(pts[k], pts[k + 1], sigma, std::fmod(walked, Wavelength))) to = 0;
      for (int64_t j = std::max<int64_t>(from, 1); j <= to && j < last; ++j) sample(j);
      if (last > 0) sample(last);
      walked += d;
    }
    strokes.Break();
  }
}

}  // namespace Styles
