/*
 * Checks the panel model against a real store: tests change the active layer through the store or
 * the edit functions, then rebuild the model and compare what it shows. Most use live timing, but
 * the speed and feed limits are forced by changing a copy of a timing result and passing that in.
 * The bare edit rules are tested without a store. Because the model is a snapshot, each check
 * after a change needs a new one.
 */
#include "app/panels/operation/operation_panel_vm.h"

#include <gtest/gtest.h>

#include "app/model/units.h"
#include "app/panels/operation/panel_test_fixture.h"
#include "app/tooling/feeds.h"

namespace quorrel::panels::operation {
namespace {

using records::DrillCycle;
using records::Layer;

struct OperationPanelTest : testing::PanelFixture {
  // The temporary shared pointer lives until the call has returned, which is long enough because
  // the model is returned by value and holds no pointer to the timing.
  OperationPanelVM vm() { return operationPanelVM(st(), timing().get()); }

  void addDrillLayer() { s().addOperation("drill", catalogTool("drill:f16")); }
};

// The limit of 1.0 is four times the 0.25 diameter of the catalog drill, so the two depths sit on
// and just past it.
TEST_F(OperationPanelTest, DeepHoleWarningIsStrictlyAboveFourDiametersAndGoesWithAPeckCycle) {
  addDrillLayer();
  ASSERT_EQ(vm().kind, LayerKind::MillHole);
  editHoleDepth(s(), 1.0);
  EXPECT_FALSE(vm().depth.deepWarn);
  editHoleDepth(s(), 1.0001);
  EXPECT_TRUE(vm().depth.deepWarn);
  EXPECT_TRUE(active()->depthSet.value_or(false));
  EXPECT_EQ(vm().depth.holeDepthLabel, "Depth to drill tip");

  editDrillCycle(s(), DrillCycle::G83);
  const OperationPanelVM v = vm();
  EXPECT_FALSE(v.depth.deepWarn);
  EXPECT_TRUE(v.depth.showPeck);
  // A quarter of the 0.25 diameter, shown although no peck depth is stored.
  EXPECT_EQ(v.depth.peckPlaceholder, "0.0625");
  EXPECT_FALSE(v.depth.peckDepth);
  EXPECT_GT(v.depth.pecks, 1);
}

TEST_F(OperationPanelTest, ZeroOrBlankOverridesReturnToTheDefaultsShownAsPlaceholders) {
  addDrillLayer();
  editSfm(s(), 250);
  editChipLoad(s(), 0.004);
  editDrillCycle(s(), DrillCycle::G73);
  editPeckDepth(s(), 0.1);
  // Confirms the overrides took hold first; otherwise the reset below could pass without having
  // changed anything.
  ASSERT_EQ(vm().speeds.sfm, 250);
  ASSERT_EQ(vm().depth.peckDepth, 0.1);

  editSfm(s(), 0);
  editChipLoad(s(), std::nullopt);
  editPeckDepth(s(), 0);
  const OperationPanelVM v = vm();
  EXPECT_EQ(active()->sfmOverride, std::nullopt);
  EXPECT_EQ(active()->chipLoadOverride, std::nullopt);
  // The peck depth has to be an explicit null, unlike the two plain optionals above.
  EXPECT_TRUE(active()->peckDepth.isNull());
  EXPECT_FALSE(v.speeds.sfm);
  EXPECT_FALSE(v.speeds.chipLoad);
  EXPECT_FALSE(v.depth.peckDepth);
  // The expected text is built from the live default, so the test does not depend on one
  // material's speed. The check for an empty text after it keeps two blanks from passing as a
  // match.
  EXPECT_EQ(
      v.speeds.sfmPlaceholder,
      model::formatIn(timing()->defaultSfm, model::unitOf(model::QuantityKind::Speed, records::Units::In)));
  EXPECT_FALSE(v.speeds.sfmPlaceholder.empty());
  EXPECT_EQ(v.speeds.feedPerLabel, "Feed per revolution");
  EXPECT_EQ(v.speeds.feedPerUnit, "IPR");
}

TEST(OperationPanelRules, EditsStoreWhatTheBlankOrZeroStandsFor) {
  EXPECT_EQ(overrideFromEdit(std::nullopt), std::nullopt);
  EXPECT_EQ(overrideFromEdit(0.0), std::nullopt);
  EXPECT_EQ(overrideFromEdit(0.003), 0.003);
  // A feed of 0 % would quote the layer at no cutting time.
  EXPECT_EQ(feedOverrideFromEdit(std::nullopt), 100);
  EXPECT_EQ(feedOverrideFromEdit(0.0), 100);
  EXPECT_EQ(feedOverrideFromEdit(85.0), 85);
  EXPECT_EQ(holeCountFromEdit(std::nullopt), 0);
  EXPECT_EQ(holeCountFromEdit(2.5), 3);
  // 1e12 does not fit a 32-bit int, so this also covers limiting before the conversion.
  EXPECT_EQ(holeCountFromEdit(1e12), tooling::kMaxCount);
}

TEST_F(OperationPanelTest, FeedOverrideOfZeroKeepsTheLayerCutting) {
  s().addOperation("contour");
  editFeedOverride(s(), 0.0);
  EXPECT_EQ(active()->feedOverridePct, 100);
  editFeedOverride(s(), 50.0);
  EXPECT_EQ(vm().speeds.feedOverridePct, 50);
}

// The contour operation normally cuts a path; changing only its tool to a tap must be enough to
// turn it into a hole layer.
TEST_F(OperationPanelTest, TapLayerFeedFollowsThePitchAndWarnsAtTheMachineFeed) {
  s().addOperation("contour");
  s().setToolType(records::ToolType::Tap);
  auto t = *timing();
  ASSERT_TRUE(t.isHoleTool);
  // Set on a copy, so the cap is certain whatever the machine's real limit is.
  t.feedCapped = true;
  const OperationPanelVM v = operationPanelVM(st(), &t);
  EXPECT_EQ(v.kind, LayerKind::MillHole);
  EXPECT_TRUE(v.speeds.pitchFeed);
  EXPECT_EQ(v.speeds.feedWarn, "At machine max feed, RPM lowered to match");
  EXPECT_EQ(v.depth.holeDepthLabel, "Thread depth");
}

TEST_F(OperationPanelTest, LatheSpindleHeldByTheSetupLimit) {
  s().useMachineType(records::MachineType::Lathe);
  s().addOperation("l-od");
  auto t = *timing();
  t.rpmCapped = true;
  t.rpmCapBy = estimate::RpmCapBy::G50;
  OperationPanelVM v = operationPanelVM(st(), &t);
  EXPECT_EQ(v.kind, LayerKind::LatheOther);
  EXPECT_EQ(v.speeds.rpmLabel, "Spindle at largest dia");
  EXPECT_EQ(v.speeds.rpmWarn, "Held at the G50 limit");
  // The same capped timing with another cause changes only the warning text.
  t.rpmCapBy = estimate::RpmCapBy::Machine;
  EXPECT_EQ(operationPanelVM(st(), &t).speeds.rpmWarn, "Held at machine max");

  // The new operation becomes the active layer, and vm() now reads its live timing instead of the
  // altered copy.
  s().addOperation("l-drill");
  v = vm();
  EXPECT_EQ(v.kind, LayerKind::LatheDrill);
  EXPECT_EQ(v.speeds.rpmLabel, "Spindle speed");
  EXPECT_EQ(v.description.holesText, "1");
}

TEST_F(OperationPanelTest, HeaderHintFollowsTheLayerAndThePageScale) {
  s().addOperation("contour");
  EXPECT_EQ(vm().hint, "Drag a path on the print to get a time.");
  // Page 2 has no calibration, so the same layer must now ask for one.
  s().setPage(2);
  OperationPanelVM v = vm();
  EXPECT_EQ(v.timeText, "0:00");
  EXPECT_EQ(v.hint, "Calibrate the page, then drag a path.");
  EXPECT_TRUE(v.showMill());
  // Back to the calibrated page before drawing, since freehand() puts its feature on page 1 by
  // default.
  s().setPage(1);
  s().addFeature(testing::freehand("p", {{0, 0}, {144, 0}}));
  v = vm();
  EXPECT_FALSE(v.hint);
  // The 144 page units come out as 2.00 inches, so the print's scale is 72 units to the inch.
  EXPECT_EQ(v.description.pathLengthText, "2.00");
  ASSERT_TRUE(v.description.cutRapidLine);
  EXPECT_NE(v.description.cutRapidLine->find(" cutting plus "), std::string::npos);
}

TEST_F(OperationPanelTest, LockedHoleLayerKeepsBothHoleButtonsDisabled) {
  addDrillLayer();
  s().addHolePoints(1, {{10, 10}, {40, 10}});
  OperationPanelVM v = vm();
  EXPECT_EQ(v.holes.picked, 2);
  EXPECT_TRUE(v.holes.pickEnabled);
  EXPECT_EQ(v.depth.note,
            "The dotted line on the print is the rapid route between holes, in the order picked.");
  // Locked only after the points are in: Clear stays visible because there are picks, while both
  // buttons go disabled.
  patchActive([](Layer& l) { l.locked = true; });
  v = vm();
  EXPECT_TRUE(v.holes.showClear);
  EXPECT_FALSE(v.holes.pickEnabled);
  EXPECT_FALSE(v.holes.clearEnabled);
  EXPECT_TRUE(v.locked);
}

TEST_F(OperationPanelTest, ToolChangeSwitchesTheBlocksAtOnce) {
  s().addOperation("pocket");
  EXPECT_EQ(vm().kind, LayerKind::MillPath);
  // The blank is stored as 0 and must read back as an empty field, not as a zero.
  editDepthPerPass(s(), std::nullopt);
  EXPECT_FALSE(vm().depth.depthPerPass);
  // Changes the tool on the same layer; no new operation is added.
  s().setToolType(records::ToolType::Drill);
  EXPECT_EQ(vm().kind, LayerKind::MillHole);
  EXPECT_TRUE(vm().showHoles());
}

}  // namespace
}  // namespace quorrel::panels::operation
