// Whole pictures against stored checksums: a small map holding every line
// style, fills, symbols, texts and marks, and the benchmarks' 10,000-line map.
// Any change to the drawing code that moves a single pixel changes a sum.
//
// Glyph pixels depend on the installed Japanese font, so the pictures with
// text are compared only when the font the sums were taken with is the one
// chosen; the pictures without text are compared everywhere.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

#include "../../bench/BenchMaps.h"
#include "TestUtil.h"
#include "RenderImage.h"
#include "editor/MapRenderer.h"
#include "model/MapVocabulary.h"
#include "platform/AppPaths.h"

namespace {

// The font the text sums below were taken with.
const QString SumFont = QStringLiteral("IPAGothic");

// A short SHA-1 of the pixels' colours. With TOVELKA_GOLDEN_DIR set, the
// picture is also saved there under its name, to look at when a sum changes.
std::string Sum(const QImage& img, const char* name) {
  const QString dir = qEnvironmentVariable("TOVELKA_GOLDEN_DIR");
  if (!dir.isEmpty()) img.save(dir + "/" + name + ".png");
  QCryptographicHash h(QCryptographicHash::Sha1);
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = row[x] & 0xFFFFFF;
      h.addData(QByteArrayView(reinterpret_cast<const char*>(&c), 3));
    }
  }
  return h.result().toHex().left(16).toStdString();
}

TBitmap SymbolPicture(bool transparent) {
  return ::SymbolPicture(16, 12, {{QRect(2, 2, 8, 6), QColor(200, 30, 30)}, {QRect(9, 5, 5, 5), QColor(20, 120, 20)}},
                         transparent);
}

// Every style at a few widths and slopes, open and closed, plus fills.
void AddLines(TMapData& d) {
  const QString types[] = {LineTypes::Plain,           LineTypes::Road,    LineTypes::PrivateRailway,
                           LineTypes::NationalRailway, LineTypes::Station, LineTypes::River,
                           LineTypes::Bridge,          LineTypes::Signal,  QStringLiteral("未知の線")};
  int row = 0;
  for (const QString& type : types) {
    const int y = 18 + row * 38;
    const float widths[] = {1.0f, 6.5f, 14.0f};
    for (int k = 0; k < 3; ++k) {
      const int x = 10 + k * 150;
      TMapLine* l = AddEditable(d.Lines, MakeLine(
          type, {{x, y}, {x + 40, y + 3}, {x + 75, y + 25}, {x + 110, y - 4}, {x + 130, y + 10}}, widths[k]));
      l->LineColor = RGBColor(30 + 60 * k, 90, 200 - 50 * k);
    }
    ++row;
  }
  // Closed shapes: a rectangle and a circle-like polygon, filled.
  TMapLine* rect =
      AddEditable(d.Lines, MakeLine(LineTypes::River, {{470, 20}, {560, 20}, {560, 90}, {470, 90}, {470, 20}}, 8));
  rect->IsFilled = true;
  rect->FillColor = RGBColor(250, 220, 120);
  TMapLine* ring = AddEditable(d.Lines, MakeLine(LineTypes::NationalRailway, {}, 9));
  for (int i = 0; i <= 72; ++i) {
    const double a = i * M_PI / 36;
    ring->Points.append(TPoint(int(515 + 40 * std::cos(a)), int(160 + 30 * std::sin(a))));
  }
  ring->IsFilled = true;
  ring->FillColor = RGBColor(200, 240, 200);
  // Steep and vertical lines, and roads that cross.
  d.Lines.Add(MakeLine(LineTypes::PrivateRailway, {{600, 10}, {605, 200}}, 9));
  d.Lines.Add(MakeLine(LineTypes::Plain, {{620, 10}, {640, 200}, {700, 205}}, 3));
  d.Lines.Add(MakeLine(LineTypes::Road, {{470, 230}, {700, 330}}, 10));
  d.Lines.Add(MakeLine(LineTypes::Road, {{480, 330}, {690, 220}}, 7));
  d.Lines.Add(MakeLine(LineTypes::Station, {{500, 300}, {560, 300}, {560, 350}, {500, 350}, {500, 300}}, 5));
  d.Lines.Add(MakeLine(LineTypes::River, {{620, 220}, {622, 221}, {700, 300}}, 12));
}

