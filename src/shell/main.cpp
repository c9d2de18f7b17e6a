#include <QApplication>

#include "MainForm.h"
#include "platform/AppPaths.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  AppPaths::InstallFontSubstitutes();
  QApplication::setApplicationName(QStringLiteral("Tovelka"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tovelka"));
  TFormMain form;
  form.show();
  return app.exec();
}
