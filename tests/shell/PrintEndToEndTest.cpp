// Printing a map for real: the print command, the real helper and a CUPS-PDF
// printer (scripts/start-cups.sh starts the service and adds the printer).

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <memory>

#include "model/MapFileIO.h"

#include "MapFormAccess.h"
#include "TestUtil.h"
#include "editor/MapRenderer.h"
#include "platform/AppPaths.h"
#include "ScriptedDialogs.h"
#include "shell/MainForm.h"
#include "tools/PrintServiceSupport.h"

namespace {
// True when the renderer paints a road at all (it may still be a
// background-only stub in a build without the map styles).
TEST(PrintEndToEnd, MapPrintedOnTheCupsPdfPrinterLandsAsPdf) {
  QString printer;
  PrintService::RequirePdfPrinter(printer);
  if (printer.isEmpty()) return;
  const QStringList printers = QPrinterInfo::availablePrinterNames();

  ResetDrawingSettings();
  TScriptedDialogs dialogs;
  TScopedDialogs scoped(&dialogs);
  AppPaths::SetExeDirOverride(QStringLiteral(TOVELKA_BIN_DIR));
  auto main = std::make_unique<TFormMain>();
  main->StartClick();
  TFormMap& map = *main->MapForm();
  map.resize(400, 200);
  // A thick road across the middle, and a black line down the left.
  TFormMapTest::Data(map).Lines.Add(MakeLine(QStringLiteral("道路"), {{30, 100}, {370, 100}}, 16.0f));
  TFormMapTest::Data(map).Lines.Add(MakeLine(QStringLiteral("実線"), {{20, 20}, {20, 180}}, 8.0f));

  const QSet<QString> before = PrintService::PdfFiles(QStringLiteral("BrevadiPrint_"));
  dialogs.Printers = printers;
  dialogs.Prints.push_back(int(printers.indexOf(printer)));
  main->PrintMapClick();
  ASSERT_TRUE(dialogs.Shown.isEmpty()) << dialogs.Shown.value(0).Text.toStdString();
  main.reset();
  ProcessEvents();
  AppPaths::SetExeDirOverride(QString());

  const QString pdf = PrintService::WaitForNewPdf(QStringLiteral("BrevadiPrint_"), before);
  ASSERT_FALSE(pdf.isEmpty()) << "no new PDF in " << PrintService::OutputDirs().join(", ").toStdString();
  const QImage page = PrintService::RasterizeFirstPage(pdf);
  QFile::remove(pdf);
  ASSERT_FALSE(page.isNull()) << "pdftoppm could not read " << pdf.toStdString();

  const QRect ink = PrintService::DarkBounds(page);
  ASSERT_FALSE(ink.isEmpty()) << "the printed page is blank";
  // The map is twice as wide as high; printed landscape and scaled to fit,
  // the road spans most of the page's long side.
  const int longSide = qMax(page.width(), page.height());
  EXPECT_GT(qMax(ink.width(), ink.height()), longSide / 2);
}

// 用紙に印刷… on the same printer: the map as vectors on the chosen paper
// and orientation, fitted to the page, the job named after the map file.
TEST(PrintEndToEnd, MapPrintedOnPaperLandsOnTheChosenPaper) {
  QString printer;
  PrintService::RequirePdfPrinter(printer);
  if (printer.isEmpty()) return;

  ResetDrawingSettings();
  TScriptedDialogs dialogs;
  TScopedDialogs scoped(&dialogs);
  QTemporaryDir dir;
  // A unique job title: cups-pdf names its file after it.
  const QString title = QStringLiteral("papertest%1").arg(QDateTime::currentMSecsSinceEpoch());
  {
    TMapData data;
    data.Lines.Add(MakeLine(QStringLiteral("道路"), {{30, 100}, {770, 100}}, 16.0f));
    data.Lines.Add(MakeLine(QStringLiteral("実線"), {{20, 20}, {20, 380}}, 8.0f));
    WriteMapFile(dir.filePath(title + QStringLiteral(".json")), data);
  }
  auto main = std::make_unique<TFormMain>();
  main->OpenMapFile(dir.filePath(title + QStringLiteral(".json")));
  ASSERT_TRUE(main->MapForm());
  main->MapForm()->resize(200, 100);  // smaller than the map: the whole map is printed

  const QSet<QString> before = PrintService::PdfFiles(title);
  TScriptedDialogs::TPaperPrint answer;
  answer.Printer = printer;
  answer.Paper = QPageSize::A5;
  answer.Orientation = QPageLayout::Landscape;
  dialogs.PaperPrints.push_back(answer);
  main->PrintPaperClick();
  ASSERT_TRUE(dialogs.Shown.isEmpty()) << dialogs.Shown.value(0).Text.toStdString();
  EXPECT_EQ(dialogs.LastDocName, title + QStringLiteral(".json"));
  main.reset();
  ProcessEvents();

  const QString pdf = PrintService::WaitForNewPdf(title, before);
  ASSERT_FALSE(pdf.isEmpty()) << "no new PDF in " << PrintService::OutputDirs().join(", ").toStdString();
  const QImage page = PrintService::RasterizeFirstPage(pdf);
  QFile::remove(pdf);
  ASSERT_FALSE(page.isNull()) << "pdftoppm could not read " << pdf.toStdString();
  // An A5 sheet at 50 dpi: 291 x 413 pixels (the service may turn a
  // landscape page onto the sheet as it is fed).
  EXPECT_NEAR(qMin(page.width(), page.height()), 291, 3);
  EXPECT_NEAR(qMax(page.width(), page.height()), 413, 3);
  // The road, the map's long side, spans most of the page's long side.
  const QRect ink = PrintService::DarkBounds(page);
  EXPECT_GT(qMax(ink.width(), ink.height()), qMax(page.width(), page.height()) * 7 / 10);
}
}  // namespace
