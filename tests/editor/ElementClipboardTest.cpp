// Copy, cut, paste and duplicate: through the editing engine with plain map
// text, and through the map window's keys and the clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include "TestUtil.h"
#include "ToolsTestInput.h"
#include "editor/MapEditor.h"
#include "model/MapVocabulary.h"

namespace {

// A 20-row sheet, each cell of its own colour.
TBitmap Sheet() {
  QImage image(400, 600, QImage::Format_RGB32);
  QPainter painter(&image);
  // Cells are 100 x 30 in 4 columns, and cell n has red n + 1, so one pixel tells which cell a
  // picture came from. Cell 5 starts at (100, 30) and has red 6.
  for (int n = 0; n < 80; ++n) painter.fillRect((n % 4) * 100, (n / 4) * 30, 100, 30, QColor(n + 1, 0, 0));
  painter.end();
  return TBitmap(image);
}

// Source starts with one line, one symbol and one text, Target with an empty map and the sheet.
// Whatever turns up in Target has therefore travelled through the JSON.
class ElementClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDrawingSettings();
    // The three colours differ, so that a mix-up between them can show, and the quotes in the text
    // have to survive JSON escaping.
    TMapLine* l =
        AddEditable(Doc().Lines, MakeLine(LineTypes::Text, {{100, 100}, {200, 120}, {300, 100}}, 4.5f));
    l->DrawMode = DrawModes::Freehand;
    l->Text = QStringLiteral("県道\"12\"号");
    l->FontName = QStringLiteral("Yu Gothic UI");
    l->IsVertical = true;
    l->IsFilled = true;
    l->FontSize = 12.5f;
    l->TextStyle = fsItalic;
    l->TextColor = 0x123456;
    l->FillColor = 0x00FF00;
    l->LineColor = 0x0000FF;
    TMapSymbol* s = AddSymbol(Doc(), {400, 300}, 15, 12);
    s->SymbolNumber = 6;
    s->IsTransparent = true;
    TMapText* t = AddText(Doc(), {600, 100}, QStringLiteral("北口"), 20.0f);
    t->FontName = QStringLiteral("IPAGothic");
    t->Angle = 30.0f;
    t->TextColor = 0xFF0000;
    t->TextStyle = fsBold | fsUnderline;
    t->IsVertical = true;
  }
  void TearDown() override { ResetDrawingSettings(); }

  // Changes made through this reference go past the editor and add no undo step; the first test
  // relies on a count of 0 after SetUp.
  TMapData& Doc() { return const_cast<TMapData&>(Source.Data()); }
  void Click(TMapEditor& e, int x, int y) {
    // The third value is the set of buttons held after the event: the left one on the press, none
    // on the release.
    e.Press({TPoint(x, y), Qt::LeftButton, Qt::LeftButton, {}});
    e.Release({TPoint(x, y), Qt::LeftButton, Qt::NoButton, {}});
  }

  TMapEditor Source;
  TMapEditor Target{Sheet(), 20};
};

// e moved by d right and down.
TMapLine Moved(const TMapLine& e, int d) {
  // Works on a copy and changes nothing but the points, so SameAs against the result also checks
  // that the other properties arrived unchanged.
  TMapLine m = e;
  for (TPoint& p : m.Points) p = TPoint(p.X + d, p.Y + d);
  return m;
}
template <typename T>
T Moved(const T& e, int d) {
  // For symbols and texts, which have one Location; a line picks the overload above, as a plain
  // function wins over a template.
  T m = e;
  m.Location = TPoint(e.Location.X + d, e.Location.Y + d);
  return m;
}

}  // namespace

