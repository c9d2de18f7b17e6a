#include "MapRenderer.h"

void TMapRenderer::RenderTo(TCanvas& canvas) const {
  RenderBelowPreviews(canvas);
  RenderPreviews(canvas);
  RenderAbovePreviews(canvas);
}

void TMapRenderer::RenderBelowPreviews(TCanvas& canvas) const {
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.FillRect(0, 0, FWidth, FHeight);
  canvas.Pen.Mode = TPenMode::Copy;
}

void TMapRenderer::RenderPreviews(TCanvas&) const {}

void TMapRenderer::RenderAbovePreviews(TCanvas&) const {}

void TMapRenderer::DrawSymbol(TCanvas&, const TMapSymbol&) const {}

void TMapRenderer::DrawMapText(TCanvas&, const TMapText&) const {}
