// The line styles, read off the pixels of an offscreen image.

#include <gtest/gtest.h>

#include <QImage>

#include "TestUtil.h"
#include "editor/MapRenderer.h"

namespace {

// In these values the low byte is red and the high byte blue, so 0x0000FF is red and LampBlue,
// 0xFF7800, has no red, 0x78 of green and full blue.
constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x00C000;
constexpr TColor River = 0xDCAA50;
constexpr TColor Yellow = 0x00FFFF;
constexpr TColor LampBlue = 0xFF7800;

// The image is filled with grey before rendering, so the white that the tests expect around a line
// must have been painted by the renderer and cannot be a leftover background.
QImage Render(const TMapData& data, int w = 400, int h = 300) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::gray);
  TCanvas canvas(&img);
  TMapRenderer(data, w, h).RenderTo(canvas);
  return img;
}

// Uses the default 400 x 300 canvas, which is why the tests compare white counts with 400 * 300.
// Callers set every field of the line before the call and look only at the image afterwards.
QImage RenderLine(TMapLine* line) {
  TMapData data;
  data.Lines.Add(line);
  return Render(data);
}

// Colours met going down column x from y0 to y1, with the length of each run.
std::vector<std::pair<TColor, int>> Runs(const QImage& img, int x, int y0, int y1) {
  // Both ends of the range are included, so the lengths add up to y1 - y0 + 1: rows 80 to 120 give
  // 41. An expected list has to account for every row, background included.
  std::vector<std::pair<TColor, int>> runs;
  for (int y = y0; y <= y1; ++y) {
    const TColor c = PixelAt(img, x, y);
    if (!runs.empty() && runs.back().first == c)
      ++runs.back().second;
    else
      runs.push_back({c, 1});
  }
  return runs;
}

using Runs_t = std::vector<std::pair<TColor, int>>;

}  // namespace

TEST(StyleTest, RoadHasTwelvePixelCasingAroundTenPixelCore) {
  QImage img = RenderLine(MakeLine("道路", {{50, 100}, {350, 100}}));
  // Rows 80-93 are white, 94 black, 95-104 the white core, 105 black and 106-120 white. A core of
  // even width cannot be centred on row 100, hence 14 white rows above and 15 below.
  EXPECT_EQ(Runs(img, 200, 80, 120),
            (Runs_t{{clWhite, 14}, {clBlack, 1}, {clWhite, 10}, {clBlack, 1}, {clWhite, 15}}));
}

TEST(StyleTest, DiagonalRoadKeepsCasingOnBothSides) {
  // Every column across a sloping road meets black, then white, then black.
  for (TPoint end : {TPoint(350, 180), TPoint(350, 260), TPoint(300, 280)}) {
    QImage img = RenderLine(MakeLine("道路", {{50, 40}, end}));
    // The 30 columns next to each end are left out, because there the end of the road cuts the
    // column and the simple order of runs need not hold.
    for (int x = 80; x < end.X - 30; ++x) {
      Runs_t runs = Runs(img, x, 0, 299);
      // Stops the test here on a wrong count, since the lines below index runs 1 to 3. Runs 0 and
      // 4 are the background above and below the road.
      ASSERT_EQ(runs.size(), 5u) << "column " << x << " to " << end.X << "," << end.Y;
      EXPECT_EQ(runs[1].first, clBlack);
      EXPECT_EQ(runs[2].first, clWhite);
      EXPECT_EQ(runs[3].first, clBlack);
    }
  }
}

TEST(StyleTest, CrossingRoadsAreWhiteAtTheCrossing) {
  TMapData data;
  data.Lines.Add(MakeLine("道路", {{50, 100}, {350, 100}}));
  data.Lines.Add(MakeLine("道路", {{200, 20}, {200, 250}}));
  QImage img = Render(data);
  // Columns 200 and 196 both lie in the core of the upright road, which covers 195 to 204. The
  // level road's casing at rows 94 and 105 must not show through there.
  EXPECT_EQ(Runs(img, 200, 80, 120), (Runs_t{{clWhite, 41}}));
  EXPECT_EQ(Runs(img, 196, 80, 120), (Runs_t{{clWhite, 41}}));
}

