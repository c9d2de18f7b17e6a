#pragma once
// Map pictures for files and paper: the part of the map to show, the paper
// and resolution it goes to, and the transform from map pixels (96 to the
// inch) to the output's own units. The map is drawn again at that scale by
// the renderer, through the painter's transform: pens, text, symbols and
// river waves come out at the output's resolution, never as a picture made
// larger. Shared by the command-line renderer and the editor's export and
// print commands.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <functional>

#include "model/MapModel.h"
#include "platform/Canvas.h"

class QPainter;

namespace MapExport {

enum class TPaper { Pixels, A4, A5, B5, Postcard };

struct TPage {
  TPaper Paper = TPaper::Pixels;
  bool Landscape = false;
};

// "A4", "A5", "B5", "postcard" (any case), optionally followed by
// ":landscape" or ":portrait"; false for anything else.
bool ParsePage(const QString& text, TPage& page);
// The paper's width and height in millimetres, turned for landscape; empty
// for TPaper::Pixels. B5 is the Japanese B5 (182 x 257 mm), はがき 100 x 148 mm.
QSizeF PaperMillimetres(const TPage& page);

// Largest side of an image made for a file, in pixels (bound: 32768, a
// 4 GiB image; larger asks are refused).
constexpr int MaxImageSide = 32768;
// Bounds on the options: resolution 24..2400 dpi, margin 0..100 mm.
constexpr int MinDpi = 24;
constexpr int MaxDpi = 2400;
constexpr double MaxMarginMm = 100;

struct TOptions {
  TPage Page;
  int Dpi = 96;           // pixels to the inch of an image (vectors have none)
  bool Fit = false;       // on paper: the map scaled to fill the paper within the margins
  double MarginMm = 0;    // on paper: the blank border
  bool Smooth = true;     // anti-aliased lines and text, symbols resampled smoothly
};

// Where the picture goes. Device units are the image's pixels, or 1/96 inch
// on a vector device (PDF, SVG, a printer set to 96 units).
struct TLayout {
  QSize Size;             // the output in device units (the image's pixels)
  QSizeF PageMm;          // the paper; empty for TPaper::Pixels
  QTransform MapToDevice;
  int Dpi = 96;           // the image's resolution
};

// The layout of source (map pixels) for the options. For an image the
// device unit is 1/dpi inch; otherwise 1/96 inch. Without paper the output
// is the source at the resolution's scale.
TLayout MakeLayout(const QRectF& source, const TOptions& options, bool image);
// source scaled to fill a device area of the given size (device units,
// dpi to the inch) and centred in it: a printer's printable area.
TLayout FitLayout(const QRectF& source, const QSizeF& area, int dpi);

// Every visible element's extent (lines with their width and text, symbols,
// texts as measured in their fonts), in map pixels, grown by margin on every
// side; (0, 0, 1, 1) grown so for a map that shows nothing.
QRectF MapExtent(const TMapData& data, int margin);

// Draws the map on the canvas (the renderer's RenderTo, or the map window's).
using TRender = std::function<void(TCanvas&)>;
// Called between parts of a long drawing with the part done (0..1); false cancels.
using TProgress = std::function<bool(double)>;

// Paints on a painter already begun: white under the layout's size, then
// the map through the layout's transform.
void Paint(QPainter& painter, const TLayout& layout, bool smooth, const TRender& render);

// An image of the layout with the document drawn by TMapRenderer (its
// background over (0, 0, back)): null when there is not memory for it; false
// (and the image dropped) when progress cancelled. With progress, the image
// is drawn in bands, each from the elements that can reach it, and progress
// is called after each.
bool MakeImage(QImage& image, const TLayout& layout, bool smooth, const TMapData& data, QSize back,
               const TProgress& progress = TProgress());

// Writes the image as PNG or BMP (24 bits) with the layout's resolution;
// returns why it failed, empty on success. Nothing that was at path is
// touched on failure.
QString WriteImage(const QString& path, const QImage& image, bool png);
// Draws the map into an SVG or PDF file of the layout (a PDF's page is the
// paper, an SVG with paper has its size in millimetres); fontsOf names the
// fonts in the SVG as drawn. Returns why it failed, empty on success.
QString WriteVector(const QString& path, const TLayout& layout, const QString& title, const TMapData& fontsOf,
                    const TRender& render, bool svg);

// The SVG's font names completed with the installed family that drew them
// ("MS UI Gothic, IPAGothic") and written as XML attribute text.
void NameFontsAsDrawn(const TMapData& data, QByteArray& svg);

}  // namespace MapExport
