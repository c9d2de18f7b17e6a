#pragma once
// The map file reader's handler of RapidJSON's events (MapFileReader.cpp).
// Needs the RapidJSON headers on the include path.

#include <rapidjson/reader.h>

#include <iterator>
#include <memory>
#include <string>

#include "MapFileMembers.h"
#include "MapFileScan.h"
#include "MapJson.h"

namespace MapReading {

using namespace MapJsonScan;

class TMapReader;

// The text as RapidJSON reads it, like rapidjson::MemoryStream. For a while
// after a key or a value was read or passed over, it reads the "" or null
// shown in its place (TMapReader::BeforeToken returns to the text).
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
// the bytes again. The bytes are remembered where they stand in the text.
struct TRepeated {
  const char* Bytes = nullptr;
  size_t Length = 0;
  QString Value;

  // inText: s points into the text, which outlives the reader.
  const QString& Decode(const char* s, size_t n, bool inText) {
    if (!Bytes || n != Length || std::memcmp(Bytes, s, n) != 0) {
      Value = JsonDecodeString(s, n);
      Bytes = inText ? s : nullptr;
      Length = n;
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
      FShown = false;  // the null shown in place of a value read or passed over here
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
  // Bound: the frames open now, and RapidJSON's recursion, go at most five
  // deep (the top-level object, "Lines", a line, "Points" and a point);
  // whatever lies deeper is passed over.
  TFrame FFrames[5] = {};
  size_t FDepth = 0;
  TArmed FArmed = aNone;
  int FSlot = kNoSlot;
  TMapLine* FLine = nullptr;
  TMapSymbol* FSymbol = nullptr;
  TMapText* FText = nullptr;
  TPoint FPoint;
  TPoint* FXY = nullptr;  // the point object open now
  const char* FTextBegin = nullptr;
  const char* FTextEnd = nullptr;
  const char* FResume = nullptr;  // where the text goes on after the token shown
  bool FShown = false;            // a "null" or "" shown in place of the text
  TJsonSkipper FSkipper;
  std::string FUnescaped;  // a string member's text with its escapes decoded
  TRepeated FRepeated[std::size(MapMembers::kLine) + std::size(MapMembers::kText)];
};

}  // namespace MapReading
