// The render plan: the map's steps in their one drawing order. The whole
// repaint runs every step; callers that keep layers run the slices between
// places of the plan (the previews, or the parts of a dragged element) and
// draw what lies at those places themselves. Every item is drawn alike in
// every slice, and every step sets the canvas state it relies on, so layers
// laid over each other give the pixels of the whole repaint (the map is
// drawn aliased: every pixel drawn is opaque).

#include <algorithm>
#include <cmath>
#include <vector>

#include "MapMarks.h"
#include "MapRenderer.h"
#include "editor/styles/LineStyles.h"
#include "editor/styles/StyleDraw.h"
#include "model/MapVocabulary.h"

namespace {

using TPlace = TMapRenderer::TPlace;
using TStep = TMapRenderer::TStep;

bool IsRoad(const TMapLine& l) { return LineTypes::Is(l.LineType, LineTypes::Road); }
bool IsStation(const TMapLine& l) { return LineTypes::Is(l.LineType, LineTypes::Station); }
bool IsTextLine(const TMapLine& l) { return LineTypes::Is(l.LineType, LineTypes::Text); }
bool IsOtherLine(const TMapLine& l) { return !IsRoad(l) && !IsStation(l) && !IsTextLine(l); }

// Bound: roads wider than this (or of no finite width) make the drag repaint the whole map.
bool OrdinaryWidth(const TMapLine& l) { return std::isfinite(l.LineWidth) && std::fabs(l.LineWidth) <= 1e6f; }

// The box of a list of points grown by margin, in reals.
QRectF GrownBox(const QList<TPoint>& points, double margin) {
  if (points.isEmpty()) return QRectF();
  int32_t l = points[0].X, t = points[0].Y, r = l, b = t;
  for (const TPoint& p : points) {
    l = std::min(l, p.X);
    r = std::max(r, p.X);
    t = std::min(t, p.Y);
    b = std::max(b, p.Y);
  }
  return QRectF(QPointF(l - margin, t - margin), QPointF(double(r) + margin, double(b) + margin));
}

// Where a line's own style (or its fill) can paint; a pixel counts by its
// centre, hence the margin.
QRectF LineBox(const TMapLine& l) { return GrownBox(l.Points, Styles::Reach(l) + 2); }
QRectF FillBox(const TMapLine& l) { return GrownBox(l.Points, 2); }

// The steps of the moving element's parts, in drawing order.
std::vector<TStep> PartSteps(const TMapMarks& marks, const TMapRenderer::TMoving& m) {
  if (m.Symbol) return {TMapRenderer::Symbols};
  if (m.Text) return {TMapRenderer::Texts};
  if (!m.Line) return {};
  const TMapLine& l = *m.Line;
  std::vector<TStep> steps;
  if (l.IsFilled && l.Points.size() >= 3) steps.push_back(TMapRenderer::Fills);
  // A moving road is drawn whole where the casings end: its casing lies
  // over the other casings and under the other cores as in the whole
  // repaint, and its core, drawn before the other cores instead of among
  // them, gives the same white pixels.
  if (IsRoad(l))
    steps.push_back(TMapRenderer::Casings);
  else if (IsStation(l))
    steps.push_back(TMapRenderer::Stations);
  else if (IsTextLine(l))
    steps.push_back(TMapRenderer::TextLines);
  else
    steps.push_back(TMapRenderer::Lines);
  if (marks.SelectedLine == m.Line && l.Points.size() >= 2) steps.push_back(TMapRenderer::Highlight);
  std::sort(steps.begin(), steps.end());
  return steps;
}

}  // namespace

void TMapRenderer::RenderTo(TCanvas& canvas) const { RenderBetween(canvas, Start(), End()); }

void TMapRenderer::RenderBelowPreviews(TCanvas& canvas) const { RenderBetween(canvas, Start(), PreviewsPlace()); }

void TMapRenderer::RenderPreviews(TCanvas& canvas) const {
  const TPlace p = PreviewsPlace();
  RenderBetween(canvas, {p.Step, p.Index - 1}, {p.Step, p.Index + 1});
}

void TMapRenderer::RenderAbovePreviews(TCanvas& canvas) const { RenderBetween(canvas, PreviewsPlace(), End()); }

void TMapRenderer::RenderBetween(TCanvas& canvas, TPlace from, TPlace to) const {
  RenderBetween(canvas, from, to, TMoving());
}

void TMapRenderer::RenderBetween(TCanvas& canvas, TPlace from, TPlace to, const TMoving& skip) const {
  const TSlice slice{from, to, skip, QRectF()};
  for (int step = std::max(from.Step, 0); step <= std::min(to.Step, StepCount - 1); ++step)
    RenderStep(canvas, TStep(step), slice);
}

void TMapRenderer::RenderBetween(TCanvas& canvas, TPlace from, TPlace to, const TMoving& skip,
                                 const QRect& region) const {
  if (region.isEmpty()) return;
  const TSlice slice{from, to, skip, QRectF(region)};
  canvas.LimitVisible(slice.Region);
  for (int step = std::max(from.Step, 0); step <= std::min(to.Step, StepCount - 1); ++step)
    RenderStep(canvas, TStep(step), slice);
  canvas.LimitVisible(QRectF());
}

bool TMapRenderer::DrawsInRegions() const {
  for (const TMapLine* l : FData.Lines)
    if (!OrdinaryWidth(*l)) return false;
  return true;
}

