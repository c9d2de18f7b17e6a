/*
 * Keeps a picture with its placement, opacity and visibility, and paints it over white as a
 * background of a requested size. Two results are cached: halved copies of the picture for drawing
 * it small, and the last background with the key it was made for. Setting a new picture drops
 * both, while a change of opacity or target is noticed by comparing keys.
 */
#include "TracePicture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <new>

void TTracePicture::Set(const QImage& image, const TTraceSettings& settings) {
  FImage = image;
  FHalves.clear();
  FSettings = settings;
  // The setters run after the whole copy to bring the given placement and opacity within their
  // bounds.
  SetPlacement(settings.X, settings.Y, settings.Scale);
  SetOpacity(settings.Opacity);
  FRemoved = false;
  FGround = QImage();
}

void TTracePicture::Clear() {
  *this = TTracePicture();
}

void TTracePicture::Remove() {
  // This has to be read before Clear resets the mark; a second Remove thus keeps it.
  const bool wasSet = IsSet() || FRemoved;
  Clear();
  FRemoved = wasSet;
}

void TTracePicture::SetPlacement(double x, double y, double scale) {
  auto within = [](double v, double low, double high, double otherwise) {
    // NaN and infinities take the fallback, since comparing with NaN cannot bound it.
    return std::isfinite(v) ? std::clamp(v, low, high) : otherwise;
  };
  FSettings.X = within(x, -TraceFile::MaxOffset, TraceFile::MaxOffset, 0);
  FSettings.Y = within(y, -TraceFile::MaxOffset, TraceFile::MaxOffset, 0);
  FSettings.Scale = within(scale, TraceFile::MinScale, TraceFile::MaxScale, 1);
}

void TTracePicture::SetOpacity(int percent) { FSettings.Opacity = std::clamp(percent, 0, 100); }

void TTracePicture::SetVisible(bool visible) { FSettings.Visible = visible; }

bool TTracePicture::Shows() const { return FSettings.Visible && FSettings.Opacity > 0 && !FImage.isNull(); }

QRectF TTracePicture::MapRect() const {
  return QRectF(FSettings.X, FSettings.Y, FImage.width() * FSettings.Scale, FImage.height() * FSettings.Scale);
}

// For a factor of 0.2 the loop passes 0.2 and 0.4 and stops at 0.8, so a picture 1000 wide is
// drawn from the copy 250 wide. Copies are made on first need, and the result refers into this
// object.
const QImage& TTracePicture::Reduced(double factor) {
  const QImage* level = &FImage;
  // Each half is taken while the picture drawn is at most half as large as it.
  for (size_t k = 0; factor <= 0.5 && level->width() >= 2 && level->height() >= 2; ++k, factor *= 2) {
    if (k == FHalves.size()) {
      QImage half = level->scaled(level->width() / 2, level->height() / 2, Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation);
      if (half.isNull()) break;  // no memory: drawn from the larger one
      FHalves.push_back(std::move(half));
    }
    // The pointer is taken anew here because push_back may have moved the earlier copies.
    level = &FHalves[k];
  }
  return *level;
}

QImage TTracePicture::Ground(QSize size, qreal ratio, const QRectF& target) {
  if (!Shows() || size.isEmpty()) {
    FGround = QImage();
    return FGround;
  }
  const TGroundKey key{size, ratio, target, FSettings.Opacity, FImage.cacheKey()};
  if (!FGround.isNull() && key == FGroundKey) return FGround;
  FGround = QImage();
  try {
    // The image has size times ratio real pixels; with the ratio set on it, the painter works in
    // the units of size and target.
    QImage ground((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    if (ground.isNull()) return FGround;  // no memory: the map on white
    ground.setDevicePixelRatio(ratio);
    ground.fill(Qt::white);
    const QRectF visible = target & QRectF(QPointF(0, 0), QSizeF(size));
    if (!visible.isEmpty() && target.width() > 0 && target.height() > 0) {
      const QImage& source = Reduced(target.width() * ratio / FImage.width());
      // Only the part of the picture that shows is handed over.
      const double sx = source.width() / target.width(), sy = source.height() / target.height();
      // The scale comes from the chosen copy: with a target 200 wide starting at -50 and a source
      // 400 wide, sx is 2 and reading starts at source column 100.
      const QRectF from((visible.left() - target.left()) * sx, (visible.top() - target.top()) * sy,
                        visible.width() * sx, visible.height() * sy);
      QPainter painter(&ground);
      painter.setOpacity(FSettings.Opacity / 100.0);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(visible, source, from);
    }
    FGround = std::move(ground);
    // The key is stored only with a finished background. After a failure FGround is null, so the
    // next call tries again.
    FGroundKey = key;
  } catch (const std::bad_alloc&) {
    FGround = QImage();
  }
  return FGround;
}
