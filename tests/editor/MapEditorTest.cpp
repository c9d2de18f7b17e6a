// The editing engine driven without a window: plain points, buttons and
// modifiers in, edits and repaint requests out.
#include <gtest/gtest.h>

#include "EditorTestInput.h"
#include "TestUtil.h"
#include "editor/MapEditor.h"
#include "model/MapVocabulary.h"

namespace {

class MapEditorTest : public MapEditorInputTest {};

}  // namespace

TEST_F(MapEditorTest, EachPressGoesToTheToolOfItsModeAndSaysWhatToRepaint) {
  DrawingSettings.DrawMode = DrawModes::Straight;
  // Empty space: the selecting press hands over to drawing.
  EXPECT_EQ(Press(10, 10), TRepaint::All);
  EXPECT_EQ(Editor.Mode(), TToolMode::Draw);
  EXPECT_EQ(Move(60, 10), TRepaint::Previews);
  EXPECT_TRUE(Editor.PreviewsShown());
  EXPECT_EQ(Release(60, 10), TRepaint::All);
  ASSERT_EQ(Editor.Data().Lines.Count(), 1);
  EXPECT_EQ(Editor.UndoCount(), 1);
  EXPECT_TRUE(Editor.IsModified());

  // On the line: selected, nothing to repaint; a drag moves only it.
  const uint64_t revision = Editor.PictureRevision();
  EXPECT_EQ(Press(30, 10), TRepaint::None);
  EXPECT_EQ(Editor.Mode(), TToolMode::Select);
  EXPECT_EQ(Editor.Selection().Line(), Editor.Data().Lines[0]);
  EXPECT_EQ(Move(32, 12), TRepaint::Moving);
  EXPECT_EQ(Editor.Moving().Line, Editor.Data().Lines[0]);
  EXPECT_EQ(Editor.PictureRevision(), revision);  // what lies around the line is the same
  EXPECT_EQ(Release(32, 12), TRepaint::None);
  EXPECT_FALSE(Editor.IsMoving());
  EXPECT_EQ(Editor.Data().Lines[0]->Points, QList<TPoint>({{12, 12}, {62, 12}}));

  // An armed fill over no shape: nothing changes, the fill disarms.
  DrawingSettings.IsFilled = true;
  EXPECT_EQ(Press(300, 300), TRepaint::None);
  EXPECT_EQ(Editor.Mode(), TToolMode::Fill);
  EXPECT_FALSE(DrawingSettings.IsFilled);
  Release(300, 300);

  // A picked symbol: its preview follows the pointer and a press places it.
  const TBitmap cell = Cell(100, 80);
  EXPECT_EQ(Editor.UpdateSymbol(cell, 4), TRepaint::All);
  EXPECT_EQ(Move(200, 150), TRepaint::Previews);
  EXPECT_EQ(Editor.PlaceTool().PreviewPoint(), TPoint(193, 144));
  EXPECT_EQ(Press(200, 150), TRepaint::All);
  EXPECT_EQ(Editor.Mode(), TToolMode::PlaceSymbol);
  Release(200, 150);
  ASSERT_EQ(Editor.Data().Symbols.Count(), 1);
  EXPECT_EQ(Editor.Data().Symbols[0]->Width, 15);
  EXPECT_FALSE(Editor.PlaceTool().Waiting());

  // Other buttons press nothing.
  EXPECT_EQ(Press(400, 400, Qt::NoModifier, Qt::RightButton), TRepaint::None);
  Release(400, 400, Qt::NoModifier, Qt::RightButton);
}

TEST_F(MapEditorTest, TheSelectionIsOneElementAndClearsAtOnce) {
  Doc().Lines.Add(MakeLine(LineTypes::Plain, {{0, 100}, {200, 100}}));
  AddSymbol(Doc(), {300, 300});
  AddText(Doc(), {500, 100});

  Press(100, 100);
  Release(100, 100);
  EXPECT_EQ(Editor.Selection().Kind(), TSelection::TKind::Line);
  EXPECT_EQ(Press(310, 310), TRepaint::All);  // a symbol: the line is no longer selected
  Release(310, 310);
  EXPECT_EQ(Editor.Selection(), TSelection(Editor.Data().Symbols[0]));
  EXPECT_EQ(Editor.Selection().Line(), nullptr);
  Press(505, 100);
  Release(505, 100);
  EXPECT_EQ(Editor.Selection().Text(), Editor.Data().Texts[0]);
  EXPECT_EQ(Editor.Selection().Symbol(), nullptr);

  // A press on empty space clears it and starts a drawing.
  Press(700, 400);
  EXPECT_TRUE(Editor.Selection().Empty());
  EXPECT_TRUE(Editor.DrawTool().Drawing());
  Release(700, 400);

  // Undo clears it too.
  Press(100, 100);
  Move(100, 120);
  Release(100, 120);
  EXPECT_FALSE(Editor.Selection().Empty());
  EXPECT_EQ(Editor.Undo(), TRepaint::All);
  EXPECT_TRUE(Editor.Selection().Empty());
}

