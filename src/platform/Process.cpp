#include "Process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#else
#include <QProcess>
#include <signal.h>
#include <unistd.h>
#endif

#if defined(Q_OS_LINUX)
#include <sys/syscall.h>
#endif

namespace {
// How often a wait with a give-up test asks it, in milliseconds.
constexpr int PollMs = 50;
}  // namespace

QString QuoteWindowsArgument(const QString& arg) {
  QString out = QStringLiteral("\"");
  int backslashes = 0;
  for (const QChar c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"')
      out += QString(backslashes * 2 + 1, u'\\');
    else
      out += QString(backslashes, u'\\');
    out += c;
    backslashes = 0;
  }
  out += QString(backslashes * 2, u'\\');
  out += u'"';
  return out;
}

QString WindowsCommandLine(const QString& program, const QStringList& args) {
  QString line = QuoteWindowsArgument(program);
  for (const QString& a : args) line += u' ' + QuoteWindowsArgument(a);
  return line;
}

TProcessResult RunProcessAndWait(const QString& program, const QStringList& args, const QString& workingDir,
                                 int timeoutMs) {
  if (timeoutMs < 0) return RunProcessAndWait(program, args, workingDir, TGiveUp());
  const QDeadlineTimer deadline(timeoutMs);
  return RunProcessAndWait(program, args, workingDir, [deadline] { return deadline.hasExpired(); });
}

#ifdef Q_OS_WIN
namespace {
QString SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  QString text =
      n ? QString::fromWCharArray(buffer, int(n)).trimmed() : QStringLiteral("Windows error %1").arg(code);
  if (buffer) LocalFree(buffer);
  return text;
}
}  // namespace

TProcessResult RunProcessAndWait(const QString& program, const QStringList& args, const QString& workingDir,
                                 const TGiveUp& giveUp) {
  TProcessResult r;
  const QString exe = QDir::toNativeSeparators(program);
  std::wstring app = exe.toStdWString();
  std::wstring cmd = WindowsCommandLine(exe, args).toStdWString();
  std::wstring dir = QDir::toNativeSeparators(workingDir).toStdWString();

  // The program and everything it starts share one job, ended as a whole at
  // the time limit. It starts suspended so that it is in the job before it
  // can start anything.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(app.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                      nullptr, dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
    r.Error = SystemMessage(GetLastError());
    if (job) CloseHandle(job);
    return r;
  }
  const bool inJob = job && AssignProcessToJobObject(job, pi.hProcess);
  ResumeThread(pi.hThread);
  r.Outcome = TProcessOutcome::Exited;
  DWORD waited;
  for (;;) {
    waited = WaitForSingleObject(pi.hProcess, giveUp ? DWORD(PollMs) : INFINITE);
    if (waited != WAIT_TIMEOUT || !giveUp || giveUp()) break;
  }
  if (waited == WAIT_TIMEOUT) {
    if (inJob)
      TerminateJobObject(job, 1);
    else
      TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, INFINITE);
    r.Outcome = TProcessOutcome::TimedOut;
  } else if (waited != WAIT_OBJECT_0) {
    r.Outcome = TProcessOutcome::WaitFailed;
    r.Error = SystemMessage(GetLastError());
  } else {
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) {
      r.ExitCode = int(code);
    } else {
      r.Outcome = TProcessOutcome::WaitFailed;
      r.Error = SystemMessage(GetLastError());
    }
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (job) CloseHandle(job);
  return r;
}

qint64 CurrentProcessId() { return qint64(GetCurrentProcessId()); }

#else

TProcessResult RunProcessAndWait(const QString& program, const QStringList& args, const QString& workingDir,
                                 const TGiveUp& giveUp) {
  TProcessResult r;
  QProcess p;
  p.setProgram(program);
  p.setArguments(args);
  p.setWorkingDirectory(workingDir);
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.setStandardInputFile(QProcess::nullDevice());
  // Runs in the child between fork and exec. A session of its own makes the
  // program the leader of a new process group, so that it can be ended
  // together with whatever it starts, and keeps it out of our terminal's job
  // control. Every descriptor above 2 is marked close-on-exec, so the
  // program inherits none of ours (QProcess's own error pipe already is, and
  // keeps working if exec fails).
  p.setChildProcessModifier([] {
    ::setsid();
#if defined(Q_OS_LINUX) && defined(SYS_close_range)
    syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
#endif
  });
  p.start();
  if (!p.waitForStarted(-1)) {
    r.Error = p.errorString();
    return r;
  }
  const qint64 group = p.processId();
  auto endGroup = [&] {
    // Never 0 or 1: kill(0) and kill(-1) would reach far more than the program.
    if (group > 1)
      ::kill(pid_t(-group), SIGKILL);
    else
      p.kill();
    p.waitForFinished(-1);
  };
  while (!p.waitForFinished(giveUp ? PollMs : -1)) {
    if (p.state() == QProcess::NotRunning) break;  // ended between two waits
    if (p.error() != QProcess::Timedout) {
      r.Outcome = TProcessOutcome::WaitFailed;
      r.Error = p.errorString();
      endGroup();
      return r;
    }
    if (giveUp && giveUp()) {
      r.Outcome = TProcessOutcome::TimedOut;
      endGroup();
      return r;
    }
  }
  r.Outcome = TProcessOutcome::Exited;
  r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 128 + p.exitCode();
  return r;
}

qint64 CurrentProcessId() { return QCoreApplication::applicationPid(); }

#endif
