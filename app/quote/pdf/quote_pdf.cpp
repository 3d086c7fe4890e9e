/*
 * Produces the bytes of a quote PDF by having composeQuoteDocument draw into a fresh HaruSink,
 * which is then serialised.
 */
#include "app/quote/pdf/quote_pdf.h"

#include "app/quote/pdf/haru_sink.h"

namespace quorrel::quote {

std::vector<std::uint8_t> buildQuotePdf(QuotePdfKind kind, const std::vector<QuoteData>& parts) {
  HaruSink sink;
  composeQuoteDocument(sink, kind, parts);
  return sink.bytes();
}

std::vector<std::uint8_t> buildQuotePdf(QuotePdfKind kind, const QuoteData& part) {
  return buildQuotePdf(kind, std::vector<QuoteData>{part});
}

}  // namespace quorrel::quote
