#pragma once
// Map files on disk: UTF-8 text with a byte-order mark, read with or without one.

#include <QString>

#include "MapModel.h"

// Reads and parses a map file; throws EMapError with the system's message
// when the file cannot be read, or the reader's message when it is not a map.
TMapData* ReadMapFile(const QString& path);

// Writes the document atomically (beside the target, then replacing it), so
// that a failed save leaves the previous file as it was; throws EMapError
// with the system's message on failure.
void WriteMapFile(const QString& path, const TMapData& data);
