// Map files on disk: what is refused before reading, and the size limit
// shared by saving and opening.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "TestUtil.h"
#include "model/MapFileIO.h"

namespace {

using TDoc = std::unique_ptr<TMapData>;

class MapFileIO : public testing::Test {
 protected:
  QString Path(const QString& name) const { return FDir.filePath(name); }
  // The message ReadMapFile fails with, or "(no error)".
  static QString ReadError(const QString& path, int64_t limit = MaxMapJsonBytes) {
    try {
      TDoc(ReadMapFile(path, limit));
    } catch (const EMapError& e) {
      return e.Message();
    }
    return QStringLiteral("(no error)");
  }

  QTemporaryDir FDir;
};

}  // namespace

TEST_F(MapFileIO, RefusesWhatIsNoRegularFileWithoutWaitingOnIt) {
  const QString fifo = Path(QStringLiteral("pipe.json"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // No writer ever opens the pipe: a blocking open would wait for good.
  EXPECT_EQ(ReadError(fifo), QDir::toNativeSeparators(fifo) + ": 通常のファイルではないため読み込めません。");
  const QString folder = Path(QStringLiteral("folder.json"));
  ASSERT_TRUE(QDir().mkdir(folder));
  EXPECT_EQ(ReadError(folder), QDir::toNativeSeparators(folder) + ": フォルダーは開けません。");
  const QString missing = Path(QStringLiteral("missing.json"));
  EXPECT_EQ(ReadError(missing), QDir::toNativeSeparators(missing) + ": ファイルが見つかりません。");
}

// The limit counts the map text, not the byte-order mark the program writes:
// a map saved at the limit opens again, one byte more is refused on saving
// and leaves the file that was there as it was.
TEST_F(MapFileIO, SavingAndOpeningShareOneLimitOnTheText) {
  TMapData d;
  d.Lines.Add(MakeLine(QStringLiteral("道路"), {{1, 2}, {3, 4}}));
  const QByteArray text = d.ToJsonUtf8();
  const int64_t limit = text.size();
  const QString file = Path(QStringLiteral("map.json"));

  WriteMapFile(file, d, limit);
  EXPECT_EQ(ReadFileBytes(file), "\xEF\xBB\xBF" + text);
  EXPECT_EQ(ReadError(file, limit), "(no error)");
  EXPECT_EQ(ReadError(file, limit - 1), MapJsonTooLargeMessage());

  d.Lines.EditAt(0, [](TMapLine& l) { l.Points.append(TPoint(5, 6)); });
  try {
    WriteMapFile(file, d, limit);
    ADD_FAILURE() << "a map larger than the limit was saved";
  } catch (const EMapError& e) {
    EXPECT_EQ(e.Message(), MapTooLargeToSaveMessage());
  }
  EXPECT_EQ(ReadFileBytes(file), "\xEF\xBB\xBF" + text);

  // Without a byte-order mark the same text opens at the same limit.
  WriteFileBytes(file, text);
  EXPECT_EQ(ReadError(file, limit), "(no error)");
  EXPECT_EQ(ReadError(file, limit - 1), MapJsonTooLargeMessage());
}

// The reader refuses a map that would write out beyond the limit it was read
// within, whatever the size of its text: small elements written with every
// member grow many times. So whatever opens at a limit saves at it.
TEST_F(MapFileIO, WhatOpensWithinTheLimitSavesWithinIt) {
  QByteArray symbols = "{\"Lines\":[],\"Symbols\":[{}";
  for (int i = 1; i < 200; ++i) symbols += ",{}";
  symbols += "],\"Texts\":[]}";
  const QString file = Path(QStringLiteral("small.json"));
  WriteFileBytes(file, symbols);
  EXPECT_EQ(ReadError(file, 4096), MapTooLargeToOpenMessage());

  const TDoc d(ReadMapFile(file));
  const int64_t written = d->JsonSize();
  EXPECT_EQ(written, d->ToJsonUtf8().size());
  EXPECT_EQ(ReadError(file, written), "(no error)");
  EXPECT_EQ(ReadError(file, written - 1), MapTooLargeToOpenMessage());
  const QString saved = Path(QStringLiteral("saved.json"));
  WriteMapFile(saved, *d, written);
  EXPECT_EQ(ReadError(saved, written), "(no error)");

  // Escapes that the writer writes shorter: the text is larger than what it
  // writes, and opens at its own size (the count of what a string may write,
  // its length in the text, passes the limit; the exact size does not).
  QByteArray escaped;
  for (int i = 0; i < 2000; ++i) escaped += "\\u0041";
  const QByteArray text = "{\"Lines\":[],\"Symbols\":[],\"Texts\":[{\"Text\":\"" + escaped + "\",\"Location\":{}}]}";
  WriteFileBytes(file, text);
  const TDoc t(ReadMapFile(file));
  EXPECT_EQ(t->Texts[0]->Text, QString(2000, QLatin1Char('A')));
  EXPECT_LT(t->JsonSize(), text.size());
  EXPECT_EQ(ReadError(file, text.size()), "(no error)");
}

// Lines, symbols and texts count together against the bound, and a map over
// it is refused as soon as the reader passes it, before the rest is read.
TEST_F(MapFileIO, MoreElementsThanTheBoundAreRefusedUpFront) {
  const QByteArray text =
      "{\"Lines\":[{\"Points\":[]},{\"Points\":[{}]},{\"Points\":[]}],\"Symbols\":[{},{},{},{}],"
      "\"Texts\":[{\"Location\":{}},{\"Location\":{}},{\"Location\":{}}]}";
  const QString file = Path(QStringLiteral("map.json"));
  WriteFileBytes(file, text);
  auto read = [&](int64_t elements) {
    try {
      TDoc(ReadMapFile(file, MaxMapJsonBytes, elements));
    } catch (const EMapError& e) {
      return e.Message();
    }
    return QStringLiteral("(no error)");
  };
  EXPECT_EQ(read(10), "(no error)");
  EXPECT_EQ(read(9), MapTooManyElementsMessage());
  EXPECT_EQ(read(0), MapTooManyElementsMessage());
  EXPECT_TRUE(MapTooManyElementsMessage().contains(QString::number(MaxMapElements)));

  TMapBounds bounds;
  bounds.Elements = 3;
  try {
    TDoc(TMapData::FromJsonUtf8("{\"Symbols\":[{},{},{},{}, this is no JSON", bounds));
    ADD_FAILURE() << "read";
  } catch (const EMapError& e) {
    EXPECT_EQ(e.Message(), MapTooManyElementsMessage());
  }
}