TEST_F(MapEditorTest, KeysDeleteTheSelectionAndUndoAndRedo) {
  AddSymbol(Doc(), {100, 100});
  TRepaint repaint = TRepaint::None;
  EXPECT_TRUE(Key(Qt::Key_Delete, Qt::NoModifier, repaint));  // nothing selected: repaints all the same
  EXPECT_EQ(repaint, TRepaint::All);
  EXPECT_EQ(Editor.UndoCount(), 0);

  Press(110, 110);
  Move(150, 150);  // the symbol is dragged ...
  repaint = TRepaint::None;
  EXPECT_TRUE(Key(Qt::Key_Delete, Qt::NoModifier, repaint));  // ... and removed mid-drag
  EXPECT_EQ(Editor.Data().Symbols.Count(), 0);
  EXPECT_EQ(Editor.SelectTool().MovedSymbol(), nullptr);
  EXPECT_EQ(Move(200, 200), TRepaint::None);
  Release(200, 200);

  repaint = TRepaint::None;
  EXPECT_TRUE(Key(Qt::Key_Z, Qt::ControlModifier, repaint));
  EXPECT_EQ(repaint, TRepaint::All);
  EXPECT_EQ(Editor.Data().Symbols.Count(), 1);
  repaint = TRepaint::None;
  EXPECT_TRUE(Key(Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier, repaint));
  EXPECT_EQ(Editor.Data().Symbols.Count(), 0);
  repaint = TRepaint::None;
  EXPECT_TRUE(Key(Qt::Key_Y, Qt::ControlModifier, repaint));  // nothing to redo
  EXPECT_EQ(repaint, TRepaint::None);
  EXPECT_FALSE(Key(Qt::Key_Z, Qt::NoModifier, repaint));
  EXPECT_FALSE(Key(Qt::Key_A, Qt::ControlModifier, repaint));
}

TEST_F(MapEditorTest, HitTolerancesAreTheEditorsToSet) {
  Doc().Lines.Add(MakeLine(LineTypes::Plain, {{0, 100}, {200, 100}}, 1));
  AddSymbol(Doc(), {300, 300}, 20, 20);
  Press(100, 110);  // 10 away: beyond the 6 of a thin line
  Release(100, 110);
  EXPECT_TRUE(Editor.Selection().Empty());
  Press(300, 335);  // 15 below the symbol: beyond its margin of 10
  Release(300, 335);
  EXPECT_TRUE(Editor.Selection().Empty());

  // Twice the pixels, as a zoomed-out view would ask.
  THitTolerance wide;
  wide.SegmentLeast = 12;
  wide.SymbolMargin = 20;
  Editor.SetTolerance(wide);
  Press(100, 110);
  Release(100, 110);
  EXPECT_EQ(Editor.Selection().Line(), Editor.Data().Lines[0]);
  Press(300, 335);
  Release(300, 335);
  EXPECT_EQ(Editor.Selection().Symbol(), Editor.Data().Symbols[0]);
}

TEST_F(MapEditorTest, LoadingTakesTheDocumentOverAndCutsSymbolPicturesAgain) {
  TBitmap sheet;
  sheet.SetSize(400, 100);
  sheet.MutableImage().fill(Qt::red);
  TMapEditor editor(sheet, 2);
  auto doc = std::make_unique<TMapData>();
  TMapSymbol* s = AddSymbol(*doc, {10, 10});
  s->SymbolNumber = 1;
  const TMapData* raw = doc.get();
  EXPECT_EQ(editor.LoadDocument(std::move(doc)), TRepaint::All);
  EXPECT_EQ(&editor.Data(), raw);  // no copy
  EXPECT_FALSE(editor.IsModified());
  ASSERT_FALSE(editor.Data().Symbols[0]->Image.Empty());
  EXPECT_EQ(editor.Data().Symbols[0]->Image.Image().pixel(0, 0), QColor(Qt::red).rgb());
}

// A drag keeps the element as it was before its first move and the
// document's revision then, until something else changes the document.
TEST_F(MapEditorTest, ADragKnowsWhereItStarted) {
  Doc().Lines.Add(MakeLine(LineTypes::Plain, {{10, 10}, {90, 10}}, 3));
  Doc().Lines.Add(MakeLine(LineTypes::Plain, {{10, 50}, {90, 50}}, 3));
  const TMapLine* first = Editor.Data().Lines[0];
  EXPECT_EQ(Editor.DragOrigin(), nullptr);

  const uint64_t before = Editor.Data().Revision();
  Press(20, 10);
  Move(25, 14);
  Move(30, 18);
  const TMapEditor::TDragOrigin* origin = Editor.DragOrigin();
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->Element.Line, first);
  EXPECT_EQ(origin->Revision, before);
  EXPECT_EQ(origin->Document, &Editor.Data());
  ASSERT_NE(origin->Before().Line, nullptr);
  EXPECT_EQ(origin->Before().Line->Points, (QList<TPoint>{{10, 10}, {90, 10}}));
  Release(30, 18);
  EXPECT_EQ(Editor.DragOrigin(), nullptr);

  // The next drag starts where the last one ended.
  const uint64_t moved = Editor.Data().Revision();
  Press(30, 18);
  Move(31, 18);
  ASSERT_NE(Editor.DragOrigin(), nullptr);
  EXPECT_EQ(Editor.DragOrigin()->Revision, moved);
  EXPECT_EQ(Editor.DragOrigin()->Before().Line->Points, (QList<TPoint>{{20, 18}, {100, 18}}));

  // An undo in the middle ends it; the moves after it start another.
  TRepaint repaint = TRepaint::None;
  Key(Qt::Key_Z, Qt::ControlModifier, repaint);
  EXPECT_EQ(Editor.DragOrigin(), nullptr);
  Release(31, 18);
  const TMapLine* second = Editor.Data().Lines[1];
  Press(50, 50);
  const uint64_t undone = Editor.Data().Revision();
  Move(50, 60);
  ASSERT_NE(Editor.DragOrigin(), nullptr);
  EXPECT_EQ(Editor.DragOrigin()->Element.Line, second);
  EXPECT_EQ(Editor.DragOrigin()->Revision, undone);
}
