#pragma once
// What is selected on the map: nothing, one line, one symbol or one text of
// the document. One value, so that selecting one kind of element drops any
// other and clearing it is one call.

#include "model/MapModel.h"

class TSelection {
 public:
  enum class TKind { None, Line, Symbol, Text };

  TSelection() = default;
  // A null element selects nothing.
  explicit TSelection(const TMapLine* line) : FKind(line ? TKind::Line : TKind::None), FElement(line) {}
  explicit TSelection(const TMapSymbol* symbol) : FKind(symbol ? TKind::Symbol : TKind::None), FElement(symbol) {}
  explicit TSelection(const TMapText* text) : FKind(text ? TKind::Text : TKind::None), FElement(text) {}

  TKind Kind() const { return FKind; }
  bool Empty() const { return FKind == TKind::None; }
  void Clear() { *this = TSelection(); }

  // The selected element of that kind, or nullptr.
  const TMapLine* Line() const { return FKind == TKind::Line ? static_cast<const TMapLine*>(FElement) : nullptr; }
  const TMapSymbol* Symbol() const {
    return FKind == TKind::Symbol ? static_cast<const TMapSymbol*>(FElement) : nullptr;
  }
  const TMapText* Text() const { return FKind == TKind::Text ? static_cast<const TMapText*>(FElement) : nullptr; }

  bool operator==(const TSelection& o) const { return FKind == o.FKind && FElement == o.FElement; }
  bool operator!=(const TSelection& o) const { return !(*this == o); }

 private:
  TKind FKind = TKind::None;
  const void* FElement = nullptr;
};
