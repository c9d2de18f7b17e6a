#pragma once
// The picture of the map window's surface, painted from the editor's state.
// While previews or a dragged element move over the map, what lies under and
// over them is kept as layers (slices of the render plan) and only the moving
// part is drawn again; the pixels are always those of a whole repaint.

#include <QImage>
#include <QPainter>
#include <QRegion>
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
  qint64 Ground = 0;  // the ground's QImage::cacheKey; 0: white
  bool operator==(const TLayerKey& o) const {
    return Pixels == o.Pixels && Ratio == o.Ratio && Revision == o.Revision && Selection == o.Selection &&
           Moving == o.Moving && Ground == o.Ground;
  }
  bool operator!=(const TLayerKey& o) const { return !(*this == o); }
};

// What drawing spent of a canvas's bounds (drawing calls, texts, fonts): a
// render that stays under them leaves nothing out, and neither does one of
// any of its parts.
struct TSpent {
  uint64_t DrawCalls = 0;
  uint64_t Texts = 0;
  uint64_t Fonts = 0;
  static TSpent Of(const TCanvas& canvas) {
    return {canvas.DrawCalls, canvas.TextsWritten(), uint64_t(canvas.FontsMade())};
  }
  static TSpent Unknown() { return {UINT64_MAX / 2, UINT64_MAX / 2, UINT64_MAX / 2}; }
  TSpent& operator+=(const TSpent& o) {
    DrawCalls += o.DrawCalls;
    Texts += o.Texts;
    Fonts += o.Fonts;
    return *this;
  }
  // Under every bound, with no font made twice.
  bool LeavesNothingOut() const;
};

// The map cut at places of the render plan into layers: layer 0 is opaque
// and holds everything before the first cut (on the ground, when there is
// one, in place of the map's white background, wherever it is drawn),
// layer k everything between cut k - 1 and cut k on transparent. Build draws them whole (a layer k with
// nothing drawn is null); Start lays them out empty and Complete draws them
// where they are needed, keeping what was drawn.
class TLayerCache {
 public:
  bool Holds(const TLayerKey& key) const { return !FLayers.empty() && FKey == key; }
  // ground: null, or an opaque image of key.Pixels whose cacheKey is key.Ground.
  void Build(const TLayerKey& key, const TMapRenderer& renderer, const std::vector<TMapRenderer::TPlace>& cuts,
             const QImage& ground = QImage());
  // False when there is no memory for the layers.
  bool Start(const TLayerKey& key, const std::vector<TMapRenderer::TPlace>& cuts, const QImage& ground = QImage());
  // Makes the layers hold area too; what they lacked of it is drawn, with
  // a margin around it for the moves to come.
  void Complete(const QRect& area, const TMapRenderer& renderer);
  void Clear() { *this = TLayerCache(); }
  bool Empty() const { return FLayers.empty(); }
  const TLayerKey& Key() const { return FKey; }
  int Count() const { return int(FLayers.size()); }
  const QImage& Layer(int k) const { return FLayers[size_t(k)]; }
  // Where the layers hold their slices.
  const QRegion& Held() const { return FHeld; }
  // What drawing the layers spent, summed over them.
  const TSpent& Spent() const { return FSpent; }

 private:
  void Draw(int k, const QRect& r, const TMapRenderer& renderer);

  TLayerKey FKey;
  std::vector<TMapRenderer::TPlace> FCuts;
  std::vector<QImage> FLayers;
  QImage FGround;  // under layer 0; null: white
  QRegion FHeld;
  TSpent FSpent;
  QImage FScratch[2];  // opaque and transparent, for drawing parts of layers
};

class TMapPicture {
 public:
  // Paints the surface of `size` logical pixels onto painter. The map is
  // drawn on ground, an opaque image of the device's pixels, in place of its
  // white background, when one is given (the picture traced over); a null
  // ground paints exactly as without one.
  void Paint(QPainter& painter, QSize size, const TMapEditor& editor, const QImage& ground = QImage());
  // The same through a view; at 100 % on the map's origin exactly as above.
  // The ground has the surface's pixels whatever the view.
  void Paint(QPainter& painter, QSize size, const TMapEditor& editor, const TMapView& view,
             const QImage& ground = QImage());
  // Drops every kept layer and picture (the surface changed its size).
  void Reset();

  // The layers under and over the previews are kept between paints (tests
  // and benchmarks look at this).
  bool HasLayerCache() const { return !FLayers.Empty() && !FLayers.Key().Moving; }
  // While an element is dragged, what lies under and over it is kept too.
  bool HasDragCache() const { return !FLayers.Empty() && bool(FLayers.Key().Moving); }
  // Where the kept layers hold the map (tests look at how little a drag draws).
  QRegion DragLayersHeld() const { return HasDragCache() ? FLayers.Held() : QRegion(); }

 private:
  // Paints from the layers around the dragged element; false when the
  // picture cannot be cut around it.
  bool PaintDragged(QPainter& painter, QSize size, const TMapEditor& editor, const TMapRenderer& renderer,
                    const QImage& ground);
  // Readies the layers, parts and frame for a drag; false when the picture
  // cannot be cut around the element. FStartDirty gets what must be put
  // together again besides the parts.
  bool StartDrag(const TLayerKey& key, const TMapEditor& editor, const TMapRenderer& renderer, const QImage& ground);
  // Where element, drawn with marks, puts pixels.
  QRect DrawnArea(const TMapRenderer& renderer, const TMapRenderer::TMoving& element);

  // Paints a view other than 100 % on the origin: from a picture of the
  // map at 100 % around the visible part, magnified or shrunk. On a ground
  // the map's pictures are drawn on transparent from after its background
  // and laid over the ground last.
  void PaintView(QPainter& painter, QSize size, const TMapEditor& editor, const TMapView& view,
                 const QImage& ground);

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
  // while FViewKey holds; what panning and zooming reuse. FViewMap holds
  // FViewHeld, the part of FViewRect where the map draws anything (null
  // when none); the rest of FViewRect is blank.
  QImage FViewMap;
  QRect FViewRect;
  QRect FViewHeld;
  TLayerKey FViewKey;
  uint64_t FViewData = 0;
  bool FViewKept = false;
  bool FViewOnGround = false;  // FViewMap and FViewFrame are on transparent, for a ground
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
  QRect FStartDirty;  // what the first paint of a drag puts together besides the parts
  TSpent FRestSpent;  // at most what the whole map but the dragged element spends

  // The picture shown last (FBack or FFrame) and what it shows, for a drag
  // to start from.
  struct TShown {
    const QImage* Picture = nullptr;  // none
    const TMapData* Document = nullptr;
    uint64_t Revision = 0;  // the document's
    TSelection Selection;
    QSize Pixels;
    qint64 Ground = 0;  // the ground it was painted on (TLayerKey::Ground)
    TSpent Spent;  // at most what drawing it whole spends
  };
  TShown FShown;
};
