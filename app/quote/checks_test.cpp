/*
 * Pins the wording, order and conditions of the pre-quote checks, the quote gaps, the callout and
 * scale warnings, and the check list groups. The project cases build a small project by hand,
 * mostly with a quote that has its gaps filled, run the checks on a default materials table and
 * compare whole lists of texts, so an added, reworded or reordered item fails. The later cases
 * feed hand-made checklists, callouts, print facts and part lists straight to the functions, with
 * no project behind them. The expected strings are what the user reads, so a change of wording has
 * to be made here as well.
 */
#include "app/quote/checks.h"

#include <gtest/gtest.h>

#include "app/base/numbers.h"
#include "app/estimate/setup_time.h"
#include "app/quote/testing/projects.h"
#include "app/tooling/feeds.h"

namespace quorrel::quote {
namespace {

using namespace testing;

// Keeps the items whose price mark equals `pricing`, in their given order, so a test can compare
// the part's own items and the pricing items as two lists. Passing false does not mean "all
// items".
std::vector<std::string> texts(const std::vector<CheckItem>& items, bool pricing) {
  std::vector<std::string> out;
  for (const auto& i : items) {
    if (i.price == pricing) out.push_back(i.text);
  }
  return out;
}

// A quote with every gap filled, so only the part's own checks remain.
records::Ref<records::QuoteSettings> filledQuote() {
  records::QuoteSettings q;
  q.customer = "Bolt Works";
  q.partNo = "BR-100";
  q.description = "Bracket";
  q.quoteNo = "Q-7";
  q.leadTime = "3 weeks";
  q.shipping = "FOB";
  // Counts as pressing OK beside the material, so a project on the starting aluminum raises no
  // material gap. The shop rate is the one gap these settings do not fill: it comes from the setup
  // or from the remembered rates.
  q.materialOk = true;
  q.materialCost = 12;
  return records::makeRef(q);
}

std::vector<CheckItem> checksOf(records::Project p, const model::Rates& rates = {}) {
  tooling::MaterialTable materials;
  // Goes through the overload without timings, so the setups are timed afresh on each call and a
  // changed layer always shows in the result.
  return projectChecks(p, materials, rates);
}

// The rate gap is open too, as the setup has no rate and none is remembered, yet only eight
// pricing items are expected: the checks speak of a missing rate only for a setup that is timed,
// and nothing is timed here.
TEST(ProjectChecks, FreshProjectHasOnlyQuoteGaps) {
  records::Project p = projectOf({setupOf("A", {emptyMillLayer("a")}, std::nullopt)}, "aluminum");
  auto items = checksOf(p);
  EXPECT_TRUE(texts(items, false).empty());
  EXPECT_EQ(
      texts(items, true),
      (std::vector<std::string>{
          "No customer.", "No part number.", "No description. It is the title of the part on the quote.",
          "No quote number.", "No lead time.", "No shipping terms.",
          "The material is still Aluminum (6061, A356), the one every quote starts with. Pick the right one, "
          "or press OK beside it.",
          "Material cost is $0. Type it, or tick that the customer supplies it."}));

  // A print name with no calibration is what raises the scale check. It has to come ahead of the
  // pricing items and must not be marked as one, or it would vanish from the part's own list.
  p.pdfName = "bracket.pdf";
  items = checksOf(p);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].text, "The print has not been scaled, so nothing drawn on it has a size.");
  EXPECT_FALSE(items[0].price);

  // One calibrated entry is enough to clear the check, although the print name is still set.
  records::Calibration cal;
  cal.ppi = 72;
  p.calibrations = records::makeRef(records::CalibrationMap{{1, cal}});
  EXPECT_TRUE(texts(checksOf(p), false).empty());
}

