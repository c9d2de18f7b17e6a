#pragma once
// A shown map window and the mouse and key input a user gives it. Mouse
// events are built here so that every move carries the buttons and modifiers
// held at that moment, and delivered through the application to the surface;
// keys go to the window the way the keyboard delivers them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include "EditorTestInput.h"
#include "MapFormAccess.h"
#include "TestUtil.h"
#include "platform/Canvas.h"

class MapWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDrawingSettings();
    Form.show();
    ProcessEvents();
  }
  void TearDown() override { ResetDrawingSettings(); }

  TMapData& Doc() { return TFormMapTest::Data(Form); }
  QWidget* Surface() { return Form.Surface(); }

  void Press(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier,
             Qt::MouseButton button = Qt::LeftButton) {
    Held |= button;
    Send(QEvent::MouseButtonPress, x, y, button, mods);
  }
  void Move(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Send(QEvent::MouseMove, x, y, Qt::NoButton, mods);
  }
  void Release(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
    Held &= ~Qt::MouseButtons(button);
    Send(QEvent::MouseButtonRelease, x, y, button, mods);
  }
  // A left-button gesture: press at the first point, move through the rest
  // and release at the last, with the same modifiers throughout.
  void Drag(std::initializer_list<QPoint> path, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint* p = path.begin();
    Press(p->x(), p->y(), mods);
    for (++p; p != path.end(); ++p) Move(p->x(), p->y(), mods);
    const QPoint last = *(path.end() - 1);
    Release(last.x(), last.y(), mods);
  }
  void Click(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Press(x, y, mods);
    Release(x, y, mods);
  }

  // A key press as the keyboard sends it; autoRepeat marks a held key's repeats.
  bool Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false) {
    QKeyEvent e(QEvent::KeyPress, key, mods, QString(), autoRepeat);
    QApplication::sendEvent(&Form, &e);
    return e.isAccepted();
  }

  // What the surface shows.
  QImage Shown() { return Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // What RenderTo gives on white at the surface's size: what copies, prints
  // and exports get.
  QImage Rendered() {
    QImage image(Surface()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    Form.RenderTo(canvas);
    return image;
  }

  // Paint events the surface received since the last call.
  int Paints() {
    ProcessEvents();
    const int n = FPaintCount;
    FPaintCount = 0;
    return n;
  }
  void StartCountingPaints() {
    Surface()->installEventFilter(&FPaintCounter);
    Paints();
  }

  TFormMap Form;
  Qt::MouseButtons Held;

 private:
  void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    const QPointF local(x, y);
    QMouseEvent e(type, local, Surface()->mapToGlobal(local), button, Held, mods);
    QApplication::sendEvent(Surface(), &e);
  }

  class PaintCounter : public QObject {
   public:
    explicit PaintCounter(int& count) : FCount(count) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++FCount;
      return false;
    }

   private:
    int& FCount;
  };
  int FPaintCount = 0;
  PaintCounter FPaintCounter{FPaintCount};
};
