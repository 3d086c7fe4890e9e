/*
 * Checks the defaults that new setups and layers start with, and what a layer keeps or loses when
 * its lathe cycle or its tool changes. Each test builds its own StoreFixture and hands its env to
 * the factory functions; the palette test instead goes through the store's actions. The change
 * tests make a layer, set the fields in question by hand and compare the layer that comes back.
 * Expected names, tool ids and colours are literals, so a change of label, catalogue or palette
 * has to be matched here.
 */
#include "app/store/factories.h"

#include <gtest/gtest.h>

#include "app/store/store_test_fixture.h"
#include "app/tooling/catalog.h"

namespace quorrel::store {
namespace {

using testing::StoreFixture;

TEST(Factories, TheNinthLayerWrapsThePalette) {
  StoreFixture f;
  // The store starts with one layer, so seven more make eight and index 7 holds the last colour
  // before the wrap.
  for (int i = 0; i < 7; ++i) f.s().addLayer(f.setup()->id);
  ASSERT_EQ(layerCount(*f.st().setups), 8u);
  EXPECT_EQ(f.layer(0, 7)->color, "#3D6DB5");
  f.s().addSetup();  // the palette counts the layers of every setup
  EXPECT_EQ(f.layer(1, 0)->color, "#E07A00");
}

TEST(Factories, ANewLatheSetupStartsWithAFaceLayer) {
  StoreFixture f;
  const records::Setup s = newSetup(f.env(), "4", defaultMachine(f.env(), records::MachineType::Lathe));
  EXPECT_EQ(s.name, "Setup 4");
  EXPECT_EQ(s.spindle, records::Spindle::Main);
  const records::Layer& face = *s.layers->front();
  EXPECT_EQ(face.name, "Face");
  EXPECT_EQ(face.tool.id, "turntool:face");
  EXPECT_DOUBLE_EQ(face.holeDepth, 1);
  ASSERT_TRUE(face.lathe);
  EXPECT_EQ(face.lathe->cycle, records::LatheCycle::Face);
  EXPECT_DOUBLE_EQ(face.lathe->doc, 0.1);

  const records::Setup mill = newSetup(f.env(), "1");
  EXPECT_FALSE(mill.spindle);
  EXPECT_EQ(mill.layers->front()->name, "Face mill");
  EXPECT_EQ(mill.layers->front()->tool.id, "facemill:3");
}

TEST(Factories, ASetMachineRateWinsOverARememberedOne) {
  StoreFixture f;
  model::rememberShopRate(f.settings, "Default Mill", 110);
  model::rememberShopRate(f.settings, model::shopRateKey, 85);
  records::Machine mill = defaultMachine(f.env(), records::MachineType::Mill);
  // The default mill carries no rate, so the 110 remembered under its name is taken before the
  // shop-wide 85.
  EXPECT_EQ(newSetup(f.env(), "1", mill).machine.hourlyRate, 110);
  mill.name = "Haas";
  // Nothing is remembered under the new name, so the rate falls back to the one under shopRateKey.
  EXPECT_EQ(newSetup(f.env(), "1", mill).machine.hourlyRate, 85);
  mill.hourlyRate = 140;
  EXPECT_EQ(newSetup(f.env(), "1", mill).machine.hourlyRate, 140);
}

// One change of cycle: a new `from` layer is given `doc`, then must come out with `wantDoc` and
// `wantTool`. The depth moves only while it equals the old cycle's default: 0.1 on an OD rough
// becomes 0.05 on an ID rough, but a chosen 0.08 stays.
struct CycleCase {
  records::LatheCycle from;
  double doc;
  records::LatheCycle to;
  double wantDoc;
  const char* wantTool;
};

TEST(Factories, ChangeLatheCycle) {
  StoreFixture f;
  const CycleCase cases[] = {
      {records::LatheCycle::OdRough, 0.1, records::LatheCycle::IdRough, 0.05, "borebar:generic"},
      {records::LatheCycle::IdRough, 0.05, records::LatheCycle::OdRough, 0.1, "turntool:od80"},
      {records::LatheCycle::OdRough, 0.08, records::LatheCycle::IdRough, 0.08, "borebar:generic"},
      {records::LatheCycle::IdRough, 0.08, records::LatheCycle::OdRough, 0.08, "turntool:od80"},
      // Both turning tools, yet a finish layer's insert is its own.
      {records::LatheCycle::OdFinish, 0.1, records::LatheCycle::OdRough, 0.1, "turntool:od80"},
      {records::LatheCycle::Face, 0.1, records::LatheCycle::OdRough, 0.1, "turntool:face"},
  };
  for (const auto& c : cases) {
    records::Layer l = newLatheLayer(f.env(), "#E07A00", c.from);
    l.lathe->doc = c.doc;
    // Set in every case, to show that the override is dropped even when the tool stays, as from
    // face to OD rough.
    l.sfmOverride = 500;
    const records::Layer next = changeLatheCycle(f.env(), l, c.to);
    SCOPED_TRACE(std::string(records::latheCycleName(c.from)) + " -> " +
                 std::string(records::latheCycleName(c.to)));
    EXPECT_EQ(next.lathe->cycle, c.to);
    EXPECT_DOUBLE_EQ(next.lathe->doc, c.wantDoc);
    EXPECT_EQ(next.tool.id, c.wantTool);
    EXPECT_FALSE(next.sfmOverride);
  }
}

TEST(Factories, AGrooveTakesNoBarStockAndItsOwnTool) {
  StoreFixture f;
  records::Layer face = newLatheLayer(f.env(), "#E07A00", records::LatheCycle::Face);
  // Box and outline are both set, so that the groove is seen to drop the pair and the OD rough to
  // keep it.
  face.lathe->stock = records::StockBox{{0, 0}, {100, 50}, {}};
  face.lathe->stockOutline = std::vector<records::Point>{{0, 0}, {100, 50}};
  const records::Layer groove = changeLatheCycle(f.env(), face, records::LatheCycle::Groove);
  EXPECT_FALSE(groove.lathe->stock);
  EXPECT_FALSE(groove.lathe->stockOutline);
  EXPECT_EQ(groove.name, "Groove");
  EXPECT_EQ(groove.tool.name, "Grooving tool, 0.125 wide");
  EXPECT_DOUBLE_EQ(groove.tool.diameter, 0.125);

  // A cycle that keeps the stock keeps its outline too.
  const records::Layer rough = changeLatheCycle(f.env(), face, records::LatheCycle::OdRough);
  EXPECT_TRUE(rough.lathe->stock);
  EXPECT_TRUE(rough.lathe->stockOutline);
  // The same cycle must give back an equal layer, stock included, not one rebuilt from defaults.
  EXPECT_EQ(changeLatheCycle(f.env(), face, records::LatheCycle::Face), face);
}

TEST(Factories, NamesFollowOnlyWhileTheyStartWithTheLabel) {
  StoreFixture f;
  records::Layer l = newLatheLayer(f.env(), "#E07A00", records::LatheCycle::OdRough);
  // Only the leading label is exchanged; the user's " shoulder" behind it stays.
  l.name = "OD rough shoulder";
  EXPECT_EQ(changeLatheCycle(f.env(), l, records::LatheCycle::IdRough).name, "ID rough shoulder");
  l.name = "Shoulder";
  EXPECT_EQ(changeLatheCycle(f.env(), l, records::LatheCycle::IdRough).name, "Shoulder");

  records::Layer m = newLayer(f.env(), "#E07A00", defaultEndMill(f.env()));
  m.name = "End mill 2";
  const records::Tool drill = *catalogueTool(f.env(), "drill:f16");
  EXPECT_EQ(swapLayerTool(m, drill).name, "Drill 2");
  m.name = "Outside wall";
  EXPECT_EQ(swapLayerTool(m, drill).name, "Outside wall");
}

TEST(Factories, SwapLayerToolGrade) {
  StoreFixture f;
  records::Layer l = newLayer(f.env(), "#E07A00", defaultEndMill(f.env()));
  l.tool.grade = records::Grade::Hss;
  records::Tool other = *catalogueTool(f.env(), "endmill:4");
  EXPECT_EQ(swapLayerTool(l, other).tool.grade, records::Grade::Hss);  // same type keeps it
  const records::Tool drill = *catalogueTool(f.env(), "drill:f16");
  EXPECT_FALSE(swapLayerTool(l, drill).tool.grade);  // another type drops it
  // A grade on the incoming tool wins over the one the layer had.
  other.grade = records::Grade::Carbide;
  EXPECT_EQ(swapLayerTool(l, other).tool.grade, records::Grade::Carbide);
}

}  // namespace
}  // namespace quorrel::store
