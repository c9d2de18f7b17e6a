#include <QtGlobal>
#include <algorithm>

#include "MainForm.h"
#include "editor/MapForm.h"
#include "model/MapSettings.h"
#include "model/SymbolCatalog.h"
#include "model/SymbolSheet.h"

// The symbol palette: one page of the symbol sheet at a time, and the pick.
// The sheet's layout, pages and numbers are the symbol sheet module's.

namespace {
// The picture pixel under the control point (x, y) of a palette control of
// size `control` that shows a picture of size `shown`; false when either is
// empty. 64-bit products: a large sheet times a coordinate may not fit in 32 bits.
bool PicturePixel(const QSize& shown, const QSize& control, int x, int y, int& px, int& py) {
  if (shown.isEmpty() || control.width() <= 0 || control.height() <= 0) return false;
  px = int(qint64(x) * shown.width() / control.width());
  py = int(qint64(y) * shown.height() / control.height());
  return true;
}
}  // namespace

int TFormMain::PalettePageCount() const { return SymbolSheet::PageCount(FPaletteRows); }

void TFormMain::ShowPalettePage() {
  if (FPaletteBitmap.Empty() || FPaletteRows < 1) return;
  TBitmap picture = FPaletteBitmap;
  if (!SymbolSheet::IsGrid(FPaletteRows))
    picture = FPaletteBitmap.Copy(SymbolSheet::PageBand(
        QSize(FPaletteBitmap.Width(), FPaletteBitmap.Height()), FPaletteRows, FPalettePage));
  FPalette->SetPicture(picture);
  FPalettePageLabel->setText(QString::asprintf("%d / %d", FPalettePage + 1, PalettePageCount()));
  FPalettePrevButton->setEnabled(FPalettePage > 0);
  FPaletteNextButton->setEnabled(FPalettePage + 1 < PalettePageCount());
}

void TFormMain::PalettePageClick(QObject* sender) {
  const int pages = PalettePageCount();
  auto* button = qobject_cast<TButton*>(sender);
  if (pages <= 1 || !button) return;
  FPalettePage = std::clamp(FPalettePage + button->Tag, 0, pages - 1);
  ShowPalettePage();
}

void TFormMain::PaletteMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  if (button != Qt::LeftButton) return;
  DrawingSettings.IsFilled = false;
  const TBitmap shown = FPalette->Picture();
  const QSize size(shown.Width(), shown.Height());
  int px, py;
  SymbolSheet::TPick pick;
  if (!PicturePixel(size, FPalette->size(), x, y, px, py) ||
      !SymbolSheet::PickCell(size, FPaletteRows, FPalettePage, px, py, pick))
    return;

  TBitmap symbol = shown.Copy(pick.Source);
  symbol.SetTransparent(DrawingSettings.IsTransparent);
  if (DrawingSettings.IsTransparent) symbol.SetTransparentColor(clWhite);
  FSelectedSymbol = symbol;
  FSelectedSymbolNumber = pick.Number;

  if (!FMapForm || !FMapForm->isVisible()) StartClick();
  if (FMapForm) FMapForm->UpdateSymbol(&FSelectedSymbol, FSelectedSymbolNumber);
}

QString TFormMain::PaletteHint(int x, int y) const {
  const TBitmap& shown = FPalette->Picture();
  const QSize size(shown.Width(), shown.Height());
  int px, py;
  SymbolSheet::TPick pick;
  if (!PicturePixel(size, FPalette->size(), x, y, px, py) ||
      !SymbolSheet::PickCell(size, FPaletteRows, FPalettePage, px, py, pick))
    return QString();
  // Only the sheet we ship has names; another sheet's cells get their numbers.
  if (!FPaletteNamed)
    FPaletteNamed = SymbolCatalog::IsShippedSheet(FPaletteBitmap.Image(), FPaletteRows, FPaletteLabel);
  if (*FPaletteNamed) {
    const QString name = SymbolCatalog::Name(pick.Number);
    if (!name.isEmpty()) return name;
  }
  return QStringLiteral("記号 %1").arg(pick.Number);
}
