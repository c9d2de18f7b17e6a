#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "TestUtil.h"
#include "HeapInUse.h"
#include "model/UndoHistory.h"

namespace {
TMapData* SampleDocument() {
  auto* d = new TMapData;
  d->Lines.Add(MakeLine(QStringLiteral("道路"), {{1, 2}, {3, 4}}));
  d->Lines.Add(MakeLine(QStringLiteral("川"), {{5, 6}, {7, 8}, {9, 10}}));
  auto* s = new TMapSymbol;
  s->SymbolNumber = 7;
  s->Image.SetSize(4, 3);
  s->Image.MutableImage().fill(Qt::red);
  s->Image.SetTransparent(true);
  d->Symbols.Add(s);
  auto* t = new TMapText;
  t->Text = QStringLiteral("駅前");
  t->Location = TPoint(11, 12);
  t->Angle = 30.0f;
  d->Texts.Add(t);
  return d;
}
}  // namespace

TEST(MapModel, NewElementsHaveTheirDefaults) {
  TMapLine l;
  EXPECT_EQ(l.DrawMode, QStringLiteral("自由曲線"));
  EXPECT_EQ(l.LineType, QStringLiteral("実線"));
  EXPECT_EQ(l.FontName, QStringLiteral("MS UI Gothic"));
  EXPECT_FLOAT_EQ(l.LineWidth, 10.0f);
  EXPECT_FLOAT_EQ(l.FontSize, 16.0f);
  EXPECT_EQ(l.FillColor, 0xFFFFFFu);
  EXPECT_EQ(l.LineColor, 0u);
  EXPECT_FALSE(l.IsFilled);
  EXPECT_TRUE(l.Points.isEmpty());
  TMapSymbol s;
  EXPECT_EQ(s.Width, 32);
  EXPECT_EQ(s.Height, 32);
  EXPECT_FALSE(s.IsTransparent);
  EXPECT_TRUE(s.Image.Empty());
  TDrawingSettings d;
  EXPECT_FLOAT_EQ(d.LineWidth, 10.0f);
  EXPECT_EQ(d.DrawMode, QStringLiteral("直線"));
  EXPECT_TRUE(d.IsTransparent);
}

TEST(MapModel, CloneOfEmptyDocumentIsEmpty) {
  TMapData d;
  std::unique_ptr<TMapData> c(d.Clone());
  EXPECT_EQ(c->Lines.Count() + c->Symbols.Count() + c->Texts.Count(), 0);
}

TEST(MapModel, CloneKeepsOrderAndIsIndependent) {
  std::unique_ptr<TMapData> source(SampleDocument());
  std::unique_ptr<TMapData> copy(source->Clone());

  ASSERT_EQ(copy->Lines.Count(), 2);
  EXPECT_EQ(copy->Lines[0]->LineType, QStringLiteral("道路"));
  EXPECT_EQ(copy->Lines[1]->LineType, QStringLiteral("川"));
  EXPECT_EQ(copy->Lines[1]->Points, source->Lines[1]->Points);
  EXPECT_EQ(copy->Texts[0]->Text, QStringLiteral("駅前"));
  EXPECT_FLOAT_EQ(copy->Texts[0]->Angle, 30.0f);
  EXPECT_EQ(copy->Symbols[0]->SymbolNumber, 7);
  EXPECT_TRUE(copy->Symbols[0]->Image.Transparent());

  // Changing the copy leaves the source alone, and the other way round.
  copy->Lines.EditAt(0, [](TMapLine& l) {
    l.Points.append(TPoint(99, 99));
    l.Points[0] = TPoint(-1, -1);
  });
  EXPECT_EQ(source->Lines[0]->Points.size(), 2);
  EXPECT_EQ(source->Lines[0]->Points[0], TPoint(1, 2));
  source->Symbols.EditAt(0, [](TMapSymbol& s) { s.Image.MutableImage().fill(Qt::blue); });
  EXPECT_EQ(copy->Symbols[0]->Image.Image().pixel(0, 0), QColor(Qt::red).rgb());

  // Freeing the source leaves the copy intact.
  source.reset();
  EXPECT_EQ(copy->Lines[1]->Points.size(), 3);
  EXPECT_EQ(copy->Symbols[0]->Image.Width(), 4);
  EXPECT_EQ(copy->Symbols[0]->Image.Image().pixel(3, 2), QColor(Qt::red).rgb());
}

