// Draws the symbol sheet the program ships with: 4 columns x 20 rows of
// 200 x 200 cells, each symbol centred on white, cells touching.
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <cstdio>

#include "model/SymbolCatalog.h"
#include "platform/AppPaths.h"
#include "platform/QtSetup.h"

int main(int argc, char** argv) {
  QtSetup::InstallMessageFilter();
  QGuiApplication app(argc, argv);
  const bool icon = argc == 3 && QByteArray(argv[1]) == "--icon";
  if (argc != 2 && !icon) {
    std::fprintf(stderr, "usage: tovelka-symgen OUTPUT.png | tovelka-symgen --icon ICON.png\n");
    return 2;
  }
  // Symbols with Japanese text need the Japanese font.
  AppPaths::InstallFontSubstitutes();
  const QImage sheet =
      icon ? SymbolCatalog::RenderIcon(256) : SymbolCatalog::RenderSheet(SymbolCatalog::CellSize);
  const QString out = QString::fromLocal8Bit(argv[argc - 1]);
  QImageWriter writer(out, "PNG");
  if (!writer.write(sheet)) {
    std::fprintf(stderr, "tovelka-symgen: cannot write %s: %s\n", argv[argc - 1],
                 writer.errorString().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
