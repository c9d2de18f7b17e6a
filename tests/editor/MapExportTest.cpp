// The export layouts and drawing in bands (editor/MapExport).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "TestUtil.h"
#include "editor/MapExport.h"
#include "editor/MapRenderer.h"

namespace {

using namespace MapExport;

TEST(MapExport, PapersTurnAndParse) {
  TPage page;
  ASSERT_TRUE(ParsePage(QStringLiteral("A4"), page));
  EXPECT_EQ(PaperMillimetres(page), QSizeF(210, 297));
  ASSERT_TRUE(ParsePage(QStringLiteral("postcard:landscape"), page));
  EXPECT_EQ(PaperMillimetres(page), QSizeF(148, 100));
  // One page object serves all the calls, so the upright 182 x 257 also shows that a new parse
  // drops the landscape turn left by the postcard. A lower-case name is accepted.
  ASSERT_TRUE(ParsePage(QStringLiteral("b5"), page));
  EXPECT_EQ(PaperMillimetres(page), QSizeF(182, 257));
  // Refused in turn: an unknown size, an empty string, an unknown turn, and a third part after a
  // valid turn.
  for (const char* bad : {"A3", "", "A4:sideways", "A4:landscape:x"})
    EXPECT_FALSE(ParsePage(QString::fromUtf8(bad), page)) << bad;
}

TEST(MapExport, TheMapIsFittedAndCentredWithinTheMargins) {
  TOptions o;
  o.Page.Paper = TPaper::A4;
  o.Dpi = 300;
  o.Fit = true;
  o.MarginMm = 10;
  const QRectF source(100, 50, 800, 400);  // twice as wide as high
  const TLayout l = MakeLayout(source, o, true);
  // 210 mm / 25.4 * 300 is 2480.3 and 297 mm gives 3507.9, so sizes are rounded to the nearest
  // pixel.
  EXPECT_EQ(l.Size, QSize(2480, 3508));
  const double margin = 10 / 25.4 * 300;
  const QRectF placed = l.MapToDevice.mapRect(source);
  // The width decides the scale, as the source is wider in proportion than the page: 2480.3 less
  // two margins of 118.1 leaves about 2244 pixels for 800, a factor near 2.8.
  EXPECT_NEAR(placed.left(), margin, 0.01);
  EXPECT_NEAR(placed.right(), 210 / 25.4 * 300 - margin, 0.01);
  // The 0.6 allows the centre to come from the exact page height or from the rounded one.
  EXPECT_NEAR(placed.center().y(), 3508 / 2.0, 0.6);
  // At 100 % a map pixel is 1/96 inch; a vector page is in 1/96 inch.
  o.Fit = false;
  EXPECT_NEAR(MakeLayout(source, o, true).MapToDevice.m11(), 300 / 96.0, 1e-9);
  const TLayout pdf = MakeLayout(source, o, false);
  EXPECT_EQ(pdf.Size, QSize(794, 1123));
  EXPECT_NEAR(pdf.MapToDevice.m11(), 1.0, 1e-9);
  // Without paper: the source at the resolution's scale, and nothing moved at 96 dpi.
  TOptions pixels;
  EXPECT_TRUE(MakeLayout(QRectF(0, 0, 300, 200), pixels, true).MapToDevice.isIdentity());
  pixels.Dpi = 192;
  EXPECT_EQ(MakeLayout(QRectF(0, 0, 300, 200), pixels, true).Size, QSize(600, 400));
}

TEST(MapExport, TheExtentHoldsTextsAsTheyAreWritten) {
  TMapData data;
  auto* t = new TMapText;
  t->Text = QStringLiteral("とても長い名前の公園");
  t->Location = TPoint(100, 100);
  t->FontSize = 20;
  data.Texts.Add(t);
  const QRectF e = MapExtent(data, 20);
  EXPECT_LE(e.left(), 80);
  EXPECT_LE(e.top(), 80);
  EXPECT_GT(e.right(), 100 + 10 * 20 + 20);  // ten characters of about 26 pixels
  EXPECT_GT(e.bottom(), 100 + 26);
  // An empty map still has an extent: one pixel at the origin, widened by 20 on each side, 1 + 2 *
  // 20 = 41.
  EXPECT_EQ(MapExtent(TMapData(), 20), QRectF(-20, -20, 41, 41));
}

TEST(MapExport, BandsGiveTheSamePicturesAndCanBeCancelled) {
  TMapData data;
  data.Lines.Add(MakeLine(QStringLiteral("道路"), {{10, 10}, {300, 290}}, 12.0f));
  data.Lines.Add(MakeLine(QStringLiteral("川"), {{10, 200}, {300, 150}}, 20.0f));
  // Around the first band's end (map y 142): styles that paint beyond their points.
  data.Lines.Add(MakeLine(QStringLiteral("信号機"), {{20, 132}, {60, 132}}, 6.0f));
  data.Lines.Add(MakeLine(QStringLiteral("橋"), {{100, 122}, {100, 157}}, 14.0f));
  data.Lines.Add(MakeLine(QStringLiteral("駅"), {{150, 136}, {200, 136}}, 10.0f));
  TMapLine* words = AddEditable(data.Lines, MakeLine(QStringLiteral("文字"), {{200, 134}, {300, 134}}, 10.0f));
  words->Text = QStringLiteral("あいう");
  words->FontSize = 20;
  auto* label = new TMapText;
  label->Text = QStringLiteral("駅前");
  label->FontSize = 24;
  label->TextStyle = fsBold;
  // 24 points are about 32 pixels, so the label reaches from y 117 to about 149, across the band's
  // end.
  label->Location = TPoint(240, 117);
  data.Texts.Add(label);
  TOptions o;
  o.Dpi = 900;  // 3000 x 2813 pixels: three bands
  const TLayout l = MakeLayout(QRectF(0, 0, 320, 300), o, true);
  QImage whole, banded;
  ASSERT_TRUE(MakeImage(whole, l, true, data, QSize(320, 300)));
  std::vector<double> parts;
  ASSERT_TRUE(MakeImage(banded, l, true, data, QSize(320, 300), [&](double p) {
    parts.push_back(p);
    return true;
  }));
  // Progress is reported more than once, never goes back and ends at exactly 1.
  ASSERT_GT(parts.size(), 1u);
  EXPECT_EQ(parts.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(parts.begin(), parts.end()));
  // Smooth edges may differ by a shade where a band ends; nothing more.
  int differ = 0;
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x)
      if (std::abs(qGray(whole.pixel(x, y)) - qGray(banded.pixel(x, y))) > 8) ++differ;
  // The limit is less than one row: 3000 pixels out of about 8.4 million may differ by more than 8
  // grey levels.
  EXPECT_LT(differ, whole.width());
  int calls = 0;
  QImage cancelled;
  // The callback agrees once and refuses the second time. Drawing must stop there, without a third
  // call, and leave no half-drawn image behind.
  EXPECT_FALSE(MakeImage(cancelled, l, true, data, QSize(320, 300), [&](double) { return ++calls < 2; }));
  EXPECT_TRUE(cancelled.isNull());
  EXPECT_EQ(calls, 2);
}

}  // namespace
