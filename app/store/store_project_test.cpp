// Project, part, quote, material, setup, layer and guided-workflow actions.

#include <gtest/gtest.h>

#include "app/model/library_file.h"
#include "app/model/quote_file.h"
#include "app/store/factories.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::store {
namespace {

using testing::boxShape;
using testing::layerNames;
using testing::StoreFixture;

// --- setups -------------------------------------------------------------------

TEST(StoreProject, AddSetupNumbersAfterTheCountAndTheHighestSetupName) {
  // Each row gives the names the setups have before addSetup and the name the new one must get.
  // The next number is one more than the larger of the setup count and the highest number found in
  // a name.
  struct Case {
    std::vector<std::string> names;
    std::string want;
  };
  // Row by row: 7 beats the count of 2, giving 8. With only "Setup 1" readable, the count of 2
  // gives 3. "Setup 2x" and the name with two spaces do not count as numbers, so the count of 3
  // gives 4. The two long rows exceed 64-bit integers and must still add one exactly, with the
  // carry through the nines adding a digit. Leading zeros are dropped, so 007 leads to 8.
  const Case cases[] = {
      {{"Setup 1", "Setup 7"}, "Setup 8"},
      {{"Setup 1", "Roughing"}, "Setup 3"},
      {{"Setup 1", "Setup 2x", "Setup  9"}, "Setup 4"},
      {{"Setup 123456789012345678901234567890"}, "Setup 123456789012345678901234567891"},
      {{"Setup 99999999999999999999999999999"}, "Setup 100000000000000000000000000000"},
      {{"Setup 007"}, "Setup 8"},
  };
  for (const Case& c : cases) {
    StoreFixture f;
    // A new store already has one setup, so this loop starts at 1. All setups are made before any
    // is renamed, so the names under test cannot affect how the earlier ones were numbered.
    for (std::size_t i = 1; i < c.names.size(); ++i) f.s().addSetup();
    for (std::size_t i = 0; i < c.names.size(); ++i) f.s().renameSetup(f.setup(i)->id, c.names[i]);
    f.s().addSetup();
    EXPECT_EQ(activeSetup(f.st())->name, c.want) << c.names.back();
  }
}

TEST(StoreProject, ASecondLatheSetupContinuesOnTheOtherSpindle) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().pickMachineType(records::MachineType::Lathe);
  // The second point lies 4 lower or higher than the first on purpose: the second setup's
  // centerline must come out level, with b at y 100 instead of 104.
  f.s().setCenterline(1, {0, 100}, {400, 104});
  const records::StockBox bar{{0, 100}, {300, 40}, {}};
  f.s().setLatheStock(bar);
  // The rate is set on the active setup's machine only, so finding 120 on the new setup shows the
  // machine was copied and not built afresh from defaults.
  f.s().updateMachine([](records::Machine& m) { m.hourlyRate = 120; });
  f.s().addSetup();
  const auto second = f.setup(1);
  EXPECT_EQ(second->machine.type, records::MachineType::Lathe);
  EXPECT_EQ(second->machine.hourlyRate, 120);  // the active machine's copy
  EXPECT_EQ(second->spindle, records::Spindle::Sub);
  ASSERT_TRUE(second->centerline);
  EXPECT_EQ(second->centerline->spindle, records::Spindle::Sub);
  EXPECT_EQ(second->centerline->b, (records::Point{400, 100}));
  // The bar's stock box comes along too, so the new setup's first layer needs no stock drawn
  // again.
  EXPECT_EQ(second->layers->front()->lathe->stock, bar);
  EXPECT_EQ(f.st().activeSetupId, second->id);
  EXPECT_EQ(f.st().mode, Mode::Pan);
  // This is the colour a second layer gets within one setup as well, so colours carry on across
  // setups instead of starting over in each.
  EXPECT_EQ(second->layers->front()->color, "#7B3FB3");
}

// An untouched setup is swapped in place, keeping its position and name but getting a new id. A
// setup that holds work is left alone and another is added behind it.
TEST(StoreProject, UseMachineTypeReplacesOnlyAnUntouchedSetup) {
  StoreFixture f;
  f.s().pickMachineType(records::MachineType::Mill);
  f.s().addSetup();
  f.s().setPdf("p.pdf", 1, false);
  // The id is copied out as a string because the setup it belongs to is about to be replaced.
  const std::string oldId = f.setup(1)->id;
  f.s().useMachineType(records::MachineType::Lathe);
  EXPECT_EQ(f.st().setups->size(), 2u);
  EXPECT_EQ(f.setup(1)->name, "Setup 2");
  EXPECT_NE(f.setup(1)->id, oldId);
  EXPECT_EQ(f.setup(1)->machine.type, records::MachineType::Lathe);
  EXPECT_EQ(f.st().mode, Mode::Calibrate);  // then asks for the scale

  // The second store has a traced feature in its only setup, which is enough to count as touched.
  // It has no print either, so the mode drops from Measure to Pan and no scale is asked for.
  StoreFixture g;
  records::Feature trace;
  trace.points = {{0, 0}, {5, 5}};
  g.s().addFeature(trace);
  g.s().setMode(Mode::Measure);
  g.s().useMachineType(records::MachineType::Lathe);
  EXPECT_EQ(g.st().setups->size(), 2u);
  EXPECT_EQ(g.setup(0)->machine.type, records::MachineType::Mill);
  EXPECT_EQ(g.setup(1)->machine.type, records::MachineType::Lathe);
  EXPECT_EQ(g.st().mode, Mode::Pan);
}

