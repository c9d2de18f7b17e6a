/*
 * Runs the map window as a thin layer: the surface widget turns Qt events into calls on its owning
 * window, and the window passes document operations to the editing engine. The engine's operations
 * return a repaint request, which goes through one function that schedules the paint and keeps the
 * in-place text editor in step. Painting runs the other way, from the surface's paint event back
 * to the window, which stacks picture, handles and aligning frame. The surface, scroll bars and
 * view share one scroll position, and the document itself stays in map pixels throughout.
 */
#include "MapForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include "MapContextMenu.h"
#include "model/MapSettings.h"
#include "TextBox.h"
#include "platform/AppPaths.h"
#include "platform/Canvas.h"

// --- the surface ---

TPaintBox::TPaintBox(TFormMap* owner) : QWidget(owner), FOwner(owner) {
  setMouseTracking(true);  // moves without a button show the placing preview
  // Clicks on the surface leave the keyboard focus alone, so keys go on reaching the window, which
  // takes strong focus.
  setFocusPolicy(Qt::NoFocus);
  // Qt does not clear the widget before a paint, so the paint handler has to cover every pixel or
  // old content shows through.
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
  // In a release event buttons() holds the buttons still down. With left and right pressed,
  // releasing left keeps an explicit grab; releasing right then ends it.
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
  // The lambda looks up the window's OnChange at each call, so a handler may be set or replaced
  // after construction.
  FEditor.OnChange = [this] {
    if (OnChange) OnChange();
  };
  // An outer size of 816 x 489 with the usual frame leaves this client area.
  resize(800, 450);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    // Centres by the client size: an available area of 1920 x 1040 at (0, 0) has its centre at
    // (959, 519), which puts the 800 x 450 window at (559, 294).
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
  // The order is the stacking: handles go over the picture, and the aligning frame over both.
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
    // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and height. A
    // handle at (100, 50) fills 97..103 across, and the shrunk outline lands on those same edge
    // pixels.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
  }
  painter.restore();
}

// The caller has to copy the selection before passing on the input, as the comparison is with the
// engine's current one.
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
  // Runs even for None, because writing in place can begin or end without the picture changing.
  SyncTextBox();
}

void TFormMap::closeEvent(QCloseEvent* event) {
  TCloseAction action = TCloseAction::Hide;
  if (OnClose) OnClose(this, action);
  event->accept();
  // Deletion waits for the event loop, so this handler and its callers finish on a live object.
  // Without a handler the action stays Hide and the window object survives.
  if (action == TCloseAction::Free) deleteLater();
}

void TFormMap::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (FSurface) FSurface->setGeometry(rect());
  FPicture.Reset();
  UpdateScrollBars();
  if (FTextBoxOpen) PlaceTextBox();
}
