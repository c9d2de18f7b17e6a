// Recovery copies on disk: made exclusively, never through a link; the
// clean-up deletes only the program's own names, oldest by their time; the
// folder follows the XDG rules.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "TestUtil.h"
#include "model/MapFileIO.h"
#include "model/MapRecovery.h"

namespace {

class MapRecoveryFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    ASSERT_TRUE(QDir(FDir.path()).mkpath(QStringLiteral("recovery")));
    FDoc.Lines.Add(MakeLine(QStringLiteral("川"), {{1, 2}, {30, 40}}));
  }
  QString Folder() const { return FDir.filePath(QStringLiteral("recovery")); }
  QString InFolder(const QString& name) const { return QDir(Folder()).filePath(name); }
  // The map as a map file holds it.
  QByteArray MapBytes() const { return QByteArray("\xEF\xBB\xBF") + FDoc.ToJsonUtf8(); }
  QStringList Entries() const {
    return QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                    QDir::Name);
  }

  QTemporaryDir FDir;
  TMapData FDoc;
  const QDateTime FNow{QDate(2026, 5, 6), QTime(7, 8, 9, 10)};
  const QByteArray FUserBytes = QByteArrayLiteral("the user's own file\n");
};

}  // namespace

#ifndef Q_OS_WIN

TEST_F(MapRecoveryFiles, LinksAtTheNextNamesAreNeverWrittenThrough) {
  const QString victim = FDir.filePath(QStringLiteral("victim.txt"));
  WriteFileBytes(victim, FUserBytes);
  const QString absent = FDir.filePath(QStringLiteral("absent.txt"));  // a dangling link's target

  // Links at the first names: the copy goes to the first name that is free.
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(QFile::link(i % 2 ? absent : victim, InFolder(MapRecovery::CopyName(FNow.addMSecs(i)))));
  const MapRecovery::TWritten first = MapRecovery::WriteCopy(FDoc, Folder(), QString(), FNow);
  EXPECT_EQ(first.Path, InFolder(MapRecovery::CopyName(FNow.addMSecs(5))));
  EXPECT_EQ(ReadFileBytes(first.Path), MapBytes());
  EXPECT_FALSE(QFileInfo(first.Path).isSymLink());
  EXPECT_EQ(ReadFileBytes(victim), FUserBytes);
  EXPECT_FALSE(QFileInfo::exists(absent));

  // A link at every name that may be taken: nothing is written, and it says so.
  const QDateTime later = FNow.addSecs(60);
  for (int i = 0; i < MapRecovery::NameTries; ++i)
    ASSERT_TRUE(QFile::link(victim, InFolder(MapRecovery::CopyName(later.addMSecs(i)))));
  const QStringList before = Entries();
  const MapRecovery::TWritten none = MapRecovery::WriteCopy(FDoc, Folder(), QString(), later);
  EXPECT_TRUE(none.Path.isEmpty());
  EXPECT_TRUE(none.Problem.contains(QStringLiteral("空いている名前がない"))) << qPrintable(none.Problem);
  EXPECT_EQ(ReadFileBytes(victim), FUserBytes);
  EXPECT_EQ(Entries(), before);  // no copy, no temporary file left behind

  // A link put in place of a session's own copy is replaced, not followed.
  const QString own = InFolder(MapRecovery::CopyName(FNow.addSecs(-60)));
  ASSERT_TRUE(QFile::link(victim, own));
  const MapRecovery::TWritten replaced = MapRecovery::WriteCopy(FDoc, Folder(), own, FNow);
  EXPECT_EQ(replaced.Path, own);
  EXPECT_FALSE(QFileInfo(own).isSymLink());
  EXPECT_EQ(ReadFileBytes(own), MapBytes());
  EXPECT_EQ(ReadFileBytes(victim), FUserBytes);
}

#endif

TEST_F(MapRecoveryFiles, CleanUpDeletesOnlyItsOwnNamesOldestByTheirTime) {
  // Names the program never makes, each with the user's bytes in it.
  const QStringList strangers = {
      QStringLiteral("Map_20000101_000000_000.json"),
      QStringLiteral("map_2000-01-01.json"),
      QStringLiteral("map_20000101_000000_000.JSON"),
      QStringLiteral("map_20000101_000000_000 (コピー).json"),
      QStringLiteral("map_20001301_000000_000.json"),
      QStringLiteral("map_20000101_000000_0000.json"),
      QStringLiteral("xmap_20000101_000000_000.json"),
      QStringLiteral("map_20000101_000000_000.json.bak"),
      QStringLiteral("map_20000230_000000_000.json"),
  };
  for (const QString& name : strangers) WriteFileBytes(InFolder(name), FUserBytes);
  ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("map_19990101_000000_000.json")));
