// The map window's view: zoom and scroll change what the window shows and
// where the pointer lands on the map, never the document or its copies.
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "TestPixels.h"
#include "ToolsTestInput.h"
#include "editor/MapView.h"
#include "model/MapVocabulary.h"
#include "platform/Canvas.h"

namespace {

int LevelOf(int percent) {
  for (int i = 0; i < TMapView::LevelCount; ++i)
    if (TMapView::Levels[i].Percent() == percent) return i;
  ADD_FAILURE() << "no level of " << percent << " %";
  return TMapView::HundredLevel;
}

class MapViewTest : public MapWindowTest {
 protected:
  void SetUp() override {
    MapWindowTest::SetUp();
    Form.resize(240, 160);
    ProcessEvents();
  }

  // A map with something in every colour band, larger than the window.
  void LoadSampleMap() {
    TMapData doc;
    doc.Lines.Add(MakeLine(LineTypes::Road, {{10, 20}, {300, 40}, {420, 300}}));
    doc.Lines.Add(MakeLine(LineTypes::Plain, {{5, 150}, {90, 5}}, 3));
    doc.Lines.Add(MakeLine(LineTypes::NationalRailway, {{30, 250}, {370, 200}}, 6));
    AddSymbol(doc, TPoint(120, 70), 24, 20);
    AddText(doc, TPoint(60, 100), QStringLiteral("公園"));
    Form.LoadMapData(doc);
  }

  void Wheel(int x, int y, QPoint angle, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF local(x, y);
    QWheelEvent e(local, Surface()->mapToGlobal(local), QPoint(), angle, Held, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Surface(), &e);
  }

