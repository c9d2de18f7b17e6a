#pragma once
// Reaches the map window's private state in tests.

#include "editor/MapForm.h"

class TFormMapTest {
 public:
  static TMapData& Data(TFormMap& f) { return *f.FData; }
  static void SaveUndo(TFormMap& f) { f.SaveUndo(); }
  static const TMapLine*& SelectedLine(TFormMap& f) { return f.FSelectedLine; }
  static const TMapText*& SelectedText(TFormMap& f) { return f.FSelectedText; }
  static const TMapSymbol*& SelectedSymbol(TFormMap& f) { return f.FSelectedSymbol; }
  static const TMapSymbol*& MovedSymbol(TFormMap& f) { return f.FMovedSymbol; }
  static TPoint& Last(TFormMap& f) { return f.FLast; }
  static TPoint& DragOffset(TFormMap& f) { return f.FDragOffset; }
  static bool& HasPreview(TFormMap& f) { return f.FHasPreview; }
  static TPoint& PreviewPoint(TFormMap& f) { return f.FPreviewPoint; }
  static int& SelectedSymbolNumber(TFormMap& f) { return f.FSelectedSymbolNumber; }
  // Drops the undo and redo snapshots with everything only they hold.
  static void ClearHistory(TFormMap& f) {
    f.FHistory.Clear();
    f.FData->ForgetSnapshots();
  }
};
