// Start-up: the command line (through the start function on real windows and
// through the built program), the user's language and Qt's own translations.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <memory>

#include "TestUtil.h"
#include "editor/MapForm.h"
#include "model/MapFileIO.h"
#include "ScriptedDialogs.h"
#include "platform/Dialogs.h"
#include "platform/QtSetup.h"
#include "shell/CommandLine.h"
#include "shell/MainForm.h"

namespace {

// Checks start-up at two levels: StartEditor called inside the test process with scripted dialogs
// in place of real ones, and the built program run as a child process whose exit status and output
// are compared. The command-line tests go from parsing alone, through the windows StartEditor
// creates, to what the program prints. The map-opening test first records what the open button
// does with a file and then expects the same from the command line. The language and runtime
// folder tests change state of the whole process, an installed translator and an environment
// variable, and put it back before they end.
const QString kEditor = QStringLiteral(TOVELKA_BIN_DIR "/tovelka");

class Startup : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test writes into a folder that
  // could not be made.
  void SetUp() override {
    ResetDrawingSettings();
    ASSERT_TRUE(FDir.isValid());
  }
  // Events still queued by a test's windows are delivered here, before the fixture and its folder
  // are destroyed and the next test starts.
  void TearDown() override { ProcessEvents(); }

  // The file is closed when f goes out of scope on return, so the bytes are on disk before the
  // caller uses the path. The check is EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  QString Write(const QString& name, const QByteArray& bytes) {
    QFile f(FDir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }

  // The map file of a road and a text.
  QString GoodMap() {
    TMapData d;
    // One line object only: the road. The command-line test counts on this when it expects
    // Lines.Count() to be 1.
    d.Lines.Add(MakeLine(QStringLiteral("道路"), {{40, 60}, {200, 60}}));
    AddText(d, {130, 150}, QStringLiteral("駅前"));
    WriteMapFile(FDir.filePath(QStringLiteral("good.json")), d);
    return FDir.filePath(QStringLiteral("good.json"));
  }

  // What 開く shows and loads for fileName, on a tool window of its own.
  void OpenThroughTheButton(const QString& fileName, QList<TScriptedDialogs::TShown>& shown,
                            std::unique_ptr<TMapData>& loaded) {
    TScriptedDialogs dialogs;
    // Declared after dialogs and before form, so form is destroyed while the scripted dialogs are
    // still in place.
    TScopedDialogs scope(&dialogs);
    dialogs.OpenFiles.push_back(fileName);
    TFormMain form;
    form.show();
    QTest::mouseClick(form.FindButton(QStringLiteral("開く")), Qt::LeftButton);
    shown = dialogs.Shown;
    // Without a map window loaded stays as it was, null for the caller here, and that null is how
    // a failed load is told from a good one. Otherwise loaded owns the data, which outlives form.
    if (form.MapForm()) loaded.reset(form.MapForm()->GetMapData());
  }

  QTemporaryDir FDir;
};

// Exit stays -1 when the program did not start, did not finish in time or crashed. No test expects
// -1, so such a run cannot pass for an answer of 0 or 2.
struct TRun {
  int Exit = -1;
  QByteArray Out;
  QByteArray Err;
};

// The built editor, headless, with XDG_RUNTIME_DIR unset as in containers.
// platform: the Qt platform the program is given (offscreen unless said).
TRun RunEditor(const QStringList& args, const QString& platform = QStringLiteral("offscreen")) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  // With a real platform plugin the display variables must go too. On a desktop they would be
  // inherited, the plugin would find a screen, and the case without a display would not be tested.
  if (platform != QStringLiteral("offscreen")) {
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  }
  p.setProcessEnvironment(env);
  p.start(kEditor, args);
  // False after a minute without an end, and also when the program could not be started. The
  // second wait lets the killed process finish before p is destroyed.
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  // The exit code means something only after a normal exit, so a crash is turned into -1.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}

