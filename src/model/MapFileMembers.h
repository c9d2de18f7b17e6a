#pragma once
// The members of each element of the map file, in writing order: one list per
// element kind, shared by the writer, the reader and the snapshot comparison
// (SameAs).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "MapModel.h"

// How a member is written, read and compared.
enum class TMemberKind : uint8_t {
  String,  // QString, as is
  Bool,    // bool: the literal, read as "true" in any case
  Float,   // float: decimal with at most 15 significant digits
  Int,     // int32_t
  Color,   // TColor as an ARGB integer
  Style,   // TFontStyles as a bit mask
  Points,  // QList<TPoint>: an array of point objects
  Point,   // TPoint: a nested point object
  PointX,  // a TPoint's X as a flat member of the element
  PointY,  // a TPoint's Y likewise
  False,   // written as false, never read, not a field
  Empty,   // written as the empty string, never read, not a field
};

// One member: its key, its kind and the field it holds (the pointer that
// matches the kind; the others stay null).
template <typename T>
struct TMember {
  const char* Key = nullptr;
  uint8_t Length = 0;
  TMemberKind Kind = TMemberKind::False;
  QString T::*String = nullptr;
  bool T::*Bool = nullptr;
  float T::*Float = nullptr;
  int32_t T::*Int = nullptr;
  TColor T::*Color = nullptr;
  TFontStyles T::*Style = nullptr;
  QList<TPoint> T::*Points = nullptr;
  TPoint T::*Point = nullptr;
};

namespace MapMembers {

template <typename T, size_t N>
constexpr TMember<T> Make(const char (&key)[N], TMemberKind kind) {
  TMember<T> m;
  m.Key = key;
  m.Length = uint8_t(N - 1);
  m.Kind = kind;
  return m;
}
template <typename T, size_t N>
constexpr TMember<T> Str(const char (&key)[N], QString T::*field) {
  TMember<T> m = Make<T>(key, TMemberKind::String);
  m.String = field;
  return m;
}
template <typename T, size_t N>
constexpr TMember<T> Bool(const char (&key)[N], bool T::*field) {
  TMember<T> m = Make<T>(key, TMemberKind::Bool);
  m.Bool = field;
  return m;
}
template <typename T, size_t N>
constexpr TMember<T> Float(const char (&key)[N], float T::*field) {
  TMember<T> m = Make<T>(key, TMemberKind::Float);
  m.Float = field;
  return m;
}
template <typename T, size_t N>
constexpr TMember<T> Int(const char (&key)[N], int32_t T::*field) {
  TMember<T> m = Make<T>(key, TMemberKind::Int);
  m.Int = field;
  return m;
}
template <typename T, size_t N>
constexpr TMember<T> Color(const char (&key)[N], TColor T::*field) {
  TMember<T> m = Make<T>(key, TMemberKind::Color);
  m.Color = field;
  return m;
}
template <typename T, size_t N>
constexpr TMember<T> Style(const char (&key)[N], TFontStyles T::*field) {
  TMember<T> m = Make<T>(key, TMemberKind::Style);
  m.Style = field;
  return m;
}
template <typename T, size_t N>
constexpr TMember<T> Points(const char (&key)[N], QList<TPoint> T::*field) {
  TMember<T> m = Make<T>(key, TMemberKind::Points);
  m.Points = field;
  return m;
}
template <typename T, size_t N>
constexpr TMember<T> Point(const char (&key)[N], TPoint T::*field, TMemberKind kind = TMemberKind::Point) {
  TMember<T> m = Make<T>(key, kind);
  m.Point = field;
  return m;
}

// A point object: one point of a line, or a text's location.
inline constexpr TMember<TPoint> kPoint[] = {
    Make<TPoint>("IsEmpty", TMemberKind::False),
    Int("X", &TPoint::X),
    Int("Y", &TPoint::Y),
};

inline constexpr TMember<TMapLine> kLine[] = {
    Str("LineType", &TMapLine::LineType),
    Str("DrawMode", &TMapLine::DrawMode),
    Str("Text", &TMapLine::Text),
    Bool("IsVertical", &TMapLine::IsVertical),
    Str("FontName", &TMapLine::FontName),
    Float("FontSize", &TMapLine::FontSize),
    Style("TextStyle", &TMapLine::TextStyle),
    Color("TextColorArgb", &TMapLine::TextColor),
    Float("LineWidth", &TMapLine::LineWidth),
    Bool("IsFilled", &TMapLine::IsFilled),
    Color("FillColorArgb", &TMapLine::FillColor),
    Color("LineColorArgb", &TMapLine::LineColor),
    Points("Points", &TMapLine::Points),
};

// The symbol's picture is not stored: the map window cuts it out of the
// symbol sheet again by number.
inline constexpr TMember<TMapSymbol> kSymbol[] = {
    Int("SymbolNumber", &TMapSymbol::SymbolNumber),
    Make<TMapSymbol>("ImageFile", TMemberKind::Empty),
    Point("X", &TMapSymbol::Location, TMemberKind::PointX),
    Point("Y", &TMapSymbol::Location, TMemberKind::PointY),
    Int("Width", &TMapSymbol::Width),
    Int("Height", &TMapSymbol::Height),
    Bool("IsTransparent", &TMapSymbol::IsTransparent),
};

inline constexpr TMember<TMapText> kText[] = {
    Str("Text", &TMapText::Text),
    Str("FontName", &TMapText::FontName),
    Float("FontSize", &TMapText::FontSize),
    Color("TextColorArgb", &TMapText::TextColor),
    Float("Angle", &TMapText::Angle),
    Style("TextStyle", &TMapText::TextStyle),
    Bool("IsVertical", &TMapText::IsVertical),
    Point("Location", &TMapText::Location),
};

// The top-level object: the three lists, in this order.
inline constexpr const char* kLists[] = {"Lines", "Symbols", "Texts"};

// The place of key in a table (for the required members), or -1.
template <typename T, size_t N>
constexpr int IndexOf(const TMember<T> (&table)[N], const char* key) {
  for (size_t i = 0; i < N; ++i) {
    const char* a = table[i].Key;
    const char* b = key;
    while (*a && *a == *b) ++a, ++b;
    if (*a == *b) return int(i);
  }
  return -1;
}

// The members written but never read, one bit each (bit = place in the table).
template <typename T, size_t N>
constexpr uint32_t WriteOnly(const TMember<T> (&table)[N]) {
  uint32_t mask = 0;
  for (size_t i = 0; i < N; ++i)
    if (table[i].Kind == TMemberKind::False || table[i].Kind == TMemberKind::Empty) mask |= 1u << i;
  return mask;
}

}  // namespace MapMembers

