#pragma once
// Reaches the map window's private state in tests.

#include "editor/MapForm.h"

class TFormMapTest {
 public:
  static TMapEditor& Editor(TFormMap& f) { return f.FEditor; }
  static const TMapPicture& Picture(TFormMap& f) { return f.FPicture; }
  static TMapData& Data(TFormMap& f) { return *f.FEditor.FData; }
  static void SaveUndo(TFormMap& f) { f.FEditor.SaveUndo(); }
  // Selects element as a press on it would, without the press.
  template <typename T>
  static void Select(TFormMap& f, const T* element) {
    f.FEditor.FSelection = TSelection(element);
  }
  static void ClearSelection(TFormMap& f) { f.FEditor.FSelection.Clear(); }
  static const TMapSymbol*& MovedSymbol(TFormMap& f) { return f.FEditor.FSelect.FMovedSymbol; }
  static TPoint& Last(TFormMap& f) { return f.FEditor.FSelect.FLast; }
  static TPoint& DragOffset(TFormMap& f) { return f.FEditor.FSelect.FDragOffset; }
  static bool& HasPreview(TFormMap& f) { return f.FEditor.FPlace.FHasPreview; }
  static TPoint& PreviewPoint(TFormMap& f) { return f.FEditor.FPlace.FPreviewPoint; }
  static int& SelectedSymbolNumber(TFormMap& f) { return f.FEditor.FPlace.FSymbolNumber; }
  // Drops every picture the window keeps: the next paint draws the map anew.
  static void DropPicture(TFormMap& f) { f.FPicture.Reset(); }
  // Drops the undo and redo snapshots with everything only they hold.
  static void ClearHistory(TFormMap& f) {
    f.FEditor.FHistory.Clear();
    f.FEditor.FData->ForgetSnapshots();
  }
};
