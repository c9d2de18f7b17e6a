#pragma once
// The editor the map window opens over words written in place: one line of
// text. Enter applies, Esc cancels, and losing the focus applies (except to
// the box's own pop-up menu). While it has the focus it takes every key, so
// none reaches the map window's editing keys, but for undo and redo with no
// step of the words' own left: those end the writing and go on to the map.

#include <QLineEdit>
#include <functional>

class TTextBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit TTextBox(QWidget* parent);

  std::function<void()> OnApply;
  std::function<void()> OnCancel;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};
