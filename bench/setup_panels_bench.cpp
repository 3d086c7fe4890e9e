// The operations table of a large project after one edit: the edit's store
// action, the re-timing of the one setup it touched, the rows and the table
// brought up to date. Also the rows alone, without widgets.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "app/model/ids.h"
#include "app/model/settings.h"
#include "app/panels/setup/operations_table.h"
#include "app/panels/setup/ops_table_vm.h"
#include "app/store/store.h"
#include "app/store/store_hub.h"
#include "app/store/store_selectors.h"
#include "app/tooling/materials.h"

namespace {

using namespace quorrel;

QApplication& app() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication a(argc, argv);
  return a;
}

// Ten mill setups of twenty layers each, every layer a drill with holes on a
// scaled page, so every layer is timed.
struct BigProject {
  BigProject() {
    store::StoreEnv env;
    env.settings = &settings;
    env.materials = &materials;
    env.ids = &ids;
    env.monoMs = [this] { return now += 2000; };
    store = std::make_unique<store::ProjectStore>(env);
    store->setPdf("part.pdf", 1, false);
    store->setCalibration(1, {0, 0}, {72, 0}, 1);
    for (int s = 0; s < 10; ++s) {
      if (s > 0) store->addSetup(records::MachineType::Mill);
      for (int l = 0; l < 20; ++l) {
        store->addOperation("drill");
        store->addHolePoints(1, {{100.0 + l, 100.0 + s}, {200.0 + l, 150.0}, {300.0, 200.0 + l}});
      }
    }
    hub = std::make_unique<store::StoreHub>(*store, materials);
  }
  // One edit of one layer, each time a different depth.
  void edit() {
    const std::string id = (*(*store->state().setups)[4]->layers)[7]->id;
    store->patchLayer(id, [d = 0.3 + 0.001 * (++n % 100)](records::Layer& l) { l.holeDepth = d; });
  }
  model::MemorySettings settings;
  tooling::MaterialTable materials;
  std::uint32_t counter = 0;
  model::IdSource ids{[] { return std::int64_t{1700000000000}; }, [this] { return counter++; }};
  std::int64_t now = 0;
  int n = 0;
  std::unique_ptr<store::ProjectStore> store;
  std::unique_ptr<store::StoreHub> hub;
};

void BM_OpsTableAfterOneEdit(benchmark::State& state) {
  app();
  BigProject p;
  panels::setup::OperationsTable table(*p.hub);
  table.resize(1400, 600);
  state.counters["layers"] = static_cast<double>(store::layerCount(*p.store->state().setups));
  for (auto _ : state) {
    p.edit();  // the table refreshes from the hub's signal
    benchmark::DoNotOptimize(table.table()->model()->rowCount());
  }
}
BENCHMARK(BM_OpsTableAfterOneEdit)->Unit(benchmark::kMillisecond);

void BM_OpsRowsAfterOneEdit(benchmark::State& state) {
  app();
  BigProject p;
  for (auto _ : state) {
    p.edit();
    const auto timings = p.hub->setupTimings();
    auto rows = panels::setup::buildOpsRows(p.store->state(), *timings);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_OpsRowsAfterOneEdit)->Unit(benchmark::kMillisecond);

}  // namespace
