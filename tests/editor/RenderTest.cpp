// The map in its layers, with the editor's marks, read off an offscreen image;
// and a hostile document rendered within a fixed budget.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <limits>

#include "MapFormAccess.h"
#include "TestUtil.h"
#include "editor/MapForm.h"
#include "RenderImage.h"
#include "editor/MapRenderer.h"

namespace {

// TColor keeps red in the lowest byte and blue in the third, the reverse of QRgb, so these
// constants are compared with PixelAt and not with QImage::pixel.
constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Yellow = 0x00FFFF;
constexpr TColor Green = 0x00C000;

// Bounding box of the pixels that are not white, or of colour c.
QRect Box(const QImage& img, TColor c, bool notWhite = false) {
  // Starts as a null rectangle; uniting it with the first matching pixel gives just that pixel. No
  // match leaves it null, which callers test with isEmpty.
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const TColor p = PixelAt(img, x, y);
      if (notWhite ? p != clWhite : p == c) r |= QRect(x, y, 1, 1);
    }
  return r;
}

// The red square covers 5..14 of the 20 x 20 picture, leaving a margin of 5 pixels. At the default
// symbol size of 40 everything doubles: red at 10..29, margin 10 wide. The tests probe that margin
// to tell an opaque symbol from a transparent one.
TBitmap SymbolImage(bool transparent) {
  return SymbolPicture(20, 20, {{QRect(5, 5, 10, 10), QColor(255, 0, 0)}}, transparent);
}

// The same flag goes into the picture and the symbol, so the two agree. The caller owns the result
// until it is added to a document's list.
TMapSymbol* MakeSymbol(TPoint at, bool transparent, int size = 40) {
  auto* s = new TMapSymbol;
  s->Image = SymbolImage(transparent);
  s->Location = at;
  s->Width = size;
  s->Height = size;
  s->IsTransparent = transparent;
  return s;
}

// Red ink keeps the letters apart from black strokes and the blue selection marks, so Box(img,
// Red) measures the text alone. The font size stays at the default unless a test sets it.
TMapText* MakeText(const QString& s, TPoint at, float angle = 0, bool vertical = false) {
  auto* t = new TMapText;
  t->Text = s;
  t->Location = at;
  t->Angle = angle;
  t->IsVertical = vertical;
  t->TextColor = Red;
  return t;
}

}  // namespace

TEST(RenderTest, EmptyDocumentWhitensOnlyThePaintBox) {
  TMapData data;
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(Qt::gray);
  TCanvas canvas(&img);
  TMapRenderer(data, 300, 200).RenderTo(canvas);
  // The gray fill shows up any painting outside the box. The count proves the white area has no
  // holes; the bounding box below proves where it lies.
  EXPECT_EQ(CountColor(img, clWhite), 300 * 200);
  EXPECT_EQ(Box(img, clWhite), QRect(0, 0, 300, 200));
}

TEST(RenderTest, FillsLieUnderEveryStroke) {
  TMapData data;
  data.Lines.Add(MakeLine("実線", {{50, 150}, {350, 150}}, 4));
  // The first point is repeated at the end to close the outline. This shape is added after the
  // black line, so black at (200, 150) is possible only if fills are painted in a pass before the
  // strokes, not line by line.
  TMapLine* shape =
      AddEditable(data.Lines, MakeLine("川", {{100, 100}, {300, 100}, {300, 200}, {100, 200}, {100, 100}}, 4));
  shape->IsFilled = true;
  shape->FillColor = Green;
  TMapLine* twoPoints = AddEditable(data.Lines, MakeLine("実線", {{10, 10}, {380, 280}}, 1));
  twoPoints->IsFilled = true;
  twoPoints->FillColor = Red;
  QImage img = Render(data);
  EXPECT_EQ(PixelAt(img, 200, 120), Green);
  EXPECT_EQ(PixelAt(img, 200, 150), clBlack) << "the earlier line lies over the later fill";
  EXPECT_EQ(CountColor(img, Red), 0) << "two points make no area";
}

