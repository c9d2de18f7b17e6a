#include "MainForm.h"

// Opening and saving map files.

void TFormMain::SaveMapClick() {}

void TFormMain::OpenMapClick() {}
