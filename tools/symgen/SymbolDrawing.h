#pragma once
// The drawings of the map symbols we ship, one for each name of the
// catalogue (model/SymbolCatalog), and the sheet and icon made of them.
//
// Each symbol is drawn on a 100 x 100 design box with strokes of at least 6
// units, so that a symbol placed at 15% of a 200-pixel cell (30 pixels) keeps
// every stroke at least one pixel wide even when sampled by nearest pixel.

#include <QImage>
#include <QRectF>
#include <QStringList>

#include "model/SymbolCatalog.h"

class QPainter;

namespace SymbolDrawing {

// Draws symbol `number` (from 1, as the catalogue numbers it) centred in
// `rect` on whatever is already there (the design box becomes the largest
// centred square, less a small margin). Nothing is drawn for a number that
// names no symbol. The painter's state is left as it was.
void Draw(QPainter& painter, int number, const QRectF& rect);

// The whole sheet: SheetColumns x SheetRows cells of cellSize pixels, each
// symbol centred on white in its cell. cellSize is clamped to 8..1000.
QImage RenderSheet(int cellSize = SymbolCatalog::CellSize);

// The application icon: a piece of map (a road, a river and the "現在地"
// marker) on a rounded tile, size x size pixels with a transparent corner.
QImage RenderIcon(int size = 256);

// Names of the catalogue that have no drawing here (none, when all is well).
QStringList MissingDrawings();

}  // namespace SymbolDrawing