TEST(RenderTest, FillIsEvenOdd) {
  TMapData data;
  // Both squares run in the same direction. Going left from (150, 150) the path is crossed at x =
  // 100 and x = 50, an even count, so the middle stays empty; a winding rule would count 2 and
  // fill it. From (70, 150) only x = 50 is crossed.
  TMapLine* l = AddEditable(data.Lines, MakeLine("実線",
                                        {{50, 50},
                                         {250, 50},
                                         {250, 250},
                                         {50, 250},
                                         {50, 50},
                                         {100, 100},
                                         {200, 100},
                                         {200, 200},
                                         {100, 200},
                                         {100, 100}},
                                        1));
  l->IsFilled = true;
  l->FillColor = Green;
  QImage img = Render(data);
  EXPECT_EQ(PixelAt(img, 70, 150), Green);
  EXPECT_EQ(PixelAt(img, 150, 150), clWhite);
}

TEST(RenderTest, LayerOrder) {
  // A station listed first lies over a later plain line.
  {
    TMapData data;
    data.Lines.Add(MakeLine("駅", {{100, 150}, {300, 150}}));
    TMapLine* plain = AddEditable(data.Lines, MakeLine("実線", {{200, 50}, {200, 250}}, 4));
    plain->LineColor = Red;
    QImage img = Render(data);
    // The two lines cross at (200, 150). White there is the inside of the station, hiding the red
    // line that was added after it.
    EXPECT_EQ(PixelAt(img, 200, 150), clWhite);
    EXPECT_EQ(PixelAt(img, 200, 100), Red);
  }
  // A text line lies over a symbol listed later; the highlight lies under a symbol.
  {
    TMapData data;
    TMapLine* text = AddEditable(data.Lines, MakeLine("文字", {{100, 100}, {300, 100}}));
    text->Text = QStringLiteral("■");
    text->TextColor = Green;
    TMapLine* selected = AddEditable(data.Lines, MakeLine("実線", {{50, 250}, {350, 250}}, 1));
    // This opaque symbol covers 180..219 by 80..119, so the green pixels counted in the 30 x 30
    // region inside it can only have been painted over it.
    data.Symbols.Add(MakeSymbol({180, 80}, false));
    data.Symbols.Add(MakeSymbol({180, 230}, false));
    TMapMarks marks;
    marks.SelectedLine = selected;
    QImage img = Render(data, marks);
    EXPECT_GT(CountColor(img, Green, QRect(185, 85, 30, 30)), 20);
    EXPECT_EQ(PixelAt(img, 100, 250), Blue);
    // The second symbol starts at x = 180 and its red square at 190, so x = 185 falls in the white
    // margin.
    EXPECT_EQ(PixelAt(img, 185, 250), clWhite) << "the symbol hides the highlight";
  }
}

TEST(RenderTest, HighlightIsTwoPixelsBlue) {
  TMapData data;
  TMapLine* l = AddEditable(data.Lines, MakeLine("実線", {{50, 150}, {350, 150}}, 6));
  TMapMarks marks;
  marks.SelectedLine = l;
  QImage img = Render(data, marks);
  int blue = 0;
  // Reads one column across the 6 pixel black stroke, which is thicker than the highlight; a
  // highlight that followed the line's width would give more than 2.
  for (int y = 140; y < 160; ++y) blue += PixelAt(img, 200, y) == Blue;
  EXPECT_EQ(blue, 2);
  // Two full rows over 200 columns make 400 pixels, so a single gap along the line would fail.
  EXPECT_EQ(CountColor(img, Blue, QRect(100, 140, 200, 20)), 2 * 200) << "solid, no dots";
}

