// From a keystroke to fresh timings: one tagged store action on a large
// project (the undo history and the facing sync observe it), then both
// timing queries. This is what runs between two frames while the user types.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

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

struct Bench : bench::BigProjectStore {
  Bench() { queries.setupTimingsQuery(store->state()); }
  model::TimingQueries queries{materials};
};

// Arg 0: a depth typed on a contour layer of a mill setup; arg 1: the depth
// of cut of the lathe setup's rough layer.
void BM_KeystrokeToFreshTimings(benchmark::State& state) {
  Bench b;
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
BENCHMARK(BM_KeystrokeToFreshTimings)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
