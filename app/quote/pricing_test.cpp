#include "app/quote/pricing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/base/numbers.h"
#include "app/store/store_test_fixture.h"
#include "app/store/store_timing.h"
#include "app/tooling/catalog.h"

namespace quorrel::quote {
namespace {

using base::formatDollars;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

records::Tool tool(records::ToolType type, const std::string& name, double dia) {
  records::Tool t;
  t.type = type;
  t.name = name;
  t.diameter = dia;
  t.flutes = 4;
  return t;
}

struct LayerSpec {
  records::Tool tool;
  double cutMin = 0;
  double rapidMin = 0;
};

// A setup of the given layers and the timing the estimator would give it.
struct Timed {
  records::Ref<records::Setup> setup;
  estimate::SetupTiming timing;
};

Timed timedSetup(const std::string& name, std::optional<double> rate, const std::vector<LayerSpec>& layers,
                 double toolChangeMin = 0) {
  records::Setup s;
  s.id = "setup-" + name;
  s.name = name;
  s.machine.name = "Mill " + name;
  s.machine.hourlyRate = rate;
  records::LayerList list;
  estimate::SetupTiming t;
  for (const auto& spec : layers) {
    records::Layer l;
    l.id = "layer-" + std::to_string(list.size());
    l.name = spec.tool.name;
    l.tool = spec.tool;
    list.push_back(records::makeRef(l));
    estimate::LayerTiming lt;
    lt.tool = spec.tool;
    lt.cutTimeMin = spec.cutMin;
    lt.rapidTimeMin = spec.rapidMin;
    lt.totalTimeMin = spec.cutMin + spec.rapidMin;
    t.layers.push_back(lt);
    t.cutMin += spec.cutMin;
    t.rapidMin += spec.rapidMin;
  }
  t.toolChangeMin = toolChangeMin;
  t.totalMin = t.cutMin + t.rapidMin + toolChangeMin;
  s.layers = records::makeRef(list);
  return {records::makeRef(s), t};
}

// One end mill timed at 9:00 cut, 0:30 rapid and 0:30 tool change: 600 s.
Timed tenMinuteSetup(std::optional<double> rate = 60.0) {
  return timedSetup("1", rate, {{tool(records::ToolType::EndMill, "1/2 End Mill", 0.5), 9, 0.5}}, 0.5);
}

QuotePricing price(const std::vector<Timed>& setups, const records::QuoteSettings& q,
                   const model::Rates& rates = {}) {
  records::SetupList list;
  std::vector<estimate::SetupTiming> timings;
  for (const auto& t : setups) {
    list.push_back(t.setup);
    timings.push_back(t.timing);
  }
  return buildQuoteRows(list, timings, q, rates);
}

// Worked by hand at the default quote settings: cycle 600 s, load 30 s,
// setup 1 hr, one plain tool at 10 min, $60/hr, inspection 30 min and
// engineering 1 hr at the highest setup rate, margin 30 %. Per lot q:
//   run   = 630 / 3600 x 60             = 10.50
//   setup = (1 + 10/60) x 60 / q        = 70 / q
//   fai   = 30/60 x 60 / q              = 30 / q
//   eng   = 1 x 60 / q                  = 60 / q
//   price = cost / 0.7, total = price x q
TEST(BuildQuoteRows, WorkedExampleAtTheDefaultSettings) {
  const auto p = price({tenMinuteSetup()}, records::defaultQuoteSettings());
  ASSERT_EQ(p.rows.size(), 1u);
  const QuoteRow& r = p.rows[0];
  EXPECT_EQ(r.timedSec, 600);
  EXPECT_EQ(r.adjustPct, 100);
  EXPECT_EQ(r.cycleSec, 600);
  EXPECT_EQ(r.loadSec, 30);
  EXPECT_EQ(r.setupHours, 1);
  EXPECT_EQ(r.rate, 60);
  EXPECT_EQ(r.tools, 1);
  EXPECT_EQ(r.boreTools, 0);
  EXPECT_FALSE(p.noRate);
  EXPECT_FALSE(p.laborRate);

  ASSERT_EQ(p.lots.size(), 4u);
  const LotPrice& ten = p.lots[1];
  EXPECT_EQ(ten.qty, 10);
  EXPECT_EQ(ten.secEach, 630);
  EXPECT_NEAR(ten.runEach, 10.5, 1e-12);
  EXPECT_NEAR(ten.setupLot, 70, 1e-12);
  EXPECT_NEAR(ten.setupEach, 7, 1e-12);
  EXPECT_NEAR(ten.faiEach, 3, 1e-12);
  EXPECT_NEAR(ten.engineeringEach, 6, 1e-12);
  EXPECT_NEAR(ten.costEach, 26.5, 1e-12);
  EXPECT_NEAR(ten.priceEach, 26.5 / 0.7, 1e-12);
  EXPECT_EQ(formatDollars(ten.priceEach), "$37.86");
  EXPECT_EQ(formatDollars(ten.lotTotal), "$378.57");

  // The other default lots: cost 170.50, 16.90 and 12.10.
  struct Lot {
    double qty;
    std::string each, total;
  };
  const std::vector<Lot> lots = {
      {1, "$243.57", "$243.57"}, {25, "$24.14", "$603.57"}, {100, "$17.29", "$1,728.57"}};
  const std::vector<std::size_t> at = {0, 2, 3};
  for (std::size_t i = 0; i < lots.size(); ++i) {
    const LotPrice& l = p.lots[at[i]];
    EXPECT_EQ(l.qty, lots[i].qty);
    EXPECT_EQ(formatDollars(l.priceEach), lots[i].each);
    EXPECT_EQ(formatDollars(l.lotTotal), lots[i].total);
  }
}

TEST(BuildQuoteRows, LotTotalComesFromTheUnroundedPrice) {
  // Outside work of $26.7268 brings the lot-of-25 cost to 16.90 + 26.7268 =
  // 43.6268 and the price to 62.324: shown $62.32, but 25 of them $1,558.10,
  // not 25 x $62.32 = $1,558.00.
  records::QuoteSettings q;
  q.outsideCost = 26.7268;
  q.lots = {25};
  const auto p = price({tenMinuteSetup()}, q);
  EXPECT_EQ(formatDollars(p.lots[0].priceEach), "$62.32");
  EXPECT_EQ(formatDollars(p.lots[0].lotTotal), "$1,558.10");
}

TEST(BuildQuoteRows, TimedSecondsRoundEachLayerAndToolsCountOnceEach) {
  const auto mill = tool(records::ToolType::EndMill, "1/4 End Mill", 0.25);
  const auto bore = tool(records::ToolType::BoreBar, "Bore bar", 0.75);
  const auto drill = tool(records::ToolType::Drill, "#7 Drill", 0.201);
  // Cut and rapid of 0.0125 min (0.75 s) each make 1 s each; the bore bar
  // cuts 30 s; the drill cuts 0.48 s (shown as 0 s, but it cuts, so it is
  // set) and rapids 6 s; tool changes 18 s. timedSec = 4 + 30 + 6 + 18 = 58,
  // although the setup's total of 0.958 min is 57 s.
  const auto s = timedSetup(
      "1", 60.0, {{mill, 0.0125, 0.0125}, {mill, 0.0125, 0.0125}, {bore, 0.5, 0}, {drill, 0.008, 0.1}}, 0.3);
  const auto p = price({s}, records::defaultQuoteSettings());
  const QuoteRow& r = p.rows[0];
  EXPECT_EQ(r.timedSec, 58);
  EXPECT_EQ(base::toSeconds(s.timing.totalMin), 57);
  EXPECT_EQ(r.tools, 3);
  EXPECT_EQ(r.boreTools, 1);
  EXPECT_EQ(toolSetupMinutes(r, records::defaultQuoteSettings()), 40);  // 2 x 10 + 1 x 20
  EXPECT_EQ(toolsToSetText(r, records::defaultQuoteSettings()), "3 = 40 min");

  records::QuoteSettings half;
  half.toolSetupMin = 12.5;
  EXPECT_EQ(toolsToSetText(r, half), "3 = 45 min");
  EXPECT_EQ(toolsToSetText(QuoteRow{}, half), "");
}

// One tapped hole on a scaled print, timed by the estimator: the spot drill
// cuts for a fraction of a second, which shows as 0 s, but it is loaded like
// the drill and the tap, so it is set like them.
TEST(BuildQuoteRows, EveryToolLoadedIsSetThoughItCutsUnderHalfASecond) {
  store::testing::StoreFixture f;
  f.openCalibratedPrint();
  f.s().addTappedHole();
  f.s().pickTool(*tooling::findCatalogTool("tap:unc1/4-20"));
  f.s().addHolePoint(1, {100, 100});
  store::TimingQueries queries(f.materials);
  const auto timings = queries.setupTimingsQuery(f.st());
  const estimate::SetupTiming& timing = timings->front();
  const auto spot = std::find_if(timing.layers.begin(), timing.layers.end(),
                                 [](const auto& l) { return l.tool.type == records::ToolType::SpotDrill; });
  ASSERT_NE(spot, timing.layers.end());
  const double spotSec = spot->cutTimeMin * 60;
  ASSERT_GT(spotSec, 0);
  ASSERT_LT(spotSec, 0.5);
  EXPECT_EQ(base::toSeconds(spot->cutTimeMin), 0);  // the time shown stays whole seconds

  const auto p = buildQuoteRows(*f.st().setups, *timings, *f.st().quote);
  EXPECT_EQ(timing.toolChanges, 3);
  EXPECT_EQ(p.rows[0].tools, 3);
  EXPECT_EQ(toolsToSetText(p.rows[0], *f.st().quote), "3 = 30 min");
}

TEST(BuildQuoteRows, UntimedSetupTakesNoLoadOrSetupButItsRateCountsForLabour) {
  Timed idle = timedSetup("2", 90.0, {{tool(records::ToolType::FaceMill, "3 Face Mill", 3), 0, 0}});
  records::Setup held = *idle.setup;
  held.loadUnloadSec = 45;
  held.setupHours = 2;
  idle.setup = records::makeRef(held);
  records::QuoteSettings q;
  q.lots = {10};
  const auto p = price({tenMinuteSetup(), idle}, q);
  const QuoteRow& r = p.rows[1];
  EXPECT_EQ(r.cycleSec, 0);
  EXPECT_EQ(r.loadSec, 0);
  EXPECT_EQ(r.setupHours, 0);
  EXPECT_EQ(r.rate, 90);
  EXPECT_EQ(r.tools, 0);
  // Inspection and engineering at the highest rate, $90: 45/10 and 90/10.
  const LotPrice& l = p.lots[0];
  EXPECT_NEAR(l.faiEach, 4.5, 1e-12);
  EXPECT_NEAR(l.engineeringEach, 9, 1e-12);
  EXPECT_NEAR(l.setupEach, 7, 1e-12);
  EXPECT_NEAR(l.costEach, 31, 1e-12);  // 10.5 + 7 + 4.5 + 9
  EXPECT_FALSE(p.noRate);

  // A setup's own load and setup values when timed.
  records::Setup timed = *tenMinuteSetup().setup;
  timed.loadUnloadSec = 45;
  timed.setupHours = 2;
  Timed t = tenMinuteSetup();
  t.setup = records::makeRef(timed);
  const auto own = price({t}, q);
  EXPECT_EQ(own.rows[0].loadSec, 45);
  EXPECT_EQ(own.rows[0].setupHours, 2);
}

TEST(BuildQuoteRows, CycleAdjustment) {
  struct Case {
    std::optional<double> pct;
    double used;
  };
  const std::vector<Case> cases = {{std::nullopt, 100}, {0.0, 100}, {-5.0, 100}, {kNaN, 100}, {120.0, 120}};
  for (const auto& c : cases) {
    records::Setup s;
    s.cycleAdjustPct = c.pct;
    EXPECT_EQ(cycleAdjustOf(s), c.used);
  }
  EXPECT_EQ(adjustedCycleSeconds(600, 120), 720);
  EXPECT_EQ(adjustedCycleSeconds(100, 33.3), 33);  // 33.3 s
  EXPECT_EQ(adjustedCycleSeconds(5, 50), 3);       // 2.5 s, half up

  Timed t = tenMinuteSetup();
  records::Setup s = *t.setup;
  s.cycleAdjustPct = 120;
  t.setup = records::makeRef(s);
  const auto p = price({t}, records::defaultQuoteSettings());
  EXPECT_EQ(p.rows[0].timedSec, 600);
  EXPECT_EQ(p.rows[0].cycleSec, 720);
  EXPECT_EQ(p.lots[0].secEach, 750);
}

TEST(PriceLot, MarginIsHeldTo0Through95) {
  // Lot of 10 of the worked example costs 26.50.
  struct Case {
    double margin;
    double price;
  };
  const std::vector<Case> cases = {{100, 530}, {250, 530}, {95, 530}, {-10, 26.5}, {0, 26.5}, {kNaN, 26.5}};
  const auto rows = price({tenMinuteSetup()}, records::defaultQuoteSettings()).rows;
  for (const auto& c : cases) {
    records::QuoteSettings q;
    q.marginPct = c.margin;
    EXPECT_NEAR(priceLot(rows, q, 10).priceEach, c.price, 1e-9) << c.margin;
  }
}

TEST(PriceLot, LotSizeIsAWholeNumberOfAtLeastOne) {
  const auto rows = price({tenMinuteSetup()}, records::defaultQuoteSettings()).rows;
  for (double lot : {0.0, 0.4, -3.0, kNaN}) EXPECT_EQ(priceLot(rows, {}, lot).qty, 1) << lot;
  EXPECT_EQ(priceLot(rows, {}, 2.5).qty, 3);
  EXPECT_EQ(priceLot(rows, {}, 2.49).qty, 2);
}

TEST(BuildQuoteRows, LabourRate) {
  records::QuoteSettings q;
  q.lots = {10};

  // 0 stays 0 in the result but inspection is priced at the highest setup
  // rate: 30/60 x 60 / 10 = 3.
  q.laborRate = 0;
  auto p = price({tenMinuteSetup()}, q);
  ASSERT_TRUE(p.laborRate);
  EXPECT_EQ(*p.laborRate, 0);
  EXPECT_NEAR(p.lots[0].faiEach, 3, 1e-12);

  // A typed rate wins: 30/60 x 50 / 10 = 2.5.
  q.laborRate = 50;
  EXPECT_NEAR(price({tenMinuteSetup()}, q).lots[0].faiEach, 2.5, 1e-12);

  // Null takes the remembered labour rate: 30/60 x 45 / 10 = 2.25.
  q.laborRate = std::nullopt;
  p = price({tenMinuteSetup()}, q, {{"labor", 45}});
  EXPECT_EQ(p.laborRate, 45);
  EXPECT_NEAR(p.lots[0].faiEach, 2.25, 1e-12);
  EXPECT_NEAR(p.lots[0].engineeringEach, 4.5, 1e-12);

  // Nothing rated anywhere: inspection and engineering cost nothing.
  p = price({tenMinuteSetup(std::nullopt)}, q);
  EXPECT_FALSE(p.laborRate);
  EXPECT_EQ(p.lots[0].faiEach, 0);
  EXPECT_EQ(p.lots[0].engineeringEach, 0);
  EXPECT_EQ(p.lots[0].runEach, 0);
  EXPECT_TRUE(p.noRate);
}

TEST(BuildQuoteRows, MachineRateFallsBackToRememberedRates) {
  const model::Rates rates = {{"Mill 1", 110}, {"shop", 85}};
  struct Case {
    std::optional<double> own;
    model::Rates rates;
    double rate;
  };
  const std::vector<Case> cases = {
      {75.0, rates, 75},  // the machine's own
      {0.0, rates, 0},    // a stored 0 stays 0
      {std::nullopt, rates, 110},
      {std::nullopt, {{"shop", 85}}, 85},
      {std::nullopt, {}, 0},
  };
  for (const auto& c : cases) {
    const auto p = price({tenMinuteSetup(c.own)}, records::defaultQuoteSettings(), c.rates);
    EXPECT_EQ(p.rows[0].rate, c.rate);
    EXPECT_EQ(p.noRate, !(c.rate > 0));
  }
}

TEST(PriceLot, ToolingSpreadOrBilledOnce) {
  const auto rows = price({tenMinuteSetup()}, records::defaultQuoteSettings()).rows;
  records::QuoteSettings q;
  q.toolingCost = 500;
  EXPECT_NEAR(priceLot(rows, q, 10).toolingEach, 50, 1e-12);
  EXPECT_NEAR(priceLot(rows, q, 100).toolingEach, 5, 1e-12);
  EXPECT_EQ(oneTimeToolingCharge(q), 0);

  q.toolingQty = 50.0;
  EXPECT_NEAR(priceLot(rows, q, 10).toolingEach, 10, 1e-12);
  EXPECT_NEAR(priceLot(rows, q, 100).toolingEach, 10, 1e-12);

  q.toolingSeparate = true;
  EXPECT_EQ(priceLot(rows, q, 10).toolingEach, 0);
  EXPECT_NEAR(oneTimeToolingCharge(q), 500 / 0.7, 1e-9);
  q.marginPct = 200;  // held at 95 %
  EXPECT_NEAR(oneTimeToolingCharge(q), 500 / 0.05, 1e-9);

  q.toolingCost = -20;
  EXPECT_EQ(oneTimeToolingCharge(q), 0);
  q.toolingSeparate = false;
  EXPECT_EQ(priceLot(rows, q, 10).toolingEach, 0);
}

TEST(PriceLot, MaterialWithMarkupAndOutsideWork) {
  records::QuoteSettings q;
  q.materialCost = 20;
  q.outsideCost = 4.25;
  const LotPrice l = priceLot({}, q, 1);
  EXPECT_NEAR(l.materialEach, 23, 1e-12);  // 20 x 1.15
  EXPECT_EQ(l.outsideEach, 4.25);
  EXPECT_NEAR(l.costEach, 27.25, 1e-12);
  EXPECT_EQ(l.secEach, 0);
}

TEST(ParseLotSizes, Table) {
  struct Case {
    std::string text;
    std::vector<double> lots;
  };
  const std::vector<Case> cases = {
      {"10, 5;5 0 -3 abc 2.5", {3, 5, 10}},
      {"1 2 3 4 5 6 7 8 9", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"9 8 7 6 5 4 3 2 1", {1, 2, 3, 4, 5, 6, 7, 8}},
      {" ,;\t 25 ,, 100 \n", {25, 100}},
      {"0.5 0.4", {1}},
      {"1e2 +7", {7, 100}},
      {"Infinity NaN 12abc", {}},
      // Held to what a quote file keeps.
      {"2000000 5000000000 9000000000", {2e6, 1e9}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseLotSizes(c.text), c.lots) << c.text;
}

TEST(FormatDollars, Table) {
  struct Case {
    double amount;
    std::string text;
  };
  const std::vector<Case> cases = {{0.125, "$0.13"}, {2.675, "$2.68"},
                                   {1.005, "$1.01"}, {1234567.891, "$1,234,567.89"},
                                   {0, "$0.00"},     {kNaN, ""}};
  for (const auto& c : cases) EXPECT_EQ(formatDollars(c.amount), c.text);
}

}  // namespace
}  // namespace quorrel::quote
