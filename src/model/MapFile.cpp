// The map file writer and reader.
//
// The writer produces the file's fixed layout directly (CR LF, two blanks per
// level). The reader builds the document from RapidJSON's parse events,
// keeping every number's literal text (TMapStream); the few texts it leaves
// (faulty documents among them) are read again through a parse tree.

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MapJson.h"
#include "MapModel.h"

// ---------------------------------------------------------------- writing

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
    FPos += FormatFloat(v, FPos);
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

  // Member shorthands.
  template <size_t N>
  void Int(const char (&key)[N], int32_t v) {
    Key(key);
    Int(v);
  }
  template <size_t N>
  void Float(const char (&key)[N], float v) {
    Key(key);
    Float(v);
  }
  template <size_t N>
  void Bool(const char (&key)[N], bool v) {
    Key(key);
    Bool(v);
  }
  template <size_t N>
  void String(const char (&key)[N], const QString& s) {
    Key(key);
    String(s);
  }

  // Writes v as the map file writes floats; returns the length (at most 32).
  static int FormatFloat(float v, char* out);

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
    if (c < 0x800) {
      *o++ = char(0xC0 | (c >> 6));
      *o++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *o++ = char(0xE0 | (c >> 12));
      *o++ = char(0x80 | ((c >> 6) & 0x3F));
      *o++ = char(0x80 | (c & 0x3F));
    } else {
      *o++ = char(0xF0 | (c >> 18));
      *o++ = char(0x80 | ((c >> 12) & 0x3F));
      *o++ = char(0x80 | ((c >> 6) & 0x3F));
      *o++ = char(0x80 | (c & 0x3F));
    }
  }
  *o++ = '"';
  FPos = o;
}

int TJsonWriter::FormatFloat(float value, char* out) {
  // Widened to 64 bits, at most 15 significant digits, fixed notation from
  // 1E-5 up to 15 integer digits, else d.dddE[-]x; ".0" when neither a point
  // nor an exponent was written.
  char* o = out;
  double d = value;
  if (std::isnan(d)) d = 0;  // no JSON form; never read from a file
  if (std::isinf(d)) d = d > 0 ? double(FLT_MAX) : -double(FLT_MAX);
  if (d == 0) {
    std::memcpy(o, "0.0", 3);
    return 3;
  }
  if (d < 0) {
    *o++ = '-';
    d = -d;
  }
  // Small whole numbers (widths, sizes) are the common case.
  if (d < 1e9 && d == double(int32_t(d))) {
    o = std::to_chars(o, o + 12, int32_t(d)).ptr;
    std::memcpy(o, ".0", 2);
    return int(o + 2 - out);
  }
  char sci[32];
  const auto r = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific, 14);
  // sci: d.ddddddddddddddde[+-]xx
  const char* p = sci;
  char digits[16];
  int n = 0;
  while (p < r.ptr && *p != 'e') {
    if (*p != '.') digits[n++] = *p;
    ++p;
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  int exp = 0;
  std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exp);

  if (exp < -5 || exp >= 15) {
    *o++ = digits[0];
    if (n > 1) {
      *o++ = '.';
      std::memcpy(o, digits + 1, size_t(n - 1));
      o += n - 1;
    }
    *o++ = 'E';
    o = std::to_chars(o, o + 8, exp).ptr;
  } else if (exp >= 0) {
    const int intDigits = exp + 1;
    for (int i = 0; i < intDigits; ++i) *o++ = i < n ? digits[i] : '0';
    *o++ = '.';
    if (n > intDigits) {
      std::memcpy(o, digits + intDigits, size_t(n - intDigits));
      o += n - intDigits;
    } else {
      *o++ = '0';
    }
  } else {
    *o++ = '0';
    *o++ = '.';
    for (int i = 0; i < -exp - 1; ++i) *o++ = '0';
    std::memcpy(o, digits, size_t(n));
    o += n;
  }
  return int(o - out);
}

void WritePoint(TJsonWriter& w, const TPoint& p) {
  w.Open('{');
  w.Bool("IsEmpty", false);
  w.Int("X", p.X);
  w.Int("Y", p.Y);
  w.Close('}');
}

}  // namespace

QByteArray JsonFormatFloat(float value) {
  char buf[32];
  return QByteArray(buf, TJsonWriter::FormatFloat(value, buf));
}

