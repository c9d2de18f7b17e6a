#pragma once
// TColor (0x00BBGGRR) to and from Qt's colour type; the one place the two meet.

#include <QColor>

#include "Types.h"

inline QColor ToQColor(TColor c) { return QColor(ColorR(c), ColorG(c), ColorB(c)); }
inline TColor FromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }
