// Repaints of the map window while the mouse moves: during a straight-line
// gesture, and while a selected line is dragged, each on the benchmarks' map
// against the same on a map without the rest.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "BenchMaps.h"
#include "MapFormAccess.h"
#include "model/MapSettings.h"

namespace {

// Shows the window with a surface of w x h pixels; false when the surface
// did not get that size.
bool ShowAt(TFormMap& form, int w, int h) {
  form.resize(w, h);
  form.show();
  QApplication::processEvents();
  return form.Surface()->width() == w && form.Surface()->height() == h;
}

void RepaintDuringGesture(benchmark::State& state, bool large) {
  DrawingSettings.LineType = LineTypes::Road;
  DrawingSettings.DrawMode = DrawModes::Straight;
  TFormMap form;
  // The map covers 816 x 489; the press lands on empty space beyond it.
  const int w = BenchMaps::Width + 150, h = BenchMaps::Height + 100;
  if (!ShowAt(form, w, h)) state.SkipWithError("the surface did not get the size asked for");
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
  state.counters["pixels"] = double(target.width()) * target.height();
  form.SurfaceMouseUp(Qt::LeftButton, Qt::NoModifier, Qt::NoButton, 100, 50);
  DrawingSettings = TDrawingSettings();
}

void BM_GestureRepaint_Map10000(benchmark::State& state) { RepaintDuringGesture(state, true); }
void BM_GestureRepaint_Empty(benchmark::State& state) { RepaintDuringGesture(state, false); }
BENCHMARK(BM_GestureRepaint_Map10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GestureRepaint_Empty)->Unit(benchmark::kMicrosecond);

// The line dragged: a road in the middle of the benchmarks' map.
constexpr int kDraggedLine = 5005;

// One mouse move of a line drag and the repaint it asks for.
void RepaintDuringDrag(benchmark::State& state, bool large) {
  std::unique_ptr<TMapData> map = BenchMaps::MakeMap();
  if (!large) {
    auto only = std::make_unique<TMapData>();
    only->Lines.Add(map->Lines[kDraggedLine]->Clone());
    map = std::move(only);
  }
  TFormMap form;
  if (!ShowAt(form, BenchMaps::Width, BenchMaps::Height))
    state.SkipWithError("the surface did not get the size asked for");
  form.LoadMapData(*map);
  const TMapLine* line = TFormMapTest::Data(form).Lines[large ? kDraggedLine : 0];
  if (line->LineType != LineTypes::Road) state.SkipWithError("the dragged line is not a road");
  // Selected as a press on it selects it (on the full map a later line
  // would take the press).
  const TPoint grab = line->Points[0];
  TFormMapTest::Select(form, line);
  TFormMapTest::Last(form) = grab;
  QImage target(form.Surface()->size(), QImage::Format_RGB32);
  // The first move starts the drag; the moves after it are measured.
  form.SurfaceMouseMove(Qt::NoModifier, Qt::LeftButton, grab.X + 1, grab.Y);
  {
    QPainter painter(&target);
    form.PaintSurface(painter);
  }
  int i = 0;
  for (auto _ : state) {
    ++i;
    // Back and forth by a few pixels, as a hand moves.
    form.SurfaceMouseMove(Qt::NoModifier, Qt::LeftButton, grab.X + 1 + (i % 8), grab.Y + (i % 5));
    QPainter painter(&target);
    form.PaintSurface(painter);
  }
  form.SurfaceMouseUp(Qt::LeftButton, Qt::NoModifier, Qt::NoButton, grab.X, grab.Y);
}

// The first move of a drag and the repaint it asks for, on the benchmarks'
// map shown whole just before (as after any edit), with the dragged road
// selected. Each iteration drags it by one pixel, to and fro.
void RepaintFirstMove(benchmark::State& state) {
  TFormMap form;
  if (!ShowAt(form, BenchMaps::Width, BenchMaps::Height))
    state.SkipWithError("the surface did not get the size asked for");
  form.LoadMapData(*BenchMaps::MakeMap());
  const TMapLine* line = TFormMapTest::Data(form).Lines[kDraggedLine];
  if (line->LineType != LineTypes::Road) state.SkipWithError("the dragged line is not a road");
  TFormMapTest::Select(form, line);
  QImage target(form.Surface()->size(), QImage::Format_RGB32);
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      QPainter painter(&target);
      form.PaintSurface(painter);
    }
    const TPoint grab = line->Points[0];
    TFormMapTest::Last(form) = grab;
    const int dx = i++ % 2 == 0 ? 1 : -1;
    state.ResumeTiming();
    form.SurfaceMouseMove(Qt::NoModifier, Qt::LeftButton, grab.X + dx, grab.Y);
    {
      QPainter painter(&target);
      form.PaintSurface(painter);
    }
    state.PauseTiming();
    if (!form.HasDragCache()) state.SkipWithError("the move did not start a drag");
    form.SurfaceMouseUp(Qt::LeftButton, Qt::NoModifier, Qt::NoButton, grab.X + dx, grab.Y);
    state.ResumeTiming();
  }
}

struct TDragRegistration {
  TDragRegistration() {
    benchmark::RegisterBenchmark("BM_DragRepaint/Map10000", [](benchmark::State& s) {
      RepaintDuringDrag(s, true);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_DragRepaint/OneLine", [](benchmark::State& s) {
      RepaintDuringDrag(s, false);
    })->Unit(benchmark::kMicrosecond);
    // Each iteration also paints the whole map untimed.
    benchmark::RegisterBenchmark("BM_DragRepaint/FirstMove/Map10000", RepaintFirstMove)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
  }
} dragRegistration;

}  // namespace
