/*
 * Turns quote records, priced rows and typed text into the strings, flags and small structs the
 * quote tab shows. The functions keep no state between calls: each works from its arguments and
 * returns a new value. Rates, times, prices and checks arrive already worked out or come from the
 * quote, model and tooling helpers, so what is settled here is mostly wording, fallbacks and
 * order. Setups are matched with priced rows by index, so both lists must be in the same order.
 */
#include "app/panels/quote/quote_panel_vm.h"

#include <algorithm>

#include "app/base/file_names.h"
#include "app/base/numbers.h"
#include "app/model/number_meanings.h"
#include "app/model/quote_file.h"
#include "app/print/print_facts.h"
#include "app/quote/quote_queries.h"
#include "app/tooling/feeds.h"

namespace quorrel::panels::quote {

namespace {

// The ranges are spelled out instead of using isalnum, so the answer does not depend on the locale
// and the bytes of a non-ASCII UTF-8 character are refused.
bool safeFileChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '-';
}

// Unset and empty both come out as an empty string, so quoteFileBase can test for either with
// empty().
std::string firstNonEmpty(const std::optional<std::string>& a) { return a.value_or(std::string()); }

}  // namespace

std::string sanitizeFileBase(std::string_view text) {
  std::string out;
  // True while the characters being read belong to a run already written as one "_"; a kept
  // character ends the run. The five refused characters in "a  <>?b" thus give "a_b".
  bool inRun = false;
  for (char c : text) {
    if (safeFileChar(c)) {
      out += c;
      inRun = false;
    } else if (!inRun) {
      out += '_';
      inRun = true;
    }
  }
  return out;
}

std::string quoteFileBase(const records::QuoteSettings& quote, const std::optional<std::string>& printName) {
  // Each fallback applies only while base is still empty, and the cleaning comes last. A quote
  // number of "//" therefore counts as given and yields "_" instead of passing on to the part
  // number.
  std::string base = firstNonEmpty(quote.quoteNo);
  if (base.empty()) base = firstNonEmpty(quote.partNo);
  if (base.empty() && printName) base = base::stripPrintExtension(*printName);
  if (base.empty()) base = "quote";
  return sanitizeFileBase(base);
}

std::string documentFileName(store::ReportKind kind, const std::string& base) {
  return base + (kind == store::ReportKind::Customer ? "_quote.pdf" : "_shop_copy.pdf");
}

std::string documentTitle(store::ReportKind kind) {
  return kind == store::ReportKind::Customer ? "Customer quote" : "Shop copy";
}

std::optional<double> rateCellDisplay(const records::Machine& machine, const model::Rates& remembered) {
  // Tested for presence, not for a value above 0: a machine stored with a rate of 0 shows 0, and
  // the remembered rates are not asked.
  if (machine.hourlyRate) return machine.hourlyRate;
  return model::rateForMachine(remembered, machine.name);
}

// Written as !(rate > 0) so that a NaN rate is ringed too, which rate <= 0 would miss.
bool rateRing(const quorrel::quote::QuoteRow& row) { return row.cycleSec > 0 && !(row.rate > 0); }

std::optional<std::size_t> rateGapTarget(const std::vector<quorrel::quote::QuoteRow>& rows) {
  if (rows.empty()) return std::nullopt;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rateRing(rows[i])) return i;
  }
  // With rows but no ring, the gap still needs a cell to sit on, so it falls to the first row.
  return 0;
}

quorrel::quote::GapKey enterRuleNext(const std::vector<quorrel::quote::ChecklistItem>& checklist,
                                     quorrel::quote::GapKey key) {
  const auto next = quorrel::quote::nextQuoteGap(checklist, key);
  return next ? next->key : quorrel::quote::GapKey::Send;
}

std::size_t leadNumberLength(std::string_view text) {
  // Counts leading digits only: "12 weeks" gives 2, "2-3 weeks" gives 1, and a text that starts
  // with a word gives 0.
  std::size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  return n;
}

