// Reading a print: open, render, capture text and lines, read its facts;
// beside MuPDF's own render of the same page at the same scale. Pictures
// made a PDF, at their pixel budget and past it.
#include <benchmark/benchmark.h>
#include <mupdf/fitz.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/print/dxf.h"
#include "app/print/pdf/pdf_reader.h"
#include "app/print/pdf/picture_pdf.h"
#include "app/print/pdf/test_pictures.h"
#include "app/print/print_facts.h"
#include "app/print/print_rules.h"
#include "bench/peak_memory.h"

namespace {

using namespace quorrel::print;

const char* kPrints[] = {"Aufspannung.PDF", "Gripper.PDF", "Halter.PDF"};

Blob readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string s = ss.str();
  return std::make_shared<const std::vector<std::uint8_t>>(s.begin(), s.end());
}

Blob fixture(const char* dir, const char* name) {
  return readFile(std::filesystem::path(QUORREL_FIXTURES_DIR) / dir / name);
}

// Open, render at the print scale, and read text, lines and print facts.
void BM_ReadPrint(benchmark::State& state) {
  const Blob pdf = fixture("prints", kPrints[state.range(0)]);
  if (!pdf) return state.SkipWithError("no fixture prints");
  PdfEngine engine;
  for (auto _ : state) {
    OpenResult opened = engine.open(pdf);
    RenderResult r = engine.render(*opened.document, 1);
    benchmark::DoNotOptimize(readPrintFacts(1, r.page.text, r.page.lines));
  }
  state.SetLabel(kPrints[state.range(0)]);
}
BENCHMARK(BM_ReadPrint)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// MuPDF's own: open and render the page into a pixmap at the same scale.
void BM_MuPdfRender(benchmark::State& state) {
  const Blob pdf = fixture("prints", kPrints[state.range(0)]);
  if (!pdf) return state.SkipWithError("no fixture prints");
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  fz_register_document_handlers(ctx);
  for (auto _ : state) {
    fz_buffer* buf = fz_new_buffer_from_shared_data(ctx, pdf->data(), pdf->size());
    fz_stream* stm = fz_open_buffer(ctx, buf);
    fz_document* doc = fz_open_document_with_stream(ctx, "application/pdf", stm);
    fz_page* page = fz_load_page(ctx, doc, 0);
    const fz_rect b = fz_bound_page(ctx, page);
    const double s = renderSize(b.x1 - b.x0, b.y1 - b.y0)->scale;
    fz_pixmap* pix = fz_new_pixmap_from_page(ctx, page, fz_scale(s, s), fz_device_rgb(ctx), 0);
    benchmark::DoNotOptimize(fz_pixmap_samples(ctx, pix));
    fz_drop_pixmap(ctx, pix);
    fz_drop_page(ctx, page);
    fz_drop_document(ctx, doc);
    fz_drop_stream(ctx, stm);
    fz_drop_buffer(ctx, buf);
  }
  fz_drop_context(ctx);
  state.SetLabel(kPrints[state.range(0)]);
}
BENCHMARK(BM_MuPdfRender)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The print facts alone, on a real print's text and lines.
void BM_PrintFacts(benchmark::State& state) {
  const Blob pdf = fixture("prints", "Halter.PDF");
  if (!pdf) return state.SkipWithError("no fixture prints");
  PdfEngine engine;
  OpenResult opened = engine.open(pdf);
  const RenderResult r = engine.render(*opened.document, 1);
  for (auto _ : state) benchmark::DoNotOptimize(readPrintFacts(1, r.page.text, r.page.lines));
}
BENCHMARK(BM_PrintFacts)->Unit(benchmark::kMicrosecond);

// The centerline search over a dense page: 250,000 outline points.
void BM_FindCenterline(benchmark::State& state) {
  std::vector<PrintLine> lines;
  for (int i = 0; i < 125; ++i) {
    PrintLine top, bottom;
    top.w = bottom.w = 0.7;
    for (int k = 0; k < 1000; ++k) {
      const double x = 10 + (i * 1000 + k) * 0.008;
      const double y = 40 + 30 * std::sin(x / 50);
      top.pts.push_back({x, 500 - y});
      bottom.pts.push_back({x, 500 + y});
    }
    lines.push_back(std::move(top));
    lines.push_back(std::move(bottom));
  }
  PrintLine axis;
  axis.pts = {{0, 500}, {1020, 500}};
  axis.dashed = true;
  axis.w = 0.25;
  lines.push_back(axis);
  for (auto _ : state) benchmark::DoNotOptimize(findCenterline(lines));
}
BENCHMARK(BM_FindCenterline)->Unit(benchmark::kMillisecond);