TEST(ProjectChecks, HoleLayers) {
  struct Case {
    int holeCount;
    bool depthSet;
    std::string text;  // empty: not flagged
  };
  // With 0 or 1 holes the missing picks are reported whether or not the depth is set, and that
  // report takes the place of the depth one: {0, false} gives one item, not two. The starting
  // depth matters only once holes are picked, here 3.
  const std::vector<Case> cases = {
      {0, false, "Drill d has no holes picked."},
      {0, true, "Drill d has no holes picked."},
      {1, false, "Drill d has no holes picked and is timed as one hole."},
      {1, true, "Drill d has no holes picked and is timed as one hole."},
      {3, false, "Drill d is still at the 0.5 in. starting depth."},
      {3, true, ""},
  };
  for (const auto& c : cases) {
    records::Layer l = drillLayer("d", c.holeCount);
    // The hole depth itself stays at 0.5, so this mark alone has to silence the depth check:
    // someone may really want a 0.5 in. hole.
    if (c.depthSet) l.depthSet = true;
    records::Project p = projectOf({setupOf("A", {l})}, "aluminum");
    p.quote = filledQuote();
    const auto items = checksOf(p);
    if (c.text.empty()) {
      EXPECT_TRUE(items.empty()) << c.holeCount;
    } else {
      ASSERT_EQ(items.size(), 1u) << c.holeCount;
      EXPECT_EQ(items[0].text, c.text);
      EXPECT_EQ(items[0].layerId, "d");
    }
  }

  // A depth other than the starting one, or a macro group, is not flagged.
  records::Layer deeper = drillLayer("d", 3);
  // 0.75 is not the starting 0.5, so the layer passes even though depthSet was never marked.
  deeper.holeDepth = 0.75;
  records::Layer grouped = drillLayer("d", 3);
  // The depth stays at 0.5 and depthSet stays unmarked, so belonging to a macro is the only thing
  // that exempts this layer.
  grouped.macro = records::LayerMacro{"hole-1", records::MacroRole::Drill, "Drill", {}};
  for (const auto& l : {deeper, grouped}) {
    records::Project p = projectOf({setupOf("A", {l})}, "aluminum");
    p.quote = filledQuote();
    EXPECT_TRUE(checksOf(p).empty());
  }
}

TEST(ProjectChecks, MillLayersNothingDrawnAndStartingDepth) {
  // A lone layer without an operation kind or features is a fresh setup.
  records::Project lone = projectOf({setupOf("A", {emptyMillLayer("a")})}, "aluminum");
  lone.quote = filledQuote();
  EXPECT_TRUE(checksOf(lone).empty());

  // The second layer ends the fresh-setup exemption: the same empty layer a is now reported, and
  // the items follow the order of the layers.
  records::Project pair = projectOf({setupOf("A", {emptyMillLayer("a"), drillLayer("d", 3)})}, "aluminum");
  pair.quote = filledQuote();
  EXPECT_EQ(texts(checksOf(pair), false),
            (std::vector<std::string>{"Face a has nothing drawn.",
                                      "Drill d is still at the 0.5 in. starting depth."}));

  // Choosing an operation kind ends the exemption as well, even for a lone layer.
  records::Layer withOp = emptyMillLayer("a");
  withOp.op = "face";
  records::Project opped = projectOf({setupOf("A", {withOp})}, "aluminum");
  opped.quote = filledQuote();
  EXPECT_EQ(texts(checksOf(opped), false), (std::vector<std::string>{"Face a has nothing drawn."}));

  records::Layer traced = emptyMillLayer("a");
  records::Feature f;
  // A two-point path counts as something drawn, so the check moves on from "nothing drawn" to the
  // depth, which is still 0.1.
  f.points = {{0, 0}, {10, 0}};
  traced.features = records::makeRef(records::FeatureList{records::makeRef(f)});
  records::Project drawn = projectOf({setupOf("A", {traced})}, "aluminum");
  drawn.quote = filledQuote();
  EXPECT_EQ(texts(checksOf(drawn), false),
            (std::vector<std::string>{"Face a is still at the 0.1 in. starting depth."}));
  traced.totalDepth = 0.25;
  // The project was built from a copy of the layer, so changing `traced` does not reach it. The
  // setup list has to be made again for the 0.25 depth to be seen.
  drawn.setups = records::makeRef(records::SetupList{setupOf("A", {traced})});
  EXPECT_TRUE(checksOf(drawn).empty());
}

