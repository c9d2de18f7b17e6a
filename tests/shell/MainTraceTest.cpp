// The 下絵 menu on the real tool window, answered by scripted dialogs, and
// the picture's settings file beside real map files in a temporary folder.

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtEndian>
#include <memory>

#include "MainWindowTest.h"
#include "MapFormAccess.h"
#include "ScriptedDialogs.h"
#include "TestUtil.h"
#include "editor/MapForm.h"
#include "model/TraceFile.h"
#include "shell/MainForm.h"

namespace {

const QString kTraceError = QStringLiteral("下絵の読み込み中にエラーが発生しました。\r\n");
// The three channels differ, so a mix-up of red and blue would show in the pixel check.
const QColor kPictureColor(40, 90, 200);

// Drives the real menu actions and the form's save and export commands. File names are resolved by
// Path, and dialog answers are queued before the command that asks for them.
class MainTrace : public MainWindowTest {
 protected:
  // The folder must already exist, as saving an image does not create it. The format is PNG
  // whatever the name says.
  void WritePicture(const QString& name, int w = 100, int h = 60) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kPictureColor);
    ASSERT_TRUE(image.save(Path(name), "PNG"));
  }

  // The menu item as the user finds it when the menu opens.
  QAction* Item(const QString& caption) {
    // Emitting the signal by hand runs whatever the form does when the menu opens, so enabled and
    // checked states are read as they stand at that moment.
    emit FForm->TraceMenu()->aboutToShow();
    for (QAction* a : FForm->TraceMenu()->actions())
      if (a->text() == caption) return a;
    // An ASSERT macro cannot be used in a function that returns a value, hence the recorded
    // failure and the null, which Choose skips.
    ADD_FAILURE() << "no menu item " << caption.toStdString();
    return nullptr;
  }
  void Choose(const QString& caption) {
    if (QAction* a = Item(caption)) a->trigger();
  }
  void LoadPicture(const QString& name) {
    FDialogs.OpenFiles.push_back(Path(name));
    Choose(QStringLiteral("読み込み…"));
  }
  void SaveAs(const QString& name) {
    FDialogs.SaveFiles.push_back(Path(name));
    FForm->SaveMapClick();
  }

  // A map window holding a road.
  void OpenMapWindowWithRoad() {
    FForm->StartClick();
    TMapData d;
    d.Lines.Add(MakeLine(QStringLiteral("道路"), {{40, 60}, {200, 60}}));
    FForm->MapForm()->LoadMapData(d);
  }
  // Needs an open map window. Tests that may not have one check MapForm() first.
  const TTracePicture& Trace() { return FForm->MapForm()->Trace(); }
  // Collects the errors shown since the test began, or since FDialogs.Shown was last cleared.
  QStringList Errors() const {
    QStringList errors;
    for (const auto& s : FDialogs.Shown)
      if (s.Type == TScriptedDialogs::TShown::Error) errors << s.Text;
    return errors;
  }
};

}  // namespace

TEST_F(MainTrace, TheMenuComesAfterTheExistingItems) {
  const QList<QAction*> items = FForm->Menu()->actions();
  // Guards the fixed indexes below, up to items[5].
  ASSERT_EQ(items.size(), 6);
  const QStringList first = {QStringLiteral("印刷"), QStringLiteral("クリップボード"), QStringLiteral("復元…"),
                             QStringLiteral("書き出し…"), QStringLiteral("用紙に印刷…")};
  for (int i = 0; i < first.size(); ++i) EXPECT_EQ(items[i]->text(), first[i]);
  EXPECT_EQ(items[5]->text(), QStringLiteral("下絵"));
  QStringList captions;
  for (QAction* a : FForm->TraceMenu()->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("読み込み…"), QStringLiteral("表示"), QStringLiteral("薄さ"),
                                   QStringLiteral("位置合わせ"), QStringLiteral("消す")}));
  // Nothing to show, fade, align or take away yet.
  for (const QString& c : captions.mid(1)) EXPECT_FALSE(Item(c)->isEnabled()) << c.toStdString();
}