TEST(StoreProject, DeleteSetupRefusesTheLastAndFallsBackToTheFirst) {
  StoreFixture f;
  // With one setup left the call does nothing, which keeps the rule that a store has at least one
  // setup.
  f.s().deleteSetup(f.setup()->id);
  EXPECT_EQ(f.st().setups->size(), 1u);
  f.s().addSetup();
  f.s().deleteSetup(f.setup(1)->id);
  // The deleted setup was the active one, so both the setup id and the layer id have to move; an
  // active layer id from the removed setup would match nothing.
  EXPECT_EQ(f.st().activeSetupId, f.setup()->id);
  EXPECT_EQ(f.st().activeLayerId, f.layer(0, 0)->id);
}

TEST(StoreProject, ToggleSetupVisibleHidesAllOrShowsAll) {
  StoreFixture f;
  f.s().addLayer(f.setup()->id);
  // One layer hidden and one visible is the mixed case. While at least one is visible the toggle
  // hides all; only when none is visible does it show all.
  f.s().patchLayer(f.layer(0, 0)->id, [](records::Layer& l) { l.visible = false; });
  f.s().toggleSetupVisible(f.setup()->id);
  EXPECT_FALSE(f.layer(0, 0)->visible || f.layer(0, 1)->visible);
  f.s().toggleSetupVisible(f.setup()->id);
  EXPECT_TRUE(f.layer(0, 0)->visible && f.layer(0, 1)->visible);
}

// --- guided workflow -------------------------------------------------------------

TEST(StoreProject, AdvanceRulesInOrder) {
  StoreFixture f;
  f.s().setPendingImport(std::nullopt);
  f.s().advance();  // no print: nothing
  EXPECT_EQ(f.st().mode, Mode::Pan);

  // From here the order of the rules is checked one at a time: first the scale, then a pending
  // mode, then the stock shape, then nothing.
  f.s().setPdf("p.pdf", 1, false);
  f.s().addOperation("pocket");  // before the scale: waits
  EXPECT_EQ(f.st().mode, Mode::Calibrate);
  EXPECT_EQ(f.st().pendingMode, Mode::MillProfile);
  // Leaving Calibrate by hand does not drop the pending mode. It is still there to be used once
  // the scale is set, three steps further on.
  f.s().setMode(Mode::Pan);
  f.s().advance();  // the scale beats the pending mode
  EXPECT_EQ(f.st().mode, Mode::Calibrate);
  // With two points 72 apart given a length of 1, page 1 has a scale and the first rule no longer
  // applies.
  f.s().setCalibration(1, {0, 0}, {72, 0}, 1);
  f.s().advance();
  EXPECT_EQ(f.st().mode, Mode::MillProfile);
  EXPECT_FALSE(f.st().pendingMode);
  f.s().advance();  // only once; nothing traced and no stock shape
  EXPECT_EQ(f.st().mode, Mode::SkBox);
  // The box sketch serves as the stock shape, so no step is left and advance returns to Pan.
  f.s().addSketch(1, boxShape({0, 0}, {10, 10}));
  f.s().advance();
  EXPECT_EQ(f.st().mode, Mode::Pan);
}

TEST(StoreProject, AdvanceOnALathe) {
  StoreFixture f;
  f.openCalibratedPrint();
  // On a print that already has its scale, picking a lathe goes straight to asking for the
  // centerline, without a call to advance.
  f.s().pickMachineType(records::MachineType::Lathe);
  EXPECT_EQ(f.st().mode, Mode::LatheCenter);
  f.s().setCenterline(1, {0, 100}, {400, 100});
  // This makes a layer other than the stock's layer active, so the check below can show that
  // advance also changes the selection, back to the face layer where the stock is drawn.
  f.s().addLayer(f.setup()->id);  // an OD rough layer, now active
  f.s().advance();
  EXPECT_EQ(f.st().mode, Mode::LatheStock);
  EXPECT_EQ(f.st().activeLayerId, f.layer(0, 0)->id);  // the face layer
  f.s().setLatheStock(records::StockBox{{0, 100}, {300, 40}, {}});
  f.s().advance();
  EXPECT_EQ(f.st().mode, Mode::Pan);
}

