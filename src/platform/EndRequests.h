#pragma once
// The system asking the program to end: SIGTERM and SIGHUP (a logout, a
// shutdown, a closed terminal) and the session manager's request to save
// (the session's end on Windows, WM_QUERYENDSESSION). Nothing is done inside
// a signal handler: it only wakes the event loop, which runs the callbacks.

#include <QObject>
#include <functional>

namespace EndRequests {

// While context lives: keep() runs from the event loop when the session
// ends or a termination signal arrives; after a signal, quit(signal) runs
// next. When context is destroyed the signals get their default action back.
void Watch(QObject* context, std::function<void()> keep, std::function<void(int signal)> quit);

}  // namespace EndRequests
