// The reader's memory stays bounded by the text for texts that make a tree
// parser build a node per bracket or per number: deep nesting and numbers
// beyond the double range, each read in a child process whose address space
// may grow by at most twice the text plus a constant.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "model/MapFileIO.h"
#include "model/MapModel.h"
#include "TestPixels.h"

namespace {

using TDoc = std::unique_ptr<TMapData>;

// The address space of this process now.
size_t AddressSpace() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return size_t(f.readAll().split(' ').value(0).toULongLong()) * size_t(sysconf(_SC_PAGESIZE));
}

// Runs check in a child process that may take at most `extra` bytes of
// address space beyond what this process holds now; true when check returned
// true there (running out of memory ends the child otherwise).
bool HoldsWithin(size_t extra, const std::function<bool()>& check) {
  const size_t base = AddressSpace();
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{base + extra, base + extra};
    bool ok = false;
    if (setrlimit(RLIMIT_AS, &limit) == 0) {
      try {
        ok = check();
      } catch (...) {}
    }
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The message of the failure, or "(no error)" with the document in doc.
QString Read(const QByteArray& text, TDoc& doc) {
  try {
    doc.reset(TMapData::FromJsonUtf8(text));
  } catch (const EMapError& e) {
    return e.Message();
  }
  return QStringLiteral("(no error)");
}

constexpr qsizetype kSize = qsizetype(8) << 20;
// Peak memory of reading a text of N bytes: at most 3 N with the text itself.
constexpr size_t kAllowed = 2 * size_t(kSize) + (size_t(32) << 20);

class MapFileMemory : public testing::Test {
 protected:
  void SetUp() override {
#ifdef TOVELKA_ASAN
    GTEST_SKIP() << "the address space of a sanitized process is not the memory it uses";
#endif
  }
};

}  // namespace

TEST_F(MapFileMemory, DeepNestingIsPassedOverOrReadAsTheEmptyText) {
  const QByteArray open(kSize / 2, '['), close(kSize / 2, ']');
  // Inside an unknown member, inside read members, and never closed.
  const QByteArray unknown = "{\"Lines\":[],\"Symbols\":[],\"Texts\":[],\"Deep\":" + open + close + "}";
  EXPECT_TRUE(HoldsWithin(kAllowed, [&] {
    TDoc d;
    return Read(unknown, d) == "(no error)" && d->Lines.Empty() && d->Symbols.Empty() && d->Texts.Empty();
  }));
  const QByteArray half(kSize / 4, '['), halfClose(kSize / 4, ']');
  const QByteArray inMembers = "{\"Lines\":[{\"Text\":" + half + halfClose + ",\"Points\":[{\"X\":" + half +
                               halfClose + ",\"Y\":5}]}],\"Symbols\":[],\"Texts\":[]}";
  EXPECT_TRUE(HoldsWithin(kAllowed, [&] {
    TDoc d;
    return Read(inMembers, d) == "(no error)" && d->Lines.Count() == 1 && d->Lines[0]->Text.isEmpty() &&
           d->Lines[0]->Points == QList<TPoint>{{0, 5}};
  }));
  const QByteArray unclosed = "{\"Lines\":[],\"Symbols\":[],\"Texts\":[],\"Deep\":" + open;
  EXPECT_TRUE(HoldsWithin(kAllowed, [&] {
    TDoc d;
    return Read(unclosed, d) == InvalidMapJsonMessage();
  }));
}

TEST_F(MapFileMemory, NumbersBeyondTheDoubleRangeAreReadFromTheirLiteral) {
  auto repeat = [](const QByteArray& item, qsizetype size) {
    QByteArray out;
    out.reserve(size + item.size());
    while (out.size() < size) out += item;
    return out;
  };
  const QByteArray numbers = repeat("1e400,", kSize) + "-1e400";
  const QByteArray unknown = "{\"Lines\":[],\"Symbols\":[],\"Texts\":[],\"a\":[" + numbers + "]}";
  EXPECT_TRUE(HoldsWithin(kAllowed, [&] {
    TDoc d;
    return Read(unknown, d) == "(no error)" && d->Lines.Empty();
  }));
  const QByteArray top = "[" + numbers + "]";
  EXPECT_TRUE(HoldsWithin(kAllowed, [&] {
    TDoc d;
    return Read(top, d) == InvalidMapJsonMessage();
  }));
  const QByteArray points = "{\"Lines\":[{\"Points\":[" + numbers + "]}],\"Symbols\":[],\"Texts\":[]}";
  EXPECT_TRUE(HoldsWithin(kAllowed, [&] {
    TDoc d;
    return Read(points, d) ==
           QStringLiteral("地図JSONの「Lines[0].Points[0]」がオブジェクトではありません。");
  }));
  // Read members: each such point reads as (0, 0), its literal being no integer.
  const QByteArray read = "{\"Lines\":[{\"Points\":[" + repeat("{\"X\":1e400,\"Y\":-1E400},", kSize) +
                          "{}]}],\"Symbols\":[],\"Texts\":[]}";
  const qsizetype count = read.count("{\"X\"") + 1;
  EXPECT_TRUE(HoldsWithin(kAllowed, [&] {
    TDoc d;
    return Read(read, d) == "(no error)" && d->Lines[0]->Points.size() == count &&
           d->Lines[0]->Points.count(TPoint(0, 0)) == count;
  }));
}

// Millions of the smallest elements would take hundreds of megabytes to
// build; past the bound on their number the reader stops, having built no
// more than the bound.
TEST_F(MapFileMemory, ElementsBeyondTheBoundAreRefusedBeforeTheyAreBuilt) {
  for (const QByteArray& element : {QByteArray("{}"), QByteArray("{\"Points\":[]}"), QByteArray("{\"Location\":{}}")}) {
    const char* list = element == "{}" ? "Symbols" : element.contains("Points") ? "Lines" : "Texts";
    QByteArray text = QByteArray("{\"") + list + "\":[" + element;
    text.reserve(kSize + 64);
    while (text.size() < kSize) text += "," + element;
    text += "]}";
    SCOPED_TRACE(list);
    TMapBounds bounds;
    bounds.Elements = 10000;
    EXPECT_TRUE(HoldsWithin(kAllowed, [&] {
      try {
        TDoc(TMapData::FromJsonUtf8(text, bounds));
      } catch (const EMapError& e) {
        return e.Message() == MapTooManyElementsMessage();
      }
      return false;
    }));
  }
}

// Saving hands the text to the file in pieces: a line of 500,000 points
// (4 MB in memory) writes 45 MB of text, and saving it takes far less than
// that beyond the document.
TEST_F(MapFileMemory, SavingDoesNotHoldTheWholeText) {
  TMapData d;
  auto line = std::make_unique<TMapLine>();
  for (int i = 0; i < 500000; ++i) line->Points.append(TPoint(i, -i));
  d.Lines.Add(std::move(line));
  const int64_t written = d.JsonSize();
  ASSERT_GT(written, int64_t(40) << 20);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("long.json"));
  EXPECT_TRUE(HoldsWithin(size_t(16) << 20, [&] {
    WriteMapFile(file, d);
    return true;
  }));
  QFile f(file);
  EXPECT_EQ(f.size(), 3 + written);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.read(3), "\xEF\xBB\xBF");
  EXPECT_TRUE(f.readAll() == d.ToJsonUtf8());
}