// A hidden drill layer without holes picked, timed as one hole, on a quote
// with every gap filled.
records::Project hiddenDrillProject() {
  records::Layer drill = drillLayer("d", 1);
  drill.visible = false;
  records::Project p = projectOf({setupOf("A", {drill})}, "aluminum");
  p.quote = filledQuote();
  return p;
}

TEST(ProjectChecks, HiddenButTimed) {
  // A hidden drill layer is flagged with its time and still gets its hole
  // checks; a hidden face mill is never flagged as hidden.
  const records::Project p = hiddenDrillProject();
  tooling::MaterialTable materials;
  // Works out the expected time with the same call and inputs as the checks use, so the test holds
  // when feeds or materials change and only the wording is fixed.
  const auto timing = estimate::setupTimes(*(*p.setups)[0], materials, p.materialId, *p.calibrations);
  const double sec =
      base::toSeconds(timing.layers[0].cutTimeMin) + base::toSeconds(timing.layers[0].rapidTimeMin);
  // With a time of zero the hidden item is not raised at all, so this guard tells a layer that
  // lost its time apart from a fault in the hidden check.
  ASSERT_GT(sec, 0);
  EXPECT_EQ(texts(checksOf(p), false),
            (std::vector<std::string>{"Drill d is hidden but still timed, " + tooling::formatMinSec(sec) +
                                          ". Delete it if it is not wanted.",
                                      "Drill d has no holes picked and is timed as one hole."}));

  records::Layer face = emptyMillLayer("f");
  face.visible = false;
  records::Calibration cal;
  cal.ppi = 72;
  records::Feature path;
  // The path is 720 / 72 = 10 in. long, and the depth of 0.05 set below is not the starting 0.1.
  // No other check can fire, so an empty list speaks for the hidden rule alone.
  path.points = {{0, 0}, {720, 0}};
  face.features = records::makeRef(records::FeatureList{records::makeRef(path)});
  face.totalDepth = 0.05;
  records::Project faced = projectOf({setupOf("A", {face})}, "aluminum");
  faced.calibrations = records::makeRef(records::CalibrationMap{{1, cal}});
  faced.quote = filledQuote();
  EXPECT_TRUE(checksOf(faced).empty());
}

// Timings the caller already holds are read as they are; timings that are
// not those of the setups (another count of setups or layers) are made
// afresh.
TEST(ProjectChecks, TakeTheTimingsGivenWhenTheyFitTheSetups) {
  const records::Project p = hiddenDrillProject();
  tooling::MaterialTable materials;
  const SetupTimings fresh = {
      estimate::setupTimes(*(*p.setups)[0], materials, p.materialId, *p.calibrations)};
  const auto expected = checksOf(p);
  ASSERT_EQ(expected.size(), 2u);  // hidden but timed, and no holes picked
  // Compares whole items, layer ids and price marks included, not just the texts.
  EXPECT_EQ(projectChecks(p, fresh, materials, {}), expected);

  SetupTimings untimed = fresh;
  // Zeroed times show that the given timings are really read: timing afresh would bring the hidden
  // item back and give 2 items. The item about holes does not depend on the time and is the one
  // left.
  untimed[0].layers[0].cutTimeMin = untimed[0].layers[0].rapidTimeMin = 0;
  EXPECT_EQ(projectChecks(p, untimed, materials, {}).size(), 1u);

  SetupTimings twoLayers = fresh;
  twoLayers[0].layers.push_back(fresh[0].layers[0]);
  // No timings for one setup, two layers for one layer, and two setups for one setup. Each has to
  // be turned down by its counts before it is read, and the answer must equal that of the overload
  // which times for itself.
  for (const SetupTimings& wrong : {SetupTimings{}, twoLayers, SetupTimings{fresh[0], fresh[0]}}) {
    EXPECT_EQ(projectChecks(p, wrong, materials, {}), expected);
    EXPECT_EQ(quoteChecklist(p, wrong, materials, {}), quoteChecklist(p, materials));
    EXPECT_EQ(isPartReady(p, wrong, materials, {}), isPartReady(p, materials));
  }
}

