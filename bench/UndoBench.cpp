// Cost of an undo snapshot on a large document, against copying its points once.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <memory>
#include <vector>

#include "MapFormAccess.h"
#include "model/MapModel.h"

namespace {
constexpr int kLines = 1000;
constexpr int kPointsPerLine = 100;  // 100,000 points in all

TMapData* LargeDocument() {
  auto* d = new TMapData;
  for (int i = 0; i < kLines; ++i) {
    auto* l = new TMapLine;
    l->LineType = QStringLiteral("道路");
    l->DrawMode = QStringLiteral("自由曲線");
    for (int j = 0; j < kPointsPerLine; ++j) l->Points.append(TPoint(j * 3, i));
    d->Lines.Add(l);
  }
  return d;
}

size_t HeapInUse() { return mallinfo2().uordblks; }
}  // namespace

static void BM_SaveUndo(benchmark::State& state) {
  TFormMap form;
  std::unique_ptr<TMapData> doc(LargeDocument());
  form.LoadMapData(*doc);
  for (auto _ : state) {
    TFormMapTest::SaveUndo(form);
  }
  // Memory that 100 snapshots of the unchanged document add, against the
  // memory of the document itself in the window.
  TFormMap fresh;
  const size_t empty = HeapInUse();
  {
    std::unique_ptr<TMapData> own(LargeDocument());
    fresh.LoadMapData(*own);  // the window's copy is the only owner of the points
  }
  const size_t before = HeapInUse();
  state.counters["document_bytes"] = double(before - empty);
  for (int i = 0; i < 100; ++i) TFormMapTest::SaveUndo(fresh);
  const size_t after = HeapInUse();
  state.counters["snapshots100_added_bytes"] = double(after - before);
}
BENCHMARK(BM_SaveUndo)->Unit(benchmark::kMicrosecond);

static void BM_CopyPointsOnce(benchmark::State& state) {
  std::vector<TPoint> src(size_t(kLines) * kPointsPerLine, TPoint(1, 2));
  std::vector<TPoint> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(TPoint));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyPointsOnce)->Unit(benchmark::kMicrosecond);

// A snapshot after one line of the large document changed.
static void BM_SaveUndoAfterEdit(benchmark::State& state) {
  TFormMap form;
  std::unique_ptr<TMapData> doc(LargeDocument());
  form.LoadMapData(*doc);
  TFormMapTest::SaveUndo(form);
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TFormMapTest::Data(form).Lines[i++ % kLines]->Points[0].X += 1;
    state.ResumeTiming();
    TFormMapTest::SaveUndo(form);
  }
}
BENCHMARK(BM_SaveUndoAfterEdit)->Unit(benchmark::kMicrosecond);
