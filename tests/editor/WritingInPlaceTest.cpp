// Writing in place and labels, through the editing engine: a double-click
// is two presses, the second followed by the double-click itself.
#include <gtest/gtest.h>

#include <functional>

#include <QLineEdit>
#include <QTest>

#include "EditorTestInput.h"
#include "TestUtil.h"
#include "ToolsTestInput.h"
#include "editor/MapEditor.h"
#include "platform/Canvas.h"
#include "model/MapVocabulary.h"

namespace {

class WritingInPlace : public MapEditorInputTest {
 protected:
  // A double-click as the window hands it on; the hand shakes a little
  // between its second press and the release.
  TRepaint DoubleClick(int x, int y) {
    Press(x, y);
    Release(x, y);
    Press(x, y);
    const TRepaint r = Editor.DoubleClick({TPoint(x, y), Qt::LeftButton, Held, {}});
    Move(x + 3, y + 2);
    Release(x + 3, y + 2);
    return r;
  }
};

}  // namespace

TEST_F(WritingInPlace, ADoubleClickOnEmptySpacePlacesTheTextBoxsWordsAsOneStep) {
  DrawingSettings.DrawMode = DrawModes::Freehand;  // the second press begins a free curve
  DrawingSettings.Text = QStringLiteral("駅前通り");
  DrawingSettings.FontName = QStringLiteral("Yu Gothic UI");
  DrawingSettings.FontSize = 20.5f;
  DrawingSettings.TextStyle = fsBold | fsItalic;
  DrawingSettings.TextColor = 0x0000FF;
  DrawingSettings.IsVertical = true;

  EXPECT_EQ(DoubleClick(120, 80), TRepaint::All);
  EXPECT_FALSE(Editor.TextTool().Writing());  // words were there: nothing to write
  EXPECT_EQ(Doc().Lines.Count(), 0);          // the drawing the press began was not made
  EXPECT_FALSE(Editor.DrawTool().Drawing());
  ASSERT_EQ(Doc().Texts.Count(), 1);
  const TMapText* t = Doc().Texts[0];
  EXPECT_EQ(t->Location, TPoint(120, 80));  // the shake dragged nothing
  EXPECT_EQ(t->Text, QStringLiteral("駅前通り"));
  EXPECT_EQ(t->FontName, QStringLiteral("Yu Gothic UI"));
  EXPECT_EQ(t->FontSize, 20.5f);
  EXPECT_EQ(t->TextStyle, fsBold | fsItalic);
  EXPECT_EQ(t->TextColor, TColor(0x0000FF));
  EXPECT_TRUE(t->IsVertical);
  EXPECT_EQ(t->Angle, 0.0f);
  EXPECT_EQ(Editor.Selection().Text(), t);
  EXPECT_EQ(Editor.UndoCount(), 1);

  Editor.Undo();
  EXPECT_EQ(Doc().Texts.Count(), 0);
  Editor.Redo();
  ASSERT_EQ(Doc().Texts.Count(), 1);
  EXPECT_EQ(Doc().Texts[0]->Text, QStringLiteral("駅前通り"));
}

TEST_F(WritingInPlace, WithAnEmptyTextBoxTheNewLabelIsWrittenFirstAndNothingStaysBehindUnwritten) {
  DrawingSettings.FontSize = 30.0f;
  DoubleClick(200, 150);
  ASSERT_TRUE(Editor.TextTool().Writing());
  EXPECT_TRUE(Editor.TextTool().NewLabel());
  EXPECT_EQ(Editor.TextTool().Anchor(), TPoint(200, 150));
  EXPECT_EQ(Editor.TextTool().Words(), QString());
  EXPECT_EQ(Doc().Texts.Count(), 0);  // nothing in the document while it is written
  EXPECT_EQ(Editor.UndoCount(), 0);

  EXPECT_EQ(Editor.CancelText(), TRepaint::All);
  EXPECT_FALSE(Editor.TextTool().Writing());
  EXPECT_EQ(Doc().Texts.Count(), 0);

  DoubleClick(200, 150);
  Editor.ApplyText(QString());  // applied without words: no empty text either
  EXPECT_EQ(Doc().Texts.Count(), 0);
  EXPECT_EQ(Editor.UndoCount(), 0);

  DoubleClick(200, 150);
  Editor.ApplyText(QStringLiteral("神社"));
  ASSERT_EQ(Doc().Texts.Count(), 1);
  EXPECT_EQ(Doc().Texts[0]->Text, QStringLiteral("神社"));
  EXPECT_EQ(Doc().Texts[0]->Location, TPoint(200, 150));
  EXPECT_EQ(Doc().Texts[0]->FontSize, 30.0f);
  EXPECT_EQ(Editor.Selection().Text(), Doc().Texts[0]);
  EXPECT_EQ(Editor.UndoCount(), 1);
}

