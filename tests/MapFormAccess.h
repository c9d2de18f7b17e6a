#pragma once
// Reaches the map window's private state in tests.

#include "editor/MapForm.h"

class TFormMapTest {
 public:
  static TMapData& Data(TFormMap& f) { return *f.FData; }
  static void SaveUndo(TFormMap& f) { f.SaveUndo(); }
  static void SaveMoveUndo(TFormMap& f) { f.SaveMoveUndo(); }
  static void RestoreSymbolImage(TFormMap& f, TMapSymbol& s) { f.RestoreSymbolImage(s); }
  static void UpdateCurrentShape(TFormMap& f, TPoint p, Qt::KeyboardModifiers m) {
    f.UpdateCurrentShape(p, m);
  }
  static bool SelectAt(TFormMap& f, TPoint p) { return f.SelectAt(p); }
  static TMapLine*& SelectedLine(TFormMap& f) { return f.FSelectedLine; }
  static TMapText*& SelectedText(TFormMap& f) { return f.FSelectedText; }
  static TMapSymbol*& SelectedSymbol(TFormMap& f) { return f.FSelectedSymbol; }
  static TMapSymbol*& MovedSymbol(TFormMap& f) { return f.FMovedSymbol; }
  static bool& Drawing(TFormMap& f) { return f.FDrawing; }
  static QList<TPoint>& Current(TFormMap& f) { return f.FCurrent; }
  static TPoint& Start(TFormMap& f) { return f.FStart; }
  static TPoint& Last(TFormMap& f) { return f.FLast; }
  static TPoint& DragOffset(TFormMap& f) { return f.FDragOffset; }
  static bool& MoveUndoSaved(TFormMap& f) { return f.FMoveUndoSaved; }
  static bool& HasPreview(TFormMap& f) { return f.FHasPreview; }
  static TPoint& PreviewPoint(TFormMap& f) { return f.FPreviewPoint; }
  static TBitmap& SelectedImage(TFormMap& f) { return f.FSelectedImage; }
  static int& SelectedSymbolNumber(TFormMap& f) { return f.FSelectedSymbolNumber; }
  static TBitmap& Palette(TFormMap& f) { return f.FPalette; }
  static int& PaletteRows(TFormMap& f) { return f.FPaletteRows; }
  static TObjectList<TMapData>& UndoList(TFormMap& f) { return f.FUndo; }
  static TObjectList<TMapData>& RedoList(TFormMap& f) { return f.FRedo; }
  static void ClearHistory(TFormMap& f) {
    f.FUndo.Clear();
    f.FRedo.Clear();
  }
};
