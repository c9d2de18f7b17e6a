// Cost of an undo snapshot on a large document, against copying its points once.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchMaps.h"
#include "MapFormAccess.h"
#include "editor/HitTest.h"
#include "HeapInUse.h"
#include "model/MapModel.h"
#include "model/MapSettings.h"

namespace {
constexpr int kLines = 1000;
constexpr int kPointsPerLine = 100;  // 100,000 points in all

TMapData* LargeDocument() {
  auto* d = new TMapData;
  for (int i = 0; i < kLines; ++i) {
    auto* l = new TMapLine;
    l->LineType = LineTypes::Road;
    l->DrawMode = DrawModes::Freehand;
    for (int j = 0; j < kPointsPerLine; ++j) l->Points.append(TPoint(j * 3, i));
    d->Lines.Add(l);
  }
  return d;
}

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
    TFormMapTest::Data(form).Lines.EditAt(i++ % kLines, [](TMapLine& l) { l.Points[0].X += 1; });
    state.ResumeTiming();
    TFormMapTest::SaveUndo(form);
  }
}
BENCHMARK(BM_SaveUndoAfterEdit)->Unit(benchmark::kMicrosecond);

// Memory that 100 undo snapshots hold, each taken by a different edit made
// through the map window's own handlers, as a percentage of the document:
// added_pct all of it, beyond_edited_pct what is left after the edited
// elements themselves (edited_bytes: each element as the edit found it, its
// points included).
namespace {
enum class TUndoEdit { DeleteFirst, MoveOne, AddOne };

constexpr int kRowGap = 20;  // lines lie this far apart, so a press finds one line only
constexpr int kBenchMap = 0;  // in place of a number of rows: the benchmark map (BenchMaps.h)

// Straight horizontal lines of 100 points, one row each.
TMapData* RowDocument(int lines) {
  auto* d = new TMapData;
  for (int i = 0; i < lines; ++i) {
    auto* l = new TMapLine;
    l->LineType = LineTypes::Road;
    l->DrawMode = DrawModes::Freehand;
    for (int j = 0; j < kPointsPerLine; ++j) l->Points.append(TPoint(j * 3, i * kRowGap));
    d->Lines.Add(l);
  }
  return d;
}

// Scrolls the window so that map point p lies inside it, and gives p on its
// surface: a gesture past the window's edge would scroll the view under it.
QPoint OnSurface(TFormMap& f, TPoint p) {
  f.ScrollTo(QPoint(0, std::max(0, p.Y - 100)));
  return f.ToSurface(p);
}

void Click(TFormMap& f, TPoint at) {
  const QPoint s = OnSurface(f, at);
  f.SurfaceMouseDown(Qt::LeftButton, Qt::NoModifier, Qt::LeftButton, s.x(), s.y());
  f.SurfaceMouseUp(Qt::LeftButton, Qt::NoModifier, Qt::NoButton, s.x(), s.y());
}

void Drag(TFormMap& f, TPoint from, TPoint to) {
  const QPoint a = OnSurface(f, from), b = f.ToSurface(to);
  f.SurfaceMouseDown(Qt::LeftButton, Qt::NoModifier, Qt::LeftButton, a.x(), a.y());
  f.SurfaceMouseMove(Qt::NoModifier, Qt::LeftButton, b.x(), b.y());
  f.SurfaceMouseUp(Qt::LeftButton, Qt::NoModifier, Qt::NoButton, b.x(), b.y());
}

// A point where a press selects line i and nothing else, or false.
bool PressPointOf(const TMapData& d, int i, TPoint& at) {
  for (const TPoint& p : d.Lines[i]->Points)
    if (!FindTextAt(d, p) && !FindSymbolAt(d, p) && FindLineAt(d, p) == d.Lines[i]) {
      at = p;
      return true;
    }
  return false;
}

// The first point of a line, in the document's order, where a press selects a
// line (the one on top there) and no text or symbol; that line, or nullptr.
const TMapLine* FirstLineToPress(const TMapData& d, TPoint& at) {
  for (const TMapLine* l : d.Lines)
    for (const TPoint& p : l->Points)
      if (!FindTextAt(d, p) && !FindSymbolAt(d, p))
        if (const TMapLine* found = FindLineAt(d, p)) {
          at = p;
          return found;
        }
  return nullptr;
}

// The bytes a line takes of its own: its header and fields, and its points
// with their array's header and the allocator's.
double ElementBytes(const TMapLine& l) {
  return double(sizeof(TVersionHead) + sizeof(TMapLine) + 32 + size_t(l.Points.size()) * sizeof(TPoint));
}

void UndoMemory(benchmark::State& state, TUndoEdit edit, int lines) {
  const QString oldMode = DrawingSettings.DrawMode;
  DrawingSettings.DrawMode = DrawModes::Straight;
  for (auto _ : state) {
    TFormMap form;  // its symbol sheet is not part of the document
    const size_t empty = HeapInUse();
    {
      std::unique_ptr<TMapData> own(lines == kBenchMap ? BenchMaps::MakeMap().release() : RowDocument(lines));
      form.LoadMapData(*own);  // the window's copy is the only owner of the points
    }
    const size_t before = HeapInUse();
    double edited = 0;
    for (int i = 0; i < 100; ++i) {
      const TMapData& d = form.Data();
      switch (edit) {
        case TUndoEdit::DeleteFirst: {
          TPoint at(150, d.Lines[0]->Points[0].Y);
          const TMapLine* target = lines == kBenchMap ? FirstLineToPress(d, at) : d.Lines[0];
          if (!target) {
            state.SkipWithError("no line to press on");
            break;
          }
          const int count = d.Lines.Count();
          edited += ElementBytes(*target);
          Click(form, at);
          form.FormKeyDown(Qt::Key_Delete, Qt::NoModifier);
          if (form.Data().Lines.Count() != count - 1) state.SkipWithError("the press deleted no line");
          break;
        }
        case TUndoEdit::MoveOne: {
          int k = (i * 37) % d.Lines.Count();
          TPoint at(150, d.Lines[k]->Points[0].Y), to(152, at.Y + 1);
          if (lines == kBenchMap) {
            while (!PressPointOf(d, k, at)) k = (k + 1) % d.Lines.Count();
            to = TPoint(at.X + 1, at.Y);
          }
          const TMapLine* moved = d.Lines[k];
          const TPoint first = moved->Points[0];
          edited += ElementBytes(*moved);
          Drag(form, at, to);
          if (moved->Points[0] == first) state.SkipWithError("the drag moved no line");
          break;
        }
        case TUndoEdit::AddOne:
          Drag(form, TPoint(0, -1000 - 30 * i), TPoint(200, -1000 - 30 * i));
          break;
      }
    }
    if (form.UndoCount() != 100) state.SkipWithError("an edit took no snapshot");
    const size_t after = HeapInUse();
    TFormMapTest::ClearHistory(form);
    const size_t cleared = HeapInUse();
    const double document = double(before - empty);
    const double added = double(after) - double(cleared);
    state.counters["document_bytes"] = document;
    state.counters["added_bytes"] = added;
    state.counters["added_pct"] = 100.0 * added / document;
    state.counters["edited_bytes"] = edited;
    state.counters["beyond_edited_pct"] = 100.0 * (added - edited) / document;
  }
  DrawingSettings.DrawMode = oldMode;
}

struct TUndoMemoryRegistration {
  TUndoMemoryRegistration() {
    const std::pair<const char*, TUndoEdit> edits[] = {{"DeleteFirst", TUndoEdit::DeleteFirst},
                                                       {"MoveOne", TUndoEdit::MoveOne},
                                                       {"AddOne", TUndoEdit::AddOne}};
    for (const auto& [name, edit] : edits)
      for (int lines : {1000, 10000, kBenchMap}) {
        const std::string size = lines == kBenchMap ? std::string("Map10000") : std::to_string(lines);
        const std::string full = std::string("BM_UndoMemory/") + name + "/" + size;
        benchmark::RegisterBenchmark(
            full.c_str(), [edit = edit, lines](benchmark::State& s) { UndoMemory(s, edit, lines); })
            ->Unit(benchmark::kMillisecond);
      }
  }
} undoMemoryRegistration;
}  // namespace
