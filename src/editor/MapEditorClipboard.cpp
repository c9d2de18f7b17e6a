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

// A copy of one element, whichever kind it is (the others stay null).
struct TElementCopy {
  std::unique_ptr<TMapLine> Line;
  std::unique_ptr<TMapSymbol> Symbol;
  std::unique_ptr<TMapText> Text;
};

TElementCopy CopyOf(const TMapLine* line, const TMapSymbol* symbol, const TMapText* text) {
  TElementCopy copy;
  copy.Line.reset(line ? line->Clone() : nullptr);
  copy.Symbol.reset(symbol ? symbol->Clone() : nullptr);
  copy.Text.reset(text ? text->Clone() : nullptr);
  return copy;
}

// The copy added to data d further right and down; it is what is selected next.
TSelection AddShifted(TMapData& data, TElementCopy copy, int64_t d) {
  if (copy.Line) return TSelection(AddShifted(data.Lines, std::move(copy.Line), d));
  if (copy.Symbol) return TSelection(AddShifted(data.Symbols, std::move(copy.Symbol), d));
  return TSelection(AddShifted(data.Texts, std::move(copy.Text), d));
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
  TElementCopy copy = CopyOf(read->Lines.Empty() ? nullptr : read->Lines[0],
                             read->Symbols.Empty() ? nullptr : read->Symbols[0],
                             read->Texts.Empty() ? nullptr : read->Texts[0]);
  FText.Cancel();
  SaveUndo();
  FSelection = AddShifted(*FData, std::move(copy), d);
  FLastPasted = json;
  FPasteCount = count;
  return Requested(TRepaint::All);
}

TRepaint TMapEditor::Duplicate() {
  if (GestureInProgress() || FSelection.Empty()) return TRepaint::None;
  TElementCopy copy = CopyOf(FSelection.Line(), FSelection.Symbol(), FSelection.Text());
  FText.Cancel();
  SaveUndo();
  FSelection = AddShifted(*FData, std::move(copy), kStep);
  return Requested(TRepaint::All);
}
