#pragma once
// Reading a whole regular file, bounded and without blocking: a named pipe,
// a device or a folder is refused before anything waits on it, and the file
// is read in pieces, so that one that grows while it is read cannot make the
// caller allocate beyond its bound.

#include <QByteArray>
#include <QString>
#include <cstdint>

struct TFileReadOptions {
  int64_t Limit = 0;     // the most bytes read
  bool Truncate = false;  // beyond Limit: the first Limit bytes (else TooLarge)
  bool NoFollow = false;  // a link at the name is refused (NotRegular)
  bool OwnedByUser = false;  // a file of another user is refused (NotRegular; Unix)
};

enum class TFileReadStatus { Read, NotFound, IsFolder, NotRegular, TooLarge, Failed };

struct TFileRead {
  TFileReadStatus Status = TFileReadStatus::Failed;
  QByteArray Bytes;  // Read: the file's bytes
  QString Error;     // Failed: the system's message
};

TFileRead ReadRegularFile(const QString& path, const TFileReadOptions& options);
