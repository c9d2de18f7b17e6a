#include "MapForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "MapContextMenu.h"
#include "model/MapSettings.h"
#include "TextBox.h"
#include "platform/AppPaths.h"
#include "platform/Canvas.h"

// --- the surface ---

TPaintBox::TPaintBox(TFormMap* owner) : QWidget(owner), FOwner(owner) {
  setMouseTracking(true);  // moves without a button show the placing preview
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent*) { FOwner->SurfacePaint(); }

void TPaintBox::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  FOwner->SurfaceMouseDown(e->button(), e->modifiers(), e->buttons(), p.x(), p.y());
}

// The second press of a double-click is a press first.
void TPaintBox::mouseDoubleClickEvent(QMouseEvent* e) {
  mousePressEvent(e);
  const QPoint p = e->position().toPoint();
  FOwner->SurfaceDoubleClick(e->button(), e->modifiers(), e->buttons(), p.x(), p.y());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  FOwner->SurfaceMouseMove(e->modifiers(), e->buttons(), p.x(), p.y());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e) {
  if (e->buttons() == Qt::NoButton && QWidget::mouseGrabber() == this) releaseMouse();
  const QPoint p = e->position().toPoint();
  FOwner->SurfaceMouseUp(e->button(), e->modifiers(), e->buttons(), p.x(), p.y());
}

void TPaintBox::wheelEvent(QWheelEvent* e) {
  const QPoint p = e->position().toPoint();
  FOwner->SurfaceWheel(e->angleDelta(), e->modifiers(), p.x(), p.y());
}

// --- the window ---

TFormMap::TFormMap(QWidget* owner) : TFormMap(owner, SymbolSheet::FindAndLoad(AppPaths::ExeDir())) {}

TFormMap::TFormMap(QWidget* owner, const SymbolSheet::TSheet& sheet)
    : QWidget(owner, Qt::Window), FEditor(sheet.Bitmap, sheet.Rows) {
  setWindowTitle(QStringLiteral("地図作成"));
  FEditor.OnChange = [this] {
    if (OnChange) OnChange();
  };
  // An outer size of 816 x 489 with the usual frame leaves this client area.
  resize(800, 450);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    move(avail.center() - QPoint(width() / 2, height() / 2));
  }
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);

  FSurface = new TPaintBox(this);
  FSurface->setGeometry(rect());
  // The scroll bars lie over the surface's edges, which keeps its size.
  FHBar = new QScrollBar(Qt::Horizontal, this);
  FVBar = new QScrollBar(Qt::Vertical, this);
  for (QScrollBar* bar : {FHBar, FVBar}) {
    bar->setFocusPolicy(Qt::NoFocus);
    bar->hide();
    connect(bar, &QScrollBar::valueChanged, this, [this] { ScrollTo(QPoint(FHBar->value(), FVBar->value())); });
  }
}

TFormMap::~TFormMap() {
  // The editor over words written may lose its focus as the window goes;
  // nothing is handed back to a window that is going.
  if (FTextBox) FTextBox->OnApply = FTextBox->OnCancel = nullptr;
}

TMapData* TFormMap::GetMapData() const { return FEditor.Data().Clone(); }

void TFormMap::LoadMapData(const TMapData& data) { LoadMapData(std::unique_ptr<TMapData>(data.Clone())); }

void TFormMap::LoadMapData(std::unique_ptr<TMapData> data) {
  Repaint(FEditor.LoadDocument(std::move(data)));
  ScrollTo(QPoint(0, 0));  // a new document is shown from its origin
}

void TFormMap::UpdateSymbol(const TBitmap* image, int symbolNumber) {
  if (image) Repaint(FEditor.UpdateSymbol(*image, symbolNumber));
}

void TFormMap::Undo() { Repaint(FEditor.Undo()); }

void TFormMap::Redo() { Repaint(FEditor.Redo()); }

void TFormMap::ApplyTextSettings() {
  Repaint(FEditor.ApplyTextSettings());
  if (FTextBoxOpen) StyleTextBox();
}

TMapRenderer TFormMap::MakeRenderer() const {
  TMapRenderer r(FEditor.Data(), FSurface->width(), FSurface->height());
  r.Marks = FEditor.Marks();
  return r;
}

void TFormMap::RenderTo(TCanvas& canvas) { MakeRenderer().RenderTo(canvas); }

void TFormMap::SurfacePaint() {
  QPainter painter(FSurface);
  PaintSurface(painter);
}