#ifndef Q_OS_WIN
  const QString victim = FDir.filePath(QStringLiteral("victim.txt"));
  WriteFileBytes(victim, FUserBytes);
  ASSERT_TRUE(QFile::link(victim, InFolder(QStringLiteral("map_19990101_000000_001.json"))));
#endif
  // The program's own copies: two old ones, and a whole set named far in
  // the future by a clock that was set wrong.
  QStringList old;
  for (int i = 0; i < 2; ++i) {
    old << MapRecovery::CopyName(QDateTime(QDate(2001 + i, 1, 1), QTime(0, 0)));
    WriteFileBytes(InFolder(old.last()), MapBytes());
  }
  QStringList future;
  for (int i = 0; i < MapRecovery::KeptCopies; ++i) {
    future << MapRecovery::CopyName(QDateTime(QDate(2099, 1, 1), QTime(0, 0, i)));
    WriteFileBytes(InFolder(future.last()), MapBytes());
  }

  // New copies one after another: each stays, and the ones made by the
  // wrong clock go first, then the oldest.
  QStringList written;
  for (int i = 0; i < 3; ++i) {
    written << MapRecovery::KeepCopy(FDoc, Folder(), FNow.addSecs(i));
    ASSERT_FALSE(written.last().isEmpty());
    for (const QString& w : written) EXPECT_TRUE(QFileInfo::exists(w)) << qPrintable(w);
  }
  const QList<MapRecovery::TCopy> copies = MapRecovery::Copies(Folder(), FNow);
  ASSERT_EQ(copies.size(), MapRecovery::KeptCopies);
  EXPECT_EQ(copies[0].Path, written[2]);  // newest first
  EXPECT_EQ(copies[1].Path, written[1]);
  EXPECT_EQ(copies[2].Path, written[0]);
  EXPECT_EQ(copies[3].Path, InFolder(old.last()));
  EXPECT_EQ(copies[4].Path, InFolder(old.first()));
  // 23 copies after the first new one: the three oldest of the wrong
  // clock's went, then one more with each new copy.
  for (int i = 0; i < future.size(); ++i)
    EXPECT_EQ(QFileInfo::exists(InFolder(future[i])), i >= 5) << qPrintable(future[i]);
  for (const QString& name : old) EXPECT_TRUE(QFileInfo::exists(InFolder(name))) << qPrintable(name);

  for (const QString& name : strangers) EXPECT_EQ(ReadFileBytes(InFolder(name)), FUserBytes) << qPrintable(name);
  EXPECT_TRUE(QFileInfo(InFolder(QStringLiteral("map_19990101_000000_000.json"))).isDir());
#ifndef Q_OS_WIN
  EXPECT_TRUE(QFileInfo(InFolder(QStringLiteral("map_19990101_000000_001.json"))).isSymLink());
  EXPECT_EQ(ReadFileBytes(victim), FUserBytes);
#endif
}

TEST(MapRecoveryNames, OnlyExactNamesWithRealTimes) {
  const QDateTime t(QDate(2026, 12, 31), QTime(23, 59, 58, 7));
  EXPECT_EQ(MapRecovery::CopyName(t), QStringLiteral("map_20261231_235958_007.json"));
  QDateTime back;
  EXPECT_TRUE(MapRecovery::IsCopyName(MapRecovery::CopyName(t), &back));
  EXPECT_EQ(back, t);
  for (const char* name :
       {"map_20261231_235958_007.JSON", "MAP_20261231_235958_007.json", "map_20261331_235958_007.json",
        "map_20261231_245958_007.json", "map_20261231_235958_07.json", " map_20261231_235958_007.json",
        "map_20261231_235958_007.json ", "map_２0261231_235958_007.json"})
    EXPECT_FALSE(MapRecovery::IsCopyName(QString::fromUtf8(name))) << name;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)

TEST(MapRecoveryFolder, ARelativeXdgDataHomeIsIgnored) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QByteArray oldHome = qgetenv("HOME");
  const bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  QStandardPaths::setTestModeEnabled(false);

  qputenv("XDG_DATA_HOME", "relative/share");
  const QString relative = MapRecovery::Folder();
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
  const QString absolute = MapRecovery::Folder();
  qunsetenv("XDG_DATA_HOME");
  const QString unset = MapRecovery::Folder();

  QStandardPaths::setTestModeEnabled(true);
  qputenv("HOME", oldHome);
  if (hadXdg) qputenv("XDG_DATA_HOME", oldXdg);

  const QString app = QCoreApplication::applicationName();
  EXPECT_EQ(relative, home.filePath(QStringLiteral(".local/share/") + app + QStringLiteral("/recovery")));
  EXPECT_EQ(relative, unset);
  EXPECT_EQ(absolute, home.filePath(QStringLiteral("data/") + app + QStringLiteral("/recovery")));
}

#endif
