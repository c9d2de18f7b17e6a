// The editor on a map at the element bound: 300,000 tiny roads. One
// iteration draws a line and paints, then undoes it and paints; the slowest
// of the two is what a user waits for after a gesture or a key.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>

#include "MapFormAccess.h"
#include "model/MapSettings.h"
#include "model/MapVocabulary.h"

namespace {

std::unique_ptr<TMapData> TinyRoads(int count) {
  auto d = std::make_unique<TMapData>();
  d->Lines.Reserve(count);
  for (int i = 0; i < count; ++i) {
    auto line = std::make_unique<TMapLine>();
    line->LineType = LineTypes::Road;
    line->LineWidth = 1;
    const int x = i % 780, y = (i / 780) % 440;
    line->Points = {TPoint(x, y), TPoint(x + 2, y + 1)};
    d->Lines.Add(std::move(line));
  }
  return d;
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_HugeMapGesture(benchmark::State& state) {
  DrawingSettings.LineType = LineTypes::Plain;
  DrawingSettings.DrawMode = DrawModes::Straight;
  TFormMap form;
  form.resize(800, 450);
  form.show();
  QApplication::processEvents();
  form.LoadMapData(TinyRoads(int(MaxMapElements)));
  QImage target(form.Surface()->size(), QImage::Format_RGB32);
  auto paint = [&] {
    QPainter painter(&target);
    form.PaintSurface(painter);
  };
  paint();
  double slowestDraw = 0, slowestUndo = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // Pressed on a road: the first press selects; drawing starts beside the map.
    form.SurfaceMouseDown(Qt::LeftButton, Qt::NoModifier, Qt::LeftButton, 790, 445);
    form.SurfaceMouseMove(Qt::NoModifier, Qt::LeftButton, 795, 448);
    form.SurfaceMouseUp(Qt::LeftButton, Qt::NoModifier, Qt::NoButton, 799, 449);
    paint();
    slowestDraw = std::max(slowestDraw, Seconds(start));
    start = std::chrono::steady_clock::now();
    form.FormKeyDown(Qt::Key_Z, Qt::ControlModifier);
    paint();
    slowestUndo = std::max(slowestUndo, Seconds(start));
  }
  state.counters["draw_s"] = slowestDraw;
  state.counters["undo_s"] = slowestUndo;
  state.counters["lines"] = form.Data().Lines.Count();
  DrawingSettings = TDrawingSettings();
}

}  // namespace

BENCHMARK(BM_HugeMapGesture)->Unit(benchmark::kMillisecond)->Iterations(3);