TEST(StoreProject, AdvanceOnALatheWithoutAFaceLayer) {
  // firstActive tells whether advance must select the first layer. When no layer can take the
  // stock, the selection stays on the added drill layer.
  struct Case {
    records::LatheCycle firstCycle;
    Mode want;
    bool firstActive;
  };
  const Case cases[] = {
      {records::LatheCycle::OdRough, Mode::LatheStock, true},  // an od-rough layer takes the stock
      {records::LatheCycle::Thread, Mode::Pan, false},         // nothing can hold the stock
  };
  for (const Case& c : cases) {
    StoreFixture f;
    f.openCalibratedPrint();
    f.s().pickMachineType(records::MachineType::Lathe);
    f.s().setCenterline(1, {0, 100}, {400, 100});
    // setLatheCycle acts on the active layer. Here that is the setup's only layer, which stops
    // being a face; two lines down it is the newly added one.
    f.s().setLatheCycle(c.firstCycle);
    f.s().addLayer(f.setup()->id);  // a face layer is added; turn it into a drill
    f.s().setLatheCycle(records::LatheCycle::Drill);
    f.s().advance();
    EXPECT_EQ(f.st().mode, c.want) << records::latheCycleName(c.firstCycle);
    EXPECT_EQ(f.st().activeLayerId == f.layer(0, 0)->id, c.firstActive);
  }
}

TEST(StoreProject, AddOperationReusesAnEmptyMillLayer) {
  StoreFixture f;
  f.openCalibratedPrint();
  // Id and colour are kept to show that the empty layer itself is changed, not deleted and
  // replaced by a new one.
  const std::string firstId = f.active()->id;
  const std::string color = f.active()->color;
  f.s().addOperation("pocket");
  EXPECT_EQ(f.active()->id, firstId);
  EXPECT_EQ(f.active()->color, color);
  EXPECT_EQ(f.active()->name, "Pocket");
  EXPECT_EQ(f.active()->millOp->cut, records::MillCut::Pocket);
  EXPECT_EQ(f.st().mode, Mode::MillProfile);

  // Nothing was traced for the pocket, so the layer still counts as empty and the contour takes it
  // over.
  f.s().addOperation("contour");
  EXPECT_EQ(f.setup()->layers->size(), 1u);
  EXPECT_EQ(f.active()->millOp->cut, records::MillCut::Contour);

  // Facing turns the same layer into one without a millOp and marks its depth as set.
  f.s().addOperation("face");
  EXPECT_EQ(f.setup()->layers->size(), 1u);
  EXPECT_TRUE(f.active()->depthSet.value_or(false));
  EXPECT_FALSE(f.active()->millOp);
  EXPECT_EQ(f.st().mode, Mode::SkBox);  // no stock shape yet

  // The faced layer is not reused: the drill gets a layer of its own, with the second colour, no
  // holes yet, and Draw as the mode for placing them.
  f.s().addOperation("drill");
  ASSERT_EQ(f.setup()->layers->size(), 2u);
  EXPECT_EQ(f.active()->tool.id, "drill:f16");
  EXPECT_EQ(f.active()->holeCount, 0);
  EXPECT_EQ(f.active()->color, "#7B3FB3");
  EXPECT_EQ(f.st().mode, Mode::Draw);
}

TEST(StoreProject, AddOperationToolChoice) {
  StoreFixture f;
  f.s().addOperation("ream");  // no default tool: the first of its type
  EXPECT_EQ(f.active()->tool.name, "1/8\" reamer");
  // The lookup result is dereferenced at once, so the id has to exist in the catalogue. The copy
  // then belongs to the test.
  const records::Tool big = *catalogueTool(f.env(), "endmill:16");
  f.s().addOperation("contour", big);  // given: used and remembered
  f.s().addLayer(f.setup()->id);
  // Setting depthSet keeps this layer from passing as a blank one, as the faced layer in the test
  // above. The contour that follows names no tool and must get the remembered one.
  f.s().patchLayer(f.active()->id, [](records::Layer& l) { l.depthSet = true; });
  f.s().addOperation("contour");
  EXPECT_EQ(f.active()->tool.id, "endmill:16");
  // The refused call leaves the active layer as it was, so its op is still that of the last
  // contour.
  f.s().addOperation("l-od");  // a lathe kind on a mill: nothing
  EXPECT_EQ(f.active()->op, "contour");
}

