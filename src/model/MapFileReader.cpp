// The map file reader: the document built straight from RapidJSON's parse
// events, in one pass and without a parse tree.
//
// RapidJSON parses the structure the document is made of: the top-level
// object, the three lists, their element objects, "Points" and its point
// objects, "Location", and the literals true, false and null. Everything
// else is taken over at the white space before it (SkipWhitespace below,
// which RapidJSON calls there): keys, strings and numbers are read here
// straight from the text, and every other value (an unknown member's, one of
// the wrong kind) is checked and passed over (TJsonSkipper); RapidJSON is
// shown "" in place of a key and null in place of a value. So RapidJSON never
// nests deeper than five levels, never sees a number beyond its range or the
// escape of a lone surrogate, and nothing is built for a value passed over,
// however deep.

#include "MapFileReader.h"

#include <cstring>
#include <type_traits>

using namespace MapJsonScan;

namespace MapReading {

// RapidJSON finds this by argument-dependent lookup: it skips white space
// before every token, and here the reader takes over the values it reads
// itself.
inline void SkipWhitespace(TTextStream& s) { s.Reader->BeforeToken(s); }

}  // namespace MapReading

// The stream is a plain pointer set: RapidJSON may keep a copy of it in
// registers while it reads a token.
template <>
struct rapidjson::StreamTraits<MapReading::TTextStream> {
  enum { copyOptimization = 1 };
};

namespace MapReading {

TMapReader::TOutcome TMapReader::Parse(const char* text, size_t size) {
  FTextBegin = text;
  FTextEnd = text + size;
  TTextStream stream{text, text + size, text, this};
  rapidjson::Reader reader;
  const rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, *this);
  if (FInvalid) return Invalid;
  if (result.IsError()) return Invalid;
  // RapidJSON takes a NUL byte for the end of the text; one after the
  // top-level object is the only one it does not refuse.
  return stream.Src == FTextEnd ? Read : Invalid;
}

void TMapReader::PassOver(TTextStream& s) {
  const char* end = FSkipper.Skip(s.Src, s.End);
  if (end)
    ShowNull(s, end);
  else
    Fail(s);
}

void TMapReader::AtToken(TTextStream& s) {
  if (FArmed == aElement) {
    // An element that is not an object.
    TFrame& array = Top();
    const int64_t index = array.Count++;
    if (array.Kind == fPoints) {
      TPath path = ElementPath();
      path.Member = "Points";
      path.MemberIndex = index;
      SetFault(TFault::NotObject, path);
    } else {
      SetFault(TFault::NotObject, TPath{MapMembers::kLists[Section()], index});
    }
    PassOver(s);
    return;
  }
  FArmed = aKey;  // after this value
  if (!AtMemberValue(s, *s.Src)) PassOver(s);
}

// Returns false when the value is to be passed over.
bool TMapReader::AtMemberValue(TTextStream& s, char c) {
  // A member not read: a literal goes to RapidJSON, which is quicker to read
  // it than to pass it over; anything else is passed over.
  if (FSlot == kNoSlot) return c == 't' || c == 'f' || c == 'n';
  const TFrameKind frame = Top().Kind;
  if (frame == fRoot || (frame == fLine && FSlot == kPointsSlot)) {
    if (c == '[') return true;
    if (frame == fRoot) {
      SetFault(FSlot, TFault::NotArray, TPath{MapMembers::kLists[FSlot]});
    } else {
      TPath path = ElementPath();
      path.Member = "Points";
      SetFault(TFault::NotArray, path);
    }
    return false;
  }
  if (frame == fText && FSlot == kLocationSlot) {
    if (c == '{') return true;
    TPath path = ElementPath();
    path.Member = "Location";
    SetFault(TFault::NotObject, path);
    return false;
  }
  // A scalar member.
  const char* end = ReadScalar(s.Src, s.End);
  if (end)
    ShowNull(s, end);
  else
    Fail(s);
  return true;
}

