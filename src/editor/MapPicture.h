#pragma once
// The picture of the map window's surface, painted from the editor's state.
// While previews or a dragged element move over the map, what lies under and
// over them is kept as layers and only the moving part is drawn again; the
// pixels are always those of a whole repaint.

#include <QImage>
#include <QPainter>
#include <QSize>
#include <vector>

#include "MapEditor.h"
#include "MapRenderer.h"

class TMapPicture {
 public:
  // Paints the surface of `size` logical pixels onto painter.
  void Paint(QPainter& painter, QSize size, const TMapEditor& editor);
  // Drops every kept layer (the surface changed its size).
  void Reset();

  // The layers are kept between paints (tests and benchmarks look at this).
  bool HasLayerCache() const { return !FLayers.Below.isNull(); }
  // While an element is dragged, what lies under and over it is kept too.
  bool HasDragCache() const { return FDrag.Parts > 0; }

 private:
  // Paints from the layers around the dragged element; false when the
  // picture cannot be cut around it.
  bool PaintDragged(QPainter& painter, QSize size, const TMapEditor& editor, const TMapRenderer& renderer);

  // What lies under and over the previews, kept while they move.
  struct TLayers {
    QImage Below;  // background to symbols
    QImage Above;  // text lines and placed texts, on transparent
    uint64_t Revision = 0;
    TSelection Selection;
  };
  TLayers FLayers;
  QImage FBack;  // the whole map, painted when nothing moves over it

  // What lies under and over an element while it is dragged: the element's
  // parts are drawn between the layers at every move, and the picture is
  // put together again only where they were or are.
  struct TDragLayers {
    int Parts = 0;
    std::vector<QImage> Layers;     // Parts + 1; the first opaque, the others on transparent (null: empty)
    std::vector<QImage> Pieces;     // the element's parts, each on transparent
    std::vector<QRect> PieceRects;  // where each part was drawn last
    QImage Frame;                   // the picture shown
    uint64_t Revision = 0;
    TMapRenderer::TMoving Moving;
    TSelection Selection;
  };
  TDragLayers FDrag;
};
