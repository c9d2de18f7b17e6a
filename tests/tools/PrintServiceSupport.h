#pragma once
// What the printing tests need from a real print service: whether one is
// running, the PDF printer it offers and where that printer writes its files.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinterInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include "platform/Process.h"

namespace PrintService {

// Empty when the service answers; otherwise why it does not.
inline QString Unreachable() {
  // lpstat -r exits 0 either way: read what it says.
  const TProcessResult r = RunProcessAndWait(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"),
       QStringLiteral("LC_ALL=C lpstat -r 2>/dev/null | grep '^scheduler is running' >/dev/null")},
      QDir::currentPath());
  if (r.Outcome == TProcessOutcome::NotStarted)
    return QStringLiteral("/bin/sh cannot be started (%1)").arg(r.Error);
  if (r.Outcome != TProcessOutcome::Exited || r.ExitCode != 0)
    return QStringLiteral("the CUPS scheduler is not running");
  return QString();
}

// The PDF printer that scripts/start-cups.sh adds (TOVELKA_TEST_PRINTER overrides).
inline QString PdfPrinter() {
  const QString name = qEnvironmentVariable("TOVELKA_TEST_PRINTER");
  return name.isEmpty() ? QStringLiteral("TovelkaPDF") : name;
}

// Skips the test where no print service runs (fails it instead in CI, which
// starts one) and fails it where the service has no PDF printer; otherwise
// sets printer to that printer. The test ends where printer is left empty.
inline void RequirePdfPrinter(QString& printer) {
  printer.clear();
  const QString unreachable = Unreachable();
  if (!unreachable.isEmpty()) {
    if (qEnvironmentVariableIsSet("CI")) FAIL() << "no print service in CI: " << unreachable.toStdString();
    GTEST_SKIP() << "no print service: " << unreachable.toStdString() << "; run scripts/start-cups.sh";
  }
  const QString name = PdfPrinter();
  ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(name))
      << "the print service has no printer " << name.toStdString() << "; run scripts/start-cups.sh";
  printer = name;
}

// The folders where CUPS-PDF may put its files: the "Out" setting of its
// configuration, with the usual fallbacks (TOVELKA_PDF_DIR overrides).
inline QStringList OutputDirs() {
  const QString overridden = qEnvironmentVariable("TOVELKA_PDF_DIR");
  if (!overridden.isEmpty()) return {overridden};
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = QStringLiteral("root");
  QStringList dirs;
  QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
  if (conf.open(QIODevice::ReadOnly)) {
    for (const QByteArray& raw : conf.readAll().split('\n')) {
      const QString line = QString::fromUtf8(raw).trimmed();
      if (!line.startsWith(QStringLiteral("Out "))) continue;
      QString out = line.mid(4).trimmed();
      out.replace(QStringLiteral("${HOME}"), QDir::homePath());
      out.replace(QStringLiteral("${USER}"), user);
      dirs << out;
    }
  }
  dirs << QDir::homePath() + QStringLiteral("/PDF") << QStringLiteral("/var/spool/cups-pdf/") + user
       << QStringLiteral("/var/spool/cups-pdf/ANONYMOUS");
  dirs.removeDuplicates();
  return dirs;
}

// Every PDF in the output folders whose name contains part.
inline QSet<QString> PdfFiles(const QString& part) {
  QSet<QString> files;
  for (const QString& dir : OutputDirs()) {
    const QFileInfoList list = QDir(dir).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
    for (const QFileInfo& f : list)
      if (f.fileName().contains(part)) files.insert(f.absoluteFilePath());
  }
  return files;
}

// Waits for a PDF containing part that is not in before; empty when none came.
inline QString WaitForNewPdf(const QString& part, const QSet<QString>& before) {
  QElapsedTimer timer;
  timer.start();
  // Bound: a job that has not landed after 60 s is taken as lost.
  while (timer.elapsed() < 60000) {
    for (const QString& f : PdfFiles(part)) {
      if (before.contains(f)) continue;
      // cups-pdf writes the file in place; wait until it is complete.
      QFile file(f);
      if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
        file.seek(qMax<qint64>(0, file.size() - 32));
        if (file.readAll().contains("%%EOF")) return f;
      }
    }
    QThread::msleep(200);
  }
  return QString();
}

// The first page of a PDF as an image (poppler's pdftoppm), or a null image.
inline QImage RasterizeFirstPage(const QString& pdf, int dpi = 50) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath(QStringLiteral("page"));
  const TProcessResult r = RunProcessAndWait(
      QStringLiteral("pdftoppm"),
      {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
       QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdf, prefix},
      dir.path());
  if (r.Outcome != TProcessOutcome::Exited || r.ExitCode != 0) return QImage();
  const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")});
  return pages.isEmpty() ? QImage() : QImage(dir.filePath(pages.first()));
}

// The bounding box of pixels darker than light grey.
inline QRect DarkBounds(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 160) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace PrintService
