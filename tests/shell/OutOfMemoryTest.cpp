// Commands that run out of memory show their own message and leave the
// document and the windows as they were.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <new>
#include <stdexcept>

#include "FailingAlloc.h"
#include "MainWindowTest.h"
#include "ScriptedDialogs.h"
#include "TestUtil.h"
#include "editor/MapForm.h"
#include "platform/OutOfMemory.h"
#include "shell/Application.h"
#include "shell/MainForm.h"

namespace {

const QString kOpenError = QStringLiteral("地図の読み込み中にエラーが発生しました。");

class OutOfMemory : public MainWindowTest {
 protected:
  // A map of many small symbols, as the file commands write it.
  QString WriteBigMap() {
    TMapData d;
    for (int i = 0; i < 60000; ++i) AddSymbol(d, {i % 700, i % 400});
    const QString path = FDir.filePath(QStringLiteral("big.json"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(d.ToJsonUtf8());
    return path;
  }
};

}  // namespace

// Opening a map that needs more memory than there is (here: any single
// allocation of 256 KiB or more fails) shows the program's message under the
// load error, and no window or document changes.
TEST_F(OutOfMemory, OpenShowsItsOwnMessageAndChangesNothing) {
  const QString big = WriteBigMap();
  const QString expected = kOpenError + "\r\n" + OutOfMemoryMessage();

  EXPECT_FALSE(FailingAlloc::FailLarger(256 << 10, [&] { FForm->OpenMapFile(big); }));
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_EQ(FDialogs.Shown[0].Type, TScriptedDialogs::TShown::Error);
  EXPECT_EQ(FDialogs.Shown[0].Text, expected);
  EXPECT_EQ(FForm->MapForm(), nullptr);

  FForm->StartClick();
  TMapData d;
  d.Lines.Add(MakeLine(QStringLiteral("道路"), {{40, 60}, {200, 60}}));
  FForm->MapForm()->LoadMapData(d);
  const QByteArray before = MapText();
  EXPECT_FALSE(FailingAlloc::FailLarger(256 << 10, [&] { FForm->OpenMapFile(big); }));
  ASSERT_EQ(FDialogs.Shown.size(), 2);
  EXPECT_EQ(FDialogs.Shown[1].Text, expected);
  EXPECT_EQ(MapText(), before);

  // With the memory there, the same map opens.
  FForm->OpenMapFile(big);
  EXPECT_EQ(FDialogs.Shown.size(), 2);
  EXPECT_EQ(FForm->MapForm()->Data().Symbols.Count(), 60000);
}

// Whatever escapes a command at the event boundary is shown in a box and the
// program goes on: out of memory with the program's own message.
TEST_F(OutOfMemory, EventBoundaryShowsTheFailureAndGoesOn) {
  EXPECT_FALSE(TApplication::Deliver([]() -> bool { throw std::bad_alloc(); }));
  EXPECT_FALSE(TApplication::Deliver([]() -> bool { throw EMapError(QStringLiteral("地図JSONが不正です。")); }));
  EXPECT_FALSE(TApplication::Deliver([]() -> bool { throw std::runtime_error("disk on fire"); }));
  EXPECT_TRUE(TApplication::Deliver([] { return true; }));
  ASSERT_EQ(FDialogs.Shown.size(), 3);
  EXPECT_EQ(FDialogs.Shown[0].Type, TScriptedDialogs::TShown::Error);
  EXPECT_EQ(FDialogs.Shown[0].Text, OutOfMemoryMessage());
  EXPECT_EQ(FDialogs.Shown[1].Text, QStringLiteral("地図JSONが不正です。"));
  EXPECT_EQ(FDialogs.Shown[2].Text, QStringLiteral("disk on fire"));
}
