// 書き出し… and 用紙に印刷…: the map drawn again at a file's or the paper's
// scale, through the dialogs seam and real files.

#include <gtest/gtest.h>

#include <QFile>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "MainWindowTest.h"
#include "MapFormAccess.h"
#include "ScriptedDialogs.h"
#include "TestUtil.h"
#include "model/MapFileIO.h"
#include "shell/MainForm.h"

namespace {

QString Tool(const char* name) {
  for (const QString& dir : {QStringLiteral("/usr/bin/"), QStringLiteral("/usr/local/bin/")})
    if (QFileInfo::exists(dir + name)) return dir + name;
  return QString();
}

QByteArray ToolOutput(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return p.readAllStandardOutput();
}

// The bounding box of dark pixels.
QRect Dark(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 100) box |= QRect(x, y, 1, 1);
  return box;
}

class MainExportTest : public MainWindowTest {
 protected:
  // A map reaching to (700, 540), opened from guide.json in a window of 300 x 200.
  void OpenGuideMap() {
    TMapData data;
    data.Lines.Add(MakeLine(QStringLiteral("実線"), {{40, 40}, {260, 40}}, 4.0f));
    data.Lines.Add(MakeLine(QStringLiteral("実線"), {{500, 500}, {700, 540}}, 8.0f));
    WriteMapFile(Path("guide.json"), data);
    FForm->OpenMapFile(Path("guide.json"));
    ASSERT_TRUE(FForm->MapForm());
    Map().resize(300, 200);
  }

  // Runs 書き出し… with the choice, saving to name.
  void Export(const TExportChoice& choice, const QString& name) {
    FDialogs.Exports.push_back(choice);
    FDialogs.SaveFiles.push_back(Path(name));
    FForm->ExportMapClick();
    ASSERT_TRUE(FDialogs.Shown.isEmpty()) << FDialogs.Shown.value(0).Text.toStdString();
  }
};

TEST_F(MainExportTest, TheMenuBarOffersExportAndPrintOnPaperBesideThePinnedTwo) {
  QStringList captions;
  for (QAction* a : FForm->Menu()->actions()) captions << a->text();
  EXPECT_EQ(captions.mid(0, 2), (QStringList{QStringLiteral("印刷"), QStringLiteral("クリップボード")}));
  EXPECT_TRUE(captions.contains(QStringLiteral("書き出し…")));
  EXPECT_TRUE(captions.contains(QStringLiteral("用紙に印刷…")));
  // Without a map window neither asks anything.
  FForm->ExportMapClick();
  FForm->PrintPaperClick();
  EXPECT_TRUE(FDialogs.Asked.isEmpty());
}

TEST_F(MainExportTest, TheWholeMapIsExportedWhenTheWindowIsSmaller) {
  OpenGuideMap();
  TExportChoice choice;
  choice.Format = TExportFormat::Png;
  choice.Paper = TExportPaper::Pixels;
  choice.Dpi = 96;
  Export(choice, QStringLiteral("whole.png"));
  // The proposed name is the map's own with the new extension, beside it.
  EXPECT_EQ(FDialogs.LastSaveNameIn, Path("guide.png"));
  const QImage image(Path("whole.png"));
  ASSERT_FALSE(image.isNull());
  // Both lines and a margin around them: far beyond the 300 x 200 window.
  EXPECT_GT(image.width(), 660);
  EXPECT_GT(image.height(), 500);
  const QRect ink = Dark(image);
  EXPECT_GT(ink.width(), 640);
  EXPECT_GT(ink.height(), 490);
  EXPECT_GE(ink.left(), 10);
  EXPECT_GE(image.width() - 1 - ink.right(), 10);
  // Cancelling the settings or the file name writes nothing.
  FDialogs.Exports.push_back(std::nullopt);
  FForm->ExportMapClick();
  FDialogs.Exports.push_back(choice);
  FDialogs.SaveFiles.push_back(std::nullopt);
  FForm->ExportMapClick();
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(MainExportTest, TheWindowsAreaAtExactPixelsIsTheWindowsImage) {
  OpenGuideMap();
  TExportChoice choice;
  choice.Format = TExportFormat::Png;
  choice.WindowArea = true;
  choice.ExactPixels = true;
  choice.Paper = TExportPaper::A4;  // left out for exact pixels
  Export(choice, QStringLiteral("window.png"));
  const QImage image(Path("window.png"));
  const QImage window = FForm->RenderMapBitmap().Image();
  ASSERT_EQ(image.size(), window.size());
  EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), window.convertToFormat(QImage::Format_RGB32));
}

