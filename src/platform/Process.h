#pragma once
// Starting a program directly (never through a shell) and waiting for it.

#include <QString>
#include <QStringList>

struct TProcessResult {
  bool Started = false;
  bool Finished = false;  // ended on its own (or by a crash) and ExitCode is valid
  bool TimedOut = false;  // still running at the time limit; it was killed
  // The program's exit code as a signed 32-bit value. A program ended by a
  // signal (Unix) reports 128 + the signal number, as shells do, so a crash
  // never reads as success.
  int ExitCode = 0;
  QString Error;  // the system's message when not started or not finished
};

// Runs program with args (each one argument, nothing split or interpreted by
// a shell) in workingDir and waits for it to end, at most timeoutMs
// milliseconds when timeoutMs >= 0. A program still running at the limit is
// killed and waited for before this returns. Standard input is the null
// device; output goes where ours goes. On Windows: no console window and no
// inherited handles. On Linux the child closes every descriptor but 0-2.
TProcessResult RunProcessAndWait(const QString& program, const QStringList& args, const QString& workingDir,
                                 int timeoutMs = -1);

// The id of the running process.
qint64 CurrentProcessId();
