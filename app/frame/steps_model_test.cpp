/*
 * Tests the guided steps at two levels. The first tests fill StepsFacts by hand and pass them to
 * computeSteps, which needs no store; the StepsFromStore tests drive a real store and check what
 * is read from it. The hand-made facts build on each other, from an open print to a scaled mill to
 * a timed one, and each case then changes the few fields it is about.
 */
#include "app/frame/steps_model.h"

#include <gtest/gtest.h>

#include "app/quote/pricing.h"
#include "app/quote/testing/projects.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::frame {
namespace {

using store::BottomTab;
using store::Mode;
using Kind = StepAction::Kind;

// An open item. Its last field becomes the next-step button's tooltip, which is why a "Lead time"
// gap is expected to give "Type the Lead time."
quote::ChecklistItem gap(quote::GapKey key, const std::string& label) {
  return {key, label, false, "Type the " + label + "."};
}

// The other fields keep their defaults: a mill, Pan mode, the Ops tab, nothing known and nothing
// timed.
StepsFacts printed() {
  StepsFacts f;
  f.printOpen = true;
  return f;
}
// The first state past the machine and scale checks, so the current step becomes Stock.
StepsFacts scaledMill() {
  StepsFacts f = printed();
  f.materialKnown = f.machineKnown = f.scaled = true;
  return f;
}
// 95 seconds is chosen to show minutes and seconds in the cycle text, 1:35. With a single layer
// the hint still asks for an operation.
StepsFacts timedMill() {
  StepsFacts f = scaledMill();
  f.cycleSec = 95;
  f.stockDone = true;
  f.activeSetupLayers = 1;
  f.activeLayerEmpty = false;
  return f;
}

// The facts are held by value, so each case keeps its own copy, and name labels a failure in the
// loop.
struct Case {
  const char* name;
  StepsFacts facts;
  StepKey current;
  std::string hint;
  std::string next;
  Kind action;
};

// Step, hint and button are checked together because separate helpers work them out, each with its
// own order of conditions. A change to one that is not made in the others shows up here.
TEST(StepsModel, CurrentStepHintAndNextButtonFollowTheWork) {
  // The facts have no field for a guessed material, only for a known one, so a fresh print with a
  // guess is the same as printed().
  StepsFacts freshGuess = printed();
  StepsFacts materialOnly = printed();
  materialOnly.materialKnown = true;
  StepsFacts lathe = scaledMill();
  lathe.lathe = true;
  StepsFacts latheCentered = lathe;
  latheCentered.hasCenterline = true;
  StepsFacts quoteGap = timedMill();
  quoteGap.tab = BottomTab::Quote;
  quoteGap.firstGap = gap(quote::GapKey::Customer, "Customer");
  StepsFacts quoteOpen = timedMill();
  quoteOpen.tab = BottomTab::Quote;
  StepsFacts quoteConfirmed = quoteOpen;
  quoteConfirmed.confirmed = true;
  // Stock is neither drawn nor made needless by a time, so this case gives Price only as long as
  // the Quote tab is tested before stock.
  StepsFacts quoteNoStock = quoteOpen;  // stock never drawn, nothing timed
  quoteNoStock.cycleSec = 0;
  quoteNoStock.stockDone = false;
  StepsFacts layers = timedMill();
  layers.activeSetupLayers = 3;
  // Differs from the case before only in the empty active layer, which turns the hint from the
  // next operation to none while the button stays the same.
  StepsFacts emptyActive = layers;
  emptyActive.activeLayerEmpty = true;
  StepsFacts drawingHoles = timedMill();
  drawingHoles.mode = Mode::Draw;
  drawingHoles.holeLayer = true;
  // The print is already scaled, so only the mode asks for the dimension hint; the step and the
  // button go on with the stock.
  StepsFacts calibrating = scaledMill();
  calibrating.mode = Mode::Calibrate;
  // Both known flags stay false. The 30 seconds alone must make the machine known, or the step
  // would fall back to Material.
  StepsFacts timedNoFlag = printed();  // a quote file opened with timed setups
  timedNoFlag.cycleSec = 30;
  timedNoFlag.scaled = true;

  const std::vector<Case> cases = {
      {"no print", StepsFacts{}, StepKey::Print, "Open the print to start.", "Open a print \u25b8",
       Kind::OpenPrint},
      {"fresh print, material guessed", freshGuess, StepKey::Material,
       "Say what the part is made of and what it runs on.", "Material and machine \u25b8", Kind::AskSetup},
      {"material known, no machine", materialOnly, StepKey::Machine,
       "Say what the part is made of and what it runs on.", "Material and machine \u25b8", Kind::AskSetup},
      {"scaled mill without stock", scaledMill(), StepKey::Stock,
       "Draw the stock: press Stock above. Or skip it and add an operation.", "Draw the stock \u25b8",
       Kind::Advance},
      {"lathe without a centerline", lathe, StepKey::Stock, "Click two points on the part's centerline.",
       "Set the centerline \u25b8", Kind::Advance},
      {"lathe with a centerline", latheCentered, StepKey::Stock, "Draw the stock: press Stock above.",
       "Draw the stock \u25b8", Kind::Advance},
      {"quote tab with a gap", quoteGap, StepKey::Price, "Fill in the customer, then press Enter.",
       "Next: Customer \u25b8", Kind::FocusGap},
      {"quote tab, not confirmed", quoteOpen, StepKey::Price,
       "Nothing is missing. Review the times and settings to see the price.", "Review quote \u25b8",
       Kind::OpenReview},
      {"quote tab, confirmed", quoteConfirmed, StepKey::Price,
       "Nothing is missing. Preview the customer PDF.", "Customer PDF \u25b8", Kind::RequestCustomer},
      {"quote tab wins over stock", quoteNoStock, StepKey::Price,
       "Nothing is missing. Review the times and settings to see the price.", "Review quote \u25b8",
       Kind::OpenReview},
      {"one layer timed", timedMill(), StepKey::Ops, "Add an operation: pick one from the row below.",
       "Done, price it \u25b8", Kind::GoPrice},
      {"several layers timed", layers, StepKey::Ops,
       "Add the next operation from the row below, or press Done, price it.", "Done, price it \u25b8",
       Kind::GoPrice},
      {"empty active layer", emptyActive, StepKey::Ops, "", "Done, price it \u25b8", Kind::GoPrice},
      {"drawing holes", drawingHoles, StepKey::Ops, "Click the holes, then press Enter and type the depth.",
       "Done, price it \u25b8", Kind::GoPrice},
      {"calibrating", calibrating, StepKey::Stock,
       "Click the two ends of a dimension you know, then type its size.", "Draw the stock \u25b8",
       Kind::Advance},
      {"timed quote file without the flag", timedNoFlag, StepKey::Ops,
       "Add an operation: pick one from the row below.", "Done, price it \u25b8", Kind::GoPrice},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a failure. The width of 1280 is
  // above the hint limit and has no effect on the fields compared here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StepsModel m = computeSteps(c.facts, 1280);
    EXPECT_EQ(m.current, c.current);
    EXPECT_EQ(m.hint, c.hint);
    EXPECT_EQ(m.next.label, c.next);
    EXPECT_EQ(m.next.action.kind, c.action);
  }
}

// A timed lathe on the Quote tab with one gap open reaches the texts that depend on the machine,
// the gap and the current step in a single model.
TEST(StepsModel, StepTextsMarksAndTooltips) {
  StepsFacts f = timedMill();
  f.lathe = true;
  f.hasCenterline = true;
  f.tab = BottomTab::Quote;
  f.firstGap = gap(quote::GapKey::LeadTime, "Lead time");
  const StepsModel m = computeSteps(f, 1280);
  // Has to be an ASSERT, since the lines below index up to 7 and would read past the end of a
  // shorter list.
  ASSERT_EQ(m.steps.size(), 8u);
  EXPECT_EQ(m.steps[0].text, "\u2713 1 Print");
  EXPECT_EQ(m.steps[2].text, "\u2713 3 Lathe");  // machine named by the active setup once known
  EXPECT_EQ(m.steps[6].text, "7 Price");         // current: no tick
  EXPECT_TRUE(m.steps[6].current);
  EXPECT_FALSE(m.steps[6].done);  // a gap is open
  EXPECT_EQ(m.steps[7].tooltip, "Not yet: the quote still needs lead time.");
  // The comparison covers kind, mode and gap. With the centerline set, the press goes to
  // LatheStock; without it, it would go to LatheCenter.
  EXPECT_EQ(m.steps[4].press, (StepAction{Kind::StockMode, Mode::LatheStock}));
  EXPECT_EQ(m.steps[4].tooltip, "Set the centerline, then draw the bar or bring in a casting.");
  EXPECT_EQ(m.cycle, "Cycle time 1:35");
  // The button's tooltip passes the item's text on unchanged, while the Send tooltip above puts
  // the label in lower case.
  EXPECT_EQ(m.next.tooltip, "Type the Lead time.");
  EXPECT_TRUE(m.next.nextPart);
  EXPECT_EQ(m.next.nextPartTooltip, "Add another part to this quote");

  // Default facts mean no print is open: Print alone can be pressed, the machine step has no name
  // yet and there is no cycle text.
  const StepsModel none = computeSteps(StepsFacts{}, 1280);
  EXPECT_EQ(none.steps[2].text, "3 Mill or lathe");
  EXPECT_TRUE(none.steps[0].enabled);
  EXPECT_FALSE(none.steps[1].enabled);
  EXPECT_TRUE(none.cycle.empty());
}

// With the stock done and no time, the step moves on to Ops, where the price button is shown but
// disabled. The widths 1023 and 1024 lie on either side of the hint limit, and the text must be
// filled in even when hidden.
TEST(StepsModel, DonePriceWaitsForATimeAndNarrowWindowsHideTheHint) {
  StepsFacts f = scaledMill();
  f.stockDone = true;
  const StepsModel m = computeSteps(f, 1023);
  EXPECT_FALSE(m.next.enabled);
  EXPECT_EQ(m.next.tooltip, "Add an operation first");
  EXPECT_FALSE(m.hintShown);
  EXPECT_FALSE(m.hint.empty());
  EXPECT_TRUE(computeSteps(f, 1024).hintShown);
}

class StepsFromStore : public ::testing::Test, public store::testing::StoreFixture {};

// The 110 % goes to the second setup only, so the sum comes out right only if each setup is
// adjusted by its own figure before adding.
TEST_F(StepsFromStore, FactsComeFromTheStoreState) {
  s().setPdf("part.pdf", 1, false);
  s().addSetup();
  store::SetupQuotePatch adjust;
  adjust.cycleAdjustPct = 110.0;
  s().patchSetupQuote((*st().setups)[1]->id, adjust);
  store::State st = this->st();
  auto timings = std::make_shared<store::SetupTimings>();
  // 7.6 s of cut and 7.6 s of rapid: 8 + 8 s in the table, though 15.2 s in all.
  estimate::SetupTiming a;
  // Timings are in minutes, hence the division by 60. Rounding the total instead of its parts
  // would give 15 seconds for this setup, not 16.
  a.layers.resize(1);
  a.layers[0].cutTimeMin = a.layers[0].rapidTimeMin = 7.6 / 60;
  a.totalMin = 15.2 / 60;
  estimate::SetupTiming b;
  b.layers.resize(1);
  b.layers[0].cutTimeMin = b.totalMin = 100.0 / 60;
  *timings = {a, b};
  quote::ReviewStatus review;
  review.confirmed = true;
  // The finished item stands first, so the test fails if the first entry is taken without looking
  // at its done flag.
  const std::vector<quote::ChecklistItem> checklist = {{quote::GapKey::Customer, "Customer", true, ""},
                                                       gap(quote::GapKey::PartNo, "Part number")};
  const StepsFacts f = stepsFacts(st, *timings, checklist, review);
  EXPECT_TRUE(f.printOpen);
  EXPECT_FALSE(f.scaled);
  // Whole seconds per layer, adjusted per setup: 16 + 100 x 110 %, the
  // figure of the operations table and the documents.
  EXPECT_EQ(f.cycleSec, 126);
  // The same figure is worked out again through the quote rows, so the bar and the table cannot
  // drift apart unnoticed.
  const auto rows = quote::buildQuoteRows(*st.setups, *timings, *st.quote).rows;
  EXPECT_EQ(f.cycleSec, rows[0].cycleSec + rows[1].cycleSec);
  EXPECT_TRUE(f.machineKnown);  // timed counts as known
  ASSERT_TRUE(f.firstGap);
  EXPECT_EQ(f.firstGap->key, quote::GapKey::PartNo);
  EXPECT_TRUE(f.confirmed);
  EXPECT_TRUE(f.activeLayerEmpty);
}

// Picking a machine ends the question, and asking for it outright brings it back although the
// machine is picked.
TEST_F(StepsFromStore, TheQuestionShowsOnAFreshPrintOnly) {
  EXPECT_FALSE(setupAskVisible(st()));  // no print
  s().setPdf("part.pdf", 1, false);
  EXPECT_TRUE(setupAskVisible(st()));
  s().pickMachineType(records::MachineType::Mill);
  EXPECT_FALSE(setupAskVisible(st()));
  s().setSetupAsk(true);
  EXPECT_TRUE(setupAskVisible(st()));

  // Starts over so that no machine is picked in the second half; otherwise that alone could hide
  // the question and the trace would prove nothing.
  reset();
  s().setPdf("part.pdf", 1, false);
  s().setCalibration(1, {0, 0}, {72, 0}, 1);
  records::Feature feature;
  feature.id = "f1";
  feature.points = {{0, 0}, {72, 0}};
  s().addFeature(feature);
  EXPECT_FALSE(setupAskVisible(st()));  // after a trace
}

// Each nullopt is set up to have one cause: first an id that is not in the table, then a material
// the user has confirmed.
TEST_F(StepsFromStore, PreselectionTakesAnUnconfirmedRowOnly) {
  s().setPdf("part.pdf", 1, false);
  const std::string other = materials.rows()->back().id;
  auto facts = std::make_shared<print::PrintFacts>();
  facts->material = print::MaterialGuess{other, "6061-T6"};
  s().setPrintFacts(facts);
  EXPECT_EQ(materialPreselection(st(), materials), other);

  auto unknown = std::make_shared<print::PrintFacts>();
  unknown->material = print::MaterialGuess{"no-such-row", "x"};
  s().setPrintFacts(unknown);
  EXPECT_EQ(materialPreselection(st(), materials), std::nullopt);

  // Puts the valid guess back, so that the unknown id cannot be what causes the last nullopt.
  s().setPrintFacts(facts);
  // Takes the front row while the guess is the back row, so that with more than one row the answer
  // comes from the confirmation and not from equal ids.
  s().setMaterial(materials.rows()->front().id);  // confirms it
  EXPECT_EQ(materialPreselection(st(), materials), std::nullopt);
}

}  // namespace
}  // namespace quorrel::frame
