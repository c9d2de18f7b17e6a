/*
 * Finds the closed shape under the press in the read-only data and asks for the document only
 * after a snapshot, so a miss records no undo step.
 */
#include "FillTool.h"

#include "model/MapSettings.h"

TRepaint TFillTool::Press(const TPointerEvent& e) {
  TRepaint repaint = TRepaint::None;
  if (const TMapLine* found = FindClosedShapeAt(Host.Data(), e.At)) {
    Host.SaveUndo();
    Host.Document().Lines.Edit(found, [](TMapLine& shape) {
      shape.IsFilled = true;
      shape.FillColor = DrawingSettings.FillColor;
    });
    repaint = TRepaint::All;
  }
  if (!e.Shift()) DrawingSettings.IsFilled = false;
  return repaint;
}