// The distance grows while the same payload is pasted again and starts over with another one: the
// text lands 10 and then 20 away, and the symbol after it 10 away again.
TEST_F(ElementClipboard, EachKindTravelsWholeAndEachPasteLandsAStepFurther) {
  // Halfway between the line's first two points, (100, 100) and (200, 120).
  Click(Source, 150, 110);  // the text line
  const QByteArray line = Source.SelectedElementJson();
  // Inside the symbol, which covers 15 x 12 from (400, 300).
  Click(Source, 405, 305);
  const QByteArray symbol = Source.SelectedElementJson();
  Click(Source, 605, 105);
  const QByteArray text = Source.SelectedElementJson();
  EXPECT_EQ(Source.UndoCount(), 0);  // copying changes nothing

  // The map file's own text: a map that holds the element alone.
  std::unique_ptr<TMapData> alone(TMapData::FromJsonUtf8(text));
  ASSERT_EQ(alone->Texts.Count(), 1);
  EXPECT_EQ(alone->Lines.Count() + alone->Symbols.Count(), 0);

  EXPECT_EQ(Target.Paste(line), TRepaint::All);
  // ASSERT, because the next lines index the list and must not run when it is empty.
  ASSERT_EQ(Target.Data().Lines.Count(), 1);
  EXPECT_TRUE(Target.Data().Lines[0]->SameAs(Moved(*Doc().Lines[0], 10)));
  // Compares addresses: the pasted element itself must be selected, not merely an equal one.
  EXPECT_EQ(Target.Selection().Line(), Target.Data().Lines[0]);
  EXPECT_EQ(Target.UndoCount(), 1);

  EXPECT_EQ(Target.Paste(text), TRepaint::All);
  EXPECT_EQ(Target.Paste(text), TRepaint::All);
  ASSERT_EQ(Target.Data().Texts.Count(), 2);
  EXPECT_TRUE(Target.Data().Texts[0]->SameAs(Moved(*Doc().Texts[0], 10)));
  // Measured from the element in Source, not from the first paste: 600 + 20 and 100 + 20.
  EXPECT_TRUE(Target.Data().Texts[1]->SameAs(Moved(*Doc().Texts[0], 20)));
  EXPECT_EQ(Target.Selection().Text(), Target.Data().Texts[1]);

  // A symbol's picture comes from the target's own sheet, by its number.
  EXPECT_EQ(Target.Paste(symbol), TRepaint::All);
  ASSERT_EQ(Target.Data().Symbols.Count(), 1);
  const TMapSymbol* s = Target.Data().Symbols[0];
  EXPECT_EQ(s->Location, TPoint(410, 310));
  EXPECT_EQ(s->SymbolNumber, 6);
  EXPECT_EQ(s->Width, 15);
  EXPECT_EQ(s->Height, 12);
  EXPECT_TRUE(s->IsTransparent);
  // The picture is the whole cell, 100 wide, although the symbol measures 15 x 12.
  ASSERT_EQ(s->Image.Width(), 100);
  // Symbol numbers count from 1, so number 6 is cell 5 of the sheet, whose red is 5 + 1. The pixel
  // read is the middle of the cell.
  EXPECT_EQ(s->Image.Image().pixel(50, 15), qRgb(6, 0, 0));
  EXPECT_TRUE(s->Image.Transparent());
  // One step for each paste so far: the line, the text twice and the symbol.
  EXPECT_EQ(Target.UndoCount(), 4);

  Target.Undo();
  EXPECT_EQ(Target.Data().Symbols.Count(), 0);
  Target.Redo();
  EXPECT_EQ(Target.Data().Symbols.Count(), 1);
}

