#pragma once
// Price build-up of one part: one price row per setup from its timing, and
// one cost and price build-up per lot size. Money is in dollars, unrounded
// until shown; rates are in dollars per hour; times in seconds.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/estimate/setup_time.h"
#include "app/model/settings.h"
#include "app/records/records.h"

namespace quorrel::quote {

struct QuoteRow {
  std::string name;
  double timedSec = 0;  // cut and rapid per layer and tool changes, each in whole seconds
  double adjustPct = 100;
  double cycleSec = 0;    // the cycle priced: timedSec adjusted
  double loadSec = 0;     // 0 when nothing is timed
  double setupHours = 0;  // 0 when nothing is timed
  double rate = 0;        // $/hr
  int tools = 0;          // distinct tools that cut
  int boreTools = 0;      // of those, bore bars and reamers
};

struct LotPrice {
  double qty = 1;
  double secEach = 0;
  double runEach = 0;
  double setupLot = 0;
  double setupEach = 0;
  double faiLot = 0;
  double faiEach = 0;
  double engineeringLot = 0;
  double engineeringEach = 0;
  double materialEach = 0;
  double outsideEach = 0;
  double toolingEach = 0;
  double costEach = 0;
  double priceEach = 0;
  double lotTotal = 0;
};

struct QuotePricing {
  std::vector<QuoteRow> rows;
  std::vector<LotPrice> lots;
  // The quote's labour rate when set, else the remembered "labor" rate.
  std::optional<double> laborRate;
  // Some timed row has no rate above 0.
  bool noRate = false;
};

// Lot sizes typed in a text field: whole numbers above 0, no repeats,
// ascending, at most 8. Empty when nothing usable was typed (the caller then
// keeps the lots it has).
std::vector<double> parseLotSizes(std::string_view text);

// The setup's cycle adjustment when a finite number above 0, else 100.
double cycleAdjustOf(const records::Setup& setup);

// seconds x percent / 100 to the nearest whole second (halves up).
double adjustedCycleSeconds(double seconds, double percent);

// A setup's timed cycle: the cut and the rapid time of each layer and the
// tool changes, each in whole seconds first.
double timedSeconds(const estimate::SetupTiming& timing);

// A part's cycle as every view and document gives it: each setup's timed
// cycle with its adjustment, summed. `timings` are the setups' in order.
double partCycleSeconds(const records::SetupList& setups, const std::vector<estimate::SetupTiming>& timings);

// Minutes to set the row's tools.
double toolSetupMinutes(const QuoteRow& row, const records::QuoteSettings& quote);

// "<tools> = <minutes> min", or empty when no tool cuts.
std::string toolsToSetText(const QuoteRow& row, const records::QuoteSettings& quote);

// The dollar rate of a setup's machine: its own rate when set (a stored 0
// stays 0), else the remembered one, else 0.
double setupRate(const records::Machine& machine, const model::Rates& remembered);

// The margin held to 0..95 percent.
double heldMarginPct(const records::QuoteSettings& quote);

// Price rows and lot prices of one part. `timings` are the setups' timings
// in the same order.
QuotePricing buildQuoteRows(const records::SetupList& setups,
                            const std::vector<estimate::SetupTiming>& timings,
                            const records::QuoteSettings& quote, const model::Rates& remembered = {});
// The price row of one setup.
QuoteRow quoteRow(const records::Setup& setup, const estimate::SetupTiming& timing,
                  const model::Rates& remembered);

// One lot; the quote carries the labour rate already resolved.
LotPrice priceLot(const std::vector<QuoteRow>& rows, const records::QuoteSettings& quote, double lotSize);

// Tooling billed once (with the margin) when the quote bills it separately,
// else 0.
double oneTimeToolingCharge(const records::QuoteSettings& quote);

}  // namespace quorrel::quote
