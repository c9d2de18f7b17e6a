#include "MapForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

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
  const QPoint p = e->position().toPoint();
  FOwner->SurfaceMouseUp(e->button(), e->modifiers(), e->buttons(), p.x(), p.y());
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
}

TFormMap::~TFormMap() = default;

TMapData* TFormMap::GetMapData() const { return FEditor.Data().Clone(); }

void TFormMap::LoadMapData(const TMapData& data) { LoadMapData(std::unique_ptr<TMapData>(data.Clone())); }

void TFormMap::LoadMapData(std::unique_ptr<TMapData> data) { Repaint(FEditor.LoadDocument(std::move(data))); }

void TFormMap::UpdateSymbol(const TBitmap* image, int symbolNumber) {
  if (image) Repaint(FEditor.UpdateSymbol(*image, symbolNumber));
}

void TFormMap::Undo() { Repaint(FEditor.Undo()); }

void TFormMap::Redo() { Repaint(FEditor.Redo()); }

void TFormMap::ApplyTextSettings() { Repaint(FEditor.ApplyTextSettings()); }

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
  FPicture.Paint(painter, FSurface->size(), FEditor, FTrace.Ground(FSurface->size(), ratio, TraceSurfaceRect()));
  if (FTraceAligning) PaintTraceFrame(painter);
}

void TFormMap::Repaint(TRepaint repaint) {
  if (repaint != TRepaint::None) FSurface->update();
}

// The surface's pixels are map coordinates.
TPoint TFormMap::ToMap(int x, int y) const { return TPoint(x, y); }

QPoint TFormMap::ToSurface(TPoint p) const { return QPoint(p.X, p.Y); }

void TFormMap::SurfaceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons,
                                int x, int y) {
  if (TraceMouseDown(button, shift, x, y)) return;
  Repaint(FEditor.Press({ToMap(x, y), button, buttons, shift}));
}

void TFormMap::SurfaceMouseMove(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x, int y) {
  if (TraceMouseMove(buttons, x, y)) return;
  Repaint(FEditor.Move({ToMap(x, y), Qt::NoButton, buttons, shift}));
}

void TFormMap::SurfaceMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons,
                              int x, int y) {
  if (TraceMouseUp(button, x, y)) return;
  Repaint(FEditor.Release({ToMap(x, y), button, buttons, shift}));
}

void TFormMap::SurfaceDoubleClick(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons,
                                  int x, int y) {
  if (FTraceAligning) return;  // the press went to the aligning
  Repaint(FEditor.DoubleClick({ToMap(x, y), button, buttons, shift}));
}

bool TFormMap::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  if (FTraceAligning && key == Qt::Key_Escape) {
    SetTraceAligning(false);
    return true;
  }
  TRepaint repaint = TRepaint::None;
  const bool used = FEditor.Key({key, shift}, repaint);
  Repaint(repaint);
  return used;
}

void TFormMap::closeEvent(QCloseEvent* event) {
  TCloseAction action = TCloseAction::Hide;
  if (OnClose) OnClose(this, action);
  event->accept();
  if (action == TCloseAction::Free) deleteLater();
}

void TFormMap::keyPressEvent(QKeyEvent* event) {
  if (!FormKeyDown(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
}

void TFormMap::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (FSurface) FSurface->setGeometry(rect());
  FPicture.Reset();
}