TEST_F(MainExportTest, PaperAndResolutionGiveThePapersPixels) {
  OpenGuideMap();
  TExportChoice choice;
  choice.Format = TExportFormat::Png;
  choice.Paper = TExportPaper::A4;
  choice.Dpi = 300;
  choice.Fit = true;
  choice.MarginMm = 10;
  Export(choice, QStringLiteral("a4.png"));
  const QImage image(Path("a4.png"));
  EXPECT_EQ(image.size(), QSize(2480, 3508));
  EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 300, 0.5);
  // Fitted across the page's width within the 10 mm margins (118 pixels):
  // the lines span all of it but the whole map's own blank border.
  const QRect ink = Dark(image);
  EXPECT_GT(ink.width(), (2480 - 2 * 118) * 85 / 100);
  EXPECT_GE(ink.left(), 118);
  EXPECT_LE(ink.right(), 2480 - 118);

  choice.Format = TExportFormat::Pdf;
  choice.Paper = TExportPaper::A5;
  choice.Landscape = true;
  Export(choice, QStringLiteral("a5.pdf"));
  EXPECT_EQ(FDialogs.LastSaveNameIn, Path("guide.pdf"));
  if (Tool("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  const QByteArray info = ToolOutput(Tool("pdfinfo"), {Path("a5.pdf")});
  EXPECT_TRUE(info.contains("595 x 420 pts (A5)")) << info.constData();
  EXPECT_TRUE(QRegularExpression("Title: +guide.json").match(QString::fromUtf8(info)).hasMatch())
      << info.constData();
}

// 用紙に印刷… through the seam to a PDF printer: the paper and orientation
// chosen, the map as vectors fitted to the page, the map file's name as the title.
TEST_F(MainExportTest, PrintOnPaperDrawsTheMapFittedOnTheChosenPaper) {
  OpenGuideMap();
  TScriptedDialogs::TPaperPrint answer;
  answer.OutputFile = Path("paper.pdf");
  answer.Paper = QPageSize::A5;
  answer.Orientation = QPageLayout::Landscape;
  FDialogs.PaperPrints.push_back(answer);
  FForm->PrintPaperClick();
  ASSERT_TRUE(FDialogs.Shown.isEmpty()) << FDialogs.Shown.value(0).Text.toStdString();
  EXPECT_EQ(FDialogs.LastDocName, QStringLiteral("guide.json"));
  ASSERT_TRUE(QFileInfo::exists(Path("paper.pdf")));
  if (Tool("pdfinfo").isEmpty() || Tool("pdftoppm").isEmpty())
    GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are not installed";
  const QByteArray info = ToolOutput(Tool("pdfinfo"), {Path("paper.pdf")});
  EXPECT_TRUE(info.contains("595 x 420 pts (A5)")) << info.constData();
  ToolOutput(Tool("pdftoppm"), {"-r", "50", "-png", "-singlefile", Path("paper.pdf"), Path("paper")});
  const QImage page(Path("paper.png"));
  ASSERT_FALSE(page.isNull());
  // The whole map, larger than its window, spans most of the page's width.
  EXPECT_GT(Dark(page).width(), page.width() * 6 / 10);
  // Cancelling the dialog prints nothing.
  FDialogs.PaperPrints.push_back(std::nullopt);
  FForm->PrintPaperClick();
  EXPECT_EQ(QDir(FDir.path()).entryList({"*.pdf"}, QDir::Files).size(), 1);
}

}  // namespace
