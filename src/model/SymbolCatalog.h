#pragma once
// The map symbols we ship: their names, in sheet order, for the palette's
// tooltips. The sheet generator (tools/symgen) draws them and marks the
// sheet it writes with its digest, by which the program knows that sheet
// from any other.

#include <QImage>
#include <QString>

namespace SymbolSheet {
struct TSheet;
}

namespace SymbolCatalog {

// Layout of the sheet we ship: 4 columns x 20 rows of 200-pixel cells, touching.
constexpr int SheetColumns = 4;
constexpr int SheetRows = 20;
constexpr int CellSize = 200;

// Number of symbols (SheetColumns x SheetRows).
int Count();

// The Japanese name of symbol `number` (from 1); empty when there is none.
QString Name(int number);

// Number of the symbol with this name; 0 when there is none.
int NumberOf(const QString& name);

// A digest of a sheet's size and pixels (as this machine keeps 32-bit RGB
// pixels), in hex.
QString SheetDigest(const QImage& sheet);

// The sheet is the one we ship: 20 rows, and it carries the digest of its
// own pixels (the generator's mark), so an edited or other sheet is not
// taken for it whatever its name.
bool IsShippedSheet(const SymbolSheet::TSheet& sheet);
// The same for a sheet's pixels, rows and label (SymbolSheet::TSheet::Label).
bool IsShippedSheet(const QImage& pixels, int rows, const QString& label);

}  // namespace SymbolCatalog