  QImage Shown() { return Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // The map as the document's own pixels: what RenderTo gives on an image of size.
  QImage Document(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    TMapRenderer r(Form.Data(), size.width(), size.height());
    r.Marks = Form.Editor().Marks();
    r.RenderTo(canvas);
    return image;
  }

  void SetView(int percent, QPoint scroll) {
    Form.ZoomTo(LevelOf(percent), 0, 0);
    Form.ScrollTo(scroll);
    ASSERT_EQ(Form.ZoomPercent(), percent);
    ASSERT_EQ(Form.View().Scroll(), scroll);
  }
};

}  // namespace

// Each surface pixel shows the map pixel under it (above 100 %) or the mean
// of the block of map pixels under it (below), at every zoom.
TEST_F(MapViewTest, EveryZoomShowsTheMapPixelsUnderTheSurface) {
  LoadSampleMap();
  const QImage map = Document(QSize(1200, 1000));
  for (int level = 0; level < TMapView::LevelCount; ++level) {
    const TZoom z = TMapView::Levels[level];
    SCOPED_TRACE(z.Percent());
    Form.ZoomTo(level, 0, 0);
    Form.ScrollTo(QPoint(7, 11));
    const QImage shown = Shown();
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const TPoint m = Form.ToMap(x, y);
        QRgb expected;
        if (z.Num >= z.Den) {
          expected = map.pixel(m.X, m.Y);
        } else {
          int r = 0, g = 0, b = 0;
          for (int j = 0; j < z.Den; ++j)
            for (int i = 0; i < z.Den; ++i) {
              const QRgb c = map.pixel(m.X + i, m.Y + j);
              r += qRed(c), g += qGreen(c), b += qBlue(c);
            }
          const int n = z.Den * z.Den;
          expected = qRgb((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
        }
        if (shown.pixel(x, y) != expected) ++differing;
      }
    EXPECT_EQ(differing, 0);
  }
}

TEST(MapViewConversion, SurfaceAndMapAgreeAtEveryZoom) {
  for (int level = 0; level < TMapView::LevelCount; ++level) {
    TMapView view;
    view.SetLevel(level, 0, 0);
    view.SetScroll(QPoint(13, 5));
    const TZoom z = view.Zoom();
    SCOPED_TRACE(z.Percent());
    for (TPoint p : {TPoint(0, 0), TPoint(26, 10), TPoint(97, 301), TPoint(1000, 999)}) {
      const QPoint s = view.ToSurface(p);
      // The pixel where a map pixel begins shows it (below 100 %: its block's first pixel).
      const TPoint back = view.ToMap(s.x(), s.y());
      if (z.Num >= z.Den)
        EXPECT_EQ(back, p);
      else
        EXPECT_EQ(back, TPoint(p.X / z.Den * z.Den, p.Y / z.Den * z.Den));
    }
    EXPECT_EQ(view.VisibleMap(QSize(100, 50)).topLeft(), QPoint(int(view.MapOfPixel(13)), int(view.MapOfPixel(5))));
  }
  TMapView view;
  view.SetScroll(QPoint(-5, -1));  // the origin is the furthest up and left
  EXPECT_EQ(view.Scroll(), QPoint(0, 0));
  EXPECT_TRUE(view.IsIdentity());
}

TEST_F(MapViewTest, CtrlWheelZoomsAboutThePointerAndNamesTheZoomInTheTitle) {
  LoadSampleMap();
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("地図作成"));
  const TPoint under = Form.ToMap(137, 91);
  Wheel(137, 91, QPoint(0, 120), Qt::ControlModifier);
  EXPECT_EQ(Form.ZoomPercent(), 150);
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("地図作成 \u2013 150 %"));
  EXPECT_EQ(Form.ToMap(137, 91), under);
  for (int i = 0; i < 20; ++i) Wheel(137, 91, QPoint(0, 120), Qt::ControlModifier);
  EXPECT_EQ(Form.ZoomPercent(), 800);  // the largest zoom
  EXPECT_EQ(Form.ToMap(137, 91), under);
  Wheel(137, 91, QPoint(0, 60), Qt::ControlModifier);  // half a notch waits for the other half
  EXPECT_EQ(Form.ZoomPercent(), 800);
  Wheel(137, 91, QPoint(0, -180), Qt::ControlModifier);
  Wheel(137, 91, QPoint(0, -120), Qt::ControlModifier);
  EXPECT_EQ(Form.ZoomPercent(), 400);
  EXPECT_EQ(Form.ToMap(137, 91), under);
  Wheel(137, 91, QPoint(0, -360), Qt::ControlModifier);
  EXPECT_EQ(Form.ZoomPercent(), 150);
  EXPECT_EQ(Form.ToMap(137, 91), under);
  for (int i = 0; i < 20; ++i) Wheel(137, 91, QPoint(0, -120), Qt::ControlModifier);
  EXPECT_EQ(Form.ZoomPercent(), 25);  // the smallest
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("地図作成 \u2013 25 %"));
  EXPECT_TRUE(Form.Data().Lines.Count() == 3);  // the document is untouched
}

TEST_F(MapViewTest, KeysZoomAboutTheCentreAndCtrl0GoesBackToTheOrigin) {
  LoadSampleMap();
  Form.ScrollTo(QPoint(40, 30));
  const QPoint centre(Surface()->width() / 2, Surface()->height() / 2);
  const TPoint under = Form.ToMap(centre.x(), centre.y());
  EXPECT_TRUE(Key(Qt::Key_Plus, Qt::ControlModifier));
  EXPECT_TRUE(Key(Qt::Key_Equal, Qt::ControlModifier));
  EXPECT_EQ(Form.ZoomPercent(), 200);
  EXPECT_EQ(Form.ToMap(centre.x(), centre.y()), under);
  EXPECT_TRUE(Key(Qt::Key_Minus, Qt::ControlModifier));
  EXPECT_EQ(Form.ZoomPercent(), 150);
  EXPECT_EQ(Form.ToMap(centre.x(), centre.y()), under);
  EXPECT_TRUE(Key(Qt::Key_0, Qt::ControlModifier));
  EXPECT_EQ(Form.ZoomPercent(), 100);
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("地図作成"));
  EXPECT_EQ(Form.ToMap(centre.x(), centre.y()), under);
  EXPECT_FALSE(Key(Qt::Key_Plus));  // without Ctrl the key is not the view's
}

