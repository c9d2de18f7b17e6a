/*
 * Takes pointer and key events in map coordinates and hands them to a chain of tools, which edit
 * the current document back through the host calls implemented here. A press picks its tool by
 * mode, while moves, releases and keys go down FChain until a tool takes them. An edit first saves
 * a snapshot in FHistory, then changes FData and returns what to repaint, with full repaints
 * counted by Requested. Tools and selection hold plain pointers into FData, so replacing the
 * document resets them, and FollowSelection ends point editing or resizing once its element is no
 * longer selected.
 */
#include "MapEditor.h"

#include <new>

#include "model/MapSettings.h"
#include "model/MapVocabulary.h"
#include "model/SymbolSheet.h"

// FData starts as an empty document, so Data() has something to refer to before anything is
// loaded.
TMapEditor::TMapEditor(TBitmap sheet, int sheetRows)
    : FData(std::make_unique<TMapData>()), FSheet(std::move(sheet)), FSheetRows(sheetRows) {}

TMapEditor::~TMapEditor() = default;

// data must not be null. PrepareDocument runs while the old document is still current, so running
// out of memory there leaves it in place.
TRepaint TMapEditor::LoadDocument(std::unique_ptr<TMapData> data) {
  EndNudgeRun();
  PrepareDocument(*data);
  return Install(std::move(data));
}

// Symbol pictures are cut again, and the snapshots get the copies they keep
// of the document that is replaced.
void TMapEditor::PrepareDocument(TMapData& data) const {
  SymbolSheet::RestoreSymbolImages(FSheet, FSheetRows, data);
  FData->Lines.PreserveAll();
  FData->Symbols.PreserveAll();
  FData->Texts.PreserveAll();
}

// The old document dies at the first line, so the selection and the tools must let go of their
// pointers into it before anything else uses them. Undo and Redo mark the document modified again
// afterwards, since this clears the flag.
TRepaint TMapEditor::Install(std::unique_ptr<TMapData> data) {
  FData = std::move(data);
  FSelection.Clear();
  for (TEditTool* tool : FChain) tool->DocumentReplaced();
  FModified = false;
  return Requested(TRepaint::All);
}

TRepaint TMapEditor::Undo() {
  EndNudgeRun();
  // Counted even when there turns out to be nothing to undo: CancelMove must no longer take the
  // latest snapshot for the move's own.
  ++FSnapshots;
  std::unique_ptr<TMapData> data = FHistory.Undo(*FData, [this](TMapData& d) { PrepareDocument(d); });
  // Null means the history had no step to give, and the current document stays.
  if (!data) return TRepaint::None;
  const TRepaint repaint = Install(std::move(data));
  MarkModified();
  return repaint;
}

TRepaint TMapEditor::Redo() {
  EndNudgeRun();
  ++FSnapshots;
  std::unique_ptr<TMapData> data = FHistory.Redo(*FData, [this](TMapData& d) { PrepareDocument(d); });
  if (!data) return TRepaint::None;
  const TRepaint repaint = Install(std::move(data));
  MarkModified();
  return repaint;
}

// Call this before the edit, while FData still holds the state to return to. OnChange therefore
// runs before the edit itself is made.
void TMapEditor::SaveUndo() {
  EndNudgeRun();
  MarkModified();
  FHistory.SaveUndo(*FData);
  ++FSnapshots;
}

// Called before every edit of a drag or nudge. The old modified flag has to be read before
// MarkModified sets it, or CancelMove could not restore it. The drag's origin is kept anew when no
// drag is known or when the revision is not the one Dragged recorded: recorded 8 and found 8 goes
// on with the same drag, found 9 starts another.
void TMapEditor::SaveMoveUndo() {
  const bool fresh = !FHistory.MoveUndoSaved();
  if (fresh) FModifiedBeforeMove = FModified;
  if (!FMoving || FData->Revision() != FDraggedRevision) KeepDragOrigin();
  MarkModified();
  FHistory.SaveMoveUndo(*FData);
  if (fresh) FMoveSnapshot = ++FSnapshots;
}

