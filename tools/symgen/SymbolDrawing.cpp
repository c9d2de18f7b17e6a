/*
 * Paints map symbols as vector drawings and renders them to a catalogue sheet or an application
 * icon. A symbol number goes to SymbolCatalog for its name, the name picks an entry of kSymbols,
 * and that entry's function draws in a 100 x 100 design box through TSketch. Draw prepares the
 * painter for this: it clips to the target rectangle, centres and scales the box, and restores the
 * painter afterwards. RenderSheet and RenderIcon both place their symbols through Draw, while
 * MissingDrawings uses the same lookup to report names without an entry. The drawings share the
 * painter's current pen and brush, so the order of calls inside them matters.
 */
#include "SymbolDrawing.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

#include "model/SymbolCatalog.h"
#include "platform/AppPaths.h"

namespace SymbolDrawing {

namespace {

// Colours of the guide pictograms; the topographic symbols are black.
const QColor kInk(0, 0, 0);
const QColor kBlue(0x15, 0x65, 0xC0);
const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kOrange(0xEF, 0x6C, 0x00);
const QColor kYellow(0xF9, 0xA8, 0x25);
const QColor kBrown(0x79, 0x4B, 0x2E);
const QColor kGrey(0x60, 0x60, 0x60);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// Stroke widths in design units (1 unit = 1.68 pixels in a 200-pixel cell).
constexpr double W = 8;  // main strokes
// Widths scale with the symbol: 6 units are about 10 pixels in a 200-pixel cell, but 24 * 0.84 /
// 100 * 6 = 1.2 pixels in a 24-pixel one.
constexpr double T = 6;  // details, the thinnest allowed

// Drawing on the 100 x 100 design box.
class TSketch {
 public:
  // Keeps a reference, so the painter must outlive the sketch and already be scaled to design
  // units.
  explicit TSketch(QPainter& p) : P(p) {}
  // Public so that drawings can reach what the helpers lack: free paths, ovals, rotation and
  // dashed pens.
  QPainter& P;