QByteArray TMapData::ToJsonUtf8() const {
  qsizetype estimate = 64;
  for (const TMapLine* l : Lines) estimate += 420 + qsizetype(l->Points.size()) * 90;
  estimate += qsizetype(Symbols.Count()) * 190 + qsizetype(Texts.Count()) * 330;
  TJsonWriter w(estimate);

  w.Open('{');
  w.Key("Lines");
  w.Open('[');
  for (const TMapLine* l : Lines) {
    w.Element();
    w.Open('{');
    w.String("LineType", l->LineType);
    w.String("DrawMode", l->DrawMode);
    w.String("Text", l->Text);
    w.Bool("IsVertical", l->IsVertical);
    w.String("FontName", l->FontName);
    w.Float("FontSize", l->FontSize);
    w.Int("TextStyle", StylesToInt(l->TextStyle));
    w.Int("TextColorArgb", ColorToArgb(l->TextColor));
    w.Float("LineWidth", l->LineWidth);
    w.Bool("IsFilled", l->IsFilled);
    w.Int("FillColorArgb", ColorToArgb(l->FillColor));
    w.Int("LineColorArgb", ColorToArgb(l->LineColor));
    w.Key("Points");
    w.Open('[');
    for (const TPoint& p : l->Points) {
      w.Element();
      WritePoint(w, p);
    }
    w.Close(']');
    w.Close('}');
  }
  w.Close(']');

  w.Key("Symbols");
  w.Open('[');
  for (const TMapSymbol* s : Symbols) {
    w.Element();
    w.Open('{');
    w.Int("SymbolNumber", s->SymbolNumber);
    w.String("ImageFile", QString());
    w.Int("X", s->Location.X);
    w.Int("Y", s->Location.Y);
    w.Int("Width", s->Width);
    w.Int("Height", s->Height);
    w.Bool("IsTransparent", s->IsTransparent);
    w.Close('}');
  }
  w.Close(']');

  w.Key("Texts");
  w.Open('[');
  for (const TMapText* t : Texts) {
    w.Element();
    w.Open('{');
    w.String("Text", t->Text);
    w.String("FontName", t->FontName);
    w.Float("FontSize", t->FontSize);
    w.Int("TextColorArgb", ColorToArgb(t->TextColor));
    w.Float("Angle", t->Angle);
    w.Int("TextStyle", StylesToInt(t->TextStyle));
    w.Bool("IsVertical", t->IsVertical);
    w.Key("Location");
    WritePoint(w, t->Location);
    w.Close('}');
  }
  w.Close(']');
  w.Close('}');
  return w.Take();
}

QString TMapData::ToJson() const { return QString::fromUtf8(ToJsonUtf8()); }

// ---------------------------------------------------------------- scalars

