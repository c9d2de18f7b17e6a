// Opening and saving map files.

#include <exception>
#include <memory>
#include <new>

#include "MainForm.h"
#include "RecoveryKeeper.h"
#include "editor/MapForm.h"
#include "model/MapFileIO.h"
#include "platform/Dialogs.h"
#include "platform/OutOfMemory.h"

namespace {

QString MapFileFilter() { return QStringLiteral("地図ファイル (*.json)|*.json"); }

QString ErrorText(const std::exception& e) {
  if (const auto* m = dynamic_cast<const EMapError*>(&e)) return m->Message();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return OutOfMemoryMessage();
  return QString::fromLocal8Bit(e.what());
}

}  // namespace

void TFormMain::SaveMapClick() {
  if (!FMapForm) {
    Dialogs().Information(this, QStringLiteral("保存する地図が開いていません。"));
    return;
  }
  QString fileName = QStringLiteral("地図.json");
  if (!Dialogs().SaveFile(this, MapFileFilter(), QStringLiteral("json"), fileName)) return;
  try {
    const std::unique_ptr<TMapData> data(FMapForm->GetMapData());
    WriteMapFile(fileName, *data);
    FMapForm->MarkSaved();
    FRecovery->Saved();
    SetMapFileName(fileName);
    WriteTraceSettings(fileName);  // reports its own failure: the map is saved
  } catch (const std::exception& e) {
    Dialogs().Error(this, QStringLiteral("地図の保存中にエラーが発生しました。") + "\r\n" + ErrorText(e));
  }
}

void TFormMain::OpenMapClick() {
  QString fileName;
  if (!Dialogs().OpenFile(this, MapFileFilter(), fileName)) return;
  OpenMapFile(fileName);
}

void TFormMain::OpenMapFile(const QString& fileName) {
  try {
    // Read and parse first: a file that fails leaves the map window alone.
    std::unique_ptr<TMapData> data(ReadMapFile(fileName));
    const bool opened = FMapForm != nullptr;
    try {
      StartClick();
      FRecovery->Discard();  // the map it replaces
      FMapForm->LoadMapData(std::move(data));  // handed over, not copied
    } catch (const std::bad_alloc&) {
      if (!opened && FMapForm) {  // no window is left that was not there (it holds an empty map)
        delete FMapForm;
        FMapForm = nullptr;
      }
      throw;
    }
    SetMapFileName(fileName);
    ReadTraceSettings(fileName);  // reports its own failure: the map is open
  } catch (const std::exception& e) {
    Dialogs().Error(this, QStringLiteral("地図の読み込み中にエラーが発生しました。") + "\r\n" + ErrorText(e));
  }
}
