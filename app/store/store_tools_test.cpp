// Tool, machine and hole-group actions.

#include <gtest/gtest.h>

#include "app/store/factories.h"
#include "app/store/store_groups.h"
#include "app/store/store_test_fixture.h"
#include "app/tooling/catalog.h"

namespace quorrel::store {
namespace {

using testing::StoreFixture;

// Returns a copy of the catalogue entry. The lookup result is dereferenced unchecked, so the id
// must be one the catalogue has. The const_cast is there because env() is called through a const
// fixture.
records::Tool tool(const StoreFixture& f, std::string_view id) {
  return *catalogueTool(const_cast<StoreFixture&>(f).env(), id);
}

TEST(GroupNames, TappedHoleAndPortLayerNames) {
  records::Tool tap;
  // The layer names keep only the size: "1/4-20 UNC tap" loses its thread series and the word tap,
  // and the role supplies the rest.
  tap.name = "1/4-20 UNC tap";
  EXPECT_EQ(holeGroupLayerName(records::MacroRole::Spot, tap), "Spot drill for 1/4-20 tap");
  EXPECT_EQ(holeGroupLayerName(records::MacroRole::Drill, tap), "Drill for 1/4-20 tap");
  EXPECT_EQ(holeGroupLayerName(records::MacroRole::Tap, tap), "Tap 1/4-20");
  // Trailing words are dropped whatever their case, even with a space after them. A name that
  // merely contains the letters, such as "Untapped special", is kept whole.
  const std::pair<const char*, const char*> names[] = {
      {"M8 x 1 fine tap", "Tap M8 x 1"},
      {"M6 x 1 TAP ", "Tap M6 x 1"},
      {"Untapped special", "Tap Untapped special"},
      {"3/8-24 unf", "Tap 3/8-24"},
  };
  for (auto [name, want] : names) {
    tap.name = name;
    EXPECT_EQ(holeGroupLayerName(records::MacroRole::Tap, tap), want) << name;
  }

  records::Tool port;
  // The thread text and the numbers agree: 16 threads to the inch give a pitch of 1/16 = 0.0625 on
  // a 0.75 diameter.
  port.port = records::PortSpec{"SAE -8", "3/4-16 UNF", 0.75, 0.0625, 0.689, 0.689, {}};
  EXPECT_EQ(portGroupLayerName(records::MacroRole::Port, port), "Port tool SAE -8");
  EXPECT_EQ(portGroupLayerName(records::MacroRole::PortTap, port), "Tap 3/4-16 for SAE -8 port");
}

TEST(GroupNames, PortTapForFindsOrMakesTheTap) {
  StoreFixture f;
  const ToolList& cat = tooling::toolCatalog();
  records::Tool port;
  port.port = records::PortSpec{"SAE -8", "3/4-16 UNF", 0.75, 0.0625, 0.689, 0.689, {}};
  EXPECT_EQ(portTapFor(port, {}, cat)->id, "tap:unf3/4-16");  // by size and pitch
  port.port->thread = "1-1/16-12 UN";
  port.port->threadDia = 1.0625;
  port.port->pitch = 1.0 / 12;
  EXPECT_EQ(portTapFor(port, {}, cat)->name, "1-1/16-12 UN tap");  // by name
  // Neither the size and pitch nor the name matches a catalogue tap now, so one is built from the
  // port's own thread, diameter and pitch.
  port.port->thread = "Odd-99";
  port.port->threadDia = 0.123;
  port.port->pitch = 0.01;
  const records::Tool made = *portTapFor(port, {}, cat);
  EXPECT_EQ(made.id, "tap:port:Odd-99");
  EXPECT_EQ(made.name, "Odd-99 tap");
  EXPECT_EQ(made.type, records::ToolType::Tap);
  EXPECT_DOUBLE_EQ(made.diameter, 0.123);
  EXPECT_EQ(made.flutes, 4);
  EXPECT_EQ(made.pitch, 0.01);
  // A tool that carries no port has no thread to look for, so the result is empty.
  EXPECT_FALSE(portTapFor(records::Tool{}, {}, cat));
}

// Starts each test with a tapped hole on a calibrated print. The three layers follow the one
// already in setup 0, in the order spot, drill, tap. Their ids are kept, not their records,
// because an edit puts a new record in place of the old one.
class TappedHole : public ::testing::Test {
 protected:
  void SetUp() override {
    f.openCalibratedPrint();
    f.s().addTappedHole();
    spot = f.layer(0, 1)->id;
    drill = f.layer(0, 2)->id;
    tap = f.layer(0, 3)->id;
  }
  // Looks the layer up in the current state on each call, so a result taken before an edit can be
  // compared with one taken after it.
  records::Ref<records::Layer> byId(const std::string& id) const {
    return findLayer(*f.st().setups, id).layer;
  }
  StoreFixture f;
  std::string spot, drill, tap;
};

TEST_F(TappedHole, TheGroupIsMadeOfSpotDrillAndTap) {
  // The tap is the active layer once the group is made. Tests that pick a tool without selecting a
  // layer first rely on this.
  EXPECT_EQ(f.st().activeLayerId, tap);
  EXPECT_EQ(f.st().mode, Mode::Draw);
  EXPECT_EQ(byId(spot)->name, "Spot drill for 1/4-20 tap");
  EXPECT_EQ(byId(drill)->tool.id, "drill:n7");
  EXPECT_DOUBLE_EQ(byId(spot)->holeDepth, 0.0808);
  // The drill goes deeper than the tap, 0.6603 against 0.5.
  EXPECT_DOUBLE_EQ(byId(drill)->holeDepth, 0.6603);
  EXPECT_DOUBLE_EQ(byId(tap)->holeDepth, 0.5);
  EXPECT_EQ(byId(tap)->holeCount, 0);
  // The shared groupId ties the layers together.
  EXPECT_EQ(byId(drill)->macro->groupId, byId(tap)->macro->groupId);
  EXPECT_EQ(byId(spot)->color, "#7B3FB3");
}

TEST_F(TappedHole, ANewTapReworksDrillDepthsAndNames) {
  // Once renamed, the layer's name no longer equals its macro's autoName, which marks it as the
  // user's own.
  f.s().patchLayer(drill, [](records::Layer& l) { l.name = "Pilot"; });
  f.s().patchLayer(drill, [](records::Layer& l) { l.tool.grade = records::Grade::Hss; });
  const records::Tool m6 = tool(f, "tap:m6x1");
  f.s().pickTool(m6);
  // The expected drill and depths come from the tooling functions, so the test checks that the
  // store applies them to the right layers, not the figures themselves.
  const records::Tool want = tooling::pickTapDrill(m6);
  const auto depths = tooling::tappedHoleDepths(m6, want, byId(spot)->tool);
  EXPECT_EQ(byId(drill)->tool.id, want.id);
  EXPECT_EQ(byId(drill)->tool.grade, records::Grade::Hss);  // the drill keeps its grade
  EXPECT_DOUBLE_EQ(byId(spot)->holeDepth, depths.spot);
  EXPECT_DOUBLE_EQ(byId(drill)->holeDepth, depths.drill);
  EXPECT_DOUBLE_EQ(byId(tap)->holeDepth, depths.tap);
  EXPECT_EQ(byId(spot)->name, "Spot drill for M6 x 1 tap");
  EXPECT_EQ(byId(drill)->name, "Pilot");  // the user's name stays
  // The automatic name moves on even while the user's name is shown in its place.
  EXPECT_EQ(byId(drill)->macro->autoName, "Drill for M6 x 1 tap");
  EXPECT_EQ(byId(tap)->name, "Tap M6 x 1");
}

TEST_F(TappedHole, ASpotChangeMovesOnlyTheSpotDepth) {
  // Holding the records from before the pick lets the test show that the other two layers were
  // left alone.
  const auto drillBefore = byId(drill);
  const auto tapBefore = byId(tap);
  // pickTool acts on the active layer, and that is still the tap until this call.
  f.s().selectLayer(spot);
  f.s().pickTool(tool(f, "spotdrill:0.5"));
  EXPECT_EQ(byId(drill), drillBefore);
  EXPECT_EQ(byId(tap), tapBefore);
  EXPECT_EQ(byId(spot)->tool.id, "spotdrill:0.5");
  EXPECT_DOUBLE_EQ(byId(spot)->holeDepth, 0.0808);  // same tip angle, same depth
  EXPECT_EQ(byId(spot)->name, "Spot drill for 1/4-20 tap");
}

TEST_F(TappedHole, ADrillChangeStaysOnTheDrillLayer) {
  const auto spotBefore = byId(spot);
  const auto tapBefore = byId(tap);
  f.s().selectLayer(drill);
  // Changes run from the tap to its drill and not back: a drill picked by hand leaves the tap and
  // spot as they were.
  f.s().pickTool(tool(f, "drill:f13"));
  EXPECT_EQ(byId(drill)->tool.id, "drill:f13");
  EXPECT_EQ(byId(spot), spotBefore);
  EXPECT_EQ(byId(tap), tapBefore);
}

TEST(StoreTools, APortGroupFollowsItsPortTool) {
  StoreFixture f;
  f.s().addPort();
  const auto port = f.layer(0, 1);
  const auto tap = f.layer(0, 2);
  // Here the port layer is the active one, so the pick below changes the port tool and the tap has
  // to follow.
  EXPECT_EQ(f.st().activeLayerId, port->id);
  EXPECT_EQ(port->name, "Port tool SAE -8");
  EXPECT_EQ(tap->name, "Tap 3/4-16 for SAE -8 port");
  EXPECT_EQ(tap->tool.id, "tap:unf3/4-16");
  EXPECT_DOUBLE_EQ(tap->holeDepth, 0.689);
  f.s().pickTool(tool(f, "porttool:SAE:-4"));
  // The layers are fetched again because port and tap above still hold the records from before the
  // pick.
  EXPECT_EQ(f.layer(0, 2)->name, "Tap 7/16-20 for SAE -4 port");
  EXPECT_EQ(f.layer(0, 2)->tool.id, "tap:unf7/16-20");
  EXPECT_DOUBLE_EQ(f.layer(0, 1)->holeDepth, 0.551);
}

TEST(StoreTools, AHoleToolInProfileModeSwitchesToDraw) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().addOperation("contour");
  ASSERT_EQ(f.st().mode, Mode::MillProfile);
  // An override set for the old tool gives the pick something to clear.
  f.s().updateLayer([](records::Layer& l) { l.sfmOverride = 900; });
  f.s().pickTool(tool(f, "drill:f16"));
  EXPECT_EQ(f.st().mode, Mode::Draw);
  EXPECT_FALSE(f.active()->sfmOverride);
  EXPECT_EQ(f.active()->name, "Contour");  // not named after its tool type
  // The pick is also remembered in the settings, under the operation the layer was made for.
  EXPECT_EQ(model::loadOpTools(f.settings).at("contour").id, "drill:f16");
}

TEST(StoreTools, SetToolTypeToAndFromAFaceMill) {
  StoreFixture f;
  f.s().addLayer(f.setup()->id);  // an empty end-mill layer
  const std::size_t steps = f.s().history().undoCount();
  f.s().setToolType(records::ToolType::FaceMill);
  EXPECT_EQ(f.s().history().undoCount(), steps + 1);  // one step for the whole change
  // Choosing a type brings in a whole catalogue tool, and the layer's name and facing flags change
  // with it in the same step.
  EXPECT_EQ(f.active()->tool.id, "facemill:1");
  EXPECT_EQ(f.active()->name, "Face mill");
  EXPECT_TRUE(f.active()->autoFace);
  EXPECT_TRUE(f.active()->depthSet.value_or(false));
  EXPECT_FALSE(f.active()->millOp);

  f.s().setToolType(records::ToolType::EndMill);
  // Going back clears what the face mill had set and gives the layer a millOp again.
  EXPECT_FALSE(f.active()->autoFace);
  EXPECT_FALSE(f.active()->depthSet);
  EXPECT_TRUE(f.active()->millOp);
  f.s().setToolType(records::ToolType::EndMill);  // already that type: nothing
  EXPECT_EQ(f.s().history().undoCount(), steps + 2);
}

TEST(StoreTools, SaveToolMatchesByNameAndType) {
  StoreFixture f;
  // A name of blanks counts as no name, so the save falls back to "My tool".
  f.s().updateTool([](records::Tool& t) { t.name = "  "; });
  f.s().saveTool();
  ASSERT_EQ(f.st().savedTools->size(), 1u);
  const records::Tool saved = f.st().savedTools->front();
  EXPECT_EQ(saved.name, "My tool");
  EXPECT_EQ(saved.saved, true);
  // The layer takes over the saved record, id included, so later saves and deletions can find it.
  EXPECT_EQ(f.active()->tool, saved);
  EXPECT_EQ(model::loadSavedTools(f.settings).size(), 1u);

  f.s().updateTool([](records::Tool& t) { t.flutes = 9; });
  f.s().saveTool();  // same name and type: replaced, id kept
  ASSERT_EQ(f.st().savedTools->size(), 1u);
  EXPECT_EQ(f.st().savedTools->front().id, saved.id);
  EXPECT_EQ(f.st().savedTools->front().flutes, 9);

  f.s().setToolType(records::ToolType::EndMill);
  // Names match whatever their case, so only the type keeps this tool apart from the first.
  f.s().updateTool([](records::Tool& t) { t.name = "MY TOOL"; });
  f.s().saveTool();  // another type: appended
  EXPECT_EQ(f.st().savedTools->size(), 2u);
}

// A tool or a machine saved past what a library holds is not saved, and the
// notice says so: the library exported afterwards is brought in again.
TEST(StoreTools, SavingPastWhatALibraryHoldsSavesNothingAndSaysSo) {
  StoreFixture f;
  // Fills both lists exactly to their limits, so one more entry of either kind would not fit.
  model::LibraryFile full;
  for (std::size_t i = 0; i < model::kMaxLibraryTools; ++i) {
    records::Tool t;
    t.id = "t" + std::to_string(i);
    t.name = "Tool " + std::to_string(i);
    t.type = records::ToolType::Drill;
    full.tools.push_back(t);
  }
  for (std::size_t i = 0; i < model::kMaxLibraryMachines; ++i) {
    records::Machine m;
    m.id = "m" + std::to_string(i);
    m.name = "Machine " + std::to_string(i);
    full.machines.push_back(m);
  }
  // A false result means the import was accepted; a list at its limit is still within it.
  ASSERT_FALSE(f.s().importLibrary(full));
  const records::Tool before = f.active()->tool;
  f.s().saveTool();
  EXPECT_EQ(f.st().notice, "The tool was not saved: a library holds at most 2,000 tools.");
  EXPECT_EQ(f.st().savedTools->size(), model::kMaxLibraryTools);
  EXPECT_EQ(model::loadSavedTools(f.settings).size(), model::kMaxLibraryTools);
  // The refused save leaves the layer's own tool as it was, with no saved mark or new id.
  EXPECT_EQ(f.active()->tool, before);

  f.s().saveMachine();
  EXPECT_EQ(f.st().notice, "The machine was not saved: a library holds at most 200 machines.");
  EXPECT_EQ(model::loadSavedMachines(f.settings).size(), model::kMaxLibraryMachines);
  EXPECT_FALSE(model::readLibraryText(model::writeLibraryFile(model::makeLibraryFile(f.settings))).over);

  // A tool of a saved one's name and type takes its place: nothing grows.
  f.s().updateTool([](records::Tool& t) {
    t.name = "tool 7";
    t.type = records::ToolType::Drill;
  });
  f.s().saveTool();
  // The loop put "Tool 7" at index 7 with id t7. The replacement keeps both the place and the id.
  EXPECT_EQ(f.st().savedTools->at(7).id, "t7");
  EXPECT_TRUE(f.active()->tool.saved);
}

TEST(StoreTools, DeletingASavedToolGivesEachCopyItsOwnId) {
  StoreFixture f;
  f.s().saveTool();
  const std::string id = f.active()->tool.id;
  f.s().addLayer(f.setup()->id);
  // Both layers now carry the same saved id, which is the case the deletion has to split.
  f.s().pickTool(f.st().savedTools->front());
  f.s().deleteSavedTool(id);
  EXPECT_TRUE(f.st().savedTools->empty());
  const records::Tool a = f.layer(0, 0)->tool;
  const records::Tool b = f.layer(0, 1)->tool;
  EXPECT_NE(a.id, id);
  EXPECT_NE(b.id, id);
  // One new id shared by both would still link them, so they must differ from each other too.
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.saved, false);
  EXPECT_EQ(b.saved, false);
}

