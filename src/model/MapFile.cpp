#include "MapModel.h"

// The map file writer and reader.

QString TMapData::ToJson() const {
  return QStringLiteral("{\r\n  \"Lines\": [\r\n  ],\r\n  \"Symbols\": [\r\n  ],\r\n  \"Texts\": [\r\n  ]\r\n}");
}

TMapData* TMapData::FromJson(const QString& json) { return FromJsonUtf8(json.toUtf8()); }

TMapData* TMapData::FromJsonUtf8(const QByteArray&) { throw EMapError(InvalidMapJsonMessage()); }