TEST(MapModel, CloneSharesStorageUntilWritten) {
  std::unique_ptr<TMapData> source(SampleDocument());
  std::unique_ptr<TMapData> copy(source->Clone());
  // A snapshot does not copy points or pixels eagerly.
  EXPECT_EQ(copy->Lines[1]->Points.constData(), source->Lines[1]->Points.constData());
  EXPECT_EQ(copy->Symbols[0]->Image.Image().constBits(), source->Symbols[0]->Image.Image().constBits());
}

TEST(ObjectList, RemoveAndExtract) {
  TObjectList<TMapText> list;
  const TMapText* a = list.Add(new TMapText);
  const TMapText* b = list.Add(new TMapText);
  EXPECT_EQ(list.Remove(a), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Remove(a), -1);
  std::shared_ptr<TMapText> taken = list.ExtractLast();
  EXPECT_EQ(taken.get(), b);
  EXPECT_TRUE(list.Empty());
}

// A list hands out no element writable: keeping one past a snapshot does
// not compile. The only way to change an element in place takes the change.
template <typename L, typename = void>
struct THandsOutByEdit : std::false_type {};
template <typename L>
struct THandsOutByEdit<L, std::void_t<decltype(std::declval<L&>().Edit(std::declval<const TMapLine*>()))>>
    : std::true_type {};
template <typename L, typename = void>
struct THandsOutByEditAt : std::false_type {};
template <typename L>
struct THandsOutByEditAt<L, std::void_t<decltype(std::declval<L&>().EditAt(0))>> : std::true_type {};
static_assert(!THandsOutByEdit<TObjectList<TMapLine>>::value && !THandsOutByEditAt<TObjectList<TMapLine>>::value,
              "no writable element comes out of a list");
static_assert(std::is_same_v<decltype(std::declval<TObjectList<TMapLine>&>()[0]), const TMapLine*> &&
                  std::is_same_v<decltype(std::declval<TObjectList<TMapLine>&>().Add(new TMapLine)), const TMapLine*> &&
                  std::is_same_v<decltype(*std::declval<TObjectList<TMapLine>&>().begin()), const TMapLine*>,
              "elements are read through const pointers");

// Each way of changing an element in place leaves a snapshot taken before
// it as it was, and changes the element itself (the same address).
TEST(ObjectList, ChangesInPlaceLeaveSnapshotsAlone) {
  struct TCase {
    const char* Name;
    void (*Change)(TObjectList<TMapText>& list, const TMapText* t);
  };
  const TCase cases[] = {
      {"Edit", [](TObjectList<TMapText>& l, const TMapText* t) { l.Edit(t, [](TMapText& e) { e.Text = "b"; }); }},
      {"EditAt", [](TObjectList<TMapText>& l, const TMapText*) { l.EditAt(1, [](TMapText& e) { e.Text = "b"; }); }},
      {"twice", [](TObjectList<TMapText>& l, const TMapText* t) {
         l.Edit(t, [](TMapText& e) { e.Text = "c"; });
         l.Edit(t, [](TMapText& e) { e.Text = "b"; });
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoHistory h;
    auto live = std::make_unique<TMapData>();
    live->Texts.Add(new TMapText);
    const TMapText* t = AddText(*live, TPoint(1, 2), QStringLiteral("a"));
    h.SaveUndo(*live);
    c.Change(live->Texts, t);
    EXPECT_EQ(live->Texts[1], t);
    EXPECT_EQ(t->Text, QStringLiteral("b"));
    std::unique_ptr<TMapData> before = h.Undo(*live);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->Texts[1]->Text, QStringLiteral("a"));
    // The history holds the changed element too: redo brings it back.
    live.reset();
    std::unique_ptr<TMapData> after = h.Redo(*before);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Texts[1]->Text, QStringLiteral("b"));
  }
}

