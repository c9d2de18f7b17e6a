#include "MapFileIO.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TMapData* ReadMapFile(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile()) throw EMapError(QStringLiteral("ファイルが見つかりません: ") + path);
  if (!file.open(QIODevice::ReadOnly)) throw EMapError(file.errorString());
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throw EMapError(file.errorString());
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  return TMapData::FromJsonUtf8(bytes);
}

void WriteMapFile(const QString& path, const TMapData& data) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw EMapError(file.errorString());
  QByteArray bytes("\xEF\xBB\xBF");
  bytes += data.ToJson().toUtf8();
  if (file.write(bytes) != bytes.size()) {
    const QString message = file.errorString();
    file.cancelWriting();
    throw EMapError(message);
  }
  if (!file.commit()) throw EMapError(file.errorString());
}
