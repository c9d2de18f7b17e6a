// The map file writer and reader.
//
// The writer produces the file's fixed layout directly (CR LF, two blanks per
// level). The reader parses with RapidJSON in place, keeping every number's
// literal text, and then reads the document by member name.

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "MapJson.h"
#include "MapModel.h"

// ---------------------------------------------------------------- writing

namespace {

class TJsonWriter {
 public:
  explicit TJsonWriter(qsizetype reserve) { FOut.reserve(reserve); }

  QByteArray Take() { return std::move(FOut); }

  // "{" or "[" ends the current line; the closing mark goes on a line of its
  // own at the indentation of the line that opened it.
  void Open(char mark) {
    FOut.append(mark);
    ++FLevel;
    FFirst = true;
  }
  void Close(char mark) {
    --FLevel;
    NewLine();
    FOut.append(mark);
    FFirst = false;
  }
  // Starts a member line: the comma after the previous member, the line
  // break, the indentation and the quoted key.
  void Key(const char* key) {
    BeginLine();
    FOut.append('"');
    FOut.append(key);
    FOut.append("\": ", 3);
  }
  // Starts an array element's line.
  void Element() { BeginLine(); }

  void Int(int32_t v) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    FOut.append(buf, r.ptr - buf);
  }
  void Float(float v) { FOut.append(JsonFormatFloat(v)); }
  void Bool(bool v) {
    if (v)
      FOut.append("true", 4);
    else
      FOut.append("false", 5);
  }
  void String(const QString& s);

  // Member shorthands.
  void Int(const char* key, int32_t v) {
    Key(key);
    Int(v);
  }
  void Float(const char* key, float v) {
    Key(key);
    Float(v);
  }
  void Bool(const char* key, bool v) {
    Key(key);
    Bool(v);
  }
  void String(const char* key, const QString& s) {
    Key(key);
    String(s);
  }

 private:
  void BeginLine() {
    if (!FFirst) FOut.append(',');
    FFirst = false;
    NewLine();
  }
  void NewLine() {
    FOut.append("\r\n", 2);
    for (int i = 0; i < FLevel; ++i) FOut.append("  ", 2);
  }

  QByteArray FOut;
  int FLevel = 0;
  bool FFirst = true;
};

