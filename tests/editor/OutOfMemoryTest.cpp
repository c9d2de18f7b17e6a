// Undo and redo that run out of memory at any allocation leave the document,
// both histories and the window as they were; the next try succeeds.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "FailingAlloc.h"
#include "MapFormAccess.h"
#include "MapFormWithSheet.h"
#include "TestUtil.h"
#include "platform/AppPaths.h"

using A = TFormMapTest;

namespace {

// What the window shows and keeps: the document as map text, the pictures of
// its symbols, the histories' lengths and the selection.
struct TState {
  QByteArray Json;
  QList<qint64> Pictures;
  int Undo = 0, Redo = 0;
  const void* Selected = nullptr;
  bool Modified = false;
  bool operator==(const TState& o) const {
    return Json == o.Json && Pictures == o.Pictures && Undo == o.Undo && Redo == o.Redo &&
           Selected == o.Selected && Modified == o.Modified;
  }
};

TState StateOf(const TFormMap& f) {
  TState s;
  s.Json = f.Data().ToJsonUtf8();
  for (const TMapSymbol* sym : f.Data().Symbols) s.Pictures << sym->Image.Image().cacheKey();
  s.Undo = f.UndoCount();
  s.Redo = f.RedoCount();
  s.Selected = f.SelectedLine();
  s.Modified = f.IsModified();
  return s;
}

class MapFormOutOfMemory : public MapFormWithSheet {
 protected:
  // Runs step with the n-th allocation failing, for n = 1, 2, ... until it
  // goes through; every failed try must leave the window as it was. Returns
  // the number of failed tries.
  int FailEveryAllocation(const std::function<void()>& step) {
    const TState before = StateOf(*FForm);
    for (long n = 1; n < 100000; ++n) {
      if (!FailingAlloc::FailFrom(n, step)) return int(n - 1);
      const TState now = StateOf(*FForm);
      EXPECT_TRUE(now == before) << "allocation " << n;
      if (!(now == before)) return int(n);
    }
    ADD_FAILURE() << "never went through";
    return 0;
  }
};

}  // namespace

TEST_F(MapFormOutOfMemory, UndoAndRedoFailingAnywhereChangeNothing) {
  TFormMap& f = *FForm;
  TMapData& d = A::Data(f);
  d.Lines.Add(MakeLine(LineTypes::Road, {{10, 10}, {90, 40}}));
  AddSymbol(d, {20, 30})->SymbolNumber = 3;
  AddText(d, {5, 5});
  A::SaveUndo(f);
  d.Lines.Add(MakeLine(LineTypes::River, {{1, 2}, {50, 60}, {70, 20}}));
  AddSymbol(d, {60, 30})->SymbolNumber = 7;
  d.Texts.EditAt(0, [](TMapText& t) { t.Text = QStringLiteral("駅前"); });
  A::Select(f, d.Lines[0]);
  const QByteArray edited = d.ToJsonUtf8();

  EXPECT_GT(FailEveryAllocation([&] { f.Undo(); }), 0);
  EXPECT_EQ(f.UndoCount(), 0);
  EXPECT_EQ(f.RedoCount(), 1);
  EXPECT_EQ(f.Data().Lines.Count(), 1);
  EXPECT_EQ(f.Data().Texts[0]->Text, QStringLiteral("文"));
  EXPECT_FALSE(f.Data().Symbols[0]->Image.Empty());  // cut from the sheet again

  EXPECT_GT(FailEveryAllocation([&] { f.Redo(); }), 0);
  EXPECT_EQ(f.Data().ToJsonUtf8(), edited);
  EXPECT_EQ(f.UndoCount(), 1);
  EXPECT_EQ(f.RedoCount(), 0);
  for (const TMapSymbol* s : f.Data().Symbols) EXPECT_FALSE(s->Image.Empty());

  // The snapshots still hold what they held: undo and redo once more.
  f.Undo();
  EXPECT_EQ(f.Data().Texts[0]->Text, QStringLiteral("文"));
  f.Redo();
  EXPECT_EQ(f.Data().ToJsonUtf8(), edited);
}

TEST_F(MapFormOutOfMemory, LoadingAMapFailingAnywhereChangesNothing) {
  TFormMap& f = *FForm;
  A::SaveUndo(f);
  A::Data(f).Lines.Add(MakeLine(LineTypes::Plain, {{3, 4}, {40, 8}}));
  TMapData other;
  other.Lines.Add(MakeLine(LineTypes::Station, {{10, 10}, {90, 40}}));
  AddSymbol(other, {20, 30})->SymbolNumber = 2;
  AddText(other, {7, 7}, QStringLiteral("北"));
  EXPECT_GT(FailEveryAllocation([&] { f.LoadMapData(other); }), 0);
  EXPECT_EQ(f.Data().ToJsonUtf8(), other.ToJsonUtf8());
  EXPECT_FALSE(f.Data().Symbols[0]->Image.Empty());
  // What the document held before is still there to undo to.
  f.Undo();
  EXPECT_EQ(f.Data().Lines.Count(), 0);
}
