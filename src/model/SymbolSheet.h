#pragma once
// The symbol sheet: finding the file beside the program, loading it, the
// cell geometry of the palette and the map window, and the symbol numbers.
//
// Two layouts, by rows: more than 10 rows, cells touch (paged sheets, shown
// 10 rows to a page); 10 rows or fewer, cells are framed by 1-pixel grid
// lines (the grid sheet, one page). Symbols are numbered from 1, row by row,
// four to a row.

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

#include "platform/Bitmap.h"

class TMapData;
class TMapSymbol;

namespace SymbolSheet {

constexpr int Columns = 4;
constexpr int RowsPerPage = 10;

struct TLookup {
  QString Path;   // the candidate chosen (the last one when none exists)
  int Rows = 10;  // 50, 20 or 10
  bool Exists = false;
};

// Tries the six candidates in exeDir (with its trailing separator) and two
// folders above it.
TLookup Find(const QString& exeDir);

// Rows implied by a sheet's file name: "記号１_50行.png" 50, "記号１.png" 20,
// anything else 10 (the grid sheet "地図記号.bmp").
int RowsForFileName(const QString& path);

// A sheet as the windows and the command-line renderer use it.
struct TSheet {
  TBitmap Bitmap;  // empty when no sheet was found or it cannot be read
  int Rows = 10;
  QString Path;
  // The text the file carries under the key "Tovelka-Symbols" (PNG), which
  // the sheet generator sets to the digest of the sheet it draws.
  QString Label;
  // Why a sheet that exists was not loaded (too large); empty otherwise.
  QString Error;
};

// Bound: the most pixels a sheet may have (4096 x 4096, 64 MiB decoded at 32
// bits a pixel); a larger sheet, or a header claiming one, is refused before
// its pixels are decoded. The shipped sheet has 800 x 4000.
constexpr int64_t MaxSheetPixels = int64_t(4096) * 4096;
// The message for a sheet refused by MaxSheetPixels.
QString SheetTooLargeMessage(const QString& path, int width, int height);

// Finds the sheet beside the program (Find) and loads it.
TSheet FindAndLoad(const QString& exeDir);
// Loads the sheet at path, its rows following its file name.
TSheet LoadFile(const QString& path);

// --- numbering and pages ---

// Cells are framed by grid lines (the grid sheet) rather than touching.
inline bool IsGrid(int rows) { return rows <= RowsPerPage; }
// Pages of a sheet of `rows` rows: (rows + 9) div 10 for a paged sheet, 1 for the grid sheet.
int PageCount(int rows);
// Rows shown on `page` of a paged sheet; below 1 for a page beyond the sheet.
int RowsOnPage(int rows, int page);
// The band of a paged sheet of `size` shown on `page` (full width).
QRect PageBand(const QSize& size, int rows, int page);
// Number of the symbol in `row` (within the page) and `column` of `page`.
inline int SymbolNumber(int page, int row, int column) {
  return (page * RowsPerPage + row) * Columns + column + 1;
}

// --- cells ---

// The rectangle of symbol `number` on a whole sheet of width x height pixels
// with `rows` rows; an empty rectangle when the number names no cell or the
// sheet is too small for its grid.
QRect CellRect(int width, int height, int rows, int number);

struct TPick {
  int Column = 0;
  int Row = 0;   // row within the page
  QRect Source;  // the cell in the shown picture
  int Number = 0;
};

// The cell at picture pixel (px, py) of the picture shown for `page` (the
// page's band, or the whole grid sheet) of size `shown`; false when the
// pixel lies on no cell or the picture is too small for its grid (no cell
// size of 0 is ever divided by).
bool PickCell(const QSize& shown, int rows, int page, int px, int py, TPick& pick);

// The cell cut out as a 24-bit bitmap, transparent white when `transparent`;
// empty when the number names no cell. Every cut of one cell of one sheet
// (and its copies) shares one picture and one masked picture.
TBitmap CutSymbol(const TBitmap& sheet, int rows, int number, bool transparent);

// Gives the symbol the picture of its number cut from the sheet; a symbol
// whose number names no cell, or an empty sheet, leaves it as it was.
void RestoreSymbolImage(const TBitmap& sheet, int rows, TMapSymbol& symbol);
// The same for every symbol of the document.
void RestoreSymbolImages(const TBitmap& sheet, int rows, TMapData& data);

}  // namespace SymbolSheet
