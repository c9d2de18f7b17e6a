// The canvas on an offscreen image: pens, dashes, polygons, ellipses,
// stretch drawing and text placement.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "TestPixels.h"
#include "platform/Canvas.h"
#include "platform/QtColor.h"

namespace {

constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;

QImage WhiteImage() { return ::WhiteImage(200, 120); }

// Columns x0..x1 of row y as a string: '#' for c, '.' for white, '?' otherwise.
std::string Row(const QImage& img, int y, int x0, int x1, TColor c = clBlack) {
  std::string s;
  for (int x = x0; x <= x1; ++x) {
    const TColor p = PixelAt(img, x, y);
    s += p == c ? '#' : (p == clWhite ? '.' : '?');
  }
  return s;
}

std::string Describe(const std::vector<QPoint>& pts) {
  std::string s;
  for (const QPoint& q : pts) s += " " + std::to_string(q.x()) + "," + std::to_string(q.y());
  return s;
}

std::vector<TPoint> ToTPoints(const std::vector<QPoint>& pts) {
  std::vector<TPoint> t;
  for (const QPoint& p : pts) t.push_back(TPoint(p.x(), p.y()));
  return t;
}

// The pen the canvas gives QPainter for a 1-pixel solid line.
QPen ThinPen(TColor c) { return QPen(ToQColor(c), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin); }

}  // namespace

TEST(CanvasTest, WidePenIsSolidWithRoundEnds) {
  QImage img = WhiteImage();
  {
    TCanvas c(&img);
    c.Pen.Width = 6;
    c.Pen.Style = TPenStyle::Dash;  // ignored for a wide pen
    c.MoveTo(20, 50);
    c.LineTo(120, 50);
  }
  // Solid all the way, 6 pixels across.
  EXPECT_EQ(Row(img, 50, 20, 120), std::string(101, '#'));
  int across = 0;
  for (int y = 40; y < 60; ++y) across += PixelAt(img, 70, y) == clBlack;
  EXPECT_EQ(across, 6);
  // Round end: past the end point on the axis, but not at the corner of a square cap.
  EXPECT_EQ(PixelAt(img, 122, 50), clBlack);
  EXPECT_EQ(PixelAt(img, 122, 47), clWhite);
}

TEST(CanvasTest, OnePixelLineLeavesOutItsLastPixel) {
  QImage img = WhiteImage();
  {
    TCanvas c(&img);
    c.MoveTo(10, 10);
    c.LineTo(20, 10);
  }
  EXPECT_EQ(Row(img, 10, 9, 21), ".##########..");
}

TEST(CanvasTest, DashesAndDotsAndTheirGaps) {
  struct Case {
    TPenStyle style;
    TBrushStyle brush;
    const char* expected;  // columns 10..57
  } cases[] = {
      {TPenStyle::Dash, TBrushStyle::Clear, "##################......##################......"},
      {TPenStyle::Dot, TBrushStyle::Clear, "###...###...###...###...###...###...###...###..."},
      {TPenStyle::Dash, TBrushStyle::Solid, "##################??????##################??????"},
  };
  for (const Case& k : cases) {
    QImage img = WhiteImage();
    {
      TCanvas c(&img);
      c.Pen.Style = k.style;
      c.Brush.Style = k.brush;
      c.Brush.Color = Red;
      c.Polyline({TPoint(10, 30), TPoint(100, 30)});
    }
    EXPECT_EQ(Row(img, 30, 10, 57), k.expected) << int(k.style) << " brush " << int(k.brush);
    if (k.brush == TBrushStyle::Solid) {
      EXPECT_EQ(PixelAt(img, 30, 30), Red);
    }
  }
}

TEST(CanvasTest, DashesRunOnAcrossVertices) {
  QImage img = WhiteImage();
  {
    TCanvas c(&img);
    c.Pen.Style = TPenStyle::Dash;
    c.Brush.Style = TBrushStyle::Clear;
    c.Polyline({TPoint(10, 30), TPoint(20, 30), TPoint(20, 80)});
  }
  // 10 pixels of the first dash on the first segment, 8 on the second, then a gap.
  EXPECT_EQ(PixelAt(img, 20, 37), clBlack);
  EXPECT_EQ(PixelAt(img, 20, 39), clWhite);
}