TEST(StoreProject, AddOperationOnALatheMakesRoughAndFinishPairs) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().pickMachineType(records::MachineType::Lathe);
  f.s().setCenterline(1, {0, 100}, {400, 100});
  f.s().addOperation("l-od");
  // The face layer that comes with a lathe setup plus the new rough and finish make three.
  ASSERT_EQ(f.setup()->layers->size(), 3u);
  const auto rough = f.layer(0, 1);
  const auto finish = f.layer(0, 2);
  EXPECT_EQ(rough->lathe->cycle, records::LatheCycle::OdRough);
  EXPECT_EQ(finish->lathe->cycle, records::LatheCycle::OdFinish);
  EXPECT_EQ(finish->lathe->follows, rough->id);
  // The rough is selected, not the finish that was made after it, because the profile is traced on
  // the rough and the finish follows it.
  EXPECT_EQ(f.st().activeLayerId, rough->id);
  EXPECT_EQ(f.st().mode, Mode::LatheProfile);
  EXPECT_EQ(rough->color, "#7B3FB3");
  EXPECT_EQ(finish->color, "#C2185B");

  // The bore also adds a pair, at positions 3 and 4, which brings the total to five. Position 3 is
  // its rough.
  f.s().addOperation("l-bore");
  EXPECT_DOUBLE_EQ(f.layer(0, 3)->lathe->doc, 0.05);
  f.s().addOperation("l-face");  // the face layer is there: used, not added
  EXPECT_EQ(f.setup()->layers->size(), 5u);
  EXPECT_EQ(f.st().activeLayerId, f.layer(0, 0)->id);
  // No stock box has been set in this test, so the face operation leads to drawing the stock.
  EXPECT_EQ(f.st().mode, Mode::LatheStock);
  f.s().addOperation("pocket");  // a mill kind on a lathe: nothing
  EXPECT_EQ(f.setup()->layers->size(), 5u);
}

TEST(StoreProject, ALatheOperationBeforeTheCenterlineWaits) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().pickMachineType(records::MachineType::Lathe);
  // The centerline comes first, so the mode this operation wants is parked in pendingMode, just as
  // a mill operation waits for the scale.
  f.s().addOperation("l-thread");
  EXPECT_EQ(f.st().mode, Mode::LatheCenter);
  EXPECT_EQ(f.st().pendingMode, Mode::LatheProfile);
  // The later operation replaces what was waiting. Without this the thread's profile mode would
  // still come up after the centerline, for a drill that needs none.
  f.s().addOperation("l-drill");
  EXPECT_FALSE(f.st().pendingMode);  // "pan" does not wait
}

// --- layers --------------------------------------------------------------------------

TEST(StoreProject, AddLayerOnALatheFinishesAnUnfollowedRough) {
  // What addLayer makes depends on the active layer: an active rough without a finish gets one,
  // and otherwise a new OD rough is made.
  StoreFixture f;
  f.s().pickMachineType(records::MachineType::Lathe);
  f.s().addLayer(f.setup()->id);
  EXPECT_EQ(f.active()->lathe->cycle, records::LatheCycle::OdRough);
  const std::string rough = f.active()->id;
  f.s().addLayer(f.setup()->id);
  EXPECT_EQ(f.active()->lathe->cycle, records::LatheCycle::OdFinish);
  EXPECT_EQ(f.active()->lathe->follows, rough);
  // Adding a layer makes it active, so the rough has to be selected again to test the case where
  // it already has a finish.
  f.s().selectLayer(rough);
  f.s().addLayer(f.setup()->id);  // followed already
  EXPECT_EQ(f.active()->lathe->cycle, records::LatheCycle::OdRough);

  // Without a face layer the setup gets one, following nothing.
  f.s().selectLayer(f.layer(0, 0)->id);
  // The first layer was the only face and is now a rough that nothing follows. The new layer is
  // still a face and not a finish, so a missing face layer comes before the finish rule.
  f.s().setLatheCycle(records::LatheCycle::IdRough);
  f.s().addLayer(f.setup()->id);
  EXPECT_EQ(f.active()->lathe->cycle, records::LatheCycle::Face);
  EXPECT_FALSE(f.active()->lathe->follows);
}

TEST(StoreProject, AddLayerOnAMillTakesTheLastEndMill) {
  StoreFixture f;
  // Facing comes first so that the active layer is not an end mill operation; the added layer must
  // still be one.
  f.s().addOperation("face");
  f.s().addLayer(f.setup()->id);
  EXPECT_EQ(f.active()->name, "End mill");
  EXPECT_EQ(f.active()->tool.id, "endmill:8");
  EXPECT_TRUE(f.active()->millOp);
  // Only the diameter changes, while the tool id stays. Getting 0.3 on the next layer shows that
  // the edited tool is carried over, not looked up again by id.
  f.s().updateTool([](records::Tool& t) { t.diameter = 0.3; });
  f.s().addLayer(f.setup()->id);
  EXPECT_DOUBLE_EQ(f.active()->tool.diameter, 0.3);
}

