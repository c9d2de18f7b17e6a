#pragma once
// Reaches the tool window's private state in tests.

#include "shell/MainForm.h"

class TFormMainTest {
 public:
  static QGroupBox* RadioLine(TFormMain& f) { return f.FRadioLine; }
  static QGroupBox* RadioDraw(TFormMain& f) { return f.FRadioDraw; }
  static QGroupBox* RadioTransparency(TFormMain& f) { return f.FRadioTransparency; }
  static QWidget* Client(TFormMain& f) { return f.FClient; }
};
