#pragma once
// Starting a program directly (never through a shell) and waiting for it.

#include <QString>
#include <QStringList>

struct TProcessResult {
  bool Started = false;
  bool Finished = false;
  int ExitCode = 0;
  QString Error;  // the system's message when not started or not finished
};

// Runs program with args (each one argument, nothing escaped or split) in
// workingDir and waits for it to end. No console window and no inherited
// handles on Windows.
TProcessResult RunProcessAndWait(const QString& program, const QStringList& args, const QString& workingDir);

// The id of the running process.
qint64 CurrentProcessId();
