// The map file text: the writer's exact layout, the reader's rules and
// failures, and round trips.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "TestUtil.h"
#include "model/MapFileScan.h"
#include "model/MapJson.h"

namespace {

using TDoc = std::unique_ptr<TMapData>;

// Takes ownership of the raw pointer that FromJsonUtf8 hands back, so each test frees its document
// when the TDoc goes out of scope. EMapError passes through: a test that expects a document and
// gets a refusal fails on the uncaught exception.
TDoc Read(const QByteArray& utf8) { return TDoc(TMapData::FromJsonUtf8(utf8)); }

// The message FromJson fails with, or "(no error)".
QString ReadError(const QByteArray& utf8) {
  // The document is dropped at once, as only the outcome matters. Just EMapError is turned into
  // text; an exception of another type leaves the helper and fails the test, so it can't be taken
  // for an ordinary refusal.
  try {
    Read(utf8);
  } catch (const EMapError& e) {
    return e.Message();
  }
  return QStringLiteral("(no error)");
}

// A document with one line whose members are lineMembers (before "Points"),
// with one point {pointMembers}.
QByteArray LineDoc(const QByteArray& lineMembers, const QByteArray& pointMembers = "") {
  // The comma is added only when there are line members, since a comma right after the brace would
  // be bad JSON. LineDoc("\"TextStyle\": 5") gives a line {"TextStyle": 5,"Points":[{}]}, whose
  // one point reads as (0, 0). The arguments are pasted in unescaped, so a case can hold any
  // literal, duplicate member or bad value.
  return "{\"Lines\":[{" + lineMembers + (lineMembers.isEmpty() ? "" : ",") + "\"Points\":[{" + pointMembers +
         "}]}],\"Symbols\":[],\"Texts\":[]}";
}

// Compares member by member, so a failure names the field, with the element's index from
// SCOPED_TRACE. The counts are asserted first because the loops index both lists with a's count. A
// failed ASSERT leaves only this function, and the calling test goes on. A symbol's Image is left
// out, since pictures don't go into the text. A new stored member needs a line here, or the round
// trips won't notice its loss.
void ExpectSameDocument(const TMapData& a, const TMapData& b) {
  ASSERT_EQ(a.Lines.Count(), b.Lines.Count());
  for (int i = 0; i < a.Lines.Count(); ++i) {
    const TMapLine& x = *a.Lines[i];
    const TMapLine& y = *b.Lines[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(x.Points, y.Points);
    EXPECT_EQ(x.LineType, y.LineType);
    EXPECT_EQ(x.DrawMode, y.DrawMode);
    EXPECT_EQ(x.Text, y.Text);
    EXPECT_EQ(x.FontName, y.FontName);
    EXPECT_EQ(x.IsVertical, y.IsVertical);
    EXPECT_EQ(x.IsFilled, y.IsFilled);
    // Floats are compared exactly, with no tolerance. The writer gives up to fifteen significant
    // digits and nine are enough to identify a 32-bit float, so any difference is a real loss.
    EXPECT_EQ(x.FontSize, y.FontSize);
    EXPECT_EQ(x.LineWidth, y.LineWidth);
    EXPECT_EQ(x.TextStyle, y.TextStyle);
    EXPECT_EQ(x.TextColor, y.TextColor);
    EXPECT_EQ(x.FillColor, y.FillColor);
    EXPECT_EQ(x.LineColor, y.LineColor);
  }
  ASSERT_EQ(a.Symbols.Count(), b.Symbols.Count());
  for (int i = 0; i < a.Symbols.Count(); ++i) {
    const TMapSymbol& x = *a.Symbols[i];
    const TMapSymbol& y = *b.Symbols[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(x.SymbolNumber, y.SymbolNumber);
    EXPECT_EQ(x.Location, y.Location);
    EXPECT_EQ(x.Width, y.Width);
    EXPECT_EQ(x.Height, y.Height);
    EXPECT_EQ(x.IsTransparent, y.IsTransparent);
  }
  ASSERT_EQ(a.Texts.Count(), b.Texts.Count());
  for (int i = 0; i < a.Texts.Count(); ++i) {
    const TMapText& x = *a.Texts[i];
    const TMapText& y = *b.Texts[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(x.Text, y.Text);
    EXPECT_EQ(x.FontName, y.FontName);
    EXPECT_EQ(x.Location, y.Location);
    EXPECT_EQ(x.FontSize, y.FontSize);
    EXPECT_EQ(x.Angle, y.Angle);
    EXPECT_EQ(x.TextColor, y.TextColor);
    EXPECT_EQ(x.TextStyle, y.TextStyle);
    EXPECT_EQ(x.IsVertical, y.IsVertical);
  }
}

// The small document: a road, a transparent symbol and a bold text.
TMapData SmallDocument() {
  // Built to match kSmallDocument: members not set here must appear there with their defaults,
  // such as font size 16.0 and symbol size 32 by 32. A change to one needs the same change to the
  // other, and new digests for this text in OutcomesOfTheTreeReaderHold.
  TMapData d;
  auto* road = AddEditable(d.Lines, MakeLine(QStringLiteral("道路"), {{40, 60}, {200, 60}}));
  road->DrawMode = QStringLiteral("直線");
  auto* s = AddEditable(d.Symbols, new TMapSymbol);
  s->SymbolNumber = 5;
  s->Location = {120, 80};
  s->IsTransparent = true;
  auto* t = AddEditable(d.Texts, new TMapText);
  t->Text = QStringLiteral("駅");
  t->TextStyle = fsBold;
  t->Location = {130, 150};
  return d;
}

// The writer's layout to the byte: CR LF line ends, two blanks per level, a fixed member order,
// and no line end after the last brace. Floats keep a fraction even when whole (16.0), while
// integers have none. Colours are signed 32-bit ARGB, so opaque black, 0xFF000000, stands as
// -16777216 and opaque white, 0xFFFFFFFF, as -1.
const char kSmallDocument[] =
    "{\r\n"
    "  \"Lines\": [\r\n"
    "    {\r\n"
    "      \"LineType\": \"道路\",\r\n"
    "      \"DrawMode\": \"直線\",\r\n"
    "      \"Text\": \"\",\r\n"
    "      \"IsVertical\": false,\r\n"
    "      \"FontName\": \"MS UI Gothic\",\r\n"
    "      \"FontSize\": 16.0,\r\n"
    "      \"TextStyle\": 0,\r\n"
    "      \"TextColorArgb\": -16777216,\r\n"
    "      \"LineWidth\": 10.0,\r\n"
    "      \"IsFilled\": false,\r\n"
    "      \"FillColorArgb\": -1,\r\n"
    "      \"LineColorArgb\": -16777216,\r\n"
    "      \"Points\": [\r\n"
    "        {\r\n"
    "          \"IsEmpty\": false,\r\n"
    "          \"X\": 40,\r\n"
    "          \"Y\": 60\r\n"
    "        },\r\n"
    "        {\r\n"
    "          \"IsEmpty\": false,\r\n"
    "          \"X\": 200,\r\n"
    "          \"Y\": 60\r\n"
    "        }\r\n"
    "      ]\r\n"
    "    }\r\n"
    "  ],\r\n"
    "  \"Symbols\": [\r\n"
    "    {\r\n"
    "      \"SymbolNumber\": 5,\r\n"
    "      \"ImageFile\": \"\",\r\n"
    "      \"X\": 120,\r\n"
    "      \"Y\": 80,\r\n"
    "      \"Width\": 32,\r\n"
    "      \"Height\": 32,\r\n"
    "      \"IsTransparent\": true\r\n"
    "    }\r\n"
    "  ],\r\n"
    "  \"Texts\": [\r\n"
    "    {\r\n"
    "      \"Text\": \"駅\",\r\n"
    "      \"FontName\": \"MS UI Gothic\",\r\n"
    "      \"FontSize\": 16.0,\r\n"
    "      \"TextColorArgb\": -16777216,\r\n"
    "      \"Angle\": 0.0,\r\n"
    "      \"TextStyle\": 1,\r\n"
    "      \"IsVertical\": false,\r\n"
    "      \"Location\": {\r\n"
    "        \"IsEmpty\": false,\r\n"
    "        \"X\": 130,\r\n"
    "        \"Y\": 150\r\n"
    "      }\r\n"
    "    }\r\n"
    "  ]\r\n"
    "}";

// An empty array still takes two lines, its opening and its closing bracket. With three arrays and
// the outer braces that makes eight lines.
const char kEmptyDocument[] =
    "{\r\n  \"Lines\": [\r\n  ],\r\n  \"Symbols\": [\r\n  ],\r\n  \"Texts\": [\r\n  ]\r\n}";

}  // namespace

// ---------------------------------------------------------------- writing

TEST(MapFileWrite, EmptyDocumentIsEightLinesAndReadsBackEmpty) {
  // Checks both output forms against the same constant: ToJsonUtf8 gives the bytes, ToJson the
  // same text as a QString. Reading the constant, and not the writer's output, keeps the two
  // directions independent.
  TMapData d;
  EXPECT_EQ(d.ToJsonUtf8(), QByteArray(kEmptyDocument));
  EXPECT_EQ(d.ToJson(), QString::fromUtf8(kEmptyDocument));
  const TDoc back = Read(kEmptyDocument);
  EXPECT_TRUE(back->Lines.Empty() && back->Symbols.Empty() && back->Texts.Empty());
}

// Writer and reader are each held against the fixed text. A round trip alone would pass if both
// had the same mistake, for example a member misspelt on both sides.
TEST(MapFileWrite, SmallDocumentByteForByte) {
  const TMapData d = SmallDocument();
  EXPECT_EQ(d.ToJsonUtf8(), QByteArray(kSmallDocument));
  ExpectSameDocument(*Read(kSmallDocument), d);
}

TEST(MapFileWrite, StringsEscapeOnlyWhatJsonNeeds) {
  TMapData d;
  auto* t = AddEditable(d.Texts, new TMapText);
  t->Text = QStringLiteral("a\"b\\c/d\te\nf\rg\bh\fi") + QChar(0x01) + QChar(0x1F) + QChar(0x7F) +
            QStringLiteral("東京😀");
  const QByteArray json = d.ToJsonUtf8();
  EXPECT_TRUE(
      json.contains("\"Text\": \"a\\\"b\\\\c/d\\te\\nf\\rg\\bh\\fi\\u0001\\u001F\x7F"
                    "\xE6\x9D\xB1\xE4\xBA\xAC\xF0\x9F\x98\x80\",\r\n"))
      << json.constData();
  EXPECT_EQ(Read(json)->Texts[0]->Text, t->Text);
}

// A float and the exact text it is written as. Name becomes part of the test's name, so it has to
// be unique in the table and made of letters, digits and underscores only.
struct TFloatCase {
  const char* Name;
  float Value;
  const char* Text;
};

class MapFileFloat : public testing::TestWithParam<TFloatCase> {};

// Checks the formatter directly first, then sends the value through a whole document as a line
// width. The second half shows that the shortened decimal still finds its way back to the same
// 32-bit value.
TEST_P(MapFileFloat, WritesFifteenDigitsAndReadsBack) {
  const TFloatCase& c = GetParam();
  EXPECT_EQ(JsonFormatFloat(c.Value), QByteArray(c.Text));
  TMapData d;
  AddEditable(d.Lines, new TMapLine)->LineWidth = c.Value;
  EXPECT_EQ(Read(d.ToJsonUtf8())->Lines[0]->LineWidth, c.Value);
}

// The digits are those of the float widened to double, so 0.1f shows as 0.100000001490116. Fifteen
// integer digits still stand plain; the sixteen of 1125899906842624 switch to 1.12589990684262E15.
// LargestFloat is the tight case: its text is rounded up from 3.4028234663852886e38 to
// 3.40282346638529E38, a little above the largest float. The reader must round that to the nearest
// float and not refuse it as out of range.
INSTANTIATE_TEST_SUITE_P(
    Table, MapFileFloat,
    testing::Values(TFloatCase{"Sixteen", 16.0f, "16.0"}, TFloatCase{"Half", 10.5f, "10.5"},
                    TFloatCase{"Tenth", 0.1f, "0.100000001490116"}, TFloatCase{"Negative", -2.25f, "-2.25"},
                    TFloatCase{"Zero", 0.0f, "0.0"}, TFloatCase{"Large", 1e20f, "1.00000002004088E20"},
                    TFloatCase{"Tiny", 1e-6f, "9.99999997475243E-7"},
                    TFloatCase{"FifteenIntegerDigits", 140737488355328.0f, "140737488355328.0"},
                    TFloatCase{"SixteenIntegerDigits", 1125899906842624.0f, "1.12589990684262E15"},
                    TFloatCase{"SmallFixed", 0.00125f, "0.00124999997206032"},
                    TFloatCase{"LargestFloat", 3.4028234663852886e38f, "3.40282346638529E38"}),
    [](const testing::TestParamInfo<TFloatCase>& i) { return std::string(i.param.Name); });

// German writes a decimal comma, so a formatter or parser that followed the default locale would
// give "10,5" or refuse "10.5".
TEST(MapFileWrite, FloatsIgnoreTheUserLocale) {
  // A default-constructed QLocale is a copy of the current default, which makes it usable for
  // putting the setting back.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German));
  const QByteArray text = JsonFormatFloat(10.5f);
  float back = 0;
  const bool ok = JsonTextToFloat("10.5", 4, back);
  // The default locale belongs to the whole process. It is put back before the expectations, which
  // look only at the results stored above, so later tests run under the locale they started with.
  QLocale::setDefault(saved);
  EXPECT_EQ(text, "10.5");
  EXPECT_TRUE(ok);
  EXPECT_EQ(back, 10.5f);
}

// Every field away from its default, texts with Japanese, tabs and control
// characters, and the extremes of the integer fields.
TEST(MapFileWrite, EveryFieldRoundTrips) {
  TMapData d;
  // The points hold both ends of the 32-bit range. INT32_MIN is the one to watch: its digits
  // without the sign don't fit a 32-bit int, so code that negates the value or reads the digits
  // first would lose it.
  auto* l = AddEditable(d.Lines, MakeLine(QStringLiteral("文字"), {{INT32_MIN, INT32_MAX}, {-1, 0}, {5, 7}}, 2.5f));
  l->DrawMode = QStringLiteral("矩形");
  l->Text = QStringLiteral("縦\t書き\x01\x02\r\n\"引用\"\\");
  l->FontName = QStringLiteral("Yu Gothic UI");
  l->IsVertical = true;
  l->IsFilled = true;
  // 10.3 has no exact binary form, unlike 2.5 or 72.125, so this field and the angle of -33.3
  // depend on the written digits being enough to find the same float again.
  l->FontSize = 10.3f;
  l->TextStyle = fsBold | fsItalic | fsUnderline | fsStrikeOut;
  l->TextColor = RGBColor(1, 2, 3);
  l->FillColor = RGBColor(255, 0, 128);
  l->LineColor = RGBColor(0, 0, 255);
  d.Lines.Add(new TMapLine);  // all defaults, no points
  auto* s = AddEditable(d.Symbols, new TMapSymbol);
  s->SymbolNumber = 123;
  s->Location = {-5, 9};
  // Zero and negative sizes are kept as they are: neither writer nor reader clamps them or
  // replaces them with the default of 32.
  s->Width = 0;
  s->Height = -3;
  s->IsTransparent = true;
  d.Symbols.Add(new TMapSymbol);
  auto* t = AddEditable(d.Texts, new TMapText);
  t->Text = QStringLiteral("");
  // A null QString is written as an empty string and reads back empty, which Qt compares as equal
  // to null. It must not come back as "MS UI Gothic": the default is for an absent member, not for
  // one that is present and empty.
  t->FontName = QString();
  t->Location = {7, -7};
  t->FontSize = 72.125f;
  t->Angle = -33.3f;
  t->TextColor = RGBColor(9, 8, 7);
  t->TextStyle = fsUnderline;
  t->IsVertical = true;
  auto* t2 = AddEditable(d.Texts, new TMapText);
  t2->Text = QStringLiteral("郵便局\u3000前");

  const TDoc back = Read(d.ToJsonUtf8());
  ExpectSameDocument(*back, d);
  // The text form goes through UTF-16 and gives the same document.
  ExpectSameDocument(*TDoc(TMapData::FromJson(d.ToJson())), d);
  // And writing the copy again gives the same text.
  EXPECT_EQ(back->ToJsonUtf8(), d.ToJsonUtf8());
}

TEST(MapFileWrite, DoesNotChangeTheDocumentAndPicturesAreNotStored) {
  TMapData d = SmallDocument();
  // Gives the symbol a picture, which the text has no room for: ImageFile is written empty all the
  // same, and the symbol read back has no picture. The document that was written keeps its own.
  d.Symbols.EditAt(0, [](TMapSymbol& s) { s.Image = TBitmap(QImage(8, 8, QImage::Format_RGB32)); });
  const QByteArray json = d.ToJsonUtf8();
  EXPECT_FALSE(d.Symbols[0]->Image.Empty());
  EXPECT_TRUE(json.contains("\"ImageFile\": \"\""));
  EXPECT_TRUE(Read(json)->Symbols[0]->Image.Empty());
}

// ---------------------------------------------------------------- reading

TEST(MapFileRead, LineWithOnlyPointsTakesTheDefaults) {
  // The least that each kind of element may hold: a line needs Points, a text needs Location, and
  // a symbol needs nothing. Everything else falls back to the defaults checked below, which older
  // or hand-made files rely on, so changing a default changes how such files look.
  const TDoc d = Read(R"({"Lines":[{"Points":[]}],"Symbols":[{}],"Texts":[{"Location":{}}]})");
  ASSERT_EQ(d->Lines.Count(), 1);
  const TMapLine& l = *d->Lines[0];
  EXPECT_EQ(l.LineType, QStringLiteral("実線"));
  EXPECT_EQ(l.DrawMode, QStringLiteral("自由曲線"));
  EXPECT_EQ(l.Text, QString());
  EXPECT_EQ(l.FontName, QStringLiteral("MS UI Gothic"));
  EXPECT_EQ(l.FontSize, 16.0f);
  EXPECT_EQ(l.LineWidth, 10.0f);
  EXPECT_EQ(l.TextStyle, 0);
  EXPECT_EQ(l.TextColor, clBlack);
  EXPECT_EQ(l.LineColor, clBlack);
  EXPECT_EQ(l.FillColor, clWhite);
  EXPECT_FALSE(l.IsFilled);
  EXPECT_FALSE(l.IsVertical);
  EXPECT_TRUE(l.Points.isEmpty());
  const TMapSymbol& s = *d->Symbols[0];
  EXPECT_EQ(s.Width, 32);
  EXPECT_EQ(s.Height, 32);
  EXPECT_EQ(s.SymbolNumber, 0);
  EXPECT_EQ(s.Location, TPoint(0, 0));
  EXPECT_FALSE(s.IsTransparent);
  const TMapText& t = *d->Texts[0];
  EXPECT_EQ(t.FontName, QStringLiteral("MS UI Gothic"));
  EXPECT_EQ(t.FontSize, 16.0f);
  EXPECT_EQ(t.Angle, 0.0f);
  EXPECT_EQ(t.Location, TPoint(0, 0));
}

TEST(MapFileRead, KeepsOrderAndIgnoresUnknownMembers) {
  // Members may come in any order, here Points before LineType and Y before X, while the order of
  // array elements is kept. The "Lines" inside "Extra" is not the document's list, even though it
  // comes first. Blanks and line ends around the object are allowed.
  const TDoc d = Read(
      R"( {"Extra":{"Lines":5},"Lines":[{"Points":[{"X":1,"Y":2},{"Y":4,"X":3,"Z":9},{}],"LineType":"川"},)"
      R"({"Points":[],"LineType":"橋"}],"Symbols":[{"SymbolNumber":2},{"SymbolNumber":1}],)"
      R"("Texts":[{"Text":"b","Location":{"X":5}},{"Text":"a","Location":{"Y":6}}]} )"
      "\r\n");
  ASSERT_EQ(d->Lines.Count(), 2);
  EXPECT_EQ(d->Lines[0]->LineType, QStringLiteral("川"));
  // The outer parentheses keep the commas of the braced list from being taken as separators of
  // macro arguments.
  EXPECT_EQ(d->Lines[0]->Points, (QList<TPoint>{{1, 2}, {3, 4}, {0, 0}}));
  EXPECT_EQ(d->Lines[1]->LineType, QStringLiteral("橋"));
  EXPECT_EQ(d->Symbols[0]->SymbolNumber, 2);
  EXPECT_EQ(d->Symbols[1]->SymbolNumber, 1);
  EXPECT_EQ(d->Texts[0]->Text, "b");
  EXPECT_EQ(d->Texts[0]->Location, TPoint(5, 0));
  EXPECT_EQ(d->Texts[1]->Location, TPoint(0, 6));
}

// One scalar member of a line read from its literal text.
struct TScalarCase {
  const char* Name;
  const char* Json;  // the member(s), as they stand in the line object
  std::function<void(const TMapLine&)> Check;
};

class MapFileScalar : public testing::TestWithParam<TScalarCase> {};

// Each case is put into a line that is otherwise complete, so a bad value shows up as a default or
// converted member and not as a failed load. No scalar in this table makes the reader refuse the
// document.
TEST_P(MapFileScalar, ReadsByTheRules) {
  const TDoc d = Read(LineDoc(GetParam().Json));
  GetParam().Check(*d->Lines[0]);
}

// The third argument becomes the body of a lambda, so one case can hold several expectations
// separated by semicolons. Commas inside the parentheses of EXPECT_EQ are fine, but one outside
// any parentheses would split the argument. The macro is undefined after the table.
#define CASE(name, json, expr)                  \
  TScalarCase {                                 \
    name, json, [](const TMapLine& l) { expr; } \
  }

// A value that doesn't fit its member never fails the load, but what replaces it depends on the
// type: numbers take the default, booleans become false, and a string given an object or array
// becomes empty. 4294901760 has the same bits as -65536, 0xFFFF0000, yet gives black and not red
// because it exceeds INT32_MAX. Style 19 is 16 + 2 + 1 and keeps bold and italic. Blanks may stand
// on both sides of a float's text, but only before an integer's. 1e39 is too large and gives the
// default, while 1e-400 is too small and gives zero.
INSTANTIATE_TEST_SUITE_P(
    Table, MapFileScalar,
    testing::Values(
        // Integers: the literal must be a 32-bit decimal integer.
        CASE("IntPlain", R"("TextStyle": 5)", EXPECT_EQ(l.TextStyle, fsBold | fsUnderline)),
        CASE("IntWithFractionIsDefault", R"("TextColorArgb": -65536.0)", EXPECT_EQ(l.TextColor, clBlack)),
        CASE("IntWithExponentIsDefault", R"("TextColorArgb": -1E0)", EXPECT_EQ(l.TextColor, clBlack)),
        CASE("IntFromString", R"("TextColorArgb": "-65536")", EXPECT_EQ(l.TextColor, RGBColor(255, 0, 0))),
        CASE("IntLeadingBlanksAndPlus", R"("TextColorArgb": "  +255")",
             EXPECT_EQ(l.TextColor, RGBColor(0, 0, 255))),
        CASE("IntTrailingBlankIsDefault", R"("LineColorArgb": "255 ")", EXPECT_EQ(l.LineColor, clBlack)),
        CASE("IntHexIsDefault", R"("LineColorArgb": "0xFF")", EXPECT_EQ(l.LineColor, clBlack)),
        CASE("IntEmptyIsDefault", R"("FillColorArgb": "")", EXPECT_EQ(l.FillColor, clWhite)),
        CASE("IntTrueIsDefault", R"("FillColorArgb": true)", EXPECT_EQ(l.FillColor, clWhite)),
        CASE("IntNullIsDefault", R"("FillColorArgb": null)", EXPECT_EQ(l.FillColor, clWhite)),
        CASE("IntArrayIsDefault", R"("FillColorArgb": [1])", EXPECT_EQ(l.FillColor, clWhite)),
        CASE("IntBeyond32BitsIsDefault", R"("LineColorArgb": 4294901760)", EXPECT_EQ(l.LineColor, clBlack)),
        CASE("IntFarBeyondIsDefault", R"("LineColorArgb": 99999999999999999999999)",
             EXPECT_EQ(l.LineColor, clBlack)),
        // Colours: ARGB, alpha ignored.
        CASE("ColorRedNegative", R"("LineColorArgb": -65536)", EXPECT_EQ(l.LineColor, RGBColor(255, 0, 0))),
        CASE("ColorRedWithoutAlpha", R"("LineColorArgb": 16711680)",
             EXPECT_EQ(l.LineColor, RGBColor(255, 0, 0))),
        CASE("ColorBlue", R"("LineColorArgb": -16776961)", EXPECT_EQ(l.LineColor, RGBColor(0, 0, 255))),
        CASE("ColorWhite", R"("LineColorArgb": -1)", EXPECT_EQ(l.LineColor, clWhite)),
        // Styles: only the four low bits count.
        CASE("StyleHighBitsIgnored", R"("TextStyle": 19)", EXPECT_EQ(l.TextStyle, fsBold | fsItalic)),
        CASE("StyleNegative", R"("TextStyle": -1)",
             EXPECT_EQ(l.TextStyle, fsBold | fsItalic | fsUnderline | fsStrikeOut)),
        // Floats: decimal with ".", finite in 32 bits, else the default.
        CASE("FloatInteger", R"("FontSize": 12)", EXPECT_EQ(l.FontSize, 12.0f)),
        CASE("FloatExponent", R"("FontSize": 2.5E1)", EXPECT_EQ(l.FontSize, 25.0f)),
        CASE("FloatFromString", R"("FontSize": " 8.5 ")", EXPECT_EQ(l.FontSize, 8.5f)),
        CASE("FloatComma", R"("FontSize": "8,5")", EXPECT_EQ(l.FontSize, 16.0f)),
        CASE("FloatBeyondDouble", R"("FontSize": 1e400, "LineWidth": -1e309)", EXPECT_EQ(l.FontSize, 16.0f);
             EXPECT_EQ(l.LineWidth, 10.0f)),
        CASE("FloatBeyondFloat", R"("FontSize": 1e39)", EXPECT_EQ(l.FontSize, 16.0f)),
        CASE("FloatBelowDoubleIsZero", R"("FontSize": 1e-400)", EXPECT_EQ(l.FontSize, 0.0f)),
        CASE("FloatNegativeZeroIsZero", R"("FontSize": -0.0, "LineWidth": -1e-400)",
             EXPECT_FALSE(std::signbit(l.FontSize));
             EXPECT_FALSE(std::signbit(l.LineWidth))),
        CASE("FloatInfinityText", R"("FontSize": "inf", "LineWidth": "NaN")", EXPECT_EQ(l.FontSize, 16.0f);
             EXPECT_EQ(l.LineWidth, 10.0f)),
        CASE("FloatHexText", R"("FontSize": "0x10")", EXPECT_EQ(l.FontSize, 16.0f)),
        CASE("FloatLongLiteral",
             R"("FontSize": 12.500000000000000000000000000000000000000000000000000000000000000000000001)",
             EXPECT_EQ(l.FontSize, 12.5f)),
        // Booleans: "true" in any case.
        CASE("BoolTrueString", R"("IsFilled": "True", "IsVertical": "TRUE")", EXPECT_TRUE(l.IsFilled);
             EXPECT_TRUE(l.IsVertical)),
        CASE("BoolOneIsFalse", R"("IsFilled": 1)", EXPECT_FALSE(l.IsFilled)),
        CASE("BoolYesIsFalse", R"("IsFilled": "yes")", EXPECT_FALSE(l.IsFilled)),
        CASE("BoolLiteral", R"("IsFilled": true, "IsVertical": false)", EXPECT_TRUE(l.IsFilled);
             EXPECT_FALSE(l.IsVertical)),
        // Strings: the value's text.
        CASE("StringNull", R"("Text": null)", EXPECT_EQ(l.Text, "null")),
        CASE("StringNumberLiteral", R"("Text": 12.50e+1)", EXPECT_EQ(l.Text, "12.50e+1")),
        CASE("StringTooBigNumberLiteral", R"("Text": -1E400)", EXPECT_EQ(l.Text, "-1E400")),
        CASE("StringBoolean", R"("Text": false)", EXPECT_EQ(l.Text, "false")),
        CASE("StringObjectIsEmpty", R"("LineType": {"a": 1}, "DrawMode": [])",
             EXPECT_EQ(l.LineType, QString());
             EXPECT_EQ(l.DrawMode, QString())),
        CASE("StringEscapes", R"("Text": "\u6771\u4eac\ud83d\ude00\/\u0000x")",
             EXPECT_EQ(l.Text, QStringLiteral("東京😀/") + QChar(0) + "x")),
        // Names: exact case, first member wins.
        CASE("KeyCase", R"("linetype": "川", "LINETYPE": "川")",
             EXPECT_EQ(l.LineType, QStringLiteral("実線"))),
        CASE("DuplicateFirstWins", R"("LineType": "川", "LineType": "橋", "FontSize": 9, "FontSize": 1)",
             EXPECT_EQ(l.LineType, QStringLiteral("川"));
             EXPECT_EQ(l.FontSize, 9.0f))),
    [](const testing::TestParamInfo<TScalarCase>& i) { return std::string(i.param.Name); });

#undef CASE

// Json holds the members as they stand between the point's braces. LineDoc supplies the line
// around them.
struct TPointCase {
  const char* Name;
  const char* Json;
  TPoint Expected;
};

class MapFilePoint : public testing::TestWithParam<TPointCase> {};

TEST_P(MapFilePoint, ReadsIntegersOnly) {
  // value(0) returns a default point if the list is empty, where an index would run past its end,
  // so a reader that drops the point gives a failed comparison and not a crash.
  EXPECT_EQ(Read(LineDoc("", GetParam().Json))->Lines[0]->Points.value(0), GetParam().Expected);
}

// Each coordinate falls back on its own: with X 12.0 and Y 4 the point is (0, 4), not (0, 0). A
// number one past either end of the 32-bit range gives 0, and is neither clamped to the limit nor
// wrapped round.
INSTANTIATE_TEST_SUITE_P(
    Table, MapFilePoint,
    testing::Values(TPointCase{"Plain", R"("X": 12, "Y": -3)", {12, -3}},
                    TPointCase{"FractionIsDefault", R"("X": 12.0, "Y": 4)", {0, 4}},
                    TPointCase{"StringIsRead", R"("X": "12", "Y": " -7")", {12, -7}},
                    TPointCase{"Limits", R"("X": -2147483648, "Y": 2147483647)", {INT32_MIN, INT32_MAX}},
                    TPointCase{"BeyondLimits", R"("X": -2147483649, "Y": 2147483648)", {0, 0}},
                    TPointCase{"Missing", R"("IsEmpty": true)", {0, 0}}),
    [](const testing::TestParamInfo<TPointCase>& i) { return std::string(i.param.Name); });

TEST(MapFileRead, ScalarReadersOnAnyValue) {
  rapidjson::Document doc;
  // The flag makes RapidJSON keep each number as its literal text. The readers need that text to
  // tell 12 from 12.0, and to see numbers beyond the double range, which would otherwise be a
  // parse error.
  doc.Parse<rapidjson::kParseNumbersAsStringsFlag>(R"({"n": 7, "n": 8, "s": "x", "o": {}})");
  ASSERT_FALSE(doc.HasParseError());
  // Of two members with the same name the first counts, and the name must match in case.
  EXPECT_EQ(JsonGetInt(doc, "n", -1), 7);
  EXPECT_EQ(JsonGetInt(doc, "N", -1), -1);
  EXPECT_EQ(JsonGetString(doc, "missing", "def"), "def");
  // Present but of the wrong kind is not the same as missing: an object read as a string gives the
  // empty string, and the given default is used only when the member isn't there.
  EXPECT_EQ(JsonGetString(doc, "o", "def"), "");
  EXPECT_FALSE(JsonGetBool(doc, "o", true));  // present but not "true"
  EXPECT_TRUE(JsonGetBool(doc, "missing", true));
  EXPECT_EQ(JsonGetFloat(doc, "s", 2.5f), 2.5f);
  // Not an object: every member is missing.
  EXPECT_EQ(JsonGetInt(doc["s"], "n", -1), -1);
}

// ---------------------------------------------------------------- failures

struct TFailCase {
  // Json is a QByteArray, not a C string, because two cases contain a NUL byte and must carry
  // their length. A literal without a length would end at the NUL, and the reader would never see
  // what follows it.
  const char* Name;
  QByteArray Json;
  QString Message;
};

class MapFileFail : public testing::TestWithParam<TFailCase> {};

TEST_P(MapFileFail, FailsWithItsMessage) { EXPECT_EQ(ReadError(GetParam().Json), GetParam().Message); }

// One message covers everything that isn't a single well-formed JSON object: syntax faults, bad
// UTF-8, text after the end, another kind at the top level, and a byte-order mark. ReadMapFile
// opens files that start with that mark, so it has to be taken off before the bytes get here.
const QString kInvalid = QStringLiteral("地図JSONが不正です。");

// Bad JSON anywhere outranks a fault of the document: "Lines":[5] in a text that lacks its closing
// brace gives the general message, not the one for Lines[0]. So a fault found early can be
// reported only once the rest has been checked. Among document faults the reading order decides,
// not the place in the text: with a bad Texts, then a bad Symbols, then a bad Lines, the message
// names Lines[1].Points. Indexes count from zero. The NUL cases give their lengths by hand, 38 and
// 44 bytes, which must follow any change to the literals.
INSTANTIATE_TEST_SUITE_P(
    Table, MapFileFail,
    testing::Values(
        TFailCase{"Empty", "", kInvalid}, TFailCase{"Blanks", " \r\n\t ", kInvalid},
        TFailCase{"PlainText", "これは地図ではありません", kInvalid}, TFailCase{"Array", "[]", kInvalid},
        TFailCase{"String", "\"Lines\"", kInvalid}, TFailCase{"OpenBrace", "{", kInvalid},
        TFailCase{"SecondObject", "{\"Lines\":[],\"Symbols\":[],\"Texts\":[]}{}", kInvalid},
        TFailCase{"TrailingText", "{\"Lines\":[],\"Symbols\":[],\"Texts\":[]}\r\nx", kInvalid},
        TFailCase{"TextAfterNul", QByteArray("{\"Lines\":[],\"Symbols\":[],\"Texts\":[]}\0x", 38), kInvalid},
        TFailCase{"NulInString", QByteArray("{\"Lines\":[],\"Symbols\":[],\"Texts\":[],\"a\":\"\0\"}", 44),
                  kInvalid},
        TFailCase{"ByteOrderMark", "\xEF\xBB\xBF{\"Lines\":[],\"Symbols\":[],\"Texts\":[]}", kInvalid},
        TFailCase{"InvalidUtf8", "{\"Lines\":[],\"Symbols\":[],\"Texts\":[],\"a\":\"\xC3\x28\"}", kInvalid},
        TFailCase{"OverlongUtf8", "{\"Lines\":[],\"Symbols\":[],\"Texts\":[],\"a\":\"\xC0\xAF\"}", kInvalid},
        TFailCase{"SurrogateUtf8", "{\"Lines\":[],\"Symbols\":[],\"Texts\":[],\"a\":\"\xED\xA0\x80\"}",
                  kInvalid},
        TFailCase{"BeyondUnicode", "{\"Lines\":[],\"Symbols\":[],\"Texts\":[],\"a\":\"\xF4\x90\x80\x80\"}",
                  kInvalid},
        TFailCase{"InvalidUtf8InKey", "{\"\xC3\x28\":1,\"Lines\":[],\"Symbols\":[],\"Texts\":[]}", kInvalid},
        TFailCase{"InvalidUtf8InLineKey",
                  "{\"Lines\":[{\"Points\":[],\"\xED\xA0\x80\":1}],\"Symbols\":[],\"Texts\":[]}", kInvalid},
        TFailCase{"InvalidUtf8InReadString",
                  "{\"Lines\":[{\"Points\":[],\"Text\":\"\xC0\xAF\"}],\"Symbols\":[],\"Texts\":[]}",
                  kInvalid},
        TFailCase{"NonAsciiKeyThenNoTexts", "{\"駅\":1,\"Lines\":[],\"Symbols\":[]}",
                  QStringLiteral("地図JSONに「Texts」がありません。")},
        TFailCase{"CutAtEnd", "{\"Lines\":[],\"Symbols\":[],\"Texts\":[],\"a\":\"\xE6\x9D", kInvalid},
        TFailCase{"RawControlInString", "{\"Lines\":[],\"Symbols\":[],\"Texts\":[],\"a\":\"\x01\"}",
                  kInvalid},
        TFailCase{"BadNumber", R"({"Lines":[],"Symbols":[],"Texts":[],"a":01})", kInvalid},
        TFailCase{"TooBigThenCutCharacter", "{\"a\":1e400,\"b\":\"\xF2", kInvalid},
        TFailCase{"TooBigBadNumber", R"({"Lines":[],"Symbols":[],"Texts":[],"a":1e400.5})", kInvalid},
        TFailCase{"DeepNesting", QByteArray(200000, '['), kInvalid},
        TFailCase{"NoLines", "{}", QStringLiteral("地図JSONに「Lines」がありません。")},
        TFailCase{"LinesLowerCase", R"({"lines":[],"Symbols":[],"Texts":[]})",
                  QStringLiteral("地図JSONに「Lines」がありません。")},
        TFailCase{"LinesNull", R"({"Lines":null,"Symbols":[],"Texts":[]})",
                  QStringLiteral("地図JSONの「Lines」が配列ではありません。")},
        TFailCase{"LinesObject", R"({"Lines":{},"Symbols":[],"Texts":[]})",
                  QStringLiteral("地図JSONの「Lines」が配列ではありません。")},
        TFailCase{"LineNotObject", R"({"Lines":[{"Points":[]},5],"Symbols":[],"Texts":[]})",
                  QStringLiteral("地図JSONの「Lines[1]」がオブジェクトではありません。")},
        TFailCase{"NoPoints", R"({"Lines":[{"Points":[]},{}],"Symbols":[],"Texts":[]})",
                  QStringLiteral("地図JSONに「Lines[1].Points」がありません。")},
        TFailCase{"PointsString", R"({"Lines":[{"Points":"[]"}],"Symbols":[],"Texts":[]})",
                  QStringLiteral("地図JSONの「Lines[0].Points」が配列ではありません。")},
        TFailCase{"PointNotObject", R"({"Lines":[{"Points":[{},[1,2]]}],"Symbols":[],"Texts":[]})",
                  QStringLiteral("地図JSONの「Lines[0].Points[1]」がオブジェクトではありません。")},
        TFailCase{"NoSymbols", R"({"Lines":[],"Texts":[]})",
                  QStringLiteral("地図JSONに「Symbols」がありません。")},
        TFailCase{"SymbolNotObject", R"({"Lines":[],"Symbols":[null],"Texts":[]})",
                  QStringLiteral("地図JSONの「Symbols[0]」がオブジェクトではありません。")},
        TFailCase{"NoTexts", R"({"Lines":[],"Symbols":[]})",
                  QStringLiteral("地図JSONに「Texts」がありません。")},
        TFailCase{"TextsTrue", R"({"Lines":[],"Symbols":[],"Texts":true})",
                  QStringLiteral("地図JSONの「Texts」が配列ではありません。")},
        TFailCase{"NoLocation", R"({"Lines":[],"Symbols":[],"Texts":[{"Text":"x"}]})",
                  QStringLiteral("地図JSONに「Texts[0].Location」がありません。")},
        TFailCase{"LocationArray", R"({"Lines":[],"Symbols":[],"Texts":[{"Location":[]}]})",
                  QStringLiteral("地図JSONの「Texts[0].Location」がオブジェクトではありません。")},
        // The first fault in reading order ("Lines", then "Symbols", then
        // "Texts", each element in turn) is named, wherever it stands.
        TFailCase{"FaultsNamedInReadingOrder", R"({"Texts":[{}],"Symbols":[5],"Lines":[{"Points":[]},{}]})",
                  QStringLiteral("地図JSONに「Lines[1].Points」がありません。")},
        TFailCase{"RequiredMemberAfterTheOthers", R"({"Symbols":[],"Texts":[],"Lines":{}})",
                  QStringLiteral("地図JSONの「Lines」が配列ではありません。")},
        TFailCase{"RequiredMemberInsideAnUnknownOne", R"({"Extra":{"Lines":[]},"Symbols":[],"Texts":[]})",
                  QStringLiteral("地図JSONに「Lines」がありません。")},
        // The first member of a name counts, for the required ones too.
        TFailCase{"FirstLinesCounts", R"({"Lines":null,"Lines":[],"Symbols":[],"Texts":[]})",
                  QStringLiteral("地図JSONの「Lines」が配列ではありません。")},
        TFailCase{"FirstPointsCounts", R"({"Lines":[{"Points":5,"Points":[]}],"Symbols":[],"Texts":[]})",
                  QStringLiteral("地図JSONの「Lines[0].Points」が配列ではありません。")},
        TFailCase{"FirstLocationCounts",
                  R"({"Lines":[],"Symbols":[],"Texts":[{"Location":[],"Location":{}}]})",
                  QStringLiteral("地図JSONの「Texts[0].Location」がオブジェクトではありません。")},
        // A fault of the document does not hide bad JSON after it.
        TFailCase{"WrongKindThenTrailingText", "{\"Lines\":null,\"Symbols\":[],\"Texts\":[]} x", kInvalid},
        TFailCase{"ElementFaultThenCut", R"({"Lines":[5],"Symbols":[],"Texts":[])", kInvalid},
        // Deep nesting and numbers beyond the double range change nothing.
        TFailCase{
            "DeepNestingThenNoTexts",
            "{\"Lines\":[],\"Symbols\":[],\"Deep\":" + QByteArray(100, '[') + QByteArray(100, ']') + "}",
            QStringLiteral("地図JSONに「Texts」がありません。")},
        TFailCase{"TooBigNumberThenNoTexts", R"({"Lines":[],"Symbols":[],"a":1e400})",
                  QStringLiteral("地図JSONに「Texts」がありません。")}),
    [](const testing::TestParamInfo<TFailCase>& i) { return std::string(i.param.Name); });

// FromJson takes a QString and must judge all of it, including what follows a NUL character. Only
// the type of the exception is checked here, not the message. Wrapping the result in TDoc frees
// the document should the call succeed against expectation.
TEST(MapFileRead, TextFormFailsLikeTheBytes) {
  EXPECT_THROW(TDoc(TMapData::FromJson(QStringLiteral("{}") + QChar(0) + "x")), EMapError);
  EXPECT_THROW(TDoc(TMapData::FromJson(QStringLiteral("[]"))), EMapError);
}

TEST(MapFileRead, DeepNestingInsideAValidDocumentIsRead) {
  // A parser that calls itself for each bracket would need 100,000 nested calls here and could run
  // out of stack. The member is unknown, so it is passed over and leaves no trace in the document.
  const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
  const TDoc d = Read("{\"Lines\":[],\"Symbols\":[],\"Texts\":[],\"Deep\":" + deep + "}");
  EXPECT_TRUE(d->Lines.Empty());
}

TEST(MapFileRead, LaterMembersNamedLikeRequiredOnesAreIgnored) {
  // Later "Points", "Location", "Lines" ... add no elements and change none,
  // and one of the wrong kind does not fail the load.
  for (const char* json :
       {R"({"Lines":[{"Points":[{"X":1}],"Points":[{"X":2}]}],"Lines":[{"Points":[]}],"Symbols":[],)"
        R"("Symbols":[{}],"Texts":[{"Location":{"X":3},"Location":{"X":4}}],"Texts":[{"Location":{}}]})",
        R"({"Lines":[{"Points":[{"X":1}],"Points":null}],"Lines":5,"Symbols":[],"Symbols":null,)"
        R"("Texts":[{"Location":{"X":3},"Location":[]}],"Texts":[{}]})"}) {
    SCOPED_TRACE(json);
    const TDoc d = Read(json);
    ASSERT_EQ(d->Lines.Count(), 1);
    // Both texts must give the same document. The first Points holds {"X":1}, and with Y missing
    // that is (1, 0); the first Location holds {"X":3} and gives (3, 0). Nothing from the later
    // members, whether valid or of the wrong kind, may show.
    EXPECT_EQ(d->Lines[0]->Points, (QList<TPoint>{{1, 0}}));
    EXPECT_TRUE(d->Symbols.Empty());
    ASSERT_EQ(d->Texts.Count(), 1);
    EXPECT_EQ(d->Texts[0]->Location, TPoint(3, 0));
  }
}

// Values nested at any depth inside a read member: the members around them
// are read all the same, whether the nesting is shallow or deep.
TEST(MapFileRead, NestedValuesInsideReadMembers) {
  for (int depth : {1, 58, 59, 60, 64, 1000}) {
    SCOPED_TRACE(depth);
    // At depth 1 this is [{"X":7}]. It stands as the value of Text and of the point's X, so the
    // inner "X" has the same name as the member being read. A reader that loses track of the depth
    // would take 7 as the coordinate; the right answer is 0, as for any array.
    const QByteArray nested = QByteArray(depth, '[') + "{\"X\":7}" + QByteArray(depth, ']');
    const TDoc d =
        Read("{\"Lines\":[{\"LineType\":\"川\",\"Text\":" + nested + ",\"Points\":[{\"X\":" + nested +
             ",\"Y\":2,\"Z\":" + nested + "}],\"FontSize\":9}],\"Symbols\":[],\"Texts\":[]}");
    ASSERT_EQ(d->Lines.Count(), 1);
    const TMapLine& l = *d->Lines[0];
    EXPECT_EQ(l.LineType, QStringLiteral("川"));
    EXPECT_EQ(l.Text, QString());
    // FontSize comes after all the nested values, so it reads as 9 only if the reader came out of
    // each of them at the right place.
    EXPECT_EQ(l.FontSize, 9.0f);
    EXPECT_EQ(l.Points, (QList<TPoint>{{0, 2}}));
  }
}

// What the reader made of texts that take its less common paths (first
// members, numbers beyond the double range, values of the wrong kind inside
// read members, nesting), and of the seed and finding files of the fuzzer:
// the message, or the SHA-1 of the document written out again. The outcomes
// were recorded from the earlier reader that parsed a whole tree first.
TEST(MapFileRead, OutcomesOfTheTreeReaderHold) {
  const QString ok = QStringLiteral("ok ");
  // Each entry is a text and its outcome. The digest is of the document as written out again, so
  // it depends on the writer too: a change of layout changes each "ok" entry. Texts that give
  // equal documents share a digest. The one of kEmptyDocument returns for the text with 70 nested
  // brackets and for the one padded with blanks, since neither unknown members nor spacing survive
  // the reading. The last text is 36 bytes of JSON and 28 blanks, 64 in all.
  QList<std::pair<QByteArray, QString>> cases = {
      {kSmallDocument, ok + "e237bb2db5b5193dec7a7517940ddc714baed1ad"},
      {kEmptyDocument, ok + "1715bc48916bdffee74801d5bcbfe3166f4d6fc9"},
      {R"({"Lines":[{"Points":[{"X":1,"X":2,"Y":"3"}],"LineType":"a","LineType":"b"}],"Symbols":[{"X":4,"X":5}],)"
       R"("Texts":[{"Location":{"Y":6,"Y":7},"FontName":null,"IsVertical":"TRUE"}]})",
       ok + "6b1b15949eee6b9810f9872b3372dd230c5b9dd3"},
      {R"({"Lines":[{"Points":[],"Text":1e400,"FontSize":-1e-400,"LineWidth":1e39}],"Symbols":[],"Texts":[]})",
       ok + "19debac8e007c7aced4f09d1de80dcc691b7bc68"},
      {R"({"Lines":[],"Symbols":[{"Width":[{"Width":1}],"Height":{"a":[]},"SymbolNumber":""}],"Texts":[]})",
       ok + "cd858cfd6ec1cd374d58215e37a48dc99be3224e"},
      {R"({"Lines":[],"Symbols":[],"Texts":[{"Location":{"X":{"X":1},"Y":[2]}}],"Texts":null})",
       ok + "7547ff89c3b9dba0a580cd256301cfa227bdf218"},
      {R"({"Lines":[{"Points":[{}]},{"Points":[[]]}],"Symbols":[],"Texts":[]})",
       QStringLiteral("地図JSONの「Lines[1].Points[0]」がオブジェクトではありません。")},
      {R"({"Lines":[],"Symbols":[],"Texts":[{"Location":5}],"Lines":[]})",
       QStringLiteral("地図JSONの「Texts[0].Location」がオブジェクトではありません。")},
      {R"([{"Lines":[],"Symbols":[],"Texts":[]}])", kInvalid},
      {"{\"Lines\":[],\"Symbols\":[],\"Texts\":[],\"a\":" + QByteArray(70, '[') + QByteArray(70, ']') + "}",
       ok + "1715bc48916bdffee74801d5bcbfe3166f4d6fc9"},
      {"{\"Lines\":[{\"Points\":[]}],\"Symbols\":[],\"Texts\":[]," + QByteArray(70, '['), kInvalid},
      // 64 bytes of ASCII: the UTF-8 check takes such text in whole blocks.
      {R"({"Lines":[],"Symbols":[],"Texts":[]})" + QByteArray(28, ' '),
       ok + "1715bc48916bdffee74801d5bcbfe3166f4d6fc9"},
  };
  // Outcomes by file name for both folders read below. A name found in both has one entry, so its
  // two files must give the same outcome.
  const std::map<QString, QString> files = {
      {"ascii-32-bytes.bin", kInvalid},
      {"utf8-lead-at-end.bin", kInvalid},
      {"array.json", kInvalid},
      {"duplicate.json", ok + "1715bc48916bdffee74801d5bcbfe3166f4d6fc9"},
      {"edge.json", ok + "57ec7204113b4307e6f043c9a68e4c7e0c311d32"},
      {"empty.json", ok + "1715bc48916bdffee74801d5bcbfe3166f4d6fc9"},
      {"ints.json", ok + "b99ae0ce1cd4c0b0c1d1b58f14e62b5d4cf8677f"},
      {"nolines.json", QStringLiteral("地図JSONに「Lines」がありません。")},
      {"nolocation.json", QStringLiteral("地図JSONに「Texts[0].Location」がありません。")},
      {"notobject.json", QStringLiteral("地図JSONの「Lines[0]」がオブジェクトではありません。")},
      {"small.json", ok + "e237bb2db5b5193dec7a7517940ddc714baed1ad"},
      {"trailing.json", kInvalid},
  };
  for (const QString& dir : {QStringLiteral(TOVELKA_TEST_DIR "/model/fixtures/fuzz"),
                             QStringLiteral(TOVELKA_TEST_DIR "/../tools/fuzz/corpus")}) {
    const QDir d(dir);
    // A folder that doesn't exist lists no files, and without this check the test would pass
    // having read none of them.
    ASSERT_TRUE(d.exists()) << dir.toStdString();
    for (const QString& name : d.entryList(QDir::Files)) {
      QFile file(d.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      // A file without a recorded outcome stops the test, so adding a seed or a finding means
      // adding its entry above. The check also keeps at() below from throwing.
      ASSERT_TRUE(files.count(name)) << name.toStdString();
      cases.push_back({file.readAll(), files.at(name)});
    }
  }
  for (const auto& [bytes, expected] : cases) {
    // Only the first 200 bytes go into the failure message, which is enough to recognise the case.
    SCOPED_TRACE(bytes.left(200).toStdString());
    // The text in a buffer of its exact size, without the NUL that a
    // QByteArray keeps after its bytes: a read past the end shows under
    // AddressSanitizer (make test-asan).
    const std::vector<char> exact(bytes.begin(), bytes.end());
    // fromRawData doesn't copy: text points into exact, which therefore has to be declared first
    // and outlive every use of text.
    const QByteArray text = QByteArray::fromRawData(exact.data(), qsizetype(exact.size()));
    QString outcome;
    try {
      const TDoc d = Read(text);
      // Hashing the rewritten document takes in every stored member at once, in one short line per
      // case. The hex digits are lower case, as in the tables.
      outcome = ok + QCryptographicHash::hash(d->ToJsonUtf8(), QCryptographicHash::Sha1).toHex();
    } catch (const EMapError& e) {
      outcome = e.Message();
    }
    // Compared as std::string so that a failure prints the Japanese message or the digest as
    // readable text.
    EXPECT_EQ(outcome.toStdString(), expected.toStdString());
  }
}

// A member string that starts with U+FEFF keeps it (QString::fromUtf8 would
// drop it as a byte-order mark), written out and read back alike.
TEST(MapFileRead, StringsKeepALeadingByteOrderMark) {
  // The same character in both forms it can take, as raw UTF-8 bytes in Text and as an escape in
  // LineType. The two may be decoded along different paths, and both must keep it. This mark is
  // inside a string; one in front of the whole text is refused.
  const TDoc d = Read(LineDoc("\"Text\": \"\xEF\xBB\xBFx\", \"LineType\": \"\\ufeff\""));
  EXPECT_EQ(d->Lines[0]->Text, QChar(0xFEFF) + QStringLiteral("x"));
  EXPECT_EQ(d->Lines[0]->LineType, QString(QChar(0xFEFF)));
  TMapData doc;
  AddEditable(doc.Texts, new TMapText)->Text = QChar(0xFEFF) + QStringLiteral("駅");
  EXPECT_TRUE(Read(doc.ToJsonUtf8())->SameAs(doc));
}

// Each escape of a lone surrogate reads as one U+FFFD, wherever it stands:
// in a string RapidJSON reads, in a key, in a value passed over. The writer
// writes a lone surrogate as U+FFFD, so what was read writes out and reads
// back equal.
TEST(MapFileRead, LoneSurrogatesReadAsOneReplacementCharacterEach) {
  const QString r(QChar(0xFFFD));
  struct TCase {
    const char* Json;  // the value of "Text"
    QString Text;
  };
  const TCase cases[] = {
      {R"("\ud800")", r},
      {R"("\udc00")", r},
      {R"("a\uDBFFb\uDC00c")", "a" + r + "b" + r + "c"},
      {R"("\ud800\ud83d\ude00")", r + QStringLiteral("😀")},
      {R"("\ud83d\ude00\ude00")", QStringLiteral("😀") + r},
      {R"("\ud800\u0041")", r + "A"},
      {R"("\ud800\n")", r + "\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Json);
    // Besides the value under test, the text has lone surrogates in an unknown key of the
    // document, and in an unknown key of the line and its value. These are passed over, and must
    // neither fail the load nor change the line.
    const QByteArray json = QByteArray("{\"\\ud800\": 1, \"Lines\": [{\"Points\": [], \"Text\": ") + c.Json +
                            ", \"\\udfff\": \"\\ud800\"}], \"Symbols\": [], \"Texts\": []}";
    const TDoc d = Read(json);
    EXPECT_EQ(d->Lines[0]->Text, c.Text);
    // What was read holds U+FFFD and no lone surrogate any more, so writing and reading it again
    // changes nothing.
    const TDoc back = Read(d->ToJsonUtf8());
    EXPECT_TRUE(back->SameAs(*d));
  }
  TMapData doc;
  // Three units after the "a": D800 and DC00 form the pair for U+10000, and the second DC00 is
  // left alone and is written as U+FFFD. The result is compared with an expected string, as the
  // document in memory still holds the lone unit and wouldn't equal its copy.
  AddEditable(doc.Texts, new TMapText)->Text = QStringLiteral("a") + QChar(0xD800) + QChar(0xDC00) + QChar(0xDC00);
  EXPECT_EQ(Read(doc.ToJsonUtf8())->Texts[0]->Text, QStringLiteral("a𐀀") + r);
  // A lone surrogate escape does not excuse a text that is no JSON.
  EXPECT_EQ(ReadError(R"({"Lines":[],"Symbols":[],"Texts":[],"a":"\ud800",})"), kInvalid);
  // Here the surrogate is in a member that is read, and the fault comes only after the closing
  // brace. Replacing the character must not end the check of the text early.
  EXPECT_EQ(ReadError(R"({"Lines":[{"Points":[],"Text":"\ud800"}],"Symbols":[],"Texts":[]} x)"), kInvalid);
}

// Inputs the fuzzer found faults with, kept as they were found.
TEST(MapFileRead, FuzzFindingsFailCleanlyOrRoundTrip) {
  const QDir dir(QStringLiteral(TOVELKA_TEST_DIR "/model/fixtures/fuzz"));
  const QStringList names = dir.entryList(QDir::Files);
  // An empty or missing folder would make the loop below pass without testing anything.
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Declared outside the try block because the document is still needed after it, for the round
    // trip.
    TDoc d;
    try {
      d = Read(file.readAll());
    } catch (const EMapError&) {
      // A refusal by EMapError is a proper outcome for such input. Any other exception, or a
      // crash, still fails the test. Which outcome each file has is checked in
      // OutcomesOfTheTreeReaderHold; here it is enough that whatever was accepted survives writing
      // and reading.
      continue;
    }
    ExpectSameDocument(*Read(d->ToJsonUtf8()), *d);
  }
}

// The scans of white space and strings take sixteen bytes a step on x86-64,
// whatever the compiler (MSVC does not say __SSE2__).
TEST(MapFileRead, ScansTakeSixteenBytesAStepOnX86) {
#if defined(__x86_64__) || defined(_M_X64) || defined(_M_AMD64)
  // SSE2 belongs to every x86-64 processor, so the wide scans can be chosen when compiling. The
  // slower path would give the same results, and only this constant tells that it was chosen by
  // mistake. Both spellings of the MSVC macro are tested along with the one of GCC and Clang.
  EXPECT_TRUE(MapJsonScan::kSixteenByteScans);
#else
  // On other processors the test is reported as skipped, not passed, so the log shows that the
  // wide scans weren't looked at.
  GTEST_SKIP() << "no sixteen-byte scans for this processor";
#endif
}
