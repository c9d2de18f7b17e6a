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

#include <rapidjson/reader.h>

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "MapFileMembers.h"
#include "MapJson.h"

namespace {

class TMapReader;

// The text as RapidJSON reads it, like rapidjson::MemoryStream. For a while
// after a value was passed over, it reads the "null" shown in the value's
// place (TMapReader::Resume returns to the text).
struct TTextStream {
  typedef char Ch;
  const char* Src;
  const char* End;
  const char* Begin;
  TMapReader* Reader;

  Ch Peek() const { return Src != End ? *Src : '\0'; }
  Ch Take() { return Src != End ? *Src++ : '\0'; }
  size_t Tell() const { return size_t(Src - Begin); }
  // Read only: the parse is never in place.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }
};

inline bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The first byte at or after p that is no JSON white space.
const char* SkipBlankRun(const char* p, const char* end) {
#ifdef __SSE2__
  // Sixteen bytes in one step: the first that is no blank is the lowest bit
  // clear in the mask of blanks.
  const __m128i blank = _mm_set1_epi8(' '), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'),
                tab = _mm_set1_epi8('\t');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, cr)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, tab)));
    const unsigned mask = unsigned(_mm_movemask_epi8(any));
    if (mask != 0xFFFF) return p + __builtin_ctz(~mask);
    p += 16;
  }
#endif
  while (p != end && IsBlank(*p)) ++p;
  return p;
}

// Most tokens follow the one before without white space.
inline const char* SkipBlanks(const char* p, const char* end) {
  return p != end && static_cast<unsigned char>(*p) > ' ' ? p : SkipBlankRun(p, end);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The end of the JSON number at p, or nullptr when there is none.
const char* ScanNumber(const char* p, const char* end) {
  if (p != end && *p == '-') ++p;
  if (p == end) return nullptr;
  if (*p == '0') {
    ++p;
  } else if (IsDigit(*p)) {
    while (p != end && IsDigit(*p)) ++p;
  } else {
    return nullptr;
  }
  if (p != end && *p == '.') {
    ++p;
    if (p == end || !IsDigit(*p)) return nullptr;
    while (p != end && IsDigit(*p)) ++p;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !IsDigit(*p)) return nullptr;
    while (p != end && IsDigit(*p)) ++p;
  }
  return p;
}

// The end of the JSON string at p (at its opening quotation mark), or nullptr
// when it is not well-formed (strict UTF-8 included). Escapes of lone
// surrogates are accepted: the reader reads each as U+FFFD.
const char* ScanString(const char* p, const char* end, bool* escaped = nullptr) {
  ++p;
  while (p != end) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"') return p + 1;
    if (c < 0x20) return nullptr;
    if (c >= 0x80) {
      const size_t len = JsonUtf8Length(p, size_t(end - p));
      if (len == 0) return nullptr;
      p += len;
      continue;
    }
    if (c != '\\') {
      ++p;
      continue;
    }
    if (escaped) *escaped = true;
    if (end - p < 2) return nullptr;
    switch (p[1]) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        p += 2;
        break;
      case 'u':
        if (end - p < 6 || !IsHex(p[2]) || !IsHex(p[3]) || !IsHex(p[4]) || !IsHex(p[5])) return nullptr;
        p += 6;
        break;
      default:
        return nullptr;
    }
  }
  return nullptr;
}

const char* ScanLiteral(const char* p, const char* end, const char* literal, size_t n) {
  return size_t(end - p) >= n && std::memcmp(p, literal, n) == 0 ? p + n : nullptr;
}

// The end of the string, number or literal at p, or nullptr.
const char* ScanScalar(const char* p, const char* end) {
  switch (*p) {
    case '"':
      return ScanString(p, end);
    case 't':
      return ScanLiteral(p, end, "true", 4);
    case 'f':
      return ScanLiteral(p, end, "false", 5);
    case 'n':
      return ScanLiteral(p, end, "null", 4);
    default:
      return ScanNumber(p, end);
  }
}