TEST(ObjectList, EditOfAnElementNotInTheListChangesNothing) {
  TObjectList<TMapText> list, other;
  list.Add(new TMapText);
  const TMapText* stranger = other.Add(new TMapText);
  const uint64_t revision = list.Revision();
  bool called = false;
  EXPECT_FALSE(list.Edit(stranger, [&](TMapText&) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(list.Revision(), revision);
  EXPECT_TRUE(list.Edit(list[0], [&](TMapText&) { called = true; }));
  EXPECT_TRUE(called);
  EXPECT_NE(list.Revision(), revision);
}

// An element taken out of the list belongs to the caller, who may change it;
// a snapshot that held it keeps it as it was, also after the caller frees it
// and after the list is gone.
TEST(ObjectList, AnElementTakenOutMayChangeWhileASnapshotHoldsIt) {
  TUndoHistory h;
  auto live = std::make_unique<TMapData>();
  const TMapText* t = AddText(*live, TPoint(1, 2), QStringLiteral("a"));
  h.SaveUndo(*live);
  std::shared_ptr<TMapText> taken = live->Texts.ExtractLast();
  EXPECT_EQ(taken.get(), t);
  taken->Text = QStringLiteral("b");
  taken.reset();
  std::unique_ptr<TMapData> before = h.Undo(*live);
  ASSERT_TRUE(before);
  live.reset();
  ASSERT_EQ(before->Texts.Count(), 1);
  EXPECT_EQ(before->Texts[0]->Text, QStringLiteral("a"));
}

// Elements read or added whole, and those a list takes over, are the
// elements the list hands out.
TEST(ObjectList, AddsElementsWholeOrTakesThemOver) {
  TObjectList<TMapLine> list;
  TMapLine* made = MakeLine(LineTypes::Road, {{1, 2}, {3, 4}});
  EXPECT_EQ(list.Add(made), made);
  TMapLine built;
  built.Points = {TPoint(5, 6)};
  const TMapLine* moved = list.Add(std::move(built));
  const TMapLine copy = *moved;
  const TMapLine* copied = list.Add(copy);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[1], moved);
  EXPECT_EQ(list[2], copied);
  EXPECT_NE(moved, copied);
  EXPECT_TRUE(copied->SameAs(*moved));
  EXPECT_EQ(copied->Points.constData(), moved->Points.constData());  // shared until written
}

// --- undo history ---

namespace {
using TDoc = std::unique_ptr<TMapData>;

const TMapLine* AddLine(TMapData& d, int i) { return d.Lines.Add(MakeLine(LineTypes::Plain, {{i, 0}, {i, 10}})); }

// A document of n lines of 100 points each.
TDoc LinesDocument(int n) {
  TDoc d = std::make_unique<TMapData>();
  for (int i = 0; i < n; ++i) {
    TMapLine* l = AddEditable(d->Lines, new TMapLine);
    for (int j = 0; j < 100; ++j) l->Points.append(TPoint(j, i));
  }
  return d;
}

}  // namespace

TEST(UndoHistory, KeepsAtMostOneHundredSnapshots) {
  TUndoHistory h;
  TDoc live = std::make_unique<TMapData>();
  for (int i = 0; i < 101; ++i) {
    h.SaveUndo(*live);
    AddLine(*live, i);
  }
  EXPECT_EQ(h.UndoCount(), 100);
  for (int i = 0; i < 150; ++i)
    if (TDoc d = h.Undo(*live)) live = std::move(d);
  // The state before the first edit is gone: one line is left.
  EXPECT_EQ(live->Lines.Count(), 1);
  EXPECT_EQ(h.UndoCount(), 0);
  EXPECT_EQ(h.RedoCount(), 100);
}

TEST(UndoHistory, EditAfterUndoEmptiesRedoAndMovesSaveOnce) {
  TUndoHistory h;
  TDoc live = std::make_unique<TMapData>();
  EXPECT_EQ(h.Undo(*live), nullptr);
  EXPECT_EQ(h.Redo(*live), nullptr);
  h.SaveUndo(*live);
  AddLine(*live, 1);
  h.SaveUndo(*live);
  AddLine(*live, 2);
  live = h.Undo(*live);
  EXPECT_EQ(live->Lines.Count(), 1);
  EXPECT_EQ(h.RedoCount(), 1);
  h.SaveUndo(*live);
  AddLine(*live, 3);
  EXPECT_EQ(h.RedoCount(), 0);
  EXPECT_EQ(h.Redo(*live), nullptr);

  // A move gesture records one snapshot however many moves it has.
  const int before = h.UndoCount();
  h.SaveMoveUndo(*live);
  h.SaveMoveUndo(*live);
  EXPECT_TRUE(h.MoveUndoSaved());
  EXPECT_EQ(h.UndoCount(), before + 1);
  h.EndMove();
  h.SaveMoveUndo(*live);
  EXPECT_EQ(h.UndoCount(), before + 2);
}

TEST(UndoHistory, SnapshotsKeepTheDocumentAsItWasWhateverTheEdits) {
  TUndoHistory h;
  TDoc live(SampleDocument());
  std::vector<TDoc> states;  // the document before each edit
  auto edit = [&](auto change) {
    states.emplace_back(live->Clone());
    h.SaveUndo(*live);
    change(*live);
  };
  edit([](TMapData& d) { d.Lines.Delete(0); });
  edit([](TMapData& d) {
    d.Lines.EditAt(0, [](TMapLine& l) { l.Points[0] = TPoint(-7, -7); });
  });
  edit([](TMapData& d) { AddLine(d, 5); });
  edit([](TMapData& d) {
    d.Texts.EditAt(0, [](TMapText& t) { t.Text = QStringLiteral("変更"); });
  });
  edit([](TMapData& d) {
    d.Symbols.EditAt(0, [](TMapSymbol& s) { s.Location = TPoint(40, 40); });
  });
  edit([](TMapData&) {});  // a snapshot of an unchanged document
  edit([](TMapData& d) { d.Lines.Move(d.Lines.Count() - 1, 0); });
  edit([](TMapData& d) {
    d.Lines.Insert(1, std::unique_ptr<TMapLine>(MakeLine(LineTypes::River, {{3, 3}})));
  });
  TDoc final(live->Clone());

  for (int i = int(states.size()) - 1; i >= 0; --i) {
    live = h.Undo(*live);
    ASSERT_TRUE(live);
    EXPECT_TRUE(live->SameAs(*states[size_t(i)])) << "undo to state " << i;
    // Editing the restored document in place leaves the snapshots alone.
    if (live->Lines.Count() > 0) {
      live->Lines.EditAt(0, [](TMapLine& first) {
        first.Points.append(TPoint(1, 1));
        first.Points.removeLast();
      });
    }
  }
  for (size_t i = 1; i < states.size(); ++i) {
    live = h.Redo(*live);
    EXPECT_TRUE(live->SameAs(*states[i])) << "redo to state " << i;
  }
  live = h.Redo(*live);
  EXPECT_TRUE(live->SameAs(*final));
}

// The first snapshot of a document allocates nothing per element beside its
// place in a run: each element carries its first version with it.
TEST(UndoHistory, FirstSnapshotCopiesNoElement) {
  TDoc live = LinesDocument(1000);
  const size_t before = HeapInUse();
  if (before == 0) GTEST_SKIP() << "the allocator reports no heap in use";
  TUndoHistory h;
  h.SaveUndo(*live);
  const double added = double(HeapInUse()) - double(before);
  // A run entry is 8 bytes; runs and the snapshot add a few hundred more.
  EXPECT_LT(added, 1000 * 8 * 1.5 + 4096) << added << " bytes for 1,000 elements";
  // Deleting an element the snapshot holds copies nothing either.
  const size_t held = HeapInUse();
  live->Lines.Delete(0);
  EXPECT_LE(double(HeapInUse()), double(held)) << "deleting a held element copied it";
}

// Snapshots share the elements an edit did not change, whatever the edit
// does to the positions of the others.
TEST(UndoHistory, HundredEditsAddLittleBesideTheEditedElements) {
  struct EditCase {
    const char* name;
    void (*change)(TMapData& d, int i);
  };
  const EditCase cases[] = {
      {"DeleteFirst", [](TMapData& d, int) { d.Lines.Delete(0); }},
      {"InsertFirst",
       [](TMapData& d, int i) {
         d.Lines.Insert(0, std::unique_ptr<TMapLine>(MakeLine(LineTypes::Plain, {{i, 0}, {i, 10}})));
       }},
      {"MoveLastToFirst", [](TMapData& d, int) { d.Lines.Move(d.Lines.Count() - 1, 0); }},
      {"MoveOne",
       [](TMapData& d, int i) {
         d.Lines.EditAt((i * 37) % d.Lines.Count(), [](TMapLine& l) {
           for (TPoint& p : l.Points) p.X += 1;
         });
       }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t empty = HeapInUse();
    TDoc live = LinesDocument(1000);
    const size_t document = HeapInUse() - empty;
    if (document == 0) GTEST_SKIP() << "the allocator reports no heap in use";
    TUndoHistory h;
    // The first snapshot copies every element once (not its points).
    h.SaveUndo(*live);
    const size_t first = HeapInUse();
    for (int i = 0; i < 100; ++i) {
      c.change(*live, i);
      h.SaveUndo(*live);
    }
    const double added = double(HeapInUse()) - double(first);
    // Beside a fifth of the document, the edited elements themselves: each
    // edit keeps (or adds) about one line of the document.
    // A constant beside them for the lists' own spare capacity, which the
    // allocator may or may not hand back in place: sharing by position would
    // add many times the document.
    const double allowed = 0.2 * double(document) + 100 * double(document) / 1000 + 128 * 1024;
    EXPECT_LT(added, allowed) << added << " bytes against a document of " << document;
  }
}
