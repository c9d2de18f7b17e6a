/*
 * Turns a press into a selection and later moves into edits of the selected element. Press records
 * in FGrab where the element stood, Move edits the document through Host, and Release or Cancel
 * ends the drag. Before each edit Move calls Grab and then Host.SaveMoveUndo; that order matters,
 * because Grab leaves the record alone once the drag's snapshot exists. FGrab and FMovedSymbol
 * point at elements the document holds, so Cancel looks them up again before writing to them.
 */
#include "SelectTool.h"

#include "model/MapSettings.h"
#include "model/MapVocabulary.h"

TRepaint TSelectTool::Press(const TPointerEvent& e) {
  const TPoint p = e.At;
  const TMapData& data = Host.Data();
  TSelection& selection = Host.CurrentSelection();
  FGrab = TGrab();
  // The first hit returns, so where elements overlap a text wins over a symbol, and a symbol over
  // a line.
  if (const TMapText* t = FindTextAt(data, p, Host.Tolerance())) {
    selection = TSelection(t);
    FGrab.Text = t;
    FGrab.Location = t->Location;
    // The grab offset may exceed 32 bits for a text far off with a huge font;
    // clamped, the drag then places the text as near the pointer as it can.
    FDragOffset = TPoint(ClampInt32(int64_t(p.X) - t->Location.X), ClampInt32(int64_t(p.Y) - t->Location.Y));
    Host.EndMove();
    return TRepaint::None;
  }
  if (const TMapSymbol* s = FindSymbolAt(data, p, Host.Tolerance())) {
    selection = TSelection(s);
    // Only a symbol gets this extra pointer; it lets Move follow the pointer without testing the
    // button.
    FMovedSymbol = s;
    FGrab.Symbol = s;
    FGrab.Location = s->Location;
    Host.EndMove();
    return TRepaint::All;
  }
  if (const TMapLine* l = FindLineAt(data, p, Host.Tolerance())) {
    selection = TSelection(l);
    FGrab.Line = l;
    FGrab.Points = l->Points;
    // A line drag adds up small steps, each measured from the previous pointer position, and this
    // is where the first one starts.
    FLast = p;
    Host.EndMove();
    if (l->LineType == LineTypes::Text) {
      // The next text line and the font dialog start from the selected one.
      DrawingSettings.FontName = l->FontName;
      DrawingSettings.FontSize = l->FontSize;
      DrawingSettings.TextStyle = l->TextStyle;
      DrawingSettings.TextColor = l->TextColor;
      DrawingSettings.IsVertical = l->IsVertical;
    }
    return TRepaint::None;
  }
  selection.Clear();
  return Host.PressWith(TToolMode::Draw, e);
}

bool TSelectTool::Move(const TPointerEvent& e, TRepaint& repaint) {
  const TSelection& selection = Host.CurrentSelection();
  TMapRenderer::TMoving moving;
  if (const TMapLine* line = selection.Line(); line && e.LeftHeld()) {
    Grab(line, nullptr, nullptr);
    Host.SaveMoveUndo();
    // With the last position at X 100 and the pointer now at 107, every point moves by 7. The
    // subtraction is done in 64 bits because two far apart 32-bit coordinates can differ by more
    // than 32 bits hold.
    const int64_t dx = int64_t(e.At.X) - FLast.X;
    const int64_t dy = int64_t(e.At.Y) - FLast.Y;
    Host.Document().Lines.Edit(line, [&](TMapLine& l) {
      for (TPoint& q : l.Points) q = ClampedPoint(q.X + dx, q.Y + dy);
    });
    FLast = e.At;
    moving.Line = line;
  } else if (FMovedSymbol) {
    // No button test: the drag lasts until any release.
    Grab(nullptr, FMovedSymbol, nullptr);
    Host.SaveMoveUndo();
    Host.Document().Symbols.Edit(FMovedSymbol,
                                 [&](TMapSymbol& s) { s.Location = CentredCorner(e.At, s.Width, s.Height); });
    moving.Symbol = FMovedSymbol;
  } else if (const TMapText* text = selection.Text(); text && e.LeftHeld()) {
    Grab(nullptr, nullptr, text);
    Host.SaveMoveUndo();
    // A text at (100, 50) pressed at (110, 55) has the offset (10, 5), so a pointer at (200, 80)
    // puts it at (190, 75) and it doesn't jump on the first move.
    const TPoint to = ClampedPoint(int64_t(e.At.X) - FDragOffset.X, int64_t(e.At.Y) - FDragOffset.Y);
    Host.Document().Texts.Edit(text, [&](TMapText& t) { t.Location = to; });
    moving.Text = text;
  } else {
    return false;
  }
  repaint |= Host.Dragged(moving);
  return true;
}

