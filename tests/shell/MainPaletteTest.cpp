// The symbol palette: paging, picking and the tooltip, on sheets made here
// whose cells each carry a colour of their own, so a cut can be told by its
// pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "MainFormAccess.h"
#include "MapFormAccess.h"
#include "ScriptedDialogs.h"
#include "TestUtil.h"
#include "model/SymbolCatalog.h"
#include "model/SymbolSheet.h"
#include "platform/AppPaths.h"

namespace {

const QString kSheet50 = QStringLiteral("記号１_50行.png");
const QString kSheet20 = QStringLiteral("記号１.png");
const QString kGrid = QStringLiteral("地図記号.bmp");

// The colour of cell `number`: neither white, black nor the filler grey.
QRgb CellColor(int number) { return qRgb(number, 255 - number, 100); }

// A paged sheet: cells touch; pixels beyond the cells are grey.
QImage PagedSheet(int width, int height, int rows) {
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(qRgb(128, 128, 128));
  const int cw = width / 4, ch = height / rows;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 4; ++c)
      for (int y = r * ch; y < (r + 1) * ch; ++y)
        for (int x = c * cw; x < (c + 1) * cw; ++x) img.setPixel(x, y, CellColor(r * 4 + c + 1));
  return img;
}

// The grid sheet: 1-pixel black lines around cells of 10 rows.
QImage GridSheet(int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(qRgb(0, 0, 0));
  const int cw = (width - 5) / 4, ch = (height - 11) / 10;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 4; ++c)
      for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
          img.setPixel((cw + 1) * c + 1 + x, (ch + 1) * r + 1 + y, CellColor(r * 4 + c + 1));
  return img;
}

// True when every pixel of the bitmap is the colour of cell `number`.
bool IsCell(const TBitmap& b, int number) {
  if (b.Empty()) return false;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if ((b.Image().pixel(x, y) & 0xFFFFFF) != (CellColor(number) & 0xFFFFFF)) return false;
  return true;
}

class MainPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDrawingSettings();
    ASSERT_TRUE(FDir.isValid());
    AppPaths::SetExeDirOverride(FDir.path());
  }
  void TearDown() override {
    FForm.reset();
    ProcessEvents();
    AppPaths::SetExeDirOverride(QString());
    ResetDrawingSettings();
  }

  // Lays the sheet beside the program (none when image is null) and opens
  // the tool window.
  void Start(const QString& name, const QImage& image) {
    if (!image.isNull()) {
      ASSERT_TRUE(image.save(FDir.filePath(name)));
    }
    FForm = std::make_unique<TFormMain>();
    FForm->show();
  }

  // Presses the palette at the control point that shows pixel (px, py) of
  // the current picture.
  void PressPicture(int px, int py, Qt::MouseButton button = Qt::LeftButton) {
    TImage* palette = FForm->PaletteImage();
    const TBitmap& shown = palette->Picture();
    ASSERT_FALSE(shown.Empty());
    const int x = int((2 * qint64(px) + 1) * palette->width() / (2 * shown.Width()));
    const int y = int((2 * qint64(py) + 1) * palette->height() / (2 * shown.Height()));
    Press(x, y, button);
  }
  // A real press event; QTest would take the point (0, 0) for "the middle".
  void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    TImage* palette = FForm->PaletteImage();
    const QPointF local(x, y);
    QMouseEvent press(QEvent::MouseButtonPress, local, palette->mapToGlobal(local), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(palette, &press);
  }

  QString Label() const { return FForm->PalettePageLabel()->text(); }

  QTemporaryDir FDir;
  std::unique_ptr<TFormMain> FForm;
};

