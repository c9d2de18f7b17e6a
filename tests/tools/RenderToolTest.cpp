// tovelka-render, run as a real program on small fixture maps.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "editor/MapRenderer.h"
#include "model/MapFileIO.h"
#include "platform/AppPaths.h"
#include "TestPixels.h"

namespace {

// Starts the tovelka-render binary as a child process on small JSON maps and judges it from
// outside: exit status, standard error and the files it leaves. A test writes its input into the
// fixture's temporary folder, calls Run with the command line, then reads the output back with Qt
// or with poppler's tools. Statuses carry meaning across the tests: 0 for success, 1 for a map
// that cannot be read, 2 for wrong arguments or an output that cannot be made. Run can also cap
// the child's memory or file size to provoke failures on demand. Two tests load the same map in
// this process as well and compare the program's output with the shared reader, writer and
// renderer.
const QString kProgram = QStringLiteral(TOVELKA_BIN_DIR "/tovelka-render");

// A road from (40, 60) to (200, 60), a transparent symbol and a bold text.
const char kSmallMap[] =
    "{\"Lines\":[{\"LineType\":\"道路\",\"DrawMode\":\"直線\",\"LineWidth\":10.0,"
    "\"Points\":[{\"X\":40,\"Y\":60},{\"X\":200,\"Y\":60}]}],"
    "\"Symbols\":[{\"SymbolNumber\":5,\"X\":120,\"Y\":80,\"Width\":32,\"Height\":32,\"IsTransparent\":true}],"
    "\"Texts\":[{\"Text\":\"駅\",\"TextStyle\":1,\"Location\":{\"X\":130,\"Y\":150}}]}";

// What one run left behind. Exit stays -1 for a program killed by a signal, so a crash cannot be
// mistaken for one of the statuses 0, 1 and 2 that the tests expect.
struct TRun {
  int Exit = -1;
  QByteArray Out;
  QByteArray Err;
};

// GoogleTest builds a new fixture object for each test, so files in FDir and changes to FEnv do
// not reach the next test.
class RenderTool : public ::testing::Test {
 protected:
  // The environment the program runs in.
  QProcessEnvironment FEnv = QProcessEnvironment::systemEnvironment();

  // Joins the name to the temporary folder without creating anything. A name may include a
  // subfolder, as in locked/old.png, but that folder has to be made first.
  QString Path(const QString& name) const { return FDir.filePath(name); }

  // Creates the file or replaces its content, and returns the full path ready for an argument
  // list. The QFile is closed and flushed when the function returns, so a program started
  // afterwards reads all the bytes.
  QString Write(const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }

  // Runs the program; addressSpace > 0 limits its address space (RLIMIT_AS).
  // XDG_RUNTIME_DIR is unset, as under CI and in containers.
  // fileSize > 0 limits the size of the files it writes (RLIMIT_FSIZE, as on
  // a full disk).
  TRun Run(const QStringList& args, rlim_t addressSpace = 0, rlim_t fileSize = 0) {
    // Works on a copy of the environment: removing the variable here leaves FEnv as the test set
    // it.
    QProcess p;
    QProcessEnvironment env = FEnv;
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    if (addressSpace > 0 || fileSize > 0) {
      // The modifier runs in the child between fork and exec, so the limits bind the program and
      // not the test process, which still has to write fixtures and load large images. It has to
      // be installed before start().
      p.setChildProcessModifier([addressSpace, fileSize] {
        if (addressSpace > 0) {
          // Soft and hard limit get the same value, so an ordinary user's program cannot raise its
          // own limit again.
          const struct rlimit limit = {addressSpace, addressSpace};
          setrlimit(RLIMIT_AS, &limit);
        }
        if (fileSize > 0) {
          // A write past the limit then fails with EFBIG instead of killing the program.
          signal(SIGXFSZ, SIG_IGN);
          // Both the limit and the ignored signal survive exec, so they are still in force when
          // the program's main begins.
          const struct rlimit limit = {fileSize, fileSize};
          setrlimit(RLIMIT_FSIZE, &limit);
        }
      });
    }
    p.start(kProgram, args);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A program that
    // does not start or runs past 60 seconds marks the test as failed here, and Run still returns.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
  }

  // Empty parts are dropped, so the newline at the end of a message does not count as a further
  // line. Tests rely on this when they ask for exactly one line.
  static QStringList Lines(const QByteArray& text) {
    return QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
  }

  // Trims before splitting, since otherwise the final newline would make the last line empty:
  // "a\nb\n" gives "b". Empty input gives an empty string.
  static QString LastLine(const QByteArray& text) {
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromUtf8(lines.last().trimmed());
  }

  // Deleted with its contents when the fixture is destroyed, so tests need not remove their files.
  QTemporaryDir FDir;
};

}  // namespace

TEST_F(RenderTool, PngHasTheRequestedSizeAndTheMapsPixels) {
  // The three bytes in front are the UTF-8 byte order mark; the reader has to accept a map that
  // begins with it.
  const QString in = Write("map.json", QByteArray("\xEF\xBB\xBF") + kSmallMap);
  const TRun r = Run({"--size", "300x200", in, Path("map.png")});
  ASSERT_EQ(r.Exit, 0) << r.Err.constData();
  QImage img(Path("map.png"));
  // Stops here on a wrong size, since the pixel checks below need coordinates that lie inside the
  // image.
  ASSERT_EQ(img.size(), QSize(300, 200));
  EXPECT_FALSE(img.hasAlphaChannel());
  EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));     // background
  EXPECT_EQ(img.pixel(120, 60), qRgb(255, 255, 255));  // road core
  // The road is centred on y = 60. Its 12-pixel casing covers rows 54 to 65 and the white core
  // rows 55 to 64, which leaves one black row on each side: 54 and 65.
  EXPECT_EQ(img.pixel(120, 54), qRgb(0, 0, 0));        // 12-pixel casing around a 10-pixel core
  EXPECT_EQ(img.pixel(120, 55), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(120, 65), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(120, 66), qRgb(255, 255, 255));
  // Counts what is not white in a 25 x 25 box from the text's anchor. The bound is low because the
  // exact shape depends on the font installed.
  int ink = 0;  // the text at (130, 150)
  for (int y = 150; y < 175; ++y)
    for (int x = 130; x < 155; ++x)
      if (img.pixel(x, y) != qRgb(255, 255, 255)) ++ink;
  EXPECT_GT(ink, 10);
}