  // Outline with the given pen; no fill.
  void Ink(const QColor& c, double w) {
    // The pen stays in force until the next Ink or Paint. Strokes straddle their coordinates and
    // round caps add half the width, so an 8-unit line starting at x = 14 reaches back to x = 10.
    P.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Clears the brush of an earlier Paint, which would otherwise fill the closed shapes and paths
    // that follow.
    P.setBrush(Qt::NoBrush);
  }
  // Fill without outline.
  void Paint(const QColor& c) {
    // With no pen, Line, Lines, Arc and Wave leave no stroke after this; call Ink before them.
    P.setPen(Qt::NoPen);
    P.setBrush(c);
  }
  void Line(double x1, double y1, double x2, double y2) { P.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }
  // Leaves the figure open and never fills it, whatever the brush.
  void Lines(std::initializer_list<QPointF> pts) { P.drawPolyline(QPolygonF(QList<QPointF>(pts))); }
  // Joins the last point back to the first, so the start need not be repeated; follows the current
  // pen and brush.
  void Poly(std::initializer_list<QPointF> pts) { P.drawPolygon(QPolygonF(QList<QPointF>(pts))); }
  // After Ink, the stroke lies half inside and half outside r: radius 36 at width 8 covers 32 to
  // 40 units from the centre.
  void Circle(double cx, double cy, double r) { P.drawEllipse(QPointF(cx, cy), r, r); }
  void Box(double x, double y, double w, double h, double radius = 0) {
    if (radius > 0)
      P.drawRoundedRect(QRectF(x, y, w, h), radius, radius);
    else
      P.drawRect(QRectF(x, y, w, h));
  }
  // Arc of the circle (cx, cy, r); angles in degrees, counterclockwise from 3 o'clock.
  void Arc(double cx, double cy, double r, double start, double span) {
    // Qt counts arc angles in sixteenths of a degree, so 25 degrees becomes 400. Positive angles
    // run counterclockwise even though y grows downwards: start 180, span 180 is the lower half.
    P.drawArc(QRectF(cx - r, cy - r, 2 * r, 2 * r), int(start * 16), int(span * 16));
  }
  // Text scaled to fit the box, centred in it.
  void Text(const QString& s, const QRectF& box, const QColor& c, bool bold = true) {
    // Turns the text into an outline at a reference size and fills that, so the box alone sets the
    // final size. The current pen and brush are neither used nor changed.
    QFont font;
    const QString family = AppPaths::JapaneseFontFamily();
    // With no family name, Qt's default font stays in use.
    if (!family.isEmpty()) font.setFamily(family);
    font.setPixelSize(100);
    font.setBold(bold);
    QPainterPath path;
    path.addText(0, 0, font, s);
    // Measures the outline itself rather than the font's line height, so a glyph is centred by its
    // visible shape.
    const QRectF br = path.boundingRect();
    // An empty string or one of blanks has no outline; leaving here avoids a division by zero
    // below.
    if (br.width() <= 0 || br.height() <= 0) return;
    // The smaller ratio keeps the proportions and fits both directions. An 80 x 90 outline in a 40
    // x 28 box gives min(0.5, 0.311), so it becomes about 24.9 x 28.
    const double k = std::min(box.width() / br.width(), box.height() / br.height());
    P.save();
    // Transformations act on points in reverse order of the calls: the outline's centre moves to
    // the origin, is scaled there, then moves to the centre of the box.
    P.translate(box.center());
    P.scale(k, k);
    P.translate(-br.center());
    P.fillPath(path, c);
    P.restore();
  }
  // A wavy vertical stroke (steam, smoke) from (x, y0) up to (x, y1).
  void Wave(double x, double y0, double y1, double amplitude) {
    // Two curves, bulging first to the right and then to the left, stroked with the current pen.
    // Going up makes step negative: from 52 to 14 it is -19, so the halves meet at y = 33. The
    // bulge reaches three quarters of the amplitude, 5.25 units for 7.
    QPainterPath path(QPointF(x, y0));
    const double step = (y1 - y0) / 2;
    path.cubicTo(x + amplitude, y0 + step * 0.33, x + amplitude, y0 + step * 0.66, x, y0 + step);
    path.cubicTo(x - amplitude, y0 + step * 1.33, x - amplitude, y0 + step * 1.66, x, y1);
    P.drawPath(path);
  }
  // A gear: ring and eight teeth around (cx, cy).
  void Gear(double cx, double cy, double r) {
    // Sets its own pens and leaves the 10-unit one behind, so callers choose Ink or Paint again
    // before adding more.
    Ink(kInk, W);
    Circle(cx, cy, r);
    Ink(kInk, 10);
    for (int i = 0; i < 8; ++i) {
      // Teeth sit 45 degrees apart. With r = 24 they run from 28 to 37 units; the round caps carry
      // them inwards over the ring, whose outer edge is at 28, and outwards to 42, still inside
      // the box.
      const double a = i * M_PI / 4;
      Line(cx + (r + 4) * std::cos(a), cy + (r + 4) * std::sin(a), cx + (r + 13) * std::cos(a),
           cy + (r + 13) * std::sin(a));
    }
  }
  // A block arrow pointing up, turned by `degrees` clockwise about the centre.
  void Arrow(double degrees, const QColor& c) {
    // Keeps the rotation, and the brush set below, from leaking into later drawing.
    P.save();
    // Rotation works about the origin, hence the shift there and back. For 90 degrees the tip at
    // (50, 10) lands on (90, 50), pointing right.
    P.translate(50, 50);
    P.rotate(degrees);
    P.translate(-50, -50);
    Paint(c);
    Poly({{50, 10}, {86, 48}, {63, 48}, {63, 90}, {37, 90}, {37, 48}, {14, 48}});
    P.restore();
  }
  // A monument stone on its base.
  void Monument() {
    // Leaves the W pen active; a drawing that adds to the stone sets its own pen next.
    Ink(kInk, T + 1);
    Poly({{39, 82}, {39, 30}, {50, 14}, {61, 30}, {61, 82}});
    Ink(kInk, W);
    Line(24, 86, 76, 86);
  }
};

using TDrawFn = void (*)(TSketch&);

// Ties a catalogue name to its drawing. The functions are lambdas without captures, which is what
// lets them convert to a plain function pointer; all they need arrives through TSketch.
struct TEntry {
  // UTF-8 text that must equal the catalogue's name exactly, including brackets and middle dots,
  // or EntryFor will not find it.
  const char* Name;
  TDrawFn Draw;
};

// The sheet, row by row: first the topographic symbols of a local map, then
// the pictograms of guide maps.
const TEntry kSymbols[] = {
    // --- topographic map symbols ---
    {"市役所",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Circle(50, 50, 36);
       s.Circle(50, 50, 18);
     }},
    {"町村役場",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Circle(50, 50, 36);
       s.Paint(kInk);
       s.Circle(50, 50, 11);
     }},
    {"官公署",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Circle(50, 50, 36);
       s.Box(36, 36, 28, 28);
     }},
    {"裁判所",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Line(14, 20, 86, 20);
       s.Box(22, 28, 56, 26);
       s.Line(50, 54, 50, 88);
     }},
    {"税務署",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Line(50, 10, 50, 90);
       s.Poly({{16, 50}, {34, 32}, {66, 32}, {84, 50}, {66, 68}, {34, 68}});
     }},
    {"郵便局",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Circle(50, 50, 38);
       s.Line(30, 32, 70, 32);
       s.Line(30, 47, 70, 47);
       s.Line(50, 47, 50, 76);
     }},
    {"警察署",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Circle(50, 50, 38);
       s.Line(33, 33, 67, 67);
       s.Line(67, 33, 33, 67);
     }},
    {"交番",
     [](TSketch& s) {
       s.Ink(kInk, 11);
       s.Line(22, 22, 78, 78);
       s.Line(78, 22, 22, 78);
     }},
    {"消防署",
     [](TSketch& s) {
       s.Ink(kInk, W);
       // The lower half of the circle, from y = 14 at its ends to y = 38 at the bottom, where the
       // stem starts.
       s.Arc(50, 14, 24, 180, 180);
       s.Line(50, 38, 50, 90);
     }},
    {"保健所",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Circle(50, 50, 38);
       s.Line(32, 50, 68, 50);
       s.Line(50, 32, 50, 68);
     }},
    {"病院",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Circle(50, 50, 38);
       s.Paint(kInk);
       // Two separate boxes rather than one crossing polygon, so the overlap stays filled. The
       // bars end at 12 and 88, on the centre line of the ring.
       s.Box(42, 12, 16, 76);
       s.Box(12, 42, 76, 16);
     }},
    {"小・中学校", [](TSketch& s) { s.Text(QStringLiteral("文"), QRectF(14, 14, 72, 72), kInk); }},
    {"高等学校",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Circle(50, 50, 40);
       // Half the diagonal of this 44-unit box is 31.1, within the ring's inner edge at 36, so the
       // glyph cannot touch the ring.
       s.Text(QStringLiteral("文"), QRectF(28, 28, 44, 44), kInk);
     }},
    {"大学",
     [](TSketch& s) {
       s.Text(QStringLiteral("文"), QRectF(20, 8, 60, 58), kInk);
       s.Text(QStringLiteral("（大）"), QRectF(18, 70, 64, 22), kInk);
     }},
    {"図書館",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Poly({{50, 28}, {14, 20}, {14, 74}, {50, 82}});
       s.Poly({{50, 28}, {86, 20}, {86, 74}, {50, 82}});
     }},
    {"博物館・美術館",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Poly({{12, 38}, {50, 14}, {88, 38}});
       for (double x : {26.0, 42.0, 58.0, 74.0}) s.Line(x, 46, x, 76);
       s.Ink(kInk, W);
       s.Line(12, 85, 88, 85);
     }},
    {"神社",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Lines({{12, 20}, {50, 26}, {88, 20}});
       s.Line(22, 40, 78, 40);
       s.Line(32, 24, 30, 88);
       s.Line(68, 24, 70, 88);
     }},
    {"寺院",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Line(50, 20, 50, 80);
       s.Line(20, 50, 80, 50);
       // The four hooks turn the same way: top to the left, right upwards, bottom to the right,
       // left downwards. This direction makes the temple sign 卍; reversing them would give its
       // mirror image, so change them together.
       s.Line(50, 20, 22, 20);
       s.Line(80, 50, 80, 22);
       s.Line(50, 80, 78, 80);
       s.Line(20, 50, 20, 78);
     }},
    {"老人ホーム",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Lines({{12, 46}, {50, 14}, {88, 46}});
       s.Lines({{24, 40}, {24, 86}, {76, 86}, {76, 40}});
       s.Ink(kInk, W);
       s.Line(54, 52, 54, 78);
       // The upper half circle runs from (54, 52) to (38, 52), which joins the handle to the top
       // of the stick.
       s.Arc(46, 52, 8, 0, 180);
     }},
    {"工場", [](TSketch& s) { s.Gear(50, 50, 24); }},
    {"発電所・変電所",
     [](TSketch& s) {
       // Gear ends with its wide pen set; Paint then drops it, so the bolt gets no outline.
       s.Gear(50, 50, 24);
       s.Paint(kInk);
       s.Poly({{55, 32}, {38, 54}, {49, 54}, {45, 70}, {62, 46}, {51, 46}});
     }},
    {"灯台",
     [](TSketch& s) {
       s.Paint(kInk);
       s.Circle(50, 50, 13);
       s.Ink(kInk, T + 1);
       for (int i = 0; i < 8; ++i) {
         const double a = i * M_PI / 4;
         // Rays run from 23 to 40 units out. Their caps reach in to 19.5, which leaves a gap
         // around the disc of radius 13.
         s.Line(50 + 23 * std::cos(a), 50 + 23 * std::sin(a), 50 + 40 * std::cos(a), 50 + 40 * std::sin(a));
       }
     }},
    {"温泉",
     [](TSketch& s) {
       s.Ink(kInk, W);
       // Drawn directly because Arc handles circles and this is the lower half of an oval. Its
       // ends lie at y = 61, below the steam that starts at 52.
       s.P.drawArc(QRectF(16, 38, 68, 46), 180 * 16, 180 * 16);
       s.Ink(kInk, T + 1);
       for (double x : {34.0, 50.0, 66.0}) s.Wave(x, 52, 14, 7);
     }},
    {"城跡",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Poly({{18, 82}, {18, 50}, {34, 50}, {34, 22}, {66, 22}, {66, 50}, {82, 50}, {82, 82}});
     }},
    {"史跡・名勝・天然記念物",
     [](TSketch& s) {
       s.Paint(kInk);
       s.Circle(50, 28, 10);
       s.Circle(28, 68, 10);
       s.Circle(72, 68, 10);
     }},
    {"記念碑", [](TSketch& s) { s.Monument(); }},
    {"煙突",
     [](TSketch& s) {
       s.Paint(kInk);
       s.Poly({{40, 88}, {45, 34}, {55, 34}, {60, 88}});
       s.Ink(kInk, T + 1);
       QPainterPath smoke(QPointF(54, 26));
       // Must follow Ink: with a brush set, the area between the curve and its chord would be
       // filled.
       smoke.cubicTo(60, 10, 72, 26, 84, 12);
       s.P.drawPath(smoke);
     }},
    {"電波塔",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Line(50, 38, 50, 88);
       s.Line(50, 50, 34, 88);
       s.Line(50, 50, 66, 88);
       s.Paint(kInk);
       s.Circle(50, 30, 8);
       s.Ink(kInk, T);
       // Start and span are chosen to centre the waves: 130 to 230 degrees lies around 180, the
       // left side, and -50 to 50 around 0, the right side. The outer pair covers 90 degrees about
       // the same directions.
       s.Arc(50, 30, 19, 130, 100);
       s.Arc(50, 30, 19, -50, 100);
       s.Arc(50, 30, 31, 135, 90);
       s.Arc(50, 30, 31, -45, 90);
     }},
    {"風車",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Line(50, 42, 50, 88);
       s.Line(36, 88, 64, 88);
       s.Ink(kInk, 11);
       for (int i = 0; i < 4; ++i) {
         // Starting at 45 degrees puts the blades on the diagonals, clear of the vertical mast.
         const double a = M_PI / 4 + i * M_PI / 2;
         s.Line(50, 40, 50 + 32 * std::cos(a), 40 + 32 * std::sin(a));
       }
     }},
    {"三角点",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Poly({{50, 14}, {88, 80}, {12, 80}});
       s.Paint(kInk);
       s.Circle(50, 58, 8);
     }},
    {"田",
     [](TSketch& s) {
       s.Ink(kInk, 10);
       s.Line(38, 24, 38, 76);
       s.Line(62, 24, 62, 76);
     }},
    {"畑",
     [](TSketch& s) {
       s.Ink(kInk, W);
       QPainterPath v(QPointF(22, 22));
       v.cubicTo(26, 56, 40, 72, 50, 80);
       v.cubicTo(60, 72, 74, 56, 78, 22);
       s.P.drawPath(v);
     }},
    {"果樹園",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Circle(50, 60, 24);
       s.Line(50, 36, 60, 14);
     }},
    {"茶畑",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Circle(50, 30, 13);
       s.Circle(28, 68, 13);
       s.Circle(72, 68, 13);
     }},
    {"広葉樹林",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Circle(50, 40, 26);
       s.Line(50, 66, 50, 90);
     }},
    {"針葉樹林",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Lines({{22, 62}, {50, 12}, {78, 62}});
       s.Line(50, 12, 50, 90);
     }},
    {"竹林",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Line(50, 10, 50, 90);
       s.Ink(kInk, T + 1);
       s.Line(40, 36, 60, 36);
       s.Line(40, 62, 60, 62);
       s.Line(50, 36, 80, 20);
       s.Line(50, 62, 20, 46);
     }},
    {"荒地",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Line(50, 80, 50, 24);
       s.Line(40, 80, 24, 42);
       s.Line(60, 80, 76, 42);
       s.Line(20, 84, 80, 84);
     }},
    {"港湾",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Circle(50, 18, 8);
       s.Ink(kInk, W);
       s.Line(50, 26, 50, 86);
       s.Line(32, 38, 68, 38);
       // Spans 200 to 340 degrees, centred on the bottom. The lowest point is 56 + 30 = 86, where
       // the shank ends.
       s.Arc(50, 56, 30, 200, 140);
     }},
    {"漁港",
     [](TSketch& s) {
       s.Paint(kInk);
       s.P.drawEllipse(QRectF(12, 34, 60, 32));
       s.Poly({{64, 50}, {90, 30}, {90, 70}});
       // White paint, not a hole: the eye stays white on a coloured background too.
       s.Paint(kWhite);
       s.Circle(26, 46, 4);
     }},
    {"空港",
     [](TSketch& s) {
       s.Ink(kInk, 11);
       s.Line(50, 12, 50, 84);
       s.Paint(kInk);
       s.Poly({{50, 36}, {90, 58}, {90, 66}, {50, 54}, {10, 66}, {10, 58}});
       s.Poly({{50, 74}, {68, 88}, {32, 88}});
     }},
    {"墓地",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Line(50, 22, 50, 78);
       s.Line(26, 78, 74, 78);
     }},
    {"水準点",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Box(24, 24, 52, 52);
       s.Paint(kInk);
       s.Circle(50, 50, 8);
     }},
    {"自然災害伝承碑",
     [](TSketch& s) {
       s.Monument();
       s.Ink(kInk, T);
       // The stone is clear inside from 42.5 to 57.5, and this 6-unit line covers 47 to 53,
       // leaving 4.5 units on each side.
       s.Line(50, 36, 50, 76);
     }},
    {"高塔",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Line(28, 88, 45, 14);
       s.Line(72, 88, 55, 14);
       s.Line(45, 14, 55, 14);
       s.Ink(kInk, T);
       s.Line(36, 62, 64, 62);
       s.Line(40, 40, 60, 40);
     }},

    // --- guide map pictograms ---
    {"コンビニ",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Box(18, 40, 64, 46);
       // Painted after the walls so that the canopy covers the upper half of their top stroke.
       s.Paint(kOrange);
       s.Poly({{12, 18}, {88, 18}, {88, 40}, {12, 40}});
       s.Text(QStringLiteral("24"), QRectF(30, 50, 40, 28), kGreen);
     }},
    {"スーパー",
     [](TSketch& s) {
       s.Ink(kGreen, T + 1);
       s.Lines({{8, 16}, {20, 22}, {28, 62}, {78, 62}});
       s.Poly({{20, 22}, {86, 28}, {78, 52}, {25, 52}});
       s.Paint(kGreen);
       s.Circle(34, 78, 8);
       s.Circle(72, 78, 8);
     }},
    {"ガソリンスタンド",
     [](TSketch& s) {
       s.Paint(kRed);
       s.Box(20, 16, 40, 70, 4);
       s.Paint(kWhite);
       s.Box(27, 24, 26, 18);
       s.Ink(kInk, T + 1);
       s.Lines({{60, 30}, {76, 38}, {76, 70}, {68, 76}});
       s.Ink(kInk, W);
       s.Line(14, 88, 66, 88);
     }},
    {"駐車場",
     [](TSketch& s) {
       s.Paint(kBlue);
       s.Box(10, 10, 80, 80, 10);
       s.Text(QStringLiteral("P"), QRectF(26, 20, 48, 60), kWhite);
     }},
    {"バス停",
     [](TSketch& s) {
       // The wheels come first because the body, down to y = 74, has to hide their upper 4 units.
       s.Paint(kInk);
       s.Box(28, 70, 10, 14);
       s.Box(62, 70, 10, 14);
       s.Paint(kBlue);
       s.Box(22, 10, 56, 64, 8);
       s.Paint(kWhite);
       s.Box(29, 18, 42, 24);
       s.Circle(32, 60, 5);
       s.Circle(68, 60, 5);
     }},
    {"タクシー乗り場",
     [](TSketch& s) {
       s.Paint(kInk);
       s.Box(42, 16, 18, 10);
       s.Paint(kYellow);
       s.Poly({{8, 64}, {14, 46}, {30, 44}, {38, 28}, {66, 28}, {76, 44}, {92, 48}, {92, 64}});
       s.Paint(kInk);
       s.Circle(28, 68, 10);
       s.Circle(72, 68, 10);
     }},
    {"駐輪場",
     [](TSketch& s) {
       s.Ink(kBlue, T + 1);
       s.Circle(26, 64, 17);
       s.Circle(74, 64, 17);
       s.Lines({{26, 64}, {42, 40}, {66, 40}, {74, 64}});
       s.Lines({{42, 40}, {52, 64}, {26, 64}});
       s.Line(52, 64, 66, 40);
       s.Line(36, 32, 48, 32);
       s.Lines({{66, 40}, {62, 26}, {72, 26}});
     }},
    {"公衆トイレ",
     [](TSketch& s) {
       s.Paint(kBlue);
       s.Circle(28, 20, 9);
       s.Box(18, 32, 20, 32, 3);
       s.Paint(kRed);
       s.Circle(72, 20, 9);
       s.Poly({{72, 30}, {88, 66}, {56, 66}});
       s.Ink(kBlue, T + 1);
       s.Line(23, 64, 23, 88);
       s.Line(33, 64, 33, 88);
       s.Ink(kRed, T + 1);
       s.Line(66, 66, 66, 88);
       s.Line(78, 66, 78, 88);
       s.Ink(kGrey, T);
       s.Line(50, 12, 50, 90);
     }},
    {"公園",
     [](TSketch& s) {
       // The trunk goes under the crown, which reaches down to y = 66 and hides the trunk's top 10
       // units.
       s.Paint(kBrown);
       s.Box(44, 56, 12, 30);
       s.Paint(kGreen);
       s.Circle(50, 38, 28);
       s.Ink(kGreen, T + 1);
       s.Line(14, 88, 86, 88);
     }},
    {"薬局",
     [](TSketch& s) {
       // The capsule is built lying flat around the origin and tilted by the painter. The painter
       // is saved here so that the tilt ends with this drawing.
       s.P.save();
       s.P.translate(50, 50);
       s.P.rotate(-45);
       QPainterPath capsule;
       capsule.addRoundedRect(QRectF(-38, -15, 76, 30), 15, 15);
       QPainterPath left;
       left.addRect(QRectF(-40, -17, 40, 34));
       // Cuts the capsule at x = 0 to fill one half with its rounded end. The other half is
       // outlined but unfilled, so the background shows through.
       s.P.fillPath(capsule.intersected(left), kRed);
       s.Ink(kInk, T + 1);
       s.P.drawPath(capsule);
       s.Line(0, -15, 0, 15);
       s.P.restore();
     }},
    {"レストラン",
     [](TSketch& s) {
       s.Ink(kInk, T);
       for (double x : {22.0, 32.0, 42.0}) s.Line(x, 12, x, 34);
       QPainterPath base(QPointF(22, 34));
       // The curve gets halfway to its control point, to y = 42. The handle starts at 46 and its
       // 4-unit cap reaches up to 42, so the two join.
       base.quadTo(32, 50, 42, 34);
       s.P.drawPath(base);
       s.Ink(kInk, W);
       s.Line(32, 46, 32, 88);
       s.Paint(kInk);
       s.Poly({{64, 12}, {76, 14}, {76, 52}, {64, 52}});
       s.Ink(kInk, W);
       s.Line(70, 50, 70, 88);
     }},
    {"喫茶店",
     [](TSketch& s) {
       s.Paint(kBrown);
       s.Poly({{20, 40}, {74, 40}, {66, 80}, {28, 80}});
       s.Ink(kBrown, T + 1);
       s.Circle(78, 54, 10);
       s.Ink(kInk, T + 1);
       s.Line(12, 88, 84, 88);
       s.Ink(kGrey, T);
       s.Wave(38, 32, 10, 5);
       s.Wave(56, 32, 10, 5);
     }},
    {"銀行",
     [](TSketch& s) {
       s.Paint(kYellow);
       s.Circle(50, 50, 40);
       s.Text(QStringLiteral("¥"), QRectF(30, 24, 40, 52), kInk);
     }},
    {"ホテル",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Line(14, 26, 14, 82);
       s.Lines({{14, 68}, {86, 68}, {86, 82}});
       s.Paint(kInk);
       s.Circle(29, 50, 9);
       s.Paint(kBlue);
       s.Box(42, 44, 44, 22, 5);
     }},
    {"住宅",
     [](TSketch& s) {
       s.Paint(kRed);
       s.Poly({{8, 48}, {50, 12}, {92, 48}});
       s.Ink(kInk, T + 1);
       s.Box(20, 48, 60, 38);
       s.Paint(kInk);
       s.Box(43, 62, 14, 24);
     }},
    {"アパート・マンション",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Box(22, 10, 56, 78);
       s.Paint(kBlue);
       // Windows are 10 units with a step of 16 across and 17 down. The last column ends at 29 +
       // 32 + 10 = 71, giving the same 7-unit margin as on the left.
       for (int row = 0; row < 4; ++row)
         for (int col = 0; col < 3; ++col) s.Box(29 + col * 16, 17 + row * 17, 10, 10);
     }},
    {"現在地",
     [](TSketch& s) {
       s.Paint(kRed);
       s.Circle(50, 28, 22);
       // At y = 40 the circle is 18.4 units wide on either side of the centre, so a triangle
       // reaching 19 continues it almost without a step.
       s.Poly({{31, 40}, {69, 40}, {50, 70}});
       s.Paint(kWhite);
       s.Circle(50, 28, 8);
       // The caption belongs to the drawing, so it also appears wherever the symbol is used as a
       // marker, as in RenderIcon.
       s.Text(QStringLiteral("現在地"), QRectF(8, 74, 84, 22), kRed);
     }},
    {"目的地",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Line(28, 12, 28, 84);
       s.Line(16, 88, 40, 88);
       s.Paint(kRed);
       s.Poly({{30, 12}, {84, 28}, {30, 46}});
     }},
    {"方位（北）",
     [](TSketch& s) {
       s.Text(QStringLiteral("N"), QRectF(36, 2, 28, 24), kInk);
       s.Paint(kInk);
       // Fills the left half of the needle; the outline that follows goes round both halves and
       // leaves the right one hollow.
       s.Poly({{50, 30}, {50, 76}, {30, 92}});
       s.Ink(kInk, T);
       s.Poly({{50, 30}, {70, 92}, {50, 76}, {30, 92}});
     }},
    {"矢印（上）", [](TSketch& s) { s.Arrow(0, kRed); }},
    {"矢印（右）", [](TSketch& s) { s.Arrow(90, kRed); }},
    {"矢印（下）", [](TSketch& s) { s.Arrow(180, kRed); }},
    {"矢印（左）", [](TSketch& s) { s.Arrow(270, kRed); }},
    {"踏切",
     [](TSketch& s) {
       s.Ink(kInk, W);
       s.Line(50, 40, 50, 90);
       s.Ink(kYellow, 16);
       s.Line(14, 16, 86, 64);
       s.Line(86, 16, 14, 64);
       // Set directly because Ink makes solid pens. Dash lengths count in pen widths, so 0.9 means
       // 14.4 units. Flat caps are needed: round ones would add 8 units at both ends of a dash and
       // close the gaps, hiding the yellow bars below.
       QPen stripes(kInk, 16, Qt::CustomDashLine, Qt::FlatCap);
       stripes.setDashPattern({0.9, 0.9});
       s.P.setPen(stripes);
       s.Line(14, 16, 86, 64);
       s.Line(86, 16, 14, 64);
     }},
    {"歩道橋",
     [](TSketch& s) {
       s.Ink(kBlue, W);
       s.Line(30, 36, 70, 36);
       s.Lines({{8, 76}, {8, 68}, {15, 68}, {15, 60}, {22, 60}, {22, 52}, {30, 52}, {30, 36}});
       // Mirror image of the left stairs, with x replaced by 100 - x; change both lists together.
       s.Lines({{92, 76}, {92, 68}, {85, 68}, {85, 60}, {78, 60}, {78, 52}, {70, 52}, {70, 36}});
       s.Ink(kGrey, T);
       s.Line(8, 88, 92, 88);
     }},
    {"横断歩道",
     [](TSketch& s) {
       s.Paint(kInk);
       // Stripes are 9 wide at a step of 17, so the gaps are 8 and the row runs from 12 to 89.
       for (double x : {12.0, 29.0, 46.0, 63.0, 80.0}) s.Box(x, 26, 9, 48);
       s.Ink(kGrey, T);
       s.Line(6, 18, 94, 18);
       s.Line(6, 82, 94, 82);
     }},
    {"階段",
     [](TSketch& s) {
       s.Paint(kGrey);
       s.Poly({{12, 88},
               {12, 72},
               {31, 72},
               {31, 54},
               {50, 54},
               {50, 36},
               {69, 36},
               {69, 18},
               {88, 18},
               {88, 88}});
     }},
    {"入口",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Box(52, 12, 34, 76);
       s.Ink(kGreen, W);
       s.Line(10, 50, 40, 50);
       s.Paint(kGreen);
       s.Poly({{48, 50}, {32, 36}, {32, 64}});
     }},
    {"案内所",
     [](TSketch& s) {
       s.Paint(kBlue);
       s.Circle(50, 50, 40);
       s.Text(QStringLiteral("i"), QRectF(36, 20, 28, 60), kWhite);
     }},
    {"電話",
     [](TSketch& s) {
       s.Ink(kGreen, 12);
       s.Arc(50, 52, 34, 25, 130);
       s.Paint(kGreen);
       // Puts the earpieces on the ends of the arc at 25 and 155 degrees, about (80.8, 37.6) and
       // (19.2, 37.6). The sine is subtracted because y grows downwards. Centre, radius and angle
       // repeat those of the arc and must change with it.
       s.Circle(50 + 34 * std::cos(25 * M_PI / 180), 52 - 34 * std::sin(25 * M_PI / 180), 10);
       s.Circle(50 - 34 * std::cos(25 * M_PI / 180), 52 - 34 * std::sin(25 * M_PI / 180), 10);
       s.Poly({{28, 60}, {72, 60}, {82, 88}, {18, 88}});
       s.Paint(kWhite);
       s.Circle(50, 74, 8);
     }},
    {"AED",
     [](TSketch& s) {
       s.Text(QStringLiteral("AED"), QRectF(20, 2, 60, 20), kGreen);
       QPainterPath heart(QPointF(50, 42));
       heart.cubicTo(50, 22, 14, 22, 14, 46);
       heart.cubicTo(14, 66, 40, 76, 50, 92);
       heart.cubicTo(60, 76, 86, 66, 86, 46);
       heart.cubicTo(86, 22, 50, 22, 50, 42);
       // Fills with the given colour regardless of pen and brush, so the heart has no outline.
       s.P.fillPath(heart, kRed);
       s.Paint(kWhite);
       s.Poly({{55, 36}, {38, 60}, {49, 60}, {45, 78}, {63, 52}, {52, 52}});
     }},
    {"駅",
     [](TSketch& s) {
       s.Paint(kBlue);
       s.Box(24, 8, 52, 64, 10);
       s.Paint(kWhite);
       s.Box(31, 16, 38, 22);
       s.Circle(35, 58, 5);
       s.Circle(65, 58, 5);
       s.Ink(kInk, T + 1);
       s.Line(34, 76, 22, 92);
       s.Line(66, 76, 78, 92);
     }},
    {"車椅子",
     [](TSketch& s) {
       s.Paint(kBlue);
       s.Box(8, 8, 84, 84, 8);
       s.Paint(kWhite);
       s.Circle(44, 20, 7);
       s.Ink(kWhite, W);
       s.Lines({{42, 32}, {42, 56}, {64, 56}, {72, 78}});
       s.Line(42, 42, 60, 42);
       s.Ink(kWhite, T + 1);
       // Runs from 110 to 350 degrees, leaving the wheel open at the upper right, where the seat
       // and leg are.
       s.Arc(46, 64, 20, 110, 240);
     }},
    {"エレベーター",
     [](TSketch& s) {
       s.Ink(kInk, T + 1);
       s.Box(18, 10, 64, 80);
       s.Paint(kInk);
       s.Poly({{50, 20}, {66, 42}, {34, 42}});
       s.Poly({{50, 80}, {66, 58}, {34, 58}});
     }},
    {"避難場所",
     [](TSketch& s) {
       s.Paint(kGreen);
       s.Box(8, 8, 84, 84, 8);
       s.Paint(kWhite);
       s.Circle(60, 22, 8);
       s.Ink(kWhite, W);
       s.Line(56, 34, 46, 58);
       s.Lines({{54, 40}, {68, 50}});
       s.Lines({{52, 40}, {36, 46}});
       s.Lines({{46, 58}, {60, 70}, {60, 84}});
       s.Lines({{46, 58}, {34, 74}, {20, 74}});
     }},
};

