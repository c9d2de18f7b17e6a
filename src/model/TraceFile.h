#pragma once
// The picture traced over (下絵), remembered beside its map in a small file
// of its own: the map's name without its extension plus ".下絵.json"
// (駅前.json → 駅前.下絵.json). It holds the picture's path (relative to the
// map's folder when the picture lies in it), where the picture lies on the
// map and how strongly it shows. The map file itself knows nothing of it.
// The settings file and the picture are outside input: reading either gives
// a result or a message, never more.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

struct TTraceSettings {
  QString Picture;     // the picture's absolute path
  double X = 0;        // its top-left corner, in map pixels
  double Y = 0;
  double Scale = 1;    // map pixels per picture pixel
  int Opacity = 50;    // percent
  bool Visible = true;
  bool operator==(const TTraceSettings& o) const {
    return Picture == o.Picture && X == o.X && Y == o.Y && Scale == o.Scale && Opacity == o.Opacity &&
           Visible == o.Visible;
  }
};

namespace TraceFile {

// Bound: the picture is drawn from 1/100 to 100 times its own size.
constexpr double MinScale = 0.01, MaxScale = 100;
// Bound: the picture's corner lies within this many map pixels of the origin.
constexpr double MaxOffset = 1e9;
// Bound: the largest settings file read (a path and a few numbers).
constexpr int64_t MaxSettingsBytes = 64 * 1024;
// Bound: the largest picture, in pixels (a 7300 x 5500 scan; 160 MB in memory).
constexpr int64_t MaxPixels = 40'000'000;
// Bound: the largest picture file read.
constexpr int64_t MaxPictureBytes = int64_t(256) << 20;

// The settings file beside mapFile.
QString SettingsPath(const QString& mapFile);

struct TRead {
  enum TStatus { Missing, Read, Failed } Status = Missing;
  TTraceSettings Settings;
  QString Error;  // Failed: what is wrong, naming the file
};
// Reads the settings file at path; a relative picture path is taken from
// the file's own folder. No file there is Missing, not an error.
TRead ReadSettings(const QString& path);
// The settings as the file holds them, the picture's path relative to
// folder when the picture lies inside it.
QByteArray SettingsJson(const TTraceSettings& settings, const QString& folder);
// Writes the settings file at path through a file beside it that replaces it
// only once complete; returns the error, empty when written.
QString WriteSettings(const QString& path, const TTraceSettings& settings);
// Removes the settings file at path when there is one; returns the error.
QString RemoveSettings(const QString& path);

struct TPicture {
  QImage Image;   // null on failure
  QString Error;  // what is wrong, naming the file
};
// Reads a PNG, JPEG or BMP picture, refusing anything else and pictures
// beyond the bounds above before they are decoded.
TPicture ReadPicture(const QString& path);

}  // namespace TraceFile