TEST_F(MapViewTest, WheelScrollsAndShiftWheelScrollsSideways) {
  LoadSampleMap();  // reaches beyond the window: both bars show
  EXPECT_TRUE(Form.HorizontalBar()->isVisible());
  EXPECT_TRUE(Form.VerticalBar()->isVisible());
  EXPECT_EQ(Surface()->size(), Form.size());  // the bars lie over the surface
  Wheel(50, 50, QPoint(0, -120));
  EXPECT_EQ(Form.View().Scroll(), QPoint(0, 60));
  EXPECT_EQ(Form.VerticalBar()->value(), 60);
  Wheel(50, 50, QPoint(0, -120), Qt::ShiftModifier);
  EXPECT_EQ(Form.View().Scroll(), QPoint(60, 60));
  Wheel(50, 50, QPoint(0, 240));
  EXPECT_EQ(Form.View().Scroll(), QPoint(60, 0));  // not past the origin
  for (int i = 0; i < 50; ++i) Wheel(50, 50, QPoint(0, -120));
  EXPECT_EQ(Form.View().Scroll().y(), Form.VerticalBar()->maximum());  // the wheel stops at the bar's end
  Form.HorizontalBar()->setValue(25);
  EXPECT_EQ(Form.View().Scroll().x(), 25);
}

TEST_F(MapViewTest, EmptyMapAtTheOriginHasNoBars) {
  EXPECT_FALSE(Form.HorizontalBar()->isVisible());
  EXPECT_FALSE(Form.VerticalBar()->isVisible());
}

TEST_F(MapViewTest, MiddleButtonAndSpaceDragPanWithoutReachingTheTools) {
  LoadSampleMap();
  Form.ZoomTo(LevelOf(200), 0, 0);
  Form.ScrollTo(QPoint(100, 100));
  // On the road: a left press would select it.
  const QPoint onRoad = Form.ToSurface(TPoint(150, 30));
  const TPoint grabbed = Form.ToMap(onRoad.x(), onRoad.y());
  Press(onRoad.x(), onRoad.y(), Qt::NoModifier, Qt::MiddleButton);
  Move(onRoad.x() - 30, onRoad.y() + 20);
  EXPECT_EQ(Form.ToMap(onRoad.x() - 30, onRoad.y() + 20), grabbed);
  Release(onRoad.x() - 30, onRoad.y() + 20, Qt::NoModifier, Qt::MiddleButton);
  EXPECT_EQ(Form.SelectedLine(), nullptr);
  EXPECT_EQ(Form.UndoCount(), 0);

  const QPoint from = Form.ToSurface(TPoint(150, 30));
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(&Form, &space);
  Drag({from, from + QPoint(25, 10), from + QPoint(40, -10)});
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(&Form, &up);
  EXPECT_EQ(Form.ToMap(from.x() + 40, from.y() - 10), TPoint(150, 30));
  EXPECT_EQ(Form.SelectedLine(), nullptr);
  EXPECT_EQ(Form.Data().Lines.Count(), 3);
  Click(from.x() + 40, from.y() - 10);  // Space let go: the left button is the tools' again
  EXPECT_NE(Form.SelectedLine(), nullptr);
}