// A type name that matches no known style, the second case, is still drawn and takes the line's
// colour as a solid line does.
TEST(StyleTest, WhichStylesUseLineColour) {
  struct Case {
    const char* type;
    bool usesColour;
  } cases[] = {{"実線", true}, {"未知の線", true}, {"私鉄線", true}, {"国鉄線", true}, {"道路", false},
               {"駅", false},  {"川", false},      {"橋", false},    {"信号機", false}};
  for (const Case& k : cases) {
    TMapLine* line = MakeLine(k.type, {{50, 100}, {200, 100}, {300, 180}});
    line->LineColor = Green;
    QImage img = RenderLine(line);
    // Compared with the flag in both directions, so a style that ignores LineColor fails as soon
    // as a single green pixel appears.
    EXPECT_EQ(CountColor(img, Green) > 0, k.usesColour) << k.type;
    // Without this check a style that drew nothing would pass as one that does not use the colour.
    EXPECT_EQ(CountColor(img, clWhite) < 400 * 300, true) << k.type << " draws something";
  }
}

TEST(StyleTest, OnePointOrNoneDrawsNothingInEveryStyle) {
  for (const char* type : {"実線", "道路", "私鉄線", "国鉄線", "駅", "川", "橋", "信号機", "文字"}) {
    for (int points : {0, 1}) {
      TMapLine* line = MakeLine(type, {});
      if (points) line->Points.append(TPoint(100, 100));
      // Gives the text style something to write, so that a blank image is due to the lack of
      // points and not to an empty text.
      line->Text = QStringLiteral("文字");
      EXPECT_EQ(CountColor(RenderLine(line), clWhite), 400 * 300) << type << " " << points;
    }
  }
}

TEST(StyleTest, ZeroWidth) {
  QImage plain = RenderLine(MakeLine("実線", {{50, 100}, {350, 100}}, 0));
  // Width 0 still draws one pixel row, at y = 100. The road below keeps a core of one row at 100,
  // with its casing at 99 and 101.
  EXPECT_EQ(Runs(plain, 200, 95, 105), (Runs_t{{clWhite, 5}, {clBlack, 1}, {clWhite, 5}}));
  QImage road = RenderLine(MakeLine("道路", {{50, 100}, {350, 100}}, 0));
  EXPECT_EQ(Runs(road, 200, 95, 105),
            (Runs_t{{clWhite, 4}, {clBlack, 1}, {clWhite, 1}, {clBlack, 1}, {clWhite, 4}}));
  for (const char* type : {"私鉄線", "国鉄線"}) {
    TMapLine* line = MakeLine(type, {{50, 100}, {350, 100}}, 0);
    line->LineColor = Red;
    QImage img = RenderLine(line);
    EXPECT_EQ(CountColor(img, clBlack), 0) << type << ": no ticks";
    // 350 - 50 = 300, one red pixel for each column with one end left out. A second rail on a row
    // of its own would make it 600.
    EXPECT_EQ(CountColor(img, Red), 300) << type;
  }
}

TEST(StyleTest, PrivateRailwayTicksKeepRhythmAcrossVertices) {
  // The first segment is 20 long, so the tick at 15 leaves 5 pixels to carry over the corner, and
  // the next comes 10 further down, at y = 60. A count restarted at the corner would put it at 65.
  TMapLine* line = MakeLine("私鉄線", {{20, 50}, {40, 50}, {40, 250}});
  line->LineColor = Red;
  QImage img = RenderLine(line);
  // Ticks every 15 pixels of path: at x = 35, then 10 and 25 pixels down the second segment.
  EXPECT_EQ(Runs(img, 35, 40, 58), (Runs_t{{clWhite, 5}, {clBlack, 11}, {clWhite, 3}}));
  for (int y : {60, 75, 90}) {
    // The path runs down x = 40 here, so 36 and 44 are on the tick's two arms. The point 7 rows
    // further down is about midway between ticks, where only the red line shows.
    EXPECT_EQ(PixelAt(img, 36, y), clBlack) << y;
    EXPECT_EQ(PixelAt(img, 44, y), clBlack) << y;
    EXPECT_EQ(PixelAt(img, 40, y + 7), Red) << y;
  }
  // The start of the path has no tick of its own; the first comes at x = 35.
  EXPECT_EQ(PixelAt(img, 28, 50), Red);
}

