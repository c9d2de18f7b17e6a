// The picture traced over in the map window: drawn under the map on the
// window's pixels only, whichever way the window paints, and aligned by
// mouse with real events.

#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "ToolsTestInput.h"
#include "editor/MapPicture.h"
#include "editor/MapView.h"
#include "model/MapVocabulary.h"
#include "platform/Canvas.h"

namespace {

const QColor kPictureColor(40, 90, 200);
constexpr TColor kPicture = 0xC85A28;  // kPictureColor as a TColor

class TracePictureTest : public MapWindowTest {
 protected:
  void SetUp() override {
    MapWindowTest::SetUp();
    Form.resize(400, 300);
    ProcessEvents();
    TMapData doc;
    TMapLine* filled = MakeLine(LineTypes::Plain, {{20, 20}, {120, 20}, {120, 120}, {20, 120}, {20, 20}}, 3);
    filled->IsFilled = true;
    filled->FillColor = 0x00FFFF;
    doc.Lines.Add(filled);
    doc.Lines.Add(MakeLine(LineTypes::Road, {{0, 150}, {400, 160}}));
    AddText(doc, {200, 240}, QStringLiteral("公園"));
    Form.LoadMapData(doc);
    // 100 x 60 picture pixels drawn twice as large: map (150, 100) to (350, 220).
    QImage picture(100, 60, QImage::Format_RGB32);
    picture.fill(kPictureColor);
    TTraceSettings s;
    s.Picture = QStringLiteral("/pictures/scan.png");
    s.X = 150;
    s.Y = 100;
    s.Scale = 2;
    s.Opacity = 100;
    Form.Trace().Set(picture, s);
    Form.TraceChanged();
  }

  // The map over the picture, put together here: white, the picture's
  // rectangle in its colour, then the map without its white background.
  QImage MapOverPicture() {
    QImage image(Surface()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      p.fillRect(Form.TraceSurfaceRect(), kPictureColor);
    }
    TCanvas canvas(&image);
    Form.MakeRenderer().RenderBetween(canvas, {TMapRenderer::Background, 0}, TMapRenderer::End());
    return image;
  }

};

}  // namespace

TEST_F(TracePictureTest, TheMapCoversThePictureAndThePictureCoversTheWhite) {
  const QImage shown = Shown();
  EXPECT_EQ(PixelAt(shown, 250, 120), kPicture);   // empty map over the picture
  EXPECT_EQ(PixelAt(shown, 200, 155), clWhite);    // the road's core over it
  EXPECT_EQ(PixelAt(shown, 200, 149), clBlack);    // and its casing
  EXPECT_EQ(PixelAt(shown, 140, 120), clWhite);    // beside the picture
  EXPECT_EQ(PixelAt(shown, 60, 60), TColor(0x00FFFF));  // a fill elsewhere
  EXPECT_EQ(Differing(shown, MapOverPicture()), 0);
}

TEST_F(TracePictureTest, EveryWayOfPaintingPutsThePictureUnderTheMap) {
  EXPECT_EQ(Differing(Shown(), MapOverPicture()), 0) << "whole";
  // While a road is being drawn (layers under and over the preview).
  DrawingSettings.LineType = LineTypes::Road;
  Press(30, 280);
  Move(300, 200);
  ASSERT_TRUE(Form.IsDrawing());
  EXPECT_EQ(Differing(Shown(), MapOverPicture()), 0) << "drawing";
  EXPECT_TRUE(Form.HasLayerCache());
  Release(300, 200);
  // While the filled shape is dragged across it (layers around the dragged one).
  DrawingSettings.LineType = LineTypes::Plain;
  Press(120, 70);
  ASSERT_NE(Form.SelectedLine(), nullptr);
  for (const QPoint p : {QPoint(124, 72), QPoint(250, 150), QPoint(300, 190)}) {
    Move(p.x(), p.y());
    EXPECT_EQ(Differing(Shown(), MapOverPicture()), 0) << "dragged to " << p.x() << ", " << p.y();
    EXPECT_TRUE(Form.HasDragCache());
  }
  Release(300, 190);
}

