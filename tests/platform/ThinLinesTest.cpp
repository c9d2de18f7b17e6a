// The 1-pixel lines written into an image give the pixels of QPainter's
// drawPolygon outline, drawPolyline and drawLines: each of the painter's
// rules for joining a line to the one before, and paths at random.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>
#include <string>
#include <vector>

#include "TestPixels.h"
#include "platform/ThinLines.h"

namespace {

enum class TKind { Polygon, Polyline, Lines };

constexpr QRgb Ink = 0xFF2040C0u;

// Pairs of points as separate lines (an odd last point left out).
std::vector<QLine> Pairs(const std::vector<QPoint>& pts) {
  std::vector<QLine> lines;
  for (size_t k = 0; k + 1 < pts.size(); k += 2) lines.push_back(QLine(pts[k], pts[k + 1]));
  return lines;
}

// Pixels that differ between the painter's drawing and the thin lines'.
int Compare(TKind kind, const std::vector<QPoint>& pts, int w, int h) {
  QImage byPainter = WhiteImage(w, h), byLines = WhiteImage(w, h);
  const int n = int(pts.size());
  const std::vector<QLine> lines = Pairs(pts);
  {
    QPainter p(&byPainter);
    p.setPen(QPen(QColor::fromRgb(Ink), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    if (kind == TKind::Polygon) p.drawPolygon(pts.data(), n);
    if (kind == TKind::Polyline) p.drawPolyline(pts.data(), n);
    if (kind == TKind::Lines) p.drawLines(lines.data(), int(lines.size()));
  }
  TThinLines thin(byLines, Ink);
  if (kind == TKind::Lines)
    thin.Lines(lines.data(), int(lines.size()));
  else
    thin.Path(pts.data(), n, kind == TKind::Polygon);
  return Differing(byPainter, byLines);
}

std::string Describe(TKind kind, const std::vector<QPoint>& pts) {
  std::string s = kind == TKind::Polygon ? "polygon" : (kind == TKind::Polyline ? "polyline" : "lines");
  for (const QPoint& q : pts) s += " " + std::to_string(q.x()) + "," + std::to_string(q.y());
  return s;
}

}  // namespace

// The smallest paths that each join rule changes the pixels of.
TEST(ThinLinesTest, JoinsToTheLineBefore) {
  const struct {
    const char* rule;
    TKind kind;
    std::vector<QPoint> points;
  } cases[] = {
      {"a line running straight back begins half a pixel early", TKind::Polygon, {{1, 3}, {3, 1}}},
      {"a line running straight back begins half a pixel early", TKind::Polyline, {{1, 1}, {2, 2}, {1, 2}}},
      {"... also between separate lines", TKind::Lines, {{1, 2}, {2, 2}, {2, 2}, {1, 1}}},
      {"a first pixel painted by the line before is left out", TKind::Polyline, {{2, 1}, {1, 1}, {2, 2}}},
      {"a gap at a turn between lines near the axes is filled", TKind::Polygon, {{6, 3}, {1, 2}}},
      {"a gap at a turn between lines near the axes is filled", TKind::Polyline, {{2, 1}, {2, 2}, {1, 2}}},
      {"a gap at a turn is filled", TKind::Polygon, {{3, 2}, {3, 1}, {2, 3}}},
      {"a gap at a turn is filled", TKind::Polyline, {{3, 1}, {3, 2}, {2, 3}}},
      {"... but not between lines of one direction", TKind::Polygon, {{6, 3}, {7, 3}, {1, 2}}},
      {"... but not between lines of one direction", TKind::Polyline, {{1, 2}, {6, 3}, {7, 3}}},
      {"a closed path's first line joins to its closing line", TKind::Polygon, {{2, 3}, {2, 1}}},
      {"a closed path's first line joins to its closing line", TKind::Polyline, {{1, 3}, {2, 1}, {1, 3}}},
      {"... from the last point but one when the path ends at its start",
       TKind::Polygon,
       {{1, 3}, {2, 1}, {1, 3}}},
      {"a polygon is closed", TKind::Polygon, {{1, 2}, {2, 2}}},
      {"a line of one point is its pixel", TKind::Lines, {{2, 1}, {2, 1}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Compare(c.kind, c.points, 12, 12), 0) << c.rule << ": " << Describe(c.kind, c.points);
}

// Paths at random on a small image and on one a few pixels wide, where lines
// along its right edge paint pixels past it.
TEST(ThinLinesTest, RandomPathsGiveThePaintersPixels) {
  std::mt19937 rng(3);
  for (const QSize size : {QSize(64, 48), QSize(3, 20)})
    for (int i = 0; i < 3000; ++i) {
      const std::vector<QPoint> pts = RandomPath(rng, size.width(), size.height());
      for (TKind kind : {TKind::Polygon, TKind::Polyline, TKind::Lines})
        ASSERT_EQ(Compare(kind, pts, size.width(), size.height()), 0) << Describe(kind, pts);
    }
}
