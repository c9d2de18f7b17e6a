#include "MapPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MapExport.h"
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

// The ground a paint of `pixels` device pixels can use: opaque, of those
// pixels; null otherwise (the map on white).
QImage UsableGround(const QImage& ground, QSize pixels) {
  if (ground.isNull() || ground.size() != pixels) return QImage();
  if (ground.format() == QImage::Format_RGB32) return ground;
  return ground.convertToFormat(QImage::Format_RGB32);
}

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

void TMapPicture::Reset() {
  FLayers.Clear();
  FBackShown = FViewKept = FFrameKept = false;
}

// --- views other than 100 % on the origin ---

namespace {

// Bound: the most map pixels the view's picture covers (64 MiB); a view
// below 100 % on a larger window is drawn in bands without being kept.
constexpr int64_t MaxViewPixels = int64_t(1) << 24;

// The whole map, or on a ground (a transparent image laid over it later)
// everything after its white background.
void RenderMap(TCanvas& canvas, const TMapRenderer& renderer, bool onGround) {
  if (onGround)
    renderer.RenderBetween(canvas, kAfterBackground, TMapRenderer::End());
  else
    renderer.RenderTo(canvas);
}

// Renders the map pixels of part into image, whose top-left pixel is map
// pixel origin; part lies in the image and right and below the map's origin.
// On a ground the image is transparent and part of it must be so already.
void RenderPart(QImage& image, QPoint origin, const QRect& part, const TMapEditor& editor, bool onGround = false) {
  if (part.isEmpty()) return;
  // The background step fills from the map's origin to the far corner of
  // part, so every pixel of part is painted.
  TMapRenderer renderer(editor.Data(), part.right() + 1, part.bottom() + 1);
  renderer.Marks = editor.Marks();
  if (part.topLeft() == origin && part.size() == image.size()) {
    if (origin.isNull()) {  // as the window at 100 % on the origin
      TCanvas canvas(&image);
      RenderMap(canvas, renderer, onGround);
      return;
    }
    QPainter painter(&image);
    painter.translate(-origin.x(), -origin.y());
    TCanvas canvas(&painter);
    RenderMap(canvas, renderer, onGround);
    return;
  }
  QImage piece(part.size(), onGround ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (piece.isNull()) return;
  if (onGround) piece.fill(Qt::transparent);
  {
    QPainter painter(&piece);
    painter.translate(-part.left(), -part.top());
    TCanvas canvas(&painter);
    RenderMap(canvas, renderer, onGround);
  }
  const QPoint at = part.topLeft() - origin;
  for (int y = 0; y < piece.height(); ++y)
    std::memcpy(reinterpret_cast<uint32_t*>(image.scanLine(at.y() + y)) + at.x(), piece.constScanLine(y),
                size_t(piece.width()) * sizeof(uint32_t));
}

// Fills image white (transparent: for a ground) around inner (up to four bands).
void FillAround(QImage& image, const QRect& inner, uint32_t fill = 0xFFFFFFFFu) {
  const QRect all = image.rect();
  const QRect in = inner & all;
  if (in.isEmpty()) {
    image.fill(fill);
    return;
  }
  const QRect bands[] = {QRect(QPoint(0, 0), QPoint(all.right(), in.top() - 1)),
                         QRect(QPoint(0, in.bottom() + 1), all.bottomRight()),
                         QRect(QPoint(0, in.top()), QPoint(in.left() - 1, in.bottom())),
                         QRect(QPoint(in.right() + 1, in.top()), QPoint(all.right(), in.bottom()))};
  for (const QRect& band : bands)
    for (int y = band.top(); y <= band.bottom() && !band.isEmpty(); ++y)
      std::fill_n(reinterpret_cast<uint32_t*>(image.scanLine(y)) + band.left(), band.width(), fill);
}

// Below 100 %: the surface pixels of area become the mean of the block of
// den x den map pixels at ((x + scroll.x) * den, (y + scroll.y) * den), read
// from map (whose top-left pixel is map pixel origin). With alpha (a map on
// transparent, premultiplied) the mean of the alpha too; otherwise opaque.
void Shrink(const QImage& map, QPoint origin, int den, QPoint scroll, QImage& frame, const QRect& area,
            bool alpha = false) {
  const int area2 = den * den;
  if (alpha) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      uint32_t* out = reinterpret_cast<uint32_t*>(frame.scanLine(y));
      const int my = (y + scroll.y()) * den - origin.y();
      for (int x = area.left(); x <= area.right(); ++x) {
        const int mx = (x + scroll.x()) * den - origin.x();
        uint32_t a = 0, r = 0, g = 0, b = 0;
        for (int k = 0; k < den; ++k) {
          const uint32_t* in = reinterpret_cast<const uint32_t*>(map.constScanLine(my + k)) + mx;
          for (int j = 0; j < den; ++j) {
            a += in[j] >> 24;
            r += (in[j] >> 16) & 0xFF;
            g += (in[j] >> 8) & 0xFF;
            b += in[j] & 0xFF;
          }
        }
        out[x] = ((a + area2 / 2) / area2) << 24 | ((r + area2 / 2) / area2) << 16 |
                 ((g + area2 / 2) / area2) << 8 | ((b + area2 / 2) / area2);
      }
    }
    return;
  }
  for (int y = area.top(); y <= area.bottom(); ++y) {
    uint32_t* out = reinterpret_cast<uint32_t*>(frame.scanLine(y));
    const int my = (y + scroll.y()) * den - origin.y();
    for (int x = area.left(); x <= area.right(); ++x) {
      const int mx = (x + scroll.x()) * den - origin.x();
      uint32_t r = 0, g = 0, b = 0;
      for (int k = 0; k < den; ++k) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(map.constScanLine(my + k)) + mx;
        for (int j = 0; j < den; ++j) {
          r += (in[j] >> 16) & 0xFF;
          g += (in[j] >> 8) & 0xFF;
          b += in[j] & 0xFF;
        }
      }
      out[x] = 0xFF000000u | ((r + area2 / 2) / area2) << 16 | ((g + area2 / 2) / area2) << 8 |
               ((b + area2 / 2) / area2);
    }
  }
}