// One long session: each step starts from the state the one before it left, so the order cannot be
// changed freely.
TEST_F(MainTrace, EveryCommandThroughTheMenu) {
  WritePicture(QStringLiteral("scan.png"));
  LoadPicture(QStringLiteral("scan.png"));  // opens the map window first
  ASSERT_NE(FForm->MapForm(), nullptr);
  EXPECT_EQ(FDialogs.LastFilter, QStringLiteral("画像ファイル (*.png *.jpg *.jpeg *.bmp)|*.png;*.jpg;*.jpeg;*.bmp"));
  EXPECT_EQ(Trace().Settings().Picture, Path(QStringLiteral("scan.png")));
  EXPECT_EQ(Trace().Image().size(), QSize(100, 60));
  EXPECT_EQ(Trace().MapRect(), QRectF(0, 0, 100, 60));  // small: its own size, at the window's corner
  EXPECT_EQ(Trace().Settings().Opacity, 50);
  EXPECT_TRUE(Item(QStringLiteral("表示"))->isChecked());

  // Choices are indexes from zero: 3 takes the fourth entry, 100 %.
  FDialogs.ListChoices.push_back(3);
  Choose(QStringLiteral("薄さ"));
  EXPECT_EQ(Trace().Settings().Opacity, 100);
  ASSERT_EQ(FDialogs.LastListItems.size(), 4);
  EXPECT_EQ(FDialogs.LastListItems[0].Text, QStringLiteral("25 %"));
  EXPECT_EQ(FDialogs.LastListItems[3].Text, QStringLiteral("100 %"));
  FDialogs.ListChoices.push_back(std::nullopt);  // cancelled: as it was
  Choose(QStringLiteral("薄さ"));
  EXPECT_EQ(Trace().Settings().Opacity, 100);

  Choose(QStringLiteral("位置合わせ"));
  EXPECT_TRUE(FForm->MapForm()->TraceAligning());
  EXPECT_TRUE(Item(QStringLiteral("位置合わせ"))->isChecked());
  // 表示 is a toggle. Switching it off also ends an alignment in progress, and the picture stays
  // loaded so that a second click brings it back.
  Choose(QStringLiteral("表示"));  // hidden: nothing to align
  EXPECT_FALSE(Trace().Settings().Visible);
  EXPECT_FALSE(FForm->MapForm()->TraceAligning());
  EXPECT_FALSE(Item(QStringLiteral("表示"))->isChecked());
  EXPECT_FALSE(Item(QStringLiteral("位置合わせ"))->isEnabled());
  Choose(QStringLiteral("表示"));
  EXPECT_TRUE(Trace().Settings().Visible);

  Choose(QStringLiteral("消す"));
  EXPECT_FALSE(Trace().IsSet());
  EXPECT_FALSE(Item(QStringLiteral("消す"))->isEnabled());
  EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(MainTrace, ALargePictureIsShrunkToTheWindow) {
  WritePicture(QStringLiteral("large.png"), 3200, 900);
  LoadPicture(QStringLiteral("large.png"));
  ASSERT_NE(FForm->MapForm(), nullptr);
  const QSize surface = FForm->MapForm()->Surface()->size();
  // One scale serves both directions, so the tighter side decides. A surface of 800 by 600 would
  // give min(0.25, 0.667) = 0.25.
  const double fit = std::min(surface.width() / 3200.0, surface.height() / 900.0);
  EXPECT_DOUBLE_EQ(Trace().Settings().Scale, fit);
}

TEST_F(MainTrace, APictureThatCannotBeReadChangesNothing) {
  // The name passes the file filter, so the failure has to come from the content.
  WriteFileBytes(Path(QStringLiteral("notes.png")), "not a picture");
  LoadPicture(QStringLiteral("notes.png"));
  EXPECT_EQ(FForm->MapForm(), nullptr);  // no map window was opened for it
  ASSERT_EQ(Errors().size(), 1);
  EXPECT_TRUE(Errors()[0].startsWith(kTraceError));
  EXPECT_TRUE(Errors()[0].contains(QStringLiteral("notes.png")));
  // Over a picture already shown: it stays.
  WritePicture(QStringLiteral("scan.png"));
  LoadPicture(QStringLiteral("scan.png"));
  LoadPicture(QStringLiteral("notes.png"));
  EXPECT_EQ(Trace().Settings().Picture, Path(QStringLiteral("scan.png")));
  EXPECT_FALSE(Trace().Image().isNull());
}

// The settings go beside the map when it is saved and come back when it is
// opened; the map file holds exactly what it holds without a picture.
TEST_F(MainTrace, SavedBesideTheMapAndReadWhenItIsOpened) {
  OpenMapWindowWithRoad();
  // Saved before any picture is loaded, this file is the reference for the byte comparison below
  // and later the map without settings.
  SaveAs(QStringLiteral("plain.json"));
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("plain.下絵.json"))));
  ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("写真")));
  WritePicture(QStringLiteral("写真/scan.png"));
  LoadPicture(QStringLiteral("写真/scan.png"));
  // A negative and two fractional values, so that clipping or rounding on the way to the file and
  // back would show.
  FForm->MapForm()->Trace().SetPlacement(-20, 35.5, 1.5);
  FDialogs.ListChoices.push_back(2);
  Choose(QStringLiteral("薄さ"));
  // A copy, not a reference, because the window's own settings change when other maps are opened.
  const TTraceSettings saved = Trace().Settings();
  SaveAs(QStringLiteral("駅前.json"));
  EXPECT_TRUE(Errors().isEmpty());
  EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("駅前.json"))), ReadFileBytes(Path(QStringLiteral("plain.json"))));
  const QByteArray sidecar = ReadFileBytes(Path(QStringLiteral("駅前.下絵.json")));
  // In memory the picture has its full path; in the file it is relative to the map's folder, with
  // forward slashes, so the folder can be moved as a whole.
  EXPECT_TRUE(sidecar.contains(QStringLiteral("\"Picture\": \"写真/scan.png\"").toUtf8())) << sidecar.constData();

  // Another map without a picture: the picture goes with the map it belonged to.
  FForm->OpenMapFile(Path(QStringLiteral("plain.json")));
  EXPECT_FALSE(Trace().IsSet());
  FForm->OpenMapFile(Path(QStringLiteral("駅前.json")));
  EXPECT_EQ(Trace().Settings(), saved);
  EXPECT_FALSE(Trace().Image().isNull());
  EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(MainTrace, TakingThePictureAwayRemovesItsSettingsWhenTheMapIsSaved) {
  WriteFileBytes(Path(QStringLiteral("駅前.json")), RoadFile());
  WritePicture(QStringLiteral("scan.png"));
  TTraceSettings s;
  s.Picture = Path(QStringLiteral("scan.png"));
  ASSERT_EQ(TraceFile::WriteSettings(Path(QStringLiteral("駅前.下絵.json")), s), QString());
  FForm->OpenMapFile(Path(QStringLiteral("駅前.json")));
  ASSERT_TRUE(Trace().IsSet());
  Choose(QStringLiteral("消す"));
  // 消す clears the picture in the window only. The settings file is removed by the save below, and
  // the picture file itself is kept.
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("駅前.下絵.json"))));  // not before the map is saved
  SaveAs(QStringLiteral("駅前.json"));
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("駅前.下絵.json"))));
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("scan.png"))));
  EXPECT_TRUE(Errors().isEmpty());
}

