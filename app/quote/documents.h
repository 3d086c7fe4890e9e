#pragma once
// The two quote documents, laid out onto a PdfSink: the customer quotation
// (prices by lot) and the shop copy (the print, operations with speeds,
// feeds and times, the allowances and, when asked for, the cost build-up).

#include <string>
#include <vector>

#include "app/quote/pdf_sink.h"
#include "app/quote/quote_data.h"

namespace quorrel::quote {

enum class QuotePdfKind { Customer, Shop };

// The part's label on the documents: its part number, else its print name
// without a picture or PDF extension, else "Part <n>" (n from 1).
std::string partLabel(const QuoteData& data, int n);

// How the tooling and fixturing cost is billed, as the shop copy states it.
std::string toolingText(const records::QuoteSettings& quote);

// The eleven cost build-up rows: a label and one cell per lot.
std::vector<std::vector<std::string>> costBuildUpRows(const std::vector<LotPrice>& lots);

// Lays out the document of one part, or the several-parts layout for more.
// Footers are drawn last on every page. No part gives an empty quote.
void composeQuoteDocument(PdfSink& sink, QuotePdfKind kind, const std::vector<QuoteData>& parts);

}  // namespace quorrel::quote
