// RenderTo on a generated map of 10,000 lines of every type, with symbols and
// texts, into an 816 x 489 image; beside it, the same lines' points drawn as
// plain 1-pixel QPainter polylines (the floor of any renderer on that
// geometry), and the map one style at a time.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "BenchMaps.h"
#include "editor/MapRenderer.h"

namespace {

using namespace BenchMaps;

void BM_RenderTo(benchmark::State& state) {
  const auto data = MakeMap();
  QImage img(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    TCanvas canvas(&img);
    TMapRenderer(*data, Width, Height).RenderTo(canvas);
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_RenderTo)->Unit(benchmark::kMillisecond);

void BM_PlainPolylines(benchmark::State& state) {
  const auto data = MakeMap();
  std::vector<QPolygon> polys;
  for (const TMapLine* l : data->Lines) {
    QPolygon p;
    for (const TPoint& pt : l->Points) p << QPoint(pt.X, pt.Y);
    polys.push_back(p);
  }
  QImage img(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    for (const QPolygon& poly : polys) p.drawPolyline(poly);
    p.end();
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_PlainPolylines)->Unit(benchmark::kMillisecond);

// One style at a time: its share of the 10,000 lines (about 1,111).
void BM_RenderStyle(benchmark::State& state) {
  const int type = int(state.range(0));
  state.SetLabel(Types[type]);
  const auto data = MakeMap(type);
  QImage img(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    TCanvas canvas(&img);
    TMapRenderer(*data, Width, Height).RenderTo(canvas);
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_RenderStyle)->DenseRange(0, TypeCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace
