/*
 * Copies and compares map documents and converts colours and styles to and from the integers in
 * the map file. A document comparison runs list by list and element by element, using the same
 * member tables the file writer walks.
 */
#include "MapModel.h"

#include "MapFileMembers.h"

namespace {

template <typename T>
bool SameLists(const TObjectList<T>& a, const TObjectList<T>& b) {
  // Equal counts keep b[i] in range below; order matters, so the same elements rearranged compare
  // as different.
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (!a[i]->SameAs(*b[i])) return false;
  return true;
}
}  // namespace

TMapLine* TMapLine::Clone() const { return new TMapLine(*this); }

TMapSymbol* TMapSymbol::Clone() const { return new TMapSymbol(*this); }

TMapText* TMapText::Clone() const { return new TMapText(*this); }

bool TMapLine::SameAs(const TMapLine& o) const { return SameMembers(*this, o, MapMembers::kLine); }

bool TMapSymbol::SameAs(const TMapSymbol& o) const {
  // The writer's member kinds include no bitmap, so the picture and its transparency are compared
  // here, ahead of the table.
  return Image.SharesPixelsWith(o.Image) && Image.Transparent() == o.Image.Transparent() &&
         Image.TransparentColor() == o.Image.TransparentColor() && SameMembers(*this, o, MapMembers::kSymbol);
}

bool TMapText::SameAs(const TMapText& o) const { return SameMembers(*this, o, MapMembers::kText); }

bool TMapData::SameAs(const TMapData& other) const {
  return SameLists(Lines, other.Lines) && SameLists(Symbols, other.Symbols) && SameLists(Texts, other.Texts);
}

TMapData* TMapData::Clone() const {
  auto copy = std::make_unique<TMapData>();  // freed when a copy runs out of memory
  copy->Lines.Reserve(Lines.Count());
  for (const TMapLine* l : Lines) copy->Lines.Add(*l);
  copy->Symbols.Reserve(Symbols.Count());
  for (const TMapSymbol* s : Symbols) copy->Symbols.Add(*s);
  copy->Texts.Reserve(Texts.Count());
  for (const TMapText* t : Texts) copy->Texts.Add(*t);
  // The caller owns the returned document.
  return copy.release();
}

int32_t ColorToArgb(TColor color) {
  const uint32_t rgb =
      (uint32_t(ColorR(color)) << 16) | (uint32_t(ColorG(color)) << 8) | uint32_t(ColorB(color));
  // Alpha is forced opaque, so most results are negative: white gives -1, pure red -65536.
  return int32_t(0xFF000000u | rgb);
}

TColor ArgbToColor(int32_t argb) {
  const uint32_t v = uint32_t(argb);
  // The top byte is dropped, so colours differing only in alpha read alike.
  return RGBColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

// Only the low four bits survive: 0x13 becomes 3.
int32_t StylesToInt(TFontStyles styles) { return int32_t(styles & 0x0F); }

TFontStyles IntToStyles(int32_t value) { return TFontStyles(value & 0x0F); }
