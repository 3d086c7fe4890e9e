// Big quotes in the real window: a quote file of 5,000 layers (50 setups of
// 100) and one of 50 parts of 20 layers opened with "Open quote" to the
// first painted frame with every view brought up to date; then one digit
// typed in a layer's "Total depth" box to the window brought up to date;
// Ctrl+S to the save dialog, for one part and for two; and the window held
// by a click on the other part's tab.
//
// The peak_MiB counter is the whole process's peak resident size so far:
// run one case per process for its own figure, as bench/road_figures does
// (--benchmark_filter=BM_OpenBigQuote/5000).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <optional>

#include "app/frame/print_session.h"
#include "app/store/store.h"
#include "app/store/store_selectors.h"
#include "app/ui/testing/widget_testing.h"
#include "bench/big_quote.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/road_driver.h"

namespace {

using namespace quorrel;

QApplication& app() {
  static int argc = 1;
  static char name[] = "quorrel_big_quote_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Kept to the end of the process, past the platform plugin's exit.
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

double peakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

const QString kPrint = QStringLiteral(QUORREL_FIXTURES_DIR "/prints/Gripper.PDF");

// The file of `parts` parts of `setups` x `layers`, written once per run.
QString writeQuote(const QTemporaryDir& dir, int parts, int setups, int layers) {
  const QString path = dir.filePath(QString("big-%1-%2-%3.qplan").arg(parts).arg(setups).arg(layers));
  if (QFile::exists(path)) return path;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  const std::string text = bench::bigQuoteText(parts, setups, layers, kPrint);
  f.write(text.data(), static_cast<qint64>(text.size()));
  return path;
}

// Opened, settled and painted: what the user sees first.
bool openToFirstFrame(host::testing::RoadDriver& road, const QString& path) {
  if (!road.openQuote(path)) return false;
  host::testing::RoadDriver::settle();
  const QPixmap frame = road.window().grab();
  return !frame.isNull();
}

std::size_t layersOpen(host::testing::RoadDriver& road) {
  return store::layerCount(*road.app().store().state().setups);
}

void openBigQuote(benchmark::State& state, int parts, int setups, int layers) {
  app();
  QTemporaryDir dir;
  const QString path = writeQuote(dir, parts, setups, layers);
  if (path.isEmpty()) return state.SkipWithError("the quote file was not written");
  std::size_t open = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto road = std::make_unique<host::testing::RoadDriver>(dir.path());
    state.ResumeTiming();
    if (!openToFirstFrame(*road, path)) return state.SkipWithError("the quote did not open");
    state.PauseTiming();
    open = layersOpen(*road);
    road.reset();
    state.ResumeTiming();
  }
  state.counters["layers_shown"] = static_cast<double>(open);
  state.counters["peak_MiB"] = peakMiB();
}

// 5,000 layers in one part: 50 setups of 100.
void BM_OpenBigQuote(benchmark::State& state) { openBigQuote(state, 1, 50, 100); }
BENCHMARK(BM_OpenBigQuote)->Name("BM_OpenBigQuote/5000")->Unit(benchmark::kMillisecond)->UseRealTime();

// 50 parts of 20 layers (two setups of ten).
void BM_OpenManyParts(benchmark::State& state) { openBigQuote(state, 50, 2, 10); }
BENCHMARK(BM_OpenManyParts)->Name("BM_OpenBigQuote/50x20")->Unit(benchmark::kMillisecond)->UseRealTime();

// One digit typed in the first layer's depth with 5,000 layers open.
void BM_DepthKeyInBigQuote(benchmark::State& state) {
  app();
  QTemporaryDir dir;
  const QString path = writeQuote(dir, 1, 50, 100);
  host::testing::RoadDriver road(dir.path());
  if (!openToFirstFrame(road, path)) return state.SkipWithError("the quote did not open");
  QWidget* panel = ui::testing::findByAccessibleName(&road.window(), "This operation");
  auto* depth = ui::testing::findByAccessibleName<QLineEdit>(panel, "Total depth");
  if (!depth || !depth->isVisible()) return state.SkipWithError("no depth box");
  QTest::mouseClick(depth, Qt::LeftButton);
  char digit = '5';
  for (auto _ : state) {
    state.PauseTiming();
    depth->setText("0.2");
    depth->end(false);
    QApplication::processEvents();
    digit = digit == '5' ? '6' : '5';
    state.ResumeTiming();
    QTest::keyClick(depth, digit);
    QApplication::processEvents();
  }
  const double typed = digit == '5' ? 0.25 : 0.26;
  const double stored = store::activeLayer(road.app().store().state())->totalDepth;
  if (std::abs(stored - typed) > 1e-9) state.SkipWithError("the typed depth did not reach the layer");
  state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_DepthKeyInBigQuote)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ctrl+S pressed through the window to the save dialog asking for a name,
// which is then cancelled, on `parts` parts of one setup of 5,000 layers:
// every layer shows on the print, so the picture of the print that a quote
// of several parts carries draws them all.
void saveKeyToDialog(benchmark::State& state, int parts) {
  app();
  QTemporaryDir dir;
  const QString path = writeQuote(dir, parts, 1, 5000);
  host::testing::RoadDriver road(dir.path());
  if (!openToFirstFrame(road, path)) return state.SkipWithError("the quote did not open");
  QElapsedTimer clock;
  std::optional<qint64> asked;
  road.window().setSaveDialog([&](QWidget*, const QString&, const QString&, const QString&) {
    asked = clock.nsecsElapsed();
    return QString();  // cancelled: nothing is written
  });
  for (auto _ : state) {
    asked.reset();
    clock.start();
    ui::testing::keyThrough(&road.window(), Qt::Key_S, Qt::ControlModifier);
    if (!asked) return state.SkipWithError("Ctrl+S did not ask for a name");
    state.SetIterationTime(static_cast<double>(*asked) / 1e9);
    state.PauseTiming();
    host::testing::RoadDriver::settle(50);
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = peakMiB();
}

void BM_SaveKeyToDialog(benchmark::State& state) { saveKeyToDialog(state, 1); }
BENCHMARK(BM_SaveKeyToDialog)
    ->Name("BM_SaveKeyToDialog/5000")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_SaveKeyToDialogTwoParts(benchmark::State& state) { saveKeyToDialog(state, 2); }
BENCHMARK(BM_SaveKeyToDialogTwoParts)
    ->Name("BM_SaveKeyToDialog/2x5000")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A click on the other tab of two parts of one setup of 5,000 layers: the
// time the window is held before it takes the next event. The other part's
// print then loads on the reader's threads, outside the time.
void BM_PartSwitchHoldsTheWindow(benchmark::State& state) {
  app();
  QTemporaryDir dir;
  const QString path = writeQuote(dir, 2, 1, 5000);
  host::testing::RoadDriver road(dir.path());
  if (!openToFirstFrame(road, path)) return state.SkipWithError("the quote did not open");
  const store::ProjectStore& store = road.app().store();
  for (auto _ : state) {
    state.PauseTiming();
    const auto& parts = *store.state().parts;
    const auto& other = parts[parts[0].id == store.state().activePartId ? 1 : 0];
    const QString title = QString::fromStdString(other.project->quote->partNo.value_or(std::string()));
    QPushButton* tab = road.button(title);
    if (!tab) tab = road.button("Ready " + title);
    if (!tab) return state.SkipWithError("no tab for the other part");
    state.ResumeTiming();
    ui::testing::clickThrough(tab);
    state.PauseTiming();
    if (!road.waitForPage()) return state.SkipWithError("the other part's print did not show");
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_PartSwitchHoldsTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
