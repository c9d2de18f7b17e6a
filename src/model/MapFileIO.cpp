#include "MapFileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace {

const char kBom[] = "\xEF\xBB\xBF";

QString FileError(const QString& fileName, const QString& what) {
  return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), what);
}

// The whole file, refused beyond MaxMapJsonBytes; read in pieces so that a
// file whose size is unknown (a device) cannot make us allocate unbounded memory.
QByteArray ReadMapBytes(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.exists()) throw EMapError(FileError(fileName, QStringLiteral("ファイルが見つかりません。")));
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
void WriteMapBytes(const QString& fileName, const QByteArray& text) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) throw EMapError(FileError(fileName, file.errorString()));
  errno = 0;
  const qint64 expected = 3 + qint64(text.size());
  if (file.write(kBom, 3) != 3 || file.write(text) != text.size() || !file.flush() ||
      file.size() != expected) {
    const int error = errno;
    const QString reason = error ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString();
    file.cancelWriting();
    throw EMapError(FileError(fileName, reason));
  }
  if (!file.commit()) throw EMapError(FileError(fileName, file.errorString()));
}

}  // namespace

TMapData* ReadMapFile(const QString& path) { return TMapData::FromJsonUtf8(ReadMapBytes(path)); }

void WriteMapFile(const QString& path, const TMapData& data) { WriteMapBytes(path, data.ToJsonUtf8()); }
