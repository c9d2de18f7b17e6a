/*
 * Edits a line point by point: dragging, nudging, removing and inserting. Handles hides the
 * repeated last point of a closed outline, so handle i is also stored point i, and a change to
 * point 0 is copied to the end to keep the outline closed. FDrag is the handle being dragged, or
 * -1, while FActive outlives the drag and names the point that keys act on.
 */
#include "PointEditTool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "NudgeTool.h"
#include "model/MapVocabulary.h"

namespace {

// The first point stored again at the end (circles, rectangles).
bool IsClosedOutline(const QList<TPoint>& pts) { return pts.size() >= 4 && pts.first() == pts.last(); }

// A shape the fill tool finds: it keeps at least 3 points.
bool IsClosedShape(const TMapLine& l) {
  if (l.DrawMode != DrawModes::Circle && l.DrawMode != DrawModes::Rectangle && l.DrawMode != DrawModes::Freehand)
    return false;
  const QList<TPoint>& pts = l.Points;
  if (pts.size() < 3) return false;
  if (l.DrawMode != DrawModes::Freehand) return true;
  const double dx = double(pts.first().X) - pts.last().X, dy = double(pts.first().Y) - pts.last().Y;
  // Freehand ends may lie up to 50 units apart: (0, 0) and (30, 40) are exactly 50 apart and still
  // count as closed.
  return std::hypot(dx, dy) <= 50.0;
}

}  // namespace

QList<TPoint> TPointEditTool::Handles() const {
  if (!FElement) return {};
  QList<TPoint> pts = FElement->Points;
  if (IsClosedOutline(pts)) pts.removeLast();
  return pts;
}

TRepaint TPointEditTool::Enter(const TMapLine* line) {
  if (!line || line->LineType == LineTypes::Text) return TRepaint::None;
  return Show(line);
}

bool TPointEditTool::PressHandle(const TPointerEvent& e, TRepaint& repaint) {
  if (!Editing()) return false;
  const int h = HandleAt(e.At);
  if (h < 0) return false;
  FDrag = FActive = h;
  FBefore = FElement->Points;  // what Esc brings back, whichever edit comes first
  // Closes a move gesture still open from earlier nudges, so that this drag takes its own snapshot
  // and Esc takes back the drag alone.
  Host.EndMove();
  repaint |= TRepaint::All;
  return true;
}

void TPointEditTool::SetPoint(int i, TPoint p) {
  Host.Document().Lines.Edit(FElement, [&](TMapLine& l) {
    const bool closed = IsClosedOutline(l.Points);
    l.Points[i] = p;
    if (closed && i == 0) l.Points.last() = p;
  });
}

bool TPointEditTool::Move(const TPointerEvent& e, TRepaint& repaint) {
  if (FDrag < 0) return false;
  // The selection can change during a drag; the drag is then dropped before anything is written to
  // the line.
  if (!Editing()) {
    FDrag = -1;
    return false;
  }
  Host.SaveMoveUndo();
  TPoint p = e.At;
  const QList<TPoint> handles = Handles();
  if (e.Shift() && handles.size() > 1) {
    // Level or upright with the point before it (the first point: the one
    // after it, or the last of a closed outline), as Shift draws a straight line.
    const bool closed = IsClosedOutline(FElement->Points);
    const int n = int(handles.size());
    const int neighbour = FDrag > 0 ? FDrag - 1 : closed ? n - 1 : 1;
    const TPoint q = handles[neighbour];
    // The axis with the smaller offset snaps, X on a tie: with the neighbour at (10, 10), a
    // pointer at (13, 40) gives (10, 40).
    if (std::llabs(int64_t(p.X) - q.X) <= std::llabs(int64_t(p.Y) - q.Y))
      p.X = q.X;
    else
      p.Y = q.Y;
  }
  SetPoint(FDrag, p);
  TMapRenderer::TMoving moving;
  moving.Line = FElement;
  repaint |= Host.Dragged(moving);
  return true;
}

