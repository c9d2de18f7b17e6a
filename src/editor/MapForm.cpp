#include "MapForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstring>

#include "model/MapRecovery.h"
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

  const SymbolSheet::TSheet sheet = SymbolSheet::FindAndLoad(AppPaths::ExeDir());
  FPaletteRows = sheet.Rows;
  FPalette = sheet.Bitmap;

  FSurface = new TPaintBox(this);
  FSurface->setGeometry(rect());
}

TFormMap::~TFormMap() = default;

TMapData* TFormMap::GetMapData() const { return FData->Clone(); }

void TFormMap::LoadMapData(const TMapData& data) { LoadDocument(std::unique_ptr<TMapData>(data.Clone())); }

void TFormMap::LoadDocument(std::unique_ptr<TMapData> data) {
  FData = std::move(data);
  SymbolSheet::RestoreSymbolImages(FPalette, FPaletteRows, *FData);
  FSelectedLine = nullptr;
  FSelectedText = nullptr;
  FSelectedSymbol = nullptr;
  FMovedSymbol = nullptr;
  FModified = false;
  Repaint();
}

void TFormMap::KeepRecoveryCopy() {
  if (!FModified || RecoveryFolder.isEmpty()) return;
  MapRecovery::KeepCopy(*FData, RecoveryFolder);
  FModified = false;
}

void TFormMap::UpdateSymbol(const TBitmap* image, int symbolNumber) {
  if (!image) return;
  FSelectedImage = *image;
  FSelectedSymbolNumber = symbolNumber;
  FHasPreview = false;
  Repaint();
}

void TFormMap::SaveUndo() {
  FModified = true;  // every edit pushes its snapshot first
  FHistory.SaveUndo(*FData);
}

void TFormMap::SaveMoveUndo() {
  FModified = true;  // every edit pushes its snapshot first
  FHistory.SaveMoveUndo(*FData);
}

void TFormMap::Undo() {
  if (std::unique_ptr<TMapData> data = FHistory.Undo(*FData)) {
    LoadDocument(std::move(data));
    FModified = true;
  }
}

void TFormMap::Redo() {
  if (std::unique_ptr<TMapData> data = FHistory.Redo(*FData)) {
    LoadDocument(std::move(data));
    FModified = true;
  }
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
    apply(*FData->Texts.Edit(FSelectedText));
  } else if (FSelectedLine && FSelectedLine->LineType == LineTypes::Text) {
    SaveUndo();
    apply(*FData->Lines.Edit(FSelectedLine));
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
    FLayers = TLayers();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (IsMoving() && ratio == 1.0 && PaintDragged(painter, renderer)) return;
    FDrag = TDragLayers();  // nothing moves over the map: paint it whole
    // On an image of the device's own pixels, then onto the surface: the
    // canvas has faster ways to draw on an image than on a window.
    const QSize pixels = (QSizeF(FSurface->size()) * ratio).toSize();
    if (FBack.size() != pixels || FBack.devicePixelRatio() != ratio) {
      FBack = QImage(pixels, QImage::Format_RGB32);
      FBack.setDevicePixelRatio(ratio);
    }
    if (FBack.isNull()) {  // no memory for the image: straight onto the surface
      TCanvas canvas(&painter);
      renderer.RenderTo(canvas);
      return;
    }
    {
      TCanvas canvas(&FBack);
      renderer.RenderTo(canvas);
    }
    painter.drawImage(0, 0, FBack);
    return;
  }
  FDrag = TDragLayers();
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

namespace {

// The smallest rectangle holding every pixel drawn on a transparent image
// (drawn pixels are opaque, so any bit set counts); null when none is.
QRect DrawnBounds(const QImage& image) {
  const int w = image.width(), h = image.height();
  auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(image.constScanLine(y)); };
  const std::vector<uint32_t> blank(size_t(std::max(w, 0)), 0u);
  auto rowDrawn = [&](int y) { return std::memcmp(row(y), blank.data(), size_t(w) * sizeof(uint32_t)) != 0; };
  int top = 0;
  while (top < h && !rowDrawn(top)) ++top;
  if (top == h) return QRect();
  int bottom = h - 1;
  while (!rowDrawn(bottom)) --bottom;
  int left = w, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint32_t* r = row(y);
    for (int x = 0; x < left; ++x)
      if (r[x]) {
        left = x;
        break;
      }
    for (int x = w - 1; x > right; --x)
      if (r[x]) {
        right = x;
        break;
      }
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Makes r of a transparent image transparent again.
void ClearRect(QImage& image, const QRect& r) {
  const QRect c = r & image.rect();
  for (int y = c.top(); y <= c.bottom(); ++y)
    std::fill_n(reinterpret_cast<uint32_t*>(image.scanLine(y)) + c.left(), c.width(), 0u);
}

bool IsBlank(const QImage& image) { return DrawnBounds(image).isNull(); }

}  // namespace

