// The map line styles: one recipe per line type, roads drawn all at once,
// railway ties, station end blocks and text along a path.

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "MapRenderer.h"
#include "model/MapVocabulary.h"

namespace {

constexpr TColor RiverColor = 0xDCAA50;
constexpr TColor LampRed = 0x0000FF;
constexpr TColor LampYellow = 0x00FFFF;
constexpr TColor LampBlue = 0xFF7800;

// Real points further out than this are clipped before they are rounded to
// canvas pixels, so that nothing is bent by the 32-bit range; the canvas
// never shows anything that far out.
constexpr double CoordLimit = 1073741824.0;  // 2^30

struct TReal {
  double X = 0;
  double Y = 0;
};

TReal Real(TPoint p) { return {double(p.X), double(p.Y)}; }
TPoint Round(TReal p) { return TPoint(RoundHalfEven(p.X), RoundHalfEven(p.Y)); }
bool InRange(TReal p) { return std::fabs(p.X) <= CoordLimit && std::fabs(p.Y) <= CoordLimit; }

// The line width as a number the recipes can work with: a width that is not
// a number counts as 0 and an infinite one as the largest float.
double WidthOf(const TMapLine& line) {
  const double w = line.LineWidth;
  if (std::isnan(w)) return 0;
  return std::clamp(w, -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max()));
}

// max(lo, R + add) as a pen width, without overflow.
int PenWidth(int lo, int32_t r, int add) {
  const int64_t v = int64_t(r) + add;
  return int(std::clamp<int64_t>(v, lo, INT32_MAX));
}

// The range of s (possibly empty) for which o + s * u lies in r; Liang-Barsky
// on the whole line.
bool LineInRect(TReal o, TReal u, const QRectF& r, double& s0, double& s1) {
  s0 = -std::numeric_limits<double>::infinity();
  s1 = std::numeric_limits<double>::infinity();
  const double p[4] = {-u.X, u.X, -u.Y, u.Y};
  const double q[4] = {o.X - r.left(), r.right() - o.X, o.Y - r.top(), r.bottom() - o.Y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      s0 = std::max(s0, t);
    else
      s1 = std::min(s1, t);
  }
  return s0 <= s1;
}

// Clips the segment a-b to the square of CoordLimit; false when nothing is left.
bool ClipToLimit(TReal& a, TReal& b) {
  const TReal u{b.X - a.X, b.Y - a.Y};
  double s0, s1;
  if (!LineInRect(a, u, QRectF(-CoordLimit, -CoordLimit, 2 * CoordLimit, 2 * CoordLimit), s0, s1))
    return false;
  s0 = std::max(s0, 0.0);
  s1 = std::min(s1, 1.0);
  if (s0 > s1) return false;
  const TReal a0 = a;
  a = {a0.X + s0 * u.X, a0.Y + s0 * u.Y};
  b = {a0.X + s1 * u.X, a0.Y + s1 * u.Y};
  return true;
}

// One straight line from a to b (move to a, line to b).
void DrawSegment(TCanvas& canvas, TReal a, TReal b) {
  if (!InRange(a) || !InRange(b)) {
    if (!ClipToLimit(a, b)) return;
  }
  const TPoint ra = Round(a), rb = Round(b);
  canvas.MoveTo(ra.X, ra.Y);
  canvas.LineTo(rb.X, rb.Y);
}

// Keeps the part of a polygon where nx * x + ny * y <= c (one step of
// Sutherland-Hodgman). The even-odd fill inside the half-plane is unchanged.
std::vector<TReal> ClipHalfPlane(const std::vector<TReal>& in, double nx, double ny, double c) {
  std::vector<TReal> out;
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const TReal& a = in[i];
    const TReal& b = in[(i + 1) % n];
    const double da = nx * a.X + ny * a.Y - c;
    const double db = nx * b.X + ny * b.Y - c;
    if (da <= 0) out.push_back(a);
    if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
      const double t = da / (da - db);
      out.push_back({a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)});
    }
  }
  return out;
}

