#pragma once
// Pixel helpers shared by the sources of the map window's picture
// (MapPicture*.cpp, MapLayerCache.cpp): what was drawn on a transparent
// image, copies and fills of parts of 32-bit images, and the ground.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "MapRenderer.h"

namespace MapPictureImages {

// The smallest rectangle holding every pixel drawn on a transparent image
// (drawn pixels are opaque, so any bit set counts); null when none is.
inline QRect DrawnBounds(const QImage& image) {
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
inline void ClearRect(QImage& image, const QRect& r) {
  const QRect c = r & image.rect();
  for (int y = c.top(); y <= c.bottom(); ++y)
    std::fill_n(reinterpret_cast<uint32_t*>(image.scanLine(y)) + c.left(), c.width(), 0u);
}

inline bool IsBlank(const QImage& image) { return DrawnBounds(image).isNull(); }

// Copies r of one image into another of the same size and format.
inline void CopyRect(const QImage& from, QImage& to, const QRect& r) {
  const QRect c = r & from.rect() & to.rect();
  for (int y = c.top(); y <= c.bottom(); ++y)
    std::memcpy(reinterpret_cast<uint32_t*>(to.scanLine(y)) + c.left(),
                reinterpret_cast<const uint32_t*>(from.constScanLine(y)) + c.left(), size_t(c.width()) * 4);
}

// Where the map is drawn from on a ground: after its white background, which
// the ground takes the place of.
inline constexpr TMapRenderer::TPlace kAfterBackground{TMapRenderer::Background, 0};

// Copies ground onto image when it has the image's pixels; false when there
// is no such ground (the map then paints its own white background).
inline bool LayGround(QImage& image, const QImage& ground) {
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
inline QImage UsableGround(const QImage& ground, QSize pixels) {
  if (ground.isNull() || ground.size() != pixels) return QImage();
  if (ground.format() == QImage::Format_RGB32) return ground;
  return ground.convertToFormat(QImage::Format_RGB32);
}

}  // namespace MapPictureImages
