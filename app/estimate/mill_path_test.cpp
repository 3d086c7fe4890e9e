#include "app/estimate/mill_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "app/geometry/sketch_geometry.h"

namespace quorrel::estimate {
namespace {

using records::FaceDir;
using records::MillCut;
using records::MillEntry;
using records::MillOp;

void expectPoints(const std::vector<Point>& got, const std::vector<Point>& want, double tol = 1e-9) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
  }
}

MillOp opWith(MillCut cut) {
  MillOp op = defaultMillOp();
  op.cut = cut;
  return op;
}

// A 100 x 100 square, clockwise on screen (y grows downward).
const std::vector<Point> kSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}};

TEST(MillOpDefaults, DefaultRecordAndMissingKeys) {
  const MillOp d = defaultMillOp();
  EXPECT_EQ(d.cut, MillCut::Contour);
  EXPECT_EQ(d.stockToLeave, 0);
  EXPECT_EQ(d.stepoverPct, 10);
  EXPECT_EQ(d.linkPct, 20);
  EXPECT_EQ(d.chipThin, true);
  const MillOp empty;
  EXPECT_EQ(millCutOf(empty), MillCut::Contour);
  EXPECT_EQ(stepoverPctOf(empty), 10);
  EXPECT_EQ(linkPctOf(empty), 20);
  EXPECT_TRUE(chipThinOf(empty));
  EXPECT_EQ(millCutTypes[3].label, "Pocket, clear inside the profile");
  EXPECT_EQ(entryKinds[1].label, "Ramp in along the cut");
}

TEST(Polygon, AreaPerimeterAndOrientation) {
  EXPECT_EQ(polygonArea(kSquare), 10000);
  EXPECT_EQ(polygonPerimeter(kSquare), 400);
  EXPECT_GT(signedArea(kSquare), 0);  // clockwise on screen is positive
  const std::vector<Point> ccw(kSquare.rbegin(), kSquare.rend());
  EXPECT_EQ(signedArea(ccw), -10000);
  EXPECT_EQ(polygonArea(std::vector<Point>{{0, 0}, {1, 1}}), 0);
}

// A region of a square outline at (x, y) with side `side`, one inch a unit.
Region squareRegion(double x, double y, double side, int page = 1) {
  return {side * side, 4 * side, page, {x, y}, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}};
}

TEST(AreaClearModel, PocketWithAnIsland) {
  // 4 sq in pocket, 1 sq in island (perimeter 4), stepover 0.05 at 20 %
  // linking: clear 3, rough 3 / 0.05 x 1.2 = 72, contour = the island alone.
  const auto ac = areaClearModel({squareRegion(0.5, 0.5, 1), squareRegion(0, 0, 2)}, 0.05, 20);
  EXPECT_DOUBLE_EQ(ac.clearArea, 3);
  EXPECT_NEAR(ac.roughLength, 72, 1e-9);
  EXPECT_DOUBLE_EQ(ac.contourLength, 4);
}

TEST(AreaClearModel, SingleRegionAndNothing) {
  const auto one = areaClearModel({squareRegion(0, 0, 2)}, 0.1, 0);
  EXPECT_DOUBLE_EQ(one.clearArea, 4);
  EXPECT_NEAR(one.roughLength, 40, 1e-9);
  EXPECT_DOUBLE_EQ(one.contourLength, 8);  // its own perimeter
  const auto none = areaClearModel({squareRegion(0, 0, 2)}, 0, 20);
  EXPECT_EQ(none.clearArea, 0);
  EXPECT_EQ(none.roughLength, 0);
  EXPECT_EQ(areaClearModel({{0, 8, 1, {}, {}}}, 0.1, 20).contourLength, 0);
  // Islands larger than the rest (traced overlapping) cannot clear below 0.
  Region a = squareRegion(0.1, 0.1, 1.7), b = squareRegion(0.2, 0.2, 1.6);
  b.outline = {{0.2, 1.0}, {1.8, 1.0}, {1.8, 1.9}, {0.2, 1.9}};  // most of it outside a
  EXPECT_EQ(areaClearModel({squareRegion(0, 0, 2), a, b}, 0.1, 20).clearArea, 0);
}