// A polygon through real points, with the canvas's pen and brush.
void DrawPolygon(TCanvas& canvas, std::vector<TReal> pts) {
  if (!std::all_of(pts.begin(), pts.end(), InRange)) {
    pts = ClipHalfPlane(pts, 1, 0, CoordLimit);
    pts = ClipHalfPlane(pts, -1, 0, CoordLimit);
    pts = ClipHalfPlane(pts, 0, 1, CoordLimit);
    pts = ClipHalfPlane(pts, 0, -1, CoordLimit);
  }
  if (pts.size() < 2) return;
  QList<TPoint> out;
  out.reserve(qsizetype(pts.size()));
  for (const TReal& p : pts) out.append(Round(p));
  canvas.Polygon(out);
}

// A polyline through real points; runs[i] says whether point i follows on
// from point i - 1 (false starts a new polyline).
void DrawRuns(TCanvas& canvas, const std::vector<TReal>& pts, const std::vector<bool>& joined) {
  QList<TPoint> run;
  auto flush = [&] {
    if (run.size() >= 2) canvas.Polyline(run);
    run.clear();
  };
  for (size_t i = 0; i < pts.size(); ++i) {
    if (i == 0 || !joined[i]) {
      flush();
      if (InRange(pts[i])) run.append(Round(pts[i]));
      continue;
    }
    TReal a = pts[i - 1], b = pts[i];
    if (InRange(a) && InRange(b)) {
      if (run.isEmpty()) run.append(Round(a));
      run.append(Round(b));
      continue;
    }
    // A chord that leaves the square: draw what lies inside on its own.
    flush();
    if (ClipToLimit(a, b)) {
      run.append(Round(a));
      run.append(Round(b));
      if (!InRange(pts[i])) flush();
    }
  }
  flush();
}

// The next s at which one of the rounded coordinates c0 + s * k (given at s)
// can change; s itself when one of them sits on a rounding tie.
double NextRoundingChange(double s, const double* c, const double* k, int n) {
  double next = std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i) {
    if (k[i] == 0) continue;
    const double f = c[i] - std::floor(c[i]);
    if (f == 0.5) return s;
    double boundary;
    if (k[i] > 0)
      boundary = std::floor(c[i] + 0.5) + 0.5;
    else
      boundary = std::ceil(c[i] - 0.5) - 0.5;
    next = std::min(next, s + (boundary - c[i]) / k[i]);
  }
  return next;
}

// Saves the fill and the pen's style, colour and width; puts them back when it goes.
class TSavedState {
 public:
  explicit TSavedState(TCanvas& canvas)
      : FCanvas(canvas),
        FBrush(canvas.Brush),
        FPenStyle(canvas.Pen.Style),
        FPenColor(canvas.Pen.Color),
        FPenWidth(canvas.Pen.Width) {}
  ~TSavedState() {
    FCanvas.Brush = FBrush;
    FCanvas.Pen.Style = FPenStyle;
    FCanvas.Pen.Color = FPenColor;
    FCanvas.Pen.Width = FPenWidth;
  }
  TSavedState(const TSavedState&) = delete;
  TSavedState& operator=(const TSavedState&) = delete;

 private:
  TCanvas& FCanvas;
  TBrush FBrush;
  TPenStyle FPenStyle;
  TColor FPenColor;
  int FPenWidth;
};

}  // namespace

void TMapRenderer::DrawRoads(TCanvas& canvas) const {
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Pen.Style = TPenStyle::Solid;
  for (const TMapLine* line : FData.Lines) {
    if (line->LineType != LineTypes::Road || line->Points.size() < 2) continue;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = PenWidth(3, RoundHalfEven(WidthOf(*line)), 2);
    canvas.Polyline(line->Points);
  }
  for (const TMapLine* line : FData.Lines) {
    if (line->LineType != LineTypes::Road || line->Points.size() < 2) continue;
    canvas.Pen.Color = clWhite;
    canvas.Pen.Width = PenWidth(1, RoundHalfEven(WidthOf(*line)), 0);
    canvas.Polyline(line->Points);
  }
}

