#pragma once
// A symbol picked in the palette waits to be placed: a preview of it follows
// the pointer, and a press places a copy centred on the press point (Shift
// keeps it waiting for more copies).

#include "EditTool.h"
#include "platform/Bitmap.h"

class TPlaceSymbolTool : public TEditTool {
 public:
  using TEditTool::TEditTool;

  // The symbol picked in the palette; it waits until placed.
  TRepaint Pick(const TBitmap& image, int symbolNumber);
  bool Waiting() const { return FImage.Width() > 0; }
  const TBitmap& Image() const { return FImage; }
  int SymbolNumber() const { return FSymbolNumber; }
  bool HasPreview() const { return FHasPreview; }
  TPoint PreviewPoint() const { return FPreviewPoint; }

  TRepaint Press(const TPointerEvent& e) override;
  // The preview follows every move while a symbol waits; the move goes on
  // to the other tools.
  bool Move(const TPointerEvent& e, TRepaint& repaint) override;
  // Esc: the picked symbol is dropped.
  bool Cancel(TRepaint& repaint) override;

 private:
  friend class TFormMapTest;
  TBitmap FImage;
  int FSymbolNumber = 0;
  TPoint FPreviewPoint;
  bool FHasPreview = false;
};