TEST(AreaClearModel, SeparateRegionsAreBoundariesOfTheirOwn) {
  struct Case {
    const char* what;
    std::vector<Region> regions;
    double clear, contour;
    std::vector<std::size_t> boundaries;  // in the order given
  };
  const Case cases[] = {
      {"two equal pockets side by side", {squareRegion(0, 0, 1), squareRegion(2, 0, 1)}, 2, 8, {0, 1}},
      {"a small and a large pocket apart", {squareRegion(3, 0, 1), squareRegion(0, 0, 2)}, 5, 12, {0, 1}},
      {"the same place on two pages", {squareRegion(0, 0, 2), squareRegion(0.5, 0.5, 1, 2)}, 5, 12, {0, 1}},
      // A boundary, an island in it, a pocket in the island (a boss with a
      // hole): 16 - 9 + 1 to clear; the island's wall and the inner pocket's.
      {"nested three deep",
       {squareRegion(1.5, 1.5, 1), squareRegion(0, 0, 4), squareRegion(0.5, 0.5, 3)},
       8,
       12 + 4,
       {0, 1}},
      {"two pockets, one with two islands",
       {squareRegion(0, 0, 3), squareRegion(0.5, 0.5, 1), squareRegion(1.5, 1.5, 1), squareRegion(5, 0, 2)},
       9 - 2 + 4,
       8 + 8,
       {0, 3}},
      {"an outline with no area is none", {{0, 8, 1, {}, {}}, squareRegion(0, 0, 1)}, 1, 4, {1}},
  };
  for (const Case& c : cases) {
    const auto ac = areaClearModel(c.regions, 0.1, 20);
    EXPECT_NEAR(ac.clearArea, c.clear, 1e-12) << c.what;
    EXPECT_NEAR(ac.roughLength, c.clear / 0.1 * 1.2, 1e-9) << c.what;
    EXPECT_NEAR(ac.contourLength, c.contour, 1e-12) << c.what;
    EXPECT_EQ(ac.boundaries, c.boundaries) << c.what;
  }
}

TEST(ChipThin, FactorTable) {
  // 1 / sqrt(1 - (1 - 2t)^2): 10 % -> 1 / sqrt(0.36) = 5/3; 25 % -> 1 / sqrt(0.75).
  struct Case {
    double pct, factor;
  };
  for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{10, 5.0 / 3}, Case{25, 1 / std::sqrt(0.75)}, Case{50, 1},
                       Case{80, 1}, Case{NAN, 1}}) {
    EXPECT_NEAR(chipThinFactor(c.pct), c.factor, 1e-12) << c.pct;
  }
}

TEST(ContourOffsets, SidePassesThenFinishPasses) {
  // 3 side passes 0.1 apart, 0.5 tool, 0.01 stock to leave: final 0.26;
  // 0.46, 0.36, 0.26, then two finish passes at 0.26.
  MillOp op = defaultMillOp();
  op.sidePasses = 3;
  op.stepover = 0.1;
  op.stockToLeave = 0.01;
  op.finishPasses = 2;
  const auto offs = contourOffsets(op, 0.5);
  ASSERT_EQ(offs.size(), 5u);
  const double want[] = {0.46, 0.36, 0.26, 0.26, 0.26};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(offs[i], want[i], 1e-12);
  // Without a typed stepover, 10 % of the diameter.
  EXPECT_NEAR(stepoverIn(defaultMillOp(), 0.5), 0.05, 1e-15);
  MillOp bad;
  bad.sidePasses = -2;
  bad.finishPasses = -1;
  EXPECT_EQ(sidePassCount(bad), 1);
  EXPECT_EQ(finishPassCount(bad), 0);
  bad.sidePasses = 1 << 30;  // a typo cannot make a huge list
  EXPECT_LE(contourOffsets(bad, 0.5).size(), 1000u);
}