namespace {

// A bare BMP header: 14 bytes of file header and 40 of image header, little-endian, declaring one
// plane of 24-bit pixels with none following. At 8000 by 6000 the pixels would take 144,000,000
// bytes, so the size limit is tested without a file that big.
QByteArray BmpHeader(int32_t w, int32_t h) {
  QByteArray b(54, '\0');
  b[0] = 'B';
  b[1] = 'M';
  qToLittleEndian<uint32_t>(54, b.data() + 2);
  qToLittleEndian<uint32_t>(54, b.data() + 10);
  qToLittleEndian<uint32_t>(40, b.data() + 14);
  qToLittleEndian<int32_t>(w, b.data() + 18);
  qToLittleEndian<int32_t>(h, b.data() + 22);
  qToLittleEndian<uint16_t>(1, b.data() + 26);
  qToLittleEndian<uint16_t>(24, b.data() + 28);
  return b;
}

// One settings file that cannot be fully used. Understood separates settings that were read but
// whose picture fails from a file that could not be interpreted at all; the two are treated
// differently on saving.
struct BadSidecar {
  const char* Name;
  QByteArray Settings;  // the settings file beside 駅前.json
  QByteArray Picture;   // scan.png; empty: none
  const char* Says;     // part of the message
  bool Understood;      // the settings were read: saving writes them again
};

class MainTraceBadSidecar : public MainTrace, public testing::WithParamInterface<BadSidecar> {};

}  // namespace

