#pragma once
// Map files on disk: UTF-8 text with a byte-order mark, read with or without one.

#include <QString>

#include "MapModel.h"

// Reads and parses a map file (files over MaxMapJsonBytes are refused before
// reading); throws EMapError with the file name and the system's message when
// it cannot be read, or the reader's message when it is not a map.
TMapData* ReadMapFile(const QString& path);

// Writes the byte-order mark and the document atomically (beside the target,
// then replacing it), so that a failed save leaves the previous file as it
// was; throws EMapError with the file name and the system's message.
void WriteMapFile(const QString& path, const TMapData& data);