// The drawing of the symbol the catalogue names `number`; nullptr when none.
const TEntry* EntryFor(int number) {
  // The name is the sole link between number and drawing, so the order of kSymbols does not affect
  // the lookup. If two entries had the same name, the first would win.
  const QString name = SymbolCatalog::Name(number);
  if (name.isEmpty()) return nullptr;
  for (const TEntry& e : kSymbols)
    if (name == QString::fromUtf8(e.Name)) return &e;
  return nullptr;
}

}  // namespace

// Checks from the catalogue's side: numbers start at 1 and include Count(). An entry of kSymbols
// that matches no catalogue name is not reported.
QStringList MissingDrawings() {
  QStringList missing;
  for (int n = 1; n <= SymbolCatalog::Count(); ++n)
    if (!EntryFor(n)) missing << SymbolCatalog::Name(n);
  return missing;
}

void Draw(QPainter& painter, int number, const QRectF& rect) {
  const TEntry* entry = EntryFor(number);
  // An unknown number or an empty rectangle draws nothing. The negated comparisons also reject NaN
  // sizes, which `<= 0` would let through.
  if (!entry || !(rect.width() > 0) || !(rect.height() > 0)) return;
  const double side = std::min(rect.width(), rect.height()) * 0.84;  // margin of 8% on each side
  painter.save();
  // Set before the transformation, so rect is still in the caller's coordinates. Intersecting
  // keeps a clip the caller already has, and strokes cannot spill into a neighbouring cell.
  painter.setClipRect(rect, Qt::IntersectClip);
  // Centres the square box before scaling, so the shift is in the caller's units. For a 100 x 60
  // rectangle side is 50.4 and the box starts at (24.8, 4.8).
  painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
  painter.scale(side / 100, side / 100);
  TSketch sketch(painter);
  entry->Draw(sketch);
  // Undoes the clip and scale as well as the pen and brush the drawing left set.
  painter.restore();
}

