#pragma once
// Starting a program directly (never through a shell) and waiting for it.

#include <QString>
#include <QStringList>
#include <functional>

// How a run ended.
enum class TProcessOutcome {
  NotStarted,  // the program could not be started; Error holds the system's message
  Exited,      // it ended on its own (or by a crash); ExitCode is valid
  TimedOut,    // it was still running when the wait gave up; it and its group were ended
  WaitFailed,  // waiting for it failed; Error holds the system's message
};

struct TProcessResult {
  TProcessOutcome Outcome = TProcessOutcome::NotStarted;
  // The program's exit code as a signed 32-bit value. A program ended by a
  // signal (Unix) reports 128 + the signal number, as shells do, so a crash
  // never reads as success.
  int ExitCode = 0;
  QString Error;
};

// Asked now and then while the program runs; true ends the wait (TimedOut).
using TGiveUp = std::function<bool()>;

// Runs program with args (each one argument, nothing split or interpreted by
// a shell) in workingDir and waits for it to end, or until giveUp answers
// true (never, when giveUp is empty). A program still running then is ended
// together with every process it started (its own process group on Unix, a
// job object on Windows) and waited for before this returns. Standard input
// is the null device; output goes where ours goes. On Windows: no console
// window and no inherited handles. On Linux the child closes every
// descriptor but 0-2.
TProcessResult RunProcessAndWait(const QString& program, const QStringList& args, const QString& workingDir,
                                 const TGiveUp& giveUp);
// The same with a time limit in milliseconds (none when timeoutMs < 0).
TProcessResult RunProcessAndWait(const QString& program, const QStringList& args, const QString& workingDir,
                                 int timeoutMs = -1);

// One field of a Windows command line, quoted so that the C runtime and
// CommandLineToArgvW read it back unchanged: a plain value is just put in
// double quotes; embedded quotes and the backslashes before them or before
// the closing quote are escaped.
QString QuoteWindowsArgument(const QString& arg);
// The whole command line: the program and each argument quoted, one blank
// between fields.
QString WindowsCommandLine(const QString& program, const QStringList& args);

// The id of the running process.
qint64 CurrentProcessId();
