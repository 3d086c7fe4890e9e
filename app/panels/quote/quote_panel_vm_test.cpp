/*
 * Pins the exact texts, fallbacks and rounding of the quote tab's rules by calling them with small
 * hand-built records. Two helpers, row and checklist, fill in just the fields the rules read, so
 * expected values can be worked out by eye. Many checks compare whole strings, so a change of
 * wording, separator or number format in the rules has to be made here as well.
 */
#include "app/panels/quote/quote_panel_vm.h"

#include <gtest/gtest.h>

namespace quorrel::panels::quote {
namespace {

using quorrel::quote::GapKey;
using store::ReportKind;

TEST(QuoteFileBase, TakesQuoteNumberPartNumberPrintNameOrQuote) {
  struct Case {
    std::optional<std::string> quoteNo, partNo, print;
    ReportKind kind;
    std::string file;
  };
  // The second case shows that an empty quote number is passed over like an unset one. In "Größe"
  // the two non-ASCII letters stand side by side, so all their bytes form one run and leave a
  // single "_". Dots are kept, so "../" turns into ".._".
  const std::vector<Case> cases = {
      {"Q 12/7", "AB-100", "x.pdf", ReportKind::Customer, "Q_12_7_quote.pdf"},
      {"", "AB-100", "x.pdf", ReportKind::Shop, "AB-100_shop_copy.pdf"},
      {std::nullopt, std::nullopt, "bracket rev C.pdf", ReportKind::Customer, "bracket_rev_C_quote.pdf"},
      {std::nullopt, std::nullopt, std::nullopt, ReportKind::Customer, "quote_quote.pdf"},
      {"a  <>?b..c", std::nullopt, std::nullopt, ReportKind::Shop, "a_b..c_shop_copy.pdf"},
      {"../../etc/passwd", std::nullopt, std::nullopt, ReportKind::Customer, ".._.._etc_passwd_quote.pdf"},
      {"Größe", std::nullopt, std::nullopt, ReportKind::Customer, "Gr_e_quote.pdf"},
  };
  for (const auto& c : cases) {
    records::QuoteSettings q;
    q.quoteNo = c.quoteNo;
    q.partNo = c.partNo;
    EXPECT_EQ(documentFileName(c.kind, quoteFileBase(q, c.print)), c.file);
  }
}

quorrel::quote::QuoteRow row(double cycleSec, double rate) {
  quorrel::quote::QuoteRow r;
  r.cycleSec = cycleSec;
  r.rate = rate;
  return r;
}

TEST(RateCells, ShowMachineThenRememberedRateAndRingOnlyTimedSetupsWithout) {
  records::Machine m;
  m.name = "Haas";
  EXPECT_EQ(rateCellDisplay(m, {}), std::nullopt);
  // The "shop" entry answers for a machine name without an entry of its own; once "Haas" has one,
  // that wins.
  EXPECT_EQ(rateCellDisplay(m, {{"shop", 80}}), 80);
  EXPECT_EQ(rateCellDisplay(m, {{"shop", 80}, {"Haas", 95}}), 95);
  m.hourlyRate = 0;  // a stored 0 stays 0
  EXPECT_EQ(rateCellDisplay(m, {{"shop", 80}}), 0);

  EXPECT_FALSE(rateRing(row(0, 0)));  // not used: no ring even without a rate
  EXPECT_TRUE(rateRing(row(60, 0)));
  EXPECT_FALSE(rateRing(row(60, 75)));
  // Row 1 has no rate either, but it is untimed and so not ringed, which makes row 2 the first
  // match. In the next check nothing is ringed and the answer falls back to row 0.
  EXPECT_EQ(rateGapTarget({row(60, 75), row(0, 0), row(30, 0)}), 2u);
  EXPECT_EQ(rateGapTarget({row(60, 75), row(0, 0)}), 0u);
  EXPECT_EQ(rateGapTarget({}), std::nullopt);
}

// Both setups lack a rate, a load time and setup hours. Only the second is timed, at 125 seconds
// or 2:05, so the ring and the gap land there and not on the first row.
TEST(RateCells, RowsCarryDefaultsCycleTextAndTheGap) {
  records::SetupList setups;
  for (const char* id : {"s1", "s2"}) {
    records::Setup s;
    s.id = id;
    s.name = std::string("Setup ") + id;
    s.machine.name = "VF-2";
    setups.push_back(records::makeRef(std::move(s)));
  }
  const auto rows = setupRateRows(setups, {row(0, 0), row(125, 0)}, {}, {});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].cycle, "not used");
  EXPECT_EQ(rows[0].loadSec, 30);
  EXPECT_EQ(rows[0].setupHours, 1);
  EXPECT_FALSE(rows[0].rateGap);
  EXPECT_EQ(rows[1].cycle, "2:05");
  EXPECT_TRUE(rows[1].ring);
  EXPECT_TRUE(rows[1].rateGap);
}