bool TSelectTool::Release(const TPointerEvent& e, TRepaint&) {
  // A line or text is dragged while the left button is held, a symbol until any release.
  if (e.Button == Qt::LeftButton || FMovedSymbol) FGrab = TGrab();
  // Ending a line or text drag returns false, so the release counts as handled here only when a
  // symbol was being dragged.
  if (!FMovedSymbol) return false;
  FMovedSymbol = nullptr;
  Host.EndMove();
  return true;
}

// Delete is consumed even when nothing is selected. The undo state is saved before the removal,
// and the selection is cleared after it so that it doesn't keep pointing at the removed element.
bool TSelectTool::Key(const TKeyEvent& e, TRepaint& repaint) {
  if (e.Key != Qt::Key_Delete) return false;
  TSelection& selection = Host.CurrentSelection();
  TMapData& doc = Host.Document();
  if (const TMapText* t = selection.Text()) {
    Host.SaveUndo();
    doc.Texts.Remove(t);
  } else if (const TMapSymbol* s = selection.Symbol()) {
    Host.SaveUndo();
    if (FMovedSymbol == s) FMovedSymbol = nullptr;  // the drag ends with its symbol
    doc.Symbols.Remove(s);
  } else if (const TMapLine* l = selection.Line()) {
    Host.SaveUndo();
    doc.Lines.Remove(l);
  }
  selection.Clear();
  repaint |= TRepaint::All;
  return true;
}

// A drag may start without a Press of this tool, so the record is rebuilt from the element as it
// is just before the snapshot. Later moves leave it alone; otherwise Cancel would go back only to
// the previous move.
void TSelectTool::Grab(const TMapLine* line, const TMapSymbol* symbol, const TMapText* text) {
  if (Host.MoveUndoSaved()) return;  // kept since the drag's snapshot
  FGrab = TGrab();
  FGrab.Line = line;
  FGrab.Symbol = symbol;
  FGrab.Text = text;
  if (line) FGrab.Points = line->Points;
  if (symbol) FGrab.Location = symbol->Location;
  if (text) FGrab.Location = text->Location;
}

bool TSelectTool::Cancel(TRepaint& repaint) {
  if (!FGrab.Any() && !FMovedSymbol) return false;
  TMapData& doc = Host.Document();
  // The element may have been deleted since it was grabbed. Then nothing is restored and
  // Host.CancelMove isn't called, but the grab is still dropped.
  const bool present = (FGrab.Line && doc.Lines.IndexOf(FGrab.Line) >= 0) ||
                       (FGrab.Symbol && doc.Symbols.IndexOf(FGrab.Symbol) >= 0) ||
                       (FGrab.Text && doc.Texts.IndexOf(FGrab.Text) >= 0);
  if (present && Host.CancelMove()) {
    if (FGrab.Line) doc.Lines.Edit(FGrab.Line, [&](TMapLine& l) { l.Points = FGrab.Points; });
    if (FGrab.Symbol) doc.Symbols.Edit(FGrab.Symbol, [&](TMapSymbol& s) { s.Location = FGrab.Location; });
    if (FGrab.Text) doc.Texts.Edit(FGrab.Text, [&](TMapText& t) { t.Location = FGrab.Location; });
  }
  FGrab = TGrab();
  FMovedSymbol = nullptr;
  repaint |= TRepaint::All;
  return true;
}
