// The map window's view: zoom, scrolling and the scroll bars, and the way
// between surface pixels and map coordinates.

#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "MapForm.h"

// Turns zoom and scroll requests into changes of FView, which holds the level and the scroll
// position, then brings the rest of the window into line with it. Zooming goes through ZoomTo and
// ends in ViewChanged, which also rescales the grab distances; wheel scrolling goes through
// ScrollTo, which leaves them alone since the zoom stays. Both refresh the scroll bars, whose
// range comes from the map's extent, measured again only when the map's revision changes.
TPoint TFormMap::ToMap(int x, int y) const { return FView.ToMap(x, y); }

QPoint TFormMap::ToSurface(TPoint p) const { return FView.ToSurface(p); }

void TFormMap::SurfaceWheel(QPoint angle, Qt::KeyboardModifiers shift, int x, int y) {
  if (shift.testFlag(Qt::ControlModifier)) {
    // Angles add up across events, so a finely stepped wheel zooms too: three events of 50 make
    // 150, which gives one level and leaves 30 for the next.
    FWheelZoom += angle.y() != 0 ? angle.y() : angle.x();
    int level = FView.Level();
    for (; FWheelZoom >= 120; FWheelZoom -= 120) ++level;
    for (; FWheelZoom <= -120; FWheelZoom += 120) --level;
    ZoomTo(level, x, y);
    return;
  }
  // Three lines of 20 pixels a notch, as a text view scrolls.
  auto pixels = [](int eighths) { return -eighths * 60 / 120; };
  QPoint by(pixels(angle.x()), pixels(angle.y()));
  if (shift.testFlag(Qt::ShiftModifier)) by = QPoint(by.x() != 0 ? by.x() : by.y(), 0);
  // The wheel stays within the scroll bars' range.
  const QPoint to = FView.Scroll() + by;
  // The upper limit takes in the present scroll, so a view already past the bar's maximum does not
  // jump back. An axis the wheel does not move passes through unchanged.
  ScrollTo(QPoint(by.x() ? std::clamp(to.x(), 0, std::max(FHBar->maximum(), FView.Scroll().x())) : to.x(),
                  by.y() ? std::clamp(to.y(), 0, std::max(FVBar->maximum(), FView.Scroll().y())) : to.y()));
}

void TFormMap::ZoomTo(int level, int x, int y) {
  // A level out of range is refused, not brought to the nearest one.
  if (level == FView.Level() || level < 0 || level >= TMapView::LevelCount) return;
  FView.SetLevel(level, x, y);
  ViewChanged();
}

void TFormMap::ZoomStep(int step) {
  const QPoint centre(FSurface->width() / 2, FSurface->height() / 2);
  // Step 0 does not mean "stay": it goes to HundredLevel.
  ZoomTo(step == 0 ? TMapView::HundredLevel : FView.Level() + step, centre.x(), centre.y());
}

void TFormMap::ScrollTo(QPoint scroll) {
  const QPoint before = FView.Scroll();
  FView.SetScroll(scroll);
  if (FView.Scroll() == before) return;
  UpdateScrollBars();
  FSurface->update();
  if (FTextBoxOpen) PlaceTextBox();  // the words being written move with the map
}

void TFormMap::ViewChanged() {
  const int percent = FView.Percent();
  setWindowTitle(percent == 100 ? QStringLiteral("地図作成")
                                : QStringLiteral("地図作成 – %1 %").arg(percent));
  // An element is as easy to grab at every zoom: the distances are the
  // screen's, taken into map units.
  const TZoom z = FView.Zoom();
  // Map units per screen pixel: at a zoom of 2/1, k is 0.5 and a reach of 6 pixels becomes 3 map
  // units.
  const double k = double(z.Den) / z.Num;
  // Scaling starts from the defaults each time; starting from the last tolerances would compound
  // the zooms.
  const THitTolerance base;
  THitTolerance t = base;
  t.TextSquare = base.TextSquare * k;
  // A whole number, so it is kept from rounding to 0 when zoomed far in.
  t.SymbolMargin = std::max<int32_t>(1, int32_t(std::lround(base.SymbolMargin * k)));
  t.TextLineStart = base.TextLineStart * k;
  t.Vertex = base.Vertex * k;
  t.SegmentLeast = base.SegmentLeast * k;
  t.SegmentBeyondHalf = base.SegmentBeyondHalf * k;
  FEditor.SetTolerance(t);
  UpdateScrollBars();
  FSurface->update();
  if (FTextBoxOpen) PlaceTextBox();
}

