// Hostile and large files through the whole window, from the click that
// takes the file to the window settled again (its queued work and repaints
// run): DXF stock drawings (an outline of a million vertices with bulges, a
// million lines, and the largest outlines, line sets and circle sets that are
// taken), a shop's own outline, a quote whose layer is named with five
// million letters, and libraries of 100,000 tools and of 20,000 materials.
// Every import runs on the window's thread, so its time is how long the
// window does not answer. "peak_MB" is how far the process's peak memory
// rose during the import; run one benchmark per process
// (--benchmark_filter) to read it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "app/frame/chrome.h"
#include "app/frame/root_view.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/gripper_road.h"
#include "src/lib/testing/road_driver.h"

namespace {

using namespace quorrel;
using host::testing::RoadDriver;

QApplication& app() {
  static int argc = 1;
  static char name[] = "quorrel_hostile_files_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

double peakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  return path;
}

// One timed step over a window with the Gripper print open, scaled and
// stocked; `prepare` runs untimed and gives the step.
template <class Prepare>
void timeStep(benchmark::State& state, Prepare prepare) {
  app();
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  if (!road.openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/") + host::testing::kGripperPrint}) ||
      !host::testing::scaleGripper(road).empty()) {
    return state.SkipWithError("the print did not open and scale");
  }
  road.clickPage({100, 100});
  road.clickPage({300, 250});
  road.key(Qt::Key_Escape);
  for (auto _ : state) {
    state.PauseTiming();
    const std::function<bool()> step = prepare(dir, road);
    const double before = peakMb();
    state.ResumeTiming();
    if (!step || !step()) return state.SkipWithError("the step did not go through");
    RoadDriver::settle();
    state.PauseTiming();
    state.counters["peak_MB"] = peakMb() - before;
    state.ResumeTiming();
  }
}

// The drawings: one closed outline of `count` vertices, each with a bulge;
// `count` lines; one open outline that no thinning can drop a point of (the
// outline at the limit of what is taken); `count` circles.
enum class Drawing { BulgedOutline, Lines, Zigzag, Circles };

QByteArray drawing(Drawing kind, int count) {
  QByteArray out = "0\nSECTION\n2\nENTITIES\n";
  if (kind == Drawing::BulgedOutline) out += "0\nLWPOLYLINE\n70\n1\n";
  if (kind == Drawing::Zigzag) out += "0\nLWPOLYLINE\n70\n0\n";
  for (int i = 0; i < count; ++i) {
    const QByteArray a = QByteArray::number(i % 1000), b = QByteArray::number(i / 1000);
    switch (kind) {
      case Drawing::BulgedOutline:
        out += "10\n" + a + "\n20\n" + b + "\n42\n0.4\n";
        break;
      case Drawing::Lines:
        out += "0\nLINE\n10\n0\n20\n" + QByteArray::number(i) + "\n11\n9\n";
        break;
      case Drawing::Zigzag:
        out += "10\n" + QByteArray::number(i * 0.01) + "\n20\n" + QByteArray::number(i % 2) + "\n";
        break;
      case Drawing::Circles:
        out += "0\nCIRCLE\n10\n" + a + "\n20\n" + b + "\n40\n0.3\n";
        break;
    }
  }
  return out + "0\nENDSEC\n0\nEOF\n";
}

template <Drawing kind>
void BM_DxfImport(benchmark::State& state) {
  timeStep(state,
           [n = static_cast<int>(state.range(0))](const QTemporaryDir& dir,
                                                  RoadDriver& road) -> std::function<bool()> {
             const QString path = writeFile(dir, "drawing.dxf", drawing(kind, n));
             if (path.isEmpty() || !road.openSection("Stock", "Import DXF") || !road.offerFile(path))
               return {};
             return [&road] { return road.click("Import DXF"); };
           });
}
BENCHMARK_TEMPLATE(BM_DxfImport, Drawing::BulgedOutline)
    ->Arg(200)
    ->Arg(1'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DxfImport, Drawing::Lines)
    ->Arg(1'000)
    ->Arg(5'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DxfImport, Drawing::Zigzag)
    ->Arg(2'000)
    ->Arg(5'000)
    ->Arg(199'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DxfImport, Drawing::Circles)
    ->Arg(1'000)
    ->Arg(5'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_DxfImportShopOutline(benchmark::State& state) {
  timeStep(state, [](const QTemporaryDir&, RoadDriver& road) -> std::function<bool()> {
    if (!road.openSection("Stock", "Import DXF") ||
        !road.offerFile(QStringLiteral(QUORREL_FIXTURES_DIR "/dxf/t-part.dxf")))
      return {};
    return [&road] { return road.click("Import DXF"); };
  });
}
BENCHMARK(BM_DxfImportShopOutline)->Iterations(1)->Unit(benchmark::kMillisecond);

// A quote whose layer name has `range(0)` letters.
void BM_QuoteWithLongLayerName(benchmark::State& state) {
  timeStep(state, [n = state.range(0)](const QTemporaryDir& dir, RoadDriver& road) -> std::function<bool()> {
    const QString path =
        writeFile(dir, "long.qplan",
                  R"({"app":"Quorrel","setups":[{"name":"1","machine":{"type":"mill"},"layers":[{"name":")" +
                      QByteArray(n, 'W') + R"("}]}]})");
    road.setFileAnswer([path](const QString&) { return path; });
    // The quote replaces work: "Open quote" asks first.
    return [&road] {
      if (!road.click("Open quote")) return false;
      auto* question = road.window().findChild<frame::ChoiceDialog*>();
      return question && road.click("Open quote", question);
    };
  });
}
BENCHMARK(BM_QuoteWithLongLayerName)->Arg(10)->Arg(5'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

QByteArray toolsLibrary(int count) {
  QByteArray out = R"({"app":"Quorrel library","tools":[)";
  for (int i = 0; i < count; ++i) {
    out += (i ? "," : "") + QByteArray(R"({"id":"t)") + QByteArray::number(i) + R"(","name":"Tool )" +
           QByteArray::number(i) + R"(","type":"endmill","diameter":0.25,"flutes":4,"saved":true})";
  }
  return out + "]}";
}

QByteArray materialsLibrary(int count) {
  QByteArray out = R"({"app":"Quorrel library","materials":[)";
  for (int i = 0; i < count; ++i) {
    out +=
        (i ? "," : "") + QByteArray(R"({"id":"m)") + QByteArray::number(i) + R"(","name":"Alloy )" +
        QByteArray::number(i) +
        R"(","cutting":{"facemill":{"sfm":800,"chipLoad":0.005},"endmill":{"sfm":700,"chipLoadPctOfDia":1},)"
        R"("drill":{"sfm":300,"chipLoadPctOfDia":2}},"tapSfm":40})";
  }
  return out + "]}";
}

auto libraryImport(QByteArray (*make)(int), int n) {
  return [make, n](const QTemporaryDir& dir, RoadDriver& road) -> std::function<bool()> {
    const QString path = writeFile(dir, "library.json", make(n));
    if (path.isEmpty() || !road.offerFile(path) || !road.click("Library")) return {};
    return [&road] { return road.click("Import library file"); };
  };
}

void BM_LibraryImportTools(benchmark::State& state) {
  timeStep(state, libraryImport(toolsLibrary, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LibraryImportTools)->Arg(300)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LibraryImportMaterials(benchmark::State& state) {
  timeStep(state, libraryImport(materialsLibrary, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LibraryImportMaterials)->Arg(100)->Arg(20'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
