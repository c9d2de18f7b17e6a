#pragma once
// TFormMap: the map window. Owns the current document, the undo and redo
// histories, its copy of the symbol sheet and the editing state; paints the
// map through TMapRenderer and turns mouse and key input into edits.

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "editor/MapRenderer.h"
#include "model/MapModel.h"
#include "model/UndoHistory.h"
#include "platform/Bitmap.h"

class TFormMap;
class TCanvas;

// The drawing surface: fills the client area and hands its events to the window.
class TPaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TPaintBox(TFormMap* owner);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TFormMap* FOwner;
};

enum class TCloseAction { None, Hide, Free };

class TFormMap : public QWidget {
  Q_OBJECT
  friend class TPaintBox;
  friend class TFormMapTest;  // tests look at the editing state

 public:
  explicit TFormMap(QWidget* owner = nullptr);
  ~TFormMap() override;

  // The window's close event; the handler may set the action to Free.
  std::function<void(TFormMap* sender, TCloseAction& action)> OnClose;

  TMapData* GetMapData() const;            // a new copy, owned by the caller
  void LoadMapData(const TMapData& data);  // copies data; the caller keeps it
  void UpdateSymbol(const TBitmap* image, int symbolNumber);
  void Undo();
  void Redo();
  void ApplyTextSettings();
  void RenderTo(TCanvas& canvas);

  // Changes since the document was started, opened or last saved.
  bool IsModified() const { return FModified; }
  // The document as it is now was saved.
  void MarkSaved() { FModified = false; }
  // Where a document discarded with unsaved changes is kept (empty: nowhere).
  QString RecoveryFolder;
  // Before the document is discarded: writes a recovery copy of it when it
  // has unsaved changes and a recovery folder is set. Never fails.
  void KeepRecoveryCopy();

  // Read access for the tool window and tests.
  const TMapData& Data() const { return *FData; }
  int UndoCount() const { return FHistory.UndoCount(); }
  int RedoCount() const { return FHistory.RedoCount(); }
  QWidget* Surface() const { return FSurface; }
  const TBitmap& Palette() const { return FPalette; }
  int PaletteRows() const { return FPaletteRows; }
  const TBitmap& SelectedImage() const { return FSelectedImage; }
  const TMapLine* SelectedLine() const { return FSelectedLine; }
  const TMapSymbol* SelectedSymbol() const { return FSelectedSymbol; }
  const TMapText* SelectedText() const { return FSelectedText; }
  const TMapSymbol* MovedSymbol() const { return FMovedSymbol; }
  bool IsDrawing() const { return FDrawing; }
  const QList<TPoint>& CurrentPoints() const { return FCurrent; }

  // The renderer fed with the document and the marks of the moment.
  TMapRenderer MakeRenderer() const;

  // Paints the surface as its paint handler does: while a shape is drawn or
  // a symbol's placing preview shows, from cached layers under and over the
  // previews; otherwise the whole map.
  void PaintSurface(QPainter& painter);
  // The layers are kept between paints (tests and benchmarks look at this).
  bool HasLayerCache() const { return !FLayers.Below.isNull(); }
  // While an element is dragged, what lies under and over it is kept too.
  bool HasDragCache() const { return FDrag.Parts > 0; }

  // Mouse and key handlers (the surface and the window call them).
  void SurfaceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x,
                        int y);
  void SurfaceMouseMove(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x, int y);
  void SurfaceMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x,
                      int y);
  // key is a Qt::Key; returns true when the key was used.
  bool FormKeyDown(int key, Qt::KeyboardModifiers shift);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SaveUndo();
  void SaveMoveUndo();
  // Makes data the current document, as loading a map or a snapshot does.
  void LoadDocument(std::unique_ptr<TMapData> data);
  // Hit testing on the current document (HitTest.h).
  const TMapText* FindTextAt(TPoint p) const;
  const TMapSymbol* FindSymbolAt(TPoint p) const;
  const TMapLine* FindLineAt(TPoint p) const;
  const TMapLine* FindClosedShapeAt(TPoint p) const;
  void SurfacePaint();
  // Requests a repaint after anything but the previews may have changed:
  // the cached layers are rebuilt at the next paint.
  void Repaint();
  // Requests a repaint after only the previews changed.
  void RepaintPreviews();
  // Requests a repaint after only the dragged element moved.
  void RepaintMoving(const TMapRenderer::TMoving& moving);
  bool IsMoving() const { return FMoving.Line || FMoving.Symbol || FMoving.Text; }
  // Paints from the layers around the dragged element; false when the
  // picture cannot be cut around it.
  bool PaintDragged(QPainter& painter, const TMapRenderer& renderer);
  bool PreviewsShown() const;
  void UpdateCurrentShape(TPoint p, Qt::KeyboardModifiers shift);
  // The selecting branch of a press; false when nothing was found.
  bool SelectAt(TPoint p);

  TPaintBox* FSurface = nullptr;
  std::unique_ptr<TMapData> FData;
  TUndoHistory FHistory;
  TBitmap FPalette;
  int FPaletteRows = 10;
  TBitmap FSelectedImage;
  int FSelectedSymbolNumber = 0;
  TPoint FPreviewPoint;
  bool FHasPreview = false;
  QList<TPoint> FCurrent;
  TPoint FStart;
  TPoint FLast;
  bool FDrawing = false;
  bool FModified = false;
  const TMapText* FSelectedText = nullptr;
  const TMapLine* FSelectedLine = nullptr;
  const TMapSymbol* FSelectedSymbol = nullptr;
  const TMapSymbol* FMovedSymbol = nullptr;
  TPoint FDragOffset;

  // What lies under and over the previews, kept while they move.
  struct TLayers {
    QImage Below;  // background to symbols
    QImage Above;  // text lines and placed texts, on transparent
    uint64_t Revision = 0;
    const void* SelectedLine = nullptr;
    const void* SelectedSymbol = nullptr;
    const void* SelectedText = nullptr;
  };
  TLayers FLayers;
  QImage FBack;  // the whole map, painted when nothing moves over it

  // What lies under and over an element while it is dragged: the element's
  // parts are drawn between the layers at every move, and the picture is
  // put together again only where they were or are.
  struct TDragLayers {
    int Parts = 0;
    std::vector<QImage> Layers;     // Parts + 1; the first opaque, the others on transparent (null: empty)
    std::vector<QImage> Pieces;     // the element's parts, each on transparent
    std::vector<QRect> PieceRects;  // where each part was drawn last
    QImage Frame;                   // the picture shown
    uint64_t Revision = 0;
    TMapRenderer::TMoving Moving;
    const void* SelectedLine = nullptr;
    const void* SelectedSymbol = nullptr;
    const void* SelectedText = nullptr;
  };
  TDragLayers FDrag;
  TMapRenderer::TMoving FMoving;  // the element the last move dragged, if any
  uint64_t FRevision = 1;         // bumped by every repaint request but a preview's
};
