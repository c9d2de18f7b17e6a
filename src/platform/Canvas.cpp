#include "Canvas.h"
#include "QtColor.h"
#include "SpanStroker.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>

namespace {

// Dash lengths of 1-pixel pens, in the look of the original platform.
const QList<qreal> DashPattern = {18, 6};
const QList<qreal> DotPattern = {3, 3};

}  // namespace

// The Qt font and its metrics for the canvas's current font and letter
// spacing; rebuilt only when one of them changes.
struct TCanvas::TFontCache {
  QString Name;
  int Size = 0;
  TFontStyles Style = 0;
  int Spacing = 0;
  bool Valid = false;
  QFont Font;
  QFontMetrics Metrics{QFont()};
  QHash<char16_t, int> CharWidths;  // at most one entry per UTF-16 code unit
};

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

TCanvas::~TCanvas() = default;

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

namespace {
// Paints the gaps of dashed lines and the cells of text in a colour for the
// lifetime of the guard.
class TOpaqueGuard {
 public:
  TOpaqueGuard(QPainter* p, bool on, TColor color) : FPainter(on ? p : nullptr) {
    if (!FPainter) return;
    FPainter->setBackgroundMode(Qt::OpaqueMode);
    FPainter->setBackground(ToQColor(color));
  }
  ~TOpaqueGuard() {
    if (FPainter) FPainter->setBackgroundMode(Qt::TransparentMode);
  }
  TOpaqueGuard(const TOpaqueGuard&) = delete;
  TOpaqueGuard& operator=(const TOpaqueGuard&) = delete;

 private:
  QPainter* FPainter;
};
}  // namespace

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
  if (!FStroker) FStroker = std::make_unique<TSpanStroker>();
  return FStroker->Polyline(*image, points, count, Pen.Width, 0xFF000000u | ToQColor(Pen.Color).rgb());
}

void TCanvas::MoveTo(int x, int y) { FPenPos = TPoint(x, y); }

