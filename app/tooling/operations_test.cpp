/*
 * Checks the constant operation tables against the tool catalogue, and the lookups and groups
 * built on them against keys written out here. The expected lists follow the order of the tables,
 * so adding, moving or reflagging a mill kind means changing them too.
 */
#include "app/tooling/operations.h"

#include <gtest/gtest.h>

#include "app/tooling/catalog.h"

namespace quorrel::tooling {
namespace {

// Reduces a group to its keys, so that one expectation compares both members and order.
std::vector<std::string_view> kinds(const std::vector<const MillOperationKind*>& list) {
  std::vector<std::string_view> out;
  for (const auto* k : list) out.push_back(k->kind);
  return out;
}

TEST(OperationCatalogues, EveryNamedToolIsInTheCatalogue) {
  for (const auto& tap : tapShortlist) {
    const records::Tool* t = findCatalogTool(tap.id);
    // Stops the test before the next line would read through a null pointer; the id tells which
    // entry failed.
    ASSERT_NE(t, nullptr) << tap.id;
    EXPECT_EQ(t->type, records::ToolType::Tap);
  }
  for (const auto& k : millOperationKinds) {
    if (k.first.empty()) continue;
    const records::Tool* t = findCatalogTool(k.first);
    ASSERT_NE(t, nullptr) << k.kind;
    EXPECT_EQ(t->type, k.tool) << k.kind;  // the default tool is of the kind's type
  }
}

TEST(OperationCatalogues, KindsWithoutADefaultTakeTheFirstOfTheirType) {
  const auto* ream = findMillOperationKind("ream");
  const auto* csink = findMillOperationKind("countersink");
  ASSERT_TRUE(ream && csink);
  EXPECT_TRUE(ream->first.empty());
  EXPECT_EQ(firstCatalogToolOfType(ream->tool)->name, "1/8\" reamer");
  EXPECT_EQ(firstCatalogToolOfType(csink->tool)->name, "1/4\" countersink, 82 deg");
  // The lathe keys carry the "l-" prefix and have their own table, so neither lookup finds a key
  // of the other.
  EXPECT_EQ(findMillOperationKind("l-face"), nullptr);
}

TEST(OperationCatalogues, AddBarGroupsFollowTheFlags) {
  EXPECT_EQ(kinds(millKindsIn(AddBarGroup::Main)),
            (std::vector<std::string_view>{"face", "contour", "pocket", "drill"}));
  EXPECT_EQ(kinds(millKindsIn(AddBarGroup::Menu)),
            (std::vector<std::string_view>{"slot", "chamfer", "perimeter", "spot"}));
  // "drill" asks for a size too but is missing here, because Main takes it first.
  EXPECT_EQ(kinds(millKindsIn(AddBarGroup::AskSize)), (std::vector<std::string_view>{"ream", "countersink"}));
  EXPECT_EQ(findMillOperationKind("perimeter")->label, "Rough the outside");
  EXPECT_EQ(findMillOperationKind("chamfer")->cut, MillCut::Contour);
  EXPECT_EQ(findMillOperationKind("perimeter")->cut, MillCut::Perimeter);
  EXPECT_FALSE(findMillOperationKind("slot")->cut);
}

TEST(OperationCatalogues, LatheKindsCreateTheirCyclesInOrder) {
  ASSERT_EQ(latheOperationKinds.size(), 7u);
  const auto* od = findLatheOperationKind("l-od");
  ASSERT_NE(od, nullptr);
  // A span has no equality operator, so the cycles are copied into a vector to compare them.
  EXPECT_EQ(std::vector<LatheCycle>(od->cycles().begin(), od->cycles().end()),
            (std::vector<LatheCycle>{LatheCycle::OdRough, LatheCycle::OdFinish}));
  const auto* cutoff = findLatheOperationKind("l-cutoff");
  // The table has two cycle slots for every kind; the size must come from `cycleCount`, or the
  // unused second slot would count as a cycle.
  ASSERT_EQ(cutoff->cycles().size(), 1u);
  EXPECT_EQ(cutoff->cycles()[0], LatheCycle::Cutoff);
  EXPECT_EQ(cutoff->label, "Cut off");
  EXPECT_EQ(findLatheOperationKind("face"), nullptr);
}

}  // namespace
}  // namespace quorrel::tooling
