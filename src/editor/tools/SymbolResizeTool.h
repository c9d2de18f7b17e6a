#pragma once
// Resizing a symbol: after a double-click on a selected symbol its corners
// show as handles; dragging one resizes the symbol about the opposite
// corner, keeping its proportions (Shift: freely).

#include "HandleTool.h"

// Bound: the largest width or height a resize gives a symbol, in map units.
constexpr int32_t MaxSymbolSide = 100000;

// The size a symbol gets at percent of its placed size (what placing it from
// its picture gives; its present size when it has no picture), about its centre.
void ScaleSymbol(TMapSymbol& symbol, int percent);

class TSymbolResizeTool : public THandleTool<TMapSymbol> {
 public:
  using THandleTool::THandleTool;

  // The symbol whose corners show, or nullptr.
  const TMapSymbol* Symbol() const { return FElement; }
  // Its corners: top left, top right, bottom right, bottom left.
  QList<TPoint> Handles() const override;

  TRepaint Enter(const TMapSymbol* symbol);
  // A selecting press: on a corner it grabs that corner.
  bool PressHandle(const TPointerEvent& e, TRepaint& repaint);

  bool Move(const TPointerEvent& e, TRepaint& repaint) override;
  // On the selected symbol: shows its corners.
  bool DoubleClick(const TPointerEvent& e, TRepaint& repaint) override;
  // Esc: a resize goes back, and the corners go.
  bool Cancel(TRepaint& repaint) override;

 private:
  TPoint FAnchor;    // the opposite corner, which stays
  int32_t FWidth0 = 0, FHeight0 = 0;  // the size when the corner was grabbed
  // The symbol when the corner was grabbed.
  TPoint FBeforeLocation;
  int32_t FBeforeWidth = 0, FBeforeHeight = 0;
};
