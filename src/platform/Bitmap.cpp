#include "Bitmap.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

TBitmap::TBitmap(const QImage& image) { SetImage(image); }

void TBitmap::SetImage(const QImage& image) {
  FMasked = QImage();
  if (image.isNull()) {
    FImage = QImage();
  } else if (image.format() == QImage::Format_RGB32) {
    FImage = image;
  } else {
    // 24-bit semantics: flatten any alpha onto white.
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    p.end();
    FImage = out;
  }
}

void TBitmap::SetSize(int w, int h) {
  FMasked = QImage();
  if (w <= 0 || h <= 0) {
    FImage = QImage();
    return;
  }
  QImage out(w, h, QImage::Format_RGB32);
  out.fill(Qt::white);
  if (!FImage.isNull()) {
    QPainter p(&out);
    p.drawImage(0, 0, FImage);
  }
  FImage = out;
}

const QImage& TBitmap::PaintImage() const {
  if (!FTransparent || FImage.isNull()) return FImage;
  if (FMasked.isNull() || FMaskedColor != FTransparentColor) {
    QImage m = FImage.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(ColorR(FTransparentColor), ColorG(FTransparentColor), ColorB(FTransparentColor));
    for (int y = 0; y < m.height(); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(m.scanLine(y));
      for (int x = 0; x < m.width(); ++x) {
        if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
      }
    }
    FMasked = m;
    FMaskedColor = FTransparentColor;
  }
  return FMasked;
}

TBitmap TBitmap::Copy(const QRect& r) const {
  TBitmap out;
  if (r.width() <= 0 || r.height() <= 0) return out;
  QImage img(r.size(), QImage::Format_RGB32);
  img.fill(Qt::white);
  if (!FImage.isNull()) {
    QPainter p(&img);
    p.drawImage(QPoint(0, 0), FImage, r);
  }
  out.FImage = img;
  return out;
}

bool TBitmap::LoadFromFile(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(false);
  QImage img = reader.read();
  if (img.isNull()) return false;
  SetImage(img);
  return true;
}

bool TBitmap::SaveToBmp(const QString& path) const {
  if (FImage.isNull()) return false;
  return FImage.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
}