TEST(ProjectChecks, LatheLayers) {
  // Makes a lathe layer with only its cycle chosen: no stock, no trace and nothing to follow. Each
  // case below then adds just the field it is about.
  auto lathe = [](const std::string& id, records::LatheCycle cycle) {
    records::Layer l = layerWith(id, "Turn " + id, records::ToolType::TurnTool);
    records::LatheOp op;
    op.cycle = cycle;
    l.lathe = op;
    return l;
  };
  records::Layer rough = lathe("r", records::LatheCycle::OdRough);
  // A default stock box already counts as drawn stock, which keeps the setup's stock check quiet.
  // The rough layer is still reported, as stock does not make up for a missing profile.
  rough.lathe->stock = records::StockBox{};
  records::Layer finish = lathe("f", records::LatheCycle::OdFinish);
  // Following the rough layer r stands in for a profile of its own, so this layer is not reported.
  // The next one, also a finish cycle, follows nothing and is.
  finish.lathe->follows = "r";
  records::Layer lost = lathe("g", records::LatheCycle::IdFinish);
  records::Layer groove = lathe("k", records::LatheCycle::Groove);
  groove.lathe->stock = records::StockBox{};
  records::Layer cutoff = lathe("c", records::LatheCycle::Cutoff);
  records::Project p = projectOf(
      {setupOf("L", {rough, finish, lost, groove, cutoff}, 60.0, records::MachineType::Lathe)}, "aluminum");
  p.quote = filledQuote();
  // The operation number is the layer's place in the setup, counted from 1 with the quiet layers
  // included: r is 1, f is 2 and quiet, g is 3, k is 4 and quiet, c is 5. Cutoff has its own
  // wording, drawn instead of traced.
  EXPECT_EQ(
      texts(checksOf(p), false),
      (std::vector<std::string>{
          "Turn r, operation 1 on Setup L, has no profile traced. Trace it, or delete it if it is a spare.",
          "Turn g, operation 3 on Setup L, has no profile traced. Trace it, or delete it if it is a spare.",
          "Turn c, operation 5 on Setup L, has not been drawn. Draw it, or delete it if it is a spare."}));

  // Rough layer without stock: the setup has nothing to face or rough.
  rough.lathe->stock.reset();
  // The project still holds the earlier layers, so the list is rebuilt for the removed stock to
  // count.
  p.setups =
      records::makeRef(records::SetupList{setupOf("L", {rough, finish}, 60.0, records::MachineType::Lathe)});
  const auto items = checksOf(p);
  ASSERT_FALSE(items.empty());
  // The stock item is about the whole setup, so it comes before the items of single layers, and it
  // carries the id of the rough layer to give the list somewhere to lead.
  EXPECT_EQ(items[0].text, "Setup L has no stock drawn, so facing and roughing have nothing to cut.");
  EXPECT_EQ(items[0].layerId, "r");
}

