// Copy, cut, paste and duplicate: an element travels as map text, a map
// document that holds it alone, written and read by the map file's own code.

#include <memory>

#include "MapEditor.h"
#include "model/SymbolSheet.h"

namespace {

// How far a pasted or duplicated element lands from where it was, in map units.
constexpr int32_t kStep = 10;

TPoint Shifted(TPoint p, int64_t d) { return ClampedPoint(p.X + d, p.Y + d); }

void Shift(TMapLine& line, int64_t d) {
  for (TPoint& p : line.Points) p = Shifted(p, d);
}
void Shift(TMapSymbol& symbol, int64_t d) { symbol.Location = Shifted(symbol.Location, d); }
void Shift(TMapText& text, int64_t d) { text.Location = Shifted(text.Location, d); }

// A copy of element, d further right and down, added to list.
template <typename T>
const T* AddShifted(TObjectList<T>& list, std::unique_ptr<T> copy, int64_t d) {
  Shift(*copy, d);
  return list.Add(std::move(copy));
}

}  // namespace

QByteArray TMapEditor::SelectedElementJson() const {
  TMapData one;
  if (const TMapLine* l = FSelection.Line())
    one.Lines.Add(l->Clone());
  else if (const TMapSymbol* s = FSelection.Symbol())
    one.Symbols.Add(s->Clone());
  else if (const TMapText* t = FSelection.Text())
    one.Texts.Add(t->Clone());
  else
    return QByteArray();
  return one.ToJsonUtf8();
}

TRepaint TMapEditor::Cut(QByteArray& json) {
  if (GestureInProgress() || FSelection.Empty()) return TRepaint::None;
  json = SelectedElementJson();
  FText.Cancel();  // writing ends with the element
  SaveUndo();
  if (const TMapLine* l = FSelection.Line())
    FData->Lines.Remove(l);
  else if (const TMapSymbol* s = FSelection.Symbol())
    FData->Symbols.Remove(s);
  else if (const TMapText* t = FSelection.Text())
    FData->Texts.Remove(t);
  FSelection.Clear();
  return Requested(TRepaint::All);
}

TRepaint TMapEditor::Paste(const QByteArray& json) {
  if (GestureInProgress()) return TRepaint::None;
  TMapBounds bounds;
  bounds.Elements = 1;  // Bound: one element; a second is refused as it is read
  std::unique_ptr<TMapData> read;
  try {
    read.reset(TMapData::FromJsonUtf8(json, bounds));
  } catch (const EMapError&) {
    return TRepaint::None;  // not map text, or beyond the bounds: nothing is pasted
  }
  if (read->Lines.Count() + read->Symbols.Count() + read->Texts.Count() != 1) return TRepaint::None;

  const int count = json == FLastPasted ? FPasteCount + 1 : 1;
  const int64_t d = int64_t(kStep) * count;
  // The symbol's picture is cut from the sheet by its number, as when a map is opened.
  SymbolSheet::RestoreSymbolImages(FSheet, FSheetRows, *read);
  std::unique_ptr<TMapLine> line(read->Lines.Empty() ? nullptr : read->Lines[0]->Clone());
  std::unique_ptr<TMapSymbol> symbol(read->Symbols.Empty() ? nullptr : read->Symbols[0]->Clone());
  std::unique_ptr<TMapText> text(read->Texts.Empty() ? nullptr : read->Texts[0]->Clone());
  FText.Cancel();
  SaveUndo();
  if (line)
    FSelection = TSelection(AddShifted(FData->Lines, std::move(line), d));
  else if (symbol)
    FSelection = TSelection(AddShifted(FData->Symbols, std::move(symbol), d));
  else
    FSelection = TSelection(AddShifted(FData->Texts, std::move(text), d));
  FLastPasted = json;
  FPasteCount = count;
  return Requested(TRepaint::All);
}

TRepaint TMapEditor::Duplicate() {
  if (GestureInProgress() || FSelection.Empty()) return TRepaint::None;
  std::unique_ptr<TMapLine> line(FSelection.Line() ? FSelection.Line()->Clone() : nullptr);
  std::unique_ptr<TMapSymbol> symbol(FSelection.Symbol() ? FSelection.Symbol()->Clone() : nullptr);
  std::unique_ptr<TMapText> text(FSelection.Text() ? FSelection.Text()->Clone() : nullptr);
  FText.Cancel();
  SaveUndo();
  if (line)
    FSelection = TSelection(AddShifted(FData->Lines, std::move(line), kStep));
  else if (symbol)
    FSelection = TSelection(AddShifted(FData->Symbols, std::move(symbol), kStep));
  else
    FSelection = TSelection(AddShifted(FData->Texts, std::move(text), kStep));
  return Requested(TRepaint::All);
}
