#pragma once
// The print command's work, from the map image to the print helper's answer,
// with everything it depends on passed in (the image, the printers, the
// helper's path, the temporary folder, the clock and the process id), so it
// can run the same way in the program and in tests.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/Bitmap.h"
#include "platform/Process.h"

struct TPrintJob {
  // Makes the map image; on failure returns an empty bitmap and sets the message.
  std::function<TBitmap(QString& failure)> Render;
  QStringList Printers;             // the system's printer names
  int PrinterIndex = -1;            // the entry chosen in the print dialog
  QString HelperPath;               // where the print helper should be
  QString TempDir;                  // folder for the image and error files
  std::function<QDateTime()> Now;   // local time, for the files' names
  qint64 ProcessId = 0;             // for the files' names
  int TimeLimitMs = 5 * 60 * 1000;  // reported when the helper is given up on
  // When to give up on the helper; empty: when TimeLimitMs have passed.
  TGiveUp GiveUp;
};

struct TPrintResult {
  bool Failed = false;
  QString Phase;    // "印刷画像の作成" or "プリンターへの画像送信"
  QString Message;  // the second line of the error box
};

// Bound: at most this much of the helper's error text is read (1 MiB).
constexpr qint64 MaxHelperErrorBytes = qint64(1) << 20;

// Makes the image, saves it as a new BMP file, runs the helper on it and
// reads its answer. Both temporary files are gone when it returns (once the
// image file was made).
TPrintResult RunPrintJob(const TPrintJob& job);

// The files' common path without extension: TempDir + "BrevadiPrint_" +
// the time as yyyyMMdd_HHmmss_zzz + "_" + the process id.
QString PrintFileBase(const QString& tempDir, const QDateTime& now, qint64 processId);

// The helper's error text at path: UTF-8, a leading byte-order mark skipped,
// at most MaxHelperErrorBytes. Only a regular file owned by the user is
// read, opened without following a link and without blocking; anything else
// (a link, a pipe, a device, another user's file) counts as no error file.
enum class TErrorFileRead { Read, NotAFile, Failed };
TErrorFileRead ReadHelperErrorText(const QString& path, QString& text);
