#pragma once
// Aliased 1-pixel solid lines written straight into a 32-bit image: the
// pixels QPainter's raster engine paints with the pen
// QPen(colour, 1, Qt::SolidLine, Qt::FlatCap) and antialiasing off, for
// lines between whole pixels that the engine does not clip.
//
// The engine steps such a line along its longer axis in 26.6 fixed point,
// one pixel per row or column with a 16.16 position across it, and leaves
// out the last pixel. Along a path it also joins each line to the one before
// by the pixels it ended on: a pixel painted by the line before is not
// painted again, a gap left at a turn is filled and a line that runs
// straight back begins half a pixel early. A closed path starts as though
// its closing line had just been drawn. The same steps are taken here with
// the same arithmetic, so that the pixels are the same.

#include <QLine>
#include <QPoint>
#include <QRgb>
#include <climits>
#include <cstdint>

class QImage;

class TThinLines {
 public:
  // Bound: the longest image side drawn on, keeping every 26.6 position inside 32 bits.
  static constexpr int MaxSide = 1 << 20;

  // Whether the lines draw on this image: 32 bits per pixel, no side past MaxSide.
  static bool Handles(const QImage& image);
  // Whether every point lies within the image's edges, the right and bottom
  // edges included: the painter clips no line between such points.
  static bool Inside(const QImage& image, const QPoint* points, int count);
  static bool Inside(const QImage& image, const QLine* lines, int count);

  // Draws on `image` (Handles) in the opaque colour `color` (0xAARRGGBB with
  // AA = FF), which must be drawn on without transform, clip or blending.
  TThinLines(QImage& image, QRgb color);

  // The pixels of QPainter::drawLines(lines, count): each line alone, a line
  // of one point its pixel; a line that runs back along the one before it
  // begins half a pixel early. Every end Inside.
  void Lines(const QLine* lines, int count);
  // The pixels of QPainter::drawPolyline(points, count), or with closed
  // those of the outline of drawPolygon(points, count). Every point Inside.
  void Path(const QPoint* points, int count, bool closed);

 private:
  struct TPixel {
    int X, Y;
    bool operator==(const TPixel& o) const { return X == o.X && Y == o.Y; }
  };
  static constexpr int NoPixel = INT_MIN;

  void Put(int x, int y) {
    if (unsigned(x) < unsigned(FWidth) && unsigned(y) < unsigned(FHeight)) FBits[y * FPerLine + x] = FColor;
  }
  // One line of a path from a to b, joined to the one before; with paint
  // false only what the joins of the next line look at is recorded.
  void Step(QPoint a, QPoint b, bool paint);
  // The same in 26.6 along the line's longer axis (rows when Vertical): m
  // along it, n across it.
  template <bool Vertical>
  void Along(int m1, int n1, int m2, int n2, bool paint);

  QRgb* FBits;
  int64_t FPerLine;  // pixels from one row to the next
  int FWidth, FHeight;
  QRgb FColor;
  // The last pixel of the line before (NoPixel when there is none to join
  // to), the direction it was stepped in and whether it was close to an axis.
  TPixel FLast{NoPixel, NoPixel};
  int FLastDir = 0;
  bool FLastNearAxis = false;
};
