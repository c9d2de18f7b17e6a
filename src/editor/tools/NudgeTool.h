#pragma once
// Nudging: the arrow keys move the selected element by 1 map unit, with
// Shift by 10. The editor makes a run of nudges one undo step.

#include "EditTool.h"

bool IsArrowKey(int key);
// p moved as the arrow key of e asks.
TPoint Nudged(TPoint p, const TKeyEvent& e);

class TNudgeTool : public TEditTool {
 public:
  using TEditTool::TEditTool;
  bool Key(const TKeyEvent& e, TRepaint& repaint) override;
};
