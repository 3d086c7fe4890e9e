/*
 * Pins the speed, feed and machining-time arithmetic to numbers worked out by hand, largely
 * through tables of cases run in a loop. Tests that need a tool build a plain one with a helper
 * and then change the property in question. The default speeds and feeds come from the built-in
 * materials, picked by position, so those expectations depend on that table's order and values as
 * well as on the formulas. Zero, negative and not-a-number inputs sit beside the ordinary cases.
 */
#include "app/tooling/feeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "app/tooling/catalog.h"
#include "app/tooling/materials.h"

namespace quorrel::tooling {
namespace {

using records::ToolType;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Leaves grade, feed mode, pitch and tip angle as a new record has them, so a test sees the
// defaults of the tool type until it sets one itself.
records::Tool tool(ToolType type, double diameter = 0.5, int flutes = 4) {
  records::Tool t;
  t.id = "t";
  t.type = type;
  t.diameter = diameter;
  t.flutes = flutes;
  return t;
}

// Relies on aluminum being the first built-in row; moving it would break the expected numbers of
// the per-type table below.
const records::Material& aluminum() { return builtinMaterials()[0]; }

TEST(Classification, ByToolType) {
  struct Case {
    ToolType type;
    FeedMode mode;
    HoleKind hole;
    double gradeFactor;  // with no grade set
  };
  // The factor is 1 throughout because it is relative to the grade a type has when none is set,
  // not to one common grade.
  const Case cases[] = {
      {ToolType::FaceMill, FeedMode::Ipt, HoleKind::None, 1},
      {ToolType::EndMill, FeedMode::Ipt, HoleKind::None, 1},
      {ToolType::ChamferMill, FeedMode::Ipt, HoleKind::None, 1},
      {ToolType::ThreadMill, FeedMode::Ipt, HoleKind::None, 1},
      {ToolType::Tap, FeedMode::Pitch, HoleKind::Tap, 1},
      {ToolType::Drill, FeedMode::Ipr, HoleKind::Drill, 1},
      {ToolType::SpotDrill, FeedMode::Ipr, HoleKind::Plain, 1},
      {ToolType::Countersink, FeedMode::Ipr, HoleKind::Plain, 1},
      {ToolType::Reamer, FeedMode::Ipr, HoleKind::Plain, 1},
      {ToolType::BoreBar, FeedMode::Ipr, HoleKind::Plain, 1},
      {ToolType::PortTool, FeedMode::Ipr, HoleKind::Plain, 1},
      {ToolType::TurnTool, FeedMode::Ipr, HoleKind::None, 1},
      {ToolType::Custom, FeedMode::Ipt, HoleKind::None, 1},  // no feed mode: per tooth, no hole cycle
      {ToolType::Other, FeedMode::Ipr, HoleKind::None, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const auto t = tool(c.type);
    EXPECT_EQ(feedModeOf(t), c.mode);
    EXPECT_EQ(holeKindOf(t), c.hole);
    EXPECT_EQ(gradeFactor(t), c.gradeFactor);
  }

  // A custom tool has no fixed behaviour: choosing a per-rev feed also turns it from a path cutter
  // into a plain hole tool.
  auto custom = tool(ToolType::Custom);
  custom.feedMode = FeedMode::Ipr;
  EXPECT_EQ(feedModeOf(custom), FeedMode::Ipr);
  EXPECT_EQ(holeKindOf(custom), HoleKind::Plain);

  // A tap without a grade counts as HSS, so carbide doubles its speed; an end mill counts as
  // carbide, so HSS cuts it to 0.3.
  auto tap = tool(ToolType::Tap);
  EXPECT_EQ(gradeOf(tap), Grade::Hss);
  tap.grade = Grade::Carbide;
  EXPECT_EQ(gradeFactor(tap), 2);
  auto mill = tool(ToolType::EndMill);
  EXPECT_EQ(gradeOf(mill), Grade::Carbide);
  mill.grade = Grade::Hss;
  EXPECT_EQ(gradeFactor(mill), 0.3);

  EXPECT_TRUE(isMillToolType(ToolType::Custom));
  EXPECT_FALSE(isMillToolType(ToolType::Drill));
  EXPECT_TRUE(hasTipAngle(ToolType::ChamferMill));
  EXPECT_FALSE(hasTipAngle(ToolType::Drill));
  EXPECT_TRUE(hasPitch(ToolType::ThreadMill));
  EXPECT_FALSE(hasPitch(ToolType::EndMill));
}

// The percentages are chosen to land on a tie at the fifth decimal: 1 % of 0.125 is 0.00125 and
// 0.77 % of 0.5 is 0.00385. Binary fractions may hold such a tie slightly low, yet both must round
// up.
TEST(ChipLoad, ChipLoadWinsElsePercentRoundedHalfUp) {
  records::CuttingEntry e;
  e.chipLoad = 0.004;
  e.chipLoadPctOfDia = 1;
  EXPECT_EQ(chipLoadFor(e, 0.5), 0.004);
  e.chipLoad = 0;                                   // not above 0: the percentage counts
  EXPECT_DOUBLE_EQ(chipLoadFor(e, 0.125), 0.0013);  // 0.00125 goes up
  e.chipLoadPctOfDia = 0.77;
  EXPECT_DOUBLE_EQ(chipLoadFor(e, 0.5), 0.0039);  // 0.00385 goes up
  EXPECT_EQ(chipLoadFor(e, 0), 0);
  EXPECT_EQ(chipLoadFor(records::CuttingEntry{}, 0.5), 0);
}

TEST(SpeedsAndFeeds, Table) {
  struct Case {
    const char* what;
    CutRequest req;
    double rpm, feed;
    bool rpmCapped, feedCapped;
  };
  // rpm is sfm times 12 over the circumference in inches, so 1000 sfm gives 12000 / (pi * 0.5),
  // about 7639. The tap runs at 100 sfm, hence 1200.
  const double endmillRpm = 12000 / (std::numbers::pi * 0.5);
  const double tapRpm = 1200 / (std::numbers::pi * 0.25);
  // In the capped tap case 1000 sfm asks for about 15279 rpm, held to 10000. At 0.05 pitch that
  // feeds 500 ipm, over the 400 limit, so the spindle drops to 400 / 0.05 = 8000 to keep feed and
  // pitch in step. The final speed is below the rpm limit, so only the feed is reported as capped.
  // A per-tooth feed has no such tie and keeps its rpm.
  const Case cases[] = {
      {"1/2 end mill, nothing capped",
       {1000, 0.5, FeedMode::Ipt, 0.005, 4, {}, 10000, 400, {}},
       endmillRpm,
       endmillRpm * 0.02,
       false,
       false},
      {"per-tooth feed capped, rpm stays",
       {1000, 0.5, FeedMode::Ipt, 0.005, 4, {}, 10000, 100, {}},
       endmillRpm,
       100,
       false,
       true},
      {"rpm capped", {1000, 0.25, FeedMode::Ipr, 0.005, 2, {}, 10000, 0, {}}, 10000, 50, true, false},
      {"50 % override on a per-tooth feed",
       {1000, 0.5, FeedMode::Ipt, 0.005, 4, {}, 0, 0, 50.0},
       endmillRpm,
       endmillRpm * 0.01,
       false,
       false},
      {"tap ignores the override",
       {100, 0.25, FeedMode::Pitch, 0, 4, 0.05, 0, 0, 50.0},
       tapRpm,
       tapRpm * 0.05,
       false,
       false},
      {"tap: feed cap after rpm cap slows the spindle",
       {1000, 0.25, FeedMode::Pitch, 0, 4, 0.05, 10000, 400, {}},
       8000,
       400,
       false,
       true},
      {"tap without a pitch", {100, 0.25, FeedMode::Pitch, 0, 4, {}, 0, 400, {}}, tapRpm, 0, false, false},
      {"zero diameter", {1000, 0, FeedMode::Ipt, 0.005, 4, {}, 10000, 400, {}}, 0, 0, false, false},
      {"negative override",
       {1000, 0.5, FeedMode::Ipt, 0.005, 4, {}, 0, 0, -20.0},
       endmillRpm,
       0,
       false,
       false},
      {"not-a-number speed", {kNaN, 0.5, FeedMode::Ipt, 0.005, 4, {}, 0, 0, {}}, 0, 0, false, false},
      {"not-a-number chip load",
       {1000, 0.5, FeedMode::Ipr, kNaN, 4, {}, 0, 0, {}},
       endmillRpm,
       0,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CutSpeeds s = speedsAndFeeds(c.req);
    // The tolerance absorbs rounding when the code multiplies in another order than the expected
    // value does.
    EXPECT_NEAR(s.rpm, c.rpm, 1e-9);
    EXPECT_NEAR(s.feed, c.feed, 1e-9);
    EXPECT_EQ(s.rpmCapped, c.rpmCapped);
    EXPECT_EQ(s.feedCapped, c.feedCapped);
  }
  // The worked example, as shown to one decimal.
  const auto s = speedsAndFeeds(cases[0].req);
  EXPECT_NEAR(s.rpm, 7639.4, 0.05);
  EXPECT_NEAR(s.feed, 152.8, 0.05);
}

TEST(DepthPassCount, Table) {
  struct Case {
    double total, perPass;
    int passes;
  };
  // A bare round-up of 0.14 / 0.02 would give 8 passes, so a tiny excess has to be forgiven, while
  // 0.31 / 0.1 = 3.1 still needs 4. The last case has a quotient of 1e24, far beyond an int, and
  // must be limited before it is converted.
  const Case cases[] = {
      {0.14, 0.02, 7},  // the quotient is a hair above 7 in binary
      {0.31, 0.1, 4},  {0.1, 0.1, 1},  {0.5, 0, 1},
      {0.5, 0.6, 1},   {0, 0.1, 1},    {-1, 0.1, 1},
      {kNaN, 0.1, 1},  {0.5, kNaN, 1}, {1e12, 1e-12, kMaxCount},  // absurd input stays finite
  };
  for (const Case& c : cases) {
    EXPECT_EQ(depthPassCount(c.total, c.perPass), c.passes) << c.total << " / " << c.perPass;
  }
}

TEST(HoleAndCutMinutes, Table) {
  EXPECT_EQ(approachAllowance(HoleKind::Tap), 0.25);
  EXPECT_EQ(approachAllowance(HoleKind::Drill), 0.125);
  // A tap feeds in and back out, so 0.5 depth plus 0.25 approach counts twice: 1.5 in at 10 ipm is
  // 0.15 min, plus one second of dwell.
  EXPECT_DOUBLE_EQ(holeFeedMinutes(HoleKind::Tap, 0.5, 10, 1), 2 * 0.75 / 10 + 1.0 / 60);
  // A negative dwell counts as none and must not shorten the cycle.
  EXPECT_DOUBLE_EQ(holeFeedMinutes(HoleKind::Tap, 0.5, 10, -5), 0.15);
  EXPECT_DOUBLE_EQ(holeFeedMinutes(HoleKind::Plain, 0.5, 10), 0.0625);
  EXPECT_EQ(holeFeedMinutes(HoleKind::Drill, 0.5, 0), 0);
  // Without depth there is no hole, so the approach alone is not charged either.
  EXPECT_EQ(holeFeedMinutes(HoleKind::Drill, 0, 10), 0);

  EXPECT_DOUBLE_EQ(cutMinutes(10, 3, 20), 1.5);
  EXPECT_DOUBLE_EQ(cutMinutes(10, 0, 20), 0.5);  // at least one pass
  EXPECT_EQ(cutMinutes(10, 3, 0), 0);
  EXPECT_EQ(cutMinutes(-1, 3, 20), 0);

  EXPECT_DOUBLE_EQ(pageToInches(144, 72), 2);
  EXPECT_EQ(pageToInches(144, 0), 0);
  // The segments are 5 (a 3-4-5 triangle) and 6 long.
  const records::Point pts[] = {{0, 0}, {3, 4}, {3, 10}};
  EXPECT_DOUBLE_EQ(polylineLength(pts), 11);
  EXPECT_EQ(polylineLength({}), 0);
}

TEST(DrillCycleTimes, PeckCycles) {
  using records::DrillCycle::G73, records::DrillCycle::G81, records::DrillCycle::G83;
  // 1 in deep, 0.125 approach, 0.25 pecks: 5 pecks and 4 retracts.
  const auto g83 = drillCycleTimes(G83, 1.0, 0.125, 0.25, 10, 800, 0.25);
  // The approach is pecked too: 1.125 / 0.25 = 4.5, rounded up to 5.
  EXPECT_EQ(g83.pecks, 5);
  // Each of the 4 returns stops 0.02 above the last bottom, and that gap is fed through again.
  EXPECT_DOUBLE_EQ(g83.feedMin, (1.125 + 4 * 0.02) / 10);
  // The retracts start at 0.25, 0.5, 0.75 and 1.0, together 2.5 in out. The way back is 4 * 0.02
  // shorter, 2.42 in, which makes 4.92 in at the rapid rate.
  EXPECT_DOUBLE_EQ(g83.betweenPecksMin, 4.92 / 800 + 4 * 0.25 / 60);

  const auto g73 = drillCycleTimes(G73, 1.0, 0.125, 0.25, 10, 800, 0.1);
  EXPECT_EQ(g73.pecks, 5);
  // Breaking chips only backs off 0.02 for each of the 4 retracts, 0.08 in altogether, instead of
  // leaving the hole.
  EXPECT_DOUBLE_EQ(g73.betweenPecksMin, 0.08 / 800 + 4 * 0.1 / 60);

  // G81 ignores both the peck and the pause it is given: 1.125 in at 10 ipm.
  const auto g81 = drillCycleTimes(G81, 1.0, 0.125, 0.25, 10, 800, 0.25);
  EXPECT_EQ(g81.pecks, 1);
  EXPECT_DOUBLE_EQ(g81.feedMin, 0.1125);
  EXPECT_EQ(g81.betweenPecksMin, 0);

  // A peck as deep as the hole, or none, is one straight feed whatever the cycle.
  for (double peck : {1.125, 2.0, 0.0, -1.0}) {
    const auto one = drillCycleTimes(G83, 1.0, 0.125, peck, 10, 800, 0.25);
    EXPECT_EQ(one.pecks, 1) << peck;
    EXPECT_DOUBLE_EQ(one.feedMin, 0.1125);
    EXPECT_EQ(one.betweenPecksMin, 0);
  }
  // No rapid rate: only the pauses cost time between pecks.
  EXPECT_DOUBLE_EQ(drillCycleTimes(G83, 1.0, 0.125, 0.25, 10, 0, 0.25).betweenPecksMin, 4 * 0.25 / 60);
  // A feed of zero yields an empty cycle rather than a division by zero, and the count falls back
  // to 1.
  const auto none = drillCycleTimes(G83, 1.0, 0.125, 0.25, 0, 800, 0.25);
  EXPECT_EQ(none.pecks, 1);
  EXPECT_EQ(none.feedMin, 0);
}

TEST(RapidMinutes, MinimumTimeAndZMoves) {
  records::Machine m =
      defaultMachineFor(records::MachineType::Mill);  // clearance 1, rapidZ 800, 0.5 s minimum
  // A move of no length still costs the half-second minimum, with no Z time on top; a negative
  // distance is treated alike.
  EXPECT_DOUBLE_EQ(rapidMinutes(0, m), 0.5 / 60);
  // 100 in across takes 0.1 min, then 1 in up and 1 in down at 800 ipm add 2 / 800.
  EXPECT_DOUBLE_EQ(rapidMinutes(100, m), 0.1 + 2.0 / 800);
  EXPECT_DOUBLE_EQ(rapidMinutes(-5, m), 0.5 / 60);
  // With both rates and the minimum at zero the result must be 0, not infinity.
  m.rapidXY = 0;
  m.rapidZ = 0;
  m.minRapidMoveSec = 0;
  EXPECT_EQ(rapidMinutes(100, m), 0);

  EXPECT_DOUBLE_EQ(moveMinutes(10, 100, 0.5), 0.1);
  // 0.1 in at 100 ipm is 0.06 s, so the half-second minimum applies. Unlike the rapid between
  // cuts, a zero distance below costs nothing.
  EXPECT_DOUBLE_EQ(moveMinutes(0.1, 100, 0.5), 0.5 / 60);
  EXPECT_EQ(moveMinutes(0, 100, 0.5), 0);
  EXPECT_EQ(moveMinutes(10, 0, 0.5), 0);
}

TEST(DefaultCutting, PerToolTypeInAluminum) {
  struct Case {
    const char* what;
    records::Tool tool;
    double sfm, feedPer;
  };
  auto hssMill = tool(ToolType::EndMill);
  hssMill.grade = Grade::Hss;
  auto carbideTap = tool(ToolType::Tap, 0.25);
  carbideTap.grade = Grade::Carbide;
  auto customIpr = tool(ToolType::Custom);
  customIpr.feedMode = FeedMode::Ipr;
  auto other = tool(ToolType::Other);
  other.otherType = "broach";
  // The aluminum row gives 1000 sfm and 1 % for end mills, 400 sfm and 2.5 % for drills. Against
  // the drill, a countersink is expected at half speed and half feed, a reamer at half speed and
  // double feed. The thread mill takes half the end mill's percentage: 0.001875, rounded to
  // 0.0019. A tap's feed stays 0 because its pitch sets it.
  const Case cases[] = {
      {"face mill", tool(ToolType::FaceMill, 3, 5), 1500, 0.006},
      {"end mill", tool(ToolType::EndMill), 1000, 0.005},
      {"hss end mill at 30 %", hssMill, 300, 0.005},
      {"chamfer mill", tool(ToolType::ChamferMill), 1000, 0.005},
      {"drill", tool(ToolType::Drill, 0.25, 2), 400, 0.0063},  // 0.00625 goes up
      {"spot drill", tool(ToolType::SpotDrill), 400, 0.0125},
      {"countersink", tool(ToolType::Countersink), 200, 0.0063},
      {"reamer", tool(ToolType::Reamer), 200, 0.025},
      {"port tool", tool(ToolType::PortTool), 240, 0.004},
      {"bore bar", tool(ToolType::BoreBar), 1000, 0.004},
      {"tap", tool(ToolType::Tap, 0.25), 100, 0},
      {"carbide tap at twice", carbideTap, 200, 0},
      {"thread mill", tool(ToolType::ThreadMill, 0.375), 1000, 0.0019},
      {"turning tool", tool(ToolType::TurnTool), 1250, 0.012},
      {"custom per tooth", tool(ToolType::Custom), 1000, 0.005},
      {"custom per rev", customIpr, 400, 0.0125},
      {"unknown type: fed per rev, the drill rule", other, 400, 0.0125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto d = defaultCutting(aluminum(), c.tool);
    EXPECT_EQ(d.sfm, c.sfm);
    EXPECT_DOUBLE_EQ(d.feedPer, c.feedPer);
  }
}

TEST(DefaultCutting, RowsWithoutTurningAndWholeSpeeds) {
  // This is a copy, so dropping its turning data leaves the shared built-in row alone.
  records::Material m = builtinMaterials()[14];  // Monel: face mill 115 sfm
  m.turning.reset();
  // Without turning data the speed falls back to the face mill's 115 sfm; the bore bar below gets
  // 0.8 of that, 92.
  EXPECT_EQ(defaultCutting(m, tool(ToolType::TurnTool)).sfm, 115);
  EXPECT_EQ(defaultCutting(m, tool(ToolType::TurnTool)).feedPer, 0.012);
  EXPECT_EQ(defaultCutting(m, tool(ToolType::BoreBar)).sfm, 92);
  auto hssFace = tool(ToolType::FaceMill, 2, 4);
  hssFace.grade = Grade::Hss;
  EXPECT_EQ(defaultCutting(m, hssFace).sfm, 35);  // 34.5 goes up
}

TEST(EffectiveDiameter, PointedToolsSunkToADepth) {
  auto spot = tool(ToolType::SpotDrill, 0.5, 2);
  spot.tipAngle = 90;
  // A 90 degree point widens by twice the depth: 2 * 0.1 * tan(45) = 0.2.
  EXPECT_DOUBLE_EQ(effectiveDiameter(spot, 0.1), 0.2);
  // At 1 in deep the cone would be 2 in wide, so the tool's own diameter is the limit. A depth of
  // 0 also gives the full diameter.
  EXPECT_DOUBLE_EQ(effectiveDiameter(spot, 1), 0.5);
  EXPECT_DOUBLE_EQ(effectiveDiameter(spot, 0), 0.5);
  // Only angles strictly between 0 and 180 describe a cone; anything else falls back to the full
  // diameter.
  for (double bad : {0.0, 180.0, 270.0, -90.0, kNaN}) {
    spot.tipAngle = bad;
    EXPECT_DOUBLE_EQ(effectiveDiameter(spot, 0.1), 0.5) << bad;
  }
  auto chamfer = tool(ToolType::ChamferMill);
  chamfer.tipAngle = 90;
  // A chamfer mill has a tip angle, yet its depth does not narrow the diameter used.
  EXPECT_DOUBLE_EQ(effectiveDiameter(chamfer, 0.1), 0.5);
}

TEST(TimeDisplay, MinutesAndSeconds) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Rounding comes before the split into minutes and seconds, so 59.6 shows as 1:00 and not 0:60.
  const Case cases[] = {
      {5, "0:05"},   {59.6, "1:00"}, {59.4, "0:59"}, {4500, "75:00"}, {3601, "60:01"},
      {0.5, "0:01"}, {-3, "0:00"},   {kNaN, "0:00"}, {kInf, "0:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatMinSec(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(toSeconds(1.5), 90);
  EXPECT_EQ(toSeconds(kNaN), 0);
  EXPECT_EQ(toSeconds(-1), 0);
}

}  // namespace
}  // namespace quorrel::tooling
