#pragma once
// Selecting and dragging: a press selects the text, symbol or line under it
// (or hands the press to the drawing tool when there is none); the selection
// then follows the pointer while the left button is held (a symbol until any
// release); Delete removes it.
//
// A selected line or text is dragged by any move with the left button held,
// whatever tool the press went to: the drag belongs to the selection.

#include "EditTool.h"

class TSelectTool : public TEditTool {
 public:
  using TEditTool::TEditTool;

  // The symbol a press grabbed; it follows the pointer until any release.
  const TMapSymbol* MovedSymbol() const { return FMovedSymbol; }
  // A press or drag of an element is going on.
  bool Grabbing() const { return FGrab.Any() || FMovedSymbol; }
  // Where the last move of a line drag was.
  TPoint Last() const { return FLast; }
  // Where in a grabbed text the press was.
  TPoint DragOffset() const { return FDragOffset; }

  TRepaint Press(const TPointerEvent& e) override;
  bool Move(const TPointerEvent& e, TRepaint& repaint) override;
  bool Release(const TPointerEvent& e, TRepaint& repaint) override;
  bool Key(const TKeyEvent& e, TRepaint& repaint) override;
  // Esc: a drag going on ends, and what it moved goes back.
  bool Cancel(TRepaint& repaint) override;
  void DocumentReplaced() override {
    FMovedSymbol = nullptr;
    FGrab = TGrab();
  }

 private:
  friend class TFormMapTest;
  // The element a drag moves, as it was when the drag's snapshot was taken.
  struct TGrab {
    const TMapLine* Line = nullptr;
    const TMapSymbol* Symbol = nullptr;
    const TMapText* Text = nullptr;
    QList<TPoint> Points;
    TPoint Location;
    bool Any() const { return Line || Symbol || Text; }
  };
  // Called before every change a drag makes.
  void Grab(const TMapLine* line, const TMapSymbol* symbol, const TMapText* text);

  TGrab FGrab;
  const TMapSymbol* FMovedSymbol = nullptr;
  TPoint FLast;
  TPoint FDragOffset;
};
