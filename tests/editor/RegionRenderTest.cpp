// Drawing a slice of the render plan for a region of the picture (what the
// drag layers do) gives there the pixels of drawing the whole slice, and
// every line style paints within the reach that leaves lines out.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <random>

#include "TestPixels.h"
#include "TestUtil.h"
#include "editor/MapRenderer.h"
#include "editor/styles/LineStyles.h"
#include "model/MapVocabulary.h"

namespace {

const QString* const AllTypes[] = {&LineTypes::Plain,   &LineTypes::Road,   &LineTypes::PrivateRailway,
                                   &LineTypes::NationalRailway, &LineTypes::Station, &LineTypes::River,
                                   &LineTypes::Bridge,  &LineTypes::Signal, &LineTypes::Text};

// A map of every kind of element at random, many reaching past the edges.
std::unique_ptr<TMapData> RandomMap(uint32_t seed, int w, int h) {
  std::mt19937 rng(seed);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto data = std::make_unique<TMapData>();
  const float widths[] = {0.0f, 1.0f, 2.5f, 4.0f, 7.0f, 10.0f, 15.0f, 24.0f, 40.0f, -9.0f};
  for (int i = 0; i < 160; ++i) {
    auto* line = new TMapLine;
    line->LineType = *AllTypes[size_t(in(0, 8))];
    line->LineWidth = widths[in(0, 9)];
    line->LineColor = RGBColor(in(0, 255), in(0, 255), in(0, 255));
    int x = in(-40, w + 40), y = in(-40, h + 40);
    const int points = in(2, 7);
    for (int k = 0; k < points; ++k) {
      line->Points.append(TPoint(x, y));
      x += in(-70, 70);
      y += in(-70, 70);
    }
    if (in(0, 5) == 0) {
      line->IsFilled = true;
      line->FillColor = RGBColor(in(0, 255), 200, 100);
    }
    line->Text = QStringLiteral("本町通り");
    line->FontSize = float(in(8, 30));
    line->IsVertical = in(0, 3) == 0;
    data->Lines.Add(line);
  }
  for (int i = 0; i < 12; ++i) {
    auto* s = new TMapSymbol;
    s->Image = SymbolPicture(20, 20, {{QRect(4, 4, 12, 12), Qt::red}}, i % 2 == 0);
    s->Location = TPoint(in(-20, w), in(-20, h));
    s->Width = in(8, 60);
    s->Height = in(8, 60);
    data->Symbols.Add(s);
    auto* t = new TMapText;
    t->Text = QStringLiteral("駅前広場");
    t->Location = TPoint(in(-60, w), in(-30, h));
    t->FontSize = float(in(8, 40));
    t->Angle = i % 3 == 0 ? float(in(-180, 180)) : 0.0f;
    t->IsVertical = i % 4 == 1;
    data->Texts.Add(t);
  }
  return data;
}

// The box of the pixels that are not white (null when there are none).
QRect Ink(const QImage& image) {
  int l = image.width(), t = image.height(), r = -1, b = -1;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = y;
      }
  }
  return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

}  // namespace

TEST(RegionRenderTest, ASliceDrawnForARegionHasTheWholeSlicesPixelsThere) {
  using TPlace = TMapRenderer::TPlace;
  constexpr int W = 360, H = 260;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const auto data = RandomMap(seed, W, H);
    TMapRenderer renderer(*data, W, H);
    renderer.Marks.SelectedLine = data->Lines[int(seed) * 7];
    renderer.Marks.SelectedText = data->Texts[int(seed)];
    ASSERT_TRUE(renderer.DrawsInRegions());
    // The whole plan on an opaque image; the middle of it, one line left
    // out, on a transparent one (as the layers over a dragged line).
    struct TSliceCase {
      TPlace From, To;
      TMapRenderer::TMoving Skip;
      QImage::Format Format;
    };
    TMapRenderer::TMoving skip;
    skip.Line = data->Lines[int(seed) * 11];
    const TSliceCase slices[] = {
        {TMapRenderer::Start(), TMapRenderer::End(), {}, QImage::Format_RGB32},
        {{TMapRenderer::Fills, 40}, {TMapRenderer::Texts, 6}, skip, QImage::Format_ARGB32_Premultiplied},
    };
    std::mt19937 rng(seed);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (const TSliceCase& c : slices) {
      QImage whole(W, H, c.Format);
      whole.fill(Qt::transparent);
      {
        TCanvas canvas(&whole);
        renderer.RenderBetween(canvas, c.From, c.To, c.Skip);
      }
      for (int i = 0; i < 25; ++i) {
        // Small and large regions, some at or past the edges, one pixel too.
        const int rw = i == 0 ? 1 : in(1, W / 2), rh = i == 0 ? 1 : in(1, H / 2);
        const QRect region(in(-20, W - 1), in(-20, H - 1), rw, rh);
        QImage part(W, H, c.Format);
        part.fill(Qt::gray);  // anything lies outside the region
        const QRect kept = region & part.rect();
        for (int y = kept.top(); y <= kept.bottom(); ++y)
          for (int x = kept.left(); x <= kept.right(); ++x) part.setPixel(x, y, 0);
        {
          TCanvas canvas(&part);
          renderer.RenderBetween(canvas, c.From, c.To, c.Skip, region);
        }
        EXPECT_EQ(Differing(part, whole, kept), 0)
            << "seed " << seed << ", slice from step " << c.From.Step << ", region " << region.x() << ","
            << region.y() << " " << region.width() << "x" << region.height();
      }
    }
  }
}

