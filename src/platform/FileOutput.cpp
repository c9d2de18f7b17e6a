#include "FileOutput.h"

#include <cerrno>
#include <cstring>

bool TFileOutput::OpenFile() {
  if (!FFile.open(QIODevice::WriteOnly)) {
    FReason = FFile.errorString();
    return false;
  }
  return open(QIODevice::WriteOnly);
}

QString TFileOutput::Commit() {
  if (FReason.isEmpty()) {
    errno = 0;
    if (!FFile.flush()) Fail();
  }
  if (!FReason.isEmpty()) {
    FFile.cancelWriting();
    return FReason;
  }
  if (!FFile.commit()) return FFile.errorString();
  return QString();
}

// A write that fails is taken whole: the reason is kept for Commit, which
// then refuses the file, and the writer goes on to its end. Writers that
// treat a short write as fatal would otherwise stop with a message of their
// own on standard error (libpng's "libpng error: Write Error").
qint64 TFileOutput::writeData(const char* data, qint64 length) {
  if (!FReason.isEmpty()) return length;
  for (qint64 done = 0; done < length;) {
    errno = 0;
    const qint64 n = FFile.write(data + done, length - done);
    if (n <= 0) {
      Fail();
      return length;
    }
    done += n;
  }
  return length;
}

void TFileOutput::Fail() {
  const int error = errno;
  FReason = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : FFile.errorString();
}
