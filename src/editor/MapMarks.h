#pragma once
// The area fills and the editor's marks, drawn alike by the whole repaint and
// by the layers kept while an element is dragged.

#include "model/MapModel.h"
#include "platform/Canvas.h"

namespace MapMarks {

constexpr TColor MarkColor = 0xFF0000;  // blue: every editor mark

// The fill of a closed shape (nothing when it is not filled).
void DrawFill(TCanvas& canvas, const TMapLine& line);
// The dotted highlight over a selected line.
void DrawHighlight(TCanvas& canvas, const TMapLine& line);
// The dashed frame of a selected placed text.
void DrawTextFrame(TCanvas& canvas, const TMapText& text);

}  // namespace MapMarks