TEST(CanvasTest, PolygonEvenOddWithAndWithoutOutline) {
  // An outer square and an inner one in the same path: the inner one is a hole.
  const QList<TPoint> pts = {{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10},
                             {30, 30}, {70, 30}, {70, 70}, {30, 70}, {30, 30}};
  for (bool outline : {false, true}) {
    QImage img = WhiteImage();
    {
      TCanvas c(&img);
      c.Pen.Style = outline ? TPenStyle::Solid : TPenStyle::Clear;
      c.Brush.Color = Red;
      c.Polygon(pts);
    }
    EXPECT_EQ(PixelAt(img, 20, 50), Red);
    EXPECT_EQ(PixelAt(img, 50, 50), clWhite) << "hole";
    EXPECT_EQ(PixelAt(img, 90, 50), outline ? clBlack : clWhite);
  }
}

TEST(CanvasTest, PolygonIsClosedLastToFirst) {
  QImage img = WhiteImage();
  {
    TCanvas c(&img);
    c.Brush.Style = TBrushStyle::Clear;
    c.Polygon({TPoint(10, 10), TPoint(60, 10), TPoint(60, 60)});
  }
  EXPECT_EQ(PixelAt(img, 35, 35), clBlack);  // on the closing edge
}

TEST(CanvasTest, EllipseAndRectangleKeepInsideTheirRectangle) {
  QImage img = WhiteImage();
  {
    TCanvas c(&img);
    c.Brush.Style = TBrushStyle::Clear;
    c.Ellipse(10, 10, 30, 30);
    c.Rectangle(50, 10, 70, 20);
  }
  EXPECT_EQ(InkBox(img.copy(0, 0, 40, 40)), QRect(10, 10, 20, 20));
  EXPECT_EQ(InkBox(img.copy(40, 0, 60, 40)), QRect(10, 10, 20, 10));
}

TEST(CanvasTest, StretchDrawNearestPixelAndTransparency) {
  QImage src(2, 1, QImage::Format_RGB32);
  src.setPixel(0, 0, qRgb(255, 0, 0));
  src.setPixel(1, 0, qRgb(255, 255, 255));
  for (bool transparent : {false, true}) {
    TBitmap bmp(src);
    bmp.SetTransparent(transparent);
    bmp.SetTransparentColor(clWhite);
    QImage img = WhiteImage();
    img.fill(Qt::black);
    {
      TCanvas c(&img);
      c.StretchDraw(QRect(10, 10, 10, 4), bmp);
    }
    EXPECT_EQ(Row(img, 12, 10, 19, Red), transparent ? "#####?????" : "#####.....");
    EXPECT_EQ(PixelAt(img, 17, 12), transparent ? clBlack : clWhite);
    EXPECT_EQ(PixelAt(img, 20, 12), clBlack);
  }
}

TEST(CanvasTest, TextOutPlacesTheCellTopLeft) {
  const QString s = QStringLiteral("地図");
  QImage img = WhiteImage(300, 200);
  int w = 0, h = 0;
  {
    TCanvas c(&img);
    c.Font.Size = 16;
    c.Brush.Style = TBrushStyle::Clear;
    w = c.TextWidth(s);
    h = c.TextHeight(s);
    c.TextOut(50, 40, s);
  }
  EXPECT_GE(h, 18);
  EXPECT_LE(h, 32);
  const QRect ink = InkBox(img);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_TRUE(QRect(50, 40, w, h).contains(ink))
      << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
  EXPECT_GT(ink.width(), w / 2);
}

TEST(CanvasTest, TurnedTextTurnsAboutTheCellCorner) {
  const QString s = QStringLiteral("地図地図");
  QImage img = WhiteImage(300, 300);
  int w = 0, h = 0;
  {
    TCanvas c(&img);
    c.Brush.Style = TBrushStyle::Clear;
    c.Font.Orientation = 900;  // a quarter turn counterclockwise: the text runs upwards
    w = c.TextWidth(s);
    h = c.TextHeight(s);
    c.TextOut(100, 200, s);
  }
  const QRect ink = InkBox(img);
  EXPECT_TRUE(QRect(100, 200 - w, h, w).contains(ink));
  EXPECT_GT(ink.height(), ink.width());
}

