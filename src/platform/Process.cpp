#include "Process.h"

#include <QCoreApplication>
#include <QProcess>

TProcessResult RunProcessAndWait(const QString& program, const QStringList& args, const QString& workingDir) {
  TProcessResult r;
  QProcess p;
  p.setProgram(program);
  p.setArguments(args);
  p.setWorkingDirectory(workingDir);
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.setStandardInputFile(QProcess::nullDevice());
  p.start();
  if (!p.waitForStarted(-1)) {
    r.Error = p.errorString();
    return r;
  }
  r.Started = true;
  if (!p.waitForFinished(-1)) {
    r.Error = p.errorString();
    return r;
  }
  r.Finished = true;
  r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return r;
}

qint64 CurrentProcessId() { return QCoreApplication::applicationPid(); }
