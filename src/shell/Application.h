#pragma once
// TApplication: the application object. Every event, and so every command,
// passes through notify; a failure that escapes a command is reported there
// in a box and the program goes on, instead of ending.

#include <QApplication>
#include <exception>
#include <functional>

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;

  // Runs deliver (an event's delivery) and returns its result; a failure
  // that escapes it is shown in an error box (out of memory with its own
  // message) and the event counts as not handled.
  static bool Deliver(const std::function<bool()>& deliver);
  // What the box says for a failure.
  static QString FailureText(const std::exception_ptr& failure);
};
