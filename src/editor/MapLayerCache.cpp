// The layers of the map window's picture: the map cut at places of the
// render plan, drawn whole or only where a drag needs them.

#include "MapPicture.h"
#include "MapPictureImages.h"
#include "editor/styles/StyleDraw.h"
#include "platform/Canvas.h"

using namespace MapPictureImages;

namespace {

// Pixels drawn around what a drag needs, so that the moves after it find the
// layers already drawn where the element goes next.
constexpr int LayerMargin = 32;

}  // namespace

bool TSpent::LeavesNothingOut() const {
  return DrawCalls < Styles::MaxLineDrawCalls && Texts < MaxCanvasTexts && Fonts < uint64_t(CanvasFontsKept);
}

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
      FSpent += TSpent::Of(canvas);
    }
    if (k > 0 && IsBlank(layer)) layer = QImage();  // nothing to lay over
    FLayers.push_back(std::move(layer));
  }
  FCuts = cuts;
  FKey = key;
  if (ground.size() == key.Pixels) FGround = ground;
  FHeld = QRegion(QRect(QPoint(0, 0), key.Pixels));
}

bool TLayerCache::Start(const TLayerKey& key, const std::vector<TMapRenderer::TPlace>& cuts,
                        const QImage& ground) {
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
  if (!ground.isNull() && ground.size() == key.Pixels && ground.format() == QImage::Format_RGB32) FGround = ground;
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
  // Layer 0 on a ground: the ground where it is drawn, the map after its
  // white background.
  const bool onGround = k == 0 && !FGround.isNull();
  const TMapRenderer::TPlace from =
      k == 0 ? (onGround ? kAfterBackground : TMapRenderer::Start()) : FCuts[size_t(k - 1)];
  const TMapRenderer::TPlace to = k == Count() - 1 ? TMapRenderer::End() : FCuts[size_t(k)];
  QImage& layer = FLayers[size_t(k)];
  if (r == layer.rect()) {  // the whole layer: straight on it
    if (k > 0) layer.fill(Qt::transparent);
    if (onGround) LayGround(layer, FGround);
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
  if (onGround) CopyRect(FGround, scratch, r);
  {
    TCanvas canvas(&scratch);
    renderer.RenderBetween(canvas, from, to, FKey.Moving, r);
  }
  CopyRect(scratch, layer, r);
}