QPoint TFormMap::ContentExtent() const {
  const TMapData& data = FEditor.Data();
  // Revision 0 never counts as measured.
  if (FExtentRevision == data.Revision() && FExtentRevision != 0) return FExtent;
  int64_t right = 0, bottom = 0;
  auto take = [&](int64_t x, int64_t y) {
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  };
  for (const TMapLine* l : data.Lines) {
    // Half the line's width and 8 more: a width of 10 gives 13. A width that is not finite must
    // not reach the integer conversion.
    const int64_t pad = std::isfinite(l->LineWidth) ? int64_t(std::clamp<float>(l->LineWidth, 0, 1000)) / 2 + 8 : 8;
    for (const TPoint& p : l->Points) take(p.X + pad, p.Y + pad);
  }
  for (const TMapSymbol* s : data.Symbols) take(int64_t(s->Location.X) + s->Width, int64_t(s->Location.Y) + s->Height);
  for (const TMapText* t : data.Texts) take(int64_t(t->Location.X) + 20, int64_t(t->Location.Y) + 20);
  // Capped while still 64 bits wide, so that the narrowing to int cannot overflow.
  FExtent = QPoint(int(std::min(right, TMapView::MaxExtent)), int(std::min(bottom, TMapView::MaxExtent)));
  FExtentRevision = data.Revision();
  return FExtent;
}

void TFormMap::UpdateScrollBars() {
  if (!FHBar) return;
  const QPoint extent = ContentExtent();
  const QSize size = FSurface->size();
  const int thick = FVBar->sizeHint().width(), tall = FHBar->sizeHint().height();
  // The bars reach over the map's content and the view, and a bar's width
  // beyond so that nothing stays under a bar.
  auto most = [&](int64_t content, int scroll, int window, int bar) {
    // With content ending at pixel 500, a bar of 16 and a window of 400, the maximum is 116;
    // scrolled to 200 it is 200, so the bar can still show where the view stands.
    const int64_t whole = std::max<int64_t>(FView.PixelOfMap(content) + bar, int64_t(scroll) + window);
    return int(std::clamp<int64_t>(whole - window, 0, INT32_MAX / 2));
  };
  const int hMax = most(extent.x(), FView.Scroll().x(), size.width(), thick);
  const int vMax = most(extent.y(), FView.Scroll().y(), size.height(), tall);
  const bool h = hMax > 0, v = vMax > 0;
  // Setting range and value would otherwise emit valueChanged for a position the view already has.
  const QSignalBlocker hb(FHBar), vb(FVBar);
  FHBar->setRange(0, hMax);
  FHBar->setPageStep(std::max(1, size.width()));
  FHBar->setSingleStep(20);
  FHBar->setValue(FView.Scroll().x());
  FVBar->setRange(0, vMax);
  FVBar->setPageStep(std::max(1, size.height()));
  FVBar->setSingleStep(20);
  FVBar->setValue(FView.Scroll().y());
  // When both bars show, each stops short of the corner where they would overlap.
  FHBar->setGeometry(0, height() - tall, width() - (v ? thick : 0), tall);
  FVBar->setGeometry(width() - thick, 0, thick, height() - (h ? tall : 0));
  FHBar->setVisible(h);
  FVBar->setVisible(v);
  if (h) FHBar->raise();
  if (v) FVBar->raise();
}
