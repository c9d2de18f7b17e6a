#include "Process.h"

#include <QCoreApplication>
#include <QDir>

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#else
#include <QProcess>
#endif

#if defined(Q_OS_LINUX)
#include <sys/syscall.h>
#include <unistd.h>
#endif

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

// One field of a command line, quoted so that the C runtime and
// CommandLineToArgvW read it back unchanged: a plain value is just put in
// double quotes; embedded quotes and the backslashes before them or before
// the closing quote are escaped.
QString QuoteArgument(const QString& arg) {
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
}  // namespace

TProcessResult RunProcessAndWait(const QString& program, const QStringList& args, const QString& workingDir,
                                 int timeoutMs) {
  TProcessResult r;
  const QString exe = QDir::toNativeSeparators(program);
  QString commandLine = QuoteArgument(exe);
  for (const QString& a : args) commandLine += u' ' + QuoteArgument(a);
  std::wstring app = exe.toStdWString();
  std::wstring cmd = commandLine.toStdWString();
  std::wstring dir = QDir::toNativeSeparators(workingDir).toStdWString();

  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(app.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
    r.Error = SystemMessage(GetLastError());
    return r;
  }
  r.Started = true;
  const DWORD waited = WaitForSingleObject(pi.hProcess, timeoutMs < 0 ? INFINITE : DWORD(timeoutMs));
  if (waited == WAIT_TIMEOUT) {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, INFINITE);
    r.TimedOut = true;
  } else if (waited != WAIT_OBJECT_0) {
    r.Error = SystemMessage(GetLastError());
  } else {
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) {
      r.Finished = true;
      r.ExitCode = int(code);
    } else {
      r.Error = SystemMessage(GetLastError());
    }
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return r;
}

qint64 CurrentProcessId() { return qint64(GetCurrentProcessId()); }

#else

TProcessResult RunProcessAndWait(const QString& program, const QStringList& args, const QString& workingDir,
                                 int timeoutMs) {
  TProcessResult r;
  QProcess p;
  p.setProgram(program);
  p.setArguments(args);
  p.setWorkingDirectory(workingDir);
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.setStandardInputFile(QProcess::nullDevice());
#if defined(Q_OS_LINUX) && defined(SYS_close_range)
  // Runs in the child between fork and exec: mark every descriptor above
  // 2 close-on-exec, so the program inherits none of ours (QProcess's own
  // error pipe already is, and keeps working if exec fails).
  p.setChildProcessModifier([] { syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */); });
#endif
  p.start();
  if (!p.waitForStarted(-1)) {
    r.Error = p.errorString();
    return r;
  }
  r.Started = true;
  if (!p.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs)) {
    if (p.state() != QProcess::NotRunning) {
      r.TimedOut = p.error() == QProcess::Timedout;
      if (!r.TimedOut) r.Error = p.errorString();
      p.kill();
      p.waitForFinished(-1);
      return r;
    }
  }
  r.Finished = true;
  r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 128 + p.exitCode();
  return r;
}

qint64 CurrentProcessId() { return QCoreApplication::applicationPid(); }

#endif
