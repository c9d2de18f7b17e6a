#pragma once
// Shapes whose pixels depend only on their size, not on where they lie: an
// ellipse in a box of whole pixels, drawn aliased with a solid pen and brush.
// The raster engine's arithmetic on such a shape moves with it by whole
// pixels, so once QPainter has drawn one on a scratch image its pixels are
// known, as runs of pen and brush colour, and are written straight into the
// image wherever another of the same size lies wholly inside it.

class QBrush;
class QImage;
class QPen;

namespace ShapeSpans {

// Sides of the largest shape remembered, in pixels: bound on the memory one
// shape takes; a larger one is left to QPainter.
constexpr int MaxSide = 256;
// Shapes remembered at once (bound on the memory of all of them); when one
// more is needed the remembered ones are let go.
constexpr int MaxShapes = 512;

// Draws into `image` the ellipse QPainter draws with drawEllipse(QRectF(left,
// top, width - 1, height - 1)) under `pen` and `brush`; the image must be
// drawn on without transform, clip, blending or antialiasing. False, having
// drawn nothing, when the ellipse does not lie wholly inside the image with
// room to spare, is larger than MaxSide, or its pen or brush is other than
// solid (or none) in an opaque colour; the caller then draws it with QPainter.
bool Ellipse(QImage& image, int left, int top, int width, int height, const QPen& pen, const QBrush& brush);

}  // namespace ShapeSpans