bool IsJapanese(QChar c) {
  // The first range is hiragana and katakana, the second the common kanji. キ (U+30AD) counts,
  // Latin letters do not, and neither do full-width forms such as Ａ (U+FF21).
  return (c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
}

// Captions of the dialog's buttons that hold Japanese characters.
QStringList JapaneseButtons(QWidget* dialog) {
  QStringList found;
  // The search goes through all levels of children, so buttons inside a nested button box are
  // found too.
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
    const QString text = b->text();
    if (std::any_of(text.begin(), text.end(), IsJapanese)) found << text;
  }
  return found;
}

}  // namespace

TEST_F(Startup, AMapFileOnTheCommandLineOpensAsTheOpenButtonWouldOpenIt) {
  const QString good = GoodMap();
  const QString bad = Write(QStringLiteral("bad.json"), "not a map");
  // A good map, a file that is no map and a path where nothing exists. The last two take the
  // failure branch below.
  for (const QString& file : {good, bad, FDir.filePath(QStringLiteral("nowhere.json"))}) {
    QList<TScriptedDialogs::TShown> expectedShown;
    std::unique_ptr<TMapData> expectedDoc;
    // The button run comes first and its windows are gone before StartEditor is called, so the two
    // runs do not share a form or scripted dialogs.
    OpenThroughTheButton(file, expectedShown, expectedDoc);

    TScriptedDialogs dialogs;
    TScopedDialogs scope(&dialogs);
    std::unique_ptr<TFormMain> form;
    // Here -1 means that there is no exit status yet: a form was made and the event loop should
    // run. The mistake and version cases further down return 2 and 0 and leave form null.
    ASSERT_EQ(StartEditor({file}, form), -1);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->MapForm(), nullptr) << "the map opens once the event loop runs";
    ProcessEvents();

    EXPECT_TRUE(dialogs.Asked.isEmpty()) << "no file dialog";
    ASSERT_EQ(dialogs.Shown.size(), expectedShown.size()) << file.toStdString();
    for (int i = 0; i < dialogs.Shown.size(); ++i) {
      EXPECT_EQ(dialogs.Shown[i].Type, expectedShown[i].Type);
      EXPECT_EQ(dialogs.Shown[i].Text, expectedShown[i].Text);
    }
    // expectedDoc is null when the button opened no map, so the expected outcome comes from the
    // button's behaviour and not from the file's name.
    if (expectedDoc) {
      ASSERT_NE(form->MapForm(), nullptr);
      EXPECT_TRUE(form->MapForm()->isVisible());
      const std::unique_ptr<TMapData> doc(form->MapForm()->GetMapData());
      EXPECT_TRUE(doc->SameAs(*expectedDoc));
      EXPECT_EQ(doc->Lines.Count(), 1);
    } else {
      EXPECT_EQ(form->MapForm(), nullptr) << "a file that fails creates no map window";
      ASSERT_EQ(dialogs.Shown.size(), 1);
      EXPECT_TRUE(
          dialogs.Shown[0].Text.startsWith(QStringLiteral("地図の読み込み中にエラーが発生しました。\r\n")));
    }
    // The form goes, and the events this leaves behind are handled, while this round's scripted
    // dialogs are still installed. Left to the end of the scope, those events would be handled in
    // the next round.
    form.reset();
    ProcessEvents();
  }
}

TEST_F(Startup, WithoutArgumentsTheToolWindowStartsAlone) {
  TScriptedDialogs dialogs;
  TScopedDialogs scope(&dialogs);
  std::unique_ptr<TFormMain> form;
  ASSERT_EQ(StartEditor({}, form), -1);
  // Opening a map is put off until the event loop runs, so the check for no map window means
  // something only after this.
  ProcessEvents();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->MapForm(), nullptr);
  EXPECT_TRUE(dialogs.Asked.isEmpty());
  EXPECT_TRUE(dialogs.Shown.isEmpty());
}

