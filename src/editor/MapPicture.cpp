#include "MapPicture.h"

#include <algorithm>
#include <cstring>

#include "editor/styles/StyleDraw.h"
#include "platform/Canvas.h"

namespace {

// The smallest rectangle holding every pixel drawn on a transparent image
// (drawn pixels are opaque, so any bit set counts); null when none is.
QRect DrawnBounds(const QImage& image) {
  const int w = image.width(), h = image.height();
  auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(image.constScanLine(y)); };
  const std::vector<uint32_t> blank(size_t(std::max(w, 0)), 0u);
  auto rowDrawn = [&](int y) { return std::memcmp(row(y), blank.data(), size_t(w) * sizeof(uint32_t)) != 0; };
  int top = 0;
  while (top < h && !rowDrawn(top)) ++top;
  if (top == h) return QRect();
  int bottom = h - 1;
  while (!rowDrawn(bottom)) --bottom;
  int left = w, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint32_t* r = row(y);
    for (int x = 0; x < left; ++x)
      if (r[x]) {
        left = x;
        break;
      }
    for (int x = w - 1; x > right; --x)
      if (r[x]) {
        right = x;
        break;
      }
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Makes r of a transparent image transparent again.
void ClearRect(QImage& image, const QRect& r) {
  const QRect c = r & image.rect();
  for (int y = c.top(); y <= c.bottom(); ++y)
    std::fill_n(reinterpret_cast<uint32_t*>(image.scanLine(y)) + c.left(), c.width(), 0u);
}

bool IsBlank(const QImage& image) { return DrawnBounds(image).isNull(); }

// Copies r of one image into another of the same size and format.
void CopyRect(const QImage& from, QImage& to, const QRect& r) {
  const QRect c = r & from.rect() & to.rect();
  for (int y = c.top(); y <= c.bottom(); ++y)
    std::memcpy(reinterpret_cast<uint32_t*>(to.scanLine(y)) + c.left(),
                reinterpret_cast<const uint32_t*>(from.constScanLine(y)) + c.left(), size_t(c.width()) * 4);
}

// Pixels drawn around what a drag needs, so that the moves after it find the
// layers already drawn where the element goes next.
constexpr int LayerMargin = 32;

}  // namespace

bool TSpent::LeavesNothingOut() const {
  return DrawCalls < Styles::MaxLineDrawCalls && Texts < MaxCanvasTexts && Fonts < uint64_t(CanvasFontsKept);
}