const char* TMapReader::ReadScalar(const char* p, const char* end) {
  const char* e;
  switch (*p) {
    case '"': {
      bool escaped = false;
      e = ScanString(p, end, &escaped);
      if (e && !escaped) {
        Scalar(p + 1, size_t(e - p - 2));
      } else if (e) {
        Unescape(p + 1, size_t(e - p - 2), FUnescaped);
        Scalar(FUnescaped.data(), FUnescaped.size());
      }
      return e;
    }
    case 't':
      e = ScanLiteral(p, end, "true", 4);
      break;
    case 'f':
      e = ScanLiteral(p, end, "false", 5);
      break;
    case 'n':
      e = ScanLiteral(p, end, "null", 4);
      break;
    case '{':
    case '[':
      Scalar("", 0);
      return FSkipper.Skip(p, end);
    default:
      e = ScanNumber(p, end);
      break;
  }
  if (e) Scalar(p, size_t(e - p));
  return e;
}

const char* TMapReader::ReadObject(const char* p, const char* end) {
  StartObject();
  p = SkipBlanks(p + 1, end);
  if (p != end && *p == '}') {
    EndObject(0);
    return p + 1;
  }
  for (;;) {
    if (p == end || *p != '"') return nullptr;
    bool escaped = false;
    const char* e = ScanString(p, end, &escaped);
    if (!e) return nullptr;
    if (escaped) {
      Unescape(p + 1, size_t(e - p - 2), FUnescaped);
      LookUp(FUnescaped.data(), FUnescaped.size());
    } else {
      LookUp(p + 1, size_t(e - p - 2));
    }
    p = SkipBlanks(e, end);
    if (p == end || *p != ':') return nullptr;
    p = SkipBlanks(p + 1, end);
    if (p == end) return nullptr;
    if (FSlot == kNoSlot) {
      p = *p == '{' || *p == '[' ? FSkipper.Skip(p, end) : ScanScalar(p, end);
    } else if (Top().Kind == fText && FSlot == kLocationSlot) {
      if (*p == '{') {
        p = ReadObject(p, end);
      } else {
        TPath path = ElementPath();
        path.Member = "Location";
        SetFault(TFault::NotObject, path);
        p = FSkipper.Skip(p, end);
      }
    } else {
      p = ReadScalar(p, end);
    }
    if (!p) return nullptr;
    p = SkipBlanks(p, end);
    if (p == end) return nullptr;
    if (*p == '}') {
      EndObject(0);
      return p + 1;
    }
    if (*p != ',') return nullptr;
    p = SkipBlanks(p + 1, end);
  }
}

void TMapReader::ReadKey(TTextStream& s) {
  bool escaped = false;
  const char* end = ScanString(s.Src, s.End, &escaped);
  if (!end) {
    Fail(s);
    return;
  }
  const char* k = s.Src + 1;
  size_t n = size_t(end - s.Src - 2);
  if (escaped) {
    Unescape(k, n, FUnescaped);
    k = FUnescaped.data();
    n = FUnescaped.size();
  }
  LookUp(k, n);
  Show(s, "\"\"", 2, end);
}

void TMapReader::LookUp(const char* k, size_t n) {
  FArmed = aMember;
  FSlot = kNoSlot;
  if (n == 0) return;
  uint32_t writeOnly = 0;
  switch (Top().Kind) {
    case fRoot:
      for (int i = 0; i < 3; ++i)
        if (std::strlen(MapMembers::kLists[i]) == n && std::memcmp(MapMembers::kLists[i], k, n) == 0)
          FSlot = i;
      break;
    case fLine:
      FSlot = Find(MapMembers::kLine, k, n);
      break;
    case fPoint:
    case fLocation:
      FSlot = Find(MapMembers::kPoint, k, n);
      writeOnly = kPointWriteOnly;
      break;
    case fSymbol:
      FSlot = Find(MapMembers::kSymbol, k, n);
      writeOnly = kSymbolWriteOnly;
      break;
    case fText:
      FSlot = Find(MapMembers::kText, k, n);
      break;
    default:
      break;
  }
  if (FSlot == kNoSlot) return;
  const uint32_t bit = 1u << FSlot;
  uint32_t& seen = Top().Seen;
  if ((seen | writeOnly) & bit)
    FSlot = kNoSlot;  // a later member of the same name, or one written only
  else
    seen |= bit;
}