TEST(RegionRenderTest, EveryStylePaintsWithinItsReach) {
  constexpr int Size = 560, Mid = Size / 2;
  std::mt19937 rng(7);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const float widths[] = {0.0f, 1.0f, 1.5f, 2.0f, 3.0f, 4.5f, 8.0f, 13.0f, 30.0f, 75.0f, -6.0f, -40.0f,
                          std::numeric_limits<float>::quiet_NaN()};
  for (const QString* type : AllTypes) {
    if (*type == LineTypes::Text) {
      TMapLine text;
      text.LineType = *type;
      EXPECT_TRUE(std::isinf(Styles::Reach(text)));  // depends on the font
      continue;
    }
    for (float width : widths) {
      for (int i = 0; i < 8; ++i) {
        TMapData data;
        TMapLine* line = MakeLine(*type, {});
        line->LineWidth = width;
        // Random turns, a doubled point, a short line, and lines along the
        // axes (where a style reaches furthest past the box).
        const int points = in(2, 5);
        for (int k = 0; k < points; ++k) {
          TPoint p(Mid + in(-60, 60), Mid + in(-60, 60));
          if (k > 0 && i == 0) p = line->Points[0];
          if (k > 0 && i == 1) p = TPoint(line->Points[0].X + in(1, 9), line->Points[0].Y + in(-3, 3));
          if (k > 0 && i == 2) p.Y = line->Points[0].Y;
          if (k > 0 && i == 3) p.X = line->Points[0].X;
          line->Points.append(p);
        }
        data.Lines.Add(line);
        QImage img(Size, Size, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
          TCanvas canvas(&img);
          TMapRenderer(data, Size, Size).RenderTo(canvas);
        }
        const QRect ink = Ink(img);
        if (ink.isNull()) continue;
        const double reach = Styles::Reach(*line) + 1;
        int l = Size, t = Size, r = 0, b = 0;
        for (const TPoint& p : line->Points) {
          l = std::min(l, p.X);
          t = std::min(t, p.Y);
          r = std::max(r, p.X);
          b = std::max(b, p.Y);
        }
        // Pixel centres within the reach (with a pixel to spare).
        EXPECT_GE(ink.left() + 0.5, l - reach) << type->toStdString() << " width " << width;
        EXPECT_GE(ink.top() + 0.5, t - reach) << type->toStdString() << " width " << width;
        EXPECT_LE(ink.right() + 0.5, r + reach) << type->toStdString() << " width " << width;
        EXPECT_LE(ink.bottom() + 0.5, b + reach) << type->toStdString() << " width " << width;
      }
    }
  }
}

// A part of the map drawn on a canvas with an origin (as the parts of a
// zoomed or panned view are) has the pixels of a painter translated to it,
// wide pens and the rivers' own pixels included, on white and on
// transparent.
TEST(RegionRenderTest, APartDrawnFromAnOriginHasTheTranslatedPaintersPixels) {
  constexpr int W = 360, H = 260;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const auto data = RandomMap(seed, W, H);
    for (const QRect part : {QRect(37, 21, 150, 110), QRect(200, 5, 160, 255), QRect(0, 140, 90, 120)}) {
      TMapRenderer renderer(*data, part.right() + 1, part.bottom() + 1);
      renderer.Marks.SelectedLine = data->Lines[int(seed) * 5];
      for (const bool onWhite : {true, false}) {
        const QImage::Format format = onWhite ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
        const TMapRenderer::TPlace from =
            onWhite ? TMapRenderer::Start() : TMapRenderer::TPlace{TMapRenderer::Background, 0};
        QImage byOrigin(part.size(), format), byPainter(part.size(), format);
        byOrigin.fill(Qt::transparent);
        byPainter.fill(Qt::transparent);
        {
          TCanvas canvas(&byOrigin, part.topLeft());
          ASSERT_TRUE(canvas.SetsPixels());
          renderer.RenderBetween(canvas, from, TMapRenderer::End());
        }
        {
          QPainter painter(&byPainter);
          painter.translate(-part.left(), -part.top());
          TCanvas canvas(&painter);
          renderer.RenderBetween(canvas, from, TMapRenderer::End());
        }
        EXPECT_EQ(Differing(byOrigin, byPainter, byOrigin.rect()), 0)
            << "seed " << seed << ", part at " << part.x() << "," << part.y() << (onWhite ? "" : ", on transparent");
      }
    }
  }
}