std::optional<LeadTimeTyping> typedOverLeadNumber(std::string_view typed, std::string_view after,
                                                  std::string_view rest) {
  // Typed up to a blank (or nothing yet), the words follow without a blank
  // of their own.
  const std::string_view unspaced = rest.starts_with(' ') ? rest.substr(1) : rest;
  // An earlier keystroke may have left the words with or without their leading blank, so both
  // forms count as untouched. This is settled before the typed part is judged, so edited words
  // give nothing whatever was typed.
  if (after != rest && after != unspaced) return std::nullopt;
  // With rest " weeks", "3" takes it whole and "3 " takes "weeks", and both read "3 weeks". The
  // empty test must come first, since back() on an empty view is undefined.
  const std::string_view shown = typed.empty() || typed.back() == ' ' ? unspaced : rest;
  // Looks at the characters, not at a value: "2-3", "1/2" and an empty text pass, while "3 w"
  // fails at the "w" and loses the kept words.
  const bool number = std::all_of(typed.begin(), typed.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == '/' || c == ' ';
  });
  if (!number) return LeadTimeTyping{std::string(typed), false};
  return LeadTimeTyping{std::string(typed) + std::string(shown), true};
}

// The rounding is left to wholePartsOf: 24.5 becomes 25, and 0.4 becomes nothing instead of 0.
std::optional<double> toolingQtyFromInput(std::optional<double> typed) { return model::wholePartsOf(typed); }

std::optional<std::vector<double>> lotsFromText(std::string_view text) {
  auto lots = quorrel::quote::parseLotSizes(text);
  if (lots.empty()) return std::nullopt;
  return lots;
}

std::string lotsText(const std::vector<double>& lots) {
  std::string out;
  for (double q : lots) {
    // The separator goes in front of each size but the first, so there is no trailing comma and an
    // empty list gives an empty text.
    if (!out.empty()) out += ", ";
    out += base::shortestText(q);
  }
  return out;
}

std::string cycleCellText(double cycleSec) {
  return cycleSec > 0 ? tooling::formatMinSec(cycleSec) : "not used";
}

std::vector<SetupRateRow> setupRateRows(const records::SetupList& setups,
                                        const std::vector<quorrel::quote::QuoteRow>& rows,
                                        const records::QuoteSettings& quote, const model::Rates& remembered) {
  std::vector<SetupRateRow> out;
  // Found once over the priced rows and then compared with the setup index below. Without priced
  // rows it is nothing, and no cell carries the gap.
  const auto gap = rateGapTarget(rows);
  for (std::size_t i = 0; i < setups.size(); ++i) {
    const records::Setup& s = *setups[i];
    SetupRateRow r;
    r.setupId = s.id;
    r.name = s.name;
    r.machine = s.machine.name;
    // Only an unset value is replaced, by the same figures as the defaults in SetupRateRow; a
    // stored 0 is kept.
    r.loadSec = s.loadUnloadSec.value_or(30);
    r.setupHours = s.setupHours.value_or(1);
    r.rate = rateCellDisplay(s.machine, remembered);
    // A setup past the end of the priced rows is treated as untimed: it reads "not used" and keeps
    // the defaults of no ring and no tools text.
    if (i < rows.size()) {
      r.used = rows[i].cycleSec > 0;
      r.cycle = cycleCellText(rows[i].cycleSec);
      r.tools = quorrel::quote::toolsToSetText(rows[i], quote);
      r.ring = rateRing(rows[i]);
    } else {
      r.cycle = cycleCellText(0);
    }
    r.rateGap = gap && *gap == i;
    out.push_back(std::move(r));
  }
  return out;
}

NeedsBar needsBar(const std::vector<quorrel::quote::ChecklistItem>& checklist) {
  NeedsBar bar;
  // all_of is true for an empty list, so a checklist without items reads "Nothing missing." and
  // has no chips.
  bar.allDone = std::all_of(checklist.begin(), checklist.end(), [](const auto& c) { return c.done; });
  bar.heading = bar.allDone ? "Nothing missing." : "Fill in, in this order:";
  for (const auto& item : checklist) {
    NeedsChip chip;
    chip.key = item.key;
    chip.done = item.done;
    chip.text = (item.done ? "\u2713 " : "") + item.label;
    chip.tooltip = item.done ? "Filled in. Click to change it." : item.missing;
    bar.chips.push_back(std::move(chip));
  }
  return bar;
}