// At 100 % and above: each surface pixel of area shows the map pixel its
// centre falls in (no smoothing), read from map (whose top-left pixel is
// map pixel origin).
void Magnify(const QImage& map, QPoint origin, const TMapView& view, QImage& frame, const QRect& area) {
  const QPoint scroll = view.Scroll();
  std::vector<int> columns(static_cast<size_t>(area.width()));
  for (int x = 0; x < area.width(); ++x)
    columns[size_t(x)] = int(view.MapOfPixel(int64_t(area.left() + x) + scroll.x()) - origin.x());
  int lastRow = -1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const int row = int(view.MapOfPixel(int64_t(y) + scroll.y()) - origin.y());
    uint32_t* out = reinterpret_cast<uint32_t*>(frame.scanLine(y)) + area.left();
    if (row == lastRow) {  // the same map row as the line above
      std::memcpy(out, reinterpret_cast<const uint32_t*>(frame.constScanLine(y - 1)) + area.left(),
                  size_t(area.width()) * sizeof(uint32_t));
      continue;
    }
    const uint32_t* in = reinterpret_cast<const uint32_t*>(map.constScanLine(row));
    for (int x = 0; x < area.width(); ++x) out[x] = in[columns[size_t(x)]];
    lastRow = row;
  }
}

// Moves the picture of the surface by (-dx, -dy): pixel (x, y) takes the
// one at (x + dx, y + dy). Returns the parts left to draw (up to two).
std::vector<QRect> Shift(QImage& frame, int dx, int dy) {
  const int w = frame.width(), h = frame.height();
  const int rows = h - std::abs(dy), cols = w - std::abs(dx);
  auto line = [&](int y) { return reinterpret_cast<uint32_t*>(frame.scanLine(y)); };
  const int from = dx > 0 ? dx : 0, to = dx > 0 ? 0 : -dx;
  if (dy >= 0) {
    for (int y = 0; y < rows; ++y) std::memmove(line(y) + to, line(y + dy) + from, size_t(cols) * sizeof(uint32_t));
  } else {
    for (int y = h - 1; y >= h - rows; --y)
      std::memmove(line(y) + to, line(y + dy) + from, size_t(cols) * sizeof(uint32_t));
  }
  std::vector<QRect> left;
  if (dy != 0) left.push_back(dy > 0 ? QRect(0, rows, w, dy) : QRect(0, 0, w, -dy));
  const int top = dy < 0 ? -dy : 0;
  if (dx != 0) left.push_back(dx > 0 ? QRect(cols, top, dx, rows) : QRect(0, top, -dx, rows));
  return left;
}

}  // namespace

