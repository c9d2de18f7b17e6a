// The canvas's text: its fonts, turned text drawn from pictures, text as
// outlines on vector devices, and text measures.
#include "Canvas.h"
#include "CanvasShared.h"
#include "QtColor.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>
#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace {
constexpr size_t FontsKept = CanvasFontsKept;

// Font families seen in this process, each with a number of its own that is
// never given to another (bound: past 4096 names the table starts afresh,
// and the names in it then get new numbers).
int64_t FamilyNumber(const QString& family) {
  static QHash<QString, int64_t> numbers;
  static int64_t next = 0;
  const auto it = numbers.constFind(family);
  if (it != numbers.constEnd()) return *it;
  if (numbers.size() >= 4096) numbers.clear();
  numbers.insert(family, next);
  return next++;
}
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
  c->Family = FamilyNumber(f.family());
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

// Longest text drawn from a picture.
constexpr qsizetype MaxTurnedText = 4;

// A picture's key holds only numbers, so that finding one reads no string:
// the text's code units packed into one, the font's family by its number.
struct TTurnedKey {
  uint64_t Text;  // the code units, 16 bits each, the first lowest
  int64_t Family;
  int Length, Size, Style, Spacing, Turn, Dpi;
  TColor Color;
  bool operator==(const TTurnedKey& o) const {
    return Text == o.Text && Family == o.Family && Length == o.Length && Size == o.Size && Style == o.Style &&
           Spacing == o.Spacing && Turn == o.Turn && Dpi == o.Dpi && Color == o.Color;
  }
};

size_t qHash(const TTurnedKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.Text, k.Family, k.Length, k.Size, k.Style, k.Spacing, k.Turn, k.Dpi, k.Color);
}

struct TTurnedText {
  QImage Picture;  // empty when the text left no pixels
  QPoint Offset;   // of the picture's top-left from the text's origin
  int Width = 0, Height = 0;  // the picture's
  // When every painted pixel of the picture is opaque and of one colour
  // (aliased glyphs): that colour, and which pixels are painted, a bit for
  // each, row by row in 64-bit words. Writing the colour there gives the
  // pixels of drawing the picture, from far less memory.
  bool Solid = false;
  QRgb Ink = 0;
  int Words = 0;  // words a row
  // The mask: in the entry itself when it is small (a character of the
  // usual sizes), so that finding the entry brings it along.
  uint64_t Small[24] = {};
  std::vector<uint64_t> Large;
  const uint64_t* Mask() const { return Large.empty() ? Small : Large.data(); }
};

// The index of the lowest set bit of v (not 0).
inline int LowestBit(uint64_t v) {
#if defined(_MSC_VER)
  unsigned long i;
  _BitScanForward64(&i, v);
  return int(i);
#else
  return __builtin_ctzll(v);
#endif
}

// Fills in the picture's mask; false, with none, when its painted pixels are
// not all opaque and of one colour.
bool MakeMask(TTurnedText& text) {
  const QImage& pic = text.Picture;
  text.Words = (pic.width() + 63) / 64;
  const size_t words = size_t(text.Words) * size_t(pic.height());
  if (words > std::size(text.Small)) text.Large.assign(words, 0);
  uint64_t* mask = text.Large.empty() ? text.Small : text.Large.data();
  bool first = true;
  for (int y = 0; y < pic.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(pic.constScanLine(y));
    uint64_t* bits = mask + size_t(y) * size_t(text.Words);
    for (int x = 0; x < pic.width(); ++x) {
      if (row[x] == 0) continue;
      if (first) text.Ink = row[x];
      first = false;
      if (row[x] != text.Ink || qAlpha(row[x]) != 255) {
        text.Large.clear();
        return false;
      }
      bits[x / 64] |= uint64_t(1) << (x % 64);
    }
  }
  return true;
}

// The memory all pictures may take (bound: when full, the pictures are
// dropped and made again as needed).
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
    uint64_t packed = 0;
    for (qsizetype i = 0; i < text.size(); ++i) packed |= uint64_t(text[i].unicode()) << (16 * i);
    const TTurnedKey key{packed,  c.Family,  int(text.size()),   c.Size,    c.Style,
                         c.Spacing, turn, dev->logicalDpiX(), Font.Color};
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
          made.Width = made.Picture.width();
          made.Height = made.Picture.height();
          made.Solid = MakeMask(made);
        }
        // With the mask, the key and the table's share.
        const qsizetype bytes =
            made.Picture.sizeInBytes() + qsizetype(made.Large.size() * sizeof(uint64_t) + sizeof(made)) + 64;
        if (cache.Bytes + bytes > MaxTurnedBytes) {
          cache.Pictures.clear();
          cache.Bytes = 0;
        }
        cache.Bytes += bytes;
        it = cache.Pictures.insert(key, made);
      }
    }
    if (it != cache.Pictures.constEnd()) {
      const TTurnedText& t = *it;
      TPixelTarget target;
      if (t.Solid && PixelTarget(target)) {
        // Written into the image as the painter blends the picture: its
        // painted pixels replace the image's, the clear ones leave them.
        const int64_t x0 = int64_t(x) + t.Offset.x() - target.OriginX;
        const int64_t y0 = int64_t(y) + t.Offset.y() - target.OriginY;
        const bool inside = x0 >= 0 && y0 >= 0 && x0 + t.Width <= target.Width && y0 + t.Height <= target.Height;
        const uint64_t* bits = t.Mask();
        const QRgb ink = t.Ink;
        for (int r = 0; r < t.Height; ++r) {
          const int64_t row = y0 + r;
          if (!inside && (row < 0 || row >= target.Height)) {
            bits += t.Words;
            continue;
          }
          QRgb* line = target.Bits + row * target.Stride;
          for (int k = 0; k < t.Words; ++k) {
            for (uint64_t word = *bits++; word != 0; word &= word - 1) {
              const int64_t px = x0 + 64 * k + LowestBit(word);
              if (inside || (px >= 0 && px < target.Width)) line[px] = ink;
            }
          }
        }
      } else if (!t.Picture.isNull()) {
        FPainter->drawImage(QPoint(x, y) + t.Offset, t.Picture);
      }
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
