#include "app/estimate/lathe_geometry.h"

#include <gtest/gtest.h>

namespace quorrel::estimate {
namespace {

void expectPoints(const std::vector<ZrPoint>& got, const std::vector<ZrPoint>& want, double tol = 1e-9) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].z, want[i].z, tol) << "point " << i;
    EXPECT_NEAR(got[i].r, want[i].r, tol) << "point " << i;
  }
}

TEST(RadiusAt, InterpolatesAndTakesTheExtremeAtAStep) {
  const std::vector<ZrPoint> p{{0, 0.5}, {1, 0.5}, {1, 0.9}, {2, 0.9}, {3, 0.3}};
  EXPECT_EQ(radiusAt(p, 0.5, RadiusMode::Max), 0.5);
  // At the step the vertical segment offers both ends.
  EXPECT_EQ(radiusAt(p, 1, RadiusMode::Max), 0.9);
  EXPECT_EQ(radiusAt(p, 1, RadiusMode::Min), 0.5);
  EXPECT_NEAR(*radiusAt(p, 2.5, RadiusMode::Max), 0.6, 1e-12);
  // 1e-9 of slack at the ends; none beyond.
  EXPECT_TRUE(radiusAt(p, 3 + 5e-10, RadiusMode::Max).has_value());
  EXPECT_FALSE(radiusAt(p, 3.01, RadiusMode::Max).has_value());
  EXPECT_FALSE(radiusAt(p, -0.01, RadiusMode::Min).has_value());
  EXPECT_FALSE(radiusAt({{0, 1}}, 0, RadiusMode::Max).has_value());
}

TEST(ProfileEnvelope, MergesCollinearSamples) {
  // One sloped segment, sampled every 0.01 in, comes back as its two ends.
  expectPoints(profileEnvelope({{{0, 0}, {1, 1}}}), {{0, 0}, {1, 1}});
  // A roof of two segments keeps its ridge.
  expectPoints(profileEnvelope({{{0, 0.5}, {1, 1}}, {{1, 1}, {2, 0.5}}}), {{0, 0.5}, {1, 1}, {2, 0.5}});
}

TEST(ProfileEnvelope, OuterAndInnerOfOverlappingSegments) {
  // A long segment at r 1 over z 0..2 and a short one at r 1.5 over 0.5..1.5.
  const std::vector<ZrSegment> segs{{{0, 1}, {2, 1}}, {{0.5, 1.5}, {1.5, 1.5}}};
  expectPoints(profileEnvelope(segs, RadiusMode::Max),
               {{0, 1}, {0.5, 1}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 1}, {2, 1}});
  expectPoints(profileEnvelope(segs, RadiusMode::Min), {{0, 1}, {2, 1}});
  // With a range only its part is kept.
  expectPoints(profileEnvelope({{{0, 1}, {2, 1}}}, RadiusMode::Max, std::make_pair(0.5, 1.5)),
               {{0.5, 1}, {1.5, 1}});
  // Segments without z extent give nothing.
  EXPECT_TRUE(profileEnvelope({{{1, 0}, {1, 2}}}).empty());
}

TEST(ProfileEnvelope, HugeSpanIsBounded) {
  const auto env = profileEnvelope({{{0, 1}, {1e9, 1}}});
  expectPoints(env, {{0, 1}, {1e9, 1}}, 1e-3);
}

TEST(CoredHoleProfile, EndsWhereTheOutlineMeetsTheAxis) {
  // Wall r 0.4 from z 0 to 1, closed down to the axis at z 1 and back along
  // the axis (dropped). Start is z 0, the end nearer 0; the meeting at z 1 is
  // not nearer than the far end, so the hole is the whole wall.
  const std::vector<ZrSegment> hole{{{0, 0.4}, {1, 0.4}}, {{1, 0.4}, {1, 0}}, {{1, 0}, {0, 0}}};
  expectPoints(coredHoleProfile(hole), {{0, 0.4}, {1, 0.4}});
  // A meeting 0.005 in from the start is the mouth and is ignored; one at
  // z 0.6 ends the hole there.
  auto mouth = hole;
  mouth.push_back({{0.005, 0.2}, {0.005, 0}});
  expectPoints(coredHoleProfile(mouth), {{0, 0.4}, {1, 0.4}});
  auto blind = mouth;
  blind.push_back({{0.6, 0.2}, {0.6, 0}});
  expectPoints(coredHoleProfile(blind), {{0, 0.4}, {0.6, 0.4}});
  // Only axis segments: nothing.
  EXPECT_TRUE(coredHoleProfile({{{0, 0}, {1, 0}}}).empty());
}

TEST(CoredHoleProfile, StartIsTheEndNearerZero) {
  // The wall lies at z 2..3; the start is 2 and the hole runs to 3.
  expectPoints(coredHoleProfile({{{3, 0.3}, {2, 0.3}}}), {{2, 0.3}, {3, 0.3}});
}

TEST(IsInsideProfile, NeedsClearanceAtEverySegmentMiddle) {
  const std::vector<ZrPoint> outer{{0, 1}, {2, 1}};
  EXPECT_TRUE(isInsideProfile(outer, {{0, 0.5}, {2, 0.5}}));
  EXPECT_TRUE(isInsideProfile(outer, {{0, 0.995}, {2, 0.995}}));         // exactly 0.005 inside
  EXPECT_FALSE(isInsideProfile(outer, {{0, 0.996}, {2, 0.996}}));        // 0.004 inside
  EXPECT_FALSE(isInsideProfile(outer, {{1, 0.5}, {3, 0.5}, {5, 0.5}}));  // a middle beyond the outer
  EXPECT_FALSE(isInsideProfile(outer, {{0, 0.5}}));
}

TEST(MonotoneEnvelope, RunningExtremeRadius) {
  const std::vector<ZrPoint> p{{0, 0.5}, {1, 0.8}, {2, 0.6}, {3, 0.9}};
  expectPoints(monotoneEnvelope(p, TurnSide::Od), {{0, 0.5}, {1, 0.8}, {2, 0.8}, {3, 0.9}});
  expectPoints(monotoneEnvelope(p, TurnSide::Id), {{0, 0.5}, {1, 0.5}, {2, 0.5}, {3, 0.5}});
  // A repeated point is dropped.
  expectPoints(monotoneEnvelope({{0, 1}, {0, 1}, {1, 1}}, TurnSide::Od), {{0, 1}, {1, 1}});
  expectPoints(ascendingZ({{2, 1}, {0, 2}}), {{0, 2}, {2, 1}});
  expectPoints(ascendingZ({{0, 1}, {2, 2}}), {{0, 1}, {2, 2}});
}

TEST(LatheCycles, LabelsInMenuOrder) {
  const auto& cycles = latheCycles();
  ASSERT_EQ(cycles.size(), 9u);
  EXPECT_EQ(cycles[0].cycle, records::LatheCycle::Face);
  EXPECT_EQ(cycles[8].label, "Cutoff");
  EXPECT_EQ(cycleLabel(records::LatheCycle::OdRough), "OD rough");
  EXPECT_EQ(cycleLabel("id-finish"), "ID finish");
  EXPECT_EQ(cycleLabel("x"), "Turn");
  EXPECT_EQ(cycleLabel(""), "Turn");
}

}  // namespace
}  // namespace quorrel::estimate
