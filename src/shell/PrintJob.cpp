/*
 * Carries one print from the rendered image to the helper program's answer. The image and the
 * printer choice are checked first, then the image is saved as a temporary BMP and the helper is
 * started with the image path, the printer name and a path for its error text. Exit code 0 means
 * success; otherwise the error file supplies the message, or the exit code does when there is no
 * such file. The first failure ends the job and is returned as a phase and a message.
 */
#include "PrintJob.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <exception>

#include "platform/FileRead.h"

namespace {
const QString kImagePhase = QStringLiteral("印刷画像の作成");
const QString kSendPhase = QStringLiteral("プリンターへの画像送信");

// Deletes the job's temporary files when it ends, whatever happened.
struct TTempFiles {
  QString Image;  // set once this job has created the file
  QString Error;
  ~TTempFiles() {
    Remove(Image);
    Remove(Error);
  }
  // A file, link or pipe goes; so does an empty folder the helper left there.
  static void Remove(const QString& path) {
    if (!path.isEmpty() && !QFile::remove(path)) QDir().rmdir(path);
  }
};

bool PathTaken(const QString& path) {
  // exists() follows links and is false for one whose target is gone, so links are asked about
  // separately.
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// Writes image as a 24-bit BMP to a file that must not exist yet: an
// existing file or link at that name is neither followed nor overwritten.
// Empty on success, else the system's message.
QString SaveNewBmp(const TBitmap& image, const QString& path, TTempFiles& files) {
  QFile file(path);
  // NewOnly makes the open fail if the name is taken, and the permissions keep the map image from
  // other users of the temporary folder.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return file.errorString();
  // Recorded only after the open succeeded: otherwise the clean-up would delete a file this job
  // did not create. It comes before the writing so that a half-written image is removed too.
  files.Image = path;
  QImageWriter writer(&file, "BMP");
  if (!writer.write(image.Image().convertToFormat(QImage::Format_RGB888)))
    return file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
  // Closing flushes buffered data, so a full disk may show up only here. The helper must also find
  // the file complete.
  file.close();
  if (file.error() != QFileDevice::NoError) return file.errorString();
  return QString();
}

QString Decode(QByteArray bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  return QString::fromUtf8(bytes);
}
}  // namespace

QString PrintFileBase(const QString& tempDir, const QDateTime& now, qint64 processId) {
  return QDir(tempDir).filePath(QStringLiteral("BrevadiPrint_") +
                                now.toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")) + QStringLiteral("_") +
                                QString::number(processId));
}

TErrorFileRead ReadHelperErrorText(const QString& path, QString& text) {
  TFileReadOptions options;
  options.Limit = MaxHelperErrorBytes;
  options.Truncate = true;
  options.NoFollow = true;
  options.OwnedByUser = true;
  const TFileRead read = ReadRegularFile(path, options);
  switch (read.Status) {
    case TFileReadStatus::Read:
      text = Decode(read.Bytes);
      return TErrorFileRead::Read;
    case TFileReadStatus::Failed:
      text = read.Error;
      return TErrorFileRead::Failed;
    default:  // nothing there, a link, a folder, a pipe or another user's file
      return TErrorFileRead::NotAFile;
  }
}

TPrintResult RunPrintJob(const TPrintJob& job) {
  TPrintResult result;
  auto fail = [&](const QString& phase, const QString& message) {
    result.Failed = true;
    result.Phase = phase;
    result.Message = message;
    return result;
  };

  TBitmap image;
  QString failure;
  // Rendering can fail in three ways: an exception, a message, or an empty image without a
  // message, which the size test below catches.
  try {
    image = job.Render(failure);
  } catch (const std::exception& e) {
    return fail(kImagePhase, QString::fromLocal8Bit(e.what()));
  }
  if (!failure.isEmpty()) return fail(kImagePhase, failure);
  if (image.Width() < 1 || image.Height() < 1)
    return fail(kImagePhase, QStringLiteral("印刷画像のサイズが無効です。"));
  // The default index of -1 also ends here, before any file is made.
  if (job.PrinterIndex < 0 || job.PrinterIndex >= job.Printers.size())
    return fail(kImagePhase, QStringLiteral("印刷先プリンターを取得できません。"));

  const QString printer = job.Printers.at(job.PrinterIndex);
  if (!QFileInfo(job.HelperPath).isFile())
    return fail(kSendPhase, QStringLiteral("印刷補助プログラムが見つかりません: ") + job.HelperPath);

  const QString base = PrintFileBase(job.TempDir, job.Now(), job.ProcessId);
  const QString imagePath = QDir::toNativeSeparators(base + QStringLiteral(".bmp"));
  const QString errorPath = QDir::toNativeSeparators(base + QStringLiteral(".err"));
  // A stale error file must go: its text would be taken for the helper's.
  if (PathTaken(errorPath)) {
    QFile stale(errorPath);
    // A folder at this path cannot be removed this way, so the job stops before writing the image.
    if (!stale.remove()) return fail(kSendPhase, stale.errorString());
  }

  // Declared ahead of the saving so that its destructor runs on every later return, after the
  // helper's error text has been read.
  TTempFiles files;
  const QString saveError = SaveNewBmp(image, imagePath, files);
  if (!saveError.isEmpty()) return fail(kSendPhase, saveError);
  files.Error = errorPath;

  TGiveUp giveUp = job.GiveUp;
  // The caller's own GiveUp takes precedence over the time limit. With neither, that is a negative
  // TimeLimitMs, giveUp stays empty. The deadline is captured by value because it goes out of
  // scope before the helper runs, and its time counts from here.
  if (!giveUp && job.TimeLimitMs >= 0) {
    const QDeadlineTimer deadline(job.TimeLimitMs);
    giveUp = [deadline] { return deadline.hasExpired(); };
  }
  const TProcessResult run = RunProcessAndWait(job.HelperPath, {imagePath, printer, errorPath},
                                               QFileInfo(job.HelperPath).absolutePath(), giveUp);
  switch (run.Outcome) {
    case TProcessOutcome::NotStarted:
    case TProcessOutcome::WaitFailed:
      return fail(kSendPhase, run.Error);
    case TProcessOutcome::TimedOut:
      // The limit is shown in whole seconds: the default of 300,000 ms reads as 300.
      return fail(
          kSendPhase,
          QStringLiteral("印刷補助プログラムが%1秒以内に終了しませんでした。").arg(job.TimeLimitMs / 1000));
    case TProcessOutcome::Exited:
      break;
  }
  if (run.ExitCode == 0) return result;
  QString text;
  // When the error file exists but cannot be read, text holds the reason for that, and it is shown
  // in place of the helper's words.
  switch (ReadHelperErrorText(errorPath, text)) {
    case TErrorFileRead::Read:
    case TErrorFileRead::Failed:
      return fail(kSendPhase, text);
    case TErrorFileRead::NotAFile:
      break;
  }
  return fail(kSendPhase,
              QStringLiteral("印刷補助プログラムが終了コード%1で失敗しました。").arg(run.ExitCode));
}