bool TFormMap::PaintDragged(QPainter& painter, const TMapRenderer& renderer) {
  const QSize size = FSurface->size();
  bool whole = false;
  if (FDrag.Parts == 0 || FDrag.Frame.size() != size || FDrag.Revision != FRevision ||
      FDrag.Moving.Line != FMoving.Line || FDrag.Moving.Symbol != FMoving.Symbol ||
      FDrag.Moving.Text != FMoving.Text || FDrag.SelectedLine != FSelectedLine ||
      FDrag.SelectedSymbol != FSelectedSymbol || FDrag.SelectedText != FSelectedText) {
    FDrag = TDragLayers();
    const int parts = renderer.MovingParts(FMoving);
    if (parts == 0) return false;
    for (int k = 0; k <= parts; ++k) {
      QImage layer(size, k == 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
      layer.fill(k == 0 ? Qt::white : Qt::transparent);
      {
        TCanvas canvas(&layer);
        renderer.RenderMovingLayer(canvas, FMoving, k);
      }
      if (k > 0 && IsBlank(layer)) layer = QImage();  // nothing to lay over
      FDrag.Layers.push_back(std::move(layer));
      if (k < parts) {
        QImage piece(size, QImage::Format_ARGB32_Premultiplied);
        piece.fill(Qt::transparent);
        FDrag.Pieces.push_back(std::move(piece));
        FDrag.PieceRects.push_back(QRect());
      }
    }
    FDrag.Frame = QImage(size, QImage::Format_RGB32);
    FDrag.Parts = parts;
    FDrag.Revision = FRevision;
    FDrag.Moving = FMoving;
    FDrag.SelectedLine = FSelectedLine;
    FDrag.SelectedSymbol = FSelectedSymbol;
    FDrag.SelectedText = FSelectedText;
    whole = true;
  }

  // The parts where they are now; the picture changes only where they were
  // or are.
  QRect dirty;
  for (int k = 0; k < FDrag.Parts; ++k) {
    QImage& piece = FDrag.Pieces[size_t(k)];
    ClearRect(piece, FDrag.PieceRects[size_t(k)]);
    dirty |= FDrag.PieceRects[size_t(k)];
    {
      TCanvas canvas(&piece);
      renderer.RenderMovingPart(canvas, FMoving, k);
    }
    FDrag.PieceRects[size_t(k)] = DrawnBounds(piece);
    dirty |= FDrag.PieceRects[size_t(k)];
  }
  if (whole) dirty = FDrag.Frame.rect();
  if (!dirty.isNull()) {
    QPainter frame(&FDrag.Frame);
    frame.setCompositionMode(QPainter::CompositionMode_Source);
    frame.drawImage(dirty.topLeft(), FDrag.Layers[0], dirty);
    frame.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int k = 0; k < FDrag.Parts; ++k) {
      frame.drawImage(dirty.topLeft(), FDrag.Pieces[size_t(k)], dirty);
      const QImage& over = FDrag.Layers[size_t(k) + 1];
      if (!over.isNull()) frame.drawImage(dirty.topLeft(), over, dirty);
    }
  }
  painter.drawImage(0, 0, FDrag.Frame);
  return true;
}

void TFormMap::Repaint() {
  ++FRevision;
  FMoving = TMapRenderer::TMoving();  // anything may have changed: the next move starts afresh
  FSurface->update();
}

void TFormMap::RepaintPreviews() { FSurface->update(); }

void TFormMap::RepaintMoving(const TMapRenderer::TMoving& moving) {
  FMoving = moving;
  FSurface->update();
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
  FLayers = TLayers();
  FDrag = TDragLayers();
}
