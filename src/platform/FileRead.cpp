/*
 * Reads a file into memory in pieces of at most 64 KiB and reports each outcome as a status in the
 * returned TFileRead. Two versions of the same function serve Unix and Windows: both first sort
 * out missing names, folders and other non-files, then compare the size with the limit, then read
 * until end of file or the limit. The size only allows an early refusal and sizes the buffer; the
 * loop counts the bytes really read, so a file that changes meanwhile still meets the limit. Bytes
 * are handed back only with the status Read, as each failure returns a fresh result.
 */
#include "FileRead.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

TFileRead Status(TFileReadStatus status, const QString& error = QString()) {
  TFileRead r;
  r.Status = status;
  r.Error = error;
  return r;
}

}  // namespace

#ifndef Q_OS_WIN

namespace {

QString SystemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

TFileRead ReadRegularFile(const QString& path, const TFileReadOptions& options) {
  // Opened without blocking and checked on the open descriptor, so that what
  // is checked is what is read.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (options.NoFollow ? O_NOFOLLOW : 0);
  const int fd = ::open(QFile::encodeName(path).constData(), flags);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return Status(TFileReadStatus::NotFound);
    // With O_NOFOLLOW, open reports a link at the name as ELOOP. Without that option ELOOP means a
    // chain of links that never ends, which is an ordinary failure.
    if (error == ELOOP && options.NoFollow) return Status(TFileReadStatus::NotRegular);
    return Status(TFileReadStatus::Failed, SystemMessage(error));
  }
  // Closes the descriptor on every return below, early ones included.
  struct TClose {
    int Fd;
    ~TClose() { ::close(Fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Status(TFileReadStatus::Failed, SystemMessage(errno));
  if (S_ISDIR(st.st_mode)) return Status(TFileReadStatus::IsFolder);
  if (!S_ISREG(st.st_mode) || (options.OwnedByUser && st.st_uid != ::geteuid()))
    return Status(TFileReadStatus::NotRegular);
  if (!options.Truncate && int64_t(st.st_size) > options.Limit) return Status(TFileReadStatus::TooLarge);
  TFileRead r;
  r.Bytes.reserve(qsizetype(std::min<int64_t>(st.st_size, options.Limit)));
  char chunk[64 * 1024];
  for (;;) {
    // Bound: the file is read up to the limit and at most one piece beyond.
    const int64_t room = options.Truncate ? options.Limit - r.Bytes.size() : int64_t(sizeof chunk);
    if (room <= 0) break;
    const ssize_t n = ::read(fd, chunk, size_t(std::min<int64_t>(room, sizeof chunk)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status(TFileReadStatus::Failed, SystemMessage(errno));
    }
    if (n == 0) break;
    // Reached only without Truncate, where a read may pass the limit: with Limit 10 and a file
    // grown to 12 bytes, n is 12 and nothing is appended. With Truncate, n never exceeds the room
    // left: for Limit 100000 a full first piece of 65536 leaves 34464, and then 0 ends the loop.
    if (r.Bytes.size() + n > options.Limit) return Status(TFileReadStatus::TooLarge);
    r.Bytes.append(chunk, qsizetype(n));
  }
  r.Status = TFileReadStatus::Read;
  return r;
}

#else

TFileRead ReadRegularFile(const QString& path, const TFileReadOptions& options) {
  const QFileInfo info(path);
  // Asked before exists(), which follows links: a link whose target is gone would otherwise be
  // NotFound instead of NotRegular.
  if (options.NoFollow && info.isSymLink()) return Status(TFileReadStatus::NotRegular);
  if (!info.exists()) return Status(TFileReadStatus::NotFound);
  if (info.isDir()) return Status(TFileReadStatus::IsFolder);
  if (!info.isFile()) return Status(TFileReadStatus::NotRegular);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Status(TFileReadStatus::Failed, file.errorString());
  if (!options.Truncate && file.size() > options.Limit) return Status(TFileReadStatus::TooLarge);
  TFileRead r;
  r.Bytes.reserve(qsizetype(std::min<int64_t>(file.size(), options.Limit)));
  char chunk[64 * 1024];
  for (;;) {
    // Bound: the file is read up to the limit and at most one piece beyond.
    const int64_t room = options.Truncate ? options.Limit - r.Bytes.size() : int64_t(sizeof chunk);
    if (room <= 0) break;
    const qint64 n = file.read(chunk, std::min<int64_t>(room, sizeof chunk));
    if (n < 0) return Status(TFileReadStatus::Failed, file.errorString());
    if (n == 0) break;
    if (r.Bytes.size() + n > options.Limit) return Status(TFileReadStatus::TooLarge);
    r.Bytes.append(chunk, qsizetype(n));
  }
  r.Status = TFileReadStatus::Read;
  return r;
}

#endif
