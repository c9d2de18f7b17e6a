// A canvas with an origin shows the part of a larger picture that starts
// there: it must give the pixels of a painter translated by the origin,
// while writing wide pens and single pixels itself, at origins on every
// side of the device, far from it, and near the ends of 32 bits.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <climits>
#include <functional>
#include <random>
#include <vector>

#include "TestPixels.h"
#include "platform/Canvas.h"

namespace {

constexpr int W = 160, H = 120;

QImage Blank() { return WhiteImage(W, H); }

// What draw paints through a canvas with the origin, and through a canvas
// on a painter translated by it (the painter's own ways).
std::pair<QImage, QImage> BothWays(QPoint origin, const std::function<void(TCanvas&)>& draw) {
  QImage byOrigin = Blank(), byPainter = Blank();
  {
    TCanvas canvas(&byOrigin, origin);
    EXPECT_TRUE(canvas.SetsPixels());
    draw(canvas);
  }
  {
    QPainter painter(&byPainter);
    painter.translate(-qreal(origin.x()), -qreal(origin.y()));
    TCanvas canvas(&painter);
    EXPECT_FALSE(canvas.SetsPixels());
    draw(canvas);
  }
  return {byOrigin, byPainter};
}

const QPoint Origins[] = {{37, -21}, {-500, 300}, {5000, 7000}, {-70000, 3}, {INT_MAX - W, INT_MIN + H}};

}  // namespace

// Wide polylines, single lines and round-ended segments at random, inside
// the device and across its edges.
TEST(CanvasOriginTest, WidePensGiveThePixelsOfATranslatedPainter) {
  std::mt19937 rng(31);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (const QPoint& origin : Origins) {
    for (int i = 0; i < 120; ++i) {
      // Device points, taken into canvas coordinates (within 32 bits).
      std::vector<TPoint> pts;
      for (int k = in(2, 7); k > 0; --k) {
        const int64_t x = int64_t(in(-40, W + 40)) + origin.x(), y = int64_t(in(-40, H + 40)) + origin.y();
        pts.push_back(TPoint(int(std::clamp<int64_t>(x, INT_MIN, INT_MAX)),
                             int(std::clamp<int64_t>(y, INT_MIN, INT_MAX))));
      }
      const int width = in(2, 30), kind = i % 3;
      const auto [byOrigin, byPainter] = BothWays(origin, [&](TCanvas& c) {
        c.Pen.Width = width;
        c.Pen.Color = 0x0A1EC8;
        if (kind == 0) {
          c.Polyline(pts.data(), int(pts.size()));
        } else if (kind == 1) {
          c.MoveTo(pts[0].X, pts[0].Y);
          c.LineTo(pts[1].X, pts[1].Y);
        } else {
          c.Segments(pts.data(), int(pts.size()) & ~1, true);
        }
      });
      EXPECT_EQ(Differing(byOrigin, byPainter), 0)
          << "origin " << origin.x() << "," << origin.y() << ", case " << i << ", width " << width;
    }
  }
}

// Single pixels land at their place less the origin; those off the device,
// and those whose place leaves 32 bits, are left out.
TEST(CanvasOriginTest, PixelsLandAtTheirPlaceLessTheOrigin) {
  for (const QPoint& origin : Origins) {
    std::vector<TPoint> pixels;
    for (int k = -3; k < 40; ++k) {
      const int64_t x = int64_t(origin.x()) + k * 7 - 5, y = int64_t(origin.y()) + k * 3 - 2;
      pixels.push_back(TPoint(int(std::clamp<int64_t>(x, INT_MIN, INT_MAX)),
                              int(std::clamp<int64_t>(y, INT_MIN, INT_MAX))));
    }
    pixels.push_back(TPoint(INT_MIN, INT_MAX));
    pixels.push_back(TPoint(INT_MAX, INT_MIN));
    const auto [byOrigin, byPainter] = BothWays(origin, [&](TCanvas& c) {
      c.Pen.Color = 0x123456;
      c.SetPixels(pixels.data(), int(pixels.size()));
    });
    EXPECT_EQ(Differing(byOrigin, byPainter), 0) << "origin " << origin.x() << "," << origin.y();
    EXPECT_NE(Differing(byOrigin, Blank()), 0) << "origin " << origin.x() << "," << origin.y();
  }
}

// Points whose place on the device leaves 32 bits go to the painter, which
// draws what shows of them.
TEST(CanvasOriginTest, LinesBeyond32BitsOnTheDeviceAreLeftToThePainter) {
  const QPoint origin(-2000000000, 0);
  const TPoint line[2] = {TPoint(-2000000000 + 20, 60), TPoint(2000000000, 60)};
  const auto [byOrigin, byPainter] = BothWays(origin, [&](TCanvas& c) {
    c.Pen.Width = 9;
    c.Polyline(line, 2);
  });
  EXPECT_EQ(Differing(byOrigin, byPainter), 0);
}

// What the device shows is the part of the canvas from the origin.
TEST(CanvasOriginTest, VisibleRectStartsAtTheOrigin) {
  QImage img = Blank();
  TCanvas canvas(&img, QPoint(300, -40));
  EXPECT_EQ(canvas.VisibleRect(), QRectF(300, -40, W, H));
}
