// The drawing order of RenderTo cut around one moving element, so that a
// caller can keep everything else as layers and draw only the element's parts
// between them. Every item is drawn as RenderTo draws it, so layers and parts
// laid over each other give RenderTo's pixels (the map is drawn aliased:
// every pixel drawn is opaque).

#include <algorithm>
#include <cmath>
#include <vector>

#include "MapMarks.h"
#include "MapRenderer.h"
#include "model/MapVocabulary.h"

namespace {

using MapMarks::DrawFill;
using MapMarks::DrawHighlight;
using MapMarks::DrawTextFrame;

// The steps of RenderTo, in order. Roads draw all casings, then all cores.
enum TStep {
  Background,
  Fills,
  Casings,
  Cores,
  Lines,
  Stations,
  Highlight,
  Symbols,
  TextLines,
  Texts,
  StepCount
};

// A place in the drawing order: the item of `Index` in `Step`.
struct TPlace {
  int Step = 0;
  int64_t Index = 0;
  bool operator<(const TPlace& o) const { return Step != o.Step ? Step < o.Step : Index < o.Index; }
};

// After every item of a step.
constexpr int64_t AfterAll = INT64_MAX;

bool IsRoad(const TMapLine& l) { return l.LineType == LineTypes::Road; }
bool IsStation(const TMapLine& l) { return l.LineType == LineTypes::Station; }
bool IsTextLine(const TMapLine& l) { return l.LineType == LineTypes::Text; }
bool IsOtherLine(const TMapLine& l) { return !IsRoad(l) && !IsStation(l) && !IsTextLine(l); }

// A road's casing and core are the plain lines that the road style draws: a
// black line 2 pixels wider than the road (3 at least) and a white line as
// wide as the road. Drawn apart, the casings of all roads can lie under a
// moving road and their cores over it.
// Bound: roads wider than this (or of no finite width) make the drag repaint the whole map.
bool OrdinaryWidth(const TMapLine& l) { return std::isfinite(l.LineWidth) && std::fabs(l.LineWidth) <= 1e6f; }

TMapLine Casing(const TMapLine& road) {
  TMapLine l;
  l.Points = road.Points;
  l.LineType = LineTypes::Plain;
  l.LineColor = clBlack;
  l.LineWidth = float(std::max<int32_t>(3, RoundHalfEven(road.LineWidth) + 2));
  return l;
}

TMapLine Core(const TMapLine& road) {
  TMapLine l;
  l.Points = road.Points;
  l.LineType = LineTypes::Plain;
  l.LineColor = clWhite;
  l.LineWidth = road.LineWidth;
  return l;
}

// The steps of the moving element's parts, in drawing order.
std::vector<int> PartSteps(const TMapMarks& marks, const TMapRenderer::TMoving& m) {
  if (m.Symbol) return {Symbols};
  if (m.Text) return {Texts};
  if (!m.Line) return {};
  const TMapLine& l = *m.Line;
  std::vector<int> steps;
  if (l.IsFilled && l.Points.size() >= 3) steps.push_back(Fills);
  // A moving road is drawn whole where the casings end: its casing lies
  // over the other casings and under the other cores as in RenderTo, and
  // its core, drawn before the other cores instead of among them, gives
  // the same white pixels.
  if (IsRoad(l))
    steps.push_back(Casings);
  else if (IsStation(l))
    steps.push_back(Stations);
  else if (IsTextLine(l))
    steps.push_back(TextLines);
  else
    steps.push_back(Lines);
  if (marks.SelectedLine == m.Line && l.Points.size() >= 2) steps.push_back(Highlight);
  std::sort(steps.begin(), steps.end());
  return steps;
}

// Where the moving element's parts go, in drawing order; empty when the
// element is not in the document or the picture cannot be cut around it.
std::vector<TPlace> PartPlaces(const TMapData& data, const TMapMarks& marks, const TMapRenderer::TMoving& m) {
  int64_t index = 0;
  if (m.Line) {
    index = data.Lines.IndexOf(m.Line);
    // The casings and cores of the other roads are drawn apart.
    for (const TMapLine* l : data.Lines)
      if (IsRoad(*l) && !OrdinaryWidth(*l)) return {};
  } else if (m.Symbol) {
    index = data.Symbols.IndexOf(m.Symbol);
  } else if (m.Text) {
    index = data.Texts.IndexOf(m.Text);
  }
  if (index < 0) return {};
  std::vector<TPlace> places;
  for (int step : PartSteps(marks, m))
    places.push_back({step, step == Casings ? AfterAll : step == Highlight ? 0 : index});
  return places;
}

}  // namespace