// Without --size the picture reaches 20 pixels past the farthest coordinate in each direction: 200
// + 20 = 220 wide and 150 + 20 = 170 high.
TEST_F(RenderTool, DefaultSizeHoldsEveryElementPlusAMargin) {
  const QString in = Write("map.json", kSmallMap);
  ASSERT_EQ(Run({in, Path("map.bmp")}).Exit, 0);
  // Farthest: road end x 200, symbol bottom 80 + 32 = 112, text anchor y 150.
  EXPECT_EQ(QImage(Path("map.bmp")).size(), QSize(220, 170));
  QFile bmp(Path("map.bmp"));
  ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
  // Thirty bytes reach just past the 16-bit depth field at offset 28: 14 bytes of file header,
  // then 14 bytes into the info header. It is little-endian, so its low byte comes first.
  const QByteArray header = bmp.read(30);
  EXPECT_EQ(uchar(header[28]), 24);  // bits per pixel
}

TEST_F(RenderTool, JsonOutputIsWhatTheSaveCommandWrites) {
  const QString in = Write("map.json", kSmallMap);
  ASSERT_EQ(Run({in, Path("again.json")}).Exit, 0);
  // The same map goes through the shared reader and writer in this process, to give the bytes that
  // the program's output has to match.
  std::unique_ptr<TMapData> doc(ReadMapFile(in));
  WriteMapFile(Path("saved.json"), *doc);
  QFile a(Path("again.json")), b(Path("saved.json"));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  const QByteArray bytes = a.readAll();
  EXPECT_EQ(bytes, b.readAll());
  // Equality alone would still hold if both sides changed together. This pins the format itself:
  // byte order mark, CRLF line ends and an indent of two spaces.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF{\r\n  \"Lines\": ["));
}

TEST_F(RenderTool, SvgAndPdfAreWellFormedVectorFiles) {
  const QString in = Write("map.json", kSmallMap);
  ASSERT_EQ(Run({"--size", "300x200", in, Path("map.svg")}).Exit, 0);
  QFile svg(Path("map.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray s = svg.readAll();
  EXPECT_TRUE(s.contains("<svg"));
  EXPECT_TRUE(s.trimmed().endsWith("</svg>"));
  EXPECT_TRUE(s.contains("viewBox=\"0 0 300 200\""));
  // Either element will do, since the road may be written as a path or as a polyline; what matters
  // is that it is vector data.
  EXPECT_TRUE(s.contains("<path") || s.contains("<polyline"));

  ASSERT_EQ(Run({"--size", "300x200", in, Path("map.pdf")}).Exit, 0);
  QFile pdf(Path("map.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray p = pdf.readAll();
  EXPECT_TRUE(p.startsWith("%PDF-"));
  EXPECT_TRUE(p.trimmed().endsWith("%%EOF"));
  EXPECT_TRUE(p.contains("/MediaBox [0 0 225.0")) << "300 x 200 pixels at 96 dpi are 225 x 150 points";
  // The height, 200 x 72 / 96 = 150 points, is looked for separately so that the digits after
  // 225.0 and 150.0 stay free.
  EXPECT_TRUE(p.contains(" 150.0"));
}

TEST_F(RenderTool, ReadFailuresExitWithOneAndTheLoadMessage) {
  // The file exists and opens but holds no JSON, so this exercises the parser's message; the
  // missing file below exercises the system's.
  const TRun bad = Run({Write("bad.json", "not a map"), Path("out.png")});
  EXPECT_EQ(bad.Exit, 1);
  EXPECT_EQ(LastLine(bad.Err), QStringLiteral("tovelka-render: 地図JSONが不正です。"));
  EXPECT_FALSE(QFile::exists(Path("out.png")));

  const TRun missing = Run({Path("nowhere.json"), Path("out.png")});
  EXPECT_EQ(missing.Exit, 1);
  EXPECT_TRUE(LastLine(missing.Err).startsWith(QStringLiteral("tovelka-render: ")));
  // The prefix "tovelka-render: " is 16 characters long, so a longer line means that a reason
  // follows it.
  EXPECT_GT(LastLine(missing.Err).size(), 16);
}

TEST_F(RenderTool, EveryLineOnStandardErrorNamesTheProgram) {
  const QString in = Write("map.json", kSmallMap);
  // Failures from different stages: reading the map, parsing the options and writing the output.
  // Whichever part produced a line, it has to carry the program's prefix.
  const QStringList cases[] = {{Write("bad.json", "not a map"), Path("o.png")},
                               {Path("nowhere.json"), Path("o.png")},
                               {"--frobnicate", in, Path("o.png")},
                               {in, Path("nowhere/o.svg")},
                               {in, Path("o.png"), "extra"}};
  for (const QStringList& args : cases) {
    const TRun r = Run(args);
    EXPECT_NE(r.Exit, 0) << args.join(' ').toStdString();
    // Without this, a silent failure would pass, because the loop below would have no lines to
    // check.
    ASSERT_FALSE(r.Err.isEmpty());
    for (const QString& line : Lines(r.Err))
      EXPECT_TRUE(line.startsWith(QStringLiteral("tovelka-render: "))) << line.toStdString();
  }
  // Asked-for information goes to standard output and leaves standard error empty, the reverse of
  // the failures above.
  const TRun version = Run({"--version"});
  EXPECT_EQ(version.Exit, 0);
  EXPECT_TRUE(version.Out.startsWith("tovelka-render ")) << version.Out.constData();
  EXPECT_TRUE(version.Err.isEmpty()) << version.Err.constData();
}

// Every kind of output refused by the file system ends in one line naming
// the file and the reason, status 2, and leaves the folder as it was.
TEST_F(RenderTool, UnwritableOutputsFailWithTheReasonAndLeaveTheFolderAlone) {
  const QString in = Write("map.json", kSmallMap);
  // Folders that carry the names of output files. One gets a file inside and the other stays
  // empty, because an empty folder is the easier one to remove or replace by accident.
  ASSERT_TRUE(QDir(FDir.path()).mkdir("taken.svg"));
  ASSERT_TRUE(QDir(FDir.path()).mkdir("taken.png"));
  Write("taken.svg/inside.txt", "kept");
  // A missing parent folder, a folder in the place of the file, and a file used as a folder. The
  // last fragment leaves out its first letter, so it matches "Not" as well as "not".
  const struct {
    const char* Output;
    const char* Reason;  // part of the system's reason, or empty
  } cases[] = {
      {"nowhere/map.svg", "No such file"},
      {"nowhere/map.pdf", "No such file"},
      {"nowhere/map.png", "No such file"},
      {"nowhere/map.bmp", "No such file"},
      {"taken.svg", "directory"},
      {"taken.png", "directory"},
      {"map.json/map.pdf", "ot a directory"},
  };
  // Hidden entries are listed too, so that a temporary file with a leading dot would show up as a
  // difference. The list is sorted by name, which makes the two comparable.
  const QStringList before =
      QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const auto& c : cases) {
    const QString out = Path(c.Output);
    const TRun r = Run({"--size", "300x200", in, out});
    EXPECT_EQ(r.Exit, 2) << c.Output;
    const QStringList lines = Lines(r.Err);
    // The loop goes on to index lines[0], so a wrong count has to stop the test here.
    ASSERT_EQ(lines.size(), 1) << c.Output << ": " << r.Err.constData();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("tovelka-render: cannot write ") + out + ": "))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.Reason))) << lines[0].toStdString();
  }
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
  // The listing compares names, and a folder replaced by a file of the same name would look
  // unchanged there.
  EXPECT_TRUE(QFileInfo(Path("taken.svg")).isDir());
  QFile inside(Path("taken.svg/inside.txt"));
  ASSERT_TRUE(inside.open(QIODevice::ReadOnly));
  EXPECT_EQ(inside.readAll(), QByteArray("kept"));
}

