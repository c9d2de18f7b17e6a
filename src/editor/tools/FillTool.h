#pragma once
// The armed fill: a press fills the closed shape under it with the fill
// colour; the fill disarms after a press without Shift.

#include "EditTool.h"

class TFillTool : public TEditTool {
 public:
  using TEditTool::TEditTool;
  TRepaint Press(const TPointerEvent& e) override;
};
