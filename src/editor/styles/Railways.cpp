// The two railway styles and the ties they share.

#include <algorithm>
#include <cmath>
#include <limits>

#include "LineStyles.h"
#include "StyleDraw.h"

namespace Styles {

namespace {

// The ties of the railways: rectangles tickLength across the path and
// max(1, round(thickness)) along it, at path distances period, 2 period, ...
// from the first point, outlined with the pen width the caller set.
void DrawTicks(TCanvas& canvas, const QList<TPoint>& points, double tickLength, double period,
               double thickness) {
  const int n = int(points.size());
  if (n < 2 || !(period > 0) || !std::isfinite(period) || !std::isfinite(tickLength)) return;
  TSavedState saved(canvas);
  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Pen.Color = clBlack;
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.Brush.Color = clBlack;
  const double hl = tickLength / 2;
  const double ht = std::max(1, RoundHalfEven(thickness)) / 2.0;
  // Ticks that cannot reach the visible area are not drawn: a tick, with
  // its outline, lies within this margin of its rectangle.
  const double margin = canvas.Pen.Width + 2.0;
  const QRectF visible = canvas.VisibleRect();
  const TVec2 corners[4] = {{visible.left(), visible.top()},
                            {visible.right(), visible.top()},
                            {visible.right(), visible.bottom()},
                            {visible.left(), visible.bottom()}};
  // Bound on the steps of one call; the callers' ticks never come near it.
  int64_t steps = int64_t(1) << 22;
  TPoint lastDrawn[4];
  bool drawnAny = false;
  double acc = 0;
  for (int k = 0; k + 1 < n; ++k) {
    TStretch seg;
    if (!StretchOf(points[k], points[k + 1], MinStretch, seg)) continue;
    const TVec2 a = seg.Start, u = seg.Unit, p = seg.Normal;
    const double d = seg.Length;
    double s = period - (acc - std::trunc(acc / period) * period);
    acc += d;
    // The stretch of this segment, along the path, where a tick can show.
    double su0 = std::numeric_limits<double>::infinity(), su1 = -su0, sp0 = su0, sp1 = -su0;
    for (const TVec2& c : corners) {
      const double along = (c - a).Dot(u);
      const double across = (c - a).Dot(p);
      su0 = std::min(su0, along);
      su1 = std::max(su1, along);
      sp0 = std::min(sp0, across);
      sp1 = std::max(sp1, across);
    }
    if (sp1 < -std::fabs(hl) - margin || sp0 > std::fabs(hl) + margin) continue;
    const double from = su0 - ht - margin, to = su1 + ht + margin;
    if (s < from) s += period * std::ceil((from - s) / period);
    while (s < d && s <= to && steps-- > 0) {
      const TVec2 c = a + u * s;
      const TVec2 poly[4] = {c - p * hl - u * ht, c + p * hl - u * ht, c + p * hl + u * ht,
                             c - p * hl + u * ht};
      TPoint rounded[4];
      for (int i = 0; i < 4; ++i) rounded[i] = Round(poly[i]);
      // A tick that covers exactly the pixels of the one before adds nothing.
      if (!drawnAny || !std::equal(rounded, rounded + 4, lastDrawn)) {
        DrawPolygon(canvas, {poly[0], poly[1], poly[2], poly[3]});
        std::copy(rounded, rounded + 4, lastDrawn);
        drawnAny = true;
      }
      double next = s + period;
      if (period < 1) {
        // Ticks far closer than a pixel: go on to the first one whose
        // rounded corners differ, since those between repeat this one.
        const double coords[8] = {poly[0].X, poly[0].Y, poly[1].X, poly[1].Y,
                                  poly[2].X, poly[2].Y, poly[3].X, poly[3].Y};
        const double rates[8] = {u.X, u.Y, u.X, u.Y, u.X, u.Y, u.X, u.Y};
        const double change = NextRoundingChange(s, coords, rates, 8);
        if (change > s) next = std::max(next, s + period * std::ceil((change - s) / period));
      }
      if (!(next > s)) next = std::nextafter(s, std::numeric_limits<double>::infinity());
      s = next;
    }
  }
}

}  // namespace

void DrawPrivateRailway(TCanvas& canvas, const TMapLine& line) {
  const double w = WidthOf(line);
  canvas.Pen.Width = 1;
  DrawPolyline(canvas, line.Points);
  DrawTicks(canvas, line.Points, w, 1.5 * w, 1);
}

void DrawNationalRailway(TCanvas& canvas, const TMapLine& line) {
  const QList<TPoint>& pts = line.Points;
  const int n = int(pts.size());
  const double w = WidthOf(line);
  const int t = PenWidth(1, RoundHalfEven(0.12 * w), 0);
  canvas.Pen.Width = t;
  for (int side = -1; side <= 1; side += 2) {
    bool first = true;
    TVec2 last;
    for (int k = 0; k < n; ++k) {
      // The direction at a vertex: along the first or last segment at the
      // ends, from the previous to the next neighbour between them.
      const TPoint a = k == 0 ? pts[0] : (k == n - 1 ? pts[n - 2] : pts[k - 1]);
      const TPoint b = k == 0 ? pts[1] : (k == n - 1 ? pts[n - 1] : pts[k + 1]);
      const TDirection dir = TDirection::Of(a, b);
      if (dir.Length < 1) continue;
      const TVec2 p = TVec2(pts[k]) + dir.Normal * (side * 0.35 * w);
      if (!first) DrawSegment(canvas, last, p);
      first = false;
      last = p;
    }
  }
  DrawTicks(canvas, pts, 0.7 * w, 2.8 * w, 14.0 * t);
}

}  // namespace Styles
