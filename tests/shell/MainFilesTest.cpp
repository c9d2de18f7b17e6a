// The open and save commands on the real tool window, answered by scripted
// dialogs, with real files in a temporary folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "MainFormAccess.h"
#include "FileSizeLimit.h"
#include "MainWindowTest.h"
#include "MapFormAccess.h"
#include "ScriptedDialogs.h"
#include "TestUtil.h"
#include "editor/MapForm.h"
#include "platform/AppPaths.h"
#include "platform/Canvas.h"

namespace {

const QByteArray kBom("\xEF\xBB\xBF");
const QString kSaveError = QStringLiteral("地図の保存中にエラーが発生しました。");
const QString kOpenError = QStringLiteral("地図の読み込み中にエラーが発生しました。");

class MainFiles : public MainWindowTest {
 protected:
  // A map window holding a road, a symbol and a text.
  void OpenMapWindowWithDocument() {
    FForm->StartClick();
    ASSERT_NE(FForm->MapForm(), nullptr);
    TMapData d;
    d.Lines.Add(MakeLine(QStringLiteral("道路"), {{40, 60}, {200, 60}}));
    auto* s = AddEditable(d.Symbols, new TMapSymbol);
    s->SymbolNumber = 1;
    s->Location = {120, 80};
    auto* t = AddEditable(d.Texts, new TMapText);
    t->Text = QStringLiteral("駅\t前");
    t->Location = {130, 150};
    FForm->MapForm()->LoadMapData(d);
  }

  void ClickSave() { QTest::mouseClick(FForm->FindButton(QStringLiteral("保　存")), Qt::LeftButton); }
  void ClickOpen() { QTest::mouseClick(FForm->FindButton(QStringLiteral("開く")), Qt::LeftButton); }
};

}  // namespace

TEST_F(MainFiles, SaveWithoutMapWindowShowsInformationOnly) {
  ClickSave();
  EXPECT_TRUE(FDialogs.Asked.isEmpty());
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_EQ(FDialogs.Shown[0].Type, TScriptedDialogs::TShown::Information);
  EXPECT_EQ(FDialogs.Shown[0].Text, QStringLiteral("保存する地図が開いていません。"));
}

TEST_F(MainFiles, CancellingEitherDialogDoesNothing) {
  ClickOpen();  // the open queue is empty: cancel
  EXPECT_EQ(FForm->MapForm(), nullptr);
  OpenMapWindowWithDocument();
  const QByteArray before = MapText();
  ClickSave();
  ClickOpen();
  EXPECT_EQ(FDialogs.Asked, (QList<TScriptedDialogs::TAsked>{TScriptedDialogs::TAsked::OpenFile,
                                                             TScriptedDialogs::TAsked::SaveFile,
                                                             TScriptedDialogs::TAsked::OpenFile}));
  EXPECT_TRUE(FDialogs.Shown.isEmpty());
  EXPECT_EQ(MapText(), before);
  EXPECT_TRUE(QDir(FDir.path()).isEmpty());
}

TEST_F(MainFiles, SaveWritesBomAndTheDocumentUnderTheDefaultExtension) {
  OpenMapWindowWithDocument();
  FDialogs.SaveFiles.push_back(Path(QStringLiteral("新しい地図")));
  ClickSave();
  EXPECT_EQ(FDialogs.LastFilter, QStringLiteral("地図ファイル (*.json)|*.json"));
  EXPECT_EQ(FDialogs.LastSaveNameIn, QStringLiteral("地図.json"));
  EXPECT_TRUE(FDialogs.Shown.isEmpty());
  const QByteArray bytes = ReadFileBytes(Path(QStringLiteral("新しい地図.json")));
  EXPECT_TRUE(bytes.startsWith(kBom + "{\r\n"));
  EXPECT_EQ(bytes, kBom + MapText());
  // Nothing else was left in the folder.
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("新しい地図.json")});
}