// The label is the key's own name and the missing text is the plain word "missing"; the NeedsBar
// test relies on both.
std::vector<quorrel::quote::ChecklistItem> checklist(std::initializer_list<std::pair<GapKey, bool>> items) {
  std::vector<quorrel::quote::ChecklistItem> out;
  for (auto [k, done] : items)
    out.push_back({k, std::string(quorrel::quote::gapKeyName(k)), done, "missing"});
  return out;
}

TEST(EnterRule, MovesToTheNextOpenGapThenToSend) {
  const auto list = checklist({{GapKey::Customer, false},
                               {GapKey::PartNo, true},
                               {GapKey::Description, false},
                               {GapKey::Material, true},
                               {GapKey::Rate, false}});
  EXPECT_EQ(enterRuleNext(list, GapKey::Customer), GapKey::Description);
  EXPECT_EQ(enterRuleNext(list, GapKey::Description), GapKey::Rate);
  // Rate is the last item, so the search goes on from the top and finds Customer. In the check
  // after it Customer is the sole open gap and also the start, so it is not offered again and Send
  // is the answer.
  EXPECT_EQ(enterRuleNext(list, GapKey::Rate), GapKey::Customer);  // wraps to an earlier open gap
  EXPECT_EQ(enterRuleNext(checklist({{GapKey::Customer, false}, {GapKey::PartNo, true}}), GapKey::Customer),
            GapKey::Send);
}

// Keystroke by keystroke over the "4" of "4 weeks after order": the words
// stay after a number, go once words are typed, and are the user's own once
// edited themselves.
TEST(LeadTime, TheWordsStayAfterATypedNumberOnly) {
  // Begins with the blank that followed the number, since that blank decides how the words are
  // joined on again.
  const std::string rest = " weeks after order";
  EXPECT_EQ(leadNumberLength("4 weeks after order"), 1u);
  EXPECT_EQ(leadNumberLength("12 weeks"), 2u);
  struct Case {
    const char* typed;
    const char* after;
    std::optional<std::string> text;
    bool kept;
  };
  // In the "3 w" case the words follow without their blank, as the "3 " before it left them. The
  // last case has a letter missing from the words, so no result is expected and its kept flag is
  // not looked at.
  for (const Case& c : {
           Case{"3", " weeks after order", "3 weeks after order", true},
           Case{"3 ", " weeks after order", "3 weeks after order", true},
           Case{"3 w", "weeks after order", "3 w", false},
           Case{"2-3", " weeks after order", "2-3 weeks after order", true},
           Case{"1.5", " weeks after order", "1.5 weeks after order", true},
           Case{"", " weeks after order", "weeks after order", true},
           Case{"3", " weeks after ordr", std::nullopt, false},
       }) {
    SCOPED_TRACE(std::string(c.typed) + "|" + c.after);
    const auto t = typedOverLeadNumber(c.typed, c.after, rest);
    ASSERT_EQ(t.has_value(), c.text.has_value());
    // The assertion above has made sure both sides agree, so an empty result here is an expected
    // one and must not be dereferenced.
    if (!t) continue;
    EXPECT_EQ(t->text, *c.text);
    EXPECT_EQ(t->restKept, c.kept);
  }
}