TRepaint TPointEditTool::RemovePoint(int i) {
  const QList<TPoint>& pts = FElement->Points;
  const bool outline = IsClosedOutline(pts);
  const int handles = int(outline ? pts.size() - 1 : pts.size());
  // Counted in handles, not stored points: a rectangle stored as 5 points has 4 handles and can
  // lose one, after which 3 remain and removal is refused.
  const int least = outline || IsClosedShape(*FElement) ? 3 : 2;
  if (i < 0 || i >= handles || handles - 1 < least) return TRepaint::None;
  Host.SaveUndo();
  Host.Document().Lines.Edit(FElement, [&](TMapLine& l) {
    l.Points.removeAt(i);
    // The end still repeats the removed point, so it takes the new first one: A B C D A without A
    // becomes B C D B.
    if (outline && i == 0) l.Points.last() = l.Points.first();
  });
  FActive = i > 0 ? i - 1 : 0;  // Delete again removes the one before
  return TRepaint::All;
}

TRepaint TPointEditTool::InsertPoint(TPoint p) {
  const QList<TPoint>& pts = FElement->Points;
  const THitTolerance& tol = Host.Tolerance();
  const double limit = std::max(tol.SegmentLeast, double(FElement->LineWidth) / 2.0 + tol.SegmentBeyondHalf);
  int best = -1;
  double bestDistance = limit;
  for (int j = 0; j + 1 < pts.size(); ++j) {
    const double d = DistanceToSegment(p, pts[j], pts[j + 1]);
    if (d < bestDistance) {
      best = j;
      bestDistance = d;
    }
  }
  if (best < 0) return TRepaint::None;
  // The point of the segment nearest p, so the line keeps its course.
  const TPoint a = pts[best], b = pts[best + 1];
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  // The projection of p as a share of the segment, 0 for a segment without length, which would
  // divide by zero. From (0, 0) to (10, 0), p = (4, 3) gives t = 0.4 and the point (4, 0).
  double t = dx == 0.0 && dy == 0.0 ? 0.0 : ((double(p.X) - a.X) * dx + (double(p.Y) - a.Y) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  const TPoint q = ClampedPoint(int64_t(std::llround(a.X + t * dx)), int64_t(std::llround(a.Y + t * dy)));
  Host.SaveUndo();
  Host.Document().Lines.Edit(FElement, [&](TMapLine& l) { l.Points.insert(best + 1, q); });
  FActive = best + 1;
  return TRepaint::All;
}

bool TPointEditTool::DoubleClick(const TPointerEvent& e, TRepaint& repaint) {
  if (Editing()) {
    // The press before this call may have started a drag; it ends here, before the indexes shift,
    // so later moves do not drag another point.
    FDrag = -1;
    if (const int h = HandleAt(e.At); h >= 0) {
      repaint |= RemovePoint(h);
      return true;
    }
    const TRepaint inserted = InsertPoint(e.At);
    repaint |= inserted;
    return inserted != TRepaint::None;
  }
  const TMapLine* line = Host.CurrentSelection().Line();
  if (!line || line->LineType == LineTypes::Text || !LineHitAt(*line, e.At, Host.Tolerance())) return false;
  repaint |= Enter(line);
  return true;
}

bool TPointEditTool::Key(const TKeyEvent& e, TRepaint& repaint) {
  if (!Editing() || FActive < 0 || FActive >= Handles().size()) return false;
  if (e.Key == Qt::Key_Delete) {
    repaint |= RemovePoint(FActive);
    return true;
  }
  if (!IsArrowKey(e.Key)) return false;
  Host.SaveMoveUndo();
  SetPoint(FActive, Nudged(FElement->Points[FActive], e));
  TMapRenderer::TMoving moving;
  moving.Line = FElement;
  repaint |= Host.Dragged(moving);
  return true;
}

bool TPointEditTool::Cancel(TRepaint& repaint) {
  if (!FElement) return false;
  // CancelMove fails when the drag recorded no snapshot, and then nothing is restored. This has to
  // come before Leave, which clears FElement and FDrag.
  if (FDrag >= 0 && Editing() && Host.CancelMove())
    Host.Document().Lines.Edit(FElement, [&](TMapLine& l) { l.Points = FBefore; });
  repaint |= Leave();
  return true;
}