// Drops the move's snapshot if nothing was saved after it. With the move saved as snapshot 5,
// FSnapshots at 5 lets it go, while a SaveUndo or Undo in between makes it 6 and the answer is
// false. FData is not touched here; putting the element back is up to the caller.
bool TMapEditor::CancelMove() {
  if (!FHistory.MoveUndoSaved() || FMoveSnapshot != FSnapshots) return false;
  FHistory.DropLatest();
  ++FSnapshots;
  FModified = FModifiedBeforeMove;
  if (OnChange) OnChange();
  return true;
}

void TMapEditor::EndNudgeRun() {
  // Without this test, any call during a mouse drag would close the drag's open move step.
  if (!FNudgeRun) return;
  FNudgeRun = false;
  FHistory.EndMove();
}

void TMapEditor::KeepDragOrigin() {
  FDragOrigin = TDragOrigin();
  try {
    if (const TMapLine* l = FSelection.Line()) {
      FDragOrigin.Line = std::make_shared<const TMapLine>(*l);
      FDragOrigin.Element.Line = l;
    } else if (const TMapSymbol* s = FSelection.Symbol()) {
      FDragOrigin.Symbol = std::make_shared<const TMapSymbol>(*s);
      FDragOrigin.Element.Symbol = s;
    } else if (const TMapText* t = FSelection.Text()) {
      FDragOrigin.Text = std::make_shared<const TMapText>(*t);
      FDragOrigin.Element.Text = t;
    } else {
      return;
    }
    // Set last, once the copy exists: a revision left at 0 makes DragOrigin() answer null, as
    // happens with no selection or no memory. The drag itself goes on either way.
    FDragOrigin.Document = FData.get();
    FDragOrigin.Revision = FData->Revision();
  } catch (const std::bad_alloc&) {
    FDragOrigin = TDragOrigin();  // no memory for the copy: where the drag started is not known
  }
}

TRepaint TMapEditor::UpdateSymbol(const TBitmap& image, int symbolNumber) {
  return Requested(FPlace.Pick(image, symbolNumber));
}

TRepaint TMapEditor::ApplyTextSettings() {
  // Generic because a text and a text line are different types that share these field names.
  auto apply = [](auto& target) {
    target.FontName = DrawingSettings.FontName;
    target.FontSize = DrawingSettings.FontSize;
    target.TextStyle = DrawingSettings.TextStyle;
    target.TextColor = DrawingSettings.TextColor;
    target.IsVertical = DrawingSettings.IsVertical;
  };
  if (const TMapText* text = FSelection.Text()) {
    SaveUndo();
    FData->Texts.Edit(text, apply);
  } else if (const TMapLine* line = FSelection.Line(); line && line->LineType == LineTypes::Text) {
    SaveUndo();
    FData->Lines.Edit(line, apply);
  }
  return Requested(TRepaint::All);
}

TEditTool& TMapEditor::ToolFor(TToolMode mode) {
  switch (mode) {
    case TToolMode::Fill:
      return FFill;
    case TToolMode::PlaceSymbol:
      return FPlace;
    case TToolMode::Draw:
      return FDraw;
    case TToolMode::Select:
      break;
  }
  return FSelect;
}

TRepaint TMapEditor::PressWith(TToolMode mode, const TPointerEvent& e) {
  // Set before the tool is called: if the tool hands the press on through this same method, the
  // mode of the last tool reached remains.
  FMode = mode;
  return ToolFor(mode).Press(e);
}