TEST_F(WritingInPlace, TextsAndTextLinesAreWrittenOverAsOneStepEach) {
  TMapText* text = AddText(Doc(), {100, 100}, QStringLiteral("北口"));
  TMapLine* line = AddEditable(Doc().Lines, MakeLine(LineTypes::Text, {{300, 300}, {500, 300}}));
  line->Text = QStringLiteral("県道");

  EXPECT_EQ(DoubleClick(105, 102), TRepaint::All);
  ASSERT_TRUE(Editor.TextTool().Writing());
  EXPECT_EQ(Editor.TextTool().Target().Text(), text);
  EXPECT_EQ(Editor.TextTool().Words(), QStringLiteral("北口"));
  EXPECT_EQ(Editor.TextTool().Anchor(), TPoint(100, 100));
  EXPECT_EQ(text->Location, TPoint(100, 100));  // the shake after the double-click dragged nothing
  EXPECT_EQ(Editor.UndoCount(), 0);
  Editor.ApplyText(QStringLiteral("北口広場"));
  EXPECT_EQ(Doc().Texts[0]->Text, QStringLiteral("北口広場"));
  EXPECT_EQ(Editor.UndoCount(), 1);
  Editor.Undo();
  EXPECT_EQ(Doc().Texts[0]->Text, QStringLiteral("北口"));
  Editor.Redo();
  EXPECT_EQ(Doc().Texts[0]->Text, QStringLiteral("北口広場"));

  // The text line: found by its first point, as a press finds it.
  DoubleClick(310, 290);
  ASSERT_TRUE(Editor.TextTool().Writing());
  EXPECT_EQ(Editor.TextTool().Target().Line(), Doc().Lines[0]);
  EXPECT_EQ(Editor.TextTool().Anchor(), TPoint(300, 300));
  Editor.ApplyText(QStringLiteral("県道"));  // the same words: no step
  EXPECT_EQ(Editor.UndoCount(), 1);
  DoubleClick(310, 290);
  Editor.ApplyText(QString());  // a text line keeps its path without words
  ASSERT_EQ(Doc().Lines.Count(), 1);
  EXPECT_EQ(Doc().Lines[0]->Text, QString());
  EXPECT_EQ(Doc().Lines[0]->Points, QList<TPoint>({{300, 300}, {500, 300}}));
  EXPECT_EQ(Editor.UndoCount(), 2);

  // A placed text written empty is removed, in one step.
  DoubleClick(105, 102);
  Editor.ApplyText(QString());
  EXPECT_EQ(Doc().Texts.Count(), 0);
  EXPECT_TRUE(Editor.Selection().Empty());
  EXPECT_EQ(Editor.UndoCount(), 3);
  Editor.Undo();
  EXPECT_EQ(Doc().Texts.Count(), 1);

  // Cancelled: nothing changes.
  Editor.Redo();
  Editor.Undo();
  DoubleClick(105, 102);
  const int steps = Editor.UndoCount();
  Editor.CancelText();
  EXPECT_EQ(Doc().Texts[0]->Text, QStringLiteral("北口広場"));
  EXPECT_EQ(Editor.UndoCount(), steps);
}