// True when every field of the table is equal in a and b (strings and point
// lists by value, floats bit for bit).
template <typename T, size_t N>
bool SameMembers(const T& a, const T& b, const TMember<T> (&table)[N]) {
  for (const TMember<T>& m : table) {
    switch (m.Kind) {
      case TMemberKind::String:
        if (a.*m.String != b.*m.String) return false;
        break;
      case TMemberKind::Bool:
        if (a.*m.Bool != b.*m.Bool) return false;
        break;
      case TMemberKind::Float: {
        const float x = a.*m.Float, y = b.*m.Float;
        if (std::memcmp(&x, &y, sizeof x) != 0) return false;
        break;
      }
      case TMemberKind::Int:
        if (a.*m.Int != b.*m.Int) return false;
        break;
      case TMemberKind::Color:
        if (a.*m.Color != b.*m.Color) return false;
        break;
      case TMemberKind::Style:
        if (a.*m.Style != b.*m.Style) return false;
        break;
      case TMemberKind::Points:
        if (a.*m.Points != b.*m.Points) return false;
        break;
      case TMemberKind::Point:
      case TMemberKind::PointX:
      case TMemberKind::PointY:
        if (a.*m.Point != b.*m.Point) return false;
        break;
      case TMemberKind::False:
      case TMemberKind::Empty:
        break;
    }
  }
  return true;
}

// What an element takes written out (MapFileWriter), in bytes: the least,
// with its shortest values, and the most, but for the strings it holds
// beyond their defaults.
struct TWrittenSizes {
  int64_t Empty = 0;  // the document without elements
  int64_t LineMin = 0, LineMax = 0;  // without its points
  int64_t PointMin = 0, PointMax = 0;
  int64_t SymbolMin = 0, SymbolMax = 0;
  int64_t TextMin = 0, TextMax = 0;
};
TWrittenSizes JsonWrittenSizes();

class QIODevice;
// Writes the document's text (ToJsonUtf8) to out piece by piece; false when
// a write failed.
bool WriteMapJson(const TMapData& data, QIODevice& out);
