#pragma once
// Reaches the tool window's private state in tests.

#include "shell/MainForm.h"

class TFormMainTest {
 public:
  static TBitmap& PaletteBitmap(TFormMain& f) { return f.FPaletteBitmap; }
  static int& PaletteRows(TFormMain& f) { return f.FPaletteRows; }
  static int& PalettePage(TFormMain& f) { return f.FPalettePage; }
  static int PalettePageCount(TFormMain& f) { return f.PalettePageCount(); }
  static QGroupBox* RadioLine(TFormMain& f) { return f.FRadioLine; }
  static QGroupBox* RadioDraw(TFormMain& f) { return f.FRadioDraw; }
  static QGroupBox* RadioTransparency(TFormMain& f) { return f.FRadioTransparency; }
  static QWidget* Client(TFormMain& f) { return f.FClient; }
  static TFormMap*& MapForm(TFormMain& f) { return f.FMapForm; }
};
