#pragma once
// Finding the element under the pointer on a document. Every list is scanned
// from its last element to its first, so the element added last wins.

#include "model/MapModel.h"

// The text whose square around its location holds p, or nullptr.
const TMapText* FindTextAt(const TMapData& data, TPoint p);
// The symbol whose box (widened by 10 pixels on every side) holds p, or nullptr.
const TMapSymbol* FindSymbolAt(const TMapData& data, TPoint p);
// The line with its first point (text lines), a vertex or a segment near p, or nullptr.
const TMapLine* FindLineAt(const TMapData& data, TPoint p);
// The closed shape (circle, rectangle, free curve with near ends) that holds p
// by the even-odd rule, or nullptr: what the fill tool fills.
const TMapLine* FindClosedShapeAt(const TMapData& data, TPoint p);

// Distance from p to the segment a-b.
double DistanceToSegment(TPoint p, TPoint a, TPoint b);
