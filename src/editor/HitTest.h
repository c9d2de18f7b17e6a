#pragma once
// Finding the element under the pointer on a document. Every list is scanned
// from its last element to its first, so the element added last wins.

#include "model/MapModel.h"

// How near the pointer must come to an element to hit it, in map units (at
// 100 % one map unit is one screen pixel).
struct THitTolerance {
  double TextSquare = 30;       // a text's square reaches at least this far from its location
  int32_t SymbolMargin = 10;    // a symbol's box is widened by this on every side
  double TextLineStart = 30;    // a text line is hit this near its first point
  double Vertex = 7;            // any line is hit this near one of its points
  double SegmentLeast = 6;      // ... and this near a segment, or half its width
  double SegmentBeyondHalf = 3; //     and this much more, whichever is larger
};

// The text whose square around its location holds p, or nullptr.
const TMapText* FindTextAt(const TMapData& data, TPoint p, const THitTolerance& tol = THitTolerance());
// The symbol whose box (widened by 10 pixels on every side) holds p, or nullptr.
const TMapSymbol* FindSymbolAt(const TMapData& data, TPoint p, const THitTolerance& tol = THitTolerance());
// The line with its first point (text lines), a vertex or a segment near p, or nullptr.
const TMapLine* FindLineAt(const TMapData& data, TPoint p, const THitTolerance& tol = THitTolerance());
// Whether p hits line l as FindLineAt tests each line.
bool LineHitAt(const TMapLine& l, TPoint p, const THitTolerance& tol = THitTolerance());
// The closed shape (circle, rectangle, free curve with near ends) that holds p
// by the even-odd rule, or nullptr: what the fill tool fills.
const TMapLine* FindClosedShapeAt(const TMapData& data, TPoint p);

// Distance from p to the segment a-b.
double DistanceToSegment(TPoint p, TPoint a, TPoint b);
