/*
 * Checks the view values against a real store from StoreFixture: each test changes the state
 * through store calls, then builds the view again and compares it. Views are snapshots, so one
 * taken before a change does not follow it. The setup tests cover numbering, the delete flags and
 * visibility; the machine tests cover units, labels and the course of a machine from unsaved to
 * saved and removed.
 */
#include "app/panels/setup/setup_list_vm.h"

#include <gtest/gtest.h>

#include "app/model/settings.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::panels::setup {
namespace {

using records::MachineType;
using store::testing::StoreFixture;

// Finds a field by its key's index in machineFieldSpecs, relying on the view keeping the table's
// order. An unknown key throws, and so does a view without fields, through at(), so a wrong key
// fails the test and can't read past the end.
const MachineFieldView& field(const MaterialMachineView& v, std::string_view key) {
  for (std::size_t i = 0; i < machineFieldSpecs.size(); ++i) {
    if (machineFieldSpecs[i].key == key) return v.fields.at(i);
  }
  throw std::out_of_range(std::string(key));
}

// The fixture's setup starts with one layer and two are added, making 3; the second setup also
// starts with one and gets another, making 2. The rows therefore number 1 to 5.
TEST(SetupList, CardsNumberLayersAcrossSetupsAndGateDelete) {
  StoreFixture f;
  std::vector<SetupCardView> one = setupCards(f.st());
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FALSE(one[0].canDelete);
  EXPECT_FALSE(one[0].rows[0].canDelete);  // a single layer

  f.s().addLayer(f.setup()->id);
  f.s().addLayer(f.setup()->id);
  f.s().addSetup();
  f.s().addLayer(f.setup(1)->id);
  const std::vector<SetupCardView> cards = setupCards(f.st());
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_TRUE(cards[0].canDelete);
  std::vector<int> numbers;
  for (const auto& c : cards) {
    for (const auto& r : c.rows) numbers.push_back(r.number);
  }
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5}));
  // The second setup's first layer follows the three of the first, so layerNumbering must give 4,
  // as the cards do.
  EXPECT_EQ(layerNumbering(*f.st().setups).at(f.layer(1, 0)->id), 4);
  // Adds up the flags over both cards: exactly one row may be active, not one in each setup.
  int active = 0;
  for (const auto& c : cards) {
    for (const auto& r : c.rows) active += r.active;
  }
  EXPECT_EQ(active, 1);
}

TEST(SetupList, HideOrShowFollowsAnyVisibleLayer) {
  StoreFixture f;
  f.s().addLayer(f.setup()->id);
  EXPECT_TRUE(setupCards(f.st())[0].anyVisible);
  // With one of the two layers hidden the other still counts, so the flag turns false only after
  // the second patch.
  f.s().patchLayer(f.layer(0, 0)->id, [](records::Layer& l) { l.visible = false; });
  EXPECT_TRUE(setupCards(f.st())[0].anyVisible);
  f.s().patchLayer(f.layer(0, 1)->id, [](records::Layer& l) { l.visible = false; });
  EXPECT_FALSE(setupCards(f.st())[0].anyVisible);
}

TEST(MachineEditor, FieldsInMillimetresAndLatheLabels) {
  StoreFixture f;
  const store::MachineList builtins = model::builtinMachines();
  f.s().setUnits(records::Units::Mm);
  MaterialMachineView v = materialMachineView(f.st(), f.materials, builtins);
  ASSERT_EQ(v.fields.size(), 12u);
  const MachineFieldView& rapid = field(v, "rapidXY");
  EXPECT_EQ(rapid.label, "Rapid X/Y");
  EXPECT_EQ(rapid.unit, "mm/min");
  // The value alone is in stored units, so the test checks the product with the factor, which is
  // the number on display.
  EXPECT_DOUBLE_EQ(rapid.value * rapid.factor, 25400);
  const MachineFieldView& clearance = field(v, "clearanceHeight");
  EXPECT_DOUBLE_EQ(clearance.value * clearance.factor, 25.4);
  EXPECT_EQ(clearance.dp, 3);
  EXPECT_EQ(field(v, "toolChangeSec").unit, "sec");
  // The spec's own dp for a length is 0; the 3 seen in millimetres and the 4 in inches come from
  // the display unit.
  f.s().setUnits(records::Units::In);
  EXPECT_EQ(field(materialMachineView(f.st(), f.materials, builtins), "clearanceHeight").dp, 4);

  // Changing the type gives the same keys their lathe labels, so "toolChangeSec" now reads "Turret
  // index".
  f.s().pickMachineType(MachineType::Lathe);
  v = materialMachineView(f.st(), f.materials, builtins);
  EXPECT_EQ(field(v, "toolChangeSec").label, "Turret index");
  EXPECT_EQ(field(v, "clearanceHeight").label, "Clearance, start of each cut");
  EXPECT_DOUBLE_EQ(field(v, "toolChangeSec").value, 2);
  // Only lathes in a lathe setup's picker.
  for (const auto& o : v.picker.options) EXPECT_NE(o.label, "Default Mill");
  EXPECT_EQ(v.picker.current, f.setup()->machine.id);
  EXPECT_EQ(v.summary[1].text, "Default Lathe");
  EXPECT_TRUE(v.summary[1].bold);
}

// The steps build on one another: each save or removal acts on the machine the step before it left
// in the setup.
TEST(MachineEditor, SavingRemovingAndRenaming) {
  StoreFixture f;
  const store::MachineList builtins = model::builtinMachines();
  f.s().updateMachine([](records::Machine& m) { m.name = "Haas"; });
  MaterialMachineView v = materialMachineView(f.st(), f.materials, builtins);
  EXPECT_EQ(v.machineName, "Haas");
  EXPECT_EQ(v.saveLabel, "Save machine");
  EXPECT_FALSE(v.canRemove);

  f.s().saveMachine();
  v = materialMachineView(f.st(), f.materials, builtins);
  EXPECT_EQ(v.saveLabel, "Save changes");
  EXPECT_TRUE(v.canRemove);
  EXPECT_EQ(v.picker.options.front().label, "Saved: Haas");
  // Saved machines come before built-in ones, so the one just saved is first and its id is the
  // current choice.
  EXPECT_EQ(v.picker.current, v.picker.options.front().value);

  // A renamed saved machine is saved as a second one; the first stays.
  f.s().updateMachine([](records::Machine& m) { m.name = "Haas 2"; });
  f.s().saveMachine();
  v = materialMachineView(f.st(), f.materials, builtins);
  // Two saved machines and at least one built-in of the same type.
  ASSERT_GE(v.picker.options.size(), 3u);
  EXPECT_EQ(v.picker.options[0].label, "Saved: Haas");
  EXPECT_EQ(v.picker.options[1].label, "Saved: Haas 2");

  // Removed from the saved list: the setup keeps its values as an unsaved machine.
  f.s().updateMachine([](records::Machine& m) { m.toolChangeSec = 4.5; });
  // The 4.5 was set after the last save, so finding it below shows that the fields read the
  // setup's own machine and not the saved list.
  f.s().deleteSavedMachine(f.setup()->machine.id);
  v = materialMachineView(f.st(), f.materials, builtins);
  // The empty string is the value of the "Unsaved machine" entry, now put in front.
  EXPECT_EQ(v.picker.current, "");
  EXPECT_EQ(v.picker.options.front().label, kUnsavedMachine);
  EXPECT_DOUBLE_EQ(field(v, "toolChangeSec").value, 4.5);
  EXPECT_FALSE(v.canRemove);
}

}  // namespace
}  // namespace quorrel::panels::setup