TEST(QuoteChecklist, RateGapLooksAtTimedSetupsWhenAnyIsTimed) {
  tooling::MaterialTable materials;
  auto rateDone = [&](const records::Project& p, const model::Rates& rates = {}) {
    // Index 8 is the rate, the last of the nine gaps in their fixed order.
    return quoteChecklist(p, materials, rates)[8].done;
  };
  // Nothing timed: every setup counts.
  EXPECT_FALSE(rateDone(projectOf({setupOf("A", {emptyMillLayer("a")}, std::nullopt)})));
  EXPECT_TRUE(rateDone(projectOf({setupOf("A", {emptyMillLayer("a")}, 60.0)})));
  // A remembered rate of 85 fills in for a setup that has none of its own.
  EXPECT_TRUE(rateDone(projectOf({setupOf("A", {emptyMillLayer("a")}, std::nullopt)}), {{"shop", 85}}));
  // A rate of 0 on the setup is an answer, not a blank: the remembered 85 does not replace it, and
  // 0 does not fill the gap.
  EXPECT_FALSE(rateDone(projectOf({setupOf("A", {emptyMillLayer("a")}, 0.0)}), {{"shop", 85}}));

  // Once one setup is timed, an untimed setup without a rate no longer counts.
  records::Project p = projectOf(
      {setupOf("A", {drillLayer("d", 2)}, 60.0), setupOf("B", {emptyMillLayer("b")}, std::nullopt)});
  // Setup A is timed and has its rate of 60. B has neither time nor rate and is left out of the
  // question.
  EXPECT_TRUE(rateDone(p));
  p = projectOf(
      {setupOf("A", {drillLayer("d", 2)}, std::nullopt), setupOf("B", {emptyMillLayer("b")}, 60.0)});
  // The same two setups with the rate on the wrong one: B's 60 cannot make up for the timed setup
  // A having none.
  EXPECT_FALSE(rateDone(p));

  // In the checks the timed setup's missing rate is its own pricing item,
  // never the rate gap's text.
  p.quote = filledQuote();
  const auto items = checksOf(p);
  // The machine's name is taken from the tooling tables, so only the sentence around it is fixed
  // here. Listing the pricing items in full also proves that the rate gap adds no second item for
  // the same fault.
  EXPECT_EQ(texts(items, true),
            (std::vector<std::string>{"No shop rate for " +
                                      tooling::defaultMachineFor(records::MachineType::Mill).name +
                                      ", so machine time costs nothing."}));
}

TEST(QuoteChecklist, OrderLabelsAndDoneRules) {
  tooling::MaterialTable materials;
  // An id missing from the materials table has no name to show, so the gap's text falls back to
  // "the starting material", as checked at the end.
  records::Project p = projectOf({setupOf("A", {emptyMillLayer("a")})}, "no-such-material");
  records::QuoteSettings q;
  q.customer = "  ";
  q.materialSupplied = true;
  p.quote = records::makeRef(q);
  const auto list = quoteChecklist(p, materials);
  const std::vector<std::string> labels = {"Customer",     "Part number",   "Description",
                                           "Quote number", "Lead time",     "Shipping",
                                           "Material",     "Material cost", "Shop rate"};
  // Stops the test on a wrong length, since the fixed indexes 0, 6 and 7 below would otherwise
  // read past the end.
  ASSERT_EQ(list.size(), labels.size());
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].label, labels[i]);
  EXPECT_EQ(gapKeyName(list[7].key), "materialCost");
  EXPECT_FALSE(list[0].done);  // white space is not filled
  EXPECT_TRUE(list[7].done);   // the customer supplies it
  EXPECT_EQ(
      list[6].missing,
      "The material is still the starting material, the one every quote starts with. Pick the right one, or "
      "press OK beside it.");
}

TEST(NextQuoteGap, WalksTheOpenGaps) {
  std::vector<ChecklistItem> list;
  for (GapKey k : {GapKey::Customer, GapKey::PartNo, GapKey::Description, GapKey::QuoteNo, GapKey::LeadTime,
                   GapKey::Shipping, GapKey::Material, GapKey::MaterialCost, GapKey::Rate}) {
    list.push_back({k, std::string(gapKeyName(k)), true, ""});
  }
  auto open = [&](std::initializer_list<GapKey> keys) {
    auto l = list;
    // Every item outside `keys` is marked done, so each case starts from a full list with just the
    // named gaps open.
    for (auto& i : l) i.done = std::find(keys.begin(), keys.end(), i.key) == keys.end();
    return l;
  };
  // Reduces the result to its key, so that "no gap left" can be compared as nullopt.
  auto next = [](const std::vector<ChecklistItem>& l, std::optional<GapKey> k) {
    auto n = nextQuoteGap(l, k);
    return n ? std::optional<GapKey>(n->key) : std::nullopt;
  };
  const auto customerAndRate = open({GapKey::Customer, GapKey::Rate});
  // The search goes forward from Shipping first, so Rate is found although Customer is open and
  // stands earlier in the list.
  EXPECT_EQ(next(customerAndRate, GapKey::Shipping), GapKey::Rate);
  EXPECT_EQ(next(customerAndRate, GapKey::Rate), GapKey::Customer);  // wraps to another open gap
  // Send is not in the checklist, so the walk starts from the top, just as with no key at all.
  EXPECT_EQ(next(customerAndRate, GapKey::Send), GapKey::Customer);
  EXPECT_EQ(next(customerAndRate, std::nullopt), GapKey::Customer);
  // The only open gap is the one being left. Returning it would put the focus back on the same
  // field, so the answer is none.
  EXPECT_EQ(next(open({GapKey::Rate}), GapKey::Rate), std::nullopt);
  EXPECT_EQ(next(open({}), GapKey::Send), std::nullopt);
}