QRect TMapPicture::Drawn(const TMapEditor& editor) {
  const uint64_t revision = editor.Data().Revision();
  if (FDrawnData != revision || FDrawnData == 0) {
    // What the map draws, and room for the marks around the selected element.
    const QRectF e = MapExport::MapExtent(editor.Data(), 32);
    auto clamp = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
    FDrawn = QRect(QPoint(clamp(std::floor(e.left())), clamp(std::floor(e.top()))),
                   QPoint(clamp(std::ceil(e.right())), clamp(std::ceil(e.bottom()))));
    FDrawnData = revision;
  }
  return FDrawn;
}

void TMapPicture::PaintView(QPainter& painter, QSize size, const TMapEditor& editor, const TMapView& view,
                            const QImage& givenGround) {
  FLayers.Clear();
  if (size.isEmpty()) return;
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QImage ground = UsableGround(givenGround, (QSizeF(size) * ratio).toSize());
  // On a ground the map's pictures are on transparent, the ground laid
  // under them when they are shown.
  const bool onGround = !ground.isNull();
  const QImage::Format format = onGround ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  const uint32_t blank = onGround ? 0u : 0xFFFFFFFFu;  // where the map draws nothing
  auto show = [&](const QImage& frame) {
    if (onGround) {
      painter.drawImage(0, 0, ground);
      painter.save();
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter.drawImage(0, 0, frame);
      painter.restore();
    } else {
      painter.drawImage(0, 0, frame);
    }
  };
  const QRect visible = view.VisibleMap(size);
  const TZoom zoom = view.Zoom();
  const QPoint scroll = view.Scroll();
  // While previews or a dragged element move, the picture is made afresh
  // for every paint and not kept.
  const bool still = !editor.PreviewsShown() && !editor.IsMoving();
  const TLayerKey key{QSize(), 1.0, editor.PictureRevision(), editor.Selection(), TMapRenderer::TMoving()};
  const bool same = still && FViewKept && FViewKey == key && FViewData == editor.Data().Revision() &&
                    FViewOnGround == onGround;
  const QRect drawn = Drawn(editor);
  if (!same) FFrameKept = false;
  if (FViewFrame.format() != format) FViewFrame = QImage();

  if (zoom.Num < zoom.Den && int64_t(visible.width()) * visible.height() > MaxViewPixels) {
    // Too large to keep: rendered and shrunk a band of rows at a time.
    FViewKept = FFrameKept = false;
    FViewMap = QImage();
    if (FViewFrame.size() != size) FViewFrame = QImage(size, format);
    if (FViewFrame.isNull()) return;
    const int rows = std::max(1, int(MaxViewPixels / visible.width() / zoom.Den));
    for (int y = 0; y < size.height(); y += rows) {
      const int to = std::min(size.height(), y + rows);
      const QRect part(visible.left(), (y + scroll.y()) * zoom.Den, visible.width(), (to - y) * zoom.Den);
      QImage band(part.size(), format);
      if (band.isNull()) return;
      band.fill(blank);  // white where the map draws nothing
      RenderPart(band, part.topLeft(), part & drawn, editor, onGround);
      Shrink(band, part.topLeft(), zoom.Den, scroll, FViewFrame, QRect(0, y, size.width(), to - y), onGround);
    }
    show(FViewFrame);
    return;
  }

  if (!same || !FViewRect.contains(visible)) {
    // The picture around the visible part, with a margin that panning uses
    // before anything is drawn again.
    QRect region = visible;
    if (still) {
      const int margin = std::max(64, std::max(visible.width(), visible.height()) / 4);
      region.adjust(-margin, -margin, margin, margin);
      region &= QRect(0, 0, INT32_MAX, INT32_MAX);
      if (int64_t(region.width()) * region.height() > MaxViewPixels) region = visible;
    }
    if (same) {
      // Panned: what was drawn stays; only the rest is drawn.
      QImage image(region.size(), format);
      if (image.isNull()) return;
      image.fill(blank);  // white where the map draws nothing
      const QRect kept = region & FViewRect;
      for (int y = kept.top(); y <= kept.bottom() && !kept.isEmpty(); ++y)
        std::memcpy(reinterpret_cast<uint32_t*>(image.scanLine(y - region.top())) + (kept.left() - region.left()),
                    reinterpret_cast<const uint32_t*>(FViewMap.constScanLine(y - FViewRect.top())) +
                        (kept.left() - FViewRect.left()),
                    size_t(kept.width()) * sizeof(uint32_t));
      if (kept.isEmpty()) {
        RenderPart(image, region.topLeft(), region & drawn, editor, onGround);
      } else {
        const QRect above(region.left(), region.top(), region.width(), kept.top() - region.top());
        const QRect below(QPoint(region.left(), kept.bottom() + 1), region.bottomRight());
        const QRect left(QPoint(region.left(), kept.top()), QPoint(kept.left() - 1, kept.bottom()));
        const QRect right(QPoint(kept.right() + 1, kept.top()), QPoint(region.right(), kept.bottom()));
        for (const QRect& part : {above, below, left, right})
          RenderPart(image, region.topLeft(), part & drawn, editor, onGround);
      }
      FViewMap = std::move(image);  // the same map: the surface's picture still holds
    } else {
      // Drawn anew, in the picture's own memory when it has the size.
      if (FViewMap.size() != region.size() || FViewMap.format() != format)
        FViewMap = QImage(region.size(), format);
      if (FViewMap.isNull()) return;
      // Only where the map draws anything; the rest is white.
      const QRect part = region & drawn;
      if (onGround)
        FViewMap.fill(0u);  // the map draws on transparent from after its background
      else if (part != region)
        FillAround(FViewMap, part.translated(-region.topLeft()));
      if (region.topLeft().isNull() && part.topLeft().isNull() && !part.isEmpty()) {
        // From the map's origin, as the window at 100 % is drawn: nothing
        // is drawn beyond part.
        TMapRenderer renderer(editor.Data(), part.right() + 1, part.bottom() + 1);
        renderer.Marks = editor.Marks();
        TCanvas canvas(&FViewMap);
        RenderMap(canvas, renderer, onGround);
      } else {
        RenderPart(FViewMap, region.topLeft(), part, editor, onGround);
      }
      FFrameKept = false;
    }
    FViewRect = region;
    FViewKey = key;
    FViewData = editor.Data().Revision();
    FViewKept = still;
    FViewOnGround = onGround;
  }

  // The surface's picture: moved along when only the scroll changed, and
  // drawn where it was not yet.
  const QRect all(QPoint(0, 0), size);
  std::vector<QRect> areas{all};
  if (FFrameKept && FFrameLevel == view.Level() && FViewFrame.size() == size) {
    const QPoint d = scroll - FFrameScroll;
    if (d.isNull())
      areas.clear();
    else if (std::abs(d.x()) < size.width() && std::abs(d.y()) < size.height())
      areas = Shift(FViewFrame, d.x(), d.y());
  } else if (FViewFrame.size() != size) {
    FViewFrame = QImage(size, format);
  }
  if (FViewFrame.isNull()) return;
  for (const QRect& area : areas) {
    if (zoom.Num < zoom.Den)
      Shrink(FViewMap, FViewRect.topLeft(), zoom.Den, scroll, FViewFrame, area, onGround);
    else
      Magnify(FViewMap, FViewRect.topLeft(), view, FViewFrame, area);
  }
  FFrameScroll = scroll;
  FFrameLevel = view.Level();
  FFrameKept = FViewKept;
  show(FViewFrame);
}
