// 復元…: the recovery copies offered again.

#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <exception>
#include <memory>

#include "MainForm.h"
#include "RecoveryKeeper.h"
#include "editor/MapRenderer.h"
#include "model/MapFileIO.h"
#include "model/MapRecovery.h"
#include "model/SymbolSheet.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"

namespace {

// Bound: copies offered in the list, the newest.
constexpr int MaxListedCopies = 100;
// Bound: copies up to this size get a picture; larger ones are listed without.
constexpr qint64 MaxThumbnailFileBytes = 512 * 1024;
// The picture: the map window's first screen, scaled down.
constexpr int MapWidth = 800, MapHeight = 450;
constexpr int ThumbWidth = 160, ThumbHeight = 90;

}  // namespace

void TFormMain::RecoverMapClick() {
  QList<MapRecovery::TCopy> copies = MapRecovery::Copies(FRecovery->Folder);
  // The copy of the map open now is that map itself.
  copies.removeIf([this](const MapRecovery::TCopy& c) { return c.Path == FRecovery->CurrentCopy(); });
  if (copies.isEmpty()) {
    Dialogs().Information(this, QStringLiteral("復元できる地図はありません。"));
    return;
  }
  if (copies.size() > MaxListedCopies) copies = copies.mid(0, MaxListedCopies);
  QList<TListChoice> items;
  for (const MapRecovery::TCopy& copy : copies) {
    TListChoice item;
    item.Text = copy.Time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    if (QFileInfo(copy.Path).size() <= MaxThumbnailFileBytes) {
      try {
        const std::unique_ptr<TMapData> data(ReadMapFile(copy.Path, MaxThumbnailFileBytes));
        SymbolSheet::RestoreSymbolImages(FPaletteBitmap, FPaletteRows, *data);
        QImage image(MapWidth, MapHeight, QImage::Format_RGB32);
        if (!image.isNull()) {
          image.fill(Qt::white);
          {
            TCanvas canvas(&image);
            TMapRenderer(*data, MapWidth, MapHeight).RenderTo(canvas);
          }
          item.Picture = image.scaled(ThumbWidth, ThumbHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
      } catch (const std::exception&) {
        item.Text += QStringLiteral("（読み込めません）");
      }
    }
    items << item;
  }
  int index = 0;
  if (!Dialogs().ChooseFromList(this, QStringLiteral("復元"), items, index)) return;
  if (index < 0 || index >= copies.size()) return;
  OpenMapFile(copies[index].Path);
}
