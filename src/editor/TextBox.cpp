#include "TextBox.h"

#include <QFocusEvent>
#include <QKeyEvent>

TTextBox::TTextBox(QWidget* parent) : QLineEdit(parent) {}

void TTextBox::keyPressEvent(QKeyEvent* e) {
  // Undo and redo belong to the words while they have steps of their own;
  // past them (at once, in an editor not yet typed in) the writing ends
  // unchanged and the key goes on to the map.
  if (e->modifiers().testFlag(Qt::ControlModifier) && (e->key() == Qt::Key_Z || e->key() == Qt::Key_Y)) {
    const bool redo = e->key() == Qt::Key_Y || e->modifiers().testFlag(Qt::ShiftModifier);
    if (!(redo ? isRedoAvailable() : isUndoAvailable())) {
      if (OnCancel) OnCancel();
      e->ignore();
      return;
    }
  }
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (OnApply) OnApply();
      break;
    case Qt::Key_Escape:
      if (OnCancel) OnCancel();
      break;
    default:
      QLineEdit::keyPressEvent(e);
  }
  e->accept();
}

void TTextBox::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (e->reason() != Qt::PopupFocusReason && OnApply) OnApply();
}
