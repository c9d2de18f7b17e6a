#pragma once
// A bitmap as the drawing code knows it: pixels plus a transparency flag and a
// transparent colour. A value type; copies share their pixels until one of
// them is changed (QImage's implicit sharing), so handing a symbol picture to
// an undo snapshot costs nothing.

#include <QImage>
#include <QRect>
#include <QString>

#include "Types.h"

class TBitmap {
 public:
  TBitmap() = default;
  explicit TBitmap(const QImage& image);

  bool Empty() const { return FImage.isNull() || FImage.width() <= 0 || FImage.height() <= 0; }
  int Width() const { return FImage.isNull() ? 0 : FImage.width(); }
  int Height() const { return FImage.isNull() ? 0 : FImage.height(); }

  // Resizes to w x h 24-bit pixels (white); 0 x 0 empties the bitmap.
  void SetSize(int w, int h);
  void Clear() { SetSize(0, 0); }

  bool Transparent() const { return FTransparent; }
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparent(bool on) { FTransparent = on; }
  void SetTransparentColor(TColor c) { FTransparentColor = c; }

  // The pixels (RGB32 for bitmaps made here; a loaded file keeps what it had
  // only until it is converted by FromFile).
  const QImage& Image() const { return FImage; }
  QImage& MutableImage() {
    FMasked = QImage();
    return FImage;
  }
  void SetImage(const QImage& image);
  // Both hold the very same pixels (shared storage), or both are empty.
  bool SharesPixelsWith(const TBitmap& other) const {
    return FImage.isNull() ? other.FImage.isNull() : FImage.cacheKey() == other.FImage.cacheKey();
  }

  // The image ready to be painted: when transparent, the transparent colour
  // has alpha 0. Computed once and shared by copies.
  const QImage& PaintImage() const;

  // A new 24-bit bitmap holding the rectangle r of this one, unscaled; parts
  // of r outside this bitmap come out white. An empty r gives an empty bitmap.
  TBitmap Copy(const QRect& r) const;

  // Loads a PNG or BMP file; false when it cannot be read.
  bool LoadFromFile(const QString& path);
  // Saves as a 24-bit BMP file; false on failure.
  bool SaveToBmp(const QString& path) const;

 private:
  QImage FImage;
  bool FTransparent = false;
  TColor FTransparentColor = clWhite;
  mutable QImage FMasked;
  mutable TColor FMaskedColor = 0;
};
