#pragma once
// Wide aliased polylines with round ends and joins, written straight into a
// 32-bit image: the pixels QPainter's raster engine paints for the pen
// QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) with
// antialiasing off, reached without going through the painter.
//
// The raster engine strokes such a pen by building the pen's outline
// (straight sides offset by half the width, round joins and ends as cubic
// arcs), flattening the arcs, rounding every point to 1/64 pixel and filling
// the outline by the non-zero rule, sampling each pixel at its centre with
// 16.16 fixed-point edge positions. The same steps are taken here, with the
// same arithmetic, so that the pixels are the same; the fill counts the edges'
// crossings into a row of winding deltas instead of sorting them, which keeps
// very long lines linear in their length.

#include <QPoint>
#include <QRgb>
#include <cstdint>
#include <vector>

class QImage;

class TSpanStroker {
 public:
  // Whether the stroker draws on this image: 32 bits per pixel.
  static bool Handles(const QImage& image);
  // Strokes points[0..count) with a pen `width` pixels wide (2 and more) in
  // the opaque colour `color` (0xAARRGGBB with AA = FF) into `image`, which
  // must be drawn on without transform, clip or blending. False when the
  // line lies too far outside the image for the fixed-point arithmetic or
  // ends where it starts; the caller then draws it with QPainter.
  bool Polyline(QImage& image, const QPoint* points, int count, int width, QRgb color);

  // Coordinates of points the stroker takes, in pixels from the image's
  // edges: bound keeping every 16.16 edge position inside 32 bits.
  static constexpr int MaxReach = 8192;

 private:
  struct TEdge {
    int64_t X;      // 16.16 at the top row
    int64_t Delta;  // per row
    int Top, Bottom;
    int Winding;
  };
  void Flatten(const QPointF* pts, const int* types, int n);
  void AddEdge(int ax, int ay, int bx, int by);
  void ClipEdge(int64_t& xFP, int& top, int& bottom, int64_t slopeFP, int64_t edgeFP, int winding, bool& done);
  void Fill(QImage& image, QRgb color);

  std::vector<QPointF> FPoints;   // flattened outline, closed contours
  std::vector<int> FContourEnds;  // index one past each contour's last point
  std::vector<int> FFixed;        // the outline's points in 26.6, x and y
  std::vector<TEdge> FEdges;
  std::vector<int32_t> FCells;    // winding deltas, one row of the box after another
  int FTop = 0, FBottom = -1, FLeft = 0, FRight = 0;  // rows and columns filled
  int64_t FLeftFP = 0, FRightFP = 0;
};