// A Space let go while another window had the focus never reaches the map
// window: losing the focus ends it, and the left button is the tools' again.
TEST_F(MapViewTest, SpaceHeldWhileTheWindowLosesItsFocusNoLongerPans) {
  LoadSampleMap();
  QApplication::setActiveWindow(&Form);
  Form.setFocus();
  ProcessEvents();
  ASSERT_TRUE(Form.hasFocus());
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(&Form, &space);
  QWidget other;
  other.setFocusPolicy(Qt::StrongFocus);
  other.show();
  QApplication::setActiveWindow(&other);
  ProcessEvents();
  ASSERT_FALSE(Form.hasFocus());
  QApplication::setActiveWindow(&Form);
  ProcessEvents();
  const QPoint onRoad = Form.ToSurface(TPoint(150, 30));
  Click(onRoad.x(), onRoad.y());
  EXPECT_NE(Form.SelectedLine(), nullptr);
  EXPECT_EQ(Form.View().Scroll(), QPoint(0, 0));
}

// A straight line drawn on a zoomed and scrolled view lands on the map
// pixels under the pointer.
TEST_F(MapViewTest, ALineDrawnAtAZoomLandsUnderThePointer) {
  DrawingSettings.LineType = LineTypes::Plain;
  DrawingSettings.DrawMode = DrawModes::Straight;
  struct TCase {
    int Percent;
    QPoint Scroll;
    TPoint From, To;
  };
  const TCase cases[] = {
      {200, {100, 60}, {70, 45}, {100, 65}},    // (40, 30) and (100, 70) on the surface
      {50, {10, 20}, {100, 100}, {220, 180}},
      {150, {0, 0}, {27, 20}, {67, 47}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Percent);
    Form.LoadMapData(TMapData());
    SetView(c.Percent, c.Scroll);
    Drag({{40, 30}, {70, 50}, {100, 70}});
    ASSERT_EQ(Form.Data().Lines.Count(), 1);
    EXPECT_EQ(Form.Data().Lines[0]->Points, (QList<TPoint>{c.From, c.To}));
  }
}

// The distances that hit an element are the screen's at every zoom.
TEST_F(MapViewTest, HitTestsReachAsFarOnTheScreenAtEveryZoom) {
  for (int percent : {25, 100, 400}) {
    for (int away : {5, 8}) {
      SCOPED_TRACE(testing::Message() << percent << " % " << away << " px");
      TMapData doc;
      doc.Lines.Add(MakeLine(LineTypes::Plain, {{100, 100}, {300, 100}}, 1));
      Form.LoadMapData(doc);
      SetView(percent, QPoint(0, 0));
      Form.ScrollTo(Form.ToSurface(TPoint(120, 90)) - QPoint(100, 100) + Form.View().Scroll());
      const QPoint on = Form.ToSurface(TPoint(150, 100));
      Click(on.x(), on.y() + away);
      // 6 screen pixels reach the line; 8 do not.
      EXPECT_EQ(Form.SelectedLine() != nullptr, away == 5);
    }
  }
}

TEST_F(MapViewTest, DrawingPastTheEdgeScrollsAndTheMapGrows) {
  DrawingSettings.LineType = LineTypes::Plain;
  DrawingSettings.DrawMode = DrawModes::Straight;
  Press(200, 80);
  Move(260, 80);  // 20 pixels past the right edge
  EXPECT_GT(Form.View().Scroll().x(), 0);
  EXPECT_EQ(Form.View().Scroll().y(), 0);
  for (int i = 0; i < 10; ++i) Move(260, 80);
  const int scrolled = Form.View().Scroll().x();
  EXPECT_GE(scrolled, 200);
  Release(260, 80);
  ASSERT_EQ(Form.Data().Lines.Count(), 1);
  EXPECT_EQ(Form.Data().Lines[0]->Points.last(), TPoint(260 + scrolled, 80));
  EXPECT_TRUE(Form.HorizontalBar()->isVisible());
  EXPECT_EQ(Form.HorizontalBar()->value(), scrolled);
  Press(100, 80);
  Move(-30, 80);  // past the left edge: back towards the origin, never beyond it
  EXPECT_LT(Form.View().Scroll().x(), scrolled);
  Release(-30, 80);
}