TEST(EntryMoves, RampAngleHeldAndLeads) {
  // Ramp from 0.02 above a 0.1 deep level: (0.1 + 0.02) / sin(angle).
  struct Case {
    double rampDeg, usedDeg;
  };
  for (const Case c : {Case{60, 45}, Case{0, 3}, Case{0.1, 0.5}, Case{10, 10}}) {
    MillOp op = opWith(MillCut::Contour);
    op.entry = MillEntry::Ramp;
    op.rampDeg = c.rampDeg;
    EXPECT_NEAR(entryMoves(op, 0.5, 0.1).entryLen, 0.12 / std::sin(c.usedDeg * std::numbers::pi / 180), 1e-12)
        << c.rampDeg;
  }
  // Plunge: depth + 0.1; entry feed 50 %; contour leads 2 x D.
  const EntryMoves plunge = entryMoves(opWith(MillCut::Contour), 0.5, 0.1);
  EXPECT_NEAR(plunge.entryLen, 0.2, 1e-15);
  EXPECT_EQ(plunge.entryFeedPct, 50);
  EXPECT_EQ(plunge.leadLen, 1.0);
  MillOp lead = opWith(MillCut::Contour);
  lead.leadIn = 0;
  lead.plungePct = 30;
  EXPECT_EQ(entryMoves(lead, 0.5, 0.1).leadLen, 0);
  EXPECT_EQ(entryMoves(lead, 0.5, 0.1).entryFeedPct, 30);
  // A pocket helixes in by default and has no leads.
  const MillOp pocket = opWith(MillCut::Pocket);
  EXPECT_EQ(entryKindOf(pocket), MillEntry::Helix);
  EXPECT_EQ(entryMoves(pocket, 0.5, 0.1).leadLen, 0);
  EXPECT_NEAR(entryMoves(pocket, 0.5, -1).entryLen, 0.02 / std::sin(3 * std::numbers::pi / 180), 1e-12);
}

TEST(TrimGouges, OpenPathLosesItsGougingPoints) {
  // Source: the line y = 0 from x 0 to 100; offset 10, so a point closer
  // than 9.99 gouges. The middle point (50, 5) gouges. Going from (0, 10)
  // towards it, y = 10 - 5t stays clear to t = 0.002: (0.1, 9.99); the same
  // from the other side: (99.9, 9.99).
  const std::vector<Point> src{{0, 0}, {100, 0}};
  expectPoints(trimGouges(std::vector<Point>{{0, 10}, {50, 5}, {100, 10}}, src, 10),
               {{0, 10}, {0.1, 9.99}, {99.9, 9.99}, {100, 10}}, 1e-5);
  // Starting in a run: the boundary before the first clear point leads.
  expectPoints(
      trimGouges(std::vector<Point>{{50, 5}, {100, 10}, {150, 10}}, std::vector<Point>{{0, 0}, {200, 0}}, 10),
      {{99.9, 9.99}, {100, 10}, {150, 10}}, 1e-5);
  // Ending in a run: only the boundary after the last clear point.
  expectPoints(trimGouges(std::vector<Point>{{0, 10}, {50, 5}}, src, 10), {{0, 10}, {0.1, 9.99}}, 1e-5);
  // Nothing gouges: unchanged; everything gouges: nothing.
  expectPoints(trimGouges(std::vector<Point>{{0, 10}, {100, 10}}, src, 10), {{0, 10}, {100, 10}});
  EXPECT_TRUE(trimGouges(std::vector<Point>{{0, 1}, {100, 2}}, src, 10).empty());
}

TEST(TrimGouges, LongSourcesAgreeWithTheDistance) {
  // A long, dense source (the gouge test then looks only at the segments
  // near a point): a single point gouges exactly when distanceToPolyline
  // says it lies closer than 0.999 x d.
  std::vector<Point> src;
  unsigned seed = 12345;
  auto rnd = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % 10000 / 10000.0;
  };
  for (int i = 0; i < 300; ++i) src.push_back({i * 2.0 + rnd() * 30, 200 * std::sin(i / 20.0) + rnd() * 30});
  int gouging = 0;
  for (int k = 0; k < 3000; ++k) {
    const Point p{rnd() * 700 - 50, rnd() * 500 - 250};
    const bool expected = distanceToPolyline(p, src) < 0.999 * 12;
    gouging += expected;
    EXPECT_EQ(trimGouges(std::vector<Point>{p}, src, 12).empty(), expected) << p.x << "," << p.y;
  }
  EXPECT_GT(gouging, 100);  // both answers were tried
  EXPECT_LT(gouging, 2900);
}

