#pragma once
// Where the map window opens beside the tool window.

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner for a window of outer size `window` on `screen`
// (available area) next to `tool` (the tool window's outer rectangle): to
// its right, left, below or above, the first where the window fits on the
// screen; otherwise the place on the screen that covers the least of the
// tool window.
QPoint PlaceBeside(const QRect& tool, QSize window, const QRect& screen);
