// Re-timing a large project: every setup from scratch, and after one layer
// changed while the other setups' timings are memoised by record identity
// (as the store's timing queries do).

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <unordered_map>

#include "app/estimate/lathe_passes.h"
#include "app/estimate/mill_path.h"
#include "app/estimate/setup_time.h"
#include "app/tooling/catalog.h"
#include "app/tooling/materials.h"

namespace {

using namespace quorrel;
using records::Point;

// Measures how long estimate::setupTimes takes over a synthetic shop project, and times two of the
// path routines on their own. Small builders make immutable-style records bottom up, features into
// layers into setups, and bigProject gathers them with the page scales before any timed loop
// starts. One benchmark then recomputes each setup per iteration, while another swaps a single
// setup for an altered copy and asks Memo for the rest. That works because an edit yields a new
// setup record at a new address, and Memo knows setups by address alone.
constexpr double kPi = std::numbers::pi;

records::Ref<records::Feature> feature(records::FeatureKind kind, std::vector<Point> pts,
                                       bool closed = false) {
  records::Feature f;
  f.kind = kind;
  f.page = 1;
  f.points = std::move(pts);
  if (closed) f.closed = true;
  return records::makeRef(std::move(f));
}

records::Tool tool(records::ToolType type, double dia, int flutes) {
  records::Tool t;
  t.type = type;
  t.name = "t";
  t.diameter = dia;
  t.flutes = flutes;
  return t;
}

// A wavy closed outline of n points around (cx, cy), clockwise on screen.
std::vector<Point> blob(double cx, double cy, double radius, int n) {
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    // The angle stops one step short of a full turn, so the first point is not repeated at the
    // end; whoever needs a closed trace sets the feature's closed flag.
    const double a = 2 * kPi * i / n;
    // The ripple has seven lobes of 8 percent: a radius of 150 swings between 138 and 162.
    const double r = radius * (1 + 0.08 * std::sin(7 * a));
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

// Mill setup k of 19: 10 layers; holes, contours, a pocket and a face path
// spread so that the project holds 2,000 holes and 50 contours of 200 points.
records::Ref<records::Setup> millSetup(int k) {
  records::LayerList layers;
  for (int i = 0; i < 10; ++i) {
    records::Layer l;
    l.id = "l" + std::to_string(k) + "-" + std::to_string(i);
    const int slot = k * 10 + i;
    if (i < 2 && slot < 2 * 19) {
      // 38 hole layers of 53 holes (2,014 holes).
      l.tool = tool(records::ToolType::Drill, 0.25 + 0.01 * i, 2);
      std::vector<Point> holes;
      // Ten holes to a row, so 53 holes fill five rows and leave three in a sixth; the last one, h
      // = 52, lies at (76, 135).
      for (int h = 0; h < 53; ++h) holes.push_back({50.0 + 13 * (h % 10), 50.0 + 17 * (h / 10)});
      l.features = records::makeRef(records::FeatureList{feature(records::FeatureKind::Holes, holes)});
      l.holeDepth = 0.75;
      l.drillCycle = records::DrillCycle::G83;
    } else if (i >= 2 && i < 5 && k * 3 + (i - 2) < 50) {
      // 50 contour layers, each a closed trace of 200 points, 2 side passes
      // and a finish pass.
      l.tool = tool(records::ToolType::EndMill, 0.5, 4);
      l.features = records::makeRef(
          records::FeatureList{feature(records::FeatureKind::Freehand, blob(300, 300, 150, 200), true)});
      records::MillOp op = estimate::defaultMillOp();
      op.sidePasses = 2;
      op.stepover = 0.05;
      op.finishPasses = 1;
      l.millOp = op;
      l.totalDepth = 0.5;
      l.depthPerPass = 0.1;
    } else if (i == 5) {
      l.tool = tool(records::ToolType::EndMill, 0.5, 4);
      // The small outline reaches at most 43.2 from the shared centre and the large one never
      // comes nearer than 138, so the two cannot cross.
      l.features = records::makeRef(
          records::FeatureList{feature(records::FeatureKind::Freehand, blob(300, 300, 150, 60)),
                               feature(records::FeatureKind::Freehand, blob(300, 300, 40, 30))});
      records::MillOp op = estimate::defaultMillOp();
      op.cut = records::MillCut::Pocket;
      op.finishPasses = 1;
      l.millOp = op;
    } else {
      // Layers 6 to 9 always end here, as do lower ones whose hole or contour condition fails.
      l.tool = tool(records::ToolType::FaceMill, 3, 6);
      l.features = records::makeRef(records::FeatureList{feature(
          records::FeatureKind::Freehand, estimate::facePasses(0, 0, 432, 288, 216, records::FaceDir::H))});
    }
    layers.push_back(records::makeRef(std::move(l)));
  }
  records::Setup s;
  s.id = "s" + std::to_string(k);
  s.machine = tooling::defaultMachineFor(records::MachineType::Mill);
  s.layers = records::makeRef(std::move(layers));
  return records::makeRef(std::move(s));
}

// The lathe setup: a 2.5 in bar 12 in long (ppi 50 on page 2, face at x 700)
// and 10 layers working from imported profiles of 500 points.
Point at(double z, double r) { return {700 - 50 * z, 400 + 50 * r}; }

std::vector<Point> importedProfile(double base, double wave) {
  std::vector<Point> pts;
  for (int i = 0; i < 500; ++i) {
    // Dividing by 499 rather than 500 puts the last of the 500 points exactly at z = 12.
    const double z = 12.0 * i / 499;
    pts.push_back(at(z, base + wave * std::sin(z * 3) + 0.05 * std::sin(z * 17)));
  }
  return pts;
}

records::Ref<records::Setup> latheSetup() {
  using records::LatheCycle;
  auto layer = [](const char* id, LatheCycle cycle, records::ToolType type, double dia) {
    records::Layer l;
    l.id = id;
    l.tool = tool(type, dia, 1);
    // The operation has to exist before the next line, and the callers below, write through it.
    l.lathe = records::LatheOp{};
    l.lathe->cycle = cycle;
    return l;
  };
  records::StockBox bar;
  bar.a = at(0, 0);
  // With the scale in at(), this corner lands on page point (100, 462.5), and the first one on
  // (700, 400).
  bar.b = at(12, 1.25);
  records::LayerList layers;
  records::Layer face = layer("face", LatheCycle::Face, records::ToolType::TurnTool, 0);
  face.lathe->stock = bar;
  face.lathe->stockOutline = importedProfile(1.2, 0.03);
  layers.push_back(records::makeRef(face));
  records::Layer rough = layer("rough", LatheCycle::OdRough, records::ToolType::TurnTool, 0);
  rough.lathe->profile = importedProfile(0.8, 0.15);
  layers.push_back(records::makeRef(rough));
  records::Layer fin = layer("finish", LatheCycle::OdFinish, records::ToolType::TurnTool, 0);
  // This layer has no profile of its own and names the roughing layer by id, so the two strings
  // must change together.
  fin.lathe->follows = "rough";
  layers.push_back(records::makeRef(fin));
  // Copies the roughing layer with its profile, which is still there because rough was not moved
  // from when it was pushed.
  records::Layer under = rough;
  under.id = "rough2";
  under.lathe->undercuts = true;
  under.lathe->doc = 0.05;
  layers.push_back(records::makeRef(under));
  records::Layer drill = layer("drill", LatheCycle::Drill, records::ToolType::Drill, 0.5);
  drill.holeDepth = 3;
  layers.push_back(records::makeRef(drill));
  records::Layer bore = layer("bore", LatheCycle::IdRough, records::ToolType::BoreBar, 0.4);
  // The bore radius stays between 0.35 and 0.55, inside the turned profile, whose radius never
  // drops below 0.6.
  bore.lathe->profile = importedProfile(0.45, 0.05);
  bore.lathe->doc = 0.05;
  layers.push_back(records::makeRef(bore));
  records::Layer boreFin = layer("bore-finish", LatheCycle::IdFinish, records::ToolType::BoreBar, 0.4);
  boreFin.lathe->follows = "bore";
  layers.push_back(records::makeRef(boreFin));
  records::Layer groove = layer("groove", LatheCycle::Groove, records::ToolType::TurnTool, 0.125);
  groove.lathe->profile = std::vector<Point>{at(4, 0.8), at(4, 0.6), at(4.5, 0.6), at(4.5, 0.8)};
  layers.push_back(records::makeRef(groove));
  records::Layer thread = layer("thread", LatheCycle::Thread, records::ToolType::TurnTool, 0);
  thread.lathe->profile = std::vector<Point>{at(0, 0.75), at(2, 0.75)};
  layers.push_back(records::makeRef(thread));
  records::Layer cut = layer("cutoff", LatheCycle::Cutoff, records::ToolType::TurnTool, 0.125);
  // The box is 0.125 long in z, the same as the tool's diameter.
  cut.lathe->stock = records::StockBox{at(11, 1.25), at(11.125, 0), {}};
  layers.push_back(records::makeRef(cut));
  records::Setup s;
  s.id = "lathe";
  s.machine = tooling::defaultMachineFor(records::MachineType::Lathe);
  records::Centerline cl;
  cl.page = 2;
  // The line runs at y = 400, which is radius 0 in at(); moving one without the other would shift
  // each lathe radius.
  cl.a = {0, 400};
  cl.b = {2000, 400};
  s.centerline = cl;
  s.layers = records::makeRef(std::move(layers));
  return records::makeRef(std::move(s));
}

struct Project {
  std::vector<records::Ref<records::Setup>> setups;
  records::CalibrationMap calibrations;
};

Project bigProject() {
  Project p;
  for (int k = 0; k < 19; ++k) p.setups.push_back(millSetup(k));
  // The lathe setup goes last, and the one-layer benchmark finds it by that position.
  p.setups.push_back(latheSetup());
  // Keyed by page number: the mill features are on page 1, the lathe centerline on page 2.
  p.calibrations[1].ppi = 72;
  p.calibrations[2].ppi = 50;
  return p;
}

// Timings memoised on the setup record's identity.
class Memo {
 public:
  // Neither the table nor the calibrations are part of the key, so one Memo must be used with the
  // same pair throughout. The returned reference stays valid while other setups are added, until
  // its own entry is forgotten.
  const estimate::SetupTiming& timing(const records::Ref<records::Setup>& setup,
                                      const tooling::MaterialTable& table,
                                      const records::CalibrationMap& cal) {
    auto it = cache_.find(setup.get());
    if (it != cache_.end()) return it->second;
    return cache_.emplace(setup.get(), estimate::setupTimes(*setup, table, "aluminum", cal)).first->second;
  }
  void forget(const records::Setup* setup) { cache_.erase(setup); }

 private:
  // The keys do not keep the setups alive. An entry must go before its setup is released, or a new
  // setup at the reused address would be given the old timing.
  std::unordered_map<const records::Setup*, estimate::SetupTiming> cache_;
};

// A copy of the setup with one layer's depth changed: new records on the
// path to it, the other layers shared.
records::Ref<records::Setup> withChangedLayer(const records::Ref<records::Setup>& setup, std::size_t index,
                                              double depth) {
  records::LayerList layers = *setup->layers;
  records::Layer l = *layers[index];
  // Both depths are set so that the edit takes whichever kind of layer is hit; a lathe layer also
  // gets a new depth of cut, 0.1 for a depth of 0.4 and 0.15 for 0.6.
  l.totalDepth = depth;
  l.holeDepth = depth;
  if (l.lathe) l.lathe->doc = depth / 4;
  layers[index] = records::makeRef(std::move(l));
  // The copy keeps the setup's id, so only its address tells it from the old one.
  records::Setup s = *setup;
  s.layers = records::makeRef(std::move(layers));
  return records::makeRef(std::move(s));
}

void BM_RetimeProjectFromScratch(benchmark::State& state) {
  const Project p = bigProject();
  const tooling::MaterialTable table;
  for (auto _ : state) {
    double total = 0;
    for (const auto& s : p.setups)
      total += estimate::setupTimes(*s, table, "aluminum", p.calibrations).totalMin;
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_RetimeProjectFromScratch)->Unit(benchmark::kMillisecond);

// Arg 0: a contour layer of a mill setup changes; arg 1: the rough layer of
// the lathe setup.
void BM_RetimeAfterOneLayerChanged(benchmark::State& state) {
  Project p = bigProject();
  const tooling::MaterialTable table;
  Memo memo;
  // Fills the memo first, so that the loop never pays for the unchanged setups.
  for (const auto& s : p.setups) memo.timing(s, table, p.calibrations);
  // Setup 3, layer 2 is contour number 9, well within the 50; in the lathe setup, layer 1 is
  // "rough".
  const std::size_t setupIndex = state.range(0) == 0 ? 3 : p.setups.size() - 1;
  const std::size_t layerIndex = state.range(0) == 0 ? 2 : 1;
  double depth = 0.4;
  for (auto _ : state) {
    state.PauseTiming();
    // Must come before the assignment below, which drops this project's hold on the old record.
    memo.forget(p.setups[setupIndex].get());
    // Exact comparison works here since depth only ever holds one of these two literals; the first
    // iteration uses 0.6.
    depth = depth == 0.4 ? 0.6 : 0.4;
    p.setups[setupIndex] = withChangedLayer(p.setups[setupIndex], layerIndex, depth);
    state.ResumeTiming();
    double total = 0;
    // One setup misses and is computed whole, all its layers included; the other 19 are lookups.
    for (const auto& s : p.setups) total += memo.timing(s, table, p.calibrations).totalMin;
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_RetimeAfterOneLayerChanged)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ContourOffsetPath(benchmark::State& state) {
  const std::vector<Point> trace = blob(300, 300, 150, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(estimate::offsetPath(trace, true, 18));
  // Gives the point count to Complexity(), which fits the growth of time over the three sizes.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ContourOffsetPath)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_RoughingPasses(benchmark::State& state) {
  // A 12 in bar of r 1.25, a 500-point profile, doc 0.05: about 20 passes.
  std::vector<estimate::ZrPoint> profile;
  for (int i = 0; i < 500; ++i) {
    const double z = 12.0 * i / 499;
    // These points are z and radius directly, without the page mapping of at(), and the radius
    // stays between 0.65 and 0.95.
    profile.push_back({z, 0.8 + 0.15 * std::sin(z * 3)});
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(estimate::roughingPasses(estimate::TurnSide::Od, {1.25, 12}, profile, 0.05, 0.01,
                                                      state.range(0) != 0));
  }
}
BENCHMARK(BM_RoughingPasses)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
