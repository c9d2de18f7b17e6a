#pragma once
// Paints a map document and the editor's marks on a canvas, in the fixed
// order of layers. Needs no window: the map window feeds it its document and
// editing state; the command-line renderer and the tests feed it a document.

#include <QList>
#include <algorithm>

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

  // Paints everything: background, fills, roads, lines, stations, highlight,
  // symbols, previews, text lines and placed texts.
  void RenderTo(TCanvas& canvas) const;

  // The same in three parts, for callers that keep layers: what lies under
  // the previews (background to symbols), the two previews, and what lies
  // over them (text lines and placed texts).
  void RenderBelowPreviews(TCanvas& canvas) const;
  void RenderPreviews(TCanvas& canvas) const;
  void RenderAbovePreviews(TCanvas& canvas) const;

  // For callers that keep the map under and over one element while it moves
  // (MapRenderLayers.cpp): the drawing order of RenderTo cut at the
  // element's own parts. Part k lies between layer k and layer k + 1;
  // layer 0 holds the background, the others draw on transparent.
  struct TMoving {
    const TMapLine* Line = nullptr;
    const TMapSymbol* Symbol = nullptr;
    const TMapText* Text = nullptr;
  };
  // The number of the element's parts; 0 when the picture cannot be cut
  // around it (then only RenderTo gives it).
  int MovingParts(const TMoving& moving) const;
  void RenderMovingLayer(TCanvas& canvas, const TMoving& moving, int layer) const;
  void RenderMovingPart(TCanvas& canvas, const TMoving& moving, int part) const;

  void DrawSymbol(TCanvas& canvas, const TMapSymbol& symbol) const;
  void DrawMapText(TCanvas& canvas, const TMapText& text) const;

  // Every road of the document, every casing before any core.
  void DrawRoads(TCanvas& canvas) const;
  // One line in the style of its type (editor/styles); nothing for fewer than 2 points.
  void DrawMapLine(TCanvas& canvas, const TMapLine& line) const;

 private:
  const TMapData& FData;
  int FWidth;
  int FHeight;
};
