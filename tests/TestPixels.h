#pragma once
// Helpers shared by the tests of every layer: events and pixels.

#include <QImage>
#include <QRect>

#include "platform/Types.h"

// Lets queued events run (deferred deletes included).
void ProcessEvents();

// Colour of pixel (x, y) as a TColor (0x00BBGGRR).
TColor PixelAt(const QImage& image, int x, int y);

// Pixels of colour c in r (the whole image when r is null).
int CountColor(const QImage& image, TColor c, QRect r = QRect());
