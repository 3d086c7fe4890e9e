/*
 * Checks how strokes become lines and when a run of points counts as a circle. The collector tests
 * make path calls by hand and read the result of takeLines, covering closing, matrix mapping, the
 * piece cap and the joining of arcs. The last test passes sampled shapes straight to fitCircle,
 * each chosen to pass or to fail one of its conditions.
 */
#include "app/print/print_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quorrel::print {
namespace {

// Four thirds of (square root of 2 minus 1): the control point distance, per unit of radius, at
// which a cubic curve closely follows a quarter circle.
constexpr double kKappa = 0.5522847498307936;

// A circle as a move and four cubic curves, as CAD programs write it.
void circlePath(LineCollector& c, double cx, double cy, double r, bool close) {
  const double k = kKappa * r;
  c.moveTo(cx + r, cy);
  c.curveTo(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
  c.curveTo(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
  c.curveTo(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
  c.curveTo(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
  if (close) c.closePath();
}

// Corners lie on a circle around (100, 100). repeatFirst adds an exact copy of the first corner,
// which makes fitCircle treat the run as closed.
std::vector<Point> polygon(int sides, double r, bool repeatFirst) {
  std::vector<Point> pts;
  for (int i = 0; i < sides; ++i) {
    const double a = 2 * std::numbers::pi * i / sides;
    pts.push_back({100 + r * std::cos(a), 100 + r * std::sin(a)});
  }
  if (repeatFirst) pts.push_back(pts.front());
  return pts;
}

TEST(LineCollector, CircleOfFourCurvesIsOneClosedLineWithItsCircle) {
  for (bool close : {false, true}) {
    LineCollector c;
    c.beginPath(Matrix{}, 1, false);
    circlePath(c, 50, 60, 10, close);
    c.endPath();
    const auto lines = c.takeLines();
    ASSERT_EQ(lines.size(), 1u) << close;
    const PrintLine& l = lines[0];
    // One move and 4 x 12 curve points make 49. Closing appends the first point again, although
    // the last curve already ended there.
    EXPECT_EQ(l.pts.size(), close ? 50u : 49u);
    EXPECT_NEAR(l.pts.back().x, l.pts.front().x, 1e-9);
    EXPECT_NEAR(l.pts.back().y, l.pts.front().y, 1e-9);
    ASSERT_TRUE(l.circle.has_value());
    // The cubic curves stray from the true circle by less than 0.03 percent of the radius, about
    // 0.003 here, so 0.01 leaves room.
    EXPECT_NEAR(l.circle->c.x, 50, 0.01);
    EXPECT_NEAR(l.circle->c.y, 60, 0.01);
    EXPECT_NEAR(l.circle->r, 10, 0.01);
  }
}

TEST(LineCollector, RectangleClosesWithFivePointsAndSubpathsStaySeparate) {
  LineCollector c;
  c.beginPath(Matrix{}, 2, true);
  c.moveTo(10, 10);
  c.lineTo(30, 10);
  c.lineTo(30, 20);
  c.lineTo(10, 20);
  c.closePath();
  c.moveTo(50, 50);  // a second subpath: never joined to the first
  c.lineTo(60, 50);
  c.moveTo(70, 70);  // a lone move leaves no line
  c.endPath();
  const auto lines = c.takeLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pts, (std::vector<Point>{{10, 10}, {30, 10}, {30, 20}, {10, 20}, {10, 10}}));
  // The point closePath put down at (10, 10) is dropped by the move, so this line starts at its
  // own first point.
  EXPECT_EQ(lines[1].pts, (std::vector<Point>{{50, 50}, {60, 50}}));
  EXPECT_TRUE(lines[0].dashed);
  EXPECT_EQ(lines[0].w, 2);
  // Four pieces for the rectangle and one for the single line. The count is still there after
  // takeLines.
  EXPECT_EQ(c.pieces(), 5u);
}

TEST(LineCollector, WidthAndPointsFollowTheMatrix) {
  LineCollector c;
  // Scale 2, then move: width 0.5 becomes 1; a hairline stays 0.
  const Matrix m{2, 0, 0, 2, 100, 200};
  c.beginPath(m, 0.5, false);
  c.moveTo(1, 1);
  c.quadTo(2, 1, 2, 2);
  c.endPath(true);
  c.beginPath(m, 0, false);
  c.moveTo(0, 0);
  c.lineTo(1, 0);
  c.endPath();
  const auto lines = c.takeLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(lines[0].w, 1);
  EXPECT_EQ(lines[0].pts.size(), 1u + kCurvePieces + 1u);  // closed by its painter
  // (1, 1) maps to 2 x 1 + 100 and 2 x 1 + 200. Index 12 below is the curve's end, just before the
  // closing point.
  EXPECT_EQ(lines[0].pts.front(), (Point{102, 202}));
  EXPECT_EQ(lines[0].pts[kCurvePieces], (Point{104, 204}));
  EXPECT_EQ(lines[1].w, 0);
}

TEST(LineCollector, PathThatPassesTheCapIsFinishedThenNothingMore) {
  LineCollector c(10);
  c.beginPath(Matrix{}, 1, false);
  c.moveTo(0, 0);
  for (int i = 1; i <= 8; ++i) c.lineTo(i, 0);
  c.endPath();
  // Eight pieces are under the cap of 10. The second path brings the count to 16 and is kept
  // whole, since the collector leaves it to the caller to ask accepting() between paths.
  EXPECT_TRUE(c.accepting());
  c.beginPath(Matrix{}, 1, false);
  c.moveTo(0, 5);
  for (int i = 1; i <= 8; ++i) c.lineTo(i, 5);
  c.endPath();
  EXPECT_FALSE(c.accepting());
  EXPECT_EQ(c.pieces(), 16u);
  EXPECT_EQ(c.takeLines().size(), 2u);
}

TEST(LineCollector, CircleDrawnAsTwoArcsIsOneCircle) {
  const double r = 10, k = kKappa * r;
  LineCollector c;
  // Two half circles, each its own stroke, then an open chain that is no circle.
  c.beginPath(Matrix{}, 1, false);
  // Each half has 25 points but leaves a gap of 180 degrees, so neither is a circle by itself.
  c.moveTo(r, 0);
  c.curveTo(r, k, k, r, 0, r);
  c.curveTo(-k, r, -r, k, -r, 0);
  c.endPath();
  c.beginPath(Matrix{}, 1, false);
  c.moveTo(-r, 0);
  c.curveTo(-r, -k, -k, -r, 0, -r);
  c.curveTo(k, -r, r, -k, r, 0);
  c.endPath();
  c.beginPath(Matrix{}, 1, false);
  c.moveTo(50, 0);
  c.lineTo(60, 0);
  // Starts where the line before ends, so the two are tried as a chain, but the chain does not
  // return to (50, 0) and stays two lines.
  c.moveTo(60, 0);
  c.lineTo(60, 10);
  c.endPath();
  const auto lines = c.takeLines();
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_TRUE(lines[0].circle);
  EXPECT_NEAR(lines[0].circle->r, 10, 0.01);
  EXPECT_EQ(lines[0].pts.size(), 49u);
  EXPECT_FALSE(lines[1].circle);
  EXPECT_FALSE(lines[2].circle);
}

TEST(FitCircle, Cases) {
  // A circle of radius 0.2 is too small to count.
  std::vector<Point> tiny;
  // The last of the 49 points returns to the first, so the run is closed and evenly spread, and
  // its size is what decides.
  for (int i = 0; i <= 48; ++i) {
    const double a = 2 * std::numbers::pi * i / 48;
    tiny.push_back({0.2 * std::cos(a), 0.2 * std::sin(a)});
  }
  // 300 degrees of arc, open: the 60 degree gap is too wide.
  std::vector<Point> arc;
  // 31 points, all on the circle: both the count and the radius test pass, leaving the gap to fail
  // against the 30 degrees an open run may have.
  for (int i = 0; i <= 30; ++i) {
    const double a = 300.0 / 30 * i * std::numbers::pi / 180;
    arc.push_back({100 + 20 * std::cos(a), 100 + 20 * std::sin(a)});
  }
  // A full ring drawn open, ending a little short: still a circle (gap 10 degrees).
  std::vector<Point> ring;
  // Stops at 350 degrees, about 3.5 units from the first point, so the run counts as open.
  for (int i = 0; i < 36; ++i) {
    const double a = 10.0 * i * std::numbers::pi / 180;
    ring.push_back({100 + 20 * std::cos(a), 100 + 20 * std::sin(a)});
  }
  // Eight distinct points around (10, 5): the corners are 11.18 away and the nearest side points
  // 5, far beyond 5 percent of the mean radius.
  std::vector<Point> rect = {{0, 0}, {10, 0}, {20, 0}, {20, 5}, {20, 10}, {10, 10}, {0, 10}, {0, 5}, {0, 0}};
  std::vector<Point> collinear;
  for (int i = 0; i < 12; ++i) collinear.push_back({double(i), 0});

  struct Case {
    const char* name;
    std::vector<Point> pts;
    bool circle;
  } cases[] = {
      {"octagon closed", polygon(8, 20, true), true},
      {"heptagon closed (8 points)", polygon(7, 20, true), false},
      {"radius 0.2", tiny, false},
      {"open arc of 300 degrees", arc, false},
      {"open full ring", ring, true},
      {"rectangle", rect, false},
      {"points on a line", collinear, false},
  };
  // The closed octagon has exactly the 9 points fitCircle needs, with gaps of 45 degrees. The
  // heptagon has 8 and is refused before any fitting.
  for (const Case& c : cases) EXPECT_EQ(fitCircle(c.pts).has_value(), c.circle) << c.name;
  const auto oct = fitCircle(polygon(8, 20, true));
  ASSERT_TRUE(oct);
  EXPECT_NEAR(oct->c.x, 100, 1e-9);
  EXPECT_NEAR(oct->c.y, 100, 1e-9);
}

}  // namespace
}  // namespace quorrel::print
