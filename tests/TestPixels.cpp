/*
 * Builds small test images, measures and compares their pixels, makes random paths and drains the
 * event queue. InkBox and CountColor read through PixelAt and so ignore alpha, while Differing
 * compares whole QRgb values, alpha included. Nothing is kept between calls except the state of
 * the caller's generator.
 */
#include "TestPixels.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

void ProcessEvents() {
  // Outside an event loop processEvents leaves deferred deletes waiting, so they are sent by hand;
  // the second pass takes those posted by the handlers in between.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TColor PixelAt(const QImage& image, int x, int y) {
  const QRgb c = image.pixel(x, y);
  return RGBColor(qRed(c), qGreen(c), qBlue(c));
}

QRect InkBox(const QImage& image) {
  // Uniting with a null rectangle gives the other one, so ink at (2, 3) and (5, 4) yields x 2, y
  // 3, width 4, height 2.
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
  // A default QRect has right and bottom at -1, so the loops would count nothing.
  if (r.isNull()) r = image.rect();
  int n = 0;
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

std::vector<QPoint> RandomPath(std::mt19937& rng, int w, int h) {
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int kind = in(0, 3);
  std::vector<QPoint> pts{QPoint(in(0, w), in(0, h))};
  for (int n = in(2, 8); int(pts.size()) < n;) {
    const QPoint last = pts.back();
    QPoint next;
    if (kind == 0) {
      next = QPoint(in(0, w), in(0, h));
    } else if (kind == 1 || kind == 2) {
      const int reach = kind == 1 ? 3 : 25;
      next = last + QPoint(in(-reach, reach), in(-reach, reach));
    } else {
      static const QPoint Steps[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
      next = last + Steps[in(0, 7)] * in(0, 20);
    }
    // Three draws in ten replace the step chosen above.
    switch (in(0, 9)) {
      case 0:  // repeated
        next = last;
        break;
      case 1:  // in line with the two before
        // After (10, 10) and (13, 12) comes (16, 14), though the clamp below can bend the line at
        // an edge.
        if (pts.size() >= 2) next = last + (last - pts[pts.size() - 2]);
        break;
      case 2:  // back to the start
        if (pts.size() >= 2) next = pts[0];
        break;
      default:
        break;
    }
    pts.push_back(QPoint(std::clamp(next.x(), 0, w), std::clamp(next.y(), 0, h)));
  }
  return pts;
}
