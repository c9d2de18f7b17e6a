/*
 * Turns mouse presses, moves and releases on the map into changes of the document. A press fills a
 * shape, places a symbol, selects an element or begins a shape; moves drag an element or rebuild
 * the shape, and the release ends either. FStart, FCurrent and FDrawing carry the unfinished shape
 * between these calls, and it enters the document only on release, if it is long enough. Undo
 * state is saved before the document is touched, and a new edit has to keep that order.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "MapForm.h"
#include "ShapeBuilder.h"
#include "model/MapSettings.h"
#include "model/MapVocabulary.h"

// Mouse and keyboard editing tools. The tool a press uses follows from the
// state: an armed fill, then a symbol waiting to be placed, then selecting or
// drawing.

namespace {

// Size of a placed symbol: 15% of the picked cell, at least one pixel.
int32_t PlacedSize(int imageSize) { return std::max<int32_t>(1, RoundHalfEven(0.15 * imageSize)); }

// Top-left corner that centres a w x h box on (x, y).
TPoint CentredCorner(int x, int y, int32_t w, int32_t h) {
  // The halves are whole-number divisions: w = 15 at x = 100 gives a left edge of 93. Subtracting
  // in 64 bits cannot overflow near the integer limits before the clamp.
  return ClampedPoint(int64_t(x) - w / 2, int64_t(y) - h / 2);
}

}  // namespace

void TFormMap::SurfaceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, Qt::MouseButtons, int x,
                                int y) {
  if (button != Qt::LeftButton) return;
  const TPoint p(x, y);
  const bool shiftHeld = shift.testFlag(Qt::ShiftModifier);

  if (DrawingSettings.IsFilled) {
    if (const TMapLine* found = FindClosedShapeAt(p)) {
      SaveUndo();
      TMapLine* shape = FData->Lines.Edit(found);
      shape->IsFilled = true;
      shape->FillColor = DrawingSettings.FillColor;
      Repaint();
    }
    // An armed fill uses up the press whether or not it found a shape, so a miss also disarms it
    // unless Shift is held.
    if (!shiftHeld) DrawingSettings.IsFilled = false;
    return;
  }

  if (FSelectedImage.Width() > 0) {
    SaveUndo();
    auto symbol = std::make_unique<TMapSymbol>();
    symbol->Image = FSelectedImage;
    symbol->SymbolNumber = FSelectedSymbolNumber;
    // A cell 100 pixels wide is placed 15 wide; one of 3 pixels would round to 0 and is raised to
    // 1.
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
  // The first point goes in at once, since freehand drawing only appends to what is here.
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
    // The line moves by the step since FLast, not since the press: with FLast at (10, 10) and the
    // pointer at (13, 12) its points shift by (3, 2). FLast must then advance, or the next move
    // would add the same step again.
    const int64_t dx = int64_t(x) - FLast.X;
    const int64_t dy = int64_t(y) - FLast.Y;
    for (TPoint& q : FData->Lines.Edit(FSelectedLine)->Points) q = ClampedPoint(q.X + dx, q.Y + dy);
    FLast = p;
    TMapRenderer::TMoving moving;
    moving.Line = FSelectedLine;
    RepaintMoving(moving);
  } else if (FMovedSymbol) {
    // No button test: the drag lasts until any release.
    SaveMoveUndo();
    // The symbol is centred on the pointer wherever it was grabbed, while a dragged text keeps its
    // offset from the pointer.
    FData->Symbols.Edit(FMovedSymbol)->Location = CentredCorner(x, y, FMovedSymbol->Width, FMovedSymbol->Height);
    TMapRenderer::TMoving moving;
    moving.Symbol = FMovedSymbol;
    RepaintMoving(moving);
  } else if (FSelectedText && leftHeld) {
    SaveMoveUndo();
    FData->Texts.Edit(FSelectedText)->Location = ClampedPoint(int64_t(x) - FDragOffset.X, int64_t(y) - FDragOffset.Y);
    TMapRenderer::TMoving moving;
    moving.Text = FSelectedText;
    RepaintMoving(moving);
  } else if (FDrawing) {
    UpdateCurrentShape(p, shift);
    RepaintPreviews();
  }
}

void TFormMap::SurfaceMouseUp(Qt::MouseButton, Qt::KeyboardModifiers shift, Qt::MouseButtons, int x, int y) {
  FMoving = TMapRenderer::TMoving();  // the drag ends; the picture stays as it is
  if (FMovedSymbol) {
    FMovedSymbol = nullptr;
    // Every path out of this method calls EndMove, so a new early return needs the call too.
    FHistory.EndMove();
    return;
  }
  if (!FDrawing) {
    FHistory.EndMove();
    return;
  }

  FDrawing = false;
  // The shape is rebuilt once more, because the release point and modifiers can differ from those
  // of the last move.
  UpdateCurrentShape(TPoint(x, y), shift);
  // A click without movement gives nothing.
  if (IsKeptShape(FCurrent)) {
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
  FHistory.EndMove();
  Repaint();
}

void TFormMap::UpdateCurrentShape(TPoint p, Qt::KeyboardModifiers shift) {
  UpdateShapePoints(FCurrent, FStart, p, shift, DrawingSettings.DrawMode);
}

// Returns true when the key was used up, which for Delete holds even with nothing selected. Delete
// removes one element, trying text, then symbol, then line, and nulls its pointer so that no later
// call uses a removed element.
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
