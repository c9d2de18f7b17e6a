/*
 * Holds a picked image until a press turns it into a new symbol of the document. The image is
 * itself the waiting state, so clearing FImage ends the wait.
 */
#include "PlaceSymbolTool.h"

#include <memory>

#include "editor/MapRenderer.h"
#include "model/MapSettings.h"

TRepaint TPlaceSymbolTool::Pick(const TBitmap& image, int symbolNumber) {
  FImage = image;
  FSymbolNumber = symbolNumber;
  // The stored preview point belongs to an earlier pick, so it does not count until the next move
  // sets it.
  FHasPreview = false;
  return TRepaint::All;
}

TRepaint TPlaceSymbolTool::Press(const TPointerEvent& e) {
  Host.SaveUndo();
  auto symbol = std::make_unique<TMapSymbol>();
  symbol->Image = FImage;
  symbol->SymbolNumber = FSymbolNumber;
  symbol->Width = PlacedSymbolSize(FImage.Width());
  symbol->Height = PlacedSymbolSize(FImage.Height());
  // Needs the width and height set above: a 40 x 20 symbol pressed at (100, 100) gets its corner
  // at (80, 90).
  symbol->Location = CentredCorner(e.At, symbol->Width, symbol->Height);
  symbol->IsTransparent = DrawingSettings.IsTransparent;
  symbol->Image.SetTransparent(symbol->IsTransparent);
  if (symbol->IsTransparent) symbol->Image.SetTransparentColor(clWhite);
  Host.Document().Symbols.Add(std::move(symbol));
  if (!e.Shift()) FImage.Clear();  // one copy only; Shift keeps it for more
  return TRepaint::All;
}

bool TPlaceSymbolTool::Move(const TPointerEvent& e, TRepaint& repaint) {
  if (Waiting()) {
    FPreviewPoint = CentredCorner(e.At, PlacedSymbolSize(FImage.Width()), PlacedSymbolSize(FImage.Height()));
    FHasPreview = true;
    repaint |= TRepaint::Previews;
  }
  return false;
}

bool TPlaceSymbolTool::Cancel(TRepaint& repaint) {
  if (!Waiting()) return false;
  FImage.Clear();
  repaint |= TRepaint::All;
  return true;
}
