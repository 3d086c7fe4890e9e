#include "app/estimate/lathe_passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace quorrel::estimate {
namespace {

constexpr double kPi = std::numbers::pi;

// A spindle held to 500 rpm at every radius below about 3.8 in (1000 sfm x
// 12 / (pi x 2r) > 500): with ipr 0.01 every cut here is fed at 5 in/min.
const TurnParams kFlatFeed{1000, 0.01, 500, 0};

TEST(TurnFeeds, SpindleAndFeedAtRadius) {
  // 600 sfm at r = 1: 600 x 12 / (pi x 2) = 1145.916 rpm.
  const TurnParams free{600, 0.01, 0, 0};
  EXPECT_NEAR(turnRpm(1, free), 7200 / (2 * kPi), 1e-9);
  EXPECT_NEAR(feedAtRadius(1, free), 7200 / (2 * kPi) * 0.01, 1e-9);
  // Held to 1000 rpm, so 10 in/min; held again to a 5 in/min feed limit.
  EXPECT_DOUBLE_EQ(turnRpm(1, {600, 0.01, 1000, 0}), 1000);
  EXPECT_DOUBLE_EQ(feedAtRadius(1, {600, 0.01, 1000, 0}), 10);
  EXPECT_DOUBLE_EQ(feedAtRadius(1, {600, 0.01, 1000, 5}), 5);
  // On the axis without limits the feed is infinite and a pass there costs 0.
  EXPECT_TRUE(std::isinf(turnRpm(0, free)));
  EXPECT_TRUE(std::isinf(feedAtRadius(0, free)));
  EXPECT_EQ(passMinutes({0, 0, 1, 1}, free), 0);
  // With a spindle limit the axis turns at the limit.
  EXPECT_DOUBLE_EQ(feedAtRadius(0, {600, 0.01, 1000, 0}), 10);
  // No feed per rev, no feed.
  EXPECT_EQ(feedAtRadius(1, {600, 0, 0, 0}), 0);
  EXPECT_EQ(passMinutes({1, 0, 2, 1}, {600, 0, 0, 0}), 0);
}

TEST(TurnFeeds, PathMinutes) {
  // 0.7 in along z at a flat 5 in/min: 0.14 min (14 steps of 0.05; the
  // quotient 0.7 / 0.05 is not exact in binary, hence the tolerance).
  EXPECT_NEAR(pathMinutes({{0, 1}, {0.7, 1}}, kFlatFeed), 0.14, 1e-9);
  // Facing from r = 1.25 to the axis at constant surface speed, no limits:
  // feed(r) = sfm x 12 x ipr / (2 pi r), so t = integral of 2 pi r dr /
  // (12 sfm ipr) = pi R^2 / (12 sfm ipr); the midpoint steps are exact for
  // this integrand. 500 sfm, 0.01 ipr: pi x 1.5625 / 60 = 0.0818123 min.
  const TurnParams css{500, 0.01, 0, 0};
  EXPECT_NEAR(pathMinutes({{0, 1.25}, {0, 0}}, css), kPi * 1.5625 / 60, 1e-9);
  EXPECT_NEAR(zrLength({{0, 0}, {3, 4}, {3, 5}}), 6, 1e-12);
  EXPECT_EQ(pathMinutes({{0, 1}}, kFlatFeed), 0);
}

TEST(TurnFeeds, PathMinutesOfAHugeSpanStaysBounded) {
  // A wrong scale can make a path thousands of inches long; the time stays
  // right (L / feed) while the step count is capped.
  const double m = pathMinutes({{0, 1}, {1e7, 1}}, kFlatFeed);
  EXPECT_NEAR(m, 1e7 / 5, 1e-3);
}

TEST(RoughingPasses, BarToStraightProfile) {
  // Bar r 1.0, profile r 0.7 over z 0..2, allowance 0.01, doc 0.1:
  // final 0.71, count = ceil(0.29 / 0.1 - 0.05) = ceil(2.85) = 3 passes at
  // 0.9, 0.8 and exactly 0.71, each over the whole length.
  const auto passes = roughingPasses(TurnSide::Od, {1.0, 2.0}, {{0, 0.7}, {2, 0.7}}, 0.1, 0.01);
  ASSERT_EQ(passes.size(), 3u);
  const double radii[] = {0.9, 0.8, 0.71};
  const double tops[] = {1.0, 0.9, 0.8};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(passes[i].r, radii[i], 1e-12);
    EXPECT_EQ(passes[i].z0, 0);
    EXPECT_NEAR(passes[i].len, 2.0, 1e-12);
    EXPECT_NEAR(passes[i].top, tops[i], 1e-12);
  }
  EXPECT_EQ(passes[2].r, 0.71);  // the last pass is exactly the final radius
}

