#pragma once
// The message every command shows when the memory it needs cannot be had.

#include <QString>

inline QString OutOfMemoryMessage() {
  return QStringLiteral("メモリが足りません。操作は行われず、地図はそのままです。");
}