TEST_P(MainTraceBadSidecar, TheMapOpensAndTheMessageSaysWhatIsWrong) {
  const BadSidecar& c = GetParam();
  const QString sidecar = Path(QStringLiteral("駅前.下絵.json"));
  // The map, its settings and the picture must be on disk before the map is opened, since opening
  // reads them all. The settings file is found by the map's name with 下絵 put before the extension.
  WriteFileBytes(Path(QStringLiteral("駅前.json")), RoadFile());
  WriteFileBytes(sidecar, c.Settings);
  if (!c.Picture.isEmpty()) WriteFileBytes(Path(QStringLiteral("scan.png")), c.Picture);

  FForm->OpenMapFile(Path(QStringLiteral("駅前.json")));
  ASSERT_NE(FForm->MapForm(), nullptr);
  ASSERT_EQ(FForm->MapForm()->Data().Lines.Count(), 1);
  EXPECT_EQ(FForm->MapForm()->Data().Lines[0]->Points, (QList<TPoint>{{1, 2}, {3, 4}}));
  EXPECT_EQ(FForm->MapFileName(), Path(QStringLiteral("駅前.json")));
  // Exactly one message, although both the settings and the picture can fail.
  ASSERT_EQ(Errors().size(), 1);
  EXPECT_TRUE(Errors()[0].startsWith(kTraceError)) << Errors()[0].toStdString();
  EXPECT_TRUE(Errors()[0].contains(QString::fromUtf8(c.Says))) << Errors()[0].toStdString();
  EXPECT_TRUE(Trace().Image().isNull());

  // Saving the map keeps what the file said: settings whose picture is
  // missing are written again, a file that was not understood is left alone.
  FDialogs.Shown.clear();
  // The messages from opening were cleared just above, so the check that follows covers the save
  // alone.
  SaveAs(QStringLiteral("駅前.json"));
  EXPECT_TRUE(Errors().isEmpty());
  // Saving puts a UTF-8 byte order mark in front; otherwise the bytes equal the file that was
  // opened.
  EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("駅前.json"))), QByteArray("\xEF\xBB\xBF") + RoadFile());
  if (c.Understood) {
    const TraceFile::TRead read = TraceFile::ReadSettings(sidecar);
    // The file says just scan.png; reading it back gives the full path beside the map.
    EXPECT_EQ(read.Settings.Picture, Path(QStringLiteral("scan.png")));
  } else {
    EXPECT_EQ(ReadFileBytes(sidecar), c.Settings);
  }
}

// The first three fail in the settings: cut-off JSON, a string where Scale needs a number, an
// array at the top. The last three have good settings and fail on the picture: absent, not an
// accepted format although named .png, or too large.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainTraceBadSidecar,
    testing::Values(
        BadSidecar{"BadJson", "{\"Picture\": \"scan.png\",", "", "JSON", false},
        BadSidecar{"WrongType", "{\"Picture\": \"scan.png\", \"Scale\": \"x2\"}", "", "\"Scale\"", false},
        BadSidecar{"NotAnObject", "[\"scan.png\"]", "", "オブジェクト", false},
        BadSidecar{"MissingPicture", "{\"Picture\": \"scan.png\"}", "", "見つかりません", true},
        BadSidecar{"NotAnImage", "{\"Picture\": \"scan.png\"}", "GIF89a and then some", "PNG、JPEG、BMP", true},
        BadSidecar{"HugeImage", "{\"Picture\": \"scan.png\"}", BmpHeader(8000, 6000), "大きすぎます", true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Copies, prints (both through RenderMapBitmap) and exports show the map alone.
TEST_F(MainTrace, ThePictureNeverReachesACopyAPrintOrAnExport) {
  OpenMapWindowWithRoad();
  // One export asks twice, for the options and then for the file name, so both answers are queued.
  // A failed export yields a null image.
  auto exported = [&](const QString& name) {
    TExportChoice choice;
    choice.Format = TExportFormat::Png;
    choice.WindowArea = true;
    choice.ExactPixels = true;
    FDialogs.Exports.push_back(choice);
    FDialogs.SaveFiles.push_back(Path(name));
    FForm->ExportMapClick();
    return QImage(Path(name)).convertToFormat(QImage::Format_RGB32);
  };
  // Both sides are brought to the same pixel format, because QImage's comparison also looks at the
  // format.
  const QImage copied = FForm->RenderMapBitmap().Image().convertToFormat(QImage::Format_RGB32);
  const QImage exportedBefore = exported(QStringLiteral("before.png"));
  ASSERT_FALSE(exportedBefore.isNull());
  WritePicture(QStringLiteral("scan.png"), 400, 200);
  LoadPicture(QStringLiteral("scan.png"));
  // At 100 % the picture covers the background fully, so the pixel below has the exact picture
  // colour.
  FDialogs.ListChoices.push_back(3);
  Choose(QStringLiteral("薄さ"));
  Choose(QStringLiteral("位置合わせ"));
  ASSERT_TRUE(Trace().Shows());
  // The window shows it ...
  const QImage shown = FForm->MapForm()->Surface()->grab().toImage();
  // TColor keeps blue in the high byte: 200, 90, 40 are C8, 5A, 28. The point lies inside the
  // picture and 40 pixels below the road.
  EXPECT_EQ(PixelAt(shown, 100, 100), TColor(0xC85A28));
  // ... the outputs do not.
  EXPECT_EQ(FForm->RenderMapBitmap().Image().convertToFormat(QImage::Format_RGB32), copied);
  EXPECT_EQ(exported(QStringLiteral("after.png")), exportedBefore);
  EXPECT_TRUE(Errors().isEmpty());
}