TEST(StoreProject, DuplicateARoughGivesItsFinish) {
  StoreFixture f;
  f.s().pickMachineType(records::MachineType::Lathe);
  f.s().addLayer(f.setup()->id);
  // The rough gets a stock box so that the test can see the copy drop it.
  f.s().updateLathe([](records::LatheOp& op) { op.stock = records::StockBox{{0, 0}, {1, 1}, {}}; });
  // This adds the rough's finish behind it. The duplicate must then land at position 2, directly
  // after the rough and not at the end of the list, and it follows the rough even though another
  // finish already does.
  f.s().addLayer(f.setup()->id);  // something after it
  const auto rough = f.layer(0, 1);
  f.s().duplicateLayer(rough->id);
  const auto copy = f.layer(0, 2);
  EXPECT_EQ(layerNames(*f.setup()), (std::vector<std::string>{"Face", "OD rough", "OD finish", "OD finish"}));
  EXPECT_EQ(copy->lathe->cycle, records::LatheCycle::OdFinish);
  EXPECT_EQ(copy->lathe->follows, rough->id);
  EXPECT_FALSE(copy->lathe->stock);
  EXPECT_EQ(f.st().activeLayerId, copy->id);
  EXPECT_NE(copy->id, rough->id);
}

// A finish that follows a rough takes its shape from it. When the rough goes, the finish has to
// receive the profile and lose the link, or it would point to a layer that no longer exists.
TEST(StoreProject, DeletingARoughHandsItsProfileToItsFinish) {
  StoreFixture f;
  f.s().pickMachineType(records::MachineType::Lathe);
  f.s().addOperation("l-od");  // no print: layers made, mode stays
  const auto rough = f.layer(0, 1);
  f.s().selectLayer(rough->id);
  const std::vector<records::Point> profile{{0, 0}, {10, 5}, {20, 5}};
  f.s().updateLathe([&](records::LatheOp& op) { op.profile = profile; });
  f.s().deleteLayer(rough->id);
  ASSERT_EQ(f.setup()->layers->size(), 2u);
  const auto finish = f.layer(0, 1);
  EXPECT_FALSE(finish->lathe->follows);
  EXPECT_EQ(finish->lathe->profile, profile);
  EXPECT_EQ(f.st().activeLayerId, f.layer(0, 0)->id);
  // The first call removes the face layer and moves the finish to position 0. The second call then
  // aims at the only layer left and is refused.
  f.s().deleteLayer(f.layer(0, 0)->id);
  f.s().deleteLayer(f.layer(0, 0)->id);  // the last one stays
  EXPECT_EQ(f.setup()->layers->size(), 1u);
}

TEST(StoreProject, MoveLayerSwapsWithinItsSetup) {
  StoreFixture f;
  f.s().addLayer(f.setup()->id);
  const auto a = f.layer(0, 0);
  const auto b = f.layer(0, 1);
  // Moving past the end must not wrap around or reach into another setup.
  f.s().moveLayer(b->id, 1);  // at the end: nothing
  f.s().moveLayer(b->id, -1);
  // These compare references, so the swap has to move the same layer records and not make copies
  // of them.
  EXPECT_EQ(f.layer(0, 0), b);
  EXPECT_EQ(f.layer(0, 1), a);
}

// --- project, parts, quote and materials --------------------------------------------------

TEST(StoreProject, ToProjectFillsRememberedRatesOnlyInTheRecord) {
  StoreFixture f;
  // The rates go straight into the settings, past the store, so the open setup and quote still
  // have none when the project is built.
  model::rememberShopRate(f.settings, "Default Mill", 95);
  model::rememberShopRate(f.settings, model::laborRateKey, 60);
  ASSERT_FALSE(f.setup()->machine.hourlyRate);  // made before the rate was known
  const records::Project p = f.s().toProject();
  EXPECT_EQ(p.setups->front()->machine.hourlyRate, 95);
  EXPECT_EQ(p.quote->laborRate, 60);
  // Building the record must not write the filled rates back. The state keeps its empty fields,
  // and the views can go on telling a typed rate from a remembered one.
  EXPECT_FALSE(f.setup()->machine.hourlyRate);
  EXPECT_FALSE(f.st().quote->laborRate);
  // The record holds the whole material next to its id, so a project can be opened where the
  // material table lacks that id.
  ASSERT_TRUE(p.material);
  EXPECT_EQ(p.material->id, "aluminum");
}