TEST(TrimGouges, DensePathsKeepExactlyTheClearPoints) {
  // A fine wavy outline and a path beside it at about the offset, some points
  // pushed in: the path is tested stretch against stretch, so a clear point
  // a hair outside 0.999 x d must stay and every kept point must be clear.
  // Large coordinates and both sides of the trace are tried.
  for (const double shift : {0.0, 1e5}) {
    for (const double d : {12.0, -12.0}) {
      std::vector<Point> src;
      const int n = 800;
      for (int i = 0; i <= n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double r = 150 * (1 + 0.08 * std::sin(7 * a));
        src.push_back({shift + r * std::cos(a), r * std::sin(a)});
      }
      std::vector<Point> path = geometry::offsetPolyline(src, d);
      for (std::size_t i = 0; i < path.size(); ++i) {
        // Pulled toward the trace by 0, 0.05 % and 0.2 % of d in turn:
        // clear, clear by a hair, gouging.
        const double pull = (i % 3 == 0 ? 0 : i % 3 == 1 ? 0.0005 : 0.002) * std::abs(d);
        const Point q = src[i];
        const double len = geometry::dist(path[i], q);
        path[i] = {path[i].x + (q.x - path[i].x) * pull / len, path[i].y + (q.y - path[i].y) * pull / len};
      }
      const std::vector<Point> out = trimGouges(path, src, d);
      std::size_t clear = 0;
      for (const Point& p : path) clear += distanceToPolyline(p, src) >= 0.999 * std::abs(d);
      std::vector<std::pair<double, double>> given;
      for (const Point& p : path) given.emplace_back(p.x, p.y);
      std::sort(given.begin(), given.end());
      std::size_t kept = 0;
      for (const Point& p : out) {
        EXPECT_GE(distanceToPolyline(p, src), 0.999 * std::abs(d) - 1e-9);
        kept += std::binary_search(given.begin(), given.end(), std::pair{p.x, p.y});
      }
      EXPECT_GT(clear, path.size() / 2);
      EXPECT_LT(clear, path.size());
      EXPECT_EQ(kept, clear) << shift << " " << d;
    }
  }
}

TEST(TrimGouges, ClosedPathWrapsAround) {
  // The gouging point comes first; the walk starts at the first clear point
  // and the run closes back to it.
  const std::vector<Point> src{{0, 0}, {100, 0}};
  expectPoints(trimGouges(std::vector<Point>{{50, 5}, {100, 10}, {0, 10}}, src, 10, true),
               {{100, 10}, {0, 10}, {0.1, 9.99}, {99.9, 9.99}}, 1e-5);
}

TEST(OffsetPath, ClosedSquareOutsideAndInside) {
  // Positive is left of travel: outside a clockwise square, with mitred
  // corners 10 out on both axes, closed by repeating the first point.
  expectPoints(offsetPath(kSquare, true, 10), {{-10, -10}, {110, -10}, {110, 110}, {-10, 110}, {-10, -10}});
  // flip puts it inside; a trailing repeat of the first point changes nothing.
  std::vector<Point> ring = kSquare;
  ring.push_back(kSquare.front());
  expectPoints(offsetPath(ring, true, 10, true), {{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}});
}

TEST(OffsetPath, CutterTooBigInsideGivesNoPath) {
  // 60 inside a 100 square: every offset corner lies 40 from a side, closer
  // than 60, so the path turns over and is refused; 40 inside still fits.
  EXPECT_TRUE(offsetPath(kSquare, true, -60).empty());
  EXPECT_EQ(offsetPath(kSquare, true, -40).size(), 5u);
  EXPECT_TRUE(offsetPath(std::vector<Point>{{0, 0}, {1, 1}}, true, 1).empty());
}