void TMapRenderer::DrawMapLine(TCanvas& canvas, const TMapLine& line) const {
  const QList<TPoint>& pts = line.Points;
  const int n = int(pts.size());
  if (n < 2) return;
  const double w = WidthOf(line);
  const int32_t r = RoundHalfEven(w);

  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Pen.Width = PenWidth(1, r, 0);
  canvas.Pen.Color = line.LineColor;
  canvas.Brush.Style = TBrushStyle::Clear;

  const QString& type = line.LineType;
  if (type == LineTypes::Road) {
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = PenWidth(3, r, 2);
    canvas.Polyline(pts);
    canvas.Pen.Color = clWhite;
    canvas.Pen.Width = PenWidth(1, r, 0);
    canvas.Polyline(pts);
  } else if (type == LineTypes::PrivateRailway) {
    canvas.Pen.Width = 1;
    canvas.Polyline(pts);
    DrawTicks(canvas, pts, w, 1.5 * w, 1);
  } else if (type == LineTypes::NationalRailway) {
    const int t = PenWidth(1, RoundHalfEven(0.12 * w), 0);
    canvas.Pen.Width = t;
    for (int side = -1; side <= 1; side += 2) {
      bool first = true;
      TReal last;
      for (int k = 0; k < n; ++k) {
        const TPoint a = k == 0 ? pts[0] : (k == n - 1 ? pts[n - 2] : pts[k - 1]);
        const TPoint b = k == 0 ? pts[1] : (k == n - 1 ? pts[n - 1] : pts[k + 1]);
        const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < 1) continue;
        const double off = side * 0.35 * w;
        const TReal p{pts[k].X + off * (-dy / d), pts[k].Y + off * (dx / d)};
        if (!first) DrawSegment(canvas, last, p);
        first = false;
        last = p;
      }
    }
    DrawTicks(canvas, pts, 0.7 * w, 2.8 * w, 14.0 * t);
  } else if (type == LineTypes::Station) {
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = PenWidth(4, r, 2);
    canvas.Polyline(pts);
    canvas.Pen.Color = clWhite;
    canvas.Pen.Width = PenWidth(2, r, 0);
    canvas.Polyline(pts);
    TSavedState saved(canvas);
    canvas.Brush.Style = TBrushStyle::Solid;
    DrawStationCap(canvas, pts[0], pts[1], line);
    DrawStationCap(canvas, pts[n - 1], pts[n - 2], line);
  } else if (type == LineTypes::River) {
    canvas.Pen.Color = RiverColor;
    canvas.Pen.Width = 2;
    // Only the samples near the visible area are made; the waves elsewhere
    // cannot show. Margin: amplitude 5, a chord of at most 5, the pen.
    const QRectF visible = canvas.VisibleRect().adjusted(-12, -12, 12, 12);
    std::vector<TReal> wave;
    std::vector<bool> joined;
    for (int sigma = -1; sigma <= 1; ++sigma) {
      const double off = sigma * 0.45 * w;
      wave.clear();
      joined.clear();
      double walked = 0;
      for (int k = 0; k + 1 < n; ++k) {
        const TReal a = Real(pts[k]), b = Real(pts[k + 1]);
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < 0.01) continue;
        const TReal u{dx / d, dy / d}, nn{-dy / d, dx / d};
        // Samples j = 0 .. last with 3j < d.
        int64_t last = int64_t(std::ceil(d / 3)) - 1;
        while (last > 0 && 3.0 * double(last) >= d) --last;
        while (3.0 * double(last + 1) < d) ++last;
        int64_t from = 1, to = 0;  // the samples between the ends that may show
        double s0, s1;
        if (LineInRect({a.X + off * nn.X, a.Y + off * nn.Y}, u, visible, s0, s1) && s1 >= 0 && s0 <= d) {
          from = std::max<int64_t>(0, int64_t(std::floor(std::max(s0, 0.0) / 3)) - 1);
          to = std::min<int64_t>(last, int64_t(std::ceil(std::min(s1, d) / 3)) + 1);
        }
        int64_t prev = -1;
        auto sample = [&](int64_t j) {
          const double along = 3.0 * double(j);
          const double ph = walked + along;
          const double o = off + 5 * std::sin(2 * M_PI * ph / 30);
          wave.push_back({a.X + along * u.X + o * nn.X, a.Y + along * u.Y + o * nn.Y});
          // The first sample of a segment follows on from the last one of the segment before.
          joined.push_back(j == 0 || j == prev + 1);
          prev = j;
        };
        sample(0);
        for (int64_t j = std::max<int64_t>(from, 1); j <= to && j < last; ++j) sample(j);
        if (last > 0) sample(last);
        walked += d;
      }
      if (wave.size() >= 2) {
        // The rounded samples, as the canvas gets them.
        for (TReal& p : wave)
          if (InRange(p)) p = Real(Round(p));
        DrawRuns(canvas, wave, joined);
      }
    }
  } else if (type == LineTypes::Bridge) {
    const TReal p0 = Real(pts[0]), pn = Real(pts[n - 1]);
    const double dx = pn.X - p0.X, dy = pn.Y - p0.Y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len < 1) return;
    const TReal u{dx / len, dy / len}, nn{-u.Y, u.X};
    const double hw = std::max(7.0, 0.65 * w);
    const double fl = std::min(hw, 0.18 * len);
    auto at = [](TReal p, TReal dir, double k, TReal dir2, double k2) {
      return TReal{p.X + k * dir.X + k2 * dir2.X, p.Y + k * dir.Y + k2 * dir2.Y};
    };
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Brush.Color = clWhite;
    canvas.Pen.Style = TPenStyle::Clear;
    DrawPolygon(canvas,
                {at(p0, nn, hw, u, 0), at(pn, nn, hw, u, 0), at(pn, nn, -hw, u, 0), at(p0, nn, -hw, u, 0)});
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Pen.Style = TPenStyle::Solid;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 2;
    for (int sigma = -1; sigma <= 1; sigma += 2) {
      const TReal s0 = at(p0, nn, sigma * hw, u, 0), s1 = at(pn, nn, sigma * hw, u, 0);
      DrawSegment(canvas, s0, s1);
      DrawSegment(canvas, s0, at(p0, u, -fl, nn, sigma * (hw + fl)));
      DrawSegment(canvas, s1, at(pn, u, fl, nn, sigma * (hw + fl)));
    }
  } else if (type == LineTypes::Signal) {
    const TReal p0 = Real(pts[0]), pn = Real(pts[n - 1]);
    const double dx = pn.X - p0.X, dy = pn.Y - p0.Y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len < 1) return;
    const TReal u{dx / len, dy / len}, nn{-u.Y, u.X};
    const TReal c{(p0.X + pn.X) / 2, (p0.Y + pn.Y) / 2};
    const double hl = std::max(15.0, len / 2);
    const double hw = std::max(9.0, w / 2);
    auto at = [&](double a, double b) { return TReal{c.X + a * u.X + b * nn.X, c.Y + a * u.Y + b * nn.Y}; };
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Brush.Color = clWhite;
    canvas.Pen.Style = TPenStyle::Solid;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 3;
    DrawPolygon(canvas, {at(-hl, -hw), at(hl, -hw), at(hl, hw), at(-hl, hw)});
    const TColor lamps[3] = {LampRed, LampYellow, LampBlue};
    const double radius = std::max(3.0, 0.58 * hw);
    const QRectF visible = canvas.VisibleRect();
    for (int i = 0; i < 3; ++i) {
      const TReal ci = at((i - 1) * hl * 0.58, 0);
      canvas.Brush.Color = lamps[i];
      const TReal tl{ci.X - radius, ci.Y - radius}, br{ci.X + radius, ci.Y + radius};
      if (InRange(tl) && InRange(br)) {
        canvas.Ellipse(RoundHalfEven(tl.X), RoundHalfEven(tl.Y), RoundHalfEven(br.X), RoundHalfEven(br.Y));
        continue;
      }
      // A lamp too large for canvas pixels: where it meets the visible area
      // its rim is straight to far below a pixel, so draw it as the visible
      // area (with room for the pen) cut by the rim's tangent.
      const TReal vc{visible.center().x(), visible.center().y()};
      double ex = vc.X - ci.X, ey = vc.Y - ci.Y;
      const double dist = std::sqrt(ex * ex + ey * ey);
      if (dist > 0) {
        ex /= dist;
        ey /= dist;
      } else {
        ex = 1;
        ey = 0;
      }
      const QRectF box = visible.adjusted(-8, -8, 8, 8)
                             .intersected(QRectF(-CoordLimit, -CoordLimit, 2 * CoordLimit, 2 * CoordLimit));
      std::vector<TReal> poly = {{box.left(), box.top()},
                                 {box.right(), box.top()},
                                 {box.right(), box.bottom()},
                                 {box.left(), box.bottom()}};
      poly = ClipHalfPlane(poly, ex, ey, ex * ci.X + ey * ci.Y + radius);
      if (poly.size() >= 3) DrawPolygon(canvas, poly);
    }
    canvas.Brush.Style = TBrushStyle::Clear;
    return;
  } else if (type == LineTypes::Text) {
    DrawLineText(canvas, line);
  } else {
    canvas.Polyline(pts);
  }
  canvas.Pen.Style = TPenStyle::Solid;
}