// Copies and prints give the document's own pixels whatever the view.
TEST_F(MapViewTest, RenderToIgnoresTheView) {
  LoadSampleMap();
  auto render = [&] {
    QImage image(Surface()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    Form.RenderTo(canvas);
    return image;
  };
  const QImage atOrigin = render();
  SetView(400, QPoint(300, 200));
  EXPECT_EQ(render(), atOrigin);
}

// At 100 % on the origin the window shows exactly the full repaint, after
// any trip through other views, and when a drag's picture was never shown.
TEST_F(MapViewTest, BackAtTheOriginTheWindowShowsTheFullRepaint) {
  LoadSampleMap();
  auto expectFull = [&](const char* moment) {
    const QImage shown = Shown();
    EXPECT_EQ(shown, Document(Surface()->size())) << moment;
  };
  expectFull("start");
  SetView(300, QPoint(50, 40));
  Shown();
  Form.ZoomTo(LevelOf(100), 0, 0);
  Form.ScrollTo(QPoint(0, 0));
  expectFull("back from 300 %");
  // A drag whose moves were never painted, then an unchanged repaint.
  const QPoint road = Form.ToSurface(TPoint(150, 30));
  Drag({road, road + QPoint(5, 30), road + QPoint(10, 40)});
  expectFull("after the drag");
  expectFull("nothing changed");
  // Changed without a repaint request.
  TFormMapTest::Data(Form).Lines.EditAt(1, [](TMapLine& l) { l.LineColor = 0x0000FF; });
  expectFull("after an edit no one announced");
}

// Panning draws only what comes into view, and drops what it keeps when the
// map changes: the window shows the map pixels under it all the same.
TEST_F(MapViewTest, PanningShowsTheMapAsAWholeRepaintDoes) {
  LoadSampleMap();
  const auto expectMap = [&](const char* moment) {
    const QImage shown = Shown();
    const QImage map = Document(QSize(1200, 1000));
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const TPoint m = Form.ToMap(x, y);
        if (shown.pixel(x, y) != map.pixel(m.X, m.Y)) ++differing;
      }
    EXPECT_EQ(differing, 0) << moment;
  };
  SetView(200, QPoint(20, 20));
  expectMap("first");
  Form.ScrollBy(4, 2);
  expectMap("a small step");
  for (int i = 0; i < 8; ++i) {
    Form.ScrollBy(37, 23);
    Shown();
  }
  expectMap("far right and down");
  for (int i = 0; i < 5; ++i) {
    Form.ScrollBy(-50, -31);
    Shown();
  }
  expectMap("back left and up");
  const QPoint road = Form.ToSurface(TPoint(150, 30));
  const QList<TPoint> before = Form.Data().Lines[0]->Points;
  Drag({road, road + QPoint(0, 30)});  // the road moves 15 map pixels down
  ASSERT_NE(Form.Data().Lines[0]->Points, before);
  Form.ScrollBy(-4, -2);
  expectMap("after an edit");
}

// Below 100 % a window too large for one kept picture is drawn in bands,
// with the same pixels.
TEST_F(MapViewTest, AHugeWindowBelow100PercentIsDrawnInBands) {
  LoadSampleMap();
  Form.resize(1100, 1000);  // at 25 %: 4400 x 4000 map pixels, past the bound of one picture
  ProcessEvents();
  ASSERT_EQ(Surface()->size(), QSize(1100, 1000));
  SetView(25, QPoint(0, 0));
  const QImage shown = Shown();
  const QImage map = Document(QSize(4400, 4000));
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      int r = 0, g = 0, b = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const QRgb c = map.pixel(4 * x + i, 4 * y + j);
          r += qRed(c), g += qGreen(c), b += qBlue(c);
        }
      if (shown.pixel(x, y) != qRgb((r + 8) / 16, (g + 8) / 16, (b + 8) / 16)) ++differing;
    }
  EXPECT_EQ(differing, 0);
}
