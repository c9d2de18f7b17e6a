#pragma once
// Editing the points of one line: after a double-click on a line its points
// show as handles. Dragging a handle moves that one point (Shift keeps it
// level or upright with its neighbour); a double-click on a segment inserts
// a point there; Delete or a double-click on a handle removes one. A line
// keeps at least 2 points, a closed shape at least 3, and an outline stored
// closed (its first point again at the end) stays closed.

#include "HandleTool.h"

class TPointEditTool : public THandleTool<TMapLine> {
 public:
  using THandleTool::THandleTool;

  // The line whose points are edited, or nullptr.
  const TMapLine* Line() const { return FElement; }
  // The handle last pressed, moved or inserted (-1: none).
  int Active() const { return FActive; }
  // The points shown as handles: every point of the line, a closed
  // outline's repeated last point left out.
  QList<TPoint> Handles() const override;

  // Starts editing the points of line (any type but a text line).
  TRepaint Enter(const TMapLine* line);
  // A selecting press: on a handle it grabs that point.
  bool PressHandle(const TPointerEvent& e, TRepaint& repaint);

  bool Move(const TPointerEvent& e, TRepaint& repaint) override;
  // Delete removes the active point, the arrows move it.
  bool Key(const TKeyEvent& e, TRepaint& repaint) override;
  // On the selected line: starts editing; while editing, removes the point
  // under a handle or inserts one on a segment.
  bool DoubleClick(const TPointerEvent& e, TRepaint& repaint) override;
  // Esc: a point drag goes back, and editing ends.
  bool Cancel(TRepaint& repaint) override;

 private:
  void Forget() override {
    FActive = -1;
    FBefore.clear();
  }
  void DragEnded() override { FBefore.clear(); }
  // Moves the point of handle i to p, keeping a closed outline closed.
  void SetPoint(int i, TPoint p);
  TRepaint RemovePoint(int i);
  TRepaint InsertPoint(TPoint p);

  int FActive = -1;
  QList<TPoint> FBefore;  // the line's points when the handle was grabbed
};