TEST_F(Startup, CommandLineCases) {
  // The table fixes the precedence. Help wins over version and over an unknown option, wherever it
  // stands: --version --help gives Help, and --frob -h does too. An unknown option or a second
  // file gives Usage. After -- a word is a file name even if it looks like an option, so -- --help
  // starts with the file "--help", and a lone - is a file name as well.
  const struct {
    QStringList Args;
    TCommandLine::TAction Action;
    QString MapFile;
  } cases[] = {
      {{}, TCommandLine::Start, QString()},
      {{"map.json"}, TCommandLine::Start, "map.json"},
      {{"--", "-odd.json"}, TCommandLine::Start, "-odd.json"},
      {{"-"}, TCommandLine::Start, "-"},
      {{"--help"}, TCommandLine::Help, QString()},
      {{"--frob", "-h"}, TCommandLine::Help, QString()},
      {{"a.json", "--version"}, TCommandLine::Version, QString()},
      {{"--version", "--help"}, TCommandLine::Help, QString()},
      {{"--frob"}, TCommandLine::Usage, QString()},
      {{"-x", "map.json"}, TCommandLine::Usage, QString()},
      {{"a.json", "b.json"}, TCommandLine::Usage, QString()},
      {{"--", "--help"}, TCommandLine::Start, "--help"},
  };
  for (const auto& c : cases) {
    const TCommandLine r = ParseCommandLine(c.Args);
    EXPECT_EQ(r.Action, c.Action) << c.Args.join(' ').toStdString();
    EXPECT_EQ(r.MapFile, c.MapFile) << c.Args.join(' ').toStdString();
    // A usage mistake must come with a text that says what was wrong, since the program prints it
    // before the usage line.
    if (r.Action == TCommandLine::Usage) {
      EXPECT_FALSE(r.Problem.isEmpty());
    }
  }
}

TEST_F(Startup, MistakesOnTheCommandLineOpenNoWindow) {
  TScriptedDialogs dialogs;
  TScopedDialogs scope(&dialogs);
  std::unique_ptr<TFormMain> form;
  // The map file is a good one, so the unknown option alone must stop the start, and the file must
  // not be opened in spite of it.
  EXPECT_EQ(StartEditor({"--frob", GoodMap()}, form), 2);
  EXPECT_EQ(StartEditor({"--version"}, form), 0);
  // Gives an opening that was put off by mistake the chance to show itself before the checks.
  ProcessEvents();
  EXPECT_FALSE(form);
  EXPECT_TRUE(dialogs.Shown.isEmpty());
}

// The built program: help and version on standard output, a mistake as a
// usage line with status 2; no warning about the environment.
TEST_F(Startup, TheProgramAnswersHelpVersionAndMistakes) {
  const TRun help = RunEditor({"--help"});
  EXPECT_EQ(help.Exit, 0);
  EXPECT_TRUE(help.Out.startsWith("usage: tovelka ")) << help.Out.constData();
  EXPECT_TRUE(help.Err.isEmpty()) << help.Err.constData();

  const TRun version = RunEditor({"--version"});
  EXPECT_EQ(version.Exit, 0);
  EXPECT_EQ(version.Out, "tovelka " + QtSetup::Version().toUtf8() + "\n");

  const TRun wrong = RunEditor({"--frobnicate", GoodMap()});
  EXPECT_EQ(wrong.Exit, 2);
  EXPECT_TRUE(wrong.Out.isEmpty());
  EXPECT_EQ(wrong.Err,
            "tovelka: unknown option --frobnicate\nusage: tovelka [--help | --version] [MAPFILE]\n");

  // Without a display the same answer, not an abort.
  const TRun headless = RunEditor({"--frobnicate"}, QStringLiteral("xcb"));
  // A Qt application that finds no display for xcb aborts, which RunEditor would report as -1. A 2
  // shows that the arguments were answered before that point.
  EXPECT_EQ(headless.Exit, 2);
  EXPECT_EQ(headless.Err,
            "tovelka: unknown option --frobnicate\nusage: tovelka [--help | --version] [MAPFILE]\n");
}

