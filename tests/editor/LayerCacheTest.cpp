// The repaint during a gesture comes from cached layers; it must show the
// very pixels of a full repaint.
#include <QImage>
#include <QPainter>

#include "ToolsTestInput.h"
#include "model/MapVocabulary.h"
#include "platform/Canvas.h"

namespace {

class LayerCacheTest : public MapWindowTest {
 protected:
  void SetUp() override {
    MapWindowTest::SetUp();
    Form.resize(400, 300);
    TMapData doc;
    TMapLine* filled = MakeLine(LineTypes::Plain, {{20, 20}, {120, 20}, {120, 120}, {20, 120}, {20, 20}}, 3);
    filled->IsFilled = true;
    filled->FillColor = 0x00FFFF;
    doc.Lines.Add(filled);
    doc.Lines.Add(MakeLine(LineTypes::Road, {{0, 150}, {400, 160}}));
    doc.Lines.Add(MakeLine(LineTypes::NationalRailway, {{30, 250}, {370, 200}}));
    doc.Lines.Add(MakeLine(LineTypes::Station, {{200, 40}, {300, 60}}));
    TMapLine* textLine = MakeLine(LineTypes::Text, {{150, 100}, {380, 110}});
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
    TFormMapTest::Select(Form, TFormMapTest::Data(Form).Texts[0]);
    DrawingSettings.LineType = LineTypes::Road;
    DrawingSettings.LineWidth = 10.0f;
  }