TEST(StoreTools, SaveMachineMatchesByNameOfAnyType) {
  StoreFixture f;
  f.s().saveMachine();
  ASSERT_EQ(f.st().savedMachines->size(), 1u);
  const std::string id = f.st().savedMachines->front().id;
  f.s().addSetup(records::MachineType::Lathe);
  // Differs from the saved name in case and by a trailing space, yet matches it. The stored name
  // comes out trimmed.
  f.s().updateMachine([](records::Machine& m) { m.name = "default mill "; });
  f.s().saveMachine();
  ASSERT_EQ(f.st().savedMachines->size(), 1u);
  EXPECT_EQ(f.st().savedMachines->front().id, id);
  EXPECT_EQ(f.st().savedMachines->front().type, records::MachineType::Lathe);
  EXPECT_EQ(f.st().savedMachines->front().name, "default mill");

  // Setup 1 moves to another machine, which leaves setup 0 as the one holding the saved machine
  // when it is deleted.
  f.s().selectMachine("default-mill");
  EXPECT_EQ(f.setup(1)->machine.type, records::MachineType::Mill);
  f.s().deleteSavedMachine(id);
  EXPECT_TRUE(f.st().savedMachines->empty());
  EXPECT_NE(f.setup(0)->machine.id, id);
  EXPECT_EQ(f.setup(0)->machine.saved, false);
}

}  // namespace
}  // namespace quorrel::store
