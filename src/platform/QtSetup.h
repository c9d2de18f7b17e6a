#pragma once
// What every program of the project does before and after creating its
// application object: keep Qt's messages that the user can do nothing about
// off the terminal, choose the user's language and load Qt's own
// translations for it.

#include <QByteArray>
#include <QLocale>
#include <QString>

class QTranslator;

namespace QtSetup {

// The program's version, as --version prints it.
QString Version();

// Drops the warnings that only describe the environment (XDG_RUNTIME_DIR
// unset, for one) and passes every other message on to Qt's handler.
// Call before the application object exists: Qt warns while it is built.
void InstallMessageFilter();

// When XDG_RUNTIME_DIR is unset, sets it to the folder Qt chose in its place
// (created private to the user), so that the helper programs started from
// here find it and stay quiet too. Call after the application object exists.
void ShareRuntimeDir();

// True when the three variables that choose the language of messages name
// none: each is empty, "C" or "POSIX" (with or without a character set).
bool LanguageUnset(const QByteArray& lcAll, const QByteArray& lcMessages, const QByteArray& lang);

// The user's locale; Japanese (Japan) when the environment names no
// language, since every caption of the program is Japanese. Also made the
// default QLocale.
QLocale ChooseLocale();

// Loads Qt's own catalogue (qtbase_<language>.qm) for locale from Qt's
// translations folder, or from "translations" beside the program, and
// installs it in the application. Returns the installed translator (owned by
// the application) or nullptr when there is no catalogue for the language.
QTranslator* LoadQtTranslations(const QLocale& locale);

}  // namespace QtSetup
