// The span stroker against QPainter: random polylines of every kind the map
// draws (widths 2 to 30, short and long segments, sharp turns, returns onto
// themselves, closed rings, repeated points), inside the image and across
// its edges, must give exactly QPainter's pixels.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "TestPixels.h"
#include "platform/Canvas.h"
#include "platform/SpanStroker.h"

namespace {

constexpr int W = 160, H = 120;

QImage Blank() { return WhiteImage(W, H); }

QImage ByPainter(const std::vector<QPoint>& pts, int width) {
  QImage img = Blank();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(200, 30, 10), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(pts.data(), int(pts.size()));
  return img;
}

// The stroker's pixels, or the painter's where it leaves the line to the painter.
QImage ByStroker(TSpanStroker& s, const std::vector<QPoint>& pts, int width) {
  QImage img = Blank();
  if (!s.Polyline(img, pts.data(), int(pts.size()), width, QColor(200, 30, 10).rgb())) {
    EXPECT_EQ(img, Blank());
    return ByPainter(pts, width);
  }
  return img;
}

// One random polyline: a walk with steps of a chosen scale, anywhere from
// well inside the image to well outside it.
std::vector<QPoint> RandomLine(std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 5);
  const int k = kind(rng);
  const int scale = k == 0 ? 3 : k == 1 ? 12 : k == 2 ? 40 : k == 3 ? 120 : k == 4 ? 8 : 60;
  const int margin = k == 5 ? 80 : 30;
  std::uniform_int_distribution<int> startX(-margin, W + margin), startY(-margin, H + margin);
  std::uniform_int_distribution<int> step(-scale, scale), count(2, 9), coin(0, 9);
  std::vector<QPoint> pts;
  QPoint p(startX(rng), startY(rng));
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    pts.push_back(p);
    const int c = coin(rng);
    if (c == 0) continue;                                   // the same point again
    if (c == 1 && pts.size() >= 2) p = pts[pts.size() - 2];  // straight back
    else p += QPoint(step(rng), step(rng));
  }
  if (coin(rng) == 0) pts.push_back(pts.front());  // a closed ring
  return pts;
}

TEST(SpanStrokerTest, SameAsPainterOnRandomLines) {
  // TOVELKA_STROKER_CASES runs more cases (the default keeps the suite short)
  // and TOVELKA_STROKER_SEED other ones.
  int cases = 4000;
  if (const char* env = std::getenv("TOVELKA_STROKER_CASES")) cases = std::max(1, std::atoi(env));
  unsigned seed = 20261214;
  if (const char* env = std::getenv("TOVELKA_STROKER_SEED")) seed = unsigned(std::strtoul(env, nullptr, 10));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> widthOf(2, 30);
  TSpanStroker stroker;
  int failures = 0;
  for (int i = 0; i < cases && failures < 5; ++i) {
    const std::vector<QPoint> pts = RandomLine(rng);
    const int width = widthOf(rng);
    const int diff = Differing(ByPainter(pts, width), ByStroker(stroker, pts, width));
    if (diff != 0) {
      ++failures;
      std::string s;
      for (const QPoint& p : pts) s += "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ") ";
      ADD_FAILURE() << "case " << i << ": width " << width << ", " << diff << " pixels differ: " << s;
    }
  }
}

// Shapes the random walk meets rarely: axis-parallel and diagonal lines on
// whole and half pixels, hairpin turns, every width.
TEST(SpanStrokerTest, SameAsPainterOnRegularShapes) {
  const std::vector<std::vector<QPoint>> shapes = {
      {{20, 60}, {140, 60}},
      {{80, 10}, {80, 110}},
      {{10, 10}, {150, 110}},
      {{10, 110}, {150, 10}},
      {{20, 20}, {140, 20}, {20, 21}},
      {{30, 30}, {130, 30}, {130, 90}, {30, 90}, {30, 30}},
      {{-20, 60}, {180, 60}},
      {{80, -40}, {80, 160}},
      {{-30, -30}, {190, 150}},
      {{40, 40}, {41, 41}},
      {{40, 40}, {40, 40}},
      {{0, 0}, {159, 0}, {159, 119}, {0, 119}},
  };
  TSpanStroker stroker;
  for (size_t s = 0; s < shapes.size(); ++s)
    for (int width = 2; width <= 30; ++width)
      EXPECT_EQ(Differing(ByPainter(shapes[s], width), ByStroker(stroker, shapes[s], width)), 0)
          << "shape " << s << ", width " << width;
}

