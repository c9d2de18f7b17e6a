#pragma once
// TCanvas: the pen, brush and font state machine the drawing code was written
// for, painted through a QPainter on any paint device (the map surface, a
// QImage, a PDF or SVG generator). The drawing code sets Pen, Brush and Font
// and calls the operations; the canvas turns that state into QPainter calls.

#include <QList>
#include <QRect>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "Types.h"

class QImage;
class QPainter;
class QPointF;
class QPaintDevice;
class TSpanStroker;

enum class TPenStyle { Solid, Dash, Dot, Clear };
enum class TPenMode { Copy };
enum class TBrushStyle { Solid, Clear };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::Solid;
  TPenMode Mode = TPenMode::Copy;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::Solid;
};

// Bound: the most distinct fonts (name, size, style, spacing) one canvas
// makes; each costs the font system a face at its own size. Text asked in
// further fonts is not written (it is measured in the font last made).
constexpr int MaxCanvasFonts = 1000;

// Bound: the most texts one canvas writes (a window holds about a thousand
// characters of 16 points); further texts are not written.
constexpr uint64_t MaxCanvasTexts = uint64_t(1) << 15;

// Fonts one canvas keeps for switching back and forth between them; the
// oldest goes when another is made.
constexpr int CanvasFontsKept = 32;

// Largest font size the canvas draws, in points (4000 pixels on a 96 dpi
// image): bound on what a document can ask for; bigger sizes come out at this one.
constexpr int MaxFontSize = 3000;

struct TFont {
  QString Name = QStringLiteral("MS UI Gothic");
  int Size = 10;  // points
  TFontStyles Style = 0;
  TColor Color = clBlack;
  int Orientation = 0;  // tenths of a degree, counterclockwise on screen
};

class TCanvas {
 public:
  // Paints on a device for the canvas's lifetime.
  explicit TCanvas(QPaintDevice* device);
  // Paints through a painter owned by the caller (already begun).
  explicit TCanvas(QPainter* painter);
  // Paints on a device showing the part of a larger picture that starts at
  // origin: canvas point p lands on device pixel p - origin. The pixels are
  // those of a painter translated by -origin; the canvas's own ways of
  // writing pixels (SetPixels, wide pens on images) still serve.
  TCanvas(QPaintDevice* device, QPoint origin);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;
  TFont Font;
  // Extra pixels after every character of horizontal text.
  int LetterSpacing = 0;
  // Smooth glyph edges (for pictures, not the map window); set before drawing.
  // Smooth lines come from the painter's Antialiasing hint.
  bool Antialias = false;

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Polyline(const TPoint* points, int count);
  void Polyline(const QList<TPoint>& points) { Polyline(points.constData(), int(points.size())); }
  // Closed last point to first, filled even-odd with the brush, outlined with the pen.
  void Polygon(const TPoint* points, int count);
  void Polygon(const QList<TPoint>& points) { Polygon(points.constData(), int(points.size())); }
  // Inscribed in (left, top, right, bottom), as wide as right - left.
  void Ellipse(int left, int top, int right, int bottom);
  // Fills (left, top, right, bottom) with the brush, no outline.
  void FillRect(int left, int top, int right, int bottom);
  void Rectangle(int left, int top, int right, int bottom);
  // Separate lines ends[0]-ends[1], ends[2]-ends[3], ... with the pen. A
  // wide pen ends them round; with roundEnds false it ends them flat at the
  // end points (a stroke of a polyline is then its segments plus what covers
  // its vertices).
  void Segments(const TPoint* ends, int count, bool roundEnds = true);
  // Fills the rectangles (left, top, width, height) with the pen colour.
  void FillPenRects(const QRect* rects, int count);
  // Whether SetPixels writes the device's pixels itself (an image, drawn on
  // without transform or clip region); on other devices it is slow.
  bool SetsPixels() const;
  // Paints single pixels in the pen colour; those outside the device are left out.
  void SetPixels(const TPoint* pixels, int count);
  // The image's own pixels as SetPixels writes them, for drawing code that
  // puts down many single pixels itself.
  struct TPixelTarget {
    QRgb* Bits = nullptr;
    qsizetype Stride = 0;  // pixels from one row to the next
    int Width = 0, Height = 0;
    int64_t OriginX = 0, OriginY = 0;  // the canvas point on the image's top-left pixel
    QRgb Color = 0;                    // the pen colour, opaque
    // Paints canvas pixel (x, y) unless it lies off the image.
    void Set(int64_t x, int64_t y) const {
      x -= OriginX;
      y -= OriginY;
      if (uint64_t(x) < uint64_t(Width) && uint64_t(y) < uint64_t(Height)) Bits[y * Stride + x] = Color;
    }
  };
  // Where SetPixels writes, in the pen colour of now; false unless SetsPixels().
  bool PixelTarget(TPixelTarget& target) const;
  // The pixels, relative to the first end, of a line from (0, 0) to (dx, dy)
  // drawn with a solid pen of the given width and flat ends; remembered.
  static const std::vector<QPoint>& FlatLinePixels(int dx, int dy, int width);
  // Nearest-pixel stretch; a transparent bitmap leaves its transparent colour unpainted.
  void StretchDraw(const QRect& target, const TBitmap& bitmap);
  // The same with edges given as reals, so that edges past the 32-bit range stay exact.
  void StretchDraw(const QRectF& target, const TBitmap& bitmap);
  // Top-left of the (turned) first character cell at (x, y).
  void TextOut(int x, int y, const QString& text);
  int TextWidth(const QString& text);
  // TextWidth of the one-character text c, remembered per font.
  int CharWidth(QChar c);
  int TextHeight(const QString& text);

