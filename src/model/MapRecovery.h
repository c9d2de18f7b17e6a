#pragma once
// Recovery copies: a document with changes that were never saved is written,
// silently, as an ordinary map file into a folder of the user's data, so
// that it can be opened again: a few seconds after the last change, when the
// program is asked to end, and before the document is discarded.
//
// Every copy is created exclusively under a name of its own: nothing that
// lies in the folder (a file, a link planted at the next name) is ever
// written through or replaced, except the copy a session wrote itself.

#include <QDateTime>
#include <QList>
#include <QString>

#include "MapModel.h"

namespace MapRecovery {

// Bound: the newest copies kept; older ones are deleted when a copy is written.
constexpr int KeptCopies = 20;
// Bound: names tried, a millisecond apart, before a new copy gives up.
constexpr int NameTries = 1000;
// Bound: a name this far after the present was made by a clock set wrong;
// such a copy counts as older than any other.
constexpr qint64 FutureSlackSecs = 24 * 60 * 60;

// "<the user's data folder>/recovery". On systems that follow the XDG rules,
// a relative XDG_DATA_HOME is ignored, as those rules ask.
QString Folder();

// The name a copy made at t gets: "map_yyyyMMdd_HHmmss_zzz.json".
QString CopyName(const QDateTime& t);
// Whether name is one this program gives its copies (exactly, case and all,
// with a real date and time); the time it names goes to time.
bool IsCopyName(const QString& name, QDateTime* time = nullptr);

struct TWritten {
  QString Path;     // the copy written; empty when none was
  QString Problem;  // why none was written, for the user
};

// Writes data into folder (made when missing). With replacing empty, as a
// new copy under a name taken from now (the next free millisecond when it is
// taken, at most NameTries of them); otherwise as the new content of
// replacing, a copy written earlier, which is replaced atomically. Then
// deletes all but the newest KeptCopies copies, never the one just written.
// Never throws.
TWritten WriteCopy(const TMapData& data, const QString& folder, const QString& replacing = QString(),
                   const QDateTime& now = QDateTime::currentDateTime());

// A new copy (WriteCopy); its path, or an empty string when none was written.
QString KeepCopy(const TMapData& data, const QString& folder,
                 const QDateTime& now = QDateTime::currentDateTime());

struct TCopy {
  QString Path;
  QDateTime Time;  // the time in its name
};
// The copies in folder, newest first by the time in their names (a name
// after now plus FutureSlackSecs counts as the oldest). Links and anything
// but a plain file are left out.
QList<TCopy> Copies(const QString& folder, const QDateTime& now = QDateTime::currentDateTime());

}  // namespace MapRecovery
