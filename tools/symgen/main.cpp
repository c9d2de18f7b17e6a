// Draws the symbol sheet: 4 columns x 20 rows of 200 x 200 cells on white.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tovelka-symgen OUTPUT.png\n");
    return 2;
  }
  const int cell = 200;
  QImage sheet(4 * cell, 20 * cell, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  p.setPen(QPen(Qt::black, 12));
  for (int i = 0; i < 80; ++i) {
    const int x = (i % 4) * cell, y = (i / 4) * cell;
    p.drawEllipse(QRect(x + 40, y + 40, 120, 120));
  }
  p.end();
  return sheet.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
