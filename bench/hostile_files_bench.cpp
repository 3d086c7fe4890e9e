// Hostile and large files through the whole window, from the click that
// takes the file to the window settled again (its queued work and repaints
// run): DXF stock drawings (an outline of a million vertices with bulges, a
// million lines, and the largest outlines, line sets and circle sets that are
// taken), a shop's own outline, a quote whose layer is named with five
// million letters, libraries of 100,000 tools and of 20,000 materials, files
// refused before they are read, the largest quotes taken, opened, zoomed
// and panned, quote files of hundreds of megabytes, and a print opened while
// a picture at its pixel budget is made a PDF.
// A DXF drawing is read beside the window and its time runs to its answer
// applied; "held_ms" is how long the click held the window. Every other
// import runs on the window's thread, so its time is how long the window
// does not answer. "peak_MB" is how far the process's peak memory rose
// during the import; run one benchmark per process (--benchmark_filter) to
// read it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>

#include "app/canvas/qt/print_canvas.h"
#include "app/frame/chrome.h"
#include "app/frame/print_session.h"
#include "app/frame/root_view.h"
#include "app/model/quote_file.h"
#include "app/print/dxf.h"
#include "app/print/pdf/test_pdf.h"
#include "app/print/pdf/test_pictures.h"
#include "app/ui/testing/odd_files.h"
#include "app/ui/testing/widget_testing.h"
#include "bench/big_project.h"
#include "bench/big_quote.h"
#include "bench/peak_memory.h"
#include "src/lib/app_root.h"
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
             return [&road] { return road.click("Import DXF") && road.waitForImports(); };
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
    return [&road] { return road.click("Import DXF") && road.waitForImports(); };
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

// What a heavy quote holds: a stock outline of n points, a drill layer of
// n holes, a contour of n points, or a lathe setup whose stock outline and
// profile have n points each.
enum class Heavy { Outline, Holes, Contour, Lathe };

