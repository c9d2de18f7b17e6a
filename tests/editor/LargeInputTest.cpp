// Very long lines and texts: the visible pixels are those of a short
// equivalent, and the canvas work stays within a budget set by what shows.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "TestUtil.h"
#include "editor/MapRenderer.h"
#include "editor/styles/StyleDraw.h"
#include "model/MapVocabulary.h"

namespace {

constexpr int W = 400, H = 300;

struct TRendered {
  QImage Image;
  uint64_t DrawCalls = 0;
};

TRendered Render(const TMapData& data) {
  TRendered r;
  r.Image = QImage(W, H, QImage::Format_RGB32);
  TCanvas canvas(&r.Image);
  TMapRenderer(data, W, H).RenderTo(canvas);
  r.DrawCalls = canvas.DrawCalls;
  return r;
}

TMapLine* AddLine(TMapData& d, const QString& type, float width) {
  TMapLine* l = AddEditable(d.Lines, MakeLine(type, {}, width));
  l->LineColor = 0x2040C0;
  return l;
}

}  // namespace

TEST(LargeInputTest, ZigZagRiverOfManyPoints) {
  // Back and forth between two points 300 apart, ten wavelengths: every pass
  // repeats the waves of the first two.
  const TPoint a(50, 50), b(290, 230);
  TMapData longOne, shortOne;
  TMapLine* river = AddLine(longOne, LineTypes::River, 20);
  for (int i = 0; i < 100000; ++i) river->Points.append(i % 2 ? b : a);
  AddLine(shortOne, LineTypes::River, 20)->Points = {a, b, a, b};
  const TRendered got = Render(longOne), want = Render(shortOne);
  EXPECT_EQ(got.Image, want.Image);
  EXPECT_LT(got.DrawCalls, 200u);
}

TEST(LargeInputTest, LongLinesOutsideTheCanvasAreSkipped) {
  // A line that crosses the canvas and then runs on for a million points far away.
  for (const QString& type :
       {LineTypes::Road, LineTypes::Plain, LineTypes::PrivateRailway, LineTypes::Station}) {
    TMapData longOne, shortOne;
    const QList<TPoint> visible = {{-50, 100}, {180, 40}, {250, 320}, {450, 200}, {600, 500}};
    TMapLine* road = AddLine(longOne, type, 10);
    road->Points = visible;
    for (int i = 0; i < 1000000; ++i) road->Points.append(TPoint(10000 + (i % 2) * 10000, 10000 + i % 7));
    AddLine(shortOne, type, 10)->Points = visible;
    const TRendered got = Render(longOne), want = Render(shortOne);
    EXPECT_EQ(got.Image, want.Image) << type.toStdString();
    EXPECT_LT(got.DrawCalls, want.DrawCalls + 10) << type.toStdString();
  }
}

TEST(LargeInputTest, LongRoadInsideTheCanvasDrawnInPiecesKeepsItsPixels) {
  // 6,000 points wandering over the canvas, against Qt stroking it whole.
  TMapData data;
  TMapLine* road = AddLine(data, LineTypes::Road, 10);
  uint32_t seed = 5;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % uint32_t(n));
  };
  TPoint at(200, 150);
  for (int i = 0; i < 6000; ++i) {
    road->Points.append(at);
    at = TPoint(std::clamp(at.X + next(61) - 30, -20, W + 20), std::clamp(at.Y + next(61) - 30, -20, H + 20));
  }
  QImage want(W, H, QImage::Format_RGB32);
  want.fill(Qt::white);
  {
    QPainter p(&want);
    QPolygon poly;
    for (const TPoint& pt : road->Points) poly << QPoint(pt.X, pt.Y);
    p.setPen(QPen(Qt::black, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(poly);
    p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(poly);
  }
  EXPECT_EQ(Render(data).Image, want);
}

TEST(LargeInputTest, TextOfAMillionCharactersWritesOnlyWhatShows) {
  QString many(1000000, QChar(u'あ'));
  for (qsizetype i = 0; i < many.size(); i += 7) many[i] = QChar(u'W');
  // Along a path a million pixels long: one character per pixel of path,
  // the same places as the first thousand along a path a thousand long.
  TMapData longOne, shortOne;
  TMapLine* l = AddLine(longOne, LineTypes::Text, 1);
  l->Points = {{-300, 150}, {1000000 - 300, 150}};
  l->Text = many;
  TMapLine* s = AddLine(shortOne, LineTypes::Text, 1);
  s->Points = {{-300, 150}, {700, 150}};
  s->Text = many.left(1000);
  // And placed texts turned by 30 degrees, and written downwards.
  for (bool vertical : {false, true}) {
    TMapText* t = AddText(longOne, TPoint(-200, vertical ? -5000 : 20), many, 12);
    t->Angle = vertical ? 0 : 30;
    t->IsVertical = vertical;
    TMapText* u =
        AddText(shortOne, TPoint(-200, vertical ? -5000 : 20), many.left(vertical ? 400 : 1000), 12);
    u->Angle = t->Angle;
    u->IsVertical = vertical;
  }
  const TRendered got = Render(longOne), want = Render(shortOne);
  EXPECT_EQ(got.Image, want.Image);
  EXPECT_LT(got.DrawCalls, 2000u);
}

namespace {

// Whether any pixel of the image in the columns from x to before `to` (the
// right edge by default) is not white.
bool DrawnFrom(const QImage& image, int x, int to = W) {
  for (int y = 0; y < image.height(); ++y)
    for (int i = x; i < to; ++i)
      if ((image.pixel(i, y) & 0xFFFFFF) != 0xFFFFFF) return true;
  return false;
}

// count points scattered over the left half (seeded), then a last stretch
// across the right quarter.
QList<TPoint> ScatteredThenRight(int count) {
  QList<TPoint> points;
  uint32_t seed = 11;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % uint32_t(n));
  };
  for (int i = 0; i < count; ++i) points.append(TPoint(10 + next(W / 2 - 40), 10 + next(H - 20)));
  points.append(TPoint(W * 3 / 4 + 10, H / 2));
  points.append(TPoint(W - 20, H / 2));
  return points;
}

}  // namespace

