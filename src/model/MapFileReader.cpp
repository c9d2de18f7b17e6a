// The map file reader: a recursive descent over the bytes of the text. The
// structure the document is made of (the top-level object, the three lists,
// their elements, "Points" and its points, "Location") is read by one
// function each and never nests deeper than five levels; every other value is
// checked and passed over without building anything (TJsonSkipper), however
// deep. Keys, strings, numbers and literals are scanned by MapFileScan.h.

#include "MapFileReader.h"

#include <algorithm>
#include <type_traits>

namespace MapReading {

namespace {

// What elements take written out, beyond the strings they hold (MapFileWriter).
const TWrittenSizes& Sizes() {
  static const TWrittenSizes sizes = JsonWrittenSizes();
  return sizes;
}

}  // namespace

TMapReader::TOutcome TMapReader::Parse(const char* text, size_t size) {
  FBegin = text;
  FEnd = text + size;
  FWrittenMin = FWrittenMax = Sizes().Empty;
  const char* p = SkipBlanks(text, FEnd);
  if (p == FEnd || *p != '{') return Invalid;
  p = Root(p);
  if (FOutcome != Read) return FOutcome;
  if (!p || SkipBlanks(p, FEnd) != FEnd) return Invalid;
  // The document must write out within the bound it was read in, so that
  // whatever opens can be saved; the count above is an upper bound, and only
  // near the bound is the written size worked out exactly.
  if (FWrittenMax > FBounds.TextBytes && int64_t(FData->JsonSize()) > FBounds.TextBytes) return TooLargeToSave;
  return Read;
}

const char* TMapReader::Root(const char* p) {
  uint32_t seen = 0;
  static constexpr TMember<TMapData> kRoot[] = {
      MapMembers::Make<TMapData>("Lines", TMemberKind::Points),
      MapMembers::Make<TMapData>("Symbols", TMemberKind::Points),
      MapMembers::Make<TMapData>("Texts", TMemberKind::Points),
  };
  p = Members(p, kRoot, 0, seen, [this](int slot, const char* v) {
    if (*v == '[') return List(slot, v);
    SetFault(slot, TFault::NotArray, TPath{MapMembers::kLists[slot]});
    return PassOver(v);
  });
  for (int i = 0; p && i < 3; ++i)
    if (!(seen & (1u << i))) SetFault(i, TFault::Missing, TPath{MapMembers::kLists[i]});
  return p;
}

const char* TMapReader::List(int section, const char* p) {
  p = SkipBlanks(p + 1, FEnd);
  if (p == FEnd) return nullptr;
  if (*p == ']') return p + 1;
  // Room for as many elements as the rest of the text holds written out as
  // the writer writes them, so that the lists of a saved map grow once.
  const int64_t least = section == kLines ? Sizes().LineMin : section == kSymbols ? Sizes().SymbolMin : Sizes().TextMin;
  const int room = int(std::min(FBounds.Elements, (FEnd - p) / least));
  if (section == kLines) FData->Lines.Reserve(room);
  if (section == kSymbols) FData->Symbols.Reserve(room);
  if (section == kTexts) FData->Texts.Reserve(room);
  for (int64_t index = 0;; ++index) {
    if (*p != '{') {
      SetFault(section, TFault::NotObject, TPath{MapMembers::kLists[section], index});
      p = PassOver(p);
    } else if (section == kLines) {
      p = Line(p, index);
    } else if (section == kSymbols) {
      p = Symbol(p);
    } else {
      p = Text(p, index);
    }
    if (!p) return nullptr;
    p = SkipBlanks(p, FEnd);
    if (p == FEnd) return nullptr;
    if (*p == ']') return p + 1;
    if (*p != ',') return nullptr;
    p = SkipBlanks(p + 1, FEnd);
    if (p == FEnd) return nullptr;
  }
}

const char* TMapReader::Line(const char* p, int64_t index) {
  if (!Count(Sizes().LineMin, Sizes().LineMax, true)) return nullptr;
  // The element is built here and goes into the list whole.
  TMapLine line;
  uint32_t seen = 0;
  p = Members(p, MapMembers::kLine, 0, seen, [&](int slot, const char* v) -> const char* {
    if (slot != kPointsSlot) return Scalar(v, line, MapMembers::kLine[slot], slot);
    if (*v == '[') return Points(v, line, index);
    SetFault(kLines, TFault::NotArray, TPath{"Lines", index, "Points"});
    return PassOver(v);
  });
  if (!p) return nullptr;
  if (!(seen & (1u << kPointsSlot))) SetFault(kLines, TFault::Missing, TPath{"Lines", index, "Points"});
  FData->Lines.Add(std::move(line));
  return p;
}

const char* TMapReader::Points(const char* p, TMapLine& line, int64_t index) {
  p = SkipBlanks(p + 1, FEnd);
  if (p == FEnd) return nullptr;
  if (*p == ']') return p + 1;
  // The points gather in a buffer kept from line to line and go to the line
  // in one allocation of their exact size.
  FPoints.clear();
  for (int64_t i = 0;; ++i) {
    if (*p == '{') {
      if (!Count(Sizes().PointMin, Sizes().PointMax, false)) return nullptr;
      FPoints.emplace_back();
      p = Point(p, FPoints.back());
    } else {
      SetFault(kLines, TFault::NotObject, TPath{"Lines", index, "Points", i});
      p = PassOver(p);
    }
    if (!p) return nullptr;
    p = SkipBlanks(p, FEnd);
    if (p == FEnd) return nullptr;
    if (*p == ']') break;
    if (*p != ',') return nullptr;
    p = SkipBlanks(p + 1, FEnd);
    if (p == FEnd) return nullptr;
  }
  line.Points = QList<TPoint>(FPoints.begin(), FPoints.end());
  return p + 1;
}

const char* TMapReader::Point(const char* p, TPoint& point) {
  static constexpr uint32_t kWriteOnly = MapMembers::WriteOnly(MapMembers::kPoint);
  uint32_t seen = 0;
  return Members(p, MapMembers::kPoint, kWriteOnly, seen, [&](int slot, const char* v) {
    return Scalar(v, point, MapMembers::kPoint[slot], slot);
  });
}

const char* TMapReader::Symbol(const char* p) {
  if (!Count(Sizes().SymbolMin, Sizes().SymbolMax, true)) return nullptr;
  static constexpr uint32_t kWriteOnly = MapMembers::WriteOnly(MapMembers::kSymbol);
  TMapSymbol symbol;
  uint32_t seen = 0;
  p = Members(p, MapMembers::kSymbol, kWriteOnly, seen, [&](int slot, const char* v) {
    return Scalar(v, symbol, MapMembers::kSymbol[slot], slot);
  });
  if (p) FData->Symbols.Add(std::move(symbol));
  return p;
}

const char* TMapReader::Text(const char* p, int64_t index) {
  if (!Count(Sizes().TextMin, Sizes().TextMax, true)) return nullptr;
  TMapText text;
  uint32_t seen = 0;
  p = Members(p, MapMembers::kText, 0, seen, [&](int slot, const char* v) -> const char* {
    if (slot != kLocationSlot) return Scalar(v, text, MapMembers::kText[slot], slot);
    if (*v == '{') return Point(v, text.Location);
    SetFault(kTexts, TFault::NotObject, TPath{"Texts", index, "Location"});
    return PassOver(v);
  });
  if (!p) return nullptr;
  if (!(seen & (1u << kLocationSlot))) SetFault(kTexts, TFault::Missing, TPath{"Texts", index, "Location"});
  FData->Texts.Add(std::move(text));
  return p;
}

template <typename T, size_t N, typename F>
const char* TMapReader::Members(const char* p, const TMember<T> (&table)[N], uint32_t skip, uint32_t& seen,
                                F&& value) {
  p = SkipBlanks(p + 1, FEnd);
  if (p == FEnd) return nullptr;
  if (*p == '}') return p + 1;
  // The member the writer writes next: keys in the writer's order are
  // matched at once.
  int expect = 0;
  for (;;) {
    if (*p != '"') return nullptr;
    int slot;
    if (!(p = Key(p, table, expect, slot))) return nullptr;
    p = SkipBlanks(p, FEnd);
    if (p == FEnd || *p != ':') return nullptr;
    p = SkipBlanks(p + 1, FEnd);
    if (p == FEnd) return nullptr;
    if (slot == kNoSlot) {
      p = PassOver(p);
    } else {
      expect = slot + 1;
      const uint32_t bit = 1u << slot;
      if ((seen | skip) & bit) {
        p = PassOver(p);  // a later member of the same name, or one written only
      } else {
        seen |= bit;
        p = value(slot, p);
      }
    }
    if (!p) return nullptr;
    p = SkipBlanks(p, FEnd);
    if (p == FEnd) return nullptr;
    if (*p == '}') return p + 1;
    if (*p != ',') return nullptr;
    p = SkipBlanks(p + 1, FEnd);
    if (p == FEnd) return nullptr;
  }
}

template <typename T, size_t N>
const char* TMapReader::Key(const char* p, const TMember<T> (&table)[N], int expect, int& slot) {
  if (size_t(expect) < N) {
    const TMember<T>& m = table[expect];
    if (FEnd - p > m.Length + 1 && p[m.Length + 1] == '"') {
      size_t i = 0;
      while (i < m.Length && p[1 + i] == m.Key[i]) ++i;
      if (i == m.Length) {
        slot = expect;
        return p + m.Length + 2;
      }
    }
  }
  bool escaped = false;
  const char* e = ScanString(p, FEnd, &escaped);
  if (!e) return nullptr;
  const char* k = p + 1;
  size_t n = size_t(e - p - 2);
  if (escaped) {
    Unescape(k, n, FUnescaped);
    k = FUnescaped.data();
    n = FUnescaped.size();
  }
  slot = kNoSlot;
  for (size_t i = 0; i < N && n > 0; ++i) {
    if (table[i].Length == n && std::memcmp(table[i].Key, k, n) == 0) {
      slot = int(i);
      break;
    }
  }
  return e;
}

template <typename T>
const char* TMapReader::Scalar(const char* p, T& target, const TMember<T>& m, int slot) {
  const char* e;
  switch (*p) {
    case '"': {
      bool escaped = false;
      e = ScanString(p, FEnd, &escaped);
      if (e && !escaped) {
        Apply(target, m, slot, p + 1, size_t(e - p - 2));
      } else if (e) {
        Unescape(p + 1, size_t(e - p - 2), FUnescaped);
        Apply(target, m, slot, FUnescaped.data(), FUnescaped.size());
      }
      if (e && m.Kind == TMemberKind::String) FWrittenMax += e - p;
      return e;
    }
    case 't':
      e = ScanLiteral(p, FEnd, "true", 4);
      break;
    case 'f':
      e = ScanLiteral(p, FEnd, "false", 5);
      break;
    case 'n':
      e = ScanLiteral(p, FEnd, "null", 4);
      break;
    case '{':
    case '[':
      Apply(target, m, slot, "", 0);
      return FSkipper.Skip(p, FEnd);
    default:
      e = ScanNumber(p, FEnd);
      break;
  }
  if (e) {
    Apply(target, m, slot, p, size_t(e - p));
    if (m.Kind == TMemberKind::String) FWrittenMax += e - p;
  }
  return e;
}

namespace {

void ApplyInt(int32_t& target, const char* s, size_t n) {
  // The common literal, a minus sign or none and up to nine digits, here;
  // everything else by the full rules.
  const bool negative = n > 0 && s[0] == '-';
  if (n - negative >= 1 && n - negative <= 9) {
    int32_t v = 0;
    size_t i = negative;
    for (; i < n; ++i) {
      const unsigned digit = unsigned(static_cast<unsigned char>(s[i])) - '0';
      if (digit > 9) break;
      v = v * 10 + int32_t(digit);
    }
    if (i == n) {
      target = negative ? -v : v;
      return;
    }
  }
  int32_t v;
  if (JsonTextToInt(s, n, v)) target = v;
}

}  // namespace

template <typename T>
void TMapReader::Apply(T& target, const TMember<T>& m, int slot, const char* s, size_t n) {
  int32_t v;
  switch (m.Kind) {
    case TMemberKind::String: {
      // Short strings are the ones maps repeat.
      const size_t offset = std::is_same_v<T, TMapText> ? std::size(MapMembers::kLine) : 0;
      if (n <= 64)
        target.*m.String = FRepeated[offset + size_t(slot)].Decode(s, n, s >= FBegin && s < FEnd);
      else
        target.*m.String = JsonDecodeString(s, n);
      break;
    }
    case TMemberKind::Bool:
      target.*m.Bool = JsonTextIsTrue(s, n);
      break;
    case TMemberKind::Float: {
      float f;
      if (JsonTextToFloat(s, n, f)) target.*m.Float = f;
      break;
    }
    case TMemberKind::Int:
      ApplyInt(target.*m.Int, s, n);
      break;
    case TMemberKind::Color:
      if (JsonTextToInt(s, n, v)) target.*m.Color = ArgbToColor(v);
      break;
    case TMemberKind::Style:
      if (JsonTextToInt(s, n, v)) target.*m.Style = IntToStyles(v);
      break;
    case TMemberKind::PointX:
      ApplyInt((target.*m.Point).X, s, n);
      break;
    case TMemberKind::PointY:
      ApplyInt((target.*m.Point).Y, s, n);
      break;
    default:  // the members not read, and the structures
      break;
  }
}

}  // namespace MapReading

using namespace MapReading;

TMapData* TMapData::FromJson(const QString& json) { return FromJsonUtf8(json.toUtf8()); }

TMapData* TMapData::FromJsonUtf8(const QByteArray& utf8, const TMapBounds& bounds) {
  const char* text = utf8.constData();
  const size_t size = size_t(utf8.size());
  if (int64_t(size) > std::min(bounds.TextBytes, MaxMapJsonBytes)) throw EMapError(MapJsonTooLargeMessage());
  // A byte-order mark is not white space in JSON text.
  if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) throw EMapError(InvalidMapJsonMessage());
  TMapReader reader(bounds);
  switch (reader.Parse(text, size)) {
    case TMapReader::Invalid:
      throw EMapError(InvalidMapJsonMessage());
    case TMapReader::TooManyElements:
      throw EMapError(MapTooManyElementsMessage());
    case TMapReader::TooLargeToSave:
      throw EMapError(MapTooLargeToOpenMessage());
    case TMapReader::Read:
      break;
  }
  if (reader.Fault().Kind != TFault::None) throw EMapError(reader.Fault().Message());
  return reader.Take();
}
