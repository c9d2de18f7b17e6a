#pragma once
// The scalar rules of the map file, shared by the writer and the reader.
// Needs the RapidJSON headers on the include path.

#include <rapidjson/document.h>

#include <QString>
#include <cstdint>

#include "MapModel.h"

// Each looks up the first member of obj named name (case-sensitive) and reads
// its value as text: a string's content, a number's literal as written, "true",
// "false", "null", or the empty text for an object or array. A missing member
// (or an obj that is not an object) gives def.
//
// Int: a signed 32-bit decimal integer (leading blanks and a sign allowed),
// else def. Float: a decimal number with "." whatever the locale, finite in
// 32 bits, else def. Bool: the text equals "true" ignoring case.
int32_t JsonGetInt(const rapidjson::Value& obj, const char* name, int32_t def);
float JsonGetFloat(const rapidjson::Value& obj, const char* name, float def);
QString JsonGetString(const rapidjson::Value& obj, const char* name, const QString& def);
bool JsonGetBool(const rapidjson::Value& obj, const char* name, bool def);

// The same rules on a value's text alone (the literal or the string's bytes).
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