TEST_F(MainFiles, SaveReplacesAnExistingFileCompletely) {
  OpenMapWindowWithDocument();
  const QString file = Path(QStringLiteral("地図.json"));
  WriteFileBytes(file, QByteArray(100000, 'x'));
  FDialogs.SaveFiles.push_back(file);
  ClickSave();
  EXPECT_TRUE(FDialogs.Shown.isEmpty());
  EXPECT_EQ(ReadFileBytes(file), kBom + MapText());
}

// The write runs out of room half way (as on a full disk): the old file must
// stay exactly as it was, the half-written one must not remain, and the user
// sees the error with the system's reason.
TEST_F(MainFiles, SaveThatFailsWhileWritingKeepsTheOldFile) {
  OpenMapWindowWithDocument();
  const QString file = Path(QStringLiteral("地図.json"));
  const QByteArray old = kBom + RoadFile();
  WriteFileBytes(file, old);
  FDialogs.SaveFiles.push_back(file);
  {
    TFileSizeLimit limit(64);
    ClickSave();
  }
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_EQ(FDialogs.Shown[0].Type, TScriptedDialogs::TShown::Error);
  const QStringList lines = FDialogs.Shown[0].Text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], kSaveError);
  EXPECT_FALSE(lines[1].isEmpty());
  EXPECT_EQ(ReadFileBytes(file), old);
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("地図.json")});
}

// Places that cannot be written at all: a missing folder, a "folder" that is
// a file, a name that is a folder.
TEST_F(MainFiles, SaveToAPlaceThatCannotBeWrittenShowsTheError) {
  OpenMapWindowWithDocument();
  WriteFileBytes(Path(QStringLiteral("plain")), "keep");
  ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("folder.json")));
  for (const QString& target :
       {Path(QStringLiteral("missing/地図.json")), Path(QStringLiteral("plain/地図.json")),
        Path(QStringLiteral("folder.json"))}) {
    SCOPED_TRACE(target.toStdString());
    FDialogs.Shown.clear();
    FDialogs.SaveFiles.push_back(target);
    ClickSave();
    ASSERT_EQ(FDialogs.Shown.size(), 1);
    EXPECT_EQ(FDialogs.Shown[0].Type, TScriptedDialogs::TShown::Error);
    EXPECT_TRUE(FDialogs.Shown[0].Text.startsWith(kSaveError + "\r\n"))
        << FDialogs.Shown[0].Text.toStdString();
    EXPECT_GT(FDialogs.Shown[0].Text.size(), kSaveError.size() + 2);
  }
  EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("plain"))), "keep");
  EXPECT_TRUE(QDir(Path(QStringLiteral("folder.json"))).isEmpty());
  EXPECT_FALSE(QDir(Path(QStringLiteral("missing"))).exists());
}

TEST_F(MainFiles, OpenWithOrWithoutBomCreatesTheMapWindow) {
  for (const QByteArray& prefix : {kBom, QByteArray()}) {
    SCOPED_TRACE(prefix.isEmpty() ? "no BOM" : "BOM");
    FForm = std::make_unique<TFormMain>();
    const QString file = Path(QStringLiteral("道路.json"));
    WriteFileBytes(file, prefix + RoadFile());
    FDialogs.OpenFiles.push_back(file);
    ClickOpen();
    EXPECT_EQ(FDialogs.LastFilter, QStringLiteral("地図ファイル (*.json)|*.json"));
    EXPECT_TRUE(FDialogs.Shown.isEmpty());
    ASSERT_NE(FForm->MapForm(), nullptr);
    EXPECT_TRUE(FForm->MapForm()->isVisible());
    EXPECT_EQ(MapText(), RoadFile());
  }
}

TEST_F(MainFiles, SavedFileOpensToAnEqualDocument) {
  OpenMapWindowWithDocument();
  const QByteArray saved = MapText();
  FDialogs.SaveFiles.push_back(Path(QStringLiteral("a.json")));
  ClickSave();
  // Change the document, then open the saved file over it.
  FForm->MapForm()->LoadMapData(TMapData());
  FDialogs.OpenFiles.push_back(Path(QStringLiteral("a.json")));
  ClickOpen();
  EXPECT_TRUE(FDialogs.Shown.isEmpty());
  EXPECT_EQ(MapText(), saved);
}

