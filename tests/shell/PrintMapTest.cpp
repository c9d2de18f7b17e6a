// The print command with a stand-in helper that records what it was given.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include <unistd.h>

#include "MainFormAccess.h"
#include "MapFormAccess.h"
#include "TestUtil.h"
#include "ScriptedDialogs.h"
#include "platform/AppPaths.h"
#include "shell/PrintJob.h"

namespace {
// Runs the print command, and the print job behind it, against a shell script standing in for the
// helper, then checks the error boxes, the job's result and what is left on disk. The fixture
// gives each test its own program folder, which holds the script and its records, and its own
// temporary folder through TMPDIR, so leftovers can be listed exactly. Tests using Print() go from
// the scripted dialog to the message box. Those using Job() and RunPrintJob fix the clock, so they
// can occupy a temporary name before the job gets to it.
const QString kSendPhase = QStringLiteral("印刷エラー（プリンターへの画像送信）\r\n");
const QString kImagePhase = QStringLiteral("印刷エラー（印刷画像の作成）\r\n");

// An unreadable file gives a marker instead of an empty text, so a record that was never written
// cannot pass for an empty one.
QString ReadText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
  return QString::fromUtf8(f.readAll());
}

// The file is flushed and closed when f goes out of scope, so a script is complete by the time it
// is run. ASSERT_TRUE returns from this function alone; the calling test goes on after a failed
// open.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

class PrintMapTest : public ::testing::Test {
 protected:
  QTemporaryDir FExeDir;
  QTemporaryDir FTempDir;
  QByteArray FOldTmp;
  TScriptedDialogs FDialogs;
  // Holds a pointer to FDialogs, so it must be declared after it: members are destroyed in reverse
  // order.
  TScopedDialogs FScoped{&FDialogs};
  std::unique_ptr<TFormMain> FMain;

