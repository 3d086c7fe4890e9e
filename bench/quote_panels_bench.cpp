// The document preview of a ten-part quote: from new bytes to its first
// page drawn on the reader's worker, and to every page shown.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWidget>
#include <memory>

#include "app/panels/quote/pdf_preview.h"
#include "app/panels/quote/preview_renderer.h"
#include "app/print/pdf/print_reader.h"
#include "app/quote/pdf/quote_pdf.h"
#include "app/quote/testing/sample_quote.h"
#include "app/ui/host_bridge.h"

namespace {

using namespace quorrel;

// Times the quote preview over one shop-copy PDF of ten sample parts, first through the reader
// alone and then through the preview widget. Both benchmarks create the application object first
// and build the PDF before the timed loop. The results arrive through events, so each timed pass
// has to keep them running while it waits. The application is made on the first call and never
// deleted.
QApplication& app() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    // Has to be set before the constructor below, where Qt picks its platform; offscreen lets the
    // window work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *a;
}

print::Blob tenPartQuote() {
  std::vector<quote::QuoteData> parts;
  for (int i = 0; i < 10; ++i) {
    quote::QuoteData d = quote::testing::samplePart();
    d.partNo = "BR-" + std::to_string(100 + i);
    parts.push_back(std::move(d));
  }
  auto bytes = quote::buildQuotePdf(quote::QuotePdfKind::Shop, parts);
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

class NoHost : public ui::HostBridge {
 public:
  ui::SaveResult saveFile(const std::string&, const std::vector<std::uint8_t>&) override {
    return ui::SaveResult::Declined;
  }
  void minimize() override {}
  void toggleMaximize() override {}
  void requestClose() override {}
  void destroy() override {}
  void startDragging() override {}
  void setCloseGuard(std::function<bool()>) override {}
};

// Open the bytes and draw page 1, as the preview's worker does.
void BM_PreviewFirstPage(benchmark::State& state) {
  app();
  const print::Blob pdf = tenPartQuote();
  print::PrintReader reader;
  for (auto _ : state) {
    QEventLoop loop;
    int document = -1;
    // Opening yields a document number, with which the handler asks for page 1; the rendered
    // signal then ends the loop.
    auto opened =
        QObject::connect(&reader, &print::PrintReader::pdfOpened, &loop, [&](quint64, int doc, int) {
          document = doc;
          reader.renderPage(doc, 1, false, false);
        });
    auto drawn = QObject::connect(&reader, &print::PrintReader::pageRendered, &loop, [&] { loop.quit(); });
    reader.openPdf(std::make_shared<const std::vector<std::uint8_t>>(*pdf));
    loop.exec();
    QObject::disconnect(opened);
    QObject::disconnect(drawn);
    // The reader outlives the iterations, so each one closes the document it opened.
    reader.closeDocument(document);
  }
  state.counters["bytes"] = static_cast<double>(pdf->size());
}
// Measured by wall clock, since the main thread's CPU time would miss the worker's drawing and the
// wait for it.
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole preview: every page drawn and shown as pictures.
void BM_PreviewAllPages(benchmark::State& state) {
  app();
  const print::Blob pdf = tenPartQuote();
  print::PrintReader reader;
  panels::quote::ReaderPreviewRenderer renderer(reader);
  NoHost host;
  QWidget window;
  window.resize(1280, 800);
  window.show();
  // Declared last so that it is destroyed first, while the window, renderer and host it was given
  // still exist.
  panels::quote::PdfPreview preview(&window, renderer, host);
  int pages = 0;
  for (auto _ : state) {
    preview.showDocument("Shop copy", "q_shop_copy.pdf", pdf);
    while (preview.shownPages() == 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    pages = preview.shownPages();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_PreviewAllPages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