TEST(RenderTest, SymbolsTransparencyAndFrame) {
  for (bool transparent : {false, true}) {
    TMapData data;
    // The black line runs behind the symbol at the height of (105, 105), a point in the margin
    // left of the red square. It shows through there only when the symbol is transparent.
    data.Lines.Add(MakeLine("実線", {{0, 105}, {400, 105}}, 2));
    TMapSymbol* s = AddEditable(data.Symbols, MakeSymbol({100, 90}, transparent));
    TMapMarks marks;
    marks.SelectedSymbol = s;
    QImage img = Render(data, marks);
    // Stretched twice: the red square covers 110..129.
    EXPECT_EQ(Box(img, Red), QRect(110, 100, 20, 20));
    EXPECT_EQ(PixelAt(img, 105, 105), transparent ? clBlack : clWhite);
    EXPECT_EQ(Box(img, Blue), QRect(100, 90, 40, 40)) << "frame";
  }
}

TEST(RenderTest, SymbolWithoutImageOrAreaShowsNothing) {
  TMapData data;
  TMapSymbol* noImage = AddEditable(data.Symbols, MakeSymbol({10, 10}, false));
  noImage->Image = TBitmap();
  TMapSymbol* noArea = AddEditable(data.Symbols, MakeSymbol({100, 100}, false));
  noArea->Width = 0;
  AddEditable(data.Symbols, MakeSymbol({200, 100}, false))->Height = -5;
  TMapMarks marks;
  // Selecting the symbol without an image also checks that its frame is left out; a blue frame
  // would lower the count of white pixels.
  marks.SelectedSymbol = noImage;
  EXPECT_EQ(CountColor(Render(data, marks), clWhite), 400 * 300);
}

TEST(RenderTest, ShapePreview) {
  // The marks hold only a pointer to these points, so the list has to outlive each Render call.
  const QList<TPoint> current = {{100, 150}, {150, 150}, {300, 150}};
  struct Case {
    const char* type;
    TColor at150;  // colour at the middle of the stroke
  } cases[] = {{"信号機", Yellow}, {"橋", clWhite}, {"道路", Blue}, {"実線", Blue}};
  for (const Case& k : cases) {
    // DrawingSettings is shared by the whole program. Each case starts from the defaults, and the
    // reset at the end keeps the last line type from leaking into later tests.
    ResetDrawingSettings();
    DrawingSettings.LineType = QString::fromUtf8(k.type);
    TMapData data;
    TMapMarks marks;
    marks.Drawing = true;
    marks.Current = &current;
    marks.LineType = DrawingSettings.LineType;
    marks.LineWidth = DrawingSettings.LineWidth;
    marks.LineColor = DrawingSettings.LineColor;
    QImage img = Render(data, marks);
    EXPECT_EQ(PixelAt(img, 200, 150), k.at150) << k.type;
    if (k.at150 == Blue) {
      // One pixel thick and dashed 18 on, 6 off.
      EXPECT_EQ(CountColor(img, Blue), 200 - 6 * (200 / 24));
      // The stroke is 200 pixels long: 8 whole periods of 24 leave out 48, and the last 8 pixels
      // fall within a dash, giving 152 blue. Pixel 200 is 100 along, 4 into its period, hence on a
      // dash.
      EXPECT_EQ(PixelAt(img, 200, 151), clWhite);
    }
  }
  // Not drawing, or fewer than two points: nothing.
  TMapData data;
  TMapMarks marks;
  // Points are given but Drawing is still false; the next case turns it on with a single point.
  // Each condition alone must suppress the preview.
  marks.Current = &current;
  EXPECT_EQ(CountColor(Render(data, marks), clWhite), 400 * 300);
  const QList<TPoint> one = {{100, 100}};
  marks.Drawing = true;
  marks.Current = &one;
  EXPECT_EQ(CountColor(Render(data, marks), clWhite), 400 * 300);
  ResetDrawingSettings();
}

TEST(RenderTest, PlacingPreview) {
  TBitmap image = SymbolImage(false).Copy(QRect(0, 0, 200, 100));  // 200 x 100, red square at 5..14
  TMapData data;
  TMapMarks marks;
  marks.SelectedImage = &image;
  marks.PreviewPoint = TPoint(50, 60);
  EXPECT_EQ(CountColor(Render(data, marks), clWhite), 400 * 300) << "no preview point";
  marks.HasPreview = true;
  QImage img = Render(data, marks);
  // Drawn at 15% size: 30 x 15, the square scaled to 1.5 pixels.
  EXPECT_TRUE(QRect(50, 60, 30, 15).contains(Box(img, Red)));
  // The containment check above would also hold for an empty box, so this makes sure some red was
  // really drawn.
  EXPECT_FALSE(Box(img, Red).isEmpty());
  TBitmap empty;
  marks.SelectedImage = &empty;
  EXPECT_EQ(CountColor(Render(data, marks), clWhite), 400 * 300);
}