  void SetUp() override {
    ResetDrawingSettings();
    FOldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(FTempDir.path()));
    // Guards the leftover checks: if the redirection had no effect, TempEntries would look into an
    // unused folder and find it empty whatever the job did.
    ASSERT_EQ(QDir::tempPath(), QDir(FTempDir.path()).canonicalPath());
    AppPaths::SetExeDirOverride(FExeDir.path());
    FMain = std::make_unique<TFormMain>();
    FMain->StartClick();
    FMain->MapForm()->resize(120, 80);
    FDialogs.Printers = {QStringLiteral("PDF"), QStringLiteral("Office Printer 2F")};
  }

  // The window goes first, and its pending events are handled, while the program folder and TMPDIR
  // still point at the test's folders.
  void TearDown() override {
    FMain.reset();
    ProcessEvents();
    AppPaths::SetExeDirOverride(QString());
    // A null array means the variable was not set; an empty one means it was set to nothing. Each
    // state is put back as it was.
    if (FOldTmp.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", FOldTmp);
  }

  QString ExePath(const QString& name) const { return QDir(FExeDir.path()).filePath(name); }
  // Error texts quote the path with native separators, so the expected path is built the same way.
  QString HelperPath() const {
    return QDir::toNativeSeparators(ExePath(QStringLiteral("BrevadiPrintHelper")));
  }

  // A stand-in helper: records its argument count, arguments, working folder,
  // whether the image and the error file existed at its start and a copy of
  // the image, then runs tail (shell text) and exits with exitCode.
  void WriteHelper(int exitCode, const QString& tail = QString()) {
    const QString d = FExeDir.path();
    // The image is copied because the job deletes it after the run. The quoted "$@" keeps an
    // argument with blanks on one line of args.txt. The tail is joined after arg(d) has run, so
    // percent signs in it stay untouched.
    const QString script =
        QStringLiteral(
            "#!/bin/sh\n"
            "echo \"$#\" > '%1/argc.txt'\n"
            ": > '%1/args.txt'\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1/args.txt'; done\n"
            "pwd > '%1/cwd.txt'\n"
            "[ -f \"$1\" ] && cp \"$1\" '%1/image.bmp'\n"
            "if [ -e \"$3\" ]; then echo yes; else echo no; fi > '%1/errfile-at-start.txt'\n")
            .arg(d) +
        tail + QStringLiteral("\nexit %1\n").arg(exitCode);
    const QString path = ExePath(QStringLiteral("BrevadiPrintHelper"));
    WriteFile(path, script.toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // The script creates args.txt even when it gets no arguments. Nothing deletes it between prints,
  // so within a test this tells whether any print so far started the helper.
  bool HelperRan() const { return QFile::exists(ExePath(QStringLiteral("args.txt"))); }
  // Skipping empty parts drops the piece after the last newline, but would also hide an empty
  // argument; argc.txt holds the true count.
  QStringList HelperArgs() const {
    return ReadText(ExePath(QStringLiteral("args.txt"))).split('\n', Qt::SkipEmptyParts);
  }
  // The System flag adds pipes and broken links, and Hidden adds dot files; without them such
  // leftovers would go unnoticed.
  QStringList TempEntries() const {
    return QDir(FTempDir.path())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
  }

  // The answer is queued first because the dialog is asked for inside PrintMapClick; with an empty
  // queue it counts as cancelled.
  void Print(int printerIndex = 1) {
    FDialogs.Prints.push_back(printerIndex);
    FMain->PrintMapClick();
  }

  // The print job as the command makes it, at a fixed time, so that the
  // temporary files' names are known beforehand.
  TPrintJob Job() {
    TPrintJob job;
    // Gives back the picture and, through failure, the text MapImageFailure has for it, so the job
    // can refuse an image before sending it.
    job.Render = [this](QString& failure) {
      TBitmap image = FMain->RenderMapBitmap();
      failure = FMain->MapImageFailure(image);
      return image;
    };
    job.Printers = FDialogs.Printers;
    job.PrinterIndex = 1;
    job.HelperPath = HelperPath();
    // The folder, time and process id must match what KnownPath passes to PrintFileBase; otherwise
    // a test would prepare a name the job never uses.
    job.TempDir = QDir::tempPath();
    job.Now = [] { return kNow; };
    job.ProcessId = QCoreApplication::applicationPid();
    return job;
  }
  static inline const QDateTime kNow{QDate(2024, 1, 31), QTime(14, 25, 1, 7)};
  // The job's temporary file with this extension.
  QString KnownPath(const QString& extension) const {
    return PrintFileBase(QDir::tempPath(), kNow, QCoreApplication::applicationPid()) + extension;
  }
};

TEST_F(PrintMapTest, SuccessfulRunPassesThreeArgumentsAndLeavesNoFiles) {
  WriteHelper(0);
  Print(1);
  EXPECT_TRUE(FDialogs.Shown.isEmpty());
  ASSERT_TRUE(HelperRan());
  EXPECT_EQ(ReadText(ExePath(QStringLiteral("argc.txt"))).trimmed(), QStringLiteral("3"));
  const QStringList args = HelperArgs();
  ASSERT_EQ(args.size(), 3);
  // The printer name with blanks arrives as one argument.
  EXPECT_EQ(args[1], QStringLiteral("Office Printer 2F"));
  const QString pid = QString::number(QCoreApplication::applicationPid());
  // Date, time, milliseconds and process id make up the name. Both extensions are allowed here;
  // the checks below tie the two files together.
  const QRegularExpression name(
      QStringLiteral("^BrevadiPrint_\\d{8}_\\d{6}_\\d{3}_%1\\.(bmp|err)$").arg(pid));
  EXPECT_TRUE(name.match(QFileInfo(args[0]).fileName()).hasMatch()) << args[0].toStdString();
  EXPECT_EQ(QFileInfo(args[0]).absolutePath(), QDir::tempPath());
  // Cutting four characters removes ".bmp" and ".err", so this compares the shared base name.
  EXPECT_EQ(args[2].chopped(4), args[0].chopped(4));
  EXPECT_TRUE(args[2].endsWith(QStringLiteral(".err")));
  EXPECT_EQ(ReadText(ExePath(QStringLiteral("errfile-at-start.txt"))).trimmed(), QStringLiteral("no"));
  // Both sides are resolved, since pwd may spell a folder reached through a link differently.
  EXPECT_EQ(QDir(ReadText(ExePath(QStringLiteral("cwd.txt"))).trimmed()).canonicalPath(),
            QDir(FExeDir.path()).canonicalPath());
  // The image the helper got: the map window's client size, 24-bit, white.
  const QImage sent(ExePath(QStringLiteral("image.bmp")), "BMP");
  ASSERT_FALSE(sent.isNull());
  EXPECT_EQ(sent.size(), QSize(120, 80));
  // The depth is read from the raw bytes because a loaded QImage has its own pixel format. In a
  // BMP the 14-byte file header is followed by the info header, whose depth field starts at offset
  // 14, hence byte 28.
  QFile bmpFile(ExePath(QStringLiteral("image.bmp")));
  ASSERT_TRUE(bmpFile.open(QIODevice::ReadOnly));
  const QByteArray header = bmpFile.read(30);
  ASSERT_EQ(header.size(), 30);
  EXPECT_EQ(header.left(2), QByteArray("BM"));
  EXPECT_EQ(int(header[28]), 24);  // bits per pixel
  EXPECT_EQ(PixelAt(sent, 0, 0), clWhite);
  // The last pixel of a 120 x 80 image; with the first one it shows that the white area reaches
  // both opposite corners.
  EXPECT_EQ(PixelAt(sent, 119, 79), clWhite);
  EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(' ').toStdString();
}

// Expected has three cases: nullptr for no box, an empty string for a box with the phase line
// alone, and a text for that line followed by the text.
struct THelperOutcome {
  const char* Name;
  int ExitCode;
  const char* Tail;      // shell text run by the stand-in before it exits
  const char* Expected;  // second line of the error box; nullptr: no box
};

// Joins the fixture with a table row, so each row runs with fresh folders and a fresh window.
class PrintHelperOutcomeTest : public PrintMapTest, public ::testing::WithParamInterface<THelperOutcome> {};

TEST_P(PrintHelperOutcomeTest, ReportsAndCleansUp) {
  const THelperOutcome& c = GetParam();
  WriteHelper(c.ExitCode, QString::fromUtf8(c.Tail));
  Print();
  ASSERT_TRUE(HelperRan());
  if (c.Expected) {
    ASSERT_EQ(FDialogs.Shown.size(), 1);
    EXPECT_EQ(FDialogs.Shown[0].Type, TScriptedDialogs::TShown::Error);
    EXPECT_EQ(FDialogs.Shown[0].Text, kSendPhase + QString::fromUtf8(c.Expected));
  } else {
    EXPECT_TRUE(FDialogs.Shown.isEmpty());
  }
  EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(' ').toStdString();
}

// An error file that exists but is empty still replaces the exit code message. The three octal
// bytes are the UTF-8 byte order mark, which must not reach the box. With exit code 0 the error
// file is ignored. Signal 9 is reported as 128 + 9 = 137, although the script's own exit line says
// 0.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PrintHelperOutcomeTest,
    ::testing::Values(
        THelperOutcome{"ExitCodeWithoutErrorFile", 3, "", "印刷補助プログラムが終了コード3で失敗しました。"},
        THelperOutcome{"ErrorTextWithBom", 3, "printf '\\357\\273\\277用紙がありません。' > \"$3\"",
                       "用紙がありません。"},
        THelperOutcome{"ErrorTextWithoutBom", 3, "printf 'プリンターが\\n応答しません。' > \"$3\"",
                       "プリンターが\n応答しません。"},
        THelperOutcome{"EmptyErrorFile", 3, ": > \"$3\"", ""},
        THelperOutcome{"ExitZeroWithErrorFile", 0, "printf 'ignored' > \"$3\"", nullptr},
        THelperOutcome{"HelperKilledBySignal", 0, "kill -9 $$",
                       "印刷補助プログラムが終了コード137で失敗しました。"}),
    [](const ::testing::TestParamInfo<THelperOutcome>& info) { return std::string(info.param.Name); });

// No helper is written here, so the program folder starts empty. The failure belongs to the
// sending phase, unlike a bad printer index, which is caught while the image is made.
TEST_F(PrintMapTest, MissingHelperNamesTheExpectedPath) {
  Print();
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_EQ(FDialogs.Shown[0].Text,
            kSendPhase + QStringLiteral("印刷補助プログラムが見つかりません: ") + HelperPath());
  // A folder of that name is no helper either.
  FDialogs.Shown.clear();
  ASSERT_TRUE(QDir(FExeDir.path()).mkdir(QStringLiteral("BrevadiPrintHelper")));
  Print();
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_EQ(FDialogs.Shown[0].Text,
            kSendPhase + QStringLiteral("印刷補助プログラムが見つかりません: ") + HelperPath());
  EXPECT_TRUE(TempEntries().isEmpty());
}

TEST_F(PrintMapTest, UnusablePrinterIndexFailsBeforeAnyFile) {
  WriteHelper(0);
  // With two printers, 0 and 1 are valid; -1 and 2 are the nearest values outside the range.
  for (int index : {-1, 2, 99}) {
    FDialogs.Shown.clear();
    Print(index);
    ASSERT_EQ(FDialogs.Shown.size(), 1) << index;
    EXPECT_EQ(FDialogs.Shown[0].Text, kImagePhase + QStringLiteral("印刷先プリンターを取得できません。"));
  }
  // With no printers even index 0 is out of range.
  FDialogs.Printers.clear();
  FDialogs.Shown.clear();
  Print(0);
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_EQ(FDialogs.Shown[0].Text, kImagePhase + QStringLiteral("印刷先プリンターを取得できません。"));
  // A working helper was in place throughout, so its missing record shows that the command stopped
  // before starting it.
  EXPECT_FALSE(HelperRan());
  EXPECT_TRUE(TempEntries().isEmpty());
}

TEST_F(PrintMapTest, ImageWithoutPixelsIsRefused) {
  WriteHelper(0);
  // The window's client area can be emptied: hide its size to zero height.
  FMain->MapForm()->setMinimumSize(0, 0);
  // Qt keeps a resize within the minimum size, which is why that was set to zero first.
  FMain->MapForm()->resize(120, 0);
  if (FMain->MapForm()->height() != 0) GTEST_SKIP() << "the platform keeps windows at least 1 pixel high";
  Print();
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_EQ(FDialogs.Shown[0].Text, kImagePhase + QStringLiteral("印刷画像のサイズが無効です。"));
  EXPECT_FALSE(HelperRan());
}

TEST_F(PrintMapTest, CancelOrNoMapWindowDoesNothing) {
  WriteHelper(0);
  FMain->PrintMapClick();  // no answer queued: the dialog is cancelled
  EXPECT_EQ(FDialogs.Asked, QList<TScriptedDialogs::TAsked>{TScriptedDialogs::TAsked::Print});
  EXPECT_TRUE(FDialogs.Shown.isEmpty());
  EXPECT_FALSE(HelperRan());
  EXPECT_TRUE(TempEntries().isEmpty());

  FMain->MapForm()->close();
  ProcessEvents();
  // Events have to be processed before this: the main form has let go of the closed window only
  // afterwards.
  ASSERT_EQ(FMain->MapForm(), nullptr);
  FDialogs.Asked.clear();
  // This queues a valid answer, so a dialog shown by mistake would lead to a real print; the empty
  // Asked list shows that the command returns before asking.
  Print();
  EXPECT_TRUE(FDialogs.Asked.isEmpty());
  EXPECT_TRUE(FDialogs.Shown.isEmpty());
  EXPECT_FALSE(HelperRan());
}

// Fixes the format the tests with prepared names depend on: the 7 milliseconds of kNow are padded
// to 007.
TEST_F(PrintMapTest, KnownTimeGivesTheDocumentedNames) {
  EXPECT_EQ(
      QFileInfo(KnownPath(QStringLiteral(".bmp"))).fileName(),
      QStringLiteral("BrevadiPrint_20240131_142501_007_%1.bmp").arg(QCoreApplication::applicationPid()));
}

TEST_F(PrintMapTest, StaleErrorFileIsDeletedBeforeTheHelperStarts) {
  WriteHelper(3);
  WriteFile(KnownPath(QStringLiteral(".err")), "old text");
  // The helper writes no error file of its own, so "old text" would turn up as the message if the
  // stale file survived. The result holds the bare phase name, without the heading and brackets
  // seen in the box.
  const TPrintResult r = RunPrintJob(Job());
  ASSERT_TRUE(HelperRan());
  EXPECT_EQ(HelperArgs().value(2), KnownPath(QStringLiteral(".err")));
  EXPECT_EQ(ReadText(ExePath(QStringLiteral("errfile-at-start.txt"))).trimmed(), QStringLiteral("no"));
  EXPECT_TRUE(r.Failed);
  EXPECT_EQ(r.Phase, QStringLiteral("プリンターへの画像送信"));
  EXPECT_EQ(r.Message, QStringLiteral("印刷補助プログラムが終了コード3で失敗しました。"));
  EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(' ').toStdString();
}

TEST_F(PrintMapTest, UndeletableStaleErrorFileStopsTheCommand) {
  // Its text would otherwise be shown as the helper's.
  WriteHelper(3);
  // A folder cannot be removed as a file, even by root, whom permission bits would not stop.
  ASSERT_TRUE(QDir().mkdir(KnownPath(QStringLiteral(".err"))));
  const TPrintResult r = RunPrintJob(Job());
  EXPECT_FALSE(HelperRan());
  EXPECT_TRUE(r.Failed);
  EXPECT_EQ(r.Phase, QStringLiteral("プリンターへの画像送信"));
  // The wording comes from outside the test's control, so it is enough that there is some.
  EXPECT_FALSE(r.Message.isEmpty());
}

// The image file must be newly created. Opening an existing name would overwrite someone's file
// or, through a link, the file it points to.
TEST_F(PrintMapTest, ExistingFileOrLinkAtTheImageNameIsNeverWritten) {
  WriteHelper(0);
  const QString victim = QDir(FExeDir.path()).filePath(QStringLiteral("victim.txt"));
  WriteFile(victim, "keep");
  for (bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "file");
    const QString image = KnownPath(QStringLiteral(".bmp"));
    // Clears the file left by the first round; for a link this would remove the link and not its
    // target.
    QFile::remove(image);
    if (link)
      ASSERT_TRUE(QFile::link(victim, image));
    else
      WriteFile(image, "keep");
    const TPrintResult r = RunPrintJob(Job());
    EXPECT_FALSE(HelperRan());
    EXPECT_TRUE(r.Failed);
    EXPECT_EQ(r.Phase, QStringLiteral("プリンターへの画像送信"));
    EXPECT_FALSE(r.Message.isEmpty());
    EXPECT_EQ(ReadText(victim), QStringLiteral("keep"));
    // Cleaning up after the failure must also leave the entry alone, since the job did not create
    // it.
    EXPECT_EQ(QFileInfo(image).isSymLink(), link);
    if (!link) {
      EXPECT_EQ(ReadText(image), QStringLiteral("keep"));
    }
  }
}

