/*
 * Runs pending events and builds, reads and compares images pixel by pixel. InkBox and CountColor
 * go through PixelAt, which drops alpha, while Differing compares the raw values with alpha.
 * Rectangles are not clipped, so they must lie inside the images.
 */
#include "TestPixels.h"

#include <QApplication>
#include <QPainter>

void ProcessEvents() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  // The second pass deletes what the events just handled released with deleteLater.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TColor PixelAt(const QImage& image, int x, int y) {
  const QRgb c = image.pixel(x, y);
  return RGBColor(qRed(c), qGreen(c), qBlue(c));
}

QRect InkBox(const QImage& image) {
  // Uniting with a null box gives the other one, so the first ink pixel starts it: ink at (2, 3)
  // and (5, 3) gives a 4 x 1 box.
  QRect r;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (PixelAt(image, x, y) != clWhite) r |= QRect(x, y, 1, 1);
  return r;
}

TBitmap SymbolPicture(int w, int h, std::initializer_list<std::pair<QRect, QColor>> boxes, bool transparent) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  for (const auto& [box, colour] : boxes) p.fillRect(box, colour);
  p.end();
  TBitmap b(img);
  b.SetTransparent(transparent);
  b.SetTransparentColor(clWhite);
  return b;
}

int CountColor(const QImage& image, TColor c, QRect r) {
  if (r.isNull()) r = image.rect();
  int n = 0;
  // bottom() and right() are the last pixels inside, hence <=.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += PixelAt(image, x, y) == c;
  return n;
}

QImage WhiteImage(int w, int h, QImage::Format format) {
  QImage img(w, h, format);
  img.fill(Qt::white);
  return img;
}

int Differing(const QImage& a, const QImage& b) { return Differing(a, b, a.rect()); }

int Differing(const QImage& a, const QImage& b, const QRect& r) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}
