#pragma once
// The symbol sheet: finding the file beside the program, loading it, and the
// cell geometry shared by the palette and the map window.
//
// Two layouts, by rows: more than 10 rows, cells touch (paged sheets);
// 10 rows or fewer, cells are framed by 1-pixel grid lines (the grid sheet).
// Symbols are numbered from 1, row by row, four to a row.

#include <QRect>
#include <QString>

#include "platform/Bitmap.h"

namespace SymbolSheet {

constexpr int Columns = 4;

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

// Loads a PNG or BMP sheet; an empty bitmap when it cannot be read.
TBitmap Load(const QString& path);

// The rectangle of symbol `number` on a whole sheet of width x height pixels
// with `rows` rows; an empty rectangle when the number names no cell or the
// sheet is too small for its grid.
QRect CellRect(int width, int height, int rows, int number);

// The cell cut out as a 24-bit bitmap, transparent white when `transparent`;
// empty when the number names no cell.
TBitmap CutSymbol(const TBitmap& sheet, int rows, int number, bool transparent);

}  // namespace SymbolSheet
