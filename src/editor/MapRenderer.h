#pragma once
// Paints a map document and the editor's marks on a canvas, in the fixed
// order of layers. Needs no window: the map window feeds it its document and
// editing state; the command-line renderer and the tests feed it a document.

#include <QList>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/MapModel.h"
#include "model/MapVocabulary.h"
#include "platform/Canvas.h"

// The editor's marks that the map shows besides the document.
struct TMapMarks {
  const TMapLine* SelectedLine = nullptr;
  const TMapSymbol* SelectedSymbol = nullptr;
  const TMapText* SelectedText = nullptr;
  bool Drawing = false;
  const QList<TPoint>* Current = nullptr;  // points of the shape being drawn
  const TBitmap* SelectedImage = nullptr;  // symbol waiting to be placed
  bool HasPreview = false;
  TPoint PreviewPoint;
  // The drawing settings the shape being drawn is previewed with.
  QString LineType = LineTypes::Plain;
  float LineWidth = 10.0f;
  TColor LineColor = clBlack;
};

// The width or height of a placed symbol: 15 % of the picked cell's, at
// least one pixel. The placing preview has the same size.
inline int32_t PlacedSymbolSize(int imageSize) { return std::max<int32_t>(1, RoundHalfEven(0.15 * imageSize)); }

// The size in points a text is written at: max(1, round(size)), and no more
// than the canvas draws (MaxFontSize).
int FontPoints(float size);

class TMapRenderer {
 public:
  TMapRenderer(const TMapData& data, int width, int height) : FData(data), FWidth(width), FHeight(height) {}

  TMapMarks Marks;

  // The render plan: the steps of the picture in their one drawing order.
  // RenderTo runs them all; callers that keep layers run the slices between
  // places of the plan.
  enum TStep {
    Background,
    Fills,      // area fills, under every stroke
    Casings,    // every road's casing ...
    Cores,      // ... before any road's core
    Lines,      // the lines of the other types
    Stations,
    Highlight,  // the selected line's highlight
    Symbols,
    Previews,   // the shape being drawn, the symbol about to be placed
    TextLines,
    Texts,      // placed texts and the selected one's frame
    StepCount
  };
  // A place in the plan: the item of Index (its position in its list) in Step.
  struct TPlace {
    int Step = 0;
    int64_t Index = 0;
    bool operator<(const TPlace& o) const { return Step != o.Step ? Step < o.Step : Index < o.Index; }
  };
  static constexpr int64_t AfterAll = INT64_MAX;  // after every item of a step
  static constexpr TPlace Start() { return {-1, 0}; }
  static constexpr TPlace End() { return {StepCount, 0}; }
  static constexpr TPlace PreviewsPlace() { return {Previews, 0}; }

  // One element that moves over the map, drawn apart from the rest.
  struct TMoving {
    const TMapLine* Line = nullptr;
    const TMapSymbol* Symbol = nullptr;
    const TMapText* Text = nullptr;
    explicit operator bool() const { return Line || Symbol || Text; }
    bool operator==(const TMoving& o) const { return Line == o.Line && Symbol == o.Symbol && Text == o.Text; }
  };

  // Paints everything: background, fills, roads, lines, stations, highlight,
  // symbols, previews, text lines and placed texts.
  void RenderTo(TCanvas& canvas) const;
  // Paints the items of the plan after from and before to, leaving out skip.
  void RenderBetween(TCanvas& canvas, TPlace from, TPlace to, const TMoving& skip) const;
  void RenderBetween(TCanvas& canvas, TPlace from, TPlace to) const;
  // The same for a caller that keeps only the pixels inside region: those
  // are the pixels of the whole slice, and items that cannot reach them are
  // left out (outside it the canvas is left with anything). Only while
  // DrawsInRegions.
  void RenderBetween(TCanvas& canvas, TPlace from, TPlace to, const TMoving& skip, const QRect& region) const;
  // Whether a slice drawn for a region gives there the pixels of the whole
  // slice: false when a line's width is past the bound that drawing for a
  // region can follow.
  bool DrawsInRegions() const;

  // The plan cut at the previews: what lies under them (background to
  // symbols), the two previews, and what lies over them (text lines and
  // placed texts).
  void RenderBelowPreviews(TCanvas& canvas) const;
  void RenderPreviews(TCanvas& canvas) const;
  void RenderAbovePreviews(TCanvas& canvas) const;

  // The places of a moving element's parts, in drawing order; none when the
  // element is not in the document or the picture cannot be cut around it
  // (then only RenderTo gives it). The slices between them, with the
  // element left out, lie under and over its parts.
  std::vector<TPlace> MovingPlaces(const TMoving& moving) const;
  void RenderMovingPart(TCanvas& canvas, const TMoving& moving, TPlace place) const;
  // Every part of an element, which need not be in the document, as the
  // Marks show it.
  void RenderElement(TCanvas& canvas, const TMoving& element) const;

  void DrawSymbol(TCanvas& canvas, const TMapSymbol& symbol) const;
  void DrawMapText(TCanvas& canvas, const TMapText& text) const;

  // One line in the style of its type (editor/styles); nothing for fewer than 2 points.
  void DrawMapLine(TCanvas& canvas, const TMapLine& line) const;

 private:
  struct TSlice {
    TPlace From, To;
    TMoving Skip;
    QRectF Region;  // null: everything
    bool Has(int step, int64_t index) const {
      const TPlace p{step, index};
      return From < p && p < To;
    }
    // Whether something drawn inside box(), worked out only for a region,
    // can land in the region.
    template <class TBox>
    bool Reaches(TBox box) const {
      return Region.isNull() || Region.intersects(box());
    }
  };
  void RenderStep(TCanvas& canvas, TStep step, const TSlice& slice) const;
  void DrawPreviews(TCanvas& canvas) const;

  const TMapData& FData;
  int FWidth;
  int FHeight;
  // The first road whose casing the draw-call bound left out (-1: none); its
  // core and the later ones are left out too.
  mutable int FFirstUncasedRoad = -1;
};
