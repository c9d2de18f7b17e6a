// Starting the print helper: RunProcessAndWait on real programs.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Process.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// Runs small shell scripts through RunProcessAndWait and checks what it reports: whether the
// program started, finished or ran out of time, its exit code and the error text. A fresh folder
// for each test holds the scripts and is also their working folder, so what they write under bare
// names comes back through Read. The exit code is looked at only after Finished has been asserted.
class PrintProcessTest : public ::testing::Test {
 protected:
  QTemporaryDir FDir;
  QString Script(const QString& name, const QString& body) {
    const QString path = FDir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    // Closed before the caller runs it: Linux refuses to execute a file that is still open for
    // writing.
    f.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  QString Read(const QString& name) {
    QFile f(FDir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
};

TEST_F(PrintProcessTest, ArgumentsArriveUntouchedInTheWorkingFolder) {
  const QString program = Script(
      "echo-args", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > out.txt\npwd > cwd.txt\nexit 7");
  // Blanks, quotes, backslashes and shell characters would change if a shell took part in the
  // start. The brackets the script prints make the empty argument visible as [].
  const QStringList args = {"with blank", "", "quote\" and \\ back\\", "$HOME;`x`|*", "日本語 プリンター"};
  const TProcessResult r = RunProcessAndWait(program, args, FDir.path());
  ASSERT_TRUE(r.Started) << r.Error.toStdString();
  ASSERT_TRUE(r.Finished);
  EXPECT_EQ(r.ExitCode, 7);
  QString expected;
  for (const QString& a : args) expected += "[" + a + "]\n";
  EXPECT_EQ(Read("out.txt"), expected);
  EXPECT_EQ(QDir(Read("cwd.txt").trimmed()).canonicalPath(), QDir(FDir.path()).canonicalPath());
}

TEST_F(PrintProcessTest, FailuresCarryTheSystemsMessage) {
  TProcessResult r = RunProcessAndWait(FDir.filePath("missing"), {}, FDir.path());
  EXPECT_FALSE(r.Started);
  EXPECT_FALSE(r.Error.isEmpty());

  // Not executable.
  const QString plain = FDir.filePath("plain");
  QFile f(plain);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\nexit 0\n");
  f.close();
  r = RunProcessAndWait(plain, {}, FDir.path());
  EXPECT_FALSE(r.Started);
  EXPECT_FALSE(r.Error.isEmpty());
}

TEST_F(PrintProcessTest, DeathBySignalIsNeverSuccess) {
  const TProcessResult r = RunProcessAndWait(Script("crash", "kill -SEGV $$"), {}, FDir.path());
  ASSERT_TRUE(r.Finished);
  // A signal is reported as 128 plus its number; SIGSEGV is 11, giving 139.
  EXPECT_EQ(r.ExitCode, 128 + 11);
}

TEST_F(PrintProcessTest, ProgramStillRunningAtTheLimitIsKilled) {
  const TProcessResult r =
      RunProcessAndWait(Script("slow", "echo started > started.txt\nexec sleep 60"), {}, FDir.path(), 300);
  EXPECT_TRUE(r.Started);
  EXPECT_TRUE(r.TimedOut);
  EXPECT_FALSE(r.Finished);
  // Shows that the script was really running when the limit struck.
  EXPECT_EQ(Read("started.txt").trimmed(), QStringLiteral("started"));
}

#ifdef Q_OS_LINUX
TEST_F(PrintProcessTest, ProgramInheritsNoDescriptors) {
  // A descriptor without close-on-exec, as a library might leave one.
  const int fd = ::open(QFile::encodeName(FDir.filePath("held")).constData(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // An inherited descriptor keeps its number, so the script can look for exactly that one.
  const TProcessResult r = RunProcessAndWait(
      Script("fds",
             QStringLiteral("if [ -e /proc/self/fd/%1 ]; then echo open; else echo closed; fi > fd.txt")
                 .arg(fd)),
      {}, FDir.path());
  ::close(fd);
  ASSERT_TRUE(r.Finished);
  EXPECT_EQ(Read("fd.txt").trimmed(), QStringLiteral("closed"));
}
#endif
}  // namespace