unsigned Hex4(const char* p) {
  unsigned v = 0;
  for (int k = 0; k < 4; ++k) {
    const char c = p[k];
    v = v * 16 + unsigned(IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return v;
}

// The UTF-8 of the string body s[0, n) that ScanString passed, its escapes
// decoded; the escape of a lone surrogate gives U+FFFD.
void Unescape(const char* s, size_t n, std::string& out) {
  out.clear();
  const char* const end = s + n;
  while (s != end) {
    if (*s != '\\') {
      const char* run = s;
      while (s != end && *s != '\\') ++s;
      out.append(run, size_t(s - run));
      continue;
    }
    const char e = s[1];
    s += 2;
    switch (e) {
      case 'b':
        out += '\b';
        continue;
      case 'f':
        out += '\f';
        continue;
      case 'n':
        out += '\n';
        continue;
      case 'r':
        out += '\r';
        continue;
      case 't':
        out += '\t';
        continue;
      case 'u':
        break;
      default:  // quotation mark, backslash, slash
        out += e;
        continue;
    }
    uint32_t cp = Hex4(s);
    s += 4;
    if (cp >= 0xD800 && cp <= 0xDBFF && end - s >= 6 && s[0] == '\\' && s[1] == 'u') {
      const unsigned low = Hex4(s + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        s += 6;
      }
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
}

// Checks and passes over one JSON value, accepting what RapidJSON's parser
// accepts (and numbers beyond the double range). Nothing is built: the open
// objects and arrays are one bit each (object or array).
class TJsonSkipper {
 public:
  // The end of the value that starts at p (after any white space), or
  // nullptr when it is not well-formed.
  const char* Skip(const char* p, const char* end) {
    FDepth = 0;
    for (;;) {
      // A value.
      p = SkipBlanks(p, end);
      if (p == end) return nullptr;
      switch (*p) {
        case '{':
          p = SkipBlanks(p + 1, end);
          if (p != end && *p == '}') {
            ++p;
            break;
          }
          Push(true);
          if (!(p = Key(p, end))) return nullptr;
          continue;
        case '[':
          p = SkipBlanks(p + 1, end);
          if (p != end && *p == ']') {
            ++p;
            break;
          }
          Push(false);
          continue;
        case '"':
          p = ScanString(p, end);
          break;
        case 't':
          p = ScanLiteral(p, end, "true", 4);
          break;
        case 'f':
          p = ScanLiteral(p, end, "false", 5);
          break;
        case 'n':
          p = ScanLiteral(p, end, "null", 4);
          break;
        default:
          p = ScanNumber(p, end);
          break;
      }
      if (!p) return nullptr;
      // After a value: the next member or element, or the end of the open
      // objects and arrays.
      for (;;) {
        if (FDepth == 0) return p;
        p = SkipBlanks(p, end);
        if (p == end) return nullptr;
        const bool object = Top();
        if (*p == ',') {
          ++p;
          if (object && !(p = Key(p, end))) return nullptr;
          break;
        }
        if (*p != (object ? '}' : ']')) return nullptr;
        ++p;
        --FDepth;
      }
    }
  }

 private:
  // A member's key and colon; p is after "{" or ",".
  static const char* Key(const char* p, const char* end) {
    p = SkipBlanks(p, end);
    if (p == end || *p != '"' || !(p = ScanString(p, end))) return nullptr;
    p = SkipBlanks(p, end);
    if (p == end || *p != ':') return nullptr;
    return p + 1;
  }
  void Push(bool object) {
    // Bound: one bit per open level, so at most an eighth of the text.
    if (FDepth / 64 == FBits.size()) FBits.push_back(0);
    const uint64_t bit = uint64_t(1) << (FDepth % 64);
    if (object)
      FBits[FDepth / 64] |= bit;
    else
      FBits[FDepth / 64] &= ~bit;
    ++FDepth;
  }
  bool Top() const { return (FBits[(FDepth - 1) / 64] >> ((FDepth - 1) % 64)) & 1; }

  std::vector<uint64_t> FBits;
  size_t FDepth = 0;
};

// Where a required value sits, for the messages: "Lines", "Lines[2]",
// "Lines[2].Points", "Lines[2].Points[7]".
struct TPath {
  const char* Array = nullptr;
  int64_t Index = -1;
  const char* Member = nullptr;
  int64_t MemberIndex = -1;

  QString Text() const {
    QString s = QLatin1String(Array);
    if (Index >= 0) s += QStringLiteral("[%1]").arg(Index);
    if (Member) s += QLatin1Char('.') + QLatin1String(Member);
    if (MemberIndex >= 0) s += QStringLiteral("[%1]").arg(MemberIndex);
    return s;
  }
};

// A document fault: a required value missing or of the wrong kind.
struct TFault {
  enum TKind : uint8_t { None, Missing, NotArray, NotObject } Kind = None;
  TPath Path;

  QString Message() const {
    if (Kind == Missing) return QStringLiteral("地図JSONに「%1」がありません。").arg(Path.Text());
    return QStringLiteral("地図JSONの「%1」が%2ではありません。")
        .arg(Path.Text(), Kind == NotArray ? QStringLiteral("配列") : QStringLiteral("オブジェクト"));
  }
};

// The latest value of a string member that maps tend to repeat (line types,
// drawing modes, font names): a repeat shares the string instead of decoding
// the bytes again.
struct TRepeated {
  bool Set = false;
  std::string Bytes;
  QString Value;

  const QString& Decode(const char* s, size_t n) {
    if (!Set || n != Bytes.size() || std::memcmp(Bytes.data(), s, n) != 0) {
      Set = true;
      Bytes.assign(s, n);
      Value = JsonDecodeString(s, n);
    }
    return Value;
  }
};

// Builds the document from the parse events. Of each object it reads the
// first member of each name, every scalar from its text by the rules of
// MapJson.h. A required value missing or of the wrong kind is a fault; the
// parse goes on to the end all the same (a fault does not hide a text that
// is no JSON), and of the faults the first in reading order is reported:
// "Lines" before "Symbols" before "Texts", each element in turn.
class TMapReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TMapReader> {
 public:
  enum TOutcome { Read, Invalid };

  TOutcome Parse(const char* text, size_t size);

  // The first fault in reading order, or None.
  const TFault& Fault() const {
    for (const TFault& f : FFaults)
      if (f.Kind != TFault::None) return f;
    return FFaults[0];
  }
  TMapData* Take() { return FData.release(); }

  // Parse events; false stops the parse.
  bool Null() {
    if (FShown) {
      FShown = false;  // the "null" shown in place of a value passed over
      return true;
    }
    return Scalar("null", 4);
  }
  bool Bool(bool b) { return b ? Scalar("true", 4) : Scalar("false", 5); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) { return Scalar(s, n); }
  bool String(const char* s, rapidjson::SizeType n, bool) { return Scalar(s, n); }
  // Every key is read in BeforeToken and shown to RapidJSON as "".
  bool Key(const char*, rapidjson::SizeType, bool) {
    FShown = false;
    return true;
  }
  bool StartObject();
  bool StartArray();
  bool EndObject(rapidjson::SizeType);
  bool EndArray(rapidjson::SizeType);

  // Called at the white space before every token (SkipWhitespace below).
  void BeforeToken(TTextStream& s) {
    if (s.Src == s.End) {
      if (!FResume) return;
      s.Src = FResume;
      s.End = FTextEnd;
      FResume = nullptr;
      if (s.Src == s.End) return;
    }
    // Most tokens follow the one before without white space, or with one blank.
    if (static_cast<unsigned char>(*s.Src) <= ' ') {
      s.Src = SkipBlanks(s.Src, s.End);
      if (s.Src == s.End) return;
    }
    switch (FArmed) {
      case aNone:
        return;
      case aElement:
        if (*s.Src == '{') {
          // A line goes to RapidJSON for its "Points"; the other elements
          // are read here in one go.
          if (Top().Kind != fLines) ReadElement(s);
          return;
        }
        if (*s.Src == ',' || *s.Src == ']') return;
        break;
      case aKey:
        if (*s.Src != '"') return;  // not a key: the end of the object or a comma
        ReadKey(s);
        return;
      case aMember:
        if (*s.Src == ':') return;  // the value comes after it
        break;
    }
    AtToken(s);
  }

 private:
  // Numbers never reach RapidJSON but a bare one at the top level.
  static constexpr unsigned kParseFlags = rapidjson::kParseNumbersAsStringsFlag;

  enum TFrameKind : uint8_t {
    fRoot,
    fLines,
    fLine,
    fPoints,
    fPoint,
    fSymbols,
    fSymbol,
    fTexts,
    fText,
    fLocation
  };
  struct TFrame {
    TFrameKind Kind;
    uint32_t Seen;  // objects: which members came already (bit = place in the table)
    int64_t Count;  // arrays: the elements so far
  };
  // What the next token may be that BeforeToken looks at.
  enum TArmed : uint8_t {
    aNone,
    aKey,      // a member's key, or the end of the object
    aMember,   // a member's value (after its key, maybe before the colon)
    aElement,  // an element of a list or of "Points", or the end of the array
  };
  // The member the value after the latest key goes to.
  static constexpr int kNoSlot = -1;
  static constexpr int kLines = 0, kSymbols = 1, kTexts = 2;  // places in MapMembers::kLists
  static constexpr int kPointsSlot = MapMembers::IndexOf(MapMembers::kLine, "Points");
  static constexpr int kLocationSlot = MapMembers::IndexOf(MapMembers::kText, "Location");
  static_assert(kPointsSlot >= 0 && kLocationSlot >= 0, "required members in the tables");

  void Push(TFrameKind kind) { FFrames[FDepth++] = TFrame{kind, 0, 0}; }
  TFrame& Top() { return FFrames[FDepth - 1]; }
  // The list (kLines, kSymbols, kTexts) the open frames belong to.
  int Section() const {
    switch (FFrames[1].Kind) {
      case fLines:
        return kLines;
      case fSymbols:
        return kSymbols;
      default:
        return kTexts;
    }
  }
  void SetFault(TFault::TKind kind, const TPath& path) { SetFault(Section(), kind, path); }
  void SetFault(int section, TFault::TKind kind, const TPath& path) {
    TFault& f = FFaults[section];
    if (f.Kind == TFault::None) f = TFault{kind, path};
  }
  // The path of the element of FFrames[1] open now (Index) or starting.
  TPath ElementPath() const { return TPath{MapMembers::kLists[Section()], FFrames[1].Count - 1}; }

  void AtToken(TTextStream& s);
  // Reads the key at s.Src into FSlot and shows RapidJSON "" in its place.
  void ReadKey(TTextStream& s);
  // Finds the member named k[0, n) of the object open now: FSlot.
  void LookUp(const char* k, size_t n);
  // Reads the value of the scalar member FSlot at p; returns its end, or
  // nullptr when it is not well-formed.
  const char* ReadScalar(const char* p, const char* end);
  // Reads the object at p (a point, a symbol, a text or a location: no
  // member of theirs is an array read) as if from RapidJSON's events;
  // returns its end, or nullptr when it is not well-formed.
  const char* ReadObject(const char* p, const char* end);
  static constexpr uint32_t kPointWriteOnly = MapMembers::WriteOnly(MapMembers::kPoint);
  static constexpr uint32_t kSymbolWriteOnly = MapMembers::WriteOnly(MapMembers::kSymbol);
  static_assert(MapMembers::WriteOnly(MapMembers::kLine) == 0 &&
                    MapMembers::WriteOnly(MapMembers::kText) == 0,
                "lines and texts read all their members");
  bool AtMemberValue(TTextStream& s, char c);
  // Passes over the value at s.Src and shows RapidJSON a "null" in its place;
  // a value that is not well-formed ends the text there.
  void PassOver(TTextStream& s);
  void Show(TTextStream& s, const char* token, size_t n, const char* resume) {
    FResume = resume;
    FShown = true;
    s.Src = token;
    s.End = token + n;
  }
  void ShowNull(TTextStream& s, const char* resume) { Show(s, "null", 4, resume); }
  void ReadElement(TTextStream& s) {
    const char* end = ReadObject(s.Src, s.End);
    if (end)
      ShowNull(s, end);
    else
      Fail(s);
  }
  void Fail(TTextStream& s) {
    FInvalid = true;
    s.Src = s.End = FTextEnd;
    FResume = nullptr;
  }
  bool Scalar(const char* s, size_t n);
  template <typename T, size_t N>
  static int Find(const TMember<T> (&table)[N], const char* s, size_t n) {
    for (size_t i = 0; i < N; ++i) {
      const char* key = table[i].Key;
      if (table[i].Length != n || key[0] != s[0]) continue;
      size_t k = 1;
      while (k < n && key[k] == s[k]) ++k;
      if (k == n) return int(i);
    }
    return kNoSlot;
  }
  template <typename T>
  void Apply(T& target, const TMember<T>& m, const char* s, size_t n);
  static void ApplyInt(int32_t& target, const char* s, size_t n) {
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

  std::unique_ptr<TMapData> FData = std::make_unique<TMapData>();
  TFault FFaults[3];  // the first of each list, in reading order
  bool FInvalid = false;
  // The frames open now: at most five (the top-level object, "Lines", a
  // line, "Points" and a point); whatever lies deeper is passed over.
  TFrame FFrames[5] = {};
  size_t FDepth = 0;
  TArmed FArmed = aNone;
  int FSlot = kNoSlot;
  TMapLine* FLine = nullptr;
  TMapSymbol* FSymbol = nullptr;
  TMapText* FText = nullptr;
  TPoint FPoint;
  TPoint* FXY = nullptr;  // the point object open now
  const char* FTextEnd = nullptr;
  const char* FResume = nullptr;  // where the text goes on after the token shown
  bool FShown = false;            // a "null" or "" shown in place of the text
  TJsonSkipper FSkipper;
  std::string FUnescaped;  // a string member's text with its escapes decoded
  TRepeated FRepeated[std::size(MapMembers::kLine) + std::size(MapMembers::kText)];
};

// RapidJSON finds this by argument-dependent lookup: it skips white space
// before every token, and here the reader takes over the values it reads
// itself.
inline void SkipWhitespace(TTextStream& s) { s.Reader->BeforeToken(s); }

}  // namespace

// The stream is a plain pointer set: RapidJSON may keep a copy of it in
// registers while it reads a token.
template <>
struct rapidjson::StreamTraits<TTextStream> {
  enum { copyOptimization = 1 };
};

namespace {

TMapReader::TOutcome TMapReader::Parse(const char* text, size_t size) {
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
  if (c == '{' || c == '[') {
    Scalar("", 0);
    return false;
  }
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
    case fText:  // "Location", let through by AtMemberValue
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
        target.*m.String = FRepeated[offset + size_t(FSlot)].Decode(s, n);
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

}  // namespace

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
