// The map window's view: a repaint at 25 %, 100 % and 400 % on the same
// window, panning step by step at 200 %, and a repaint with nothing changed
// against pasting the picture it shows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "BenchMaps.h"
#include "MapFormAccess.h"

namespace {

// A window whose surface has the benchmarks' map size, showing the map.
bool ShowMap(TFormMap& form) {
  form.resize(BenchMaps::Width, BenchMaps::Height);
  form.show();
  QApplication::processEvents();
  form.LoadMapData(BenchMaps::MakeMap());
  return form.Surface()->width() == BenchMaps::Width && form.Surface()->height() == BenchMaps::Height;
}

int LevelOf(int percent) {
  for (int i = 0; i < TMapView::LevelCount; ++i)
    if (TMapView::Levels[i].Percent() == percent) return i;
  return -1;
}

// A whole repaint at a zoom about the map's centre: nothing kept from the
// paint before.
void ZoomRepaint(benchmark::State& state, int percent) {
  TFormMap form;
  if (!ShowMap(form)) state.SkipWithError("the surface did not get the size asked for");
  form.ZoomTo(LevelOf(percent), BenchMaps::Width / 2, BenchMaps::Height / 2);
  if (form.ZoomPercent() != percent) state.SkipWithError("the zoom was not taken");
  QImage target(form.Surface()->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    TFormMapTest::DropPicture(form);
    QPainter painter(&target);
    form.PaintSurface(painter);
  }
  state.counters["pixels"] = double(target.width()) * target.height();
}

// Panning at 200 %: eight surface pixels a step, as a dragged pointer moves,
// back and forth `steps` steps each way. Ten steps stay within the part of
// the map the window keeps drawn around the view; forty go beyond it, so
// what comes into view is drawn too.
void Pan(benchmark::State& state, int steps) {
  TFormMap form;
  if (!ShowMap(form)) state.SkipWithError("the surface did not get the size asked for");
  form.ZoomTo(LevelOf(200), BenchMaps::Width / 2, BenchMaps::Height / 2);
  QImage target(form.Surface()->size(), QImage::Format_RGB32);
  {
    QPainter painter(&target);
    form.PaintSurface(painter);
  }
  int i = 0;
  for (auto _ : state) {
    const int dir = (i++ / steps) % 2 == 0 ? 1 : -1;
    form.ScrollBy(8 * dir, 3 * dir);
    QPainter painter(&target);
    form.PaintSurface(painter);
  }
}

void RepaintUnchanged(benchmark::State& state) {
  TFormMap form;
  if (!ShowMap(form)) state.SkipWithError("the surface did not get the size asked for");
  QImage target(form.Surface()->size(), QImage::Format_RGB32);
  {
    QPainter painter(&target);
    form.PaintSurface(painter);
  }
  for (auto _ : state) {
    QPainter painter(&target);
    form.PaintSurface(painter);
  }
}

// The floor: pasting a picture of the surface's size onto it.
void RepaintPaste(benchmark::State& state) {
  QImage picture(BenchMaps::Width, BenchMaps::Height, QImage::Format_RGB32);
  picture.fill(Qt::yellow);
  QImage target(picture.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&target);
    painter.drawImage(0, 0, picture);
  }
}

struct TViewRegistration {
  TViewRegistration() {
    for (int percent : {25, 100, 400})
      benchmark::RegisterBenchmark(("BM_ZoomRepaint/" + std::to_string(percent) + "/Map10000").c_str(),
                                   [percent](benchmark::State& s) { ZoomRepaint(s, percent); })
          ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Pan/Map10000", [](benchmark::State& s) { Pan(s, 10); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Pan/Sweep/Map10000", [](benchmark::State& s) { Pan(s, 40); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Repaint/Unchanged/Map10000", RepaintUnchanged)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Repaint/Paste", RepaintPaste)->Unit(benchmark::kMicrosecond);
  }
} viewRegistration;

}  // namespace