// Through the canvas: wide pens of Polyline and LineTo take the stroker's
// road and still give the painter's pixels, closed rings included.
TEST(SpanStrokerTest, CanvasWidePensSameAsPainter) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> widthOf(2, 30);
  for (int i = 0; i < 400; ++i) {
    const std::vector<QPoint> pts = RandomLine(rng);
    const int width = widthOf(rng);
    std::vector<TPoint> tpts;
    for (const QPoint& p : pts) tpts.push_back(TPoint(p.x(), p.y()));
    QImage byCanvas = Blank();
    {
      TCanvas canvas(&byCanvas);
      canvas.Pen.Width = width;
      canvas.Pen.Color = 0x0A1EC8;  // QColor(200, 30, 10)
      if (i % 2 == 0) {
        canvas.Polyline(tpts.data(), int(tpts.size()));
      } else {
        canvas.MoveTo(tpts[0].X, tpts[0].Y);
        canvas.LineTo(tpts[1].X, tpts[1].Y);
      }
    }
    QImage byPainter = Blank();
    {
      QPainter p(&byPainter);
      p.setPen(QPen(QColor(200, 30, 10), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      if (i % 2 == 0)
        p.drawPolyline(pts.data(), int(pts.size()));
      else
        p.drawLine(pts[0], pts[1]);
    }
    EXPECT_EQ(Differing(byCanvas, byPainter), 0) << "case " << i << ", width " << width;
  }
}

// Separate round-ended lines: the painter fills all their outlines as one;
// the canvas strokes them one by one and must give the same pixels.
TEST(SpanStrokerTest, CanvasRoundEndedSegmentsSameAsPainter) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> widthOf(2, 30), countOf(1, 12), x(-40, W + 40), y(-40, H + 40),
      step(-30, 30);
  for (int i = 0; i < 300; ++i) {
    const int width = i % 3 == 0 ? 2 : widthOf(rng);
    const int n = countOf(rng);
    std::vector<TPoint> ends;
    std::vector<QLine> lines;
    for (int k = 0; k < n; ++k) {
      const QPoint a(x(rng), y(rng));
      const QPoint b = a + QPoint(step(rng), step(rng));
      ends.push_back(TPoint(a.x(), a.y()));
      ends.push_back(TPoint(b.x(), b.y()));
      lines.push_back(QLine(a, b));
    }
    QImage byCanvas = Blank();
    {
      TCanvas canvas(&byCanvas);
      canvas.Pen.Width = width;
      canvas.Pen.Color = 0x0A1EC8;
      canvas.Segments(ends.data(), int(ends.size()), true);
    }
    QImage byPainter = Blank();
    {
      QPainter p(&byPainter);
      p.setPen(QPen(QColor(200, 30, 10), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLines(lines.data(), int(lines.size()));
    }
    EXPECT_EQ(Differing(byCanvas, byPainter), 0) << "case " << i << ", width " << width;
  }
}

// Polygons through the canvas: filled by the odd-even rule and outlined
// with a wide pen closed by a join, or filled with no pen; random rings
// (crossing themselves, folding back, with repeated points), a star whose
// middle the odd-even rule leaves empty, and the degenerate ones.
TEST(SpanStrokerTest, CanvasPolygonsSameAsPainter) {
  std::mt19937 rng(13);
  std::uniform_int_distribution<int> widthOf(2, 30), coin(0, 9);
  std::vector<std::vector<QPoint>> shapes = {
      {{80, 10}, {100, 110}, {20, 40}, {140, 40}, {60, 110}},
      {{30, 30}, {130, 30}, {130, 90}, {30, 90}},
      {{-20, -20}, {180, 10}, {90, 140}},
      {{40, 40}, {90, 70}},
      {{40, 40}, {40, 40}, {40, 40}},
  };
  for (int i = 0; i < 600; ++i) shapes.push_back(RandomLine(rng));
  int failures = 0;
  for (size_t i = 0; i < shapes.size() && failures < 5; ++i) {
    const std::vector<QPoint>& pts = shapes[i];
    const int width = coin(rng) < 2 ? 0 : widthOf(rng);  // 0: no pen
    const bool brush = width == 0 || coin(rng) < 7;
    std::vector<TPoint> tpts;
    for (const QPoint& p : pts) tpts.push_back(TPoint(p.x(), p.y()));
    QImage byCanvas = Blank();
    {
      TCanvas canvas(&byCanvas);
      canvas.Pen.Style = width == 0 ? TPenStyle::Clear : TPenStyle::Solid;
      canvas.Pen.Width = std::max(2, width);
      canvas.Pen.Color = 0x0A1EC8;  // QColor(200, 30, 10)
      canvas.Brush.Style = brush ? TBrushStyle::Solid : TBrushStyle::Clear;
      canvas.Brush.Color = 0x20C040;  // QColor(64, 192, 32)
      canvas.Polygon(tpts.data(), int(tpts.size()));
    }
    QImage byPainter = Blank();
    {
      QPainter p(&byPainter);
      if (width == 0)
        p.setPen(Qt::NoPen);
      else
        p.setPen(QPen(QColor(200, 30, 10), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(brush ? QBrush(QColor(64, 192, 32)) : QBrush(Qt::NoBrush));
      p.drawPolygon(pts.data(), int(pts.size()), Qt::OddEvenFill);
    }
    const int diff = Differing(byCanvas, byPainter);
    if (diff != 0) {
      ++failures;
      std::string s;
      for (const QPoint& p : pts) s += "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ") ";
      ADD_FAILURE() << "shape " << i << ": width " << width << (brush ? ", brush" : "") << ", " << diff
                    << " pixels differ: " << s;
    }
  }
}

// Long lines, where the winding counts of many edges meet in every row: a
// random walk and a zig-zag across the whole height.
TEST(SpanStrokerTest, SameAsPainterOnLongLines) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> step(-25, 25);
  std::vector<QPoint> walk(1, QPoint(W / 2, H / 2));
  for (int i = 0; i < 3000; ++i)
    walk.push_back(QPoint(std::clamp(walk.back().x() + step(rng), -5, W + 5),
                          std::clamp(walk.back().y() + step(rng), -5, H + 5)));
  std::vector<QPoint> zigzag;
  for (int i = 0; i < 600; ++i) zigzag.push_back(QPoint((i * 7) % (W + 20) - 10, i % 2 == 0 ? 4 : H - 4));
  TSpanStroker stroker;
  for (int width : {2, 7, 12, 25}) {
    EXPECT_EQ(Differing(ByPainter(walk, width), ByStroker(stroker, walk, width)), 0) << "walk, width " << width;
    EXPECT_EQ(Differing(ByPainter(zigzag, width), ByStroker(stroker, zigzag, width)), 0) << "zig-zag, width " << width;
  }
}

TEST(SpanStrokerTest, LeavesLinesTooFarOutToThePainter) {
  TSpanStroker stroker;
  QImage img = Blank();
  const QPoint far[2] = {QPoint(10, 10), QPoint(TSpanStroker::MaxReach + W + 1, 10)};
  EXPECT_FALSE(stroker.Polyline(img, far, 2, 6, 0xFF000000u));
  EXPECT_EQ(img, Blank());
}

}  // namespace