void TMapRenderer::DrawTicks(TCanvas& canvas, const QList<TPoint>& points, double tickLength, double period,
                             double thickness) const {
  const int n = int(points.size());
  if (n < 2 || !(period > 0) || !std::isfinite(period) || !std::isfinite(tickLength)) return;
  TSavedState saved(canvas);
  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Pen.Color = clBlack;
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.Brush.Color = clBlack;
  const double hl = tickLength / 2;
  const double ht = std::max(1, RoundHalfEven(thickness)) / 2.0;
  // Ticks that cannot reach the visible area are not drawn: a tick, with
  // its outline, lies within this margin of its rectangle.
  const double margin = canvas.Pen.Width + 2.0;
  const QRectF visible = canvas.VisibleRect();
  const TReal corners[4] = {{visible.left(), visible.top()},
                            {visible.right(), visible.top()},
                            {visible.right(), visible.bottom()},
                            {visible.left(), visible.bottom()}};
  // Bound on the steps of one call; the callers' ticks never come near it.
  int64_t steps = int64_t(1) << 22;
  TPoint lastDrawn[4];
  bool drawnAny = false;
  double acc = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const TReal a = Real(points[k]), b = Real(points[k + 1]);
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < 0.01) continue;
    const TReal u{dx / d, dy / d}, p{-dy / d, dx / d};
    double s = period - (acc - std::trunc(acc / period) * period);
    acc += d;
    // The stretch of this segment, along the path, where a tick can show.
    double su0 = std::numeric_limits<double>::infinity(), su1 = -su0, sp0 = su0, sp1 = -su0;
    for (const TReal& c : corners) {
      const double along = (c.X - a.X) * u.X + (c.Y - a.Y) * u.Y;
      const double across = (c.X - a.X) * p.X + (c.Y - a.Y) * p.Y;
      su0 = std::min(su0, along);
      su1 = std::max(su1, along);
      sp0 = std::min(sp0, across);
      sp1 = std::max(sp1, across);
    }
    if (sp1 < -std::fabs(hl) - margin || sp0 > std::fabs(hl) + margin) continue;
    const double from = su0 - ht - margin, to = su1 + ht + margin;
    if (s < from) s += period * std::ceil((from - s) / period);
    while (s < d && s <= to && steps-- > 0) {
      const TReal c{a.X + s * u.X, a.Y + s * u.Y};
      const TReal poly[4] = {{c.X - hl * p.X - ht * u.X, c.Y - hl * p.Y - ht * u.Y},
                             {c.X + hl * p.X - ht * u.X, c.Y + hl * p.Y - ht * u.Y},
                             {c.X + hl * p.X + ht * u.X, c.Y + hl * p.Y + ht * u.Y},
                             {c.X - hl * p.X + ht * u.X, c.Y - hl * p.Y + ht * u.Y}};
      TPoint rounded[4];
      for (int i = 0; i < 4; ++i) rounded[i] = Round(poly[i]);
      // A tick that covers exactly the pixels of the one before adds nothing.
      if (!drawnAny || !std::equal(rounded, rounded + 4, lastDrawn)) {
        DrawPolygon(canvas, {poly[0], poly[1], poly[2], poly[3]});
        std::copy(rounded, rounded + 4, lastDrawn);
        drawnAny = true;
      }
      double next = s + period;
      if (period < 1) {
        // Ticks far closer than a pixel: go on to the first one whose
        // rounded corners differ, since those between repeat this one.
        const double coords[8] = {poly[0].X, poly[0].Y, poly[1].X, poly[1].Y,
                                  poly[2].X, poly[2].Y, poly[3].X, poly[3].Y};
        const double rates[8] = {u.X, u.Y, u.X, u.Y, u.X, u.Y, u.X, u.Y};
        const double change = NextRoundingChange(s, coords, rates, 8);
        if (change > s) next = std::max(next, s + period * std::ceil((change - s) / period));
      }
      if (!(next > s)) next = std::nextafter(s, std::numeric_limits<double>::infinity());
      s = next;
    }
  }
}

