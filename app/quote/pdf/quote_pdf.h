#pragma once
// The quote documents as PDF bytes.

#include <cstdint>
#include <vector>

#include "app/quote/documents.h"

namespace quorrel::quote {

// The customer quotation or the shop copy of one part or several (one
// record counts as a list of one). A failure of the writer raises
// std::runtime_error; the caller shows "The PDF could not be made.".
std::vector<std::uint8_t> buildQuotePdf(QuotePdfKind kind, const std::vector<QuoteData>& parts);
std::vector<std::uint8_t> buildQuotePdf(QuotePdfKind kind, const QuoteData& part);

}  // namespace quorrel::quote