// What the helper leaves at the error file's name when it fails with code 3:
// only a regular file of the user's is read; anything else counts as no
// error file, is never followed or waited on, and is removed.
struct TErrorFileCase {
  const char* Name;
  // May contain %1, which the test replaces with the path of a file that must be neither shown nor
  // deleted.
  const char* Tail;
};

class PrintErrorFileTest : public PrintMapTest, public ::testing::WithParamInterface<TErrorFileCase> {};

TEST_P(PrintErrorFileTest, IsIgnoredAndRemoved) {
  // Lies in the program folder, outside the temporary one, so it can be reached only by following
  // the link.
  const QString secret = ExePath(QStringLiteral("secret.txt"));
  WriteFile(secret, "private text");
  WriteHelper(3, QString::fromUtf8(GetParam().Tail).arg(secret));
  const TPrintResult r = RunPrintJob(Job());
  ASSERT_TRUE(HelperRan());
  EXPECT_EQ(r.Message, QStringLiteral("印刷補助プログラムが終了コード3で失敗しました。"));
  EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(' ').toStdString();
  // Removing the link must not remove or change its target.
  EXPECT_EQ(ReadText(secret), QStringLiteral("private text"));
}

// Opening a pipe for reading waits for a writer, so a plain read would hang here. A dangling link
// looks absent to a check that follows links, yet has to be removed. A folder needs a different
// removal call from a file.
INSTANTIATE_TEST_SUITE_P(NoFile, PrintErrorFileTest,
                         ::testing::Values(TErrorFileCase{"NamedPipe", "mkfifo \"$3\""},
                                           TErrorFileCase{"LinkToAnotherFile", "ln -s '%1' \"$3\""},
                                           TErrorFileCase{"DanglingLink", "ln -s /nonexistent/x \"$3\""},
                                           TErrorFileCase{"Folder", "mkdir \"$3\""}),
                         [](const ::testing::TestParamInfo<TErrorFileCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST_F(PrintMapTest, ErrorFileOfAnotherUserIsNotRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  // Root could read the file whoever owns it, so the owner check alone keeps its text out of the
  // message.
  WriteHelper(3, QStringLiteral("printf 'not mine' > \"$3\"; chown 65534 \"$3\""));
  const TPrintResult r = RunPrintJob(Job());
  EXPECT_EQ(r.Message, QStringLiteral("印刷補助プログラムが終了コード3で失敗しました。"));
  EXPECT_TRUE(TempEntries().isEmpty());
}

TEST_F(PrintMapTest, LongErrorTextIsShownWholeUpToOneMebibyte) {
  // 200 KiB arrive whole; a runaway text is cut at 1 MiB.
  for (const int kib : {200, 1536}) {
    SCOPED_TRACE(kib);
    // One byte becomes one character, so sizes compare directly: 200 KiB gives 204800 characters,
    // while 1536 KiB is cut from 1572864 to 1048576.
    WriteHelper(3, QStringLiteral("head -c %1 /dev/zero | tr '\\0' 'a' > \"$3\"").arg(kib * 1024));
    // Both rounds use the same fixed names, so the second works only because the first removed its
    // files.
    const TPrintResult r = RunPrintJob(Job());
    EXPECT_EQ(r.Message.size(), std::min<qint64>(qint64(kib) * 1024, MaxHelperErrorBytes));
    EXPECT_TRUE(r.Message.startsWith(QStringLiteral("aaa")));
  }
}

TEST_F(PrintMapTest, HelperGivenUpOnIsEndedWithItsChildrenAndTheFilesGo) {
  // The helper starts a child that would outlive it and hangs; the job gives
  // up once the child's id is written down.
  WriteHelper(0, QStringLiteral("sleep 600 &\necho $! > '%1'\nexec sleep 600")
                     .arg(ExePath(QStringLiteral("child.pid"))));
  TPrintJob job = Job();
  // The size is tested, not mere existence, because the shell creates the file before echo writes
  // the id into it.
  job.GiveUp = [this] { return QFileInfo(ExePath(QStringLiteral("child.pid"))).size() > 0; };
  const TPrintResult r = RunPrintJob(job);
  EXPECT_EQ(r.Phase, QStringLiteral("プリンターへの画像送信"));
  // Giving up early is reported like the time limit, so the text names 300 seconds though the test
  // waits far less.
  EXPECT_EQ(r.Message, QStringLiteral("印刷補助プログラムが300秒以内に終了しませんでした。"));
  EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(' ').toStdString();
  const qint64 child = ReadText(ExePath(QStringLiteral("child.pid"))).trimmed().toLongLong();
  // A missing or unreadable id converts to 0; this stops the test before it looks up the wrong
  // process.
  ASSERT_GT(child, 1);
  // The signal is on its way: allow for its delivery (the bound only keeps a
  // failure from hanging the test). A zombie not yet reaped has ended.
  auto ended = [child] {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    // The state letter follows the program name in brackets, which may itself contain a bracket,
    // hence the search from the end. In "123 (sleep) Z" the bracket is at 10 and the state at 12.
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
  };
  const QDeadlineTimer patience(60000);
  while (!ended() && !patience.hasExpired()) QThread::msleep(10);
  EXPECT_TRUE(ended());
}

// The helper fails in the first print, so the path through the error box must leave the map, its
// undo count and the minimized state alone too.
TEST_F(PrintMapTest, MapWindowIsUnchangedAndNotRestored) {
  WriteHelper(3);
  TFormMapTest::Data(*FMain->MapForm()).Lines.Add(MakeLine(QStringLiteral("道路"), {{10, 40}, {110, 40}}));
  FMain->MapForm()->showMinimized();
  const int undo = FMain->MapForm()->UndoCount();
  Print();
  EXPECT_TRUE(FMain->MapForm()->windowState() & Qt::WindowMinimized);
  EXPECT_EQ(FMain->MapForm()->Data().Lines.Count(), 1);
  EXPECT_EQ(FMain->MapForm()->UndoCount(), undo);
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  // Ready for the next command.
  WriteHelper(0);
  FDialogs.Shown.clear();
  Print();
  EXPECT_TRUE(FDialogs.Shown.isEmpty());
}
}  // namespace
