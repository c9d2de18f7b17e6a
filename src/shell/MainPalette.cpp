#include "MainForm.h"

// The symbol palette.

int TFormMain::PalettePageCount() const { return 1; }

void TFormMain::ShowPalettePage() {}

void TFormMain::PalettePageClick(QObject*) {}

void TFormMain::PaletteMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
