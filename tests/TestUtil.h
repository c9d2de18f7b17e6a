#pragma once
// Helpers shared by the tests.

#include <QImage>
#include <QRect>
#include <QString>

#include "model/MapModel.h"
#include "model/MapSettings.h"

// Puts DrawingSettings back to the defaults of a fresh process.
void ResetDrawingSettings();

// Lets queued events run (deferred deletes included).
void ProcessEvents();

// A line with the given points and type.
TMapLine* MakeLine(const QString& type, std::initializer_list<TPoint> points, float width = 10.0f);

// A symbol or a text added to d.
TMapSymbol* AddSymbol(TMapData& d, TPoint at, int w = 32, int h = 32);
TMapText* AddText(TMapData& d, TPoint at, const QString& text = QStringLiteral("文"), float size = 16.0f);

// Colour of pixel (x, y) as a TColor (0x00BBGGRR).
TColor PixelAt(const QImage& image, int x, int y);

// Pixels of colour c in r (the whole image when r is null).
int CountColor(const QImage& image, TColor c, QRect r = QRect());
