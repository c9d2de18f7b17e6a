#include <algorithm>
#include <cmath>
#include <cstdint>

#include "MapForm.h"
#include "model/MapSettings.h"
#include "model/MapVocabulary.h"

// Mouse and keyboard editing tools. The tool a press uses follows from the
// state: an armed fill, then a symbol waiting to be placed, then selecting or
// drawing.

namespace {

constexpr double Pi = 3.14159265358979323846;

int32_t ClampToInt32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A point from 64-bit coordinates; elements dragged or drawn towards the edge
// of the coordinate range stop at it.
TPoint ClampedPoint(int64_t x, int64_t y) { return TPoint(ClampToInt32(x), ClampToInt32(y)); }

// Size of a placed symbol: 15% of the picked cell, at least one pixel.
int32_t PlacedSize(int imageSize) { return std::max<int32_t>(1, RoundHalfEven(0.15 * imageSize)); }

// Top-left corner that centres a w x h box on (x, y).
TPoint CentredCorner(int x, int y, int32_t w, int32_t h) {
  return ClampedPoint(int64_t(x) - w / 2, int64_t(y) - h / 2);
}

// Length of a polyline: each step's hypot in single precision, summed in double.
double PolylineLength(const QList<TPoint>& pts) {
  double total = 0.0;
  for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
    const float dx = float(int64_t(pts[i + 1].X) - pts[i].X);
    const float dy = float(int64_t(pts[i + 1].Y) - pts[i].Y);
    total += double(std::hypot(dx, dy));
  }
  return total;
}

}  // namespace

void TFormMap::SurfaceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons, int x,
                                int y) {
  if (button != Qt::LeftButton) return;
  const TPoint p(x, y);
  const bool shiftHeld = shift.testFlag(Qt::ShiftModifier);

  if (DrawingSettings.IsFilled) {
    if (TMapLine* shape = FindClosedShapeAt(p)) {
      SaveUndo();
      shape->IsFilled = true;
      shape->FillColor = DrawingSettings.FillColor;
      Repaint();
    }
    if (!shiftHeld) DrawingSettings.IsFilled = false;
    return;
  }

  if (FSelectedImage.Width() > 0) {
    SaveUndo();
    auto symbol = std::make_unique<TMapSymbol>();
    symbol->Image = FSelectedImage;
    symbol->SymbolNumber = FSelectedSymbolNumber;
    symbol->Width = PlacedSize(FSelectedImage.Width());
    symbol->Height = PlacedSize(FSelectedImage.Height());
    symbol->Location = CentredCorner(x, y, symbol->Width, symbol->Height);
    symbol->IsTransparent = DrawingSettings.IsTransparent;
    symbol->Image.SetTransparent(symbol->IsTransparent);
    if (symbol->IsTransparent) symbol->Image.SetTransparentColor(clWhite);
    FData->Symbols.Add(std::move(symbol));
    if (!shiftHeld) FSelectedImage.Clear();  // one copy only; Shift keeps it for more
    Repaint();
    return;
  }

  if (SelectAt(p)) return;
  FDrawing = true;
  FStart = p;
  FCurrent.clear();
  FCurrent.append(p);
  Repaint();
}

void TFormMap::SurfaceMouseMove(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x, int y) {
  const TPoint p(x, y);
  const bool leftHeld = buttons.testFlag(Qt::LeftButton);

  if (FSelectedImage.Width() > 0) {
    FPreviewPoint =
        CentredCorner(x, y, PlacedSize(FSelectedImage.Width()), PlacedSize(FSelectedImage.Height()));
    FHasPreview = true;
    RepaintPreviews();
  }

  if (FSelectedLine && leftHeld) {
    SaveMoveUndo();
    const int64_t dx = int64_t(x) - FLast.X;
    const int64_t dy = int64_t(y) - FLast.Y;
    for (TPoint& q : FSelectedLine->Points) q = ClampedPoint(q.X + dx, q.Y + dy);
    FLast = p;
    Repaint();
  } else if (FMovedSymbol) {
    // No button test: the drag lasts until any release.
    SaveMoveUndo();
    FMovedSymbol->Location = CentredCorner(x, y, FMovedSymbol->Width, FMovedSymbol->Height);
    Repaint();
  } else if (FSelectedText && leftHeld) {
    SaveMoveUndo();
    FSelectedText->Location = ClampedPoint(int64_t(x) - FDragOffset.X, int64_t(y) - FDragOffset.Y);
    Repaint();
  } else if (FDrawing) {
    UpdateCurrentShape(p, shift);
    RepaintPreviews();
  }
}

