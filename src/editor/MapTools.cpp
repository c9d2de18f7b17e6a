#include "MapForm.h"

// Mouse and keyboard editing tools.

void TFormMap::SurfaceMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, Qt::MouseButtons, int, int) {}

void TFormMap::SurfaceMouseMove(Qt::KeyboardModifiers, Qt::MouseButtons, int, int) {}

void TFormMap::SurfaceMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, Qt::MouseButtons, int, int) {}

void TFormMap::UpdateCurrentShape(TPoint, Qt::KeyboardModifiers) {}

bool TFormMap::FormKeyDown(int, Qt::KeyboardModifiers) { return false; }