TEST_F(ElementClipboard, CutAndDuplicateAreOneStepAndTheSelectionFollows) {
  Click(Source, 405, 305);
  // Still read after Duplicate, so the test relies on the element staying where it is when the
  // list grows.
  const TMapSymbol* original = Doc().Symbols[0];
  EXPECT_EQ(Source.Duplicate(), TRepaint::All);
  ASSERT_EQ(Doc().Symbols.Count(), 2);
  EXPECT_TRUE(Doc().Symbols[1]->SameAs(Moved(*original, 10)));  // the picture shared
  EXPECT_EQ(Source.Selection().Symbol(), Doc().Symbols[1]);
  EXPECT_EQ(Source.Duplicate(), TRepaint::All);  // a copy of the copy: a step further
  // Duplicate works on the selection, which is now the first copy: 400 to 410 to 420, and 300 to
  // 310 to 320.
  EXPECT_EQ(Doc().Symbols[2]->Location, TPoint(420, 320));
  EXPECT_EQ(Source.UndoCount(), 2);

  Click(Source, 150, 110);
  // Taken by value, because the cut removes the line from the map.
  const TMapLine before = *Doc().Lines[0];
  QByteArray json;
  EXPECT_EQ(Source.Cut(json), TRepaint::All);
  EXPECT_EQ(Doc().Lines.Count(), 0);
  EXPECT_TRUE(Source.Selection().Empty());
  // Two duplicates and the cut.
  EXPECT_EQ(Source.UndoCount(), 3);
  Source.Paste(json);
  ASSERT_EQ(Doc().Lines.Count(), 1);
  // A cut element comes back a step away too, not at its old place.
  EXPECT_TRUE(Doc().Lines[0]->SameAs(Moved(before, 10)));
  // The first undo takes the pasted line away, the second brings back the one that was cut.
  Source.Undo();
  Source.Undo();
  ASSERT_EQ(Doc().Lines.Count(), 1);
  EXPECT_TRUE(Doc().Lines[0]->SameAs(before));

  // Nothing selected: nothing to copy, cut or duplicate.
  Click(Source, 780, 400);
  // The click at (780, 400) hits no element and so clears the selection.
  EXPECT_TRUE(Source.SelectedElementJson().isEmpty());
  EXPECT_EQ(Source.Cut(json), TRepaint::None);
  EXPECT_EQ(Source.Duplicate(), TRepaint::None);
}

TEST_F(ElementClipboard, NothingIsPastedCutOrDuplicatedDuringAGesture) {
  Click(Source, 605, 105);
  // Copied before the drag begins, so that a refusal below is due to the gesture and not to the
  // payload.
  const QByteArray text = Source.SelectedElementJson();
  Source.Press({TPoint(405, 305), Qt::LeftButton, Qt::LeftButton, {}});  // a symbol drag
  Source.Move({TPoint(420, 320), Qt::NoButton, Qt::LeftButton, {}});
  // Counted after the move, as the drag may have recorded a step of its own by then.
  const int steps = Source.UndoCount();
  QByteArray json;
  EXPECT_EQ(Source.Paste(text), TRepaint::None);
  EXPECT_EQ(Source.Cut(json), TRepaint::None);
  EXPECT_EQ(Source.Duplicate(), TRepaint::None);
  EXPECT_EQ(Source.UndoCount(), steps);
  EXPECT_EQ(Doc().Symbols.Count(), 1);
  Source.Release({TPoint(420, 320), Qt::LeftButton, Qt::NoButton, {}});
  // The same payload is taken once the button is up.
  EXPECT_EQ(Source.Paste(text), TRepaint::All);
}

