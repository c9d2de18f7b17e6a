#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <memory>

#include "Application.h"
#include "CommandLine.h"
#include "MainForm.h"
#include "platform/AppPaths.h"
#include "platform/QtSetup.h"

int main(int argc, char** argv) {
  // --help, --version and mistakes answer without a display (a mistake
  // waits for Qt when Qt may take the option itself).
  QStringList raw;
  for (int i = 1; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
  const TCommandLine early = ParseCommandLine(raw);
  if (early.Action == TCommandLine::Help || early.Action == TCommandLine::Version ||
      (early.Action == TCommandLine::Usage && !early.QtOption)) {
    const QByteArray text = CommandLineText(early).toUtf8();
    std::FILE* out = early.Action == TCommandLine::Usage ? stderr : stdout;
    std::fwrite(text.constData(), 1, size_t(text.size()), out);
    return early.Action == TCommandLine::Usage ? 2 : 0;
  }

  QtSetup::InstallMessageFilter();
  TApplication app(argc, argv);
  QtSetup::ShareRuntimeDir();
  QtSetup::LoadQtTranslations(QtSetup::ChooseLocale());
  AppPaths::InstallFontSubstitutes();
  QApplication::setApplicationName(QStringLiteral("Tovelka"));
  QApplication::setDesktopFileName(QStringLiteral("tovelka"));
  // Drawn by the sheet generator at build time and embedded in the program.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tovelka.png")));
  // The application has taken its own options (-platform, -style, ...) out of the arguments.
  std::unique_ptr<TFormMain> form;
  const int status = StartEditor(app.arguments().mid(1), form);
  if (status >= 0) return status;
  return app.exec();
}