TEST(CalloutWarnings, ListsAndConditions) {
  using print::CalloutKind;
  records::QuoteSettings q;
  q.faiMin = 0;
  // Six callouts give three warnings, one for each kind, with the words of a kind joined in order:
  // two become "heat treat and anodize", three become "a, b and c".
  const std::vector<print::PrintCallout> callouts = {{CalloutKind::Outside, "heat treat"},
                                                     {CalloutKind::Outside, "anodize"},
                                                     {CalloutKind::Inspection, "first article inspection"},
                                                     {CalloutKind::Tight, "a"},
                                                     {CalloutKind::Tight, "b"},
                                                     {CalloutKind::Tight, "c"}};
  EXPECT_EQ(calloutWarnings(callouts, q),
            (std::vector<std::string>{
                "The print calls out heat treat and anodize. Outside work per part is zero.",
                "The print asks for first article inspection. First article inspection is zero "
                "minutes.",
                "The print has a, b and c. Check the times allow for it."}));
  // A cost and a time answer the first two warnings. Nothing in the quote settings can answer the
  // tight one, so it stays.
  q.outsideCost = 5;
  q.faiMin = 30;
  EXPECT_EQ(calloutWarnings(callouts, q),
            (std::vector<std::string>{"The print has a, b and c. Check the times allow for it."}));
  EXPECT_EQ(joinWords({"a"}), "a");
  EXPECT_EQ(joinWords({}), "");
}

TEST(ScaleMismatch, ThreePercentInDisplayUnits) {
  print::ScaleAgreement agreement;
  agreement.ratio = 2;  // page units per drawing unit
  struct Case {
    double ppi;
    records::Units units;
    bool mismatch;
  };
  // For a ratio of 2 the limits are 1.94 and 2.06: 2.058 passes and 2.062 does not. On a
  // millimetre print the ratio is per mm while the page scale is per inch, so 2 becomes 50.8 and
  // the upper limit 52.32. The values keep 0.1 % away from the limit, so rounding cannot decide a
  // case.
  const std::vector<Case> cases = {
      {2 * 1.029, records::Units::In, false},        {2 * 1.031, records::Units::In, true},
      {2 * 0.971, records::Units::In, false},        {2 * 0.969, records::Units::In, true},
      {2 * 25.4 * 1.029, records::Units::Mm, false}, {2 * 25.4 * 1.031, records::Units::Mm, true},
  };
  for (const auto& c : cases) EXPECT_EQ(isScaleMismatch(c.ppi, agreement, c.units), c.mismatch) << c.ppi;
  EXPECT_FALSE(isScaleMismatch(5, std::nullopt, records::Units::In));
  // A ratio that is no scale is no mismatch (it would divide to infinity).
  for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
    // A page scale of 5 is far from each of these, so a false answer can only come from turning
    // the ratio down before comparing.
    agreement.ratio = bad;
    EXPECT_FALSE(isScaleMismatch(5, agreement, records::Units::In)) << bad;
  }
}

