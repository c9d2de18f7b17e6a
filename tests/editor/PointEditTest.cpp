// Fixing what was drawn, driven on the editing engine with plain points:
// the points of a line, a symbol's size, drawing over an element, nudging,
// Esc, the order of elements and when the context menu is asked for.
#include <gtest/gtest.h>

#include "EditorTestInput.h"
#include "TestUtil.h"
#include "editor/MapEditor.h"
#include "model/MapVocabulary.h"

namespace {

using Points = QList<TPoint>;

class PointEditTest : public MapEditorInputTest {
 protected:
  Points HandlePoints() const {
    Points out;
    for (const TMapEditor::THandle& h : Editor.Handles()) out.append(h.At);
    return out;
  }
  // The document's lines as their points, for comparing whole states.
  std::vector<Points> LinePoints() const {
    std::vector<Points> out;
    for (int i = 0; i < Editor.Data().Lines.Count(); ++i) out.push_back(Editor.Data().Lines[i]->Points);
    return out;
  }
};

TMapLine* AddRoad(TMapData& d, std::initializer_list<TPoint> points) {
  return AddEditable(d.Lines, MakeLine(LineTypes::Road, points));
}

}  // namespace

// --- points of a line ---

TEST_F(PointEditTest, ADoubleClickShowsAPolylinesPointsAndADragMovesOneOfThem) {
  const TMapLine* road = AddRoad(Doc(), {{100, 100}, {200, 100}, {300, 150}});
  DoubleClick(150, 100);
  ASSERT_EQ(Editor.PointTool().Line(), road);
  EXPECT_EQ(HandlePoints(), Points({{100, 100}, {200, 100}, {300, 150}}));
  EXPECT_EQ(Editor.UndoCount(), 0);

  // A handle drags its point alone; the ends stay.
  EXPECT_EQ(Press(202, 101), TRepaint::All);
  EXPECT_EQ(Move(220, 60), TRepaint::Moving);
  Move(230, 50);
  Release(230, 50);
  EXPECT_EQ(road->Points, Points({{100, 100}, {230, 50}, {300, 150}}));
  EXPECT_EQ(Editor.UndoCount(), 1);
  EXPECT_EQ(Editor.Selection().Line(), road);

  // Shift keeps it level or upright with the point before it.
  Drag({{230, 50}, {260, 90}}, Qt::ShiftModifier);
  EXPECT_EQ(road->Points[1], TPoint(260, 100));
  Drag({{260, 100}, {110, 160}}, Qt::ShiftModifier);
  EXPECT_EQ(road->Points[1], TPoint(100, 160));
  EXPECT_EQ(Editor.UndoCount(), 3);

  // One step back each, then forward again.
  Editor.Undo();
  Editor.Undo();
  EXPECT_EQ(Editor.Data().Lines[0]->Points, Points({{100, 100}, {230, 50}, {300, 150}}));
  Editor.Undo();
  EXPECT_EQ(Editor.Data().Lines[0]->Points, Points({{100, 100}, {200, 100}, {300, 150}}));
  EXPECT_EQ(Editor.PointTool().Line(), nullptr);  // undo replaced the line
  Editor.Redo();
  EXPECT_EQ(Editor.Data().Lines[0]->Points, Points({{100, 100}, {230, 50}, {300, 150}}));
}

TEST_F(PointEditTest, PointsAreInsertedOnSegmentsAndRemovedDownToWhatTheShapeNeeds) {
  const TMapLine* road = AddRoad(Doc(), {{100, 100}, {200, 100}});
  DoubleClick(150, 100);
  ASSERT_EQ(Editor.PointTool().Line(), road);

  DoubleClick(150, 104);  // on the segment: the nearest point of it goes in
  EXPECT_EQ(road->Points, Points({{100, 100}, {150, 100}, {200, 100}}));
  EXPECT_EQ(Editor.UndoCount(), 1);
  EXPECT_EQ(Editor.PointTool().Active(), 1);

  DoubleClick(151, 99);  // on a handle: it goes
  EXPECT_EQ(road->Points, Points({{100, 100}, {200, 100}}));
  DoubleClick(100, 100);  // a line keeps two points
  EXPECT_EQ(road->Points.size(), 2);
  EXPECT_EQ(Editor.UndoCount(), 2);

  // A rectangle stays closed and keeps three corners; Delete removes the
  // active point and then the one before it.
  TMapLine* box = MakeLine(LineTypes::Plain, {{300, 300}, {400, 300}, {400, 400}, {300, 400}, {300, 300}}, 1);
  box->DrawMode = DrawModes::Rectangle;
  const TMapLine* rect = Doc().Lines.Add(box);
  DoubleClick(350, 300);
  ASSERT_EQ(Editor.PointTool().Line(), rect);
  EXPECT_EQ(HandlePoints().size(), 4);  // the closing point is no handle of its own
  Drag({{300, 300}, {290, 290}});        // the first corner moves with the closing point
  EXPECT_EQ(rect->Points.first(), TPoint(290, 290));
  EXPECT_EQ(rect->Points.last(), TPoint(290, 290));
  EXPECT_TRUE(Key(Qt::Key_Delete));
  EXPECT_EQ(rect->Points, Points({{400, 300}, {400, 400}, {300, 400}, {400, 300}}));
  EXPECT_TRUE(Key(Qt::Key_Delete));  // three corners left: nothing more goes
  EXPECT_EQ(rect->Points.size(), 4);
  EXPECT_EQ(Editor.Data().Lines.Count(), 2);
}

