// Fixing what was drawn through real mouse and key events on the map
// window: point editing and its handles, the context menu, nudges and Esc,
// and the pointer over an armed fill.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "TestUtil.h"
#include "ToolsTestInput.h"
#include "editor/MapContextMenu.h"
#include "platform/Canvas.h"

namespace {

using Points = QList<TPoint>;

class PointEditWindowTest : public MapWindowTest {
 protected:
  void TearDown() override {
    if (QMenu* menu = Form.ContextMenu()) menu->close();
    MapWindowTest::TearDown();
  }
  void RightClick(int x, int y) {
    Press(x, y, Qt::NoModifier, Qt::RightButton);
    Release(x, y, Qt::NoModifier, Qt::RightButton);
  }
  // Chooses the entry of the open context menu captioned caption.
  void Choose(const QString& caption) {
    QMenu* menu = Form.ContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    QAction* action = FindMenuAction(menu, caption);
    ASSERT_NE(action, nullptr) << caption.toStdString();
    ASSERT_TRUE(action->isEnabled()) << caption.toStdString();
    action->trigger();
    menu->close();
  }
};

}  // namespace

TEST_F(PointEditWindowTest, HandlesShowOnTheWindowOnlyAndADraggedPointUndoesInOneStep) {
  QWindow* window = Form.windowHandle();
  ASSERT_NE(window, nullptr);
  TMapLine* road = AddEditable(Doc().Lines, MakeLine(LineTypes::Plain, {{100, 100}, {300, 100}, {300, 250}}, 1));
  const QImage copyBefore = Rendered();

  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
  ASSERT_EQ(Form.Editor().PointTool().Line(), road);
  EXPECT_EQ(road->Points, Points({{100, 100}, {300, 100}, {300, 250}}));  // the second press moved nothing

  // A white square framed in blue on each point, on the window only.
  const QImage shown = Shown();
  EXPECT_EQ(shown.pixel(300, 250), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(297, 247), qRgb(0, 0, 255));
  EXPECT_EQ(shown.pixel(303, 253), qRgb(0, 0, 255));
  EXPECT_NE(shown.pixel(307, 250), qRgb(0, 0, 255));
  const QImage copyEditing = Rendered();
  EXPECT_EQ(copyEditing.pixel(297, 247), qRgb(255, 255, 255));
  // The copy shows the selected line's highlight and nothing more.
  TFormMapTest::ClearSelection(Form);
  EXPECT_EQ(Rendered(), copyBefore);
  TFormMapTest::Select(Form, static_cast<const TMapLine*>(road));
  EXPECT_EQ(Rendered(), copyEditing);

  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(300, 252));
  QTest::mouseMove(window, QPoint(320, 260));
  QTest::mouseMove(window, QPoint(340, 270));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(340, 270));
  EXPECT_EQ(road->Points, Points({{100, 100}, {300, 100}, {340, 270}}));
  EXPECT_EQ(Shown().pixel(337, 267), qRgb(0, 0, 255));  // the handle went along, active

  EXPECT_EQ(Form.UndoCount(), 1);
  QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Doc().Lines[0]->Points, Points({{100, 100}, {300, 100}, {300, 250}}));
  QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Doc().Lines[0]->Points, Points({{100, 100}, {300, 100}, {340, 270}}));
  EXPECT_EQ(Shown().pixel(337, 267), qRgb(255, 255, 255));  // redo ended point editing
}

TEST_F(PointEditWindowTest, TheContextMenuActsOnTheElementUnderIt) {
  TMapSymbol* back = AddSymbol(Doc(), {100, 100}, 30, 30);
  back->Image.SetSize(100, 100);  // placed at 15 x 15
  AddSymbol(Doc(), {150, 100}, 30, 30);
  Doc().Lines.Add(MakeLine(LineTypes::Road, {{300, 300}, {500, 300}}));

  RightClick(105, 105);  // only the first symbol lies there
  QMenu* menu = Form.ContextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  QStringList captions;
  for (QAction* a : menu->actions()) captions << a->text();
  EXPECT_TRUE(captions.contains(QStringLiteral("削除\tDelete")));
  EXPECT_TRUE(captions.contains(QStringLiteral("ここから描く\tAlt+ドラッグ")));
  EXPECT_FALSE(FindMenuAction(menu, QStringLiteral("点を編集"))->isEnabled());  // a symbol has no points
  EXPECT_EQ(Form.SelectedSymbol(), nullptr);  // opening the menu selects nothing
  Choose(QStringLiteral("前面へ"));
  EXPECT_EQ(Doc().Symbols.Last(), back);
  EXPECT_EQ(Form.SelectedSymbol(), back);

  RightClick(105, 105);
  Choose(QStringLiteral("200 %"));  // its size already: no step
  EXPECT_EQ(back->Width, 30);
  EXPECT_EQ(back->Height, 30);
  EXPECT_EQ(Form.UndoCount(), 1);
  RightClick(105, 105);
  Choose(QStringLiteral("50 %"));
  EXPECT_EQ(back->Width, 8);  // 7.5 to the even neighbour
  EXPECT_EQ(Form.UndoCount(), 2);

  RightClick(400, 300);
  EXPECT_FALSE(FindMenuAction(Form.ContextMenu(), QStringLiteral("大きさ"))->isEnabled());
  Choose(QStringLiteral("点を編集"));
  EXPECT_EQ(Form.Editor().PointTool().Line(), Doc().Lines[0]);
  RightClick(400, 300);
  Choose(QStringLiteral("削除"));
  EXPECT_EQ(Doc().Lines.Count(), 0);
  EXPECT_TRUE(Form.Editor().Handles().empty());
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Doc().Lines.Count(), 1);

  // A key the open menu has no use for closes it and acts on the map.
  Click(105, 105);
  RightClick(400, 300);
  ASSERT_TRUE(Form.ContextMenu()->isVisible());
  QTest::keyClick(Form.windowHandle(), Qt::Key_Delete);
  EXPECT_FALSE(Form.ContextMenu()->isVisible());
  EXPECT_EQ(Doc().Symbols.Count(), 1);  // the selected symbol, not the line under the menu
  EXPECT_EQ(Doc().Lines.Count(), 1);
  RightClick(400, 300);
  QTest::keyClick(Form.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(Form.ContextMenu()->isVisible());
  EXPECT_EQ(Doc().Symbols.Count(), 2);
}

