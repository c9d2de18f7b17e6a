#include "MapRecovery.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <exception>

#include "MapFileIO.h"

namespace MapRecovery {

namespace {

const QString Prefix = QStringLiteral("map_");
const QString Suffix = QStringLiteral(".json");

// Names sort as their times do: map_yyyyMMdd_HHmmss_zzz.json.
QString NameFor(const QDateTime& t) {
  return Prefix + t.toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")) + Suffix;
}

void DeleteOldCopies(const QDir& dir) {
  QStringList names =
      dir.entryList({Prefix + QStringLiteral("*") + Suffix}, QDir::Files | QDir::Hidden, QDir::Name);
  for (int i = 0; i + KeptCopies < names.size(); ++i) QFile::remove(dir.filePath(names[i]));
}

}  // namespace

QString Folder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
      .filePath(QStringLiteral("recovery"));
}

QString KeepCopy(const TMapData& data, const QString& folder, const QDateTime& now) {
  QDir dir(folder);
  if (!dir.mkpath(QStringLiteral("."))) {
    qWarning("Tovelka: cannot make the recovery folder %s", qUtf8Printable(folder));
    return QString();
  }
  // Copies made within the same millisecond take the next free one, so every
  // copy keeps a name of its own and the names keep their order.
  QDateTime t = now;
  QString path = dir.filePath(NameFor(t));
  for (int i = 0; i < 1000 && QFileInfo::exists(path); ++i) {  // bound: a thousand tries
    t = t.addMSecs(1);
    path = dir.filePath(NameFor(t));
  }
  try {
    WriteMapFile(path, data);
  } catch (const EMapError& e) {
    qWarning("Tovelka: recovery copy not written: %s", qUtf8Printable(e.Message()));
    return QString();
  } catch (const std::exception& e) {
    qWarning("Tovelka: recovery copy not written: %s", e.what());
    return QString();
  }
  DeleteOldCopies(dir);
  return path;
}

}  // namespace MapRecovery
