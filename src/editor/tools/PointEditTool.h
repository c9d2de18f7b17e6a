#pragma once
// Editing the points of one line: after a double-click on a line its points
// show as handles. Dragging a handle moves that one point (Shift keeps it
// level or upright with its neighbour); a double-click on a segment inserts
// a point there; Delete or a double-click on a handle removes one. A line
// keeps at least 2 points, a closed shape at least 3, and an outline stored
// closed (its first point again at the end) stays closed.
//
// Editing lasts while the line stays selected; the editor ends it when the
// selection moves on.

#include <QList>

#include "EditTool.h"

class TPointEditTool : public TEditTool {
 public:
  using TEditTool::TEditTool;

  // The line whose points are edited, or nullptr.
  const TMapLine* Line() const { return FLine; }
  // The handle last pressed, moved or inserted (-1: none).
  int Active() const { return FActive; }
  bool Dragging() const { return FDrag >= 0; }
  // The points shown as handles: every point of the line, a closed
  // outline's repeated last point left out.
  QList<TPoint> Handles() const;
  // The handle nearest p within reach, or -1.
  int HandleAt(TPoint p) const;

  // Starts editing the points of line (any type but a text line).
  TRepaint Enter(const TMapLine* line);
  TRepaint Leave();
  // A selecting press: on a handle it grabs that point.
  bool PressHandle(const TPointerEvent& e, TRepaint& repaint);

  bool Move(const TPointerEvent& e, TRepaint& repaint) override;
  bool Release(const TPointerEvent& e, TRepaint& repaint) override;
  // Delete removes the active point, the arrows move it.
  bool Key(const TKeyEvent& e, TRepaint& repaint) override;
  // On the selected line: starts editing; while editing, removes the point
  // under a handle or inserts one on a segment.
  bool DoubleClick(const TPointerEvent& e, TRepaint& repaint) override;
  // Esc: a point drag goes back, and editing ends.
  bool Cancel(TRepaint& repaint) override;
  void DocumentReplaced() override;

 private:
  bool Editing() const { return FLine && Host.CurrentSelection().Line() == FLine; }
  // Moves the point of handle i to p, keeping a closed outline closed.
  void SetPoint(int i, TPoint p);
  TRepaint RemovePoint(int i);
  TRepaint InsertPoint(TPoint p);

  const TMapLine* FLine = nullptr;
  int FActive = -1;
  int FDrag = -1;
  QList<TPoint> FBefore;  // the line's points when the drag's snapshot was taken
};
