/*
 * Works out the program's folder, joins paths and picks a Japanese font to stand in for missing
 * Windows fonts. The override and the chosen font family live in function-local statics, so
 * SetExeDirOverride affects later ExeDir calls, and JapaneseFontFamily is empty until
 * InstallFontSubstitutes has found a font.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace AppPaths {
namespace {
QString& ExeDirOverride() {
  static QString dir;
  return dir;
}
QString& ChosenFamily() {
  static QString family;
  return family;
}
}  // namespace

QString ExeDir() {
  QString dir = ExeDirOverride();
  // The override wins, then the application's folder, then the current folder if that is empty
  // too.
  if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath();
  if (dir.isEmpty()) dir = QDir::currentPath();
  dir = QDir::toNativeSeparators(QDir::cleanPath(dir));
  // cleanPath drops a trailing slash except on a root such as "/", hence the test before adding
  // one.
  if (!dir.endsWith(QDir::separator())) dir += QDir::separator();
  return dir;
}

void SetExeDirOverride(const QString& dir) { ExeDirOverride() = dir; }

QString Combine(const QString& dir, const QString& relative) {
  QString rel = relative;
  rel.replace('\\', '/');
  QString base = dir;
  base.replace('\\', '/');
  // "/opt/app/bin/" with "..\..\x" becomes "/opt/app/bin//../../x" and then "/opt/x"; cleanPath
  // also removes the doubled slash.
  return QDir::toNativeSeparators(QDir::cleanPath(base + "/" + rel));
}

QString JapaneseFontFamily() { return ChosenFamily(); }

void InstallFontSubstitutes() {
  const QStringList preferred = {"IPAGothic",    "IPAゴシック", "IPAPGothic", "Noto Sans CJK JP",
                                 "Noto Sans JP", "TakaoGothic", "VL Gothic",  "Yu Gothic UI",
                                 "MS UI Gothic", "Meiryo"};
  const QStringList families = QFontDatabase::families();
  QString chosen;
  // List order is the priority: the first installed name wins.
  for (const QString& f : preferred) {
    if (families.contains(f, Qt::CaseInsensitive)) {
      chosen = f;
      break;
    }
  }
  if (chosen.isEmpty()) {
    // Any font that has Japanese glyphs.
    const QStringList ja = QFontDatabase::families(QFontDatabase::Japanese);
    if (!ja.isEmpty()) chosen = ja.first();
  }
  ChosenFamily() = chosen;
  if (chosen.isEmpty()) return;
  for (const char* name : {"MS UI Gothic", "Yu Gothic UI", "ＭＳ ゴシック", "MS Gothic", "Meiryo UI"}) {
    const QString n = QString::fromUtf8(name);
    // Names that are installed keep their own font.
    if (!families.contains(n, Qt::CaseInsensitive)) QFont::insertSubstitution(n, chosen);
  }
}

QString ExeSuffix() {
#ifdef Q_OS_WIN
  return QStringLiteral(".exe");
#else
  return QString();
#endif
}
}  // namespace AppPaths
