#include "EndRequests.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>

#ifndef Q_OS_WIN
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace EndRequests {

#ifndef Q_OS_WIN
namespace {

// The pipe the handler writes the signal's number into; made once.
int Pipe[2] = {-1, -1};
const int Signals[] = {SIGTERM, SIGHUP};
int Watchers = 0;  // contexts alive; the handlers stay while there is one

extern "C" void OnSignal(int signal) {
  const int saved = errno;
  const char byte = char(signal);
  // Only async-signal-safe calls here; a full pipe loses nothing that matters.
  [[maybe_unused]] const ssize_t n = ::write(Pipe[1], &byte, 1);
  errno = saved;
}

bool MakePipe() {
  if (Pipe[0] >= 0) return true;
  if (::pipe(Pipe) != 0) return false;
  for (int fd : Pipe) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

void SetHandlers(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : Signals) ::sigaction(s, &action, nullptr);
}

}  // namespace
#endif

void Watch(QObject* context, std::function<void()> keep, std::function<void(int)> quit) {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
#ifndef QT_NO_SESSIONMANAGER
    // The session ends: keep what is needed; the system ends the program.
    QObject::connect(app, &QGuiApplication::commitDataRequest, context, [keep](QSessionManager&) { keep(); });
#endif
  }
#ifndef Q_OS_WIN
  if (!MakePipe()) return;
  auto* notifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [keep, quit] {
    char bytes[16];
    int signal = 0;
    for (ssize_t n; (n = ::read(Pipe[0], bytes, sizeof bytes)) > 0;) signal = bytes[n - 1];
    if (signal == 0) return;
    keep();
    quit(signal);
  });
  QObject::connect(notifier, &QObject::destroyed, [] {
    if (--Watchers == 0) SetHandlers(SIG_DFL);
  });
  if (Watchers++ == 0) SetHandlers(OnSignal);
#else
  Q_UNUSED(quit);
#endif
}

}  // namespace EndRequests
