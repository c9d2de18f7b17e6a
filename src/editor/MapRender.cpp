// Drawing the map's items: symbols, placed texts, the previews and the
// editor's marks (the order they are drawn in: MapRenderPlan.cpp).

#include <QtMath>
#include <algorithm>
#include <cmath>

#include "MapMarks.h"
#include "MapRenderer.h"
#include "editor/styles/StyleDraw.h"
#include "model/MapVocabulary.h"

namespace {

using MapMarks::MarkColor;

// Sets a value for the lifetime of the guard and puts the old one back,
// also when the drawing in between throws.
class TSpacingGuard {
 public:
  TSpacingGuard(TCanvas& canvas, int spacing) : FCanvas(canvas), FOld(canvas.LetterSpacing) {
    canvas.LetterSpacing = spacing;
  }
  ~TSpacingGuard() { FCanvas.LetterSpacing = FOld; }
  TSpacingGuard(const TSpacingGuard&) = delete;
  TSpacingGuard& operator=(const TSpacingGuard&) = delete;

 private:
  TCanvas& FCanvas;
  int FOld;
};

}  // namespace

int FontPoints(float size) {
  if (std::isnan(size)) return 1;
  return std::clamp<int32_t>(RoundHalfEven(size), 1, MaxFontSize);
}

void TMapRenderer::DrawPreviews(TCanvas& canvas) const {
  // The shape being drawn.
  if (Marks.Drawing && Marks.Current && Marks.Current->size() >= 2) {
    const QString& type = Marks.LineType;
    if (type == LineTypes::Signal || type == LineTypes::Bridge) {
      TMapLine preview;
      preview.Points = *Marks.Current;
      preview.LineType = type;
      preview.LineWidth = Marks.LineWidth;
      preview.LineColor = Marks.LineColor;
      DrawMapLine(canvas, preview);
    } else {
      canvas.Pen.Style = TPenStyle::Dash;
      canvas.Pen.Color = MarkColor;
      canvas.Pen.Width = 1;
      canvas.Brush.Style = TBrushStyle::Clear;  // the gaps stay unpainted
      canvas.Polyline(*Marks.Current);
    }
  }

  // The symbol about to be placed, at the size it will get.
  const TBitmap* image = Marks.SelectedImage;
  if (image && !image->Empty()) {
    if (Marks.HasPreview)
      canvas.StretchDraw(QRectF(Marks.PreviewPoint.X, Marks.PreviewPoint.Y, PlacedSymbolSize(image->Width()),
                                PlacedSymbolSize(image->Height())),
                         *image);
  }
}

void TMapRenderer::DrawSymbol(TCanvas& canvas, const TMapSymbol& symbol) const {
  if (symbol.Image.Empty() || symbol.Width <= 0 || symbol.Height <= 0) return;
  const int64_t l = symbol.Location.X, t = symbol.Location.Y;
  const int64_t r = l + symbol.Width, b = t + symbol.Height;
  canvas.StretchDraw(QRectF(double(l), double(t), double(symbol.Width), double(symbol.Height)), symbol.Image);
  if (&symbol != Marks.SelectedSymbol) return;
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Pen.Color = MarkColor;
  canvas.Pen.Width = 1;
  canvas.Rectangle(ClampInt32(l), ClampInt32(t), ClampInt32(r), ClampInt32(b));
  canvas.Brush.Style = TBrushStyle::Solid;
}

