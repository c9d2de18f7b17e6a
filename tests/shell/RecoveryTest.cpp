// Recovery copies: a map discarded with unsaved changes is kept, through the
// real ways the windows discard it; an unchanged or saved map is not.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>

#include "MainFormAccess.h"
#include "TestUtil.h"
#include "editor/MapForm.h"
#include "model/MapFileIO.h"
#include "model/MapRecovery.h"
#include "ScriptedDialogs.h"
#include "platform/Dialogs.h"

namespace {

class Recovery : public testing::Test {
 protected:
  void SetUp() override {
    ResetDrawingSettings();
    ASSERT_TRUE(FDir.isValid());
    FFolder = MapRecovery::Folder();
    QDir(FFolder).removeRecursively();
    FForm = std::make_unique<TFormMain>();
  }
  void TearDown() override {
    FForm.reset();
    ProcessEvents();
    QDir(FFolder).removeRecursively();
  }

  QStringList Copies() const {
    return QDir(FFolder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
  }
  QByteArray CopyText(int i) const {
    QFile f(QDir(FFolder).filePath(Copies().at(i)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }

  // Draws a straight line on the map window by mouse.
  void DrawLine(int y) {
    FForm->StartClick();
    QWidget* surface = FForm->MapForm()->Surface();
    Send(surface, QEvent::MouseButtonPress, QPointF(20, y), Qt::LeftButton, Qt::LeftButton);
    Send(surface, QEvent::MouseMove, QPointF(90, y), Qt::NoButton, Qt::LeftButton);
    Send(surface, QEvent::MouseButtonRelease, QPointF(90, y), Qt::LeftButton, Qt::NoButton);
  }
  static void Send(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }

  // The map as a map file would hold it (byte-order mark and text).
  QByteArray MapFileBytes() const {
    const std::unique_ptr<TMapData> d(FForm->MapForm()->GetMapData());
    return QByteArray("\xEF\xBB\xBF") + d->ToJsonUtf8();
  }

  QString WriteRoadFile() {
    TMapData d;
    d.Lines.Add(MakeLine(QStringLiteral("道路"), {{1, 2}, {3, 4}}));
    const QString path = FDir.filePath(QStringLiteral("road.json"));
    WriteMapFile(path, d);
    return path;
  }

  QTemporaryDir FDir;
  QString FFolder;
  TScriptedDialogs FDialogs;
  TScopedDialogs FScope{&FDialogs};
  std::unique_ptr<TFormMain> FForm;
};

}  // namespace

TEST_F(Recovery, EveryWayOfDiscardingKeepsOneCopyOfTheDiscardedMap) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"map window closed", [this] { FForm->MapForm()->close(); }},
      {"終了", [this] { QTest::mouseClick(FForm->FindButton(QStringLiteral("終　了")), Qt::LeftButton); }},
      {"tool window closed", [this] { FForm->close(); }},
      {"開く replaces it",
       [this] {
         FDialogs.OpenFiles.push_back(WriteRoadFile());
         QTest::mouseClick(FForm->FindButton(QStringLiteral("開く")), Qt::LeftButton);
       }},
  };
  for (const auto& [name, discard] : ways) {
    SCOPED_TRACE(name);
    QDir(FFolder).removeRecursively();
    FForm = std::make_unique<TFormMain>();
    DrawLine(40);
    DrawLine(60);
    ASSERT_EQ(FForm->MapForm()->Data().Lines.Count(), 2);
    const QByteArray expected = MapFileBytes();
    discard();
    ProcessEvents();
    ASSERT_EQ(Copies().size(), 1);
    EXPECT_EQ(CopyText(0), expected);
    const std::unique_ptr<TMapData> back(ReadMapFile(QDir(FFolder).filePath(Copies().at(0))));
    EXPECT_EQ(back->Lines.Count(), 2);
  }
}

TEST_F(Recovery, UnchangedOpenedOrSavedMapsLeaveNoCopy) {
  FForm->StartClick();  // started, never changed
  FForm->MapForm()->close();
  ProcessEvents();

  FDialogs.OpenFiles.push_back(WriteRoadFile());  // opened, never changed
  QTest::mouseClick(FForm->FindButton(QStringLiteral("開く")), Qt::LeftButton);
  FForm->MapForm()->close();
  ProcessEvents();

  DrawLine(40);  // changed, then saved
  FDialogs.SaveFiles.push_back(FDir.filePath(QStringLiteral("saved.json")));
  QTest::mouseClick(FForm->FindButton(QStringLiteral("保　存")), Qt::LeftButton);
  ASSERT_TRUE(FDialogs.Shown.isEmpty());
  FForm->close();
  ProcessEvents();
  EXPECT_TRUE(Copies().isEmpty());

  // A change after saving, or an undo, counts again.
  FForm = std::make_unique<TFormMain>();
  DrawLine(40);
  FDialogs.SaveFiles.push_back(FDir.filePath(QStringLiteral("saved.json")));
  QTest::mouseClick(FForm->FindButton(QStringLiteral("保　存")), Qt::LeftButton);
  QTest::mouseClick(FForm->FindButton(QStringLiteral("UNDO")), Qt::LeftButton);
  ASSERT_EQ(FForm->MapForm()->Data().Lines.Count(), 0);
  FForm->MapForm()->close();
  ProcessEvents();
  EXPECT_EQ(Copies().size(), 1);
}

TEST_F(Recovery, TheTwentyFirstCopyRemovesTheOldest) {
  TMapData d;
  d.Lines.Add(MakeLine(QStringLiteral("川"), {{1, 2}, {3, 4}}));
  const QDateTime t0(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
  QStringList written;
  // The same moment every time: each copy still gets a name of its own.
  for (int i = 0; i < MapRecovery::KeptCopies + 1; ++i) written << MapRecovery::KeepCopy(d, FFolder, t0);
  ASSERT_FALSE(written.contains(QString()));
  EXPECT_EQ(written.removeDuplicates(), 0);
  const QStringList kept = Copies();
  ASSERT_EQ(kept.size(), MapRecovery::KeptCopies);
  EXPECT_FALSE(QFile::exists(written.first()));
  for (int i = 1; i < written.size(); ++i) EXPECT_TRUE(QFile::exists(written[i])) << i;
}

TEST_F(Recovery, AnUnwritableFolderDoesNotStopClosing) {
  // A plain file where the folder should be: nothing can be made under it.
  const QString blocker = FDir.filePath(QStringLiteral("file"));
  {
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  DrawLine(40);
  FForm->MapForm()->RecoveryFolder = blocker + QStringLiteral("/recovery");
  QPointer<TFormMap> map = FForm->MapForm();
  map->close();
  ProcessEvents();
  EXPECT_TRUE(map.isNull());
  EXPECT_EQ(FForm->MapForm(), nullptr);
  EXPECT_TRUE(FDialogs.Shown.isEmpty());
  EXPECT_TRUE(MapRecovery::KeepCopy(TMapData(), blocker + QStringLiteral("/recovery")).isEmpty());
}