TEST(StoreProject, StashPartPicturesAndSharedQuoteFields) {
  StoreFixture f;
  records::Part other;
  // The second part has its own customer and part number, to show which quote fields are
  // overwritten by the active part's and which stay.
  other.id = "part-b";
  records::QuoteSettings q;
  q.customer = "Old customer";
  q.partNo = "B-2";
  other.project = records::makeRef(records::Project{});
  other.project = revised(other.project, [&](records::Project& p) { p.quote = records::makeRef(q); });
  PartList parts = *f.st().parts;
  records::PrintImage earlier;
  earlier.width = 10;
  // The active part starts with a picture 10 wide, which makes it possible to tell a kept picture
  // from a cleared one.
  parts.front().picture = earlier;
  parts.push_back(other);
  f.s().setParts(parts, parts.front().id);
  f.s().setQuote([](records::QuoteSettings& x) {
    x.customer = "Acme";
    x.quoteNo = "Q-7";
  });
  f.s().setUnits(records::Units::Mm);

  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2});
  f.s().setPage(2);
  // Stashing writes the live state into the active part's record, page included, and then brings
  // the shared fields of the other parts into line.
  f.s().stashPart(bytes, std::nullopt);  // bytes and no picture: the old picture stays
  const records::Part& active = f.st().parts->front();
  EXPECT_EQ(active.bytes, bytes);
  EXPECT_EQ(active.page, 2);
  ASSERT_TRUE(active.picture);
  EXPECT_EQ(active.picture->width, 10);
  EXPECT_EQ(active.project->quote->customer, "Acme");

  // Both references point into the parts list of this moment. The checks after the next stash read
  // the list from the state again, since an action may put a new list in its place.
  const records::Part& second = (*f.st().parts)[1];
  EXPECT_EQ(second.project->units, records::Units::Mm);
  EXPECT_EQ(second.project->quote->customer, "Acme");
  EXPECT_EQ(second.project->quote->quoteNo, "Q-7");
  EXPECT_EQ(second.project->quote->partNo, "B-2");  // not shared
  EXPECT_FALSE(second.project->quote->leadTime);

  // The record is kept to compare pointers: the second stash finds units and shared quote fields
  // already equal and must give back the same record, not an equal copy.
  const auto inStep = second.project;
  f.s().stashPart(nullptr, std::nullopt);  // neither: no picture
  EXPECT_FALSE(f.st().parts->front().picture);
  EXPECT_EQ((*f.st().parts)[1].project, inStep) << "a part in step keeps its record";
}

TEST(StoreProject, PatchPartNeverTouchesTheActivePart) {
  StoreFixture f;
  PartList parts = *f.st().parts;
  records::Part other;
  other.id = "part-b";
  parts.push_back(other);
  f.s().setParts(parts, parts.front().id);
  const auto change = [](const records::Project& p) {
    records::Project x = p;
    x.materialId = "nylon";
    return x;
  };
  // The active part's truth is the live state, which stashPart writes over its record, so a patch
  // made here would be lost. The call is ignored.
  f.s().patchPart(parts.front().id, change);
  EXPECT_NE(f.st().parts->front().project->materialId, "nylon");
  f.s().patchPart("part-b", change);
  EXPECT_EQ((*f.st().parts)[1].project->materialId, "nylon");
  f.s().movePart("part-b", -1);
  EXPECT_EQ(f.st().parts->front().id, "part-b");
  // The part is already first, so moving it up again changes nothing.
  f.s().movePart("part-b", -1);
  EXPECT_EQ(f.st().parts->front().id, "part-b");
}

TEST(StoreProject, QuoteRatesAreRemembered) {
  StoreFixture f;
  f.s().setQuote([](records::QuoteSettings& q) { q.laborRate = 70; });
  // An edit that does not touch the labor rate must leave the remembered 70 in place.
  f.s().setQuote([](records::QuoteSettings& q) { q.customer = "Acme"; });
  EXPECT_EQ(model::loadShopRates(f.settings).at("labor"), 70);
  // A rate of zero is not remembered either, so it cannot wipe out the last useful one.
  f.s().setQuote([](records::QuoteSettings& q) { q.laborRate = 0; });
  EXPECT_EQ(model::loadShopRates(f.settings).at("labor"), 70);

  // A patch field left alone means no change. A field that is set but holds nothing means clear
  // the value, which is what the emplace calls below produce.
  SetupQuotePatch patch;
  patch.hourlyRate = 125.0;
  patch.setupHours = 2.5;
  f.s().patchSetupQuote(f.setup()->id, patch);
  EXPECT_EQ(f.setup()->machine.hourlyRate, 125);
  EXPECT_EQ(f.setup()->setupHours, 2.5);
  const model::Rates rates = model::loadShopRates(f.settings);
  // One edit is remembered twice: under the machine's name and as the general shop rate, which
  // later stands in for machines without a rate of their own.
  EXPECT_EQ(rates.at("Default Mill"), 125);
  EXPECT_EQ(rates.at("shop"), 125);

  SetupQuotePatch clear;
  clear.hourlyRate.emplace();  // null
  clear.setupHours.emplace();  // removed
  f.s().patchSetupQuote(f.setup()->id, clear);
  EXPECT_FALSE(f.setup()->machine.hourlyRate);
  EXPECT_FALSE(f.setup()->setupHours);
  // Emptied, the machine's own memory goes and the shop rate stands in.
  EXPECT_EQ(model::loadShopRates(f.settings), (model::Rates{{"labor", 70}, {"shop", 125}}));
  // The setup itself has no rate now. Building the project looks for the machine's name, finds
  // nothing and falls back to the shop rate of 125.
  EXPECT_EQ(f.s().toProject().setups->front()->machine.hourlyRate, 125);
}