namespace {

// Blue text turned by `turn` at `at` on a 120 x 120 image, written by the
// canvas (from its picture of the text) and drawn by a painter turned there
// in the canvas's font.
std::pair<QImage, QImage> TurnedByCanvasAndPainter(const QString& text, int size, int turn, QPoint at) {
  QImage byCanvas = ::WhiteImage(120, 120);
  int ascent = 0;
  QFont font;
  {
    TCanvas c(&byCanvas);
    c.Brush.Style = TBrushStyle::Clear;
    c.Font.Size = size;
    c.Font.Color = Blue;
    c.Font.Orientation = turn;
    c.TextOut(at.x(), at.y(), text);
    font = c.Painter()->font();
    ascent = QFontMetrics(font, &byCanvas).ascent();
  }
  QImage byPainter = ::WhiteImage(120, 120);
  {
    QPainter p(&byPainter);
    p.setFont(font);
    p.setPen(QColor(0, 0, 255));
    p.translate(at);
    p.rotate(-turn / 10.0);
    p.drawText(QPointF(0, ascent), text);
  }
  return {byCanvas, byPainter};
}

}  // namespace

// Turned characters come from pictures made once per character, font and
// turn; put down they must give the pixels of drawing the text turned there,
// whatever the turn, the glyph's reach past its cell and the size.
TEST(CanvasTest, TurnedTextPicturesGiveThePaintersPixels) {
  const QString texts[] = {QStringLiteral("地"), QStringLiteral("j"), QStringLiteral("W"), QStringLiteral("_"),
                           QStringLiteral("図の")};
  int compared = 0;
  for (int size : {9, 12, 20})
    for (int turn = 1; turn < 3600; turn += 37)
      for (const QString& text : texts) {
        const auto [byCanvas, byPainter] = TurnedByCanvasAndPainter(text, size, turn, QPoint(60, 60));
        ASSERT_EQ(byCanvas, byPainter) << "size " << size << ", turn " << turn << ", text " << text.toStdString();
        ++compared;
      }
  EXPECT_EQ(compared, 3 * 98 * 5);
}

// A picture put down across the image's edges keeps only the pixels that
// land on the image, as the painter's drawing there does.
TEST(CanvasTest, TurnedTextPicturesAcrossTheEdges) {
  const QPoint places[] = {{-6, 30}, {112, 40}, {50, -8}, {45, 113}, {-7, -7}, {115, 116}, {-3, 118}};
  for (int turn : {150, 900, 2000, 3333})
    for (const QPoint& at : places) {
      const auto [byCanvas, byPainter] = TurnedByCanvasAndPainter(QStringLiteral("地図"), 14, turn, at);
      ASSERT_EQ(byCanvas, byPainter) << "turn " << turn << " at " << at.x() << ", " << at.y();
    }
}

TEST(CanvasTest, SolidBrushPaintsTheTextCell) {
  for (bool solid : {false, true}) {
    QImage img = WhiteImage();
    {
      TCanvas c(&img);
      c.Brush.Style = solid ? TBrushStyle::Solid : TBrushStyle::Clear;
      c.Brush.Color = Red;
      c.TextOut(10, 10, QStringLiteral("i"));
    }
    EXPECT_EQ(PixelAt(img, 10, 10), solid ? Red : clWhite);
  }
}

TEST(CanvasTest, LetterSpacingAddsPixelsAfterEveryCharacter) {
  QImage img = WhiteImage();
  TCanvas c(&img);
  const QString s = QStringLiteral("あいう");
  const int plain = c.TextWidth(s);
  c.LetterSpacing = 5;
  EXPECT_EQ(c.TextWidth(s), plain + 15);
}