TRepaint TMapEditor::Press(const TPointerEvent& e) {
  EndNudgeRun();
  // FButtons still holds the state of the previous event here, so this asks about gestures begun
  // before this press; LeftHeld covers the press itself.
  if (e.Button == Qt::RightButton) FContextMenuArmed = !GestureInProgress() && !e.LeftHeld();
  FButtons = e.Buttons;
  if (e.Button != Qt::LeftButton) return TRepaint::None;
  FCancelled = false;
  if (FDraw.Drawing()) return TRepaint::None;  // begun from the context menu: the release ends it
  // Filling goes before a waiting symbol, and both before selecting.
  const TToolMode mode = DrawingSettings.IsFilled ? TToolMode::Fill
                         : FPlace.Waiting()       ? TToolMode::PlaceSymbol
                                                  : TToolMode::Select;
  // Done first, so that the line tested next is still the selected one. A press away from that
  // line then ends its point editing.
  TRepaint repaint = FollowSelection();
  if (FPoints.Line() && !LineHitAt(*FPoints.Line(), e.At, FTolerance)) repaint |= FPoints.Leave();
  if (mode == TToolMode::Select && e.Modifiers.testFlag(Qt::AltModifier)) {
    // Alt: a drawing starts even over an element.
    FSelection.Clear();
    repaint |= PressWith(TToolMode::Draw, e);
  } else if (mode == TToolMode::Select && (FPoints.PressHandle(e, repaint) || FResize.PressHandle(e, repaint))) {
    FMode = TToolMode::Select;
  } else {
    repaint |= PressWith(mode, e);
  }
  // The press may have changed or cleared the selection, as the Alt branch does, so point editing
  // and resizing are checked once more.
  repaint |= FollowSelection();
  FText.Pressed(FMode);
  return Requested(repaint);
}

TRepaint TMapEditor::Move(const TPointerEvent& e) {
  FButtons = e.Buttons;
  if (FCancelled) return TRepaint::None;
  TRepaint repaint = TRepaint::None;
  for (TEditTool* tool : FChain)
    if (tool->Move(e, repaint)) break;
  return Requested(repaint);
}

TRepaint TMapEditor::Release(const TPointerEvent& e) {
  EndNudgeRun();
  FButtons = e.Buttons;
  // FButtons already lacks the released button, so a left button still held counts as a gesture
  // and no menu is asked for.
  FContextMenuWanted = e.Button == Qt::RightButton && FContextMenuArmed && !GestureInProgress() && !e.LeftHeld();
  if (e.Button == Qt::RightButton) FContextMenuArmed = false;
  FCancelled = false;
  FMoving = TMapRenderer::TMoving();  // the drag ends; the picture stays as it is
  TRepaint repaint = TRepaint::None;
  bool taken = false;
  for (TEditTool* tool : FChain)
    if ((taken = tool->Release(e, repaint))) break;
  // Closes the move step, so that the next drag gets a snapshot of its own.
  if (!taken) FHistory.EndMove();
  return Requested(repaint);
}

TRepaint TMapEditor::DoubleClick(const TPointerEvent& e) {
  EndNudgeRun();
  TRepaint repaint = TRepaint::None;
  for (TEditTool* tool : FChain)
    if (tool->DoubleClick(e, repaint)) break;
  repaint |= FollowSelection();
  return Requested(repaint);
}

// The buttons alone do not tell: DrawFrom starts a drawing with none held.
bool TMapEditor::GestureInProgress() const {
  return FButtons.testFlag(Qt::LeftButton) || FDraw.Drawing() || FSelect.Grabbing() || FSelect.MovedSymbol() ||
         FPoints.Dragging() || FResize.Dragging();
}

bool TMapEditor::EditSelectedText() { return FText.EditSelected(); }

TRepaint TMapEditor::PlaceLabel(TPoint p) {
  if (GestureInProgress()) return TRepaint::None;
  return Requested(FText.PlaceLabel(p));
}

bool TMapEditor::Key(const TKeyEvent& e, TRepaint& repaint) {
  const bool arrow = IsArrowKey(e.Key);
  // Arrows keep the run open, so three nudges in a row undo as one step. Esc ends it later, after
  // the tools have cancelled, because CancelMove needs the move's snapshot still open.
  if (!arrow && e.Key != Qt::Key_Escape) EndNudgeRun();
  TRepaint r = TRepaint::None;
  bool used = false;
  if (e.Key == Qt::Key_Escape) {
    // Every tool gives up what it has going on.
    const bool gesture = GestureInProgress();
    // Cancel stands left of the || so that it runs for every tool; the other way round, the first
    // success would skip the rest.
    for (TEditTool* tool : FChain) used = tool->Cancel(r) || used;
    EndNudgeRun();
    if (DrawingSettings.IsFilled) {
      DrawingSettings.IsFilled = false;
      used = true;
    }
    if (gesture) FCancelled = true;
    repaint |= Requested(r);
    return used;
  }
  for (TEditTool* tool : FChain)
    if ((used = tool->Key(e, r))) break;
  if (arrow && used) FNudgeRun = true;
  // Undo and redo come after the tools, so a tool that uses the key keeps it from reaching the
  // history.
  if (!used && e.Modifiers.testFlag(Qt::ControlModifier)) {
    if (e.Key == Qt::Key_Z) {
      r = Undo();
      used = true;
    } else if (e.Key == Qt::Key_Y) {
      r = Redo();
      used = true;
    }
  }
  r |= FollowSelection();
  repaint |= Requested(r);
  return used;
}

