#pragma once
// The scalar rules of the map file on the members of a JSON object.
// Needs the RapidJSON headers on the include path.

#include <rapidjson/document.h>

#include <QString>
#include <cstdint>

#include "MapJsonText.h"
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
// The rules they read each value by are those of MapJsonText.h.
