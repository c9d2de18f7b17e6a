#pragma once
// TMapEditor: the map window's editing engine, without any widget. Holds the
// current document, the undo and redo histories, the selection and the
// tools, and makes every edit; each operation says what must be painted
// again. Input comes in map coordinates; the window converts its own.

#include <functional>
#include <memory>

#include "EditTypes.h"
#include "MapRenderer.h"
#include "Selection.h"
#include "model/MapModel.h"
#include "model/UndoHistory.h"
#include "platform/Bitmap.h"
#include "tools/DrawTool.h"
#include "tools/FillTool.h"
#include "tools/PlaceSymbolTool.h"
#include "tools/SelectTool.h"

class TMapEditor : private TToolHost {
 public:
  // sheet: the symbol sheet that symbol pictures are cut from again after
  // open, undo and redo (empty: pictures stay as they are).
  explicit TMapEditor(TBitmap sheet = TBitmap(), int sheetRows = 10);
  ~TMapEditor() override;

  // --- the document ---
  const TMapData& Data() const override { return *FData; }
  // Makes data the current document (opened: nothing modified yet). Out of
  // memory leaves the editor as it was.
  TRepaint LoadDocument(std::unique_ptr<TMapData> data);
  TRepaint Undo();
  TRepaint Redo();
  int UndoCount() const { return FHistory.UndoCount(); }
  int RedoCount() const { return FHistory.RedoCount(); }
  // Changes since the document was started, opened or last saved.
  bool IsModified() const { return FModified; }
  void MarkSaved() { FModified = false; }
  // Called after the document was marked changed (an edit, undo or redo).
  std::function<void()> OnChange;
  const TBitmap& Sheet() const { return FSheet; }
  int SheetRows() const { return FSheetRows; }

  // --- from the tool window ---
  // A symbol picked in the palette waits to be placed.
  TRepaint UpdateSymbol(const TBitmap& image, int symbolNumber);
  // The text settings go to the selected text or text line.
  TRepaint ApplyTextSettings();

  // --- input ---
  TRepaint Press(const TPointerEvent& e);
  TRepaint Move(const TPointerEvent& e);
  TRepaint Release(const TPointerEvent& e);
  // A double-click: its second press came to Press first, as any press does.
  TRepaint DoubleClick(const TPointerEvent& e);
  // False when the key is not the editor's (it is passed on).
  bool Key(const TKeyEvent& e, TRepaint& repaint);
  // How near the pointer must come to hit an element, in map units.
  void SetTolerance(const THitTolerance& tolerance) { FTolerance = tolerance; }

  // --- state, for painting and for tests ---
  // The tool the last press went to.
  TToolMode Mode() const { return FMode; }
  const TSelection& Selection() const { return FSelection; }
  const TFillTool& FillTool() const { return FFill; }
  const TPlaceSymbolTool& PlaceTool() const { return FPlace; }
  const TSelectTool& SelectTool() const { return FSelect; }
  const TDrawTool& DrawTool() const { return FDraw; }
  // The element the last move dragged, when nothing else changed since.
  const TMapRenderer::TMoving& Moving() const { return FMoving; }
  bool IsMoving() const { return bool(FMoving); }
  // The dragged element as it was before the drag's first edit, and the
  // document's revision just then: while the drag goes on, the document
  // differs from that revision only in the dragged element.
  struct TDragOrigin {
    TMapRenderer::TMoving Element;  // the dragged element itself
    std::shared_ptr<const TMapLine> Line;  // a copy of it as it was
    std::shared_ptr<const TMapSymbol> Symbol;
    std::shared_ptr<const TMapText> Text;
    const TMapData* Document = nullptr;
    uint64_t Revision = 0;
    TMapRenderer::TMoving Before() const { return {Line.get(), Symbol.get(), Text.get()}; }
  };
  // Null when no drag goes on or where it started is not known.
  const TDragOrigin* DragOrigin() const {
    return FMoving && FDragOrigin.Revision != 0 && FDragOrigin.Element == FMoving ? &FDragOrigin : nullptr;
  }
  // Changes with every repaint request but one of the previews or of the
  // dragged element: what is painted besides them is still the same while
  // it does not change.
  uint64_t PictureRevision() const { return FPictureRevision; }
  // The marks the map shows besides the document.
  TMapMarks Marks() const;
  // The shape being drawn or the symbol's placing preview shows.
  bool PreviewsShown() const;

 private:
  friend class TFormMapTest;
  // TToolHost
  TMapData& Document() override { return *FData; }
  void SaveUndo() override;
  void SaveMoveUndo() override;
  void EndMove() override { FHistory.EndMove(); }
  TSelection& CurrentSelection() override { return FSelection; }
  TRepaint Dragged(const TMapRenderer::TMoving& moving) override;
  const THitTolerance& Tolerance() const override { return FTolerance; }
  TRepaint PressWith(TToolMode mode, const TPointerEvent& e) override;

  // Every change of the document passes here first.
  void MarkModified() {
    FModified = true;
    if (OnChange) OnChange();
  }
  // Readies data to become the current document: everything that needs
  // memory happens here, before the document changes.
  void PrepareDocument(TMapData& data) const;
  // Makes data (readied by PrepareDocument) the current document; needs no memory.
  TRepaint Install(std::unique_ptr<TMapData> data);
  TEditTool& ToolFor(TToolMode mode);
  // Keeps what the picture caches are told about a repaint request.
  TRepaint Requested(TRepaint repaint);

  std::unique_ptr<TMapData> FData;
  TUndoHistory FHistory;
  bool FModified = false;
  TBitmap FSheet;
  int FSheetRows = 10;
  TSelection FSelection;
  THitTolerance FTolerance;
  TToolMode FMode = TToolMode::Select;
  TFillTool FFill{*this};
  TPlaceSymbolTool FPlace{*this};
  TSelectTool FSelect{*this};
  TDrawTool FDraw{*this};
  // Moves, releases and keys go to the tools in this order.
  TEditTool* const FChain[4] = {&FPlace, &FSelect, &FDraw, &FFill};
  TMapRenderer::TMoving FMoving;
  uint64_t FPictureRevision = 1;
  // A move edit that does not go on from the last one (the document's
  // revision after it) starts a drag: it keeps the selected element first.
  void KeepDragOrigin();
  TDragOrigin FDragOrigin;
  uint64_t FDraggedRevision = 0;
};
