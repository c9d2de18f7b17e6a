// BrevadiPrintHelper IMAGE PRINTER ERRORFILE
//
// Prints the image file IMAGE on the printer named PRINTER as one job named
// after the image file: scaled to fit the printable area with its aspect
// ratio kept, centred, landscape when the image is wider than tall. Exits 0
// once the job is with the print service. On any failure it writes one
// Japanese sentence as UTF-8 to ERRORFILE (created new: an existing file or
// link there is left alone) and exits non-zero. It never reads input and
// never shows a window.

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QDir>
#include <cstdio>
#include <new>

#ifdef TOVELKA_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace {
enum TExitCode { ExitOk = 0, ExitArguments = 2, ExitImage = 3, ExitPrinter = 4, ExitJob = 5 };

struct TFailure {
  int Code;
  QString Text;
};

void WriteError(const QString& errorFile, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  std::fprintf(stderr, "BrevadiPrintHelper: %s\n", utf8.constData());
  if (errorFile.isEmpty()) return;
  QFile file(errorFile);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    std::fprintf(stderr, "BrevadiPrintHelper: %s: %s\n", QFile::encodeName(errorFile).constData(),
                 file.errorString().toLocal8Bit().constData());
    return;
  }
  file.write(utf8);
}

// The image scaled to fit area with its aspect ratio kept, centred.
QRectF FitCentred(const QSize& image, const QRectF& area) {
  const double scale = std::min(area.width() / image.width(), area.height() / image.height());
  const QSizeF size(image.width() * scale, image.height() * scale);
  return QRectF(area.left() + (area.width() - size.width()) / 2,
                area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
}

// Paints the image on one page of printer; false when the page cannot be begun
// or finished.
bool PaintPage(QPrinter& printer, const QImage& image) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const QRectF area(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
  painter.drawImage(FitCentred(image.size(), area), image);
  return painter.end();
}

void Print(const QString& imagePath, const QString& printerName) {
  QImageReader reader(imagePath);
  reader.setAutoTransform(false);
  const QImage image = reader.read();
  if (image.isNull() || image.width() < 1 || image.height() < 1)
    throw TFailure{ExitImage, QStringLiteral("印刷する画像「%1」を読み込めませんでした。").arg(imagePath)};

  const QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(printerName);
  if (info.isNull())
    throw TFailure{ExitPrinter, QStringLiteral("プリンター「%1」が見つかりません。").arg(printerName)};

  const QString title = QFileInfo(imagePath).fileName();
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setDocName(title);
  printer.setFullPage(false);
  const QPageLayout::Orientation orientation =
      image.width() > image.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
  const QString refused =
      QStringLiteral("プリンター「%1」が印刷ジョブを受け付けませんでした。").arg(printerName);

#ifdef TOVELKA_HAVE_CUPS
  // Lay the page out as the printer's default page (size and margins), write
  // it as a PDF and hand that to CUPS ourselves: Qt's CUPS engine does the
  // same but drops the answer, so a refused job would look printed.
  QPageLayout layout = printer.pageLayout();
  layout.setOrientation(orientation);
  QTemporaryFile pdf(QDir(QDir::tempPath()).filePath(QStringLiteral("BrevadiPrintJob_XXXXXX.pdf")));
  if (!pdf.open())
    throw TFailure{
        ExitJob,
        QStringLiteral("印刷データを一時ファイルに書き出せませんでした（%1）。").arg(pdf.errorString())};
  pdf.close();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf.fileName());
  printer.setPageLayout(layout);
  printer.setDocName(title);
  if (!PaintPage(printer, image)) throw TFailure{ExitJob, refused};
  // A CUPS name may carry an instance ("printer/instance"); jobs go to the queue.
  const QByteArray queue = printerName.section(u'/', 0, 0).toUtf8();
  const int job = cupsPrintFile(queue.constData(), QFile::encodeName(pdf.fileName()).constData(),
                                title.toUtf8().constData(), 0, nullptr);
  if (job <= 0)
    throw TFailure{ExitJob, QStringLiteral("プリンター「%1」が印刷ジョブを受け付けませんでした（%2）。")
                                .arg(printerName, QString::fromUtf8(cupsLastErrorString()))};
#else
  printer.setPageOrientation(orientation);
  if (!PaintPage(printer, image)) throw TFailure{ExitJob, refused};
#endif
}
}  // namespace

int main(int argc, char** argv) {
#ifndef Q_OS_WIN
  // No display is needed or wanted.
  qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString errorFile = args.size() > 3 ? args.at(3) : QString();
  if (args.size() != 4) {
    WriteError(errorFile, QStringLiteral("印刷補助プログラムの引数が正しくありません（画像ファイル、プリンタ"
                                         "ー名、エラーファイルの3つが必要です）。"));
    return ExitArguments;
  }
  try {
    Print(args.at(1), args.at(2));
  } catch (const TFailure& f) {
    WriteError(errorFile, f.Text);
    return f.Code;
  } catch (const std::bad_alloc&) {
    WriteError(errorFile, QStringLiteral("メモリが足りないため、画像「%1」を印刷できませんでした。").arg(args.at(1)));
    return ExitJob;
  }
  return ExitOk;
}
