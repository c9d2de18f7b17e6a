#include "MapFileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char kBom[] = "\xEF\xBB\xBF";

QString FileError(const QString& fileName, const QString& what) {
  return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), what);
}

QString SystemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString NotFound() { return QStringLiteral("ファイルが見つかりません。"); }
QString IsFolder() { return QStringLiteral("フォルダーは開けません。"); }
QString NotAFile() { return QStringLiteral("通常のファイルではないため読み込めません。"); }

#ifndef Q_OS_WIN

// The whole file, refused beyond limit bytes. Opened without blocking and
// checked on the open descriptor, so that a named pipe or a device is refused
// before anything waits on it; read in pieces, so that a file that grows
// while it is read cannot make us allocate unbounded memory.
QByteArray ReadFileBytes(const QString& fileName, int64_t limit) {
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw EMapError(FileError(fileName, error == ENOENT ? NotFound() : SystemMessage(error)));
  }
  struct TClose {
    int Fd;
    ~TClose() { ::close(Fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) throw EMapError(FileError(fileName, SystemMessage(errno)));
  if (S_ISDIR(st.st_mode)) throw EMapError(FileError(fileName, IsFolder()));
  if (!S_ISREG(st.st_mode)) throw EMapError(FileError(fileName, NotAFile()));
  if (int64_t(st.st_size) > limit) throw EMapError(MapJsonTooLargeMessage());
  QByteArray bytes;
  bytes.reserve(qsizetype(st.st_size));
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EMapError(FileError(fileName, SystemMessage(errno)));
    }
    if (n == 0) break;
    // Bound: the file is read up to the limit and no further.
    if (bytes.size() + n > limit) throw EMapError(MapJsonTooLargeMessage());
    bytes.append(chunk, qsizetype(n));
  }
  return bytes;
}

#else

QByteArray ReadFileBytes(const QString& fileName, int64_t limit) {
  const QFileInfo info(fileName);
  if (!info.exists()) throw EMapError(FileError(fileName, NotFound()));
  if (info.isDir()) throw EMapError(FileError(fileName, IsFolder()));
  if (!info.isFile()) throw EMapError(FileError(fileName, NotAFile()));
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw EMapError(FileError(fileName, file.errorString()));
  if (file.size() > limit) throw EMapError(MapJsonTooLargeMessage());
  QByteArray bytes;
  bytes.reserve(qsizetype(file.size()));
  char chunk[64 * 1024];
  for (;;) {
    const qint64 n = file.read(chunk, sizeof chunk);
    if (n < 0) throw EMapError(FileError(fileName, file.errorString()));
    if (n == 0) break;
    // Bound: the file is read up to the limit and no further.
    if (bytes.size() + n > limit) throw EMapError(MapJsonTooLargeMessage());
    bytes.append(chunk, qsizetype(n));
  }
  return bytes;
}

#endif

// The map text of the file: the byte-order mark is not counted against the
// limit, whether the file has one or not.
QByteArray ReadMapText(const QString& fileName, int64_t maxTextBytes) {
  QByteArray bytes = ReadFileBytes(fileName, maxTextBytes + 3);
  if (bytes.startsWith(kBom)) bytes.remove(0, 3);
  if (bytes.size() > maxTextBytes) throw EMapError(MapJsonTooLargeMessage());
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
    const QString reason = error ? SystemMessage(error) : file.errorString();
    file.cancelWriting();
    throw EMapError(FileError(fileName, reason));
  }
  if (!file.commit()) throw EMapError(FileError(fileName, file.errorString()));
}

}  // namespace

TMapData* ReadMapFile(const QString& path, int64_t maxTextBytes) {
  return TMapData::FromJsonUtf8(ReadMapText(path, std::min(maxTextBytes, MaxMapJsonBytes)));
}

void WriteMapFile(const QString& path, const TMapData& data, int64_t maxTextBytes) {
  const QByteArray text = data.ToJsonUtf8();
  // Bound: what the reader would refuse is not written.
  if (text.size() > std::min(maxTextBytes, MaxMapJsonBytes)) throw EMapError(MapTooLargeToSaveMessage());
  WriteMapBytes(path, text);
}
