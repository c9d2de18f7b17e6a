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
#include "tools/NudgeTool.h"
#include "tools/PlaceSymbolTool.h"
#include "tools/PointEditTool.h"
#include "tools/SelectTool.h"
#include "tools/SymbolResizeTool.h"
#include "tools/TextTool.h"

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
  // A mouse button is held, or a drawing or drag is in progress (the next
  // release ends it).
  bool GestureInProgress() const;
  // How near the pointer must come to hit an element, in map units.
  void SetTolerance(const THitTolerance& tolerance) { FTolerance = tolerance; }

  // --- the context menu's commands, on an element the menu was opened over ---
  // The element under p (texts before symbols before lines), or none.
  TSelection ElementAt(TPoint p) const;
  // The last release was of the right button with no gesture going on at
  // its press or its release: it asks for the context menu.
  bool ContextMenuWanted() const { return FContextMenuWanted; }
  // Each selects the element first; an element no longer in the document
  // is left alone.
  TRepaint EditPoints(const TMapLine* line);
  TRepaint ScaleSymbol(const TMapSymbol* symbol, int percent);
  TRepaint BringToFront(const TSelection& element);
  TRepaint SendToBack(const TSelection& element);
  TRepaint DeleteElement(const TSelection& element);
  // Makes the element the selection (the commands on the selection follow).
  TRepaint SelectElement(const TSelection& element);
  // A drawing starts at p whatever lies there; it follows the pointer and
  // ends at the next release.
  TRepaint DrawFrom(TPoint p);

  // --- writing in place (the window shows the editor while TextTool().Writing()) ---
  // Opens the selected text or text line for writing; false when neither is selected.
  bool EditSelectedText();
  // A label at p (as a double-click on empty map space places it); nothing
  // during a gesture.
  TRepaint PlaceLabel(TPoint p);
  // The words written go to the element (one undo step), or are dropped.
  TRepaint ApplyText(const QString& words) { return Requested(FText.Apply(words)); }
  TRepaint CancelText() { return Requested(FText.Cancel()); }
  const TTextTool& TextTool() const { return FText; }

  // --- copy, cut, paste, duplicate (MapEditorClipboard.cpp) ---
  // The selected element as map text: a map document that holds it alone.
  // Empty when nothing is selected.
  QByteArray SelectedElementJson() const;
  // The selected element goes into json and out of the document (one undo
  // step). None (nothing changes) when nothing is selected or during a gesture.
  TRepaint Cut(QByteArray& json);
  // The element of map text json (outside input: read within the map file's
  // bounds, and anything but one element pastes nothing) is added beside
  // where it was and selected (one undo step). None when nothing was pasted.
  TRepaint Paste(const QByteArray& json);
  // A copy of the selected element, beside it, becomes the selection (one undo step).
  TRepaint Duplicate();

  // --- state, for painting and for tests ---
  // The tool the last press went to.
  TToolMode Mode() const { return FMode; }
  const TSelection& Selection() const { return FSelection; }
  const TFillTool& FillTool() const { return FFill; }
  const TPlaceSymbolTool& PlaceTool() const { return FPlace; }
  const TSelectTool& SelectTool() const { return FSelect; }
  const TDrawTool& DrawTool() const { return FDraw; }
  const TPointEditTool& PointTool() const { return FPoints; }
  const TSymbolResizeTool& ResizeTool() const { return FResize; }
  // The handles the window shows over the map (points of the line whose
  // points are edited, corners of the symbol being resized).
  struct THandle {
    TPoint At;
    bool Active = false;  // the point last pressed, moved or inserted
  };
  std::vector<THandle> Handles() const;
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
  bool MoveUndoSaved() const override { return FHistory.MoveUndoSaved(); }
  bool CancelMove() override;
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
  // A run of nudges is one undo step: any other input ends it.
  void EndNudgeRun();
  // Point editing and resizing last while their element stays selected.
  TRepaint FollowSelection();
  // The element to the end (front) or the start (back) of its list.
  TRepaint Reorder(const TSelection& element, bool toFront);
  // The element is still in the document.
  bool Holds(const TSelection& element) const;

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
  TTextTool FText{*this, FDraw};
  TPointEditTool FPoints{*this};
  TSymbolResizeTool FResize{*this};
  TNudgeTool FNudge{*this};
  // Moves, releases and keys go to the tools in this order.
  TEditTool* const FChain[8] = {&FText, &FPlace, &FPoints, &FResize, &FSelect, &FDraw, &FFill, &FNudge};
  bool FNudgeRun = false;
  // Esc gave up a gesture: moves do nothing until the next press or release.
  bool FCancelled = false;
  bool FContextMenuArmed = false;  // the right button went down with no gesture going on
  bool FContextMenuWanted = false;
  // Every snapshot taken counts here; the move gesture's own is the latest
  // while they are equal.
  uint64_t FSnapshots = 0;
  uint64_t FMoveSnapshot = 0;
  bool FModifiedBeforeMove = false;
  // The mouse buttons held at the last press, move or release.
  Qt::MouseButtons FButtons;
  // The map text last pasted, and how many times in a row: each paste of
  // the same lands a step further on.
  QByteArray FLastPasted;
  int FPasteCount = 0;
  TMapRenderer::TMoving FMoving;
  uint64_t FPictureRevision = 1;
  // A move edit that does not go on from the last one (the document's
  // revision after it) starts a drag: it keeps the selected element first.
  void KeepDragOrigin();
  TDragOrigin FDragOrigin;
  uint64_t FDraggedRevision = 0;
};