TEST_F(MainFiles, OpenRestoresAMinimisedMapWindowAndReplacesItsDocument) {
  OpenMapWindowWithDocument();
  TFormMap* window = FForm->MapForm();
  window->showMinimized();
  const QString file = Path(QStringLiteral("道路.json"));
  WriteFileBytes(file, RoadFile());
  FDialogs.OpenFiles.push_back(file);
  ClickOpen();
  EXPECT_EQ(FForm->MapForm(), window);
  EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
  EXPECT_EQ(MapText(), RoadFile());
}

struct TBadFile {
  const char* Name;
  QByteArray Bytes;  // empty: the file does not exist
  QString SecondLine;
};

class MainFilesBad : public MainFiles, public testing::WithParamInterface<TBadFile> {};

// A file that cannot be read or parsed shows the load error and leaves the
// map window as it was: none stays none, an open one keeps its document.
TEST_P(MainFilesBad, ShowsTheLoadErrorAndTouchesNoWindow) {
  const QString file = Path(QStringLiteral("bad.json"));
  if (!GetParam().Bytes.isEmpty()) WriteFileBytes(file, GetParam().Bytes);
  const QString expected =
      kOpenError + "\r\n" + QString(GetParam().SecondLine).replace("%1", QDir::toNativeSeparators(file));

  FDialogs.OpenFiles.push_back(file);
  ClickOpen();
  EXPECT_EQ(FForm->MapForm(), nullptr);
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_EQ(FDialogs.Shown[0].Type, TScriptedDialogs::TShown::Error);
  EXPECT_EQ(FDialogs.Shown[0].Text, expected);

  OpenMapWindowWithDocument();
  const QByteArray before = MapText();
  FDialogs.OpenFiles.push_back(file);
  ClickOpen();
  EXPECT_EQ(FDialogs.Shown.size(), 2);
  EXPECT_EQ(MapText(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainFilesBad,
    testing::Values(TBadFile{"Missing", QByteArray(), QStringLiteral("%1: ファイルが見つかりません。")},
                    TBadFile{"PlainText", "地図ではない", QStringLiteral("地図JSONが不正です。")},
                    TBadFile{"BomThenPlainText", "\xEF\xBB\xBFnot a map",
                             QStringLiteral("地図JSONが不正です。")},
                    TBadFile{"TwoBoms", "\xEF\xBB\xBF\xEF\xBB\xBF{}", QStringLiteral("地図JSONが不正です。")},
                    TBadFile{"NoLines", "{}", QStringLiteral("地図JSONに「Lines」がありません。")}),
    [](const testing::TestParamInfo<TBadFile>& i) { return std::string(i.param.Name); });

TEST_F(MainFiles, OpenRefusesAFileLargerThanAnyMapBeforeReadingIt) {
  const QString file = Path(QStringLiteral("huge.json"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(MaxMapJsonBytes + 4));  // sparse: takes no room
  }
  FDialogs.OpenFiles.push_back(file);
  ClickOpen();
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_EQ(FDialogs.Shown[0].Text, kOpenError + "\r\n" + MapJsonTooLargeMessage());
  EXPECT_EQ(FForm->MapForm(), nullptr);
}

TEST_F(MainFiles, OpenAFolderShowsTheLoadError) {
  ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("folder.json")));
  FDialogs.OpenFiles.push_back(Path(QStringLiteral("folder.json")));
  ClickOpen();
  ASSERT_EQ(FDialogs.Shown.size(), 1);
  EXPECT_TRUE(FDialogs.Shown[0].Text.startsWith(kOpenError + "\r\n"));
  EXPECT_EQ(FForm->MapForm(), nullptr);
}

