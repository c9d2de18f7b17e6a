// A mouse move during a straight-line gesture repaints the map window: on a
// map of 10,000 lines against the same on an empty map.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "BenchMaps.h"
#include "editor/MapForm.h"
#include "model/MapSettings.h"

namespace {

void RepaintDuringGesture(benchmark::State& state, bool large) {
  DrawingSettings.LineType = QStringLiteral("道路");
  DrawingSettings.DrawMode = QStringLiteral("直線");
  TFormMap form;
  // The map covers 816 x 489; the press lands on empty space beyond it.
  form.resize(BenchMaps::Width + 150, BenchMaps::Height + 100);
  if (large) form.LoadMapData(*BenchMaps::MakeMap());
  form.SurfaceMouseDown(Qt::LeftButton, Qt::NoModifier, Qt::LeftButton, BenchMaps::Width + 120,
                        BenchMaps::Height + 80);
  if (!form.IsDrawing()) state.SkipWithError("the press did not start a drawing");
  QImage target(form.Surface()->size(), QImage::Format_RGB32);
  // The first move of a gesture builds the layers (a full paint); the moves
  // after it are what this measures.
  form.SurfaceMouseMove(Qt::NoModifier, Qt::LeftButton, 90, 40);
  {
    QPainter painter(&target);
    form.PaintSurface(painter);
  }
  if (!form.HasLayerCache()) state.SkipWithError("no layers were kept");
  int i = 0;
  for (auto _ : state) {
    ++i;
    form.SurfaceMouseMove(Qt::NoModifier, Qt::LeftButton, 100 + i % 500, 50 + i % 300);
    QPainter painter(&target);
    form.PaintSurface(painter);
  }
  DrawingSettings = TDrawingSettings();
}

void BM_GestureRepaint_Map10000(benchmark::State& state) { RepaintDuringGesture(state, true); }
void BM_GestureRepaint_Empty(benchmark::State& state) { RepaintDuringGesture(state, false); }
BENCHMARK(BM_GestureRepaint_Map10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GestureRepaint_Empty)->Unit(benchmark::kMicrosecond);

}  // namespace
