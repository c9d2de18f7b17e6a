#include "MapFileIO.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "MapFileMembers.h"
#include "platform/FileRead.h"

namespace {

const char kBom[] = "\xEF\xBB\xBF";

QString FileError(const QString& fileName, const QString& what) {
  return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), what);
}

QString SystemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString NotFound() { return QStringLiteral("ファイルが見つかりません。"); }
QString IsFolder() { return QStringLiteral("フォルダーは開けません。"); }
QString NotAFile() { return QStringLiteral("通常のファイルではないため読み込めません。"); }

// The whole file, refused beyond limit bytes (FileRead.h).
QByteArray ReadFileBytes(const QString& fileName, int64_t limit) {
  TFileReadOptions options;
  options.Limit = limit;
  TFileRead read = ReadRegularFile(fileName, options);
  switch (read.Status) {
    case TFileReadStatus::Read:
      break;
    case TFileReadStatus::NotFound:
      throw EMapError(FileError(fileName, NotFound()));
    case TFileReadStatus::IsFolder:
      throw EMapError(FileError(fileName, IsFolder()));
    case TFileReadStatus::NotRegular:
      throw EMapError(FileError(fileName, NotAFile()));
    case TFileReadStatus::TooLarge:
      throw EMapError(MapJsonTooLargeMessage());
    case TFileReadStatus::Failed:
      throw EMapError(FileError(fileName, read.Error));
  }
  return std::move(read.Bytes);
}

// The map text of the file: the byte-order mark is not counted against the
// limit, whether the file has one or not.
QByteArray ReadMapText(const QString& fileName, int64_t maxTextBytes) {
  QByteArray bytes = ReadFileBytes(fileName, maxTextBytes + 3);
  if (bytes.startsWith(kBom)) bytes.remove(0, 3);
  if (bytes.size() > maxTextBytes) throw EMapError(MapJsonTooLargeMessage());
  return bytes;
}

// Writes beside the target and then replaces it, so a failed save leaves the
// file that was there as it was. The text goes to the file piece by piece,
// never whole in memory. QSaveFile alone is not enough: after a short write
// (a full disk, a file size limit) Qt 6.4 commits the truncated file and
// reports success, so the written size is checked before the commit.
void WriteMapBytes(const QString& fileName, const TMapData& data, int64_t size) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) throw EMapError(FileError(fileName, file.errorString()));
  errno = 0;
  const qint64 expected = 3 + size;
  if (file.write(kBom, 3) != 3 || !WriteMapJson(data, file) || !file.flush() || file.size() != expected) {
    const int error = errno;
    const QString reason = error ? SystemMessage(error) : file.errorString();
    file.cancelWriting();
    throw EMapError(FileError(fileName, reason));
  }
  if (!file.commit()) throw EMapError(FileError(fileName, file.errorString()));
}

}  // namespace

TMapData* ReadMapFile(const QString& path, int64_t maxTextBytes, int64_t maxElements) {
  TMapBounds bounds;
  bounds.TextBytes = std::min(maxTextBytes, MaxMapJsonBytes);
  bounds.Elements = maxElements;
  return TMapData::FromJsonUtf8(ReadMapText(path, bounds.TextBytes), bounds);
}

void WriteMapFile(const QString& path, const TMapData& data, int64_t maxTextBytes) {
  const int64_t size = data.JsonSize();
  // Bound: what the reader would refuse is not written.
  if (size > std::min(maxTextBytes, MaxMapJsonBytes)) throw EMapError(MapTooLargeToSaveMessage());
  WriteMapBytes(path, data, size);
}
