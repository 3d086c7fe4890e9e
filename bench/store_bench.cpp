// From an edit to fresh timings: one store action on a large project (the
// undo history and the facing sync observe it), then both timing queries.
// This is what runs between two frames while the user types, drags a stock
// shape or picks holes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "app/estimate/mill_path.h"
#include "app/model/ids.h"
#include "app/model/settings.h"
#include "app/store/store.h"
#include "app/store/store_selectors.h"
#include "app/store/store_timing.h"
#include "app/tooling/catalog.h"
#include "app/tooling/materials.h"

namespace {

using namespace quorrel;
using model::Point;

model::Ref<model::Feature> feature(model::FeatureKind kind, std::vector<Point> pts, bool closed = false) {
  model::Feature f;
  f.id = "f";
  f.kind = kind;
  f.page = 1;
  f.points = std::move(pts);
  if (closed) f.closed = true;
  return model::makeRef(std::move(f));
}

const model::Tool& catalogue(std::string_view id) { return *tooling::findCatalogTool(id); }

// A wavy closed outline of n points.
std::vector<Point> blob(double cx, double cy, double radius, int n) {
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double r = radius * (1 + 0.08 * std::sin(7 * a));
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

// 19 mill setups of 10 layers (2,014 holes, 50 contours of `contourPoints`
// points, a pocket and an automatic face per setup) and a lathe setup of 10
// layers working from imported profiles of 500 points.
model::Project bigProject(int contourPoints) {
  model::Project p;
  model::SetupList setups;
  for (int k = 0; k < 19; ++k) {
    model::LayerList layers;
    for (int i = 0; i < 10; ++i) {
      model::Layer l;
      l.id = "l" + std::to_string(k) + "-" + std::to_string(i);
      const int slot = k * 10 + i;
      if (i < 2 && slot < 38) {
        l.tool = catalogue("drill:f16");
        std::vector<Point> holes;
        for (int h = 0; h < 53; ++h) holes.push_back({50.0 + 13 * (h % 10), 50.0 + 17 * (h / 10)});
        l.features = model::makeRef(model::FeatureList{feature(model::FeatureKind::Holes, holes)});
        l.drillCycle = model::DrillCycle::G83;
      } else if (i >= 2 && i < 5 && k * 3 + (i - 2) < 50) {
        l.tool = catalogue("endmill:8");
        l.features = model::makeRef(model::FeatureList{
            feature(model::FeatureKind::Freehand, blob(300, 300, 150, contourPoints), true)});
        model::MillOp op = estimate::defaultMillOp();
        op.sidePasses = 2;
        op.finishPasses = 1;
        l.millOp = op;
        l.totalDepth = 0.5;
        l.depthPerPass = 0.1;
      } else if (i == 5) {
        l.tool = catalogue("endmill:8");
        l.features =
            model::makeRef(model::FeatureList{feature(model::FeatureKind::Freehand, blob(300, 300, 150, 60)),
                                              feature(model::FeatureKind::Freehand, blob(300, 300, 40, 30))});
        model::MillOp op = estimate::defaultMillOp();
        op.cut = model::MillCut::Pocket;
        l.millOp = op;
      } else {
        l.tool = catalogue("facemill:3");
        l.autoFace = model::AutoFace{};
      }
      layers.push_back(model::makeRef(std::move(l)));
    }
    model::Setup s;
    s.id = "s" + std::to_string(k);
    s.name = "Setup " + std::to_string(k + 1);
    s.machine = tooling::withMachineDefaults(tooling::defaultMachineFor(model::MachineType::Mill));
    s.layers = model::makeRef(std::move(layers));
    setups.push_back(model::makeRef(std::move(s)));
  }

  auto at = [](double z, double r) { return Point{700 - 50 * z, 400 + 50 * r}; };
  auto profile = [&](double base, double wave) {
    std::vector<Point> pts;
    for (int i = 0; i < 500; ++i) {
      const double z = 12.0 * i / 499;
      pts.push_back(at(z, base + wave * std::sin(z * 3)));
    }
    return pts;
  };
  model::LayerList lathe;
  const model::LatheCycle cycles[] = {model::LatheCycle::Face,     model::LatheCycle::OdRough,
                                      model::LatheCycle::OdFinish, model::LatheCycle::OdRough,
                                      model::LatheCycle::Drill,    model::LatheCycle::IdRough,
                                      model::LatheCycle::IdFinish, model::LatheCycle::Groove,
                                      model::LatheCycle::Thread,   model::LatheCycle::Cutoff};
  for (int i = 0; i < 10; ++i) {
    model::Layer l;
    l.id = "lathe-" + std::to_string(i);
    l.tool = catalogue(i == 4 ? "drill:f32" : "turntool:od80");
    l.lathe = model::LatheOp{};
    l.lathe->cycle = cycles[i];
    if (i == 0) l.lathe->stock = model::StockBox{at(0, 0), at(12, 1.25), {}};
    if (i == 1 || i == 3) l.lathe->profile = profile(0.8, 0.15);
    if (i == 5) l.lathe->profile = profile(0.45, 0.05);
    if (i == 2) l.lathe->follows = "lathe-1";
    if (i == 6) l.lathe->follows = "lathe-5";
    if (i == 4) l.holeDepth = 3;
    lathe.push_back(model::makeRef(std::move(l)));
  }
  model::Setup s;
  s.id = "lathe";
  s.name = "Setup 20";
  s.machine = tooling::withMachineDefaults(tooling::defaultMachineFor(model::MachineType::Lathe));
  s.spindle = model::Spindle::Main;
  s.centerline = model::Centerline{2, {0, 400}, {2000, 400}, model::Spindle::Main, {}};
  s.layers = model::makeRef(std::move(lathe));
  setups.push_back(model::makeRef(std::move(s)));

  p.setups = model::makeRef(std::move(setups));
  model::CalibrationMap cal;
  cal[1].ppi = 72;
  cal[2].ppi = 50;
  p.calibrations = model::makeRef(std::move(cal));
  model::SketchShape box;
  box.id = "s-box";
  box.kind = model::ShapeKind::Box;
  box.b = {432, 288};
  p.sketch = model::makeRef(model::SketchList{model::makeRef(box)});
  p.materialId = "aluminum";
  return p;
}

struct Bench {
  explicit Bench(model::Project project) {
    model::StoreEnv env;
    env.settings = &settings;
    env.materials = &materials;
    env.ids = &ids;
    env.monoMs = [this] { return now; };
    store = std::make_unique<model::ProjectStore>(env);
    store->loadProject(project, false);
    queries.setupTimingsQuery(store->state());
  }
  model::MemorySettings settings;
  tooling::MaterialTable materials;
  model::IdSource ids;
  std::int64_t now = 0;
  std::unique_ptr<model::ProjectStore> store;
  model::TimingQueries queries{materials};
};

// First arg 0: a depth typed on a contour layer of a mill setup; 1: the
// depth of cut of the lathe setup's rough layer. Second arg: the points of
// every contour.
void BM_KeystrokeToFreshTimings(benchmark::State& state) {
  Bench b(bigProject(static_cast<int>(state.range(1))));
  const bool lathe = state.range(0) != 0;
  b.store->selectLayer(lathe ? "lathe-1" : "l3-2");
  double value = 0.4;
  for (auto _ : state) {
    value = value == 0.4 ? 0.6 : 0.4;
    b.now += 100;
    if (lathe) {
      b.store->updateLathe([&](model::LatheOp& op) { op.doc = value / 4; });
    } else {
      b.store->updateLayer([&](model::Layer& l) { l.totalDepth = value; });
    }
    benchmark::DoNotOptimize(b.queries.setupTimingsQuery(b.store->state()));
    benchmark::DoNotOptimize(b.queries.activeLayerTimingQuery(b.store->state()));
  }
}
BENCHMARK(BM_KeystrokeToFreshTimings)
    ->Args({0, 200})
    ->Args({0, 2000})
    ->Args({0, 20000})
    ->Args({1, 200})
    ->Args({1, 20000})
    ->Unit(benchmark::kMicrosecond);

// One step of dragging the stock box: the facing sync moves every automatic
// face path, and the timings follow. Arg: the points of every contour.
void BM_SketchDragStep(benchmark::State& state) {
  Bench b(bigProject(static_cast<int>(state.range(0))));
  model::SketchShape box = *b.store->state().sketch->front();
  double dx = 1;
  for (auto _ : state) {
    dx = -dx;
    box.a.x += dx;
    box.b.x += dx;
    b.now += 16;
    b.store->replaceSketch(box.id, box);
    benchmark::DoNotOptimize(b.queries.setupTimingsQuery(b.store->state()));
    benchmark::DoNotOptimize(b.queries.activeLayerTimingQuery(b.store->state()));
  }
}
BENCHMARK(BM_SketchDragStep)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A scaled print with one mill setup whose active drill layer already holds
// `holes` holes on a 10-unit grid.
model::Project holeProject(int holes) {
  model::Project p = bigProject(200);
  model::Layer l;
  l.id = "drill";
  l.tool = catalogue("drill:f16");
  std::vector<Point> pts;
  for (int h = 0; h < holes; ++h) pts.push_back({20.0 + 10 * (h % 200), 20.0 + 10 * (h / 200)});
  l.features = model::makeRef(model::FeatureList{feature(model::FeatureKind::Holes, pts)});
  model::LayerList layers = *(*p.setups)[0]->layers;
  layers.insert(layers.begin(), model::makeRef(std::move(l)));
  model::Setup s = *(*p.setups)[0];
  s.layers = model::makeRef(std::move(layers));
  model::SetupList setups = *p.setups;
  setups[0] = model::makeRef(std::move(s));
  p.setups = model::makeRef(std::move(setups));
  return p;
}

// A pattern of as many hole centres as the layer holds, picked in one click:
// half of them on holes it has (dropped), half new. Arg: the holes held.
void BM_AddHolePattern(benchmark::State& state) {
  const int holes = static_cast<int>(state.range(0));
  Bench b(holeProject(holes));
  b.store->selectLayer("drill");
  std::vector<Point> pattern;
  for (int h = 0; h < holes; ++h) {
    const double x = 20.0 + 10 * (h % 200), y = 20.0 + 10 * (h / 200);
    pattern.push_back(h % 2 == 0 ? Point{x + 0.3, y} : Point{x + 5, y + 5});
  }
  for (auto _ : state) {
    b.now += 2000;
    b.store->addHolePoints(1, pattern);
    benchmark::DoNotOptimize(b.queries.setupTimingsQuery(b.store->state()));
    state.PauseTiming();
    b.store->undo();
    b.queries.setupTimingsQuery(b.store->state());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddHolePattern)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

// One clicked hole on a layer that holds many: the store action alone.
void BM_ClickHole(benchmark::State& state) {
  const int holes = static_cast<int>(state.range(0));
  Bench b(holeProject(holes));
  b.store->selectLayer("drill");
  for (auto _ : state) {
    b.now += 2000;
    b.store->addHolePoint(1, {7, 7});
    state.PauseTiming();
    b.store->undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ClickHole)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace
