#pragma once
// A document rendered with its marks on a gray image, for the pixel tests.

#include <QImage>

#include "editor/MapRenderer.h"

inline QImage Render(const TMapData& data, const TMapMarks& marks = TMapMarks(), int w = 400, int h = 300) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::gray);
  TCanvas canvas(&img);
  TMapRenderer r(data, w, h);
  r.Marks = marks;
  r.RenderTo(canvas);
  return img;
}