TEST(StoreProject, EmptyingARateForgetsThatMachineOnlyAndTellsTheViews) {
  StoreFixture f;
  model::rememberShopRate(f.settings, "Default Mill", 110);
  model::rememberShopRate(f.settings, "Lathe 2", 70);
  model::rememberShopRate(f.settings, model::shopRateKey, 85);
  ASSERT_FALSE(f.setup()->machine.hourlyRate);  // shows the remembered 110
  // Counting starts after the rates are in place, so only the effect of the patches below is seen.
  int told = 0;
  f.s().subscribe([&](const State&, const State&) { ++told; });
  SetupQuotePatch clear;
  clear.hourlyRate.emplace();
  // The setup's rate is empty before and after, so the state has no change to save or undo.
  // Subscribers still have to hear of it, because the remembered 110 was on show and the shop rate
  // of 85 now replaces it.
  f.s().patchSetupQuote(f.setup()->id, clear);
  EXPECT_EQ(model::loadShopRates(f.settings), (model::Rates{{"Lathe 2", 70}, {"shop", 85}}));
  EXPECT_EQ(told, 1) << "no project field changed, yet the rates shown did";
  EXPECT_FALSE(f.s().isDirty());
  EXPECT_FALSE(f.st().canUndo);
  f.s().patchSetupQuote(f.setup()->id, clear);
  EXPECT_EQ(told, 1) << "nothing left to forget";
}

TEST(StoreProject, MaterialsTableChangesRaiseTheLibraryRevision) {
  StoreFixture f;
  f.s().setMaterial("nylon");
  EXPECT_TRUE(f.st().quote->materialOk.value_or(false));
  // The revision is read after setMaterial, so the rise by one comes from applyMaterials alone.
  const auto rev = f.st().libraryRev;
  records::Material own = f.materials.lookup("aluminum");
  own.id = "custom-1";
  // The applied table has one row and no nylon, yet the open part keeps its material.
  f.s().applyMaterials({own});
  EXPECT_EQ(f.st().libraryRev, rev + 1);
  EXPECT_EQ(f.st().materialId, "nylon");  // the open part's own copy stays
  EXPECT_TRUE(model::loadCustomMaterials(f.settings));
  EXPECT_EQ(model::loadCustomMaterials(f.settings)->size(), 1u) << "the stored table is the one applied";
  // Applying an empty table does not leave the list empty: it has 17 rows afterwards, not none and
  // not the single row applied before.
  f.s().applyMaterials({});
  EXPECT_EQ(f.materials.rows()->size(), 17u);
  EXPECT_EQ(f.st().materialId, "nylon");
}

// A new table, saved or brought in with a library, never moves an open part
// to another material: each keeps its own copy, put back where the new table
// lacks its id, while a row the new table has is the one used.
TEST(StoreProject, ANewMaterialsTableKeepsEveryOpenPartsMaterial) {
  StoreFixture f;
  records::Material nine = f.materials.lookup("aluminum");
  nine.id = "custom-9";
  nine.name = "Nine";
  nine.cutting.endmill.sfm = 999;
  f.materials.adopt(nine);  // as opening its quote did
  records::Project other = f.s().toProject();
  other.materialId = "custom-9";
  other.material = nine;
  f.s().setMaterial("nylon");
  const records::Material nylon = f.materials.lookup("nylon");
  // One open part uses nylon and the other custom-9, and neither id is in the table applied first.
  // Both the active part and a part in the background are therefore covered.
  f.s().setParts({records::Part{"part-a", records::makeRef(f.s().toProject()), nullptr, 1, std::nullopt},
                  records::Part{"part-b", records::makeRef(other), nullptr, 1, std::nullopt}},
                 "part-a");
  records::Material steel = f.materials.lookup("low-carbon-steel");
  steel.id = "custom-1";
  records::Material nineAnew = nine;
  nineAnew.cutting.endmill.sfm = 500;

  // The two ways a table can arrive go through the same checks, since both must protect the open
  // parts.
  const std::vector<std::function<void(const std::vector<records::Material>&)>> replaces = {
      [&](const std::vector<records::Material>& rows) { f.s().applyMaterials(rows); },
      [&](const std::vector<records::Material>& rows) {
        model::LibraryFile lib;
        lib.materials = rows;
        f.s().importLibrary(lib);
      },
  };
  for (const auto& replace : replaces) {
    // On the second pass custom-9 must read 999 again although the first pass ended with 500, so
    // the table's row did not overwrite the part's own copy.
    replace({steel});
    EXPECT_EQ(f.st().materialId, "nylon");
    EXPECT_EQ(f.materials.lookup("nylon"), nylon);
    EXPECT_EQ(f.materials.lookup("custom-9"), nine);
    // One row from the table plus the two put back for the open parts.
    EXPECT_EQ(f.materials.rows()->size(), 3u);
    replace({steel, nineAnew});
    EXPECT_EQ(f.materials.lookup("custom-9").cutting.endmill.sfm, 500) << "the table's own row";
  }
}