QImage RenderSheet(int cellSize) {
  cellSize = std::clamp(cellSize, 8, 1000);  // bound: at most a 4000 x 20000 image
  const int columns = SymbolCatalog::SheetColumns;
  QImage sheet(columns * cellSize, SymbolCatalog::SheetRows * cellSize, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so it must be filled before painting.
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < SymbolCatalog::Count(); ++i) {
    // Cells fill row by row; the integer division and remainder are intended. With 4 columns, i =
    // 5 falls in column 1 of row 1 and shows symbol 6. The catalogue must not hold more symbols
    // than columns times rows, or the rest would fall outside the image.
    const QRectF cell((i % columns) * cellSize, (i / columns) * cellSize, cellSize, cellSize);
    // A symbol without a drawing leaves its cell blank; MissingDrawings names it.
    Draw(p, i + 1, cell);
  }
  // Finishes painting before the image is handed over.
  p.end();
  return sheet;
}

// Layers go from bottom to top: tile, river, road, border, marker. If the catalogue returns 0 for
// the marker's name, the icon comes without it.
QImage RenderIcon(int size) {
  size = std::clamp(size, 16, 1024);  // bound: icons are small
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  // Leaves the area outside the rounded tile transparent.
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing, true);
  // From here on coordinates are in the same 100-unit scale as the symbols. Draw scales again
  // inside the marker's 56-unit rectangle, so one of its design units is 0.47 here.
  p.scale(size / 100.0, size / 100.0);
  QPainterPath tile;
  tile.addRoundedRect(QRectF(4, 4, 92, 92), 14, 14);
  p.fillPath(tile, QColor(0xC0, 0xFF, 0xC0));
  // Trims the river and the road, which run to or past the image edge, to the rounded tile.
  p.setClipPath(tile);
  // River: light blue band across the lower left.
  p.setPen(QPen(QColor(80, 170, 220), 7, Qt::SolidLine, Qt::RoundCap));
  QPainterPath river;
  river.moveTo(0, 90);
  river.cubicTo(25, 78, 45, 100, 100, 84);
  p.drawPath(river);
  // Road: black casing with a white core.
  p.setPen(QPen(Qt::black, 16, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(-5, 62), QPointF(105, 76));
  // Must repeat the casing's end points: 11 over 16 leaves a black edge of 2.5 units on either
  // side.
  p.setPen(QPen(Qt::white, 11, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(-5, 62), QPointF(105, 76));
  // The border straddles the tile's edge; with the clip still on, its outer half would be cut
  // away.
  p.setClipping(false);
  p.setPen(QPen(QColor(0x30, 0x80, 0x30), 3));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tile);
  // The "you are here" marker on top.
  if (const int marker = SymbolCatalog::NumberOf(QStringLiteral("現在地")))
    Draw(p, marker, QRectF(30, 2, 56, 56));
  p.end();
  return icon;
}

}  // namespace SymbolDrawing
