#include "MapForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "model/MapSettings.h"
#include "model/SymbolSheet.h"
#include "platform/AppPaths.h"
#include "platform/Canvas.h"
#include "model/MapVocabulary.h"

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

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void TPaintBox::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  FOwner->SurfaceMouseMove(e->modifiers(), e->buttons(), p.x(), p.y());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  FOwner->SurfaceMouseUp(e->button(), e->modifiers(), e->buttons(), p.x(), p.y());
}

// --- the window ---

TFormMap::TFormMap(QWidget* owner) : QWidget(owner, Qt::Window), FData(std::make_unique<TMapData>()) {
  setWindowTitle(QStringLiteral("地図作成"));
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

  const SymbolSheet::TLookup sheet = SymbolSheet::Find(AppPaths::ExeDir());
  FPaletteRows = sheet.Rows;
  if (sheet.Exists) FPalette = SymbolSheet::Load(sheet.Path);

  FSurface = new TPaintBox(this);
  FSurface->setGeometry(rect());
}

TFormMap::~TFormMap() = default;

TMapData* TFormMap::GetMapData() const { return FData->Clone(); }

void TFormMap::LoadMapData(const TMapData& data) {
  FData.reset(data.Clone());
  for (TMapSymbol* s : FData->Symbols) RestoreSymbolImage(*s);
  FSelectedLine = nullptr;
  FSelectedText = nullptr;
  FSelectedSymbol = nullptr;
  FMovedSymbol = nullptr;
  Repaint();
}

void TFormMap::RestoreSymbolImage(TMapSymbol& symbol) {
  if (FPalette.Empty()) return;
  TBitmap cell = SymbolSheet::CutSymbol(FPalette, FPaletteRows, symbol.SymbolNumber, symbol.IsTransparent);
  if (cell.Empty()) return;
  symbol.Image = cell;
}

void TFormMap::UpdateSymbol(const TBitmap* image, int symbolNumber) {
  if (!image) return;
  FSelectedImage = *image;
  FSelectedSymbolNumber = symbolNumber;
  FHasPreview = false;
  Repaint();
}

// Appends the current document to a history. Snapshots are never changed,
// so a document equal to the latest snapshot shares it, and elements equal to
// the latest snapshot's share theirs.
void TFormMap::PushSnapshot(TObjectList<TMapData>& history) {
  const TMapData* last = history.Last();
  if (last && FData->SameAs(*last))
    history.AddShared(history.Shared(history.Count() - 1));
  else
    history.Add(FData->Snapshot(last));
}

void TFormMap::SaveUndo() {
  PushSnapshot(FUndo);
  FRedo.Clear();
  if (FUndo.Count() > MaxUndo) FUndo.Delete(0);
}

void TFormMap::SaveMoveUndo() {
  if (FMoveUndoSaved) return;
  SaveUndo();
  FMoveUndoSaved = true;
}

void TFormMap::Undo() {
  if (FUndo.Empty()) return;
  PushSnapshot(FRedo);
  std::shared_ptr<TMapData> snapshot = FUndo.ExtractLast();
  LoadMapData(*snapshot);
}

void TFormMap::Redo() {
  if (FRedo.Empty()) return;
  PushSnapshot(FUndo);
  std::shared_ptr<TMapData> snapshot = FRedo.ExtractLast();
  LoadMapData(*snapshot);
}

void TFormMap::ApplyTextSettings() {
  auto apply = [](auto& target) {
    target.FontName = DrawingSettings.FontName;
    target.FontSize = DrawingSettings.FontSize;
    target.TextStyle = DrawingSettings.TextStyle;
    target.TextColor = DrawingSettings.TextColor;
    target.IsVertical = DrawingSettings.IsVertical;
  };
  if (FSelectedText) {
    SaveUndo();
    apply(*FSelectedText);
  } else if (FSelectedLine && FSelectedLine->LineType == LineTypes::Text) {
    SaveUndo();
    apply(*FSelectedLine);
  }
  Repaint();
}

TMapRenderer TFormMap::MakeRenderer() const {
  TMapRenderer r(*FData, FSurface->width(), FSurface->height());
  r.Marks.SelectedLine = FSelectedLine;
  r.Marks.SelectedSymbol = FSelectedSymbol;
  r.Marks.SelectedText = FSelectedText;
  r.Marks.Drawing = FDrawing;
  r.Marks.Current = &FCurrent;
  r.Marks.SelectedImage = &FSelectedImage;
  r.Marks.HasPreview = FHasPreview;
  r.Marks.PreviewPoint = FPreviewPoint;
  r.Marks.LineType = DrawingSettings.LineType;
  r.Marks.LineWidth = DrawingSettings.LineWidth;
  r.Marks.LineColor = DrawingSettings.LineColor;
  return r;
}

void TFormMap::RenderTo(TCanvas& canvas) { MakeRenderer().RenderTo(canvas); }

void TFormMap::SurfacePaint() {
  QPainter painter(FSurface);
  PaintSurface(painter);
}

bool TFormMap::PreviewsShown() const {
  return (FDrawing && FCurrent.size() >= 2) || (FSelectedImage.Width() > 0 && FHasPreview);
}

void TFormMap::PaintSurface(QPainter& painter) {
  const TMapRenderer renderer = MakeRenderer();
  if (!PreviewsShown()) {
    FLayers = TLayers();  // nothing moves over the map: paint it whole
    TCanvas canvas(&painter);
    renderer.RenderTo(canvas);
    return;
  }
  // The layers have the device's own pixels (a scaled display has more than
  // the surface's logical size), so pasting them changes nothing.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize pixels = (QSizeF(FSurface->size()) * ratio).toSize();
  if (FLayers.Below.size() != pixels || FLayers.Below.devicePixelRatio() != ratio ||
      FLayers.Revision != FRevision || FLayers.SelectedLine != FSelectedLine ||
      FLayers.SelectedSymbol != FSelectedSymbol || FLayers.SelectedText != FSelectedText) {
    FLayers.Below = QImage(pixels, QImage::Format_RGB32);
    FLayers.Below.setDevicePixelRatio(ratio);
    {
      TCanvas canvas(&FLayers.Below);
      renderer.RenderBelowPreviews(canvas);
    }
    FLayers.Above = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    FLayers.Above.setDevicePixelRatio(ratio);
    FLayers.Above.fill(Qt::transparent);
    {
      TCanvas canvas(&FLayers.Above);
      renderer.RenderAbovePreviews(canvas);
    }
    FLayers.Revision = FRevision;
    FLayers.SelectedLine = FSelectedLine;
    FLayers.SelectedSymbol = FSelectedSymbol;
    FLayers.SelectedText = FSelectedText;
  }
  painter.drawImage(0, 0, FLayers.Below);
  painter.save();
  {
    TCanvas canvas(&painter);
    renderer.RenderPreviews(canvas);
  }
  painter.restore();
  painter.drawImage(0, 0, FLayers.Above);
}

void TFormMap::Repaint() {
  ++FRevision;
  FSurface->update();
}

void TFormMap::RepaintPreviews() { FSurface->update(); }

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
  FLayers = TLayers();
}
