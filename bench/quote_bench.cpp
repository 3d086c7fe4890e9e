// Quote documents and pricing: a shop copy of 10 parts with 100 operations,
// with and without the cost build-up, the customer quotation of the same
// parts, and the review digest over them.
#include <benchmark/benchmark.h>

#include "app/quote/pdf/quote_pdf.h"
#include "app/quote/signature.h"
#include "app/quote/testing/sample_quote.h"

namespace {

using namespace quorrel::quote;

// Times the quote code on ten generated sample parts: building the PDF, digesting the review texts
// and pricing lots. Each benchmark gets its parts from tenParts before its timed loop, so that
// set-up stays out of the figures. The parts have distinct numbers, BR-100 to BR-109, and ten
// operations each in their first setup, while their lot prices come from the sample's rows and
// quote settings.
std::vector<QuoteData> tenParts(bool dollars) {
  std::vector<QuoteData> parts;
  for (int p = 0; p < 10; ++p) {
    QuoteData d = testing::samplePart();
    d.partNo = "BR-" + std::to_string(100 + p);
    d.dollars = dollars;
    d.notes = "Deburr all edges. Break sharp corners .005 max. Anodize per MIL-A-8625 type II, black.";
    d.setups[0].ops.clear();
    // The first argument runs on across the parts: p = 3 with i = 4 passes 35, so the ten parts
    // cover 1 to 100 without a repeat.
    for (int i = 0; i < 10; ++i)
      d.setups[0].ops.push_back(testing::sampleOp(p * 10 + i + 1, "Contour pass", 42, 6));
    d.lots = {priceLot(d.rows, d.quote, 1), priceLot(d.rows, d.quote, 10), priceLot(d.rows, d.quote, 25),
              priceLot(d.rows, d.quote, 100)};
    parts.push_back(std::move(d));
  }
  return parts;
}

void BM_ShopCopyTenParts(benchmark::State& state) {
  const auto parts = tenParts(state.range(0) != 0);
  // Kept outside the loop so that the counter can report the last document's size once timing
  // ends.
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = buildQuotePdf(QuotePdfKind::Shop, parts);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ShopCopyTenParts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CustomerQuoteTenParts(benchmark::State& state) {
  const auto parts = tenParts(false);
  for (auto _ : state) {
    auto bytes = buildQuotePdf(QuotePdfKind::Customer, parts);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_CustomerQuoteTenParts)->Unit(benchmark::kMillisecond);

void BM_ReviewDigestTenParts(benchmark::State& state) {
  const auto parts = tenParts(false);
  for (auto _ : state) {
    std::vector<std::string> texts;
    for (const auto& p : parts) texts.push_back(reviewSignatureText(p));
    auto sig = digestStrings(texts);
    benchmark::DoNotOptimize(sig.data());
  }
}
BENCHMARK(BM_ReviewDigestTenParts);

void BM_PriceLots(benchmark::State& state) {
  const auto parts = tenParts(false);
  std::vector<QuoteRow> rows;
  for (int i = 0; i < 20; ++i) rows.push_back(parts[0].rows[0]);
  quorrel::records::QuoteSettings q;
  for (auto _ : state) {
    // One iteration prices all eight lot sizes, so the reported time covers eight calls over the
    // same 20 rows.
    for (double lot : {1.0, 10.0, 25.0, 100.0, 250.0, 500.0, 1000.0, 5000.0}) {
      auto p = priceLot(rows, q, lot);
      benchmark::DoNotOptimize(p.lotTotal);
    }
  }
}
BENCHMARK(BM_PriceLots);

}  // namespace