void TCanvas::LineTo(int x, int y) {
  const QPoint line[2] = {QPoint(FPenPos.X, FPenPos.Y), QPoint(x, y)};
  if (StrokeSpans(line, 2)) {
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
      FPainter->deviceTransform().type() != QTransform::TxNone ||
      FPainter->compositionMode() != QPainter::CompositionMode_SourceOver)
    return false;
  const QImage::Format f = static_cast<const QImage*>(dev)->format();
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

void TCanvas::SetPixels(const TPoint* pixels, int count) {
  if (!pixels || count < 1) return;
  ++DrawCalls;
  if (!SetsPixels()) {
    const QColor c = ToQColor(Pen.Color);
    for (int i = 0; i < count; ++i) FPainter->fillRect(QRect(pixels[i].X, pixels[i].Y, 1, 1), c);
    return;
  }
  // The painter draws into the image's own pixels: no copy is made by
  // reading them through constBits.
  const QImage* img = static_cast<const QImage*>(FPainter->device());
  uchar* bits = const_cast<uchar*>(img->constBits());
  const qsizetype stride = img->bytesPerLine();
  const int w = img->width(), h = img->height();
  const QRgb c = 0xFF000000u | ToQColor(Pen.Color).rgb();
  for (int i = 0; i < count; ++i) {
    const TPoint p = pixels[i];
    if (p.X < 0 || p.Y < 0 || p.X >= w || p.Y >= h) continue;
    reinterpret_cast<QRgb*>(bits + p.Y * stride)[p.X] = c;
  }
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

namespace {
// Fonts kept by one canvas for switching back and forth between them.
constexpr size_t FontsKept = 32;
}  // namespace

TCanvas::TFontCache& TCanvas::ApplyFont() {
  const int size = std::clamp(Font.Size, 1, MaxFontSize);
  auto same = [&](const TFontCache& c) {
    return c.Size == size && c.Style == Font.Style && c.Spacing == LetterSpacing && c.Name == Font.Name;
  };
  if (FFont && same(*FFont)) {
    FFontRefused = false;
    return *FFont;
  }
  for (const std::unique_ptr<TFontCache>& kept : FFonts)
    if (same(*kept)) {
      FFont = kept.get();
      FFontRefused = false;
      return *FFont;
    }
  if (FFont && FFontsMade >= MaxCanvasFonts) {
    FFontRefused = true;
    return *FFont;
  }
  auto c = std::make_unique<TFontCache>();
  QFont f(Font.Name);
  f.setPointSize(size);
  f.setBold(Font.Style & fsBold);
  f.setItalic(Font.Style & fsItalic);
  f.setUnderline(Font.Style & fsUnderline);
  f.setStrikeOut(Font.Style & fsStrikeOut);
  f.setStyleStrategy(Antialias ? QFont::PreferAntialias : QFont::NoAntialias);
  f.setKerning(false);
  if (LetterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, LetterSpacing);
  c->Name = Font.Name;
  c->Size = size;
  c->Style = Font.Style;
  c->Spacing = LetterSpacing;
  c->Font = f;
  c->Metrics = QFontMetrics(f, FPainter->device());
  c->Valid = true;
  if (FFonts.size() >= FontsKept) FFonts.erase(FFonts.begin());  // the oldest goes
  FFonts.push_back(std::move(c));
  FFont = FFonts.back().get();
  ++FFontsMade;
  FFontRefused = false;
  return *FFont;
}

// Turned text, short and without a background, is drawn from pictures kept
// across paints: one per text, font, colour and turn, made by drawing the text
// turned on a scratch image at a whole-pixel origin. Aliased glyphs land on
// whole pixels relative to the text's origin, so the picture put down at
// another whole-pixel origin shows the pixels drawing the text there gives.
namespace {

struct TTurnedKey {
  QString Text, Family;
  int Size, Style, Spacing, Turn, Dpi;
  TColor Color;
  bool operator==(const TTurnedKey& o) const {
    return Size == o.Size && Style == o.Style && Spacing == o.Spacing && Turn == o.Turn && Dpi == o.Dpi &&
           Color == o.Color && Text == o.Text && Family == o.Family;
  }
};

size_t qHash(const TTurnedKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.Text, k.Family, k.Size, k.Style, k.Spacing, k.Turn, k.Dpi, k.Color);
}

struct TTurnedText {
  QImage Picture;  // empty when the text left no pixels
  QPoint Offset;   // of the picture's top-left from the text's origin
};

// Longest text drawn from a picture, and the memory all pictures may take
// (bound: when full, the pictures are dropped and made again as needed).
constexpr qsizetype MaxTurnedText = 4;
constexpr qsizetype MaxTurnedBytes = qsizetype(32) << 20;
// Largest scratch image a picture is made on, in pixels (4 MiB): bound on the
// memory one text may take; a larger text is drawn straight on the device.
constexpr int64_t MaxTurnedScratch = int64_t(1) << 20;
// Most pictures one canvas makes: a picture costs more than writing the text
// once, so texts that do not come back are written straight past this many.
constexpr int MaxTurnedMade = 512;

// The smallest rectangle holding every painted pixel of a premultiplied
// image cleared to transparent (a pixel is painted when any of its bits is
// set); null when none is. Whole rows are passed over at memory speed.
QRect InkBounds(const QImage& image) {
  const int w = image.width(), h = image.height();
  auto row = [&](int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); };
  auto rowInk = [&](int y) {
    const QRgb* r = row(y);
    return std::any_of(r, r + w, [](QRgb p) { return p != 0; });
  };
  int top = 0;
  while (top < h && !rowInk(top)) ++top;
  if (top == h) return QRect();
  int bottom = h - 1;
  while (!rowInk(bottom)) --bottom;
  int left = w, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const QRgb* r = row(y);
    for (int x = 0; x < left; ++x)
      if (r[x] != 0) {
        left = x;
        break;
      }
    for (int x = w - 1; x > right; --x)
      if (r[x] != 0) {
        right = x;
        break;
      }
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

struct TTurnedCache {
  QHash<TTurnedKey, TTurnedText> Pictures;
  qsizetype Bytes = 0;
};

TTurnedCache& TurnedCache() {
  static TTurnedCache cache;
  return cache;
}

}  // namespace

void TCanvas::TextOut(int x, int y, const QString& text) {
  if (text.isEmpty()) return;
  const TFontCache& c = ApplyFont();
  if (FFontRefused || FTextsWritten >= MaxCanvasTexts) return;
  ++FTextsWritten;
  FPainter->setFont(c.Font);
  FPainter->setPen(ToQColor(Font.Color));
  FPenApplied = false;
  TOpaqueGuard opaque(FPainter, Brush.Style == TBrushStyle::Solid, Brush.Color);
  const int ascent = c.Metrics.ascent();
  const int turn = Font.Orientation % 3600;
  if (TextAsOutlines()) {
    TextOutOutlines(x, y, text, c, turn);
    return;
  }
  QPaintDevice* dev = FPainter->device();
  if (turn != 0 && Brush.Style == TBrushStyle::Clear && text.size() <= MaxTurnedText && dev &&
      dev->devType() == QInternal::Image && FPainter->paintEngine() &&
      FPainter->paintEngine()->type() == QPaintEngine::Raster &&
      FPainter->deviceTransform().type() == QTransform::TxNone &&
      FPainter->compositionMode() == QPainter::CompositionMode_SourceOver &&
      dev->logicalDpiX() == dev->logicalDpiY()) {
    const TTurnedKey key{text, c.Font.family(),    c.Size,    c.Style, c.Spacing,
                         turn, dev->logicalDpiX(), Font.Color};
    TTurnedCache& cache = TurnedCache();
    auto it = cache.Pictures.constFind(key);
    if (it == cache.Pictures.constEnd() && FTurnedMade < MaxTurnedMade) {
      ++FTurnedMade;
      TTurnedText made;
      // Room for every glyph: the cell and the ink's box with a margin, turned.
      const QRect cell(0, 0, c.Metrics.horizontalAdvance(text), c.Metrics.height());
      const QRect glyphs = cell | c.Metrics.boundingRect(text).translated(0, ascent);
      QTransform turnT;
      turnT.rotate(-turn / 10.0);
      const int dpm = qRound(dev->logicalDpiX() / 0.0254);
      // Draws the text turned on a scratch image holding its cell and ink
      // box with `margin` pixels around them; false when no such image can
      // be made. ink is the box of the painted pixels in the scratch.
      QImage scratch;
      QRect box, ink;
      auto paint = [&](int margin) {
        box = turnT.mapRect(glyphs.adjusted(-margin, -margin, margin, margin));
        scratch = QImage();
        if (int64_t(box.width()) * box.height() <= MaxTurnedScratch)
          scratch = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
        scratch.setDotsPerMeterX(dpm);
        scratch.setDotsPerMeterY(dpm);
        if (scratch.isNull() || scratch.logicalDpiX() != dev->logicalDpiX() ||
            scratch.logicalDpiY() != dev->logicalDpiY())
          return false;
        scratch.fill(Qt::transparent);
        {
          QPainter p(&scratch);
          p.setRenderHints(FPainter->renderHints());
          p.setFont(c.Font);
          p.setPen(ToQColor(Font.Color));
          p.translate(-box.left(), -box.top());
          p.rotate(-turn / 10.0);
          p.drawText(QPointF(0, ascent), text);
        }
        // Kept cut to the pixels the text painted.
        ink = InkBounds(scratch);
        return true;
      };
      // A small margin first, as glyphs rarely reach past their box; ink on
      // the scratch's edge may have been cut off there, so the text is then
      // drawn again with a cell height to spare, as much as any glyph needs.
      bool painted = paint(2);
      if (painted && !ink.isEmpty() &&
          (ink.left() == 0 || ink.top() == 0 || ink.right() == box.width() - 1 || ink.bottom() == box.height() - 1))
        painted = paint(c.Metrics.height() + 4);
      if (painted) {
        if (!ink.isEmpty()) {
          made.Picture = scratch.copy(ink);
          made.Offset = box.topLeft() + ink.topLeft();
        }
        if (cache.Bytes + made.Picture.sizeInBytes() + 256 > MaxTurnedBytes) {
          cache.Pictures.clear();
          cache.Bytes = 0;
        }
        cache.Bytes += made.Picture.sizeInBytes() + 256;  // with the key and the table's share
        it = cache.Pictures.insert(key, made);
      }
    }
    if (it != cache.Pictures.constEnd()) {
      if (!it->Picture.isNull()) FPainter->drawImage(QPoint(x, y) + it->Offset, it->Picture);
      ++DrawCalls;
      return;
    }
  }
  if (turn == 0) {
    FPainter->drawText(QPointF(x, double(y) + ascent), text);
  } else {
    // The cell turns about its top-left corner.
    const QTransform saved = FPainter->worldTransform();
    FPainter->translate(x, y);
    FPainter->rotate(-turn / 10.0);
    FPainter->drawText(QPointF(0, ascent), text);
    FPainter->setWorldTransform(saved);
  }
  ++DrawCalls;
}

// Smooth shapes and styled text for vector devices and scaled drawing.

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

bool TCanvas::TextAsOutlines() const {
  if (Font.Style == 0) return false;
  const QPaintEngine* engine = FPainter->paintEngine();
  return engine && engine->type() != QPaintEngine::Raster;
}

void TCanvas::TextOutOutlines(int x, int y, const QString& text, const TFontCache& c, int turn) {
  // The outlines come from the same font engine the screen draws with, so a
  // family without a bold or italic face gives the emboldened or slanted
  // glyphs the screen shows, with the underline and strike-out lines.
  QPainterPath glyphs;
  glyphs.setFillRule(Qt::WindingFill);  // emboldened contours overlap
  glyphs.addText(QPointF(0, c.Metrics.ascent()), c.Font, text);
  const QTransform saved = FPainter->worldTransform();
  FPainter->translate(x, y);
  if (turn != 0) FPainter->rotate(-turn / 10.0);
  if (Brush.Style == TBrushStyle::Solid)
    FPainter->fillRect(QRectF(0, 0, c.Metrics.horizontalAdvance(text), c.Metrics.height()),
                       ToQColor(Brush.Color));
  FPainter->fillPath(glyphs, ToQColor(Font.Color));
  FPainter->setWorldTransform(saved);
  ++DrawCalls;
}

int TCanvas::TextWidth(const QString& text) {
  if (text.isEmpty()) return 0;
  return ApplyFont().Metrics.horizontalAdvance(text);
}

int TCanvas::CharWidth(QChar c) {
  TFontCache& f = ApplyFont();
  const auto it = f.CharWidths.constFind(c.unicode());
  if (it != f.CharWidths.constEnd()) return *it;
  const int w = f.Metrics.horizontalAdvance(QString(c));
  f.CharWidths.insert(c.unicode(), w);
  return w;
}

int TCanvas::TextHeight(const QString&) { return ApplyFont().Metrics.height(); }

QRectF TCanvas::VisibleRect() const {
  // Anything when the device does not say how large it is (an SVG generator
  // without a size, for instance).
  const QRectF everything(-1e300, -1e300, 2e300, 2e300);
  QPaintDevice* dev = FPainter->device();
  if (!dev || dev->width() <= 0 || dev->height() <= 0) return everything;
  bool invertible = false;
  const QTransform toCanvas = FPainter->combinedTransform().inverted(&invertible);
  if (!invertible) return everything;
  QRectF r = toCanvas.mapRect(QRectF(0, 0, dev->width(), dev->height()));
  if (FPainter->hasClipping()) r &= FPainter->clipBoundingRect();
  return r;
}
