// The map image: RenderMapBitmap and the clipboard command.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "MainWindowTest.h"
#include "MapFormAccess.h"
#include "TestUtil.h"
#include "editor/MapRenderer.h"
#include "platform/AppPaths.h"
#include "ScriptedDialogs.h"
#include "shell/MainForm.h"

namespace {
constexpr TColor kMarkBlue = 0xFF0000;

class MainOutputTest : public MainWindowTest {};

TEST_F(MainOutputTest, NoMapWindowGivesNoImageAndCopiesNothing) {
  EXPECT_TRUE(FForm->RenderMapBitmap().Empty());
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  FForm->CopyMapClick();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_TRUE(FDialogs.Asked.isEmpty());
  EXPECT_TRUE(FDialogs.Shown.isEmpty());
}

TEST_F(MainOutputTest, CopyPutsClientSizedWhiteImageOnClipboard) {
  FForm->StartClick();
  Map().resize(321, 207);
  QGuiApplication::clipboard()->clear();
  FForm->CopyMapClick();
  const QImage image = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(321, 207));
  EXPECT_EQ(CountColor(image, clWhite), 321 * 207);
  EXPECT_TRUE(FDialogs.Shown.isEmpty());
}

TEST_F(MainOutputTest, BitmapIsWhiteUnderWhateverTheMapDraws) {
  FForm->StartClick();
  Map().resize(64, 48);
  const TBitmap a = FForm->RenderMapBitmap();
  ASSERT_EQ(a.Width(), 64);
  ASSERT_EQ(a.Height(), 48);
  EXPECT_EQ(CountColor(a.Image(), clWhite), 64 * 48);
  // Each call makes a new bitmap: changing one leaves the next untouched.
  TBitmap b = FForm->RenderMapBitmap();
  b.MutableImage().fill(Qt::black);
  EXPECT_EQ(CountColor(FForm->RenderMapBitmap().Image(), clWhite), 64 * 48);
}

TEST_F(MainOutputTest, CopyShowsTheSelectionMarksOfTheMoment) {
  FForm->StartClick();
  Map().resize(200, 120);
  TMapLine* road =
      AddEditable(TFormMapTest::Data(Map()).Lines, MakeLine(QStringLiteral("道路"), {{20, 60}, {180, 60}}, 10));
  FForm->CopyMapClick();
  const QImage plain = QGuiApplication::clipboard()->image();
  ASSERT_EQ(plain.size(), QSize(200, 120));
  EXPECT_EQ(CountColor(plain, kMarkBlue), 0);
  EXPECT_LT(CountColor(plain, clWhite), 200 * 120);  // the road is there

  TFormMapTest::Select(Map(), road);
  FForm->CopyMapClick();
  const QImage marked = QGuiApplication::clipboard()->image();
  EXPECT_GT(CountColor(marked, kMarkBlue), 0);
  TFormMapTest::ClearSelection(Map());
}

TEST_F(MainOutputTest, CopyDoesNotRestoreAMinimisedMapWindow) {
  FForm->StartClick();
  Map().showMinimized();
  FForm->CopyMapClick();
  EXPECT_TRUE(Map().windowState() & Qt::WindowMinimized);
  EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
}
}  // namespace

namespace {
// The size of all screens together, in device pixels.
qint64 ScreenPixels() {
  qint64 pixels = 0;
  for (const QScreen* s : QGuiApplication::screens()) {
    const QSizeF device = QSizeF(s->size()) * s->devicePixelRatio();
    pixels += qint64(device.width()) * qint64(device.height());
  }
  return pixels;
}
}  // namespace

// A map window asked to grow to 32000 x 32000 stays within the desktop, and
// so do its back buffer and the clipboard image.
TEST_F(MainOutputTest, MapWindowAndClipboardImageStayWithinTheScreens) {
  FForm->StartClick();
  Map().resize(32000, 32000);
  const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
  EXPECT_LE(Map().width(), desktop.width());
  EXPECT_LE(Map().height(), desktop.height());
  QGuiApplication::clipboard()->clear();
  FForm->CopyMapClick();
  const QImage image = QGuiApplication::clipboard()->image();
  EXPECT_EQ(image.size(), Map().size());
  EXPECT_LE(qint64(image.width()) * image.height(), ScreenPixels());
  EXPECT_TRUE(FDialogs.Shown.isEmpty());
}

// A window made larger than every screen together by other means: copying
// and printing fail with a message instead of asking for gigabytes.
TEST_F(MainOutputTest, ImageLargerThanTheScreensIsRefusedWithAMessage) {
  FForm->StartClick();
  Map().hide();  // not painted while it is this large
  Map().setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  Map().resize(32000, 32000);
  ASSERT_GT(qint64(Map().width()) * Map().height(), ScreenPixels());
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  FForm->CopyMapClick();
  Map().resize(200, 100);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_EQ(FDialogs.Shown[0].Text,
            QStringLiteral("地図ウィンドウが画面より大きいため、地図の画像を作れません。"));

  Map().hide();
  Map().resize(32000, 32000);
  FDialogs.Prints.push_back(0);
  FDialogs.Printers = {QStringLiteral("PDF")};
  FForm->PrintMapClick();
  Map().resize(200, 100);
  ASSERT_EQ(FDialogs.Shown.size(), 2);
  EXPECT_EQ(FDialogs.Shown[1].Text,
            QStringLiteral("印刷エラー（印刷画像の作成）\r\n"
                           "地図ウィンドウが画面より大きいため、地図の画像を作れません。"));
}