// Called after a drag's edit. The revision kept here is what the next SaveMoveUndo compares with
// to tell whether the drag goes on.
TRepaint TMapEditor::Dragged(const TMapRenderer::TMoving& moving) {
  if (!(FDragOrigin.Element == moving)) FDragOrigin = TDragOrigin();  // not the element kept
  FMoving = moving;
  FDraggedRevision = FData->Revision();
  return TRepaint::Moving;
}

TRepaint TMapEditor::Requested(TRepaint repaint) {
  if (repaint == TRepaint::All) {
    ++FPictureRevision;
    FMoving = TMapRenderer::TMoving();  // anything may have changed: the next move starts afresh
  }
  return repaint;
}

TMapMarks TMapEditor::Marks() const {
  TMapMarks m;
  m.SelectedLine = FSelection.Line();
  m.SelectedSymbol = FSelection.Symbol();
  m.SelectedText = FSelection.Text();
  m.Drawing = FDraw.Drawing();
  // This and SelectedImage point into the tools rather than at copies, so the marks must not
  // outlive the editor.
  m.Current = &FDraw.Points();
  m.SelectedImage = &FPlace.Image();
  m.HasPreview = FPlace.HasPreview();
  m.PreviewPoint = FPlace.PreviewPoint();
  m.LineType = DrawingSettings.LineType;
  m.LineWidth = DrawingSettings.LineWidth;
  m.LineColor = DrawingSettings.LineColor;
  return m;
}

bool TMapEditor::PreviewsShown() const {
  // A drawing with a single point has no segment to show yet.
  return (FDraw.Drawing() && FDraw.Points().size() >= 2) || (FPlace.Waiting() && FPlace.HasPreview());
}

TRepaint TMapEditor::FollowSelection() {
  TRepaint repaint = TRepaint::None;
  if (FPoints.Line() && FSelection.Line() != FPoints.Line()) repaint |= FPoints.Leave();
  if (FResize.Symbol() && FSelection.Symbol() != FResize.Symbol()) repaint |= FResize.Leave();
  return repaint;
}

std::vector<TMapEditor::THandle> TMapEditor::Handles() const {
  // Only while their element is still the selection: an edit that took it
  // away may not have passed FollowSelection yet.
  std::vector<THandle> handles;
  if (FPoints.Line() && FPoints.Line() == FSelection.Line()) {
    const QList<TPoint> points = FPoints.Handles();
    for (int i = 0; i < points.size(); ++i) handles.push_back({points[i], i == FPoints.Active()});
  }
  if (FResize.Symbol() && FResize.Symbol() == FSelection.Symbol())
    for (const TPoint& corner : FResize.Handles()) handles.push_back({corner, false});
  return handles;
}

TSelection TMapEditor::ElementAt(TPoint p) const {
  if (const TMapText* t = FindTextAt(*FData, p, FTolerance)) return TSelection(t);
  if (const TMapSymbol* s = FindSymbolAt(*FData, p, FTolerance)) return TSelection(s);
  return TSelection(FindLineAt(*FData, p, FTolerance));
}

bool TMapEditor::Holds(const TSelection& element) const {
  switch (element.Kind()) {
    case TSelection::TKind::Line:
      return FData->Lines.IndexOf(element.Line()) >= 0;
    case TSelection::TKind::Symbol:
      return FData->Symbols.IndexOf(element.Symbol()) >= 0;
    case TSelection::TKind::Text:
      return FData->Texts.IndexOf(element.Text()) >= 0;
    case TSelection::TKind::None:
      break;
  }
  return false;
}