void TFormMap::PaintSurface(QPainter& painter) {
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  FPicture.Paint(painter, FSurface->size(), FEditor, FView,
                 FTrace.Ground(FSurface->size(), ratio, TraceSurfaceRect()));
  PaintHandles(painter);
  if (FTraceAligning) PaintTraceFrame(painter);
}

// Squares of a fixed size on screen, whatever the view: white, or blue for
// the active point, framed in blue.
void TFormMap::PaintHandles(QPainter& painter) {
  const std::vector<TMapEditor::THandle> handles = FEditor.Handles();
  if (handles.empty()) return;
  constexpr int Half = 3;
  const QColor blue(0, 0, 255);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(blue);
  for (const TMapEditor::THandle& h : handles) {
    const QPoint c = ToSurface(h.At);
    const QRect r(c.x() - Half, c.y() - Half, 2 * Half + 1, 2 * Half + 1);
    painter.fillRect(r, h.Active ? blue : QColor(Qt::white));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
  }
  painter.restore();
}

TRepaint TFormMap::SelectionFollowed(const TSelection& before) const {
  return FEditor.Selection() != before ? TRepaint::All : TRepaint::None;
}

void TFormMap::UpdateCursor() {
  if (DrawingSettings.IsFilled)
    FSurface->setCursor(Qt::CrossCursor);
  else if (FSurface->testAttribute(Qt::WA_SetCursor))
    FSurface->unsetCursor();
}

void TFormMap::Repaint(TRepaint repaint) {
  if (repaint != TRepaint::None) {
    if (repaint == TRepaint::All) UpdateScrollBars();
    FSurface->update();
  }
  SyncTextBox();
}

TPoint TFormMap::ToMap(int x, int y) const { return FView.ToMap(x, y); }

QPoint TFormMap::ToSurface(TPoint p) const { return FView.ToSurface(p); }

void TFormMap::SurfaceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons,
                                int x, int y) {
  if (FPanButton != Qt::NoButton) return;  // a pan takes no other press
  // The middle button alone, or the left with Space held, pans; the tools
  // never see that press.
  if ((button == Qt::MiddleButton && buttons == Qt::MiddleButton) ||
      (button == Qt::LeftButton && buttons == Qt::LeftButton && FSpaceHeld)) {
    FPanButton = button;
    FPanLast = QPoint(x, y);
    return;
  }
  if (TraceMouseDown(button, shift, x, y)) return;
  FinishTextBox(true);  // a press beside the words written applies them first
  const TSelection before = FEditor.Selection();
  const TRepaint repaint = FEditor.Press({ToMap(x, y), button, buttons, shift});
  Repaint(repaint | SelectionFollowed(before));
  UpdateCursor();
}

void TFormMap::SurfaceMouseMove(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x, int y) {
  if (FPanButton != Qt::NoButton) {
    ScrollBy(FPanLast.x() - x, FPanLast.y() - y);
    FPanLast = QPoint(x, y);
    return;
  }
  if (TraceMouseMove(buttons, x, y)) return;
  if (buttons.testFlag(Qt::LeftButton)) {
    // Drawing or dragging past an edge scrolls the view that way (the map
    // grows right and down), a step of at most a quarter of the window.
    auto past = [](int at, int size) {
      const int step = std::max(1, size / 4);
      return at < 0 ? std::max(at, -step) : at >= size ? std::min(at - size + 1, step) : 0;
    };
    const int dx = past(x, FSurface->width()), dy = past(y, FSurface->height());
    if (dx || dy) ScrollBy(dx, dy);
  }
  Repaint(FEditor.Move({ToMap(x, y), Qt::NoButton, buttons, shift}));
  UpdateCursor();
}

// A release of the right button that ended nothing opens the context menu.
void TFormMap::SurfaceMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons,
                              int x, int y) {
  if (FPanButton != Qt::NoButton) {
    if (button == FPanButton) FPanButton = Qt::NoButton;
    return;
  }
  if (TraceMouseUp(button, x, y)) return;
  Repaint(FEditor.Release({ToMap(x, y), button, buttons, shift}));
  if (FEditor.ContextMenuWanted()) ShowContextMenu(x, y);
}

