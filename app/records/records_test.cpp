/*
 * Pins the rules the record types promise to the rest of the program: the states of Opt, the names
 * of the enums, the factory defaults and the copying edits of a setup list. The edit tests start
 * from the small list that twoSetups builds, then compare the lists before and after, to show
 * which parts were replaced and which are still shared.
 */
#include "app/records/records.h"

#include <gtest/gtest.h>

#include "app/records/record_paths.h"

namespace quorrel::records {
namespace {

TEST(Opt, KeepsAbsentNullAndValueApart) {
  const Opt<double> absent;
  const Opt<double> null = Opt<double>::null();
  const Opt<double> value = 0.25;
  EXPECT_TRUE(absent.isAbsent());
  EXPECT_FALSE(absent.isNull());
  EXPECT_TRUE(null.isNull());
  EXPECT_FALSE(null.isAbsent());
  EXPECT_FALSE(null.hasValue());
  EXPECT_EQ(value.value(), 0.25);
  // Neither side holds a value here, so equality has to look at the state and not just at the
  // value.
  EXPECT_NE(absent, null);
  EXPECT_EQ(null.valueOr(1), 1);
  EXPECT_FALSE(absent.get().has_value());
}

// The list of cycles is written by hand, so a new cycle is covered once it is added here. Two
// cycles sharing one name would fail, since a name can read back as one of them only.
TEST(EnumNames, EveryNameReadsBack) {
  for (auto c :
       {LatheCycle::Face, LatheCycle::OdRough, LatheCycle::OdFinish, LatheCycle::Drill, LatheCycle::IdRough,
        LatheCycle::IdFinish, LatheCycle::Groove, LatheCycle::Thread, LatheCycle::Cutoff}) {
    EXPECT_EQ(latheCycleFromName(latheCycleName(c)), c);
  }
  EXPECT_EQ(latheCycleName(LatheCycle::IdFinish), "id-finish");
  EXPECT_EQ(macroRoleFromName("porttap"), MacroRole::PortTap);
  EXPECT_EQ(drillCycleFromName("g73"), DrillCycle::G73);
  EXPECT_FALSE(millCutFromName("Pocket").has_value());
  EXPECT_FALSE(unitsFromName("MM").has_value());
}

TEST(Records, DefaultsAreTheFactoryValues) {
  const Layer l;
  EXPECT_TRUE(l.visible);
  EXPECT_FALSE(l.locked);
  EXPECT_EQ(l.totalDepth, 0.1);
  EXPECT_EQ(l.holeCount, 1);
  EXPECT_EQ(l.holeDepth, 0.5);
  EXPECT_EQ(l.feedOverridePct, 100);
  // The list is present but empty, so a reader can dereference it on a new layer without a null
  // check.
  EXPECT_NE(l.features, nullptr);
  EXPECT_TRUE(l.features->empty());

  const QuoteSettings& q = defaultQuoteSettings();
  EXPECT_EQ(q.lots, (std::vector<double>{1, 10, 25, 100}));
  EXPECT_EQ(q.materialMarkupPct, 15);
  EXPECT_EQ(q.marginPct, 30);
  EXPECT_EQ(q.toolSetupMin, 10);
  EXPECT_EQ(q.boreToolSetupMin, 20);
  EXPECT_EQ(q.faiMin, 30);
  EXPECT_EQ(q.engineeringHr, 1);
  EXPECT_FALSE(q.laborRate.has_value());
  EXPECT_TRUE(q.toolingQty.isAbsent());
  EXPECT_EQ(*defaultQuoteSettingsRef(), q);
  EXPECT_EQ(Project{}.quote, defaultQuoteSettingsRef());

  // changeLatheCycle in the store relies on this split when it decides whether a layer's own stock
  // is dropped.
  EXPECT_TRUE(usesSetupStock(LatheCycle::Drill));
  EXPECT_FALSE(usesSetupStock(LatheCycle::Groove));
}

// Names are left empty and ids are distinct across setups, as the tests find layers by id alone
// and later check for an empty name.
Ref<SetupList> twoSetups() {
  auto layer = [](std::string id) {
    Layer l;
    l.id = std::move(id);
    return makeRef(std::move(l));
  };
  Setup a;
  a.id = "setup-a";
  a.layers = makeRef(LayerList{layer("layer-1"), layer("layer-2")});
  Setup b;
  b.id = "setup-b";
  b.layers = makeRef(LayerList{layer("layer-3")});
  return makeRef(SetupList{makeRef(std::move(a)), makeRef(std::move(b))});
}

TEST(MapLayer, CopiesOnlyThePathToTheChangedLayer) {
  const auto before = twoSetups();
  const auto after = mapLayer(
      before, "layer-2", [](const Ref<Layer>& l) { return edited(l, [](Layer& x) { x.name = "Drill 2"; }); });
  ASSERT_NE(after, before);
  const auto& oldA = *(*before)[0];
  const auto& newA = *(*after)[0];
  EXPECT_NE((*after)[0], (*before)[0]);
  EXPECT_EQ((*after)[1], (*before)[1]);             // untouched setup
  EXPECT_EQ((*newA.layers)[0], (*oldA.layers)[0]);  // untouched sibling layer
  EXPECT_EQ((*newA.layers)[1]->name, "Drill 2");
  EXPECT_EQ((*oldA.layers)[1]->name, "");  // the old snapshot is unchanged
}

TEST(MapLayer, ReturnsTheSameListWhenNothingChanges) {
  const auto before = twoSetups();
  bool called = false;
  EXPECT_EQ(mapLayer(before, "layer-9",
                     [&](const Ref<Layer>& l) {
                       called = true;
                       return l;
                     }),
            before);
  EXPECT_FALSE(called);
  // A callback that hands back the Ref it was given counts as no change.
  EXPECT_EQ(mapLayer(before, "layer-1", [](const Ref<Layer>& l) { return l; }), before);
  // Setup needs its namespace here because the plain name inside a test body finds a member of
  // testing::Test.
  EXPECT_EQ(mapSetup(before, "setup-x", [](const Ref<records::Setup>&) { return makeRef(records::Setup{}); }),
            before);

  const auto renamed = mapSetup(before, "setup-b", [](const Ref<records::Setup>& s) {
    return edited(s, [](records::Setup& x) { x.name = "Lathe"; });
  });
  EXPECT_EQ((*renamed)[0], (*before)[0]);
  EXPECT_EQ((*renamed)[1]->name, "Lathe");
  EXPECT_EQ((*renamed)[1]->layers, (*before)[1]->layers);
}

}  // namespace
}  // namespace quorrel::records
