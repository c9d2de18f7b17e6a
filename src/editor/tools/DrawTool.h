#pragma once
// Drawing: from a press on empty map space the shape of the current drawing
// method follows the pointer, and the release adds it as a new line in the
// current drawing settings (a click without movement adds nothing).

#include <QList>

#include "EditTool.h"

class TDrawTool : public TEditTool {
 public:
  using TEditTool::TEditTool;

  bool Drawing() const { return FDrawing; }
  // The points of the shape being drawn.
  const QList<TPoint>& Points() const { return FCurrent; }

  TRepaint Press(const TPointerEvent& e) override;
  bool Move(const TPointerEvent& e, TRepaint& repaint) override;
  bool Release(const TPointerEvent& e, TRepaint& repaint) override;
  // The drawing in progress ends without a line.
  void Cancel() {
    FDrawing = false;
    FCurrent.clear();
  }

 private:
  void UpdateCurrentShape(const TPointerEvent& e);

  bool FDrawing = false;
  TPoint FStart;
  QList<TPoint> FCurrent;
};
