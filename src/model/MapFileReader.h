#pragma once
// The map file reader (MapFileReader.cpp): a recursive descent over the bytes
// of the text, one function per element kind, building the document in one
// pass and without a parse tree.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MapFileMembers.h"
#include "MapFileScan.h"
#include "MapJsonText.h"

namespace MapReading {

using namespace MapJsonScan;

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

// Reads the document. Of each object it reads the first member of each name,
// every scalar from its text by the rules of MapJson.h; every other value is
// checked and passed over (TJsonSkipper), however deep. A required value
// missing or of the wrong kind is a fault; the reading goes on to the end all
// the same (a fault does not hide a text that is no JSON), and of the faults
// the first in reading order is reported: "Lines" before "Symbols" before
// "Texts", each element in turn.
class TMapReader {
 public:
  enum TOutcome { Read, Invalid, TooManyElements, TooLargeToSave };

  explicit TMapReader(const TMapBounds& bounds) : FBounds(bounds) {}
  TOutcome Parse(const char* text, size_t size);

  // The first fault in reading order, or None.
  const TFault& Fault() const {
    for (const TFault& f : FFaults)
      if (f.Kind != TFault::None) return f;
    return FFaults[0];
  }
  TMapData* Take() { return FData.release(); }

 private:
  static constexpr int kNoSlot = -1;
  static constexpr int kLines = 0, kSymbols = 1, kTexts = 2;  // places in MapMembers::kLists
  static constexpr int kPointsSlot = MapMembers::IndexOf(MapMembers::kLine, "Points");
  static constexpr int kLocationSlot = MapMembers::IndexOf(MapMembers::kText, "Location");
  static_assert(kPointsSlot >= 0 && kLocationSlot >= 0, "required members in the tables");

  void SetFault(int section, TFault::TKind kind, const TPath& path) {
    TFault& f = FFaults[section];
    if (f.Kind == TFault::None) f = TFault{kind, path};
  }

  // Each reads the value that starts at p and returns the byte after it, or
  // nullptr when the text is no JSON there (or a bound was passed: FOutcome).
  const char* Root(const char* p);
  const char* List(int section, const char* p);
  const char* Line(const char* p, int64_t index);
  const char* Points(const char* p, TMapLine& line, int64_t index);
  const char* Point(const char* p, TPoint& point);
  const char* Symbol(const char* p);
  const char* Text(const char* p, int64_t index);
  // The members of the object at p (at its "{"): the first of each name in
  // table (bits in skip aside) goes to value(slot, p), the rest are passed
  // over. seen gets one bit per member read.
  template <typename T, size_t N, typename F>
  const char* Members(const char* p, const TMember<T> (&table)[N], uint32_t skip, uint32_t& seen, F&& value);
  // The key at p (at its quotation mark): its place in table, or kNoSlot.
  template <typename T, size_t N>
  const char* Key(const char* p, const TMember<T> (&table)[N], int expect, int& slot);
  // A scalar member's value at p, read into target.
  template <typename T>
  const char* Scalar(const char* p, T& target, const TMember<T>& m, int slot);
  template <typename T>
  void Apply(T& target, const TMember<T>& m, int slot, const char* s, size_t n);
  const char* PassOver(const char* p) {
    return *p == '{' || *p == '[' ? FSkipper.Skip(p, FEnd) : ScanScalar(p, FEnd);
  }
  // Counts an element against the bounds; false when one is passed.
  bool Count(int64_t writtenAtLeast, int64_t writtenAtMost, bool element) {
    FWrittenMin += writtenAtLeast;
    FWrittenMax += writtenAtMost;
    if (element && ++FElements > FBounds.Elements) FOutcome = TooManyElements;
    if (FWrittenMin > FBounds.TextBytes) FOutcome = TooLargeToSave;
    return FOutcome == Read;
  }

  const TMapBounds FBounds;
  std::unique_ptr<TMapData> FData = std::make_unique<TMapData>();
  TFault FFaults[3];  // the first of each list, in reading order
  TOutcome FOutcome = Read;
  const char* FBegin = nullptr;
  const char* FEnd = nullptr;
  int64_t FElements = 0;
  // What the document will take written out: at least, and at most (string
  // members counted by the length of their value in the text).
  int64_t FWrittenMin = 0;
  int64_t FWrittenMax = 0;
  TJsonSkipper FSkipper;
  std::string FUnescaped;     // a string's text with its escapes decoded
  std::vector<TPoint> FPoints;  // the points of the line read now
  TRepeated FRepeated[std::size(MapMembers::kLine) + std::size(MapMembers::kText)];
};

}  // namespace MapReading
