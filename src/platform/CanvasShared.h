#pragma once
// The canvas's own helpers, shared by its sources: the font it writes with
// and the painter's opaque mode around one call.

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>

#include <QPainter>

#include "Canvas.h"
#include "QtColor.h"

// The Qt font and its metrics for the canvas's current font and letter
// spacing; rebuilt only when one of them changes.
struct TCanvas::TFontCache {
  QString Name;
  int64_t Family = -1;  // the Qt font's family, by its number in the process
  int Size = 0;
  TFontStyles Style = 0;
  int Spacing = 0;
  bool Valid = false;
  QFont Font;
  QFontMetrics Metrics{QFont()};
  QHash<char16_t, int> CharWidths;  // at most one entry per UTF-16 code unit
};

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
