// Typing one digit in the depth field of a contour layer of the large
// project: the store action, the timing queries and the operation panel's
// view models (arg 0), or all that through the real panel, from the key
// press to the refreshed widgets (arg 1). This runs between two frames while
// the user types. Also the panel's build up to its first frame, for the
// automatic face layer a new project starts with, as the window's start
// pays it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "app/model/ids.h"
#include "app/model/settings.h"
#include "app/panels/operation/lathe_section_vm.h"
#include "app/panels/operation/mill_sections_vm.h"
#include "app/panels/operation/operation_panel.h"
#include "app/panels/operation/operation_panel_vm.h"
#include "app/panels/operation/tool_section_vm.h"
#include "app/store/store.h"
#include "app/store/store_hub.h"
#include "app/store/store_selectors.h"
#include "app/tooling/materials.h"
#include "app/ui/theme.h"
#include "bench/big_project.h"

namespace {

using namespace quorrel;

QApplication& app() {
  static int argc = 1;
  static char name[] = "quorrel_panels_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Kept to the end of the process: a static one would go after the
  // platform plugin it needs at exit.
  static QApplication* instance = [] {
    auto* a = new QApplication(argc, argv);
    ui::applyTheme(*a);
    return a;
  }();
  return *instance;
}

struct Bench : bench::BigProjectStore {
  Bench() { store->selectLayer("l3-2"); }
};

void BM_TypeDepthDigit(benchmark::State& state) {
  app();
  Bench b;
  store::StoreHub hub(*b.store, b.materials);
  if (state.range(0) == 0) {
    store::TimingQueries queries(b.materials);
    queries.setupTimingsQuery(b.store->state());
    double value = 0.45;
    for (auto _ : state) {
      value = value == 0.45 ? 0.46 : 0.45;
      b.now += 100;
      panels::operation::editTotalDepth(*b.store, value);
      const store::State& s = b.store->state();
      benchmark::DoNotOptimize(queries.setupTimingsQuery(s));
      const auto timing = queries.activeLayerTimingQuery(s);
      benchmark::DoNotOptimize(panels::operation::operationPanelVM(s, timing.get()));
      benchmark::DoNotOptimize(panels::operation::millSectionVM(s));
      benchmark::DoNotOptimize(panels::operation::cutSettingsVM(s, timing.get()));
      benchmark::DoNotOptimize(panels::operation::pathListVM(s));
      benchmark::DoNotOptimize(panels::operation::toolSectionVM(*store::activeLayer(s), s.units));
    }
    return;
  }
  panels::operation::OperationPanel panel(hub);
  panel.resize(236, 900);
  panel.show();
  QApplication::processEvents();
  QLineEdit* depth = nullptr;
  for (QLineEdit* box : panel.findChildren<QLineEdit*>()) {
    if (box->accessibleName() == "Total depth") depth = box;
  }
  if (!depth) {
    state.SkipWithError("no depth field");
    return;
  }
  depth->setFocus();
  char digit = '5';
  for (auto _ : state) {
    state.PauseTiming();
    depth->setText("0.4");
    depth->end(false);
    digit = digit == '5' ? '6' : '5';
    b.now += 100;
    state.ResumeTiming();
    // The key press runs the edit, the store action, the timing and the refresh.
    QTest::keyClick(depth, digit);
  }
}
BENCHMARK(BM_TypeDepthDigit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Kept out of line so a profiler can be told to count this alone.
[[gnu::noinline]] std::unique_ptr<panels::operation::OperationPanel> buildPanelToFirstFrame(
    store::StoreHub& hub) {
  auto panel = std::make_unique<panels::operation::OperationPanel>(hub);
  panel->resize(236, 900);
  panel->show();
  // Polish, layout and the first paint.
  QApplication::processEvents();
  return panel;
}

void BM_BuildPanelToFirstFrame(benchmark::State& state) {
  app();
  bench::NewProjectStore b;
  store::StoreHub hub(*b.store, b.materials);
  benchmark::DoNotOptimize(hub.activeLayerTiming());
  for (auto _ : state) {
    auto panel = buildPanelToFirstFrame(hub);
    state.PauseTiming();
    panel.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildPanelToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
