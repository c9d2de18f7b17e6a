#pragma once
// The points of a shape being drawn with the mouse, rebuilt at every move
// from where the gesture started, where the pointer is, the modifier keys and
// the drawing method.

#include <QList>
#include <QString>
#include <Qt>

#include "platform/Types.h"

// Rebuilds points (the shape so far) so that it ends at p: a straight line
// from start (Shift: vertical or horizontal; Ctrl: a multiple of 45 degrees),
// a free curve that gains p, or the 73-point ellipse or 5-point rectangle in
// the box from start to p (Shift: a circle or a square). Another drawing
// method leaves points as they are.
void UpdateShapePoints(QList<TPoint>& points, TPoint start, TPoint p, Qt::KeyboardModifiers shift,
                       const QString& drawMode);

// Length of a polyline: each step's hypot in single precision, summed in double.
double PolylineLength(const QList<TPoint>& points);

// Whether a finished shape becomes a line: more than one point and a length
// of at least 2 (a click without movement gives nothing).
bool IsKeptShape(const QList<TPoint>& points);