TEST(StoreProject, ImportLibraryReloadsSavedLists) {
  StoreFixture f;
  model::LibraryFile lib;
  records::Tool t = *catalogueTool(f.env(), "endmill:8");
  // A new id turns the catalogue copy into a separate saved tool.
  t.id = "tool-x";
  t.name = "Shop end mill";
  lib.tools.push_back(t);
  records::Machine m = defaultMachine(f.env(), records::MachineType::Mill);
  m.id = "machine-x";
  m.name = "Haas";
  // The dwell is removed to act as a library that lacks the field; the value 1 seen later is
  // filled in on reading.
  m.tapDwellSec.reset();
  lib.machines.push_back(m);
  const auto rev = f.st().libraryRev;
  f.s().importLibrary(lib);
  ASSERT_EQ(f.st().savedTools->size(), 1u);
  EXPECT_EQ(f.st().savedTools->front().name, "Shop end mill");
  ASSERT_EQ(f.st().savedMachines->size(), 1u);
  EXPECT_EQ(f.st().savedMachines->front().tapDwellSec, 1);  // filled when read
  // Tools and machines both changed, but the import counts as one revision.
  EXPECT_EQ(f.st().libraryRev, rev + 1);
}

TEST(StoreProject, LoadProjectTakesTheProjectAndAwaitsItsPrint) {
  StoreFixture f;
  f.openCalibratedPrint();
  // A page other than the first is chosen so that the reset to page 1 can be seen.
  f.s().setPage(2);
  records::Project p = f.s().toProject();
  p.materialId = "no-such-material";
  p.units = records::Units::Mm;
  p.pdfName = "bracket.pdf";
  f.s().loadProject(p, false);
  EXPECT_EQ(f.st().materialId, "aluminum");
  EXPECT_EQ(f.st().units, records::Units::Mm);
  // The project's units are also stored in the settings, so they outlast this project.
  EXPECT_EQ(model::loadUnits(f.settings), records::Units::Mm);
  EXPECT_EQ(f.st().awaitingPrint, "bracket.pdf");
  EXPECT_EQ(f.st().page, 1);
  EXPECT_EQ(f.st().pageCount, 0);

  f.s().setPdf("bracket.pdf", 4, true);
  f.s().setPage(3);
  // With true the open print stays: page 3 of 4 is kept and nothing is awaited. With false, as
  // above, the page goes to 1 and the count to 0 until the print arrives.
  f.s().loadProject(p, true);
  EXPECT_FALSE(f.st().awaitingPrint);
  EXPECT_EQ(f.st().page, 3);
  EXPECT_EQ(f.st().pageCount, 4);

  // Without a file name there is still a text to show for the awaited print.
  p.pdfName.reset();
  f.s().loadProject(p, false);
  EXPECT_EQ(f.st().awaitingPrint, "the print");

  // Accepting an empty setup list would break the rule that a store has a setup. The pointer
  // compare shows that the state was not replaced at all.
  p.setups = records::emptyRef<records::SetupList>();  // not a project: refused
  const auto setups = f.st().setups;
  f.s().loadProject(p, false);
  EXPECT_EQ(f.st().setups, setups);
}

TEST(StoreProject, NewQuoteKeepsUnitsMaterialAndParts) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().setMaterial("nylon");
  f.s().setUnits(records::Units::Mm);
  f.s().addSetup();
  // The parts are compared by pointer, so newQuote has to leave the very same list in place, while
  // setups, scale, print and quote start over.
  const auto parts = f.st().parts;
  f.s().newQuote();
  EXPECT_EQ(f.st().setups->size(), 1u);
  EXPECT_TRUE(f.st().calibrations->empty());
  EXPECT_FALSE(f.st().pdfName);
  EXPECT_EQ(f.st().materialId, "nylon");
  EXPECT_EQ(f.st().units, records::Units::Mm);
  EXPECT_EQ(f.st().parts, parts);
  EXPECT_EQ(*f.st().quote, records::defaultQuoteSettings());
  EXPECT_EQ(f.st().activeSetupId, f.setup()->id);
}

}  // namespace
}  // namespace quorrel::store