TEST(StyleTest, NationalRailwayRailsAndTies) {
  TMapLine* line = MakeLine("国鉄線", {{20, 100}, {380, 100}});
  line->LineColor = Red;
  QImage img = RenderLine(line);
  // Between ties: two red rails 3.5 pixels to each side.
  EXPECT_EQ(Runs(img, 40, 90, 110), (Runs_t{{clWhite, 6}, {Red, 1}, {clWhite, 7}, {Red, 1}, {clWhite, 6}}));
  // A tie at every 28 pixels: black across the rails, 14 (and the pen) along the path.
  for (int x : {20 + 28, 20 + 56, 20 + 280}) {
    // Row 100 is the middle of the track, white between ties, and row 97 is just inside the upper
    // rail at 96. Black at both shows that the tie fills the space between the rails.
    EXPECT_EQ(PixelAt(img, x, 100), clBlack) << x;
    EXPECT_EQ(PixelAt(img, x, 97), clBlack) << x;
  }
  Runs_t along;
  for (int x = 40; x <= 80; ++x) {
    const TColor c = PixelAt(img, x, 100);
    if (!along.empty() && along.back().first == c)
      ++along.back().second;
    else
      along.push_back({c, 1});
  }
  // The tie at 48 covers 41 to 55, which is 7 to each side and the centre, 15 in all. The one at
  // 76 would cover 69 to 83 but the scan stops at 80, leaving 12.
  EXPECT_EQ(along, (Runs_t{{clWhite, 1}, {clBlack, 15}, {clWhite, 13}, {clBlack, 12}}));
}

TEST(StyleTest, NationalRailwayWithDoubledFirstPointStartsAtSecondVertex) {
  // The first segment has no length and so gives no direction for setting the rails to the side.
  // They must begin at x = 100 with the direction of the second segment, and columns 0 to 98 stay
  // free of red.
  TMapLine* line = MakeLine("国鉄線", {{100, 100}, {100, 100}, {300, 100}});
  line->LineColor = Red;
  QImage img = RenderLine(line);
  EXPECT_EQ(CountColor(img, Red, QRect(0, 0, 99, 300)), 0);
  // Row 96 is where the upper rail of a level track lies at the default width.
  EXPECT_EQ(PixelAt(img, 110, 96), Red);
}

TEST(StyleTest, StationHasEndBlocksAndLiesOnTop) {
  QImage img = RenderLine(MakeLine("駅", {{100, 100}, {300, 100}}));
  EXPECT_EQ(Runs(img, 200, 90, 110),
            (Runs_t{{clWhite, 4}, {clBlack, 1}, {clWhite, 10}, {clBlack, 1}, {clWhite, 5}}));
  // 12 x 12 black blocks centred on the ends.
  EXPECT_EQ(CountColor(img, clBlack, QRect(95, 95, 11, 11)), 121);
  // The square covers 295 to 305 each way and all of its 121 pixels must be black. It is one pixel
  // smaller than the block, so the outermost edge is not pinned down.
  EXPECT_EQ(CountColor(img, clBlack, QRect(295, 95, 11, 11)), 121);
}

TEST(StyleTest, RiverIsThreeLightBlueWaves) {
  TMapLine* line = MakeLine("川", {{20, 150}, {380, 150}}, 20);
  line->LineColor = Red;
  QImage img = RenderLine(line);
  EXPECT_EQ(CountColor(img, Red), 0);
  // Three wavy lines 9 pixels apart, each within 5 (and the pen) of its offset.
  Runs_t runs = Runs(img, 200, 120, 180);
  int riverRuns = 0;
  // The comparison adds 0 or 1, so this counts separate runs of river colour and not pixels. The
  // thickness of a wave does not matter, but two waves that touch would count as one.
  for (auto& r : runs) riverRuns += r.first == River;
  EXPECT_EQ(riverRuns, 3);
  // The upper wave is centred on 141 and swings to 136, so with the pen it stays below row 133.
  // The lower one swings to 164 and must not reach row 167.
  EXPECT_EQ(CountColor(img, River, QRect(0, 0, 400, 134)), 0);
  EXPECT_EQ(CountColor(img, River, QRect(0, 167, 400, 133)), 0);
  // Each wave ends short of the last point.
  EXPECT_EQ(CountColor(img, River, QRect(379, 0, 21, 300)), 0);
}

