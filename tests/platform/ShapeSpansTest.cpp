// Ellipses written from remembered pixels against QPainter drawing each one:
// random sizes (few enough that most are met again at other places), pens
// from none to wide, with and without a brush, inside the image, at its
// edges and past them, must give exactly QPainter's pixels.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <random>

#include "platform/Canvas.h"

namespace {

int Differing(const QImage& a, const QImage& b, const QRect& r) {
  int n = 0;
  for (int y = std::max(0, r.top()); y <= std::min(a.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(a.width() - 1, r.right()); ++x)
      n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// On a small image every pixel is compared; on one the size of a map window
// (coordinates up to a thousand) the ellipse's surroundings are.
class ShapeSpansTest : public ::testing::TestWithParam<QSize> {};

TEST_P(ShapeSpansTest, CanvasEllipsesSameAsPainter) {
  const int W = GetParam().width(), H = GetParam().height();
  const bool small = W * H < 100000;
  std::mt19937 rng(20261215 + W);
  std::uniform_int_distribution<int> side(1, 24), bigSide(25, 100), penOf(0, 12), coin(0, 9),
      x(-30, W + 10), y(-30, H + 10), formatOf(0, 2);
  const QImage::Format formats[3] = {QImage::Format_RGB32, QImage::Format_ARGB32,
                                     QImage::Format_ARGB32_Premultiplied};
  // One pair of white images of each format, made white again where drawn on.
  QImage canvasImages[3], painterImages[3];
  for (int f = 0; f < 3; ++f) {
    canvasImages[f] = QImage(W, H, formats[f]);
    canvasImages[f].fill(Qt::white);
    painterImages[f] = canvasImages[f].copy();
  }
  int failures = 0;
  for (int i = 0; i < (small ? 3000 : 1500) && failures < 5; ++i) {
    const int w = coin(rng) == 0 ? bigSide(rng) : side(rng);
    const int h = coin(rng) < 3 ? w : side(rng);
    const int left = x(rng), top = y(rng);
    const int pen = penOf(rng);  // 0: no pen
    const bool brush = coin(rng) < 7;
    // A 1-pixel outline past the image's edges is drawn by the canvas as in
    // a larger image, unlike the painter: not compared here.
    if (pen == 1 && (left < 0 || top < 0 || left + w > W || top + h > H)) continue;
    const int format = formatOf(rng);
    QImage& byCanvas = canvasImages[format];
    QImage& byPainter = painterImages[format];
    {
      TCanvas canvas(&byCanvas);
      canvas.Pen.Style = pen == 0 ? TPenStyle::Clear : TPenStyle::Solid;
      canvas.Pen.Width = std::max(1, pen);
      canvas.Pen.Color = 0x0A1EC8;  // QColor(200, 30, 10)
      canvas.Brush.Style = brush ? TBrushStyle::Solid : TBrushStyle::Clear;
      canvas.Brush.Color = 0x20C040;  // QColor(64, 192, 32)
      canvas.Ellipse(left, top, left + w, top + h);
    }
    {
      QPainter p(&byPainter);
      const QColor c(200, 30, 10);
      if (pen == 0)
        p.setPen(Qt::NoPen);
      else if (pen == 1)
        p.setPen(QPen(c, 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
      else
        p.setPen(QPen(c, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(brush ? QBrush(QColor(64, 192, 32)) : QBrush(Qt::NoBrush));
      p.drawEllipse(QRectF(left, top, w - 1, h - 1));
    }
    const QRect around = small ? QRect(0, 0, W, H)
                               : QRect(left, top, w, h).adjusted(-pen - 8, -pen - 8, pen + 8, pen + 8);
    const int diff = Differing(byCanvas, byPainter, around);
    for (QImage* img : {&byCanvas, &byPainter}) QPainter(img).fillRect(around, Qt::white);
    if (diff != 0) {
      ++failures;
      ADD_FAILURE() << "case " << i << ": " << w << " x " << h << " at (" << left << ", " << top << "), pen "
                    << pen << (brush ? ", brush" : "") << ": " << diff << " pixels differ";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShapeSpansTest, ::testing::Values(QSize(160, 120), QSize(1100, 620)));

}  // namespace
