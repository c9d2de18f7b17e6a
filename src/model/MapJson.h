#pragma once
// The scalar readers of the map file and the limits of the reader. Needs the
// RapidJSON headers on the include path.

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

// A float in the map file's notation: 16 -> "16.0", 0.1f -> "0.100000001490116".
QByteArray JsonFormatFloat(float value);

// TMapData::FromJsonUtf8 by way of a whole parse tree: the same document or
// the same error for any text. FromJsonUtf8 reads from the parser's events
// and hands this the texts it does not finish itself (a required member
// missing or of the wrong kind, deep nesting, numbers beyond the double
// range); the fuzzer holds the two against each other.
TMapData* MapFromJsonByTree(const QByteArray& utf8);
