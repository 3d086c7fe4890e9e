#include "app/geometry/sketch_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace quorrel::geometry {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

SketchShape line(Point a, Point b, std::string id = "s-line") {
  SketchShape s;
  s.id = std::move(id);
  s.kind = ShapeKind::Line;
  s.a = a;
  s.b = b;
  return s;
}

SketchShape box(Point a, Point b, std::string id = "s-box") {
  SketchShape s = line(a, b, std::move(id));
  s.kind = ShapeKind::Box;
  return s;
}

SketchShape circle(Point c, double r, std::string id = "s-circle") {
  SketchShape s;
  s.id = std::move(id);
  s.kind = ShapeKind::Circle;
  s.c = c;
  s.r = r;
  return s;
}

SketchShape arc(Point a, Point m, Point b) {
  SketchShape s;
  s.id = "s-arc";
  s.kind = ShapeKind::Arc;
  s.a = a;
  s.m = m;
  s.b = b;
  return s;
}

SketchShape poly(std::vector<Point> pts, bool closed, std::string id = "s-poly") {
  SketchShape s;
  s.id = std::move(id);
  s.kind = ShapeKind::Poly;
  s.pts = std::move(pts);
  s.closed = closed;
  return s;
}

// The arc from angle a0 to a0 + sweep degrees on a circle about c.
SketchShape arcOfDegrees(Point c, double r, double a0, double sweep) {
  const auto at = [&](double deg) {
    return Point{c.x + r * std::cos(deg * kDeg), c.y + r * std::sin(deg * kDeg)};
  };
  return arc(at(a0), at(a0 + sweep / 2), at(a0 + sweep));
}

void expectNear(Point got, Point want, double eps = 1e-9) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
}

TEST(Measuring, AxesAndGuess) {
  EXPECT_DOUBLE_EQ(dist({0, 0}, {3, 4}), 5);
  EXPECT_EQ(midpoint({0, 0}, {3, 4}), (Point{1.5, 2}));
  EXPECT_DOUBLE_EQ(axisDistance({1, 1}, {4, 5}, Axis::H), 3);
  EXPECT_DOUBLE_EQ(axisDistance({1, 1}, {4, 5}, Axis::V), 4);
  EXPECT_DOUBLE_EQ(axisDistance({1, 1}, {4, 5}, Axis::P), 5);
  EXPECT_EQ(guessAxis({0, 0}, {3, 1}), Axis::P);  // 3 is not more than 3 x 1
  EXPECT_EQ(guessAxis({0, 0}, {3.1, 1}), Axis::H);
  EXPECT_EQ(guessAxis({0, 0}, {-1, -3.1}), Axis::V);
}

TEST(Measuring, DimensionAxisOnBoxesAndLines) {
  const SketchShape b = box({10, 20}, {0, 0});
  EXPECT_EQ(dimensionAxis(b, {30, 5}, {10, 5}), Axis::H);  // right side
  EXPECT_EQ(dimensionAxis(b, {5, 30}, {5, 0}), Axis::V);   // top side
  // A corner decides nothing: the two points are guessed.
  EXPECT_EQ(dimensionAxis(b, {10, 40}, {10, 20}), Axis::V);
  EXPECT_EQ(dimensionAxis(b, {13, 21}, {10, 20}), Axis::P);
  EXPECT_EQ(dimensionAxis(line({5, 0}, {5, 10}), {0, 100}, {5, 3}), Axis::H);
  EXPECT_EQ(dimensionAxis(line({0, 5}, {10, 5}), {100, 0}, {3, 5}), Axis::V);
  EXPECT_EQ(dimensionAxis(line({0, 0}, {10, 10}), {0, 0}, {5, 5}), Axis::P);
}

TEST(Snapping, OrthoSnapTable) {
  struct Case {
    Point to;
    double slack;
    Point want;
  } cases[] = {
      {{100, 6}, 0, {100, 0}},   // 6 <= 100 tan 4 = 6.99
      {{100, 8}, 0, {100, 8}},   // beyond the angle
      {{100, 8}, 8, {100, 0}},   // within the slack (min(8, 50))
      {{4, 3}, 8, {4, 3}},       // slack cut to half of 4
      {{-6, 100}, 0, {0, 100}},  // vertical
      {{0, 0}, 8, {0, 0}},       // no move at all
  };
  for (const Case& c : cases)
    EXPECT_EQ(orthoSnap({0, 0}, c.to, 4, c.slack), c.want) << c.to.x << "," << c.to.y;
}

