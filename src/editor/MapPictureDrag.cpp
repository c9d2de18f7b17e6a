// The map window's picture while an element is dragged: from the picture
// shown last or from layers drawn whole, put together again only where
// the element's parts were or are.

#include "MapPicture.h"
#include "MapPictureImages.h"
#include "platform/Canvas.h"

using namespace MapPictureImages;

QRect TMapPicture::DrawnArea(const TMapRenderer& renderer, const TMapRenderer::TMoving& element) {
  QImage& scratch = FPieces.front();
  {
    TCanvas canvas(&scratch);
    renderer.RenderElement(canvas, element);
  }
  const QRect drawn = DrawnBounds(scratch);
  ClearRect(scratch, drawn);
  return drawn;
}

bool TMapPicture::StartDrag(const TLayerKey& key, const TMapEditor& editor, const TMapRenderer& renderer,
                            const QImage& ground) {
  const TMapRenderer::TMoving& moving = editor.Moving();
  FLayers.Clear();
  FPlaces = renderer.MovingPlaces(moving);
  if (FPlaces.empty() || !FLayers.Start(key, FPlaces, ground)) return false;
  FPieces.clear();
  FPieceRects.clear();
  for (size_t k = 0; k < FPlaces.size(); ++k) {
    QImage piece(key.Pixels, QImage::Format_ARGB32_Premultiplied);
    if (piece.isNull()) return false;
    piece.fill(Qt::transparent);
    FPieces.push_back(std::move(piece));
    FPieceRects.push_back(QRect());
  }
  const QRect full(QPoint(0, 0), key.Pixels);

  // From the picture shown last, when it shows the document as the drag
  // found it: then the picture changes only where the element was, where
  // it is, and where the marks of a selection made since then are or were.
  // It was painted on the same ground, which layer 0 lays wherever it is drawn.
  const TMapEditor::TDragOrigin* origin = editor.DragOrigin();
  if (origin && FShown.Picture && !FShown.Picture->isNull() && FShown.Document == &editor.Data() &&
      origin->Document == &editor.Data() && FShown.Revision == origin->Revision && FShown.Pixels == key.Pixels &&
      FShown.Ground == key.Ground && renderer.DrawsInRegions()) {
    const TMapRenderer::TMoving before = origin->Before();
    // The marks as the picture shows them, the element where it was.
    const TSelection& shown = FShown.Selection;
    TMapRenderer shownRenderer(editor.Data(), key.Pixels.width(), key.Pixels.height());
    shownRenderer.Marks = renderer.Marks;
    const TMapRenderer::TMoving& now = origin->Element;
    shownRenderer.Marks.SelectedLine = shown.Line() && shown.Line() == now.Line ? before.Line : shown.Line();
    shownRenderer.Marks.SelectedSymbol =
        shown.Symbol() && shown.Symbol() == now.Symbol ? before.Symbol : shown.Symbol();
    shownRenderer.Marks.SelectedText = shown.Text() && shown.Text() == now.Text ? before.Text : shown.Text();
    QRect dirty = DrawnArea(shownRenderer, before);
    if (shown != editor.Selection()) {
      auto element = [](const TSelection& s) {
        TMapRenderer::TMoving e;
        e.Line = s.Line();
        e.Symbol = s.Symbol();
        e.Text = s.Text();
        return e;
      };
      const TMapRenderer::TMoving wasSelected = element(shown), isSelected = element(editor.Selection());
      if (wasSelected && !(wasSelected == now)) dirty |= DrawnArea(shownRenderer, wasSelected);
      if (isSelected && !(isSelected == now)) dirty |= DrawnArea(renderer, isSelected);
    }
    if (FShown.Picture != &FFrame) FFrame = *FShown.Picture;
    FStartDirty = dirty;
    FRestSpent = FShown.Spent;
    return true;
  }

  // Otherwise every layer is drawn whole.
  FFrame = QImage(key.Pixels, QImage::Format_RGB32);
  if (FFrame.isNull()) return false;
  FLayers.Complete(full, renderer);
  FStartDirty = full;
  FRestSpent = FLayers.Spent();
  return true;
}

bool TMapPicture::PaintDragged(QPainter& painter, QSize size, const TMapEditor& editor,
                               const TMapRenderer& renderer, const QImage& ground) {
  const TMapRenderer::TMoving& moving = editor.Moving();
  const TLayerKey key{size, 1.0, editor.PictureRevision(), editor.Selection(), moving, ground.cacheKey()};
  if (!FLayers.Holds(key)) {
    if (!StartDrag(key, editor, renderer, ground)) {
      FLayers.Clear();
      return false;
    }
  }

  // The parts where they are now; the picture changes only where they were
  // or are.
  const int parts = int(FPlaces.size());
  QRect dirty = FStartDirty;
  FStartDirty = QRect();
  TSpent spent = FRestSpent;
  for (int k = 0; k < parts; ++k) {
    QImage& piece = FPieces[size_t(k)];
    ClearRect(piece, FPieceRects[size_t(k)]);
    dirty |= FPieceRects[size_t(k)];
    {
      TCanvas canvas(&piece);
      renderer.RenderMovingPart(canvas, moving, FPlaces[size_t(k)]);
      spent += TSpent::Of(canvas);
    }
    FPieceRects[size_t(k)] = DrawnBounds(piece);
    dirty |= FPieceRects[size_t(k)];
  }
  // The whole map might leave something out now: only drawing it whole
  // shows what.
  if (!spent.LeavesNothingOut()) {
    FLayers.Clear();
    return false;
  }
  if (!dirty.isNull()) {
    FLayers.Complete(dirty, renderer);
    QPainter frame(&FFrame);
    if (!frame.isActive()) {  // no memory for the frame's own pixels
      FLayers.Clear();
      return false;
    }
    frame.setCompositionMode(QPainter::CompositionMode_Source);
    frame.drawImage(dirty.topLeft(), FLayers.Layer(0), dirty);
    frame.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int k = 0; k < parts; ++k) {
      frame.drawImage(dirty.topLeft(), FPieces[size_t(k)], dirty);
      const QImage& over = FLayers.Layer(k + 1);
      if (!over.isNull()) frame.drawImage(dirty.topLeft(), over, dirty);
    }
  }
  painter.drawImage(0, 0, FFrame);
  FShown = {&FFrame, &editor.Data(), editor.Data().Revision(), editor.Selection(), size, key.Ground, spent};
  return true;
}