TEST(RenderTest, SelectedTextFrameIsFixedSize) {
  for (const QString& s : {QStringLiteral("長い長い長い長い長い文字列"), QStringLiteral("短")}) {
    TMapData data;
    TMapText* t = AddEditable(data.Texts, MakeText(s, {100, 100}, 30, true));
    TMapMarks marks;
    marks.SelectedText = t;
    QImage img = Render(data, marks);
    // The frame starts 3 pixels left of and above the text's location. Neither the length of the
    // text, its angle of 30 nor the vertical flag changes it.
    EXPECT_EQ(Box(img, Blue), QRect(97, 97, 103, 27)) << s.toStdString();
    // Fewer than 103 blue pixels in the top row means the edge has gaps.
    EXPECT_LT(CountColor(img, Blue, QRect(97, 97, 103, 1)), 103) << "dashed";
  }
}

TEST(RenderTest, PlacedTextLayouts) {
  // "一" is a horizontal stroke: flat when upright, tall when turned a quarter.
  struct Case {
    // The text turns about its location (200, 150), clockwise on screen: at 90 it lies left of x =
    // 200 and runs down, at 180 it lies left and above. Vertical text ignores the angle, so its
    // turned case expects the same region as the unturned one.
    const char* name;
    float angle;
    bool vertical;
    QRect region;  // where all of it must land
    bool tall;
  } cases[] = {
      {"horizontal", 0, false, QRect(200, 150, 150, 30), false},
      {"almost unturned", 0.005f, false, QRect(200, 150, 150, 30), false},
      {"vertical", 0, true, QRect(200, 150, 30, 149), true},
      {"turned 90", 90, false, QRect(170, 150, 30, 149), true},
      {"vertical turned 90", 90, true, QRect(200, 150, 30, 149), true},
      {"turned 180", 180, false, QRect(50, 120, 151, 31), false},
  };
  for (const Case& k : cases) {
    TMapData data;
    data.Texts.Add(MakeText(QStringLiteral("一一一一"), {200, 150}, k.angle, k.vertical));
    const QRect ink = Box(Render(data), Red);
    ASSERT_FALSE(ink.isEmpty()) << k.name;
    EXPECT_TRUE(k.region.contains(ink))
        << k.name << ": " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_EQ(ink.height() > ink.width(), k.tall) << k.name;
  }
}

TEST(RenderTest, AlmostUnturnedTextMatchesUnturned) {
  TMapData a, b;
  a.Texts.Add(MakeText(QStringLiteral("地図の文字"), {50, 50}, 0));
  // The negative counterpart of the 0.005 case above: the cutoff must go by the size of the angle,
  // not its sign. The images have to match pixel for pixel.
  b.Texts.Add(MakeText(QStringLiteral("地図の文字"), {50, 50}, -0.005f));
  EXPECT_EQ(Render(a), Render(b));
}

TEST(RenderTest, HorizontalTextHasLetterSpacing) {
  TMapData data;
  TMapText* t = AddEditable(data.Texts, MakeText(QStringLiteral("一一"), {50, 50}));
  t->FontSize = 50;  // gap round(4) pixels
  QImage spaced = Render(data);
  QImage img(400, 300, QImage::Format_RGB32);
  // This canvas only measures the advance of the glyph. Nothing is painted on it, so the image
  // needs no fill.
  TCanvas c(&img);
  c.Font.Size = 50;
  const int plain = c.TextWidth(QStringLiteral("一"));
  // Start of the second glyph's stroke lies one advance plus the gap after the first's.
  int first = -1, second = -1;
  const QRect ink = Box(spaced, Red);
  for (int x = ink.left(); x <= ink.right(); ++x) {
    bool any = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y) any |= PixelAt(spaced, x, y) == Red;
    if (any && first < 0) first = x;
    // The value -2 records that a column without ink followed the first glyph; only then can a red
    // column start the second. If the glyphs touched, second would stay -1 and the comparison
    // would fail.
    if (!any && first >= 0 && second < 0) second = -2;
    if (any && second == -2) second = x;
  }
  EXPECT_EQ(second - first, plain + 4);
}

