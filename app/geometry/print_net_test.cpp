#include "app/geometry/print_net.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <tuple>

#include "app/geometry/sketch_geometry.h"

namespace quorrel::geometry {
namespace {

PrintLine pl(std::vector<Point> pts, double w = 0.5, bool dashed = false) {
  PrintLine line;
  line.pts = std::move(pts);
  line.w = w;
  line.dashed = dashed;
  return line;
}

PrintLine circleLine(Point c, double r, bool dashed = false) {
  PrintLine line;
  for (int k = 0; k <= 8; ++k) {
    const double t = 2 * 3.141592653589793 * k / 8;
    line.pts.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  line.w = 0.5;
  line.dashed = dashed;
  line.circle = PrintCircle{c, r};
  return line;
}

// A rectangle drawn clockwise from (x0, y0) as one closed line.
PrintLine rect(double x0, double y0, double x1, double y1) {
  return pl({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

std::vector<std::pair<int, int>> pairs(const PrintNet& net) {
  std::vector<std::pair<int, int>> out;
  for (const NetSegment& s : net.segs) out.emplace_back(s.a, s.b);
  return out;
}

std::vector<int> list(std::span<const int> s) { return {s.begin(), s.end()}; }

NetSnap snapAt(const PrintNet& net, Point p) {
  const auto snap = snapToNet(net, p, 1);
  EXPECT_TRUE(snap) << p.x << "," << p.y;
  return snap.value_or(NetSnap{});
}

TEST(StrokeClass, KeyRoundsHalfUp) {
  EXPECT_EQ(strokeClassKey(pl({}, 0.5)), "5|0");
  EXPECT_EQ(strokeClassKey(pl({}, 0.25)), "3|0");
  EXPECT_EQ(strokeClassKey(pl({}, 0.7, true)), "7|1");
  EXPECT_EQ(strokeClassKey(pl({}, 0)), "0|0");
  EXPECT_EQ(strokeClassKey(pl({}, 0.04)), "0|0");
}

TEST(PickLine, ThickestNearLineWins) {
  const PrintLine thin = pl({{0, 2}, {100, 2}}, 0.25);
  const PrintLine thick = pl({{0, 8}, {100, 8}}, 1.0);
  const PrintLine thickNear = pl({{0, 7}, {100, 7}}, 1.0 + 5e-7);
  EXPECT_EQ(pickPrintLine(std::vector{thin, thick}, {50, 0}, 9), 1);
  EXPECT_EQ(pickPrintLine(std::vector{thick, thin}, {50, 0}, 9), 0);  // a thinner line never replaces
  // Equal widths (within 1e-6): the nearer, the first on a tie.
  EXPECT_EQ(pickPrintLine(std::vector{thick, thickNear}, {50, 0}, 9), 1);
  EXPECT_EQ(pickPrintLine(std::vector{thick, thick}, {50, 0}, 9), 0);
  EXPECT_EQ(pickPrintLine(std::vector{thick}, {50, 0}, 7.9), -1);
  EXPECT_EQ(pickPrintLine(std::vector{thick}, {50, 0}, 8), 0);  // inclusive
  EXPECT_EQ(pickPrintLine(std::vector{pl({{0, 0}}, 1)}, {0, 0}, 9), -1);
}

TEST(BuildNet, MergesPointsWithinTolerance) {
  const PrintLine a = pl({{0, 0}, {10, 0}});
  const auto near = buildPrintNet(std::vector{a, pl({{10.4, 0}, {20, 0}})});
  EXPECT_EQ(near.nodes.size(), 3u);
  EXPECT_EQ(near.nodes[1], (Point{10, 0}));  // where the first point lay
  EXPECT_EQ(pairs(near), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
  EXPECT_EQ(list(near.adj[1]), (std::vector<int>{0, 1}));
  EXPECT_EQ(near.segs[1].len, 10);

  const auto apart = buildPrintNet(std::vector{a, pl({{10.6, 0}, {20, 0}})});
  EXPECT_EQ(apart.nodes.size(), 4u);
  EXPECT_EQ(pairs(apart), (std::vector<std::pair<int, int>>{{0, 1}, {2, 3}}));
}

TEST(BuildNet, SplitsAtTeeButNotAtCrossing) {
  const auto tee = buildPrintNet(std::vector{pl({{0, 0}, {20, 0}}), pl({{10, 0.3}, {10, 10}})});
  ASSERT_EQ(tee.nodes.size(), 4u);
  EXPECT_EQ(pairs(tee), (std::vector<std::pair<int, int>>{{0, 2}, {2, 1}, {2, 3}}));
  EXPECT_EQ(list(tee.adj[2]), (std::vector<int>{0, 1, 2}));

  // Several split points along one segment come in order along it.
  const auto comb =
      buildPrintNet(std::vector{pl({{0, 0}, {40, 0}}), pl({{30, 0.2}, {30, 5}}), pl({{10, -0.2}, {10, -5}})});
  EXPECT_EQ(pairs(comb), (std::vector<std::pair<int, int>>{{0, 4}, {4, 2}, {2, 1}, {2, 3}, {4, 5}}));

  const auto cross = buildPrintNet(std::vector{pl({{0, 0}, {20, 20}}), pl({{0, 20}, {20, 0}})});
  EXPECT_EQ(cross.nodes.size(), 4u);
  EXPECT_EQ(pairs(cross), (std::vector<std::pair<int, int>>{{0, 1}, {2, 3}}));
}

TEST(BuildNet, DoubledLineGivesOneSegment) {
  const auto net = buildPrintNet(std::vector{pl({{0, 0}, {10, 0}, {10, 10}}), pl({{10, 10}, {10, 0}, {0, 0}}),
                                             pl({{0, 0}, {0, 0}, {10, 0}})});
  EXPECT_EQ(pairs(net), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
}

TEST(BuildNet, MergeSearchGoesColumnByColumn) {
  // P is within 0.5 of both A (nearer, made first, cell (1, 0)) and B (cell
  // (0, 1)). Column x = 0 is searched before column x = 1, so P joins B.
  const Point a{0.75, 0.25}, b{0.3, 0.9}, p{0.6, 0.6};
  const auto net = buildPrintNet(std::vector{pl({a, {50, 0}}), pl({b, {0, 50}}), pl({p, {50, 50}})});
  ASSERT_EQ(net.nodes.size(), 5u);
  EXPECT_EQ(net.segs[2].a, 2);
  EXPECT_EQ(net.nodes[2], b);
}

// The graph as the rules say, with no grids: every point against every node
// (the grid's visit order spelt out as a sort) and every node against every
// segment.
PrintNet referenceNet(const std::vector<PrintLine>& lines, double tol) {
  PrintNet net;
  const double cell = std::max(tol, 1e-6);
  std::vector<std::pair<int, int>> raw;
  for (const PrintLine& line : lines) {
    int prev = -1;
    for (Point q : line.pts) {
      std::vector<std::tuple<double, double, int>> hits;
      for (std::size_t n = 0; n < net.nodes.size(); ++n) {
        if (dist(net.nodes[n], q) <= tol) {
          hits.emplace_back(std::floor(net.nodes[n].x / cell), std::floor(net.nodes[n].y / cell),
                            static_cast<int>(n));
        }
      }
      int node;
      if (hits.empty()) {
        node = static_cast<int>(net.nodes.size());
        net.nodes.push_back(q);
      } else {
        node = std::get<2>(*std::min_element(hits.begin(), hits.end()));
      }
      if (prev >= 0 && prev != node) raw.emplace_back(prev, node);
      prev = node;
    }
  }
  for (const auto& [a, b] : raw) {
    std::vector<std::pair<double, int>> cuts;
    const Point pa = net.nodes[static_cast<std::size_t>(a)], pb = net.nodes[static_cast<std::size_t>(b)];
    for (std::size_t n = 0; n < net.nodes.size(); ++n) {
      if (static_cast<int>(n) == a || static_cast<int>(n) == b) continue;
      const Point q = net.nodes[n];
      const double vx = pb.x - pa.x, vy = pb.y - pa.y;
      const double t = ((q.x - pa.x) * vx + (q.y - pa.y) * vy) / (vx * vx + vy * vy);
      if (t > 0 && t < 1 && dist({pa.x + vx * t, pa.y + vy * t}, q) <= tol)
        cuts.emplace_back(t, static_cast<int>(n));
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<int> chain{a};
    for (const auto& cut : cuts) chain.push_back(cut.second);
    chain.push_back(b);
    for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
      const int u = chain[k], v = chain[k + 1];
      const bool dup = std::any_of(net.segs.begin(), net.segs.end(), [&](const NetSegment& s) {
        return (s.a == u && s.b == v) || (s.a == v && s.b == u);
      });
      if (u != v && !dup) {
        net.segs.push_back(
            {u, v, dist(net.nodes[static_cast<std::size_t>(u)], net.nodes[static_cast<std::size_t>(v)])});
      }
    }
  }
  return net;
}

TEST(BuildNet, GridsAgreeWithPlainRules) {
  // Crowded random lines over negative and positive coordinates, with points
  // on a coarse lattice plus jitter so that many lie near each other, and
  // long lines that cross many cells of the split grid.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> lattice(-12, 12);
  std::uniform_real_distribution<double> jitter(-0.45, 0.45);
  for (double tol : {0.5, 0.75, 2.0}) {
    std::vector<PrintLine> lines;
    for (int i = 0; i < 120; ++i) {
      PrintLine line;
      const int count = 2 + i % 4;
      for (int k = 0; k < count; ++k) {
        const double scale = i % 10 == 0 ? 9.0 : 1.0;
        line.pts.push_back({lattice(rng) * scale + jitter(rng), lattice(rng) * scale + jitter(rng)});
      }
      lines.push_back(line);
    }
    const PrintNet got = buildPrintNet(lines, tol);
    const PrintNet want = referenceNet(lines, tol);
    EXPECT_EQ(got.nodes, want.nodes) << tol;
    EXPECT_EQ(got.segs, want.segs) << tol;
    EXPECT_GT(got.segs.size(), want.nodes.size() / 2);
  }
}

TEST(BuildNet, OddInputStaysSmallAndSafe) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(buildPrintNet(std::vector<PrintLine>{}).nodes.empty());
  // A point that is not a number breaks its line.
  const auto broken = buildPrintNet(std::vector{pl({{0, 0}, {10, 0}, {nan, 1}, {20, 0}, {inf, 0}})});
  EXPECT_EQ(broken.nodes.size(), 3u);
  EXPECT_EQ(pairs(broken), (std::vector<std::pair<int, int>>{{0, 1}}));
  // A tolerance that is not a number >= 0 merges only equal points.
  for (double tol : {0.0, -1.0, nan, inf}) {
    const auto exact = buildPrintNet(std::vector{pl({{3000, 2000}, {3000.000001, 2000}, {3000, 2000}})}, tol);
    EXPECT_EQ(exact.nodes.size(), 2u) << tol;
  }
  // A big tolerance and far-flung coordinates.
  const auto coarse = buildPrintNet(std::vector{pl({{0, 0}, {5, 0}, {100, 0}}), pl({{50, 4}, {50, 50}})}, 10);
  EXPECT_EQ(coarse.nodes.size(), 4u);
  EXPECT_EQ(pairs(coarse), (std::vector<std::pair<int, int>>{{0, 2}, {2, 1}, {2, 3}}));
  const auto far = buildPrintNet(std::vector{pl({{-1e12, 0}, {1e12, 0}}), pl({{0, 0.2}, {0, 1e12}})});
  EXPECT_EQ(pairs(far), (std::vector<std::pair<int, int>>{{0, 2}, {2, 1}, {2, 3}}));

  const PrintNet empty;
  EXPECT_FALSE(snapToNet(empty, {0, 0}, 5));
  EXPECT_TRUE(usedSegments(empty, std::vector<Point>{{0, 0}, {1, 1}}).empty());
  EXPECT_FALSE(loopIsInside(empty, std::vector<Point>{{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_FALSE(loopThrough(empty, NetSnap{0, {0, 0}, 0}));
}

// The rectangle (0, 0) - (40, 20) drawn clockwise: nodes 0 top left, 1 top
// right, 2 bottom right, 3 bottom left; segments 0 top, 1 right, 2 bottom, 3 left.
class RectNet : public ::testing::Test {
 protected:
  PrintNet net = buildPrintNet(std::vector{rect(0, 0, 40, 20)});
};

TEST_F(RectNet, SnapsToNearestSegment) {
  const auto snap = snapToNet(net, {10, 1}, 2);
  ASSERT_TRUE(snap);
  EXPECT_EQ(*snap, (NetSnap{0, {10, 0}, 1}));
  EXPECT_EQ(snapToNet(net, {-1, -1}, 2)->seg, 0);  // the corner: the first of equals
  EXPECT_EQ(snapToNet(net, {10, 2}, 2)->seg, 0);   // inclusive
  EXPECT_FALSE(snapToNet(net, {10, 2.5}, 2));
}

TEST_F(RectNet, PathsTakeTheShorterWayWithEndDistances) {
  EXPECT_EQ(pathAlongPrint(net, snapAt(net, {10, 0}), snapAt(net, {30, 0})),
            (std::vector<Point>{{10, 0}, {30, 0}}));
  // 2 + 20 + 10 round the right beats 38 + 20 + 30 round the left.
  EXPECT_EQ(pathAlongPrint(net, snapAt(net, {38, 0}), snapAt(net, {30, 20})),
            (std::vector<Point>{{38, 0}, {40, 0}, {40, 20}, {30, 20}}));
  EXPECT_EQ(pathAlongPrint(net, snapAt(net, {5, 0}), snapAt(net, {0, 15})),
            (std::vector<Point>{{5, 0}, {0, 0}, {0, 15}}));
  // A click on a corner does not repeat the corner.
  EXPECT_EQ(pathAlongPrint(net, NetSnap{0, {40, 0}, 0}, snapAt(net, {30, 20})),
            (std::vector<Point>{{40, 0}, {40, 20}, {30, 20}}));
  // Midpoints of opposite sides: both ways are 60; the first target (the
  // bottom segment's first end, bottom right) wins.
  EXPECT_EQ(pathAlongPrint(net, snapAt(net, {20, 0}), snapAt(net, {20, 20})),
            (std::vector<Point>{{20, 0}, {40, 0}, {40, 20}, {20, 20}}));
}

TEST_F(RectNet, PathOptionsForbidNodesAndSegments) {
  const NetSnap from = snapAt(net, {38, 0}), to = snapAt(net, {30, 20});
  const std::vector<Point> left{{38, 0}, {0, 0}, {0, 20}, {30, 20}};
  EXPECT_EQ(pathAlongPrint(net, from, to, {.avoid = {}, .notFrom = 1, .notTo = std::nullopt}), left);
  EXPECT_EQ(pathAlongPrint(net, from, to, {.avoid = {1}, .notFrom = std::nullopt, .notTo = std::nullopt}),
            left);
  EXPECT_EQ(pathAlongPrint(net, from, to, {.avoid = {}, .notFrom = std::nullopt, .notTo = 2}), left);
  EXPECT_FALSE(
      pathAlongPrint(net, from, to, {.avoid = {1, 3}, .notFrom = std::nullopt, .notTo = std::nullopt}));
  EXPECT_FALSE(pathAlongPrint(net, NetSnap{9, {0, 0}, 0}, to));
}

TEST_F(RectNet, LoopIsClockwiseAndSimple) {
  const auto loop = loopThrough(net, snapAt(net, {20, 0}));
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->pts, (std::vector<Point>{{40, 0}, {40, 20}, {0, 20}, {0, 0}}));
  EXPECT_TRUE(loop->simple);
  EXPECT_GT(shoelaceSum(loop->pts), 0);
  EXPECT_FALSE(
      loopThrough(buildPrintNet(std::vector{pl({{0, 0}, {10, 0}, {10, 10}})}), NetSnap{0, {5, 0}, 0}));
}

TEST(PathOnNet, TiesFollowTheHeapOrder) {
  // A square frame with a cross (nodes: ring 0-7 clockwise from the top left,
  // centre 8). From all four corners at no cost to the centre, every way is
  // 20 long; which corner it comes from is decided by the order in which the
  // heap gives up equal distances. Taking ties first in, by node number, or
  // by the standard library's heap each gives another way.
  const PrintLine ring =
      pl({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {20, 20}, {10, 20}, {0, 20}, {0, 10}, {0, 0}});
  const auto net =
      buildPrintNet(std::vector{ring, pl({{10, 0}, {10, 10}, {10, 20}}), pl({{0, 10}, {10, 10}, {20, 10}})});
  ASSERT_EQ(net.nodes.size(), 9u);
  ASSERT_EQ(net.nodes[8], (Point{10, 10}));
  const NetEnd corners[] = {{0, 0}, {2, 0}, {4, 0}, {6, 0}};
  const NetEnd centre[] = {{8, 0}};
  EXPECT_EQ(shortestPathOnNet(net, corners, centre, {}), (std::vector<int>{2, 3, 8}));
}

TEST(PathOnNet, SourcesTargetsAndCosts) {
  // A line 0 - 1 - 2 - 3, 10 apart.
  const auto net = buildPrintNet(std::vector{pl({{0, 0}, {10, 0}, {20, 0}, {30, 0}})});
  const NetEnd from0[] = {{0, 0}};
  const NetEnd to3[] = {{3, 0}};
  EXPECT_EQ(shortestPathOnNet(net, from0, to3, {}), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(shortestPathOnNet(net, from0, to3, {1}));
  // A node listed twice keeps the smaller cost; a costly source takes a way
  // from a cheaper one through it.
  const NetEnd twice[] = {{1, 50}, {1, 5}, {0, 0}};
  EXPECT_EQ(shortestPathOnNet(net, twice, to3, {}), (std::vector<int>{1, 2, 3}));
  const NetEnd costly[] = {{2, 100}, {0, 0}};
  EXPECT_EQ(shortestPathOnNet(net, costly, to3, {}), (std::vector<int>{0, 1, 2, 3}));
  // The target with the least distance plus its own cost.
  const NetEnd ends[] = {{3, 0}, {2, 15}};
  EXPECT_EQ(shortestPathOnNet(net, from0, ends, {}), (std::vector<int>{0, 1, 2, 3}));
  const NetEnd bad[] = {{-1, 0}, {99, 0}};
  EXPECT_FALSE(shortestPathOnNet(net, bad, to3, {}));
  EXPECT_FALSE(shortestPathOnNet(net, from0, bad, {}));
}

TEST(Loops, BranchedLoopIsNotSimple) {
  // A centre line from the top side to the bottom side.
  const auto net = buildPrintNet(std::vector{rect(0, 0, 40, 20), pl({{20, 0}, {20, 20}})});
  const auto loop = loopThrough(net, snapAt(net, {0, 10}));
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->pts, (std::vector<Point>{{0, 0}, {20, 0}, {20, 20}, {0, 20}}));
  EXPECT_FALSE(loop->simple);
}

TEST(Loops, InsideAnotherOutline) {
  auto net = buildPrintNet(std::vector{rect(0, 0, 100, 60), rect(40, 20, 60, 40)});
  const std::vector<Point> hole{{40, 20}, {60, 20}, {60, 40}, {40, 40}};
  const std::vector<Point> plate{{0, 0}, {100, 0}, {100, 60}, {0, 60}};
  EXPECT_TRUE(loopIsInside(net, hole));
  EXPECT_FALSE(loopIsInside(net, plate));
  EXPECT_FALSE(loopIsInside(net, std::vector<Point>{{40, 20}, {60, 20}}));
  // A net without its lookup grid answers the same.
  net.grid = NodeGrid();
  EXPECT_TRUE(loopIsInside(net, hole));
  EXPECT_FALSE(loopIsInside(net, plate));

  // The ray only counts crossings beyond the rightmost point plus tol.
  const auto nearRight = buildPrintNet(std::vector{pl({{60.8, 0}, {60.8, 60}}), rect(40, 20, 60, 40)});
  EXPECT_TRUE(loopIsInside(nearRight, hole));
  EXPECT_FALSE(loopIsInside(nearRight, hole, 1.0));
}

TEST(Loops, ShoelaceSign) {
  EXPECT_EQ(shoelaceSum(std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 200);  // clockwise on screen
  EXPECT_EQ(shoelaceSum(std::vector<Point>{{0, 0}, {0, 10}, {10, 10}, {10, 0}}), -200);
  EXPECT_EQ(shoelaceSum(std::vector<Point>{}), 0);
}

TEST(UsedSegments, FirstNodeInOrderNotNearest) {
  const auto net = buildPrintNet(std::vector{rect(0, 0, 40, 20)});
  EXPECT_EQ(usedSegments(net, std::vector<Point>{{0.3, 0}, {40, 0.2}, {40, 20}, {20, 10}, {0, 20}}),
            (SegmentSet{0, 1}));

  // The trace point lies 0.55 from node 0 and 0.05 from node 2; within 0.75
  // of both, it stands for node 0, which has no segment to node 3.
  auto two = buildPrintNet(std::vector{pl({{0, 0}, {0, 10}}), pl({{0.6, 0}, {10, 0}})});
  const std::vector<Point> trace{{0.55, 0}, {10, 0}};
  EXPECT_EQ(usedSegments(two, trace, 0.75), SegmentSet{});
  EXPECT_EQ(usedSegments(two, trace, 0.5), SegmentSet{1});
  two.grid = NodeGrid();
  EXPECT_EQ(usedSegments(two, trace, 0.75), SegmentSet{});
  EXPECT_EQ(usedSegments(two, trace, 0.5), SegmentSet{1});
}

TEST(UsedSegments, GridAgreesWithScan) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(-20, 20);
  std::vector<PrintLine> lines;
  for (int i = 0; i < 200; ++i) {
    const Point a{coord(rng), coord(rng)};
    lines.push_back(pl({a, {a.x + coord(rng) / 10, a.y + coord(rng) / 10}}));
  }
  const PrintNet net = buildPrintNet(lines);
  for (double tol : {0.5, 0.75, 3.0}) {
    std::vector<Point> trace;
    for (int i = 0; i < 400; ++i) trace.push_back(net.nodes[static_cast<std::size_t>(i) % net.nodes.size()]);
    for (Point& p : trace) p = {p.x + coord(rng) / 40, p.y + coord(rng) / 40};
    // Plain scan: the lowest node within tol, then the joining segments.
    SegmentSet want;
    int prev = -1;
    for (Point p : trace) {
      int node = -1;
      for (std::size_t n = 0; n < net.nodes.size() && node < 0; ++n) {
        if (dist(net.nodes[n], p) <= tol) node = static_cast<int>(n);
      }
      for (std::size_t s = 0; prev >= 0 && node >= 0 && s < net.segs.size(); ++s) {
        const NetSegment& seg = net.segs[s];
        if ((seg.a == prev && seg.b == node) || (seg.a == node && seg.b == prev))
          want.insert(static_cast<int>(s));
      }
      prev = node;
    }
    EXPECT_EQ(usedSegments(net, trace, tol), want) << tol;
    EXPECT_FALSE(want.empty());
  }
}

// Hole circles of radius 5 round (50, 50), with a counterbore, a dashed
// circle, a concentric duplicate, a circle too big, and one solid and one
// dashed at (90, 50).
std::vector<PrintLine> holePlate() {
  return {
      pl({{0, 0}, {100, 0}}),          circleLine({50, 50}, 5),       circleLine({50, 50}, 8),  // counterbore
      circleLine({10, 50}, 5.05),      circleLine({30, 50}, 5, true), circleLine({80, 50}, 5),
      circleLine({80.2, 50}, 5),  // the same hole drawn twice
      circleLine({52, 80}, 5.5),  // 0.5 bigger: beyond max(0.1, 0.13)
      circleLine({90, 50}, 5.1, true), circleLine({90, 50}, 5),
  };
}

TEST(HoleCircles, SameSizeSolidCirclesInWalkingOrder) {
  const auto lines = holePlate();
  const HoleCircles holes = pickHoleCircles(lines, {51, 50}, 2);
  EXPECT_EQ(holes.r, 5);
  // Nearest next from the click: 80 (30 away), then 90, then 10.
  EXPECT_EQ(holes.centers, (std::vector<Point>{{50, 50}, {80, 50}, {90, 50}, {10, 50}}));

  // On the counterbore's rim only the counterbore is hit.
  EXPECT_EQ(pickHoleCircles(lines, {50, 57.5}, 2).r, 8);
  EXPECT_EQ(pickHoleCircles(lines, {50, 57.5}, 2).centers, (std::vector<Point>{{50, 50}}));
  // A dashed click takes dashed circles only.
  EXPECT_EQ(pickHoleCircles(lines, {30, 50}, 2).centers, (std::vector<Point>{{30, 50}, {90, 50}}));
  // Beyond r + tol of every centre.
  const HoleCircles none = pickHoleCircles(lines, {50, 20}, 2);
  EXPECT_TRUE(none.centers.empty());
  EXPECT_EQ(none.r, 0);
  EXPECT_EQ(pickHoleCircles(lines, {50, 41}, 4).centers.size(), 4u);  // within tol of the rim

  // Two centres equally near: the first in line order goes first.
  const std::vector<PrintLine> row{circleLine({60, 50}, 5), circleLine({50, 50}, 5), circleLine({40, 50}, 5)};
  EXPECT_EQ(pickHoleCircles(row, {50, 50}, 1).centers, (std::vector<Point>{{50, 50}, {60, 50}, {40, 50}}));
}

TEST(HoleCircles, ManyHolesKeepTheWalkingOrder) {
  // A perforated sheet on a lattice (many equal distances) with some holes
  // missing and a few scattered ones.
  std::vector<PrintLine> lines;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> far(-300, 300);
  for (int i = 0; i < 40; ++i) {
    for (int j = 0; j < 25; ++j) {
      if ((i * 7 + j * 3) % 11 != 0) lines.push_back(circleLine({i * 10.0, j * 10.0}, 2));
    }
  }
  for (int i = 0; i < 30; ++i) lines.push_back(circleLine({far(rng), far(rng)}, 2));
  const HoleCircles holes = pickHoleCircles(lines, {200, 130}, 1);
  ASSERT_FALSE(holes.centers.empty());
  // The walk spelt out plainly: always the nearest remaining, the first on a tie.
  std::vector<Point> rest;
  for (const PrintLine& l : lines) {
    const Point c = l.circle->c;
    const bool dup = std::any_of(rest.begin(), rest.end(), [&](Point q) { return dist(q, c) < 0.5; });
    if (!dup && dist(c, holes.centers[0]) >= 0.5) rest.push_back(c);
  }
  std::vector<Point> want{holes.centers[0]};
  std::vector<char> placed(rest.size(), 0);
  for (std::size_t step = 0; step < rest.size(); ++step) {
    std::size_t best = 0;
    double bestD = INFINITY;
    for (std::size_t j = 0; j < rest.size(); ++j) {
      if (!placed[j] && dist(rest[j], want.back()) < bestD) {
        best = j;
        bestD = dist(rest[j], want.back());
      }
    }
    placed[best] = 1;
    want.push_back(rest[best]);
  }
  EXPECT_EQ(holes.centers, want);
}

TEST(HoleCircles, ScaleAveragesOneCirclePerCentre) {
  const auto lines = holePlate();
  const auto scale = circleForScale(lines, {51, 50}, 2);
  ASSERT_TRUE(scale);
  EXPECT_EQ(scale->c, (Point{50, 50}));
  EXPECT_EQ(scale->count, 4);
  // 5, 5.05, 5 and the dashed 5.1 (first at its centre).
  EXPECT_DOUBLE_EQ(scale->r, (5 + 5.05 + 5 + 5.1) / 4);
  EXPECT_FALSE(circleForScale(lines, {50, 20}, 2));
}

}  // namespace
}  // namespace quorrel::geometry

namespace quorrel::geometry {
namespace {

// A page of short pieces, long diagonals and axis lines, all on whole and
// half units so that many lie on the borders of the lookup's cells.
std::vector<PrintLine> crowdedPage() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> at(0, 400);
  std::vector<PrintLine> lines;
  for (int i = 0; i < 600; ++i) {
    const Point a{at(rng) / 2.0, at(rng) / 2.0};
    const int kind = i % 6;
    const Point b = kind == 0   ? Point{a.x + 150, a.y + 90}  // long diagonal
                    : kind == 1 ? Point{a.x + 200, a.y}       // long rule
                    : kind == 2 ? Point{a.x, a.y + 120}
                                : Point{a.x + (at(rng) % 9) / 2.0, a.y + (at(rng) % 9) / 2.0};
    lines.push_back(pl({a, b, {b.x + 0.5, b.y + 1.5}}, (i % 3) * 0.25 + 0.25));
  }
  return lines;
}

// Looking only at the pieces filed near the pointer finds what a scan of
// every piece finds: the nearest segment (the first on a tie) and the
// thickest near line (then the nearest, then the first).
TEST(PointerLookups, CellsFindWhatAFullScanFinds) {
  const std::vector<PrintLine> lines = crowdedPage();
  const PrintNet net = buildPrintNet(lines);
  const PrintLineCells cells = printLineCells(lines);
  const auto nearest = [](Point a, Point b, Point p) {
    const double vx = b.x - a.x, vy = b.y - a.y, l2 = vx * vx + vy * vy;
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / l2, 0.0, 1.0) : 0;
    const double dx = p.x - (a.x + vx * t), dy = p.y - (a.y + vy * t);
    return std::sqrt(dx * dx + dy * dy);
  };
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> at(-40, 840);
  int snapped = 0, picked = 0;
  for (int k = 0; k < 3000; ++k) {
    const Point p{at(rng) / 2.0 + (k % 4) * 0.125, at(rng) / 2.0};
    const double tol = k % 2 == 0 ? 1.0 : 3.0;

    int seg = -1;
    double best = 0;
    for (std::size_t s = 0; s < net.segs.size(); ++s) {
      const double d = nearest(net.nodes[net.segs[s].a], net.nodes[net.segs[s].b], p);
      if (d <= tol && (seg < 0 || d < best)) {
        seg = static_cast<int>(s);
        best = d;
      }
    }
    const auto snap = snapToNet(net, p, tol);
    EXPECT_EQ(snap ? snap->seg : -1, seg) << p.x << "," << p.y;
    snapped += seg >= 0;

    int line = -1;
    double lineW = 0, lineD = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      double d = std::numeric_limits<double>::infinity();
      for (std::size_t j = 0; j + 1 < lines[i].pts.size(); ++j)
        d = std::min(d, nearest(lines[i].pts[j], lines[i].pts[j + 1], p));
      if (!(d <= tol)) continue;
      const double w = lines[i].w;
      if (line < 0 || w > lineW + 1e-6 || (std::fabs(w - lineW) <= 1e-6 && d < lineD)) {
        line = static_cast<int>(i);
        lineW = w;
        lineD = d;
      }
    }
    EXPECT_EQ(pickPrintLine(lines, cells, p, tol), line) << p.x << "," << p.y;
    picked += line >= 0;
  }
  EXPECT_GT(snapped, 300);  // both answers were tried
  EXPECT_GT(picked, 300);
  EXPECT_LT(picked, 2700);
}

// Lines so far apart that the page's width is no longer a number: the cells
// still come in a bounded count, and the lookups still answer. (The long
// line itself has no length that is a number, so it is never near.)
TEST(PointerLookups, APageWiderThanAnyNumberStillBuilds) {
  const std::vector<PrintLine> lines{pl({{-1.7e308, 0}, {1.7e308, 0}}), rect(0, 10, 40, 30)};
  const PrintNet net = buildPrintNet(lines);
  EXPECT_EQ(net.segs.size(), 5u);
  ASSERT_TRUE(snapToNet(net, {10, 11}, 2));
  EXPECT_EQ(snapToNet(net, {10, 11}, 2)->at, (Point{10, 10}));
  EXPECT_EQ(pickPrintLine(lines, printLineCells(lines), {5, 1}, 2), -1);
  EXPECT_EQ(pickPrintLine(lines, printLineCells(lines), {5, 29}, 2), 1);
}

// The search keeps its per-node state between queries: a query must not see
// what an earlier one left, on this net or on a larger one, and loops at the
// page's edge close as they would on a fresh search.
TEST(PointerLookups, RepeatedSearchesAgreeWithFreshOnes) {
  std::vector<PrintLine> big;
  // A ruled grid of 10-unit squares, each rule with a point at every crossing.
  for (int r = 0; r <= 6; ++r) {
    std::vector<Point> rule, column;
    for (int k = 0; k <= 6; ++k) {
      rule.push_back({k * 10.0, r * 10.0});
      column.push_back({r * 10.0, k * 10.0});
    }
    big.push_back(pl(rule));
    big.push_back(pl(column));
  }
  const PrintNet grid = buildPrintNet(big);
  const PrintNet small = buildPrintNet(std::vector{rect(0, 0, 40, 20)});
  std::vector<std::optional<NetLoop>> first;
  for (std::size_t s = 0; s < grid.segs.size(); ++s)
    first.push_back(loopThrough(grid, {static_cast<int>(s), {}, 0}));
  ASSERT_TRUE(first.front());
  EXPECT_EQ(first.front()->pts.size(), 4u);  // a corner square of the edge
  for (std::size_t s = grid.segs.size(); s-- > 0;) {
    ASSERT_TRUE(loopThrough(small, {0, {}, 0}));
    const auto again = loopThrough(grid, {static_cast<int>(s), {}, 0});
    ASSERT_EQ(again.has_value(), first[s].has_value());
    if (again) {
      EXPECT_EQ(again->pts, first[s]->pts) << s;
    }
  }
  // A way between two far corners after the loops: any way along the
  // rules that only goes right and down.
  const auto way = pathAlongPrint(grid, snapAt(grid, {0, 1}), snapAt(grid, {59, 60}));
  ASSERT_TRUE(way);
  double length = 0;
  for (std::size_t i = 0; i + 1 < way->size(); ++i) length += dist((*way)[i], (*way)[i + 1]);
  EXPECT_NEAR(length, 59 + 59, 1e-9);
}

}  // namespace
}  // namespace quorrel::geometry
