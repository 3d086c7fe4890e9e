#include "app/estimate/lathe_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/estimate/setup_time.h"
#include "app/tooling/catalog.h"
#include "app/tooling/materials.h"

namespace quorrel::estimate {
namespace {

using records::LatheCycle;
using records::Point;
using records::ToolType;

constexpr double kPi = std::numbers::pi;

// Default Lathe: rapids 800 across (radial) and 1000 along the axis,
// clearance 0.25, shortest rapid 0.5 s (m = 1/120 min), 3500 rpm, 200 in/min.
const records::Machine& lathe() { return tooling::defaultMachineFor(records::MachineType::Lathe); }
const records::Material& aluminum() { return tooling::builtinMaterials()[0]; }
constexpr double kM = 0.5 / 60;
// Tool-change trip: 2 x (15 / 800 + 15 / 1000).
constexpr double kTravel = 0.0675;

// Horizontal axis at y 300, ppi 50, main spindle. The bar box runs from along
// 100 to 400 at 50 units (1 in) below the axis: a 2 in bar 6 in long, its
// face at x 400, z = (400 - x) / 50.
records::CalibrationMap scale() {
  records::CalibrationMap cal;
  cal[1].ppi = 50;
  return cal;
}
records::StockBox box(Point a, Point b) {
  records::StockBox s;
  s.a = a;
  s.b = b;
  return s;
}
const records::StockBox kBar = box({100, 300}, {400, 350});
// Page point of (z, r) on this frame.
Point at(double z, double r) { return {400 - z * 50, 300 + r * 50}; }

records::Layer latheLayer(const char* id, LatheCycle cycle, ToolType type = ToolType::TurnTool,
                          double dia = 0) {
  records::Layer l;
  l.id = id;
  l.tool.type = type;
  l.tool.name = id;
  l.tool.diameter = dia;
  l.lathe = records::LatheOp{};
  l.lathe->cycle = cycle;
  return l;
}

records::Setup setupOf(std::vector<records::Layer> layers, std::optional<double> g50 = {}) {
  records::Setup s;
  s.machine = lathe();
  records::Centerline cl;
  cl.a = {0, 300};
  cl.b = {1000, 300};
  cl.spindle = records::Spindle::Main;
  s.centerline = cl;
  if (g50) s.g50 = *g50;
  records::LayerList list;
  for (auto& l : layers) list.push_back(records::makeRef(std::move(l)));
  s.layers = records::makeRef(std::move(list));
  return s;
}

records::Layer barLayer() {
  records::Layer l = latheLayer("bar", LatheCycle::Face);
  l.lathe->stock = kBar;
  return l;
}

LayerTiming timeOf(const records::Setup& s, std::size_t index, bool toolChanged = true,
                   const records::Material& material = aluminum()) {
  return latheLayerTime(*(*s.layers)[index], s, material, scale(), {}, toolChanged);
}

// Aluminum turns at 1250 sfm and 0.012 in/rev. The 2 in bar holds the
// spindle to 2000 rpm (a 6 to 8 in chuck), which it reaches below r =
// 15000 / (2 pi x 2000) = 1.194: there the feed is 2000 x 0.012 = 24 in/min.
// Above it the feed is 1250 x 12 / (2 pi r) x 0.012.
double roughFeedAt(double r) { return std::min(15000 / (2 * kPi * r), 2000.0) * 0.012; }

TEST(LatheLayerTime, FaceOfABar) {
  // One pass fed from r 1.25 (1 + clearance) to the axis in 25 steps of
  // 0.05: the first (middle 1.225) below 2000 rpm, the other 24 at 24 in/min.
  const records::Setup s = setupOf({barLayer()});
  const LayerTiming t = timeOf(s, 0);
  EXPECT_NEAR(t.cutTimeMin, 0.05 / roughFeedAt(1.225) + 24 * 0.05 / 24, 1e-12);
  EXPECT_NEAR(t.pathLengthIn, 1.0, 1e-12);
  EXPECT_EQ(t.passes, 1);
  EXPECT_EQ(t.faceFrom, 1);
  EXPECT_EQ(t.faceTo, 0);
  // Radial 1.25 at 800, in and out at the minimum, and the tool change.
  EXPECT_NEAR(t.rapidTimeMin, 1.25 / 800 + 2 * kM + kTravel, 1e-12);
  // Shown at r 1: held to 2000 rpm by the chuck limit, 24 in/min.
  EXPECT_DOUBLE_EQ(t.rpm, 2000);
  EXPECT_NEAR(t.feed, 24, 1e-12);
  EXPECT_TRUE(t.rpmCapped);
  EXPECT_EQ(t.rpmCapBy, RpmCapBy::G50);
  EXPECT_FALSE(t.feedCapped);
  EXPECT_EQ(t.defaultSfm, 1250);
  EXPECT_EQ(t.defaultFeedPer, 0.012);
  EXPECT_EQ(t.feedMode, records::FeedMode::Ipr);
}

TEST(LatheLayerTime, FaceOfACoredBar) {
  // A stock outline with a cored hole of r 0.4 at the face: the face is cut
  // from 1.25 to 0.4 - 0.25 = 0.15, a path of 0.85; 22 steps of 0.05, the
  // first below the limit and 21 at 24 in/min.
  records::Layer bar = barLayer();
  bar.lathe->stockOutline = std::vector<Point>{at(0, 0), at(0, 1), at(6, 1), at(6, 0)};
  bar.lathe->coreOutline = std::vector<Point>{at(0, 0.4), at(3, 0.4)};
  const LayerTiming t = timeOf(setupOf({bar}), 0);
  EXPECT_NEAR(t.pathLengthIn, 0.85, 1e-12);
  EXPECT_EQ(t.faceFrom, 1);
  EXPECT_NEAR(t.faceTo, 0.4, 1e-12);
  EXPECT_NEAR(t.cutTimeMin, 0.05 / roughFeedAt(1.225) + 21 * 0.05 / 24, 1e-9);
}

TEST(LatheLayerTime, RoughTurning) {
  // The bar layer roughs itself to a straight r 0.7 over z 0..2, allowance
  // 0.01, doc 0.1: passes at 0.9, 0.8 and 0.71, each 2 in long plus the
  // 0.25 approach, all at 24 in/min (below r 1.194). Then the contour pass
  // along the profile (2 in) plus the approach over 0.25.
  records::Layer l = latheLayer("rough", LatheCycle::OdRough);
  l.lathe->stock = kBar;
  l.lathe->profile = std::vector<Point>{at(0, 0.7), at(2, 0.7)};
  const LayerTiming t = timeOf(setupOf({l}), 0);
  EXPECT_EQ(t.passes, 4);
  EXPECT_TRUE(t.contourPass);
  EXPECT_NEAR(t.pathLengthIn, 3 * 2 + 2, 1e-9);
  EXPECT_NEAR(t.cutTimeMin, 3 * 2.25 / 24 + (2.0 / 24 + 0.25 / 24), 1e-9);
  // Each pass and the contour: (2 + 0.25) / 1000 along, 2 m in and out.
  EXPECT_NEAR(t.rapidTimeMin, 4 * (2.25 / 1000 + 2 * kM) + kTravel, 1e-9);
  // Shown at the stock radius.
  EXPECT_DOUBLE_EQ(t.rpm, 2000);
  // Without the contour pass.
  l.lathe->contourPass = false;
  const LayerTiming u = timeOf(setupOf({l}), 0);
  EXPECT_EQ(u.passes, 3);
  EXPECT_FALSE(u.contourPass);
  EXPECT_NEAR(u.cutTimeMin, 3 * 2.25 / 24, 1e-9);
}

TEST(LatheLayerTime, FinishFollowsTheRoughLayersProfile) {
  // The finish layer has a profile of its own but follows the rough layer:
  // it cuts the rough profile (2 in at r 0.7). Finishing runs at 2000 sfm
  // and 0.0045 in/rev; at r 0.7 the spindle is at the 2000 rpm limit, so
  // 9 in/min. Two passes.
  records::Layer rough = latheLayer("rough", LatheCycle::OdRough);
  rough.lathe->stock = kBar;
  rough.lathe->profile = std::vector<Point>{at(0, 0.7), at(2, 0.7)};
  records::Layer fin = latheLayer("finish", LatheCycle::OdFinish);
  fin.lathe->profile = std::vector<Point>{at(0, 0.9), at(5, 0.9)};
  fin.lathe->follows = "rough";
  fin.lathe->passes = 2;
  const records::Setup s = setupOf({rough, fin});
  const LayerTiming t = timeOf(s, 1);
  EXPECT_EQ(t.passes, 2);
  EXPECT_NEAR(t.pathLengthIn, 4, 1e-9);
  EXPECT_NEAR(t.cutTimeMin, 2 * (2.0 / 9 + 0.25 / 9), 1e-9);
  EXPECT_EQ(t.defaultSfm, 2000);
  EXPECT_EQ(t.defaultFeedPer, 0.0045);
  EXPECT_EQ(profileFor(s, *(*s.layers)[1]).size(), 2u);
  EXPECT_EQ(profileFor(s, *(*s.layers)[1])[1], at(2, 0.7));
}

// A setup whose typed G50 of 500 rpm holds every radius below 3.8 in.
records::Setup slowSetup(records::Layer l) { return setupOf({barLayer(), std::move(l)}, 500.0); }

TEST(LatheLayerTime, GrooveBox) {
  // A groove box 0.3 wide from r 1 down to 0.8 with a 0.125 grooving tool:
  // 3 plunges and a finish pass (path 3 x 0.22 + 0.575 = 1.235 in). Groove
  // feed = 0.0045 x 0.6 = 0.0027 in/rev; at the 500 rpm G50, 1.35 in/min.
  // Rapids: 4 x (0.2 / 800 + 2 m).
  records::Layer g = latheLayer("groove", LatheCycle::Groove, ToolType::TurnTool, 0.125);
  g.lathe->stock = box(at(2, 1), at(2.3, 0.8));
  const LayerTiming t = timeOf(slowSetup(g), 1);
  EXPECT_EQ(t.passes, 3);
  EXPECT_NEAR(t.pathLengthIn, 1.235, 1e-9);
  EXPECT_NEAR(t.cutTimeMin, 1.235 / 1.35, 1e-9);
  EXPECT_NEAR(t.rapidTimeMin, 4 * (0.2 / 800 + 2 * kM) + kTravel, 1e-12);
  EXPECT_EQ(t.defaultFeedPer, 0.0027);
  EXPECT_EQ(t.defaultSfm, 875);  // 1250 x 0.7
  EXPECT_EQ(t.rpmCapBy, RpmCapBy::G50);
}

TEST(LatheLayerTime, Thread) {
  // A thread traced along r 1 from z 0 to 2, pitch 0.05: ceil(0.6134 x 0.05
  // / 0.004) = 8, + 2 = 10 passes. Speed 1250 x 0.6 = 750 sfm: 4500 / pi rpm
  // at r 1 (under 2000), fed at the pitch. Each pass 2 + runout 0.15.
  records::Layer th = latheLayer("thread", LatheCycle::Thread);
  th.lathe->profile = std::vector<Point>{at(0, 1), at(2, 1)};
  th.lathe->threadPitch = 0.05;
  th.feedOverridePct = 50;     // not applied to a thread
  th.chipLoadOverride = 0.02;  // nor a chip load
  const LayerTiming t = timeOf(setupOf({barLayer(), th}), 1);
  const double feed = 4500 / kPi * 0.05;
  EXPECT_EQ(t.passes, 10);
  EXPECT_EQ(t.feedMode, records::FeedMode::Pitch);
  EXPECT_NEAR(t.feed, feed, 1e-9);
  EXPECT_NEAR(t.cutTimeMin, 10 * 2.15 / feed, 1e-12);
  EXPECT_NEAR(t.rapidTimeMin, 10 * (2.15 / 1000 + 2 * kM) + kTravel, 1e-12);
  EXPECT_NEAR(t.pathLengthIn, 20, 1e-9);
  EXPECT_EQ(t.feedPer, 0.05);
}

TEST(LatheLayerTime, ThreadHeldByTheFeedLimit) {
  // On a 1.5 in bar (collet work, 3000 rpm) and a machine fed at most 100
  // in/min, a 0.05 pitch cannot turn faster than 100 / 0.05 = 2000 rpm.
  records::Layer bar = barLayer();
  bar.lathe->stock = box({100, 300}, {400, 337.5});
  records::Layer th = latheLayer("thread", LatheCycle::Thread);
  th.lathe->profile = std::vector<Point>{at(0, 0.75), at(1, 0.75)};
  th.lathe->threadPitch = 0.05;
  th.sfmOverride = 2000;
  records::Setup s = setupOf({bar, th});
  s.machine.maxFeed = 100;
  const LayerTiming t = timeOf(s, 1);
  EXPECT_DOUBLE_EQ(t.rpm, 2000);
  EXPECT_NEAR(t.feed, 100, 1e-9);
  EXPECT_TRUE(t.rpmCapped);
}

TEST(LatheLayerTime, Cutoff) {
  // From r 1 to within 0.02 of the axis: under 0.03, a full part-off from
  // 1.02 to 0 at the groove feed (1.35 in/min at the G50); the part is handed
  // over to the sub spindle (10 s when no time is typed).
  records::Layer c = latheLayer("cut", LatheCycle::Cutoff);
  c.lathe->stock = box(at(5, 1), at(5.1, 0.02));
  c.lathe->transfer = true;
  const LayerTiming t = timeOf(slowSetup(c), 1);
  EXPECT_NEAR(t.pathLengthIn, 1.02, 1e-12);
  EXPECT_NEAR(t.cutTimeMin, 1.02 / 1.35, 1e-9);
  EXPECT_NEAR(t.rapidTimeMin, 1.0 / 800 + 2 * kM + 10.0 / 60 + kTravel, 1e-12);
  // Stopping at r 0.5 leaves a tube: from 1.02 to 0.5.
  c.lathe->stock = box(at(5, 1), at(5.1, 0.5));
  c.lathe->transfer.reset();
  const LayerTiming tube = timeOf(slowSetup(c), 1, false);
  EXPECT_NEAR(tube.pathLengthIn, 0.52, 1e-12);
  EXPECT_NEAR(tube.rapidTimeMin, 0.5 / 800 + 2 * kM, 1e-12);
  // A box drawn across the axis is cut back to the side that reaches farther.
  c.lathe->stock = box(at(5, 1), Point{400 - 5.1 * 50, 300 - 0.4 * 50});
  EXPECT_NEAR(timeOf(slowSetup(c), 1).pathLengthIn, 1.02, 1e-12);
  // Without a box of its own the cutoff goes through the bar.
  c.lathe->stock.reset();
  EXPECT_NEAR(timeOf(slowSetup(c), 1).pathLengthIn, 1.02, 1e-12);
}

TEST(LatheLayerTime, DrillOnCentre) {
  // A 1/2 drill 1 in deep: 400 sfm, 2.5 % of 0.5 = 0.0125 in/rev. At r 0.25
  // the spindle is held to 2000 rpm: 25 in/min. Approach max(0.25, 0.125);
  // g81: (1 + 0.25) / 25 feed minutes; the way out (1 + 0.25) / 1000.
  records::Layer d = latheLayer("drill", LatheCycle::Drill, ToolType::Drill, 0.5);
  d.holeDepth = 1;
  const LayerTiming t = timeOf(setupOf({barLayer(), d}), 1);
  EXPECT_TRUE(t.isHoleTool);
  EXPECT_EQ(t.holes, 1);
  EXPECT_EQ(t.pecks, 1);
  EXPECT_NEAR(t.cutTimeMin, 1.25 / 25, 1e-12);
  EXPECT_NEAR(t.rapidTimeMin, 1.25 / 1000 + kTravel, 1e-12);
  EXPECT_EQ(t.pathLengthIn, 1);
}

TEST(LatheLayerTime, MaterialWithoutTurningData) {
  // 400 sfm, 0.012 rough, 0.005 finish; boring at 400 x 0.8 = 320 sfm and
  // 0.012 x 0.7 = 0.0084, finish boring 0.005 x 0.7 = 0.0035.
  records::Material plain = aluminum();
  plain.turning.reset();
  const records::Setup s = setupOf({barLayer(), latheLayer("b", LatheCycle::IdRough, ToolType::BoreBar),
                                    latheLayer("f", LatheCycle::IdFinish, ToolType::BoreBar),
                                    latheLayer("o", LatheCycle::OdFinish)});
  const LayerTiming face = timeOf(s, 0, true, plain);
  EXPECT_EQ(face.defaultSfm, 400);
  EXPECT_EQ(face.defaultFeedPer, 0.012);
  const LayerTiming bore = timeOf(s, 1, true, plain);
  EXPECT_EQ(bore.defaultSfm, 320);
  EXPECT_NEAR(bore.defaultFeedPer, 0.0084, 1e-15);
  const LayerTiming boreFinish = timeOf(s, 2, true, plain);
  EXPECT_EQ(boreFinish.defaultSfm, 320);
  EXPECT_NEAR(boreFinish.defaultFeedPer, 0.0035, 1e-15);
  EXPECT_EQ(timeOf(s, 3, true, plain).defaultFeedPer, 0.005);
  // Without a profile the finish layer still counts its pass but cuts nothing.
  EXPECT_EQ(timeOf(s, 3, true, plain).passes, 1);
  EXPECT_EQ(timeOf(s, 3, true, plain).cutTimeMin, 0);
  EXPECT_EQ(timeOf(s, 3, true, plain).rapidTimeMin, 0);  // no cut, no tool change
}

TEST(LatheLayerTime, NothingWithoutCenterlineOrScale) {
  records::Setup s = setupOf({barLayer()});
  s.centerline.reset();
  EXPECT_EQ(timeOf(s, 0).totalTimeMin, 0);
  const records::Setup t = setupOf({barLayer()});
  EXPECT_EQ(latheLayerTime(*(*t.layers)[0], t, aluminum(), {}, {}, true).totalTimeMin, 0);
}

TEST(SpindleLimit, WorkHoldingTable) {
  struct Case {
    double dia, rpm;
    const char* holding;
  };
  const Case cases[] = {
      {0, 2000, "no stock drawn yet"},    {-1, 2000, "no stock drawn yet"},   {1.5, 3000, "collet work"},
      {1.625, 3000, "collet work"},       {1.6251, 2000, "6 to 8 in. chuck"}, {5, 2000, "6 to 8 in. chuck"},
      {5.01, 1200, "10 to 12 in. chuck"}, {9, 1200, "10 to 12 in. chuck"},    {9.01, 800, "large chuck"},
  };
  for (const Case& c : cases) {
    const WorkHolding w = workHolding(c.dia);
    EXPECT_EQ(w.rpm, c.rpm) << c.dia;
    EXPECT_EQ(w.holding, c.holding) << c.dia;
  }
}

TEST(SpindleLimit, TypedG50AndTheMachineLimit) {
  // A 2 in bar: 2000 automatic; a G50 of 1800 replaces it; a machine held
  // to 1500 below that makes the machine the bound.
  records::Setup s = setupOf({barLayer()});
  EXPECT_EQ(spindleLimit(s, 50).stockDia, 2);
  EXPECT_EQ(spindleLimit(s, 50).rpm, 2000);
  EXPECT_EQ(spindleLimit(s, 0).stockDia, 0);  // no scale, no stock size
  s.g50 = 1800.0;
  EXPECT_EQ(spindleLimit(s, 50).rpm, 1800);
  EXPECT_EQ(spindleLimit(s, 50).automatic.rpm, 2000);
  EXPECT_EQ(timeOf(s, 0).rpmCapBy, RpmCapBy::G50);
  s.machine.maxRpm = 1500;
  const LayerTiming t = timeOf(s, 0);
  EXPECT_EQ(t.rpmCapBy, RpmCapBy::Machine);
  EXPECT_DOUBLE_EQ(t.rpm, 1500);
}

TEST(StockLookups, BoreStockFromCoredHoleElseLargestDrill) {
  // The id-rough layer has no stock of its own: with the stock layer's
  // cored hole it starts from that; without, from the largest drill's hole
  // (0.75 drill, 0.5 deep: from the face on the axis to z 0.5, r 0.375).
  records::Layer bore = latheLayer("bore", LatheCycle::IdRough, ToolType::BoreBar);
  records::Layer d1 = latheLayer("d1", LatheCycle::Drill, ToolType::Drill, 0.5);
  d1.holeDepth = 1;
  records::Layer d2 = latheLayer("d2", LatheCycle::Drill, ToolType::Drill, 0.75);
  d2.holeDepth = 0.5;
  const records::Setup s = setupOf({barLayer(), d1, d2, bore});
  const auto fromDrill = stockBoxFor(s, *(*s.layers)[3], 50);
  ASSERT_TRUE(fromDrill.has_value());
  EXPECT_EQ(fromDrill->a, at(0, 0));
  EXPECT_EQ(fromDrill->b, at(0.5, 0.375));
  EXPECT_FALSE(stockBoxFor(s, *(*s.layers)[3], 0).has_value());  // no scale

  records::Layer cored = barLayer();
  cored.lathe->coreOutline = std::vector<Point>{at(0, 0.3), at(2, 0.3)};
  const records::Setup c = setupOf({cored, d1, d2, bore});
  const auto fromCore = stockBoxFor(c, *(*c.layers)[3], 50);
  ASSERT_TRUE(fromCore.has_value());
  EXPECT_EQ(fromCore->a, at(0, 0));
  EXPECT_EQ(fromCore->b, at(2, 0.3));
  EXPECT_EQ(stockLayerOf(c), (*c.layers)[0].get());
  EXPECT_TRUE(hasStockCycle(c));
}

TEST(SetupTimes, LatheLayersAreTimedByTheirOwnRules) {
  // A lathe layer in a setup goes through the lathe rules; the face layer
  // loads its tool and pays the trip.
  const tooling::MaterialTable table;
  const records::Setup s = setupOf({barLayer()});
  const SetupTiming st = setupTimes(s, table, "aluminum", scale());
  ASSERT_EQ(st.layers.size(), 1u);
  EXPECT_EQ(st.toolChanges, 1);
  EXPECT_NEAR(st.toolChangeMin, 2.0 / 60, 1e-12);
  EXPECT_NEAR(st.layers[0].pathLengthIn, 1.0, 1e-12);
}

}  // namespace
}  // namespace quorrel::estimate
