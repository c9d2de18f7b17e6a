// The repaint during a gesture comes from cached layers; it must show the
// very pixels of a full repaint.
#include <QImage>
#include <QPainter>

#include "ToolsTestInput.h"
#include "platform/Canvas.h"

namespace {

class LayerCacheTest : public MapWindowTest {
 protected:
  void SetUp() override {
    MapWindowTest::SetUp();
    Form.resize(400, 300);
    TMapData doc;
    TMapLine* filled =
        MakeLine(QStringLiteral("実線"), {{20, 20}, {120, 20}, {120, 120}, {20, 120}, {20, 20}}, 3);
    filled->IsFilled = true;
    filled->FillColor = 0x00FFFF;
    doc.Lines.Add(filled);
    doc.Lines.Add(MakeLine(QStringLiteral("道路"), {{0, 150}, {400, 160}}));
    doc.Lines.Add(MakeLine(QStringLiteral("国鉄線"), {{30, 250}, {370, 200}}));
    doc.Lines.Add(MakeLine(QStringLiteral("駅"), {{200, 40}, {300, 60}}));
    TMapLine* textLine = MakeLine(QStringLiteral("文字"), {{150, 100}, {380, 110}});
    textLine->Text = QStringLiteral("中央通り");
    doc.Lines.Add(textLine);
    auto* symbol = new TMapSymbol;
    symbol->Location = TPoint(140, 140);
    symbol->Image.SetSize(20, 20);
    symbol->Image.MutableImage().fill(Qt::magenta);
    doc.Symbols.Add(symbol);
    auto* text = new TMapText;
    text->Text = QStringLiteral("公園");
    text->Location = TPoint(40, 60);
    doc.Texts.Add(text);
    Form.LoadMapData(doc);
    TFormMapTest::SelectedText(Form) = TFormMapTest::Data(Form).Texts[0];
    DrawingSettings.LineType = QStringLiteral("道路");
    DrawingSettings.LineWidth = 10.0f;
  }

  QImage Shown() { return Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  QImage FullRepaint() {
    QImage image(Surface()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    Form.RenderTo(canvas);
    return image;
  }

  void ExpectSameAsFullRepaint(const char* moment) {
    const QImage shown = Shown();
    const QImage full = FullRepaint();
    ASSERT_EQ(shown.size(), full.size()) << moment;
    int differing = 0;
    for (int y = 0; y < full.height(); ++y)
      for (int x = 0; x < full.width(); ++x)
        if (shown.pixel(x, y) != full.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << moment;
  }
};

}  // namespace

TEST_F(LayerCacheTest, AGestureShowsTheSamePixelsAsAFullRepaint) {
  Press(200, 280);  // empty space: a road is being drawn
  Move(250, 200);
  EXPECT_TRUE(Form.IsDrawing());
  ExpectSameAsFullRepaint("first move");
  EXPECT_TRUE(Form.HasLayerCache());
  Move(60, 80);
  ExpectSameAsFullRepaint("over the text and the symbol");
  Move(390, 10);
  ExpectSameAsFullRepaint("later move");
}

TEST_F(LayerCacheTest, UndoAndResizeMidGestureRebuildTheLayers) {
  Press(200, 280);
  Move(250, 200);
  ExpectSameAsFullRepaint("before");
  // The first edit of the map window is undone: nothing to undo yet, so edit first.
  Release(250, 200);
  Press(10, 290);
  Move(100, 290);
  ExpectSameAsFullRepaint("second gesture");
  Key(Qt::Key_Z, Qt::ControlModifier);  // undo while the button is held
  EXPECT_EQ(Form.Data().Lines.Count(), 5);
  Move(150, 250);
  ExpectSameAsFullRepaint("after undo");
  Form.resize(300, 220);
  ProcessEvents();
  Move(160, 200);
  ExpectSameAsFullRepaint("after resize");
  Key(Qt::Key_Delete);  // nothing selected during a drawing; repaints all the same
  Move(170, 210);
  ExpectSameAsFullRepaint("after delete");
}

TEST_F(LayerCacheTest, ThePlacingPreviewUsesTheLayersToo) {
  TBitmap cell;
  cell.SetSize(100, 80);
  cell.MutableImage().fill(Qt::darkGreen);
  Form.UpdateSymbol(&cell, 3);
  Move(150, 150);
  ExpectSameAsFullRepaint("preview over the map");
  EXPECT_TRUE(Form.HasLayerCache());
  Click(150, 150);  // places it: the map changed
  Move(60, 60);
  ExpectSameAsFullRepaint("after placing");
  EXPECT_FALSE(Form.HasLayerCache());  // placed once: no preview left
}

TEST_F(LayerCacheTest, LayersKeepTheResolutionOfAScaledDisplay) {
  Press(200, 280);
  Move(250, 200);
  const QSize logical = Surface()->size();
  auto paint = [&](bool full) {
    QImage image(logical * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (full) {
      TCanvas canvas(&painter);
      Form.RenderTo(canvas);
    } else {
      Form.PaintSurface(painter);
    }
    return image;
  };
  const QImage cached = paint(false);
  EXPECT_TRUE(Form.HasLayerCache());
  EXPECT_EQ(cached, paint(true));
}
