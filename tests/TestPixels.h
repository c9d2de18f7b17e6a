#pragma once
// Helpers shared by the tests of every layer: events and pixels.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QPoint>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Sanitizers.h"  // TOVELKA_ASAN: tests that limit the address space skip themselves under it
#include "platform/Types.h"

// Lets queued events run (deferred deletes included).
void ProcessEvents();

// Colour of pixel (x, y) as a TColor (0x00BBGGRR).
TColor PixelAt(const QImage& image, int x, int y);

// A w x h image filled white.
QImage WhiteImage(int w, int h, QImage::Format format = QImage::Format_RGB32);

// Bounding box of the pixels that are not white (null when there are none).
QRect InkBox(const QImage& image);

// A symbol picture: w x h white with the boxes filled in their colours,
// transparent white when asked.
TBitmap SymbolPicture(int w, int h, std::initializer_list<std::pair<QRect, QColor>> boxes, bool transparent);

// Pixels of colour c in r (the whole image when r is null).
int CountColor(const QImage& image, TColor c, QRect r = QRect());

// Pixels that differ between a and b, in all of them or only in r; -1 when
// the images differ in size.
int Differing(const QImage& a, const QImage& b);
int Differing(const QImage& a, const QImage& b, const QRect& r);

// A random path of 2 to 8 points on a w x h image, its right and bottom
// edges included: long edges anywhere, short steps, steps along the axes and
// diagonals, with points repeated, points in line and paths that end where
// they start.
std::vector<QPoint> RandomPath(std::mt19937& rng, int w, int h);