// A write that fails half-way (a full disk) leaves the file that was there
// before as it was, and no temporary file behind.
TEST_F(RenderTool, AWriteThatFailsHalfWayKeepsTheOldFile) {
  const QString in = Write("map.json", kSmallMap);
  for (const char* name : {"old.png", "old.bmp", "old.svg", "old.pdf"}) {
    Write(name, "stale");
    // Taken after the old file is written, so the list contains it and nothing that the program
    // adds.
    const QStringList before = QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden);
    // The 0 leaves memory unlimited; 1000 is the largest file in bytes. An 800 x 600 bitmap of 24
    // bits needs 1,440,000 bytes for its pixels, so the write starts and then breaks off. Standard
    // error is a pipe and is not affected by the limit.
    const TRun r = Run({"--size", "800x600", in, Path(name)}, 0, 1000);
    EXPECT_EQ(r.Exit, 2) << name;
    const QStringList lines = Lines(r.Err);
    ASSERT_EQ(lines.size(), 1) << name << ": " << r.Err.constData();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("tovelka-render: cannot write ") + Path(name) + ": "))
        << lines[0].toStdString();
    // "Unknown error" is the text Qt gives when no error was recorded, so finding it would mean
    // that the system's reason got lost on the way.
    EXPECT_FALSE(lines[0].endsWith(QStringLiteral("Unknown error"))) << "the system's reason";
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("stale")) << name;
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), before) << name;
  }
}

TEST_F(RenderTool, AFileThatCannotBeReplacedStaysAsItWas) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
  const QString in = Write("map.json", kSmallMap);
  ASSERT_TRUE(QDir(FDir.path()).mkdir("locked"));
  // The old files have to be created before the folder loses its write permission.
  for (const char* name : {"locked/old.svg", "locked/old.pdf", "locked/old.png"}) {
    Write(name, "stale");
  }
  // Reading and entering the folder stay allowed, but no entry can be created, renamed or removed
  // in it. The old files keep their own permissions, so a program that opened them for writing
  // directly would succeed and fail this test.
  QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::ExeOwner);
  for (const char* name : {"locked/old.svg", "locked/old.pdf", "locked/old.png"}) {
    const TRun r = Run({in, Path(name)});
    EXPECT_EQ(r.Exit, 2) << name;
    EXPECT_EQ(Lines(r.Err).size(), 1) << r.Err.constData();
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("stale")) << name;
  }
  // Given back because deleting the files needs write permission on their folder, and the
  // temporary folder is removed when the test ends.
  QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Elements that cannot be seen in any picture the program makes ask for no