TEST(RenderTest, TextsDrawWithoutBackgroundWhateverCameBefore) {
  TMapData data;
  data.Texts.Add(MakeText(QStringLiteral("一"), {50, 50}));
  data.Texts.Add(MakeText(QStringLiteral("一"), {50, 150}));
  TMapMarks marks;
  marks.SelectedText = data.Texts[0];  // leaves the fill solid behind it
  QImage img = Render(data, marks);
  const QRect below(0, 120, 400, 180);
  EXPECT_GT(CountColor(img, Red, below), 0);
  // White and red together must account for every pixel of the region, so a background of any
  // other colour behind the second text fails the test.
  EXPECT_EQ(CountColor(img, clWhite, below) + CountColor(img, Red, below), 400 * 180);
}

TEST(RenderTest, UpperLayersDoNotDependOnCanvasState) {
  TMapData data;
  data.Lines.Add(MakeLine("道路", {{20, 20}, {380, 280}}));
  TMapLine* text = AddEditable(data.Lines, MakeLine("文字", {{20, 200}, {380, 200}}));
  text->Text = QStringLiteral("文字の線");
  data.Texts.Add(MakeText(QStringLiteral("横"), {50, 50}));
  data.Texts.Add(MakeText(QStringLiteral("縦書き"), {300, 30}, 0, true));
  data.Texts.Add(MakeText(QStringLiteral("斜め"), {200, 100}, 45));
  TMapMarks marks;
  marks.SelectedText = data.Texts[1];
  const QImage whole = Render(data, marks);

  // Left unfilled on purpose of the comparison: the lower layers have to cover every pixel
  // themselves to match the other image.
  QImage split(400, 300, QImage::Format_RGB32);
  TCanvas canvas(&split);
  TMapRenderer r(data, 400, 300);
  r.Marks = marks;
  r.RenderBelowPreviews(canvas);
  r.RenderPreviews(canvas);
  // Leaves an unlikely pen, brush and font between the stages. A layer above that forgets to set
  // one of their properties would pick it up here and differ from the image drawn in one go.
  canvas.Pen = TPen{Green, 7, TPenStyle::Dot, TPenMode::Copy};
  canvas.Brush = TBrush{Red, TBrushStyle::Solid};
  canvas.Font = TFont{QStringLiteral("Serif"), 40, fsBold | fsItalic, Green, 450};
  r.RenderAbovePreviews(canvas);
  EXPECT_EQ(whole, split);
}

TEST(RenderTest, MapWindowPaintsThroughTheRenderer) {
  ResetDrawingSettings();
  TFormMap form;
  form.resize(400, 300);
  TMapData data;
  data.Lines.Add(MakeLine("道路", {{20, 100}, {300, 100}}));
  form.LoadMapData(data);
  form.show();
  ProcessEvents();
  const QImage shot = form.Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The probes below read x = 150, so a window that came out too narrow stops the test first.
  ASSERT_GT(shot.width(), 200);
  EXPECT_EQ(PixelAt(shot, 150, 100), clWhite);
  EXPECT_EQ(PixelAt(shot, 150, 94), clBlack);
  EXPECT_EQ(PixelAt(shot, 150, 105), clBlack);
  EXPECT_EQ(PixelAt(shot, 150, 50), clWhite);
}

