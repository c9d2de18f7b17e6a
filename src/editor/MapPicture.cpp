#include "MapPicture.h"

#include <algorithm>
#include <cstring>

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

// Where the map is drawn from on a ground: after its white background, which
// the ground takes the place of.
constexpr TMapRenderer::TPlace kAfterBackground{TMapRenderer::Background, 0};

// Copies ground onto image when it has the image's pixels; false when there
// is no such ground (the map then paints its own white background).
bool LayGround(QImage& image, const QImage& ground) {
  if (ground.isNull() || ground.size() != image.size()) return false;
  if (ground.format() == image.format() && ground.bytesPerLine() == image.bytesPerLine()) {
    std::memcpy(image.bits(), ground.constBits(), size_t(ground.sizeInBytes()));
  } else {
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(image.deviceIndependentSize())), ground);
  }
  return true;
}

}  // namespace

void TLayerCache::Build(const TLayerKey& key, const TMapRenderer& renderer,
                        const std::vector<TMapRenderer::TPlace>& cuts, const QImage& ground) {
  Clear();
  const int count = int(cuts.size()) + 1;
  for (int k = 0; k < count; ++k) {
    QImage layer(key.Pixels, k == 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(key.Ratio);
    TMapRenderer::TPlace from = k == 0 ? TMapRenderer::Start() : cuts[size_t(k - 1)];
    if (k == 0 && LayGround(layer, ground))
      from = kAfterBackground;
    else
      layer.fill(k == 0 ? Qt::white : Qt::transparent);
    {
      TCanvas canvas(&layer);
      renderer.RenderBetween(canvas, from, k == count - 1 ? TMapRenderer::End() : cuts[size_t(k)], key.Moving);
    }
    if (k > 0 && IsBlank(layer)) layer = QImage();  // nothing to lay over
    FLayers.push_back(std::move(layer));
  }
  FKey = key;
}

void TMapPicture::Paint(QPainter& painter, QSize size, const TMapEditor& editor, const QImage& ground) {
  TMapRenderer renderer(editor.Data(), size.width(), size.height());
  renderer.Marks = editor.Marks();
  // The layers have the device's own pixels (a scaled display has more than
  // the surface's logical size), so pasting them changes nothing.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize pixels = (QSizeF(size) * ratio).toSize();
  if (!editor.PreviewsShown()) {
    if (editor.IsMoving() && ratio == 1.0 && PaintDragged(painter, size, editor, renderer, ground)) return;
    FLayers.Clear();  // nothing moves over the map: paint it whole
    // On an image of the device's own pixels, then onto the surface: the
    // canvas has faster ways to draw on an image than on a window.
    if (FBack.size() != pixels || FBack.devicePixelRatio() != ratio) {
      FBack = QImage(pixels, QImage::Format_RGB32);
      FBack.setDevicePixelRatio(ratio);
    }
    if (FBack.isNull()) {  // no memory for the image: straight onto the surface
      const bool onGround = !ground.isNull();
      if (onGround) painter.drawImage(0, 0, ground);
      TCanvas canvas(&painter);
      renderer.RenderBetween(canvas, onGround ? kAfterBackground : TMapRenderer::Start(), TMapRenderer::End());
      return;
    }
    {
      const bool onGround = LayGround(FBack, ground);
      TCanvas canvas(&FBack);
      renderer.RenderBetween(canvas, onGround ? kAfterBackground : TMapRenderer::Start(), TMapRenderer::End());
    }
    painter.drawImage(0, 0, FBack);
    return;
  }
  const TLayerKey key{pixels, ratio, editor.PictureRevision(), editor.Selection(), TMapRenderer::TMoving(),
                      ground.cacheKey()};
  if (!FLayers.Holds(key)) FLayers.Build(key, renderer, {TMapRenderer::PreviewsPlace()}, ground);
  painter.drawImage(0, 0, FLayers.Layer(0));
  painter.save();
  {
    TCanvas canvas(&painter);
    renderer.RenderPreviews(canvas);
  }
  painter.restore();
  if (!FLayers.Layer(1).isNull()) painter.drawImage(0, 0, FLayers.Layer(1));
}

bool TMapPicture::PaintDragged(QPainter& painter, QSize size, const TMapEditor& editor,
                               const TMapRenderer& renderer, const QImage& ground) {
  const TMapRenderer::TMoving& moving = editor.Moving();
  const TLayerKey key{size, 1.0, editor.PictureRevision(), editor.Selection(), moving, ground.cacheKey()};
  bool whole = false;
  if (!FLayers.Holds(key)) {
    FLayers.Clear();
    FPlaces = renderer.MovingPlaces(moving);
    if (FPlaces.empty()) return false;
    FLayers.Build(key, renderer, FPlaces, ground);
    FPieces.clear();
    FPieceRects.clear();
    for (size_t k = 0; k < FPlaces.size(); ++k) {
      QImage piece(size, QImage::Format_ARGB32_Premultiplied);
      piece.fill(Qt::transparent);
      FPieces.push_back(std::move(piece));
      FPieceRects.push_back(QRect());
    }
    FFrame = QImage(size, QImage::Format_RGB32);
    whole = true;
  }

  // The parts where they are now; the picture changes only where they were
  // or are.
  const int parts = int(FPlaces.size());
  QRect dirty;
  for (int k = 0; k < parts; ++k) {
    QImage& piece = FPieces[size_t(k)];
    ClearRect(piece, FPieceRects[size_t(k)]);
    dirty |= FPieceRects[size_t(k)];
    {
      TCanvas canvas(&piece);
      renderer.RenderMovingPart(canvas, moving, FPlaces[size_t(k)]);
    }
    FPieceRects[size_t(k)] = DrawnBounds(piece);
    dirty |= FPieceRects[size_t(k)];
  }
  if (whole) dirty = FFrame.rect();
  if (!dirty.isNull()) {
    QPainter frame(&FFrame);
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
  return true;
}

void TMapPicture::Reset() { FLayers.Clear(); }
