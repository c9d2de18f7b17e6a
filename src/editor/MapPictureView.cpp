// The map window's picture at views other than 100 % on the origin: the
// map at 100 % around the visible part, shrunk or magnified, kept for
// panning.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MapExport.h"
#include "MapPicture.h"
#include "MapPictureImages.h"
#include "platform/Canvas.h"

using namespace MapPictureImages;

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
    TCanvas canvas(&image, origin);  // straight on the image
    RenderMap(canvas, renderer, onGround);
    return;
  }
  QImage piece(part.size(), onGround ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (piece.isNull()) return;
  if (onGround) piece.fill(Qt::transparent);
  {
    TCanvas canvas(&piece, part.topLeft());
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
