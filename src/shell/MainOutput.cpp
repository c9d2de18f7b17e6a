#include "MainForm.h"

// Clipboard and printing.

TBitmap TFormMain::RenderMapBitmap() { return TBitmap(); }

void TFormMain::PrintMapClick() {}

void TFormMain::CopyMapClick() {}
