#pragma once
// The editing engine without a window, and the input a user gives it: plain
// points, buttons and modifiers. Every move carries the buttons held at that
// moment, as the window hands them on.

#include <gtest/gtest.h>

#include <initializer_list>

#include "TestUtil.h"
#include "editor/MapEditor.h"

class MapEditorInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDrawingSettings(); }
  void TearDown() override { ResetDrawingSettings(); }

  TMapData& Doc() { return const_cast<TMapData&>(Editor.Data()); }
  TRepaint Press(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
    Held |= b;
    return Editor.Press({TPoint(x, y), b, Held, mods});
  }
  TRepaint Move(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    return Editor.Move({TPoint(x, y), Qt::NoButton, Held, mods});
  }
  TRepaint Release(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
    Held &= ~Qt::MouseButtons(b);
    return Editor.Release({TPoint(x, y), b, Held, mods});
  }
  // A left-button gesture: press at the first point, move through the rest
  // and release at the last, with the same modifiers throughout.
  void Drag(std::initializer_list<TPoint> path, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const TPoint* p = path.begin();
    Press(p->X, p->Y, mods);
    for (++p; p != path.end(); ++p) Move(p->X, p->Y, mods);
    Release((path.end() - 1)->X, (path.end() - 1)->Y, mods);
  }
  // As the window delivers one: press, release, a second press, the double-click, release.
  void DoubleClick(int x, int y) {
    Press(x, y);
    Release(x, y);
    Press(x, y);
    Editor.DoubleClick({TPoint(x, y), Qt::LeftButton, Held, Qt::NoModifier});
    Release(x, y);
  }
  // A key; repaint gathers what must be painted again. False when the
  // editor passes the key on.
  bool Key(int key, Qt::KeyboardModifiers mods, TRepaint& repaint) { return Editor.Key({key, mods}, repaint); }
  bool Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    TRepaint repaint = TRepaint::None;
    return Key(key, mods, repaint);
  }

  TMapEditor Editor;
  Qt::MouseButtons Held;
};

// A bitmap of w x h white pixels, as a palette pick hands it over.
inline TBitmap Cell(int w, int h) {
  TBitmap b;
  b.SetSize(w, h);
  return b;
}
