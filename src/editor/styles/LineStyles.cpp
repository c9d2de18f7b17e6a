// The table of styles by line type, and the styles made of plain strokes:
// plain line, road and station.

#include "LineStyles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "StyleDraw.h"
#include "model/MapVocabulary.h"

namespace Styles {

namespace {

// The reach of each style past the box of the line's points (see Reach),
// from its recipe: w is the line's width, r its rounded width.
double PenReach(int pen) { return pen / 2.0; }
double PlainReach(double, int32_t r) { return PenReach(PenWidth(1, r, 0)); }
double RoadReach(double, int32_t r) { return PenReach(PenWidth(3, r, 2)); }
// Ties |w| / 2 across and 1 along, outlined with a 1-pixel pen.
double PrivateRailwayReach(double w, int32_t) { return std::fabs(w) / 2 + 2; }
// Rails 0.35 |w| out with a pen of t; ties 0.35 |w| across and up to 14 t + 1 along, outlined with t.
double NationalRailwayReach(double w, int32_t) {
  const double t = PenWidth(1, RoundHalfEven(0.12 * w), 0);
  return 0.35 * std::fabs(w) + 7.5 * t + 2;
}
// The casing, and end blocks as wide as it turned at the ends (a corner
// lies sqrt 2 of half their side out), outlined with a 1-pixel pen.
double StationReach(double, int32_t r) { return 0.75 * PenWidth(4, r, 2) + 2; }
// Waves 0.45 |w| out, 5 to each side, with a 2-pixel pen through rounded samples.
double RiverReach(double w, int32_t) { return 0.45 * std::fabs(w) + 8; }
// Sides hw out, wings as far again out and along, with a 2-pixel pen.
double BridgeReach(double w, int32_t) { return 3 * std::max(7.0, 0.65 * std::fabs(w)) + 2; }
// A box at least 15 along from the middle and hw across, with a 3-pixel pen;
// the lamps lie inside it.
double SignalReach(double w, int32_t) { return 15 + std::max(9.0, std::fabs(w) / 2) + 5; }
double TextReach(double, int32_t) { return std::numeric_limits<double>::infinity(); }

struct TStyleEntry {
  const QString* LineType;
  TLineStyle Draw;
  double (*Reach)(double w, int32_t r);
};

const TStyleEntry StyleTable[] = {
    {&LineTypes::Plain, DrawPlain, PlainReach},
    {&LineTypes::Road, DrawRoad, RoadReach},
    {&LineTypes::PrivateRailway, DrawPrivateRailway, PrivateRailwayReach},
    {&LineTypes::NationalRailway, DrawNationalRailway, NationalRailwayReach},
    {&LineTypes::Station, DrawStation, StationReach},
    {&LineTypes::River, DrawRiver, RiverReach},
    {&LineTypes::Bridge, DrawBridge, BridgeReach},
    {&LineTypes::Signal, DrawSignal, SignalReach},
    {&LineTypes::Text, DrawTextLine, TextReach},
};

const TStyleEntry& EntryFor(const QString& lineType) {
  for (const TStyleEntry& e : StyleTable)
    if (LineTypes::Is(lineType, *e.LineType)) return e;
  return StyleTable[0];
}

// One end block of a station: a black square as wide as the casing, centred
// on the end point and aligned with the end segment.
void DrawStationCap(TCanvas& canvas, TPoint end, TPoint neighbour, const TMapLine& line) {
  const TDirection dir = TDirection::Of(neighbour, end);
  if (dir.Length < 0.01) return;
  const TVec2 u = dir.Unit, n = dir.Normal;
  const double h = PenWidth(4, RoundHalfEven(WidthOf(line)), 2) / 2.0;
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.Brush.Color = clBlack;
  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 1;
  const TVec2 p(end);
  DrawPolygon(canvas, {p - u * h - n * h, p + u * h - n * h, p + u * h + n * h, p - u * h + n * h});
}

}  // namespace

TLineStyle StyleFor(const QString& lineType) { return EntryFor(lineType).Draw; }

double Reach(const TMapLine& line) {
  const double w = WidthOf(line);
  return EntryFor(line.LineType).Reach(w, RoundHalfEven(w));
}

void DrawPlain(TCanvas& canvas, const TMapLine& line) { DrawPolyline(canvas, line.Points); }

void DrawRoadCasing(TCanvas& canvas, const TMapLine& line) {
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = PenWidth(3, RoundHalfEven(WidthOf(line)), 2);
  DrawPolyline(canvas, line.Points);
}

void DrawRoadCore(TCanvas& canvas, const TMapLine& line) {
  canvas.Pen.Color = clWhite;
  canvas.Pen.Width = PenWidth(1, RoundHalfEven(WidthOf(line)), 0);
  DrawPolyline(canvas, line.Points);
}

void DrawRoad(TCanvas& canvas, const TMapLine& line) {
  DrawRoadCasing(canvas, line);
  DrawRoadCore(canvas, line);
}

void DrawStation(TCanvas& canvas, const TMapLine& line) {
  const QList<TPoint>& pts = line.Points;
  const int n = int(pts.size());
  const int32_t r = RoundHalfEven(WidthOf(line));
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = PenWidth(4, r, 2);
  DrawPolyline(canvas, pts);
  canvas.Pen.Color = clWhite;
  canvas.Pen.Width = PenWidth(2, r, 0);
  DrawPolyline(canvas, pts);
  TSavedState saved(canvas);
  canvas.Brush.Style = TBrushStyle::Solid;
  DrawStationCap(canvas, pts[0], pts[1], line);
  DrawStationCap(canvas, pts[n - 1], pts[n - 2], line);
}

}  // namespace Styles