TEST(Snapping, AngleSnapProjectsOntoNearestDirection) {
  const Point from{10, 10};
  const Point d{5 * std::cos(40 * kDeg), 5 * std::sin(40 * kDeg)};
  const Point got = angleSnap(from, {from.x + d.x, from.y + d.y});
  // The foot of the perpendicular: length 5 cos 5 degrees, not 5.
  const double len = 5 * std::cos(5 * kDeg);
  expectNear(got, {from.x + len * std::cos(45 * kDeg), from.y + len * std::sin(45 * kDeg)});

  const Point at170{std::cos(170 * kDeg), std::sin(170 * kDeg)};
  expectNear(angleSnap({0, 0}, at170), {at170.x, 0});
  EXPECT_EQ(angleSnap(from, from), from);
}

TEST(Snapping, AngleSnapTieGoesToEarlierCandidate) {
  // A direction exactly halfway between 30 and 45 degrees.
  double y = std::tan(37.5 * kDeg);
  bool exact = false;
  for (int i = 0; i < 64 && !exact; ++i) {
    for (double cand : {y, std::nextafter(y, 0.0), std::nextafter(y, 1.0)}) {
      if (std::atan2(cand, 1.0) / kDeg == 37.5) {
        y = cand;
        exact = true;
        break;
      }
    }
    y = std::nextafter(y, 0.0);
  }
  ASSERT_TRUE(exact) << "no vector at exactly 37.5 degrees";
  const Point got = angleSnap({0, 0}, {1, y});
  EXPECT_NEAR(std::atan2(got.y, got.x) / kDeg, 30, 1e-9);

  // Also with a list of its own: 45 degrees lies between 0 and 90, and 0 comes first.
  const double quarter[] = {0, 90};
  expectNear(angleSnap({0, 0}, {1, 1}, quarter), {1, 0});
}

TEST(Snapping, SnapPointsPerKind) {
  EXPECT_EQ(snapPoints(line({0, 0}, {4, 2})), (std::vector<Point>{{0, 0}, {4, 2}, {2, 1}}));
  EXPECT_EQ(snapPoints(box({4, 2}, {0, 0})),
            (std::vector<Point>{{0, 0}, {4, 0}, {4, 2}, {0, 2}, {2, 0}, {4, 1}, {2, 2}, {0, 1}, {2, 1}}));
  EXPECT_EQ(snapPoints(circle({1, 1}, 2)), (std::vector<Point>{{1, 1}, {3, 1}, {-1, 1}, {1, 3}, {1, -1}}));
  const auto arcPts = snapPoints(arc({1, 0}, {0, 1}, {-1, 0}));
  ASSERT_EQ(arcPts.size(), 3u);
  expectNear(arcPts[2], {0, 0});
  EXPECT_EQ(snapPoints(arc({0, 0}, {1, 1}, {2, 2})), (std::vector<Point>{{0, 0}, {2, 2}}));
}

TEST(Snapping, SnapToPrefersSnapPointsThenSidesThenPointer) {
  const SketchShape b = box({0, 0}, {20, 10}, "s-b");
  const SketchShape shapes[] = {b};
  // A corner within tolerance wins over the nearer point on the side.
  EXPECT_EQ(snapTo(shapes, {3, 0.5}, 4), (SnapHit{{0, 0}, "s-b"}));
  // No snap point near: the nearest point of the side.
  EXPECT_EQ(snapTo(shapes, {6, 0.5}, 2), (SnapHit{{6, 0}, "s-b"}));
  EXPECT_EQ(snapTo(shapes, {6, 5}, 2), (SnapHit{{6, 5}, std::nullopt}));

  // The project's shared shapes, a null entry passed over.
  const std::vector<ShapeRef> refs{nullptr, std::make_shared<const SketchShape>(b), nullptr};
  EXPECT_EQ(snapTo(refs, {3, 0.5}, 4), (SnapHit{{0, 0}, "s-b"}));
  EXPECT_EQ(snapTo(refs, {6, 0.5}, 2), (SnapHit{{6, 0}, "s-b"}));
  EXPECT_EQ(nearestShape(refs, {6, 0.5}, 2), refs[1].get());
  EXPECT_EQ(shapesBBox(refs), (PageBox{0, 0, 20, 10}));
  EXPECT_FALSE(shapesBBox(std::vector<ShapeRef>{nullptr}));
}

