// Opening and saving map files.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

#include "MainForm.h"
#include "editor/MapForm.h"
#include "model/MapModel.h"
#include "platform/Dialogs.h"

namespace {

const char kBom[] = "\xEF\xBB\xBF";

QString MapFileFilter() { return QStringLiteral("地図ファイル (*.json)|*.json"); }

QString FileError(const QString& fileName, const QString& what) {
  return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), what);
}

// The whole file, refused beyond MaxMapJsonBytes; read in pieces so that a
// file whose size is unknown (a device) cannot make us allocate unbounded memory.
QByteArray ReadMapFile(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.exists())
    throw EMapError(FileError(fileName, QStringLiteral("ファイルが見つかりません。")));
  if (info.isDir()) throw EMapError(FileError(fileName, QStringLiteral("フォルダーは開けません。")));
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw EMapError(FileError(fileName, file.errorString()));
  if (file.size() > MaxMapJsonBytes) throw EMapError(MapJsonTooLargeMessage());
  QByteArray bytes;
  bytes.reserve(qsizetype(file.size()));
  char chunk[64 * 1024];
  for (;;) {
    const qint64 n = file.read(chunk, sizeof chunk);
    if (n < 0) throw EMapError(FileError(fileName, file.errorString()));
    if (n == 0) break;
    // Bound: the BOM may come on top of the largest map text.
    if (bytes.size() + n > MaxMapJsonBytes + 3) throw EMapError(MapJsonTooLargeMessage());
    bytes.append(chunk, qsizetype(n));
  }
  if (bytes.startsWith(kBom)) bytes.remove(0, 3);
  return bytes;
}

// Writes beside the target and then replaces it, so a failed save leaves the
// file that was there as it was. QSaveFile alone is not enough: after a short
// write (a full disk, a file size limit) Qt 6.4 commits the truncated file and
// reports success, so the written size is checked before the commit.
void WriteMapFile(const QString& fileName, const QByteArray& text) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) throw EMapError(FileError(fileName, file.errorString()));
  errno = 0;
  const qint64 expected = 3 + qint64(text.size());
  if (file.write(kBom, 3) != 3 || file.write(text) != text.size() || !file.flush() || file.size() != expected) {
    const int error = errno;
    const QString reason = error ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString();
    file.cancelWriting();
    throw EMapError(FileError(fileName, reason));
  }
  if (!file.commit()) throw EMapError(FileError(fileName, file.errorString()));
}

QString ErrorText(const std::exception& e) {
  if (const auto* m = dynamic_cast<const EMapError*>(&e)) return m->Message();
  return QString::fromLocal8Bit(e.what());
}

}  // namespace

void TFormMain::SaveMapClick() {
  if (!FMapForm) {
    Dialogs().Information(this, QStringLiteral("保存する地図が開いていません。"));
    return;
  }
  QString fileName = QStringLiteral("地図.json");
  if (!Dialogs().SaveFile(this, MapFileFilter(), QStringLiteral("json"), fileName)) return;
  try {
    const std::unique_ptr<TMapData> data(FMapForm->GetMapData());
    WriteMapFile(fileName, data->ToJsonUtf8());
  } catch (const std::exception& e) {
    Dialogs().Error(this, QStringLiteral("地図の保存中にエラーが発生しました。") + "\r\n" + ErrorText(e));
  }
}

void TFormMain::OpenMapClick() {
  QString fileName;
  if (!Dialogs().OpenFile(this, MapFileFilter(), fileName)) return;
  try {
    // Read and parse first: a file that fails leaves the map window alone.
    const std::unique_ptr<TMapData> data(TMapData::FromJsonUtf8(ReadMapFile(fileName)));
    StartClick();
    FMapForm->LoadMapData(*data);
  } catch (const std::exception& e) {
    Dialogs().Error(this, QStringLiteral("地図の読み込み中にエラーが発生しました。") + "\r\n" + ErrorText(e));
  }
}
