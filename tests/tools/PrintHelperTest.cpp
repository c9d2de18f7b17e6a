// The print helper program, run as the print command runs it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/AppPaths.h"
#include "tools/PrintServiceSupport.h"

namespace {
// Runs the built print helper as a separate process and judges it by its exit code, the error file
// it writes and the page it prints. The arguments are an image, a printer name and the path of the
// error file. The failure tests need no working printer. The layout test prints to a PDF printer,
// turns the new PDF back into an image and measures where the black area lies.
QString Helper() {
  return QDir(QStringLiteral(TOVELKA_BIN_DIR))
      .filePath(QStringLiteral("BrevadiPrintHelper") + AppPaths::ExeSuffix());
}

class PrintHelperTest : public ::testing::Test {
 protected:
  QTemporaryDir FDir;
  QString Path(const QString& name) const { return FDir.filePath(name); }
  TProcessResult Run(const QStringList& args) {
    return RunProcessAndWait(Helper(), args, QStringLiteral(TOVELKA_BIN_DIR));
  }
  QString ErrorText() const {
    QFile f(Path(QStringLiteral("print.err")));
    // A missing file gives a text that cannot pass for an error sentence, so a helper that wrote
    // nothing fails the text checks with a readable message.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
  }
  QString WriteImage(const QString& name, const QSize& size) const {
    QImage image(size, QImage::Format_RGB888);
    // Black all over, so that on the printed page the dark area is exactly the area of the image.
    image.fill(Qt::black);
    const QString path = Path(name);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
  }
};

struct TBadRun {
  const char* Name;
  QStringList Args;  // %d stands for the test folder
  const char* Says;  // a part of the error text
};

class PrintHelperFailureTest : public PrintHelperTest, public ::testing::WithParamInterface<TBadRun> {};

TEST_P(PrintHelperFailureTest, WritesOneJapaneseSentenceAndFails) {
  // Written for each case, so that a case using map.bmp fails for its own reason and not for want
  // of an image.
  WriteImage(QStringLiteral("map.bmp"), QSize(40, 20));
  QFile garbage(Path(QStringLiteral("garbage.bmp")));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  // Starts with the two letters that mark a BMP file but has no valid header after them, so a look
  // at the first bytes alone would be fooled.
  garbage.write("BM not really an image");
  garbage.close();
  QStringList args;
  // Each argument is copied because replace changes the string in place and the parameter is
  // const.
  for (QString a : GetParam().Args) args << a.replace(QStringLiteral("%d"), FDir.path());
  const TProcessResult r = Run(args);
  // Tells a helper that ran and ended by itself from one that did not, before its exit code is
  // looked at.
  ASSERT_EQ(r.Outcome, TProcessOutcome::Exited) << r.Error.toStdString();
  EXPECT_NE(r.ExitCode, 0);
  const QString text = ErrorText();
  EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().Says))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("。"))) << text.toStdString();
  EXPECT_FALSE(text.contains(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PrintHelperFailureTest,
    ::testing::Values(
        TBadRun{"TooManyArguments", {"%d/map.bmp", "TovelkaPDF", "%d/print.err", "extra"}, "引数"},
        TBadRun{"MissingImage", {"%d/none.bmp", "TovelkaPDF", "%d/print.err"}, "読み込めません"},
        TBadRun{"UnreadableImage", {"%d/garbage.bmp", "TovelkaPDF", "%d/print.err"}, "読み込めません"},
        TBadRun{"UnknownPrinter", {"%d/map.bmp", "No Such Printer 9", "%d/print.err"}, "No Such Printer 9"},
        TBadRun{"EmptyPrinterName", {"%d/map.bmp", "", "%d/print.err"}, "見つかりません"}),
    [](const ::testing::TestParamInfo<TBadRun>& info) { return std::string(info.param.Name); });

TEST_F(PrintHelperTest, TooFewArgumentsFailWithoutWritingAnything) {
  const QString image = WriteImage(QStringLiteral("map.bmp"), QSize(4, 4));
  // With two arguments the second looks like an error file path, but it stands where the printer
  // name belongs, so nothing may be written there.
  for (const QStringList& args : {QStringList{}, QStringList{image, Path(QStringLiteral("print.err"))}}) {
    const TProcessResult r = Run(args);
    ASSERT_EQ(r.Outcome, TProcessOutcome::Exited);
    EXPECT_NE(r.ExitCode, 0);
  }
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("map.bmp")});
}

