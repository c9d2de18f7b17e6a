/*
 * Prepares Qt's surroundings for a program: message output, runtime folder, locale and
 * translations. The message filter sits in front of the handler that was installed before it and
 * keeps that one in a global, the only state held here. The locale is picked from the environment,
 * and the one chosen can then be passed on to load Qt's catalogue, which needs an existing
 * application object to own the translator.
 */
#include "QtSetup.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace {

QtMessageHandler gPrevious = nullptr;

// Messages about the environment, not about the program or its files.
bool IsEnvironmentNoise(const QString& message) {
  return message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void FilterMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && IsEnvironmentNoise(message)) return;
  if (gPrevious) {
    gPrevious(type, context, message);
    return;
  }
  const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
  std::fprintf(stderr, "%s\n", text.constData());
  std::fflush(stderr);
}

// Cuts the character set off its own copy before comparing: "C.UTF-8" becomes "C" and names no
// language, while "ja_JP.UTF-8" becomes "ja_JP" and does.
bool NamesNoLanguage(QByteArray value) {
  const int dot = value.indexOf('.');
  if (dot >= 0) value.truncate(dot);
  return value.isEmpty() || value == "C" || value == "POSIX";
}

}  // namespace

namespace QtSetup {

QString Version() { return QStringLiteral(TOVELKA_VERSION); }

void InstallMessageFilter() {
  const QtMessageHandler previous = qInstallMessageHandler(FilterMessage);
  // On a second call the handler replaced is FilterMessage itself; keeping it would make the
  // filter call itself without end.
  if (previous != FilterMessage) gPrevious = previous;
}

void ShareRuntimeDir() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!dir.isEmpty()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
}

bool LanguageUnset(const QByteArray& lcAll, const QByteArray& lcMessages, const QByteArray& lang) {
  return NamesNoLanguage(lcAll) && NamesNoLanguage(lcMessages) && NamesNoLanguage(lang);
}

QLocale ChooseLocale() {
  // qgetenv gives an empty value for an unset variable, so unset and empty count alike.
  if (!LanguageUnset(qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG"))) return QLocale::system();
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  return japanese;
}

QTranslator* LoadQtTranslations(const QLocale& locale) {
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QString folders[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                             QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
  for (const QString& folder : folders) {
    // The first folder with a fitting catalogue wins, so Qt's own folder goes before the one
    // beside the program.
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
      QCoreApplication::installTranslator(translator);
      return translator;
    }
  }
  delete translator;
  return nullptr;
}

}  // namespace QtSetup
