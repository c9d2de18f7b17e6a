#pragma once
// Recovery copies: a document discarded with changes that were never saved
// is first written, silently, as an ordinary map file into a folder of the
// user's data, so that it can be opened again.

#include <QDateTime>
#include <QString>

#include "MapModel.h"

namespace MapRecovery {

// Bound: the newest copies kept; older ones are deleted when a copy is written.
constexpr int KeptCopies = 20;

// "<the user's data folder>/recovery".
QString Folder();

// Writes data into folder (made when missing) under a name taken from now,
// then deletes all but the newest KeptCopies copies. Returns the new file's
// path, or an empty string when it could not be written; a failure is only
// logged, never thrown.
QString KeepCopy(const TMapData& data, const QString& folder,
                 const QDateTime& now = QDateTime::currentDateTime());

}  // namespace MapRecovery