// A quote of one part on the Gripper print, scaled on its first page.
QString heavyQuote(const QTemporaryDir& dir, Heavy kind, int n) {
  records::Project p = bench::bigQuotePart(1, 1, 0);
  records::Layer layer = *p.setups->front()->layers->front();
  records::Setup setup = *p.setups->front();
  if (kind == Heavy::Holes) {
    std::vector<records::Point> pts;
    for (int i = 0; i < n; ++i) pts.push_back({60.0 + (i % 400) * 1.2, 80.0 + (i / 400) * 1.2});
    layer.tool = bench::catalogue("drill:f16");
    layer.features = records::makeRef(records::FeatureList{bench::feature(records::FeatureKind::Holes, pts)});
  } else if (kind == Heavy::Contour) {
    layer.features = records::makeRef(records::FeatureList{
        bench::feature(records::FeatureKind::Freehand, bench::blob(300, 300, 200, n), true)});
  } else if (kind == Heavy::Outline) {
    records::SketchShape s;
    s.id = "stock";
    s.page = 1;
    s.kind = records::ShapeKind::Poly;
    s.closed = true;
    s.pts = bench::blob(300, 300, 200, n);
    p.sketch = records::makeRef(records::SketchList{records::makeRef(std::move(s))});
  } else {
    auto at = [](double z, double r) { return records::Point{500 - 30 * z, 400 - 30 * r}; };
    std::vector<records::Point> outline, profile;
    for (int i = 0; i < n; ++i) {
      const double z = 12.0 * i / (n - 1);
      outline.push_back(at(z, 1.3 + 0.05 * std::sin(z * 40)));
      profile.push_back(at(z, 0.8 + 0.15 * std::sin(z * 3)));
    }
    layer = records::Layer{};
    layer.id = "face";
    layer.color = "#2f6fde";
    layer.tool = bench::catalogue("turntool:od80");
    layer.lathe = records::LatheOp{};
    layer.lathe->stock = records::StockBox{at(0, 0), at(12, 1.35), {}};
    layer.lathe->stockOutline = outline;
    records::Layer rough = layer;
    rough.id = "rough";
    rough.lathe = records::LatheOp{};
    rough.lathe->cycle = records::LatheCycle::OdRough;
    rough.lathe->profile = profile;
    setup.machine = tooling::withMachineDefaults(tooling::defaultMachineFor(records::MachineType::Lathe));
    setup.spindle = records::Spindle::Main;
    setup.centerline = records::Centerline{1, at(0, 0), at(14, 0), records::Spindle::Main, {}};
    setup.layers = records::makeRef(
        records::LayerList{records::makeRef(std::move(layer)), records::makeRef(std::move(rough))});
  }
  if (kind != Heavy::Lathe)
    setup.layers = records::makeRef(records::LayerList{records::makeRef(std::move(layer))});
  p.setups = records::makeRef(records::SetupList{records::makeRef(std::move(setup))});
  QFile print(QStringLiteral(QUORREL_FIXTURES_DIR "/") + host::testing::kGripperPrint);
  if (!print.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = print.readAll();
  records::Part part;
  part.id = "part";
  part.project = records::makeRef(std::move(p));
  part.bytes = std::make_shared<const std::vector<std::uint8_t>>(b.begin(), b.end());
  const std::string text = model::writeProjectFile({part});
  return writeFile(dir, "heavy.qplan", QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// Files the window refuses, each chosen with "Open print", "Open quote",
// "Import library file" or the stock's "Import DXF", from the click to the
// refusal shown: a named pipe, a device without end, files of 1 GiB and
// files just past their kind's bound (sparse, so they take no disk), and
// quotes holding more than a part may.
enum class Refused {
  PipePrint,
  ZeroPrint,
  PipeQuote,
  HugePrint,
  HugeQuote,
  BigLibrary,
  BigDrawing,
  Outline,
  Holes
};

void BM_RefusedFile(benchmark::State& state) {
  const auto kind = static_cast<Refused>(state.range(0));
  timeStep(state, [kind](const QTemporaryDir& dir, RoadDriver& road) -> std::function<bool()> {
    QString path;
    const char* button = "Open print";
    switch (kind) {
      case Refused::PipePrint:
      case Refused::PipeQuote:
        path = dir.filePath(kind == Refused::PipePrint ? "fifo.pdf" : "fifo.qplan");
        if (!QFile::exists(path) && !ui::testing::makePipe(path)) return {};
        break;
      case Refused::ZeroPrint:
        path = "/dev/zero";
        break;
      case Refused::HugePrint:
      case Refused::HugeQuote:
        path = dir.filePath(kind == Refused::HugePrint ? "huge.pdf" : "huge.qplan");
        if (!ui::testing::makeSparseFile(path, qint64{1} << 30)) return {};
        break;
      case Refused::BigLibrary:
        path = dir.filePath("big.json");
        if (!ui::testing::makeSparseFile(path, (qint64{16} << 20) + 1)) return {};
        break;
      case Refused::BigDrawing:
        path = dir.filePath("big.dxf");
        if (!ui::testing::makeSparseFile(path, (qint64{32} << 20) + 1)) return {};
        break;
      case Refused::Outline:
        path = heavyQuote(dir, Heavy::Outline, 1'000'000);
        break;
      case Refused::Holes:
        path = heavyQuote(dir, Heavy::Holes, 100'000);
        break;
    }
    if (kind == Refused::PipeQuote || kind == Refused::HugeQuote || kind == Refused::Outline ||
        kind == Refused::Holes) {
      button = "Open quote";
    }
    if (kind == Refused::BigLibrary) {
      if (!road.click("Library")) return {};
      button = "Import library file";
    }
    if (kind == Refused::BigDrawing) {
      if (!road.openSection("Stock", "Import DXF")) return {};
      button = "Import DXF";
    }
    road.setFileAnswer([path](const QString&) { return path; });
    return [&road, button] {
      return road.click(button) && QTest::qWaitFor([&road] { return !road.app().session().busy(); }, 60000) &&
             road.waitForImports();
    };
  });
}
BENCHMARK(BM_RefusedFile)
    ->ArgName("kind")
    ->DenseRange(0, static_cast<int>(Refused::Holes))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Opening the quote, then each wheel notch and each drag of the print
// (pan mode) to the canvas painted again.
enum class Step { Open, Zoom, Pan };

template <Heavy kind, Step step>
void BM_HeavyQuote(benchmark::State& state) {
  app();
  QTemporaryDir dir;
  const int n = static_cast<int>(state.range(0));
  const QString path = heavyQuote(dir, kind, n);
  if (path.isEmpty()) return state.SkipWithError("the quote was not written");
  auto road = std::make_unique<RoadDriver>(dir.path());
  if (step != Step::Open && !road->openQuote(path)) return state.SkipWithError("the quote did not open");
  bool in = true;
  for (auto _ : state) {
    if (step == Step::Open) {
      state.PauseTiming();
      road = std::make_unique<RoadDriver>(dir.path());
      state.ResumeTiming();
      if (!road->openQuote(path)) return state.SkipWithError("the quote did not open");
    } else if (step == Step::Zoom) {
      road->wheelPage({300, 300}, in ? 1 : -1);
      in = !in;
    } else {
      road->dragPage({300, 300}, in ? records::Point{340, 320} : records::Point{260, 280});
      in = !in;
    }
    road->canvas().repaint();
  }
  state.counters["peak_MB"] = peakMb();
}
// The largest quotes taken: an outline of 10,000 points of each kind, and
// 5,000 holes.
BENCHMARK_TEMPLATE(BM_HeavyQuote, Heavy::Outline, Step::Open)
    ->Arg(10'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HeavyQuote, Heavy::Outline, Step::Zoom)
    ->Arg(10'000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HeavyQuote, Heavy::Outline, Step::Pan)
    ->Arg(10'000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HeavyQuote, Heavy::Contour, Step::Open)
    ->Arg(10'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HeavyQuote, Heavy::Contour, Step::Zoom)
    ->Arg(10'000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HeavyQuote, Heavy::Contour, Step::Pan)
    ->Arg(10'000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HeavyQuote, Heavy::Lathe, Step::Open)
    ->Arg(10'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HeavyQuote, Heavy::Lathe, Step::Zoom)
    ->Arg(10'000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HeavyQuote, Heavy::Lathe, Step::Pan)
    ->Arg(10'000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HeavyQuote, Heavy::Holes, Step::Open)
    ->Arg(5'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HeavyQuote, Heavy::Holes, Step::Zoom)
    ->Arg(5'000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HeavyQuote, Heavy::Holes, Step::Pan)
    ->Arg(5'000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

// A PDF of `mb` megabytes: a drawn page and a stream of that size no page
// uses, of bytes that do not compress.
print::Blob bigPdf(int mb) {
  std::string noise(static_cast<std::size_t>(mb) << 20, ' ');
  std::uint64_t x = 88172645463325252ull;
  for (char& c : noise) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>(x);
  }
  print::testing::PdfBuilder pdf;
  pdf.page("1 w 72 144 m 540 144 l 540 600 l 72 600 l h S");
  pdf.addStream("", noise);
  noise = {};
  return pdf.finish();
}

// A quote of one part whose print is `mb` megabytes.
QString bigPrintQuote(const QTemporaryDir& dir, int mb) {
  const QString path = dir.filePath(QString("print-%1mb.qplan").arg(mb));
  if (QFile::exists(path)) return path;
  records::Part part;
  part.id = "part";
  part.project = records::makeRef(bench::bigQuotePart(1, 1, 0));
  part.bytes = bigPdf(mb);
  const std::string text = model::writeProjectFile({part});
  return writeFile(dir, QFileInfo(path).fileName(),
                   QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// "Open quote" with a quote file holding a print of arg megabytes (380 makes
// a file near the largest a quote file may be), to its page shown.
// "held_ms" is how long the click held the window; "peak_MB" how far the
// memory rose above what it was before the click.
void BM_OpenQuoteOfBigPrint(benchmark::State& state) {
  app();
  QTemporaryDir dir;
  const QString path = bigPrintQuote(dir, static_cast<int>(state.range(0)));
  if (path.isEmpty()) return state.SkipWithError("the quote was not written");
  for (auto _ : state) {
    state.PauseTiming();
    auto road = std::make_unique<RoadDriver>(dir.path());
    road->setFileAnswer([path](const QString&) { return path; });
    const bench::PeakRise peak;
    state.ResumeTiming();
    QElapsedTimer held;
    held.start();
    if (!road->click("Open quote")) return state.SkipWithError("no Open quote");
    const qint64 heldMs = held.elapsed();
    if (!road->waitForPage()) return state.SkipWithError("the quote did not open");
    state.PauseTiming();
    state.counters["held_ms"] = static_cast<double>(heldMs);
    state.counters["peak_MB"] = peak.mb();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenQuoteOfBigPrint)->Arg(16)->Arg(190)->Arg(380)->Iterations(1)->Unit(benchmark::kMillisecond);

// A PDF opened with "Open print" while a picture at the whole pixel budget
// (two pages of 15,000 x 10,000) is still being made a PDF, to the PDF's
// page shown: the picture holds it up no time.
void BM_PrintOpenedWhileAPictureIsMade(benchmark::State& state) {
  app();
  QTemporaryDir dir;
  const print::Blob tiff = print::testing::whiteTiff({QSize(15000, 10000), QSize(15000, 10000)});
  const QString picture = tiff ? writeFile(dir, "scan.tif",
                                           QByteArray(reinterpret_cast<const char*>(tiff->data()),
                                                      static_cast<qsizetype>(tiff->size())))
                               : QString();
  if (picture.isEmpty()) return state.SkipWithError("the picture was not written");
  const QString pdf = QStringLiteral(QUORREL_FIXTURES_DIR "/") + host::testing::kGripperPrint;
  for (auto _ : state) {
    state.PauseTiming();
    auto road = std::make_unique<RoadDriver>(dir.path());
    road->setFileAnswer([picture](const QString&) { return picture; });
    if (!road->click("Open print")) return state.SkipWithError("no Open print");
    state.ResumeTiming();
    if (!road->openPrints({pdf})) return state.SkipWithError("the print did not open");
    state.PauseTiming();
    road.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PrintOpenedWhileAPictureIsMade)->Iterations(3)->Unit(benchmark::kMillisecond);

// The page of what was opened shown, however long a big file takes.
bool pageShown(RoadDriver& road) {
  frame::PrintSession& session = road.app().session();
  const bool shown = QTest::qWaitFor([&] { return !session.busy() && session.renderIsCurrent(); }, 600000);
  RoadDriver::settle();
  return shown;
}

// Ctrl+S on a quote whose print is arg megabytes (380 makes a file near
// 400 MB), the name given at once: "held_ms" is how long the key held the
// window, "written_ms" how long until the file was written whole beside it.
void BM_SaveQuoteOfBigPrint(benchmark::State& state) {
  app();
  QTemporaryDir dir;
  const QString path = bigPrintQuote(dir, static_cast<int>(state.range(0)));
  if (path.isEmpty()) return state.SkipWithError("the quote was not written");
  for (auto _ : state) {
    state.PauseTiming();
    auto road = std::make_unique<RoadDriver>(dir.path());
    road->setFileAnswer([path](const QString&) { return path; });
    if (!road->click("Open quote") || !pageShown(*road)) return state.SkipWithError("no quote");
    const QString target = dir.filePath("saved.qplan");
    road->window().setSaveDialog(
        [target](QWidget*, const QString&, const QString&, const QString&) { return target; });
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    ui::testing::keyThrough(&road->window(), Qt::Key_S, Qt::ControlModifier);
    const qint64 heldMs = clock.elapsed();
    const bool written = QTest::qWaitFor([&] { return !road->app().session().quoteWriting(); }, 600000);
    const qint64 writtenMs = clock.elapsed();
    state.PauseTiming();
    if (!written || !QFile::exists(target)) return state.SkipWithError("the quote was not written");
    state.counters["held_ms"] = static_cast<double>(heldMs);
    state.counters["written_ms"] = static_cast<double>(writtenMs);
    road.reset();
    QFile::remove(target);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SaveQuoteOfBigPrint)->Arg(16)->Arg(380)->Iterations(1)->Unit(benchmark::kMillisecond);

// "Open print" on a PDF of arg megabytes (a drawn page and a stream no page
// uses; 250 is near the largest print taken), to its page shown: "held_ms" is how long the click held the
// window.
void BM_OpenBigPdf(benchmark::State& state) {
  app();
  QTemporaryDir dir;
  const print::Blob bytes = bigPdf(static_cast<int>(state.range(0)));
  const QString path = writeFile(
      dir, "big.pdf",
      QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
  if (path.isEmpty()) return state.SkipWithError("the print was not written");
  for (auto _ : state) {
    state.PauseTiming();
    auto road = std::make_unique<RoadDriver>(dir.path());
    road->setFileAnswer([path](const QString&) { return path; });
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    if (!road->click("Open print")) return state.SkipWithError("no Open print");
    const qint64 heldMs = clock.elapsed();
    if (!pageShown(*road)) return state.SkipWithError("the print did not open");
    state.PauseTiming();
    state.counters["held_ms"] = static_cast<double>(heldMs);
    road.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenBigPdf)->Arg(16)->Arg(250)->Iterations(1)->Unit(benchmark::kMillisecond);

// "Import DXF" on a drawing of 32 MB, as large as one is read: lines, over
// the count taken, so it is refused once read (kind 0), or a stock outline
// of four lines among notes, which are not read (kind 1), placed on the
// print. "held_ms" is how long the click held the window, "answered_ms" the
// time to the answer applied; the read runs beside the window between them.
void BM_DxfRead32Mb(benchmark::State& state) {
  const bool outline = state.range(0) == 1;
  timeStep(state, [&state, outline](const QTemporaryDir& dir, RoadDriver& road) -> std::function<bool()> {
    QByteArray text;
    if (outline) {
      text = "0\nSECTION\n2\nENTITIES\n";
      for (const char* line : {"0\n20\n0\n11\n4\n21\n0", "4\n20\n0\n11\n4\n21\n2", "4\n20\n2\n11\n0\n21\n2",
                               "0\n20\n2\n11\n0\n21\n0"})
        text += QByteArray("0\nLINE\n10\n") + line + "\n";
      const QByteArray note = "0\nTEXT\n8\nNOTES\n10\n1.5\n20\n2.5\n40\n0.125\n1\nBREAK ALL SHARP EDGES\n";
      while (text.size() + note.size() + 32 <= static_cast<qsizetype>(print::kDxfMaxBytes)) text += note;
      text += "0\nENDSEC\n0\nEOF\n";
    } else {
      text = drawing(Drawing::Lines, 1'200'000);
      text.truncate(static_cast<qsizetype>(print::kDxfMaxBytes) - 32);
      text += "\n0\nENDSEC\n0\nEOF\n";
    }
    const QString path = writeFile(dir, "big.dxf", text);
    if (path.isEmpty() || !road.openSection("Stock", "Import DXF") || !road.offerFile(path)) return {};
    return [&road, &state] {
      QElapsedTimer clock;
      clock.start();
      if (!road.click("Import DXF")) return false;
      const qint64 held = clock.elapsed();
      if (!road.waitForImports()) return false;
      state.counters["held_ms"] = static_cast<double>(held);
      state.counters["answered_ms"] = static_cast<double>(clock.elapsed());
      return true;
    };
  });
}
BENCHMARK(BM_DxfRead32Mb)->ArgName("kind")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
