#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <exception>

#include "MainForm.h"
#include "editor/MapForm.h"
#include "platform/AppPaths.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Process.h"

// Clipboard and printing.

namespace {
// Bound: the print helper gets 5 minutes; one still running then is killed
// and the command fails, so a stuck print service cannot freeze the program.
constexpr int PrintHelperTimeoutMs = 5 * 60 * 1000;
// Bound: at most 64 KiB of the helper's error text are read for the message box.
constexpr qint64 MaxErrorTextBytes = 64 * 1024;

// A failure of the print command; Message is the second line of the error box.
struct TPrintFailure {
  QString Message;
};

// Deletes the print command's temporary files when it ends, whatever happened.
struct TTempFiles {
  QString Image;  // set once this command has created the file
  QString Error;
  ~TTempFiles() {
    if (!Image.isEmpty()) QFile::remove(Image);
    if (!Error.isEmpty()) QFile::remove(Error);
  }
};

bool PathTaken(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// Writes image as a 24-bit BMP to a file that must not exist yet: an
// existing file or link at that name is neither followed nor overwritten.
void SaveNewBmp(const TBitmap& image, const QString& path, TTempFiles& files) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    throw TPrintFailure{file.errorString()};
  files.Image = path;
  QImageWriter writer(&file, "BMP");
  if (!writer.write(image.Image().convertToFormat(QImage::Format_RGB888)))
    throw TPrintFailure{file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString()};
  file.close();
  if (file.error() != QFileDevice::NoError) throw TPrintFailure{file.errorString()};
}

// The helper's error text: UTF-8, a leading byte-order mark skipped.
QString ReadErrorText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw TPrintFailure{file.errorString()};
  QByteArray bytes = file.read(MaxErrorTextBytes);
  if (file.error() != QFileDevice::NoError) throw TPrintFailure{file.errorString()};
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  return QString::fromUtf8(bytes);
}
}  // namespace

TBitmap TFormMain::RenderMapBitmap() {
  TBitmap bitmap;
  if (!FMapForm) return bitmap;
  const int width = FMapForm->width();
  const int height = FMapForm->height();
  bitmap.SetSize(width, height);
  if (bitmap.Empty()) return bitmap;
  {
    TCanvas canvas(&bitmap.MutableImage());
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.FillRect(0, 0, width, height);
    FMapForm->RenderTo(canvas);
  }
  return bitmap;
}

void TFormMain::CopyMapClick() {
  if (!FMapForm) return;
  FMapForm->show();  // a minimised window stays minimised
  FMapForm->raise();
  const TBitmap image = RenderMapBitmap();
  QGuiApplication::clipboard()->setImage(image.Image());
}

void TFormMain::PrintMapClick() {
  if (!FMapForm) return;
  FMapForm->show();
  FMapForm->raise();
  int printerIndex = -1;
  if (!Dialogs().Print(this, printerIndex)) return;

  QString phase = QStringLiteral("印刷画像の作成");
  QString failure;
  try {
    TTempFiles files;
    const TBitmap image = RenderMapBitmap();  // always 24-bit
    if (image.Width() < 1 || image.Height() < 1)
      throw TPrintFailure{QStringLiteral("印刷画像のサイズが無効です。")};
    const QStringList printers = Dialogs().PrinterNames();
    if (printerIndex < 0 || printerIndex >= printers.size())
      throw TPrintFailure{QStringLiteral("印刷先プリンターを取得できません。")};

    phase = QStringLiteral("プリンターへの画像送信");
    const QString printer = printers.at(printerIndex);
    const QString helper = AppPaths::ExeDir() + QStringLiteral("BrevadiPrintHelper") + AppPaths::ExeSuffix();
    if (!QFileInfo(helper).isFile())
      throw TPrintFailure{QStringLiteral("印刷補助プログラムが見つかりません: ") + helper};

    const QString base =
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("BrevadiPrint_") +
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")) +
                      QStringLiteral("_") + QString::number(CurrentProcessId()));
    const QString imagePath = QDir::toNativeSeparators(base + QStringLiteral(".bmp"));
    const QString errorPath = QDir::toNativeSeparators(base + QStringLiteral(".err"));
    // A stale error file must go: its text would be taken for the helper's.
    if (PathTaken(errorPath)) {
      QFile stale(errorPath);
      if (!stale.remove()) throw TPrintFailure{stale.errorString()};
    }

    SaveNewBmp(image, imagePath, files);
    files.Error = errorPath;

    const TProcessResult run = RunProcessAndWait(helper, {imagePath, printer, errorPath},
                                                 QFileInfo(helper).absolutePath(), PrintHelperTimeoutMs);
    if (run.TimedOut)
      throw TPrintFailure{QStringLiteral("印刷補助プログラムが%1秒以内に終了しませんでした。")
                              .arg(PrintHelperTimeoutMs / 1000)};
    if (!run.Started || !run.Finished) throw TPrintFailure{run.Error};
    if (run.ExitCode != 0) {
      if (PathTaken(errorPath)) throw TPrintFailure{ReadErrorText(errorPath)};
      throw TPrintFailure{
          QStringLiteral("印刷補助プログラムが終了コード%1で失敗しました。").arg(run.ExitCode)};
    }
    return;
  } catch (const TPrintFailure& e) {
    failure = e.Message;
  } catch (const std::exception& e) {
    failure = QString::fromLocal8Bit(e.what());
  }
  Dialogs().Error(this, QStringLiteral("印刷エラー（") + phase + QStringLiteral("）\r\n") + failure);
}
