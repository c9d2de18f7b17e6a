// Lines in their styles: one line through the style table, and all roads at
// once so that crossing roads merge.

#include <cstdint>

#include "MapRenderer.h"
#include "editor/styles/LineStyles.h"
#include "editor/styles/StyleDraw.h"
#include "model/MapVocabulary.h"

void TMapRenderer::DrawRoads(TCanvas& canvas) const {
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Pen.Style = TPenStyle::Solid;
  int64_t cased = 0;
  for (const TMapLine* line : FData.Lines)
    if (line->LineType == LineTypes::Road && line->Points.size() >= 2 &&
        canvas.DrawCalls < Styles::MaxLineDrawCalls) {
      Styles::DrawRoadCasing(canvas, *line);
      ++cased;
    }
  // The cores of the roads whose casings were drawn (the first ones).
  for (const TMapLine* line : FData.Lines)
    if (line->LineType == LineTypes::Road && line->Points.size() >= 2 && cased-- > 0)
      Styles::DrawRoadCore(canvas, *line);
}

void TMapRenderer::DrawMapLine(TCanvas& canvas, const TMapLine& line) const {
  if (line.Points.size() < 2 || canvas.DrawCalls >= Styles::MaxLineDrawCalls) return;
  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Pen.Width = Styles::PenWidth(1, RoundHalfEven(Styles::WidthOf(line)), 0);
  canvas.Pen.Color = line.LineColor;
  canvas.Brush.Style = TBrushStyle::Clear;
  Styles::StyleFor(line.LineType)(canvas, line);
  canvas.Pen.Style = TPenStyle::Solid;
}
