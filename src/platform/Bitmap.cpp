#include "Bitmap.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <map>
#include <tuple>

struct TBitmap::TDerived {
  QImage Masked;  // the pixels with MaskedColor at alpha 0; null until asked for
  TColor MaskedColor = 0;
  // SharedCopy's pictures, by rectangle.
  std::map<std::tuple<int, int, int, int>, TBitmap> Cuts;
};

TBitmap::TBitmap(const QImage& image) { SetImage(image); }

void TBitmap::Assign(const QImage& image) {
  FImage = image;
  FDerived = image.isNull() ? nullptr : std::make_shared<TDerived>();
}

QImage& TBitmap::MutableImage() {
  // The caller may change the pixels: what was made from them no longer holds.
  // Copies keep the old pixels (QImage detaches on write) with the old record.
  FDerived = FImage.isNull() ? nullptr : std::make_shared<TDerived>();
  return FImage;
}

void TBitmap::SetImage(const QImage& image) {
  if (image.isNull() || image.format() == QImage::Format_RGB32) {
    Assign(image);
    return;
  }
  // 24-bit semantics: flatten any alpha onto white.
  QImage out(image.size(), QImage::Format_RGB32);
  if (out.isNull()) {
    Assign(QImage());
    return;
  }
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(0, 0, image);
  p.end();
  Assign(out);
}

void TBitmap::SetSize(int w, int h) {
  if (w <= 0 || h <= 0) {
    Assign(QImage());
    return;
  }
  QImage out(w, h, QImage::Format_RGB32);
  if (out.isNull()) {  // no memory for it
    Assign(QImage());
    return;
  }
  out.fill(Qt::white);
  if (!FImage.isNull()) {
    QPainter p(&out);
    p.drawImage(0, 0, FImage);
  }
  Assign(out);
}

const QImage& TBitmap::PaintImage() const {
  if (!FTransparent || FImage.isNull() || !FDerived) return FImage;
  TDerived& d = *FDerived;
  if (d.Masked.isNull() || d.MaskedColor != FTransparentColor) {
    QImage m = FImage.convertToFormat(QImage::Format_ARGB32);
    if (m.isNull()) return FImage;  // no memory: drawn opaque rather than not at all
    const QRgb key = qRgb(ColorR(FTransparentColor), ColorG(FTransparentColor), ColorB(FTransparentColor));
    for (int y = 0; y < m.height(); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(m.scanLine(y));
      for (int x = 0; x < m.width(); ++x) {
        if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
      }
    }
    d.Masked = m;
    d.MaskedColor = FTransparentColor;
  }
  return d.Masked;
}

TBitmap TBitmap::Copy(const QRect& r) const {
  TBitmap out;
  if (r.width() <= 0 || r.height() <= 0) return out;
  if (FImage.format() == QImage::Format_RGB32 && FImage.rect().contains(r)) {
    // Wholly inside: the same pixels without a painter, which does not
    // clean up after itself when memory runs out.
    QImage img = FImage.copy(r);
    if (!img.isNull()) out.Assign(img);
    return out;
  }
  QImage img(r.size(), QImage::Format_RGB32);
  if (img.isNull()) return out;  // no memory: empty
  img.fill(Qt::white);
  if (!FImage.isNull()) {
    QPainter p(&img);
    p.drawImage(QPoint(0, 0), FImage, r);
  }
  out.Assign(img);
  return out;
}

TBitmap TBitmap::SharedCopy(const QRect& r) const {
  if (!FDerived) return Copy(r);
  const auto key = std::make_tuple(r.x(), r.y(), r.width(), r.height());
  auto found = FDerived->Cuts.find(key);
  if (found != FDerived->Cuts.end()) return found->second;
  const TBitmap cut = Copy(r);
  if (!cut.Empty()) FDerived->Cuts.emplace(key, cut);
  return cut;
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
