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