TEST(OffsetPath, OpenTraceAroundASharpInsideCorner) {
  // A narrow V: right 100, then back to (0, 20). Offset 5 to the right of
  // travel (inside the V), the mitre of the tip lands near the first line
  // and is trimmed away; the ends stay and nothing left cuts the trace.
  const std::vector<Point> trace{{0, 0}, {100, 0}, {0, 20}};
  const auto path = offsetPath(trace, false, -5);
  ASSERT_EQ(path.size(), 4u);
  EXPECT_NEAR(path.front().x, 0, 1e-9);
  EXPECT_NEAR(path.front().y, 5, 1e-9);
  for (const Point& p : path) EXPECT_GE(distanceToPolyline(p, trace), 0.999 * 5 - 1e-9);
  // An open straight trace: (0,0)-(10,0) by 1 lies above on screen.
  expectPoints(offsetPath(std::vector<Point>{{0, 0}, {10, 0}}, false, 1), {{0, -1}, {10, -1}});
}

TEST(Features, ClosedTestsAndRings) {
  records::Feature f;
  f.points = {{0, 0}, {10, 0}, {10, 10}};
  EXPECT_FALSE(isClosedFeature(f));
  f.points.push_back({0, 5e-7});
  EXPECT_TRUE(isClosedFeature(f));  // the last lies on the first
  records::Feature g;
  g.points = {{0, 0}, {1, 1}};
  g.closed = true;
  EXPECT_TRUE(isClosedFeature(g));
  records::Feature b;
  b.shape = records::SketchShape{};
  b.shape->kind = records::ShapeKind::Box;
  EXPECT_TRUE(isClosedFeature(b));
  expectPoints(openRing(std::vector<Point>{{0, 0}, {1, 0}, {0, 0}, {0, 1e-7}}), {{0, 0}, {1, 0}});
  expectPoints(openRing(std::vector<Point>{{0, 0}, {0, 0}}), {{0, 0}});
  EXPECT_EQ(distanceToPolyline({5, 5}, std::vector<Point>{{0, 0}, {10, 0}}), 5);
  EXPECT_EQ(distanceToPolyline({3, 4}, std::vector<Point>{{0, 0}, {0, 0}}), 5);
  EXPECT_TRUE(std::isinf(distanceToPolyline({3, 4}, std::vector<Point>{{0, 0}})));
}

TEST(FacePasses, ZigzagCentredAcrossTheStock) {
  // 6 x 4 with a 3 in cutter along "h": count = ceil((4 - 3) / 2.25 - 1e-9)
  // + 1 = 2 passes 2.25 apart centred on 2 (0.875 and 3.125), each from
  // -1.5 to 7.5; the second runs back.
  expectPoints(facePasses(10, 20, 6, 4, 3, FaceDir::H),
               {{8.5, 20.875}, {17.5, 20.875}, {17.5, 23.125}, {8.5, 23.125}});
  // The same rectangle stood up and faced along "v".
  expectPoints(facePasses(10, 20, 4, 6, 3, FaceDir::V),
               {{10.875, 18.5}, {10.875, 27.5}, {13.125, 27.5}, {13.125, 18.5}});
  // Narrower than the cutter: one pass along the middle.
  expectPoints(facePasses(0, 0, 6, 2, 3, FaceDir::H), {{-1.5, 1}, {7.5, 1}});
  EXPECT_TRUE(facePasses(0, 0, 6, 0, 3, FaceDir::H).empty());
  EXPECT_TRUE(facePasses(0, 0, 6, 4, 0, FaceDir::H).empty());
  // A tiny cutter over a huge box is held to 10,000 passes.
  EXPECT_EQ(facePasses(0, 0, 1e6, 1e6, 1e-3, FaceDir::H).size(), 20000u);
  records::AutoFace af;
  EXPECT_EQ(faceDirection(af, {0, 0, 6, 4}), FaceDir::H);
  EXPECT_EQ(faceDirection(af, {0, 0, 4, 6}), FaceDir::V);
  EXPECT_EQ(faceDirection(af, {0, 0, 5, 5}), FaceDir::H);
  af.dir = FaceDir::V;
  EXPECT_EQ(faceDirection(af, {0, 0, 6, 4}), FaceDir::V);
}