TEST(RoughingPasses, PassCountSlack) {
  // Depth to cut in units of doc, then the pass count:
  // 2.04 - 0.05 = 1.99 -> 2; 2.06 - 0.05 = 2.01 -> 3; 1.0 -> 1.
  struct Case {
    double depthInDocs;
    std::size_t passes;
  };
  for (const Case c : {Case{2.04, 2}, Case{2.06, 3}, Case{1.0, 1}, Case{0.3, 1}}) {
    const double profileR = 1.0 - c.depthInDocs * 0.1;
    const auto passes = roughingPasses(TurnSide::Od, {1.0, 1.0}, {{0, profileR}, {1, profileR}}, 0.1, 0);
    EXPECT_EQ(passes.size(), c.passes) << c.depthInDocs;
  }
}

TEST(RoughingPasses, NothingToRough) {
  const std::vector<ZrPoint> profile{{0, 0.7}, {2, 0.7}};
  EXPECT_TRUE(roughingPasses(TurnSide::Od, {1, 2}, profile, 0, 0.01).empty());    // no doc
  EXPECT_TRUE(roughingPasses(TurnSide::Od, {0.7, 2}, profile, 0.1, 0).empty());   // final at the stock
  EXPECT_TRUE(roughingPasses(TurnSide::Od, {1, 0}, profile, 0.1, 0).empty());     // no length
  EXPECT_TRUE(roughingPasses(TurnSide::Od, {1, 2}, {{0, 0.7}}, 0.1, 0).empty());  // one point
  EXPECT_TRUE(roughingPasses(TurnSide::Id, {0.8, 2}, profile, 0.1, 0).empty());   // bore beyond part
  EXPECT_TRUE(roughingPasses(TurnSide::Od, {1, 2}, profile, NAN, 0).empty());
}

// Profile r 0.5 with a collar of r 0.9 over z 1..1.5, bar r 1 x 3 long.
// doc 0.3, no allowance: count = ceil(0.5 / 0.3 - 0.05) = 2, radii 0.7, 0.5.
const std::vector<ZrPoint> kCollar{{0, 0.5}, {1, 0.5}, {1, 0.9}, {1.5, 0.9}, {1.5, 0.5}, {3, 0.5}};

TEST(RoughingPasses, StepEndsThePassWithoutUndercuts) {
  // Each pass runs from z 0 until the collar wall at z 1 blocks it.
  const auto passes = roughingPasses(TurnSide::Od, {1, 3}, kCollar, 0.3, 0, false);
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_NEAR(passes[0].r, 0.7, 1e-12);
  EXPECT_NEAR(passes[1].r, 0.5, 1e-12);
  for (const auto& p : passes) {
    EXPECT_EQ(p.z0, 0);
    EXPECT_NEAR(p.len, 1.0, 1e-9);
  }
}

TEST(RoughingPasses, UndercutsContinueBeyondTheStep) {
  // With undercuts the walk goes on past the collar: the first clear sample
  // after z 1.5 is 1.505, and the run lasts to the end of the part (z 3).
  const auto passes = roughingPasses(TurnSide::Od, {1, 3}, kCollar, 0.3, 0, true);
  ASSERT_EQ(passes.size(), 4u);
  // Outermost radius first, then by z.
  EXPECT_NEAR(passes[0].r, 0.7, 1e-12);
  EXPECT_EQ(passes[0].z0, 0);
  EXPECT_NEAR(passes[0].len, 1.0, 1e-9);
  EXPECT_NEAR(passes[1].r, 0.7, 1e-12);
  EXPECT_NEAR(passes[1].z0, 1.505, 1e-9);
  EXPECT_NEAR(passes[1].len, 1.495, 1e-9);
  EXPECT_NEAR(passes[2].r, 0.5, 1e-12);
  EXPECT_NEAR(passes[3].z0, 1.505, 1e-9);
  EXPECT_NEAR(passes[3].top, 0.7, 1e-12);
}