// UTF-8 of the text, quoted. Quotation mark, backslash and the five named
// control characters get their short escapes, every other control character
// \u00XX (so that no raw control character reaches the file); everything else
// is written as it is, the slash included.
void TJsonWriter::String(const QString& s) {
  static const char kHex[] = "0123456789ABCDEF";
  FOut.append('"');
  const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
  const char16_t* end = p + s.size();
  // Runs of plain ASCII are copied at once.
  while (p < end) {
    uint32_t c = *p++;
    if (c < 0x80) {
      if (c >= 0x20 && c != '"' && c != '\\') {
        FOut.append(char(c));
        continue;
      }
      FOut.append('\\');
      switch (c) {
        case '"': FOut.append('"'); break;
        case '\\': FOut.append('\\'); break;
        case '\b': FOut.append('b'); break;
        case '\t': FOut.append('t'); break;
        case '\n': FOut.append('n'); break;
        case '\f': FOut.append('f'); break;
        case '\r': FOut.append('r'); break;
        default: {
          const char esc[5] = {'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
          FOut.append(esc, 5);
        }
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
    char buf[4];
    int n;
    if (c < 0x800) {
      buf[0] = char(0xC0 | (c >> 6));
      buf[1] = char(0x80 | (c & 0x3F));
      n = 2;
    } else if (c < 0x10000) {
      buf[0] = char(0xE0 | (c >> 12));
      buf[1] = char(0x80 | ((c >> 6) & 0x3F));
      buf[2] = char(0x80 | (c & 0x3F));
      n = 3;
    } else {
      buf[0] = char(0xF0 | (c >> 18));
      buf[1] = char(0x80 | ((c >> 12) & 0x3F));
      buf[2] = char(0x80 | ((c >> 6) & 0x3F));
      buf[3] = char(0x80 | (c & 0x3F));
      n = 4;
    }
    FOut.append(buf, n);
  }
  FOut.append('"');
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
  // Widened to 64 bits, at most 15 significant digits, fixed notation from
  // 1E-5 up to 15 integer digits, else d.dddE[-]x; ".0" when neither a point
  // nor an exponent was written.
  double d = value;
  if (std::isnan(d)) return QByteArrayLiteral("0.0");  // no JSON form; never read from a file
  if (std::isinf(d)) d = d > 0 ? double(FLT_MAX) : -double(FLT_MAX);
  if (d == 0) return QByteArrayLiteral("0.0");

  char sci[32];
  const auto r = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific, 14);
  // sci: [-]d.ddddddddddddddde[+-]xx
  const char* p = sci;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[16];
  int n = 0;
  while (p < r.ptr && *p != 'e') {
    if (*p != '.') digits[n++] = *p;
    ++p;
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  int exp = 0;
  std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exp);

  QByteArray out;
  out.reserve(24);
  if (negative) out.append('-');
  if (exp < -5 || exp >= 15) {
    out.append(digits[0]);
    if (n > 1) {
      out.append('.');
      out.append(digits + 1, n - 1);
    }
    out.append('E');
    out.append(QByteArray::number(exp));
  } else if (exp >= 0) {
    const int intDigits = exp + 1;
    for (int i = 0; i < intDigits; ++i) out.append(i < n ? digits[i] : '0');
    out.append('.');
    if (n > intDigits)
      out.append(digits + intDigits, n - intDigits);
    else
      out.append('0');
  } else {
    out.append("0.", 2);
    for (int i = 0; i < -exp - 1; ++i) out.append('0');
    out.append(digits, n);
  }
  return out;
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

const rapidjson::Value* FindFirst(const rapidjson::Value& obj, const char* name) {
  if (!obj.IsObject()) return nullptr;
  const size_t len = std::strlen(name);
  for (auto m = obj.MemberBegin(); m != obj.MemberEnd(); ++m) {
    if (m->name.GetStringLength() == len && std::memcmp(m->name.GetString(), name, len) == 0)
      return &m->value;
  }
  return nullptr;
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

constexpr unsigned kParseFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                                 rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag;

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

// Parses text (UTF-8, no byte-order mark) into doc; buffer holds the
// in-place strings and must outlive doc.
void ParseMapJson(const char* text, size_t size, QByteArray& buffer, rapidjson::Document& doc) {
  if (int64_t(size) > MaxMapJsonBytes) throw EMapError(MapJsonTooLargeMessage());
  // A NUL byte is never part of JSON text; RapidJSON would take it for the end.
  if (std::memchr(text, 0, size)) throw EMapError(InvalidMapJsonMessage());
  // RapidJSON's UTF-8 check takes all the continuation bytes a lead byte
  // announces before looking at them, so text ending inside a character would
  // be read past its terminating NUL: four more NULs keep it in the buffer.
  const auto copy = [&] {
    buffer = QByteArray(qsizetype(size) + 4, '\0');
    std::memcpy(buffer.data(), text, size);
  };
  copy();
  doc.ParseInsitu<kParseFlags>(buffer.data());
  if (doc.HasParseError() && doc.GetParseError() == rapidjson::kParseErrorNumberTooBig) {
    copy();
    const auto patched = NeutraliseNumbers(buffer.data(), size);
    doc.ParseInsitu<kParseFlags>(buffer.data());
    if (!doc.HasParseError())
      for (const auto& [at, len] : patched) std::memcpy(buffer.data() + at, text + at, len);
  }
  if (doc.HasParseError() || !doc.IsObject()) throw EMapError(InvalidMapJsonMessage());
}

QString MissingMessage(const QString& path) {
  return QStringLiteral("地図JSONに「%1」がありません。").arg(path);
}

QString WrongKindMessage(const QString& path, const QString& kind) {
  return QStringLiteral("地図JSONの「%1」が%2ではありません。").arg(path, kind);
}

QString ElementPath(const char* array, size_t index) {
  return QStringLiteral("%1[%2]").arg(QLatin1String(array)).arg(index);
}

const rapidjson::Value& Require(const rapidjson::Value& obj, const char* name, const QString& path,
                                bool array) {
  const rapidjson::Value* v = FindFirst(obj, name);
  if (!v) throw EMapError(MissingMessage(path));
  if (array ? !v->IsArray() : !v->IsObject())
    throw EMapError(WrongKindMessage(path, array ? QStringLiteral("配列") : QStringLiteral("オブジェクト")));
  return *v;
}

const rapidjson::Value& RequireArray(const rapidjson::Value& obj, const char* name) {
  return Require(obj, name, QLatin1String(name), true);
}

void RequireObjectElement(const rapidjson::Value& v, const QString& path) {
  if (!v.IsObject()) throw EMapError(WrongKindMessage(path, QStringLiteral("オブジェクト")));
}

QString GetString(const rapidjson::Value& obj, const char* name, const QString& def) {
  return JsonGetString(obj, name, def);
}

TPoint ReadPoint(const rapidjson::Value& obj) { return TPoint(JsonGetInt(obj, "X", 0), JsonGetInt(obj, "Y", 0)); }

std::unique_ptr<TMapLine> ReadLine(const rapidjson::Value& obj, size_t index) {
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

  const rapidjson::Value& points = Require(obj, "Points", ElementPath("Lines", index) + ".Points", true);
  line->Points.reserve(qsizetype(points.Size()));
  for (rapidjson::SizeType i = 0; i < points.Size(); ++i) {
    const rapidjson::Value& p = points[i];
    if (!p.IsObject())
      RequireObjectElement(p, ElementPath("Lines", index) + QStringLiteral(".Points[%1]").arg(i));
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

std::unique_ptr<TMapText> ReadText(const rapidjson::Value& obj, size_t index) {
  auto text = std::make_unique<TMapText>();
  text->Text = GetString(obj, "Text", text->Text);
  text->FontName = GetString(obj, "FontName", text->FontName);
  text->FontSize = JsonGetFloat(obj, "FontSize", text->FontSize);
  text->TextColor = ArgbToColor(JsonGetInt(obj, "TextColorArgb", ColorToArgb(text->TextColor)));
  text->Angle = JsonGetFloat(obj, "Angle", text->Angle);
  text->TextStyle = IntToStyles(JsonGetInt(obj, "TextStyle", StylesToInt(text->TextStyle)));
  text->IsVertical = JsonGetBool(obj, "IsVertical", text->IsVertical);
  text->Location = ReadPoint(Require(obj, "Location", ElementPath("Texts", index) + ".Location", false));
  return text;
}

}  // namespace

TMapData* TMapData::FromJson(const QString& json) { return FromJsonUtf8(json.toUtf8()); }

TMapData* TMapData::FromJsonUtf8(const QByteArray& utf8) {
  QByteArray buffer;
  rapidjson::Document doc;
  ParseMapJson(utf8.constData(), size_t(utf8.size()), buffer, doc);

  auto data = std::make_unique<TMapData>();
  const rapidjson::Value& lines = RequireArray(doc, "Lines");
  data->Lines.Reserve(int(lines.Size()));
  for (rapidjson::SizeType i = 0; i < lines.Size(); ++i) {
    RequireObjectElement(lines[i], ElementPath("Lines", i));
    data->Lines.Add(ReadLine(lines[i], i));
  }
  const rapidjson::Value& symbols = RequireArray(doc, "Symbols");
  data->Symbols.Reserve(int(symbols.Size()));
  for (rapidjson::SizeType i = 0; i < symbols.Size(); ++i) {
    RequireObjectElement(symbols[i], ElementPath("Symbols", i));
    data->Symbols.Add(ReadSymbol(symbols[i]));
  }
  const rapidjson::Value& texts = RequireArray(doc, "Texts");
  data->Texts.Reserve(int(texts.Size()));
  for (rapidjson::SizeType i = 0; i < texts.Size(); ++i) {
    RequireObjectElement(texts[i], ElementPath("Texts", i));
    data->Texts.Add(ReadText(texts[i], i));
  }
  return data.release();
}
