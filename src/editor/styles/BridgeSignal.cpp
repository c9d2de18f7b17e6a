// The two styles drawn between the first and the last point only: bridge and
// traffic signal.

#include <algorithm>
#include <cmath>

#include "LineStyles.h"
#include "StyleDraw.h"

namespace Styles {

namespace {
// The low byte of a TColor is red and the high byte is blue, so 0xFF7800 is full blue with some
// green and no red.
constexpr TColor LampRed = 0x0000FF;
constexpr TColor LampYellow = 0x00FFFF;
constexpr TColor LampBlue = 0xFF7800;
}  // namespace

// Points between the first and the last are ignored. The white deck is filled first and covers
// what was drawn beneath it, then the sides and wings are stroked on top.
void DrawBridge(TCanvas& canvas, const TMapLine& line) {
  const QList<TPoint>& pts = line.Points;
  TStretch seg;
  if (!StretchOf(pts.first(), pts.last(), 1, seg)) return;
  const TVec2 p0 = seg.Start, pn(pts.last()), u = seg.Unit, n = seg.Normal;
  const double len = seg.Length;
  const double hw = std::max(7.0, 0.65 * WidthOf(line));
  // The wings shrink with a short bridge: at hw 7 and length 20 they reach 3.6 out and along, not
  // 7.
  const double fl = std::min(hw, 0.18 * len);
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.Brush.Color = clWhite;
  // With no pen the deck gets no outline, which would otherwise draw a line across both open ends
  // of the bridge.
  canvas.Pen.Style = TPenStyle::Clear;
  DrawPolygon(canvas, {p0 + n * hw, pn + n * hw, pn - n * hw, p0 - n * hw});
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 2;
  for (int sigma = -1; sigma <= 1; sigma += 2) {
    const TVec2 s0 = p0 + n * (sigma * hw), s1 = pn + n * (sigma * hw);
    DrawSegment(canvas, s0, s1);
    DrawSegment(canvas, s0, p0 - u * fl + n * (sigma * (hw + fl)));
    DrawSegment(canvas, s1, pn + u * fl + n * (sigma * (hw + fl)));
  }
}

void DrawSignal(TCanvas& canvas, const TMapLine& line) {
  const QList<TPoint>& pts = line.Points;
  TStretch seg;
  if (!StretchOf(pts.first(), pts.last(), 1, seg)) return;
  const TVec2 p0 = seg.Start, pn(pts.last()), u = seg.Unit, n = seg.Normal;
  const double len = seg.Length;
  const TVec2 c = (p0 + pn) / 2;
  // A line shorter than 30 still gets a box 30 long, centred on its midpoint and reaching past
  // both end points.
  const double hl = std::max(15.0, len / 2);
  const double hw = std::max(9.0, WidthOf(line) / 2);
  auto at = [&](double along, double across) { return c + u * along + n * across; };
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.Brush.Color = clWhite;
  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 3;
  DrawPolygon(canvas, {at(-hl, -hw), at(hl, -hw), at(hl, hw), at(-hl, hw)});
  const TColor lamps[3] = {LampRed, LampYellow, LampBlue};
  const double radius = std::max(3.0, 0.58 * hw);
  const QRectF visible = canvas.VisibleRect();
  for (int i = 0; i < 3; ++i) {
    // The offsets are -0.58 hl, 0 and 0.58 hl, so red lies nearest the first point. At hl 15 and
    // hw 9 the centres are 8.7 apart with radius 5.22, so each later lamp overlaps the one before.
    const TVec2 ci = at((i - 1) * hl * 0.58, 0);
    canvas.Brush.Color = lamps[i];
    const TVec2 tl{ci.X - radius, ci.Y - radius}, br{ci.X + radius, ci.Y + radius};
    if (InRange(tl) && InRange(br)) {
      canvas.Ellipse(RoundHalfEven(tl.X), RoundHalfEven(tl.Y), RoundHalfEven(br.X), RoundHalfEven(br.Y));
      continue;
    }
    // A lamp too large for canvas pixels: where it meets the visible area
    // its rim is straight to far below a pixel, so draw it as the visible
    // area (with room for the pen) cut by the rim's tangent.
    const TVec2 vc{visible.center().x(), visible.center().y()};
    const TDirection toView = TDirection::Of(ci, vc);
    // Of divides by the length, so a view centred exactly on the lamp has no usable direction; any
    // unit vector serves there.
    const TVec2 e = toView.Length > 0 ? toView.Unit : TVec2(1, 0);
    const QRectF box = visible.adjusted(-8, -8, 8, 8)
                           .intersected(QRectF(-CoordLimit, -CoordLimit, 2 * CoordLimit, 2 * CoordLimit));
    std::vector<TVec2> poly = {{box.left(), box.top()},
                               {box.right(), box.top()},
                               {box.right(), box.bottom()},
                               {box.left(), box.bottom()}};
    // As e has length 1, the limit is the rim point ci + e * radius measured along e. Fewer than 3
    // corners left means that no area remains to fill.
    poly = ClipHalfPlane(poly, e, e.X * ci.X + e.Y * ci.Y + radius);
    if (poly.size() >= 3) DrawPolygon(canvas, poly);
  }
  // Puts back the clear fill that styles expect to find; the pen stays black and 3 wide.
  canvas.Brush.Style = TBrushStyle::Clear;
}

}  // namespace Styles