TEST_F(MainPalette, FiftyRowSheetPagesThroughFivePages) {
  Start(kSheet50, PagedSheet(400, 1500, 50));
  ASSERT_EQ(FForm->PaletteRows(), 50);
  EXPECT_EQ(Label(), QStringLiteral("1 / 5"));
  EXPECT_FALSE(FForm->PalettePrevButton()->isEnabled());
  EXPECT_TRUE(FForm->PaletteNextButton()->isEnabled());
  EXPECT_EQ(FForm->PaletteImage()->Picture().Height(), 300);

  for (int i = 0; i < 4; ++i) QTest::mouseClick(FForm->PaletteNextButton(), Qt::LeftButton);
  EXPECT_EQ(Label(), QStringLiteral("5 / 5"));
  EXPECT_FALSE(FForm->PaletteNextButton()->isEnabled());
  EXPECT_TRUE(FForm->PalettePrevButton()->isEnabled());
  // The page shows sheet rows 40 to 49.
  EXPECT_EQ(FForm->PaletteImage()->Picture().Image().pixel(0, 0) & 0xFFFFFF, CellColor(161) & 0xFFFFFF);

  // A further step is clamped to the last page.
  FForm->PalettePageClick(FForm->PaletteNextButton());
  EXPECT_EQ(FForm->PalettePage(), 4);
  EXPECT_EQ(Label(), QStringLiteral("5 / 5"));

  // The last cell of the sheet is number 200.
  PressPicture(399, 299);
  EXPECT_EQ(FForm->SelectedSymbolNumber(), 200);
  EXPECT_TRUE(IsCell(FForm->SelectedSymbol(), 200));

  QTest::mouseClick(FForm->PalettePrevButton(), Qt::LeftButton);
  QTest::mouseClick(FForm->PalettePrevButton(), Qt::LeftButton);
  EXPECT_EQ(Label(), QStringLiteral("3 / 5"));
  PressPicture(0, 0);
  EXPECT_EQ(FForm->SelectedSymbolNumber(), 81);
  EXPECT_TRUE(IsCell(FForm->SelectedSymbol(), 81));
}

TEST_F(MainPalette, TwentyRowSheetSecondPageCutsCellFortyOne) {
  Start(kSheet20, PagedSheet(400, 600, 20));
  ASSERT_EQ(FForm->PaletteRows(), 20);
  EXPECT_EQ(Label(), QStringLiteral("1 / 2"));
  QTest::mouseClick(FForm->PaletteNextButton(), Qt::LeftButton);
  EXPECT_EQ(Label(), QStringLiteral("2 / 2"));
  const TBitmap& page = FForm->PaletteImage()->Picture();
  ASSERT_EQ(page.Width(), 400);
  ASSERT_EQ(page.Height(), 300);
  EXPECT_EQ(page.Image().pixel(0, 0) & 0xFFFFFF, CellColor(41) & 0xFFFFFF);      // sheet row 10
  EXPECT_EQ(page.Image().pixel(399, 299) & 0xFFFFFF, CellColor(80) & 0xFFFFFF);  // sheet row 19

  PressPicture(0, 0);
  EXPECT_EQ(FForm->SelectedSymbolNumber(), 41);
  EXPECT_EQ(FForm->SelectedSymbol().Width(), 100);
  EXPECT_EQ(FForm->SelectedSymbol().Height(), 30);
  EXPECT_TRUE(IsCell(FForm->SelectedSymbol(), 41));
}

TEST_F(MainPalette, GridSheetIsOnePageWithFramedCells) {
  Start(kGrid, GridSheet(405, 311));
  ASSERT_EQ(FForm->PaletteRows(), 10);
  EXPECT_EQ(Label(), QStringLiteral("1 / 1"));
  EXPECT_FALSE(FForm->PalettePrevButton()->isEnabled());
  EXPECT_FALSE(FForm->PaletteNextButton()->isEnabled());
  FForm->PalettePageClick(FForm->PaletteNextButton());
  EXPECT_EQ(FForm->PalettePage(), 0);

  // Cells of 100 x 30 at (1, 1), (102, 1), (203, 1), (304, 1) and y = 32 below:
  // a cut holding only its cell's colour shows origin and size are right.
  const struct {
    int X, Y, Number;
  } cells[] = {{1, 1, 1}, {102, 1, 2}, {203, 1, 3}, {304, 1, 4}, {1, 32, 5}, {304, 280, 40}};
  for (const auto& c : cells) {
    SCOPED_TRACE(c.Number);
    PressPicture(c.X + 50, c.Y + 15);
    EXPECT_EQ(FForm->SelectedSymbolNumber(), c.Number);
    EXPECT_EQ(FForm->SelectedSymbol().Width(), 100);
    EXPECT_EQ(FForm->SelectedSymbol().Height(), 30);
    EXPECT_TRUE(IsCell(FForm->SelectedSymbol(), c.Number));
  }

  // A press on the line between columns 0 and 1 belongs to column 1.
  PressPicture(101, 15);
  EXPECT_EQ(FForm->SelectedSymbolNumber(), 2);
}

