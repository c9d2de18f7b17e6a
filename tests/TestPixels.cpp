#include "TestPixels.h"

#include <QApplication>

void ProcessEvents() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TColor PixelAt(const QImage& image, int x, int y) {
  const QRgb c = image.pixel(x, y);
  return RGBColor(qRed(c), qGreen(c), qBlue(c));
}

int CountColor(const QImage& image, TColor c, QRect r) {
  if (r.isNull()) r = image.rect();
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += PixelAt(image, x, y) == c;
  return n;
}
