/*
 * Tests the tool block's view model at two levels. The first tests call the free functions on
 * hand-made layers and lists. The fixture tests send edits through a ProjectStore and read the
 * result back from the active layer, so each adds an operation before it edits.
 */
#include "app/panels/operation/tool_section_vm.h"

#include <gtest/gtest.h>

#include "app/panels/operation/panel_test_fixture.h"

namespace quorrel::panels::operation {
namespace {

using records::LatheCycle;
using records::Layer;
using records::Tool;
using records::ToolType;

Tool tool(std::string id, std::string name, ToolType type, double dia = 0.25) {
  Tool t;
  t.id = std::move(id);
  t.name = std::move(name);
  t.type = type;
  t.diameter = dia;
  return t;
}

Layer latheLayer(LatheCycle cycle) {
  Layer l;
  l.lathe = records::LatheOp{};
  l.lathe->cycle = cycle;
  // Every cycle but IdRough gets the turning tool, Drill included. toolTypesFor() reads only the
  // cycle, so that does not matter there, but toolSectionVM() reads this type.
  l.tool.type = cycle == LatheCycle::IdRough ? ToolType::BoreBar : ToolType::TurnTool;
  return l;
}

TEST(ToolTypes, LatheCyclesOfferOneTypeAndMillLayersAllButTheTurningTool) {
  EXPECT_EQ(toolTypesFor(latheLayer(LatheCycle::IdRough)), std::vector{ToolType::BoreBar});
  EXPECT_EQ(toolTypesFor(latheLayer(LatheCycle::Groove)), std::vector{ToolType::TurnTool});
  EXPECT_EQ(toolTypesFor(latheLayer(LatheCycle::Drill)), std::vector{ToolType::Drill});
  // A default layer has no lathe part and so takes the mill branch. The 12 pins the length of
  // records::toolTypes without the turning tool, so adding a type there means changing it here.
  const auto mill = toolTypesFor(Layer{});
  EXPECT_EQ(mill.size(), 12u);
  EXPECT_EQ(std::count(mill.begin(), mill.end(), ToolType::TurnTool), 0);
  EXPECT_FALSE(toolSectionVM(latheLayer(LatheCycle::Groove), records::Units::In).showDiameter);
}

TEST(ToolList, FiltersByTypeAndNameWithSavedToolsFirst) {
  const store::ToolList saved = {tool("s1", "My 1/4 Drill", ToolType::Drill),
                                 tool("s2", "Shop mill", ToolType::EndMill)};
  const store::ToolList catalogue = {tool("c1", "1/4\" drill (.2500)", ToolType::Drill),
                                     tool("c2", "3/8\" drill (.3750)", ToolType::Drill),
                                     tool("c3", "6.8 mm drill", ToolType::Drill)};
  struct Case {
    std::string search;
    std::vector<std::string> labels;
  };
  // The expected labels are in list order, so the first two cases also prove that saved tools come
  // before the catalogue.
  const Case cases[] = {
      {"", {"Saved: My 1/4 Drill", "1/4\" drill (.2500)", "3/8\" drill (.3750)", "6.8 mm drill"}},
      {"1/4", {"Saved: My 1/4 Drill", "1/4\" drill (.2500)"}},
      {"DRiLL (.37", {"3/8\" drill (.3750)"}},
      // A decimal comma reads as the point, also while it is being typed;
      // a comma after no digit stays a comma.
      {"6,8", {"6.8 mm drill"}},
      {"6,8 MM", {"6.8 mm drill"}},
      {"6,", {"6.8 mm drill"}},
      {"drill,", {}},
      {"no such", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> labels;
    for (const auto& e : toolListEntries(saved, catalogue, ToolType::Drill, c.search, "c1"))
      labels.push_back(e.label);
    EXPECT_EQ(labels, c.labels) << c.search;
  }
  // An empty search leaves four drills, so Enter has no single pick. "3/8" leaves only c2, which
  // is also passed as the current id and must come back selected.
  const auto all = toolListEntries(saved, catalogue, ToolType::Drill, "");
  EXPECT_FALSE(enterPick(all));
  const auto one = toolListEntries(saved, catalogue, ToolType::Drill, "3/8", "c2");
  ASSERT_TRUE(enterPick(one));
  EXPECT_EQ(enterPick(one)->id, "c2");
  EXPECT_TRUE(one.front().selected);
}

TEST(ToolFieldRules, PitchTipAngleAndFlutesKeepSaneValues) {
  EXPECT_DOUBLE_EQ(*pitchFromEdit(20.0, true), 0.05);
  EXPECT_FALSE(pitchFromEdit(0.0, true));
  EXPECT_FALSE(pitchFromEdit(std::nullopt, true));
  EXPECT_DOUBLE_EQ(*pitchFromEdit(0.05, false), 0.05);
  EXPECT_FALSE(tipAngleFromEdit(180.0));
  EXPECT_FALSE(tipAngleFromEdit(0.0));
  // This compares an optional with a plain number, so it fails on an empty result too.
  EXPECT_EQ(tipAngleFromEdit(118.0), 118.0);
  EXPECT_EQ(flutesFromEdit(std::nullopt), 1);
  EXPECT_EQ(flutesFromEdit(0.2), 1);
  EXPECT_EQ(flutesFromEdit(3.5), 4);
}

// Adds nothing to the fixture; it only gives these tests their own suite name.
struct ToolSectionStoreTest : testing::PanelFixture {};

TEST_F(ToolSectionStoreTest, TapFieldsAndEditsReachTheLayersTool) {
  s().addOperation("contour");
  s().setToolType(ToolType::Tap);
  editPitch(s(), 20.0, true);
  EXPECT_DOUBLE_EQ(*active()->tool.pitch, 0.05);
  // The 0 must leave the 0.05 from the edit before it in place.
  editPitch(s(), 0.0, true);
  EXPECT_DOUBLE_EQ(*active()->tool.pitch, 0.05);
  ToolSectionVM vm = toolSectionVM(*active(), records::Units::In);
  EXPECT_TRUE(vm.showPitch);
  EXPECT_DOUBLE_EQ(*vm.pitchValue, 20);
  EXPECT_FALSE(vm.flutesLabel);
  // No editGrade() has run, so Hss is what gradeOf() gives for the tap that setToolType() put in.
  EXPECT_EQ(vm.grade, records::Grade::Hss);
  // Only the units passed in differ from the view model above: the same stored pitch reads as 20
  // or as 0.05.
  vm = toolSectionVM(*active(), records::Units::Mm);
  EXPECT_FALSE(vm.tpi);
  EXPECT_DOUBLE_EQ(*vm.pitchValue, 0.05);

  s().setToolType(ToolType::FaceMill);
  EXPECT_EQ(toolSectionVM(*active(), records::Units::In).flutesLabel, "Inserts");
  s().setToolType(ToolType::ChamferMill);
  // 180 is outside the open range, so the tool must keep the angle it got with the type, the same
  // as that of the catalogue's 0.25 chamfer mill.
  editTipAngle(s(), 180.0);
  EXPECT_EQ(active()->tool.tipAngle, catalogTool("chamfermill:0.25").tipAngle);
}

TEST_F(ToolSectionStoreTest, SavingUnderASavedNameInAnyCaseReplacesItAndOffersSaveChanges) {
  s().addOperation("contour");
  editToolName(s(), "Shop Roughing Mill");
  EXPECT_EQ(toolSectionVM(*active(), records::Units::In).saveLabel, "Save tool");
  s().saveTool();
  // The count must be 1 here, or the same check after the second save would not prove that the
  // tool was replaced.
  ASSERT_EQ(st().savedTools->size(), 1u);
  s().addOperation("pocket");
  // The second layer's tool differs from the saved name in case only. A comparison by exact name
  // would leave two saved tools.
  editToolName(s(), "shop roughing MILL");
  s().saveTool();
  EXPECT_EQ(st().savedTools->size(), 1u);
  const ToolSectionVM vm = toolSectionVM(*active(), records::Units::In);
  EXPECT_EQ(vm.saveLabel, "Save changes");
  EXPECT_TRUE(vm.showRemove);
}

TEST_F(ToolSectionStoreTest, CustomToolFedPerRevolutionTurnsTheLayerIntoAHoleLayer) {
  s().addOperation("contour");
  s().setToolType(ToolType::Custom);
  EXPECT_FALSE(timing()->isHoleTool);
  EXPECT_TRUE(toolSectionVM(*active(), records::Units::In).showFeedType);
  // The type stays Custom throughout, so the feed mode alone must flip isHoleTool.
  editFeedMode(s(), records::FeedMode::Ipr);
  EXPECT_TRUE(timing()->isHoleTool);
}

}  // namespace
}  // namespace quorrel::panels::operation