TEST_F(ElementClipboard, APayloadThatIsNotOneMapElementPastesNothing) {
  // Well formed by itself; several cases below spoil this text in one way each, and the end of the
  // test pastes it as it stands.
  const QByteArray text =
      R"({"Lines": [], "Symbols": [], "Texts": [{"Text": "a", "Location": {"X": 1, "Y": 2}}]})";
  // The brackets balance, so nothing is cut off; the 100000 levels would exhaust the stack of a
  // parser that recurses without a limit.
  const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
  // The cases cover broken JSON, valid JSON of the wrong shape, and maps that hold no element or
  // more than one. "cut short" loses the last three characters, "}]}". The NUL is joined on as a
  // byte array of length 1, because a literal turned into a QByteArray would end at it.
  const struct {
    const char* Name;
    QByteArray Json;
  } cases[] = {
      {"nothing", QByteArray()},
      {"plain words", "駅前の地図"},
      {"no lists", "{}"},
      {"no element", R"({"Lines": [], "Symbols": [], "Texts": []})"},
      {"two texts", R"({"Lines": [], "Symbols": [], "Texts": [{"Text": "a", "Location": {"X": 1, "Y": 2}},
                      {"Text": "b", "Location": {"X": 1, "Y": 2}}]})"},
      {"a line and a symbol", R"({"Lines": [{"Points": [{"X": 1, "Y": 2}]}], "Symbols": [{}], "Texts": []})"},
      {"cut short", text.left(text.size() - 3)},
      {"byte-order mark", "\xEF\xBB\xBF" + text},
      {"text after it", text + " {}"},
      {"a list that is no list", R"({"Lines": {}, "Symbols": [], "Texts": []})"},
      {"points that are no list", R"({"Lines": [{"Points": 5}], "Symbols": [], "Texts": []})"},
      {"a text without its place", R"({"Lines": [], "Symbols": [], "Texts": [{"Text": "a"}]})"},
      {"an element that is no object", R"({"Lines": [], "Symbols": [7], "Texts": []})"},
      {"a NUL inside",
       QByteArray(R"({"Lines": [], "Symbols": [], )") + QByteArray(1, '\0') + R"("Texts": []})"},
      {"no UTF-8", R"({"Lines": [], "Symbols": [], "Texts": [{"Text": ")" + QByteArray("\xFF\xFE") +
                       R"(", "Location": {"X": 1, "Y": 2}}]})"},
      {"nested deep", deep},
  };
  for (const auto& c : cases) {
    // Names the case in a failure message, since the checks in the loop share their lines.
    SCOPED_TRACE(c.Name);
    // The whole map as text, so that a partly pasted element shows up as well.
    const QByteArray before = Target.Data().ToJsonUtf8();
    EXPECT_EQ(Target.Paste(c.Json), TRepaint::None);
    EXPECT_EQ(Target.Data().ToJsonUtf8(), before);
    EXPECT_EQ(Target.UndoCount(), 0);
    EXPECT_FALSE(Target.IsModified());
  }
  // The same text, well formed, pastes.
  EXPECT_EQ(Target.Paste(text), TRepaint::All);
  ASSERT_EQ(Target.Data().Texts.Count(), 1);
  // (1, 2) moved by 10: the refused payloads have not pushed the paste any further.
  EXPECT_EQ(Target.Data().Texts[0]->Location, TPoint(11, 12));
}

// --- through the window ---

namespace {

// Adds a second map window beside Form. Both run in one process and share the clipboard, so a copy
// in one can be pasted in the other.
class ClipboardKeys : public MapWindowTest {
 protected:
  void SetUp() override {
    MapWindowTest::SetUp();
    // The clipboard outlives a test, so what an earlier one left there has to go.
    QGuiApplication::clipboard()->clear();
    AddText(Doc(), {100, 100}, QStringLiteral("北口"));
    Doc().Lines.Add(MakeLine(LineTypes::Road, {{50, 300}, {400, 300}}));
    Other.show();
  }
  TMapData& OtherDoc() { return TFormMapTest::Data(Other); }
  bool OtherKey(int key, Qt::KeyboardModifiers mods) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    // sendEvent returns only when the event has been handled, so its accepted flag can be read at
    // once.
    QApplication::sendEvent(&Other, &e);
    return e.isAccepted();
  }

  TFormMap Other;
};

}  // namespace

TEST_F(ClipboardKeys, CtrlCInOneMapAndCtrlVInAnotherCarryTheElementInBothFormats) {
  Click(105, 105);
  EXPECT_TRUE(Key(Qt::Key_C, Qt::ControlModifier));
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(mime);
  ASSERT_TRUE(mime->hasFormat(TFormMap::ElementMimeType()));
  // A copy of the bytes: the clipboard owns mime, which must not be used once the clipboard is
  // given new content further down.
  const QByteArray json = mime->data(TFormMap::ElementMimeType());
  // The text format carries the same JSON, which lets a map element pass through programs that
  // take only text.
  EXPECT_EQ(mime->text(), QString::fromUtf8(json));
  EXPECT_EQ(Form.UndoCount(), 0);

  EXPECT_TRUE(OtherKey(Qt::Key_V, Qt::ControlModifier));
  ASSERT_EQ(OtherDoc().Texts.Count(), 1);
  EXPECT_EQ(OtherDoc().Texts[0]->Text, QStringLiteral("北口"));
  EXPECT_EQ(OtherDoc().Texts[0]->Location, TPoint(110, 110));
  EXPECT_EQ(Other.SelectedText(), OtherDoc().Texts[0]);
  EXPECT_EQ(Other.UndoCount(), 1);
  // Empties the second map again, so that the count of 1 after the next paste stands for that
  // paste alone.
  EXPECT_TRUE(OtherKey(Qt::Key_Z, Qt::ControlModifier));
  EXPECT_EQ(OtherDoc().Texts.Count(), 0);

  // Plain text alone, as another program leaves it, pastes the same way.
  QGuiApplication::clipboard()->setText(QString::fromUtf8(json));
  // setText has replaced the whole content, so the element format is gone and the paste has only
  // the text to go by.
  EXPECT_TRUE(OtherKey(Qt::Key_V, Qt::ControlModifier));
  EXPECT_EQ(OtherDoc().Texts.Count(), 1);
}