// pixels: an empty text, and anything that starts beyond the largest side.
TEST_F(RenderTool, WhatCannotBeSeenAsksForNoPixels) {
  const struct {
    const char* Name;
    const char* Json;
  } cases[] = {
      // 90 bytes: one empty text at the largest coordinate.
      {"empty text",
       "{\"Lines\":[],\"Symbols\":[],\"Texts\":[{\"Text\":\"\",\"Location\":"
       "{\"X\":2147483647,\"Y\":2147483647}}]}"},
      {"far text",
       "{\"Lines\":[],\"Symbols\":[],\"Texts\":[{\"Text\":\"駅\",\"Location\":"
       "{\"X\":2147483647,\"Y\":5}}]}"},
      {"far symbol",
       "{\"Lines\":[],\"Symbols\":[{\"SymbolNumber\":1,\"X\":5,\"Y\":2000000000,"
       "\"Width\":32,\"Height\":32,\"IsTransparent\":false}],\"Texts\":[]}"},
      {"far line",
       "{\"Lines\":[{\"LineType\":\"実線\",\"DrawMode\":\"直線\",\"LineWidth\":1.0,"
       "\"Points\":[{\"X\":20000,\"Y\":0},{\"X\":2147483647,\"Y\":9}]}],"
       "\"Symbols\":[],\"Texts\":[]}"},
  };
  // Keeps the size given in the comment above true if the text is edited.
  EXPECT_EQ(QByteArray(cases[0].Json).size(), 90);
  for (const auto& c : cases) {
    const QString in = Write("far.json", c.Json);
    const TRun r = Run({in, Path("far.png")});
    ASSERT_EQ(r.Exit, 0) << c.Name << ": " << r.Err.constData();
    EXPECT_TRUE(r.Err.isEmpty()) << c.Name << ": " << r.Err.constData();
    // Only the margin is left: 0 + 20 each way. An element out of reach in one direction adds
    // nothing in the other either; the far text's y = 5 would otherwise give a height of 25.
    EXPECT_EQ(QImage(Path("far.png")).size(), QSize(20, 20)) << c.Name;
  }
  // A line that crosses the picture still asks for the largest side, and says it was cut.
  const QString in = Write("long.json",
                           "{\"Lines\":[{\"LineType\":\"実線\",\"DrawMode\":\"直線\",\"LineWidth\":1.0,"
                           "\"Points\":[{\"X\":0,\"Y\":5},{\"X\":2147483647,\"Y\":5}]}],"
                           "\"Symbols\":[],\"Texts\":[]}");
  const TRun r = Run({in, Path("long.png")});
  ASSERT_EQ(r.Exit, 0) << r.Err.constData();
  // QImageReader takes the size from the file's header without decoding the picture. The height is
  // the line's y = 5 plus the margin of 20.
  EXPECT_EQ(QImageReader(Path("long.png")).size(), QSize(16384, 25));
  // 2147483647 + 20 = 2147483667 no longer fits a signed 32-bit integer, so this number also shows
  // that the needed size is computed in a wider type.
  EXPECT_EQ(
      LastLine(r.Err),
      QStringLiteral("tovelka-render: the map needs 2147483667x25 pixels; drawing 16384x25 (the largest "
                     "size is 16384x16384; --size chooses)"));
}

// Under an address-space limit the default size shrinks to what fits (and
// says so); a size given that cannot be allocated fails with status 2 and
// leaves the file already there untouched.
TEST_F(RenderTool, ImageSizeFollowsTheMemoryThereIs) {
#ifdef TOVELKA_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  // 1 GiB, or 1,073,741,824 bytes. The cast comes before the shift, so the shift is done in the
  // limit's own type.
  const rlim_t limit = rlim_t(1) << 30;
  // The diagonal asks for 16020 x 16020 pixels. At four bytes a pixel that is 1,026,561,600 bytes,
  // about 96 percent of the limit before the program and its libraries take their share.
  const QString in =
      Write("diagonal.json",
            "{\"Lines\":[{\"LineType\":\"実線\",\"DrawMode\":\"直線\",\"LineWidth\":1.0,"
            "\"Points\":[{\"X\":0,\"Y\":0},{\"X\":16000,\"Y\":16000}]}],\"Symbols\":[],\"Texts\":[]}");
  const TRun capped = Run({in, Path("capped.png")}, limit);
  ASSERT_EQ(capped.Exit, 0) << capped.Err.constData();
  const QStringList lines = Lines(capped.Err);
  ASSERT_EQ(lines.size(), 1) << capped.Err.constData();
  EXPECT_TRUE(
      lines[0].startsWith(QStringLiteral("tovelka-render: the map needs 16020x16020 pixels; drawing ")))
      << lines[0].toStdString();
  QImageReader reader(Path("capped.png"));
  // Qt's reader refuses images above a default allocation limit; 0 lifts it, so that this process
  // can load the large picture.
  reader.setAllocationLimit(0);
  const QImage image = reader.read();
  ASSERT_FALSE(image.isNull());
  EXPECT_LT(qint64(image.width()) * image.height(), qint64(limit) / 4);
  EXPECT_EQ(image.width(), image.height());
  // The line runs through points with x = y, so the centre of a square picture is black if the map
  // was drawn from its origin with the same scale in both directions.
  EXPECT_EQ(image.pixel(image.width() / 2, image.width() / 2), qRgb(0, 0, 0));  // on the diagonal

  for (const char* name : {"kept.png", "kept.bmp"}) {
    Write(name, "kept");
    // 16384 x 16384 pixels at four bytes are exactly 1 GiB, the whole limit, so the allocation
    // cannot succeed next to the program itself. Unlike the default size, a size that was asked
    // for is not reduced.
    const TRun r = Run({"--size", "16384x16384", in, Path(name)}, limit);
    EXPECT_EQ(r.Exit, 2) << name;
    EXPECT_EQ(LastLine(r.Err),
              QStringLiteral("tovelka-render: cannot make a 16384x16384 image for %1: not enough memory")
                  .arg(Path(name)));
    EXPECT_EQ(Lines(r.Err).size(), 1) << r.Err.constData();
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("kept"));
  }
}