TEST_F(TracePictureTest, OpacityAndVisibilityChangeOnlyTheWindow) {
  const QImage rendered = Rendered();
  Form.Trace().SetOpacity(50);
  Form.TraceChanged();
  const TColor half = PixelAt(Shown(), 250, 120);
  EXPECT_NEAR(int(half & 0xFF), (40 + 255) / 2, 2);
  EXPECT_NEAR(int((half >> 8) & 0xFF), (90 + 255) / 2, 2);
  EXPECT_NEAR(int((half >> 16) & 0xFF), (200 + 255) / 2, 2);
  Form.Trace().SetVisible(false);
  Form.TraceChanged();
  EXPECT_EQ(Differing(Shown(), rendered), 0);  // hidden: today's pixels exactly
  // Copies, prints and exports draw through RenderTo: never the picture,
  // shown, hidden, aligning or gone.
  Form.Trace().SetVisible(true);
  Form.SetTraceAligning(true);
  EXPECT_EQ(Differing(Rendered(), rendered), 0);
  Form.Trace().Clear();
  Form.TraceChanged();
  EXPECT_EQ(Differing(Rendered(), rendered), 0);
  EXPECT_EQ(Differing(Shown(), rendered), 0);
}

// --- aligning ---

namespace {

struct AlignCase {
  const char* Name;
  QPoint Press;
  QPoint To;
  double X, Y, Scale;  // the placement after the drag
};

class TraceAlignTest : public TracePictureTest, public testing::WithParamInterface<AlignCase> {};

}  // namespace

TEST_P(TraceAlignTest, DragsMoveOrScaleThePictureAndEditNothing) {
  const AlignCase& c = GetParam();
  Form.SetTraceAligning(true);
  ASSERT_TRUE(Form.TraceAligning());
  DrawingSettings.DrawMode = DrawModes::Straight;
  Press(c.Press.x(), c.Press.y());
  Move((c.Press.x() + c.To.x()) / 2, (c.Press.y() + c.To.y()) / 2);
  Move(c.To.x(), c.To.y());
  Release(c.To.x(), c.To.y());
  const TTraceSettings& s = Form.Trace().Settings();
  EXPECT_DOUBLE_EQ(s.X, c.X);
  EXPECT_DOUBLE_EQ(s.Y, c.Y);
  EXPECT_DOUBLE_EQ(s.Scale, c.Scale);
  EXPECT_EQ(Form.Data().Lines.Count(), 2);
  EXPECT_EQ(Form.UndoCount(), 0);
  EXPECT_FALSE(Form.IsModified());
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, TraceAlignTest,
    testing::Values(
        // The picture lies on (150, 100) to (350, 220).
        AlignCase{"Move", {200, 150}, {230, 170}, 180, 120, 2},
        AlignCase{"MoveOverTheRoad", {300, 155}, {100, 135}, -50, 80, 2},
        AlignCase{"BottomRightOutwards", {350, 220}, {450, 280}, 150, 100, 3},
        AlignCase{"BottomRightNearTheHandle", {346, 224}, {446, 284}, 150, 100, 3},
        AlignCase{"TopLeftInwards", {150, 100}, {250, 160}, 250, 160, 1},
        AlignCase{"TopRightAcross", {350, 100}, {250, 160}, 150, 160, 1},
        AlignCase{"BottomLeftBeyondTheOtherCorner", {150, 220}, {500, -100}, 350 - 100 * 0.01, 100, 0.01},
        AlignCase{"OutsideThePicture", {20, 280}, {90, 290}, 150, 100, 2}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TracePictureTest, EscEndsAligningAndTheMouseEditsAgain) {
  Form.SetTraceAligning(true);
  const QImage aligning = Shown();
  // The bottom-right handle: a white square with a blue outline, its
  // centre on the corner.
  EXPECT_EQ(PixelAt(aligning, 346, 222), TColor(0xD77800));
  EXPECT_EQ(PixelAt(aligning, 350, 220), clWhite);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Form.TraceAligning());
  EXPECT_EQ(Differing(Shown(), MapOverPicture()), 0);  // the frame is gone
  DrawingSettings.DrawMode = DrawModes::Straight;
  Drag({{20, 280}, {90, 290}});
  EXPECT_EQ(Form.Data().Lines.Count(), 3);
  // Hiding the picture ends aligning, and it cannot start while hidden.
  Form.SetTraceAligning(true);
  Form.Trace().SetVisible(false);
  Form.TraceChanged();
  EXPECT_FALSE(Form.TraceAligning());
  Form.SetTraceAligning(true);
  EXPECT_FALSE(Form.TraceAligning());
}

