#include "MapView.h"

#include <algorithm>
#include <cmath>

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int32_t ClampToInt(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// Below 100 % a surface pixel shows the block of Den x Den map pixels that
// starts at its own position times Den; above, each surface pixel shows the
// map pixel its centre falls in (nearest-pixel magnification).
int64_t TMapView::MapOfPixel(int64_t a) const {
  const TZoom& z = Zoom();
  if (z.Num == 1) return a * z.Den;
  return FloorDiv((2 * a + 1) * z.Den, 2 * int64_t(z.Num));
}

int64_t TMapView::PixelOfMap(int64_t m) const {
  const TZoom& z = Zoom();
  if (z.Num == 1) return FloorDiv(m, z.Den);
  // The first pixel whose centre lies in map pixel m: ceil(m * Num / Den - 1/2).
  return -FloorDiv(-(2 * m * z.Num - z.Den), 2 * int64_t(z.Den));
}

TPoint TMapView::ToMap(int x, int y) const {
  return TPoint(ClampToInt(MapOfPixel(int64_t(x) + FScroll.x())), ClampToInt(MapOfPixel(int64_t(y) + FScroll.y())));
}

QPoint TMapView::ToSurface(TPoint p) const {
  return QPoint(ClampToInt(PixelOfMap(p.X) - FScroll.x()), ClampToInt(PixelOfMap(p.Y) - FScroll.y()));
}

QRect TMapView::VisibleMap(QSize size) const {
  const int64_t left = MapOfPixel(FScroll.x()), top = MapOfPixel(FScroll.y());
  const int64_t right = MapOfPixel(int64_t(FScroll.x()) + std::max(size.width(), 1) - 1);
  const int64_t bottom = MapOfPixel(int64_t(FScroll.y()) + std::max(size.height(), 1) - 1);
  // Below 100 % the last pixel shows a whole block.
  const int64_t block = Zoom().Num == 1 ? Zoom().Den - 1 : 0;
  return QRect(QPoint(ClampToInt(left), ClampToInt(top)), QPoint(ClampToInt(right + block), ClampToInt(bottom + block)));
}

void TMapView::SetScroll(QPoint scroll) {
  const int64_t most = std::min<int64_t>(PixelOfMap(MaxExtent), INT32_MAX / 2);
  FScroll = QPoint(int(std::clamp<int64_t>(scroll.x(), 0, most)), int(std::clamp<int64_t>(scroll.y(), 0, most)));
}

void TMapView::SetLevel(int level, int x, int y) {
  level = std::clamp(level, 0, LevelCount - 1);
  if (level == FLevel) return;
  const TZoom from = Zoom(), to = Levels[level];
  // The map point under the pointer's centre, kept under it.
  auto keep = [&](int at, int scroll) {
    const double q = (double(at) + scroll + 0.5) * from.Den / from.Num;
    return std::llround(q * to.Num / to.Den - at - 0.5);
  };
  const int64_t sx = keep(x, FScroll.x()), sy = keep(y, FScroll.y());
  FLevel = level;
  SetScroll(QPoint(int(std::clamp<int64_t>(sx, 0, INT32_MAX / 2)), int(std::clamp<int64_t>(sy, 0, INT32_MAX / 2))));
}