void TMapRenderer::DrawMapText(TCanvas& canvas, const TMapText& text) const {
  const int size = FontPoints(text.FontSize);
  canvas.Font.Name = text.FontName;
  canvas.Font.Size = size;
  canvas.Font.Style = text.TextStyle;
  canvas.Font.Color = text.TextColor;
  canvas.Font.Orientation = 0;
  // Placed texts are written without a box behind the glyphs.
  canvas.Brush.Style = TBrushStyle::Clear;
  if (text.Text.isEmpty()) return;

  const int gap = std::max(1, RoundHalfEven(size * 0.08));
  // An angle that is not a finite number leaves the text unturned.
  const double angle = std::isfinite(text.Angle) ? double(text.Angle) : 0.0;
  const int64_t x0 = text.Location.X, y0 = text.Location.Y;
  const QRectF visible = canvas.VisibleRect();

  if (std::fabs(angle) < 0.01) {
    if (!text.IsVertical) {
      TSpacingGuard spacing(canvas, gap);
      if (canvas.VisibleLimited()) {
        // For a region: text whose cell, with a cell's height to spare for
        // glyphs reaching past it, cannot reach it is not written.
        const double m = canvas.TextHeight(QString()) + 16;
        if (double(x0) - m > visible.right() || double(y0) - m > visible.bottom() ||
            double(y0) + 2 * m < visible.top() ||
            (double(x0) + m < visible.left() && double(x0) + canvas.TextWidth(text.Text) + m < visible.left()))
          return;
      }
      canvas.TextOut(int(x0), int(y0), text.Text);
      return;
    }
    TSpacingGuard spacing(canvas, 0);
    const int h = canvas.TextHeight(QString());  // the cell height, the same for every character
    int64_t y = y0;
    for (qsizetype i = 0; i < text.Text.size(); ++i) {
      // Each character lies below the one before: once one starts below
      // the visible area, the rest cannot show.
      if (double(y) > visible.bottom() || y > INT32_MAX) break;
      // One far above the visible area (a cell and more) is not written.
      if (double(y + 2 * h + 16) >= visible.top()) canvas.TextOut(int(x0), int(y), text.Text.mid(i, 1));
      y += h + gap;
    }
    return;
  }

  TSpacingGuard spacing(canvas, 0);
  const double a = angle * M_PI / 180;
  const double turn = std::fmod(angle * 10.0, 3600.0);
  canvas.Font.Orientation = int((text.IsVertical ? 900 : 0) - RoundHalfEven(turn)) % 3600;
  const double h = canvas.TextHeight(QString());  // the cell height, the same for every character
  double d = 0;
  for (qsizetype i = 0; i < text.Text.size(); ++i) {
    const double x = double(x0) + std::cos(a) * d;
    const double y = double(y0) + std::sin(a) * d;
    const double w = canvas.CharWidth(text.Text[i]);
    // A character whose turned cell cannot reach the visible area is not written.
    const double reach = w + h + 16;
    if (x + reach >= visible.left() && x - reach <= visible.right() && y + reach >= visible.top() &&
        y - reach <= visible.bottom())
      canvas.TextOut(RoundHalfEven(x), RoundHalfEven(y), text.Text.mid(i, 1));
    d += (text.IsVertical ? h : w) + gap;
  }
}

namespace MapMarks {

void DrawFill(TCanvas& canvas, const TMapLine& line) {
  if (!line.IsFilled || line.Points.size() < 3) return;
  canvas.Pen.Style = TPenStyle::Clear;
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.Brush.Color = line.FillColor;
  canvas.Polygon(line.Points);
}

void DrawHighlight(TCanvas& canvas, const TMapLine& line) {
  if (line.Points.size() < 2) return;
  canvas.Pen.Style = TPenStyle::Dot;
  canvas.Pen.Color = MarkColor;
  canvas.Pen.Width = 2;
  canvas.Brush.Style = TBrushStyle::Clear;
  Styles::DrawPolyline(canvas, line.Points);
}

void DrawTextFrame(TCanvas& canvas, const TMapText& text) {
  // The frame has one size whatever the text.
  const int64_t x = text.Location.X, y = text.Location.Y;
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Pen.Style = TPenStyle::Dash;
  canvas.Pen.Color = MarkColor;
  canvas.Pen.Width = 1;
  canvas.Rectangle(ClampInt32(x - 3), ClampInt32(y - 3), ClampInt32(x + 100), ClampInt32(y + 24));
  canvas.Brush.Style = TBrushStyle::Solid;
}

}  // namespace MapMarks