void TMapRenderer::RenderStep(TCanvas& canvas, TStep step, const TSlice& slice) const {
  const TObjectList<TMapLine>& lines = FData.Lines;
  // The lines of the step that lie in the slice, the moving one left out.
  // Lines drawn in their style that cannot reach the region are left out.
  auto eachLine = [&](bool (*kind)(const TMapLine&), auto draw) {
    for (int i = 0; i < lines.Count(); ++i) {
      const TMapLine* l = lines[i];
      if (l != slice.Skip.Line && (!kind || kind(*l)) && slice.Has(step, i) && slice.Reaches([&] { return LineBox(*l); }))
        draw(*l);
    }
  };
  switch (step) {
    case Background:
      if (!slice.Has(step, 0)) break;
      canvas.Brush.Color = clWhite;
      canvas.Brush.Style = TBrushStyle::Solid;
      if (slice.Region.isNull()) {
        canvas.FillRect(0, 0, FWidth, FHeight);
      } else {
        const QRect r = slice.Region.toAlignedRect() & QRect(0, 0, FWidth, FHeight);
        canvas.FillRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
      }
      canvas.Pen.Mode = TPenMode::Copy;
      break;
    case Fills:  // area fills, under every stroke
      for (int i = 0; i < lines.Count(); ++i) {
        const TMapLine* l = lines[i];
        if (l != slice.Skip.Line && slice.Has(step, i) && slice.Reaches([&] { return FillBox(*l); })) MapMarks::DrawFill(canvas, *l);
      }
      break;
    case Casings:  // every road's casing before any core, so that crossing roads merge
    case Cores:
      canvas.Brush.Style = TBrushStyle::Clear;
      canvas.Pen.Style = TPenStyle::Solid;
      for (int i = 0; i < lines.Count(); ++i) {
        const TMapLine* l = lines[i];
        if (l == slice.Skip.Line || !IsRoad(*l) || !slice.Has(step, i) || l->Points.size() < 2 ||
            !slice.Reaches([&] { return LineBox(*l); }))
          continue;
        if (step == Casings) {
          if (canvas.DrawCalls < Styles::MaxLineDrawCalls)
            Styles::DrawRoadCasing(canvas, *l);
          else if (FFirstUncasedRoad < 0)
            FFirstUncasedRoad = i;
        } else if (FFirstUncasedRoad < 0 || i < FFirstUncasedRoad) {
          Styles::DrawRoadCore(canvas, *l);  // the cores of the roads whose casings were drawn
        }
      }
      break;
    case Lines:
      eachLine(IsOtherLine, [&](const TMapLine& l) { DrawMapLine(canvas, l); });
      break;
    case Stations:
      eachLine(IsStation, [&](const TMapLine& l) { DrawMapLine(canvas, l); });
      break;
    case Highlight:  // over the lines and under the symbols
      if (slice.Has(step, 0) && Marks.SelectedLine) MapMarks::DrawHighlight(canvas, *Marks.SelectedLine);
      break;
    case Symbols:
      for (int j = 0; j < FData.Symbols.Count(); ++j) {
        const TMapSymbol* s = FData.Symbols[j];
        // The picture and the selection's outline lie in the symbol's box.
        if (s != slice.Skip.Symbol && slice.Has(step, j) &&
            slice.Reaches([&] {
              return QRectF(double(s->Location.X) - 2, double(s->Location.Y) - 2, double(s->Width) + 4,
                            double(s->Height) + 4);
            }))
          DrawSymbol(canvas, *s);
      }
      break;
    case Previews:
      if (slice.Has(step, 0)) DrawPreviews(canvas);
      break;
    case TextLines:
      eachLine(IsTextLine, [&](const TMapLine& l) { DrawMapLine(canvas, l); });
      break;
    case Texts:
      for (int k = 0; k < FData.Texts.Count(); ++k) {
        const TMapText* t = FData.Texts[k];
        if (t == slice.Skip.Text || !slice.Has(step, k)) continue;
        DrawMapText(canvas, *t);
        if (t == Marks.SelectedText) MapMarks::DrawTextFrame(canvas, *t);
      }
      break;
    case StepCount:
      break;
  }
}

std::vector<TPlace> TMapRenderer::MovingPlaces(const TMoving& m) const {
  int64_t index = 0;
  if (m.Line) {
    index = FData.Lines.IndexOf(m.Line);
    // The casings and cores of the other roads are drawn apart.
    for (const TMapLine* l : FData.Lines)
      if (IsRoad(*l) && !OrdinaryWidth(*l)) return {};
  } else if (m.Symbol) {
    index = FData.Symbols.IndexOf(m.Symbol);
  } else if (m.Text) {
    index = FData.Texts.IndexOf(m.Text);
  }
  if (index < 0) return {};
  std::vector<TPlace> places;
  for (TStep step : PartSteps(Marks, m))
    places.push_back({step, step == Casings ? AfterAll : step == Highlight ? 0 : index});
  return places;
}

void TMapRenderer::RenderElement(TCanvas& canvas, const TMoving& element) const {
  for (TStep step : PartSteps(Marks, element)) RenderMovingPart(canvas, element, {step, 0});
}

void TMapRenderer::RenderMovingPart(TCanvas& canvas, const TMoving& m, TPlace place) const {
  switch (place.Step) {
    case Fills:
      MapMarks::DrawFill(canvas, *m.Line);
      break;
    case Highlight:
      MapMarks::DrawHighlight(canvas, *m.Line);
      break;
    case Symbols:
      DrawSymbol(canvas, *m.Symbol);
      break;
    case Texts:
      DrawMapText(canvas, *m.Text);
      if (m.Text == Marks.SelectedText) MapMarks::DrawTextFrame(canvas, *m.Text);
      break;
    default:  // the line's own style
      DrawMapLine(canvas, *m.Line);
      break;
  }
}
