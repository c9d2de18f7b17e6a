/*
 * Checks which text, symbol, line or closed shape of a map lies under a point. The first groups
 * build a small TMapData, call one search function directly and compare its result with null or
 * with the pointer kept when the object was added. Points come in pairs just inside and just
 * outside a limit, then from the ends of the 32-bit range, where a careless subtraction or product
 * would wrap. The last group presses and clicks in the map window instead, and reads the outcome
 * from the form, the document and the shared drawing settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestUtil.h"
#include "ToolsTestInput.h"
#include "editor/HitTest.h"

namespace {

// The ends of the coordinate range. Max32 - Min32 is 4294967295, which a 32-bit difference would
// turn into -1, so two points as far apart as possible would look like neighbours.
constexpr int32_t Min32 = INT32_MIN;
constexpr int32_t Max32 = INT32_MAX;

// One point and whether it must hit. The name becomes part of the test's name, so within a suite
// it must be unique and made of letters, digits and underscores only.
struct PointCase {
  const char* name;
  TPoint p;
  bool hit;
};

std::string CaseName(const PointCase& c) { return c.name; }

// Adds a plain line with the given draw mode, so that only the mode and the points decide whether
// it counts as closed. The pointer returned is the line now in the list: tests compare it with a
// search result, and may change its points between searches.
TMapLine* AddShape(TMapData& d, const QString& mode, std::initializer_list<TPoint> pts) {
  TMapLine* l = MakeLine(LineTypes::Plain, pts);
  l->DrawMode = mode;
  d.Lines.Add(l);
  return l;
}

}  // namespace

// --- DistanceToSegment ---

TEST(DistanceToSegment, MeasuresToTheNearestPointOfTheSegment) {
  EXPECT_DOUBLE_EQ(DistanceToSegment({5, 4}, {0, 0}, {10, 0}), 4.0);    // beside the middle
  EXPECT_DOUBLE_EQ(DistanceToSegment({-3, 4}, {0, 0}, {10, 0}), 5.0);   // before A: to A
  EXPECT_DOUBLE_EQ(DistanceToSegment({13, -4}, {0, 0}, {10, 0}), 5.0);  // beyond B: to B
  EXPECT_DOUBLE_EQ(DistanceToSegment({0, 10}, {0, 0}, {10, 10}), std::sqrt(50.0));
  EXPECT_DOUBLE_EQ(DistanceToSegment({3, 4}, {0, 0}, {0, 0}), 5.0);  // a segment of one point
}

TEST(DistanceToSegment, StaysExactAcrossTheWholeCoordinateRange) {
  EXPECT_DOUBLE_EQ(DistanceToSegment({0, 0}, {Min32, 0}, {Max32, 0}), 0.0);
  EXPECT_DOUBLE_EQ(DistanceToSegment({0, 5}, {Min32, 0}, {Max32, 0}), 5.0);
  // The segment is a single point, so the result is the distance between opposite corners of the
  // range. The expected value is worked out in float, where neighbouring numbers of this size are
  // 512 apart; a result kept in double would differ by about 100 and fail.
  EXPECT_DOUBLE_EQ(DistanceToSegment({Max32, Max32}, {Min32, Min32}, {Min32, Min32}),
                   double(std::hypot(float(4294967295.0), float(4294967295.0))));
  // The point is the corner facing the diagonal of a square with side 4294967295, so the distance
  // is the side over the square root of 2, about 3037000499. The tolerance of 1 is far below the
  // 256 between floats of this size, so rounding to float would fail here.
  const double d = DistanceToSegment({Min32, Max32}, {Min32, Min32}, {Max32, Max32});
  EXPECT_NEAR(d, 4294967295.0 / std::sqrt(2.0), 1.0);
}

// --- FindTextAt ---

class FindTextAtTest : public ::testing::TestWithParam<PointCase> {};

// The two texts lie far enough apart that no case can hit the wrong one: the first square ends
// before 130, the second starts after 920.
TEST_P(FindTextAtTest, SquareAroundTheLocation) {
  TMapData d;
  AddText(d, {100, 100}, QString());                       // half side 30
  AddText(d, {1000, 1000}, QStringLiteral("あいうえお"));  // 5 x 16 = half side 80
  EXPECT_EQ(FindTextAt(d, GetParam().p) != nullptr, GetParam().hit);
}

// A hit needs both offsets to be below the half side: 29 of 30 is in, 30 is out. EmptyCorner29 is
// 29 off on both axes, about 41 away in a straight line, and still hits, which a circle of radius
// 30 would not allow.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, FindTextAtTest,
    ::testing::Values(PointCase{"EmptyRight29", {129, 100}, true},
                      PointCase{"EmptyRight30", {130, 100}, false}, PointCase{"EmptyLeft29", {71, 100}, true},
                      PointCase{"EmptyLeft30", {70, 100}, false}, PointCase{"EmptyDown29", {100, 129}, true},
                      PointCase{"EmptyUp30", {100, 70}, false}, PointCase{"EmptyCorner29", {129, 71}, true},
                      PointCase{"EmptyCornerOut", {129, 130}, false},
                      PointCase{"FiveCharsCorner79", {1079, 921}, true},
                      PointCase{"FiveCharsRight80", {1080, 1000}, false},
                      PointCase{"FiveCharsDown80", {1000, 1080}, false}),
    [](const auto& info) { return CaseName(info.param); });

TEST(FindTextAt, LastAddedWinsAndOddSizesStaySafe) {
  TMapData d;
  EXPECT_EQ(FindTextAt(d, {0, 0}), nullptr);
  TMapText* older = AddText(d, {100, 100}, QStringLiteral("a"));
  TMapText* newer = AddText(d, {110, 100}, QStringLiteral("b"));
  // The squares reach 30 to each side, so x = 105 is in both, while x = 75 is 25 from the older
  // text but 35 from the newer.
  EXPECT_EQ(FindTextAt(d, {105, 100}), newer);
  EXPECT_EQ(FindTextAt(d, {75, 100}), older);

  // A size that is not a number keeps the smallest square; a huge size and a
  // far location do not overflow.
  d.Texts.Clear();
  AddText(d, {500, 500}, QStringLiteral("abc"), std::numeric_limits<float>::quiet_NaN());
  EXPECT_NE(FindTextAt(d, {529, 500}), nullptr);
  EXPECT_EQ(FindTextAt(d, {530, 500}), nullptr);
  d.Texts.Clear();
  // Three characters of size 3e38 come to 9e38, more than a float can hold, and the point is
  // 4294967295 away on each axis. The text must be found all the same.
  TMapText* far = AddText(d, {Min32, Max32}, QStringLiteral("abc"), 3e38f);
  EXPECT_EQ(FindTextAt(d, {Max32, Min32}), far);
}

// --- FindSymbolAt ---

class FindSymbolAtTest : public ::testing::TestWithParam<PointCase> {};

// The symbol's 32 pixels and the margin give 100 - 10 = 90 and 100 + 32 + 10 = 142, so 141 is the
// last coordinate inside.
TEST_P(FindSymbolAtTest, BoxWithMarginOfTen) {
  TMapData d;
  AddSymbol(d, {100, 100});  // box (90,90) to (142,142), right and bottom open
  EXPECT_EQ(FindSymbolAt(d, GetParam().p) != nullptr, GetParam().hit);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, FindSymbolAtTest,
    ::testing::Values(PointCase{"TopLeft", {90, 90}, true}, PointCase{"BottomRight", {141, 141}, true},
                      PointCase{"RightEdge", {142, 120}, false}, PointCase{"BottomEdge", {120, 142}, false},
                      PointCase{"LeftOfBox", {89, 120}, false}, PointCase{"AboveBox", {120, 89}, false}),
    [](const auto& info) { return CaseName(info.param); });

TEST(FindSymbolAt, LaterSymbolWinsAndExtremeBoxesStaySafe) {
  TMapData d;
  TMapSymbol* older = AddSymbol(d, {100, 100});
  TMapSymbol* newer = AddSymbol(d, {120, 120});
  // The newer box runs from 110 up to 162 and overlaps the older one at 125; 95 lies in the older
  // box alone.
  EXPECT_EQ(FindSymbolAt(d, {125, 125}), newer);
  EXPECT_EQ(FindSymbolAt(d, {95, 95}), older);

  d.Symbols.Clear();
  // The right and bottom edges, location plus size plus margin, are beyond 32 bits. Wrapped, they
  // would be negative and leave an empty box. The left edge stays at Max32 - 10, which is inside,
  // with Max32 - 11 outside.
  TMapSymbol* edge = AddSymbol(d, {Max32, Max32}, Max32, Max32);
  EXPECT_EQ(FindSymbolAt(d, {Max32, Max32}), edge);
  EXPECT_EQ(FindSymbolAt(d, {Max32 - 10, Max32 - 10}), edge);
  EXPECT_EQ(FindSymbolAt(d, {Max32 - 11, Max32}), nullptr);
  d.Symbols.Clear();
  AddSymbol(d, {Min32, Min32}, Min32, Min32);  // a negative size gives an empty box
  EXPECT_EQ(FindSymbolAt(d, {Min32, Min32}), nullptr);
}

// --- FindLineAt ---

struct LineCase {
  const char* name;
  QString type;
  float width;
  QList<TPoint> points;
  TPoint p;
  bool hit;
};

class FindLineAtTest : public ::testing::TestWithParam<LineCase> {};

// The segment limits in the cases fit half the width plus 3, but at least 6: 20 / 2 + 3 = 13, 6 /
// 2 + 3 = 6, and width 1 stays at 6. A distance equal to the limit misses.
TEST_P(FindLineAtTest, Thresholds) {
  const LineCase& c = GetParam();
  TMapData d;
  TMapLine* l = AddEditable(d.Lines, MakeLine(c.type, {}, c.width));
  l->Points = c.points;
  EXPECT_EQ(FindLineAt(d, c.p) != nullptr, c.hit);
}

// The cases and the tests below call LineTypes::Plain by the name Solid.
const QString Solid = LineTypes::Plain;
const QString Road = LineTypes::Road;
const QString TextLine = LineTypes::Text;

// PastTheEndAt6 is 6 from the segment, which misses, but hits through the end vertex, whose limit
// is 7. OnePointDiagonal is 5 off on both axes, about 7.07 away, so vertices are measured in a
// straight line. TextFarFromSegment is 21 off on both axes, about 29.7 and under 30.
// NoClosingSegment asks on the straight way from the last point back to the first, which is no
// part of the line. In ExtremeVertex a wrapped difference would be 1 on each axis and give a false
// hit.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, FindLineAtTest,
    ::testing::Values(
        // width 20: threshold 13 from a segment
        LineCase{"Width20At12", Road, 20.0f, {{0, 100}, {200, 100}}, {100, 112}, true},
        LineCase{"Width20At13", Road, 20.0f, {{0, 100}, {200, 100}}, {100, 87}, false},
        // width 6 or less: threshold 6
        LineCase{"Width6At5", Solid, 6.0f, {{0, 100}, {200, 100}}, {100, 105}, true},
        LineCase{"Width6At6", Solid, 6.0f, {{0, 100}, {200, 100}}, {100, 106}, false},
        LineCase{"Width1At6", Solid, 1.0f, {{0, 100}, {200, 100}}, {100, 94}, false},
        LineCase{"PastTheEndAt6", Solid, 1.0f, {{0, 100}, {200, 100}}, {206, 100}, true},
        LineCase{"NoClosingSegment", Solid, 1.0f, {{0, 0}, {100, 0}, {100, 100}}, {50, 50}, false},
        // vertices: within 7
        LineCase{"OnePointAt6", Solid, 10.0f, {{50, 50}}, {56, 50}, true},
        LineCase{"OnePointAt7", Solid, 10.0f, {{50, 50}}, {57, 50}, false},
        LineCase{"OnePointDiagonal", Solid, 10.0f, {{50, 50}}, {55, 55}, false},
        // text lines: within 30 of the first point
        LineCase{"TextOnePointAt29", TextLine, 10.0f, {{50, 50}}, {50, 79}, true},
        LineCase{"TextOnePointAt30", TextLine, 10.0f, {{50, 50}}, {50, 80}, false},
        LineCase{"TextFarFromSegment", TextLine, 1.0f, {{100, 100}, {500, 100}}, {79, 121}, true},
        LineCase{"TextLastPointIsPlain", TextLine, 1.0f, {{100, 100}, {500, 100}}, {500, 110}, false},
        LineCase{"SolidFirstPointIsPlain", Solid, 1.0f, {{100, 100}, {500, 100}}, {100, 120}, false},
        // far coordinates do not wrap around
        LineCase{"ExtremeSegment", Solid, 1.0f, {{Min32, Min32}, {Max32, Max32}}, {5, -5}, false},
        LineCase{"ExtremeSegmentOn", Solid, 1.0f, {{Min32, Min32}, {Max32, Max32}}, {7, 7}, true},
        LineCase{"ExtremeVertex", Solid, 1.0f, {{Max32, Max32}}, {Min32, Min32}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindLineAt, LastAddedWinsAndEmptyLinesAreSkipped) {
  TMapData d;
  EXPECT_EQ(FindLineAt(d, {0, 0}), nullptr);
  d.Lines.Add(MakeLine(TextLine, {}));
  TMapLine* older = AddEditable(d.Lines, MakeLine(Solid, {{0, 100}, {200, 100}}));
  TMapLine* newer = AddEditable(d.Lines, MakeLine(Solid, {{100, 0}, {100, 200}}));
  // The two lines cross at (100,100); (20,100) is 80 away from the newer one.
  EXPECT_EQ(FindLineAt(d, {100, 100}), newer);
  EXPECT_EQ(FindLineAt(d, {20, 100}), older);
}

// --- FindClosedShapeAt ---

TEST(FindClosedShapeAt, OnlyClosedModesWithThreePointsOrMore) {
  TMapData d;
  const std::initializer_list<TPoint> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  // These two stay in the map throughout and must never be found: the first has a closed outline
  // but the wrong mode, the second the right mode but only two points.
  AddShape(d, DrawModes::Straight, square);
  AddShape(d, DrawModes::Rectangle, {{0, 0}, {100, 100}});
  EXPECT_EQ(FindClosedShapeAt(d, {50, 50}), nullptr);

  for (const QString& mode : {DrawModes::Rectangle, DrawModes::Circle, DrawModes::Freehand}) {
    SCOPED_TRACE(mode.toStdString());
    TMapLine* l = AddShape(d, mode, square);
    l->IsFilled = true;  // a filled shape is found again
    EXPECT_EQ(FindClosedShapeAt(d, {50, 50}), l);
    EXPECT_EQ(FindClosedShapeAt(d, {150, 50}), nullptr);
    EXPECT_EQ(FindClosedShapeAt(d, {50, -1}), nullptr);
    d.Lines.Remove(l);
  }
}

TEST(FindClosedShapeAt, FreeCurveEndsAtMostFiftyApart) {
  TMapData d;
  // An open U whose ends are joined for the test: (0,0) down, across, up to (50,0).
  TMapLine* closed = AddShape(d, DrawModes::Freehand, {{0, 0}, {0, 100}, {50, 100}, {50, 0}});
  EXPECT_EQ(FindClosedShapeAt(d, {25, 50}), closed);
  EXPECT_EQ(FindClosedShapeAt(d, {25, -5}), nullptr);
  // The line is changed in place, so the next search must work from its present points. Ends 51
  // apart no longer count as closed, though the point asked for has not moved.
  closed->Points.last() = TPoint(51, 0);
  EXPECT_EQ(FindClosedShapeAt(d, {25, 50}), nullptr);
  // The gap is measured in a straight line: 30 across and 40 down make exactly 50, which still
  // counts as closed.
  closed->Points.last() = TPoint(30, 40);  // 50 apart on a diagonal
  EXPECT_EQ(FindClosedShapeAt(d, {10, 90}), closed);
}

// The first half alone would also pass if the smallest shape won. Adding the outer shape again
// after the inner one shows that the order in the list decides, not the size.
TEST(FindClosedShapeAt, NestedShapesGiveTheLastAddedContainingThePoint) {
  TMapData d;
  TMapLine* outer = AddShape(d, DrawModes::Rectangle, {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}});
  TMapLine* inner = AddShape(d, DrawModes::Rectangle, {{50, 50}, {150, 50}, {150, 150}, {50, 150}, {50, 50}});
  EXPECT_EQ(FindClosedShapeAt(d, {100, 100}), inner);
  EXPECT_EQ(FindClosedShapeAt(d, {20, 20}), outer);
  // Added in the other order, the outer one covers the inner.
  d.Lines.Remove(outer);
  outer = AddShape(d, DrawModes::Rectangle, {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}});
  EXPECT_EQ(FindClosedShapeAt(d, {100, 100}), outer);
  EXPECT_NE(FindClosedShapeAt(d, {100, 100}), inner);
}

TEST(FindClosedShapeAt, RayTestDoesNotOverflowOnFarCorners) {
  TMapData d;
  // A diamond spanning the whole coordinate range: the products of its edges
  // do not fit 32 bits (a wrapped product counts a false crossing at the origin).
  TMapLine* diamond = AddShape(d, DrawModes::Rectangle, {{0, Min32}, {Max32, 0}, {0, Max32}, {Min32, 0}});
  // The diamond's last point does not repeat its first, so the search has to supply the closing
  // edge itself.
  EXPECT_EQ(FindClosedShapeAt(d, {0, 0}), diamond);
  EXPECT_EQ(FindClosedShapeAt(d, {-1000, 1000}), diamond);
  // Just past the lower right edge, where x + y = Max32: the two coordinates add up to 19 more
  // than that.
  EXPECT_EQ(FindClosedShapeAt(d, {Max32 / 2 + 10, Max32 / 2 + 10}), nullptr);
  EXPECT_EQ(FindClosedShapeAt(d, {Min32, Min32}), nullptr);
}

// --- the selecting press ---

using SelectingPress = MapWindowTest;

TEST_F(SelectingPress, TextsBeforeSymbolsBeforeLines) {
  Doc().Lines.Add(MakeLine(Solid, {{0, 100}, {300, 100}}));
  TMapText* text = AddText(Doc(), {110, 100}, QStringLiteral("駅"));
  AddSymbol(Doc(), {100, 90});  // added after the text, over it

  // This point is on the text, in the symbol's box and 2 from the line, so only the order of the
  // searches picks the text. The drag offset is the press minus the text's location, (112,102) -
  // (110,100).
  Click(112, 102);
  EXPECT_EQ(Form.SelectedText(), text);
  EXPECT_EQ(TFormMapTest::DragOffset(Form), TPoint(2, 2));
  EXPECT_EQ(Form.SelectedSymbol(), nullptr);

  Click(250, 100);
  EXPECT_EQ(Form.SelectedLine(), Doc().Lines[0]);
  EXPECT_EQ(Form.SelectedText(), nullptr);
  EXPECT_EQ(TFormMapTest::Last(Form), TPoint(250, 100));

  // The click on the line has already dropped the text from the selection, so no selection refers
  // to it when the list is emptied. The next press is both in the symbol's box and on the line.
  Doc().Texts.Clear();
  Press(120, 100);
  EXPECT_EQ(Form.SelectedSymbol(), Doc().Symbols[0]);
  EXPECT_EQ(Form.MovedSymbol(), Doc().Symbols[0]);
  EXPECT_EQ(Form.SelectedLine(), nullptr);
  Release(120, 100);
  // A symbol counts as moved only between press and release; its selection outlasts the release.
  EXPECT_EQ(Form.MovedSymbol(), nullptr);
  EXPECT_EQ(Form.SelectedSymbol(), Doc().Symbols[0]);

  // Nothing under the pointer: the selection goes and a drawing starts.
  Press(400, 300);
  EXPECT_EQ(Form.SelectedSymbol(), nullptr);
  EXPECT_TRUE(Form.IsDrawing());
  EXPECT_EQ(Form.CurrentPoints(), QList<TPoint>({TPoint(400, 300)}));
  Release(400, 300);
  // A press and release on one spot leaves a single point, which is not kept as a line. Nothing in
  // this test, selecting included, adds an undo step.
  EXPECT_EQ(Doc().Lines.Count(), 1);
  EXPECT_EQ(Form.UndoCount(), 0);
}

TEST_F(SelectingPress, TextLineHandsItsFontToTheSettings) {
  TMapLine* l = AddEditable(Doc().Lines, MakeLine(TextLine, {{100, 100}, {400, 100}}));
  l->FontName = QStringLiteral("Yu Gothic UI");
  l->FontSize = 24.5f;
  l->TextStyle = fsBold | fsUnderline;
  l->TextColor = 0x0000FF;
  l->IsVertical = true;
  l->Text = QStringLiteral("川沿いの道");
  l->LineColor = 0x00FF00;
  TMapLine* road = AddEditable(Doc().Lines, MakeLine(Road, {{100, 300}, {400, 300}}));
  road->FontName = QStringLiteral("Other");

  // The point is 20 from the segment but 25 from the first point (15 across, 20 down), within the
  // 30 a text line allows there.
  Click(115, 120);  // near the first point only
  EXPECT_EQ(Form.SelectedLine(), l);
  EXPECT_EQ(DrawingSettings.FontName, QStringLiteral("Yu Gothic UI"));
  EXPECT_EQ(DrawingSettings.FontSize, 24.5f);
  EXPECT_EQ(DrawingSettings.TextStyle, fsBold | fsUnderline);
  EXPECT_EQ(DrawingSettings.TextColor, 0x0000FFu);
  EXPECT_TRUE(DrawingSettings.IsVertical);
  // Only the font, its size, style and colour and the direction are handed over. The line's own
  // text and line colour differ from the settings and must stay out of them.
  EXPECT_TRUE(DrawingSettings.Text.isEmpty());
  EXPECT_EQ(DrawingSettings.LineColor, clBlack);

  Click(200, 300);  // another type hands nothing over
  // The road was given the font name "Other", so the settings would show it if a road handed over
  // its font as well.
  EXPECT_EQ(Form.SelectedLine(), road);
  EXPECT_EQ(DrawingSettings.FontName, QStringLiteral("Yu Gothic UI"));
}