TEST_F(PrintHelperTest, ExistingErrorFileOrLinkIsNeverWritten) {
  const QString victim = Path(QStringLiteral("victim.txt"));
  QFile v(victim);
  ASSERT_TRUE(v.open(QIODevice::WriteOnly));
  v.write("keep");
  v.close();
  // The error path is a link to an existing file: opening it for writing in the plain way would
  // follow the link and empty victim.txt.
  ASSERT_TRUE(QFile::link(victim, Path(QStringLiteral("link.err"))));
  TProcessResult r =
      Run({Path(QStringLiteral("none.bmp")), QStringLiteral("x"), Path(QStringLiteral("link.err"))});
  EXPECT_NE(r.ExitCode, 0);
  // Now the existing file itself is the error path. The image is missing in both runs, so the
  // helper has an error to report each time.
  r = Run({Path(QStringLiteral("none.bmp")), QStringLiteral("x"), victim});
  EXPECT_NE(r.ExitCode, 0);
  QFile check(victim);
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), QByteArray("keep"));
}

// Where a black image of the given size lands on the printed page.
struct TLayoutCase {
  const char* Name;
  QSize Image;
};

class PrintHelperLayoutTest : public PrintHelperTest, public ::testing::WithParamInterface<TLayoutCase> {};

TEST_P(PrintHelperLayoutTest, FitsCentredKeepingItsShape) {
  QString printer;
  PrintService::RequirePdfPrinter(printer);
  // A function that is called cannot end this test, so an empty printer name has to be checked
  // here.
  if (printer.isEmpty()) return;

  // The PDF is looked for by the image's name. The process number in it keeps runs at the same
  // time from finding each other's output.
  const QString tag =
      QStringLiteral("HelperLayout_%1_%2").arg(GetParam().Name).arg(QCoreApplication::applicationPid());
  const QString image = WriteImage(tag + QStringLiteral(".bmp"), GetParam().Image);
  // Taken before printing, since a new PDF can be told only by comparison with those already
  // there.
  const QSet<QString> before = PrintService::PdfFiles(tag);
  const TProcessResult r = Run({image, printer, Path(QStringLiteral("print.err"))});
  ASSERT_EQ(r.Outcome, TProcessOutcome::Exited);
  ASSERT_EQ(r.ExitCode, 0) << ErrorText().toStdString();
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("print.err"))));

  const QString pdf = PrintService::WaitForNewPdf(tag, before);
  ASSERT_FALSE(pdf.isEmpty()) << "no PDF named after the image in "
                              << PrintService::OutputDirs().join(", ").toStdString();
  const QImage page = PrintService::RasterizeFirstPage(pdf);
  // Removed before the checks that follow, so a failed one leaves no PDF in the printer's folder.
  QFile::remove(pdf);
  ASSERT_FALSE(page.isNull());
  const QRect ink = PrintService::DarkBounds(page);
  ASSERT_FALSE(ink.isEmpty());

  // Fits: it fills the page along one direction up to the margins.
  const double page_w = page.width(), page_h = page.height();
  const bool fillsWidth = ink.width() > 0.85 * page_w;
  const bool fillsHeight = ink.height() > 0.85 * page_h;
  EXPECT_TRUE(fillsWidth || fillsHeight)
      << ink.width() << "x" << ink.height() << " on " << page_w << "x" << page_h;
  // Keeps its shape (the page may hold it turned, for landscape).
  const double imageRatio = double(GetParam().Image.width()) / GetParam().Image.height();
  const double inkRatio = double(ink.width()) / ink.height();
  // Takes the ratio or its inverse, whichever is nearer. The 300 by 100 image has 3.0; printed
  // turned, its ink measures about 0.33, and 1 / 0.33 brings it back to 3.0. The tolerance is then
  // 5 percent, here 0.15.
  const double ratio =
      std::abs(inkRatio - imageRatio) < std::abs(1 / inkRatio - imageRatio) ? inkRatio : 1 / inkRatio;
  EXPECT_NEAR(ratio, imageRatio, imageRatio * 0.05);
  // Centred.
  EXPECT_NEAR(ink.left(), page_w - 1 - ink.right(), page_w * 0.02);
  // The bottom of a QRect is its last row, hence the 1: on a page 100 high with ink in rows 10 to
  // 89, 100 - 1 - 89 = 10 rows are blank below, as many as above.
  EXPECT_NEAR(ink.top(), page_h - 1 - ink.bottom(), page_h * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrintHelperLayoutTest,
                         ::testing::Values(TLayoutCase{"Wide", QSize(300, 100)},
                                           TLayoutCase{"Tall", QSize(60, 200)},
                                           TLayoutCase{"Square", QSize(50, 50)}),
                         [](const ::testing::TestParamInfo<TLayoutCase>& info) {
                           return std::string(info.param.Name);
                         });
}  // namespace
