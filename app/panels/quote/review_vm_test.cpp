/*
 * Checks how a review edit is routed to the store, what it does to a stored project, and how typed
 * cell values and texts come out. The routing and stored-project cases work on plain values and
 * need no store. The ReviewStoreEdits cases run applyReviewEdit against a live store holding a
 * second part "p2", then read back the parts, the dirty flag, the undo flag and the remembered
 * rates. The cell and text cases call one function per line with literal inputs, so each
 * expectation stands on its own.
 */
#include "app/panels/quote/review_vm.h"

#include <gtest/gtest.h>

#include "app/model/settings.h"
#include "app/quote/testing/projects.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::panels::quote {
namespace {

// The edits are left empty, so only the variant's alternative and the active flag can decide the
// route.
TEST(ReviewRouting, ThePartBeingEditedUsesItsActionsOthersPatchPart) {
  // Needs a row for every alternative of ReviewEdit. Nothing here fails by itself when an
  // alternative is added without one.
  const std::vector<std::pair<ReviewEdit, StoreCall>> table = {
      {ReviewSetupEdit{}, StoreCall::PatchSetupQuote},
      {ReviewLayerEdit{}, StoreCall::PatchLayer},
      {ReviewMaterialEdit{}, StoreCall::SetMaterial},
      {ReviewQuoteEdit{}, StoreCall::SetQuote},
  };
  for (const auto& [edit, call] : table) {
    EXPECT_EQ(routeReviewEdit(true, edit), call);
    EXPECT_EQ(routeReviewEdit(false, edit), StoreCall::PatchPart);
  }
}

// Every call below starts again from `p`, so edits do not add up: the project with the new
// material does not carry the rate of 90.
TEST(ReviewRouting, AStoredPartTakesTheRateOnItsMachineAndADefaultedQuote) {
  using namespace quorrel::quote::testing;
  records::Project p = projectOf({setupOf("s1", {drillLayer("l1", 4)}, std::nullopt)});
  p.quote = nullptr;  // a stored part without a quote record

  store::SetupQuotePatch patch;
  patch.hourlyRate = 90.0;
  patch.setupHours = 2.0;
  records::Project e = editStoredProject(p, ReviewSetupEdit{"s1", patch});
  EXPECT_EQ((*e.setups)[0]->machine.hourlyRate, 90);
  EXPECT_EQ((*e.setups)[0]->setupHours, 2);

  // The project has no quote here, so the lots can only come from the defaults, while materialOk
  // is set by the edit itself.
  e = editStoredProject(p, ReviewMaterialEdit{"al6061"});
  EXPECT_EQ(e.materialId, "al6061");
  ASSERT_TRUE(e.quote);
  EXPECT_EQ(e.quote->materialOk, true);
  EXPECT_EQ(e.quote->lots, records::defaultQuoteSettings().lots);

  // Only the margin is given. The cost left at nullopt is not written, so it reads 0 as in a new
  // quote.
  e = editStoredProject(p, ReviewQuoteEdit{std::nullopt, 12.0, std::nullopt});
  EXPECT_EQ(e.quote->marginPct, 12);
  EXPECT_EQ(e.quote->materialCost, 0);

  // The 400 is wrapped so that it is the inner value of a given key. The bare nullopt after it is
  // the outer one and means that the chip load is not part of the edit.
  ReviewLayerEdit layer{"l1", std::optional<double>(400), std::nullopt, 80};
  e = editStoredProject(p, layer);
  EXPECT_EQ((*(*e.setups)[0]->layers)[0]->sfmOverride, 400);
  EXPECT_EQ((*(*e.setups)[0]->layers)[0]->feedOverridePct, 80);
}

class ReviewStoreEdits : public ::testing::Test, public store::testing::StoreFixture {};

TEST_F(ReviewStoreEdits, AnEditOfAnotherPartIsAnUnsavedChangeOutsideUndo) {
  using namespace quorrel::quote::testing;
  records::Part other;
  other.id = "p2";
  other.project = records::makeRef(projectOf({setupOf("s9", {drillLayer("l9", 2)})}));
  store::PartList parts = *st().parts;
  parts.push_back(other);
  s().setParts(parts, st().activePartId);
  // Cleared after setParts and before the edit, so that a dirty flag seen later can only come from
  // the edit.
  s().clearDirty();
  // Copied before the edit, to compare the undo state on both sides of it.
  const bool couldUndo = st().canUndo;

  applyReviewEdit(s(), "p2", ReviewQuoteEdit{std::nullopt, 12.0, std::nullopt});
  // Index 1 relies on the fixture starting with a single part, after which "p2" was appended.
  EXPECT_EQ((*st().parts)[1].project->quote->marginPct, 12);
  EXPECT_TRUE(s().isDirty());  // else the close guard would let it go unsaved
  EXPECT_EQ(st().canUndo, couldUndo);
}

TEST_F(ReviewStoreEdits, RatesAreRememberedAndForgottenOnlyOnThePartBeingEdited) {
  using namespace quorrel::quote::testing;
  records::Part other;
  other.id = "p2";
  other.project = records::makeRef(projectOf({setupOf("s9", {drillLayer("l9", 2)}, 80.0)}));
  store::PartList parts = *st().parts;
  parts.push_back(other);
  s().setParts(parts, st().activePartId);
  // The id and the machine name are copied out, since the edits below change the state they come
  // from.
  const std::string mine = st().setups->front()->id;
  const std::string machine = st().setups->front()->machine.name;
  // A rate for a machine that no edit touches. It has to survive every step, which shows that
  // emptying a rate drops one entry and not the whole list.
  model::rememberShopRate(settings, "Lathe 2", 70);

  // Typed on the part being edited, the rate is remembered for the machine
  // and the shop; emptied, the machine's goes and the shop rate stands in.
  store::SetupQuotePatch typed;
  typed.hourlyRate = 80.0;
  applyReviewEdit(s(), "", ReviewSetupEdit{mine, typed});
  EXPECT_EQ(model::loadShopRates(settings), (model::Rates{{"Lathe 2", 70}, {machine, 80}, {"shop", 80}}));
  store::SetupQuotePatch emptied;
  // emplace() without an argument fills the outer optional with an empty inner one: the rate is
  // given, as none. Assigning nullopt would mean that the rate is not in the patch at all.
  emptied.hourlyRate.emplace();
  applyReviewEdit(s(), "", ReviewSetupEdit{mine, emptied});
  EXPECT_EQ(model::loadShopRates(settings), (model::Rates{{"Lathe 2", 70}, {"shop", 80}}));
  EXPECT_EQ(s().toProject().setups->front()->machine.hourlyRate, 80);

  // On another part the rate is that part's alone: typed or emptied there,
  // nothing is remembered or forgotten, and the part being edited keeps the
  // rate remembered for its machine.
  applyReviewEdit(s(), "", ReviewSetupEdit{mine, typed});
  // Taken after the rate is typed again, so the machine has an entry that an edit of "p2" could
  // wrongly drop.
  const model::Rates remembered = model::loadShopRates(settings);
  store::SetupQuotePatch theirs;
  theirs.hourlyRate = 95.0;
  applyReviewEdit(s(), "p2", ReviewSetupEdit{"s9", theirs});
  EXPECT_EQ((*(*st().parts)[1].project->setups)[0]->machine.hourlyRate, 95);
  EXPECT_EQ(model::loadShopRates(settings), remembered);
  applyReviewEdit(s(), "p2", ReviewSetupEdit{"s9", emptied});
  EXPECT_EQ((*(*st().parts)[1].project->setups)[0]->machine.hourlyRate, std::nullopt);
  EXPECT_EQ(model::loadShopRates(settings), remembered);
}

TEST(ReviewCells, SpeedChipFeedAndCycleRules) {
  // 600.2 rounds to 600, which equals the typed number, so no override results.
  EXPECT_EQ(speedEdit(600, 600.2), std::nullopt);  // the rounded default typed back
  EXPECT_EQ(speedEdit(0, 600), std::nullopt);
  EXPECT_EQ(speedEdit(std::nullopt, 600), std::nullopt);
  EXPECT_EQ(speedEdit(650, 600), 650);

  const model::DisplayUnit mm = model::unitOf(model::QuantityKind::Chip, records::Units::Mm);
  const model::DisplayUnit in = model::unitOf(model::QuantityKind::Chip, records::Units::In);
  // 0.0031 in is 0.07874 mm, which reads 0.079 at three decimals.
  EXPECT_EQ(chipShown(0.0031, mm), 0.079);
  EXPECT_EQ(chipShown(0, mm), std::nullopt);
  // The typed 0.1 mm is stored in inches, about 0.00394.
  EXPECT_DOUBLE_EQ(*chipEdit(0.1, 0.0031, mm), 0.1 / 25.4);
  EXPECT_EQ(chipEdit(0.079, 0.0031, mm), std::nullopt);  // the default's own text
  EXPECT_EQ(chipEdit(0.0031, 0.0031, in), std::nullopt);
  EXPECT_EQ(chipEdit(0.004, 0.0031, in), 0.004);

  EXPECT_EQ(feedPctEdit(0), 100);
  EXPECT_EQ(feedPctEdit(std::nullopt), 100);
  EXPECT_EQ(feedPctEdit(85), 85);
  EXPECT_EQ(cycleOverrideEdit(100), std::nullopt);
  EXPECT_EQ(cycleOverrideEdit(0), std::nullopt);
  EXPECT_EQ(cycleOverrideEdit(110), 110);
}

TEST(ReviewTexts, TickHeaderAndToolChanges) {
  EXPECT_FALSE(reviewTick(false, false, false).enabled);
  EXPECT_EQ(reviewTick(false, false, false).note, "Nothing is timed yet.");
  // Timed but without a rate: the missing rate alone keeps the tick disabled and turns its note
  // into a warning.
  const auto missing = reviewTick(true, true, false);
  EXPECT_FALSE(missing.enabled);
  EXPECT_TRUE(missing.noteWarn);
  EXPECT_TRUE(reviewTick(true, false, true).checked);
  EXPECT_TRUE(reviewTick(true, false, true).note.empty());

  records::QuoteSettings q;
  q.customer = "Acme";
  // With one of the two fields set there is no separator. It appears below once both are there,
  // number first.
  EXPECT_EQ(reviewHeaderLine(q), "Acme");
  q.quoteNo = "Q-7";
  EXPECT_EQ(reviewHeaderLine(q), "Q-7  \u00b7  Acme");
  EXPECT_EQ(toolChangesText(1), "1 tool change");
  EXPECT_EQ(toolChangesText(3), "3 tool changes");
}

}  // namespace
}  // namespace quorrel::panels::quote
