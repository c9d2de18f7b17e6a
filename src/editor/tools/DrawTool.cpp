/*
 * Turns a press, the moves after it and the release into one new line of the document. The press
 * stores the start point, the later events update the shape through one shared helper, and
 * FDrawing decides whether they are taken at all. Until the release the shape lives only in
 * FCurrent, so the document stays untouched.
 */
#include "DrawTool.h"

#include <memory>

#include "editor/ShapeBuilder.h"
#include "model/MapSettings.h"

TRepaint TDrawTool::Press(const TPointerEvent& e) {
  FDrawing = true;
  FStart = e.At;
  FCurrent.clear();
  FCurrent.append(e.At);
  return TRepaint::All;
}

bool TDrawTool::Move(const TPointerEvent& e, TRepaint& repaint) {
  if (!FDrawing) return false;
  UpdateCurrentShape(e);
  repaint |= TRepaint::Previews;
  return true;
}

bool TDrawTool::Release(const TPointerEvent& e, TRepaint& repaint) {
  if (!FDrawing) return false;
  FDrawing = false;
  // The shape is brought up to the release point before it is judged, so it ends there even when
  // no move came last.
  UpdateCurrentShape(e);
  // A click without movement gives nothing.
  if (IsKeptShape(FCurrent)) {
    Host.SaveUndo();
    auto line = std::make_unique<TMapLine>();
    line->Points = FCurrent;
    line->LineWidth = DrawingSettings.LineWidth;
    line->LineColor = DrawingSettings.LineColor;
    line->LineType = DrawingSettings.LineType;
    line->DrawMode = DrawingSettings.DrawMode;
    line->Text = DrawingSettings.Text;
    line->FontName = DrawingSettings.FontName;
    line->FontSize = DrawingSettings.FontSize;
    line->TextStyle = DrawingSettings.TextStyle;
    line->TextColor = DrawingSettings.TextColor;
    line->IsVertical = DrawingSettings.IsVertical;
    Host.Document().Lines.Add(std::move(line));
  }
  FCurrent.clear();
  Host.EndMove();
  repaint |= TRepaint::All;
  return true;
}

void TDrawTool::UpdateCurrentShape(const TPointerEvent& e) {
  UpdateShapePoints(FCurrent, FStart, e.At, e.Modifiers, DrawingSettings.DrawMode);
}

bool TDrawTool::Cancel(TRepaint& repaint) {
  if (!FDrawing) return false;
  FDrawing = false;
  FCurrent.clear();
  repaint |= TRepaint::All;
  return true;
}
