#include "MapPicture.h"

#include <algorithm>
#include <cstring>

#include "platform/Canvas.h"

void TMapPicture::Paint(QPainter& painter, QSize size, const TMapEditor& editor) {
  TMapRenderer renderer(editor.Data(), size.width(), size.height());
  renderer.Marks = editor.Marks();
  const TSelection& selection = editor.Selection();
  if (!editor.PreviewsShown()) {
    FLayers = TLayers();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (editor.IsMoving() && ratio == 1.0 && PaintDragged(painter, size, editor, renderer)) return;
    FDrag = TDragLayers();  // nothing moves over the map: paint it whole
    // On an image of the device's own pixels, then onto the surface: the
    // canvas has faster ways to draw on an image than on a window.
    const QSize pixels = (QSizeF(size) * ratio).toSize();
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
    }
    painter.drawImage(0, 0, FBack);
    return;
  }
  FDrag = TDragLayers();
  // The layers have the device's own pixels (a scaled display has more than
  // the surface's logical size), so pasting them changes nothing.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize pixels = (QSizeF(size) * ratio).toSize();
  if (FLayers.Below.size() != pixels || FLayers.Below.devicePixelRatio() != ratio ||
      FLayers.Revision != editor.PictureRevision() || FLayers.Selection != selection) {
    FLayers.Below = QImage(pixels, QImage::Format_RGB32);
    FLayers.Below.setDevicePixelRatio(ratio);
    {
      TCanvas canvas(&FLayers.Below);
      renderer.RenderBelowPreviews(canvas);
    }
    FLayers.Above = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    FLayers.Above.setDevicePixelRatio(ratio);
    FLayers.Above.fill(Qt::transparent);
    {
      TCanvas canvas(&FLayers.Above);
      renderer.RenderAbovePreviews(canvas);
    }
    FLayers.Revision = editor.PictureRevision();
    FLayers.Selection = selection;
  }
  painter.drawImage(0, 0, FLayers.Below);
  painter.save();
  {
    TCanvas canvas(&painter);
    renderer.RenderPreviews(canvas);
  }
  painter.restore();
  painter.drawImage(0, 0, FLayers.Above);
}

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

}  // namespace

bool TMapPicture::PaintDragged(QPainter& painter, QSize size, const TMapEditor& editor,
                               const TMapRenderer& renderer) {
  const TMapRenderer::TMoving& moving = editor.Moving();
  bool whole = false;
  if (FDrag.Parts == 0 || FDrag.Frame.size() != size || FDrag.Revision != editor.PictureRevision() ||
      FDrag.Moving.Line != moving.Line || FDrag.Moving.Symbol != moving.Symbol ||
      FDrag.Moving.Text != moving.Text || FDrag.Selection != editor.Selection()) {
    FDrag = TDragLayers();
    const int parts = renderer.MovingParts(moving);
    if (parts == 0) return false;
    for (int k = 0; k <= parts; ++k) {
      QImage layer(size, k == 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
      layer.fill(k == 0 ? Qt::white : Qt::transparent);
      {
        TCanvas canvas(&layer);
        renderer.RenderMovingLayer(canvas, moving, k);
      }
      if (k > 0 && IsBlank(layer)) layer = QImage();  // nothing to lay over
      FDrag.Layers.push_back(std::move(layer));
      if (k < parts) {
        QImage piece(size, QImage::Format_ARGB32_Premultiplied);
        piece.fill(Qt::transparent);
        FDrag.Pieces.push_back(std::move(piece));
        FDrag.PieceRects.push_back(QRect());
      }
    }
    FDrag.Frame = QImage(size, QImage::Format_RGB32);
    FDrag.Parts = parts;
    FDrag.Revision = editor.PictureRevision();
    FDrag.Moving = moving;
    FDrag.Selection = editor.Selection();
    whole = true;
  }

  // The parts where they are now; the picture changes only where they were
  // or are.
  QRect dirty;
  for (int k = 0; k < FDrag.Parts; ++k) {
    QImage& piece = FDrag.Pieces[size_t(k)];
    ClearRect(piece, FDrag.PieceRects[size_t(k)]);
    dirty |= FDrag.PieceRects[size_t(k)];
    {
      TCanvas canvas(&piece);
      renderer.RenderMovingPart(canvas, moving, k);
    }
    FDrag.PieceRects[size_t(k)] = DrawnBounds(piece);
    dirty |= FDrag.PieceRects[size_t(k)];
  }
  if (whole) dirty = FDrag.Frame.rect();
  if (!dirty.isNull()) {
    QPainter frame(&FDrag.Frame);
    frame.setCompositionMode(QPainter::CompositionMode_Source);
    frame.drawImage(dirty.topLeft(), FDrag.Layers[0], dirty);
    frame.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int k = 0; k < FDrag.Parts; ++k) {
      frame.drawImage(dirty.topLeft(), FDrag.Pieces[size_t(k)], dirty);
      const QImage& over = FDrag.Layers[size_t(k) + 1];
      if (!over.isNull()) frame.drawImage(dirty.topLeft(), over, dirty);
    }
  }
  painter.drawImage(0, 0, FDrag.Frame);
  return true;
}

void TMapPicture::Reset() {
  FLayers = TLayers();
  FDrag = TDragLayers();
}
