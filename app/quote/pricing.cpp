/*
 * Turns setups, their timings and the quote settings into price rows, and those rows into a cost
 * and price for each lot size. buildQuoteRows drives it: it makes one row per setup, settles the
 * labour rate, then prices each lot from the finished rows. The small helpers hold the shared
 * rules for rounding, fallback rates and margin, so the lot prices and the separate tooling charge
 * treat the margin alike. Setups and timings are matched by position.
 */
#include "app/quote/pricing.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/base/numbers.h"
#include "app/model/number_meanings.h"
#include "app/model/record_json.h"

namespace quorrel::quote {

namespace {

// A number that fills the whole piece of typed text: an optional sign,
// digits with an optional decimal point, an optional exponent ("2e3");
// "inf" and "nan" read too and are left to the caller. Nothing otherwise.
std::optional<double> readNumber(std::string_view piece) {
  // from_chars does not accept a leading plus sign, so it is taken off first.
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  double value = 0;
  const char* end = piece.data() + piece.size();
  auto res = std::from_chars(piece.data(), end, value, std::chars_format::general);
  // Text left over after the number, as in "12abc", rejects the whole piece, and so does a value
  // out of range for a double, such as "1e999".
  if (res.ec != std::errc() || res.ptr != end) return std::nullopt;
  return value;
}

double finiteOr0(double x) { return std::isfinite(x) ? x : 0; }

bool isBoreType(records::ToolType type) {
  return type == records::ToolType::BoreBar || type == records::ToolType::Reamer;
}

}  // namespace

// Pieces that do not read as a number are skipped without stopping the rest. A comma always
// separates, so "1,000" is read as the two pieces "1" and "000".
std::vector<double> parseLotSizes(std::string_view text) {
  constexpr std::string_view separators = " \t\n\r\f\v,;";
  std::vector<double> kept;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = text.find_first_not_of(separators, pos);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    pos = end;
    const auto value = readNumber(text.substr(start, end - start));
    if (!value) continue;
    // Held to what a quote file keeps (model::kQuantity), so a saved lot
    // opens again as typed.
    const auto lot = model::wholePartsOf(*value);
    if (!lot || !std::isfinite(*lot)) continue;
    // Capped before the search for repeats, so two sizes above the limit become one lot.
    const double whole = std::min(*lot, model::kQuantity.hi);
    if (std::find(kept.begin(), kept.end(), whole) == kept.end()) kept.push_back(whole);
  }
  // Sorting comes before the cut, so the eight smallest sizes stay, whatever order they were typed
  // in.
  std::sort(kept.begin(), kept.end());
  if (kept.size() > 8) kept.resize(8);
  return kept;
}

double cycleAdjustOf(const records::Setup& setup) {
  const auto pct = setup.cycleAdjustPct;
  return pct && std::isfinite(*pct) && *pct > 0 ? *pct : 100;
}

double adjustedCycleSeconds(double seconds, double percent) {
  // 95 seconds at 110 percent is 104.5 and becomes 105.
  const double s = base::roundHalfUp(seconds * percent / 100);
  return std::isfinite(s) ? s : 0;
}

double toolSetupMinutes(const QuoteRow& row, const records::QuoteSettings& quote) {
  // row.tools includes the bore tools, so they are taken out before the ordinary minutes apply.
  // Five tools, two of them bore tools, at 3 and 5 minutes give 3 x 3 + 2 x 5 = 19.
  return (row.tools - row.boreTools) * quote.toolSetupMin + row.boreTools * quote.boreToolSetupMin;
}

std::string toolsToSetText(const QuoteRow& row, const records::QuoteSettings& quote) {
  if (row.tools <= 0) return "";
  return std::to_string(row.tools) + " = " + base::shortestText(toolSetupMinutes(row, quote)) + " min";
}

double setupRate(const records::Machine& machine, const model::Rates& remembered) {
  // A rate set on the machine ends the search even when it is 0 or not finite; the remembered rate
  // is not tried then.
  if (machine.hourlyRate) return finiteOr0(*machine.hourlyRate);
  return finiteOr0(model::rateForMachine(remembered, machine.name).value_or(0));
}

double heldMarginPct(const records::QuoteSettings& quote) {
  // clamp would pass NaN through. The cap of 95 keeps the divisor 1 - margin / 100 at 0.05 or
  // more, so a price stays finite and at most 20 times its cost.
  if (std::isnan(quote.marginPct)) return 0;
  return std::clamp(quote.marginPct, 0.0, 95.0);
}

double timedSeconds(const estimate::SetupTiming& timing) {
  double sec = base::toSeconds(timing.toolChangeMin);
  for (const auto& lt : timing.layers)
    sec += base::toSeconds(lt.cutTimeMin) + base::toSeconds(lt.rapidTimeMin);
  return sec;
}

// Each setup is adjusted and rounded before the sum, so two setups of 95 seconds at 110 percent
// give 210, not 209. Setups without a timing add nothing.
double partCycleSeconds(const records::SetupList& setups, const std::vector<estimate::SetupTiming>& timings) {
  double sec = 0;
  for (std::size_t i = 0; i < setups.size() && i < timings.size(); ++i)
    sec += adjustedCycleSeconds(timedSeconds(timings[i]), cycleAdjustOf(*setups[i]));
  return sec;
}

