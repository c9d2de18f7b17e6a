// The text line: the line's text written along its path, each character
// centred in its equal share of the path's length. The path is not stroked.

#include <QtMath>
#include <cmath>

#include "LineStyles.h"
#include "StyleDraw.h"
#include "editor/MapRenderer.h"

namespace Styles {

namespace {

void DrawLineText(TCanvas& canvas, const TMapLine& line) {
  const QList<TPoint>& pts = line.Points;
  const int n = int(pts.size());
  if (line.Text.isEmpty() || n < 2) return;
  canvas.Font.Name = line.FontName;
  canvas.Font.Size = FontPoints(line.FontSize);
  canvas.Font.Style = line.TextStyle;
  canvas.Font.Color = line.TextColor;
  canvas.Font.Orientation = 0;

  double total = 0;
  for (int k = 0; k + 1 < n; ++k)
    total += std::hypot(double(pts[k + 1].X) - pts[k].X, double(pts[k + 1].Y) - pts[k].Y);
  if (total < 1) return;

  const int m = int(line.Text.size());
  const double step = total / m;
  const QRectF visible = canvas.VisibleRect();
  const double hi = canvas.TextHeight(QString());  // the cell height, the same for every character
  // The walk along the path goes on from where the previous character
  // stopped: targets only grow, so it stops where a walk from the start would.
  int k = 0;
  double walked = 0;
  QString one(1, QChar());  // the character being written, in one string kept for all of them
  for (int i = 1; i <= m; ++i) {
    const double target = (i - 0.5) * step;
    bool found = false;
    TVec2 a, delta;
    double d = 0;
    for (; k + 1 < n; ++k) {
      a = TVec2(pts[k]);
      delta = TVec2(pts[k + 1]) - a;
      d = delta.Length();
      if (d < 0.01) continue;
      if (walked + d >= target || k + 2 == n) {
        found = true;
        break;
      }
      walked += d;
    }
    if (!found) break;  // only the skipped last segment is left: no later character has a place either
    const TVec2 c = a + delta * ((target - walked) / d);
    // A character whose cell cannot reach the visible area is not written,
    // nor turned and placed: only its width is looked up.
    const double wi = canvas.CharWidth(line.Text[i - 1]);
    const double reach = wi + hi + 16;
    if (c.X + reach < visible.left() || c.X - reach > visible.right() || c.Y + reach < visible.top() ||
        c.Y - reach > visible.bottom())
      continue;
    const double alpha = std::atan2(delta.Y, delta.X) * 180 / M_PI;
    const double theta = (line.IsVertical ? 90.0 : 0.0) - alpha;
    const double th = theta * M_PI / 180;
    // The turned cell's baseline and downward side on screen.
    const TVec2 b(std::cos(th), -std::sin(th));
    const TVec2 v(std::sin(th), std::cos(th));
    const TVec2 at = c - b * (wi / 2) - v * (hi / 2);
    canvas.Font.Orientation = RoundHalfEven(theta * 10);
    one[0] = line.Text[i - 1];
    canvas.TextOut(RoundHalfEven(at.X), RoundHalfEven(at.Y), one);
  }
}

}  // namespace

void DrawTextLine(TCanvas& canvas, const TMapLine& line) { DrawLineText(canvas, line); }

}  // namespace Styles