TEST_F(PointEditTest, PointEditingEndsWithEscAPressElsewhereOrAnotherSelection) {
  const TMapLine* road = AddRoad(Doc(), {{100, 100}, {200, 100}});
  const TMapLine* text = AddEditable(Doc().Lines, MakeLine(LineTypes::Text, {{100, 300}, {300, 300}}));
  DoubleClick(150, 300);  // a text line's words are no points to edit
  EXPECT_EQ(Editor.PointTool().Line(), nullptr);
  EXPECT_EQ(Editor.Selection().Line(), text);

  DoubleClick(150, 100);
  EXPECT_EQ(Editor.PointTool().Line(), road);
  EXPECT_TRUE(Key(Qt::Key_Escape));
  EXPECT_EQ(Editor.PointTool().Line(), nullptr);
  EXPECT_EQ(Editor.Selection().Line(), road);

  DoubleClick(150, 100);
  Press(150, 100);  // on the line itself, off its handles: the line drags as before
  Move(150, 110);
  Release(150, 110);
  EXPECT_EQ(road->Points, Points({{100, 110}, {200, 110}}));
  EXPECT_EQ(Editor.PointTool().Line(), road);
  Press(500, 500);  // away from it
  EXPECT_EQ(Editor.PointTool().Line(), nullptr);
  Release(500, 500);
  EXPECT_TRUE(Editor.Handles().empty());
}

// --- symbol size ---

TEST_F(PointEditTest, ASymbolsCornersResizeItAndTheMenuSetsItsSize) {
  TMapSymbol* s = AddSymbol(Doc(), {100, 100}, 20, 10);
  s->Image.SetSize(200, 100);  // placed at 15 %: 30 x 15
  DoubleClick(110, 105);
  ASSERT_EQ(Editor.ResizeTool().Symbol(), s);
  EXPECT_EQ(HandlePoints(), Points({{100, 100}, {120, 100}, {120, 110}, {100, 110}}));

  // The bottom right corner, about the top left, in proportion.
  Drag({{120, 110}, {160, 112}});
  EXPECT_EQ(s->Location, TPoint(100, 100));
  EXPECT_EQ(s->Width, 60);
  EXPECT_EQ(s->Height, 30);
  // The top left corner with Shift, freely, about the bottom right.
  Drag({{100, 100}, {150, 80}}, Qt::ShiftModifier);
  EXPECT_EQ(s->Location, TPoint(150, 80));
  EXPECT_EQ(s->Width, 10);
  EXPECT_EQ(s->Height, 50);
  EXPECT_EQ(Editor.UndoCount(), 2);
  Editor.Undo();
  EXPECT_EQ(Editor.Data().Symbols[0]->Width, 60);

  // 200 % of the placed size, about the centre; 100 % twice is one step.
  const TMapSymbol* again = Editor.Data().Symbols[0];
  Editor.ScaleSymbol(again, 200);
  EXPECT_EQ(again->Width, 60);
  EXPECT_EQ(again->Height, 30);
  Editor.ScaleSymbol(again, 100);
  EXPECT_EQ(again->Width, 30);
  EXPECT_EQ(again->Height, 15);
  EXPECT_EQ(again->Location, TPoint(115, 108));
  const int steps = Editor.UndoCount();
  Editor.ScaleSymbol(again, 100);
  EXPECT_EQ(Editor.UndoCount(), steps);
  EXPECT_EQ(Editor.Selection().Symbol(), again);
}

// --- drawing over an element ---