TEST_F(RenderTool, WrongArgumentsExitWithTwoAndAUsageLine) {
  const QString in = Write("map.json", kSmallMap);
  // In order: no files, no output, an unknown extension, a side of zero, a size without a height,
  // a side above the largest, an unknown option and one file too many.
  const QStringList cases[] = {{},
                               {in},
                               {in, Path("out.txt")},
                               {"--size", "0x10", in, Path("o.png")},
                               {"--size", "100", in, Path("o.png")},
                               {"--size", "99999x10", in, Path("o.png")},
                               {"--frobnicate", in, Path("o.png")},
                               {in, Path("o.png"), "extra"}};
  for (const QStringList& args : cases) {
    const TRun r = Run(args);
    EXPECT_EQ(r.Exit, 2) << args.join(' ').toStdString();
    // Searched for anywhere in the text, because the lines on standard error begin with the
    // program's own prefix.
    EXPECT_TRUE(r.Err.contains("usage: tovelka-render")) << args.join(' ').toStdString();
  }
  const TRun help = Run({"--help"});
  EXPECT_EQ(help.Exit, 0);
  EXPECT_TRUE(help.Out.contains("--sheet"));
}

TEST_F(RenderTool, SymbolsAreCutFromTheGivenSheet) {
  // A 20-row sheet whose cell 5 (row 1, column 0) is red.
  QImage sheet(400, 600, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  // With 20 rows in 600 pixels a row is 30 high, so row 1 covers y = 30 to 59.
  for (int y = 30; y < 60; ++y)
    for (int x = 0; x < 100; ++x) sheet.setPixel(x, y, qRgb(255, 0, 0));
  ASSERT_TRUE(sheet.save(Path(QStringLiteral("記号１.png"))));
  const QString in = Write("map.json", kSmallMap);
  ASSERT_EQ(
      Run({"--size", "300x200", "--sheet", Path(QStringLiteral("記号１.png")), in, Path("map.png")}).Exit, 0);
  const QImage img(Path("map.png"));
  // The symbol's box starts at (120, 80), so this is its middle: 120 + 16 and 80 + 16.
  EXPECT_EQ(img.pixel(136, 96), qRgb(255, 0, 0));  // inside the symbol's 32 x 32 box
}

// A one-pixel diagonal line and a text, apart from each other.
const char kLineAndText[] =
    "{\"Lines\":[{\"LineType\":\"実線\",\"DrawMode\":\"直線\",\"LineWidth\":1.0,"
    "\"Points\":[{\"X\":10,\"Y\":10},{\"X\":90,\"Y\":70}]}],\"Symbols\":[],"
    "\"Texts\":[{\"Text\":\"地図\",\"Location\":{\"X\":110,\"Y\":20}}]}";

// Pixels in r that are neither white nor black.
int Intermediate(const QImage& image, const QRect& r) {
  int n = 0;
  // QRect's bottom() and right() are the last row and column inside it, hence <=. The rectangle
  // has to lie within the image.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      // The mask drops the alpha byte, which is 0xFF for an opaque pixel and would keep white and
      // black from comparing equal.
      const QRgb p = image.pixel(x, y) & 0xFFFFFF;
      if (p != 0xFFFFFF && p != 0) ++n;
    }
  return n;
}

