/*
 * Moves the selected line, symbol or text with the arrow keys, with Nudged working out each new
 * point. Other keys, and arrows with nothing selected, are left to the next tool.
 */
#include "NudgeTool.h"

bool IsArrowKey(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Y grows downward, so Up subtracts: (5, 5) with Shift and Up gives (5, -5). The sums are 64-bit,
// so they reach ClampedPoint without wrapping.
TPoint Nudged(TPoint p, const TKeyEvent& e) {
  const int64_t step = e.Modifiers.testFlag(Qt::ShiftModifier) ? 10 : 1;
  const int64_t dx = e.Key == Qt::Key_Left ? -step : e.Key == Qt::Key_Right ? step : 0;
  const int64_t dy = e.Key == Qt::Key_Up ? -step : e.Key == Qt::Key_Down ? step : 0;
  return ClampedPoint(p.X + dx, p.Y + dy);
}

bool TNudgeTool::Key(const TKeyEvent& e, TRepaint& repaint) {
  if (!IsArrowKey(e.Key)) return false;
  const TSelection& selection = Host.CurrentSelection();
  if (selection.Empty()) return false;
  Host.SaveMoveUndo();
  TMapData& doc = Host.Document();
  TMapRenderer::TMoving moving;
  if (const TMapLine* line = selection.Line()) {
    doc.Lines.Edit(line, [&](TMapLine& l) {
      for (TPoint& q : l.Points) q = Nudged(q, e);
    });
    moving.Line = line;
  } else if (const TMapSymbol* symbol = selection.Symbol()) {
    doc.Symbols.Edit(symbol, [&](TMapSymbol& s) { s.Location = Nudged(s.Location, e); });
    moving.Symbol = symbol;
  } else if (const TMapText* text = selection.Text()) {
    doc.Texts.Edit(text, [&](TMapText& t) { t.Location = Nudged(t.Location, e); });
    moving.Text = text;
  }
  repaint |= Host.Dragged(moving);
  return true;
}