  void ExpectSameAsFullRepaint(const char* moment) {
    const QImage shown = Shown();
    const QImage full = Rendered();
    ASSERT_EQ(shown.size(), full.size()) << moment;
    EXPECT_EQ(Differing(shown, full), 0) << moment;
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

// --- dragging ---

namespace {

struct DragCase {
  const char* name;
  QPoint press;
  std::vector<QPoint> moves;
};

class DragLayerTest : public LayerCacheTest, public ::testing::WithParamInterface<DragCase> {
 protected:
  void SetUp() override {
    LayerCacheTest::SetUp();
    // A river over the road, a later road under it, and a second filled shape.
    TMapData& d = TFormMapTest::Data(Form);
    d.Lines.Add(MakeLine(LineTypes::River, {{250, 60}, {260, 290}}, 6));
    d.Lines.Add(MakeLine(LineTypes::Road, {{330, 20}, {380, 280}}, 14));
    TFormMapTest::ClearSelection(Form);
  }
};

}  // namespace

TEST_P(DragLayerTest, EveryMoveShowsTheSamePixelsAsAFullRepaint) {
  const DragCase& c = GetParam();
  Press(c.press.x(), c.press.y());
  ASSERT_TRUE(Form.SelectedLine() || Form.SelectedSymbol() || Form.SelectedText());
  int i = 0;
  for (const QPoint& p : c.moves) {
    Move(p.x(), p.y());
    ExpectSameAsFullRepaint(("move " + std::to_string(i++)).c_str());
    EXPECT_TRUE(Form.HasDragCache());
  }
  Release(c.moves.back().x(), c.moves.back().y());
  ExpectSameAsFullRepaint("released");
}

// The same drags after the window showed the whole map: the drag starts
// from that picture and draws the layers only around the element.
TEST_P(DragLayerTest, EveryMoveFromTheLastPictureShowsTheSamePixels) {
  const DragCase& c = GetParam();
  Shown();
  Press(c.press.x(), c.press.y());
  int i = 0;
  for (const QPoint& p : c.moves) {
    Move(p.x(), p.y());
    ExpectSameAsFullRepaint(("move " + std::to_string(i)).c_str());
    if (i++ == 0) {
      EXPECT_NE(TFormMapTest::Picture(Form).DragLayersHeld(), QRegion(Surface()->rect()));
    }
  }
  Release(c.moves.back().x(), c.moves.back().y());
  ExpectSameAsFullRepaint("released");
}

INSTANTIATE_TEST_SUITE_P(
    Elements, DragLayerTest,
    ::testing::Values(
        // The road crosses the river, the second road, the railway and the symbol.
        DragCase{"Road", {20, 150}, {{24, 152}, {120, 110}, {300, 60}, {200, 10}, {21, 150}}},
        DragCase{"RiverOverARoad", {255, 175}, {{258, 176}, {200, 100}, {330, 180}, {40, 60}}},
        DragCase{"LaterRoad", {355, 150}, {{350, 150}, {230, 160}, {100, 120}}},
        DragCase{"FilledShape", {120, 70}, {{122, 72}, {250, 150}, {380, 250}}},
        DragCase{"TextLine", {150, 100}, {{152, 101}, {60, 160}, {250, 250}}},
        DragCase{"Symbol", {150, 150}, {{152, 150}, {255, 160}, {40, 60}, {390, 290}}},
        DragCase{"Text", {45, 65}, {{47, 66}, {260, 150}, {150, 150}, {5, 5}}},
        // Across the map in the first move: where it was and where it is lie apart.
        DragCase{"SymbolThrown", {150, 150}, {{385, 285}, {10, 10}, {200, 20}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerCacheTest, UndoAndResizeMidDragShowTheFullRepaint) {
  Press(20, 150);  // the road
  Move(40, 160);
  Move(120, 110);
  ExpectSameAsFullRepaint("dragging");
  EXPECT_TRUE(Form.HasDragCache());
  Key(Qt::Key_Z, Qt::ControlModifier);  // undo the drag while the button is held
  ExpectSameAsFullRepaint("after undo");
  Move(150, 130);  // nothing is selected now: nothing moves
  ExpectSameAsFullRepaint("a move after undo");
  Release(150, 130);

  Press(150, 150);  // the symbol
  Move(160, 150);
  ExpectSameAsFullRepaint("symbol");
  Form.resize(300, 220);
  ProcessEvents();
  Move(200, 180);
  ExpectSameAsFullRepaint("after resize");
  EXPECT_TRUE(Form.HasDragCache());
  Key(Qt::Key_Delete);  // the dragged symbol goes
  Move(210, 190);
  ExpectSameAsFullRepaint("after delete");
  Release(210, 190);
}

// The picture a drag starts from may show another selection than the one
// the press made, or an element another drag left elsewhere.
TEST_F(LayerCacheTest, DragsStartingFromOtherMarksShowTheFullRepaint) {
  // The text's frame is shown; the press on the road selects it instead.
  Shown();
  Press(20, 150);
  Move(25, 148);
  ExpectSameAsFullRepaint("road after the text's frame");
  Move(60, 100);
  ExpectSameAsFullRepaint("road moved on");
  Release(60, 100);

  // The road's highlight is shown; the text is dragged next.
  Press(45, 65);
  Move(50, 70);
  ExpectSameAsFullRepaint("text after the road's highlight");
  Release(50, 70);

  // A drag whose last moves were never shown, then another element's drag.
  Press(150, 150);  // the symbol
  Move(155, 150);
  ExpectSameAsFullRepaint("symbol");
  Move(200, 200);
  Move(210, 205);  // not shown
  Release(210, 205);
  Press(200, 40);  // the station
  Move(202, 44);
  ExpectSameAsFullRepaint("station after an unseen move of the symbol");
  Move(100, 200);
  ExpectSameAsFullRepaint("station moved on");
  Release(100, 200);

  // The text line's highlight (its path is not stroked) shown by the
  // whole repaint after a drag; the next drag takes it away from there.
  Press(150, 100);
  Move(170, 130);
  ExpectSameAsFullRepaint("text line");
  Release(170, 130);
  ExpectSameAsFullRepaint("text line released");
  Press(170, 130);
  Move(230, 135);  // rightwards: the start of its old path lies before its first character
  ExpectSameAsFullRepaint("text line dragged again");
  Release(230, 135);
}
