#pragma once
// The picture of the map window's surface, painted from the editor's state.
// While previews or a dragged element move over the map, what lies under and
// over them is kept as layers (slices of the render plan) and only the moving
// part is drawn again; the pixels are always those of a whole repaint.

#include <QImage>
#include <QPainter>
#include <QSize>
#include <vector>

#include "MapEditor.h"
#include "MapRenderer.h"
#include "MapView.h"

// What kept layers were made for: while it stays equal, they still hold.
struct TLayerKey {
  QSize Pixels;
  qreal Ratio = 1.0;
  uint64_t Revision = 0;  // TMapEditor::PictureRevision
  TSelection Selection;
  TMapRenderer::TMoving Moving;  // none: the layers lie under and over the previews
  bool operator==(const TLayerKey& o) const {
    return Pixels == o.Pixels && Ratio == o.Ratio && Revision == o.Revision && Selection == o.Selection &&
           Moving == o.Moving;
  }
  bool operator!=(const TLayerKey& o) const { return !(*this == o); }
};

// The map cut at places of the render plan into layers: layer 0 is opaque
// and holds everything before the first cut, layer k everything between cut
// k - 1 and cut k on transparent (null when nothing is drawn there).
class TLayerCache {
 public:
  bool Holds(const TLayerKey& key) const { return !FLayers.empty() && FKey == key; }
  void Build(const TLayerKey& key, const TMapRenderer& renderer, const std::vector<TMapRenderer::TPlace>& cuts);
  void Clear() { *this = TLayerCache(); }
  bool Empty() const { return FLayers.empty(); }
  const TLayerKey& Key() const { return FKey; }
  int Count() const { return int(FLayers.size()); }
  const QImage& Layer(int k) const { return FLayers[size_t(k)]; }

 private:
  TLayerKey FKey;
  std::vector<QImage> FLayers;
};

class TMapPicture {
 public:
  // Paints the surface of `size` logical pixels onto painter.
  void Paint(QPainter& painter, QSize size, const TMapEditor& editor);
  // The same through a view; at 100 % on the map's origin exactly as above.
  void Paint(QPainter& painter, QSize size, const TMapEditor& editor, const TMapView& view);
  // Drops every kept layer and picture (the surface changed its size).
  void Reset();

  // The layers under and over the previews are kept between paints (tests
  // and benchmarks look at this).
  bool HasLayerCache() const { return !FLayers.Empty() && !FLayers.Key().Moving; }
  // While an element is dragged, what lies under and over it is kept too.
  bool HasDragCache() const { return !FLayers.Empty() && bool(FLayers.Key().Moving); }

 private:
  // Paints from the layers around the dragged element; false when the
  // picture cannot be cut around it.
  bool PaintDragged(QPainter& painter, QSize size, const TMapEditor& editor, const TMapRenderer& renderer);

  // Paints a view other than 100 % on the origin: from a picture of the
  // map at 100 % around the visible part, magnified or shrunk.
  void PaintView(QPainter& painter, QSize size, const TMapEditor& editor, const TMapView& view);

  // The map pixels the document draws on (MapExport::MapExtent with room
  // for the marks), kept for its TMapData::Revision.
  QRect Drawn(const TMapEditor& editor);

  TLayerCache FLayers;
  QImage FBack;  // the whole map, painted when nothing moves over it
  // FBack shows the map as it is for FBackKey (nothing has been painted
  // differently since): a repaint with nothing changed pastes it.
  bool FBackShown = false;
  TLayerKey FBackKey;
  uint64_t FBackData = 0;  // TMapData::Revision at that paint
  // The map at 100 % over FViewRect (map pixels, around the visible part),
  // while FViewKey holds; what panning and zooming reuse.
  QImage FViewMap;
  QRect FViewRect;
  TLayerKey FViewKey;
  uint64_t FViewData = 0;
  bool FViewKept = false;
  // The surface's picture made from FViewMap at FFrameScroll and FFrameLevel.
  QImage FViewFrame;
  QPoint FFrameScroll;
  int FFrameLevel = -1;
  bool FFrameKept = false;
  QRect FDrawn;
  uint64_t FDrawnData = 0;
  // While an element is dragged: the places of its parts in the plan, its
  // parts, each on transparent, where each
  // was drawn last, and the picture shown, put together again only where
  // the parts were or are.
  std::vector<TMapRenderer::TPlace> FPlaces;
  std::vector<QImage> FPieces;
  std::vector<QRect> FPieceRects;
  QImage FFrame;
};