  QPainter* Painter() const { return FPainter; }

  // Whether what is drawn lands somewhere other than the device's own pixels
  // one to one: a vector device (PDF, SVG, a printer) or a world transform
  // that scales (a map drawn larger for print). Drawing code draws smooth
  // shapes there in place of its recipes for pixels.
  bool DrawsVectors() const;
  // A polyline through real points with the pen, for smooth shapes.
  void PolylineF(const QPointF* points, int count);

  // The part of the device that can show anything, in canvas coordinates.
  // Drawing code may skip work whose result lies wholly outside it.
  QRectF VisibleRect() const;
  // Narrows VisibleRect to r (canvas coordinates) for a caller that keeps
  // only the pixels inside r: outside it, drawing may be left out or cut
  // anywhere. Nothing is clipped, so the pixels inside r are those of
  // drawing everything.
  void LimitVisible(const QRectF& r) { FVisibleLimit = r; }
  bool VisibleLimited() const { return FVisibleLimit.isValid(); }

  // Texts written and fonts made so far; past MaxCanvasTexts and
  // MaxCanvasFonts the canvas leaves text out.
  uint64_t TextsWritten() const { return FTextsWritten; }
  int FontsMade() const { return FFontsMade; }
  // Pictures of turned text this canvas made (kept for later canvases).
  int TurnedMade() const { return FTurnedMade; }

  // Drawing operations issued so far (lines, polylines, polygons, ellipses,
  // rectangles, stretch draws and texts).
  uint64_t DrawCalls = 0;

 private:
  static bool OutlineBox(int left, int top, int right, int bottom, QRectF& box);
  // Whether a 1-pixel outline within box (corner points, inclusive) is drawn
  // whole on a scratch image rather than straight on the device.
  bool DrawsWhole(int64_t left, int64_t top, int64_t right, int64_t bottom, QRect& box) const;
  bool DrawsWhole(const QPoint* points, int count, QRect& box) const;
  template <class TDraw>
  void DrawWhole(const QRect& box, TDraw draw);
  struct TFontCache;
  void ApplyPen();
  void ApplyBrush();
  TFontCache& ApplyFont();
  // Whether text of the current font is drawn as glyph outlines: styled text
  // on a vector device, which then shows bold, italic, underline and
  // strike-out as the screen does (emboldened and slanted when the font has
  // no such face) whatever the viewer's fonts.
  bool TextAsOutlines() const;
  void TextOutOutlines(int x, int y, const QString& text, const TFontCache& font, int turn);
  bool OpaqueGaps() const;
  // Strokes a wide pen's polyline with the span stroker when the device
  // allows; false when the painter must draw it.
  bool StrokeSpans(const QPoint* points, int count);
  // The same for a polygon filled with the brush and outlined with a wide
  // pen, or with no pen.
  bool PolygonSpans(const QPoint* points, int count);
  // The image into which the canvas itself writes 1-pixel solid lines
  // through the points: an image it sets pixels in, with no origin, where
  // the painter would clip none of the lines; null when the painter must
  // draw them.
  QImage* ThinImage(const QPoint* points, int count) const;
  // Fills a polygon with the brush by the span stroker; false when the
  // painter must fill it, nothing filled.
  bool FillSpans(QImage& image, const QPoint* points, int count);
  // Whether canvas coordinates reach the device's pixels by FOrigin alone.
  bool ReachesPixelsByOrigin() const;

  QPainter* FPainter = nullptr;
  std::unique_ptr<QPainter> FOwned;
  // The fonts made for this canvas (a few kept, FontsKept) and the one in use.
  std::vector<std::unique_ptr<TFontCache>> FFonts;
  TFontCache* FFont = nullptr;
  int FFontsMade = 0;
  // The font asked for is past MaxCanvasFonts: its text is not written.
  bool FFontRefused = false;
  uint64_t FTextsWritten = 0;
  int FTurnedMade = 0;  // pictures of turned text made by this canvas
  std::unique_ptr<TSpanStroker> FStroker;  // made on first use
  QList<QPoint> FBuffer;
  QList<QLine> FLines;
  // The pen and brush last handed to the painter.
  TPen FAppliedPen;
  TBrush FAppliedBrush;
  bool FPenApplied = false;
  bool FBrushApplied = false;
  // The device's size, looked up once (-1 until then).
  mutable int FDeviceWidth = -1;
  mutable int FDeviceHeight = -1;
  TPoint FPenPos;
  QRectF FVisibleLimit;  // none when invalid
  QPoint FOrigin;  // the canvas point drawn on the device's top-left pixel
  std::vector<QPoint> FShifted;  // points moved by FOrigin for the span stroker
};
