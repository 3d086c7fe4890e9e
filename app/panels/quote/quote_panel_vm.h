#pragma once
// The quote tab's rules without widgets: the file names of the documents,
// the rate cells and their gap, the Enter order over the gaps, the edit
// rules of its fields, and the texts of the needs bar and the price table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/estimate/setup_time.h"
#include "app/model/settings.h"
#include "app/quote/checks.h"
#include "app/quote/pricing.h"
#include "app/records/records.h"
#include "app/store/store_state.h"
#include "app/store/store_timing.h"
#include "app/tooling/materials.h"
#include "app/ui/span.h"

namespace quorrel::panels::quote {

// Every run of characters other than ASCII letters, digits, "_", "." and
// "-" becomes one "_", so the name is safe in any file system.
std::string sanitizeFileBase(std::string_view text);

// The quote number, else the part number, else the print name without its
// extension, else "quote"; sanitised.
std::string quoteFileBase(const records::QuoteSettings& quote, const std::optional<std::string>& printName);

// "<base>_quote.pdf" or "<base>_shop_copy.pdf".
std::string documentFileName(store::ReportKind kind, const std::string& base);
// "Customer quote" or "Shop copy".
std::string documentTitle(store::ReportKind kind);

// What a setup's rate cell shows: the machine's own rate, else the one
// remembered for its name, else the remembered shop rate.
std::optional<double> rateCellDisplay(const records::Machine& machine, const model::Rates& remembered);

// The ring of a rate cell: a timed row without a rate above 0, judged on the
// priced row so it agrees with the pricing's missing-rate warning.
bool rateRing(const quorrel::quote::QuoteRow& row);

// The setup whose rate cell carries the `rate` gap: the first ringed one,
// else the first; none without setups.
std::optional<std::size_t> rateGapTarget(const std::vector<quorrel::quote::QuoteRow>& rows);

// The gap Enter moves to from `key`: the next open gap, else the send
// button.
quorrel::quote::GapKey enterRuleNext(const std::vector<quorrel::quote::ChecklistItem>& checklist,
                                     quorrel::quote::GapKey key);

// Typing over the number of a lead time filled in on entry: the words after
// the number stay apart, after what is typed, while that is a number (a
// range or a decimal included), and go once it holds words of its own, so
// "3 weeks" typed over "4" never gives "3 weeks weeks after order".
// `typed` is what stands before the cursor, `after` what follows it and
// `rest` the words as filled in. Nothing when the words were edited
// themselves: the text is then the user's own.
struct LeadTimeTyping {
  std::string text;  // begins with `typed`, where the cursor stays
  bool restKept = false;
};
std::optional<LeadTimeTyping> typedOverLeadNumber(std::string_view typed, std::string_view after,
                                                  std::string_view rest);
// The length of the number a filled-in lead time starts with.
std::size_t leadNumberLength(std::string_view text);

// An emptied number field of the quote stores 0.
inline double zeroWhenEmpty(std::optional<double> v) { return v.value_or(0); }

// "Parts to spread tooling over": whole parts; below one part rounds to
// none (the tooling then spreads over each lot).
std::optional<double> toolingQtyFromInput(std::optional<double> typed);

// The lots a typed text gives, or nothing when it gives no size (the lots
// then stay as they are).
std::optional<std::vector<double>> lotsFromText(std::string_view text);
std::string lotsText(const std::vector<double>& lots);

// "m:ss" when the setup is timed, else "not used".
std::string cycleCellText(double cycleSec);

struct SetupRateRow {
  std::string setupId;
  std::string name;
  std::string machine;
  std::string cycle;
  bool used = false;
  double loadSec = 30;
  double setupHours = 1;
  std::string tools;
  std::optional<double> rate;
  bool ring = false;
  bool rateGap = false;
};
std::vector<SetupRateRow> setupRateRows(const records::SetupList& setups,
                                        const std::vector<quorrel::quote::QuoteRow>& rows,
                                        const records::QuoteSettings& quote, const model::Rates& remembered);

struct NeedsChip {
  quorrel::quote::GapKey key = quorrel::quote::GapKey::Customer;
  std::string text;
  std::string tooltip;
  bool done = false;
  friend bool operator==(const NeedsChip&, const NeedsChip&) = default;
};
struct NeedsBar {
  std::string heading;
  bool allDone = false;
  std::vector<NeedsChip> chips;
  friend bool operator==(const NeedsBar&, const NeedsBar&) = default;
};
NeedsBar needsBar(const std::vector<quorrel::quote::ChecklistItem>& checklist);

struct PriceRow {
  std::string label;
  std::vector<std::string> cells;
  bool strong = false;
};
struct PriceTable {
  std::vector<std::string> header;  // "Per part", "Lot of <qty>"...
  std::vector<PriceRow> rows;
  ui::Spans toolingLine;  // empty without a one-time charge
};
PriceTable priceBreakdown(const quorrel::quote::QuotePricing& pricing, const records::QuoteSettings& quote);

// The check list of the whole quote: one line per check, group names
// before them when the quote has several parts.
struct CheckLine {
  std::string text;
  std::optional<std::string> layerId;  // a link to the operation (active part only)
};
struct QuoteCheckList {
  std::string heading;  // empty when nothing is missing
  std::vector<CheckLine> lines;
};
// With `timings`, the parts are not timed again.
QuoteCheckList quoteCheckList(const store::State& s, const records::Project& active,
                              const tooling::MaterialTable& materials, const model::Rates& rates,
                              store::TimingQueries* timings = nullptr);

// "Lot of <qty>".
std::string lotHeader(double qty);

}  // namespace quorrel::panels::quote
