// Very long lines and texts: the visible pixels are those of a short
// equivalent, and the canvas work stays within a budget set by what shows.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "TestUtil.h"
#include "editor/MapRenderer.h"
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
