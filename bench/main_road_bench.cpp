// From a typed depth to the window brought up to date: the Gripper print
// traced and priced in the real window (every view in its place), then one
// digit typed in the pocket's "Total depth" box. The key press runs the
// store action, the timing and pricing queries and every view's refresh; the
// queued work after it runs too before the time is taken.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "app/store/store.h"
#include "app/store/store_selectors.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/gripper_road.h"

namespace {

using namespace quorrel;

QApplication& app() {
  static int argc = 1;
  static char name[] = "quorrel_main_road_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Kept to the end of the process, past the platform plugin's exit.
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

void BM_DepthEditToPrices(benchmark::State& state) {
  app();
  QTemporaryDir dir;
  host::testing::RoadDriver road(dir.path());
  if (!road.openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/") + host::testing::kGripperPrint})) {
    return state.SkipWithError("the print did not open");
  }
  if (const std::string failed = host::testing::priceGripper(road); !failed.empty()) {
    return state.SkipWithError(("the road stopped at " + failed).c_str());
  }
  // The review the road ends in lies over the window; closed, the panel takes keys.
  QWidget* review = ui::testing::findByAccessibleName(&road.window(), "Review before pricing");
  if (!road.click("Close", review)) return state.SkipWithError("the review did not close");
  QWidget* panel = ui::testing::findByAccessibleName(&road.window(), "This operation");
  auto* depth = ui::testing::findByAccessibleName<QLineEdit>(panel, "Total depth");
  if (!depth) return state.SkipWithError("no depth box");
  depth->setFocus();
  char digit = '5';
  for (auto _ : state) {
    state.PauseTiming();
    depth->setText("0.1");
    depth->end(false);
    digit = digit == '5' ? '6' : '5';
    state.ResumeTiming();
    QTest::keyClick(depth, digit);
    QApplication::processEvents();
  }
  // The last digit typed must have reached the layer, or nothing was timed.
  const double typed = (digit == '5' ? 0.15 : 0.16) / 25.4;
  const double stored = store::activeLayer(road.app().store().state())->totalDepth;
  if (std::abs(stored - typed) > 1e-9) state.SkipWithError("the typed depth did not reach the layer");
}
BENCHMARK(BM_DepthEditToPrices)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