void TLayerCache::Build(const TLayerKey& key, const TMapRenderer& renderer,
                        const std::vector<TMapRenderer::TPlace>& cuts) {
  Clear();
  const int count = int(cuts.size()) + 1;
  for (int k = 0; k < count; ++k) {
    QImage layer(key.Pixels, k == 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(key.Ratio);
    layer.fill(k == 0 ? Qt::white : Qt::transparent);
    {
      TCanvas canvas(&layer);
      renderer.RenderBetween(canvas, k == 0 ? TMapRenderer::Start() : cuts[size_t(k - 1)],
                             k == count - 1 ? TMapRenderer::End() : cuts[size_t(k)], key.Moving);
      FSpent += TSpent::Of(canvas);
    }
    if (k > 0 && IsBlank(layer)) layer = QImage();  // nothing to lay over
    FLayers.push_back(std::move(layer));
  }
  FCuts = cuts;
  FKey = key;
  FHeld = QRegion(QRect(QPoint(0, 0), key.Pixels));
}

bool TLayerCache::Start(const TLayerKey& key, const std::vector<TMapRenderer::TPlace>& cuts) {
  Clear();
  for (size_t k = 0; k <= cuts.size(); ++k) {
    QImage layer(key.Pixels, k == 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) {
      Clear();
      return false;
    }
    layer.setDevicePixelRatio(key.Ratio);
    if (k > 0) layer.fill(Qt::transparent);  // composed only where held, but kept clean
    FLayers.push_back(std::move(layer));
  }
  FCuts = cuts;
  FKey = key;
  return true;
}

void TLayerCache::Complete(const QRect& area, const TMapRenderer& renderer) {
  const QRect full(QPoint(0, 0), FKey.Pixels);
  const QRegion missing = QRegion(area & full) - FHeld;
  if (missing.isEmpty()) return;
  // One rectangle around what is missing, or each part of it when they lie
  // far apart (an element thrown across the map in one move).
  int64_t missingArea = 0;
  for (const QRect& r : missing) missingArea += int64_t(r.width()) * r.height();
  const QRect around = missing.boundingRect();
  std::vector<QRect> parts;
  if (int64_t(around.width()) * around.height() <= 2 * missingArea + 4096)
    parts.push_back(around);
  else
    parts.assign(missing.begin(), missing.end());
  for (QRect r : parts) {
    r = r.adjusted(-LayerMargin, -LayerMargin, LayerMargin, LayerMargin) & full;
    for (int k = 0; k < Count(); ++k) Draw(k, r, renderer);
    FHeld += r;
  }
}

void TLayerCache::Draw(int k, const QRect& r, const TMapRenderer& renderer) {
  const TMapRenderer::TPlace from = k == 0 ? TMapRenderer::Start() : FCuts[size_t(k - 1)];
  const TMapRenderer::TPlace to = k == Count() - 1 ? TMapRenderer::End() : FCuts[size_t(k)];
  QImage& layer = FLayers[size_t(k)];
  if (r == layer.rect()) {  // the whole layer: straight on it
    if (k > 0) layer.fill(Qt::transparent);
    TCanvas canvas(&layer);
    renderer.RenderBetween(canvas, from, to, FKey.Moving);
    FSpent += TSpent::Of(canvas);
    return;
  }
  // Drawn for r on a scratch image, where what reaches past r does no
  // harm, and r copied.
  QImage& scratch = FScratch[k == 0 ? 0 : 1];
  if (scratch.size() != layer.size()) scratch = QImage(layer.size(), layer.format());
  if (scratch.isNull()) {  // no memory for it: drawn whole
    Draw(k, layer.rect(), renderer);
    return;
  }
  if (k > 0) ClearRect(scratch, r);
  {
    TCanvas canvas(&scratch);
    renderer.RenderBetween(canvas, from, to, FKey.Moving, r);
  }
  CopyRect(scratch, layer, r);
}

void TMapPicture::Paint(QPainter& painter, QSize size, const TMapEditor& editor) {
  TMapRenderer renderer(editor.Data(), size.width(), size.height());
  renderer.Marks = editor.Marks();
  // The layers have the device's own pixels (a scaled display has more than
  // the surface's logical size), so pasting them changes nothing.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize pixels = (QSizeF(size) * ratio).toSize();
  if (!editor.PreviewsShown()) {
    if (editor.IsMoving() && ratio == 1.0 && PaintDragged(painter, size, editor, renderer)) return;
    FLayers.Clear();  // nothing moves over the map: paint it whole
    FShown = TShown();
    // On an image of the device's own pixels, then onto the surface: the
    // canvas has faster ways to draw on an image than on a window.
    if (FBack.size() != pixels || FBack.devicePixelRatio() != ratio) {
      FBack = QImage(pixels, QImage::Format_RGB32);
      FBack.setDevicePixelRatio(ratio);
    }
    if (FBack.isNull()) {  // no memory for the image: straight onto the surface
      TCanvas canvas(&painter);
      renderer.RenderTo(canvas);
      return;
    }
    {
      TCanvas canvas(&FBack);
      renderer.RenderTo(canvas);
      // A drag may start from this picture.
      if (ratio == 1.0)
        FShown = {&FBack, &editor.Data(), editor.Data().Revision(), editor.Selection(), size, TSpent::Of(canvas)};
    }
    painter.drawImage(0, 0, FBack);
    return;
  }
  FShown = TShown();
  const TLayerKey key{pixels, ratio, editor.PictureRevision(), editor.Selection(), TMapRenderer::TMoving()};
  if (!FLayers.Holds(key)) FLayers.Build(key, renderer, {TMapRenderer::PreviewsPlace()});
  painter.drawImage(0, 0, FLayers.Layer(0));
  painter.save();
  {
    TCanvas canvas(&painter);
    renderer.RenderPreviews(canvas);
  }
  painter.restore();
  if (!FLayers.Layer(1).isNull()) painter.drawImage(0, 0, FLayers.Layer(1));
}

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

bool TMapPicture::StartDrag(const TLayerKey& key, const TMapEditor& editor, const TMapRenderer& renderer) {
  const TMapRenderer::TMoving& moving = editor.Moving();
  FLayers.Clear();
  FPlaces = renderer.MovingPlaces(moving);
  if (FPlaces.empty() || !FLayers.Start(key, FPlaces)) return false;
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
  const TMapEditor::TDragOrigin* origin = editor.DragOrigin();
  if (origin && FShown.Picture && !FShown.Picture->isNull() && FShown.Document == &editor.Data() &&
      origin->Document == &editor.Data() && FShown.Revision == origin->Revision && FShown.Pixels == key.Pixels &&
      renderer.DrawsInRegions()) {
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
                               const TMapRenderer& renderer) {
  const TMapRenderer::TMoving& moving = editor.Moving();
  const TLayerKey key{size, 1.0, editor.PictureRevision(), editor.Selection(), moving};
  if (!FLayers.Holds(key)) {
    if (!StartDrag(key, editor, renderer)) {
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
  FShown = {&FFrame, &editor.Data(), editor.Data().Revision(), editor.Selection(), size, spent};
  return true;
}

void TMapPicture::Reset() { FLayers.Clear(); }