TEST(QuoteEdits, ToolingQuantityLotsAndEmptiedFields) {
  EXPECT_EQ(toolingQtyFromInput(std::nullopt), std::nullopt);
  // Rounding is to the nearest whole part with halves going up, so 0.4 falls to none while 0.5
  // below gives 1.
  EXPECT_EQ(toolingQtyFromInput(0.4), std::nullopt);  // never "spread over 0 parts"
  EXPECT_EQ(toolingQtyFromInput(0), std::nullopt);
  EXPECT_EQ(toolingQtyFromInput(0.5), 1);
  EXPECT_EQ(toolingQtyFromInput(24.5), 25);
  EXPECT_EQ(zeroWhenEmpty(std::nullopt), 0);

  EXPECT_EQ(lotsFromText(","), std::nullopt);
  EXPECT_EQ(lotsFromText("5, 50"), (std::vector<double>{5, 50}));
  EXPECT_EQ(lotsText({1, 10, 250}), "1, 10, 250");
}

TEST(NeedsBar, ChipsTellDoneAndMissing) {
  const auto bar = needsBar(checklist({{GapKey::Customer, true}, {GapKey::PartNo, false}}));
  EXPECT_EQ(bar.heading, "Fill in, in this order:");
  ASSERT_EQ(bar.chips.size(), 2u);
  EXPECT_EQ(bar.chips[0].text, "\u2713 customer");
  EXPECT_EQ(bar.chips[0].tooltip, "Filled in. Click to change it.");
  EXPECT_EQ(bar.chips[1].text, "partNo");
  EXPECT_EQ(bar.chips[1].tooltip, "missing");
  EXPECT_EQ(needsBar(checklist({{GapKey::Customer, true}})).heading, "Nothing missing.");
}

TEST(PriceTable, RowsPerLotAndTheOneTimeToolingLine) {
  quorrel::quote::QuotePricing p;
  quorrel::quote::LotPrice a;
  a.qty = 1;
  a.secEach = 95;
  a.priceEach = 1234.5;
  a.lotTotal = 1234.5;
  // Only the quantity differs, so both lots carry the same total. That does no harm, as
  // priceBreakdown formats the figures it is given and does not work them out.
  quorrel::quote::LotPrice b = a;
  b.qty = 10;
  p.lots = {a, b};
  records::QuoteSettings q;
  PriceTable t = priceBreakdown(p, q);
  EXPECT_EQ(t.header, (std::vector<std::string>{"Per part", "Lot of 1", "Lot of 10"}));
  ASSERT_EQ(t.rows.size(), 10u);  // no tooling row without a tooling cost
  EXPECT_EQ(t.rows[0].cells[0], "1:35");
  // Rows are checked by position: the price is next to last of the ten, and a tooling row, which
  // goes in before the cost, would move it to index 9.
  EXPECT_EQ(t.rows[8].label, "Price per part");
  EXPECT_EQ(t.rows[8].cells[1], "$1,234.50");
  EXPECT_TRUE(t.rows[8].strong);
  EXPECT_TRUE(t.toolingLine.empty());

  // The margin is a share of the price, so the charge is 700 / (1 - 0.30) = 1000. The table also
  // grows to 11 rows, because the tooling share row appears for any cost above 0.
  q.toolingCost = 700;
  q.toolingSeparate = true;
  q.marginPct = 30;
  t = priceBreakdown(p, q);
  EXPECT_EQ(t.rows.size(), 11u);
  ASSERT_EQ(t.toolingLine.size(), 2u);
  EXPECT_EQ(t.toolingLine[0].text, "Tooling and fixturing, billed once on its own line: $1,000.00");
  EXPECT_EQ(t.toolingLine[1].text, " ($700.00 cost, with the 30% margin)");
}

}  // namespace
}  // namespace quorrel::panels::quote