namespace {

const rapidjson::Value* FindFirst(const rapidjson::Value& obj, const char* name, size_t len) {
  if (!obj.IsObject()) return nullptr;
  for (auto m = obj.MemberBegin(); m != obj.MemberEnd(); ++m) {
    if (m->name.GetStringLength() == len && std::memcmp(m->name.GetString(), name, len) == 0)
      return &m->value;
  }
  return nullptr;
}

const rapidjson::Value* FindFirst(const rapidjson::Value& obj, const char* name) {
  return FindFirst(obj, name, std::strlen(name));
}

// The value as text. Numbers are kept as their literal (strings) by the
// reader; a number value from elsewhere is formatted.
struct TText {
  const char* Data;
  size_t Length;
  char Buffer[32];
};

void ValueText(const rapidjson::Value& v, TText& t) {
  t.Data = "";
  t.Length = 0;
  if (v.IsString()) {
    t.Data = v.GetString();
    t.Length = v.GetStringLength();
  } else if (v.IsTrue()) {
    t.Data = "true", t.Length = 4;
  } else if (v.IsFalse()) {
    t.Data = "false", t.Length = 5;
  } else if (v.IsNull()) {
    t.Data = "null", t.Length = 4;
  } else if (v.IsNumber()) {
    std::to_chars_result r;
    if (v.IsInt64())
      r = std::to_chars(t.Buffer, t.Buffer + sizeof t.Buffer, v.GetInt64());
    else if (v.IsUint64())
      r = std::to_chars(t.Buffer, t.Buffer + sizeof t.Buffer, v.GetUint64());
    else
      r = std::to_chars(t.Buffer, t.Buffer + sizeof t.Buffer, v.GetDouble());
    t.Data = t.Buffer;
    t.Length = size_t(r.ptr - t.Buffer);
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool JsonTextToInt(const char* s, size_t n, int32_t& value) {
  size_t i = 0;
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == n) return false;
  int64_t v = 0;
  for (; i < n; ++i) {
    if (!IsDigit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
    if (v > int64_t(INT32_MAX) + 1) return false;  // stops the sum long before it could overflow
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return false;
  value = int32_t(v);
  return true;
}

bool JsonTextToFloat(const char* s, size_t n, float& value) {
  // Blanks around the number are allowed; the number itself is
  // [sign] digits [. digits] [E [sign] digits] with at least one digit before
  // the exponent. No hexadecimal, no infinities, no NaN.
  size_t b = 0, e = n;
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  size_t i = b;
  bool negative = false;
  if (i < e && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const size_t mantissa = i;
  // Decimal exponent of the leading significant digit, to tell an overflow
  // from an underflow when the value leaves the double range.
  int64_t magnitude = 0;
  bool seenNonZero = false, seenDigit = false, seenPoint = false;
  for (; i < e; ++i) {
    const char c = s[i];
    if (IsDigit(c)) {
      seenDigit = true;
      if (c != '0') seenNonZero = true;
      if (seenNonZero && !seenPoint) ++magnitude;
      if (!seenNonZero && seenPoint) --magnitude;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (!seenDigit) return false;
  if (i < e) {
    if (s[i] != 'e' && s[i] != 'E') return false;
    ++i;
    bool expNegative = false;
    if (i < e && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    if (i == e) return false;
    int64_t x = 0;
    for (; i < e; ++i) {
      if (!IsDigit(s[i])) return false;
      if (x < 100000000) x = x * 10 + (s[i] - '0');  // saturates; far beyond any double
    }
    magnitude += expNegative ? -x : x;
  }
  double d = 0;
  const auto r = std::from_chars(s + mantissa, s + e, d, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    if (!seenNonZero || magnitude < 0)
      d = 0;  // too small for a double: zero
    else
      return false;
  } else if (r.ec != std::errc() || r.ptr != s + e) {
    return false;
  }
  if (negative) d = -d;
  // Beyond the largest float (with its rounding margin) the value has no
  // 32-bit form and the member takes its default.
  if (std::fabs(d) >= 0x1.ffffffp127) return false;
  value = float(d);
  return true;
}

int32_t JsonGetInt(const rapidjson::Value& obj, const char* name, int32_t def) {
  const rapidjson::Value* v = FindFirst(obj, name);
  if (!v) return def;
  TText t;
  ValueText(*v, t);
  int32_t value;
  return JsonTextToInt(t.Data, t.Length, value) ? value : def;
}

float JsonGetFloat(const rapidjson::Value& obj, const char* name, float def) {
  const rapidjson::Value* v = FindFirst(obj, name);
  if (!v) return def;
  TText t;
  ValueText(*v, t);
  float value;
  return JsonTextToFloat(t.Data, t.Length, value) ? value : def;
}

QString JsonGetString(const rapidjson::Value& obj, const char* name, const QString& def) {
  const rapidjson::Value* v = FindFirst(obj, name);
  if (!v) return def;
  TText t;
  ValueText(*v, t);
  return QString::fromUtf8(t.Data, qsizetype(t.Length));
}

bool JsonGetBool(const rapidjson::Value& obj, const char* name, bool def) {
  const rapidjson::Value* v = FindFirst(obj, name);
  if (!v) return def;
  TText t;
  ValueText(*v, t);
  if (t.Length != 4) return false;
  static const char kTrue[] = "true";
  for (int i = 0; i < 4; ++i)
    if ((t.Data[i] | 0x20) != kTrue[i]) return false;
  return true;
}

// ---------------------------------------------------------------- reading

namespace {

// UTF-8 is checked over the whole text beforehand (IsValidUtf8), which is
// cheaper than RapidJSON's check inside every string and rejects the same
// texts: outside strings any byte above 0x7F is a syntax error anyway.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const unsigned char* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    // ASCII 32 bytes at a time, then eight.
    if (n - i >= 32) {
      uint64_t block[4];
      std::memcpy(block, s + i, 32);
      if (((block[0] | block[1] | block[2] | block[3]) & 0x8080808080808080ull) == 0) {
        i += 32;
        continue;
      }
    }
    if (n - i >= 8) {
      uint64_t block;
      std::memcpy(&block, s + i, 8);
      if ((block & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    unsigned lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (n - i < len) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (size_t k = 2; k < len; ++k)
      if ((s[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

bool IsNumberChar(char c) { return IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

// True when s[0, n) is exactly one JSON number.
bool IsJsonNumber(const char* s, size_t n) {
  size_t i = 0;
  if (i < n && s[i] == '-') ++i;
  if (i == n) return false;
  if (s[i] == '0')
    ++i;
  else if (IsDigit(s[i]))
    while (i < n && IsDigit(s[i])) ++i;
  else
    return false;
  if (i < n && s[i] == '.') {
    ++i;
    if (i == n || !IsDigit(s[i])) return false;
    while (i < n && IsDigit(s[i])) ++i;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == n || !IsDigit(s[i])) return false;
    while (i < n && IsDigit(s[i])) ++i;
  }
  return i == n;
}

// RapidJSON refuses a well-formed number beyond the double range ("number too
// big") although the reader only wants its literal text. This replaces every
// number of five characters or more outside strings by "0.000..." of the same
// length (a number it always accepts) and returns where; the original bytes
// go back after the parse, so the values read the literal as written. A
// number that is not well-formed is left alone and still fails the parse.
std::vector<std::pair<size_t, size_t>> NeutraliseNumbers(char* s, size_t n) {
  std::vector<std::pair<size_t, size_t>> patched;
  bool inString = false;
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c != '-' && !IsDigit(c)) continue;
    size_t j = i;
    while (j < n && IsNumberChar(s[j])) ++j;
    const size_t len = j - i;
    if (len >= 5 && IsJsonNumber(s + i, len)) {
      s[i] = '0';
      s[i + 1] = '.';
      std::memset(s + i + 2, '0', len - 2);
      patched.emplace_back(i, len);
    }
    i = j - 1;
  }
  return patched;
}

// What both readers demand of the bytes before RapidJSON sees them.
void CheckMapText(const char* text, size_t size) {
  if (int64_t(size) > MaxMapJsonBytes) throw EMapError(MapJsonTooLargeMessage());
  // A NUL byte is never part of JSON text; RapidJSON would take it for the end.
  if (std::memchr(text, 0, size)) throw EMapError(InvalidMapJsonMessage());
  if (!IsValidUtf8(reinterpret_cast<const unsigned char*>(text), size))
    throw EMapError(InvalidMapJsonMessage());
  // RapidJSON skips a byte-order mark, which is not white space in JSON text.
  if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) throw EMapError(InvalidMapJsonMessage());
}

// Parses text that passed CheckMapText into doc. Strings and number literals
// are copied into doc, except after a number too big for RapidJSON, when the
// values point into buffer, which must then outlive doc.
void ParseMapJson(const char* text, size_t size, QByteArray& buffer, rapidjson::Document& doc) {
  doc.Parse<kParseFlags>(text, size);
  if (doc.HasParseError() && doc.GetParseError() == rapidjson::kParseErrorNumberTooBig) {
    // Parsed again in place on a copy, so that the values can be pointed back
    // at the literals as written. Four NULs after the text keep any reader
    // that looks ahead inside the buffer (RapidJSON's own UTF-8 check, were it
    // switched on, takes all the continuation bytes a lead byte announces
    // before looking at them).
    buffer = QByteArray(qsizetype(size) + 4, '\0');
    std::memcpy(buffer.data(), text, size);
    const auto patched = NeutraliseNumbers(buffer.data(), size);
    doc.ParseInsitu<kParseFlags | rapidjson::kParseInsituFlag>(buffer.data());
    if (!doc.HasParseError())
      for (const auto& [at, len] : patched) std::memcpy(buffer.data() + at, text + at, len);
  }
  if (doc.HasParseError() || !doc.IsObject()) throw EMapError(InvalidMapJsonMessage());
}

// Where a required value sits, for the messages: "Lines", "Lines[2]",
// "Lines[2].Points", "Lines[2].Points[7]". Built only when a message is.
struct TPath {
  const char* Array;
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

[[noreturn]] void ThrowMissing(const TPath& path) {
  throw EMapError(QStringLiteral("地図JSONに「%1」がありません。").arg(path.Text()));
}

[[noreturn]] void ThrowWrongKind(const TPath& path, bool array) {
  throw EMapError(QStringLiteral("地図JSONの「%1」が%2ではありません。")
                      .arg(path.Text(), array ? QStringLiteral("配列") : QStringLiteral("オブジェクト")));
}

// The first member named name, which must exist and hold an array (or an
// object when array is false).
const rapidjson::Value& Require(const rapidjson::Value& obj, const char* name, const TPath& path,
                                bool array) {
  const rapidjson::Value* v = FindFirst(obj, name);
  if (!v) ThrowMissing(path);
  if (array ? !v->IsArray() : !v->IsObject()) ThrowWrongKind(path, array);
  return *v;
}

const rapidjson::Value& RequireArray(const rapidjson::Value& obj, const char* name) {
  return Require(obj, name, TPath{name}, true);
}

void RequireObjectElement(const rapidjson::Value& v, const TPath& path) {
  if (!v.IsObject()) ThrowWrongKind(path, false);
}

QString GetString(const rapidjson::Value& obj, const char* name, const QString& def) {
  return JsonGetString(obj, name, def);
}

// X and Y (default 0) in one pass over the members, the first of each name
// counting, as JsonGetInt reads them.
TPoint ReadPoint(const rapidjson::Value& obj) {
  TPoint p;
  bool seenX = false, seenY = false;
  for (auto m = obj.MemberBegin(); m != obj.MemberEnd() && !(seenX && seenY); ++m) {
    if (m->name.GetStringLength() != 1) continue;
    const char c = m->name.GetString()[0];
    int32_t* target;
    if (c == 'X' && !seenX) {
      seenX = true;
      target = &p.X;
    } else if (c == 'Y' && !seenY) {
      seenY = true;
      target = &p.Y;
    } else {
      continue;
    }
    int32_t value;
    if (m->value.IsString() && JsonTextToInt(m->value.GetString(), m->value.GetStringLength(), value))
      *target = value;
  }
  return p;
}

std::unique_ptr<TMapLine> ReadLine(const rapidjson::Value& obj, int64_t index) {
  auto line = std::make_unique<TMapLine>();
  line->LineType = GetString(obj, "LineType", line->LineType);
  line->DrawMode = GetString(obj, "DrawMode", line->DrawMode);
  line->Text = GetString(obj, "Text", line->Text);
  line->IsVertical = JsonGetBool(obj, "IsVertical", line->IsVertical);
  line->FontName = GetString(obj, "FontName", line->FontName);
  line->FontSize = JsonGetFloat(obj, "FontSize", line->FontSize);
  line->TextStyle = IntToStyles(JsonGetInt(obj, "TextStyle", StylesToInt(line->TextStyle)));
  line->TextColor = ArgbToColor(JsonGetInt(obj, "TextColorArgb", ColorToArgb(line->TextColor)));
  line->LineWidth = JsonGetFloat(obj, "LineWidth", line->LineWidth);
  line->IsFilled = JsonGetBool(obj, "IsFilled", line->IsFilled);
  line->FillColor = ArgbToColor(JsonGetInt(obj, "FillColorArgb", ColorToArgb(line->FillColor)));
  line->LineColor = ArgbToColor(JsonGetInt(obj, "LineColorArgb", ColorToArgb(line->LineColor)));

  const rapidjson::Value& points = Require(obj, "Points", TPath{"Lines", index, "Points"}, true);
  line->Points.reserve(qsizetype(points.Size()));
  for (rapidjson::SizeType i = 0; i < points.Size(); ++i) {
    const rapidjson::Value& p = points[i];
    RequireObjectElement(p, TPath{"Lines", index, "Points", i});
    line->Points.append(ReadPoint(p));
  }
  return line;
}

std::unique_ptr<TMapSymbol> ReadSymbol(const rapidjson::Value& obj) {
  auto symbol = std::make_unique<TMapSymbol>();
  symbol->SymbolNumber = JsonGetInt(obj, "SymbolNumber", symbol->SymbolNumber);
  symbol->Location = ReadPoint(obj);
  symbol->Width = JsonGetInt(obj, "Width", symbol->Width);
  symbol->Height = JsonGetInt(obj, "Height", symbol->Height);
  symbol->IsTransparent = JsonGetBool(obj, "IsTransparent", symbol->IsTransparent);
  return symbol;
}

std::unique_ptr<TMapText> ReadText(const rapidjson::Value& obj, int64_t index) {
  auto text = std::make_unique<TMapText>();
  text->Text = GetString(obj, "Text", text->Text);
  text->FontName = GetString(obj, "FontName", text->FontName);
  text->FontSize = JsonGetFloat(obj, "FontSize", text->FontSize);
  text->TextColor = ArgbToColor(JsonGetInt(obj, "TextColorArgb", ColorToArgb(text->TextColor)));
  text->Angle = JsonGetFloat(obj, "Angle", text->Angle);
  text->TextStyle = IntToStyles(JsonGetInt(obj, "TextStyle", StylesToInt(text->TextStyle)));
  text->IsVertical = JsonGetBool(obj, "IsVertical", text->IsVertical);
  text->Location = ReadPoint(Require(obj, "Location", TPath{"Texts", index, "Location"}, false));
  return text;
}

// The document from a parsed tree: each required member looked up in turn, so
// that a failure names the first fault in reading order.
TMapData* ReadTree(const rapidjson::Document& doc) {
  auto data = std::make_unique<TMapData>();
  const rapidjson::Value& lines = RequireArray(doc, "Lines");
  data->Lines.Reserve(int(lines.Size()));
  for (rapidjson::SizeType i = 0; i < lines.Size(); ++i) {
    RequireObjectElement(lines[i], TPath{"Lines", i});
    data->Lines.Add(ReadLine(lines[i], i));
  }
  const rapidjson::Value& symbols = RequireArray(doc, "Symbols");
  data->Symbols.Reserve(int(symbols.Size()));
  for (rapidjson::SizeType i = 0; i < symbols.Size(); ++i) {
    RequireObjectElement(symbols[i], TPath{"Symbols", i});
    data->Symbols.Add(ReadSymbol(symbols[i]));
  }
  const rapidjson::Value& texts = RequireArray(doc, "Texts");
  data->Texts.Reserve(int(texts.Size()));
  for (rapidjson::SizeType i = 0; i < texts.Size(); ++i) {
    RequireObjectElement(texts[i], TPath{"Texts", i});
    data->Texts.Add(ReadText(texts[i], i));
  }
  return data.release();
}

// The text as RapidJSON reads it, like rapidjson::MemoryStream, with a
// quicker way over the runs of blanks that indent the file (SkipWhitespace
// below, which RapidJSON finds by argument-dependent lookup).
struct TTextStream {
  typedef char Ch;
  const char* Src;
  const char* Begin;
  const char* End;

  TTextStream(const char* text, size_t size) : Src(text), Begin(text), End(text + size) {}
  Ch Peek() const { return Src != End ? *Src : '\0'; }
  Ch Take() { return Src != End ? *Src++ : '\0'; }
  size_t Tell() const { return size_t(Src - Begin); }
  // Read only: the parse is never in place.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }
};

void SkipBlanks(TTextStream& s) {
  const char* p = s.Src;
  const char* const end = s.End;
  while (p != end) {
    const char c = *p;
    if (c == ' ') {
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      // Up to eight blanks in one step: the first byte that is no blank is
      // the lowest non-zero byte of the block xor eight blanks.
      if (end - p >= 8) {
        uint64_t block;
        std::memcpy(&block, p, 8);
        block ^= 0x2020202020202020ull;
        p += block ? __builtin_ctzll(block) >> 3 : 8;
        continue;
      }
#endif
      ++p;
    } else if (c == '\r' || c == '\n' || c == '\t') {
      ++p;
    } else {
      break;
    }
  }
  s.Src = p;
}

// Most tokens follow the one before without white space, or with one blank.
inline void SkipWhitespace(TTextStream& s) {
  if (s.Src != s.End && static_cast<unsigned char>(*s.Src) > ' ') return;
  SkipBlanks(s);
}

}  // namespace

// The stream is a plain pointer triple: RapidJSON may keep a copy of it in
// registers while it reads a token.
template <>
struct rapidjson::StreamTraits<TTextStream> {
  enum { copyOptimization = 1 };
};

namespace {

// Builds the document straight from RapidJSON's parse events, without a tree.
// It reads what ReadTree reads from the same text: the first member of each
// name, every scalar from its text by the rules of JsonGetInt and the others.
// What would make ReadTree fail (a required member missing or of the wrong
// kind, an element that is not an object) stops it with Deferred, and so do a
// number beyond the double range and nesting beyond kMaxNesting; the caller
// then reads the text with ReadTree, which gives those texts their document
// or their message. Text that is no JSON object stops it with Invalid.
class TMapStream : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TMapStream> {
 public:
  enum TOutcome { Read, Invalid, Deferred };

  TOutcome Parse(const char* text, size_t size) {
    TTextStream stream(text, size);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<kStreamParseFlags>(stream, *this);
    if (FOutcome != Read) return FOutcome;
    if (result.IsError()) return result.Code() == rapidjson::kParseErrorNumberTooBig ? Deferred : Invalid;
    return Read;
  }

  TMapData* Take() { return FData.release(); }

  // Parse events; false stops the parse.
  bool Null() { return Scalar("null", 4); }
  bool Bool(bool b) { return b ? Scalar("true", 4) : Scalar("false", 5); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) { return Scalar(s, n); }
  bool String(const char* s, rapidjson::SizeType n, bool) { return Scalar(s, n); }
  bool Key(const char* s, rapidjson::SizeType n, bool);
  bool StartObject() { return Start(false); }
  bool StartArray() { return Start(true); }
  bool EndObject(rapidjson::SizeType);
  bool EndArray(rapidjson::SizeType) {
    if (FSkip)
      --FSkip;
    else
      --FDepth;
    return true;
  }

 private:
  // RapidJSON's recursive parser is the quicker one, and the nesting bound
  // below keeps its recursion shallow. Numbers come as their literal text.
  static constexpr unsigned kStreamParseFlags = rapidjson::kParseNumbersAsStringsFlag;
  // Bound: objects and arrays nest at most this deep here (each level is a
  // call of the recursive parser); deeper text goes to ReadTree, whose parse
  // is iterative.
  static constexpr size_t kMaxNesting = 64;

  // The objects and arrays the reader looks into; every other value is
  // passed over by counting its brackets.
  enum TFrame : uint8_t {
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
  // What the value after a key is read into.
  enum TSlot : uint8_t {
    sNone,  // not read: an unknown member or a later one of the same name
    sLines,
    sSymbols,
    sTexts,
    sPoints,
    sLocation,
    // The scalars from here on.
    sLineType,
    sDrawMode,
    sLineText,
    sLineVertical,
    sLineFontName,
    sLineFontSize,
    sLineStyle,
    sLineTextColor,
    sLineWidth,
    sLineFilled,
    sLineFillColor,
    sLineColor,
    sX,
    sY,
    sSymbolNumber,
    sWidth,
    sHeight,
    sTransparent,
    sText,
    sTextFontName,
    sTextFontSize,
    sTextColor,
    sAngle,
    sTextStyle,
    sTextVertical,
  };
  struct TKey {
    const char* Name;
    size_t Length;
    TSlot Slot;
  };
  // The latest value of a string field that maps tend to repeat (line types,
  // drawing modes, font names): a repeat shares the string instead of
  // converting the bytes again.
  struct TRepeated {
    bool Set = false;
    std::string Bytes;
    QString Value;
  };

  bool Stop(TOutcome outcome) {
    FOutcome = outcome;
    return false;
  }
  void Push(TFrame frame) {
    FFrames[FDepth] = frame;
    FSeen[FDepth] = 0;
    ++FDepth;
  }
  TFrame Top() const { return FFrames[FDepth - 1]; }
  static bool IsArrayFrame(TFrame f) { return f == fLines || f == fPoints || f == fSymbols || f == fTexts; }
  static bool IsScalarSlot(TSlot s) { return s >= sLineType; }

  bool Start(bool array);
  bool Scalar(const char* s, size_t n);
  // A scalar slot takes the value's text.
  void Apply(TSlot slot, const char* s, size_t n);

  static bool TextToInt(const char* s, size_t n, int32_t& value) {
    // The common literal, a minus sign or none and up to nine digits, here;
    // everything else by the full rules.
    const bool negative = n > 0 && s[0] == '-';
    if (n - negative < 1 || n - negative > 9) return JsonTextToInt(s, n, value);
    int32_t v = 0;
    for (size_t i = negative; i < n; ++i) {
      const unsigned digit = unsigned(static_cast<unsigned char>(s[i])) - '0';
      if (digit > 9) return JsonTextToInt(s, n, value);
      v = v * 10 + int32_t(digit);
    }
    value = negative ? -v : v;
    return true;
  }
  static void ApplyInt(int32_t& target, const char* s, size_t n) {
    int32_t v;
    if (TextToInt(s, n, v)) target = v;
  }
  static void ApplyFloat(float& target, const char* s, size_t n) {
    float v;
    if (JsonTextToFloat(s, n, v)) target = v;
  }
  static void ApplyColor(TColor& target, const char* s, size_t n) {
    int32_t v;
    if (TextToInt(s, n, v)) target = ArgbToColor(v);
  }
  static void ApplyStyle(TFontStyles& target, const char* s, size_t n) {
    int32_t v;
    if (TextToInt(s, n, v)) target = IntToStyles(v);
  }
  static bool IsTrue(const char* s, size_t n) {
    static const char kTrue[] = "true";
    if (n != 4) return false;
    for (int i = 0; i < 4; ++i)
      if ((s[i] | 0x20) != kTrue[i]) return false;
    return true;
  }
  static QString ToString(const char* s, size_t n) { return QString::fromUtf8(s, qsizetype(n)); }
  static const QString& ToString(TRepeated& last, const char* s, size_t n) {
    if (!last.Set || n != last.Bytes.size() || std::memcmp(last.Bytes.data(), s, n) != 0) {
      last.Set = true;
      last.Bytes.assign(s, n);
      last.Value = ToString(s, n);
    }
    return last.Value;
  }

  // A key's bit in FSeen is its place in its table.
  static const TKey kRootKeys[];
  static const TKey kLineKeys[];
  static const TKey kXYKeys[];
  static const TKey kSymbolKeys[];
  static const TKey kTextKeys[];
  static constexpr uint32_t kRootSeen = 7;            // "Lines", "Symbols" and "Texts"
  static constexpr uint32_t kPointsSeen = 1u << 12;   // "Points" in kLineKeys
  static constexpr uint32_t kLocationSeen = 1u << 7;  // "Location" in kTextKeys

  std::unique_ptr<TMapData> FData = std::make_unique<TMapData>();
  TOutcome FOutcome = Read;
  // The frames open now: at most five (the root, "Lines", a line, "Points"
  // and a point); whatever lies deeper is passed over.
  TFrame FFrames[5] = {};
  uint32_t FSeen[5] = {};  // per open object: which of its keys came already
  size_t FDepth = 0;
  size_t FSkip = 0;  // open brackets of the value being passed over
  TSlot FSlot = sNone;
  TMapLine* FLine = nullptr;
  TMapSymbol* FSymbol = nullptr;
  TMapText* FText = nullptr;
  TPoint FPoint;
  TPoint* FXY = nullptr;  // where "X" and "Y" of the open object go
  TRepeated FLineType, FDrawMode, FFontName;
};

#define KEY(name, slot) \
  { name, sizeof name - 1, slot }
const TMapStream::TKey TMapStream::kRootKeys[] = {
    KEY("Lines", sLines), KEY("Symbols", sSymbols), KEY("Texts", sTexts), {nullptr, 0, sNone}};
const TMapStream::TKey TMapStream::kLineKeys[] = {KEY("LineType", sLineType),
                                                  KEY("DrawMode", sDrawMode),
                                                  KEY("Text", sLineText),
                                                  KEY("IsVertical", sLineVertical),
                                                  KEY("FontName", sLineFontName),
                                                  KEY("FontSize", sLineFontSize),
                                                  KEY("TextStyle", sLineStyle),
                                                  KEY("TextColorArgb", sLineTextColor),
                                                  KEY("LineWidth", sLineWidth),
                                                  KEY("IsFilled", sLineFilled),
                                                  KEY("FillColorArgb", sLineFillColor),
                                                  KEY("LineColorArgb", sLineColor),
                                                  KEY("Points", sPoints),
                                                  {nullptr, 0, sNone}};
const TMapStream::TKey TMapStream::kXYKeys[] = {KEY("X", sX), KEY("Y", sY), {nullptr, 0, sNone}};
const TMapStream::TKey TMapStream::kSymbolKeys[] = {KEY("SymbolNumber", sSymbolNumber),
                                                    KEY("X", sX),
                                                    KEY("Y", sY),
                                                    KEY("Width", sWidth),
                                                    KEY("Height", sHeight),
                                                    KEY("IsTransparent", sTransparent),
                                                    {nullptr, 0, sNone}};
const TMapStream::TKey TMapStream::kTextKeys[] = {KEY("Text", sText),
                                                  KEY("FontName", sTextFontName),
                                                  KEY("FontSize", sTextFontSize),
                                                  KEY("TextColorArgb", sTextColor),
                                                  KEY("Angle", sAngle),
                                                  KEY("TextStyle", sTextStyle),
                                                  KEY("IsVertical", sTextVertical),
                                                  KEY("Location", sLocation),
                                                  {nullptr, 0, sNone}};
#undef KEY

bool TMapStream::Key(const char* s, rapidjson::SizeType n, bool) {
  if (FSkip) return true;
  const TKey* keys;
  switch (Top()) {
    case fRoot:
      keys = kRootKeys;
      break;
    case fLine:
      keys = kLineKeys;
      break;
    case fPoint:
    case fLocation:
      keys = kXYKeys;
      break;
    case fSymbol:
      keys = kSymbolKeys;
      break;
    case fText:
      keys = kTextKeys;
      break;
    default:
      return true;  // keys come in objects only
  }
  FSlot = sNone;
  if (n == 0) return true;
  for (uint32_t bit = 1; keys->Name; ++keys, bit <<= 1) {
    if (keys->Length != n || keys->Name[0] != s[0] || std::memcmp(keys->Name, s, n) != 0) continue;
    uint32_t& seen = FSeen[FDepth - 1];
    if (!(seen & bit)) {
      seen |= bit;
      FSlot = keys->Slot;
    }
    break;
  }
  return true;
}

bool TMapStream::Scalar(const char* s, size_t n) {
  if (FSkip) return true;
  if (FDepth == 0) return Stop(Invalid);           // the text is a bare scalar
  if (IsArrayFrame(Top())) return Stop(Deferred);  // an element that is not an object
  if (IsScalarSlot(FSlot))
    Apply(FSlot, s, n);
  else if (FSlot != sNone)
    return Stop(Deferred);  // a required array or object of the wrong kind
  return true;
}

bool TMapStream::Start(bool array) {
  if (FDepth + FSkip >= kMaxNesting) return Stop(Deferred);
  if (FSkip) {
    ++FSkip;
    return true;
  }
  if (FDepth == 0) {
    if (array) return Stop(Invalid);  // the text is an array
    Push(fRoot);
    return true;
  }
  if (IsArrayFrame(Top())) {
    if (array) return Stop(Deferred);  // an element that is not an object
    // New elements come from make_shared, one allocation for the element and
    // its count; the document is their only owner all the same.
    switch (Top()) {
      case fLines:
        FLine = FData->Lines.AddShared(std::make_shared<TMapLine>());
        Push(fLine);
        break;
      case fPoints:
        FPoint = TPoint();
        FXY = &FPoint;
        Push(fPoint);
        break;
      case fSymbols:
        FSymbol = FData->Symbols.AddShared(std::make_shared<TMapSymbol>());
        FXY = &FSymbol->Location;
        Push(fSymbol);
        break;
      default:  // fTexts
        FText = FData->Texts.AddShared(std::make_shared<TMapText>());
        Push(fText);
        break;
    }
    return true;
  }
  // A member's value.
  switch (FSlot) {
    case sLines:
    case sSymbols:
    case sTexts:
    case sPoints:
      if (!array) return Stop(Deferred);
      Push(FSlot == sLines ? fLines : FSlot == sSymbols ? fSymbols : FSlot == sTexts ? fTexts : fPoints);
      return true;
    case sLocation:
      if (array) return Stop(Deferred);
      FXY = &FText->Location;
      Push(fLocation);
      return true;
    case sNone:
      break;
    default:
      Apply(FSlot, "", 0);  // an object or array reads as the empty text
      break;
  }
  FSkip = 1;
  return true;
}

bool TMapStream::EndObject(rapidjson::SizeType) {
  if (FSkip) {
    --FSkip;
    return true;
  }
  const uint32_t seen = FSeen[FDepth - 1];
  switch (Top()) {
    case fRoot:
      if (seen != kRootSeen) return Stop(Deferred);
      break;
    case fLine:
      if (!(seen & kPointsSeen)) return Stop(Deferred);
      break;
    case fPoint:
      FLine->Points.append(FPoint);
      break;
    case fText:
      if (!(seen & kLocationSeen)) return Stop(Deferred);
      break;
    default:
      break;
  }
  --FDepth;
  return true;
}

void TMapStream::Apply(TSlot slot, const char* s, size_t n) {
  switch (slot) {
    case sLineType:
      FLine->LineType = ToString(FLineType, s, n);
      break;
    case sDrawMode:
      FLine->DrawMode = ToString(FDrawMode, s, n);
      break;
    case sLineText:
      FLine->Text = ToString(s, n);
      break;
    case sLineVertical:
      FLine->IsVertical = IsTrue(s, n);
      break;
    case sLineFontName:
      FLine->FontName = ToString(FFontName, s, n);
      break;
    case sLineFontSize:
      ApplyFloat(FLine->FontSize, s, n);
      break;
    case sLineStyle:
      ApplyStyle(FLine->TextStyle, s, n);
      break;
    case sLineTextColor:
      ApplyColor(FLine->TextColor, s, n);
      break;
    case sLineWidth:
      ApplyFloat(FLine->LineWidth, s, n);
      break;
    case sLineFilled:
      FLine->IsFilled = IsTrue(s, n);
      break;
    case sLineFillColor:
      ApplyColor(FLine->FillColor, s, n);
      break;
    case sLineColor:
      ApplyColor(FLine->LineColor, s, n);
      break;
    case sX:
      ApplyInt(FXY->X, s, n);
      break;
    case sY:
      ApplyInt(FXY->Y, s, n);
      break;
    case sSymbolNumber:
      ApplyInt(FSymbol->SymbolNumber, s, n);
      break;
    case sWidth:
      ApplyInt(FSymbol->Width, s, n);
      break;
    case sHeight:
      ApplyInt(FSymbol->Height, s, n);
      break;
    case sTransparent:
      FSymbol->IsTransparent = IsTrue(s, n);
      break;
    case sText:
      FText->Text = ToString(s, n);
      break;
    case sTextFontName:
      FText->FontName = ToString(FFontName, s, n);
      break;
    case sTextFontSize:
      ApplyFloat(FText->FontSize, s, n);
      break;
    case sTextColor:
      ApplyColor(FText->TextColor, s, n);
      break;
    case sAngle:
      ApplyFloat(FText->Angle, s, n);
      break;
    case sTextStyle:
      ApplyStyle(FText->TextStyle, s, n);
      break;
    case sTextVertical:
      FText->IsVertical = IsTrue(s, n);
      break;
    default:
      break;
  }
}

// The whole text parsed into a tree first, then read.
TMapData* ReadByTree(const char* text, size_t size) {
  QByteArray buffer;
  rapidjson::Document doc;
  ParseMapJson(text, size, buffer, doc);
  return ReadTree(doc);
}

}  // namespace

TMapData* TMapData::FromJson(const QString& json) { return FromJsonUtf8(json.toUtf8()); }

TMapData* TMapData::FromJsonUtf8(const QByteArray& utf8) {
  const char* text = utf8.constData();
  const size_t size = size_t(utf8.size());
  CheckMapText(text, size);
  TMapStream stream;
  switch (stream.Parse(text, size)) {
    case TMapStream::Read:
      return stream.Take();
    case TMapStream::Invalid:
      throw EMapError(InvalidMapJsonMessage());
    case TMapStream::Deferred:
      break;
  }
  // Bound: a text is parsed at most twice, here the second time.
  return ReadByTree(text, size);
}

TMapData* MapFromJsonByTree(const QByteArray& utf8) {
  const char* text = utf8.constData();
  const size_t size = size_t(utf8.size());
  CheckMapText(text, size);
  return ReadByTree(text, size);
}
