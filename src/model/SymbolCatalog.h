#pragma once
// The map symbols we ship: their names, in sheet order, and the code that
// draws each one. The sheet generator paints the symbol sheet from it, the
// palette names its cells from it.
//
// Each symbol is drawn on a 100 x 100 design box with strokes of at least 6
// units, so that a symbol placed at 15% of a 200-pixel cell (30 pixels) keeps
// every stroke at least one pixel wide even when sampled by nearest pixel.

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace SymbolCatalog {

// Layout of the sheet we ship: 4 columns x 20 rows, cells touching.
constexpr int SheetColumns = 4;
constexpr int SheetRows = 20;
constexpr int CellSize = 200;

// Number of symbols (SheetColumns x SheetRows).
int Count();

// The Japanese name of symbol `number` (from 1); empty when there is none.
QString Name(int number);

// Draws symbol `number` centred in `rect` on whatever is already there (the
// design box becomes the largest centred square, less a small margin).
// Nothing is drawn for a number that names no symbol. The painter's state is
// left as it was.
void Draw(QPainter& painter, int number, const QRectF& rect);

// The whole sheet: SheetColumns x SheetRows cells of cellSize pixels, each
// symbol centred on white in its cell. cellSize is clamped to 8..1000.
QImage RenderSheet(int cellSize = CellSize);

// The application icon: a piece of map (a road, a river and the "現在地"
// marker) on a rounded tile, size x size pixels with a transparent corner.
QImage RenderIcon(int size = 256);

// Number of the symbol with this name; 0 when there is none.
int NumberOf(const QString& name);

}  // namespace SymbolCatalog