TEST_F(TracePictureTest, TwoPointsPinThePictureAndScaleItAboutThePin) {
  Form.SetTraceAligning(true);
  // The picture's point (10, 10), at (170, 120) on the map, taken to (100, 50).
  Drag({{170, 120}, {140, 90}, {100, 50}}, Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(Form.Trace().Settings().X, 80);
  EXPECT_DOUBLE_EQ(Form.Trace().Settings().Y, 30);
  EXPECT_DOUBLE_EQ(Form.Trace().Settings().Scale, 2);
  EXPECT_EQ(PixelAt(Shown(), 100 + 6, 50), TColor(0xD77800));  // the pin's cross
  // The point (60, 40), now at (200, 110), belongs 150, 90 from the pin:
  // three times as far as in the picture.
  Drag({{200, 110}, {220, 120}, {250, 140}}, Qt::ShiftModifier);
  const TTraceSettings& s = Form.Trace().Settings();
  EXPECT_NEAR(s.Scale, 3, 1e-9);
  EXPECT_NEAR(s.X, 100 - 10 * 3, 1e-9);  // the pin stays where it was put
  EXPECT_NEAR(s.Y, 50 - 10 * 3, 1e-9);
  // A plain drag moves the picture and lets the pin go: the next two
  // points start again.
  Drag({{150, 100}, {160, 110}});
  Drag({{160, 110}, {170, 130}}, Qt::ShiftModifier);
  EXPECT_NEAR(Form.Trace().Settings().Scale, 3, 1e-9);
  // That pinned it again; another picture lets the pin go too.
  QImage other(50, 50, QImage::Format_RGB32);
  other.fill(Qt::red);
  Form.PlaceNewTrace(other, QStringLiteral("/pictures/other.png"));
  const TTraceSettings before = Form.Trace().Settings();
  Drag({{20, 20}, {60, 80}}, Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(Form.Trace().Settings().Scale, before.Scale);
  EXPECT_DOUBLE_EQ(Form.Trace().Settings().X, before.X + 40);
  EXPECT_EQ(Form.Data().Lines.Count(), 2);
}

// --- zoom, scroll and drags ---

namespace {

class TraceViewTest : public TracePictureTest {
 protected:
  // What PaintSurface paints, on an image of the surface's size.
  QImage Painted() {
    QImage image(Surface()->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    Form.PaintSurface(painter);
    return image;
  }

  void SetView(int percent, QPoint scroll) {
    int level = 0;
    while (level < TMapView::LevelCount && TMapView::Levels[level].Percent() != percent) ++level;
    ASSERT_LT(level, TMapView::LevelCount);
    Form.ZoomTo(level, 0, 0);
    Form.ScrollTo(scroll);
    ASSERT_EQ(Form.ZoomPercent(), percent);
    ASSERT_EQ(Form.View().Scroll(), scroll);
  }

  // Surface pixels whose colour is more than 2 per channel off the map at
  // the view's zoom laid over white and the picture on the surface: the map
  // drawn after its background on transparent at 100 %, each surface pixel
  // taking the map pixel under it (above 100 %) or the mean of the block
  // under it (below).
  int OffTheMapOverThePicture(const QImage& shown) {
    const TZoom z = Form.View().Zoom();
    const QRect visible = Form.View().VisibleMap(shown.size());
    const QSize extent(visible.right() + 2, visible.bottom() + 2);
    QImage map(extent, QImage::Format_ARGB32_Premultiplied);
    map.fill(Qt::transparent);
    {
      TCanvas canvas(&map);
      TMapRenderer r(Form.Data(), extent.width(), extent.height());
      r.Marks = Form.Editor().Marks();
      r.RenderBetween(canvas, {TMapRenderer::Background, 0}, TMapRenderer::End());
    }
    const QRectF picture = Form.Trace().Shows() ? Form.TraceSurfaceRect() : QRectF();
    int off = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const TPoint m = Form.ToMap(x, y);
        const int den = z.Num >= z.Den ? 1 : z.Den;
        int c[4] = {0, 0, 0, 0};  // a, r, g, b premultiplied
        for (int j = 0; j < den; ++j)
          for (int i = 0; i < den; ++i) {
            const uint32_t p = reinterpret_cast<const uint32_t*>(map.constScanLine(m.Y + j))[m.X + i];
            for (int k = 0; k < 4; ++k) c[k] += int((p >> (24 - 8 * k)) & 0xFF);
          }
        const int n = den * den;
        for (int& v : c) v = (v + n / 2) / n;
        const QColor ground = picture.contains(QPointF(x + 0.5, y + 0.5)) ? kPictureColor : QColor(Qt::white);
        const int g[3] = {ground.red(), ground.green(), ground.blue()};
        const QRgb s = shown.pixel(x, y);
        const int got[3] = {qRed(s), qGreen(s), qBlue(s)};
        for (int k = 0; k < 3; ++k)
          if (std::abs(got[k] - (c[k + 1] + (255 - c[0]) * g[k] / 255)) > 2) {
            ++off;
            break;
          }
      }
    return off;
  }
};

}  // namespace

TEST_F(TraceViewTest, AtOtherZoomsThePictureFollowsTheViewUnderTheMap) {
  // 50 %: the picture on (75, 50) to (175, 110), the road across it at 75 to 80.
  SetView(50, QPoint(0, 0));
  QImage shown = Painted();
  EXPECT_EQ(Form.TraceSurfaceRect(), QRectF(75, 50, 100, 60));
  EXPECT_EQ(PixelAt(shown, 150, 100), kPicture);  // empty map over the picture
  EXPECT_EQ(PixelAt(shown, 60, 100), clWhite);    // beside it
  EXPECT_EQ(OffTheMapOverThePicture(shown), 0);
  // 200 % scrolled: map (100, 75) at the top-left, the picture on (100, 50)
  // to (500, 290), the road's core over it at 155 to 170.
  SetView(200, QPoint(200, 150));
  shown = Painted();
  EXPECT_EQ(Form.TraceSurfaceRect(), QRectF(100, 50, 400, 240));
  EXPECT_EQ(PixelAt(shown, 300, 100), kPicture);
  EXPECT_EQ(PixelAt(shown, 50, 100), clWhite);
  EXPECT_EQ(PixelAt(shown, 300, 162), clWhite);  // the road's core covers it
  EXPECT_EQ(OffTheMapOverThePicture(shown), 0);
  // Panned by small steps (the strips drawn) and back.
  for (const QPoint by : {QPoint(6, 4), QPoint(-3, 7), QPoint(-3, -11)}) {
    Form.ScrollBy(by.x(), by.y());
    EXPECT_EQ(OffTheMapOverThePicture(Painted()), 0) << "panned by " << by.x() << ", " << by.y();
  }
  // Hidden, the view shows the map alone again.
  Form.Trace().SetVisible(false);
  Form.TraceChanged();
  EXPECT_EQ(PixelAt(Painted(), 300, 100), clWhite);
  EXPECT_EQ(OffTheMapOverThePicture(Painted()), 0);
}

TEST_F(TraceViewTest, ADragOnThePictureShowsWhatAWholeRepaintShows) {
  // At 100 %, through a picture of the window's own: the first move starts
  // from the picture last shown and draws the layers only where it needs.
  const QSize size = Surface()->size();
  TMapPicture picture;
  auto paint = [&]() {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    picture.Paint(painter, size, Form.Editor(), Form.Trace().Ground(size, 1.0, Form.TraceSurfaceRect()));
    return image;
  };
  EXPECT_EQ(Differing(paint(), MapOverPicture()), 0) << "still";
  DrawingSettings.LineType = LineTypes::Plain;
  Press(120, 70);
  ASSERT_NE(Form.SelectedLine(), nullptr);
  EXPECT_EQ(Differing(paint(), MapOverPicture()), 0) << "pressed";
  for (const QPoint p : {QPoint(124, 72), QPoint(180, 110), QPoint(250, 150), QPoint(300, 190)}) {
    Move(p.x(), p.y());
    ASSERT_TRUE(Form.Editor().IsMoving());
    EXPECT_EQ(Differing(paint(), MapOverPicture()), 0) << "dragged to " << p.x() << ", " << p.y();
    EXPECT_TRUE(picture.HasDragCache());
    EXPECT_NE(picture.DragLayersHeld(), QRegion(QRect(QPoint(0, 0), size)));  // drawn in regions only
  }
  Release(300, 190);
  EXPECT_EQ(Differing(paint(), MapOverPicture()), 0) << "released";
  // At 200 % the shape dragged back over the picture through the window
  // (its right edge now at map x 300).
  SetView(200, QPoint(400, 250));
  EXPECT_EQ(OffTheMapOverThePicture(Painted()), 0) << "still at 200 %";
  const QPoint at = Form.ToSurface(TPoint(300, 190));
  ASSERT_EQ(at, QPoint(200, 130));
  Press(at.x(), at.y());
  ASSERT_NE(Form.SelectedLine(), nullptr);
  for (const QPoint d : {QPoint(-4, -2), QPoint(-60, -40), QPoint(-120, -80)}) {
    Move(at.x() + d.x(), at.y() + d.y());
    ASSERT_TRUE(Form.Editor().IsMoving());
    EXPECT_EQ(OffTheMapOverThePicture(Painted()), 0) << "dragged by " << d.x() << ", " << d.y();
  }
  Release(at.x() - 120, at.y() - 80);
  EXPECT_EQ(OffTheMapOverThePicture(Painted()), 0) << "released at 200 %";
}