TEST(Snapping, LaterOfEqualsWinsAndFirstSegmentWins) {
  // Two shapes offering the same snap point: the later one.
  const SketchShape twins[] = {line({0, 0}, {10, 0}, "s-1"), line({0, 0}, {0, 10}, "s-2")};
  EXPECT_EQ(snapTo(twins, {0.5, 0.5}, 2).entityId, "s-2");
  EXPECT_EQ(nearestShape(twins, {0.5, 0.5}, 2)->id, "s-2");
  // Inclusive tolerance.
  EXPECT_EQ(nearestShape(twins, {5, 2}, 2)->id, "s-1");
  EXPECT_EQ(nearestShape(twins, {5, 2.01}, 2), nullptr);
  // A point as near to the first segment as to the second takes the first.
  const SketchShape corner = poly({{0, 0}, {10, 0}, {10, 10}}, false);
  expectNear(*nearestPointOnShape(corner, {5, 5}), {5, 0});
  EXPECT_FALSE(nearestPointOnShape(poly({}, false), {0, 0}));
  expectNear(*nearestPointOnShape(poly({{3, 3}}, false), {0, 0}), {3, 3});
}

TEST(Paths, SmoothPathWindowShrinksAtEnds) {
  const std::vector<Point> two{{0, 0}, {5, 5}};
  EXPECT_EQ(smoothPath(two, 3), two);
  const std::vector<Point> pts{{0, 0}, {1, 0}, {3, 0}, {6, 0}};
  // Point 1: c = min(5, 1, 5) = 1 takes points 0 and 1; point 2: c = 3 takes all.
  EXPECT_EQ(smoothPath(pts, 5), (std::vector<Point>{{0, 0}, {0.5, 0}, {2.5, 0}, {6, 0}}));
  EXPECT_EQ(smoothPath(pts, 0.5), pts);
  EXPECT_EQ(smoothPath(pts, 0), pts);
  // A zigzag is flattened towards its middle line, ends kept.
  const std::vector<Point> zig{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 0}};
  const auto smooth = smoothPath(zig, 2);
  ASSERT_EQ(smooth.size(), zig.size());
  EXPECT_EQ(smooth.front(), zig.front());
  EXPECT_EQ(smooth.back(), zig.back());
  for (std::size_t i = 1; i + 1 < zig.size(); ++i) EXPECT_GT(smooth[i].y, 0.2) << i;
  for (std::size_t i = 1; i + 1 < zig.size(); ++i) EXPECT_LT(smooth[i].y, 0.8) << i;
}

TEST(Paths, SimplifyPathKeepsFarPoints) {
  const std::vector<Point> two{{0, 0}, {5, 5}};
  EXPECT_EQ(simplifyPath(two, 1), two);
  EXPECT_EQ(simplifyPath(std::vector<Point>{{0, 0}, {1, 1}, {2, 2}}, 0.1),
            (std::vector<Point>{{0, 0}, {2, 2}}));
  const std::vector<Point> spike{{0, 0}, {1, 0.5}, {2, 3}, {3, 0.1}, {4, 0}};
  EXPECT_EQ(simplifyPath(spike, 1), (std::vector<Point>{{0, 0}, {2, 3}, {4, 0}}));
  // A distance equal to the tolerance is not kept; coinciding ends measure from the first.
  EXPECT_EQ(simplifyPath(std::vector<Point>{{0, 0}, {1, 1}, {2, 0}}, 1),
            (std::vector<Point>{{0, 0}, {2, 0}}));
  EXPECT_EQ(simplifyPath(std::vector<Point>{{0, 0}, {3, 4}, {0, 0}}, 4),
            (std::vector<Point>{{0, 0}, {3, 4}, {0, 0}}));
  EXPECT_EQ(smoothAndSimplify(spike, 0, 1), simplifyPath(spike, 1));
}

