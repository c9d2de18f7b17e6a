#include "Canvas.h"
#include "CanvasShared.h"
#include "QtColor.h"
#include "ShapeSpans.h"
#include "SpanStroker.h"
#include "ThinLines.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cstdint>

namespace {

// Dash lengths of 1-pixel pens, in the look of the original platform.
const QList<qreal> DashPattern = {18, 6};
const QList<qreal> DotPattern = {3, 3};

}  // namespace

TCanvas::TCanvas(QPaintDevice* device) : FOwned(std::make_unique<QPainter>(device)) {
  FPainter = FOwned.get();
  FPainter->setRenderHint(QPainter::Antialiasing, false);
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  FPainter->setBackgroundMode(Qt::TransparentMode);
}

TCanvas::TCanvas(QPainter* painter) : FPainter(painter) {
  FPainter->setRenderHint(QPainter::Antialiasing, false);
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  FPainter->setBackgroundMode(Qt::TransparentMode);
}

TCanvas::TCanvas(QPaintDevice* device, QPoint origin) : TCanvas(device) {
  FOrigin = origin;
  if (!origin.isNull()) FPainter->translate(-qreal(origin.x()), -qreal(origin.y()));
}

TCanvas::~TCanvas() = default;

bool TCanvas::ReachesPixelsByOrigin() const {
  const QTransform t = FPainter->deviceTransform();
  if (FOrigin.isNull()) return t.type() == QTransform::TxNone;
  return t.type() == QTransform::TxTranslate && t.dx() == -qreal(FOrigin.x()) && t.dy() == -qreal(FOrigin.y());
}