void TMapRenderer::DrawStationCap(TCanvas& canvas, TPoint end, TPoint neighbour, const TMapLine& line) const {
  const double dx = double(end.X) - neighbour.X, dy = double(end.Y) - neighbour.Y;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (d < 0.01) return;
  const TReal u{dx / d, dy / d}, n{-u.Y, u.X};
  const double h = PenWidth(4, RoundHalfEven(WidthOf(line)), 2) / 2.0;
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.Brush.Color = clBlack;
  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 1;
  const TReal p = Real(end);
  auto at = [&](double a, double b) { return TReal{p.X + a * u.X + b * n.X, p.Y + a * u.Y + b * n.Y}; };
  DrawPolygon(canvas, {at(-h, -h), at(h, -h), at(h, h), at(-h, h)});
}

void TMapRenderer::DrawLineText(TCanvas& canvas, const TMapLine& line) const {
  const QList<TPoint>& pts = line.Points;
  const int n = int(pts.size());
  if (line.Text.isEmpty() || n < 2) return;
  canvas.Font.Name = line.FontName;
  canvas.Font.Size = FontPoints(line.FontSize);
  canvas.Font.Style = line.TextStyle;
  canvas.Font.Color = line.TextColor;
  canvas.Font.Orientation = 0;

  double total = 0;
  for (int k = 0; k + 1 < n; ++k)
    total += std::hypot(double(pts[k + 1].X) - pts[k].X, double(pts[k + 1].Y) - pts[k].Y);
  if (total < 1) return;

  const int m = int(line.Text.size());
  const double step = total / m;
  const QRectF visible = canvas.VisibleRect();
  // The walk along the path goes on from where the previous character
  // stopped: targets only grow, so it stops where a walk from the start would.
  int k = 0;
  double walked = 0;
  for (int i = 1; i <= m; ++i) {
    const double target = (i - 0.5) * step;
    bool found = false;
    double ax = 0, ay = 0, dx = 0, dy = 0, d = 0;
    for (; k + 1 < n; ++k) {
      ax = pts[k].X;
      ay = pts[k].Y;
      dx = double(pts[k + 1].X) - ax;
      dy = double(pts[k + 1].Y) - ay;
      d = std::sqrt(dx * dx + dy * dy);
      if (d < 0.01) continue;
      if (walked + d >= target || k + 2 == n) {
        found = true;
        break;
      }
      walked += d;
    }
    if (!found) break;  // only the skipped last segment is left: no later character has a place either
    const QString ch = line.Text.mid(i - 1, 1);
    const double cx = ax + (target - walked) / d * dx;
    const double cy = ay + (target - walked) / d * dy;
    const double alpha = std::atan2(dy, dx) * 180 / M_PI;
    const double theta = (line.IsVertical ? 90.0 : 0.0) - alpha;
    const double wi = canvas.TextWidth(ch);
    const double hi = canvas.TextHeight(ch);
    const double th = theta * M_PI / 180;
    const double bx = std::cos(th), by = -std::sin(th);
    const double vx = std::sin(th), vy = std::cos(th);
    const double x = cx - wi / 2 * bx - hi / 2 * vx;
    const double y = cy - wi / 2 * by - hi / 2 * vy;
    // A character whose cell cannot reach the visible area is not written.
    const double reach = wi + hi + 16;
    if (cx + reach < visible.left() || cx - reach > visible.right() || cy + reach < visible.top() ||
        cy - reach > visible.bottom())
      continue;
    canvas.Font.Orientation = RoundHalfEven(theta * 10);
    canvas.TextOut(RoundHalfEven(x), RoundHalfEven(y), ch);
  }
}
