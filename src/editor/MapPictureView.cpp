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

// Below 100 %: the surface pixels of area become the mean of the block of
// den x den map pixels at ((x + scroll.x) * den, (y + scroll.y) * den). Map
// holds the map pixels of held; every other map pixel is blank: white, or
// with alpha (a map on transparent, premultiplied) transparent. With alpha
// the mean of the alpha too; otherwise opaque.
template <bool Alpha>
void ShrinkAs(const QImage& map, const QRect& held, int den, QPoint scroll, QImage& frame, const QRect& area) {
  const uint32_t area2 = uint32_t(den * den);
  const uint32_t blank = Alpha ? 0u : 0xFFFFFFFFu;
  auto mean = [&](uint32_t sum) { return (sum + area2 / 2) / area2; };
  for (int y = area.top(); y <= area.bottom(); ++y) {
    uint32_t* out = reinterpret_cast<uint32_t*>(frame.scanLine(y));
    // The rows of the block that the map holds.
    const int64_t my = (int64_t(y) + scroll.y()) * den;
    const int64_t top = std::max<int64_t>(my, held.top()), bottom = std::min<int64_t>(my + den - 1, held.bottom());
    if (top > bottom) {
      std::fill_n(out + area.left(), area.width(), blank);
      continue;
    }
    const int rows = int(bottom - top + 1);
    const uint32_t* first = reinterpret_cast<const uint32_t*>(map.constScanLine(int(top - held.top())));
    const qsizetype stride = map.bytesPerLine() / qsizetype(sizeof(uint32_t));
    for (int x = area.left(); x <= area.right(); ++x) {
      const int64_t mx = (int64_t(x) + scroll.x()) * den;
      const int64_t left = std::max<int64_t>(mx, held.left()), right = std::min<int64_t>(mx + den - 1, held.right());
      if (left > right) {
        out[x] = blank;
        continue;
      }
      const int cols = int(right - left + 1);
      uint32_t a = 0, r = 0, g = 0, b = 0;
      const uint32_t* in = first + (left - held.left());
      for (int k = 0; k < rows; ++k, in += stride)
        for (int j = 0; j < cols; ++j) {
          if (Alpha) a += in[j] >> 24;
          r += (in[j] >> 16) & 0xFF;
          g += (in[j] >> 8) & 0xFF;
          b += in[j] & 0xFF;
        }
      if (!Alpha) {  // the blank pixels of the block are white
        const uint32_t white = 255u * (area2 - uint32_t(rows * cols));
        r += white;
        g += white;
        b += white;
      }
      out[x] = (Alpha ? mean(a) << 24 : 0xFF000000u) | mean(r) << 16 | mean(g) << 8 | mean(b);
    }
  }
}

void Shrink(const QImage& map, const QRect& held, int den, QPoint scroll, QImage& frame, const QRect& area,
            bool alpha) {
  if (alpha)
    ShrinkAs<true>(map, held, den, scroll, frame, area);
  else
    ShrinkAs<false>(map, held, den, scroll, frame, area);
}

