#include "TestUtil.h"

#include <QApplication>

void ResetDrawingSettings() { DrawingSettings = TDrawingSettings(); }

void ProcessEvents() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TMapLine* MakeLine(const QString& type, std::initializer_list<TPoint> points, float width) {
  auto* l = new TMapLine;
  l->LineType = type;
  for (const TPoint& p : points) l->Points.append(p);
  l->LineWidth = width;
  return l;
}

TColor PixelAt(const QImage& image, int x, int y) {
  const QRgb c = image.pixel(x, y);
  return RGBColor(qRed(c), qGreen(c), qBlue(c));
}

int CountColor(const QImage& image, TColor c, QRect r) {
  if (r.isNull()) r = image.rect();
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += PixelAt(image, x, y) == c;
  return n;
}

TMapSymbol* AddSymbol(TMapData& d, TPoint at, int w, int h) {
  auto* s = new TMapSymbol;
  s->Location = at;
  s->Width = w;
  s->Height = h;
  d.Symbols.Add(s);
  return s;
}

TMapText* AddText(TMapData& d, TPoint at, const QString& text, float size) {
  auto* t = new TMapText;
  t->Text = text;
  t->Location = at;
  t->FontSize = size;
  d.Texts.Add(t);
  return t;
}