TEST_F(MainPalette, PressOnTheRightRemainderIsIgnored) {
  Start(kSheet20, PagedSheet(403, 600, 20));  // 3 pixels beyond the four cells
  DrawingSettings.IsFilled = true;
  Press(FForm->PaletteImage()->width() - 1, 10);
  EXPECT_EQ(FForm->SelectedSymbolNumber(), 0);
  EXPECT_EQ(FForm->MapForm(), nullptr);
  EXPECT_FALSE(DrawingSettings.IsFilled);  // disarmed whatever follows
}

TEST_F(MainPalette, TransparencyFollowsTheBackgroundSetting) {
  Start(kSheet20, PagedSheet(400, 600, 20));
  QTest::mouseClick(FForm->FindRadio(QStringLiteral("非透過")), Qt::LeftButton, {}, QPoint(8, 12));
  ASSERT_FALSE(DrawingSettings.IsTransparent);
  PressPicture(0, 0);
  EXPECT_FALSE(FForm->SelectedSymbol().Transparent());

  QTest::mouseClick(FForm->FindRadio(QStringLiteral("透過")), Qt::LeftButton, {}, QPoint(8, 12));
  ASSERT_TRUE(DrawingSettings.IsTransparent);
  PressPicture(0, 0);
  EXPECT_TRUE(FForm->SelectedSymbol().Transparent());
  EXPECT_EQ(FForm->SelectedSymbol().TransparentColor(), clWhite);
}

TEST_F(MainPalette, PickOpensClosedMapWindowAndHandsSymbolOver) {
  Start(kSheet20, PagedSheet(400, 600, 20));
  DrawingSettings.IsFilled = true;
  ASSERT_EQ(FForm->MapForm(), nullptr);

  PressPicture(150, 45);  // column 1, row 1: number 6
  TFormMap* map = FForm->MapForm();
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->isVisible());
  EXPECT_FALSE(DrawingSettings.IsFilled);
  EXPECT_EQ(TFormMapTest::SelectedSymbolNumber(*map), 6);
  EXPECT_TRUE(IsCell(map->SelectedImage(), 6));

  // A second pick goes to the same window.
  PressPicture(350, 285);
  EXPECT_EQ(FForm->MapForm(), map);
  EXPECT_EQ(TFormMapTest::SelectedSymbolNumber(*map), 40);
}

TEST_F(MainPalette, RightButtonDoesNothing) {
  Start(kSheet20, PagedSheet(400, 600, 20));
  DrawingSettings.IsFilled = true;
  PressPicture(0, 0, Qt::RightButton);
  EXPECT_TRUE(DrawingSettings.IsFilled);
  EXPECT_EQ(FForm->SelectedSymbolNumber(), 0);
  EXPECT_EQ(FForm->MapForm(), nullptr);
}

// Sheets too small for their grid have cells of size 0: presses anywhere
// are ignored instead of dividing by zero.
TEST_F(MainPalette, SheetTooSmallForItsGridIgnoresPresses) {
  const struct {
    const char* Name;
    QString File;
    int Width, Height;
  } sheets[] = {{"paged, narrower than 4", kSheet20, 3, 600},
                {"paged, lower than its rows", kSheet20, 400, 10},
                {"grid, narrower than its lines", kGrid, 4, 300},
                {"grid, lower than its lines", kGrid, 405, 15}};
  for (const auto& s : sheets) {
    SCOPED_TRACE(s.Name);
    QFile::remove(FDir.filePath(kSheet20));
    QFile::remove(FDir.filePath(kGrid));
    QImage img(s.Width, s.Height, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 10));
    Start(s.File, img);
    for (QPoint p : {QPoint(0, 0), QPoint(70, 150), QPoint(139, 305)}) {
      DrawingSettings.IsFilled = true;
      Press(p.x(), p.y());
      EXPECT_FALSE(DrawingSettings.IsFilled);
    }
    EXPECT_EQ(FForm->SelectedSymbolNumber(), 0);
    EXPECT_EQ(FForm->MapForm(), nullptr);
    FForm.reset();
  }
}

