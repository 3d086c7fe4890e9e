// Absurd input (a wrong scale, a typo in a depth, a damaged file) must give
// finite, non-negative times, never a hang or a crash.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "app/estimate/mill_path.h"
#include "app/estimate/setup_time.h"
#include "app/tooling/catalog.h"
#include "app/tooling/materials.h"

namespace quorrel::estimate {
namespace {

using records::Point;

// Comparisons with NaN are false, so a guard such as x <= 0 lets it through; the cases below look
// for that.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// EXPECT rather than ASSERT, so one run reports each bad value of a case. A result without layers
// passes the loop, which is why expectTimed checks the layer count.
void expectSane(const SetupTiming& st, const char* name) {
  for (const LayerTiming& t : st.layers) {
    for (const double v : {t.cutTimeMin, t.rapidTimeMin, t.totalTimeMin, t.pathLengthIn, t.rpm, t.feed}) {
      EXPECT_TRUE(std::isfinite(v)) << name;
      EXPECT_GE(v, 0) << name;
    }
  }
  EXPECT_TRUE(std::isfinite(st.totalMin)) << name;
  EXPECT_GE(st.totalMin, 0) << name;
}

records::Ref<records::Feature> freehand(std::vector<Point> pts, bool closed = false) {
  records::Feature f;
  f.points = std::move(pts);
  // Left unset for an open trace rather than set to false.
  if (closed) f.closed = true;
  return records::makeRef(std::move(f));
}

using Spoil = std::function<void(records::Layer&, records::CalibrationMap&)>;

struct Case {
  const char* name;
  Spoil spoil;
};

// Every case must be sane, but so is an estimator that answers 0 everywhere:
// the layer the cases start from must cut, take rapids and turn the spindle.
void expectTimed(const SetupTiming& st, const char* name) {
  // ASSERT leaves this helper before layers[0] could be read from an empty list; the calling test
  // goes on.
  ASSERT_EQ(st.layers.size(), 1u) << name;
  const LayerTiming& t = st.layers[0];
  EXPECT_GT(t.cutTimeMin, 0) << name;
  EXPECT_GT(t.rapidTimeMin, 0) << name;
  EXPECT_GT(t.rpm, 0) << name;
  EXPECT_GT(t.feed, 0) << name;
}

// A 2 in square traced at 72 per inch, cut along its outline with a 1/2 in
// end mill in aluminum; `spoil` breaks one input.
SetupTiming millTiming(const Spoil& spoil) {
  // Sides of 144 units at 72 per inch are the 2 in.
  const std::vector<Point> square{{100, 100}, {244, 100}, {244, 244}, {100, 244}};
  const tooling::MaterialTable table;
  records::Layer l;
  l.tool.type = records::ToolType::EndMill;
  l.tool.diameter = 0.5;
  l.tool.flutes = 4;
  l.features = records::makeRef(records::FeatureList{freehand(square, true)});
  records::MillOp op = defaultMillOp();
  op.sidePasses = 2;
  op.finishPasses = 1;
  l.millOp = op;
  records::CalibrationMap cal;
  cal[1].ppi = 72;
  // Runs once all inputs are set and before the layer goes into the setup, so a case can override
  // any of the values above.
  spoil(l, cal);
  records::Setup s;
  s.machine = tooling::defaultMachineFor(records::MachineType::Mill);
  s.layers = records::makeRef(records::LayerList{records::makeRef(l)});
  return setupTimes(s, table, "aluminum", cal);
}

// Maps inches to drawing units: z grows to the left from x = 400, the radius grows downward from y
// = 300. A z of 6 and a radius of 1 land on (100, 350).
Point latheAt(double z, double r) { return Point{400 - z * 50, 300 + r * 50}; }

// A stepped profile on a bar of 1 in radius drawn at 50 per inch, rough turned in
// aluminum; `spoil` breaks one input.
SetupTiming latheTiming(const Spoil& spoil) {
  const auto at = latheAt;
  const tooling::MaterialTable table;
  records::Layer l;
  l.id = "l";
  l.tool.type = records::ToolType::TurnTool;
  l.lathe = records::LatheOp{};
  l.lathe->cycle = records::LatheCycle::OdRough;
  records::StockBox bar;
  bar.a = at(0, 0);
  bar.b = at(6, 1);
  l.lathe->stock = bar;
  // Each radius is below the bar's 1 in, so there is material to rough away along the whole
  // profile.
  l.lathe->profile = std::vector<Point>{at(0, 0.7), at(1, 0.6), at(2, 0.8), at(3, 0.5)};
  records::CalibrationMap cal;
  // Must match the factor 50 in latheAt, or the bar and profile change size.
  cal[1].ppi = 50;
  spoil(l, cal);
  records::Setup s;
  s.machine = tooling::defaultMachineFor(records::MachineType::Lathe);
  records::Centerline cl;
  // y = 300 is radius 0 in latheAt; moving one without the other would shift all radii.
  cl.a = {0, 300};
  cl.b = {1000, 300};
  cl.spindle = records::Spindle::Main;
  s.centerline = cl;
  s.layers = records::makeRef(records::LayerList{records::makeRef(l)});
  return setupTimes(s, table, "aluminum", cal);
}

const Spoil kUnspoiled = [](records::Layer&, records::CalibrationMap&) {};

TEST(Robustness, MillLayers) {
  // The baseline goes first, since the checks in the loop would also accept zeros.
  expectTimed(millTiming(kUnspoiled), "baseline");
  const Case cases[] = {
      {"tiny scale", [](records::Layer&, records::CalibrationMap& c) { c[1].ppi = 1e-9; }},
      {"NaN scale", [](records::Layer&, records::CalibrationMap& c) { c[1].ppi = kNaN; }},
      {"infinite scale", [](records::Layer&, records::CalibrationMap& c) { c[1].ppi = kInf; }},
      {"NaN diameter", [](records::Layer& l, records::CalibrationMap&) { l.tool.diameter = kNaN; }},
      {"infinite diameter", [](records::Layer& l, records::CalibrationMap&) { l.tool.diameter = kInf; }},
      {"negative diameter", [](records::Layer& l, records::CalibrationMap&) { l.tool.diameter = -1; }},
      {"tiny depth per pass",
       [](records::Layer& l, records::CalibrationMap&) {
         // Depth over depth per pass is 1e18, far beyond what an int pass count can hold.
         l.totalDepth = 1e9;
         l.depthPerPass = 1e-9;
       }},
      {"NaN depth", [](records::Layer& l, records::CalibrationMap&) { l.totalDepth = kNaN; }},
      {"huge side passes",
       [](records::Layer& l, records::CalibrationMap&) { l.millOp->sidePasses = 1 << 30; }},
      {"infinite stepover", [](records::Layer& l, records::CalibrationMap&) { l.millOp->stepover = kInf; }},
      {"NaN feed override", [](records::Layer& l, records::CalibrationMap&) { l.feedOverridePct = kNaN; }},
      {"NaN chip load", [](records::Layer& l, records::CalibrationMap&) { l.chipLoadOverride = kNaN; }},
      {"pocket, tiny stepover",
       [](records::Layer& l, records::CalibrationMap&) {
         l.millOp->cut = records::MillCut::Pocket;
         // Of a 0.5 in tool this is a stepover of 5e-15 in, or some 4e14 rows across the square,
         // too many to walk one by one.
         l.millOp->stepoverPct = 1e-12;
       }},
      {"pocket, NaN stock to leave",
       [](records::Layer& l, records::CalibrationMap&) {
         l.millOp->cut = records::MillCut::Pocket;
         l.millOp->stockToLeave = kNaN;
       }},
      {"NaN points",
       [](records::Layer& l, records::CalibrationMap&) {
         // The first point, where the scale is looked up, already has a NaN coordinate; only the
         // last one is whole.
         l.features = records::makeRef(records::FeatureList{freehand({{kNaN, 1}, {2, kNaN}, {3, 3}}, true)});
       }},
      {"drill, huge count, tiny peck",
       [](records::Layer& l, records::CalibrationMap&) {
         l.tool.type = records::ToolType::Drill;
         // Without traced holes the estimator falls back on the typed count, which this case is
         // about.
         l.features = records::makeRef(records::FeatureList{});
         l.holeCount = std::numeric_limits<int>::max();
         l.holeDepth = 1e6;
         l.drillCycle = records::DrillCycle::G83;
         // 1e6 deep in steps of 1e-12 would be 1e18 pecks per hole, so neither holes nor pecks can
         // be looped over.
         l.peckDepth = 1e-12;
       }},
      {"drill, NaN depth",
       [](records::Layer& l, records::CalibrationMap&) {
         l.tool.type = records::ToolType::Drill;
         l.holeDepth = kNaN;
       }},
  };
  // Each case starts from a freshly built layer, so no damage carries over to the next.
  for (const Case& c : cases) expectSane(millTiming(c.spoil), c.name);
}

TEST(Robustness, LatheLayers) {
  using records::LatheCycle;
  const auto at = latheAt;
  expectTimed(latheTiming(kUnspoiled), "baseline");
  const Case cases[] = {
      {"tiny scale", [](records::Layer&, records::CalibrationMap& c) { c[1].ppi = 1e-7; }},
      {"NaN scale", [](records::Layer&, records::CalibrationMap& c) { c[1].ppi = kNaN; }},
      {"tiny doc", [](records::Layer& l, records::CalibrationMap&) { l.lathe->doc = 1e-12; }},
      {"NaN doc", [](records::Layer& l, records::CalibrationMap&) { l.lathe->doc = kNaN; }},
      {"NaN allowance", [](records::Layer& l, records::CalibrationMap&) { l.lathe->finishAllowance = kNaN; }},
      {"huge passes, finish",
       [](records::Layer& l, records::CalibrationMap&) {
         l.lathe->cycle = LatheCycle::OdFinish;
         // At the largest int, adding one to the count would overflow and a loop per pass would
         // take very long.
         l.lathe->passes = std::numeric_limits<int>::max();
       }},
      {"face, huge passes",
       [](records::Layer& l, records::CalibrationMap&) {
         l.lathe->cycle = LatheCycle::Face;
         l.lathe->passes = std::numeric_limits<int>::max();
       }},
      {"thread, tiny pitch",
       [](records::Layer& l, records::CalibrationMap&) {
         l.lathe->cycle = LatheCycle::Thread;
         // The opposite extreme to the infinite pitch below: one strains anything divided by the
         // pitch, the other anything multiplied by it.
         l.lathe->threadPitch = 1e-12;
       }},
      {"thread, infinite pitch",
       [](records::Layer& l, records::CalibrationMap&) {
         l.lathe->cycle = LatheCycle::Thread;
         l.lathe->threadPitch = kInf;
       }},
      {"groove, tiny tool",
       [](records::Layer& l, records::CalibrationMap&) {
         l.lathe->cycle = LatheCycle::Groove;
         l.tool.diameter = 1e-12;
       }},
      {"drill, NaN diameter",
       [](records::Layer& l, records::CalibrationMap&) {
         l.lathe->cycle = LatheCycle::Drill;
         l.tool.diameter = kNaN;
       }},
      {"NaN profile point",
       [at](records::Layer& l, records::CalibrationMap&) {
         // The damaged point sits between two good ones, so both segments that touch it are
         // affected while the ends stay valid.
         l.lathe->profile = std::vector<Point>{at(0, 0.7), {kNaN, 300}, at(3, 0.5)};
       }},
      {"NaN sfm", [](records::Layer& l, records::CalibrationMap&) { l.sfmOverride = kNaN; }},
  };
  for (const Case& c : cases) expectSane(latheTiming(c.spoil), c.name);
}

TEST(Robustness, GougeTestOnASourceOfLongSpokes) {
  // Many long segments through one spot: no stretch of the source hugs its
  // chord, so little can be passed over; the test still answers, and the
  // same as the plain distance.
  std::vector<Point> star;
  for (int i = 0; i < 400; ++i) {
    const double a = i * 2.39996;
    // Rim point, then centre, so the line runs out and back along the spokes: 800 points, with
    // successive spokes about 137.5 degrees apart.
    star.push_back({500 + 500 * std::cos(a), 500 + 500 * std::sin(a)});
    star.push_back({500, 500});
  }
  // About 700 from the centre and so some 200 outside the circle of radius 500: well clear of the
  // source, and the point has to be kept.
  const Point far{5, 995};
  // An empty result means the point was dropped. The limit is 0.999 * 3 = 2.997, so a point lying
  // at the offset distance itself is not taken for a gouge.
  EXPECT_EQ(trimGouges(std::vector<Point>{far}, star, 3).empty(), distanceToPolyline(far, star) < 0.999 * 3);
  // The other outcome: this point is at most 1 from the source, below 2.997, and must be dropped.
  EXPECT_TRUE(trimGouges(std::vector<Point>{{500, 501}}, star, 3).empty());
}

}  // namespace
}  // namespace quorrel::estimate
