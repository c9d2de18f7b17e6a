#pragma once
// The picture traced over (下絵) in the map window: the picture, where it
// lies on the map and how strongly it shows, and the ground the window draws
// the map on: white with the picture over it at its opacity. Only the window
// paints it; copies, prints and exports draw the map alone.

#include <QImage>
#include <QRectF>
#include <QSize>
#include <cstdint>
#include <vector>

#include "model/TraceFile.h"

class TTracePicture {
 public:
  // A picture and its settings. A null image (a picture that could not be
  // read) keeps the settings, so that they are saved again, and shows nothing.
  void Set(const QImage& image, const TTraceSettings& settings);
  // No picture. Remove also marks it as taken away by the user, so that the
  // map's settings file goes when the map is saved.
  void Clear();
  void Remove();
  bool IsSet() const { return !FSettings.Picture.isEmpty(); }
  bool Removed() const { return FRemoved; }
  const TTraceSettings& Settings() const { return FSettings; }
  const QImage& Image() const { return FImage; }

  // Within the bounds of TraceFile.
  void SetPlacement(double x, double y, double scale);
  void SetOpacity(int percent);
  void SetVisible(bool visible);
  // There is a picture to draw.
  bool Shows() const;
  // The picture's rectangle on the map, in map pixels.
  QRectF MapRect() const;

  // The ground for a surface of `size` logical pixels at device pixel ratio
  // `ratio`, the picture covering `target` (logical pixels of the surface):
  // an opaque image of the device's pixels, kept while nothing changes; a
  // null image when the ground is plain white (no picture shows, or no
  // memory for it).
  QImage Ground(QSize size, qreal ratio, const QRectF& target);

 private:
  // The picture reduced for drawing at `factor` of its size: halved as often
  // as it stays at least as large as drawn, so that shrinking it averages
  // its pixels instead of skipping them.
  const QImage& Reduced(double factor);

  QImage FImage;
  std::vector<QImage> FHalves;  // FImage halved once, twice, ...
  TTraceSettings FSettings;
  bool FRemoved = false;

  struct TGroundKey {
    QSize Size;
    qreal Ratio = 0;
    QRectF Target;
    int Opacity = -1;
    qint64 Image = 0;
    bool operator==(const TGroundKey& o) const {
      return Size == o.Size && Ratio == o.Ratio && Target == o.Target && Opacity == o.Opacity && Image == o.Image;
    }
  };
  TGroundKey FGroundKey;
  QImage FGround;
};