TEST_F(PointEditWindowTest, KeysNudgeAndEscOnTheWindowAndAnArmedFillShowsAsThePointer) {
  TMapText* text = AddText(Doc(), {200, 200});
  Click(205, 200);
  EXPECT_TRUE(Key(Qt::Key_Right));
  EXPECT_TRUE(Key(Qt::Key_Right, Qt::NoModifier, true));  // a held key repeats
  EXPECT_TRUE(Key(Qt::Key_Up, Qt::ShiftModifier));
  EXPECT_EQ(text->Location, TPoint(202, 190));
  EXPECT_EQ(Form.UndoCount(), 1);
  EXPECT_FALSE(Key(Qt::Key_PageDown));

  // A drag given up by Esc leaves the text where it was.
  Press(205, 190);
  Move(260, 250);
  EXPECT_TRUE(Key(Qt::Key_Escape));
  Move(280, 260);
  Release(280, 260);
  EXPECT_EQ(Doc().Texts[0]->Location, TPoint(202, 190));
  EXPECT_EQ(Form.UndoCount(), 1);

  DrawingSettings.IsFilled = true;
  Move(400, 300);
  EXPECT_EQ(Surface()->cursor().shape(), Qt::CrossCursor);
  Click(400, 300);  // over no shape: the fill disarms
  EXPECT_NE(Surface()->cursor().shape(), Qt::CrossCursor);
  DrawingSettings.IsFilled = true;
  Move(410, 300);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(DrawingSettings.IsFilled);
  EXPECT_NE(Surface()->cursor().shape(), Qt::CrossCursor);
}

// A press away from the open menu closes it and acts on the map as if the
// menu had not been there: the drag that follows moves the road.
TEST_F(PointEditWindowTest, APressBesideTheOpenMenuClosesItAndReachesTheMap) {
  QWindow* window = Form.windowHandle();
  ASSERT_NE(window, nullptr);
  Doc().Lines.Add(MakeLine(LineTypes::Road, {{300, 300}, {500, 300}}));
  RightClick(400, 300);
  ASSERT_TRUE(Form.ContextMenu()->isVisible());
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(350, 300));
  EXPECT_FALSE(Form.ContextMenu()->isVisible());
  QTest::mouseMove(window, QPoint(350, 340));

  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(350, 340));
  EXPECT_EQ(Doc().Lines[0]->Points[0], TPoint(300, 340));
  EXPECT_EQ(Form.UndoCount(), 1);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(350, 340));
  QTest::mouseMove(window, QPoint(350, 360));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(350, 360));
  EXPECT_EQ(Doc().Lines[0]->Points[0], TPoint(300, 360));
  EXPECT_EQ(Form.UndoCount(), 2);
}

// The writing and clipboard commands of the menu act on the element the
// menu is over, and over empty space on the point it was opened at.
TEST_F(PointEditWindowTest, TheMenuWritesCopiesAndPastesWhereItWasOpened) {
  AddText(Doc(), {200, 200});
  RightClick(205, 200);
  Choose(QStringLiteral("文字を編集"));
  ASSERT_NE(Form.TextEditor(), nullptr);
  EXPECT_EQ(Form.TextEditor()->text(), QStringLiteral("文"));
  QTest::keyClick(Form.TextEditor(), Qt::Key_Escape);
  EXPECT_EQ(Form.TextEditor(), nullptr);

  RightClick(205, 200);
  Choose(QStringLiteral("複製"));
  EXPECT_EQ(Doc().Texts.Count(), 2);
  RightClick(205, 200);
  Choose(QStringLiteral("コピー"));
  RightClick(600, 400);
  EXPECT_NE(FindMenuAction(Form.ContextMenu(), QStringLiteral("ここに文字を置く")), nullptr);
  Choose(QStringLiteral("貼り付け"));
  EXPECT_EQ(Doc().Texts.Count(), 3);
  EXPECT_EQ(Form.UndoCount(), 2);

  RightClick(600, 400);
  Choose(QStringLiteral("ここに文字を置く"));  // the text box is empty: the words are asked for
  ASSERT_NE(Form.TextEditor(), nullptr);
  Form.TextEditor()->insert(QStringLiteral("駅"));
  QTest::keyClick(Form.TextEditor(), Qt::Key_Return);
  ASSERT_EQ(Doc().Texts.Count(), 4);
  EXPECT_EQ(Doc().Texts.Last()->Text, QStringLiteral("駅"));
  EXPECT_EQ(Doc().Texts.Last()->Location, TPoint(600, 400));
}