void TFormMap::SurfaceMouseUp(Qt::MouseButton, Qt::KeyboardModifiers shift, Qt::MouseButtons, int x, int y) {
  if (FMovedSymbol) {
    FMovedSymbol = nullptr;
    FMoveUndoSaved = false;
    return;
  }
  if (!FDrawing) {
    FMoveUndoSaved = false;
    return;
  }

  FDrawing = false;
  UpdateCurrentShape(TPoint(x, y), shift);
  // A click without movement gives nothing.
  if (FCurrent.size() > 1 && PolylineLength(FCurrent) >= 2.0) {
    SaveUndo();
    auto line = std::make_unique<TMapLine>();
    line->Points = FCurrent;
    line->LineWidth = DrawingSettings.LineWidth;
    line->LineColor = DrawingSettings.LineColor;
    line->LineType = DrawingSettings.LineType;
    line->DrawMode = DrawingSettings.DrawMode;
    line->Text = DrawingSettings.Text;
    line->FontName = DrawingSettings.FontName;
    line->FontSize = DrawingSettings.FontSize;
    line->TextStyle = DrawingSettings.TextStyle;
    line->TextColor = DrawingSettings.TextColor;
    line->IsVertical = DrawingSettings.IsVertical;
    FData->Lines.Add(std::move(line));
  }
  FCurrent.clear();
  FMoveUndoSaved = false;
  Repaint();
}

void TFormMap::UpdateCurrentShape(TPoint p, Qt::KeyboardModifiers shift) {
  const QString& mode = DrawingSettings.DrawMode;
  const bool shiftHeld = shift.testFlag(Qt::ShiftModifier);
  const int64_t dx = int64_t(p.X) - FStart.X;
  const int64_t dy = int64_t(p.Y) - FStart.Y;

  if (mode == DrawModes::Straight) {
    TPoint end = p;
    if (shiftHeld) {
      if (std::llabs(dx) <= std::llabs(dy))
        end.X = FStart.X;  // vertical; ties go vertical
      else
        end.Y = FStart.Y;
    } else if (shift.testFlag(Qt::ControlModifier)) {
      // Snap the direction to a multiple of 45 degrees, keeping the length.
      const float angle = float(std::atan2(double(dy), double(dx)));
      const int32_t k = RoundHalfEven(double(angle) / (Pi / 4));
      const int32_t length = RoundHalfEven(double(std::hypot(float(dx), float(dy))));
      end = ClampedPoint(int64_t(FStart.X) + RoundHalfEven(std::cos(k * Pi / 4) * length),
                         int64_t(FStart.Y) + RoundHalfEven(std::sin(k * Pi / 4) * length));
    }
    FCurrent = {FStart, end};
  } else if (mode == DrawModes::Freehand) {
    if (FCurrent.isEmpty() || FCurrent.last() != p) FCurrent.append(p);
  } else if (mode == DrawModes::Circle || mode == DrawModes::Rectangle) {
    int64_t w = std::llabs(dx);
    int64_t h = std::llabs(dy);
    if (shiftHeld) w = h = std::max(w, h);  // circle or square
    const int64_t left = dx < 0 ? FStart.X - w : FStart.X;
    const int64_t top = dy < 0 ? FStart.Y - h : FStart.Y;
    FCurrent.clear();
    if (mode == DrawModes::Circle) {
      const int64_t rx = w / 2;
      const int64_t ry = h / 2;
      if (rx < 1 || ry < 1) return;
      FCurrent.reserve(73);
      for (int i = 0; i <= 72; ++i) {
        const double a = 2 * i * Pi / 72;
        FCurrent.append(ClampedPoint(left + rx + RoundHalfEven(double(rx) * std::cos(a)),
                                     top + ry + RoundHalfEven(double(ry) * std::sin(a))));
      }
    } else {
      FCurrent = {ClampedPoint(left, top), ClampedPoint(left + w, top), ClampedPoint(left + w, top + h),
                  ClampedPoint(left, top + h), ClampedPoint(left, top)};
    }
  }
}

bool TFormMap::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  if (key == Qt::Key_Delete) {
    if (FSelectedText) {
      SaveUndo();
      FData->Texts.Remove(FSelectedText);
      FSelectedText = nullptr;
    } else if (FSelectedSymbol) {
      SaveUndo();
      if (FMovedSymbol == FSelectedSymbol) FMovedSymbol = nullptr;  // the drag ends with its symbol
      FData->Symbols.Remove(FSelectedSymbol);
      FSelectedSymbol = nullptr;
    } else if (FSelectedLine) {
      SaveUndo();
      FData->Lines.Remove(FSelectedLine);
      FSelectedLine = nullptr;
    }
    Repaint();
    return true;
  }
  if (shift.testFlag(Qt::ControlModifier)) {
    if (key == Qt::Key_Z) {
      Undo();
      return true;
    }
    if (key == Qt::Key_Y) {
      Redo();
      return true;
    }
  }
  return false;
}