void BM_PictureToPdf(benchmark::State& state) {
  const Blob jpg = fixture("prints", "Candle_holder.jpg");
  if (!jpg) return state.SkipWithError("no fixture picture");
  for (auto _ : state) benchmark::DoNotOptimize(pictureToPdf(jpg, "Candle_holder.jpg", "image/jpeg"));
}
BENCHMARK(BM_PictureToPdf)->Unit(benchmark::kMillisecond);

// The largest scans a print may be made from: a page at the page's pixel
// budget (15,000 x 10,000; arg 0), and pages at the whole budget (two such;
// arg 1). "peak_MB" is how far the memory rose while it was made.
void BM_PictureToPdfAtTheBudget(benchmark::State& state) {
  const Blob tiff = testing::whiteTiff(
      std::vector<QSize>(static_cast<std::size_t>(state.range(0)) + 1, QSize(15000, 10000)));
  if (!tiff) return state.SkipWithError("the TIFF was not written");
  const quorrel::bench::PeakRise peak;
  for (auto _ : state) {
    const PictureToPdfResult r = pictureToPdf(tiff, "scan.tif", "image/tiff");
    if (r.pdf.empty()) return state.SkipWithError(r.error.c_str());
  }
  state.counters["peak_MB"] = peak.mb();
}
BENCHMARK(BM_PictureToPdfAtTheBudget)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Pictures of a few kilobytes past the budget, to their refusal: a page of
// 20,000 x 20,000 (arg 0), twelve of 6000 x 6000 (arg 1), a JPEG whose
// header claims 30,000 x 20,000 (arg 2).
void BM_PicturePastTheBudget(benchmark::State& state) {
  const Blob picture = state.range(0) == 0   ? testing::whiteTiff({QSize(20000, 20000)})
                       : state.range(0) == 1 ? testing::whiteTiff(std::vector<QSize>(12, QSize(6000, 6000)))
                                             : testing::jpegClaiming(QSize(30000, 20000));
  if (!picture) return state.SkipWithError("the picture was not written");
  const char* name = state.range(0) == 2 ? "photo.jpg" : "scan.tif";
  const quorrel::bench::PeakRise peak;
  for (auto _ : state) {
    const PictureToPdfResult r = pictureToPdf(picture, name, "");
    if (r.refusal.empty()) return state.SkipWithError("not refused");
  }
  state.counters["peak_MB"] = peak.mb();
}
BENCHMARK(BM_PicturePastTheBudget)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ReadDxf(benchmark::State& state) {
  const Blob dxf = fixture("dxf", "t-part.dxf");
  if (!dxf) return state.SkipWithError("no fixture drawings");
  const std::string_view text(reinterpret_cast<const char*>(dxf->data()), dxf->size());
  for (auto _ : state) benchmark::DoNotOptimize(readDxf(text));
}
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMicrosecond);

// Hostile drawings: one closed outline of a million vertices, each with a
// bulge (arg 0); a million lines (arg 1); an outline of 199,000 vertices
// that no thinning can drop a point of (arg 2).
std::string hostileDxf(std::int64_t kind) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  if (kind == 0) text += "0\nLWPOLYLINE\n70\n1\n";
  if (kind == 2) text += "0\nLWPOLYLINE\n70\n0\n";
  const int count = kind == 2 ? 199'000 : 1'000'000;
  for (int i = 0; i < count; ++i) {
    if (kind == 0)
      text += "10\n" + std::to_string(i % 1000) + "\n20\n" + std::to_string(i / 1000) + "\n42\n0.4\n";
    if (kind == 1) text += "0\nLINE\n10\n0\n20\n" + std::to_string(i) + "\n11\n9\n";
    if (kind == 2) text += "10\n" + std::to_string(i * 0.01) + "\n20\n" + std::to_string(i % 2) + "\n";
  }
  return text + "0\nENDSEC\n0\nEOF\n";
}

void BM_ReadDxfHostile(benchmark::State& state) {
  const std::string text = hostileDxf(state.range(0));
  std::size_t points = 0;
  for (auto _ : state) {
    const DxfDrawing d = readDxf(text);
    points = 0;
    for (const auto& s : d.shapes) points += s.pts.empty() ? 1 : s.pts.size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ReadDxfHostile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A drawing of nothing but entities of types never read, each type new.
void BM_ReadDxfUnknownTypes(benchmark::State& state) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "0\nUNKNOWN" + std::to_string(i) + "\n";
  text += "0\nENDSEC\n0\nEOF\n";
  for (auto _ : state) benchmark::DoNotOptimize(readDxf(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadDxfUnknownTypes)
    ->RangeMultiplier(10)
    ->Range(2'000, 200'000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
