// Draws the symbol sheet the program ships with (4 columns x 20 rows of
// 200 x 200 cells, each symbol centred on white, cells touching) or the
// application icon.
//
// The sheet carries the digest of its own pixels under the PNG text key
// "Tovelka-Symbols": the program names the cells of that sheet only.
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <cstdio>

#include "SymbolDrawing.h"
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
  const QStringList missing = SymbolDrawing::MissingDrawings();
  if (!missing.isEmpty()) {
    std::fprintf(stderr, "tovelka-symgen: no drawing for %s\n", missing.join(", ").toUtf8().constData());
    return 1;
  }
  // Symbols with Japanese text need the Japanese font.
  AppPaths::InstallFontSubstitutes();
  QImage image;
  if (icon) {
    image = SymbolDrawing::RenderIcon(256);
  } else {
    image = SymbolDrawing::RenderSheet(SymbolCatalog::CellSize);
    image.setText(QStringLiteral("Tovelka-Symbols"), SymbolCatalog::SheetDigest(image));
  }
  const QString out = QString::fromLocal8Bit(argv[argc - 1]);
  QImageWriter writer(out, "PNG");
  if (!writer.write(image)) {
    std::fprintf(stderr, "tovelka-symgen: cannot write %s: %s\n", argv[argc - 1],
                 writer.errorString().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