TEST_F(MainPalette, NoSheetLeavesPaletteBlankAndPressOnlyDisarms) {
  Start(QString(), QImage());
  EXPECT_TRUE(FForm->PaletteImage()->Picture().Empty());
  EXPECT_EQ(Label(), QString());
  FForm->PalettePageClick(FForm->PaletteNextButton());
  EXPECT_EQ(FForm->PalettePage(), 0);
  DrawingSettings.IsFilled = true;
  Press(10, 10);
  EXPECT_FALSE(DrawingSettings.IsFilled);
  EXPECT_EQ(FForm->MapForm(), nullptr);
}

// The shipped sheet names its cells in a tooltip; other sheets number them.
TEST_F(MainPalette, TooltipNamesTheCellUnderThePointer) {
  const QString shipped = QStringLiteral(TOVELKA_BIN_DIR "/") + kSheet20;
  ASSERT_TRUE(QFile::copy(shipped, FDir.filePath(kSheet20)));
  Start(QString(), QImage());
  TImage* palette = FForm->PaletteImage();

  auto tooltipAt = [&](QPoint p) {
    QHelpEvent help(QEvent::ToolTip, p, palette->mapToGlobal(p));
    QApplication::sendEvent(palette, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tooltipAt(QPoint(2, 2)), QStringLiteral("市役所"));
  EXPECT_EQ(FForm->PaletteHint(palette->width() - 2, palette->height() - 2), SymbolCatalog::Name(40));
  QTest::mouseClick(FForm->PaletteNextButton(), Qt::LeftButton);
  EXPECT_EQ(FForm->PaletteHint(2, 2), SymbolCatalog::Name(41));
  EXPECT_EQ(FForm->PaletteHint(palette->width() - 2, palette->height() - 2), SymbolCatalog::Name(80));
  EXPECT_EQ(FForm->PaletteHint(-5, 2), QString());
}

// Any other sheet numbers its cells, whatever its name or rows: the shipped
// sheet is known by its pixels.
TEST_F(MainPalette, TooltipOfOtherSheetsGivesTheNumber) {
  QImage edited(QStringLiteral(TOVELKA_BIN_DIR "/") + kSheet20);
  ASSERT_FALSE(edited.isNull());
  edited.setPixel(0, 0, qRgb(0, 0, 1));  // the generator's mark stays in the file
  const struct {
    const char* Name;
    QString File;
    QImage Sheet;
  } cases[] = {{"fifty rows", kSheet50, PagedSheet(400, 1500, 50)},
               {"twenty rows", kSheet20, PagedSheet(400, 600, 20)},
               {"the shipped sheet edited", kSheet20, edited}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QFile::remove(FDir.filePath(c.File));
    Start(c.File, c.Sheet);
    EXPECT_EQ(FForm->PaletteHint(2, 2), QStringLiteral("記号 1"));
    QTest::mouseClick(FForm->PaletteNextButton(), Qt::LeftButton);
    EXPECT_EQ(FForm->PaletteHint(2, 2), QStringLiteral("記号 41"));
    FForm.reset();
    QFile::remove(FDir.filePath(c.File));
  }
}

}  // namespace

// A sheet whose header claims more pixels than the bound is not decoded: the
// tool window says so once and its palette stays empty.
TEST_F(MainPalette, ASheetOverTheBoundIsRefusedWithAMessage) {
  QByteArray header(54, '\0');
  auto put = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  header[0] = 'B';
  header[1] = 'M';
  put(2, 54 + 5600u * 5600u * 3u);
  put(10, 54);
  put(14, 40);
  put(18, 5600);
  put(22, 5600);
  header[26] = 1;
  header[28] = 24;
  QFile f(FDir.filePath(kGrid));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(header);
  f.close();
  TScriptedDialogs dialogs;
  TScopedDialogs scope(&dialogs);
  Start(kGrid, QImage());
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_EQ(dialogs.Shown[0].Type, TScriptedDialogs::TShown::Error);
  EXPECT_EQ(dialogs.Shown[0].Text, SymbolSheet::SheetTooLargeMessage(FDir.filePath(kGrid), 5600, 5600));
  EXPECT_TRUE(FForm->PaletteImage()->Picture().Empty());
}