TEST(Paths, OffsetPolylineMitersAndCaps) {
  expectNear(offsetPolyline(std::vector<Point>{{0, 0}, {10, 0}}, 1)[0], {0, -1});
  expectNear(offsetPolyline(std::vector<Point>{{0, 0}, {10, 0}}, 1)[1], {10, -1});

  // A right-angle turn: the corner moves sqrt(2) d along the bisector.
  const auto corner = offsetPolyline(std::vector<Point>{{0, 0}, {10, 0}, {10, 10}}, 1);
  ASSERT_EQ(corner.size(), 3u);
  expectNear(corner[1], {11, -1});
  EXPECT_NEAR(dist(corner[1], {10, 0}), std::sqrt(2.0), 1e-12);
  expectNear(corner[2], {11, 10});

  // A full turn back: by d along the previous segment's normal.
  expectNear(offsetPolyline(std::vector<Point>{{0, 0}, {10, 0}, {5, 0}}, 2)[1], {10, -2});

  // A hairpin sharper than about 151 degrees is capped at 4 d.
  const double turn = 170 * kDeg;
  const auto sharp =
      offsetPolyline(std::vector<Point>{{0, 0}, {10, 0}, {10 + 10 * std::cos(turn), 10 * std::sin(turn)}}, 1);
  EXPECT_NEAR(dist(sharp[1], {10, 0}), 4, 1e-9);

  // Repeated points are dropped, so the result can be shorter than the input.
  EXPECT_EQ(offsetPolyline(std::vector<Point>{{0, 0}, {0, 0}, {10, 0}, {10, 1e-12}}, 1).size(), 2u);
  const std::vector<Point> same{{1, 1}, {1, 1}};
  EXPECT_EQ(offsetPolyline(same, 1), same);
  EXPECT_EQ(offsetPolyline(std::vector<Point>{{0, 0}, {10, 0}}, 0), (std::vector<Point>{{0, 0}, {10, 0}}));
}

TEST(Paths, CircleThrough3SweepAndCollinear) {
  EXPECT_FALSE(circleThrough3({0, 0}, {1, 1}, {2, 2}));
  // Growing angle (clockwise on screen): positive sweep.
  const auto cw = circleThrough3({1, 0}, {0, 1}, {-1, 0});
  ASSERT_TRUE(cw);
  expectNear(cw->c, {0, 0});
  EXPECT_NEAR(cw->r, 1, 1e-12);
  EXPECT_NEAR(cw->a0, 0, 1e-12);
  EXPECT_NEAR(cw->sweep, std::numbers::pi, 1e-12);
  const auto ccw = circleThrough3({1, 0}, {0, -1}, {-1, 0});
  ASSERT_TRUE(ccw);
  EXPECT_NEAR(ccw->sweep, -std::numbers::pi, 1e-12);
  // Three-quarters round the other way.
  const auto big = circleThrough3({1, 0}, {-1, 0}, {0, -1});
  ASSERT_TRUE(big);
  EXPECT_NEAR(big->sweep, 1.5 * std::numbers::pi, 1e-12);
}