TEST(RoughingPasses, BoundaryLimitsCutsToWhereMaterialIs) {
  // Shaped stock: r 0.6 over z 0..1, then r 1.0 over z 1..2; profile r 0.5;
  // bar r 1, doc 0.25: passes at 0.75 and 0.5. At 0.75 the stock below z 1
  // lies inside the pass (0.6 < 0.753), so it cuts only z 1..2; at 0.5 the
  // whole length has material.
  const std::vector<ZrPoint> boundary{{0, 0.6}, {1, 0.6}, {1, 1.0}, {2, 1.0}};
  const auto passes = roughingPasses(TurnSide::Od, {1, 2}, {{0, 0.5}, {2, 0.5}}, 0.25, 0, false, boundary);
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_NEAR(passes[0].r, 0.75, 1e-12);
  EXPECT_NEAR(passes[0].z0, 1.0, 1e-9);
  EXPECT_NEAR(passes[0].len, 1.0, 1e-9);
  EXPECT_NEAR(passes[1].r, 0.5, 1e-12);
  EXPECT_EQ(passes[1].z0, 0);
  EXPECT_NEAR(passes[1].len, 2.0, 1e-9);
  // A boundary everywhere inside the pass radius leaves that pass out.
  const auto none =
      roughingPasses(TurnSide::Od, {1, 2}, {{0, 0.5}, {2, 0.5}}, 0.25, 0, false, {{0, 0.6}, {2, 0.6}});
  ASSERT_EQ(none.size(), 1u);
  EXPECT_NEAR(none[0].r, 0.5, 1e-12);
}

TEST(RoughingPasses, Boring) {
  // Bore r 0.25 to a profile r 0.5 with 0.01 allowance, doc 0.1: final 0.49,
  // count = ceil(0.24 / 0.1 - 0.05) = 3 at 0.35, 0.45, 0.49, innermost first.
  const auto passes = roughingPasses(TurnSide::Id, {0.25, 1}, {{0, 0.5}, {1, 0.5}}, 0.1, 0.01);
  ASSERT_EQ(passes.size(), 3u);
  EXPECT_NEAR(passes[0].r, 0.35, 1e-12);
  EXPECT_NEAR(passes[1].r, 0.45, 1e-12);
  EXPECT_EQ(passes[2].r, 0.49);
  EXPECT_NEAR(passes[2].len, 1.0, 1e-9);
}

TEST(RoughingPasses, AbsurdInputStaysBounded) {
  // A tiny doc over a long bar: capped work, still ends at the final radius.
  const auto passes = roughingPasses(TurnSide::Od, {100, 5000}, {{0, 1}, {5000, 1}}, 1e-9, 0);
  ASSERT_FALSE(passes.empty());
  EXPECT_EQ(passes.back().r, 1);
  // A profile entirely below z = 0 gives nothing rather than a wild loop.
  EXPECT_TRUE(roughingPasses(TurnSide::Od, {1, 2}, {{-3, 0.5}, {-1, 0.5}}, 0.1, 0).empty());
}

TEST(GrooveBox, PlungesAndFinish) {
  // 0.3 wide, 0.125 tool: 1 + ceil(0.175 / 0.1 - 1e-6) = 3 plunges and a
  // finish pass. From r 1 to 0.8 at a flat 5 in/min: each plunge 1.02 ->
  // 0.8 = 0.22 in; finish 0.2 down + 0.175 along + 0.2 up = 0.575 in.
  const BoxGroove g = grooveBoxPlunges(1.0, 0.8, 0.3, 0.125, kFlatFeed);
  EXPECT_EQ(g.plunges, 3);
  EXPECT_TRUE(g.finish);
  EXPECT_NEAR(g.depth, 0.2, 1e-12);
  EXPECT_NEAR(g.pathLen, 3 * 0.22 + 0.575, 1e-9);
  EXPECT_NEAR(g.cutMin, (3 * 0.22 + 0.575) / 5, 1e-9);
  // 0.25 wide with the same tool: 1 + ceil(1.25 - 1e-6) = 3 plunges.
  EXPECT_EQ(grooveBoxPlunges(1.0, 0.8, 0.25, 0.125, kFlatFeed).plunges, 3);
  // No wider than the tool (within 1e-6): one plunge, no finish.
  const BoxGroove one = grooveBoxPlunges(1.0, 0.8, 0.1250005, 0.125, kFlatFeed);
  EXPECT_EQ(one.plunges, 1);
  EXPECT_FALSE(one.finish);
  EXPECT_NEAR(one.pathLen, 0.22, 1e-9);
  // An internal groove starts 0.02 inside the bore: 0.5 -> 0.48 ... 0.7.
  EXPECT_NEAR(grooveBoxPlunges(0.5, 0.7, 0.1, 0.125, kFlatFeed).pathLen, 0.22, 1e-9);
  // No depth or width: nothing.
  EXPECT_EQ(grooveBoxPlunges(1, 1, 0.3, 0.125, kFlatFeed).plunges, 0);
  EXPECT_EQ(grooveBoxPlunges(1, 0.8, 0, 0.125, kFlatFeed).plunges, 0);
}

