// The scalar rules of the map file: numbers, booleans and strings read from
// a value's text, floats written in the file's notation, and the UTF-8 of
// member strings.

#include <rapidjson/document.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

#include "MapJson.h"
#include "MapJsonText.h"

int JsonFormatFloat(float value, char* out) {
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

QByteArray JsonFormatFloat(float value) {
  char buf[32];
  return QByteArray(buf, JsonFormatFloat(value, buf));
}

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

namespace {

// The common literal, [-]digits[.digits] with at most 15 digits: the digits as
// an integer and the power of ten are both exact doubles, so their quotient
// is the correctly rounded double that from_chars gives. False for anything
// else, which the full rules below read.
bool PlainDecimal(const char* s, size_t n, double& value) {
  static const double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  size_t i = s[0] == '-';
  uint64_t m = 0;
  int digits = 0, fraction = -1;
  for (; i < n; ++i) {
    const char c = s[i];
    if (IsDigit(c)) {
      m = m * 10 + uint64_t(c - '0');
      if (++digits > 15) return false;
      if (fraction >= 0) ++fraction;
    } else if (c == '.' && fraction < 0) {
      fraction = 0;
    } else {
      return false;
    }
  }
  if (digits == 0 || fraction == 0) return false;
  value = double(m) / kPowers[fraction < 0 ? 0 : fraction];
  if (s[0] == '-') value = -value;
  return true;
}

}  // namespace

bool JsonTextToFloat(const char* s, size_t n, float& value) {
  double plain;
  if (n > 0 && PlainDecimal(s, n, plain)) {
    value = float(plain) + 0.0f;  // a zero is read without its sign, see below
    return true;
  }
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
  // Adding +0 turns -0 into +0 and leaves every other value alone: the writer
  // writes either zero as 0.0, so a zero read with its sign would not read
  // back the same.
  value = float(d) + 0.0f;
  return true;
}

bool JsonTextIsTrue(const char* s, size_t n) {
  static const char kTrue[] = "true";
  if (n != 4) return false;
  for (int i = 0; i < 4; ++i)
    if ((s[i] | 0x20) != kTrue[i]) return false;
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
  return JsonDecodeString(t.Data, t.Length);
}

bool JsonGetBool(const rapidjson::Value& obj, const char* name, bool def) {
  const rapidjson::Value* v = FindFirst(obj, name);
  if (!v) return def;
  TText t;
  ValueText(*v, t);
  return JsonTextIsTrue(t.Data, t.Length);
}

size_t JsonUtf8Length(const char* text, size_t n) {
  return Utf8SequenceLength(reinterpret_cast<const unsigned char*>(text), n, false);
}

namespace {

// Decodes the UTF-8 of text[0, n) into o, which has room for n units;
// returns the end of what was written.
char16_t* DecodeUtf8(const char* text, size_t n, char16_t* o) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < n) {
    const unsigned c = s[i];
    if (c < 0x80) {
      *o++ = char16_t(c);
      ++i;
      continue;
    }
    // Anything else than a well-formed sequence is one U+FFFD per byte; an
    // encoded surrogate reads as one U+FFFD below.
    const size_t len = Utf8SequenceLength(s + i, n - i, true);
    if (len == 0) {
      *o++ = 0xFFFD;
      ++i;
      continue;
    }
    uint32_t cp = c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    i += len;
    if (cp >= 0x10000) {
      *o++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
      *o++ = char16_t(0xDC00 + (cp & 0x3FF));
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      *o++ = 0xFFFD;  // a lone surrogate, as an escape of one decodes to
    } else {
      *o++ = char16_t(cp);
    }
  }
  return o;
}

}  // namespace

QString JsonDecodeString(const char* text, size_t n) {
  // At most one UTF-16 unit per byte. A short string is decoded on the stack
  // and then takes an allocation of its exact size.
  char16_t buffer[256];
  if (n <= std::size(buffer)) {
    const char16_t* end = DecodeUtf8(text, n, buffer);
    return QString(reinterpret_cast<const QChar*>(buffer), end - buffer);
  }
  QString out(qsizetype(n), Qt::Uninitialized);
  const char16_t* end = DecodeUtf8(text, n, reinterpret_cast<char16_t*>(out.data()));
  out.truncate(end - reinterpret_cast<const char16_t*>(out.constData()));
  return out;
}