namespace {
// The real open dialog, shown without blocking: the user types a name and
// presses Enter.
class TTypedOpenDialogs : public TScriptedDialogs {
 public:
  QString Folder;
  QString Typed;
  bool OpenFile(QWidget* owner, const QString& filter, QString& fileName) override {
    Asked << TAsked::OpenFile;
    const std::unique_ptr<QFileDialog> dialog(TQtDialogs::NewOpenDialog(owner, filter, fileName));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(Folder);
    dialog->show();
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit) return false;
    QTest::keyClicks(edit, Typed);
    QTest::keyClick(edit, Qt::Key_Return);
    if (dialog->result() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
    fileName = dialog->selectedFiles().first();
    return true;
  }
};
}  // namespace

// A name typed for a file that does not exist reaches the program, which
// shows its own error and leaves the map window as it was.
TEST_F(MainFiles, TypedNameOfAMissingFileEndsInTheProgramsOwnError) {
  TTypedOpenDialogs dialogs;
  TScopedDialogs scope(&dialogs);
  dialogs.Folder = FDir.path();
  dialogs.Typed = QStringLiteral("nosuch.json");
  ClickOpen();
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_EQ(dialogs.Shown[0].Type, TScriptedDialogs::TShown::Error);
  EXPECT_TRUE(dialogs.Shown[0].Text.startsWith(kOpenError + "\r\n")) << dialogs.Shown[0].Text.toStdString();
  EXPECT_GT(dialogs.Shown[0].Text.size(), kOpenError.size() + 2);
  EXPECT_EQ(FForm->MapForm(), nullptr);
}

// One picture per cell of the sheet and one masked picture per cell, shared
// by every symbol of that cell and by the undo snapshots: a map of 10,000
// transparent symbols holds 80 cells' pixels, not 10,000 copies.
TEST_F(MainFiles, SymbolsOfOneCellShareOnePictureAndOneMaskedPicture) {
  struct TExeDir {
    explicit TExeDir(const QString& d) { AppPaths::SetExeDirOverride(d); }
    ~TExeDir() { AppPaths::SetExeDirOverride(QString()); }
  } exeDir(FDir.path());
  QImage sheet(400, 600, QImage::Format_RGB32);  // 20 rows of 100 x 30 cells
  sheet.fill(Qt::white);
  for (int y = 0; y < 600; y += 3) sheet.setPixel((y * 7) % 400, y, qRgb(y % 256, 0, 0));
  ASSERT_TRUE(sheet.save(Path(QStringLiteral("記号１.png"))));
  FForm = std::make_unique<TFormMain>();

  TMapData d;
  for (int i = 0; i < 10000; ++i) {
    TMapSymbol* s = AddSymbol(d, TPoint((i * 37) % 760, (i * 53) % 420), 32, 32);
    s->SymbolNumber = i % 80 + 1;
    s->IsTransparent = i % 3 != 0;  // every cell has transparent symbols
  }
  WriteFileBytes(Path(QStringLiteral("many.json")), d.ToJsonUtf8());
  FDialogs.OpenFiles.push_back(Path(QStringLiteral("many.json")));
  ClickOpen();
  ASSERT_TRUE(FDialogs.Shown.isEmpty());
  TFormMap& map = *FForm->MapForm();

  // Renders the map (which makes the masked pictures) and returns the
  // distinct pixel buffers of the pictures and of the masked pictures.
  auto buffers = [&map] {
    QImage image(800, 450, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      TCanvas canvas(&image);
      map.RenderTo(canvas);
    }
    QSet<const uchar*> pictures, masked;
    for (const TMapSymbol* s : map.Data().Symbols) {
      EXPECT_FALSE(s->Image.Empty());
      pictures.insert(s->Image.Image().constBits());
      if (s->IsTransparent) masked.insert(s->Image.PaintImage().constBits());
    }
    return std::make_pair(pictures, masked);
  };
  const auto opened = buffers();
  EXPECT_EQ(opened.first.size(), 80);
  EXPECT_EQ(opened.second.size(), 80);

  // Snapshots and what undo and redo restore share the same buffers.
  TFormMapTest::SaveUndo(map);
  FForm->UndoClick();
  EXPECT_EQ(buffers(), opened);
  FForm->RedoClick();
  EXPECT_EQ(buffers(), opened);
}
