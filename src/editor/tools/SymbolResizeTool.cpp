/*
 * Resizes a symbol, either by a percentage about its centre or by dragging one corner while the
 * opposite one stays put. PressHandle stores the anchor corner and the starting size, and each
 * Move computes the new box afresh from these and the pointer, so rounding doesn't build up during
 * a drag. Cancel writes back the box stored at the press. The corner order of Handles is shared by
 * PressHandle and Move, which derive the anchor and the direction from the corner's index.
 */
#include "SymbolResizeTool.h"

#include <algorithm>
#include <cmath>

#include "editor/MapRenderer.h"

namespace {

// Clamping comes before the cast, so a huge value can't overflow the integer and a side is at
// least 1.
int32_t Side(double v) { return int32_t(std::clamp<double>(std::nearbyint(v), 1.0, MaxSymbolSide)); }

// Corner k of the box at (x, y) of w x h: 0 top left, 1 top right, 2 bottom right, 3 bottom left.
TPoint Corner(TPoint at, int32_t w, int32_t h, int k) {
  const int64_t x = int64_t(at.X) + (k == 1 || k == 2 ? w : 0);
  const int64_t y = int64_t(at.Y) + (k >= 2 ? h : 0);
  return ClampedPoint(x, y);
}

}  // namespace

void ScaleSymbol(TMapSymbol& symbol, int percent) {
  // With a picture the percentage refers to the placed size, so 50 followed by 200 gives twice the
  // placed size. Without one it refers to the present size, and the same two calls roughly cancel
  // out.
  const bool pictured = symbol.Image.Width() > 0 && symbol.Image.Height() > 0;
  const double w0 = pictured ? PlacedSymbolSize(symbol.Image.Width()) : std::max(1, symbol.Width);
  const double h0 = pictured ? PlacedSymbolSize(symbol.Image.Height()) : std::max(1, symbol.Height);
  const int32_t w = Side(w0 * percent / 100.0), h = Side(h0 * percent / 100.0);
  // The centre must be taken before the size is overwritten. At X 100 and width 40 it is 120, so a
  // new width of 60 moves the left edge to 90.
  const int64_t cx = int64_t(symbol.Location.X) + symbol.Width / 2;
  const int64_t cy = int64_t(symbol.Location.Y) + symbol.Height / 2;
  symbol.Location = ClampedPoint(cx - w / 2, cy - h / 2);
  symbol.Width = w;
  symbol.Height = h;
}

QList<TPoint> TSymbolResizeTool::Handles() const {
  if (!FElement) return {};
  QList<TPoint> corners;
  for (int k = 0; k < 4; ++k) corners.append(Corner(FElement->Location, FElement->Width, FElement->Height, k));
  return corners;
}

TRepaint TSymbolResizeTool::Enter(const TMapSymbol* symbol) {
  if (!symbol) return TRepaint::None;
  return Show(symbol);
}

bool TSymbolResizeTool::PressHandle(const TPointerEvent& e, TRepaint& repaint) {
  if (!Editing()) return false;
  const int best = HandleAt(e.At);
  if (best < 0) return false;
  FDrag = best;
  // Two steps round the four corners is the opposite one: for corner 3, (3 + 2) % 4 = 1.
  FAnchor = Handles()[(best + 2) % 4];
  FWidth0 = FElement->Width;
  FHeight0 = FElement->Height;
  // What Esc brings back, whichever edit comes first.
  FBeforeLocation = FElement->Location;
  FBeforeWidth = FElement->Width;
  FBeforeHeight = FElement->Height;
  Host.EndMove();
  repaint |= TRepaint::All;
  return true;
}

bool TSymbolResizeTool::Move(const TPointerEvent& e, TRepaint& repaint) {
  if (FDrag < 0) return false;
  if (!Editing()) {
    FDrag = -1;
    return false;
  }
  // The signs say on which side of the anchor the dragged corner lies. A pointer that crosses the
  // anchor gives a negative distance, which is held at 1, so the box shrinks but never flips over.
  const int sx = FDrag == 1 || FDrag == 2 ? 1 : -1;
  const int sy = FDrag >= 2 ? 1 : -1;
  // How far the pointer lies beyond the anchor, on the dragged corner's side.
  const double w = std::max<double>(1.0, double(sx) * (double(e.At.X) - FAnchor.X));
  const double h = std::max<double>(1.0, double(sy) * (double(e.At.Y) - FAnchor.Y));
  int32_t width, height;
  // A starting side below 1 also takes the free path, since the scales below divide by it.
  if (e.Shift() || FWidth0 < 1 || FHeight0 < 1) {
    width = Side(w);
    height = Side(h);
  } else {
    // The larger of the two scales, so the corner reaches the pointer's row or column.
    double scale = std::max(w / FWidth0, h / FHeight0);
    // The cap applies to the common scale, not to each side, to keep the proportions: a 100 x 50
    // symbol stops at scale 1000, which is 100000 x 50000.
    scale = std::min({scale, double(MaxSymbolSide) / FWidth0, double(MaxSymbolSide) / FHeight0});
    width = Side(FWidth0 * scale);
    height = Side(FHeight0 * scale);
  }
  Host.SaveMoveUndo();
  Host.Document().Symbols.Edit(FElement, [&](TMapSymbol& s) {
    s.Width = width;
    s.Height = height;
    // When the dragged corner lies left of or above the anchor, the location must move as the size
    // changes: anchor X 200 and width 60 give 140.
    s.Location = ClampedPoint(sx > 0 ? int64_t(FAnchor.X) : int64_t(FAnchor.X) - width,
                              sy > 0 ? int64_t(FAnchor.Y) : int64_t(FAnchor.Y) - height);
  });
  TMapRenderer::TMoving moving;
  moving.Symbol = FElement;
  repaint |= Host.Dragged(moving);
  return true;
}

bool TSymbolResizeTool::DoubleClick(const TPointerEvent& e, TRepaint& repaint) {
  const TMapSymbol* symbol = Host.CurrentSelection().Symbol();
  if (!symbol || FindSymbolAt(Host.Data(), e.At, Host.Tolerance()) != symbol) return false;
  repaint |= Enter(symbol);
  return true;
}

bool TSymbolResizeTool::Cancel(TRepaint& repaint) {
  if (!FElement) return false;
  // Without a drag in progress there is no size to restore, and Cancel just leaves the handles.
  if (FDrag >= 0 && Editing() && Host.CancelMove()) {
    Host.Document().Symbols.Edit(FElement, [&](TMapSymbol& s) {
      s.Location = FBeforeLocation;
      s.Width = FBeforeWidth;
      s.Height = FBeforeHeight;
    });
  }
  repaint |= Leave();
  return true;
}
