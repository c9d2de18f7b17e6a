// The map window's mouse and key input: panning, then the picture's
// aligning, then the editing engine.

#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>

#include "MapForm.h"

void TFormMap::SurfaceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons,
                                int x, int y) {
  if (FPanButton != Qt::NoButton) return;  // a pan takes no other press
  // The middle button alone, or the left with Space held, pans; the tools
  // never see that press.
  if ((button == Qt::MiddleButton && buttons == Qt::MiddleButton) ||
      (button == Qt::LeftButton && buttons == Qt::LeftButton && FSpaceHeld)) {
    FPanButton = button;
    FPanLast = QPoint(x, y);
    return;
  }
  if (TraceMouseDown(button, shift, x, y)) return;
  FinishTextBox(true);  // a press beside the words written applies them first
  const TSelection before = FEditor.Selection();
  const TRepaint repaint = FEditor.Press({ToMap(x, y), button, buttons, shift});
  Repaint(repaint | SelectionFollowed(before));
  UpdateCursor();
}

void TFormMap::SurfaceMouseMove(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x, int y) {
  if (FPanButton != Qt::NoButton) {
    ScrollBy(FPanLast.x() - x, FPanLast.y() - y);
    FPanLast = QPoint(x, y);
    return;
  }
  if (TraceMouseMove(buttons, x, y)) return;
  if (buttons.testFlag(Qt::LeftButton)) {
    // Drawing or dragging past an edge scrolls the view that way (the map
    // grows right and down), a step of at most a quarter of the window.
    auto past = [](int at, int size) {
      const int step = std::max(1, size / 4);
      return at < 0 ? std::max(at, -step) : at >= size ? std::min(at - size + 1, step) : 0;
    };
    const int dx = past(x, FSurface->width()), dy = past(y, FSurface->height());
    if (dx || dy) ScrollBy(dx, dy);
  }
  Repaint(FEditor.Move({ToMap(x, y), Qt::NoButton, buttons, shift}));
  UpdateCursor();
}

// A release of the right button that ended nothing opens the context menu.
void TFormMap::SurfaceMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons,
                              int x, int y) {
  if (FPanButton != Qt::NoButton) {
    if (button == FPanButton) FPanButton = Qt::NoButton;
    return;
  }
  if (TraceMouseUp(button, x, y)) return;
  Repaint(FEditor.Release({ToMap(x, y), button, buttons, shift}));
  if (FEditor.ContextMenuWanted()) ShowContextMenu(x, y);
}

void TFormMap::SurfaceDoubleClick(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons buttons,
                                  int x, int y) {
  if (FTraceAligning) return;  // the press went to the aligning
  const TSelection before = FEditor.Selection();
  const TRepaint repaint = FEditor.DoubleClick({ToMap(x, y), button, buttons, shift});
  Repaint(repaint | SelectionFollowed(before));
}

bool TFormMap::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  if (FTraceAligning && key == Qt::Key_Escape) {
    SetTraceAligning(false);
    return true;
  }
  FinishTextBox(true);  // a key the editor did not take ends the writing first
  if (ElementKey(key, shift)) return true;
  const TSelection before = FEditor.Selection();
  TRepaint repaint = TRepaint::None;
  const bool used = FEditor.Key({key, shift}, repaint);
  Repaint(repaint | SelectionFollowed(before));
  UpdateCursor();
  if (used || !shift.testFlag(Qt::ControlModifier)) return used;
  // Ctrl+plus, Ctrl+minus and Ctrl+0 zoom about the view's centre.
  switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      ZoomStep(1);
      return true;
    case Qt::Key_Minus:
      ZoomStep(-1);
      return true;
    case Qt::Key_0:
      ZoomStep(0);
      return true;
    default:
      return false;
  }
}

void TFormMap::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->modifiers().testFlag(Qt::ControlModifier)) {
    FSpaceHeld = true;  // a left drag pans while Space is held
    event->accept();
    return;
  }
  if (!FormKeyDown(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
}

void TFormMap::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    FSpaceHeld = false;
    event->accept();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

// A Space let go while the window had no focus never reaches it: the
// window no longer counts it as held.
void TFormMap::focusOutEvent(QFocusEvent* event) {
  FSpaceHeld = false;
  QWidget::focusOutEvent(event);
}
