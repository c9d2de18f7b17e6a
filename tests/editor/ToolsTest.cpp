/*
 * Checks how pointer and key input becomes edits of the map, at two levels. The first tests call
 * UpdateShapePoints and IsKeptShape directly and compare the resulting point lists. The window
 * tests use the MapWindowTest fixture: DrawingSettings decides what a press does, the fixture's
 * input helpers send the gesture to Form, and the outcome is read from Doc(), the selection and
 * the undo and redo counts. The last test sends its input through QTest to the native window
 * instead. Steps within a window test share one document, selection and history, so adding or
 * moving a step changes the counts expected after it.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "TestUtil.h"
#include "ToolsTestInput.h"
#include "editor/ShapeBuilder.h"

namespace {

// The ends of the 32-bit range, used as coordinates where plain addition would overflow.
constexpr int32_t Min32 = INT32_MIN;
constexpr int32_t Max32 = INT32_MAX;

const QString& Straight = DrawModes::Straight;
// The name differs from the constant it refers to: FreeCurve is DrawModes::Freehand.
const QString& FreeCurve = DrawModes::Freehand;
const QString& Circle = DrawModes::Circle;
const QString& Rectangle = DrawModes::Rectangle;

using Points = QList<TPoint>;

// Goes round from the top left corner and repeats it as the fifth point, the same order in which a
// drawn rectangle is built. The returned pointer lets a test watch the line while it is in the
// document.
TMapLine* AddRectangle(TMapData& d, int l, int t, int r, int b) {
  TMapLine* line = MakeLine(LineTypes::Plain, {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}}, 1.0f);
  line->DrawMode = Rectangle;
  return AddEditable(d.Lines, line);
}

}  // namespace

// --- shapes during a gesture ---

namespace {
// The points after a press at from and a move to `to`.
Points Shape(const QString& mode, TPoint from, TPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // The list holds the press point alone, as it does before the first move. A single update must
  // give the final shape from that.
  Points pts{from};
  UpdateShapePoints(pts, from, to, mods, mode);
  return pts;
}
}  // namespace

struct StraightCase {
  // Becomes part of the test's name in the generator below, so it has to be unique and made of
  // letters, digits and underscores.
  const char* name;
  Qt::KeyboardModifiers mods;
  TPoint from, to;
  Points expected;
  bool kept;
};

class StraightLine : public ::testing::TestWithParam<StraightCase> {};

TEST_P(StraightLine, SnapsAndKeepsOnlyRealLines) {
  const StraightCase& c = GetParam();
  const Points pts = Shape(Straight, c.from, c.to, c.mods);
  EXPECT_EQ(pts, c.expected);
  // Decided on the snapped points and not on the raw pointer position. Among the two-point lines,
  // length 1 is refused and length 2 is kept.
  EXPECT_EQ(IsKeptShape(pts), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, StraightLine,
    ::testing::Values(
        StraightCase{"Plain", Qt::NoModifier, {10, 10}, {60, 10}, {{10, 10}, {60, 10}}, true},
        StraightCase{"LengthOneDropped", Qt::NoModifier, {10, 10}, {11, 10}, {{10, 10}, {11, 10}}, false},
        StraightCase{"LengthTwoKept", Qt::NoModifier, {10, 10}, {12, 10}, {{10, 10}, {12, 10}}, true},
        StraightCase{"ShiftSteep", Qt::ShiftModifier, {100, 100}, {130, 140}, {{100, 100}, {100, 140}}, true},
        StraightCase{"ShiftTieGoesVertical",
                     Qt::ShiftModifier,
                     {100, 100},
                     {140, 140},
                     {{100, 100}, {100, 140}},
                     true},
        StraightCase{"ShiftFlat", Qt::ShiftModifier, {100, 100}, {140, 130}, {{100, 100}, {140, 100}}, true},
        StraightCase{"CtrlFlat", Qt::ControlModifier, {100, 100}, {200, 130}, {{100, 100}, {204, 100}}, true},
        StraightCase{
            "CtrlDiagonal", Qt::ControlModifier, {100, 100}, {150, 55}, {{100, 100}, {147, 53}}, true},
        StraightCase{
            "CtrlSteep", Qt::ControlModifier, {100, 100}, {120, 200}, {{100, 100}, {100, 202}}, true},
        StraightCase{
            "CtrlBackwards", Qt::ControlModifier, {200, 100}, {100, 90}, {{200, 100}, {100, 100}}, true},
        StraightCase{"ShiftBeatsCtrl",
                     Qt::ShiftModifier | Qt::ControlModifier,
                     {100, 100},
                     {200, 130},
                     {{100, 100}, {200, 100}},
                     true},
        StraightCase{
            "ShiftNearlyFlat", Qt::ShiftModifier, {100, 100}, {140, 101}, {{100, 100}, {140, 100}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeBuilder, CircleHasSeventyThreePointsInItsBox) {
  const Points pts = Shape(Circle, {100, 100}, {50, 140});
  // One point for every 5 degrees is 72, and the first is repeated to close the outline. Index 18
  // is therefore 90 degrees and index 6 is 30. The size must be right before the indexing below.
  ASSERT_EQ(pts.size(), 73);
  EXPECT_EQ(pts.first(), pts.last());
  // Centre (75, 120), half-axes 25 and 20, starting at 0 degrees and turning clockwise on screen.
  EXPECT_EQ(pts[0], TPoint(100, 120));
  EXPECT_EQ(pts[18], TPoint(75, 140));
  EXPECT_EQ(pts[36], TPoint(50, 120));
  EXPECT_EQ(pts[54], TPoint(75, 100));
  EXPECT_EQ(pts[6], TPoint(75 + 22, 120 + 10));  // 30 degrees: 21.65 and 10.0 rounded
  for (const TPoint& p : pts) {
    // Rounding may not push a point outside the box spanned by the press and the pointer.
    EXPECT_TRUE(p.X >= 50 && p.X <= 100 && p.Y >= 100 && p.Y <= 140) << p.X << "," << p.Y;
  }

  // Shift: a 50 x 50 box to the left of and below the press point.
  const Points round = Shape(Circle, {300, 100}, {250, 140}, Qt::ShiftModifier);
  // The pointer went 50 left and 40 down. The larger distance gives the side and each direction is
  // kept, so the box runs from 250 to 300 and from 100 to 150.
  ASSERT_EQ(round.size(), 73);
  EXPECT_EQ(round[0], TPoint(300, 125));
  EXPECT_EQ(round[18], TPoint(275, 150));
  EXPECT_EQ(round[36], TPoint(250, 125));
  EXPECT_EQ(round[54], TPoint(275, 100));

  // Narrower than two pixels: no points at all.
  EXPECT_TRUE(Shape(Circle, {100, 100}, {101, 160}).isEmpty());
}

struct RectangleCase {
  const char* name;
  Qt::KeyboardModifiers mods;
  TPoint from, to;
  Points expected;
};

// There is no flag for keeping here as in StraightCase: all the rectangles listed have to be kept,
// even the one without any width.
class RectangleDrawing : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(RectangleDrawing, FivePointsClosingTheOutline) {
  const RectangleCase& c = GetParam();
  const Points pts = Shape(Rectangle, c.from, c.to, c.mods);
  // The corners come out from the top left, clockwise, whichever way the pointer went: UpAndLeft
  // starts at (20, 30), where the pointer ended. With Shift the larger side counts, so 30 by 10
  // becomes 30 by 30.
  EXPECT_EQ(pts, c.expected);
  EXPECT_TRUE(IsKeptShape(pts));
}

INSTANTIATE_TEST_SUITE_P(Gestures, RectangleDrawing,
                         ::testing::Values(RectangleCase{"Degenerate",
                                                         Qt::NoModifier,
                                                         {20, 20},
                                                         {20, 80},
                                                         {{20, 20}, {20, 20}, {20, 80}, {20, 80}, {20, 20}}},
                                           RectangleCase{"UpAndLeft",
                                                         Qt::NoModifier,
                                                         {50, 50},
                                                         {20, 30},
                                                         {{20, 30}, {50, 30}, {50, 50}, {20, 50}, {20, 30}}},
                                           RectangleCase{"ShiftSquare",
                                                         Qt::ShiftModifier,
                                                         {20, 20},
                                                         {50, 30},
                                                         {{20, 20}, {50, 20}, {50, 50}, {20, 50}, {20, 20}}},
                                           RectangleCase{"CtrlIgnored",
                                                         Qt::ControlModifier,
                                                         {20, 20},
                                                         {50, 30},
                                                         {{20, 20}, {50, 20}, {50, 30}, {20, 30}, {20, 20}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeBuilder, FreeCurveKeepsEveryDistinctPoint) {
  Points pts{{10, 10}};
  const Qt::KeyboardModifiers mods = Qt::ShiftModifier | Qt::ControlModifier;  // ignored
  // Each position is sent twice, as when the pointer rests. A point equal to the last one is not
  // added, so the start and four updates give three points.
  for (TPoint p : {TPoint(20, 10), TPoint(20, 10), TPoint(30, 15), TPoint(30, 15)})
    UpdateShapePoints(pts, {10, 10}, p, mods, FreeCurve);
  EXPECT_EQ(pts, Points({{10, 10}, {20, 10}, {30, 15}}));
}

TEST(ShapeBuilder, OtherMethodsLeaveThePointsAlone) {
  Points pts{{1, 2}, {3, 4}};
  // A mode name that is not known must neither clear nor extend the list, even though the pointer
  // is far away.
  UpdateShapePoints(pts, {1, 2}, {50, 50}, Qt::NoModifier, QStringLiteral("その他"));
  EXPECT_EQ(pts, Points({{1, 2}, {3, 4}}));
  EXPECT_FALSE(IsKeptShape(Points({{5, 5}})));
  EXPECT_FALSE(IsKeptShape(Points({{5, 5}, {6, 6}})));  // 1.41 long
  // Three points are kept, though each step is as short as the single one just refused.
  EXPECT_TRUE(IsKeptShape(Points({{5, 5}, {6, 6}, {7, 7}})));
}

// --- drawing in the window ---

TEST_F(MapWindowTest, DrawingCommitsRealShapesWithOneSnapshotEach) {
  DrawingSettings.DrawMode = Straight;
  Press(10, 10);
  Move(60, 10);
  // While the button is down the shape exists only here. The document gets its line at the
  // release, which also empties this list.
  EXPECT_EQ(Form.CurrentPoints(), Points({{10, 10}, {60, 10}}));  // the preview
  Release(60, 10);
  EXPECT_FALSE(Form.IsDrawing());
  EXPECT_TRUE(Form.CurrentPoints().isEmpty());
  ASSERT_EQ(Doc().Lines.Count(), 1);
  EXPECT_EQ(Doc().Lines[0]->Points, Points({{10, 10}, {60, 10}}));
  EXPECT_EQ(Form.UndoCount(), 1);

  Drag({{10, 30}, {11, 30}});  // length 1: dropped
  EXPECT_EQ(Doc().Lines.Count(), 1);
  // A dropped shape must leave no undo step, or the next undo would seem to do nothing.
  EXPECT_EQ(Form.UndoCount(), 1);

  DrawingSettings.DrawMode = Circle;
  // Only the press and the last position shape a circle. The box is (50, 100) to (100, 140), so
  // the lowest point, index 18, is (75, 140), and the stop at (80, 130) leaves no trace.
  Drag({{100, 100}, {80, 130}, {50, 140}});
  ASSERT_EQ(Doc().Lines.Count(), 2);
  EXPECT_EQ(Doc().Lines[1]->Points.size(), 73);
  EXPECT_EQ(Doc().Lines[1]->Points[18], TPoint(75, 140));
  Press(100, 300);
  Move(101, 360);  // narrower than two pixels: nothing to preview
  EXPECT_TRUE(Form.CurrentPoints().isEmpty());
  // An empty preview does not mean that no gesture is running. The pointer could still move on to
  // a box wide enough for a circle.
  EXPECT_TRUE(Form.IsDrawing());
  Release(101, 360);
  EXPECT_EQ(Doc().Lines.Count(), 2);

  DrawingSettings.DrawMode = FreeCurve;
  Drag({{300, 10}, {310, 10}, {310, 10}, {320, 15}});
  ASSERT_EQ(Doc().Lines.Count(), 3);
  EXPECT_EQ(Doc().Lines[2]->Points, Points({{300, 10}, {310, 10}, {320, 15}}));
  EXPECT_EQ(Doc().Lines[2]->DrawMode, FreeCurve);
  // One step each for the line, the circle and the curve, and none for the two shapes that were
  // dropped.
  EXPECT_EQ(Form.UndoCount(), 3);
}

TEST_F(MapWindowTest, ModifiersAtTheReleaseDecideTheLastPoint) {
  DrawingSettings.DrawMode = Straight;
  Press(100, 100);
  Move(130, 140, Qt::ShiftModifier);
  EXPECT_EQ(Form.CurrentPoints(), Points({{100, 100}, {100, 140}}));
  // Shift has been let go by now. The shape is worked out afresh from the release, so the line
  // ends at (130, 140) and not at the previewed (100, 140).
  Release(130, 140);
  ASSERT_EQ(Doc().Lines.Count(), 1);
  EXPECT_EQ(Doc().Lines[0]->Points, Points({{100, 100}, {130, 140}}));
}

TEST_F(MapWindowTest, NewLineTakesTheDrawingSettings) {
  DrawingSettings.DrawMode = Straight;
  DrawingSettings.LineType = LineTypes::Text;
  DrawingSettings.LineWidth = 15.0f;
  DrawingSettings.LineColor = 0x123456;
  // Set to a colour other than white so that the last check can show it is not taken over.
  DrawingSettings.FillColor = 0x00FF00;
  DrawingSettings.Text = QStringLiteral("本町通り");
  DrawingSettings.FontName = QStringLiteral("Yu Gothic UI");
  DrawingSettings.FontSize = 20.5f;
  DrawingSettings.TextStyle = fsItalic;
  DrawingSettings.TextColor = 0x0000FF;
  DrawingSettings.IsVertical = true;
  Drag({{10, 10}, {60, 10}});
  ASSERT_EQ(Doc().Lines.Count(), 1);
  const TMapLine& l = *Doc().Lines[0];
  EXPECT_EQ(l.LineType, LineTypes::Text);
  EXPECT_EQ(l.DrawMode, Straight);
  // 15 and 20.5 are exact as floats, so comparing with plain equality is sound here and for the
  // font size.
  EXPECT_EQ(l.LineWidth, 15.0f);
  EXPECT_EQ(l.LineColor, 0x123456u);
  EXPECT_EQ(l.Text, QStringLiteral("本町通り"));
  EXPECT_EQ(l.FontName, QStringLiteral("Yu Gothic UI"));
  EXPECT_EQ(l.FontSize, 20.5f);
  EXPECT_EQ(l.TextStyle, fsItalic);
  EXPECT_EQ(l.TextColor, 0x0000FFu);
  EXPECT_TRUE(l.IsVertical);
  EXPECT_FALSE(l.IsFilled);
  // A new line starts unfilled with a white fill colour. Filling is a separate press on a shape
  // that already exists.
  EXPECT_EQ(l.FillColor, clWhite);
}

TEST_F(MapWindowTest, ClickWithoutMovingAddsNothingInAnyMethod) {
  for (const QString& mode : {Straight, FreeCurve, Circle, Rectangle}) {
    // Adds the mode to the message when a check inside the loop fails.
    SCOPED_TRACE(mode.toStdString());
    DrawingSettings.DrawMode = mode;
    Click(50, 50);
    // At another place than the first click: a press left over from that one would now make a
    // shape from (50, 50) to (60, 60).
    Click(60, 60, Qt::ShiftModifier);
  }
  EXPECT_EQ(Doc().Lines.Count(), 0);
  EXPECT_EQ(Form.UndoCount(), 0);
}

TEST_F(MapWindowTest, OnlyTheLeftButtonPressesButAnyReleaseEndsTheGesture) {
  DrawingSettings.DrawMode = Straight;
  TMapSymbol* symbol = AddSymbol(Doc(), {300, 300});
  for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
    Press(10, 10, Qt::NoModifier, b);
    Move(60, 10);
    Release(60, 10, Qt::NoModifier, b);
    // The symbol lies under this point, and pressing it with the left button would select it and
    // start a drag.
    Press(310, 310, Qt::NoModifier, b);
    Release(310, 310, Qt::NoModifier, b);
  }
  EXPECT_FALSE(Form.IsDrawing());
  EXPECT_EQ(Form.SelectedSymbol(), nullptr);
  EXPECT_EQ(Doc().Lines.Count(), 0);

  // A right release commits a drawing at the release point.
  Press(10, 10);
  Move(40, 10);
  // A second button pressed during a drawing must not start over from (40, 10). The line below
  // still begins at (10, 10).
  Press(40, 10, Qt::NoModifier, Qt::RightButton);
  Release(70, 10, Qt::NoModifier, Qt::RightButton);
  EXPECT_FALSE(Form.IsDrawing());
  ASSERT_EQ(Doc().Lines.Count(), 1);
  EXPECT_EQ(Doc().Lines[0]->Points, Points({{10, 10}, {70, 10}}));
  // The left button comes up last, when its gesture is already finished.
  Release(70, 10);

  // ... and ends a symbol drag.
  Press(310, 310);
  Press(310, 310, Qt::NoModifier, Qt::RightButton);
  Release(310, 310, Qt::NoModifier, Qt::RightButton);
  Move(400, 400);
  // The move to (400, 400) came after the right release, so the symbol stays although the left
  // button has not been released.
  EXPECT_EQ(symbol->Location, TPoint(300, 300));
  Release(400, 400);
}

// --- placing symbols ---

TEST_F(MapWindowTest, PlacesFifteenPercentOfTheCellCentredOnThePress) {
  const TBitmap cell = Cell(100, 80);
  // From here on a symbol follows the pointer as a preview, and the next left press places it.
  Form.UpdateSymbol(&cell, 7);
  Move(200, 150);
  EXPECT_TRUE(TFormMapTest::HasPreview(Form));
  // 15 percent of 100 x 80 is 15 x 12. Half of that, in whole numbers 7 and 6, is taken off the
  // pointer: 200 - 7 = 193 and 150 - 6 = 144. The press has to arrive at the same place.
  EXPECT_EQ(TFormMapTest::PreviewPoint(Form), TPoint(193, 144));

  Press(200, 150);
  ASSERT_EQ(Doc().Symbols.Count(), 1);
  const TMapSymbol& s = *Doc().Symbols[0];
  EXPECT_EQ(s.Width, 15);
  EXPECT_EQ(s.Height, 12);
  EXPECT_EQ(s.Location, TPoint(193, 144));
  EXPECT_EQ(s.SymbolNumber, 7);
  // The picture keeps its full size; only the width and height at which it is shown are scaled
  // down.
  EXPECT_EQ(s.Image.Width(), 100);
  EXPECT_TRUE(s.IsTransparent);
  EXPECT_TRUE(s.Image.Transparent());
  EXPECT_EQ(s.Image.TransparentColor(), clWhite);
  EXPECT_TRUE(Form.SelectedImage().Empty());  // one copy only
  EXPECT_EQ(Form.SelectedSymbol(), nullptr);  // placing selects nothing
  EXPECT_EQ(Form.UndoCount(), 1);
  Move(220, 170);  // the button still held: nothing follows the pointer
  Release(220, 170);
  // Placing does not begin a drag, so the move with the button held leaves the symbol where it was
  // put.
  EXPECT_EQ(s.Location, TPoint(193, 144));

  // Once placed, the next press selects instead of placing.
  Click(200, 150);
  EXPECT_EQ(Doc().Symbols.Count(), 1);
  EXPECT_EQ(Form.SelectedSymbol(), Doc().Symbols[0]);
}

TEST_F(MapWindowTest, ShiftKeepsTheSymbolReadyForMoreCopies) {
  // The flag is read when a symbol is placed and reaches both the symbol and its image, as the
  // last two checks show.
  DrawingSettings.IsTransparent = false;
  const TBitmap cell = Cell(3, 10);  // 0.45 and 1.5 round to 0 (at least 1) and 2
  Form.UpdateSymbol(&cell, 2);
  Click(100, 100, Qt::ShiftModifier);
  Click(200, 100, Qt::ShiftModifier);
  EXPECT_FALSE(Form.SelectedImage().Empty());
  // Without Shift the press still places a copy, the third, and only then gives up the image.
  Click(300, 100);
  EXPECT_TRUE(Form.SelectedImage().Empty());
  ASSERT_EQ(Doc().Symbols.Count(), 3);
  EXPECT_EQ(Form.UndoCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const TMapSymbol& s = *Doc().Symbols[i];
    // Half of the 1 x 2 size in whole numbers is 0 and 1, so x is the click's own and y is 100 - 1
    // = 99.
    EXPECT_EQ(s.Location, TPoint(100 * (i + 1), 99));
    EXPECT_EQ(s.Width, 1);
    EXPECT_EQ(s.Height, 2);
    EXPECT_FALSE(s.IsTransparent);
    EXPECT_FALSE(s.Image.Transparent());
  }
}

// --- filling ---

TEST_F(MapWindowTest, FillArmedFillsTheShapeUnderThePress) {
  TMapLine* shape = AddRectangle(Doc(), 50, 50, 150, 150);
  // Arms filling: the next press fills a shape instead of selecting or drawing.
  DrawingSettings.IsFilled = true;
  DrawingSettings.FillColor = 0x0000FF;

  Click(100, 100, Qt::ShiftModifier);  // Shift keeps it armed
  EXPECT_TRUE(shape->IsFilled);
  EXPECT_EQ(shape->FillColor, 0x0000FFu);
  EXPECT_TRUE(DrawingSettings.IsFilled);
  EXPECT_EQ(Form.UndoCount(), 1);
  EXPECT_EQ(Form.SelectedLine(), nullptr);  // no selection, no drawing
  EXPECT_FALSE(Form.IsDrawing());

  DrawingSettings.FillColor = 0x00FF00;
  Click(60, 60);
  EXPECT_EQ(shape->FillColor, 0x00FF00u);
  // A press without Shift uses the fill up, so the next one draws or selects again.
  EXPECT_FALSE(DrawingSettings.IsFilled);
  EXPECT_EQ(Form.UndoCount(), 2);
  Form.Undo();
  // Undo takes back the second fill only, so the first colour returns. The line is looked up again
  // and not read through shape, since the restored document may hold other objects.
  EXPECT_EQ(Doc().Lines[0]->FillColor, 0x0000FFu);
}

TEST_F(MapWindowTest, FillArmedOutsideEveryShapeChangesNothing) {
  AddRectangle(Doc(), 50, 50, 150, 150);
  DrawingSettings.IsFilled = true;
  Click(300, 300, Qt::ShiftModifier);
  // Shift keeps the fill armed even when the press hits nothing.
  EXPECT_TRUE(DrawingSettings.IsFilled);
  // The press on empty ground uses the fill up. The rest of the drag must not turn into a drawing,
  // though it is long enough for a line.
  Drag({{300, 300}, {350, 300}});
  EXPECT_FALSE(DrawingSettings.IsFilled);
  EXPECT_EQ(Doc().Lines.Count(), 1);
  EXPECT_FALSE(Doc().Lines[0]->IsFilled);
  // Nothing was changed, so neither miss may leave an undo step.
  EXPECT_EQ(Form.UndoCount(), 0);
  EXPECT_FALSE(Form.IsDrawing());
}

// --- dragging ---

TEST_F(MapWindowTest, DraggingALineMovesEveryPointWithOneUndo) {
  TMapLine* l = AddEditable(Doc().Lines, MakeLine(LineTypes::Road, {{50, 50}, {150, 50}, {150, 120}}));
  Drag({{100, 50}, {101, 49}, {103, 48}, {105, 47}});
  // The pointer went from (100, 50) to (105, 47), so 5 is added to each x and 3 taken from each y.
  // The stops on the way must not add up to more than that.
  EXPECT_EQ(l->Points, Points({{55, 47}, {155, 47}, {155, 117}}));
  // The snapshot belongs to the gesture and not to the single move; otherwise one drag would need
  // several undos.
  EXPECT_EQ(Form.UndoCount(), 1);
  EXPECT_EQ(Form.SelectedLine(), l);

  // Without the button the selected line stays put.
  Move(200, 200);
  EXPECT_EQ(l->Points[0], TPoint(55, 47));

  // Key returns true when the window has dealt with the key.
  EXPECT_TRUE(Key(Qt::Key_Z, Qt::ControlModifier));
  EXPECT_EQ(Doc().Lines[0]->Points, Points({{50, 50}, {150, 50}, {150, 120}}));
  // An undo drops the selection, which referred to the document as it was before.
  EXPECT_EQ(Form.SelectedLine(), nullptr);

  // A second drag takes a snapshot of its own.
  Drag({{100, 50}, {100, 60}});
  Drag({{100, 60}, {100, 70}});
  // The undo above brought the count back to 0, so these are the two new drags. The second one
  // grabs the line at y = 60, where the first has left it.
  EXPECT_EQ(Form.UndoCount(), 2);
}

TEST_F(MapWindowTest, DraggedSymbolCentreFollowsThePointer) {
  TMapSymbol* s = AddSymbol(Doc(), {100, 100}, 32, 20);
  Press(105, 105);
  Move(200, 200);
  Move(250, 210);
  // The press was off centre, but the centre still goes to the pointer: 250 - 32 / 2 = 234 and 210
  // - 20 / 2 = 200.
  EXPECT_EQ(s->Location, TPoint(234, 200));
  Release(250, 210);
  EXPECT_EQ(Form.UndoCount(), 1);
  // Cleared by the release. The symbol may stay selected, but the following move must not take it
  // along.
  EXPECT_EQ(Form.MovedSymbol(), nullptr);
  Move(300, 300);
  EXPECT_EQ(s->Location, TPoint(234, 200));
  // Selecting without moving takes no snapshot.
  Click(240, 205);
  EXPECT_EQ(Form.UndoCount(), 1);
}

TEST_F(MapWindowTest, DraggedTextKeepsItsGrabOffset) {
  TMapText* t = AddText(Doc(), {100, 100});
  Drag({{110, 95}, {150, 150}, {160, 170}});
  // Unlike a symbol, a text keeps its distance from the pointer. At the press that was 100 - 110 =
  // -10 and 100 - 95 = 5, so the pointer at (160, 170) puts it at (150, 175).
  EXPECT_EQ(t->Location, TPoint(150, 175));
  EXPECT_EQ(Form.UndoCount(), 1);
  Move(0, 0);
  EXPECT_EQ(t->Location, TPoint(150, 175));
}

TEST_F(MapWindowTest, DeleteOrUndoDuringASymbolDragEndsIt) {
  AddSymbol(Doc(), {100, 100});
  Press(110, 110);
  Move(120, 120);
  EXPECT_TRUE(Key(Qt::Key_Delete));
  EXPECT_EQ(Doc().Symbols.Count(), 0);
  // Delete has to end the drag along with the selection, because the next move would otherwise go
  // to a symbol that no longer exists.
  EXPECT_EQ(Form.MovedSymbol(), nullptr);
  Move(200, 200);  // moves nothing, touches nothing freed
  Release(200, 200);
  EXPECT_EQ(Doc().Symbols.Count(), 0);

  EXPECT_TRUE(Key(Qt::Key_Z, Qt::ControlModifier));  // back before the delete
  ASSERT_EQ(Doc().Symbols.Count(), 1);
  // A copy of the position, taken as found: the undo goes back only to the moment before the
  // delete, when the symbol had already been dragged. The symbol itself may be replaced by the
  // next undo.
  const TPoint before = Doc().Symbols[0]->Location;
  Press(before.X + 5, before.Y + 5);
  Move(300, 300);
  EXPECT_TRUE(Key(Qt::Key_Z, Qt::ControlModifier));  // undo the drag while still holding
  EXPECT_EQ(Form.MovedSymbol(), nullptr);
  // The restored symbol is neither dragged nor selected, so the held button has no more effect on
  // it.
  EXPECT_EQ(Form.SelectedSymbol(), nullptr);
  Move(350, 350);
  Release(350, 350);
  EXPECT_EQ(Doc().Symbols[0]->Location, before);
}

TEST_F(MapWindowTest, DraggingAtTheEdgeOfTheCoordinateRangeStopsThere) {
  TMapLine* l = AddEditable(Doc().Lines, MakeLine(LineTypes::Plain, {{100, 100}, {Max32, Min32}}));
  Drag({{100, 100}, {110, 90}});
  // The second point already lies at the limits and would overflow with +10 and -10. Each
  // coordinate stops by itself, so the first point moves in full and the line changes its shape.
  EXPECT_EQ(l->Points, Points({{110, 90}, {Max32, Min32}}));

  // A far text with a huge font is hit from anywhere; its grab offset does not fit 32 bits.
  TMapText* t = AddText(Doc(), {Min32, Max32}, QStringLiteral("遠"), 3e38f);
  Drag({{100, 100}, {120, 80}});
  // Across, Min32 - 100 does not fit and stops at -Max32, so x is 120 - Max32. Down, Max32 - 100
  // fits, so y is 80 + Max32 - 100 = Max32 - 20.
  EXPECT_EQ(Form.SelectedText(), t);
  // The offset stops at the 32-bit limit, so the text lands 101 pixels short of its exact place.
  EXPECT_EQ(t->Location, TPoint(120 - Max32, Max32 - 20));

  // A symbol of absurd size follows the pointer without overflow.
  Doc().Texts.Clear();
  // The text has been removed by now: it is hit from anywhere and could take this press.
  AddSymbol(Doc(), {Min32, Min32}, Max32, Max32);
  Drag({{0, 0}, {10, 10}});
  // Centring takes off half the size, 1073741823, and 10 less that is still far inside the range.
  EXPECT_EQ(Doc().Symbols[0]->Location, TPoint(10 - Max32 / 2, 10 - Max32 / 2));
}

// --- keys ---

TEST_F(MapWindowTest, DeleteRemovesTheSelectionAndUndoRedoFollow) {
  // The three objects lie well apart, so each click below can hit only one of them.
  AddSymbol(Doc(), {100, 100});
  AddText(Doc(), {300, 300});
  Doc().Lines.Add(MakeLine(LineTypes::River, {{10, 400}, {400, 400}}));

  EXPECT_TRUE(Key(Qt::Key_Delete));  // nothing selected
  // Delete is accepted without a selection, but there is nothing to take a snapshot for.
  EXPECT_EQ(Form.UndoCount(), 0);
  EXPECT_EQ(Doc().Symbols.Count() + Doc().Texts.Count() + Doc().Lines.Count(), 3);

  Click(110, 110);
  EXPECT_TRUE(Key(Qt::Key_Delete, Qt::ShiftModifier));  // any modifiers
  EXPECT_EQ(Doc().Symbols.Count(), 0);
  EXPECT_EQ(Form.SelectedSymbol(), nullptr);
  Click(300, 300);
  Key(Qt::Key_Delete);
  EXPECT_EQ(Doc().Texts.Count(), 0);
  Click(200, 400);
  Key(Qt::Key_Delete);
  EXPECT_EQ(Doc().Lines.Count(), 0);
  EXPECT_EQ(Form.UndoCount(), 3);

  // Undo goes backwards through the deletes: the line returns first, then the text, then the
  // symbol.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Doc().Lines.Count(), 1);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // other modifiers allowed
  EXPECT_EQ(Doc().Texts.Count(), 1);
  Key(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(Doc().Symbols.Count(), 1);
  EXPECT_EQ(Doc().Symbols[0]->Location, TPoint(100, 100));
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Doc().Symbols.Count(), 0);
  // Three undos emptied the undo side and one redo moved a step back, which leaves 1 to undo and 2
  // to redo.
  EXPECT_EQ(Form.UndoCount(), 1);
  EXPECT_EQ(Form.RedoCount(), 2);
}

TEST_F(MapWindowTest, HeldKeysRepeatAndOtherKeysPassOn) {
  DrawingSettings.DrawMode = Straight;
  // Four level lines at y = 10, 30, 50 and 70, each with its own undo step.
  for (int i = 0; i < 4; ++i) Drag({{10, 10 + 20 * i}, {100, 10 + 20 * i}});
  EXPECT_EQ(Doc().Lines.Count(), 4);

  Key(Qt::Key_Z, Qt::ControlModifier);
  // The third argument marks an auto-repeated key event, which counts like a fresh press: three
  // undos leave one of the four lines.
  Key(Qt::Key_Z, Qt::ControlModifier, true);
  Key(Qt::Key_Z, Qt::ControlModifier, true);
  EXPECT_EQ(Doc().Lines.Count(), 1);
  Key(Qt::Key_Y, Qt::ControlModifier);
  Key(Qt::Key_Y, Qt::ControlModifier, true);
  EXPECT_EQ(Doc().Lines.Count(), 3);

  // Two redos have brought back the lines at 30 and 50, so this selects the third.
  Click(50, 50);
  Key(Qt::Key_Delete);
  EXPECT_EQ(Doc().Lines.Count(), 2);
  Key(Qt::Key_Delete, Qt::NoModifier, true);  // the selection is gone: repeats change nothing
  EXPECT_EQ(Doc().Lines.Count(), 2);

  // False means the window left the key alone. Z and Y need Ctrl, and Ctrl alone does not make
  // other keys count.
  EXPECT_FALSE(Key(Qt::Key_Z));
  EXPECT_FALSE(Key(Qt::Key_Y, Qt::ShiftModifier));
  EXPECT_FALSE(Key(Qt::Key_A, Qt::ControlModifier));
  EXPECT_EQ(Doc().Lines.Count(), 2);
  // One redo step was still open after the two redos. The delete is a new edit and throws it away.
  EXPECT_EQ(Form.RedoCount(), 0);
}

// --- repaints ---

TEST_F(MapWindowTest, RepaintsFollowTheEdits) {
  AddText(Doc(), {300, 300});
  Doc().Lines.Add(MakeLine(LineTypes::Plain, {{10, 400}, {400, 400}}));
  AddSymbol(Doc(), {100, 100});
  // Called after the setup, so that only repaints caused by the gestures are counted.
  StartCountingPaints();

  Press(310, 300);  // selecting a text shows its frame at once
  // At least one and not an exact number, since Qt may merge several update requests into one
  // paint. Each Paints() reading starts from the one before, which is what makes the check for 0
  // further down possible.
  EXPECT_GE(Paints(), 1);
  Move(320, 310);
  EXPECT_GE(Paints(), 1);
  Release(320, 310);
  Press(200, 400);  // and a line its highlight
  Release(200, 400);
  EXPECT_GE(Paints(), 1);
  Press(250, 400);  // pressing the selected line again changes nothing to show
  Release(250, 400);
  // The line was already selected and has not moved, so press and release together must not
  // repaint.
  EXPECT_EQ(Paints(), 0);

  Press(110, 110);  // selecting a symbol does
  EXPECT_GE(Paints(), 1);
  Release(110, 110);

  // Nothing lies at this point, so the press starts a shape instead of selecting.
  Press(600, 200);  // starting a drawing
  EXPECT_GE(Paints(), 1);
  Move(650, 200);
  EXPECT_GE(Paints(), 1);
  Release(650, 200);
  EXPECT_GE(Paints(), 1);

  // The repaint is expected although the document stays the same.
  Key(Qt::Key_Delete);  // nothing selected now, still repaints
  EXPECT_GE(Paints(), 1);
}

// --- the window system's own event path ---

TEST_F(MapWindowTest, GesturesArriveThroughTheWindowSystem) {
  QWindow* window = Form.windowHandle();
  // Without a native window the calls below would have nothing to send their events to.
  ASSERT_NE(window, nullptr);
  TMapLine* l = AddEditable(Doc().Lines, MakeLine(LineTypes::Road, {{50, 50}, {150, 50}}));

  // Moves carry the held button only as the application tracks it.
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
  QTest::mouseMove(window, QPoint(102, 49));
  QTest::mouseMove(window, QPoint(105, 47));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(105, 47));
  EXPECT_EQ(l->Points, Points({{55, 47}, {155, 47}}));
  QTest::mouseMove(window, QPoint(200, 200));
  // The application knows by now that the button is up, so this last move left the selected line
  // in place.
  EXPECT_EQ(l->Points[0], TPoint(55, 47));

  DrawingSettings.DrawMode = Rectangle;
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  QTest::mouseMove(window, QPoint(340, 330));
  // The preview is already a closed outline of five points, still 40 by 30 at this moment.
  EXPECT_EQ(Form.CurrentPoints().size(), 5);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::ShiftModifier, QPoint(340, 330));
  ASSERT_EQ(Doc().Lines.Count(), 2);
  // Shift is held only at the release, so the final shape is a square with the larger side, 40.
  // Index 2 is the bottom right corner: (300 + 40, 300 + 40).
  EXPECT_EQ(Doc().Lines[1]->Points[2], TPoint(340, 340));

  // The second press of a double click is a press like the first.
  DrawingSettings.DrawMode = Straight;
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(600, 100));
  // Neither press of the double click moved, so both shapes are dropped and no gesture is left
  // open.
  EXPECT_EQ(Doc().Lines.Count(), 2);
  EXPECT_FALSE(Form.IsDrawing());

  // The first undo removes the square and the second takes back the line's move. The double click
  // has left no step in between.
  QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Doc().Lines[0]->Points, Points({{50, 50}, {150, 50}}));
  EXPECT_EQ(Doc().Lines.Count(), 1);
  QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Doc().Lines.Count(), 1);
  // Redo replays the steps in their old order, so the move comes back first and the square is
  // still missing.
  EXPECT_EQ(Doc().Lines[0]->Points[0], TPoint(55, 47));
}