TEST_F(WritingInPlace, DoubleClicksThatAreNotForWritingLeaveEverythingAsAPressWould) {
  struct TCase {
    const char* Name;
    std::function<void(TMapEditor&, TMapData&)> Arrange;
    int Lines, Symbols;  // in the document after the double-click
  };
  const TCase cases[] = {
      // The first press disarms the fill; the second draws, as any press does.
      {"fill armed", [](TMapEditor&, TMapData&) { DrawingSettings.IsFilled = true; }, 1, 0},
      {"symbol picked",
       [](TMapEditor& e, TMapData&) {
         TBitmap cell;
         cell.SetSize(100, 100);
         e.UpdateSymbol(cell, 3);
       },
       0, 1},
      {"on a road",
       [](TMapEditor&, TMapData& d) {
         d.Lines.Add(MakeLine(LineTypes::Road, {{0, 50}, {400, 50}}));
       },
       1, 0},
      {"on a symbol",
       [](TMapEditor&, TMapData& d) {
         AddSymbol(d, {40, 40});
       },
       0, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetDrawingSettings();
    DrawingSettings.Text = QStringLiteral("文字");
    Editor.LoadDocument(std::make_unique<TMapData>());
    c.Arrange(Editor, Doc());
    DoubleClick(50, 50);
    EXPECT_FALSE(Editor.TextTool().Writing());
    EXPECT_EQ(Doc().Texts.Count(), 0);
    EXPECT_EQ(Doc().Lines.Count(), c.Lines);
    EXPECT_EQ(Doc().Symbols.Count(), c.Symbols);
  }
  // Right double-clicks do nothing.
  ResetDrawingSettings();
  EXPECT_EQ(Editor.DoubleClick({TPoint(300, 300), Qt::RightButton, Qt::RightButton, {}}), TRepaint::None);
  EXPECT_FALSE(Editor.TextTool().Writing());
}

TEST_F(WritingInPlace, WritingEndsWithTheDocumentAndNeverDuringAGesture) {
  AddText(Doc(), {100, 100});
  DoubleClick(100, 100);
  ASSERT_TRUE(Editor.TextTool().Writing());
  Editor.LoadDocument(std::make_unique<TMapData>());  // opened, undone or redone
  EXPECT_FALSE(Editor.TextTool().Writing());
  EXPECT_EQ(Editor.ApplyText(QStringLiteral("x")), TRepaint::None);

  // ここに文字を置く during a drawing places nothing.
  DrawingSettings.Text = QStringLiteral("x");
  Press(10, 10);
  EXPECT_EQ(Editor.PlaceLabel(TPoint(50, 50)), TRepaint::None);
  Release(10, 10);
  EXPECT_EQ(Editor.PlaceLabel(TPoint(50, 50)), TRepaint::All);
  ASSERT_EQ(Doc().Texts.Count(), 1);
  EXPECT_EQ(Doc().Texts[0]->Location, TPoint(50, 50));
}

// --- in the window: real mouse and key events, keys typed into the editor ---

namespace {

class WritingInTheWindow : public MapWindowTest {
 protected:
  // A double-click as the mouse gives it: a click, then the second press
  // arriving as the double-click, then its release.
  void DoubleClick(int x, int y) {
    Click(x, y);
    Held |= Qt::LeftButton;
    const QPointF at(x, y);
    QMouseEvent e(QEvent::MouseButtonDblClick, at, Surface()->mapToGlobal(at), Qt::LeftButton, Held,
                  Qt::NoModifier);
    QApplication::sendEvent(Surface(), &e);
    Release(x, y);
  }
  // Types the words into w, one key per character (QTest::keyClicks takes Latin-1 only).
  static void Type(QWidget* w, const QString& words) {
    for (const QChar c : words)
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
};

}  // namespace

TEST_F(WritingInTheWindow, EnterAppliesTheWordsTypedAsOneStepAndEscLeavesThemAsTheyWere) {
  TMapText* t = AddText(Doc(), {100, 120}, QStringLiteral("北口"), 24.0f);
  t->TextColor = 0x0000FF;
  t->TextStyle = fsBold;
  DoubleClick(105, 125);
  QLineEdit* editor = Form.TextEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->text(), QStringLiteral("北口"));
  EXPECT_TRUE(editor->geometry().contains(100, 120));  // over the words' start
  EXPECT_EQ(editor->font().pointSize(), 24);
  EXPECT_TRUE(editor->font().bold());
  EXPECT_EQ(editor->palette().color(QPalette::Text), QColor(255, 0, 0));

  editor->end(false);
  Type(editor, QStringLiteral("広場"));
  QTest::keyClicks(editor, "-2");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(Form.TextEditor(), nullptr);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(Doc().Texts[0]->Text, QStringLiteral("北口広場-2"));
  EXPECT_EQ(Form.UndoCount(), 1);
  EXPECT_TRUE(Key(Qt::Key_Z, Qt::ControlModifier));  // the map window has its keys back
  EXPECT_EQ(Doc().Texts[0]->Text, QStringLiteral("北口"));

  DoubleClick(105, 125);
  editor = Form.TextEditor();
  ASSERT_NE(editor, nullptr);
  const QImage open = Rendered();
  Type(editor, QStringLiteral("南口"));
  QTest::keyClick(editor, Qt::Key_Delete);  // the editor's, not the map's
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(Form.TextEditor(), nullptr);
  ASSERT_EQ(Doc().Texts.Count(), 1);
  EXPECT_EQ(Doc().Texts[0]->Text, QStringLiteral("北口"));
  EXPECT_EQ(Form.UndoCount(), 0);
  EXPECT_EQ(Rendered(), open);  // the editor is the window's, never in the map's pictures
}

TEST_F(WritingInTheWindow, APressBesideTheEditorOrLosingTheFocusAppliesTheWords) {
  TMapLine* line = AddEditable(Doc().Lines, MakeLine(LineTypes::Text, {{200, 200}, {400, 200}}));
  line->Text = QStringLiteral("県道");
  DoubleClick(205, 195);
  ASSERT_NE(Form.TextEditor(), nullptr);
  Form.TextEditor()->setText(QStringLiteral("国道"));
  Click(600, 400);  // elsewhere on the map: applied, then the press does what it does
  EXPECT_EQ(Form.TextEditor(), nullptr);
  EXPECT_EQ(Doc().Lines[0]->Text, QStringLiteral("国道"));
  EXPECT_EQ(Form.UndoCount(), 1);

  DoubleClick(205, 195);
  ASSERT_NE(Form.TextEditor(), nullptr);
  Form.TextEditor()->setText(QStringLiteral("市道"));
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(Form.TextEditor(), &out);
  EXPECT_EQ(Form.TextEditor(), nullptr);
  EXPECT_EQ(Doc().Lines[0]->Text, QStringLiteral("市道"));
  EXPECT_EQ(Form.UndoCount(), 2);
}

TEST_F(WritingInTheWindow, ALabelOnEmptySpaceIsWrittenInTheEditorWhenTheTextBoxIsEmpty) {
  DoubleClick(300, 200);
  QLineEdit* editor = Form.TextEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QString());
  EXPECT_EQ(Doc().Texts.Count() + Doc().Lines.Count(), 0);
  QTest::keyClick(editor, Qt::Key_Escape);  // cancelled: no empty text left behind
  EXPECT_EQ(Doc().Texts.Count(), 0);
  EXPECT_EQ(Form.UndoCount(), 0);

  // The text settings given while writing are the label's.
  DoubleClick(300, 200);
  editor = Form.TextEditor();
  ASSERT_NE(editor, nullptr);
  Type(editor, QStringLiteral("公園"));
  DrawingSettings.TextColor = 0x00FF00;
  Form.ApplyTextSettings();
  EXPECT_EQ(editor->palette().color(QPalette::Text), QColor(0, 255, 0));
  QTest::keyClick(editor, Qt::Key_Enter);
  ASSERT_EQ(Doc().Texts.Count(), 1);
  EXPECT_EQ(Doc().Texts[0]->Text, QStringLiteral("公園"));
  EXPECT_EQ(Doc().Texts[0]->Location, TPoint(300, 200));
  EXPECT_EQ(Doc().Texts[0]->TextColor, TColor(0x00FF00));
  EXPECT_EQ(Form.SelectedText(), Doc().Texts[0]);
  EXPECT_EQ(Form.UndoCount(), 1);

  // With words in the text box the label is placed at once; ここに文字を置く does the same.
  DrawingSettings.Text = QStringLiteral("学校");
  DoubleClick(500, 300);
  EXPECT_EQ(Form.TextEditor(), nullptr);
  EXPECT_TRUE(Form.PlaceTextAt(600, 350));
  ASSERT_EQ(Doc().Texts.Count(), 3);
  EXPECT_EQ(Doc().Texts[1]->Location, TPoint(500, 300));
  EXPECT_EQ(Doc().Texts[2]->Location, TPoint(600, 350));
  EXPECT_EQ(Doc().Texts[2]->Text, QStringLiteral("学校"));
  EXPECT_EQ(Form.UndoCount(), 3);

  // 文字を編集 opens the selected text.
  EXPECT_TRUE(Form.EditTextInPlace());
  ASSERT_NE(Form.TextEditor(), nullptr);
  EXPECT_EQ(Form.TextEditor()->text(), QStringLiteral("学校"));
  QTest::keyClick(Form.TextEditor(), Qt::Key_Escape);
  Click(700, 20);  // nothing selected
  EXPECT_FALSE(Form.EditTextInPlace());
  EXPECT_EQ(Form.TextEditor(), nullptr);
}

