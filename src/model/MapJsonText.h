#pragma once
// The scalar rules of the map file on a value's text, shared by the writer
// and the reader: numbers, booleans and strings read from their text, floats
// written in the file's notation, and the UTF-8 of member strings.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// The rules on a value's text alone (the literal or the string's bytes).
bool JsonTextToInt(const char* text, size_t length, int32_t& value);
bool JsonTextToFloat(const char* text, size_t length, float& value);
bool JsonTextIsTrue(const char* text, size_t length);

// A member string from its UTF-8 bytes. Unlike QString::fromUtf8 a leading
// U+FEFF is kept; an encoded surrogate (what the escape of a lone surrogate
// decodes to) and every byte of a malformed sequence become one U+FFFD each.
QString JsonDecodeString(const char* text, size_t length);

// The length of the well-formed UTF-8 sequence of a character beyond ASCII at
// text (at most length bytes), or 0. Strict: no overlong forms, no
// surrogates, nothing above U+10FFFF.
size_t JsonUtf8Length(const char* text, size_t length);

// A float in the map file's notation: 16 -> "16.0", 0.1f -> "0.100000001490116".
QByteArray JsonFormatFloat(float value);
// The same into out (room for 32 bytes); returns the length.
int JsonFormatFloat(float value, char* out);

// UTF-8, the one copy for the whole map file: the length of the well-formed
// sequence of a character beyond ASCII at s (at most n bytes), or 0. Strict:
// no overlong forms, nothing above U+10FFFF, and an encoded surrogate only
// where surrogates is true.
inline size_t Utf8SequenceLength(const unsigned char* s, size_t n, bool surrogates) {
  const unsigned c = s[0];
  size_t len;
  unsigned lo = 0x80, hi = 0xBF;  // range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED && !surrogates) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (n < len || s[1] < lo || s[1] > hi) return 0;
  for (size_t k = 2; k < len; ++k)
    if ((s[k] & 0xC0) != 0x80) return 0;
  return len;
}

// Writes the UTF-8 of the code point cp (at most U+10FFFF) at out; returns
// the byte after it.
inline char* Utf8Encode(uint32_t cp, char* out) {
  if (cp < 0x80) {
    *out++ = char(cp);
  } else if (cp < 0x800) {
    *out++ = char(0xC0 | (cp >> 6));
    *out++ = char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = char(0xE0 | (cp >> 12));
    *out++ = char(0x80 | ((cp >> 6) & 0x3F));
    *out++ = char(0x80 | (cp & 0x3F));
  } else {
    *out++ = char(0xF0 | (cp >> 18));
    *out++ = char(0x80 | ((cp >> 12) & 0x3F));
    *out++ = char(0x80 | ((cp >> 6) & 0x3F));
    *out++ = char(0x80 | (cp & 0x3F));
  }
  return out;
}