TEST(StyleTest, BridgeDeckParapetsAndSplays) {
  TMapData data;
  // The river is added first and passes under the middle of the bridge, so a deck that is not
  // painted would show river colour.
  data.Lines.Add(MakeLine("川", {{200, 20}, {200, 280}}, 20));
  data.Lines.Add(MakeLine("橋", {{100, 150}, {150, 140}, {300, 150}}));
  QImage img = Render(data);
  // Only the first and last point count: parapets at 150 -/+ 7, white deck between, over the river.
  EXPECT_EQ(PixelAt(img, 200, 143), clBlack);
  // A bridge that followed the middle point would be near y = 143 at this column, with its
  // parapets near 136 and 150, and both checks would fail.
  EXPECT_EQ(PixelAt(img, 200, 157), clBlack);
  EXPECT_EQ(CountColor(img, clWhite, QRect(190, 145, 21, 11)), 21 * 11);
  // Splays leave at 45 degrees outward: the corner at (100 - 7, 143 - 7).
  EXPECT_EQ(PixelAt(img, 96, 139), clBlack);
  // A splay runs from the parapet's end at (300, 157) outward and down, so 4 pixels along it is
  // (304, 161). The check above does the same at the other end, from (100, 143) up to (96, 139).
  EXPECT_EQ(PixelAt(img, 304, 161), clBlack);
}

TEST(StyleTest, SignalLampsRedYellowBlueFromFirstPoint) {
  // Red belongs to the end where the path starts, so swapping the points swaps the outer lamps:
  // 200 - 58 = 142 for one direction and 200 + 58 = 258 for the other.
  for (bool reversed : {false, true}) {
    TMapLine* line = reversed ? MakeLine("信号機", {{300, 150}, {100, 150}})
                              : MakeLine("信号機", {{100, 150}, {300, 150}});
    QImage img = RenderLine(line);
    // Lamps at the centre and 0.58 x 100 to each side.
    const TColor first = PixelAt(img, reversed ? 258 : 142, 150);
    EXPECT_EQ(first, Red);
    EXPECT_EQ(PixelAt(img, 200, 150), Yellow);
    EXPECT_EQ(PixelAt(img, reversed ? 142 : 258, 150), LampBlue);
    // Box outline at the ends, 3 pixels wide.
    EXPECT_EQ(PixelAt(img, 100, 150), clBlack);
    EXPECT_EQ(PixelAt(img, 300, 150), clBlack);
    EXPECT_EQ(PixelAt(img, 120, 150), clWhite);
  }
}

TEST(StyleTest, ShortSignalStillGetsItsFullBox) {
  // The points are 10 pixels apart, less than the smallest box, so the size comes from the
  // minimum: 15 to each side of the midpoint and 9 above and below it.
  QImage img = RenderLine(MakeLine("信号機", {{195, 150}, {205, 150}}));
  // 30 x 18 box around (200, 150): outline on x = 185 and 215, y = 141 and 159.
  EXPECT_EQ(PixelAt(img, 185, 150), clBlack);
  EXPECT_EQ(PixelAt(img, 215, 150), clBlack);
  EXPECT_EQ(PixelAt(img, 200, 141), clBlack);
  EXPECT_EQ(PixelAt(img, 200, 159), clBlack);
  EXPECT_EQ(PixelAt(img, 182, 150), clWhite);
  // Lamps 8.7 pixels apart; the outer two lie half outside the box.
  EXPECT_EQ(PixelAt(img, 191, 150), Red);
  EXPECT_EQ(PixelAt(img, 200, 150), Yellow);
  // The spacing follows the enlarged box and not the path: 0.58 x 15 = 8.7, so the outer lamps are
  // at 191.3 and 208.7.
  EXPECT_EQ(PixelAt(img, 209, 150), LampBlue);
}

TEST(StyleTest, SignalAndBridgeWithClosedShapeDrawNothing) {
  for (const char* type : {"橋", "信号機"}) {
    // Both styles go by the first and last point only. Here these are equal, which leaves a length
    // of zero and no direction, whatever lies between them.
    QImage img = RenderLine(MakeLine(type, {{100, 100}, {200, 100}, {200, 200}, {100, 100}}));
    EXPECT_EQ(CountColor(img, clWhite), 400 * 300) << type;
  }
}

TEST(StyleTest, TextAlongPathIsCentredInEqualShares) {
  TMapLine* line = MakeLine("文字", {{100, 100}, {300, 100}});
  line->Text = QStringLiteral("一一一一");
  line->TextColor = Red;
  QImage img = RenderLine(line);
  // Four characters centred at 125, 175, 225, 275 on the path; the path is not stroked.
  EXPECT_EQ(CountColor(img, clBlack), 0);
  // The path is 200 long, so each of the four characters gets 50 and stands in the middle of its
  // share: 100 + 25, then 50 more each time. The threshold is low because the amount of ink
  // depends on the font.
  for (int cx : {125, 175, 225, 275}) EXPECT_GT(CountColor(img, Red, QRect(cx - 10, 90, 21, 21)), 4) << cx;
  // Columns 140 to 159 surround the border between the first two shares at 150 and must stay
  // empty.
  EXPECT_EQ(CountColor(img, Red, QRect(140, 80, 20, 40)), 0);
}

