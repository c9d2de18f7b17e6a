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
// same arithmetic, so that the pixels are the same. Each row keeps its first
// few crossings as a short list, sorted when the row is filled; a row that
// takes more goes over to a row of winding deltas, counted instead of
// sorted, which keeps very long lines linear in their length.

#include <QLineF>
#include <QPoint>
#include <QPointF>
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
  // covers more of a huge image than MaxCells; the caller then draws it with
  // QPainter.
  bool Polyline(QImage& image, const QPoint* points, int count, int width, QRgb color);
  // The pixels of QPainter's drawPolygon(points, count, Qt::OddEvenFill):
  // the polygon closed back to its first point, filled by the odd-even rule
  // in `fill` unless that is 0, then outlined with a pen `width` pixels wide
  // (as Polyline's, the outline closed with a join where it starts) in
  // `color` unless width is 0. The same conditions as Polyline's; false
  // when the caller must draw it with QPainter, having drawn nothing.
  bool Polygon(QImage& image, const QPoint* points, int count, QRgb fill, int width, QRgb color);

  // Coordinates of points the stroker takes, in pixels from the image's
  // edges: bound keeping every 16.16 edge position inside 32 bits.
  static constexpr int MaxReach = 8192;
  // Winding cells one line may take (64 MiB): bound on the stroker's memory;
  // a line whose box needs more is left to QPainter.
  static constexpr int64_t MaxCells = int64_t(1) << 24;
  // Crossings a row lists (64 bytes) before it goes over to winding cells.
  static constexpr int ListCap = 16;

 private:
  // The outline, as the painter's stroker makes it: each side of the line
  // offset by half the width, round joins and ends as cubic arcs.
  // closed: the side ends with a join back to startTangent, the side's first line.
  void StrokeSide(const QPoint* points, int count, bool forward, bool capFirst, bool closed,
                  QLineF& startTangent);
  // Sets the rows and columns of the image the points' box reaches, with
  // `reach` pixels around it, and readies the cells.
  enum class TBegun { Nothing, TooLarge, Ready };  // nothing shows; more than MaxCells; go on
  TBegun Begin(const QImage& image, int minX, int minY, int maxX, int maxY, int reach);
  // Whether every point lies within MaxReach of the image, with its box.
  static bool InReach(const QImage& image, const QPoint* points, int count, int& minX, int& minY, int& maxX,
                      int& maxY);
  void Outline(const QPoint* points, int count, int width, bool closed);
  void Join(double focalX, double focalY, const QLineF& next, bool cap);
  void EmitMoveTo(double x, double y);
  void EmitLineTo(double x, double y);
  void EmitCubicTo(double c1x, double c1y, double c2x, double c2y, double ex, double ey);
  // The outline's points, flattened and closed contour by contour as the
  // raster engine does, in 26.6, each edge counted into the cells.
  void Push(const QPointF& p);
  void CloseContour();
  void AddEdge(int ax, int ay, int bx, int by);
  void ClipEdge(int64_t& xFP, int& top, int& bottom, int64_t slopeFP, int64_t edgeFP, int winding, bool& done);
  void Count(int64_t x, int64_t delta, int top, int bottom, int winding);
  // Moves a full row's list into its cells, which it takes from then on.
  void ToCells(size_t row);
  // Paints the pixels whose winding is not zero, or odd by the odd-even rule.
  void Fill(QImage& image, QRgb color, bool oddEven = false);

  double FOffset = 0;                // half the pen's width
  double FBack1X = 0, FBack1Y = 0;   // the last point emitted
  double FBack2X = 0, FBack2Y = 0;   // the one before it
  bool FContourOpen = false;
  QPointF FStart, FLast;             // of the contour being built
  int FStartX = 0, FStartY = 0;      // FStart in 26.6
  int FLastX = 0, FLastY = 0;        // FLast in 26.6
  // Each row's crossings while it has at most ListCap: cell * 2, plus 1
  // for an edge going down; FCounts[row] of them, ListCap + 1 once the row
  // has gone over to the cells. The counts are zero between lines.
  std::vector<int32_t> FLists;
  std::vector<uint8_t> FCounts;
  static_assert(ListCap >= 8 && ListCap < 255, "a list takes eight crossings; its count fits a byte");
  std::vector<int32_t> FCells;       // winding deltas, one row of the box after another; zero between lines
  struct TRowSpan {
    int From, To;  // cells of the row the edges reached, for the rows in the cells
  };
  std::vector<TRowSpan> FUsed;
  size_t FCellsNeeded = 0;           // cells the box takes, made when a row first needs them
  int FStride = 0;
  int FTop = 0, FBottom = -1, FLeft = 0, FRight = 0;  // rows and columns filled
  int64_t FLeftFP = 0, FRightFP = 0;
  std::vector<QPoint> FClosed;  // a polygon's points with the first again at the end
};
