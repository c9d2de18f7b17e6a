#pragma once
// The plain values the map editor takes and gives: pointer input in map
// coordinates, and what an edit asks to be painted again.

#include <Qt>
#include <algorithm>

#include "platform/Types.h"

// What must be painted again after an operation, from least to most; two
// requests together ask for the larger.
enum class TRepaint {
  None,      // nothing changed on the map
  Previews,  // only the previews (shape being drawn, symbol about to be placed)
  Moving,    // only the dragged element moved
  All,       // anything may have changed
};
inline TRepaint operator|(TRepaint a, TRepaint b) { return std::max(a, b); }
inline TRepaint& operator|=(TRepaint& a, TRepaint b) { return a = a | b; }

// One mouse event: where (map coordinates), the button that went down or up
// (none for a move), the buttons held and the modifier keys.
struct TPointerEvent {
  TPoint At;
  Qt::MouseButton Button = Qt::NoButton;
  Qt::MouseButtons Buttons;
  Qt::KeyboardModifiers Modifiers;
  bool Shift() const { return Modifiers.testFlag(Qt::ShiftModifier); }
  bool LeftHeld() const { return Buttons.testFlag(Qt::LeftButton); }
};

// One key press: key is a Qt::Key.
struct TKeyEvent {
  int Key = 0;
  Qt::KeyboardModifiers Modifiers;
};