TEST_F(ClipboardKeys, CtrlXAndCtrlDEditTheMapAndOtherModifiersDoNothing) {
  Click(200, 300);  // the road
  EXPECT_TRUE(Key(Qt::Key_D, Qt::ControlModifier));
  ASSERT_EQ(Doc().Lines.Count(), 2);
  // The road from (50, 300) to (400, 300), moved by 10.
  EXPECT_EQ(Doc().Lines[1]->Points, QList<TPoint>({{60, 310}, {410, 310}}));
  EXPECT_EQ(Form.SelectedLine(), Doc().Lines[1]);
  // Cuts the duplicate, which is the selected line; the road it was made from stays.
  EXPECT_TRUE(Key(Qt::Key_X, Qt::ControlModifier));
  EXPECT_EQ(Doc().Lines.Count(), 1);
  // One step for the duplicate and one for the cut.
  EXPECT_EQ(Form.UndoCount(), 2);
  EXPECT_TRUE(Key(Qt::Key_V, Qt::ControlModifier));
  ASSERT_EQ(Doc().Lines.Count(), 2);
  // The cut line lay at (60, 310), so the paste is again 10 further.
  EXPECT_EQ(Doc().Lines[1]->Points, QList<TPoint>({{70, 320}, {420, 320}}));

  const QByteArray before = Doc().ToJsonUtf8();
  // Shift or Alt on top of Ctrl makes it another key, which the window passes on; so is D without
  // Ctrl.
  EXPECT_FALSE(Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_FALSE(Key(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier));
  EXPECT_FALSE(Key(Qt::Key_D));
  EXPECT_EQ(Doc().ToJsonUtf8(), before);
}

TEST_F(ClipboardKeys, WhatElseTheClipboardHoldsPastesNothing) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QByteArray good =
      R"({"Lines": [], "Symbols": [], "Texts": [{"Text": "a", "Location": {"X": 1, "Y": 2}}]})";
  QImage picture(20, 20, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const struct {
    const char* Name;
    // Run just before its case is checked, because each call replaces what the clipboard held.
    std::function<void()> Put;
  } cases[] = {
      {"empty", [&] { clipboard->clear(); }},
      {"a picture", [&] { clipboard->setImage(picture); }},
      {"words", [&] { clipboard->setText(QStringLiteral("北口広場")); }},
      {"our format spoilt beside good text",
       [&] {
         // Not deleted here: setMimeData hands the object over to the clipboard.
         auto* mime = new QMimeData;
         // Breaks off inside the list. The good text beside it must not be used instead: when the
         // element format is there, it alone decides.
         mime->setData(TFormMap::ElementMimeType(), "{\"Lines\": [");
         mime->setText(QString::fromUtf8(good));
         clipboard->setMimeData(mime);
       }},
  };
  const QByteArray before = Doc().ToJsonUtf8();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Put();
    EXPECT_FALSE(Form.PasteFromClipboard());
    // The key counts as handled even though nothing was pasted, unlike the call above, which
    // reports whether something was.
    EXPECT_TRUE(Key(Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(Doc().ToJsonUtf8(), before);
    EXPECT_EQ(Form.UndoCount(), 0);
  }
}
