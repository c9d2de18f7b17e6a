// The 下絵 menu: a picture to trace over, shown under the map in the map
// window only, and its settings file beside the map.

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <iterator>

#include "MainForm.h"
#include "editor/MapForm.h"
#include "model/TraceFile.h"
#include "platform/Dialogs.h"

namespace {

const QString kLoad = QStringLiteral("読み込み…");
const QString kShow = QStringLiteral("表示");
const QString kOpacity = QStringLiteral("薄さ");
const QString kAlign = QStringLiteral("位置合わせ");
const QString kClear = QStringLiteral("消す");

const QString kReadFailed = QStringLiteral("下絵の読み込み中にエラーが発生しました。");
const QString kWriteFailed = QStringLiteral("下絵の設定の保存中にエラーが発生しました。");

// The strengths offered, in percent.
constexpr int kOpacities[] = {25, 50, 75, 100};

// Finds a menu entry by its caption, or null. UpdateTraceMenu uses the result without a test, so
// both it and BuildTraceMenu must take the captions from the same constants.
QAction* Item(const QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions())
    if (a->text() == caption) return a;
  return nullptr;
}

}  // namespace

void TFormMain::BuildTraceMenu() {
  FTraceMenu = FMenu->addMenu(QStringLiteral("下絵"));
  connect(FTraceMenu->addAction(kLoad), &QAction::triggered, this, [this] { TraceLoadClick(); });
  QAction* show = FTraceMenu->addAction(kShow);
  // A click flips a checkable entry's mark by itself. The handlers therefore end with
  // UpdateTraceMenu, which sets the mark again from the picture's real state, even when the click
  // changed nothing.
  show->setCheckable(true);
  connect(show, &QAction::triggered, this, [this] { TraceShowClick(); });
  connect(FTraceMenu->addAction(kOpacity), &QAction::triggered, this,
          [this] { TraceOpacityClick(); });
  QAction* align = FTraceMenu->addAction(kAlign);
  align->setCheckable(true);
  connect(align, &QAction::triggered, this, [this] { TraceAlignClick(); });
  connect(FTraceMenu->addAction(kClear), &QAction::triggered, this, [this] { TraceClearClick(); });
  // The state can change outside this menu, for example when Esc ends the aligning in the map
  // window, so the entries are refreshed each time the menu opens.
  connect(FTraceMenu, &QMenu::aboutToShow, this, [this] { UpdateTraceMenu(); });
  UpdateTraceMenu();
}

void TFormMain::UpdateTraceMenu() {
  const TTracePicture* trace = FMapForm ? &FMapForm->Trace() : nullptr;
  const bool loaded = trace && !trace->Image().isNull();
  QAction* show = Item(FTraceMenu, kShow);
  show->setEnabled(loaded);
  show->setChecked(loaded && trace->Settings().Visible);
  Item(FTraceMenu, kOpacity)->setEnabled(loaded);
  QAction* align = Item(FTraceMenu, kAlign);
  // Aligning needs a picture that is showing, not merely loaded.
  align->setEnabled(trace && trace->Shows());
  align->setChecked(FMapForm && FMapForm->TraceAligning());
  // Clearing asks only for IsSet, not for an image, so settings whose picture could not be read
  // can still be removed.
  Item(FTraceMenu, kClear)->setEnabled(trace && trace->IsSet());
}

void TFormMain::TraceLoadClick() {
  QString fileName;
  if (!Dialogs().OpenFile(this, QStringLiteral("画像ファイル (*.png *.jpg *.jpeg *.bmp)|*.png;*.jpg;*.jpeg;*.bmp"),
                          fileName))
    return;
  // Read first: a picture that fails leaves the map window as it was.
  const TraceFile::TPicture picture = TraceFile::ReadPicture(fileName);
  if (!picture.Error.isEmpty()) {
    Dialogs().Error(this, kReadFailed + QStringLiteral("\r\n") + picture.Error);
    return;
  }
  // StartClick has to leave a map window behind, because the next line uses FMapForm without a
  // test.
  StartClick();
  // The path is made absolute so that finding the picture again does not depend on the current
  // folder.
  FMapForm->PlaceNewTrace(picture.Image, QFileInfo(fileName).absoluteFilePath());
  UpdateTraceMenu();
}

