/*
 * Drives the real tool window through its buttons, radio buttons and width box, and checks what
 * comes out in the shared DrawingSettings and in the map window it opens. Each test builds its own
 * TFormMain, while DrawingSettings is global and outlives them, so the fixture resets it around
 * each test. The first tests pin the start-up values, captions, tags and geometry. The next ones
 * click radios and read the settings back, and the last ones follow the map window through start,
 * minimise, undo, redo, close and exit.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QSpinBox>
#include <QTest>

#include "MainFormAccess.h"
#include "MapFormAccess.h"
#include "TestUtil.h"
#include "editor/MapForm.h"

namespace {
// A click on the radio's indicator (the centre of a wide radio button lies
// beyond its clickable text).
void ClickRadio(TFormMain& f, const char* caption) {
  TRadioButton* r = f.FindRadio(QString::fromUtf8(caption));
  // A fatal assertion in a void helper leaves only the helper, so after a wrong caption the
  // calling test runs on and its own checks fail too.
  ASSERT_NE(r, nullptr) << caption;
  // For a radio 24 high the click lands at (7, 12). The last argument is a delay in milliseconds
  // before the click.
  QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(7, r->height() / 2), 20);
}

// Resets the global drawing settings on both sides of a test, so neither an earlier test nor a
// later one sees values left behind. The forms are locals of the test bodies and are already gone
// when TearDown runs; pending events are handled before the final reset, so nothing they change
// survives it.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDrawingSettings(); }
  void TearDown() override {
    ProcessEvents();
    ResetDrawingSettings();
  }
};
}  // namespace

TEST_F(MainFormTest, StartUpState) {
  TFormMain f;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Tovelka"));
  // The start width is 1 although 細 is shown as checked; clicking 細 sets 10. The initial check
  // mark therefore must not run the handler.
  EXPECT_FLOAT_EQ(DrawingSettings.LineWidth, 1.0f);
  EXPECT_EQ(f.LineWidthEdit()->value(), 1);
  EXPECT_EQ(DrawingSettings.LineType, QStringLiteral("実線"));
  EXPECT_EQ(DrawingSettings.DrawMode, QStringLiteral("直線"));
  EXPECT_FALSE(DrawingSettings.IsFilled);
  EXPECT_TRUE(DrawingSettings.IsTransparent);
  EXPECT_EQ(DrawingSettings.FontName, QStringLiteral("MS UI Gothic"));
  EXPECT_FLOAT_EQ(DrawingSettings.FontSize, 16.0f);
  EXPECT_TRUE(DrawingSettings.Text.isEmpty());
  // One caption from each of the four radio groups: width, line type, drawing method and
  // background.
  for (const char* checked : {"細", "実線", "直線", "透過"})
    EXPECT_TRUE(f.FindRadio(QString::fromUtf8(checked))->isChecked()) << checked;
  for (const char* unchecked : {"太", "私鉄線", "自由曲線", "非透過"})
    EXPECT_FALSE(f.FindRadio(QString::fromUtf8(unchecked))->isChecked()) << unchecked;
  EXPECT_EQ(f.LineColorButton()->FontColor(), 0xC0C0FFu);
  EXPECT_EQ(f.MapForm(), nullptr);
}

TEST_F(MainFormTest, EveryControlIsThereWithItsCaptionAndPlace) {
  TFormMain f;
  const struct {
    const char* caption;
    QRect bounds;
  } buttons[] = {
      {"始める", {19, 18, 110, 34}},   {"開く", {19, 82, 110, 34}},     {"保　存", {19, 166, 110, 37}},
      {"終　了", {19, 333, 108, 37}},  {"線の色", {23, 77, 98, 36}},    {"◀", {46, 397, 34, 22}},
      {"▶", {118, 397, 34, 22}},       {"文字設定", {35, 100, 98, 39}}, {"文字色", {35, 183, 98, 39}},
      {"図形塗り", {35, 259, 98, 31}}, {"UNDO", {17, 338, 48, 51}},     {"REDO", {85, 338, 57, 51}}};
  for (const auto& b : buttons) {
    TButton* button = f.FindButton(QString::fromUtf8(b.caption));
    ASSERT_NE(button, nullptr) << b.caption;
    // geometry() is relative to the parent widget, so buttons in different group boxes can have
    // similar coordinates without touching.
    EXPECT_EQ(button->geometry(), b.bounds) << b.caption;
  }
  EXPECT_EQ(f.FindButton(QStringLiteral("始める"))->FontColor(), 0x800000u);
  EXPECT_EQ(f.FindButton(QStringLiteral("終　了"))->FontColor(), 0u);

  const struct {
    const char* caption;
    int tag;
    QRect bounds;
  } radios[] = {{"細", 31, {10, 28, 37, 24}},     {"太", 32, {46, 28, 39, 24}},
                {"実線", 1, {10, 19, 88, 24}},    {"私鉄線", 2, {10, 47, 88, 24}},
                {"JR線", 3, {10, 75, 88, 24}},    {"駅", 4, {10, 103, 88, 24}},
                {"信号機", 9, {10, 131, 88, 24}}, {"橋", 10, {10, 159, 88, 24}},
                {"道路", 5, {10, 187, 88, 24}},   {"川", 6, {10, 215, 88, 24}},
                {"横文字", 7, {10, 243, 88, 24}}, {"縦文字", 8, {10, 271, 88, 24}},
                {"直線", 11, {10, 35, 124, 24}},  {"自由曲線", 12, {10, 63, 124, 24}},
                {"円", 13, {10, 91, 124, 24}},    {"矩形", 14, {10, 119, 124, 24}},
                {"透過", 21, {10, 26, 127, 24}},  {"非透過", 22, {75, 26, 68, 24}}};
  for (const auto& r : radios) {
    TRadioButton* radio = f.FindRadio(QString::fromUtf8(r.caption));
    ASSERT_NE(radio, nullptr) << r.caption;
    // Tags do not follow the order on screen: 信号機 (9) and 橋 (10) sit between 駅 (4) and 道路 (5).
    // Code that uses a tag must not treat it as a row index.
    EXPECT_EQ(radio->Tag(), r.tag) << r.caption;
    EXPECT_EQ(radio->geometry(), r.bounds) << r.caption;
  }
  EXPECT_EQ(TFormMainTest::RadioLine(f)->title(), QStringLiteral("線種"));
  EXPECT_EQ(TFormMainTest::RadioDraw(f)->title(), QStringLiteral("描画方法"));
  EXPECT_EQ(TFormMainTest::RadioTransparency(f)->title(), QStringLiteral("背景プロパティ"));
  EXPECT_EQ(f.PaletteImage()->geometry(), QRect(28, 88, 140, 306));
  EXPECT_EQ(f.TextInput()->geometry(), QRect(17, 34, 125, 27));
  EXPECT_EQ(f.LineWidthEdit()->minimum(), 1);
  EXPECT_EQ(f.LineWidthEdit()->maximum(), 100);
  // The two output commands come first; commands added beside them follow.
  const QList<QAction*> menu = f.Menu()->actions();
  // Fatal, because the next two checks index the list.
  ASSERT_GE(menu.size(), 2);
  EXPECT_EQ(menu[0]->text(), QStringLiteral("印刷"));
  EXPECT_EQ(menu[1]->text(), QStringLiteral("クリップボード"));

  // The client area holds every control at its place.
  QWidget* client = TFormMainTest::Client(f);
  // Direct children only: a nested control's geometry is relative to its group box and could not
  // be compared with the client rectangle.
  for (QWidget* w : client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    EXPECT_TRUE(client->rect().contains(w->geometry())) << w->metaObject()->className();
}

TEST_F(MainFormTest, RadioClicksRunTheHandlerEvenWhenAlreadyChecked) {
  TFormMain f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  ClickRadio(f, "太");
  EXPECT_FLOAT_EQ(DrawingSettings.LineWidth, 15.0f);
  EXPECT_EQ(f.LineWidthEdit()->value(), 15);
  // The link works both ways: a radio click sets the box, and a new value in the box sets the line
  // width. Moving to 37 also makes the next step meaningful, since only a handler that runs again
  // can bring back 15.
  f.LineWidthEdit()->setValue(37);
  EXPECT_FLOAT_EQ(DrawingSettings.LineWidth, 37.0f);
  f.FindRadio(QStringLiteral("太"))
      ->click();  // already checked (a second mouse click here would be a double click)
  EXPECT_FLOAT_EQ(DrawingSettings.LineWidth, 15.0f);
  ClickRadio(f, "細");
  EXPECT_FLOAT_EQ(DrawingSettings.LineWidth, 10.0f);
  EXPECT_EQ(f.LineWidthEdit()->value(), 10);

  ClickRadio(f, "JR線");
  // The stored line type differs from the caption here: the JR線 button stores 国鉄線.
  EXPECT_EQ(DrawingSettings.LineType, QStringLiteral("国鉄線"));
  ClickRadio(f, "縦文字");
  // The stored type 文字 does not tell the direction of the text; IsVertical carries that.
  EXPECT_EQ(DrawingSettings.LineType, QStringLiteral("文字"));
  EXPECT_TRUE(DrawingSettings.IsVertical);
  ClickRadio(f, "矩形");
  EXPECT_EQ(DrawingSettings.DrawMode, QStringLiteral("矩形"));
  ClickRadio(f, "非透過");
  EXPECT_FALSE(DrawingSettings.IsTransparent);

  // Checking from code runs the handler once.
  DrawingSettings.LineType = QString();
  f.FindRadio(QStringLiteral("道路"))->SetChecked(true);
  EXPECT_EQ(DrawingSettings.LineType, QStringLiteral("道路"));
}

// Every radio button reacts on its whole rectangle, as on the platform the
// window copies, not only on its dot and caption: a click at the right end
// (the rightmost point no later sibling covers) checks it and runs the handler.
TEST_F(MainFormTest, RadioButtonsReactOnTheirWholeRectangle) {
  TFormMain f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  const QList<TRadioButton*> radios = f.findChildren<TRadioButton*>();
  // 2 widths, 10 line types, 4 drawing methods and 2 backgrounds. A new radio button changes this
  // count.
  ASSERT_EQ(radios.size(), 18);
  for (TRadioButton* r : radios) {
    SCOPED_TRACE(r->text().toStdString());
    // Another button of the group is checked first, so the click must change it.
    for (TRadioButton* sibling : r->parentWidget()->findChildren<TRadioButton*>())
      if (sibling != r) {
        sibling->SetChecked(true);
        break;
      }
    ASSERT_FALSE(r->isChecked());
    const int y = r->height() / 2;
    // Walks left from the right edge until the parent reports this button as the topmost child. 透過
    // spans x 10 to 136 in its group but 非透過 covers it from 75 on, so the search starts at x = 125
    // and stops at 64, which is 74 in the group.
    int x = r->width() - 2;
    while (x > 0 && r->parentWidget()->childAt(r->mapToParent(QPoint(x, y))) != r) --x;
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(x, y), 20);
    EXPECT_TRUE(r->isChecked());
  }
  // The handler ran: the last buttons clicked in each group set their values.
  EXPECT_EQ(DrawingSettings.LineType, QStringLiteral("文字"));
  EXPECT_TRUE(DrawingSettings.IsVertical);
  EXPECT_EQ(DrawingSettings.DrawMode, QStringLiteral("矩形"));
}

namespace {
// Counts hidden windows as well, since topLevelWidgets() lists them too. A count of 0 therefore
// means the map window was destroyed, not just closed.
int MapWindowCount() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TFormMap*>(w)) ++n;
  return n;
}
}  // namespace

TEST_F(MainFormTest, StartTwiceGivesOneMapWindow) {
  TFormMain f;
  QTest::mouseClick(f.FindButton(QStringLiteral("始める")), Qt::LeftButton);
  TFormMap* first = f.MapForm();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  // Minimised first, so the second start has to restore the existing window rather than merely
  // leave it open.
  first->showMinimized();
  QTest::mouseClick(f.FindButton(QStringLiteral("始める")), Qt::LeftButton);
  EXPECT_EQ(f.MapForm(), first);
  EXPECT_FALSE(first->windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(MapWindowCount(), 1);
}

TEST_F(MainFormTest, ClosingTheMapWindowFreesItAndStartGivesAnEmptyOne) {
  TFormMain f;
  f.StartClick();
  TFormMap* map = f.MapForm();
  // Gives the window an undo step and a line, so the zero counts at the end show that nothing was
  // carried over to the new window.
  TFormMapTest::SaveUndo(*map);
  TFormMapTest::Data(*map).Lines.Add(MakeLine(QStringLiteral("道路"), {{0, 0}, {50, 50}}));
  map->close();
  // The form forgets the window as soon as it closes, before events are processed. From here on
  // the local pointer map must not be used.
  EXPECT_EQ(f.MapForm(), nullptr);
  ProcessEvents();
  EXPECT_EQ(MapWindowCount(), 0);

  f.UndoClick();  // no map window: nothing happens
  f.RedoClick();
  f.StartClick();
  ASSERT_NE(f.MapForm(), nullptr);
  EXPECT_EQ(f.MapForm()->Data().Lines.Count(), 0);
  EXPECT_EQ(f.MapForm()->UndoCount(), 0);
  EXPECT_EQ(f.MapForm()->RedoCount(), 0);
}

TEST_F(MainFormTest, UndoAndRedoButtonsDriveTheMapWindow) {
  TFormMain f;
  QTest::mouseClick(f.FindButton(QStringLiteral("UNDO")), Qt::LeftButton);  // before any map window
  f.StartClick();
  TFormMap* map = f.MapForm();
  // The snapshot has to be taken before the line is added: UNDO then goes back to 0 lines and REDO
  // returns to 1.
  TFormMapTest::SaveUndo(*map);
  TFormMapTest::Data(*map).Lines.Add(MakeLine(QStringLiteral("川"), {{0, 0}, {50, 50}}));
  QTest::mouseClick(f.FindButton(QStringLiteral("UNDO")), Qt::LeftButton);
  EXPECT_EQ(map->Data().Lines.Count(), 0);
  QTest::mouseClick(f.FindButton(QStringLiteral("REDO")), Qt::LeftButton);
  EXPECT_EQ(map->Data().Lines.Count(), 1);
}

TEST_F(MainFormTest, ExitClosesTheToolWindowAndTheMapWindow) {
  // On the heap because WA_DeleteOnClose makes Qt delete the form; a local object would be
  // destroyed twice. After the events are processed f dangles, so the final checks search the
  // top-level widgets instead.
  auto* f = new TFormMain;
  f->setAttribute(Qt::WA_DeleteOnClose);
  f->show();
  f->StartClick();
  QTest::mouseClick(f->FindButton(QStringLiteral("終　了")), Qt::LeftButton);
  ProcessEvents();
  EXPECT_EQ(MapWindowCount(), 0);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TFormMain*>(w), nullptr);
}
