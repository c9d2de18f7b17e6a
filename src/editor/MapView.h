#pragma once
// TMapView: which part of the map the window shows, and how large. The zoom
// is a fraction Num / Den of map pixels to surface pixels (one of Levels);
// the scroll position is in surface pixels of the zoomed map, never below
// zero, so the map's origin is the furthest the view goes up and left.
// Surface pixel (x, y) shows map pixel ((x + ScrollX) / zoom, ...). The
// document is untouched by any of this: it stays in map pixels.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>

#include "platform/Types.h"

struct TZoom {
  int Num = 1;
  int Den = 1;
  int Percent() const { return (200 * Num / Den + 1) / 2; }
  bool operator==(const TZoom& o) const { return Num == o.Num && Den == o.Den; }
  bool operator!=(const TZoom& o) const { return !(*this == o); }
};

class TMapView {
 public:
  // The zooms the view takes, from 25 % to 800 %; below 100 % only whole
  // fractions, so that each surface pixel shows a whole block of map pixels.
  static constexpr TZoom Levels[] = {{1, 4}, {1, 3}, {1, 2}, {1, 1}, {3, 2}, {2, 1},
                                     {3, 1}, {4, 1}, {6, 1}, {8, 1}};
  static constexpr int LevelCount = int(sizeof(Levels) / sizeof(Levels[0]));
  static constexpr int HundredLevel = 3;
  // Bound: the view scrolls over at most this many map pixels right and down
  // (far elements of a hostile file are not scrolled to).
  static constexpr int64_t MaxExtent = int64_t(1) << 24;

  const TZoom& Zoom() const { return Levels[FLevel]; }
  int Level() const { return FLevel; }
  int Percent() const { return Zoom().Percent(); }
  QPoint Scroll() const { return FScroll; }
  // 100 % with the map's origin at the surface's top-left.
  bool IsIdentity() const { return FLevel == HundredLevel && FScroll.isNull(); }

  // The map pixel that surface pixel (x, y) shows.
  TPoint ToMap(int x, int y) const;
  // The surface pixel where map pixel p begins.
  QPoint ToSurface(TPoint p) const;
  // The map pixels that a surface of size shows, whole or in part.
  QRect VisibleMap(QSize size) const;
  // Along one axis, on the zoomed map (surface pixels plus the scroll): the
  // map pixel that pixel a shows, and the first pixel that shows map pixel m.
  int64_t MapOfPixel(int64_t a) const;
  int64_t PixelOfMap(int64_t m) const;

  // Sets the scroll position (clamped to 0 .. MaxExtent at the zoom).
  void SetScroll(QPoint scroll);
  // Changes the zoom to level, keeping the map point under surface pixel
  // (x, y) where it is as nearly as the scroll's bounds allow.
  void SetLevel(int level, int x, int y);

 private:
  int FLevel = HundredLevel;
  QPoint FScroll;
};
