#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "MainForm.h"
#include "model/SymbolCatalog.h"
#include "platform/AppPaths.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  AppPaths::InstallFontSubstitutes();
  QApplication::setApplicationName(QStringLiteral("Tovelka"));
  QApplication::setDesktopFileName(QStringLiteral("tovelka"));
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(SymbolCatalog::RenderIcon(64))));
  TFormMain form;
  form.show();
  return app.exec();
}