TEST(Language, UnsetOnlyWhenNoVariableNamesOne) {
  // The values are passed in, so the environment of the test process plays no part. C and POSIX,
  // with or without an encoding, name no language. One variable that names a language is enough,
  // even behind a C in a stronger one: LC_ALL=C with LANG=en_GB.UTF-8 still counts as set.
  const struct {
    const char* LcAll;
    const char* LcMessages;
    const char* Lang;
    bool Unset;
  } cases[] = {
      {"", "", "", true},
      {"", "", "C", true},
      {"", "", "C.UTF-8", true},
      {"C", "POSIX", "C.utf8", true},
      {"", "", "ja_JP.UTF-8", false},
      {"", "", "en_US.UTF-8", false},
      {"", "de_DE.UTF-8", "C", false},
      {"fr_FR.UTF-8", "", "", false},
      {"C", "", "en_GB.UTF-8", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QtSetup::LanguageUnset(c.LcAll, c.LcMessages, c.Lang), c.Unset)
        << c.LcAll << "|" << c.LcMessages << "|" << c.Lang;
}

// The dialogs the program shows through its dialogs seam (colour, font, file,
// message boxes), opened without blocking: Japanese once Qt's catalogue is in.
TEST(Language, QtsOwnDialogsSpeakJapaneseWithTheTranslation) {
  // Builds a new set of dialogs on each call, so that those made after the translator is installed
  // take their captions from it.
  auto makeDialogs = [] {
    std::vector<std::unique_ptr<QWidget>> dialogs;
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Tovelka"), QStringLiteral("x"),
                                QMessageBox::Ok | QMessageBox::Cancel);
    dialogs.emplace_back(box);
    dialogs.emplace_back(new QColorDialog(Qt::red));
    auto* font = new QFontDialog;
    // A native dialog would have no Qt button widgets for JapaneseButtons to find. The file dialog
    // gets the same option for the same reason.
    font->setOption(QFontDialog::DontUseNativeDialog);
    dialogs.emplace_back(font);
    auto* file = new QFileDialog;
    file->setOption(QFileDialog::DontUseNativeDialog);
    dialogs.emplace_back(file);
    for (auto& d : dialogs) d->show();
    ProcessEvents();
    return dialogs;
  };

  // The control: without the catalogue no caption is Japanese, so Japanese found later must come
  // from the translator.
  for (auto& d : makeDialogs())
    EXPECT_TRUE(JapaneseButtons(d.get()).isEmpty()) << d->metaObject()->className();

  // The locale is given outright, so the result does not depend on the language of the machine.
  QTranslator* translator = QtSetup::LoadQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan));
  ASSERT_NE(translator, nullptr)
      << "qtbase_ja.qm not found: install qt6-translations-l10n (scripts/install-deps.sh)";
  for (auto& d : makeDialogs()) {
    const QStringList found = JapaneseButtons(d.get());
    EXPECT_FALSE(found.isEmpty()) << d->metaObject()->className();
    // Puts the captions found into the test report, filed under the dialog's class name.
    RecordProperty(d->metaObject()->className(), found.join(QStringLiteral(" / ")).toStdString());
  }
  // The translator works for the whole process. Left installed, it would change the captions in
  // tests that run later, among them the control above if the tests are repeated.
  QCoreApplication::removeTranslator(translator);
  delete translator;
}

// Helpers started by the editor inherit a private runtime folder instead of
// warning that there is none.
TEST(RuntimeDir, AnUnsetRuntimeFolderIsSharedWithHelpers) {
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  // qgetenv gives an empty value both for an unset variable and for one set to nothing, so whether
  // it was set is kept apart.
  const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
  qunsetenv("XDG_RUNTIME_DIR");
  QtSetup::ShareRuntimeDir();
  const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // Restored before the first ASSERT, which would leave the test at once and the changed variable
  // with it.
  if (wasSet)
    qputenv("XDG_RUNTIME_DIR", saved);
  else
    qunsetenv("XDG_RUNTIME_DIR");
  ASSERT_FALSE(dir.isEmpty());
  const QFileInfo info(dir);
  EXPECT_TRUE(info.isDir());
  EXPECT_EQ(info.ownerId(), uint(geteuid()));
  // Group and others may neither read nor write. Mode 0700 leaves nothing after the mask, while
  // 0750 would leave ReadGroup and fail.
  EXPECT_EQ(
      info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
      QFile::Permissions());
}