int TMapRenderer::MovingParts(const TMoving& moving) const {
  return int(PartPlaces(FData, Marks, moving).size());
}

void TMapRenderer::RenderMovingLayer(TCanvas& canvas, const TMoving& m, int layer) const {
  const std::vector<TPlace> places = PartPlaces(FData, Marks, m);
  if (layer < 0 || layer > int(places.size())) return;
  const TPlace from = layer == 0 ? TPlace{-1, 0} : places[size_t(layer - 1)];
  const TPlace to = layer == int(places.size()) ? TPlace{StepCount, 0} : places[size_t(layer)];
  auto inside = [&](int step, int64_t index) {
    const TPlace p{step, index};
    return from < p && p < to;
  };
  // Whole steps outside the layer are skipped without looking at their items.
  auto stepInside = [&](int step) { return from.Step <= step && step <= to.Step; };
  const TObjectList<TMapLine>& lines = FData.Lines;

  if (inside(Background, 0)) {
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.FillRect(0, 0, FWidth, FHeight);
    canvas.Pen.Mode = TPenMode::Copy;
  }
  if (stepInside(Fills))
    for (int i = 0; i < lines.Count(); ++i)
      if (lines[i] != m.Line && inside(Fills, i)) DrawFill(canvas, *lines[i]);
  if (stepInside(Casings))
    for (int i = 0; i < lines.Count(); ++i)
      if (lines[i] != m.Line && IsRoad(*lines[i]) && inside(Casings, i))
        DrawMapLine(canvas, Casing(*lines[i]));
  if (stepInside(Cores))
    for (int i = 0; i < lines.Count(); ++i)
      if (lines[i] != m.Line && IsRoad(*lines[i]) && inside(Cores, i)) DrawMapLine(canvas, Core(*lines[i]));
  if (stepInside(Lines))
    for (int i = 0; i < lines.Count(); ++i)
      if (lines[i] != m.Line && IsOtherLine(*lines[i]) && inside(Lines, i)) DrawMapLine(canvas, *lines[i]);
  if (stepInside(Stations))
    for (int i = 0; i < lines.Count(); ++i)
      if (lines[i] != m.Line && IsStation(*lines[i]) && inside(Stations, i)) DrawMapLine(canvas, *lines[i]);
  if (inside(Highlight, 0) && Marks.SelectedLine) DrawHighlight(canvas, *Marks.SelectedLine);
  if (stepInside(Symbols))
    for (int j = 0; j < FData.Symbols.Count(); ++j)
      if (FData.Symbols[j] != m.Symbol && inside(Symbols, j)) DrawSymbol(canvas, *FData.Symbols[j]);
  if (stepInside(TextLines))
    for (int i = 0; i < lines.Count(); ++i)
      if (lines[i] != m.Line && IsTextLine(*lines[i]) && inside(TextLines, i)) DrawMapLine(canvas, *lines[i]);
  if (stepInside(Texts))
    for (int k = 0; k < FData.Texts.Count(); ++k) {
      const TMapText* t = FData.Texts[k];
      if (t == m.Text || !inside(Texts, k)) continue;
      DrawMapText(canvas, *t);
      if (t == Marks.SelectedText) DrawTextFrame(canvas, *t);
    }
}

void TMapRenderer::RenderMovingPart(TCanvas& canvas, const TMoving& m, int part) const {
  const std::vector<int> steps = PartSteps(Marks, m);
  if (part < 0 || part >= int(steps.size())) return;
  switch (steps[size_t(part)]) {
    case Fills:
      DrawFill(canvas, *m.Line);
      break;
    case Highlight:
      DrawHighlight(canvas, *m.Line);
      break;
    case Symbols:
      DrawSymbol(canvas, *m.Symbol);
      break;
    case Texts:
      DrawMapText(canvas, *m.Text);
      if (m.Text == Marks.SelectedText) DrawTextFrame(canvas, *m.Text);
      break;
    default:  // the line's own style
      DrawMapLine(canvas, *m.Line);
      break;
  }
}
