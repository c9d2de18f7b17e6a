#include <algorithm>
#include <cstdint>

#include "HitTest.h"
#include "MapForm.h"
#include "model/MapSettings.h"
#include "model/MapVocabulary.h"

// The selecting branch of a press.

namespace {}  // namespace

const TMapText* TFormMap::FindTextAt(TPoint p) const { return ::FindTextAt(*FData, p); }
const TMapSymbol* TFormMap::FindSymbolAt(TPoint p) const { return ::FindSymbolAt(*FData, p); }
const TMapLine* TFormMap::FindLineAt(TPoint p) const { return ::FindLineAt(*FData, p); }
const TMapLine* TFormMap::FindClosedShapeAt(TPoint p) const { return ::FindClosedShapeAt(*FData, p); }

bool TFormMap::SelectAt(TPoint p) {
  if (const TMapText* t = FindTextAt(p)) {
    FSelectedText = t;
    FSelectedLine = nullptr;
    FSelectedSymbol = nullptr;
    // The grab offset may exceed 32 bits for a text far off with a huge font;
    // clamped, the drag then places the text as near the pointer as it can.
    FDragOffset = TPoint(ClampInt32(int64_t(p.X) - t->Location.X), ClampInt32(int64_t(p.Y) - t->Location.Y));
    FHistory.EndMove();
    return true;
  }
  if (const TMapSymbol* s = FindSymbolAt(p)) {
    FSelectedSymbol = s;
    FMovedSymbol = s;
    FSelectedLine = nullptr;
    FSelectedText = nullptr;
    FHistory.EndMove();
    Repaint();
    return true;
  }
  if (const TMapLine* l = FindLineAt(p)) {
    FSelectedLine = l;
    FSelectedText = nullptr;
    FSelectedSymbol = nullptr;
    FLast = p;
    FHistory.EndMove();
    if (l->LineType == LineTypes::Text) {
      // The next text line and the font dialog start from the selected one.
      DrawingSettings.FontName = l->FontName;
      DrawingSettings.FontSize = l->FontSize;
      DrawingSettings.TextStyle = l->TextStyle;
      DrawingSettings.TextColor = l->TextColor;
      DrawingSettings.IsVertical = l->IsVertical;
    }
    return true;
  }
  FSelectedText = nullptr;
  FSelectedLine = nullptr;
  FSelectedSymbol = nullptr;
  return false;
}
