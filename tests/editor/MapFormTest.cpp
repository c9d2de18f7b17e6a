/*
 * Checks that the map window keeps its documents, undo snapshots, selection and symbol pictures
 * apart from one another and from the caller's objects. Some tests reach into the form through A:
 * they take a snapshot with SaveUndo, edit the document directly, and then call Undo and Redo. The
 * snapshot has to come before the edit, or there is no earlier state to return to. After an undo,
 * elements are read again from Data() and not through pointers taken before it. The last test goes
 * through pointer and key input instead and compares whole documents.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "MapFormAccess.h"
#include "MapFormWithSheet.h"
#include "TestUtil.h"
#include "ToolsTestInput.h"
#include "platform/AppPaths.h"

using A = TFormMapTest;

TEST(MapForm, StartsEmptyWithItsCaptionAndSurface) {
  TFormMap f;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("地図作成"));
  EXPECT_EQ(f.Data().Lines.Count(), 0);
  EXPECT_EQ(f.UndoCount(), 0);
  EXPECT_EQ(f.RedoCount(), 0);
  f.resize(500, 300);
  f.show();
  // Qt delivers the resize of a hidden widget when it is shown, so the surface is measured only
  // after show().
  EXPECT_EQ(f.Surface()->size(), f.size());
}

TEST(MapForm, UndoAndRedoClearTheSelectionAndEndADrag) {
  TFormMap f;
  // The snapshot holds the empty map. Undo therefore takes away the very symbol that is selected
  // and dragged below, and a pointer kept to it would outlive its place in the document.
  A::SaveUndo(f);
  auto* s = AddEditable(A::Data(f).Symbols, new TMapSymbol);
  A::Select(f, s);
  A::MovedSymbol(f) = s;
  f.Undo();
  EXPECT_EQ(f.SelectedSymbol(), nullptr);
  EXPECT_EQ(f.MovedSymbol(), nullptr);
  f.Redo();
  EXPECT_EQ(f.Data().Symbols.Count(), 1);
  // Redo brings the symbol back, but not its selection.
  EXPECT_EQ(f.SelectedSymbol(), nullptr);
}

TEST_F(MapFormWithSheet, UndoThenRedoRestoresEveryFieldAndRecutsPictures) {
  TFormMap& f = *FForm;
  ASSERT_EQ(f.PaletteRows(), 20);
  ASSERT_FALSE(f.Palette().Empty());

  A::SaveUndo(f);
  // A line from MakeLine starts with the font MS UI Gothic and IsVertical false, as the text
  // settings test below shows, so a field lost on the way through the snapshots would come back
  // with another value than the one set here.
  TMapLine* l = AddEditable(A::Data(f).Lines, MakeLine(LineTypes::Text, {{1, 2}, {30, 40}}, 7.5f));
  l->DrawMode = DrawModes::Rectangle;
  l->Text = QStringLiteral("北口");
  l->FontName = QStringLiteral("Yu Gothic UI");
  l->IsVertical = true;
  l->IsFilled = true;
  l->FontSize = 10.5f;
  l->TextStyle = fsBold | fsStrikeOut;
  l->TextColor = 0x123456;
  l->FillColor = 0x654321;
  l->LineColor = 0x0000FF;
  auto* s = AddEditable(A::Data(f).Symbols, new TMapSymbol);
  // The symbol gets a number but no picture. Whatever Image holds at the end was cut from the
  // sheet.
  s->SymbolNumber = 6;
  s->Location = TPoint(5, 6);
  s->Width = 15;
  s->Height = 12;
  s->IsTransparent = true;
  auto* t = AddEditable(A::Data(f).Texts, new TMapText);
  t->Text = QStringLiteral("公園");
  t->Angle = -45.0f;
  t->Location = TPoint(-3, 9);
  // This second snapshot holds the filled map; the Clear after it makes the state that Redo
  // returns to.
  A::SaveUndo(f);
  A::Data(f).Lines.Clear();

  // Filled, empty, filled again: the redo in the middle has to keep the filled map whole for the
  // last undo, not just the first undo find it.
  f.Undo();
  f.Redo();
  f.Undo();
  const TMapData& d = f.Data();
  ASSERT_EQ(d.Lines.Count(), 1);
  const TMapLine& r = *d.Lines[0];
  EXPECT_EQ(r.Points, (QList<TPoint>{{1, 2}, {30, 40}}));
  EXPECT_EQ(r.LineType, LineTypes::Text);
  EXPECT_EQ(r.DrawMode, DrawModes::Rectangle);
  EXPECT_EQ(r.Text, QStringLiteral("北口"));
  EXPECT_EQ(r.FontName, QStringLiteral("Yu Gothic UI"));
  EXPECT_TRUE(r.IsVertical);
  EXPECT_TRUE(r.IsFilled);
  EXPECT_FLOAT_EQ(r.FontSize, 10.5f);
  EXPECT_FLOAT_EQ(r.LineWidth, 7.5f);
  EXPECT_EQ(r.TextStyle, fsBold | fsStrikeOut);
  EXPECT_EQ(r.TextColor, 0x123456u);
  EXPECT_EQ(r.FillColor, 0x654321u);
  EXPECT_EQ(r.LineColor, 0x0000FFu);
  ASSERT_EQ(d.Symbols.Count(), 1);
  const TMapSymbol& rs = *d.Symbols[0];
  EXPECT_EQ(rs.Location, TPoint(5, 6));
  // Width and Height belong to the symbol and stay 15 x 12, although the picture cut for it is 100
  // x 30.
  EXPECT_EQ(rs.Width, 15);
  EXPECT_EQ(rs.Height, 12);
  // The picture is cut again from the sheet: cell 6 is 100 x 30 with its colour.
  ASSERT_EQ(rs.Image.Width(), 100);
  ASSERT_EQ(rs.Image.Height(), 30);
  EXPECT_EQ(rs.Image.Image().pixel(0, 0), qRgb(6, 0, 0));
  EXPECT_TRUE(rs.Image.Transparent());
  ASSERT_EQ(d.Texts.Count(), 1);
  EXPECT_EQ(d.Texts[0]->Text, QStringLiteral("公園"));
  EXPECT_FLOAT_EQ(d.Texts[0]->Angle, -45.0f);
  EXPECT_EQ(d.Texts[0]->Location, TPoint(-3, 9));
}

TEST_F(MapFormWithSheet, SymbolsWithoutACellKeepTheirPicture) {
  TMapData doc;
  // Zero, a number past the last cell and a negative one. The 3 x 3 picture is unlike a cut cell,
  // so a width of 3 afterwards means that loading neither replaced nor emptied it.
  for (int number : {0, 81, -5}) {
    auto* s = AddEditable(doc.Symbols, new TMapSymbol);
    s->SymbolNumber = number;
    s->Image.SetSize(3, 3);
  }
  FForm->LoadMapData(doc);
  for (const TMapSymbol* s : FForm->Data().Symbols) EXPECT_EQ(s->Image.Width(), 3);
}

TEST(MapForm, LoadAndGetLeaveTheOtherDocumentAlone) {
  TFormMap f;
  auto doc = std::make_unique<TMapData>();
  doc->Lines.Add(MakeLine(LineTypes::River, {{0, 0}, {5, 5}}));
  f.LoadMapData(*doc);
  EXPECT_EQ(f.UndoCount(), 0);  // loading records no snapshot
  // Edits the caller's line after loading. If the form saw the same object, it would have three
  // points below; and once doc is freed, it would be reading a dead one.
  doc->Lines.EditAt(0, [](TMapLine& l) { l.Points.append(TPoint(9, 9)); });
  doc.reset();
  ASSERT_EQ(f.Data().Lines.Count(), 1);
  EXPECT_EQ(f.Data().Lines[0]->Points.size(), 2);

  // The caller owns the document GetMapData returns. EditAt must not write into a line this copy
  // may share, or its first point would turn into (7, 7).
  std::unique_ptr<TMapData> copy(f.GetMapData());
  A::Data(f).Lines.EditAt(0, [](TMapLine& l) { l.Points[0] = TPoint(7, 7); });
  A::Data(f).Lines.Clear();
  ASSERT_EQ(copy->Lines.Count(), 1);
  EXPECT_EQ(copy->Lines[0]->Points[0], TPoint(0, 0));
}

TEST(MapForm, ApplyTextSettingsRestylesOnlyTextsAndTextLines) {
  // DrawingSettings is shared by the tests, so it is reset before and after. The checks here are
  // all EXPECT, which go on after a failure, so the last reset is reached.
  ResetDrawingSettings();
  DrawingSettings.FontName = QStringLiteral("Yu Gothic UI");
  DrawingSettings.FontSize = 24.0f;
  DrawingSettings.TextStyle = fsItalic;
  DrawingSettings.TextColor = 0x0000FF;
  DrawingSettings.IsVertical = true;
  TFormMap f;
  TMapLine* road = AddEditable(A::Data(f).Lines, MakeLine(LineTypes::Road, {{0, 0}, {9, 9}}));
  TMapLine* textLine = AddEditable(A::Data(f).Lines, MakeLine(LineTypes::Text, {{0, 0}, {9, 9}}));
  TMapText* text = AddEditable(A::Data(f).Texts, new TMapText);

  A::Select(f, road);
  f.ApplyTextSettings();
  // With nothing to restyle, no snapshot is taken either; otherwise the user would meet an undo
  // step that changes nothing.
  EXPECT_EQ(f.UndoCount(), 0);
  EXPECT_EQ(road->FontName, QStringLiteral("MS UI Gothic"));
  EXPECT_FALSE(road->IsVertical);

  A::Select(f, textLine);
  f.ApplyTextSettings();
  EXPECT_EQ(f.UndoCount(), 1);
  EXPECT_EQ(textLine->FontName, QStringLiteral("Yu Gothic UI"));
  EXPECT_FLOAT_EQ(textLine->FontSize, 24.0f);
  EXPECT_EQ(textLine->TextStyle, fsItalic);
  EXPECT_EQ(textLine->TextColor, 0x0000FFu);
  EXPECT_TRUE(textLine->IsVertical);

  A::Select(f, text);
  f.ApplyTextSettings();
  EXPECT_EQ(f.UndoCount(), 2);
  // Read through the pointer from before the call: the live text itself changed, while the undo
  // below must still find the old value in the snapshot.
  EXPECT_TRUE(text->IsVertical);
  EXPECT_FLOAT_EQ(text->FontSize, 24.0f);
  f.Undo();
  EXPECT_FALSE(f.Data().Texts[0]->IsVertical);
  ResetDrawingSettings();
}

TEST(MapForm, UpdateSymbolCopiesTheImage) {
  TFormMap f;
  f.UpdateSymbol(nullptr, 3);
  EXPECT_TRUE(f.SelectedImage().Empty());
  TBitmap b;
  b.SetSize(100, 80);
  // Set by hand so that the false at the end shows UpdateSymbol dropping the old preview.
  A::HasPreview(f) = true;
  f.UpdateSymbol(&b, 3);
  b.MutableImage().fill(Qt::black);
  EXPECT_EQ(f.SelectedImage().Width(), 100);
  // The caller's bitmap was painted black after the call; the form's copy keeps the white of a new
  // bitmap.
  EXPECT_EQ(f.SelectedImage().Image().pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(A::SelectedSymbolNumber(f), 3);
  EXPECT_FALSE(A::HasPreview(f));
}

// Every edit the window makes, undone and redone: each state comes back
// exactly, so no edit changes an element that a snapshot shares.
TEST_F(MapWindowTest, EveryEditComesBackExactlyThroughUndoAndRedo) {
  DrawingSettings.DrawMode = DrawModes::Straight;
  std::vector<std::unique_ptr<TMapData>> states;
  // states[0] is the loaded map and states[i] the map after i edits, which is what the loops below
  // count on.
  auto record = [&] { states.emplace_back(Form.GetMapData()); };
  TMapData start;
  start.Lines.Add(MakeLine(LineTypes::Road, {{20, 20}, {200, 20}}));
  TMapLine* shape =
      AddEditable(start.Lines, MakeLine(LineTypes::Plain, {{20, 100}, {120, 100}, {120, 200}, {20, 200}, {20, 100}}));
  shape->DrawMode = DrawModes::Rectangle;
  TMapLine* textLine = AddEditable(start.Lines, MakeLine(LineTypes::Text, {{300, 300}, {500, 300}}));
  textLine->Text = QStringLiteral("本町");
  AddSymbol(start, {400, 100});
  AddText(start, {600, 50});
  Form.LoadMapData(start);
  record();

  // One drag is one undo step, however many moves it has. The road moves by (10, 10) to y 30,
  // where the click at (107, 30) finds it later.
  Drag({{100, 20}, {104, 25}, {110, 30}});  // a line
  record();
  Drag({{410, 110}, {450, 150}});  // a symbol
  record();
  Drag({{605, 55}, {620, 80}});  // a text
  record();
  DrawingSettings.IsFilled = true;
  DrawingSettings.FillColor = 0x00FF00;
  Click(70, 150);  // fills the rectangle
  record();
  Drag({{10, 400}, {300, 400}});  // a new line
  record();
  // Only selects, so nothing is recorded until the settings are applied.
  Click(315, 300);  // the text line
  DrawingSettings.FontSize = 30.0f;
  Form.ApplyTextSettings();
  record();
  Click(200, 400);
  Key(Qt::Key_Delete);  // the new line
  record();
  Click(107, 30);
  Key(Qt::Key_Delete);  // the first line: the others move up
  record();
  Drag({{70, 100}, {75, 95}});  // the filled rectangle, now first
  record();
  // Nine edits make ten states. The clicks that merely select must not have taken a snapshot.
  ASSERT_EQ(Form.UndoCount(), int(states.size()) - 1);

  // Starts at 8, the state before the current one, and stops at 3 for the extra drag.
  for (int i = int(states.size()) - 2; i >= 0; --i) {
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Form.Data().SameAs(*states[size_t(i)])) << "undo to state " << i;
    if (i == 3) {  // edits after an undo keep the older snapshots intact
      Drag({{70, 150}, {90, 170}});
      Key(Qt::Key_Z, Qt::ControlModifier);
      EXPECT_TRUE(Form.Data().SameAs(*states[size_t(i)]));
      break;
    }
  }
  for (int i = 2; i >= 0; --i) {
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Form.Data().SameAs(*states[size_t(i)])) << "undo to state " << i;
  }
  // Goes no further than 3, because the last edit made from state 3 was the extra drag and not the
  // fill that led to state 4.
  for (int i = 1; i <= 3; ++i) {
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(Form.Data().SameAs(*states[size_t(i)])) << "redo to state " << i;
  }
}