// A square groove traced down, across and back up: 0.3 wide, r 1 to 0.8.
const std::vector<ZrPoint> kSquareGroove{{0, 1}, {0, 0.8}, {0.3, 0.8}, {0.3, 1}};

TEST(GrooveProfile, PlungesSpreadAcrossTheGroove) {
  // Tool 0.125: 3 plunges at z 0, 0.0875, 0.175 (spread over span - w =
  // 0.175), each from 1.02 to 0.8 (0.22 in); the finish pass follows the
  // whole profile (0.7 in). At 5 in/min: (0.66 + 0.7) / 5 min. Retract: 3 x
  // 0.2 plus the deepest plunge once more = 0.8.
  const GrooveCut g = grooveProfilePlunges(kSquareGroove, 0.125, false, kFlatFeed);
  ASSERT_EQ(g.plunges.size(), 3u);
  const double lefts[] = {0, 0.0875, 0.175};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(g.plunges[i].z, lefts[i], 1e-12);
    EXPECT_NEAR(g.plunges[i].w, 0.125, 1e-12);
    EXPECT_EQ(g.plunges[i].rStart, 1);
    EXPECT_NEAR(g.plunges[i].rBottom, 0.8, 1e-12);
  }
  EXPECT_NEAR(g.pathLen, 1.36, 1e-9);
  EXPECT_NEAR(g.cutMin, 1.36 / 5, 1e-9);
  EXPECT_NEAR(g.retract, 0.8, 1e-9);
}

TEST(GrooveProfile, WallsAtTheToolEdgeDoNotStopThePlunge) {
  // A tool exactly as wide as the groove: one plunge to the bottom, not a
  // plunge stopped by the walls it only touches.
  const GrooveCut g = grooveProfilePlunges(kSquareGroove, 0.3, false, kFlatFeed);
  ASSERT_EQ(g.plunges.size(), 1u);
  EXPECT_NEAR(g.plunges[0].rBottom, 0.8, 1e-12);
  EXPECT_NEAR(g.pathLen, 0.22 + 0.7, 1e-9);
  // Inside a bore: surface 0.5 (the least radius), plunge from 0.48 to 0.7.
  const GrooveCut in =
      grooveProfilePlunges({{0, 0.5}, {0, 0.7}, {0.2, 0.7}, {0.2, 0.5}}, 0.2, true, kFlatFeed);
  ASSERT_EQ(in.plunges.size(), 1u);
  EXPECT_NEAR(in.plunges[0].rBottom, 0.7, 1e-12);
  EXPECT_NEAR(in.pathLen, 0.22 + 0.6, 1e-9);
}

TEST(GrooveProfile, NothingToPlunge) {
  EXPECT_TRUE(grooveProfilePlunges({{0, 1}}, 0.125, false, kFlatFeed).plunges.empty());
  // A profile without z extent, and one that never leaves the surface.
  EXPECT_TRUE(grooveProfilePlunges({{0, 1}, {0, 0.8}}, 0.125, false, kFlatFeed).plunges.empty());
  const GrooveCut flat = grooveProfilePlunges({{0, 1}, {0.3, 1}}, 0.125, false, kFlatFeed);
  EXPECT_TRUE(flat.plunges.empty());
  EXPECT_EQ(flat.cutMin, 0);
  EXPECT_EQ(flat.pathLen, 0);
}

TEST(Thread, PassCountAndRunout) {
  // ceil(0.6134 x pitch / 0.004) held to 6..24, plus 2.
  struct Case {
    double pitch;
    int passes;
  };
  for (const Case c : {Case{0, 0}, Case{-1, 0}, Case{0.004, 8}, Case{1.0 / 16, 12}, Case{0.1, 18},
                       Case{1, 26}, Case{NAN, 0}}) {
    EXPECT_EQ(threadPassCount(c.pitch), c.passes) << c.pitch;
  }
  // 0.1 for pitches up to 1/30, 3 x pitch above.
  EXPECT_NEAR(threadRunout(1.0 / 30), 0.1, 1e-15);
  EXPECT_NEAR(threadRunout(0.05), 0.15, 1e-15);
  EXPECT_EQ(threadRunout(0.02), 0.1);
}

}  // namespace
}  // namespace quorrel::estimate
