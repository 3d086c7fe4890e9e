#include "app/estimate/setup_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/estimate/mill_path.h"
#include "app/tooling/catalog.h"
#include "app/tooling/feeds.h"
#include "app/tooling/materials.h"

namespace quorrel::estimate {
namespace {

using records::FeatureKind;
using records::MillCut;
using records::Point;
using records::ToolType;

constexpr double kPi = std::numbers::pi;

// Default Mill: rapids 1000 across and 800 down, clearance 1 in, shortest
// rapid 0.5 s, tool change 6 s from 15 in out and 15 in up.
const records::Machine& mill() { return tooling::defaultMachineFor(records::MachineType::Mill); }
// The first built-in material, aluminum.
const records::Material& aluminum() { return tooling::builtinMaterials()[0]; }

// Tool-change trip on the default mill: 2 x (15 / 1000 + 15 / 800).
constexpr double kTravel = 0.0675;
// One rapid of no distance: max(2 x 1 / 800, 0.5 / 60).
constexpr double kRapid0 = 0.5 / 60;

records::Tool tool(ToolType type, double diameter, int flutes = 4, const char* name = "T") {
  records::Tool t;
  t.type = type;
  t.name = name;
  t.diameter = diameter;
  t.flutes = flutes;
  return t;
}

records::Ref<records::Feature> feature(FeatureKind kind, std::vector<Point> pts, int page = 1) {
  records::Feature f;
  f.kind = kind;
  f.page = page;
  f.points = std::move(pts);
  return records::makeRef(std::move(f));
}

records::Layer layerOf(records::Tool t, std::vector<records::Ref<records::Feature>> features = {}) {
  records::Layer l;
  l.tool = std::move(t);
  l.features = records::makeRef(records::FeatureList(std::move(features)));
  return l;
}

records::CalibrationMap scale72() {
  records::CalibrationMap cal;
  cal[1].ppi = 72;
  cal[2].ppi = 72;
  return cal;
}

// A square of `side` inches at 72 ppi, clockwise on screen from (x, y).
std::vector<Point> square(double x, double y, double side) {
  const double s = side * 72;
  return {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
}

// ---- Tool loads --------------------------------------------------------

// A drill layer with no traced holes: it drills its typed count (0 = none).
records::Ref<records::Layer> drillLayer(double diameter, int holeCount) {
  records::Layer l = layerOf(tool(ToolType::Drill, diameter, 2));
  l.holeCount = holeCount;
  return records::makeRef(std::move(l));
}

records::Setup setupOf(std::vector<records::Ref<records::Layer>> layers) {
  records::Setup s;
  s.machine = mill();
  s.layers = records::makeRef(records::LayerList(std::move(layers)));
  return s;
}

TEST(SetupTimes, ToolLoads) {
  const tooling::MaterialTable table;
  const auto A = [] { return drillLayer(0.25, 1); };
  const auto B = [] { return drillLayer(0.5, 1); };
  const auto idleB = [] { return drillLayer(0.5, 0); };
  struct Case {
    const char* name;
    std::vector<records::Ref<records::Layer>> layers;
    int loads;
  };
  const Case cases[] = {
      {"A,B,A", {A(), B(), A()}, 3},
      {"A,A,B", {A(), A(), B()}, 2},
      {"A,(B idle),A", {A(), idleB(), A()}, 1},
      {"all idle", {idleB(), idleB()}, 0},
  };
  for (const Case& c : cases) {
    const SetupTiming st = setupTimes(setupOf(c.layers), table, "aluminum", {});
    EXPECT_EQ(st.toolChanges, c.loads) << c.name;
    // 6 s a load.
    EXPECT_NEAR(st.toolChangeMin, c.loads * 0.1, 1e-12) << c.name;
    EXPECT_NEAR(st.totalMin, st.cutMin + st.rapidMin + st.toolChangeMin, 1e-12);
    EXPECT_EQ(st.layers.size(), c.layers.size());
  }
}

TEST(SetupTimes, IdleLayerKeepsTheLoadedTool) {
  // A, (B cutting nothing), A: the second A finds A still loaded and pays a
  // first approach instead of the tool-change trip; the idle B pays nothing
  // (no hole, no work).
  const SetupTiming st = setupTimes(setupOf({drillLayer(0.25, 1), drillLayer(0.5, 0), drillLayer(0.25, 1)}),
                                    tooling::MaterialTable{}, "aluminum", {});
  const double feedMin = st.layers[0].cutTimeMin;
  EXPECT_GT(feedMin, 0);
  EXPECT_NEAR(st.layers[0].rapidTimeMin, kTravel, 1e-12);
  EXPECT_EQ(st.layers[1].cutTimeMin, 0);
  EXPECT_EQ(st.layers[1].rapidTimeMin, 0);
  EXPECT_NEAR(st.layers[2].rapidTimeMin, kRapid0, 1e-12);
  EXPECT_NEAR(st.cutMin, 2 * feedMin, 1e-12);
  EXPECT_NEAR(st.rapidMin, kTravel + kRapid0, 1e-12);
}

TEST(SetupTimes, HiddenAndLockedLayersAreTimedAndUnknownMaterialIsTheFirst) {
  records::Layer hidden = *drillLayer(0.25, 1);
  hidden.visible = false;
  hidden.locked = true;
  const tooling::MaterialTable table;
  const SetupTiming a = setupTimes(setupOf({drillLayer(0.25, 1)}), table, "aluminum", {});
  const SetupTiming b = setupTimes(setupOf({records::makeRef(hidden)}), table, "custom-gone", {});
  EXPECT_GT(b.totalMin, 0);
  EXPECT_DOUBLE_EQ(a.totalMin, b.totalMin);
  EXPECT_EQ(b.layers[0].material.id, "aluminum");
}

TEST(ToolKey, SameToolWhateverTheNameCaseAndSpaces) {
  records::Tool a = tool(ToolType::EndMill, 0.5, 4, " Half Inch ");
  records::Tool b = tool(ToolType::EndMill, 0.5, 4, "half inch");
  b.id = "other";
  EXPECT_EQ(toolKey(a), toolKey(b));
  b.pitch = 0;
  EXPECT_EQ(toolKey(a), toolKey(b));  // no pitch counts as 0
  b.flutes = 3;
  EXPECT_NE(toolKey(a), toolKey(b));
  EXPECT_NE(toolKey(a), toolKey(tool(ToolType::ChamferMill, 0.5, 4, "half inch")));
}

// ---- Hole layers ---------------------------------------------------------

// A 1/4 drill in aluminum: 400 sfm, chip load 2.5 % of 0.25 = 0.00625, to 4
// decimals 0.0063 in/rev; 400 x 12 / (pi x 0.25) = 19200 / pi rpm.
const double kDrillFeed = 19200 / kPi * 0.0063;

TEST(MillLayerTime, PeckDrilledHoles) {
  // Four holes 10 in apart at 72 ppi on page 1, one on page 2, one on an
  // unscaled page 3 (not drilled). g83, 1 in deep, 0.25 pecks:
  // s = 1.125, 5 pecks, 4 retracts: feed (1.125 + 4 x 0.02) / F per hole;
  // between pecks 4.92 in / 800 + 4 x 0.25 s.
  records::Layer l =
      layerOf(tool(ToolType::Drill, 0.25, 2),
              {feature(FeatureKind::Holes, {{0, 0}, {720, 0}, {720, 720}, {0, 720}}),
               feature(FeatureKind::Holes, {{10, 10}}, 2), feature(FeatureKind::Holes, {{5, 5}}, 3)});
  l.holeDepth = 1;
  l.drillCycle = records::DrillCycle::G83;
  l.peckDepth = 0.25;
  const LayerTiming t = millLayerTime(l, mill(), aluminum(), scale72(), true);
  EXPECT_TRUE(t.isHoleTool);
  EXPECT_EQ(t.holes, 5);
  EXPECT_EQ(t.pecks, 5);
  EXPECT_EQ(t.passes, 1);
  EXPECT_EQ(t.pathLengthIn, 0);
  EXPECT_NEAR(t.feed, kDrillFeed, 1e-9);
  EXPECT_NEAR(t.cutTimeMin, 5 * 1.205 / kDrillFeed, 1e-12);
  // Moves: retract (1 + 0.125) / 800; three 10 in moves at 1000 in/min plus
  // the retract; the page change moves 0 and takes the 0.5 s minimum.
  const double retract = 1.125 / 800;
  const double between = 4.92 / 800 + 4 * 0.25 / 60;
  const double moves = 3 * (0.01 + retract) + std::max(retract, 0.5 / 60);
  EXPECT_NEAR(t.rapidTimeMin, moves + 5 * between + kTravel, 1e-12);
  EXPECT_NEAR(t.totalTimeMin, t.cutTimeMin + t.rapidTimeMin, 1e-15);
}

TEST(MillLayerTime, HoleCountFallback) {
  // No traced hole: 4 typed holes; the first approach (tool already loaded)
  // and 3 plain rapids between them, no retract term; g81 by default.
  records::Layer l = layerOf(tool(ToolType::Drill, 0.25, 2));
  l.holeCount = 4;
  l.holeDepth = 1;
  const LayerTiming t = millLayerTime(l, mill(), aluminum(), {}, false);
  EXPECT_EQ(t.holes, 4);
  EXPECT_EQ(t.pecks, 1);
  EXPECT_NEAR(t.rapidTimeMin, kRapid0 + 3 * kRapid0, 1e-12);
  EXPECT_NEAR(t.cutTimeMin, 4 * 1.125 / kDrillFeed, 1e-12);
}

TEST(MillLayerTime, TappedHolesHaveNoRetractTerm) {
  // A 1/4-20 tap (pitch 0.05), hss: 100 sfm -> 4800 / pi rpm x 0.05.
  // Each 10 in move costs max(0.01 + 0, 0.5 / 60) = 0.01; a hole feeds in
  // and out, 2 x (0.5 + 0.25) / F, and dwells 1 s.
  records::Tool tap = tool(ToolType::Tap, 0.25, 4);
  tap.pitch = 0.05;
  records::Layer l = layerOf(tap, {feature(FeatureKind::Holes, {{0, 0}, {720, 0}, {720, 720}, {0, 720}})});
  l.feedOverridePct = 200;  // never applied to a tap
  const LayerTiming t = millLayerTime(l, mill(), aluminum(), scale72(), true);
  const double feed = 4800 / kPi * 0.05;
  EXPECT_NEAR(t.feed, feed, 1e-9);
  EXPECT_EQ(t.feedMode, records::FeedMode::Pitch);
  EXPECT_NEAR(t.cutTimeMin, 4 * (2 * 0.75 / feed + 1.0 / 60), 1e-12);
  EXPECT_NEAR(t.rapidTimeMin, 3 * 0.01 + kTravel, 1e-12);
}

// ---- Pockets and perimeters ---------------------------------------------

// A 1/2 four-flute end mill in aluminum: 1000 sfm, 0.005 in/tooth:
// 24000 / pi rpm x 0.02 = 152.79 in/min. At a 10 % stepover chip thinning
// gives 5/3 of it (254.6, under the 400 limit).
const double kEndFeed = 24000 / kPi * 0.02;

records::Layer pocketLayer(double stockToLeave) {
  // A 2 x 2 in pocket with a 1 x 1 in island, 0.2 deep in two 0.1 passes.
  records::Layer l = layerOf(
      tool(ToolType::EndMill, 0.5),
      {feature(FeatureKind::Freehand, square(0, 0, 2)), feature(FeatureKind::Freehand, square(36, 36, 1))});
  records::MillOp op = defaultMillOp();
  op.cut = MillCut::Pocket;
  op.finishPasses = 1;
  op.stockToLeave = stockToLeave;
  l.millOp = op;
  l.totalDepth = 0.2;
  l.depthPerPass = 0.1;
  return l;
}

TEST(MillLayerTime, PocketWithAnIsland) {
  // clear 4 - 1 = 3 sq in; rough 3 / 0.05 x 1.2 = 72; contour = the island's
  // 4 in; one finish pass adds 4. Rough and contour (76) run at the area
  // feed, the finish (4) at the base feed, both on 2 levels. Entry: helix at
  // 3 degrees from 0.02 above a 0.1 level, fed at 50 %, once a level.
  const LayerTiming t = millLayerTime(pocketLayer(0), mill(), aluminum(), scale72(), true);
  const double area = kEndFeed * 5 / 3;
  ASSERT_TRUE(t.clearAreaIn2.has_value());
  EXPECT_NEAR(*t.clearAreaIn2, 3, 1e-12);
  EXPECT_NEAR(t.pathLengthIn, 80, 1e-9);
  EXPECT_EQ(t.passes, 2);
  EXPECT_NEAR(t.feed, area, 1e-9);
  EXPECT_NEAR(*t.feedFactor, 5.0 / 3, 1e-12);
  const double entry = 2 * (0.12 / std::sin(3 * kPi / 180)) / (kEndFeed * 0.5);
  ASSERT_TRUE(t.entryMin.has_value());
  EXPECT_NEAR(*t.entryMin, entry, 1e-12);
  EXPECT_NEAR(t.cutTimeMin, 76 * 2 / area + 4 * 2 / kEndFeed + entry, 1e-12);
  // Tool loaded here: the trip, then one return to the start for level 2.
  EXPECT_NEAR(t.rapidTimeMin, kTravel + kRapid0, 1e-12);
  EXPECT_FALSE(t.noStock);
}

TEST(MillLayerTime, TwoSeparatePocketsTakeTwiceOne) {
  // Two 1 x 1 in pockets 20 in apart on one layer, two depth levels: each is
  // cleared and entered on every level, and the tool travels between them.
  const auto layerWith = [](std::vector<records::Ref<records::Feature>> features) {
    records::Layer l = layerOf(tool(ToolType::EndMill, 0.25), std::move(features));
    records::MillOp op = defaultMillOp();
    op.cut = MillCut::Pocket;
    l.millOp = op;
    l.totalDepth = 0.2;
    l.depthPerPass = 0.1;
    return l;
  };
  const LayerTiming one = millLayerTime(layerWith({feature(FeatureKind::Freehand, square(0, 0, 1))}), mill(),
                                        aluminum(), scale72(), true);
  const LayerTiming two = millLayerTime(layerWith({feature(FeatureKind::Freehand, square(0, 0, 1)),
                                                   feature(FeatureKind::Freehand, square(1440, 0, 1))}),
                                        mill(), aluminum(), scale72(), true);
  ASSERT_EQ(two.passes, 2);
  EXPECT_NEAR(*one.clearAreaIn2, 1, 1e-12);
  EXPECT_NEAR(*two.clearAreaIn2, 2, 1e-12);
  EXPECT_NEAR(two.pathLengthIn, 2 * one.pathLengthIn, 1e-9);
  ASSERT_TRUE(one.entryMin && two.entryMin);
  EXPECT_NEAR(*two.entryMin, 2 * *one.entryMin, 1e-12);
  EXPECT_NEAR(two.cutTimeMin, 2 * one.cutTimeMin, 1e-12);
  // The move from the first pocket's start to the second's, 20 in, then
  // the second pocket's own return for its second level.
  EXPECT_NEAR(two.rapidTimeMin, one.rapidTimeMin + tooling::rapidMinutes(20, mill()) + kRapid0, 1e-12);
  EXPECT_GT(tooling::rapidMinutes(20, mill()), kRapid0);
  // On another page the move has no length, but is still made.
  const LayerTiming apart = millLayerTime(layerWith({feature(FeatureKind::Freehand, square(0, 0, 1)),
                                                     feature(FeatureKind::Freehand, square(1440, 0, 1), 2)}),
                                          mill(), aluminum(), scale72(), true);
  EXPECT_NEAR(apart.rapidTimeMin, one.rapidTimeMin + 2 * kRapid0, 1e-12);
}

TEST(MillLayerTime, StockToLeaveBandLargerThanTheArea) {
  // band = min(3, 4 x 1) = 3: no roughing share, only contour and finish.
  const LayerTiming t = millLayerTime(pocketLayer(1), mill(), aluminum(), scale72(), true);
  EXPECT_EQ(*t.clearAreaIn2, 0);
  EXPECT_NEAR(t.pathLengthIn, 8, 1e-9);
  const double entry = 2 * (0.12 / std::sin(3 * kPi / 180)) / (kEndFeed * 0.5);
  EXPECT_NEAR(t.cutTimeMin, 4 * 2 / (kEndFeed * 5 / 3) + 4 * 2 / kEndFeed + entry, 1e-12);
}

TEST(MillLayerTime, PerimeterCut) {
  records::Layer l =
      layerOf(tool(ToolType::EndMill, 0.5), {feature(FeatureKind::Freehand, square(72, 72, 2))});
  records::MillOp op = defaultMillOp();
  op.cut = MillCut::Perimeter;
  l.millOp = op;
  // No closed stock shape on the page: noStock and nothing timed.
  const LayerTiming none = millLayerTime(l, mill(), aluminum(), scale72(), true);
  EXPECT_TRUE(none.noStock);
  EXPECT_EQ(none.pathLengthIn, 0);
  EXPECT_EQ(*none.clearAreaIn2, 0);
  EXPECT_EQ(none.cutTimeMin, 0);
  EXPECT_EQ(none.rapidTimeMin, 0);
  EXPECT_FALSE(none.entryMin.has_value());
  // A 4 x 4 in stock box around it: 16 - 4 = 12 sq in, rough 12 / 0.05 x 1.2
  // = 288, contour = the part's 8 in.
  records::SketchShape box;
  box.kind = records::ShapeKind::Box;
  box.page = 1;
  box.a = {0, 0};
  box.b = {288, 288};
  const records::SketchList sketch{records::makeRef(box)};
  const LayerTiming t = millLayerTime(l, mill(), aluminum(), scale72(), true, {}, sketch);
  EXPECT_FALSE(t.noStock);
  EXPECT_NEAR(*t.clearAreaIn2, 12, 1e-9);
  EXPECT_NEAR(t.pathLengthIn, 296, 1e-9);
}

// ---- Paths ----------------------------------------------------------------

TEST(MillLayerTime, ContourWithSideAndFinishPasses) {
  // A 2 x 2 in square traced clockwise; 2 side passes 0.1 apart and 1 finish
  // pass with a 1/2 end mill: offsets 0.35, 0.25, 0.25 outside, squares of
  // side 2.7, 2.5 and 2.5: 10.8 + 10 + 10 = 30.8 in. The typed length is
  // ignored. Each of the 3 paths enters (plunge 0.1 + 0.1 at 50 %) and has
  // a lead-in and lead-out of one diameter each.
  records::Ref<records::Feature> f = feature(FeatureKind::Freehand, square(100, 100, 2));
  records::Feature typed = *f;
  typed.closed = true;
  typed.lengthOverrideIn = 5.0;
  records::Layer l = layerOf(tool(ToolType::EndMill, 0.5), {records::makeRef(typed)});
  records::MillOp op = defaultMillOp();
  op.sidePasses = 2;
  op.stepover = 0.1;
  op.finishPasses = 1;
  l.millOp = op;
  const LayerTiming t = millLayerTime(l, mill(), aluminum(), scale72(), true);
  EXPECT_NEAR(t.pathLengthIn, 30.8, 1e-9);
  const double entry = 3 * (0.2 / (kEndFeed * 0.5) + 1.0 / kEndFeed);
  ASSERT_TRUE(t.entryMin.has_value());
  EXPECT_NEAR(*t.entryMin, entry, 1e-12);
  EXPECT_NEAR(t.cutTimeMin, 30.8 / kEndFeed + entry, 1e-12);
  // Path 2 starts 0.1 x sqrt 2 in from where path 1 ended, path 3 where path
  // 2 ended: two rapids at the 0.5 s minimum, and the tool-change trip.
  EXPECT_NEAR(t.rapidTimeMin, kTravel + 2 * kRapid0, 1e-12);
  EXPECT_FALSE(t.clearAreaIn2.has_value());
}

TEST(MillLayerTime, CentreLinePathsWithTypedLengthAndOverride) {
  // A slot 10 in long (720 units) typed as 12 in; a second 5 in slot on the
  // same page 20 in further on; 3 depth levels of 0.1. Feed override 200 %
  // doubles the base feed (305.6, under the 400 limit).
  records::Ref<records::Feature> a = feature(FeatureKind::Freehand, {{0, 0}, {720, 0}});
  records::Feature typed = *a;
  typed.lengthOverrideIn = 12.0;
  records::Layer l =
      layerOf(tool(ToolType::EndMill, 0.5),
              {records::makeRef(typed), feature(FeatureKind::Freehand, {{720, 1440}, {1080, 1440}}),
               feature(FeatureKind::Freehand, {{0, 0}, {5, 5}}, 3)});
  l.totalDepth = 0.3;
  l.depthPerPass = 0.1;
  l.feedOverridePct = 200;
  const LayerTiming t = millLayerTime(l, mill(), aluminum(), scale72(), false);
  const double feed = 2 * kEndFeed;
  EXPECT_NEAR(t.feed, feed, 1e-9);
  EXPECT_EQ(t.passes, 3);
  EXPECT_NEAR(t.pathLengthIn, 17, 1e-12);
  EXPECT_NEAR(t.cutTimeMin, 17 * 3 / feed, 1e-12);
  EXPECT_FALSE(t.entryMin.has_value());
  // First approach; 2 returns of 10 in on path 1 (0.01 + 0.0025 each); the
  // 20 in move to path 2 (0.02 + 0.0025); 2 returns of 5 in (0.005 + 0.0025).
  const double z = 2.0 / 800;
  EXPECT_NEAR(t.rapidTimeMin, kRapid0 + 2 * (0.01 + z) + (0.02 + z) + 2 * std::max(0.005 + z, kRapid0),
              1e-12);
}

TEST(MillLayerTime, NoUsableTracesGiveNothing) {
  records::Layer l = layerOf(tool(ToolType::EndMill, 0.5), {feature(FeatureKind::Freehand, square(0, 0, 2))});
  const LayerTiming t = millLayerTime(l, mill(), aluminum(), {}, true);  // page not scaled
  EXPECT_EQ(t.cutTimeMin, 0);
  EXPECT_EQ(t.rapidTimeMin, 0);
  records::Layer nan = l;
  nan.tool.diameter = NAN;
  const LayerTiming u = millLayerTime(nan, mill(), aluminum(), scale72(), true);
  EXPECT_FALSE(std::isnan(u.totalTimeMin));
}

}  // namespace
}  // namespace quorrel::estimate
