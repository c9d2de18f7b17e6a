#include "RecoveryKeeper.h"

#include <QFile>
#include <QFileInfo>

#include "model/MapRecovery.h"

TRecoveryKeeper::TRecoveryKeeper(QObject* parent) : QObject(parent) {
  FTimer.setSingleShot(true);
  FTimer.setInterval(DefaultDelayMs);
  connect(&FTimer, &QTimer::timeout, this, [this] { WriteNow(); });
}

void TRecoveryKeeper::SetDelay(int ms) {
  FTimed = ms >= 0;
  if (FTimed)
    FTimer.setInterval(ms);
  else
    FTimer.stop();
}

void TRecoveryKeeper::Changed() {
  FChanged = true;
  if (FTimed) FTimer.start();
}

void TRecoveryKeeper::WriteNow() {
  FTimer.stop();
  if (!FChanged || Folder.isEmpty() || !Document) return;
  const TMapData* data = Document();
  if (!data) return;
  MapRecovery::TWritten written = MapRecovery::WriteCopy(*data, Folder, FPath);
  // The document's file cannot be replaced (something else took its
  // place): a new one is made.
  if (written.Path.isEmpty() && !FPath.isEmpty()) written = MapRecovery::WriteCopy(*data, Folder);
  if (written.Path.isEmpty()) {
    // The next change tries again; the user hears of it once.
    if (!FTold && OnFailure) {
      FTold = true;
      OnFailure(QStringLiteral(
                    "復元用のコピーを書けませんでした。地図を失わないよう、「保　存」で保存してください。") +
                "\r\n" + written.Problem);
    }
    return;
  }
  FPath = written.Path;
  FChanged = false;
}

void TRecoveryKeeper::Discard() {
  WriteNow();
  FTimer.stop();
  FPath.clear();
  FChanged = false;
}

void TRecoveryKeeper::Saved() {
  FTimer.stop();
  // Only a plain file the keeper wrote itself is deleted.
  if (!FPath.isEmpty() && MapRecovery::IsCopyName(QFileInfo(FPath).fileName())) QFile::remove(FPath);
  FPath.clear();
  FChanged = false;
}
