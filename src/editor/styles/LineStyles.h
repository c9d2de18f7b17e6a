#pragma once
// The map line styles, one function each. A style draws one line on the
// canvas as it finds it: the caller has set a solid pen of width max(1, R) in
// the line's colour and a clear fill, and the line has at least 2 points.

#include "model/MapModel.h"
#include "platform/Canvas.h"

namespace Styles {

using TLineStyle = void (*)(TCanvas& canvas, const TMapLine& line);

// The style a line type names; the plain style for any name not known.
TLineStyle StyleFor(const QString& lineType);

// How far past the box of its points the style of the line's type paints
// (pixel centres, in pixels); infinity when that depends on more than the
// line (text). Drawing code leaves out a line whose box grown by this cannot
// reach the pixels it keeps.
double Reach(const TMapLine& line);

void DrawPlain(TCanvas& canvas, const TMapLine& line);
// Casing and core of one road; all roads of a map are drawn together instead
// (every casing before any core), see DrawRoadCasing and DrawRoadCore.
void DrawRoad(TCanvas& canvas, const TMapLine& line);
void DrawRoadCasing(TCanvas& canvas, const TMapLine& line);
void DrawRoadCore(TCanvas& canvas, const TMapLine& line);
void DrawPrivateRailway(TCanvas& canvas, const TMapLine& line);
void DrawNationalRailway(TCanvas& canvas, const TMapLine& line);
void DrawStation(TCanvas& canvas, const TMapLine& line);
void DrawRiver(TCanvas& canvas, const TMapLine& line);
void DrawBridge(TCanvas& canvas, const TMapLine& line);
void DrawSignal(TCanvas& canvas, const TMapLine& line);
void DrawTextLine(TCanvas& canvas, const TMapLine& line);

}  // namespace Styles
