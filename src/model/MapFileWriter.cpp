// The map file writer: the file's fixed layout (CR LF, two blanks per
// level) written straight into one buffer, member by member from the tables
// of MapFileMembers.h.

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "MapFileMembers.h"
#include "MapJsonText.h"

namespace {

// Writes into one growing buffer through a raw pointer: every token makes
// room for itself first, so the hot paths are plain stores.
class TJsonWriter {
 public:
  explicit TJsonWriter(qsizetype reserve) {
    FOut.resize(std::max<qsizetype>(reserve, 256));
    FPos = FOut.data();
    FEnd = FPos + FOut.size();
  }

  QByteArray Take() {
    FOut.truncate(FPos - FOut.constData());
    return std::move(FOut);
  }

  // "{" or "[" ends the current line; the closing mark goes on a line of its
  // own at the indentation of the line that opened it.
  void Open(char mark) {
    Room(1);
    *FPos++ = mark;
    ++FLevel;
    FFirst = true;
  }
  void Close(char mark) {
    --FLevel;
    NewLine(0);
    *FPos++ = mark;
    FFirst = false;
  }
  // Starts a member line: the comma after the previous member, the line
  // break, the indentation and the quoted key.
  void Key(const char* key, size_t length) {
    BeginLine(length + 4);
    *FPos++ = '"';
    std::memcpy(FPos, key, length);
    FPos += length;
    std::memcpy(FPos, "\": ", 3);
    FPos += 3;
  }
  template <size_t N>
  void Key(const char (&key)[N]) {
    Key(key, N - 1);
  }
  // Starts an array element's line.
  void Element() { BeginLine(0); }

  void Int(int32_t v) {
    Room(12);
    FPos = std::to_chars(FPos, FPos + 12, v).ptr;
  }
  void Float(float v) {
    Room(32);
    FPos += JsonFormatFloat(v, FPos);
  }
  void Bool(bool v) {
    Room(5);
    if (v) {
      std::memcpy(FPos, "true", 4);
      FPos += 4;
    } else {
      std::memcpy(FPos, "false", 5);
      FPos += 5;
    }
  }
  void String(const QString& s);

 private:
  void Room(size_t n) {
    if (size_t(FEnd - FPos) >= n) return;
    const qsizetype used = FPos - FOut.constData();
    FOut.resize(std::max<qsizetype>(FOut.size() * 2, used + qsizetype(n) + 256));
    FPos = FOut.data() + used;
    FEnd = FOut.data() + FOut.size();
  }
  // The comma, CR LF and the indentation, with room for extra bytes after.
  void BeginLine(size_t extra) {
    Room(1);
    if (!FFirst) *FPos++ = ',';
    FFirst = false;
    NewLine(extra);
  }
  void NewLine(size_t extra) {
    Room(3 + 2 * size_t(FLevel) + extra);
    *FPos++ = '\r';
    *FPos++ = '\n';
    std::memset(FPos, ' ', 2 * size_t(FLevel));
    FPos += 2 * FLevel;
  }

  QByteArray FOut;
  char* FPos = nullptr;
  char* FEnd = nullptr;
  int FLevel = 0;
  bool FFirst = true;
};

// UTF-8 of the text, quoted. Quotation mark, backslash and the five named
// control characters get their short escapes, every other control character
// \u00XX (so that no raw control character reaches the file); everything else
// is written as it is, the slash included.
void TJsonWriter::String(const QString& s) {
  static const char kHex[] = "0123456789ABCDEF";
  // At most 6 bytes per UTF-16 unit (\u00XX), plus the quotes.
  Room(size_t(s.size()) * 6 + 2);
  char* o = FPos;
  *o++ = '"';
  const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
  const char16_t* end = p + s.size();
  while (p < end) {
    uint32_t c = *p++;
    if (c < 0x80) {
      if (c >= 0x20 && c != '"' && c != '\\') {
        *o++ = char(c);
        continue;
      }
      *o++ = '\\';
      switch (c) {
        case '"':
          *o++ = '"';
          break;
        case '\\':
          *o++ = '\\';
          break;
        case '\b':
          *o++ = 'b';
          break;
        case '\t':
          *o++ = 't';
          break;
        case '\n':
          *o++ = 'n';
          break;
        case '\f':
          *o++ = 'f';
          break;
        case '\r':
          *o++ = 'r';
          break;
        default:
          *o++ = 'u';
          *o++ = '0';
          *o++ = '0';
          *o++ = kHex[c >> 4];
          *o++ = kHex[c & 15];
      }
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate pair is one character; a lone surrogate has no UTF-8 form
      // and is written as U+FFFD, as Qt's own conversion does.
      if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(*p++) - 0xDC00);
      else
        c = 0xFFFD;
    }
    o = Utf8Encode(c, o);
  }
  *o++ = '"';
  FPos = o;
}

template <typename T, size_t N>
void WriteObject(TJsonWriter& w, const T& e, const TMember<T> (&table)[N]) {
  w.Open('{');
  for (const TMember<T>& m : table) {
    w.Key(m.Key, m.Length);
    switch (m.Kind) {
      case TMemberKind::String:
        w.String(e.*m.String);
        break;
      case TMemberKind::Bool:
        w.Bool(e.*m.Bool);
        break;
      case TMemberKind::Float:
        w.Float(e.*m.Float);
        break;
      case TMemberKind::Int:
        w.Int(e.*m.Int);
        break;
      case TMemberKind::Color:
        w.Int(ColorToArgb(e.*m.Color));
        break;
      case TMemberKind::Style:
        w.Int(StylesToInt(e.*m.Style));
        break;
      case TMemberKind::Points:
        w.Open('[');
        for (const TPoint& p : e.*m.Points) {
          w.Element();
          WriteObject(w, p, MapMembers::kPoint);
        }
        w.Close(']');
        break;
      case TMemberKind::Point:
        WriteObject(w, e.*m.Point, MapMembers::kPoint);
        break;
      case TMemberKind::PointX:
        w.Int((e.*m.Point).X);
        break;
      case TMemberKind::PointY:
        w.Int((e.*m.Point).Y);
        break;
      case TMemberKind::False:
        w.Bool(false);
        break;
      case TMemberKind::Empty:
        w.String(QString());
        break;
    }
  }
  w.Close('}');
}

template <typename T, size_t N>
void WriteList(TJsonWriter& w, const char* key, const TObjectList<T>& list, const TMember<T> (&table)[N]) {
  w.Key(key, std::strlen(key));
  w.Open('[');
  for (const T* e : list) {
    w.Element();
    WriteObject(w, *e, table);
  }
  w.Close(']');
}

}  // namespace

QByteArray TMapData::ToJsonUtf8() const {
  qsizetype estimate = 64;
  for (const TMapLine* l : Lines) estimate += 420 + qsizetype(l->Points.size()) * 90;
  estimate += qsizetype(Symbols.Count()) * 190 + qsizetype(Texts.Count()) * 330;
  TJsonWriter w(estimate);
  w.Open('{');
  WriteList(w, MapMembers::kLists[0], Lines, MapMembers::kLine);
  WriteList(w, MapMembers::kLists[1], Symbols, MapMembers::kSymbol);
  WriteList(w, MapMembers::kLists[2], Texts, MapMembers::kText);
  w.Close('}');
  return w.Take();
}

QString TMapData::ToJson() const { return QString::fromUtf8(ToJsonUtf8()); }