void AddTextLines(TMapData& d) {
  struct Case {
    QList<TPoint> points;
    bool vertical;
    float size;
  } cases[] = {{{{20, 370}, {300, 370}}, false, 12},
               {{{20, 400}, {120, 420}, {300, 390}}, true, 14},
               {{{330, 360}, {380, 440}}, false, 10},
               {{{400, 440}, {330, 380}}, true, 9}};
  for (const Case& k : cases) {
    auto* l = new TMapLine;
    l->LineType = LineTypes::Text;
    l->Points = k.points;
    l->Text = QStringLiteral("地図の文字A");
    l->FontSize = k.size;
    l->IsVertical = k.vertical;
    l->TextColor = RGBColor(150, 20, 90);
    d.Lines.Add(l);
  }
}

void AddSymbolsAndTexts(TMapData& d) {
  for (int i = 0; i < 4; ++i) {
    TMapSymbol* s = AddSymbol(d, TPoint(420 + 30 * i, 380 + (i % 2) * 10), 16 + 8 * i, 12 + 6 * i);
    s->Image = SymbolPicture(i % 2 == 0);
  }
}

void AddTexts(TMapData& d) {
  struct Case {
    TPoint at;
    float angle;
    bool vertical;
    float size;
  } cases[] = {{{560, 360}, 0, false, 11},
               {{720, 20}, 0, true, 12},
               {{700, 360}, 30, false, 10},
               {{760, 200}, 120, true, 9},
               {{650, 420}, -15, false, 16}};
  for (const Case& k : cases) {
    TMapText* t = AddText(d, k.at, QStringLiteral("交差点B"), k.size);
    t->Angle = k.angle;
    t->IsVertical = k.vertical;
    t->TextColor = RGBColor(20, 20, 160);
  }
}

bool SumFontChosen() { return AppPaths::JapaneseFontFamily() == SumFont; }

}  // namespace

TEST(GoldenTest, EveryStyleWithoutText) {
  TMapData d;
  AddLines(d);
  AddSymbolsAndTexts(d);
  const QList<TPoint> current = {{300, 430}, {340, 420}, {380, 450}};
  TMapMarks marks;
  marks.SelectedLine = d.Lines[3];
  marks.SelectedSymbol = d.Symbols[1];
  marks.Drawing = true;
  marks.Current = &current;
  EXPECT_EQ(Sum(Render(d, marks, 800, 460), "styles"), "40e4b4b2f5832b08");
}

TEST(GoldenTest, EveryStyleWithTexts) {
  if (!SumFontChosen()) GTEST_SKIP() << "text sums were taken with " << SumFont.toStdString();
  TMapData d;
  AddLines(d);
  AddTextLines(d);
  AddSymbolsAndTexts(d);
  AddTexts(d);
  TMapMarks marks;
  marks.SelectedText = d.Texts[2];
  EXPECT_EQ(Sum(Render(d, marks, 800, 460), "texts"), "69964f46f749429b");
}

TEST(GoldenTest, BenchmarkMap) {
  const auto data = BenchMaps::MakeMap();
  // The lines alone first, so that a change in the styles shows whatever the font.
  TMapData lines;
  for (const TMapLine* l : data->Lines)
    if (l->LineType != LineTypes::Text) lines.Lines.Add(l->Clone());
  EXPECT_EQ(Sum(Render(lines, TMapMarks(), BenchMaps::Width, BenchMaps::Height), "bench-lines"),
            "11b3b2386050d500");
  if (!SumFontChosen()) GTEST_SKIP() << "text sums were taken with " << SumFont.toStdString();
  EXPECT_EQ(Sum(Render(*data, TMapMarks(), BenchMaps::Width, BenchMaps::Height), "bench"),
            "02c3cdb5e5ae8beb");
}