TEST(CheckList, PrintItemsAndGroups) {
  print::PrintFacts facts;
  facts.dims = 9;
  print::ScaleAgreement agreement;
  agreement.ratio = 1;
  agreement.total = 9;
  // The count in the text is the number of entries here, so six default ones are enough to give "6
  // of the 9".
  agreement.agree.resize(6);
  facts.scale = agreement;
  facts.callouts = {{print::CalloutKind::Tight, "a tight tolerance"}};
  PrintCheckInputs in;
  // Only a pointer is kept, so `facts` has to live as long as `in` is used.
  in.facts = &facts;
  // 1.1 against a ratio of 1 is 10 % off, well past the 3 % allowed.
  in.pageScale = 1.1;
  in.stockNote = "The stock drawn is 2.1 in wide, not 2 in.";
  in.anySetupHasLayer = true;
  const auto printItems = printCheckItems(in);
  ASSERT_EQ(printItems.size(), 3u);
  EXPECT_EQ(
      printItems[0].text,
      "The scale set on this page does not match 6 of the 9 dimensions read from the print. Check it with "
      "Measure, or set the scale again.");
  EXPECT_EQ(printItems[1].text, "The stock drawn is 2.1 in wide, not 2 in.");
  // The callout warning is a pricing item, which is why the part scope below drops it.
  EXPECT_TRUE(printItems[2].price);

  in.detailViewOnPage = true;
  EXPECT_EQ(printCheckItems(in).size(), 2u);  // a page with a detail view is never flagged

  const std::vector<PartChecks> parts = {
      {"BR-100", true, {{"Face a has nothing drawn.", "a", false}, {"No customer.", std::nullopt, true}}},
      {"plate", false, {}},
      {"Part 3", false, {{"No part number.", std::nullopt, true}}}};

  // Part scope: the active part only, pricing items left out.
  const auto part = checkListGroups(CheckScope::Part, printItems, parts);
  ASSERT_EQ(part.size(), 1u);
  EXPECT_EQ(part[0].name, "");
  // Five items are on offer, three from the print and two from the part. The tight callout and "No
  // customer." are pricing items and fall out, leaving the scale, the stock note and the empty
  // face in that order.
  ASSERT_EQ(part[0].items.size(), 3u);
  EXPECT_EQ(part[0].items[2].text, "Face a has nothing drawn.");
  EXPECT_EQ(checkCountText(3, CheckScope::Part), "3 things to check on this part");

  // Quote scope: named groups per tab, the empty one dropped.
  const auto quote = checkListGroups(CheckScope::Quote, printItems, parts);
  ASSERT_EQ(quote.size(), 2u);
  EXPECT_EQ(quote[0].name, "BR-100");
  // Pricing items count in this scope: the three print items come first, then the part's own two.
  // Print items go to the active part only, so "plate" stays empty and is dropped.
  EXPECT_EQ(quote[0].items.size(), 5u);
  EXPECT_EQ(quote[1].name, "Part 3");
  EXPECT_EQ(checkCountText(1, CheckScope::Quote), "1 thing to check before this quote goes out");

  // A lone part keeps its (unnamed) group even when empty.
  const auto alone = checkListGroups(CheckScope::Quote, {}, {{"BR-100", true, {}}});
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].name, "");
  EXPECT_TRUE(alone[0].items.empty());

  // With only pricing items the operations table shows nothing.
  const auto pricingOnly =
      checkListGroups(CheckScope::Part, {}, {{"BR-100", true, {{"No customer.", {}, true}}}});
  // The group itself stays though its items are gone, so reading index 0 is valid.
  EXPECT_TRUE(pricingOnly[0].items.empty());
}

TEST(IsPartReady, TimedAndNothingToCheck) {
  tooling::MaterialTable materials;
  records::Layer l = drillLayer("d", 3);
  // Accepts the 0.5 starting depth. Without this mark the depth check alone would keep the part
  // from being ready.
  l.depthSet = true;
  records::Project p = projectOf({setupOf("A", {l})}, "aluminum");
  p.quote = filledQuote();
  EXPECT_TRUE(isPartReady(p, materials));
  // The lone empty layer raises no check and the gaps are filled, so only the missing time can
  // make this part not ready.
  records::Project untimed = projectOf({setupOf("A", {emptyMillLayer("a")})}, "aluminum");
  untimed.quote = filledQuote();
  EXPECT_FALSE(isPartReady(untimed, materials));
  // Open quote gaps block as well: the part is timed and its layers are in order, but pricing
  // items count too.
  p.quote = records::defaultQuoteSettingsRef();
  EXPECT_FALSE(isPartReady(p, materials));
}

}  // namespace
}  // namespace quorrel::quote
