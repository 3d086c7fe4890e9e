#pragma once
// The two quote documents, laid out onto a PdfSink: the customer quotation
// (prices by lot) and the shop copy (the print, operations with speeds,
// feeds and times, the allowances and, when asked for, the cost build-up).

#include <stdexcept>
#include <string>
#include <vector>

#include "app/quote/pdf_sink.h"
#include "app/quote/quote_data.h"

namespace quorrel::quote {

enum class QuotePdfKind { Customer, Shop };

// Thrown while a document is laid out when one of its amounts is no number
// that can be shown: no document is made with an empty price.
class PriceNotShown : public std::runtime_error {
 public:
  PriceNotShown() : std::runtime_error("an amount of the quote is not a finite number") {}
};
// Said after "The PDF could not be made." when a PriceNotShown stopped it.
inline constexpr const char* kPriceNotShownReason = "One of its prices is too large to show.";

// The part's label on the documents: its part number, else its print name
// without a picture or PDF extension, else "Part <n>" (n from 1).
std::string partLabel(const QuoteData& data, int n);

// How the tooling and fixturing cost is billed, as the shop copy states it.
std::string toolingText(const records::QuoteSettings& quote);

// The eleven cost build-up rows: a label and one cell per lot. Throws
// PriceNotShown for an amount that is not finite.
std::vector<std::vector<std::string>> costBuildUpRows(const std::vector<LotPrice>& lots);

// Lays out the document of one part, or the several-parts layout for more.
// Footers are drawn last on every page. No part gives an empty quote.
// Throws PriceNotShown, having drawn part of it, for an amount that is not
// finite.
void composeQuoteDocument(PdfSink& sink, QuotePdfKind kind, const std::vector<QuoteData>& parts);

}  // namespace quorrel::quote