TEST(Shapes, PolylinePointCounts) {
  const auto c = shapePolyline(circle({5, 5}, 2));
  ASSERT_EQ(c.size(), 73u);
  EXPECT_EQ(c.back(), c.front());
  expectNear(c[18], {5, 7});  // a quarter turn on is below the centre: clockwise on screen

  const auto a97 = shapePolyline(arcOfDegrees({0, 0}, 10, 10, 97));
  EXPECT_EQ(a97.size(), 21u);
  expectNear(a97.front(), {10 * std::cos(10 * kDeg), 10 * std::sin(10 * kDeg)});
  expectNear(a97.back(), {10 * std::cos(107 * kDeg), 10 * std::sin(107 * kDeg)});
  EXPECT_EQ(shapePolyline(arcOfDegrees({0, 0}, 10, 0, 20)).size(), 9u);
  EXPECT_EQ(shapePolyline(arcOfDegrees({0, 0}, 10, 0, -20)).size(), 9u);

  const SketchShape flat = arc({0, 0}, {1, 0}, {2, 0});
  EXPECT_EQ(shapePolyline(flat), (std::vector<Point>{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_EQ(shapeDims(flat), ShapeDims{});

  EXPECT_EQ(shapePolyline(box({4, 2}, {0, 0})), (std::vector<Point>{{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}}));
  EXPECT_EQ(shapePolyline(poly({{0, 0}, {1, 0}, {1, 1}}, true)).size(), 4u);
  EXPECT_EQ(shapePolyline(poly({{0, 0}}, true)).size(), 1u);
  EXPECT_EQ(shapePolyline(poly({{0, 0}, {1, 0}}, false)).size(), 2u);
}

TEST(Shapes, ClosedKinds) {
  EXPECT_TRUE(isClosedShape(box({0, 0}, {1, 1})));
  EXPECT_TRUE(isClosedShape(circle({0, 0}, 1)));
  EXPECT_TRUE(isClosedShape(poly({{0, 0}}, true)));
  EXPECT_FALSE(isClosedShape(poly({{0, 0}}, false)));
  EXPECT_FALSE(isClosedShape(line({0, 0}, {1, 1})));
  EXPECT_FALSE(isClosedShape(arc({1, 0}, {0, 1}, {-1, 0})));
}

TEST(Shapes, BoundingBox) {
  EXPECT_FALSE(shapesBBox(std::vector<SketchShape>{}));
  const SketchShape one[] = {circle({10, 20}, 3)};
  EXPECT_EQ(shapesBBox(one), (PageBox{7, 17, 13, 23}));
  const SketchShape two[] = {line({-1, 4}, {2, 9}), poly({}, true), arc({1, 0}, {0, 1}, {-1, 0})};
  const auto b = shapesBBox(two);
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->x0, -1);
  EXPECT_NEAR(b->y0, 0, 1e-12);
  EXPECT_DOUBLE_EQ(b->x1, 2);
  EXPECT_DOUBLE_EQ(b->y1, 9);
}

TEST(Shapes, TransformsKeepOtherFields) {
  SketchShape b = box({0, 0}, {4, 2}, "s-keep");
  b.page = 3;
  b.group = "g-1";
  const SketchShape moved = moveShape(b, 1, -1);
  EXPECT_EQ(moved.a, (Point{1, -1}));
  EXPECT_EQ(moved.b, (Point{5, 1}));
  EXPECT_EQ(moved.id, "s-keep");
  EXPECT_EQ(moved.page, 3);
  EXPECT_EQ(moved.group, "g-1");

  // A quarter turn clockwise on screen about (0, 0): right becomes down.
  const SketchShape turned = rotateShape90(b, {0, 0});
  EXPECT_EQ(turned.a, (Point{0, 0}));
  EXPECT_EQ(turned.b, (Point{-2, 4}));
  EXPECT_EQ(turned.group, "g-1");
  const SketchShape c = rotateShape90(circle({3, 0}, 2), {1, 1});
  EXPECT_EQ(c.c, (Point{2, 3}));
  EXPECT_EQ(c.r, 2);

  const SketchShape mirrored = mirrorShapeX(poly({{1, 1}, {3, 2}}, true), {2, 0});
  EXPECT_EQ(mirrored.pts, (std::vector<Point>{{3, 1}, {1, 2}}));
  EXPECT_TRUE(mirrored.closed);
}

TEST(Shapes, SetShapeDims) {
  // A box keeps its centre and the sizes not given.
  const SketchShape b = box({10, 6}, {0, 0});
  const SketchShape wider = setShapeDims(b, {.width = 20});
  EXPECT_EQ(wider.a, (Point{-5, 0}));
  EXPECT_EQ(wider.b, (Point{15, 6}));
  const SketchShape sameW = setShapeDims(b, {.width = 0, .height = 2});
  EXPECT_EQ(sameW.a, (Point{0, 2}));
  EXPECT_EQ(sameW.b, (Point{10, 4}));
  EXPECT_EQ(setShapeDims(b, {.width = std::numeric_limits<double>::quiet_NaN()}).b, (Point{10, 6}));

  // A line keeps a and its direction; a line without length stays.
  const SketchShape l = setShapeDims(line({1, 1}, {4, 5}), {.length = 10});
  EXPECT_EQ(l.a, (Point{1, 1}));
  expectNear(l.b, {7, 9});
  const SketchShape dot = line({2, 2}, {2, 2});
  EXPECT_EQ(setShapeDims(dot, {.length = 5}), dot);

  EXPECT_EQ(setShapeDims(circle({0, 0}, 1), {.diameter = 7}).r, 3.5);
  EXPECT_EQ(setShapeDims(circle({0, 0}, 1), {.diameter = -7}).r, 1);
  const SketchShape a = setShapeDims(arc({1, 0}, {0, 1}, {-1, 0}), {.radius = 3});
  expectNear(a.a, {3, 0});
  expectNear(a.m, {0, 3});
  expectNear(a.b, {-3, 0});
  EXPECT_EQ(shapeDims(a).radius.has_value(), true);
  EXPECT_NEAR(*shapeDims(a).radius, 3, 1e-12);
  const SketchShape p = poly({{0, 0}, {1, 1}}, false);
  EXPECT_EQ(setShapeDims(p, {.length = 3, .width = 3}), p);

  EXPECT_EQ(shapeDims(box({4, 1}, {0, 3})), (ShapeDims{.width = 4, .height = 2}));
  EXPECT_EQ(shapeDims(circle({0, 0}, 2)), (ShapeDims{.diameter = 4}));
  EXPECT_EQ(shapeDims(line({0, 0}, {3, 4})), (ShapeDims{.length = 5}));
}

TEST(Shapes, OffsetShape) {
  SketchShape b = box({0, 0}, {2, 4}, "s-b");
  b.page = 2;
  b.group = "g-x";
  const auto grown = offsetShape(b, 1);
  ASSERT_TRUE(grown);
  EXPECT_EQ(grown->kind, ShapeKind::Box);
  EXPECT_EQ(grown->a, (Point{-1, -1}));
  EXPECT_EQ(grown->b, (Point{3, 5}));
  EXPECT_EQ(grown->id, "");
  EXPECT_EQ(grown->page, 0);
  EXPECT_FALSE(grown->group);
  EXPECT_FALSE(offsetShape(b, -1.5));  // width 2 - 3

  EXPECT_FALSE(offsetShape(circle({0, 0}, 1), -1));
  EXPECT_EQ(offsetShape(circle({0, 0}, 1), 0.5)->r, 1.5);
  SketchShape point;
  point.kind = ShapeKind::Point;
  EXPECT_FALSE(offsetShape(point, 1));
  EXPECT_FALSE(offsetShape(poly({{0, 0}, {1, 0}, {1, 1}}, true), 1));

  // A line moves to the left of its a-to-b travel (up on screen for a rightward line).
  const auto l = offsetShape(line({0, 0}, {10, 0}), 2);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->a, (Point{0, -2}));
  EXPECT_EQ(l->b, (Point{10, -2}));
  EXPECT_FALSE(offsetShape(line({1, 1}, {1, 1}), 2));

  const auto a = offsetShape(arc({1, 0}, {0, 1}, {-1, 0}), 1);
  ASSERT_TRUE(a);
  expectNear(a->m, {0, 2});
  EXPECT_FALSE(offsetShape(arc({1, 0}, {0, 1}, {-1, 0}), -1));
  EXPECT_FALSE(offsetShape(arc({0, 0}, {1, 0}, {2, 0}), 1));
}

TEST(Shapes, MoveToDistance) {
  const SketchShape s = line({4, 0}, {4, 10});
  // Across: p2 left of p1 stays left, now 2 away.
  EXPECT_EQ(moveToDistance(s, {10, 0}, {4, 0}, 2, Axis::H).a, (Point{8, 0}));
  // With no horizontal offset the new side is +x; a negative distance flips it.
  EXPECT_EQ(moveToDistance(s, {4, 0}, {4, 0}, 3, Axis::H).a, (Point{7, 0}));
  EXPECT_EQ(moveToDistance(s, {0, 0}, {4, 0}, -1, Axis::H).a, (Point{-1, 0}));
  EXPECT_EQ(moveToDistance(s, {0, 20}, {4, 10}, 4, Axis::V).a, (Point{4, 6}));
  // Point to point keeps the direction from p1.
  expectNear(moveToDistance(s, {1, 4}, {4, 0}, 10, Axis::P).a, {7, -4});
  EXPECT_EQ(moveToDistance(s, {4, 0}, {4, 0}, 2, Axis::P).a, (Point{6, 0}));
}

}  // namespace
}  // namespace quorrel::geometry
