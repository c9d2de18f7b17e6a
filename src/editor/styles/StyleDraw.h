#pragma once
// What the line styles share: drawing through real points (rounded only when
// handed to the canvas, clipped first where they lie beyond what 32-bit
// canvas pixels hold), the width rules, and saving the canvas's fill and pen.

#include <QList>
#include <QRectF>
#include <vector>

#include "editor/Vec2.h"
#include "model/MapModel.h"
#include "platform/Canvas.h"

namespace Styles {

// Real points further out than this are clipped before they are rounded to
// canvas pixels, so that nothing is bent by the 32-bit range; the canvas
// never shows anything that far out.
constexpr double CoordLimit = 1073741824.0;  // 2^30

// Bound: the drawing operations one canvas spends on lines; a line that
// starts past it is left out.
constexpr uint64_t MaxLineDrawCalls = uint64_t(1) << 18;

inline bool InRange(TVec2 p) { return std::fabs(p.X) <= CoordLimit && std::fabs(p.Y) <= CoordLimit; }

// The line width as a number the recipes can work with: a width that is not
// a number counts as 0 and an infinite one as the largest float.
double WidthOf(const TMapLine& line);

// max(lo, r + add) as a pen width, without overflow.
int PenWidth(int lo, int32_t r, int add);

// The range [s0, s1] (possibly empty, then false) of s for which o + s * u
// lies in r.
bool LineInRect(TVec2 o, TVec2 u, const QRectF& r, double& s0, double& s1);

// Clips the segment a-b to the square of CoordLimit; false when nothing is left.
bool ClipToLimit(TVec2& a, TVec2& b);

// A straight stretch of a path as a style walks it: where it starts, its
// length, its direction and its normal (see TDirection).
struct TStretch {
  TVec2 Start, Unit, Normal;
  double Length = 0;
};

// Stretches of a path shorter than this are passed over by the walks along it.
constexpr double MinStretch = 0.01;

// The stretch from a to b; false when it is shorter than minLength.
inline bool StretchOf(TPoint a, TPoint b, double minLength, TStretch& stretch) {
  const TDirection dir = TDirection::Of(a, b);
  if (dir.Length < minLength) return false;
  stretch = {TVec2(a), dir.Unit, dir.Normal, dir.Length};
  return true;
}

// One straight line from a to b (move to a, line to b).
void DrawSegment(TCanvas& canvas, TVec2 a, TVec2 b);

// Keeps the part of a polygon where n . p <= c (one step of
// Sutherland-Hodgman). The even-odd fill inside the half-plane is unchanged.
std::vector<TVec2> ClipHalfPlane(const std::vector<TVec2>& in, TVec2 n, double c);

// A polygon through real points, with the canvas's pen and brush.
void DrawPolygon(TCanvas& canvas, std::vector<TVec2> points);

// A polyline through the points with the canvas's pen. A long one is drawn
// in pieces, and pieces that cannot reach the visible area are left out; the
// visible pixels are those of the whole polyline.
void DrawPolyline(TCanvas& canvas, const QList<TPoint>& points);

// The next s at which one of the rounded coordinates c[i] + (t - s) * k[i]
// can change as t grows from s; s itself when one of them sits on a rounding tie.
double NextRoundingChange(double s, const double* c, const double* k, int n);

// Saves the fill and the pen's style, colour and width; puts them back when it goes.
class TSavedState {
 public:
  explicit TSavedState(TCanvas& canvas)
      : FCanvas(canvas),
        FBrush(canvas.Brush),
        FPenStyle(canvas.Pen.Style),
        FPenColor(canvas.Pen.Color),
        FPenWidth(canvas.Pen.Width) {}
  ~TSavedState() {
    FCanvas.Brush = FBrush;
    FCanvas.Pen.Style = FPenStyle;
    FCanvas.Pen.Color = FPenColor;
    FCanvas.Pen.Width = FPenWidth;
  }
  TSavedState(const TSavedState&) = delete;
  TSavedState& operator=(const TSavedState&) = delete;

 private:
  TCanvas& FCanvas;
  TBrush FBrush;
  TPenStyle FPenStyle;
  TColor FPenColor;
  int FPenWidth;
};

}  // namespace Styles
