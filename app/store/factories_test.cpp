#include "app/store/factories.h"

#include <gtest/gtest.h>

#include "app/store/store_test_fixture.h"
#include "app/tooling/catalog.h"

namespace quorrel::model {
namespace {

using testing::StoreFixture;

TEST(Factories, TheNinthLayerWrapsThePalette) {
  StoreFixture f;
  for (int i = 0; i < 7; ++i) f.s().addLayer(f.setup()->id);
  ASSERT_EQ(layerCount(*f.st().setups), 8u);
  EXPECT_EQ(f.layer(0, 7)->color, "#3D6DB5");
  f.s().addSetup();  // the palette counts the layers of every setup
  EXPECT_EQ(f.layer(1, 0)->color, "#E07A00");
}

TEST(Factories, ANewLatheSetupStartsWithAFaceLayer) {
  StoreFixture f;
  const model::Setup s = newSetup(f.env(), "4", defaultMachine(f.env(), MachineType::Lathe));
  EXPECT_EQ(s.name, "Setup 4");
  EXPECT_EQ(s.spindle, Spindle::Main);
  const Layer& face = *s.layers->front();
  EXPECT_EQ(face.name, "Face");
  EXPECT_EQ(face.tool.id, "turntool:face");
  EXPECT_DOUBLE_EQ(face.holeDepth, 1);
  ASSERT_TRUE(face.lathe);
  EXPECT_EQ(face.lathe->cycle, LatheCycle::Face);
  EXPECT_DOUBLE_EQ(face.lathe->doc, 0.1);

  const model::Setup mill = newSetup(f.env(), "1");
  EXPECT_FALSE(mill.spindle);
  EXPECT_EQ(mill.layers->front()->name, "Face mill");
  EXPECT_EQ(mill.layers->front()->tool.id, "facemill:3");
}

TEST(Factories, ASetMachineRateWinsOverARememberedOne) {
  StoreFixture f;
  rememberShopRate(f.settings, "Default Mill", 110);
  rememberShopRate(f.settings, shopRateKey, 85);
  Machine mill = defaultMachine(f.env(), MachineType::Mill);
  EXPECT_EQ(newSetup(f.env(), "1", mill).machine.hourlyRate, 110);
  mill.name = "Haas";
  EXPECT_EQ(newSetup(f.env(), "1", mill).machine.hourlyRate, 85);
  mill.hourlyRate = 140;
  EXPECT_EQ(newSetup(f.env(), "1", mill).machine.hourlyRate, 140);
}

struct CycleCase {
  LatheCycle from;
  double doc;
  LatheCycle to;
  double wantDoc;
  const char* wantTool;
};

TEST(Factories, ChangeLatheCycle) {
  StoreFixture f;
  const CycleCase cases[] = {
      {LatheCycle::OdRough, 0.1, LatheCycle::IdRough, 0.05, "borebar:generic"},
      {LatheCycle::IdRough, 0.05, LatheCycle::OdRough, 0.1, "turntool:od80"},
      {LatheCycle::OdRough, 0.08, LatheCycle::IdRough, 0.08, "borebar:generic"},
      {LatheCycle::IdRough, 0.08, LatheCycle::OdRough, 0.08, "turntool:od80"},
      // Both turning tools, yet a finish layer's insert is its own.
      {LatheCycle::OdFinish, 0.1, LatheCycle::OdRough, 0.1, "turntool:od80"},
      {LatheCycle::Face, 0.1, LatheCycle::OdRough, 0.1, "turntool:face"},
  };
  for (const auto& c : cases) {
    Layer l = newLatheLayer(f.env(), "#E07A00", c.from);
    l.lathe->doc = c.doc;
    l.sfmOverride = 500;
    const Layer next = changeLatheCycle(f.env(), l, c.to);
    SCOPED_TRACE(std::string(latheCycleName(c.from)) + " -> " + std::string(latheCycleName(c.to)));
    EXPECT_EQ(next.lathe->cycle, c.to);
    EXPECT_DOUBLE_EQ(next.lathe->doc, c.wantDoc);
    EXPECT_EQ(next.tool.id, c.wantTool);
    EXPECT_FALSE(next.sfmOverride);
  }
}

TEST(Factories, AGrooveTakesNoBarStockAndItsOwnTool) {
  StoreFixture f;
  Layer face = newLatheLayer(f.env(), "#E07A00", LatheCycle::Face);
  face.lathe->stock = StockBox{{0, 0}, {100, 50}, {}};
  face.lathe->stockOutline = std::vector<Point>{{0, 0}, {100, 50}};
  const Layer groove = changeLatheCycle(f.env(), face, LatheCycle::Groove);
  EXPECT_FALSE(groove.lathe->stock);
  EXPECT_FALSE(groove.lathe->stockOutline);
  EXPECT_EQ(groove.name, "Groove");
  EXPECT_EQ(groove.tool.name, "Grooving tool, 0.125 wide");
  EXPECT_DOUBLE_EQ(groove.tool.diameter, 0.125);

  // A cycle that keeps the stock keeps its outline too.
  const Layer rough = changeLatheCycle(f.env(), face, LatheCycle::OdRough);
  EXPECT_TRUE(rough.lathe->stock);
  EXPECT_TRUE(rough.lathe->stockOutline);
  EXPECT_EQ(changeLatheCycle(f.env(), face, LatheCycle::Face), face);
}

TEST(Factories, NamesFollowOnlyWhileTheyStartWithTheLabel) {
  StoreFixture f;
  Layer l = newLatheLayer(f.env(), "#E07A00", LatheCycle::OdRough);
  l.name = "OD rough shoulder";
  EXPECT_EQ(changeLatheCycle(f.env(), l, LatheCycle::IdRough).name, "ID rough shoulder");
  l.name = "Shoulder";
  EXPECT_EQ(changeLatheCycle(f.env(), l, LatheCycle::IdRough).name, "Shoulder");

  Layer m = newLayer(f.env(), "#E07A00", defaultEndMill(f.env()));
  m.name = "End mill 2";
  const Tool drill = *catalogueTool(f.env(), "drill:f16");
  EXPECT_EQ(swapLayerTool(m, drill).name, "Drill 2");
  m.name = "Outside wall";
  EXPECT_EQ(swapLayerTool(m, drill).name, "Outside wall");
}

TEST(Factories, SwapLayerToolGrade) {
  StoreFixture f;
  Layer l = newLayer(f.env(), "#E07A00", defaultEndMill(f.env()));
  l.tool.grade = Grade::Hss;
  Tool other = *catalogueTool(f.env(), "endmill:4");
  EXPECT_EQ(swapLayerTool(l, other).tool.grade, Grade::Hss);  // same type keeps it
  const Tool drill = *catalogueTool(f.env(), "drill:f16");
  EXPECT_FALSE(swapLayerTool(l, drill).tool.grade);  // another type drops it
  other.grade = Grade::Carbide;
  EXPECT_EQ(swapLayerTool(l, other).tool.grade, Grade::Carbide);
}

}  // namespace
}  // namespace quorrel::model
