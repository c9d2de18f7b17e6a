// A repaint of the map window over a 4000 x 3000 picture traced over,
// against the same repaint without it. Every repaint draws the whole map
// again (the selection changes between them, as after an edit); with the
// picture lying still its ground is kept, while it is being moved the
// ground is made again for every repaint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "BenchMaps.h"
#include "MapFormAccess.h"

namespace {

enum class TTrace { None, Still, Moving };

// A picture with something in every pixel, as a scan has.
QImage ScanLike(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x ^ y) * 3) & 0xFF);
  }
  return image;
}

void Repaint(benchmark::State& state, TTrace trace) {
  TFormMap form;
  form.resize(BenchMaps::Width, BenchMaps::Height);
  form.show();
  QApplication::processEvents();
  const QSize size = form.Surface()->size();
  if (size != QSize(BenchMaps::Width, BenchMaps::Height))
    state.SkipWithError("the surface did not get the size asked for");
  form.LoadMapData(*BenchMaps::MakeMap());
  const double fit = double(BenchMaps::Width) / 4000;
  if (trace != TTrace::None) {
    TTraceSettings s;
    s.Picture = QStringLiteral("scan.png");
    s.Scale = fit;
    s.Opacity = 50;
    form.Trace().Set(ScanLike(4000, 3000), s);
  }
  QImage target(size, QImage::Format_RGB32);
  {
    QPainter painter(&target);
    form.PaintSurface(painter);  // the picture's reduced copies are made once
  }
  const TMapLine* line = TFormMapTest::Data(form).Lines[0];
  int i = 0;
  for (auto _ : state) {
    ++i;
    if (i % 2)
      TFormMapTest::Select(form, line);
    else
      TFormMapTest::ClearSelection(form);
    if (trace == TTrace::Moving) form.Trace().SetPlacement(i % 8, i % 5, fit);
    QPainter painter(&target);
    form.PaintSurface(painter);
  }
  state.counters["pixels"] = double(target.width()) * target.height();
}

struct TRegistration {
  TRegistration() {
    benchmark::RegisterBenchmark("BM_Repaint/NoTrace/Map10000", [](benchmark::State& s) {
      Repaint(s, TTrace::None);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Repaint/Trace4000x3000/Map10000", [](benchmark::State& s) {
      Repaint(s, TTrace::Still);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Repaint/Trace4000x3000Moving/Map10000", [](benchmark::State& s) {
      Repaint(s, TTrace::Moving);
    })->Unit(benchmark::kMillisecond);
  }
} registration;

}  // namespace