TEST_F(PointEditTest, AltPressAndDrawFromStartADrawingOverAnElement) {
  DrawingSettings.DrawMode = DrawModes::Straight;
  DrawingSettings.LineType = LineTypes::Station;
  AddRoad(Doc(), {{0, 100}, {400, 100}});

  Press(100, 100, Qt::AltModifier);
  Move(160, 100, Qt::AltModifier);
  Release(160, 100, Qt::AltModifier);
  ASSERT_EQ(Editor.Data().Lines.Count(), 2);
  EXPECT_EQ(Editor.Data().Lines[1]->LineType, LineTypes::Station);
  EXPECT_EQ(Editor.Data().Lines[0]->Points, Points({{0, 100}, {400, 100}}));  // the road stayed

  // From the menu: the shape follows the pointer and the next click ends it.
  EXPECT_EQ(Editor.DrawFrom({200, 100}), TRepaint::All);
  Move(260, 100);
  EXPECT_EQ(Press(260, 100), TRepaint::None);
  Release(260, 100);
  ASSERT_EQ(Editor.Data().Lines.Count(), 3);
  EXPECT_EQ(Editor.Data().Lines[2]->Points, Points({{200, 100}, {260, 100}}));
  EXPECT_EQ(Editor.UndoCount(), 2);
}

// --- nudging ---

TEST_F(PointEditTest, ArrowsNudgeTheSelectionAndARunIsOneUndoStep) {
  const TMapLine* road = AddRoad(Doc(), {{100, 100}, {200, 100}});
  const TMapText* text = AddText(Doc(), {400, 400});
  EXPECT_FALSE(Key(Qt::Key_Left));  // nothing selected: the key is passed on
  Press(150, 100);
  Release(150, 100);
  EXPECT_TRUE(Key(Qt::Key_Right));
  EXPECT_TRUE(Key(Qt::Key_Right));
  EXPECT_TRUE(Key(Qt::Key_Down, Qt::ShiftModifier));
  EXPECT_EQ(road->Points, Points({{102, 110}, {202, 110}}));
  EXPECT_EQ(Editor.UndoCount(), 1);
  EXPECT_FALSE(Key(Qt::Key_A));  // other keys still do nothing, and end the run
  EXPECT_TRUE(Key(Qt::Key_Up));
  EXPECT_EQ(Editor.UndoCount(), 2);

  Press(405, 400);
  Release(405, 400);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(text->Location, TPoint(390, 400));
  EXPECT_EQ(Editor.UndoCount(), 3);

  // In point editing the arrows move the active point.
  Press(150, 109);
  Release(150, 109);
  DoubleClick(150, 109);
  Press(202, 109);
  Release(202, 109);
  Key(Qt::Key_Up);
  EXPECT_EQ(Editor.Data().Lines[0]->Points, Points({{102, 109}, {202, 108}}));

  Editor.Undo();
  Editor.Undo();
  Editor.Undo();
  EXPECT_EQ(Editor.Data().Lines[0]->Points, Points({{102, 110}, {202, 110}}));
}

// --- Esc ---

TEST_F(PointEditTest, EscGivesUpWhatIsGoingOnWithoutChangingTheDocument) {
  const TMapLine* road = AddRoad(Doc(), {{100, 100}, {200, 100}});
  const TMapSymbol* symbol = AddSymbol(Doc(), {300, 300});
  Drag({{500, 500}, {560, 500}});  // one edit before, so the history is not empty
  ASSERT_EQ(Editor.UndoCount(), 1);
  Editor.MarkSaved();
  const std::vector<Points> before = LinePoints();

  struct Case {
    const char* name;
    TPoint press, move;
  };
  for (const Case& c : {Case{"line drag", {150, 100}, {170, 140}}, Case{"symbol drag", {310, 310}, {350, 380}},
                        Case{"drawing", {600, 200}, {700, 250}}, Case{"point drag", {200, 100}, {240, 90}}}) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "point drag") {
      DoubleClick(150, 100);
      ASSERT_EQ(Editor.PointTool().Line(), road);
    }
    Press(c.press.X, c.press.Y);
    Move(c.move.X, c.move.Y);
    EXPECT_TRUE(Key(Qt::Key_Escape));
    EXPECT_EQ(Move(c.move.X + 30, c.move.Y), TRepaint::None);  // the held button drags nothing more
    Release(c.move.X + 30, c.move.Y);
    EXPECT_EQ(LinePoints(), before);
    EXPECT_EQ(symbol->Location, TPoint(300, 300));
    EXPECT_EQ(Editor.UndoCount(), 1);
    EXPECT_FALSE(Editor.IsModified());
    EXPECT_FALSE(Editor.DrawTool().Drawing());
    EXPECT_TRUE(Editor.Handles().empty());
  }

  // Nudged while held, then dragged and given up: back to where the press found it.
  Press(150, 100);
  EXPECT_TRUE(Key(Qt::Key_Down));
  Move(150, 130);
  EXPECT_TRUE(Key(Qt::Key_Escape));
  Release(150, 130);
  EXPECT_EQ(LinePoints(), before);
  EXPECT_EQ(Editor.UndoCount(), 1);

  // A picked symbol and an armed fill are dropped.
  TBitmap cell;
  cell.SetSize(100, 80);
  Editor.UpdateSymbol(cell, 3);
  DrawingSettings.IsFilled = true;
  EXPECT_TRUE(Key(Qt::Key_Escape));
  EXPECT_FALSE(Editor.PlaceTool().Waiting());
  EXPECT_FALSE(DrawingSettings.IsFilled);
  EXPECT_FALSE(Key(Qt::Key_Escape));  // nothing left to give up
}

// --- order ---

TEST_F(PointEditTest, FrontAndBackMoveTheElementInItsListAsOneStep) {
  AddSymbol(Doc(), {0, 0});
  const TMapSymbol* middle = AddSymbol(Doc(), {100, 0});
  AddSymbol(Doc(), {200, 0});
  Editor.BringToFront(TSelection(middle));
  EXPECT_EQ(Editor.Data().Symbols.Last(), middle);
  EXPECT_EQ(Editor.Selection().Symbol(), middle);
  EXPECT_EQ(Editor.UndoCount(), 1);
  Editor.BringToFront(TSelection(middle));  // already in front: no step
  EXPECT_EQ(Editor.UndoCount(), 1);
  Editor.SendToBack(TSelection(middle));
  EXPECT_EQ(Editor.Data().Symbols.First(), middle);
  Editor.Undo();
  EXPECT_EQ(Editor.Data().Symbols[2]->Location, TPoint(100, 0));
  EXPECT_EQ(Editor.SendToBack(TSelection(middle)), TRepaint::None);  // no longer in the document
}

// --- the context menu ---

TEST_F(PointEditTest, OnlyARightClickThatEndsNothingAsksForTheMenu) {
  DrawingSettings.DrawMode = DrawModes::Straight;
  const TMapLine* road = AddRoad(Doc(), {{100, 100}, {200, 100}});
  EXPECT_EQ(Press(150, 100, Qt::NoModifier, Qt::RightButton), TRepaint::None);
  Release(150, 100, Qt::NoModifier, Qt::RightButton);
  EXPECT_TRUE(Editor.ContextMenuWanted());
  EXPECT_TRUE(Editor.Selection().Empty());  // the right button selects nothing
  EXPECT_EQ(Editor.ElementAt({150, 100}).Line(), road);

  // A drawing in progress: the right release ends it as before, and no menu.
  Press(300, 300);
  Move(360, 300);
  Press(360, 300, Qt::NoModifier, Qt::RightButton);
  Release(360, 300, Qt::NoModifier, Qt::RightButton);
  EXPECT_FALSE(Editor.ContextMenuWanted());
  EXPECT_EQ(Editor.Data().Lines.Count(), 2);
  Release(360, 300);
  EXPECT_FALSE(Editor.ContextMenuWanted());
}

// A handle grabbed and nudged by an arrow before any move: Esc brings back
// the element as the press found it (the nudge took the gesture's snapshot).
TEST_F(PointEditTest, HandleDragsNudgedWhileHeldGoBackOnEsc) {
  const TMapLine* road = AddRoad(Doc(), {{100, 100}, {200, 100}});
  const TMapSymbol* s = AddSymbol(Doc(), {300, 300}, 20, 10);
  const QByteArray before = Editor.Data().ToJsonUtf8();
  DoubleClick(150, 100);
  ASSERT_EQ(Editor.PointTool().Line(), road);
  Press(200, 100);  // the end point's handle
  EXPECT_TRUE(Key(Qt::Key_Right));
  EXPECT_NE(Editor.Data().ToJsonUtf8(), before);
  EXPECT_TRUE(Key(Qt::Key_Escape));
  Release(200, 100);
  EXPECT_EQ(Editor.Data().ToJsonUtf8(), before);

  DoubleClick(310, 305);
  ASSERT_EQ(Editor.ResizeTool().Symbol(), s);
  Press(320, 310);  // the bottom right corner
  EXPECT_TRUE(Key(Qt::Key_Right));
  EXPECT_NE(Editor.Data().ToJsonUtf8(), before);
  EXPECT_TRUE(Key(Qt::Key_Escape));
  Release(320, 310);
  EXPECT_EQ(Editor.Data().ToJsonUtf8(), before);
}
