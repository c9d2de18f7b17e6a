#pragma once
#include <QString>

namespace AppPaths {
// Folder of the running executable, with a trailing separator.
QString ExeDir();
// Overrides ExeDir() (tests lay out sheets and helpers in a temporary folder).
// An empty string restores the real folder.
void SetExeDirOverride(const QString& dir);
// Joins a folder and a relative name and resolves ".." parts ("..\..\x" too).
QString Combine(const QString& dir, const QString& relative);
// Maps the font names the documents use ("MS UI Gothic", "Yu Gothic UI") to an
// installed Japanese font. Call once after the application object exists.
void InstallFontSubstitutes();
// The installed Japanese font chosen by InstallFontSubstitutes().
QString JapaneseFontFamily();
// The platform's executable suffix: ".exe" on Windows, empty elsewhere.
QString ExeSuffix();
}  // namespace AppPaths
