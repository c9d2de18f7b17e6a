#include <QtGlobal>
#include <algorithm>

#include "MainForm.h"
#include "editor/MapForm.h"
#include "model/MapSettings.h"
#include "model/SymbolCatalog.h"
#include "model/SymbolSheet.h"

// The symbol palette: one page of the symbol sheet at a time, and the pick.
//
// Sheets of more than 10 rows are paged, 10 rows to a page, with cells that
// touch; a sheet of 10 rows or fewer is the grid sheet, one page whose cells
// are framed by 1-pixel lines.

namespace {

constexpr int RowsPerPage = 10;

bool IsPaged(int rows) { return rows > RowsPerPage; }

// Rows shown on `page` of a paged sheet of `rows` rows.
int RowsOnPage(int rows, int page) { return std::min(RowsPerPage, rows - page * RowsPerPage); }

struct TPaletteCell {
  int Column = 0;
  int Row = 0;   // row within the page
  QRect Source;  // the cell in the shown picture
};

// The cell under the control point (x, y) of a palette control of size
// `control` that shows `shown`; false when the point lies on no cell or the
// picture is too small for its grid (no cell size of 0 is ever divided by).
bool CellAt(const TBitmap& shown, const QSize& control, int rows, int page, int x, int y,
            TPaletteCell& cell) {
  if (shown.Empty() || rows < 1 || control.width() <= 0 || control.height() <= 0) return false;
  const int bw = shown.Width();
  const int bh = shown.Height();
  // Scale the press to picture pixels (64-bit products: a large sheet times
  // a coordinate may not fit in 32 bits).
  const int px = int(qint64(x) * bw / control.width());
  const int py = int(qint64(y) * bh / control.height());
  int c, r, cw, ch;
  if (IsPaged(rows)) {
    const int n = RowsOnPage(rows, page);
    if (n < 1) return false;
    cw = bw / SymbolSheet::Columns;
    ch = bh / n;
    if (cw < 1 || ch < 1) return false;
    c = px / cw;
    r = py / ch;
    if (r >= n) return false;
  } else {
    cw = (bw - 5) / SymbolSheet::Columns;
    ch = (bh - 11) / rows;
    if (cw < 1 || ch < 1) return false;
    c = px / (cw + 1);
    r = py / (ch + 1);
  }
  if (px < 0 || py < 0 || c < 0 || c >= SymbolSheet::Columns || r < 0 || r >= rows) return false;
  cell.Column = c;
  cell.Row = r;
  if (IsPaged(rows)) {
    const int left = c * cw, top = r * ch;
    cell.Source = QRect(left, top, std::min((c + 1) * cw, bw) - left, std::min((r + 1) * ch, bh) - top);
  } else {
    cell.Source = QRect((cw + 1) * c + 1, (ch + 1) * r + 1, cw, ch);
  }
  return true;
}

}  // namespace

int TFormMain::PalettePageCount() const {
  if (!IsPaged(FPaletteRows)) return 1;
  return (FPaletteRows + RowsPerPage - 1) / RowsPerPage;
}

void TFormMain::ShowPalettePage() {
  if (FPaletteBitmap.Empty() || FPaletteRows < 1) return;
  TBitmap picture = FPaletteBitmap;
  if (IsPaged(FPaletteRows)) {
    const int n = std::max(0, RowsOnPage(FPaletteRows, FPalettePage));
    const int h = FPaletteBitmap.Height() / FPaletteRows;
    // A sheet lower than its rows has rows of height 0: an empty page.
    picture = FPaletteBitmap.Copy(QRect(0, FPalettePage * RowsPerPage * h, FPaletteBitmap.Width(), n * h));
  }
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
  TPaletteCell cell;
  if (!CellAt(shown, FPalette->size(), FPaletteRows, FPalettePage, x, y, cell)) return;

  TBitmap symbol = shown.Copy(cell.Source);
  symbol.SetTransparent(DrawingSettings.IsTransparent);
  if (DrawingSettings.IsTransparent) symbol.SetTransparentColor(clWhite);
  FSelectedSymbol = symbol;
  FSelectedSymbolNumber = (FPalettePage * RowsPerPage + cell.Row) * SymbolSheet::Columns + cell.Column + 1;

  if (!FMapForm || !FMapForm->isVisible()) StartClick();
  if (FMapForm) FMapForm->UpdateSymbol(&FSelectedSymbol, FSelectedSymbolNumber);
}

QString TFormMain::PaletteHint(int x, int y) const {
  TPaletteCell cell;
  if (!CellAt(FPalette->Picture(), FPalette->size(), FPaletteRows, FPalettePage, x, y, cell))
    return QString();
  const int number = (FPalettePage * RowsPerPage + cell.Row) * SymbolSheet::Columns + cell.Column + 1;
  // The names belong to the sheet we ship; another sheet gets its numbers.
  if (FPaletteRows == SymbolCatalog::SheetRows) {
    const QString name = SymbolCatalog::Name(number);
    if (!name.isEmpty()) return name;
  }
  return QStringLiteral("記号 %1").arg(number);
}