TEST(CanvasTest, FontStyleAndColour) {
  QImage img = WhiteImage();
  {
    TCanvas c(&img);
    c.Brush.Style = TBrushStyle::Clear;
    c.Font.Color = Blue;
    c.Font.Style = fsUnderline;
    c.TextOut(10, 10, QStringLiteral("ああ"));
  }
  const QRect ink = InkBox(img);
  ASSERT_FALSE(ink.isEmpty());
  int blue = 0;
  for (int y = ink.top(); y <= ink.bottom(); ++y)
    for (int x = ink.left(); x <= ink.right(); ++x) blue += PixelAt(img, x, y) == Blue;
  EXPECT_GT(blue, 20);
  // The underline runs the whole width of the text in one row.
  int longest = 0;
  for (int y = ink.top(); y <= ink.bottom(); ++y) {
    int run = 0;
    for (int x = ink.left(); x <= ink.right(); ++x) {
      run = PixelAt(img, x, y) == Blue ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  EXPECT_GE(longest, ink.width() - 2);
}

TEST(CanvasTest, HugeFontSizeIsBounded) {
  QImage img = WhiteImage();
  TCanvas c(&img);
  c.Font.Size = MaxFontSize;
  const int bounded = c.TextHeight(QStringLiteral("あ"));
  c.Font.Size = INT32_MAX;
  EXPECT_EQ(c.TextHeight(QStringLiteral("あ")), bounded);
  c.TextOut(-100, -100, QStringLiteral("あ"));  // paints part of one huge glyph and returns
}

TEST(CanvasTest, VisibleRectFollowsTheTransform) {
  QImage img = WhiteImage(200, 100);
  QPainter p(&img);
  p.scale(2, 2);
  TCanvas c(&p);
  EXPECT_EQ(c.VisibleRect(), QRectF(0, 0, 100, 50));
}

// One-pixel outlines that reach past the canvas show the same pixels as the
// same outlines drawn wholly inside a larger canvas.
TEST(CanvasTest, OnePixelOutlinesDoNotDependOnWhereTheCanvasEnds) {
  struct Case {
    const char* name;
    std::function<void(TCanvas&, int)> draw;  // draws shifted by d in x and y
  } cases[] = {
      {"sloped line left to right",
       [](TCanvas& c, int d) {
         c.MoveTo(-37 + d, 5 + d);
         c.LineTo(95 + d, 31 + d);
       }},
      {"steep line top to bottom",
       [](TCanvas& c, int d) {
         c.MoveTo(-3 + d, -50 + d);
         c.LineTo(7 + d, 90 + d);
       }},
      {"polyline out and back",
       [](TCanvas& c, int d) {
         const TPoint p[] = {
             {-20 + d, 30 + d}, {25 + d, -11 + d}, {70 + d, 38 + d}, {30 + d, 55 + d}, {3 + d, 17 + d}};
         c.Polyline(p, 5);
       }},
      {"dashed polyline",
       [](TCanvas& c, int d) {
         c.Pen.Style = TPenStyle::Dash;
         const TPoint p[] = {{-41 + d, 2 + d}, {50 + d, 35 + d}, {77 + d, -9 + d}};
         c.Polyline(p, 3);
       }},
      {"rectangle past the left edge",
       [](TCanvas& c, int d) { c.Rectangle(-10 + d, 8 + d, 30 + d, 25 + d); }},
      {"rectangle past the bottom right",
       [](TCanvas& c, int d) { c.Rectangle(40 + d, 20 + d, 75 + d, 52 + d); }},
      {"filled polygon with outline",
       [](TCanvas& c, int d) {
         c.Brush.Style = TBrushStyle::Solid;
         c.Brush.Color = Red;
         const TPoint p[] = {{-13 + d, 4 + d}, {33 + d, -7 + d}, {41 + d, 29 + d}, {-2 + d, 47 + d}};
         c.Polygon(p, 4);
       }},
      {"ellipse", [](TCanvas& c, int d) { c.Ellipse(-25 + d, -9 + d, 37 + d, 23 + d); }},
      {"sloped lines across the canvas",
       [](TCanvas& c, int d) {
         uint32_t seed = 99;
         auto next = [&](int n) {
           seed = seed * 1103515245u + 12345u;
           return int((seed >> 8) % uint32_t(n));
         };
         for (int i = 0; i < 40; ++i) {
           c.MoveTo(-1 - next(100) + d, next(40) + d);
           c.LineTo(60 + next(100) + d, next(40) + d);
           c.MoveTo(next(60) + d, -1 - next(100) + d);
           c.LineTo(next(60) + d, 40 + next(100) + d);
         }
       }},
  };
  const int shift = 120;
  for (const Case& k : cases) {
    QImage small = WhiteImage(60, 40), large = WhiteImage(300, 300);
    {
      TCanvas c(&small);
      c.Brush.Style = TBrushStyle::Clear;
      k.draw(c, 0);
    }
    {
      TCanvas c(&large);
      c.Brush.Style = TBrushStyle::Clear;
      k.draw(c, shift);
    }
    int differ = 0, ink = 0;
    for (int y = 0; y < small.height(); ++y)
      for (int x = 0; x < small.width(); ++x) {
        differ += small.pixel(x, y) != large.pixel(x + shift, y + shift);
        ink += PixelAt(small, x, y) != clWhite;
      }
    EXPECT_EQ(differ, 0) << k.name;
    EXPECT_GT(ink, 0) << k.name;
  }
}

// What the river's drawing rests on: a round 2-pixel polyline through whole
// pixels whose steps are at most 7 pixels in x and y is its segments with
// flat ends plus the 2 x 2 pixels around every vertex. Every pair of such
// steps, in every direction, meeting at a vertex (steps of 0 included).
TEST(CanvasTest, TwoPixelPolylineIsFlatSegmentsPlusVertexBlocks) {
  const int cell = 32, side = 15;
  for (int ax = -7; ax <= 7; ++ax)
    for (int ay = -7; ay <= 7; ++ay) {
      QImage round = WhiteImage(cell * side, cell * side), split = round;
      TCanvas r(&round), s(&split);
      r.Pen.Width = s.Pen.Width = 2;
      r.Pen.Color = s.Pen.Color = Blue;
      std::vector<TPoint> ends;
      std::vector<QRect> blocks;
      for (int bx = -7; bx <= 7; ++bx)
        for (int by = -7; by <= 7; ++by) {
          const TPoint v((bx + 7) * cell + 16, (by + 7) * cell + 16);
          const TPoint p[3] = {{v.X - ax, v.Y - ay}, v, {v.X + bx, v.Y + by}};
          r.Polyline(p, 3);
          // A polyline all on one pixel draws nothing.
          if (p[0] != p[1] || p[1] != p[2])
            for (int i = 0; i < 3; ++i) blocks.push_back(QRect(p[i].X - 1, p[i].Y - 1, 2, 2));
          for (int i = 0; i < 2; ++i)
            if (p[i] != p[i + 1]) ends.insert(ends.end(), {p[i], p[i + 1]});
        }
      s.Segments(ends.data(), int(ends.size()), false);
      s.FillPenRects(blocks.data(), int(blocks.size()));
      ASSERT_EQ(round, split) << "first step " << ax << "," << ay;
      // The same from the pixels of each line, drawn once at the origin, put
      // down at either end.
      QImage put = WhiteImage(cell * side, cell * side);
      TCanvas c(&put);
      c.Pen.Color = Blue;
      ASSERT_TRUE(c.SetsPixels());
      std::vector<TPoint> pixels;
      for (size_t i = 0; i + 1 < ends.size(); i += 2) {
        const bool fromEnd = (ends[i].X + ends[i].Y) % 2 == 0;
        const TPoint a = fromEnd ? ends[i + 1] : ends[i], b = fromEnd ? ends[i] : ends[i + 1];
        for (const QPoint& q : TCanvas::FlatLinePixels(b.X - a.X, b.Y - a.Y, 2))
          pixels.push_back(TPoint(a.X + q.x(), a.Y + q.y()));
      }
      for (const QRect& b : blocks)
        for (int y = b.top(); y <= b.bottom(); ++y)
          for (int x = b.left(); x <= b.right(); ++x) pixels.push_back(TPoint(x, y));
      c.SetPixels(pixels.data(), int(pixels.size()));
      ASSERT_EQ(round, put) << "first step " << ax << "," << ay;
    }
}

// A polygon outlined with a 1-pixel solid pen gives the pixels of QPainter's
// drawPolygon, on every 32-bit format, for polygons of every shape that the
// painter draws without clipping (with repeated points, points in line, two
// points, crossing edges), filled with a brush of the pen's colour or
// another, or not filled.
TEST(CanvasTest, ThinOutlinedPolygonsGiveThePaintersPixels) {
  constexpr int W = 64, H = 48;
  std::mt19937 rng(7);
  const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                    QImage::Format_ARGB32};
  for (QImage::Format format : formats)
    for (int i = 0; i < 1500; ++i) {
      const std::vector<QPoint> pts = RandomPath(rng, W, H);
      const TColor pen = i % 3 == 0 ? Red : clBlack, brush = i % 2 == 0 ? Blue : pen;
      const bool filled = i % 5 != 0;
      QImage byCanvas = WhiteImage(W, H, format), byPainter = WhiteImage(W, H, format);
      {
        TCanvas c(&byCanvas);
        c.Pen.Color = pen;
        c.Brush.Color = brush;
        c.Brush.Style = filled ? TBrushStyle::Solid : TBrushStyle::Clear;
        const std::vector<TPoint> t = ToTPoints(pts);
        c.Polygon(t.data(), int(t.size()));
      }
      {
        QPainter p(&byPainter);
        p.setPen(ThinPen(pen));
        p.setBrush(filled ? QBrush(ToQColor(brush)) : QBrush());
        p.drawPolygon(pts.data(), int(pts.size()), Qt::OddEvenFill);
      }
      ASSERT_EQ(Differing(byCanvas, byPainter), 0) << "format " << int(format) << ", points" << Describe(pts);
    }
}

// Lines, polylines and separate segments with a 1-pixel solid pen give the
// pixels of QPainter's drawLine, drawPolyline and drawLines: one line at a
// time, paths open and closed, and segments drawn in one call, each of
// which may run back along the one before.
TEST(CanvasTest, ThinLinesGiveThePaintersPixels) {
  constexpr int W = 64, H = 48;
  std::mt19937 rng(11);
  for (int i = 0; i < 1500; ++i) {
    const std::vector<QPoint> pts = RandomPath(rng, W, H);
    const std::vector<TPoint> t = ToTPoints(pts);
    const int n = int(pts.size());
    std::vector<QLine> lines;
    for (int k = 0; k + 1 < n; k += 2) lines.push_back(QLine(pts[size_t(k)], pts[size_t(k + 1)]));
    struct Way {
      const char* name;
      std::function<void(TCanvas&)> canvas;
      std::function<void(QPainter&)> painter;
    } ways[] = {
        {"line",
         [&](TCanvas& c) {
           c.MoveTo(t[0].X, t[0].Y);
           c.LineTo(t[1].X, t[1].Y);
         },
         [&](QPainter& p) { p.drawLine(pts[0], pts[1]); }},
        {"polyline", [&](TCanvas& c) { c.Polyline(t.data(), n); },
         [&](QPainter& p) { p.drawPolyline(pts.data(), n); }},
        {"segments", [&](TCanvas& c) { c.Segments(t.data(), n); },
         [&](QPainter& p) { p.drawLines(lines.data(), int(lines.size())); }},
    };
    for (const Way& way : ways) {
      QImage byCanvas = WhiteImage(W, H), byPainter = WhiteImage(W, H);
      {
        TCanvas c(&byCanvas);
        c.Pen.Color = Red;
        way.canvas(c);
      }
      {
        QPainter p(&byPainter);
        p.setPen(ThinPen(Red));
        way.painter(p);
      }
      ASSERT_EQ(Differing(byCanvas, byPainter), 0) << way.name << ", points" << Describe(pts);
    }
  }
}
