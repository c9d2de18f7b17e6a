/*
 * Finds and loads a symbol sheet and maps symbol numbers to rectangles of it and clicks back to
 * numbers. The row count, chosen by file name, travels with the bitmap and selects the layout:
 * touching cells split into pages, or, where IsGrid holds, one page of cells parted by one-pixel
 * lines. CellRect and PickCell do the same arithmetic in opposite directions, so a change to one
 * layout must be made in both.
 */
#include "SymbolSheet.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

#include "MapModel.h"
#include "platform/AppPaths.h"

namespace SymbolSheet {

namespace {
const QString kSheet50 = QStringLiteral("記号１_50行.png");
const QString kSheet20 = QStringLiteral("記号１.png");
const QString kSheet10 = QStringLiteral("地図記号.bmp");

bool Exists(const QString& path) { return QFileInfo(path).isFile(); }

// A file that cannot be decoded gives an empty Bitmap with Path and Rows set; only an oversized
// one also sets Error.
TSheet LoadAs(const QString& path, int rows) {
  TSheet sheet;
  sheet.Path = path;
  sheet.Rows = rows;
  QImageReader reader(path);
  reader.setAutoTransform(false);
  // The header's size first: a sheet over the bound is never decoded.
  const QSize size = reader.size();
  // One factor is widened first, since the product of two ints could overflow.
  if (size.isValid() && int64_t(size.width()) * size.height() > MaxSheetPixels) {
    sheet.Error = SheetTooLargeMessage(path, size.width(), size.height());
    return sheet;
  }
  // A reader that cannot tell the size beforehand stops at the bound itself
  // (in MiB, at 4 bytes a pixel).
  reader.setAllocationLimit(int(MaxSheetPixels * 4 >> 20));
  const QImage image = reader.read();
  if (image.isNull()) return sheet;
  sheet.Bitmap.SetImage(image);
  // SymbolCatalog::IsShippedSheet compares this text with a digest of the pixels.
  sheet.Label = image.text(QStringLiteral("Tovelka-Symbols"));
  return sheet;
}
}  // namespace

QString SheetTooLargeMessage(const QString& path, int width, int height) {
  return QStringLiteral("記号シート %1 は大きすぎるため読み込みませんでした（%2×%3 画素。読み込めるのは %4 画素、"
                        "4096×4096 までです）。")
      .arg(QFileInfo(path).fileName())
      .arg(width)
      .arg(height)
      .arg(MaxSheetPixels);
}

// Tries 50, 20, then 10 rows, each in exeDir and then two folders up; the first hit wins. exeDir
// is joined by plain concatenation, so it must end with a separator. When nothing is found, Path
// holds the last place tried and Rows is 10.
TLookup Find(const QString& exeDir) {
  const QString up = QStringLiteral("..\\..\\");
  TLookup r;
  QString path = exeDir + kSheet50;
  if (!Exists(path)) path = AppPaths::Combine(exeDir, up + kSheet50);
  r.Rows = 50;
  if (!Exists(path)) {
    path = exeDir + kSheet20;
    if (!Exists(path)) path = AppPaths::Combine(exeDir, up + kSheet20);
    r.Rows = 20;
  }
  if (!Exists(path)) {
    path = exeDir + kSheet10;
    if (!Exists(path)) path = AppPaths::Combine(exeDir, up + kSheet10);
    r.Rows = 10;
  }
  r.Path = path;
  r.Exists = Exists(path);
  return r;
}

int RowsForFileName(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  if (name.compare(kSheet50, Qt::CaseInsensitive) == 0) return 50;
  if (name.compare(kSheet20, Qt::CaseInsensitive) == 0) return 20;
  return 10;
}

TSheet FindAndLoad(const QString& exeDir) {
  const TLookup lookup = Find(exeDir);
  if (!lookup.Exists) {
    TSheet none;
    none.Path = lookup.Path;
    none.Rows = lookup.Rows;
    return none;
  }
  return LoadAs(lookup.Path, lookup.Rows);
}

TSheet LoadFile(const QString& path) { return LoadAs(path, RowsForFileName(path)); }

int PageCount(int rows) {
  if (IsGrid(rows)) return 1;
  return (rows + RowsPerPage - 1) / RowsPerPage;
}

// The last page gets the remainder; a page past the end gives zero or less, which callers must
// handle.
int RowsOnPage(int rows, int page) { return std::min(RowsPerPage, rows - page * RowsPerPage); }

QRect PageBand(const QSize& size, int rows, int page) {
  const int n = std::max(0, RowsOnPage(rows, page));
  const int h = rows > 0 ? size.height() / rows : 0;
  // A sheet lower than its rows has rows of height 0: an empty band.
  return QRect(0, page * RowsPerPage * h, size.width(), n * h);
}

// Numbers run from 1, left to right, then down. With 4 columns, number 6 gives n = 5, so column 1,
// row 1; an 800 x 4000 sheet of 20 touching rows puts it at (200, 200).
QRect CellRect(int width, int height, int rows, int number) {
  if (width <= 0 || height <= 0 || rows < 1) return QRect();
  if (number < 1 || number > rows * Columns) return QRect();
  const int n = number - 1;
  const int column = n % Columns;
  const int row = n / Columns;
  if (!IsGrid(rows)) {
    const int w = width / Columns;
    const int h = height / rows;
    if (w < 1 || h < 1) return QRect();
    const int left = column * w;
    const int top = row * h;
    const int right = std::min((column + 1) * w, width);
    const int bottom = std::min((row + 1) * h, height);
    return QRect(left, top, right - left, bottom - top);
  }
  // The 5 and 11 pixels are the lines around 4 columns and 10 rows. A width of 805 gives w = 200,
  // with cells starting at 1, 202, 403 and 604.
  const int w = (width - 5) / Columns;
  const int h = (height - 11) / rows;
  if (w < 1 || h < 1) return QRect();
  return QRect((w + 1) * column + 1, (h + 1) * row + 1, w, h);
}

// For touching cells, shown is the size of one page's band, not of the sheet, and Source is
// relative to it. On false, pick is left untouched.
bool PickCell(const QSize& shown, int rows, int page, int px, int py, TPick& pick) {
  const int bw = shown.width();
  const int bh = shown.height();
  if (bw <= 0 || bh <= 0 || rows < 1 || px < 0 || py < 0) return false;
  int c, r, cw, ch;
  if (!IsGrid(rows)) {
    const int n = RowsOnPage(rows, page);
    if (n < 1) return false;
    cw = bw / Columns;
    ch = bh / n;
    if (cw < 1 || ch < 1) return false;
    c = px / cw;
    r = py / ch;
    // Division leaves spare pixels at the bottom: with bh = 1005 and n = 10, py = 1003 gives row
    // 10, which is refused.
    if (r >= n) return false;
  } else {
    cw = (bw - 5) / Columns;
    ch = (bh - 11) / rows;
    if (cw < 1 || ch < 1) return false;
    // A click on a line counts for the cell to its right or below.
    c = px / (cw + 1);
    r = py / (ch + 1);
  }
  if (c >= Columns || r >= rows) return false;
  pick.Column = c;
  pick.Row = r;
  if (!IsGrid(rows)) {
    const int left = c * cw, top = r * ch;
    pick.Source = QRect(left, top, std::min((c + 1) * cw, bw) - left, std::min((r + 1) * ch, bh) - top);
  } else {
    pick.Source = QRect((cw + 1) * c + 1, (ch + 1) * r + 1, cw, ch);
  }
  // A grid has a single page, so the caller's page is ignored there.
  pick.Number = SymbolNumber(IsGrid(rows) ? 0 : page, r, c);
  return true;
}

TBitmap CutSymbol(const TBitmap& sheet, int rows, int number, bool transparent) {
  const QRect r = CellRect(sheet.Width(), sheet.Height(), rows, number);
  if (r.isEmpty()) return TBitmap();
  TBitmap cell = sheet.SharedCopy(r);
  cell.SetTransparent(transparent);
  if (transparent) cell.SetTransparentColor(clWhite);
  return cell;
}

// The symbol keeps its present image when the sheet has no cell for its number.
void RestoreSymbolImage(const TBitmap& sheet, int rows, TMapSymbol& symbol) {
  if (sheet.Empty()) return;
  TBitmap cell = CutSymbol(sheet, rows, symbol.SymbolNumber, symbol.IsTransparent);
  if (cell.Empty()) return;
  symbol.Image = cell;
}

void RestoreSymbolImages(const TBitmap& sheet, int rows, TMapData& data) {
  // Checked before the loop because EditAt gives the list a new revision, and may copy elements
  // for snapshots, even when the callback changes nothing.
  if (sheet.Empty()) return;
  for (int i = 0; i < data.Symbols.Count(); ++i)
    data.Symbols.EditAt(i, [&](TMapSymbol& s) { RestoreSymbolImage(sheet, rows, s); });
}

}  // namespace SymbolSheet
