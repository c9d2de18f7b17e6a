#include "WindowPlace.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

int64_t Area(const QRect& r) { return r.isEmpty() ? 0 : int64_t(r.width()) * r.height(); }

// pos along one axis, moved so that [pos, pos + size) lies on [from, to) as
// far as it can (a window larger than the screen starts at from).
int Within(int pos, int size, int from, int to) { return std::max(from, std::min(pos, to - size)); }

}  // namespace

QPoint PlaceBeside(const QRect& tool, QSize window, const QRect& screen) {
  constexpr int Gap = 8;  // between the two windows' frames
  const int w = window.width(), h = window.height();
  const int sx0 = screen.left(), sx1 = screen.left() + screen.width();
  const int sy0 = screen.top(), sy1 = screen.top() + screen.height();
  const int alignY = Within(tool.top(), h, sy0, sy1), alignX = Within(tool.left(), w, sx0, sx1);
  const std::vector<QPoint> beside = {
      {tool.left() + tool.width() + Gap, alignY},  // right
      {tool.left() - Gap - w, alignY},             // left
      {alignX, tool.top() + tool.height() + Gap},  // below
      {alignX, tool.top() - Gap - h},              // above
  };
  for (const QPoint& p : beside)
    if (screen.contains(QRect(p, window))) return p;
  // No room beside it: of the places pushed onto the screen and the
  // screen's corners, the one that covers the least of the tool window.
  std::vector<QPoint> places;
  for (const QPoint& p : beside) places.emplace_back(Within(p.x(), w, sx0, sx1), Within(p.y(), h, sy0, sy1));
  places.emplace_back(sx0, sy0);
  places.emplace_back(Within(sx1 - w, w, sx0, sx1), sy0);
  places.emplace_back(sx0, Within(sy1 - h, h, sy0, sy1));
  places.emplace_back(Within(sx1 - w, w, sx0, sx1), Within(sy1 - h, h, sy0, sy1));
  QPoint best = places.front();
  int64_t least = Area(QRect(best, window) & tool);
  for (const QPoint& p : places) {
    const int64_t covered = Area(QRect(p, window) & tool);
    if (covered < least) {
      least = covered;
      best = p;
    }
  }
  return best;
}
