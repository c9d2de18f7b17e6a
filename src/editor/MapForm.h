#pragma once
// TFormMap: the map window. A thin widget over TMapEditor, which owns the
// current document, the undo and redo histories and the editing state: the
// window hands it mouse and key input in map coordinates and asks its
// surface to repaint when an operation says so; the surface is painted by
// TMapPicture.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "editor/MapEditor.h"
#include "editor/MapPicture.h"
#include "editor/MapRenderer.h"
#include "editor/MapView.h"
#include "editor/TracePicture.h"
#include "model/MapModel.h"
#include "model/SymbolSheet.h"
#include "platform/Bitmap.h"

class TFormMap;
class TCanvas;
class QMenu;
struct TMenuEntry;
class TTextBox;
class QLineEdit;
class QScrollBar;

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
  void wheelEvent(QWheelEvent* event) override;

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
  void LoadMapData(std::unique_ptr<TMapData> data);  // takes data over without a copy
  void UpdateSymbol(const TBitmap* image, int symbolNumber);
  void Undo();
  void Redo();
  void ApplyTextSettings();
  void RenderTo(TCanvas& canvas);

  // Changes since the document was started, opened or last saved.
  bool IsModified() const { return FEditor.IsModified(); }
  // The document as it is now was saved.
  void MarkSaved() { FEditor.MarkSaved(); }
  // Called after the document was marked changed (an edit, undo or redo).
  std::function<void()> OnChange;

  // The editing engine, and read access for the tool window and tests.
  const TMapEditor& Editor() const { return FEditor; }
  const TMapData& Data() const { return FEditor.Data(); }
  int UndoCount() const { return FEditor.UndoCount(); }
  int RedoCount() const { return FEditor.RedoCount(); }
  QWidget* Surface() const { return FSurface; }
  const TBitmap& Palette() const { return FEditor.Sheet(); }
  int PaletteRows() const { return FEditor.SheetRows(); }
  const TBitmap& SelectedImage() const { return FEditor.PlaceTool().Image(); }
  const TMapLine* SelectedLine() const { return FEditor.Selection().Line(); }
  const TMapSymbol* SelectedSymbol() const { return FEditor.Selection().Symbol(); }
  const TMapText* SelectedText() const { return FEditor.Selection().Text(); }
  const TMapSymbol* MovedSymbol() const { return FEditor.SelectTool().MovedSymbol(); }
  bool IsDrawing() const { return FEditor.DrawTool().Drawing(); }
  const QList<TPoint>& CurrentPoints() const { return FEditor.DrawTool().Points(); }

  // The renderer fed with the document and the marks of the moment.
  TMapRenderer MakeRenderer() const;

  // Paints the surface as its paint handler does (TMapPicture).
  void PaintSurface(QPainter& painter);
  bool HasLayerCache() const { return FPicture.HasLayerCache(); }
  bool HasDragCache() const { return FPicture.HasDragCache(); }

  // The picture traced over (下絵), painted under the map in this window
  // only (MapFormTrace.cpp). TraceChanged repaints after it changed.
  TTracePicture& Trace() { return FTrace; }
  const TTracePicture& Trace() const { return FTrace; }
  void TraceChanged();
  // While aligning, the mouse moves the picture, or scales it by its corner
  // handles, and edits nothing; Esc ends it. Two points: a Shift+drag takes
  // a point of the picture to where it belongs on the map and pins it there,
  // a second one scales the picture about the pin so that its point lands
  // as far from the pin as where it is dropped.
  void SetTraceAligning(bool on);
  bool TraceAligning() const { return FTraceAligning; }
  // The picture's rectangle on the surface, in surface pixels.
  QRectF TraceSurfaceRect() const;
  // A picture just chosen: at the top-left of the map's part in view, shrunk
  // to fit the window when larger, at half its strength.
  void PlaceNewTrace(const QImage& image, const QString& path);

  // Mouse and key handlers (the surface and the window call them).
  void SurfaceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x,
                        int y);
  void SurfaceMouseMove(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x, int y);
  void SurfaceMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x,
                      int y);
  // The second press of a double-click, after SurfaceMouseDown took it.
  void SurfaceDoubleClick(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x,
                          int y);
  // key is a Qt::Key; returns true when the key was used.
  bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
  // The wheel over the surface at (x, y): angle in eighths of a degree
  // (120 a notch), as QWheelEvent::angleDelta gives it.
  void SurfaceWheel(QPoint angle, Qt::KeyboardModifiers shift, int x, int y);

  // --- the view: zoom and scroll (the document stays in map pixels) ---
  const TMapView& View() const { return FView; }
  int ZoomPercent() const { return FView.Percent(); }
  // Zooms to a level of TMapView::Levels keeping the map point under
  // surface pixel (x, y) still.
  void ZoomTo(int level, int x, int y);
  // Zooms one level in (+1) or out (-1) about the surface's centre; 0: 100 %.
  void ZoomStep(int step);
  // Scrolls the view to scroll (surface pixels of the zoomed map).
  void ScrollTo(QPoint scroll);
  void ScrollBy(int dx, int dy) { ScrollTo(FView.Scroll() + QPoint(dx, dy)); }
  // Surface pixels to map coordinates, and back.
  TPoint ToMap(int x, int y) const;
  QPoint ToSurface(TPoint p) const;
  QScrollBar* HorizontalBar() const { return FHBar; }
  QScrollBar* VerticalBar() const { return FVBar; }

  // The context menu last shown (open or closed), or nullptr.
  QMenu* ContextMenu() const;

  // Writing in place (MapFormText.cpp). Opens the editor over the selected
  // text or text line; false when neither is selected.
  bool EditTextInPlace();
  // A label at surface pixel (x, y), as a double-click on empty space
  // places it; false during a gesture.
  bool PlaceTextAt(int x, int y);
  // The editor over the words written, or nullptr when none is open.
  QLineEdit* TextEditor() const;

  // Copy, cut, paste and duplicate of the selected element
  // (MapFormClipboard.cpp): Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+D. False when
  // nothing was done.
  bool CopySelected();
  bool CutSelected();
  bool PasteFromClipboard();
  bool DuplicateSelected();
  // The clipboard format of an element: its map text, beside plain text.
  static QString ElementMimeType();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TFormMap(QWidget* owner, const SymbolSheet::TSheet& sheet);
  // Asks the surface for a paint when the operation changed what it shows.
  void Repaint(TRepaint repaint);
  void SurfacePaint();
  // A repaint when the input changed the selection, so that it shows at once.
  TRepaint SelectionFollowed(const TSelection& before) const;
  // The handles of point editing and resizing, over the picture.
  void PaintHandles(QPainter& painter);
  // An armed fill shows as the pointer over the map.
  void UpdateCursor();
  // The context menu's entries for the map point at (MapContextMenu.cpp).
  std::vector<TMenuEntry> ContextMenuEntries(TPoint at);
  void ShowContextMenu(int x, int y);
  // The editor over words written in place follows the editing engine:
  // opened when writing begins, closed when it ended.
  void SyncTextBox();
  void OpenTextBox();
  // Hands the words written to the engine (apply) or drops them, and closes the editor.
  void FinishTextBox(bool apply);
  // The editor shows the words in their font, size, style and colour, where they start.
  void StyleTextBox();
  void PlaceTextBox();
  // Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+D; false for any other key.
  bool ElementKey(int key, Qt::KeyboardModifiers shift);
  // The caption, the hit tolerance and the scroll bars after the view changed.
  void ViewChanged();
  void UpdateScrollBars();
  // The far corner of what the map holds (map pixels), for the scroll bars.
  QPoint ContentExtent() const;
  // The aligning gestures and the picture's frame (MapFormTrace.cpp); the
  // handlers return false when the event is not theirs.
  bool TraceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  bool TraceMouseMove(Qt::MouseButtons buttons, int x, int y);
  bool TraceMouseUp(Qt::MouseButton button, int x, int y);
  void PaintTraceFrame(QPainter& painter) const;

  TPaintBox* FSurface = nullptr;
  TTextBox* FTextBox = nullptr;  // made when first needed; a child of the surface
  bool FTextBoxOpen = false;
  TMapEditor FEditor;
  TMapPicture FPicture;
  QPointer<QMenu> FContextMenu;
  TMapView FView;
  QScrollBar* FHBar = nullptr;
  QScrollBar* FVBar = nullptr;
  // The pan in progress: the button that holds it and where the pointer was.
  Qt::MouseButton FPanButton = Qt::NoButton;
  QPoint FPanLast;
  bool FSpaceHeld = false;
  int FWheelZoom = 0;  // eighths of a degree of Ctrl+wheel not yet used
  mutable uint64_t FExtentRevision = 0;
  mutable QPoint FExtent;
  TTracePicture FTrace;
  bool FTraceAligning = false;
  // The aligning drag: what it does, where it began and the settings then.
  struct TTraceDrag {
    enum TKind { None, Move, Scale, Pin } Kind = None;
    int Corner = 0;  // Scale: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left
    TPoint Start;
    TTraceSettings From;
  } FTraceDrag;
  // The point of the picture pinned by the first of two points: in picture
  // pixels, and where it lies on the map.
  struct TTracePin {
    bool Set = false;
    double U = 0, V = 0;
    TPoint At;
  } FTracePin;
};