records::Ref<records::SketchShape> shape(records::ShapeKind kind, int page, Point a, Point b, double r = 0) {
  records::SketchShape s;
  s.kind = kind;
  s.page = page;
  s.a = a;
  s.b = b;
  s.c = a;
  s.r = r;
  return records::makeRef(s);
}

TEST(LargestClosedBox, LargestClosedShapeOnThePage) {
  using records::ShapeKind;
  // A 100 x 50 box (5000) and a circle of radius 40 (its box 80 x 80 =
  // 6400) on page 1; a bigger box on page 2 and an open line do not count.
  const records::SketchList sketch{
      shape(ShapeKind::Box, 1, {0, 0}, {100, 50}),
      shape(ShapeKind::Circle, 1, {200, 200}, {}, 40),
      shape(ShapeKind::Box, 2, {0, 0}, {1000, 1000}),
      shape(ShapeKind::Line, 1, {0, 0}, {5000, 5000}),
  };
  const auto rect = largestClosedBox(sketch, 1);
  ASSERT_TRUE(rect.has_value());
  EXPECT_NEAR(rect->x0, 160, 1e-9);
  EXPECT_NEAR(rect->y0, 160, 1e-9);
  EXPECT_NEAR(rect->w, 80, 1e-9);
  EXPECT_NEAR(rect->h, 80, 1e-9);
  // Equal areas: the earlier shape stays.
  const records::SketchList tie{shape(ShapeKind::Box, 1, {0, 0}, {10, 20}),
                                shape(ShapeKind::Box, 1, {50, 50}, {70, 60})};
  EXPECT_EQ(largestClosedBox(tie, 1), (StockRect{0, 0, 10, 20}));
  EXPECT_FALSE(largestClosedBox(sketch, 3).has_value());
}

TEST(AutoFacePath, FacesTheStockBoxAtThePageScale) {
  // A 6 x 4 in box at 72 ppi, a 3 in face mill: the 6 x 4 case above in
  // page units (x 72): passes at 63 and 225, from -108 to 540.
  records::Layer layer;
  layer.tool.diameter = 3;
  layer.autoFace = records::AutoFace{};
  const records::SketchList sketch{shape(records::ShapeKind::Box, 1, {0, 0}, {432, 288})};
  records::CalibrationMap cal;
  cal[1].ppi = 72;
  const auto path = autoFacePath(layer, sketch, cal, {});
  ASSERT_TRUE(path.has_value());
  expectPoints(*path, {{-108, 63}, {540, 63}, {540, 225}, {-108, 225}});
  EXPECT_FALSE(autoFacePath(layer, sketch, {}, {}).has_value());  // no scale
  layer.autoFace.reset();
  EXPECT_FALSE(autoFacePath(layer, sketch, cal, {}).has_value());
}

TEST(EffectiveMillOp, PathCutsAndOlderPocketRecords) {
  records::Layer layer;
  EXPECT_FALSE(effectiveMillOp(layer).has_value());
  layer.millOp = opWith(MillCut::Path);
  EXPECT_FALSE(effectiveMillOp(layer).has_value());
  layer.millOp = opWith(MillCut::Pocket);
  EXPECT_EQ(effectiveMillOp(layer), layer.millOp);
  // An older record: the pocket defaults with its keys over them.
  records::Layer old;
  old.areaRough = {{"stepoverPct", 40}, {"stockToLeave", 0.02}};
  const auto op = effectiveMillOp(old);
  ASSERT_TRUE(op.has_value());
  EXPECT_EQ(op->cut, MillCut::Pocket);
  EXPECT_EQ(op->stepoverPct, 40);
  EXPECT_EQ(op->stockToLeave, 0.02);
  EXPECT_EQ(op->linkPct, 20);
}

}  // namespace
}  // namespace quorrel::estimate
