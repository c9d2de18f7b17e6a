// Recovery copies: a map discarded with unsaved changes is kept, through the
// real ways the windows discard it; an unchanged or saved map is not.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>

#include "MainFormAccess.h"
#include "MainWindowTest.h"
#include "TestUtil.h"
#include "editor/MapForm.h"
#include "model/MapFileIO.h"
#include "model/MapRecovery.h"
#include "shell/RecoveryKeeper.h"
#include "ScriptedDialogs.h"
#include "platform/Dialogs.h"

namespace {

class Recovery : public MainWindowTest {
 protected:
  void SetUp() override {
    FFolder = MapRecovery::Folder();
    QDir(FFolder).removeRecursively();
    MainWindowTest::SetUp();
    HoldBackgroundCopies();
  }
  // A new tool window, as a new run of the program starts it.
  void NewForm() {
    FForm = std::make_unique<TFormMain>();
    HoldBackgroundCopies();
  }
  // Copies are written only where a test says so (WriteNow, a discard, the
  // end), never by the clock.
  void HoldBackgroundCopies() { FForm->Recovery().SetDelay(-1); }
  void TearDown() override {
    MainWindowTest::TearDown();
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
  QByteArray MapFileBytes() const { return QByteArray("\xEF\xBB\xBF") + MapText(); }

  QString WriteRoadFile() {
    TMapData d;
    d.Lines.Add(MakeLine(QStringLiteral("道路"), {{1, 2}, {3, 4}}));
    const QString path = FDir.filePath(QStringLiteral("road.json"));
    WriteMapFile(path, d);
    return path;
  }

  QString FFolder;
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
    NewForm();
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
  NewForm();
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

TEST_F(Recovery, AnUnwritableFolderDoesNotStopClosingAndIsToldOncePerRun) {
  // A plain file where the folder should be: nothing can be made under it.
  const QString blocker = FDir.filePath(QStringLiteral("file"));
  {
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  FForm->Recovery().Folder = blocker + QStringLiteral("/recovery");
  DrawLine(40);
  FForm->Recovery().WriteNow();  // the background copy fails: the user hears of it
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_EQ(FDialogs.Shown[0].Type, TScriptedDialogs::TShown::Notice);
  EXPECT_TRUE(FDialogs.Shown[0].Text.startsWith(QStringLiteral("復元用のコピーを書けませんでした。")));
  EXPECT_TRUE(FDialogs.Shown[0].Text.contains(QDir::toNativeSeparators(blocker)));
  DrawLine(60);
  FForm->Recovery().WriteNow();
  QPointer<TFormMap> map = FForm->MapForm();
  map->close();
  ProcessEvents();
  EXPECT_TRUE(map.isNull());
  EXPECT_EQ(FForm->MapForm(), nullptr);
  // Next map of the same run: closed without a word more.
  DrawLine(40);
  FForm->MapForm()->close();
  ProcessEvents();
  EXPECT_EQ(FForm->MapForm(), nullptr);
  EXPECT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_TRUE(MapRecovery::KeepCopy(TMapData(), blocker + QStringLiteral("/recovery")).isEmpty());
  EXPECT_EQ(QFile(blocker).size(), 0);

  // A new run tells again, also when the failure comes first at the close.
  NewForm();
  FForm->Recovery().Folder = blocker + QStringLiteral("/recovery");
  DrawLine(40);
  FForm->close();
  ProcessEvents();
  ASSERT_EQ(FDialogs.Shown.size(), 2);
  EXPECT_EQ(FDialogs.Shown[1].Type, TScriptedDialogs::TShown::Notice);
}

TEST_F(Recovery, TheBackgroundCopyFollowsTheChangesInOneFile) {
  FForm->Recovery().SetDelay(0);  // the timer fires at the next turn of the event loop
  DrawLine(40);
  EXPECT_TRUE(FForm->Recovery().Pending());
  EXPECT_TRUE(Copies().isEmpty());
  for (int i = 0; i < 10 && FForm->Recovery().Pending(); ++i) ProcessEvents();
  ASSERT_EQ(Copies().size(), 1);
  const QString first = Copies().at(0);
  EXPECT_EQ(CopyText(0), MapFileBytes());

  // More changes: the same file, now with them; undo counts too.
  DrawLine(60);
  DrawLine(80);
  FForm->Recovery().WriteNow();
  ASSERT_EQ(Copies(), QStringList{first});
  EXPECT_EQ(CopyText(0), MapFileBytes());
  QTest::mouseClick(FForm->FindButton(QStringLiteral("UNDO")), Qt::LeftButton);
  EXPECT_TRUE(FForm->Recovery().Pending());
  FForm->Recovery().WriteNow();
  ASSERT_EQ(Copies(), QStringList{first});
  const std::unique_ptr<TMapData> back(ReadMapFile(QDir(FFolder).filePath(first)));
  EXPECT_EQ(back->Lines.Count(), 2);

  // Discarded: the same file holds the last state; the next map gets its own.
  DrawLine(100);
  FForm->MapForm()->close();
  ProcessEvents();
  ASSERT_EQ(Copies(), QStringList{first});
  EXPECT_EQ(std::unique_ptr<TMapData>(ReadMapFile(QDir(FFolder).filePath(first)))->Lines.Count(), 3);
  DrawLine(40);
  FForm->Recovery().WriteNow();
  EXPECT_EQ(Copies().size(), 2);

  // Saved: the copy of the saved map goes; nothing else does.
  const QString user = FDir.filePath(QStringLiteral("user.json"));
  FDialogs.SaveFiles.push_back(user);
  QTest::mouseClick(FForm->FindButton(QStringLiteral("保　存")), Qt::LeftButton);
  ASSERT_TRUE(FDialogs.Shown.isEmpty());
  EXPECT_EQ(Copies(), QStringList{first});
  EXPECT_FALSE(FForm->Recovery().Pending());
  const QByteArray saved = [&] {
    QFile f(user);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  FForm->close();
  ProcessEvents();
  EXPECT_EQ(Copies(), QStringList{first});
  QFile f(user);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), saved);
}

TEST_F(Recovery, RecoverMenuListsTheCopiesNewestFirstAndOpensTheChosenOne) {
  // The menu bar keeps its items, the new one beside them.
  QStringList captions;
  for (QAction* a : FForm->Menu()->actions()) captions << a->text();
  ASSERT_GE(captions.size(), 3);
  EXPECT_EQ(captions.mid(0, 2), (QStringList{QStringLiteral("印刷"), QStringLiteral("クリップボード")}));
  ASSERT_TRUE(captions.contains(QStringLiteral("復元…")));
  QAction* recover = FForm->Menu()->actions().at(int(captions.indexOf(QStringLiteral("復元…"))));

  // None yet: said so, nothing asked.
  recover->trigger();
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_EQ(FDialogs.Shown[0].Text, QStringLiteral("復元できる地図はありません。"));
  EXPECT_FALSE(FDialogs.Asked.contains(TScriptedDialogs::TAsked::List));
  FDialogs.Shown.clear();

  // Three copies of different maps, written out of order.
  const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
  for (int lines : {2, 1, 3}) {
    TMapData d;
    for (int i = 0; i < lines; ++i)
      d.Lines.Add(MakeLine(QStringLiteral("道路"), {{10, 10 + 30 * i}, {300, 10 + 30 * i}}));
    ASSERT_FALSE(MapRecovery::KeepCopy(d, FFolder, t.addSecs(60 * lines)).isEmpty());
  }
  FDialogs.ListChoices.push_back(1);
  recover->trigger();
  ASSERT_EQ(FDialogs.LastListItems.size(), 3);
  EXPECT_EQ(FDialogs.LastListItems[0].Text, QStringLiteral("2026/03/04 05:09:07"));
  EXPECT_EQ(FDialogs.LastListItems[1].Text, QStringLiteral("2026/03/04 05:08:07"));
  EXPECT_EQ(FDialogs.LastListItems[2].Text, QStringLiteral("2026/03/04 05:07:07"));
  for (const TListChoice& item : FDialogs.LastListItems) {
    ASSERT_FALSE(item.Picture.isNull());
    EXPECT_LE(item.Picture.width(), 160);
    EXPECT_LE(item.Picture.height(), 90);
  }
  // The pictures differ as the maps do: more roads, more drawn pixels.
  auto dark = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 240 ? 1 : 0;
    return n;
  };
  EXPECT_GT(dark(FDialogs.LastListItems[0].Picture), dark(FDialogs.LastListItems[1].Picture));
  EXPECT_GT(dark(FDialogs.LastListItems[1].Picture), dark(FDialogs.LastListItems[2].Picture));
  // Opened as 開く opens a file: the map window shows the chosen map.
  ASSERT_NE(FForm->MapForm(), nullptr);
  EXPECT_EQ(FForm->MapForm()->Data().Lines.Count(), 2);
  EXPECT_FALSE(FForm->MapForm()->IsModified());
  EXPECT_TRUE(FDialogs.Shown.isEmpty());
  EXPECT_EQ(Copies().size(), 3);

  // Cancelled: nothing changes.
  recover->trigger();
  EXPECT_EQ(FForm->MapForm()->Data().Lines.Count(), 2);

  // The copy of the map open now is not offered.
  DrawLine(200);
  FForm->Recovery().WriteNow();
  ASSERT_EQ(Copies().size(), 4);
  FDialogs.LastListItems.clear();
  recover->trigger();
  EXPECT_EQ(FDialogs.LastListItems.size(), 3);
  EXPECT_EQ(FForm->MapForm()->Data().Lines.Count(), 3);
}
