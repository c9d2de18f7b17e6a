#pragma once
// TFileOutput: a device that writes a file through a temporary file in the
// target's folder, which replaces the target only when every byte was
// written; nothing that was there before is touched on failure. Every write
// is checked here, with the system's reason: QFileDevice takes a short write
// for success and keeps no reason for it.

#include <QIODevice>
#include <QSaveFile>
#include <QString>

class TFileOutput : public QIODevice {
 public:
  explicit TFileOutput(const QString& path) : FFile(path) {}
  bool OpenFile();
  // Why writing failed; empty while all is well. A failed write still
  // reports every byte taken (see writeData): ask here.
  const QString& Reason() const { return FReason; }
  // Puts the file in place; returns the reason when that fails.
  QString Commit();

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override;

 private:
  void Fail();

  QSaveFile FFile;
  QString FReason;
};
