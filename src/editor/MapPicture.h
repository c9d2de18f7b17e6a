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

// What kept layers were made for: while it stays equal, they still hold.
struct TLayerKey {
  QSize Pixels;
  qreal Ratio = 1.0;
  uint64_t Revision = 0;  // TMapEditor::PictureRevision
  TSelection Selection;
  TMapRenderer::TMoving Moving;  // none: the layers lie under and over the previews
  qint64 Ground = 0;  // the ground's QImage::cacheKey; 0: white
  bool operator==(const TLayerKey& o) const {
    return Pixels == o.Pixels && Ratio == o.Ratio && Revision == o.Revision && Selection == o.Selection &&
           Moving == o.Moving && Ground == o.Ground;
  }
  bool operator!=(const TLayerKey& o) const { return !(*this == o); }
};

// The map cut at places of the render plan into layers: layer 0 is opaque
// and holds everything before the first cut (on the ground, when there is
// one), layer k everything between cut k - 1 and cut k on transparent (null
// when nothing is drawn there).
class TLayerCache {
 public:
  bool Holds(const TLayerKey& key) const { return !FLayers.empty() && FKey == key; }
  void Build(const TLayerKey& key, const TMapRenderer& renderer, const std::vector<TMapRenderer::TPlace>& cuts,
             const QImage& ground = QImage());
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
  // Paints the surface of `size` logical pixels onto painter. The map is
  // drawn on ground, an opaque image of the device's pixels, in place of its
  // white background, when one is given (the picture traced over).
  void Paint(QPainter& painter, QSize size, const TMapEditor& editor, const QImage& ground = QImage());
  // Drops every kept layer (the surface changed its size).
  void Reset();

  // The layers under and over the previews are kept between paints (tests
  // and benchmarks look at this).
  bool HasLayerCache() const { return !FLayers.Empty() && !FLayers.Key().Moving; }
  // While an element is dragged, what lies under and over it is kept too.
  bool HasDragCache() const { return !FLayers.Empty() && bool(FLayers.Key().Moving); }

 private:
  // Paints from the layers around the dragged element; false when the
  // picture cannot be cut around it.
  bool PaintDragged(QPainter& painter, QSize size, const TMapEditor& editor, const TMapRenderer& renderer,
                    const QImage& ground);

  TLayerCache FLayers;
  QImage FBack;  // the whole map, painted when nothing moves over it
  // While an element is dragged: the places of its parts in the plan, its
  // parts, each on transparent, where each
  // was drawn last, and the picture shown, put together again only where
  // the parts were or are.
  std::vector<TMapRenderer::TPlace> FPlaces;
  std::vector<QImage> FPieces;
  std::vector<QRect> FPieceRects;
  QImage FFrame;
};
