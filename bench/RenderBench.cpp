// RenderTo on a generated map of 10,000 lines of every type, with symbols and
// texts, into an 816 x 489 image; beside it, the floor of any renderer on
// that geometry (every line drawn once as one polyline at its style's pen
// width), the same lines as plain 1-pixel polylines, and the map one style
// at a time. Compare RenderTo with the floor inside one run.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "BenchMaps.h"
#include "editor/MapRenderer.h"
#include "model/MapVocabulary.h"

namespace {

using namespace BenchMaps;

// Repaints of data, as the window makes them once the first paints have
// made the pictures of turned characters: a paint makes at most 512 of them,
// so the benchmark map's text takes a few paints to come warm. The first
// paints go on until one makes no new picture (bound: 64 paints).
void Repaints(benchmark::State& state, const TMapData& data) {
  QImage img(Width, Height, QImage::Format_RGB32);
  for (int i = 0, made = 1; made > 0 && i < 64; ++i) {
    TCanvas canvas(&img);
    TMapRenderer(data, Width, Height).RenderTo(canvas);
    made = canvas.TurnedMade();
  }
  for (auto _ : state) {
    TCanvas canvas(&img);
    TMapRenderer(data, Width, Height).RenderTo(canvas);
    benchmark::DoNotOptimize(img.constBits());
  }
}

void BM_RenderTo(benchmark::State& state) { Repaints(state, *MakeMap()); }
BENCHMARK(BM_RenderTo)->Name("BM_RenderTo/Map10000")->Unit(benchmark::kMillisecond);

// The first render in a process, when nothing drawn before has been kept
// (pictures of turned characters, the font's glyphs): each iteration runs
// this program afresh with --cold-render, which renders the map cold, then
// again until the renders are warm (they make no new pictures, as in
// BM_RenderTo's repaints), and prints the cold time and one warm render's
// time. The iteration takes the first; cold_over_warm is the first over the
// warm one inside that one process. Both are processor times.
void BM_RenderToCold(benchmark::State& state) {
  double coldSum = 0, warmSum = 0;
  for (auto _ : state) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--cold-render")});
    double cold = 0, warm = 0;
    if (!p.waitForFinished(-1) || p.exitCode() != 0 ||
        std::sscanf(p.readAllStandardOutput().constData(), "%lf %lf", &cold, &warm) != 2 || !(warm > 0)) {
      state.SkipWithError("the cold render failed");
      return;
    }
    state.SetIterationTime(cold);
    coldSum += cold;
    warmSum += warm;
  }
  if (warmSum > 0) {
    state.counters["warm_ms"] = 1000 * warmSum / double(state.iterations());
    state.counters["cold_over_warm"] = coldSum / warmSum;
  }
}
BENCHMARK(BM_RenderToCold)->Name("BM_RenderTo/Cold/Map10000")->UseManualTime()->Unit(benchmark::kMillisecond);

// The pen a style draws its main stroke with: the casing for roads and
// stations, the rails for the national railway, the waves for the river.
int StylePenWidth(const TMapLine& l) {
  const int r = RoundHalfEven(l.LineWidth);
  const QString& t = l.LineType;
  if (t == LineTypes::Road) return std::max(3, r + 2);
  if (t == LineTypes::Station) return std::max(4, r + 2);
  if (t == LineTypes::PrivateRailway) return 1;
  if (t == LineTypes::NationalRailway) return std::max(1, RoundHalfEven(0.12 * l.LineWidth));
  if (t == LineTypes::River || t == LineTypes::Bridge) return 2;
  if (t == LineTypes::Signal) return 3;
  return std::max(1, r);
}

void BM_RenderFloor(benchmark::State& state) {
  const auto data = MakeMap();
  struct TStroke {
    QPolygon Points;
    QPen Pen;
  };
  std::vector<TStroke> strokes;
  for (const TMapLine* l : data->Lines) {
    TStroke s;
    for (const TPoint& pt : l->Points) s.Points << QPoint(pt.X, pt.Y);
    const int w = StylePenWidth(*l);
    s.Pen = w > 1 ? QPen(Qt::black, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                  : QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    strokes.push_back(s);
  }
  QImage img(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    img.fill(Qt::white);
    QPainter p(&img);
    for (const TStroke& s : strokes) {
      p.setPen(s.Pen);
      p.drawPolyline(s.Points);
    }
    p.end();
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_RenderFloor)->Name("BM_RenderFloor/StylePens")->Unit(benchmark::kMillisecond);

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
  Repaints(state, *MakeMap(type));
}
BENCHMARK(BM_RenderStyle)->DenseRange(0, TypeCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace

int RunColdRender() {
  const auto data = MakeMap();
  QImage img(Width, Height, QImage::Format_RGB32);
  // Processor time, as the other benchmarks report it: the machine may be
  // busy with other work while the child runs.
  auto render = [&](int* made = nullptr) {
    const std::clock_t start = std::clock();
    TCanvas canvas(&img);
    TMapRenderer(*data, Width, Height).RenderTo(canvas);
    const double s = double(std::clock() - start) / CLOCKS_PER_SEC;
    if (made) *made = canvas.TurnedMade();
    return s;
  };
  const double cold = render();
  // Renders until one makes no new picture (bound: 64 renders).
  for (int i = 0, made = 1; made > 0 && i < 64; ++i) render(&made);
  const double warm = render();
  std::printf("%.9f %.9f\n", cold, warm);
  return 0;
}
