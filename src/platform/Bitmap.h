#pragma once
// A bitmap as the drawing code knows it: pixels plus a transparency flag and a
// transparent colour. A value type; copies share their pixels until one of
// them is changed (QImage's implicit sharing), so handing a symbol picture to
// an undo snapshot costs nothing. Copies also share what is made from those
// pixels (the masked picture, shared cuts), so it is made once for all of
// them. Not for use from several threads at once.

#include <QImage>
#include <QRect>
#include <QString>
#include <memory>

#include "Types.h"

class TBitmap {
 public:
  TBitmap() = default;
  explicit TBitmap(const QImage& image);

  bool Empty() const { return FImage.isNull() || FImage.width() <= 0 || FImage.height() <= 0; }
  int Width() const { return FImage.isNull() ? 0 : FImage.width(); }
  int Height() const { return FImage.isNull() ? 0 : FImage.height(); }

  // Resizes to w x h 24-bit pixels (white); 0 x 0 empties the bitmap. When
  // the pixels cannot be had (memory), the bitmap is empty afterwards.
  void SetSize(int w, int h);
  void Clear() { SetSize(0, 0); }

  bool Transparent() const { return FTransparent; }
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparent(bool on) { FTransparent = on; }
  void SetTransparentColor(TColor c) { FTransparentColor = c; }

  // The pixels (RGB32 for bitmaps made here; a loaded file keeps what it had
  // only until it is converted by FromFile).
  const QImage& Image() const { return FImage; }
  QImage& MutableImage();
  void SetImage(const QImage& image);
  // Both hold the very same pixels (shared storage), or both are empty.
  bool SharesPixelsWith(const TBitmap& other) const {
    return FImage.isNull() ? other.FImage.isNull() : FImage.cacheKey() == other.FImage.cacheKey();
  }

  // The image ready to be painted: when transparent, the transparent colour
  // has alpha 0. Made once and shared by every copy of this bitmap.
  const QImage& PaintImage() const;

  // A new 24-bit bitmap holding the rectangle r of this one, unscaled; parts
  // of r outside this bitmap come out white. An empty r gives an empty bitmap.
  TBitmap Copy(const QRect& r) const;
  // The same pixels as Copy(r), but cut once: every call for r on this
  // bitmap or its copies returns a copy of the one same picture (and so
  // shares its masked picture too). Meant for a fixed set of rectangles,
  // such as the cells of a symbol sheet: each rectangle asked for is kept
  // as long as the pixels are.
  TBitmap SharedCopy(const QRect& r) const;

  // Loads a PNG or BMP file; false when it cannot be read.
  bool LoadFromFile(const QString& path);
  // Saves as a 24-bit BMP file; false on failure.
  bool SaveToBmp(const QString& path) const;

 private:
  struct TDerived;
  // Gives the bitmap new pixels, with nothing made from them yet.
  void Assign(const QImage& image);

  QImage FImage;
  bool FTransparent = false;
  TColor FTransparentColor = clWhite;
  // What is made from FImage; shared by the copies that share FImage.
  std::shared_ptr<TDerived> FDerived;
};
