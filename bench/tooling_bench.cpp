// Catalogue generation (once at load) and the speeds-and-feeds work that
// every re-timing repeats for each layer.

#include <benchmark/benchmark.h>

#include "app/tooling/catalog.h"
#include "app/tooling/feeds.h"
#include "app/tooling/materials.h"

namespace {

using namespace quorrel;

// Times building the tool catalogue, working out speeds and feeds, and picking tap drills. The
// first benchmark generates a new catalogue on each pass; the other two fetch theirs before timing
// starts, so that step is not in their figures. Results go to DoNotOptimize, which keeps the
// compiler from dropping work nobody reads.
void BM_BuildToolCatalog(benchmark::State& state) {
  for (auto _ : state) {
    auto tools = tooling::buildToolCatalog();
    benchmark::DoNotOptimize(tools.data());
  }
}
BENCHMARK(BM_BuildToolCatalog)->Unit(benchmark::kMicrosecond);

// Every catalogue tool against every built-in material, on the default mill.
void BM_SpeedsAndFeedsEveryToolEveryMaterial(benchmark::State& state) {
  const auto& tools = tooling::toolCatalog();
  const auto materials = tooling::builtinMaterials();
  const auto& machine = tooling::defaultMachineFor(records::MachineType::Mill);
  for (auto _ : state) {
    double sum = 0;
    for (const auto& material : materials) {
      for (const auto& tool : tools) {
        const auto d = tooling::defaultCutting(material, tool);
        tooling::CutRequest req;
        req.sfm = d.sfm;
        req.diameter = tool.diameter;
        req.feedMode = tooling::feedModeOf(tool);
        req.feedPer = d.feedPer;
        // A tool listed with fewer than one flute counts as having one, so the request never
        // carries zero teeth.
        req.flutes = tool.flutes < 1 ? 1 : tool.flutes;
        req.pitch = tool.pitch;
        req.maxRpm = machine.maxRpm;
        req.maxFeed = machine.maxFeed;
        sum += tooling::speedsAndFeeds(req).feed;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  // One item is one pair of tool and material: 200 tools and 5 materials would count 1,000 items
  // per pass.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tools.size() * materials.size()));
}
BENCHMARK(BM_SpeedsAndFeedsEveryToolEveryMaterial)->Unit(benchmark::kMicrosecond);

// The tap drill of every catalogue tap.
void BM_PickTapDrillEveryTap(benchmark::State& state) {
  const auto& tools = tooling::toolCatalog();
  for (auto _ : state) {
    for (const auto& tool : tools) {
      // Other tools are skipped inside the timed loop, so the figure includes a walk over the
      // whole catalogue.
      if (tool.type != records::ToolType::Tap) continue;
      auto drill = tooling::pickTapDrill(tool);
      benchmark::DoNotOptimize(drill.diameter);
    }
  }
}
BENCHMARK(BM_PickTapDrillEveryTap)->Unit(benchmark::kMicrosecond);

}  // namespace