// A document no one would draw: coordinates at the 32-bit limits, widths of
// 0, 1e-30 and beyond any pixel count, thousands of points, huge fonts and
// empty texts and images. It renders within a fixed budget of canvas work.
TEST(RenderTest, HostileDocumentRendersWithinBudget) {
  // The distance from lo to hi is 4294967295, which does not fit in 32 bits; lengths and boxes of
  // these lines have to be worked out in a wider type.
  const int32_t hi = std::numeric_limits<int32_t>::max(), lo = std::numeric_limits<int32_t>::min();
  const float huge = std::numeric_limits<float>::max();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TMapData data;
  const char* types[] = {"実線", "道路", "私鉄線", "国鉄線", "駅", "川", "橋", "信号機", "文字"};
  for (const char* type : types) {
    for (float w : {0.0f, 1e-30f, 1e-3f, 0.4f, 7e4f, 3e9f, huge, inf, -5.0f, nan}) {
      TMapLine* l =
          AddEditable(data.Lines, MakeLine(type, {{lo, lo}, {hi, hi}, {lo, hi}, {hi, lo}, {0, 0}, {400, 300}}, w));
      l->Text = QStringLiteral("長い道");
      l->FontSize = w;
      l->IsFilled = true;
      // Ten million pixels long but crossing the canvas at y = 150, so it cannot be dropped as out
      // of view and its work has to be limited to the visible stretch.
      data.Lines.Add(MakeLine(type, {{-5000000, 150}, {5000000, 150}, {200, hi}}, w));
      data.Lines.Add(MakeLine(type, {{hi - 1, hi}, {hi, hi - 1}}, w));
    }
    // Thousands of points, most of them far away: every segment is millions
    // of pixels long, and some cross the canvas.
    TMapLine* many = AddEditable(data.Lines, MakeLine(type, {}, 1e-30f));
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same points on
    // every run.
    uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Every 50th point, 60 of the 3000, lands near the canvas; the others range over all 32-bit
      // values.
      const int32_t x = i % 50 ? int32_t(seed) : int32_t(seed % 500);
      seed = seed * 1103515245u + 12345u;
      const int32_t y = i % 50 ? int32_t(seed) : int32_t(seed % 400);
      many->Points.append(TPoint(x, y));
    }
    many->Text = QString(2000, QChar(u'字'));
  }
  for (float size : {0.0f, 0.3f, 1e9f, huge, nan}) {
    for (float angle : {0.0f, 0.005f, 90.0f, 1e30f, nan, -inf}) {
      for (bool vertical : {false, true}) {
        for (TPoint at : {TPoint(lo, lo), TPoint(hi, hi), TPoint(10, 10)}) {
          TMapText* t = AddEditable(data.Texts, MakeText(QString(500, QChar(u'字')), at, angle, vertical));
          t->FontSize = size;
        }
      }
    }
  }
  data.Texts.Add(MakeText(QString(), {10, 10}));
  // Adding the width hi to hi - 1 overflows 32 bits, while lo + hi is -1, just left of the canvas.
  // The symbol at (-10, -10) covers the whole canvas.
  for (TPoint at : {TPoint(lo, lo), TPoint(hi - 1, hi - 1), TPoint(-10, -10)}) {
    TMapSymbol* s = AddEditable(data.Symbols, MakeSymbol(at, true));
    s->Width = hi;
    s->Height = hi;
  }
  AddEditable(data.Symbols, MakeSymbol({10, 10}, false))->Image = TBitmap();

  QImage img(816, 489, QImage::Format_RGB32);
  TCanvas canvas(&img);
  TMapRenderer r(data, 816, 489);
  // The selected elements are extreme too: the text and symbol sit at (lo, lo), where a frame
  // offset to the left would overflow, and the line spans the full range.
  r.Marks.SelectedText = data.Texts[0];
  r.Marks.SelectedSymbol = data.Symbols[0];
  r.Marks.SelectedLine = data.Lines[0];
  r.RenderTo(canvas);
  // Ticks below a pixel apart on the segments that cross the canvas cost a
  // few polygons per pixel of path there; followed to the letter, the recipes
  // would place some 1e30 ticks and 1e9 wave samples.
  EXPECT_LT(canvas.DrawCalls, 500000u);
}
