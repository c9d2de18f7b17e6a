#pragma once
// Map files on disk: UTF-8 text with a byte-order mark, read with or without one.

#include <QString>

#include "MapModel.h"

// Reads and parses a map file. Anything but a regular file is refused before
// reading (without waiting on a pipe or a device), and so is a file whose map
// text, the byte-order mark aside, is larger than maxTextBytes (at most
// MaxMapJsonBytes); a map that would write out larger than that, or that
// holds more than maxElements lines, symbols and texts, is refused while it
// is read (TMapBounds). Throws EMapError with the file name and the system's
// message when the file cannot be read, or the reader's message when it is
// not a map.
TMapData* ReadMapFile(const QString& path, int64_t maxTextBytes = MaxMapJsonBytes,
                      int64_t maxElements = MaxMapElements);

// Writes the byte-order mark and the document atomically (beside the target,
// then replacing it), so that a failed save leaves the previous file as it
// was. A document whose text is larger than maxTextBytes, which could not be
// opened again, is refused before the file is touched. Throws EMapError with
// the file name and the system's message, or MapTooLargeToSaveMessage().
void WriteMapFile(const QString& path, const TMapData& data, int64_t maxTextBytes = MaxMapJsonBytes);

inline QString MapTooLargeToSaveMessage() {
  return QStringLiteral("地図が大きすぎるため保存できません（地図ファイルは256 MiBまでです）。");
}
