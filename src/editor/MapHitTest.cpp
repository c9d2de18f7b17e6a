#include "MapForm.h"

// Finding the element under the pointer.

TMapText* TFormMap::FindTextAt(TPoint) const { return nullptr; }

TMapSymbol* TFormMap::FindSymbolAt(TPoint) const { return nullptr; }

TMapLine* TFormMap::FindLineAt(TPoint) const { return nullptr; }

TMapLine* TFormMap::FindClosedShapeAt(TPoint) const { return nullptr; }

double DistanceToSegment(TPoint, TPoint, TPoint) { return 0.0; }

bool TFormMap::SelectAt(TPoint) { return false; }
