// One very long road casing lying wholly on the 816 x 489 canvas: a random
// walk and a zig-zag from the top edge to the bottom and back, drawn through
// the canvas (BM_LongRoad) and, as the floor, by QPainter stroking the same
// polyline with the same round-ended, round-joined pen into the same RGB32
// image without antialiasing (BM_LongRoadFloor). The argument is the number
// of points. Compare the two inside one run.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>
#include <vector>

#include "BenchMaps.h"
#include "platform/Canvas.h"

namespace {

using namespace BenchMaps;

constexpr int RoadWidth = 12;  // a casing: the road style's widest pen
constexpr int Margin = RoadWidth;

std::vector<TPoint> Walk(int count) {
  std::vector<TPoint> pts;
  uint32_t seed = 4242;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % uint32_t(n));
  };
  int x = Width / 2, y = Height / 2;
  for (int i = 0; i < count; ++i) {
    pts.push_back(TPoint(x, y));
    x = std::clamp(x + next(81) - 40, Margin, Width - Margin);
    y = std::clamp(y + next(81) - 40, Margin, Height - Margin);
  }
  return pts;
}

// Down and up across the whole height, 3 pixels further right each time,
// turning back at the sides.
std::vector<TPoint> ZigZag(int count) {
  std::vector<TPoint> pts;
  const int span = Width - 2 * Margin;
  for (int i = 0; i < count; ++i) {
    const int k = (i * 3) % (2 * span);
    const int x = Margin + (k < span ? k : 2 * span - k);
    pts.push_back(TPoint(x, i % 2 == 0 ? Margin : Height - Margin));
  }
  return pts;
}

std::vector<TPoint> Road(int shape, int count) { return shape == 0 ? Walk(count) : ZigZag(count); }

void BM_LongRoad(benchmark::State& state, int shape, int count) {
  const std::vector<TPoint> pts = Road(shape, count);
  QImage img(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    img.fill(Qt::white);
    TCanvas canvas(&img);
    canvas.Pen.Width = RoadWidth;
    canvas.Pen.Color = clBlack;
    canvas.Polyline(pts.data(), int(pts.size()));
    benchmark::DoNotOptimize(img.constBits());
  }
}

void BM_LongRoadFloor(benchmark::State& state, int shape, int count) {
  const std::vector<TPoint> road = Road(shape, count);
  QPolygon pts;
  for (const TPoint& p : road) pts << QPoint(p.X, p.Y);
  QImage img(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, RoadWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(pts);
    p.end();
    benchmark::DoNotOptimize(img.constBits());
  }
}

const bool Registered = [] {
  const char* const shapes[] = {"Walk", "ZigZag"};
  for (int shape = 0; shape < 2; ++shape) {
    const std::string suffix = std::string("/") + shapes[shape] + "/100000";
    benchmark::RegisterBenchmark(("BM_LongRoad" + suffix).c_str(), BM_LongRoad, shape, 100000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_LongRoadFloor" + suffix).c_str(), BM_LongRoadFloor, shape, 100000)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