void TFormMain::TraceShowClick() {
  if (FMapForm && !FMapForm->Trace().Image().isNull()) {
    FMapForm->Trace().SetVisible(!FMapForm->Trace().Settings().Visible);
    FMapForm->TraceChanged();
  }
  UpdateTraceMenu();
}

void TFormMain::TraceOpacityClick() {
  if (!FMapForm || FMapForm->Trace().Image().isNull()) return;
  QList<TListChoice> items;
  // The list opens on 50 % unless the current opacity is one of those offered: 100 gives index 3,
  // while 60 matches none and stays at 1.
  int index = 1;
  for (int i = 0; i < int(std::size(kOpacities)); ++i) {
    items << TListChoice{QStringLiteral("%1 %").arg(kOpacities[i]), QImage()};
    if (kOpacities[i] == FMapForm->Trace().Settings().Opacity) index = i;
  }
  if (!Dialogs().ChooseFromList(this, QStringLiteral("下絵の薄さ（不透明度）"), items, index)) return;
  // The index is used directly in kOpacities, which works because the items were added in the same
  // order.
  if (index < 0 || index >= int(std::size(kOpacities))) return;
  FMapForm->Trace().SetOpacity(kOpacities[index]);
  FMapForm->TraceChanged();
  UpdateTraceMenu();
}

void TFormMain::TraceAlignClick() {
  if (FMapForm) {
    FMapForm->SetTraceAligning(!FMapForm->TraceAligning());
    // The state is read back after the switch, so the window comes forward only when aligning is
    // really on. It needs the keyboard focus for Esc to reach it.
    if (FMapForm->TraceAligning()) {
      FMapForm->show();
      FMapForm->raise();
      FMapForm->activateWindow();  // Esc ends the aligning there
    }
  }
  UpdateTraceMenu();
}

void TFormMain::TraceClearClick() {
  if (FMapForm) {
    // Only the picture in memory goes now. The settings file beside the map stays until
    // WriteTraceSettings finds Removed() true and deletes it.
    FMapForm->Trace().Remove();
    FMapForm->TraceChanged();
  }
  UpdateTraceMenu();
}

void TFormMain::ReadTraceSettings(const QString& mapFile) {
  if (!FMapForm) return;
  // The map opened brings its own picture, or none.
  FMapForm->Trace().Clear();
  // The window is told at once, so the previous map's picture is gone even if reading fails below
  // and an error box opens over it.
  FMapForm->TraceChanged();
  const TraceFile::TRead read = TraceFile::ReadSettings(TraceFile::SettingsPath(mapFile));
  // A status other than Failed or Read falls through silently, leaving the map without a picture.
  if (read.Status == TraceFile::TRead::Failed) {
    // The file is left as it is: saving the map does not write over it.
    Dialogs().Error(this, kReadFailed + QStringLiteral("\r\n") + read.Error);
  } else if (read.Status == TraceFile::TRead::Read) {
    // The settings are stored even when this read fails, so the error is shown only after Set and
    // the map keeps its reference to the picture.
    const TraceFile::TPicture picture = TraceFile::ReadPicture(read.Settings.Picture);
    // Without its picture the settings are kept, and saved again with the map.
    FMapForm->Trace().Set(picture.Image, read.Settings);
    FMapForm->TraceChanged();
    if (!picture.Error.isEmpty()) Dialogs().Error(this, kReadFailed + QStringLiteral("\r\n") + picture.Error);
  }
  UpdateTraceMenu();
}

// Writes the settings when there are any and deletes the file when the user removed the picture.
// If neither holds, as after a failed read of the settings, the file on disk is not touched. A
// failure is only reported; the caller gets no result.
void TFormMain::WriteTraceSettings(const QString& mapFile) {
  if (!FMapForm) return;
  const TTracePicture& trace = FMapForm->Trace();
  const QString path = TraceFile::SettingsPath(mapFile);
  QString failure;
  if (trace.IsSet())
    failure = TraceFile::WriteSettings(path, trace.Settings());
  else if (trace.Removed())
    failure = TraceFile::RemoveSettings(path);
  if (!failure.isEmpty()) Dialogs().Error(this, kWriteFailed + QStringLiteral("\r\n") + failure);
}