void TFormMap::SurfaceWheel(QPoint angle, Qt::KeyboardModifiers shift, int x, int y) {
  if (shift.testFlag(Qt::ControlModifier)) {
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
  ScrollTo(QPoint(by.x() ? std::clamp(to.x(), 0, std::max(FHBar->maximum(), FView.Scroll().x())) : to.x(),
                  by.y() ? std::clamp(to.y(), 0, std::max(FVBar->maximum(), FView.Scroll().y())) : to.y()));
}

void TFormMap::ZoomTo(int level, int x, int y) {
  if (level == FView.Level() || level < 0 || level >= TMapView::LevelCount) return;
  FView.SetLevel(level, x, y);
  ViewChanged();
}

void TFormMap::ZoomStep(int step) {
  const QPoint centre(FSurface->width() / 2, FSurface->height() / 2);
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
  const double k = double(z.Den) / z.Num;
  const THitTolerance base;
  THitTolerance t = base;
  t.TextSquare = base.TextSquare * k;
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
  if (FExtentRevision == data.Revision() && FExtentRevision != 0) return FExtent;
  int64_t right = 0, bottom = 0;
  auto take = [&](int64_t x, int64_t y) {
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  };
  for (const TMapLine* l : data.Lines) {
    const int64_t pad = std::isfinite(l->LineWidth) ? int64_t(std::clamp<float>(l->LineWidth, 0, 1000)) / 2 + 8 : 8;
    for (const TPoint& p : l->Points) take(p.X + pad, p.Y + pad);
  }
  for (const TMapSymbol* s : data.Symbols) take(int64_t(s->Location.X) + s->Width, int64_t(s->Location.Y) + s->Height);
  for (const TMapText* t : data.Texts) take(int64_t(t->Location.X) + 20, int64_t(t->Location.Y) + 20);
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
    const int64_t whole = std::max<int64_t>(FView.PixelOfMap(content) + bar, int64_t(scroll) + window);
    return int(std::clamp<int64_t>(whole - window, 0, INT32_MAX / 2));
  };
  const int hMax = most(extent.x(), FView.Scroll().x(), size.width(), thick);
  const int vMax = most(extent.y(), FView.Scroll().y(), size.height(), tall);
  const bool h = hMax > 0, v = vMax > 0;
  const QSignalBlocker hb(FHBar), vb(FVBar);
  FHBar->setRange(0, hMax);
  FHBar->setPageStep(std::max(1, size.width()));
  FHBar->setSingleStep(20);
  FHBar->setValue(FView.Scroll().x());
  FVBar->setRange(0, vMax);
  FVBar->setPageStep(std::max(1, size.height()));
  FVBar->setSingleStep(20);
  FVBar->setValue(FView.Scroll().y());
  FHBar->setGeometry(0, height() - tall, width() - (v ? thick : 0), tall);
  FVBar->setGeometry(width() - thick, 0, thick, height() - (h ? tall : 0));
  FHBar->setVisible(h);
  FVBar->setVisible(v);
  if (h) FHBar->raise();
  if (v) FVBar->raise();
}

void TFormMap::SurfaceDoubleClick(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons,
                                  int x, int y) {
  if (FTraceAligning) return;  // the press went to the aligning
  const TSelection before = FEditor.Selection();
  const TRepaint repaint = FEditor.DoubleClick({ToMap(x, y), button, buttons, shift});
  Repaint(repaint | SelectionFollowed(before));
}

bool TFormMap::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  if (FTraceAligning && key == Qt::Key_Escape) {
    SetTraceAligning(false);
    return true;
  }
  FinishTextBox(true);  // a key the editor did not take ends the writing first
  if (ElementKey(key, shift)) return true;
  const TSelection before = FEditor.Selection();
  TRepaint repaint = TRepaint::None;
  const bool used = FEditor.Key({key, shift}, repaint);
  Repaint(repaint | SelectionFollowed(before));
  UpdateCursor();
  if (used || !shift.testFlag(Qt::ControlModifier)) return used;
  // Ctrl+plus, Ctrl+minus and Ctrl+0 zoom about the view's centre.
  switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      ZoomStep(1);
      return true;
    case Qt::Key_Minus:
      ZoomStep(-1);
      return true;
    case Qt::Key_0:
      ZoomStep(0);
      return true;
    default:
      return false;
  }
}

void TFormMap::closeEvent(QCloseEvent* event) {
  TCloseAction action = TCloseAction::Hide;
  if (OnClose) OnClose(this, action);
  event->accept();
  if (action == TCloseAction::Free) deleteLater();
}

void TFormMap::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->modifiers().testFlag(Qt::ControlModifier)) {
    FSpaceHeld = true;  // a left drag pans while Space is held
    event->accept();
    return;
  }
  if (!FormKeyDown(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
}

void TFormMap::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    FSpaceHeld = false;
    event->accept();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void TFormMap::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (FSurface) FSurface->setGeometry(rect());
  FPicture.Reset();
  UpdateScrollBars();
  if (FTextBoxOpen) PlaceTextBox();
}
