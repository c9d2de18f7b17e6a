// The picture traced over in the map window: drawn under the map on the
// window's pixels only, whichever way the window paints, and aligned by
// mouse with real events.

#include <QImage>
#include <QPainter>

#include "ToolsTestInput.h"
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

  QImage Shown() { return Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // What RenderTo gives: copies, prints and exports.
  QImage Rendered() {
    QImage image(Surface()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    Form.RenderTo(canvas);
    return image;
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

  static int Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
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