// Wide pens are solid with round ends and joins whatever style is set;
// 1-pixel pens leave out the last pixel of a line and may be dashed.
void TCanvas::ApplyPen() {
  // The painter keeps the pen last given: nothing to do when it is this one.
  if (FPenApplied && FAppliedPen.Color == Pen.Color && FAppliedPen.Width == Pen.Width &&
      FAppliedPen.Style == Pen.Style)
    return;
  FAppliedPen = Pen;
  FPenApplied = true;
  if (Pen.Style == TPenStyle::Clear) {
    FPainter->setPen(Qt::NoPen);
    return;
  }
  const QColor c = ToQColor(Pen.Color);
  if (Pen.Width > 1) {
    FPainter->setPen(QPen(c, Pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    return;
  }
  QPen pen(c, 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
  if (Pen.Style == TPenStyle::Dash) pen.setDashPattern(DashPattern);
  if (Pen.Style == TPenStyle::Dot) pen.setDashPattern(DotPattern);
  FPainter->setPen(pen);
}

void TCanvas::ApplyBrush() {
  if (FBrushApplied && FAppliedBrush.Color == Brush.Color && FAppliedBrush.Style == Brush.Style) return;
  FAppliedBrush = Brush;
  FBrushApplied = true;
  if (Brush.Style == TBrushStyle::Clear)
    FPainter->setBrush(Qt::NoBrush);
  else
    FPainter->setBrush(ToQColor(Brush.Color));
}

// Whether the gaps of the pen's dashes are painted in the brush colour.
bool TCanvas::OpaqueGaps() const {
  return Brush.Style == TBrushStyle::Solid && Pen.Width <= 1 &&
         (Pen.Style == TPenStyle::Dash || Pen.Style == TPenStyle::Dot);
}

// One-pixel outlines past the device's edges.
//
// Qt steps an aliased 1-pixel line from its end points; once a line reaches
// past the device it clips it first and steps from the clipped ends, and it
// leaves out the join corrections of a path at pixels of negative
// coordinates. Either way the visible pixels would depend on where the device
// ends. Such an outline is therefore drawn whole on a scratch image that
// holds every point of it, where Qt clips nothing, and the scratch is copied
// onto the device: the pixels are those of the same outline drawn wholly
// inside a larger device.

// Largest scratch image, in pixels (16 MiB): bound on the memory one outline
// may take; a larger outline is drawn straight on the device.
constexpr int64_t MaxScratchPixels = int64_t(1) << 22;

bool TCanvas::DrawsWhole(int64_t left, int64_t top, int64_t right, int64_t bottom, QRect& box) const {
  if (Pen.Style == TPenStyle::Clear || Pen.Width > 1) return false;
  if (FDeviceWidth < 0) {
    QPaintDevice* dev = FPainter->device();
    FDeviceWidth = dev ? dev->width() : 0;
    FDeviceHeight = dev ? dev->height() : 0;
  }
  const int64_t w = FDeviceWidth, h = FDeviceHeight;
  if (left >= 0 && top >= 0 && right <= w && bottom <= h) return false;  // Qt clips nothing
  if (right < -1 || bottom < -1 || left > w || top > h) return false;    // nothing can show
  const int64_t sw = right - left + 5, sh = bottom - top + 5;
  if (sw > MaxScratchPixels || sh > MaxScratchPixels || sw * sh > MaxScratchPixels) return false;
  if (!FPainter->paintEngine() || FPainter->paintEngine()->type() != QPaintEngine::Raster) return false;
  if (FPainter->deviceTransform().type() != QTransform::TxNone) return false;
  box = QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
  return true;
}

bool TCanvas::DrawsWhole(const QPoint* points, int count, QRect& box) const {
  if (count < 1) return false;
  int64_t l = points[0].x(), t = points[0].y(), r = l, b = t;
  for (int i = 1; i < count; ++i) {
    l = std::min<int64_t>(l, points[i].x());
    r = std::max<int64_t>(r, points[i].x());
    t = std::min<int64_t>(t, points[i].y());
    b = std::max<int64_t>(b, points[i].y());
  }
  return DrawsWhole(l, t, r, b, box);
}

template <class TDraw>
void TCanvas::DrawWhole(const QRect& box, TDraw draw) {
  const QPoint origin = box.topLeft() - QPoint(2, 2);
  QImage scratch(box.width() + 4, box.height() + 4, QImage::Format_ARGB32_Premultiplied);
  if (scratch.isNull()) return draw(*FPainter);
  scratch.fill(Qt::transparent);
  {
    QPainter p(&scratch);
    p.setRenderHints(FPainter->renderHints());
    p.setPen(FPainter->pen());
    p.setBrush(FPainter->brush());
    p.setBackgroundMode(FPainter->backgroundMode());
    p.setBackground(FPainter->background());
    p.translate(-origin);
    draw(p);
  }
  // Aliased and opaque: every scratch pixel is either untouched or fully painted.
  FPainter->drawImage(origin, scratch);
}

// A wide pen on an image is stroked by the span stroker, which writes the
// pixels the painter would write without going through the painter.
bool TCanvas::StrokeSpans(const QPoint* points, int count) {
  if (Pen.Width <= 1 || Pen.Style == TPenStyle::Clear || !SetsPixels() ||
      FPainter->testRenderHint(QPainter::Antialiasing) || FPainter->opacity() != 1.0)
    return false;
  QImage* image = static_cast<QImage*>(FPainter->device());
  if (!TSpanStroker::Handles(*image)) return false;
  if (!FOrigin.isNull()) {
    // The stroker takes device pixels; a point that leaves 32 bits lies far
    // beyond its reach, and the painter draws the line.
    FShifted.resize(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
      const int64_t x = int64_t(points[i].x()) - FOrigin.x(), y = int64_t(points[i].y()) - FOrigin.y();
      if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
      FShifted[size_t(i)] = QPoint(int(x), int(y));
    }
    points = FShifted.data();
  }
  if (!FStroker) FStroker = std::make_unique<TSpanStroker>();
  return FStroker->Polyline(*image, points, count, Pen.Width, 0xFF000000u | ToQColor(Pen.Color).rgb());
}

bool TCanvas::PolygonSpans(const QPoint* points, int count) {
  // With an origin, Qt draws the polygon translated: only the polyline path
  // has been shown to give the same pixels at shifted points.
  if ((Pen.Width <= 1 && Pen.Style != TPenStyle::Clear) || !FOrigin.isNull() || !SetsPixels() ||
      FPainter->testRenderHint(QPainter::Antialiasing) || FPainter->opacity() != 1.0)
    return false;
  QImage* image = static_cast<QImage*>(FPainter->device());
  if (!TSpanStroker::Handles(*image)) return false;
  if (!FStroker) FStroker = std::make_unique<TSpanStroker>();
  const QRgb fill = Brush.Style == TBrushStyle::Clear ? 0 : 0xFF000000u | ToQColor(Brush.Color).rgb();
  const int width = Pen.Style == TPenStyle::Clear ? 0 : Pen.Width;
  return FStroker->Polygon(*image, points, count, fill, width, 0xFF000000u | ToQColor(Pen.Color).rgb());
}

// 1-pixel solid lines between points inside an image are written by
// TThinLines, which gives the pixels the painter would give them.
QImage* TCanvas::ThinImage(const QPoint* points, int count) const {
  if (Pen.Width > 1 || Pen.Style != TPenStyle::Solid || !FOrigin.isNull() || !SetsPixels() ||
      FPainter->testRenderHint(QPainter::Antialiasing) || FPainter->opacity() != 1.0)
    return nullptr;
  QImage* image = static_cast<QImage*>(FPainter->device());
  return TThinLines::Handles(*image) && TThinLines::Inside(*image, points, count) ? image : nullptr;
}

// The painter fills a polygon before it outlines it, and the fill does not
// depend on the pen: the span stroker's fill gives the same pixels.
bool TCanvas::FillSpans(QImage& image, const QPoint* points, int count) {
  if (!TSpanStroker::Handles(image)) return false;
  if (!FStroker) FStroker = std::make_unique<TSpanStroker>();
  return FStroker->Polygon(image, points, count, 0xFF000000u | ToQColor(Brush.Color).rgb(), 0, 0);
}

void TCanvas::MoveTo(int x, int y) { FPenPos = TPoint(x, y); }

void TCanvas::LineTo(int x, int y) {
  const QPoint line[2] = {QPoint(FPenPos.X, FPenPos.Y), QPoint(x, y)};
  if (StrokeSpans(line, 2)) {
    ++DrawCalls;
    FPenPos = TPoint(x, y);
    return;
  }
  if (QImage* image = ThinImage(line, 2)) {
    const QLine l(line[0], line[1]);
    TThinLines(*image, 0xFF000000u | ToQColor(Pen.Color).rgb()).Lines(&l, 1);
    ++DrawCalls;
    FPenPos = TPoint(x, y);
    return;
  }
  ApplyPen();
  TOpaqueGuard opaque(FPainter, OpaqueGaps(), Brush.Color);
  QRect box;
  if (DrawsWhole(line, 2, box))
    DrawWhole(box, [&](QPainter& p) { p.drawLine(line[0], line[1]); });
  else
    FPainter->drawLine(line[0], line[1]);
  ++DrawCalls;
  FPenPos = TPoint(x, y);
}

void TCanvas::Polyline(const TPoint* points, int count) {
  if (!points || count < 2) return;
  FBuffer.resize(count);
  for (int i = 0; i < count; ++i) FBuffer[i] = QPoint(points[i].X, points[i].Y);
  if (StrokeSpans(FBuffer.constData(), count)) {
    ++DrawCalls;
    return;
  }
  if (QImage* image = ThinImage(FBuffer.constData(), count)) {
    TThinLines(*image, 0xFF000000u | ToQColor(Pen.Color).rgb()).Path(FBuffer.constData(), count, false);
    ++DrawCalls;
    return;
  }
  ApplyPen();
  TOpaqueGuard opaque(FPainter, OpaqueGaps(), Brush.Color);
  QRect box;
  if (DrawsWhole(FBuffer.constData(), count, box))
    DrawWhole(box, [&](QPainter& p) { p.drawPolyline(FBuffer.constData(), count); });
  else
    FPainter->drawPolyline(FBuffer.constData(), count);
  ++DrawCalls;
}

void TCanvas::Polygon(const TPoint* points, int count) {
  if (!points || count < 2) return;
  FBuffer.resize(count);
  for (int i = 0; i < count; ++i) FBuffer[i] = QPoint(points[i].X, points[i].Y);
  if (PolygonSpans(FBuffer.constData(), count)) {
    ++DrawCalls;
    return;
  }
  if (QImage* image = ThinImage(FBuffer.constData(), count)) {
    if (Brush.Style == TBrushStyle::Clear || FillSpans(*image, FBuffer.constData(), count)) {
      TThinLines(*image, 0xFF000000u | ToQColor(Pen.Color).rgb()).Path(FBuffer.constData(), count, true);
      ++DrawCalls;
      return;
    }
  }
  ApplyPen();
  ApplyBrush();
  TOpaqueGuard opaque(FPainter, OpaqueGaps(), Brush.Color);
  QRect box;
  if (DrawsWhole(FBuffer.constData(), count, box))
    DrawWhole(box, [&](QPainter& p) { p.drawPolygon(FBuffer.constData(), count, Qt::OddEvenFill); });
  else
    FPainter->drawPolygon(FBuffer.constData(), count, Qt::OddEvenFill);
  ++DrawCalls;
}

void TCanvas::Segments(const TPoint* ends, int count, bool roundEnds) {
  if (!ends || count < 2 || Pen.Style == TPenStyle::Clear) return;
  FLines.resize(count / 2);
  for (int i = 0; i + 1 < count; i += 2)
    FLines[i / 2] = QLine(ends[i].X, ends[i].Y, ends[i + 1].X, ends[i + 1].Y);
  if (roundEnds) {
    // The painter fills the strokes of all lines at once by the non-zero
    // rule; each outline winds one way, so that is the union of the strokes
    // taken one at a time, and the span stroker may take them one at a time.
    int drawn = 0;
    for (const QLine& l : FLines) {
      const QPoint ends2[2] = {l.p1(), l.p2()};
      if (!StrokeSpans(ends2, 2)) break;
      ++drawn;
    }
    if (drawn == int(FLines.size())) {
      ++DrawCalls;
      return;
    }
    FLines.erase(FLines.begin(), FLines.begin() + drawn);
  }
  if (QImage* image = ThinImage(nullptr, 0);
      image && TThinLines::Inside(*image, FLines.constData(), int(FLines.size()))) {
    TThinLines(*image, 0xFF000000u | ToQColor(Pen.Color).rgb()).Lines(FLines.constData(), int(FLines.size()));
    ++DrawCalls;
    return;
  }
  ApplyPen();
  if (!roundEnds && Pen.Width > 1) {
    FPainter->setPen(QPen(ToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    FPenApplied = false;
  }
  TOpaqueGuard opaque(FPainter, OpaqueGaps(), Brush.Color);
  FPainter->drawLines(FLines.constData(), int(FLines.size()));
  ++DrawCalls;
}

void TCanvas::FillPenRects(const QRect* rects, int count) {
  if (!rects || count < 1) return;
  const QColor c = ToQColor(Pen.Color);
  for (int i = 0; i < count; ++i) FPainter->fillRect(rects[i], c);
  ++DrawCalls;
}

bool TCanvas::SetsPixels() const {
  QPaintDevice* dev = FPainter->device();
  if (!dev || dev->devType() != QInternal::Image || !FPainter->paintEngine() ||
      FPainter->paintEngine()->type() != QPaintEngine::Raster || FPainter->hasClipping() ||
      !ReachesPixelsByOrigin() || FPainter->compositionMode() != QPainter::CompositionMode_SourceOver)
    return false;
  const QImage::Format f = static_cast<const QImage*>(dev)->format();
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

bool TCanvas::PixelTarget(TPixelTarget& target) const {
  if (!SetsPixels()) return false;
  // The painter draws into the image's own pixels: no copy is made by
  // reading them through constBits.
  const QImage* img = static_cast<const QImage*>(FPainter->device());
  target.Bits = reinterpret_cast<QRgb*>(const_cast<uchar*>(img->constBits()));
  target.Stride = img->bytesPerLine() / qsizetype(sizeof(QRgb));
  target.Width = img->width();
  target.Height = img->height();
  target.OriginX = FOrigin.x();
  target.OriginY = FOrigin.y();
  target.Color = 0xFF000000u | ToQColor(Pen.Color).rgb();
  return true;
}

void TCanvas::SetPixels(const TPoint* pixels, int count) {
  if (!pixels || count < 1) return;
  ++DrawCalls;
  TPixelTarget target;
  if (!PixelTarget(target)) {
    const QColor c = ToQColor(Pen.Color);
    // Corner to corner: a width added to a pixel at the edge of int overflows.
    for (int i = 0; i < count; ++i) {
      const QPoint p(pixels[i].X, pixels[i].Y);
      FPainter->fillRect(QRect(p, p), c);
    }
    return;
  }
  for (int i = 0; i < count; ++i) target.Set(pixels[i].X, pixels[i].Y);
}

const std::vector<QPoint>& TCanvas::FlatLinePixels(int dx, int dy, int width) {
  static QHash<quint64, std::vector<QPoint>> known;
  const quint64 key = (quint64(quint16(dx)) << 32) | (quint64(quint16(dy)) << 16) | quint16(width);
  auto it = known.find(key);
  if (it != known.end()) return *it;
  // Drawn once at a whole-pixel origin inside a scratch image that holds it.
  const int m = std::abs(dx) + std::abs(dy) + width + 4;
  QImage scratch(2 * m + 1, 2 * m + 1, QImage::Format_ARGB32_Premultiplied);
  scratch.fill(Qt::transparent);
  {
    QPainter p(&scratch);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawLine(QPoint(m, m), QPoint(m + dx, m + dy));
  }
  std::vector<QPoint> pixels;
  const int sw = scratch.width(), sh = scratch.height();
  for (int y = 0; y < sh; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
    for (int x = 0; x < sw; ++x)
      if (qAlpha(row[x]) != 0) pixels.push_back(QPoint(x - m, y - m));
  }
  return *known.insert(key, pixels);
}

// The rectangle QPainter outlines so that a 1-pixel pen covers columns
// left .. right - 1 and rows top .. bottom - 1; false when it has no area.
// Reals: right - left may not fit in 32 bits.
bool TCanvas::OutlineBox(int left, int top, int right, int bottom, QRectF& box) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const double w = double(right) - double(left);
  const double h = double(bottom) - double(top);
  if (w < 1 || h < 1) return false;
  box = QRectF(left, top, w - 1, h - 1);
  return true;
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  QRectF box;
  if (!OutlineBox(left, top, right, bottom, box)) return;
  ApplyPen();
  ApplyBrush();
  // On an image with no origin, an ellipse of a size drawn before is written
  // as the pixels the painter gave it then.
  if (box.width() < ShapeSpans::MaxSide && box.height() < ShapeSpans::MaxSide && FOrigin.isNull() && SetsPixels() &&
      !FPainter->testRenderHint(QPainter::Antialiasing) && FPainter->opacity() == 1.0 &&
      ShapeSpans::Ellipse(*static_cast<QImage*>(FPainter->device()), int(box.left()), int(box.top()),
                          int(box.width()) + 1, int(box.height()) + 1, FPainter->pen(), FPainter->brush())) {
    ++DrawCalls;
    return;
  }
  TOpaqueGuard opaque(FPainter, OpaqueGaps(), Brush.Color);
  QRect whole;
  if (DrawsWhole(int64_t(box.left()), int64_t(box.top()), int64_t(box.right()), int64_t(box.bottom()), whole))
    DrawWhole(whole, [&](QPainter& p) { p.drawEllipse(box); });
  else
    FPainter->drawEllipse(box);
  ++DrawCalls;
}

void TCanvas::FillRect(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top || Brush.Style == TBrushStyle::Clear) return;
  FPainter->fillRect(QRectF(left, top, double(right) - double(left), double(bottom) - double(top)),
                     ToQColor(Brush.Color));
  ++DrawCalls;
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  QRectF box;
  if (!OutlineBox(left, top, right, bottom, box)) return;
  ApplyPen();
  ApplyBrush();
  TOpaqueGuard opaque(FPainter, OpaqueGaps(), Brush.Color);
  QRect whole;
  if (DrawsWhole(int64_t(box.left()), int64_t(box.top()), int64_t(box.right()), int64_t(box.bottom()), whole))
    DrawWhole(whole, [&](QPainter& p) { p.drawRect(box); });
  else
    FPainter->drawRect(box);
  ++DrawCalls;
}

void TCanvas::StretchDraw(const QRect& target, const TBitmap& bitmap) {
  StretchDraw(QRectF(target.left(), target.top(), double(target.width()), double(target.height())), bitmap);
}

void TCanvas::StretchDraw(const QRectF& target, const TBitmap& bitmap) {
  if (bitmap.Empty() || !(target.width() > 0) || !(target.height() > 0)) return;
  // No smooth transform: each target pixel takes the nearest source pixel.
  FPainter->drawImage(target, bitmap.PaintImage());
  ++DrawCalls;
}

bool TCanvas::DrawsVectors() const {
  const QPaintEngine* engine = FPainter->paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return true;
  return FPainter->worldTransform().type() > QTransform::TxTranslate;
}

void TCanvas::PolylineF(const QPointF* points, int count) {
  if (!points || count < 2) return;
  ApplyPen();
  FPainter->drawPolyline(points, count);
  ++DrawCalls;
}

QRectF TCanvas::VisibleRect() const {
  // Anything when the device does not say how large it is (an SVG generator
  // without a size, for instance).
  const QRectF everything =
      FVisibleLimit.isValid() ? FVisibleLimit : QRectF(-1e300, -1e300, 2e300, 2e300);
  QPaintDevice* dev = FPainter->device();
  if (!dev || dev->width() <= 0 || dev->height() <= 0) return everything;
  bool invertible = false;
  const QTransform toCanvas = FPainter->combinedTransform().inverted(&invertible);
  if (!invertible) return everything;
  QRectF r = toCanvas.mapRect(QRectF(0, 0, dev->width(), dev->height()));
  if (FPainter->hasClipping()) r &= FPainter->clipBoundingRect();
  if (FVisibleLimit.isValid()) r &= FVisibleLimit;
  return r;
}