TEST(StyleTest, VerticalTextTurnsOnHorizontalPathAndStandsOnDownwardPath) {
  // "一" is one horizontal stroke: wide and flat upright, tall and thin turned.
  struct Case {
    bool vertical;
    TPoint end;
    bool tall;
  } cases[] = {{false, {300, 150}, false},
               {true, {300, 150}, true},
               {true, {200, 290}, false},
               {false, {200, 290}, true}};
  for (const Case& k : cases) {
    TMapLine* line = MakeLine("文字", {{200, 10}, k.end});
    // The points start as the downward path from (200, 10). For the level cases the first one is
    // moved, and both paths then have their midpoint at (200, 150).
    if (k.end.Y == 150) line->Points[0] = TPoint(100, 150);
    line->Text = QStringLiteral("一");
    line->IsVertical = k.vertical;
    line->FontSize = 20;
    const QRect ink = InkBox(RenderLine(line));
    ASSERT_FALSE(ink.isEmpty());
    // Ordinary text turns with the path, so the stroke is flat on a level path and upright on a
    // downward one. Vertical text is a quarter turn away from that, which reverses both results.
    EXPECT_EQ(ink.height() > ink.width(), k.tall) << k.vertical << " " << k.end.Y;
    // Centred on the path's midpoint.
    const QPoint mid = k.end.Y == 150 ? QPoint(200, 150) : QPoint(200, 150);
    // Three pixels of slack, since the ink of a glyph need not be centred in the character's cell.
    EXPECT_LE(std::abs(ink.center().x() - mid.x()), 3);
    EXPECT_LE(std::abs(ink.center().y() - mid.y()), 3);
  }
}

TEST(StyleTest, CrowdedTextWritesEveryCharacter) {
  TMapData data;
  TMapLine* line = AddEditable(data.Lines, MakeLine("文字", {{100, 100}, {105, 100}}));
  line->Text = QString(40, QChar(u'あ'));
  QImage img(400, 300, QImage::Format_RGB32);
  TCanvas canvas(&img);
  TMapRenderer r(data, 400, 300);
  // Only the difference counts, so calls made on this canvas before do not matter. The path is 5
  // pixels long for 40 characters, and each still has to get a draw call of its own.
  const uint64_t before = canvas.DrawCalls;
  r.DrawMapLine(canvas, *line);
  EXPECT_EQ(canvas.DrawCalls - before, 40u);
}

// Lines that cross the canvas's edges show the same pixels as the same lines
// shifted wholly into a larger canvas.
TEST(StyleTest, ThinStrokesDoNotDependOnWhereTheCanvasEnds) {
  // The shift must exceed the most negative coordinate, -90. The shifted paths then run from 110
  // to 370 across and from 120 to 340 down, well inside the 500 x 500 image.
  const int shift = 200;
  for (const char* type : {"実線", "私鉄線", "国鉄線"}) {
    auto lines = [&](int d) {
      TMapData data;
      const QList<QList<TPoint>> paths = {{{-60, 12}, {150, 61}},
                                          {{-33, 70}, {40, -25}, {95, 44}, {170, 20}},
                                          {{20, -80}, {33, 140}},
                                          {{-90, -40}, {130, 95}}};
      for (const QList<TPoint>& path : paths) {
        TMapLine* l = AddEditable(data.Lines, MakeLine(type, {}, 9));
        for (const TPoint& p : path) l->Points.append(TPoint(p.X + d, p.Y + d));
        l->LineColor = Red;
      }
      return data;
    };
    const TMapData near = lines(0), far = lines(shift);
    const QImage small = Render(near, 100, 60), large = Render(far, 500, 500);
    int differ = 0;
    for (int y = 0; y < small.height(); ++y)
      for (int x = 0; x < small.width(); ++x)
        differ += small.pixel(x, y) != large.pixel(x + shift, y + shift);
    EXPECT_EQ(differ, 0) << type;
    // Two blank images would agree as well, so the small one must show a fair amount of the lines.
    EXPECT_GT(CountColor(small, Red), 100) << type;
  }
}
