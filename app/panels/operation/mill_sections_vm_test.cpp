/*
 * These tests edit the store through the section's own functions, then build a view model from the
 * state and compare its fields, labels and sentences. A view model is a snapshot, so it has to be
 * built again after an edit before its new values can be read. Two checks skip the store: the
 * table of typed values calls the edit rule directly, and the impossible offset is tried on a copy
 * of a feature. Lengths typed by the user are in inches while shapes are in page units, 72 to the
 * inch.
 */
#include "app/panels/operation/mill_sections_vm.h"

#include <gtest/gtest.h>

#include "app/estimate/mill_path.h"
#include "app/geometry/sketch_geometry.h"
#include "app/panels/operation/panel_test_fixture.h"

namespace quorrel::panels::operation {
namespace {

using records::Layer;
using records::MillCut;
using records::MillEntry;
using records::MillOp;

struct MillSectionsTest : testing::PanelFixture {
  // A 1 in box (72 page units) drawn with its tool path 0.25 in outside.
  records::Feature offsetBox() {
    // The feature starts without points because both outlines are worked out from the shape below.
    records::Feature f = testing::freehand("box", {});
    f.shape = store::testing::boxShape({100, 100}, {172, 172});
    f.offsetIn = 0.25;
    // The offset is given in page units, so 0.25 in becomes 18. The tool path then runs from 82 to
    // 190 on both axes, while the traced outline stays at the drawn 100 to 172.
    f.points = geometry::shapePolyline(*geometry::offsetShape(*f.shape, 18));
    f.traced = geometry::shapePolyline(*f.shape);
    return f;
  }
};

TEST_F(MillSectionsTest, SwitchingContourToPocketKeepsTheSettingsAndTheEntryReadsHelix) {
  s().addOperation("contour");
  editMillField(s(), MillField::StockToLeave, 0.02);
  editMillField(s(), MillField::FinishPasses, 2.0);
  editMillField(s(), MillField::PlungePct, 30.0);
  // The entry is read before the switch as well, which shows that the helix found later comes from
  // the change of cut and was not there from the start.
  EXPECT_EQ(cutSettingsVM(st(), nullptr).entry, MillEntry::Plunge);
  setMillCut(s(), MillCut::Pocket);
  const CutSettingsVM vm = cutSettingsVM(st(), nullptr);
  EXPECT_EQ(vm.title, "Pocket");
  EXPECT_EQ(vm.stockToLeave, 0.02);
  EXPECT_EQ(vm.finishPasses, 2);
  EXPECT_EQ(vm.plungePct, 30);
  EXPECT_EQ(vm.entry, MillEntry::Helix);
  EXPECT_TRUE(vm.showRamp);
  EXPECT_FALSE(vm.showLeadIn);
}

// Each row gives a field, the typed value (nullopt for an emptied box) and whether an edit comes
// back. Where zero has no usable meaning the edit is refused, side passes are raised to 1 instead,
// and counts are rounded: 0.4 finish passes become 0 and 1.5 become 2.
TEST(MillFieldRules, ZerosThatWouldBreakTheCutChangeNothing) {
  struct Case {
    MillField field;
    std::optional<double> typed;
    bool changes;
    MillOp expect;  // the keys a change sets
  };
  MillOp onePass, noFinish, twoFinish, stl0, link0;
  onePass.sidePasses = 1;
  noFinish.finishPasses = 0;
  twoFinish.finishPasses = 2;
  stl0.stockToLeave = 0;
  link0.linkPct = 0;
  const Case cases[] = {
      {MillField::Stepover, 0.0, false, {}},
      {MillField::StepoverPct, std::nullopt, false, {}},
      {MillField::PlungePct, 0.0, false, {}},
      {MillField::RampDeg, 0.0, false, {}},
      {MillField::SidePasses, std::nullopt, true, onePass},
      {MillField::SidePasses, 0.0, true, onePass},
      {MillField::FinishPasses, 0.4, true, noFinish},
      {MillField::FinishPasses, 1.5, true, twoFinish},
      {MillField::StockToLeave, std::nullopt, true, stl0},
      {MillField::LinkPct, std::nullopt, true, link0},
  };
  for (const Case& c : cases) {
    const auto change = millFieldEdit(c.field, c.typed);
    ASSERT_EQ(change.has_value(), c.changes) << static_cast<int>(c.field);
    if (!change) continue;
    // The edit is applied to a fresh record and the whole record is compared, so an edit that also
    // touched a second key would fail here.
    MillOp op;
    (*change)(op);
    EXPECT_EQ(op, c.expect) << static_cast<int>(c.field);
  }
}

// The numbers follow from the settings. Half of the 0.5 in cutter plus 0.01 in of stock puts the
// last pass 0.26 in off the line. Of two side passes the first lies one step-over of 0.05 in
// farther out, so 0.05 in is gone before the last one.
TEST_F(MillSectionsTest, ContourExplanationGivesTheLastPassAndTheWallTakenOff) {
  s().addOperation("contour");
  patchActive([](Layer& l) { l.tool.diameter = 0.5; });
  editMillField(s(), MillField::SidePasses, 2.0);
  editMillField(s(), MillField::StockToLeave, 0.01);
  editMillField(s(), MillField::Stepover, 0.05);
  const CutSettingsVM vm = cutSettingsVM(st(), nullptr);
  ASSERT_FALSE(vm.explanation.empty());
  EXPECT_EQ(
      vm.explanation[0],
      "The last pass runs 0.2600 in off the line, on the left of the direction traced. Each pass before it "
      "is one step-over farther out, so 2 passes take 0.0500 in off the wall before the last one.");
  EXPECT_NE(vm.explanation.back().find("The leads start at one cutter diameter each."), std::string::npos);
  // No lead was typed, so the value shown is the default of one cutter diameter.
  EXPECT_EQ(vm.leadIn, 0.5);
}

TEST_F(MillSectionsTest, AnOlderPocketRecordBecomesAMillOpAtItsFirstEdit) {
  s().addOperation("slot");
  patchActive([](Layer& l) {
    l.millOp.reset();
    l.areaRough = {{"stepoverPct", 40}};
  });
  // With no mill record the cut is still read as a pocket from the older roughing settings, before
  // an edit has converted anything.
  EXPECT_EQ(cutInForce(*active()), MillCut::Pocket);
  editMillField(s(), MillField::LinkPct, 10.0);
  ASSERT_TRUE(active()->millOp);
  // The conversion clears the older settings after carrying the 40% step-over across, so the layer
  // does not hold two versions of the same values.
  EXPECT_TRUE(active()->areaRough.is_null());
  EXPECT_EQ(active()->millOp->cut, MillCut::Pocket);
  EXPECT_EQ(active()->millOp->stepoverPct, 40);
  EXPECT_EQ(active()->millOp->linkPct, 10);
}

TEST_F(MillSectionsTest, CenterLineCutHasNoSettingsUntilChangedToContour) {
  s().addOperation("slot");
  patchActive([](Layer& l) {
    MillOp op;
    // Stock to leave is set although a center line cut shows no settings. It has to survive the
    // change to a contour at the end of the test.
    op.cut = MillCut::Path;
    op.stockToLeave = 0.03;
    l.millOp = op;
  });
  CutSettingsVM vm = cutSettingsVM(st(), nullptr);
  EXPECT_TRUE(vm.noSettings);
  EXPECT_EQ(millSectionVM(st()).shapes.size(), 3u);
  changeCutToContour(s());
  vm = cutSettingsVM(st(), nullptr);
  EXPECT_FALSE(vm.noSettings);
  EXPECT_EQ(vm.cut, MillCut::Contour);
  EXPECT_EQ(vm.stockToLeave, 0.03);
}

TEST_F(MillSectionsTest, FacePathChoicesAndTheirLines) {
  s().addOperation("face");
  // Clearing the automatic path makes the hand-drawn choice the starting point, whatever adding
  // the operation had set.
  patchActive([](Layer& l) { l.autoFace.reset(); });
  MillSectionVM vm = millSectionVM(st());
  ASSERT_TRUE(vm.showFacePath);
  EXPECT_EQ(vm.facePath, FacePathChoice::Hand);
  chooseFacePath(s(), FacePathChoice::Auto);
  vm = millSectionVM(st());
  EXPECT_EQ(vm.facePath, FacePathChoice::Auto);
  EXPECT_EQ(vm.faceWarn, "Draw the stock box first. The face path is worked out from it.");
  // An automatic path needs no drawing by hand, so the mode is panning here and becomes profile
  // drawing again once the hand path is chosen.
  EXPECT_EQ(st().mode, store::Mode::Pan);

  // A stock of 1 x 0.5 in takes one pass of the face mill.
  s().addSketch(1, store::testing::boxShape({100, 100}, {172, 136}));
  // Adding the stock sketch is enough to produce the path. Nothing asks for it a second time.
  ASSERT_EQ(active()->features->size(), 1u);
  EXPECT_EQ(millSectionVM(st()).faceLine,
            "1 pass over the stock, stepping over 75% of the cutter. It follows the stock and the tool.");

  chooseFacePath(s(), FacePathChoice::Hand);
  EXPECT_FALSE(active()->autoFace);
  // Going back to a hand path drops the path that was worked out together with the automatic
  // setting.
  EXPECT_TRUE(active()->features->empty());
  EXPECT_EQ(st().mode, store::Mode::MillProfile);
}

TEST_F(MillSectionsTest, UnscaledPageDisablesDrawingButNotDeleting) {
  s().addOperation("contour");
  s().addFeature(testing::freehand("a", {{0, 0}, {72, 0}}, 2));
  s().addFeature(testing::freehand("b", {{0, 0}, {0, 72}}, 2));
  // The move to page 2 takes away the scale that drawing depends on. Deleting needs no scale, so
  // it stays available until the layer is locked.
  s().setPage(2);
  MillSectionVM vm = millSectionVM(st());
  EXPECT_TRUE(vm.scaleWarn);
  EXPECT_FALSE(vm.drawEnabled);
  EXPECT_EQ(vm.traceLabel, "Add path");
  EXPECT_EQ(vm.deleteLabel, "Delete last path");
  EXPECT_TRUE(vm.deleteEnabled);
  deleteLastPath(s());
  ASSERT_EQ(active()->features->size(), 1u);
  EXPECT_EQ(millSectionVM(st()).deleteLabel, "Delete path");
  patchActive([](Layer& l) { l.locked = true; });
  EXPECT_FALSE(millSectionVM(st()).deleteEnabled);
}

TEST_F(MillSectionsTest, ResizingAnOffsetBoxKeepsTheDrawnSizeAndOffsetsTheToolPathAgain) {
  s().addOperation("contour");
  s().addFeature(offsetBox());
  const std::string id = active()->features->front()->id;
  PathListVM list = pathListVM(st());
  ASSERT_EQ(list.cards.size(), 1u);
  EXPECT_EQ(list.cards[0].heading, "1. Box");
  ASSERT_EQ(list.cards[0].sizes.size(), 2u);
  EXPECT_NEAR(list.cards[0].sizes[0].value, 1, 1e-9);
  EXPECT_FALSE(list.cards[0].showOtherSide);
  EXPECT_EQ(list.cards[0].offsetNote, "Tool path offset 0.2500 in from the size shown.");

  // A width of 2 in is 144 page units. The new tool path adds 18 on both sides, which makes it 180
  // wide.
  editPathSize(s(), id, SizeKey::Width, 2.0);
  const records::Feature& f = *active()->features->front();
  EXPECT_NEAR(geometry::shapeDims(*f.shape).width.value(), 144, 1e-9);
  ASSERT_TRUE(f.traced);
  // The limits start far outside the drawing, on the wrong sides, so the first point replaces
  // both.
  double x0 = 1e9, x1 = -1e9;
  for (const records::Point& p : f.points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
  }
  EXPECT_NEAR(x1 - x0, 144 + 2 * 18, 1e-6);

  // An offset that cannot exist changes nothing.
  records::Feature inward = f;
  // Moving the outline 2 in inward takes 144 units from each side of a box 72 units high, which
  // leaves no shape to cut.
  inward.offsetIn = -2;
  EXPECT_FALSE(resizeDrawnPath(inward, SizeKey::Width, 1, 72));
}

TEST_F(MillSectionsTest, TypedLengthOverridesTheMeasuredLengthUntilEmptied) {
  s().addOperation("contour");
  // The line is 108 page units long, which measures 1.5 in. That measured length is the
  // placeholder, and it is the length again once the typed value is cleared.
  s().addFeature(testing::freehand("p", {{0, 0}, {108, 0}}));
  const std::string id = active()->features->front()->id;
  PathCardVM card = pathListVM(st()).cards.at(0);
  EXPECT_TRUE(card.showTypedLength);
  EXPECT_TRUE(card.showOtherSide);
  EXPECT_EQ(card.typedPlaceholder, "1.500");
  editTypedLength(s(), id, 4.0);
  card = pathListVM(st()).cards.at(0);
  EXPECT_EQ(card.lengthText, "4.000");
  EXPECT_EQ(card.typedLength, 4.0);
  editTypedLength(s(), id, std::nullopt);
  card = pathListVM(st()).cards.at(0);
  EXPECT_EQ(card.lengthText, "1.500");
  EXPECT_FALSE(card.typedLength);
}

}  // namespace
}  // namespace quorrel::panels::operation
