// Starting the print helper: RunProcessAndWait on real programs, and the
// Windows command line it builds there.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "platform/Process.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
class ProcessTest : public ::testing::Test {
 protected:
  QTemporaryDir FDir;
  QString Script(const QString& name, const QString& body) {
    const QString path = FDir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  QString Read(const QString& name) {
    QFile f(FDir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
};

TEST_F(ProcessTest, ArgumentsArriveUntouchedInTheWorkingFolder) {
  const QString program = Script(
      "echo-args", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > out.txt\npwd > cwd.txt\nexit 7");
  const QStringList args = {"with blank", "", "quote\" and \\ back\\", "$HOME;`x`|*", "日本語 プリンター"};
  const TProcessResult r = RunProcessAndWait(program, args, FDir.path());
  ASSERT_EQ(r.Outcome, TProcessOutcome::Exited) << r.Error.toStdString();
  EXPECT_EQ(r.ExitCode, 7);
  QString expected;
  for (const QString& a : args) expected += "[" + a + "]\n";
  EXPECT_EQ(Read("out.txt"), expected);
  EXPECT_EQ(QDir(Read("cwd.txt").trimmed()).canonicalPath(), QDir(FDir.path()).canonicalPath());
}

TEST_F(ProcessTest, FailuresCarryTheSystemsMessage) {
  TProcessResult r = RunProcessAndWait(FDir.filePath("missing"), {}, FDir.path());
  EXPECT_EQ(r.Outcome, TProcessOutcome::NotStarted);
  EXPECT_FALSE(r.Error.isEmpty());

  // Not executable.
  const QString plain = FDir.filePath("plain");
  QFile f(plain);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\nexit 0\n");
  f.close();
  r = RunProcessAndWait(plain, {}, FDir.path());
  EXPECT_EQ(r.Outcome, TProcessOutcome::NotStarted);
  EXPECT_FALSE(r.Error.isEmpty());
}

TEST_F(ProcessTest, DeathBySignalIsNeverSuccess) {
  const TProcessResult r = RunProcessAndWait(Script("crash", "kill -SEGV $$"), {}, FDir.path());
  ASSERT_EQ(r.Outcome, TProcessOutcome::Exited);
  EXPECT_EQ(r.ExitCode, 128 + 11);
}

TEST_F(ProcessTest, ProgramStillRunningAtTheTimeLimitIsEnded) {
  // A limit of 0 has passed long before the program could end its sleep.
  const TProcessResult r = RunProcessAndWait(Script("slow", "exec sleep 600"), {}, FDir.path(), 0);
  EXPECT_EQ(r.Outcome, TProcessOutcome::TimedOut);
}

#ifdef Q_OS_LINUX
// True once process `pid` has ended (gone, or a zombie nobody reaped yet).
bool Ended(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray text = stat.readAll();
  const int close = text.lastIndexOf(')');
  return close < 0 || text.mid(close + 2, 1) == "Z";
}

TEST_F(ProcessTest, GivingUpEndsTheProgramAndEveryProcessItStarted) {
  // The program starts a child that would outlive it, writes down the
  // child's id and waits; the wait gives up once that id is there.
  const QString program = Script("spawner", "sleep 600 &\necho $! > child.pid\nexec sleep 600");
  const QString pidFile = FDir.filePath("child.pid");
  const TProcessResult r =
      RunProcessAndWait(program, {}, FDir.path(), [&] { return QFileInfo(pidFile).size() > 0; });
  ASSERT_EQ(r.Outcome, TProcessOutcome::TimedOut);
  const qint64 child = Read("child.pid").trimmed().toLongLong();
  ASSERT_GT(child, 1);
  // The signal is on its way; give the system time to deliver it (the
  // bound only keeps a failure from hanging the test).
  const QDeadlineTimer patience(60000);
  while (!Ended(child) && !patience.hasExpired()) QThread::msleep(10);
  EXPECT_TRUE(Ended(child));
}

TEST_F(ProcessTest, ProgramInheritsNoDescriptors) {
  // A descriptor without close-on-exec, as a library might leave one.
  const int fd = ::open(QFile::encodeName(FDir.filePath("held")).constData(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  const TProcessResult r = RunProcessAndWait(
      Script("fds",
             QStringLiteral("if [ -e /proc/self/fd/%1 ]; then echo open; else echo closed; fi > fd.txt")
                 .arg(fd)),
      {}, FDir.path());
  ::close(fd);
  ASSERT_EQ(r.Outcome, TProcessOutcome::Exited);
  EXPECT_EQ(Read("fd.txt").trimmed(), QStringLiteral("closed"));
}
#endif

// The Windows command line: each field in quotes, read back unchanged by
// the C runtime's rules.
TEST(WindowsCommandLine, QuotesEachFieldSoItReadsBackUnchanged) {
  const struct {
    QString Arg;
    QString Quoted;
  } cases[] = {
      {QStringLiteral("plain"), QStringLiteral("\"plain\"")},
      {QStringLiteral("Office Printer 2F"), QStringLiteral("\"Office Printer 2F\"")},
      {QString(), QStringLiteral("\"\"")},
      {QStringLiteral("C:\\Temp\\map.bmp"), QStringLiteral("\"C:\\Temp\\map.bmp\"")},
      {QStringLiteral("say \"hi\""), QStringLiteral("\"say \\\"hi\\\"\"")},
      {QStringLiteral("ends\\"), QStringLiteral("\"ends\\\\\"")},
      {QStringLiteral("a\\\"b"), QStringLiteral("\"a\\\\\\\"b\"")},
      {QStringLiteral("日本語 プリンター"), QStringLiteral("\"日本語 プリンター\"")},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteWindowsArgument(c.Arg), c.Quoted) << c.Arg.toStdString();
  EXPECT_EQ(
      WindowsCommandLine(
          QStringLiteral("C:\\Tovelka\\BrevadiPrintHelper.exe"),
          {QStringLiteral("C:\\Temp\\a.bmp"), QStringLiteral("PDF 1"), QStringLiteral("e.err")}),
      QStringLiteral("\"C:\\Tovelka\\BrevadiPrintHelper.exe\" \"C:\\Temp\\a.bmp\" \"PDF 1\" \"e.err\""));
}
}  // namespace
