// One line in its style, through the style table.

#include <cstdint>

#include "MapRenderer.h"
#include "editor/styles/LineStyles.h"
#include "editor/styles/StyleDraw.h"
#include "model/MapVocabulary.h"

// Nothing is drawn either once the canvas has reached the draw-call bound. The pen is set to solid
// again at the end, so the next drawing starts solid whatever the style did.
void TMapRenderer::DrawMapLine(TCanvas& canvas, const TMapLine& line) const {
  if (line.Points.size() < 2 || canvas.DrawCalls >= Styles::MaxLineDrawCalls) return;
  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Pen.Width = Styles::PenWidth(1, RoundHalfEven(Styles::WidthOf(line)), 0);
  canvas.Pen.Color = line.LineColor;
  canvas.Brush.Style = TBrushStyle::Clear;
  Styles::StyleFor(line.LineType)(canvas, line);
  canvas.Pen.Style = TPenStyle::Solid;
}