TEST_F(RenderTool, SmoothPaintsInBetweenColoursAndPlainKeepsTheEditorsPixels) {
  const QString in = Write("map.json", kLineAndText);
  // The line ends at x = 90 and the text starts at x = 110, so the boxes tell apart whether lines
  // and text are each smoothed.
  const QRect lineBox(0, 0, 100, 80), textBox(105, 0, 95, 80);
  for (const char* ext : {"png", "bmp"}) {
    const QString plain = Path(QStringLiteral("plain.") + ext),
                  smooth = Path(QStringLiteral("smooth.") + ext);
    ASSERT_EQ(Run({"--size", "200x80", in, plain}).Exit, 0);
    ASSERT_EQ(Run({"--smooth", "--size", "200x80", in, smooth}).Exit, 0);
    const QImage a(plain), b(smooth);
    EXPECT_EQ(Intermediate(a, lineBox), 0) << ext;
    EXPECT_EQ(Intermediate(a, textBox), 0) << ext;
    EXPECT_GT(Intermediate(b, lineBox), 40) << ext;  // the 80-pixel diagonal
    EXPECT_GT(Intermediate(b, textBox), 10) << ext;

    // Without --smooth: exactly what the map window paints.
    std::unique_ptr<TMapData> doc(ReadMapFile(in));
    QImage editor(200, 80, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background has to be filled before anything is
    // drawn.
    editor.fill(Qt::white);
    {
      // The inner block destroys the canvas before the image is compared.
      TCanvas canvas(&editor);
      TMapRenderer(*doc, 200, 80).RenderTo(canvas);
    }
    // An image loaded from a file may have another pixel format; converting it first makes the
    // comparison one of pixels.
    EXPECT_EQ(a.convertToFormat(QImage::Format_RGB32), editor) << ext;
  }
}

TEST_F(RenderTool, SvgNamesTheFontItDrewWithAfterTheMapsOwn) {
  const QString drawn = AppPaths::JapaneseFontFamily();
  // With no font found, or with the map's own font in use, there is no second name to look for in
  // the file.
  if (drawn.isEmpty() || drawn == QStringLiteral("MS UI Gothic")) GTEST_SKIP() << "no stand-in font in use";
  const QString in = Write("map.json", kLineAndText);
  ASSERT_EQ(Run({in, Path("map.svg")}).Exit, 0);
  QFile svg(Path("map.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray s = svg.readAll();
  EXPECT_TRUE(s.contains("font-family=\"MS UI Gothic, " + drawn.toUtf8() + "\"")) << s.constData();
  // The closing quote right after the name matters: it finds a list made of the map's font alone,
  // which would lack the font that was really used.
  EXPECT_FALSE(s.contains("font-family=\"MS UI Gothic\""));
}

// Maps within the element bound whose texts need more memory than the
// program may have: it says so with its own line and fails with status 1
// (the map cannot be read), never by an abort; the file already there is
// left alone.
TEST_F(RenderTool, OutOfMemoryEndsWithItsOwnMessage) {
#ifdef TOVELKA_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  // 256 MiB for the program. The limit does not apply to this process, which builds the whole map
  // in memory.
  const rlim_t limit = rlim_t(256) << 20;
  const int count = 250000;  // under the element bound; about 81 MB of text
  const QByteArray words(300, 'x');  // enough that the elements alone pass the limit
  const struct {
    const char* List;
    QByteArray Element;
  } cases[] = {
      {"Lines", "{\"Text\":\"" + words + "\"}"},
      {"Texts", "{\"Text\":\"" + words + "\",\"Location\":{}}"},
  };
  for (const auto& c : cases) {
    QByteArray many;
    // Room for each element and its comma. A Texts element is 325 bytes long, so 250,000 x 326 =
    // 81,500,000 bytes are reserved once instead of growing step by step.
    many.reserve(count * (c.Element.size() + 1));
    for (int i = 0; i < count; ++i) many += (i ? "," : "") + c.Element;
    QByteArray map = "{\"Lines\":[],\"Symbols\":[],\"Texts\":[]}";
    // Fills just the list under test. The other two stay empty, so each case shows that reading
    // this kind of element handles the shortage.
    map.replace(QByteArray("\"") + c.List + "\":[]", QByteArray("\"") + c.List + "\":[" + many + "]");
    const QString in = Write(QStringLiteral("many.json"), map);
    Write("kept.png", "kept");
    const TRun r = Run({in, Path("kept.png")}, limit);
    EXPECT_EQ(r.Exit, 1) << c.List << ": " << r.Err.constData();
    EXPECT_EQ(LastLine(r.Err), QStringLiteral("tovelka-render: cannot read %1: not enough memory").arg(in))
        << c.List;
    QFile kept(Path("kept.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept")) << c.List;
  }
}

// --- Paper, resolution and print quality ---

namespace {

// Dark pixels (grey below 128) in r.
int Ink(const QImage& image, const QRect& r) {
  // Counting at half grey takes the smoothed edges of a glyph as ink or paper, whichever they are
  // closer to.
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++n;
  return n;
}

// A regular, a bold, an italic and an underlined line of the same text.
const char kStyledTexts[] =
    "{\"Lines\":[],\"Symbols\":[],\"Texts\":["
    "{\"Text\":\"国国国国\",\"FontSize\":40,\"TextStyle\":0,\"Location\":{\"X\":20,\"Y\":20}},"
    "{\"Text\":\"国国国国\",\"FontSize\":40,\"TextStyle\":1,\"Location\":{\"X\":20,\"Y\":120}},"
    "{\"Text\":\"国国国国\",\"FontSize\":40,\"TextStyle\":2,\"Location\":{\"X\":20,\"Y\":220}},"
    "{\"Text\":\"国国国国\",\"FontSize\":40,\"TextStyle\":12,\"Location\":{\"X\":20,\"Y\":320}}]}";

// Looks in two fixed folders instead of PATH, /usr/bin first. An empty result means not installed,
// and the tests that need the tool skip themselves.
QString Tool(const char* name) {
  for (const QString& dir : {QStringLiteral("/usr/bin/"), QStringLiteral("/usr/local/bin/")})
    if (QFileInfo::exists(dir + name)) return dir + name;
  return QString();
}

// Runs a program; whether it ended well, with its standard output in out.
bool RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
  QProcess p;
  p.start(program, args);
  // waitForFinished() is false both for a program that could not start and for one still running
  // after 60 seconds. On failure out is left as it was.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
  if (out) *out = p.readAllStandardOutput();
  return true;
}

// A failed run gives empty output, so the caller's search for a text fails instead of passing
// unnoticed.
QByteArray Output(const QString& program, const QStringList& args) {
  QByteArray out;
  RunTool(program, args, &out);
  return out;
}

}  // namespace

TEST_F(RenderTool, APdfOnPaperHasThePapersPageAndTheWholeMap) {
  if (Tool("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  const QString in = Write("map.json", kSmallMap);
  const struct {
    const char* Page;
    const char* Size;  // as pdfinfo gives it, in points
  } cases[] = {
      {"A4", "595 x 842 pts (A4)"},
      {"a4:landscape", "842 x 595 pts (A4)"},
      {"A5", "420 x 595 pts (A5)"},
      {"B5", "516 x 729 pts"},  // 182 x 257 mm
      {"postcard", "284 x 419 pts"},  // 100 x 148 mm
  };
  for (const auto& c : cases) {
    // The colon of a4:landscape is replaced to keep it out of the file name.
    const QString out = Path(QStringLiteral("map-%1.pdf").arg(QString::fromUtf8(c.Page).replace(':', '-')));
    ASSERT_EQ(Run({"--page", c.Page, "--fit", "--margin", "10", in, out}).Exit, 0) << c.Page;
    const QByteArray info = Output(Tool("pdfinfo"), {out});
    EXPECT_TRUE(info.contains(c.Size)) << c.Page << ": " << info.constData();
    // The newline in the pattern keeps 10 or 12 pages from matching as 1.
    EXPECT_TRUE(QRegularExpression("Pages: +1\n").match(QString::fromUtf8(info)).hasMatch()) << info.constData();
  }
  // Without the new options the page is still the map's own size.
  ASSERT_EQ(Run({"--size", "300x200", in, Path("plain.pdf")}).Exit, 0);
  EXPECT_TRUE(Output(Tool("pdfinfo"), {Path("plain.pdf")}).contains("225 x 150 pts"));
}

TEST_F(RenderTool, AnImageOnPaperHasThePapersPixelsAndResolution) {
  const QString in = Write("map.json", kSmallMap);
  // Pixels are millimetres / 25.4 x dpi, rounded. A4 at 300 dpi: 210 / 25.4 x 300 = 2480.3 and 297
  // / 25.4 x 300 = 3507.9. Without --dpi the 96 of the screen applies, and without --page a size
  // given in pixels grows by dpi / 96, so 300 x 200 becomes 600 x 400 at 192.
  const struct {
    QStringList Args;
    QSize Size;
    int Dpi;
  } cases[] = {
      {{"--page", "A4", "--dpi", "300", "--fit"}, QSize(2480, 3508), 300},
      {{"--page", "A5:landscape", "--dpi", "150"}, QSize(1240, 874), 150},
      {{"--page", "postcard"}, QSize(378, 559), 96},
      {{"--dpi", "192", "--size", "300x200"}, QSize(600, 400), 192},
  };
  for (const auto& c : cases) {
    const QString out = Path("map.png");
    ASSERT_EQ(Run(QStringList(c.Args) << in << out).Exit, 0) << c.Args.join(' ').toStdString();
    const QImage image(out);
    EXPECT_EQ(image.size(), c.Size) << c.Args.join(' ').toStdString();
    // The image stores whole dots per metre, so 96 dpi comes back as about 96.01; the tolerance
    // absorbs that rounding.
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, c.Dpi, 0.5) << c.Args.join(' ').toStdString();
  }
}

// Drawn again at the larger scale: the road twice as wide in pixels and its
// edges as sharp as at 96 dpi (no enlarged picture's blur).
TEST_F(RenderTool, ALargerResolutionDrawsTheMapAgainAtThatScale) {
  const QString in = Write("map.json", kSmallMap);
  ASSERT_EQ(Run({"--size", "300x200", in, Path("one.png")}).Exit, 0);
  ASSERT_EQ(Run({"--size", "300x200", "--dpi", "192", in, Path("two.png")}).Exit, 0);
  const QImage one(Path("one.png")), two(Path("two.png"));
  ASSERT_EQ(two.size(), QSize(600, 400));
  // The road's casing across x = 120 (at 96 dpi) and x = 240 (at 192 dpi).
  auto blackRun = [](const QImage& image, int x, int from, int to) {
    int n = 0;
    for (int y = from; y < to; ++y)
      if (qGray(image.pixel(x, y)) < 64) ++n;
    return n;
  };
  // The second range is the first one doubled, so both cover the same stretch of the map around
  // the road's centre at y = 60. The casing has one black row on each side at 96 dpi, so 2 rows
  // are expected to become about 4.
  const int thin = blackRun(one, 120, 40, 80), thick = blackRun(two, 240, 80, 160);
  // Two empty counts would satisfy the comparison below, so the road has to be there first.
  EXPECT_GT(thin, 0);
  EXPECT_NEAR(thick, 2 * thin, 2);
  // Plain output keeps to the editor's colours: nothing but black, white and the map's own.
  EXPECT_EQ(Intermediate(two, QRect(200, 100, 200, 40)), 0);
}

TEST_F(RenderTool, BoldItalicAndUnderlineSurviveThePdf) {
  if (Tool("pdftoppm").isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const QString in = Write("styles.json", kStyledTexts);
  ASSERT_EQ(Run({"--size", "400x420", in, Path("styles.pdf")}).Exit, 0);
  ASSERT_EQ(Run({"--size", "400x420", in, Path("styles.png")}).Exit, 0);
  // At 96 dpi one pixel of the page is one pixel of the map, so the same rectangles fit both
  // images. With -singlefile the output is back.png, without a page number in its name.
  ASSERT_TRUE(RunTool(Tool("pdftoppm"), {"-r", "96", "-png", "-singlefile", Path("styles.pdf"), Path("back")}));
  const QImage back(Path("back.png")), screen(Path("styles.png"));
  ASSERT_EQ(back.size(), QSize(400, 420));
  // Each band starts 5 pixels above its text's anchor (20, 120, 220 and 320) and ends before the
  // next, so ink is counted for one style at a time.
  const QRect regular(0, 15, 400, 80), bold(0, 115, 400, 80), italic(0, 215, 400, 80), lined(0, 315, 400, 90);
  // Bold strokes are thicker: as much more ink as the screen shows, within a tenth.
  const double screenGain = double(Ink(screen, bold)) / Ink(screen, regular);
  const double pdfGain = double(Ink(back, bold)) / Ink(back, regular);
  // If bold were not drawn at all, both ratios would be near 1 and agree with each other, so the
  // screen's has to show a clear gain first.
  EXPECT_GT(screenGain, 1.3);
  // The tolerance is 15 percent of the screen's ratio: for 1.5 the PDF's may lie between 1.275 and
  // 1.725.
  EXPECT_NEAR(pdfGain, screenGain, 0.15 * screenGain);
  // Italic is slanted: its ink leans right, so its top rows start further right than its bottom rows.
  auto firstInk = [](const QImage& image, int y) {
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) return x;
    return -1;
  };
  int top = -1, bottom = -1;
  // Rows without ink give -1, so each loop moves inward until it meets the first row that has
  // some. If a band is empty, its value stays -1.
  for (int y = italic.top(); y <= italic.bottom() && top < 0; ++y) top = firstInk(back, y);
  for (int y = italic.bottom(); y >= italic.top() && bottom < 0; --y) bottom = firstInk(back, y);
  EXPECT_GT(top - bottom, 4);
  // Underline and strike-out add their lines.
  EXPECT_GT(Ink(back, lined), Ink(back, regular) + 4 * 4 * 30);
}

// Rivers are paths in vector output, all in one style: 400 short rivers
// make a file of their own size, not thousands of pixel pieces each.
TEST_F(RenderTool, RiversInAnSvgAreFewPathsInOneStyle) {
  QByteArray map = "{\"Symbols\":[],\"Texts\":[],\"Lines\":[";
  for (int i = 0; i < 400; ++i) {
    if (i) map += ',';
    // Lays the rivers out on a grid of 20 x 20, 40 pixels apart. River 45 is in column 5 and row
    // 2, so it runs from (220, 100) to (250, 120).
    const int x = 20 + (i % 20) * 40, y = 20 + (i / 20) * 40;
    map += QStringLiteral("{\"LineType\":\"川\",\"LineWidth\":10,\"Points\":[{\"X\":%1,\"Y\":%2},{\"X\":%3,\"Y\":%4}]}")
               .arg(x)
               .arg(y)
               .arg(x + 30)
               .arg(y + 20)
               .toUtf8();
  }
  map += "]}";
  const QString in = Write("rivers.json", map);
  ASSERT_EQ(Run({in, Path("rivers.svg")}).Exit, 0);
  QFile f(Path("rivers.svg"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray svg = f.readAll();
  // A million bytes for 400 rivers leaves 2500 for each.
  EXPECT_LT(svg.size(), 1000000) << "a river is paths";
  EXPECT_LT(svg.count("<g "), 20) << "styles are not repeated per piece";
  EXPECT_EQ(svg.count("<rect"), 1) << "only the background";
  // Exactly three polylines for a river, so 1200 in all; a river cut into pieces would raise the
  // count.
  EXPECT_EQ(svg.count("<polyline"), 3 * 400);
}

TEST_F(RenderTool, SvgIsWellFormedWhateverTheFontsAndTitleAreCalled) {
  // The characters that XML reserves appear in the file's name, in the text and in the font names,
  // so each place where one of them reaches the SVG has to escape it.
  const QString in = Write("a&b<c>.json",
                           "{\"Lines\":[],\"Symbols\":[],\"Texts\":[{\"Text\":\"<&>\\\"'\",\"FontName\":\"Fonts & Co \\\"<x>\\\"\","
                           "\"Location\":{\"X\":20,\"Y\":20}},"
                           "{\"Text\":\"太字\",\"FontName\":\"Fonts & Co\",\"TextStyle\":1,"
                           "\"Location\":{\"X\":20,\"Y\":60}}]}");
  for (const QStringList& options : {QStringList{}, QStringList{"--page", "A5", "--fit"}}) {
    ASSERT_EQ(Run(QStringList(options) << in << Path("fonts.svg")).Exit, 0);
    QFile f(Path("fonts.svg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray svg = f.readAll();
    // The reader stops at the first error as well as at the end, so the loop finishes either way
    // and hasError() tells the two apart.
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << svg.constData();
    EXPECT_TRUE(svg.contains("font-family=\"Fonts &amp; Co")) << svg.constData();
    if (!options.isEmpty()) {
      // A5 is 148 x 210 mm; with a page chosen, the SVG states its size in millimetres.
      EXPECT_TRUE(svg.contains("<svg width=\"148mm\" height=\"210mm\"")) << svg.left(300).constData();
    }
  }
}

// A full disk while the PNG is written: the program's own message, no
// word from libpng.
TEST_F(RenderTool, APngWriteThatFailsSaysSoInTheProgramsOwnWords) {
  const QString in = Write("map.json", kSmallMap);
  // The limit of 4096 bytes is far less than the picture of about 1240 x 1754 pixels needs, so
  // writing fails after it has begun.
  const TRun r = Run({"--page", "A4", "--dpi", "150", "--fit", in, Path("big.png")}, 0, 4096);
  EXPECT_EQ(r.Exit, 2);
  const QStringList lines = Lines(r.Err);
  ASSERT_EQ(lines.size(), 1) << r.Err.constData();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("tovelka-render: cannot write "))) << r.Err.constData();
  EXPECT_FALSE(r.Err.contains("libpng")) << r.Err.constData();
  // There was no file before, so a partly written one must not remain under the output's name.
  EXPECT_FALSE(QFileInfo::exists(Path("big.png")));
}

// The renderer needs no display, whatever platform the environment names,
// and checks its options before Qt starts.
TEST_F(RenderTool, NoDisplayIsNeededWhateverThePlatformVariableSays) {
  const QString in = Write("map.json", kSmallMap);
  // Names a platform plugin that needs an X server, while the next lines take away the variables
  // that lead to a display. Run starts from FEnv, so this holds for the runs below and ends with
  // the test.
  FEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  FEnv.remove(QStringLiteral("DISPLAY"));
  FEnv.remove(QStringLiteral("WAYLAND_DISPLAY"));
  const TRun ok = Run({"--size", "100x80", in, Path("map.png")});
  EXPECT_EQ(ok.Exit, 0) << ok.Err.constData();
  EXPECT_EQ(QImage(Path("map.png")).size(), QSize(100, 80));
  const TRun wrong = Run({"--frobnicate", in, Path("map.png")});
  EXPECT_EQ(wrong.Exit, 2);
  // Compared with the very start of standard error: no message from Qt about the platform may come
  // before it.
  EXPECT_TRUE(wrong.Err.startsWith("tovelka-render: unknown option --frobnicate")) << wrong.Err.constData();
  const TRun paper = Run({"--fit", in, Path("map.png")});
  EXPECT_EQ(paper.Exit, 2);
  EXPECT_TRUE(paper.Err.startsWith("tovelka-render: --fit and --margin need --page")) << paper.Err.constData();
  // An unknown paper, a resolution of zero, one that is not a number, and a negative margin. The
  // margin comes with --page, so it is the value that is refused and not the missing paper.
  for (const QStringList& bad : {QStringList{"--page", "A3"}, QStringList{"--dpi", "0"},
                                 QStringList{"--dpi", "x"}, QStringList{"--page", "A4", "--margin", "-1"}})
    EXPECT_EQ(Run(QStringList(bad) << in << Path("map.png")).Exit, 2) << bad.join(' ').toStdString();
}
