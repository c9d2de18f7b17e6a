#include <gtest/gtest.h>

#include <memory>

#include "TestUtil.h"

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
  copy->Lines[0]->Points.append(TPoint(99, 99));
  copy->Lines[0]->Points[0] = TPoint(-1, -1);
  EXPECT_EQ(source->Lines[0]->Points.size(), 2);
  EXPECT_EQ(source->Lines[0]->Points[0], TPoint(1, 2));
  source->Symbols[0]->Image.MutableImage().fill(Qt::blue);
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
  TMapText* a = list.Add(new TMapText);
  TMapText* b = list.Add(new TMapText);
  EXPECT_EQ(list.Remove(a), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Remove(a), -1);
  std::shared_ptr<TMapText> taken = list.ExtractLast();
  EXPECT_EQ(taken.get(), b);
  EXPECT_TRUE(list.Empty());
}

TEST(MapModel, SnapshotsShareUnchangedElementsAndStayIndependent) {
  std::unique_ptr<TMapData> live(SampleDocument());
  std::unique_ptr<TMapData> first(live->Snapshot(nullptr));
  live->Lines[1]->Points[0] = TPoint(-7, -7);
  live->Texts[0]->Text = QStringLiteral("変更");
  std::unique_ptr<TMapData> second(live->Snapshot(first.get()));
  // Unchanged elements are shared, changed ones copied.
  EXPECT_EQ(second->Lines[0], first->Lines[0]);
  EXPECT_NE(second->Lines[1], first->Lines[1]);
  EXPECT_EQ(second->Symbols[0], first->Symbols[0]);
  EXPECT_NE(second->Texts[0], first->Texts[0]);
  // Each snapshot keeps the document as it was.
  EXPECT_EQ(first->Lines[1]->Points[0], TPoint(5, 6));
  EXPECT_EQ(first->Texts[0]->Text, QStringLiteral("駅前"));
  EXPECT_EQ(second->Lines[1]->Points[0], TPoint(-7, -7));
  EXPECT_TRUE(second->SameAs(*live));
  EXPECT_FALSE(first->SameAs(*live));
  // Live edits after the snapshot never reach it.
  live->Lines[0]->Points.append(TPoint(1, 1));
  live->Symbols[0]->Location = TPoint(40, 40);
  EXPECT_EQ(second->Lines[0]->Points.size(), 2);
  EXPECT_EQ(second->Symbols[0]->Location, TPoint(0, 0));
}