QuoteCheckList quoteCheckList(const store::State& s, const records::Project& active,
                              const tooling::MaterialTable& materials, const model::Rates& rates,
                              store::TimingQueries* timings) {
  const quorrel::quote::PrintCheckInputs in = quorrel::quote::printCheckInputsOf(s);

  const std::vector<quorrel::quote::PartChecks> parts =
      quorrel::quote::quotePartChecks(s, active, materials, rates, timings);
  QuoteCheckList out;
  for (const auto& g : quorrel::quote::checkListGroups(quorrel::quote::CheckScope::Quote,
                                                       quorrel::quote::printCheckItems(in), parts)) {
    for (const auto& item : g.items) {
      CheckLine line;
      line.text = (g.name.empty() ? "" : g.name + ": ") + item.text;
      if (g.active) line.layerId = item.layerId;
      out.lines.push_back(std::move(line));
    }
  }
  // The count is of lines, not groups: two checks on one part and one on another count as 3.
  if (!out.lines.empty()) {
    out.heading =
        quorrel::quote::checkCountText(static_cast<int>(out.lines.size()), quorrel::quote::CheckScope::Quote);
  }
  return out;
}

std::string lotHeader(double qty) { return "Lot of " + base::shortestText(qty); }

PriceTable priceBreakdown(const quorrel::quote::QuotePricing& pricing, const records::QuoteSettings& quote) {
  PriceTable t;
  t.header.push_back("Per part");
  for (const auto& lot : pricing.lots) t.header.push_back(lotHeader(lot.qty));
  // Adds one cell per lot in the order of pricing.lots, the order the header uses, so the columns
  // line up. New rows should go through here to keep that match.
  auto row = [&](std::string label, auto cell, bool strong = false) {
    PriceRow r{std::move(label), {}, strong};
    for (const auto& lot : pricing.lots) r.cells.push_back(cell(lot));
    t.rows.push_back(std::move(r));
  };
  // The returned lambda holds its own copy of the member pointer, because the parameter is gone
  // once money returns and a reference to it would dangle.
  auto money = [](double quorrel::quote::LotPrice::*field) {
    return [field](const quorrel::quote::LotPrice& lot) { return base::formatDollars(lot.*field); };
  };
  row("Time with loading, min:sec",
      [](const quorrel::quote::LotPrice& lot) { return tooling::formatMinSec(lot.secEach); });
  row("Machine time", money(&quorrel::quote::LotPrice::runEach));
  row("Setup share, with tool setup", money(&quorrel::quote::LotPrice::setupEach));
  row("First article inspection share", money(&quorrel::quote::LotPrice::faiEach));
  row("Engineering and programming share", money(&quorrel::quote::LotPrice::engineeringEach));
  row("Material, with markup", money(&quorrel::quote::LotPrice::materialEach));
  row("Outside work", money(&quorrel::quote::LotPrice::outsideEach));
  // Depends on the cost alone, not on how it is billed, so tooling charged on its own line still
  // gets this row. An unset cost counts as 0.
  if (quote.toolingCost.value_or(0) > 0)
    row("Tooling and fixturing share", money(&quorrel::quote::LotPrice::toolingEach));
  row("Cost per part", money(&quorrel::quote::LotPrice::costEach));
  row("Price per part", money(&quorrel::quote::LotPrice::priceEach), true);
  row("Lot total", money(&quorrel::quote::LotPrice::lotTotal), true);
  const double charge = quorrel::quote::oneTimeToolingCharge(quote);
  if (charge > 0) {
    t.toolingLine = {
        {"Tooling and fixturing, billed once on its own line: " + base::formatDollars(charge), true, ""},
        {" (" + base::formatDollars(quote.toolingCost.value_or(0)) + " cost, with the " +
             base::shortestText(quorrel::quote::heldMarginPct(quote)) + "% margin)",
         false, "ink-soft"},
    };
  }
  return t;
}

}  // namespace quorrel::panels::quote