// A line of many points scattered over the canvas is drawn up to the bound
// of its style and no further: a few thousand points are drawn whole, sixty
// thousand stop in the scattered part (a station still ends in its blocks).
TEST(LargeInputTest, ScatteredPointsAreDrawnUpToTheirBound) {
  for (const QString& type : {LineTypes::River, LineTypes::Road, LineTypes::Station, LineTypes::Plain}) {
    for (int count : {2000, 60000}) {
      TMapData data;
      AddLine(data, type, 10)->Points = ScatteredThenRight(count);
      const QImage image = Render(data).Image;
      EXPECT_TRUE(DrawnFrom(image, 0)) << type.toStdString();
      EXPECT_EQ(DrawnFrom(image, W * 3 / 4, W - 40), count < 60000) << type.toStdString() << " " << count;
    }
  }
}

// Many short lines are drawn up to the bound of the canvas's work on lines:
// a line after them that lies elsewhere is left out once they have used it.
TEST(LargeInputTest, ManyShortLinesAreDrawnUpToTheBound) {
  for (const QString& type : {LineTypes::Station}) {
    for (int count : {1000, 70000}) {
      TMapData data;
      for (int i = 0; i < count; ++i) {
        const TPoint a(10 + i % (W / 2 - 40), 10 + (i / 7) % (H - 20));
        AddLine(data, type, 4)->Points = {a, TPoint(a.X + 2, a.Y)};
      }
      AddLine(data, type, 4)->Points = {{W * 3 / 4 + 10, H / 2}, {W - 20, H / 2}};
      const QImage image = Render(data).Image;
      EXPECT_EQ(DrawnFrom(image, W * 3 / 4), count < 70000) << type.toStdString() << " " << count;
    }
  }
}

// Texts in more distinct fonts than a canvas makes: a text written after
// them in a font not kept any more is left out.
TEST(LargeInputTest, TextsInTooManyFontsAreNotAllWritten) {
  for (int fonts : {MaxCanvasFonts - 1, MaxCanvasFonts}) {
    TMapData data;
    for (int i = 1; i <= fonts; ++i) AddText(data, {-5000, -5000}, QStringLiteral("字"), float(i));
    AddText(data, {W * 3 / 4 + 10, H / 2}, QStringLiteral("駅"), 12.0f);
    const QImage image = Render(data).Image;
    EXPECT_EQ(DrawnFrom(image, W * 3 / 4), fonts < MaxCanvasFonts) << fonts;
  }
}

// A busy map of 10,000 short lines of every type, as the benchmarks draw,
// stays far within the bound on the canvas's work on lines, so it is drawn
// whole.
TEST(LargeInputTest, ABusyMapStaysFarWithinTheLineBound) {
  const QString types[] = {LineTypes::Plain,  LineTypes::Road,  LineTypes::PrivateRailway,
                           LineTypes::NationalRailway, LineTypes::Station, LineTypes::River,
                           LineTypes::Bridge, LineTypes::Signal};
  TMapData data;
  uint32_t seed = 3;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % uint32_t(n));
  };
  for (int i = 0; i < 10000; ++i) {
    TMapLine* l = AddLine(data, types[i % 8], float(4 + next(12)));
    TPoint at(next(816), next(489));
    for (int k = 0, n = 2 + next(5); k < n; ++k) {
      l->Points.append(at);
      at = TPoint(at.X + next(161) - 80, at.Y + next(161) - 80);
    }
  }
  QImage image(816, 489, QImage::Format_RGB32);
  TCanvas canvas(&image);
  TMapRenderer(data, 816, 489).RenderTo(canvas);
  EXPECT_LT(canvas.DrawCalls, Styles::MaxLineDrawCalls / 2);
}
