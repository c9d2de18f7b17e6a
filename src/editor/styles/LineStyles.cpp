// The table of styles by line type, and the styles made of plain strokes:
// plain line, road and station.

#include "LineStyles.h"

#include "StyleDraw.h"
#include "model/MapVocabulary.h"

namespace Styles {

namespace {

struct TStyleEntry {
  const QString* LineType;
  TLineStyle Draw;
};

const TStyleEntry StyleTable[] = {
    {&LineTypes::Plain, DrawPlain},
    {&LineTypes::Road, DrawRoad},
    {&LineTypes::PrivateRailway, DrawPrivateRailway},
    {&LineTypes::NationalRailway, DrawNationalRailway},
    {&LineTypes::Station, DrawStation},
    {&LineTypes::River, DrawRiver},
    {&LineTypes::Bridge, DrawBridge},
    {&LineTypes::Signal, DrawSignal},
    {&LineTypes::Text, DrawTextLine},
};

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

TLineStyle StyleFor(const QString& lineType) {
  for (const TStyleEntry& e : StyleTable)
    if (*e.LineType == lineType) return e.Draw;
  return DrawPlain;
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
