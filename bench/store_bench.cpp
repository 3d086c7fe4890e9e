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
#include "bench/big_project.h"

namespace {

using namespace quorrel;
using records::Point;

using bench::bigProject;
using bench::catalogue;
using bench::feature;

struct Bench : bench::BigProjectStore {
  explicit Bench(records::Project project) : BigProjectStore(std::move(project)) {
    queries.setupTimingsQuery(store->state());
  }
  store::TimingQueries queries{materials};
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
      b.store->updateLathe([&](records::LatheOp& op) { op.doc = value / 4; });
    } else {
      b.store->updateLayer([&](records::Layer& l) { l.totalDepth = value; });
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
  records::SketchShape box = *b.store->state().sketch->front();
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
records::Project holeProject(int holes) {
  records::Project p = bigProject(200);
  records::Layer l;
  l.id = "drill";
  l.tool = catalogue("drill:f16");
  std::vector<Point> pts;
  for (int h = 0; h < holes; ++h) pts.push_back({20.0 + 10 * (h % 200), 20.0 + 10 * (h / 200)});
  l.features = records::makeRef(records::FeatureList{feature(records::FeatureKind::Holes, pts)});
  records::LayerList layers = *(*p.setups)[0]->layers;
  layers.insert(layers.begin(), records::makeRef(std::move(l)));
  records::Setup s = *(*p.setups)[0];
  s.layers = records::makeRef(std::move(layers));
  records::SetupList setups = *p.setups;
  setups[0] = records::makeRef(std::move(s));
  p.setups = records::makeRef(std::move(setups));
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
