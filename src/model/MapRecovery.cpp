#include "MapRecovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <exception>

#include "MapFileIO.h"

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace MapRecovery {

namespace {

const char kBom[] = "\xEF\xBB\xBF";

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

QString FileProblem(const QString& path, const QString& what) {
  return QStringLiteral("%1: %2").arg(Native(path), what);
}

QString NoFreeName() {
  return QStringLiteral("空いている名前がないため、復元用のコピーを書きませんでした。");
}

// The last system error, as the system words it.
#ifdef Q_OS_WIN
QString LastError() { return qt_error_string(int(GetLastError())); }
#else
QString LastError() { return qt_error_string(errno); }
#endif

// A file that was made here and is written, kept and then either moved to
// its place or removed. Created exclusively (never an existing name or a
// link), readable by the user alone.
class TTempFile {
 public:
  ~TTempFile() { Remove(); }

  // Creates a new file in dir under a random name; false with Problem set
  // when none could be made.
  bool Create(const QDir& dir) {
    for (int i = 0; i < 100; ++i) {  // bound: random names tried
      const QString name =
          QStringLiteral("~%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
      FPath = dir.filePath(name);
#ifdef Q_OS_WIN
      FHandle = CreateFileW(reinterpret_cast<const wchar_t*>(Native(FPath).utf16()), GENERIC_WRITE, 0,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (FHandle != INVALID_HANDLE_VALUE) return true;
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
#else
      FFd = ::open(QFile::encodeName(FPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   0600);
      if (FFd >= 0) return true;
      if (errno == EEXIST) continue;
#endif
      Problem = FileProblem(dir.path(), LastError());
      FPath.clear();
      return false;
    }
    Problem = FileProblem(dir.path(), NoFreeName());
    FPath.clear();
    return false;
  }

  // Writes all of bytes and puts them on the disk, then closes the file.
  bool Write(const QByteArray& a, const QByteArray& b) {
    if (!WriteAll(a) || !WriteAll(b)) return Fail();
#ifdef Q_OS_WIN
    if (!FlushFileBuffers(FHandle)) return Fail();
    CloseHandle(FHandle);
    FHandle = INVALID_HANDLE_VALUE;
#else
    if (::fsync(FFd) != 0) return Fail();
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) return Fail();
#endif
    return true;
  }

  // Gives the file the name target, which must not exist; false with
  // Taken set when it does, or with Problem set on any other failure.
  bool MoveToNew(const QString& target) {
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(Native(FPath).utf16()),
                    reinterpret_cast<const wchar_t*>(Native(target).utf16()), MOVEFILE_WRITE_THROUGH)) {
      FPath.clear();
      return true;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      Taken = true;
      return false;
    }
#else
    // A hard link is made only where no name exists, link or not; the
    // temporary name then goes.
    const QByteArray from = QFile::encodeName(FPath);
    const QByteArray to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) == 0) {
      ::unlink(from.constData());
      FPath.clear();
      return true;
    }
    if (errno == EEXIST) {
      Taken = true;
      return false;
    }
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EXDEV || errno == EMLINK) {
      // A file system without hard links: the name is taken by an empty
      // file made exclusively, then the copy replaces it.
      const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) {
          Taken = true;
          return false;
        }
      } else {
        ::close(fd);
        if (::rename(from.constData(), to.constData()) == 0) {
          FPath.clear();
          return true;
        }
        const int error = errno;
        ::unlink(to.constData());
        errno = error;
      }
    }
#endif
    Problem = FileProblem(target, LastError());
    return false;
  }

  // Replaces target (a copy written earlier) with the file in one step. A
  // link found at target is replaced itself, never written through.
  bool MoveOver(const QString& target) {
#ifdef Q_OS_WIN
    const bool moved = MoveFileExW(reinterpret_cast<const wchar_t*>(Native(FPath).utf16()),
                                   reinterpret_cast<const wchar_t*>(Native(target).utf16()),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    const bool moved =
        ::rename(QFile::encodeName(FPath).constData(), QFile::encodeName(target).constData()) == 0;
#endif
    if (!moved) {
      Problem = FileProblem(target, LastError());
      return false;
    }
    FPath.clear();
    return true;
  }

  QString Problem;
  bool Taken = false;

 private:
  bool WriteAll(const QByteArray& bytes) {
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
#ifdef Q_OS_WIN
      DWORD written = 0;
      const DWORD chunk = DWORD(std::min<qint64>(left, 1 << 30));
      if (!WriteFile(FHandle, p, chunk, &written, nullptr) || written == 0) return false;
#else
      const ssize_t written = ::write(FFd, p, size_t(std::min<qint64>(left, 1 << 30)));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        if (written == 0) errno = ENOSPC;
        return false;
      }
#endif
      p += written;
      left -= qint64(written);
    }
    return true;
  }

  bool Fail() {
    Problem = FileProblem(FPath, LastError());
    return false;
  }

  void Remove() {
#ifdef Q_OS_WIN
    if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
    FHandle = INVALID_HANDLE_VALUE;
    if (!FPath.isEmpty()) DeleteFileW(reinterpret_cast<const wchar_t*>(Native(FPath).utf16()));
#else
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
    if (!FPath.isEmpty()) ::unlink(QFile::encodeName(FPath).constData());
#endif
    FPath.clear();
  }

  QString FPath;
#ifdef Q_OS_WIN
  HANDLE FHandle = INVALID_HANDLE_VALUE;
#else
  int FFd = -1;
#endif
};

// Ordering: the time in the name, a name made by a clock set far ahead
// counting as the oldest; the name itself between equal times.
bool Newer(const TCopy& a, const TCopy& b, const QDateTime& limit) {
  const bool aAhead = a.Time > limit;
  const bool bAhead = b.Time > limit;
  if (aAhead != bAhead) return bAhead;
  if (a.Time != b.Time) return a.Time > b.Time;
  return a.Path > b.Path;
}

void DeleteOldCopies(const QString& folder, const QString& keep, const QDateTime& now) {
  const QList<TCopy> copies = Copies(folder, now);
  int kept = 0;
  for (const TCopy& c : copies) {
    if (c.Path == keep || kept < KeptCopies - 1) {
      if (c.Path != keep) ++kept;
      continue;
    }
    QFile::remove(c.Path);
  }
}

}  // namespace

QString Folder() {
  QString app = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
  // The XDG rules: a relative path in XDG_DATA_HOME is invalid and ignored,
  // so the default under the home folder applies.
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  if (!QStandardPaths::isTestModeEnabled() && !xdg.isEmpty() && QDir::isRelativePath(xdg)) {
    const QString given = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString appPart = !given.isEmpty() && app.startsWith(given)
                                ? app.mid(given.size())
                                : QStringLiteral("/") + QCoreApplication::applicationName();
    app = QDir::homePath() + QStringLiteral("/.local/share") + appPart;
  }
#endif
  return QDir(app).filePath(QStringLiteral("recovery"));
}

QString CopyName(const QDateTime& t) {
  return QStringLiteral("map_") + t.toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")) + QStringLiteral(".json");
}

bool IsCopyName(const QString& name, QDateTime* time) {
  static const QRegularExpression pattern(QStringLiteral("^map_[0-9]{8}_[0-9]{6}_[0-9]{3}\\.json$"));
  if (!pattern.match(name).hasMatch()) return false;
  const QDateTime t = QDateTime::fromString(name.mid(4, 19), QStringLiteral("yyyyMMdd_HHmmss_zzz"));
  // The name is read back exactly as it was made (no dates that roll over).
  if (!t.isValid() || CopyName(t) != name) return false;
  if (time) *time = t;
  return true;
}

QList<TCopy> Copies(const QString& folder, const QDateTime& now) {
  QList<TCopy> copies;
  const QDir dir(folder);
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : names) {
    TCopy c;
    if (!IsCopyName(name, &c.Time)) continue;
    c.Path = dir.filePath(name);
    const QFileInfo info(c.Path);
    if (info.isSymLink() || !info.isFile()) continue;  // not one the program made
    copies << c;
  }
  const QDateTime limit = now.addSecs(FutureSlackSecs);
  std::sort(copies.begin(), copies.end(),
            [&limit](const TCopy& a, const TCopy& b) { return Newer(a, b, limit); });
  return copies;
}

namespace {

TWritten Write(const TMapData& data, const QString& folder, const QString& replacing, const QDateTime& now) {
  TWritten result;
  QDir dir(folder);
  if (!QFileInfo(folder).isDir() && !dir.mkpath(QStringLiteral("."))) {
    result.Problem = FileProblem(folder, QStringLiteral("フォルダーを作れません。"));
    return result;
  }
  const QByteArray text = data.ToJsonUtf8();
  // Bound: what the reader would refuse is not written.
  if (text.size() > MaxMapJsonBytes) {
    result.Problem = MapTooLargeToSaveMessage();
    return result;
  }
  TTempFile temp;
  if (!temp.Create(dir) || !temp.Write(QByteArray::fromRawData(kBom, 3), text)) {
    result.Problem = temp.Problem;
    return result;
  }
  if (!replacing.isEmpty()) {
    if (!temp.MoveOver(replacing)) {
      result.Problem = temp.Problem;
      return result;
    }
    result.Path = replacing;
  } else {
    QDateTime t = now;
    for (int i = 0; i < NameTries; ++i, t = t.addMSecs(1)) {
      const QString path = dir.filePath(CopyName(t));
      if (temp.MoveToNew(path)) {
        result.Path = path;
        break;
      }
      if (!temp.Taken) {
        result.Problem = temp.Problem;
        return result;
      }
      temp.Taken = false;
    }
    if (result.Path.isEmpty()) {
      result.Problem = FileProblem(folder, NoFreeName());
      return result;
    }
  }
  DeleteOldCopies(folder, result.Path, now);
  return result;
}

}  // namespace

TWritten WriteCopy(const TMapData& data, const QString& folder, const QString& replacing,
                   const QDateTime& now) {
  TWritten result;
  try {
    result = Write(data, folder, replacing, now);
  } catch (const EMapError& e) {
    result.Path.clear();
    result.Problem = e.Message();
  } catch (const std::exception& e) {
    result.Path.clear();
    result.Problem = QString::fromLocal8Bit(e.what());
  }
  if (result.Path.isEmpty())
    qWarning("Tovelka: recovery copy not written: %s", qUtf8Printable(result.Problem));
  return result;
}

QString KeepCopy(const TMapData& data, const QString& folder, const QDateTime& now) {
  return WriteCopy(data, folder, QString(), now).Path;
}

}  // namespace MapRecovery
