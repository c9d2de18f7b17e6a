#include "MapRenderer.h"

void TMapRenderer::DrawRoads(TCanvas&) const {}

void TMapRenderer::DrawMapLine(TCanvas&, const TMapLine&) const {}

void TMapRenderer::DrawTicks(TCanvas&, const QList<TPoint>&, double, double, double) const {}

void TMapRenderer::DrawStationCap(TCanvas&, TPoint, TPoint, const TMapLine&) const {}

void TMapRenderer::DrawLineText(TCanvas&, const TMapLine&) const {}
