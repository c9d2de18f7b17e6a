#include "Canvas.h"

#include <QPainter>

TCanvas::TCanvas(QPaintDevice* device) : FOwned(std::make_unique<QPainter>(device)) {
  FPainter = FOwned.get();
  FPainter->setRenderHint(QPainter::Antialiasing, false);
}

TCanvas::TCanvas(QPainter* painter) : FPainter(painter) {
  FPainter->setRenderHint(QPainter::Antialiasing, false);
}

TCanvas::~TCanvas() = default;

void TCanvas::MoveTo(int x, int y) { FPenPos = TPoint(x, y); }
void TCanvas::LineTo(int x, int y) { FPenPos = TPoint(x, y); }
void TCanvas::Polyline(const TPoint*, int) {}
void TCanvas::Polygon(const TPoint*, int) {}
void TCanvas::Ellipse(int, int, int, int) {}
void TCanvas::FillRect(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  FPainter->fillRect(QRect(left, top, right - left, bottom - top),
                     QColor(ColorR(Brush.Color), ColorG(Brush.Color), ColorB(Brush.Color)));
}
void TCanvas::Rectangle(int, int, int, int) {}
void TCanvas::StretchDraw(const QRect&, const TBitmap&) {}
void TCanvas::TextOut(int, int, const QString&) {}
int TCanvas::TextWidth(const QString&) { return 0; }
int TCanvas::TextHeight(const QString&) { return 0; }
