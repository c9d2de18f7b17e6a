// The river: three light-blue wavy lines along the path.

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "LineStyles.h"
#include "StyleDraw.h"

namespace Styles {

namespace {
constexpr TColor RiverColor = 0xDCAA50;
constexpr double Amplitude = 5;
constexpr double Wavelength = 30;
constexpr double SampleStep = 3;
}  // namespace

void DrawRiver(TCanvas& canvas, const TMapLine& line) {
  const QList<TPoint>& pts = line.Points;
  const int n = int(pts.size());
  const double w = WidthOf(line);
  canvas.Pen.Color = RiverColor;
  canvas.Pen.Width = 2;
  // Only the samples near the visible area are made; the waves elsewhere
  // cannot show. Margin: amplitude 5, a chord of at most 5, the pen.
  const QRectF visible = canvas.VisibleRect().adjusted(-12, -12, 12, 12);
  std::vector<TVec2> wave;
  std::vector<bool> joined;
  for (int sigma = -1; sigma <= 1; ++sigma) {
    const double off = sigma * 0.45 * w;
    wave.clear();
    joined.clear();
    double walked = 0;
    for (int k = 0; k + 1 < n; ++k) {
      const TVec2 a(pts[k]);
      const TDirection dir = TDirection::Of(pts[k], pts[k + 1]);
      const double d = dir.Length;
      if (d < 0.01) continue;
      const TVec2 u = dir.Unit, nn = dir.Normal;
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
        wave.push_back(a + u * along + nn * o);
        // The first sample of a segment follows on from the last one of the segment before.
        joined.push_back(j == 0 || j == prev + 1);
        prev = j;
      };
      sample(0);
      for (int64_t j = std::max<int64_t>(from, 1); j <= to && j < last; ++j) sample(j);
      if (last > 0) sample(last);
      walked += d;
    }
    if (wave.size() >= 2) {
      // The rounded samples, as the canvas gets them.
      for (TVec2& p : wave)
        if (InRange(p)) p = TVec2(Round(p));
      DrawRuns(canvas, wave, joined);
    }
  }
}

}  // namespace Styles
