// The map file writer: the file's fixed layout (CR LF, two blanks per
// level) written straight into one buffer, member by member from the tables
// of MapFileMembers.h, or handed on to a file piece by piece; and the size
// of what it writes, worked out without writing.

#include <QIODevice>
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
  // With a sink, what is written goes to it in pieces of about kPiece bytes
  // (between elements) instead of growing the buffer.
  explicit TJsonWriter(qsizetype reserve, QIODevice* sink = nullptr) : FSink(sink) {
    FOut.resize(std::max<qsizetype>(sink ? kPiece + kPiece / 4 : reserve, 256));
    FPos = FOut.data();
    FEnd = FPos + FOut.size();
  }

  // Hands what is in the buffer to the sink; false once a write failed.
  bool Flush() {
    const qsizetype used = FPos - FOut.constData();
    if (FSink && used > 0 && FSink->write(FOut.constData(), used) != used) FFailed = true;
    FPos = FOut.data();
    return !FFailed;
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
  void Element() {
    if (FSink && FPos - FOut.constData() >= kPiece) Flush();
    BeginLine(0);
  }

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

  static constexpr qsizetype kPiece = qsizetype(1) << 20;
  QIODevice* FSink = nullptr;
  bool FFailed = false;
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

// Counts what TJsonWriter would write, byte for byte, without writing it.
class TJsonSizer {
 public:
  void Open(char) {
    ++FSize;
    ++FLevel;
    FFirst = true;
  }
  void Close(char) {
    --FLevel;
    FSize += 3 + 2 * FLevel;
    FFirst = false;
  }
  void Key(const char*, size_t length) {
    BeginLine();
    FSize += int64_t(length) + 4;
  }
  void Element() { BeginLine(); }
  void Int(int32_t v) {
    char buffer[12];
    FSize += std::to_chars(buffer, buffer + sizeof buffer, v).ptr - buffer;
  }
  void Float(float v) {
    char buffer[32];
    FSize += JsonFormatFloat(v, buffer);
  }
  void Bool(bool v) { FSize += v ? 4 : 5; }
  void String(const QString& s) {
    FSize += 2;
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const char16_t* end = p + s.size();
    while (p < end) {
      const uint32_t c = *p++;
      if (c < 0x80) {
        if (c >= 0x20 && c != '"' && c != '\\')
          FSize += 1;
        else
          FSize += c == '"' || c == '\\' || c == '\b' || c == '\t' || c == '\n' || c == '\f' || c == '\r' ? 2 : 6;
      } else if (c < 0x800) {
        FSize += 2;
      } else if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
        FSize += 4;
        ++p;
      } else {
        FSize += 3;  // a lone surrogate too, written as U+FFFD
      }
    }
  }
  int64_t Size() const { return FSize; }

 private:
  void BeginLine() {
    if (!FFirst) ++FSize;
    FFirst = false;
    FSize += 2 + 2 * FLevel;
  }

  int64_t FSize = 0;
  int FLevel = 0;
  bool FFirst = true;
};

template <typename W, typename T, size_t N>
void WriteObject(W& w, const T& e, const TMember<T> (&table)[N]) {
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

template <typename W, typename T, size_t N>
void WriteList(W& w, const char* key, const TObjectList<T>& list, const TMember<T> (&table)[N]) {
  w.Key(key, std::strlen(key));
  w.Open('[');
  for (const T* e : list) {
    w.Element();
    WriteObject(w, *e, table);
  }
  w.Close(']');
}

template <typename W>
void WriteDocument(W& w, const TMapData& d) {
  w.Open('{');
  WriteList(w, MapMembers::kLists[0], d.Lines, MapMembers::kLine);
  WriteList(w, MapMembers::kLists[1], d.Symbols, MapMembers::kSymbol);
  WriteList(w, MapMembers::kLists[2], d.Texts, MapMembers::kText);
  w.Close('}');
}

}  // namespace

QByteArray TMapData::ToJsonUtf8() const {
  qsizetype estimate = 64;
  for (const TMapLine* l : Lines) estimate += 420 + qsizetype(l->Points.size()) * 90;
  estimate += qsizetype(Symbols.Count()) * 190 + qsizetype(Texts.Count()) * 330;
  TJsonWriter w(estimate);
  WriteDocument(w, *this);
  return w.Take();
}

QString TMapData::ToJson() const { return QString::fromUtf8(ToJsonUtf8()); }

int64_t TMapData::JsonSize() const {
  TJsonSizer s;
  WriteDocument(s, *this);
  return s.Size();
}

bool WriteMapJson(const TMapData& data, QIODevice& out) {
  TJsonWriter w(0, &out);
  WriteDocument(w, data);
  return w.Flush();
}

TWrittenSizes JsonWrittenSizes() {
  // Each element written at its place in the file, alone and after another
  // (with the comma): the least it takes with the shortest values (strings
  // empty, numbers of one digit), and at most that plus the longest forms of
  // its numbers and booleans and the defaults of its strings (a string read
  // adds the length of its value in the text, which its written form never
  // exceeds, quotes included).
  auto extra = [](const auto& table) {
    int64_t n = 0;
    for (const auto& m : table) {
      switch (m.Kind) {
        case TMemberKind::String:
          n += 12;  // the longest default, "MS UI Gothic"
          break;
        case TMemberKind::Float:
          n += 22;
          break;
        case TMemberKind::Bool:
          n += 1;
          break;
        case TMemberKind::Point:
          n += 22;
          break;
        case TMemberKind::Points:
        case TMemberKind::False:
        case TMemberKind::Empty:
          break;
        default:
          n += 11;
      }
    }
    return n;
  };
  // The elements with the shortest values.
  auto line = [](int points) {
    auto l = std::make_unique<TMapLine>();
    l->LineType = l->DrawMode = l->FontName = QString();
    l->FontSize = l->LineWidth = 0;
    l->IsVertical = l->IsFilled = true;
    l->TextColor = l->FillColor = l->LineColor = clWhite;
    for (int i = 0; i < points; ++i) l->Points.append(TPoint());
    return l;
  };
  auto symbol = [] {
    auto s = std::make_unique<TMapSymbol>();
    s->Width = s->Height = 0;
    s->IsTransparent = true;
    return s;
  };
  auto text = [] {
    auto t = std::make_unique<TMapText>();
    t->FontName = QString();
    t->FontSize = 0;
    t->IsVertical = true;
    t->TextColor = clWhite;
    return t;
  };
  // The size of a document of n lines of `points` points, n symbols or n texts.
  auto size = [&](int kind, int n, int points) {
    TMapData d;
    for (int i = 0; i < n; ++i) {
      if (kind == 0) d.Lines.Add(line(points));
      if (kind == 1) d.Symbols.Add(symbol());
      if (kind == 2) d.Texts.Add(text());
    }
    return d.JsonSize();
  };
  TWrittenSizes z;
  z.Empty = size(0, 0, 0);
  z.LineMin = size(0, 1, 0) - z.Empty;
  z.LineMax = size(0, 2, 0) - size(0, 1, 0) + extra(MapMembers::kLine);
  z.PointMin = size(0, 1, 1) - size(0, 1, 0);
  z.PointMax = size(0, 1, 2) - size(0, 1, 1) + 22;
  z.SymbolMin = size(1, 1, 0) - z.Empty;
  z.SymbolMax = size(1, 2, 0) - size(1, 1, 0) + extra(MapMembers::kSymbol);
  z.TextMin = size(2, 1, 0) - z.Empty;
  z.TextMax = size(2, 2, 0) - size(2, 1, 0) + extra(MapMembers::kText);
  return z;
}