QuoteRow quoteRow(const records::Setup& setup, const estimate::SetupTiming& timing,
                  const model::Rates& remembered) {
  QuoteRow row;
  row.name = setup.name;
  row.timedSec = timedSeconds(timing);
  row.adjustPct = cycleAdjustOf(setup);
  row.cycleSec = adjustedCycleSeconds(row.timedSec, row.adjustPct);
  // The defaults of 30 seconds and 1 hour apply only to a setup with a cycle, so one that is not
  // timed is not charged for loading or setup hours.
  if (row.cycleSec > 0) {
    row.loadSec = std::max(0.0, finiteOr0(setup.loadUnloadSec.value_or(30)));
    row.setupHours = std::max(0.0, finiteOr0(setup.setupHours.value_or(1)));
  }
  row.rate = setupRate(setup.machine, remembered);

  // Distinct tools among the layers that cut; a key carries the tool type,
  // so a key is a bore tool or not once and for all. A tool that cuts for
  // less than half a second still has to be set, as the tool changes count
  // it: the cut time is not rounded first.
  std::vector<estimate::ToolKey> keys;
  const auto& layers = *setup.layers;
  for (std::size_t j = 0; j < layers.size() && j < timing.layers.size(); ++j) {
    const double cut = timing.layers[j].cutTimeMin;
    if (!std::isfinite(cut) || !(cut > 0)) continue;
    const records::Tool& tool = layers[j]->tool;
    estimate::ToolKey key = estimate::toolKey(tool);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(std::move(key));
    ++row.tools;
    if (isBoreType(tool.type)) ++row.boreTools;
  }
  return row;
}

QuotePricing buildQuoteRows(const records::SetupList& setups,
                            const std::vector<estimate::SetupTiming>& timings,
                            const records::QuoteSettings& quote, const model::Rates& remembered) {
  QuotePricing out;
  for (std::size_t i = 0; i < setups.size(); ++i) {
    // A setup beyond the end of the timings still gets a row, from an empty timing, so row i
    // always belongs to setup i.
    static const estimate::SetupTiming none;
    out.rows.push_back(quoteRow(*setups[i], i < timings.size() ? timings[i] : none, remembered));
  }

  // A labour rate set to 0 counts as set and hides the remembered one; priceLot then falls back to
  // the highest machine rate.
  if (quote.laborRate) {
    out.laborRate = quote.laborRate;
  } else if (auto it = remembered.find(std::string(model::laborRateKey)); it != remembered.end()) {
    out.laborRate = it->second;
  }
  records::QuoteSettings priced = quote;
  priced.laborRate = out.laborRate;
  for (double lot : quote.lots) out.lots.push_back(priceLot(out.rows, priced, lot));

  for (const auto& row : out.rows) {
    if (row.cycleSec > 0 && !(row.rate > 0)) out.noRate = true;
  }
  return out;
}

// Costs of the whole lot are divided by the quantity, while run, material and outside costs are
// per part already. 120 seconds each at $90 an hour cost $3.00 a part; 1.5 hours of setup at that
// rate cost $135, or $13.50 each in a lot of 10.
LotPrice priceLot(const std::vector<QuoteRow>& rows, const records::QuoteSettings& quote, double lotSize) {
  const double m = heldMarginPct(quote);
  LotPrice p;
  const double q = base::roundHalfUp(lotSize);
  // A size that rounds below 1 or is not finite is priced as 1, which keeps the divisions below
  // valid.
  p.qty = q >= 1 && std::isfinite(q) ? q : 1;

  double highestRate = 0;
  for (const auto& row : rows) {
    const double each = row.cycleSec + row.loadSec;
    p.secEach += each;
    p.runEach += each / 3600 * row.rate;
    p.setupLot += (row.setupHours + toolSetupMinutes(row, quote) / 60) * row.rate;
    highestRate = std::max(highestRate, row.rate);
  }
  p.setupEach = p.setupLot / p.qty;

  const double passed = quote.laborRate.value_or(0);
  const double labor = passed > 0 ? passed : highestRate;
  // faiMin is in minutes and engineeringHr in hours, hence the division by 60 here only.
  p.faiLot = quote.faiMin / 60 * labor;
  p.faiEach = p.faiLot / p.qty;
  p.engineeringLot = quote.engineeringHr * labor;
  p.engineeringEach = p.engineeringLot / p.qty;

  p.materialEach = quote.materialCost * (1 + quote.materialMarkupPct / 100);
  p.outsideEach = quote.outsideCost;
  if (!quote.toolingSeparate.value_or(false)) {
    const double tooling = std::max(0.0, quote.toolingCost.value_or(0));
    const double spread = quote.toolingQty.valueOr(0);
    // With a tooling quantity the share is the same for every lot: $500 over 100 parts is $5 each.
    // Without one the lot carries it all, $20 each for 25 parts.
    p.toolingEach = tooling / (spread > 0 ? spread : p.qty);
  }

  p.costEach = p.runEach + p.setupEach + p.faiEach + p.engineeringEach + p.materialEach + p.outsideEach +
               p.toolingEach;
  // The margin is a share of the price, not a markup on cost: $80 at 20 percent gives $100, not
  // $96.
  p.priceEach = p.costEach / (1 - m / 100);
  p.lotTotal = p.priceEach * p.qty;
  return p;
}

// The counterpart of toolingEach in priceLot: the same flag decides which of the two carries the
// tooling, so it is never charged in both. $300 at a margin of 25 percent is billed as $400,
// outside the lot totals.
double oneTimeToolingCharge(const records::QuoteSettings& quote) {
  if (!quote.toolingSeparate.value_or(false)) return 0;
  return std::max(0.0, quote.toolingCost.value_or(0)) / (1 - heldMarginPct(quote) / 100);
}

}  // namespace quorrel::quote