TRepaint TMapEditor::EditPoints(const TMapLine* line) {
  EndNudgeRun();
  // The order matters: line is read only after Holds has found it in the document, as it may be
  // gone by now.
  if (!Holds(TSelection(line)) || line->LineType == LineTypes::Text) return TRepaint::None;
  FSelection = TSelection(line);
  TRepaint repaint = FollowSelection();
  repaint |= FPoints.Enter(line);
  return Requested(repaint | TRepaint::All);
}

TRepaint TMapEditor::ScaleSymbol(const TMapSymbol* symbol, int percent) {
  EndNudgeRun();
  if (!Holds(TSelection(symbol))) return TRepaint::None;
  FSelection = TSelection(symbol);
  FollowSelection();
  // Scaled on a copy first, so that a percent which changes neither place nor size costs no undo
  // step.
  TMapSymbol scaled = *symbol;
  ::ScaleSymbol(scaled, percent);
  if (scaled.Location != symbol->Location || scaled.Width != symbol->Width || scaled.Height != symbol->Height) {
    SaveUndo();
    FData->Symbols.Edit(symbol, [&](TMapSymbol& s) {
      s.Location = scaled.Location;
      s.Width = scaled.Width;
      s.Height = scaled.Height;
    });
  }
  return Requested(TRepaint::All);
}

namespace {

// Moves the element at from to position to of its list, one undo step;
// nothing when it is there already.
template <typename T, typename TSave>
void MoveInList(TObjectList<T>& list, const T* element, bool toFront, TSave saveUndo) {
  // With four elements, one at index 1 goes to 3 for the front or 0 for the back. Reorder tries
  // all three lists, and those of the other kinds give a negative index and are left alone.
  const int from = list.IndexOf(element);
  const int to = toFront ? list.Count() - 1 : 0;
  if (from < 0 || from == to) return;
  saveUndo();
  list.Move(from, to);
}

}  // namespace

TRepaint TMapEditor::BringToFront(const TSelection& element) { return Reorder(element, true); }

TRepaint TMapEditor::SendToBack(const TSelection& element) { return Reorder(element, false); }

TRepaint TMapEditor::Reorder(const TSelection& element, bool toFront) {
  EndNudgeRun();
  if (!Holds(element)) return TRepaint::None;
  FSelection = element;
  FollowSelection();
  auto save = [this] { SaveUndo(); };
  MoveInList(FData->Lines, element.Line(), toFront, save);
  MoveInList(FData->Symbols, element.Symbol(), toFront, save);
  MoveInList(FData->Texts, element.Text(), toFront, save);
  return Requested(TRepaint::All);
}

TRepaint TMapEditor::SelectElement(const TSelection& element) {
  EndNudgeRun();
  if (!Holds(element) || FSelection == element) return TRepaint::None;
  FSelection = element;
  FollowSelection();
  return Requested(TRepaint::All);
}

TRepaint TMapEditor::DeleteElement(const TSelection& element) {
  EndNudgeRun();
  if (!Holds(element)) return TRepaint::None;
  FSelection = element;
  TRepaint repaint = TRepaint::None;
  // Goes straight to FSelect instead of through FChain, so that no earlier tool, such as FPoints,
  // can take the key for itself.
  FSelect.Key({Qt::Key_Delete, Qt::NoModifier}, repaint);
  repaint |= FollowSelection();
  return Requested(repaint);
}

TRepaint TMapEditor::DrawFrom(TPoint p) {
  EndNudgeRun();
  if (GestureInProgress()) return TRepaint::None;
  FCancelled = false;
  FSelection.Clear();
  TRepaint repaint = FollowSelection();
  // No button is passed as held. Until a release ends the drawing, Press ignores further left
  // presses because FDraw.Drawing() is true.
  repaint |= PressWith(TToolMode::Draw, {p, Qt::NoButton, Qt::NoButton, Qt::NoModifier});
  return Requested(repaint);
}
