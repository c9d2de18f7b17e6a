#include <QApplication>
#include <QIcon>

#include "MainForm.h"
#include "platform/AppPaths.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  AppPaths::InstallFontSubstitutes();
  QApplication::setApplicationName(QStringLiteral("Tovelka"));
  QApplication::setDesktopFileName(QStringLiteral("tovelka"));
  // Drawn by the sheet generator at build time and embedded in the program.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tovelka.png")));
  TFormMain form;
  form.show();
  return app.exec();
}
