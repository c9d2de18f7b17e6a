// A logout or a kill: SIGTERM and SIGHUP sent to a running editor (this test
// program started again as a child, running the editor as the program does)
// leave the recovery copy of its unsaved map, and the editor ends normally.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "TestUtil.h"
#include "editor/MapForm.h"
#include "model/MapFileIO.h"
#include "model/MapRecovery.h"
#include "shell/CommandLine.h"
#include "shell/MainForm.h"
#include "shell/RecoveryKeeper.h"

#ifndef Q_OS_WIN
#include <csignal>
#endif

namespace {

const char kChildVariable[] = "TOVELKA_SIGNAL_CHILD";

void Send(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

// The child: the editor started as main() starts it, one line drawn and never
// saved; says "ready" once its event loop runs, then runs until it is ended.
TEST(RecoverySignalChild, DISABLED_RunEditor) {
  if (!qEnvironmentVariableIsSet(kChildVariable)) GTEST_SKIP() << "run by RecoverySignal only";
  std::unique_ptr<TFormMain> form;
  ASSERT_EQ(StartEditor(QStringList(), form), -1);
  form->Recovery().SetDelay(-1);  // only the signal writes the copy, whenever it comes
  form->StartClick();
  QWidget* surface = form->MapForm()->Surface();
  Send(surface, QEvent::MouseButtonPress, QPointF(20, 40), Qt::LeftButton, Qt::LeftButton);
  Send(surface, QEvent::MouseMove, QPointF(90, 40), Qt::NoButton, Qt::LeftButton);
  Send(surface, QEvent::MouseButtonRelease, QPointF(90, 40), Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(form->MapForm()->Data().Lines.Count(), 1);
  QTimer::singleShot(0, [] {
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
  });
  EXPECT_EQ(QApplication::exec(), 0);
}

#ifndef Q_OS_WIN

TEST(RecoverySignal, TermAndHupLeaveTheCopyOfTheUnsavedMap) {
  const QString folder = MapRecovery::Folder();  // the child has the same
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    QDir(folder).removeRecursively();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RecoverySignalChild.DISABLED_RunEditor"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(-1));
    QByteArray out;
    while (!out.contains("ready\n") && child.state() == QProcess::Running) {
      child.waitForReadyRead(1000);
      out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("ready\n")) << out.constData();
    ASSERT_TRUE(QDir(folder).isEmpty() || !QDir(folder).exists());  // nothing before the signal
    ASSERT_EQ(::kill(pid_t(child.processId()), signal), 0);
    ASSERT_TRUE(child.waitForFinished(-1));
    out += child.readAllStandardOutput();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out.constData();

    const QList<MapRecovery::TCopy> copies = MapRecovery::Copies(folder);
    ASSERT_EQ(copies.size(), 1);
    const std::unique_ptr<TMapData> back(ReadMapFile(copies[0].Path));
    ASSERT_EQ(back->Lines.Count(), 1);
    EXPECT_EQ(back->Lines[0]->Points.size(), 2);
  }
  QDir(folder).removeRecursively();
}

#endif