bool TMapReader::StartObject() {
  FArmed = aKey;
  if (FDepth == 0) {
    Push(fRoot);
    return true;
  }
  TFrame& top = Top();
  switch (top.Kind) {
    case fLines:
      ++top.Count;
      // New elements come from make_shared, one allocation for the element
      // and its count; the document is their only owner all the same.
      FLine = FData->Lines.AddShared(std::make_shared<TMapLine>());
      Push(fLine);
      return true;
    case fPoints:
      ++top.Count;
      FPoint = TPoint();
      FXY = &FPoint;
      Push(fPoint);
      return true;
    case fSymbols:
      ++top.Count;
      FSymbol = FData->Symbols.AddShared(std::make_shared<TMapSymbol>());
      Push(fSymbol);
      return true;
    case fTexts:
      ++top.Count;
      FText = FData->Texts.AddShared(std::make_shared<TMapText>());
      Push(fText);
      return true;
    case fText:  // its "Location"
      FXY = &FText->Location;
      Push(fLocation);
      return true;
    default:
      return false;
  }
}

bool TMapReader::StartArray() {
  if (FDepth == 0) {
    FInvalid = true;  // the text is an array
    return false;
  }
  // "Lines", "Symbols", "Texts" or "Points", let through by AtMemberValue.
  if (Top().Kind == fRoot)
    Push(FSlot == kLines ? fLines : FSlot == kSymbols ? fSymbols : fTexts);
  else
    Push(fPoints);
  FArmed = aElement;
  return true;
}

bool TMapReader::EndObject(rapidjson::SizeType) {
  const TFrame frame = FFrames[--FDepth];
  switch (frame.Kind) {
    case fRoot:
      for (int i = 0; i < 3; ++i) {
        if (frame.Seen & (1u << i)) continue;
        SetFault(i, TFault::Missing, TPath{MapMembers::kLists[i]});
      }
      break;
    case fLine:
      if (!(frame.Seen & (1u << kPointsSlot))) {
        TPath path = ElementPath();
        path.Member = "Points";
        SetFault(TFault::Missing, path);
      }
      break;
    case fPoint:
      FLine->Points.append(FPoint);
      break;
    case fText:
      if (!(frame.Seen & (1u << kLocationSlot))) {
        TPath path = ElementPath();
        path.Member = "Location";
        SetFault(TFault::Missing, path);
      }
      break;
    default:
      break;
  }
  // Back in an array: its next element or its end comes.
  if (FDepth == 0)
    FArmed = aNone;
  else if (Top().Kind == fLines || Top().Kind == fPoints || Top().Kind == fSymbols || Top().Kind == fTexts)
    FArmed = aElement;
  else
    FArmed = aKey;
  return true;
}

bool TMapReader::EndArray(rapidjson::SizeType) {
  --FDepth;
  FArmed = aKey;  // arrays read are members' values
  return true;
}

bool TMapReader::Scalar(const char* s, size_t n) {
  if (FDepth == 0) {
    FInvalid = true;  // the text is a bare scalar
    return false;
  }
  if (FSlot == kNoSlot) return true;
  switch (Top().Kind) {
    case fLine:
      Apply(*FLine, MapMembers::kLine[FSlot], s, n);
      break;
    case fPoint:
    case fLocation:
      Apply(*FXY, MapMembers::kPoint[FSlot], s, n);
      break;
    case fSymbol:
      Apply(*FSymbol, MapMembers::kSymbol[FSlot], s, n);
      break;
    case fText:
      Apply(*FText, MapMembers::kText[FSlot], s, n);
      break;
    default:
      break;
  }
  return true;
}

template <typename T>
void TMapReader::Apply(T& target, const TMember<T>& m, const char* s, size_t n) {
  int32_t v;
  switch (m.Kind) {
    case TMemberKind::String: {
      // Short strings are the ones maps repeat.
      const size_t offset = std::is_same_v<T, TMapText> ? std::size(MapMembers::kLine) : 0;
      if (n <= 64)
        target.*m.String = FRepeated[offset + size_t(FSlot)].Decode(s, n, s >= FTextBegin && s < FTextEnd);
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

TMapData* TMapData::FromJsonUtf8(const QByteArray& utf8) {
  const char* text = utf8.constData();
  const size_t size = size_t(utf8.size());
  if (int64_t(size) > MaxMapJsonBytes) throw EMapError(MapJsonTooLargeMessage());
  // A byte-order mark is not white space in JSON text.
  if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) throw EMapError(InvalidMapJsonMessage());
  TMapReader reader;
  if (reader.Parse(text, size) == TMapReader::Invalid) throw EMapError(InvalidMapJsonMessage());
  if (reader.Fault().Kind != TFault::None) throw EMapError(reader.Fault().Message());
  return reader.Take();
}
