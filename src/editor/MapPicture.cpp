#include "MapPicture.h"

#include "MapPictureImages.h"
#include "platform/Canvas.h"

using namespace MapPictureImages;

void TMapPicture::Paint(QPainter& painter, QSize size, const TMapEditor& editor, const TMapView& view,
                        const QImage& ground) {
  if (view.IsIdentity()) return Paint(painter, size, editor, ground);
  FBackShown = false;
  FShown = TShown();  // a drag starts from a picture of the map's own pixels only
  PaintView(painter, size, editor, view, ground);
}

void TMapPicture::Paint(QPainter& painter, QSize size, const TMapEditor& editor, const QImage& givenGround) {
  TMapRenderer renderer(editor.Data(), size.width(), size.height());
  renderer.Marks = editor.Marks();
  // The layers have the device's own pixels (a scaled display has more than
  // the surface's logical size), so pasting them changes nothing.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize pixels = (QSizeF(size) * ratio).toSize();
  const QImage ground = UsableGround(givenGround, pixels);
  const bool shown = FBackShown;
  FBackShown = false;
  if (!editor.PreviewsShown()) {
    if (editor.IsMoving() && ratio == 1.0 && PaintDragged(painter, size, editor, renderer, ground)) return;
    FLayers.Clear();  // nothing moves over the map: paint it whole
    // Nothing changed since the last paint: its picture is still the map's.
    const TLayerKey key{pixels, ratio, editor.PictureRevision(), editor.Selection(), TMapRenderer::TMoving(),
                        ground.cacheKey()};
    const bool still = !editor.IsMoving();
    if (still && shown && FBackKey == key && FBackData == editor.Data().Revision() && FBack.size() == pixels &&
        FBack.devicePixelRatio() == ratio) {
      painter.drawImage(0, 0, FBack);
      FBackShown = true;
      if (FShown.Picture != &FBack) FShown = TShown();
      return;
    }
    FShown = TShown();
    // On an image of the device's own pixels, then onto the surface: the
    // canvas has faster ways to draw on an image than on a window.
    if (FBack.size() != pixels || FBack.devicePixelRatio() != ratio) {
      FBack = QImage(pixels, QImage::Format_RGB32);
      FBack.setDevicePixelRatio(ratio);
    }
    if (FBack.isNull()) {  // no memory for the image: straight onto the surface
      if (ground.isNull()) {
        TCanvas canvas(&painter);
        renderer.RenderTo(canvas);
        return;
      }
      painter.drawImage(0, 0, ground);
      TCanvas canvas(&painter);
      renderer.RenderBetween(canvas, kAfterBackground, TMapRenderer::End());
      return;
    }
    {
      const bool onGround = LayGround(FBack, ground);
      TCanvas canvas(&FBack);
      if (onGround)
        renderer.RenderBetween(canvas, kAfterBackground, TMapRenderer::End());
      else
        renderer.RenderTo(canvas);
      // A drag may start from this picture.
      if (ratio == 1.0)
        FShown = {&FBack, &editor.Data(), editor.Data().Revision(), editor.Selection(), size, key.Ground,
                  TSpent::Of(canvas)};
    }
    painter.drawImage(0, 0, FBack);
    FBackShown = still;
    FBackKey = key;
    FBackData = editor.Data().Revision();
    return;
  }
  FShown = TShown();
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

void TMapPicture::Reset() {
  FLayers.Clear();
  FBackShown = FViewKept = FFrameKept = false;
}