TEST_F(WritingInTheWindow, TheEditorClosesWithTheDocumentItWasWritingIn) {
  AddText(Doc(), {100, 100});
  DoubleClick(100, 100);
  ASSERT_NE(Form.TextEditor(), nullptr);
  Form.LoadMapData(TMapData());  // opened from the tool window
  EXPECT_EQ(Form.TextEditor(), nullptr);
  EXPECT_EQ(Form.Data().Texts.Count(), 0);
}

TEST_F(WritingInTheWindow, CtrlZUndoesTheTypingFirstAndThenTheMap) {
  AddText(Doc(), {100, 100}, QStringLiteral("north"));
  Drag({{300, 300}, {400, 300}});  // one step on the map
  ASSERT_EQ(Form.UndoCount(), 1);
  DoubleClick(100, 100);
  QLineEdit* editor = Form.TextEditor();
  ASSERT_NE(editor, nullptr);
  editor->end(false);
  QTest::keyClicks(editor, "ern");
  QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);  // the typing's
  ASSERT_EQ(Form.TextEditor(), editor);
  EXPECT_NE(editor->text(), QStringLiteral("northern"));
  EXPECT_EQ(Doc().Lines.Count(), 1);
  for (int i = 0; i < 5 && Form.TextEditor(); ++i) QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Form.TextEditor(), nullptr);  // past the typing: the map's
  EXPECT_EQ(Doc().Lines.Count(), 0);
  EXPECT_EQ(Doc().Texts[0]->Text, QStringLiteral("north"));
}

TEST(WritingInAWindowThatGoes, TheEditorHandsNothingBackToAWindowBeingFreed) {
  ResetDrawingSettings();
  auto form = std::make_unique<TFormMap>();
  form->show();
  QApplication::setActiveWindow(form.get());
  AddText(TFormMapTest::Data(*form), {100, 100}, QStringLiteral("north"));
  TFormMapTest::Select(*form, TFormMapTest::Data(*form).Texts[0]);
  ASSERT_TRUE(form->EditTextInPlace());
  form->TextEditor()->setText(QStringLiteral("south"));
  QApplication::processEvents();
  EXPECT_TRUE(form->TextEditor()->hasFocus());
  form.reset();  // the tool window goes, and the map window with it
}