// At 100 % and above: each surface pixel of area shows the map pixel its
// centre falls in (no smoothing). Map holds the map pixels of held; every
// other map pixel is blank.
void Magnify(const QImage& map, const QRect& held, const TMapView& view, QImage& frame, const QRect& area,
             uint32_t blank) {
  const QPoint scroll = view.Scroll();
  std::vector<int> columns(static_cast<size_t>(area.width()));
  bool allHeld = true;
  for (int x = 0; x < area.width(); ++x) {
    const int64_t column = view.MapOfPixel(int64_t(area.left() + x) + scroll.x()) - held.left();
    const bool in = column >= 0 && column < held.width();
    columns[size_t(x)] = in ? int(column) : -1;
    allHeld = allHeld && in;
  }
  int64_t lastRow = -1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const int64_t row = view.MapOfPixel(int64_t(y) + scroll.y()) - held.top();
    uint32_t* out = reinterpret_cast<uint32_t*>(frame.scanLine(y)) + area.left();
    if (row < 0 || row >= held.height()) {
      std::fill_n(out, area.width(), blank);
      lastRow = -1;
      continue;
    }
    if (row == lastRow) {  // the same map row as the line above
      std::memcpy(out, reinterpret_cast<const uint32_t*>(frame.constScanLine(y - 1)) + area.left(),
                  size_t(area.width()) * sizeof(uint32_t));
      continue;
    }
    const uint32_t* in = reinterpret_cast<const uint32_t*>(map.constScanLine(int(row)));
    if (allHeld) {
      for (int x = 0; x < area.width(); ++x) out[x] = in[columns[size_t(x)]];
    } else {
      for (int x = 0; x < area.width(); ++x) {
        const int c = columns[size_t(x)];
        out[x] = c < 0 ? blank : in[c];
      }
    }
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
      Shrink(band, part, zoom.Den, scroll, FViewFrame, QRect(0, y, size.width(), to - y), onGround);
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
    // Only where the map draws anything is kept; the rest is blank.
    const QRect held = region & drawn;
    if (same) {
      // Panned: what was drawn stays; only the rest is drawn.
      QImage image;
      if (!held.isEmpty()) {
        image = QImage(held.size(), format);
        if (image.isNull()) return;
        if (onGround) image.fill(0u);  // the map draws on transparent from after its background
      }
      const QRect kept = held & FViewHeld;
      for (int y = kept.top(); y <= kept.bottom() && !kept.isEmpty(); ++y)
        std::memcpy(reinterpret_cast<uint32_t*>(image.scanLine(y - held.top())) + (kept.left() - held.left()),
                    reinterpret_cast<const uint32_t*>(FViewMap.constScanLine(y - FViewHeld.top())) +
                        (kept.left() - FViewHeld.left()),
                    size_t(kept.width()) * sizeof(uint32_t));
      if (kept.isEmpty()) {
        RenderPart(image, held.topLeft(), held, editor, onGround);
      } else {
        const QRect above(held.left(), held.top(), held.width(), kept.top() - held.top());
        const QRect below(QPoint(held.left(), kept.bottom() + 1), held.bottomRight());
        const QRect left(QPoint(held.left(), kept.top()), QPoint(kept.left() - 1, kept.bottom()));
        const QRect right(QPoint(kept.right() + 1, kept.top()), QPoint(held.right(), kept.bottom()));
        for (const QRect& part : {above, below, left, right}) RenderPart(image, held.topLeft(), part, editor, onGround);
      }
      FViewMap = std::move(image);  // the same map: the surface's picture still holds
    } else {
      // Drawn anew, in the picture's own memory when it has the size.
      if (held.isEmpty()) {
        FViewMap = QImage();
      } else {
        if (FViewMap.size() != held.size() || FViewMap.format() != format) FViewMap = QImage(held.size(), format);
        if (FViewMap.isNull()) return;
        if (onGround) FViewMap.fill(0u);  // the map draws on transparent from after its background
        if (held.topLeft().isNull()) {
          // From the map's origin, as the window at 100 % is drawn: nothing
          // is drawn beyond held.
          TMapRenderer renderer(editor.Data(), held.right() + 1, held.bottom() + 1);
          renderer.Marks = editor.Marks();
          TCanvas canvas(&FViewMap);
          RenderMap(canvas, renderer, onGround);
        } else {
          RenderPart(FViewMap, held.topLeft(), held, editor, onGround);
        }
      }
      FFrameKept = false;
    }
    FViewRect = region;
    FViewHeld = held;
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
      Shrink(FViewMap, FViewHeld, zoom.Den, scroll, FViewFrame, area, onGround);
    else
      Magnify(FViewMap, FViewHeld, view, FViewFrame, area, blank);
  }
  FFrameScroll = scroll;
  FFrameLevel = view.Level();
  FFrameKept = FViewKept;
  show(FViewFrame);
}
