#pragma once
// TFormMap: the map window. A thin widget over TMapEditor, which owns the
// current document, the undo and redo histories and the editing state: the
// window hands it mouse and key input in map coordinates and asks its
// surface to repaint when an operation says so; the surface is painted by
// TMapPicture.

#include <QWidget>
#include <functional>
#include <memory>

#include "editor/MapEditor.h"
#include "editor/MapPicture.h"
#include "editor/MapRenderer.h"
#include "editor/TracePicture.h"
#include "model/MapModel.h"
#include "model/SymbolSheet.h"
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

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TFormMap(QWidget* owner, const SymbolSheet::TSheet& sheet);
  // Asks the surface for a paint when the operation changed what it shows.
  void Repaint(TRepaint repaint);
  // Surface pixels to map coordinates, and back.
  TPoint ToMap(int x, int y) const;
  QPoint ToSurface(TPoint p) const;
  void SurfacePaint();
  // The aligning gestures and the picture's frame (MapFormTrace.cpp); the
  // handlers return false when the event is not theirs.
  bool TraceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  bool TraceMouseMove(Qt::MouseButtons buttons, int x, int y);
  bool TraceMouseUp(Qt::MouseButton button, int x, int y);
  void PaintTraceFrame(QPainter& painter) const;

  TPaintBox* FSurface = nullptr;
  TMapEditor FEditor;
  TMapPicture FPicture;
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
