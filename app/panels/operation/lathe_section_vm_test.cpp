/*
 * Checks the lathe block's view model and its edit actions against a store holding one lathe
 * setup. A test puts the store in a state through store calls or panel actions, then builds a new
 * view model with vm() and compares its words and numbers, or reads the active layer directly. The
 * fixture's scale of 72 units per inch and its axis at y = 300 underlie the drawn points, so a
 * radius in inches is (300 - y) / 72. View models are snapshots: one taken before an edit does not
 * follow it, which is why tests call vm() again.
 */
#include "app/panels/operation/lathe_section_vm.h"

#include <gtest/gtest.h>

#include "app/panels/operation/panel_test_fixture.h"
#include "app/store/store_selectors.h"
#include "app/ui/testing/dxf_testing.h"

namespace quorrel::panels::operation {
namespace {

using records::LatheCycle;
using records::LatheOp;
using records::Layer;
using records::Point;
using records::StockBox;

// A lathe setup on a page of 72 units per inch, its axis along y = 300 with
// the face end at x = 400.
struct LatheSectionTest : testing::PanelFixture {
  LatheSectionTest() {
    s().useMachineType(records::MachineType::Lathe);
    s().setCenterline(1, {100, 300}, {400, 300});
  }

  // A bar of this diameter and length from the face end.
  static StockBox bar(double dia, double len) {
    // One corner sits on the axis at the face end and the opposite one a radius off it, so bar(2,
    // 2) runs from (400, 300) to (256, 228).
    StockBox b;
    b.a = {400, 300};
    b.b = {400 - len * 72, 300 - dia / 2 * 72};
    return b;
  }

  // Builds the view model anew from the store on each call. The default casting stock equals
  // kCastingStockDefault, as a number.
  LatheSectionVM vm(std::optional<double> casting = 0.1) {
    return latheSectionVM(st(), timing().get(), casting);
  }

  // Selects matching layers in turn, so with several of one cycle the last stays chosen. With none
  // the selection is left as it was, and a test would go on with the wrong layer.
  void selectCycle(LatheCycle cycle) {
    for (const auto& l : *activeSetupLayers()) {
      if (l->lathe && l->lathe->cycle == cycle) s().selectLayer(l->id);
    }
  }
  records::Ref<records::LayerList> activeSetupLayers() { return store::activeSetup(st())->layers; }

  // Relies on the constructor having set the centerline, since both it and the resulting frame are
  // used without a check.
  estimate::LatheFrame frame() {
    return *estimate::latheFrame(*store::activeSetup(st())->centerline, 72, bar(2, 2));
  }
};

TEST_F(LatheSectionTest, SpindleLimitExplainsItselfFromTheStockAndTheMachine) {
  selectCycle(LatheCycle::Face);
  EXPECT_EQ(vm().g50Note, "Left blank, the limit is 2000 RPM: no stock drawn yet.");
  EXPECT_EQ(vm().g50Placeholder, "2000");
  s().setLatheStock(bar(2, 2));
  EXPECT_EQ(vm().g50Note, "Left blank, the limit is 2000 RPM: 2.0000 in stock, 6 to 8 in. chuck.");

  // The typed limit may exceed the machine's own. It is kept as typed, and the note names the
  // lower machine speed that will hold instead.
  s().updateMachine([](records::Machine& m) { m.maxRpm = 2000; });
  editG50(s(), 2500.0);
  EXPECT_EQ(
      vm().g50Note,
      "Every tool on this setup is limited to 2500 RPM. The machine tops out at 2000 RPM, which is lower.");
  // The limit is stored in whole RPM: 1800.6 becomes 1801. Clearing the field removes the limit,
  // and 0.4, being below 1 RPM, counts as no limit too.
  editG50(s(), 1800.6);
  EXPECT_EQ(vm().g50, 1801);
  editG50(s(), std::nullopt);
  EXPECT_FALSE(vm().g50);
  EXPECT_FALSE(store::activeSetup(st())->g50.valueOr(0) > 0);
  EXPECT_EQ(g50FromEdit(0.4), std::nullopt);
}

TEST_F(LatheSectionTest, RoughingBorrowsTheFaceLayersStockAndCountsTheContourPassApart) {
  s().addOperation("l-face");
  s().setLatheStock(bar(2, 2));
  s().addOperation("l-od");
  ASSERT_EQ(active()->lathe->cycle, LatheCycle::OdRough);
  // A copy of the real timing with its pass counts set by hand, so the wording does not hang on
  // the estimate. The contour pass is among the 5, which leaves 4 roughing passes and 1 along the
  // profile.
  auto t = *timing();
  t.passes = 5;
  t.contourPass = true;
  LatheSectionVM v = latheSectionVM(st(), &t, 0.1);
  EXPECT_TRUE(v.borrowed);
  EXPECT_TRUE(v.rough.showStockFields);
  EXPECT_EQ(v.rough.stockDiaLabel, "Stock diameter");
  EXPECT_NEAR(v.rough.stockDia, 2, 1e-9);
  EXPECT_EQ(
      v.rough.summary,
      "4 passes, each taking 0.2000 in off the diameter. Then 1 pass along the profile, leaving 0.0100 in "
      "per side everywhere. Using the stock drawn on another layer of this setup. Now trace the finished "
      "profile from the start face.");
  // A timing of no passes with its contour pass never reads "-1 passes".
  t.passes = 0;
  v = latheSectionVM(st(), &t, 0.1);
  EXPECT_EQ(v.rough.summary.substr(0, 9), "0 passes,");

  // A missing length means leave it alone. The action takes a radius while the field shows a
  // diameter, so 1.5 reads back as 3 and the length stays 2.
  editLatheStockSize(s(), 1.5, std::nullopt);
  EXPECT_NEAR(vm().rough.stockDia, 3, 1e-9);
  EXPECT_NEAR(vm().rough.stockLen, 2, 1e-9);
}

TEST_F(LatheSectionTest, FinishLayerOffersTheRoughLayersWithAProfile) {
  s().addOperation("l-od");
  const std::string roughId = active()->id;
  // The rough layer is offered to a finish layer once it has a profile, so one is given here
  // before the finish layer is chosen.
  s().updateLathe([](LatheOp& op) { op.profile = std::vector<Point>{{400, 260}, {300, 260}}; });
  selectCycle(LatheCycle::OdFinish);
  LatheSectionVM v = vm();
  ASSERT_EQ(v.finish.follow.size(), 2u);
  EXPECT_EQ(v.finish.follow[0].value, roughId);
  EXPECT_EQ(v.finish.follow[0].label, "Follows " + store::findLayer(*st().setups, roughId).layer->name);
  EXPECT_EQ(v.finish.follow[1].label, "Its own, traced on this layer");
  EXPECT_EQ(v.finish.followValue, roughId);
  // An empty id stands for the layer's own profile, the same value the last choice in the list
  // carries.
  setFollows(s(), "");
  v = vm();
  EXPECT_EQ(v.finish.followValue, "");
  EXPECT_EQ(v.finish.followNote, "This finish pass keeps its own profile.");
}

TEST_F(LatheSectionTest, CoreFromProfileStaysOffTheAxis) {
  const estimate::LatheFrame f = frame();
  const std::vector<Point> profile = {{400, 264}, {300, 264}};  // r = 0.5 in
  // Taking 0.8 in off a radius of 0.5 would cross the axis to -0.3, so both points stop at 0.005.
  // With 0.1 off, the radius is simply 0.4.
  const auto core = coreFromProfile(f, profile, 0.8);
  ASSERT_EQ(core.size(), 2u);
  for (const Point& p : core) EXPECT_NEAR(f.toZR(p).r, 0.005, 1e-9);
  EXPECT_NEAR(f.toZR(coreFromProfile(f, profile, 0.1)[0]).r, 0.4, 1e-9);
}

TEST_F(LatheSectionTest, ADwgCoreFileOnlyGivesItsNotice) {
  s().addOperation("l-bore");
  // The upper-case extension alone decides this one: the text begins like a DXF, yet the file is
  // turned down by name and no import starts.
  importCoreDxf(s(), "CASTING.DWG", "0\nSECTION\n");
  EXPECT_EQ(st().notice,
            "DWG files cannot be read. Save the drawing as DXF from your CAD system and import that.");
  EXPECT_FALSE(st().latheImport);
  importCoreDxf(s(), "empty.dxf", "0\nEOF\n");
  EXPECT_FALSE(st().latheImport);
  EXPECT_EQ(st().notice,
            "No lines, arcs or polylines were found in \"empty.dxf\". It may be a binary DXF, or hold "
            "only splines.");

  // A drawing without units is read in the user's millimetres.
  s().setUnits(records::Units::Mm);
  // The line is 25.4 long with no unit stated. Read as millimetres it must end at x = 1, as
  // imported geometry is held in inches.
  importCoreDxf(s(), "core.dxf",
                "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n25.4\n21\n0\n0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(st().latheImport);
  EXPECT_TRUE(st().latheImportCore);
  ASSERT_EQ(st().latheImport->size(), 1u);
  EXPECT_NEAR(st().latheImport->front().b.x, 1, 1e-9);
}

// A cored hole read beside the window lands on the bore layer that asked
// for it, and on no other layer chosen meanwhile.
TEST_F(LatheSectionTest, ACoreDrawingLandsOnlyOnTheLayerThatAskedForIt) {
  // The header is left out and the line is 1 long. This test looks at where the drawing lands and
  // not at its scale.
  const std::string core =
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDSEC\n0\nEOF\n";
  s().addOperation("l-bore");
  const std::string bore = active()->id;
  // Holds the reads back until finish() is called with their number, counted from 0 in starting
  // order, so the test can change layers in between.
  ui::testing::HeldAside aside;
  ui::DxfImports imports(s(), aside.runner());
  startCoreDxfImport(imports, s(), ui::testing::dxfFileOf("core.dxf", core));
  startCoreDxfImport(imports, s(), ui::testing::dxfFileOf("core.dxf", core));
  EXPECT_FALSE(st().latheImport) << "the drawing was read before the click returned";
  // Moving to another layer while two reads are pending means neither may be applied when it
  // finishes, though the layer that asked still exists.
  s().addOperation("l-face");
  ASSERT_NE(active()->id, bore);
  aside.finish(0);
  aside.finish(1);
  EXPECT_FALSE(st().latheImport) << "the core landed on another layer";

  // With the asking layer active again a new read lands. Its number is 2 because the earlier two
  // still count.
  s().selectLayer(bore);
  startCoreDxfImport(imports, s(), ui::testing::dxfFileOf("core.dxf", core));
  aside.finish(2);
  ASSERT_TRUE(st().latheImport);
  EXPECT_TRUE(st().latheImportCore);
}

TEST(RetitleWidthTool, NamesFollowTheTypedWidth) {
  struct Case {
    std::string name;
    double width;
    records::Units units;
    std::string expect;
  };
  // Widths are given in inches and the last argument sets how they are written: 0.25 becomes 6.35
  // mm. Inch names keep at least one decimal for whole numbers and as many as 0.0625 needs. A name
  // that is not a known tool title followed by a number is returned untouched.
  const Case cases[] = {
      {"Grooving tool, 0.125 wide", 0.125, records::Units::In, "Grooving tool, 0.125 wide"},
      {"Grooving tool, 0.125 wide", 0.1, records::Units::In, "Grooving tool, 0.10 wide"},
      {"Cutoff tool, 0.125 wide", 1, records::Units::In, "Cutoff tool, 1.0 wide"},
      {"  Cutoff tool, 3.2 mm wide ", 0.0625, records::Units::In, "Cutoff tool, 0.0625 wide"},
      {"Grooving tool, 0.125 wide", 0.25, records::Units::Mm, "Grooving tool, 6.35 mm wide"},
      {"Grooving tool, 0.125 wide", 1, records::Units::Mm, "Grooving tool, 25.4 mm wide"},
      {"My grooving insert", 0.1, records::Units::In, "My grooving insert"},
      {"Grooving tool, abc wide", 0.1, records::Units::In, "Grooving tool, abc wide"},
  };
  for (const Case& c : cases) EXPECT_EQ(retitleWidthTool(c.name, c.width, c.units), c.expect) << c.name;
}

TEST_F(LatheSectionTest, GrooveBoxFieldsSwapInsideAndRefuseAnInvertedBox) {
  s().addOperation("l-groove");
  // From diameter 1.5 down to 1.2, 0.25 long.
  StockBox box;
  // The radii are 0.75 and 0.6 in, and the 18 units between x = 350 and x = 332 make the width
  // 0.25 in.
  box.a = {350, 300 - 0.75 * 72};
  box.b = {332, 300 - 0.6 * 72};
  s().setLatheStock(box);
  LatheSectionVM v = vm();
  ASSERT_TRUE(v.groove.box);
  EXPECT_EQ(v.groove.upperLabel, "Top diameter");
  EXPECT_NEAR(v.groove.upperDia, 1.5, 1e-9);
  EXPECT_NEAR(v.groove.bottomDia, 1.2, 1e-9);
  // A bottom of 1.6 would lie above the top of 1.5, which breaks outer > inner, so the stored box
  // must stay exactly as it was. The width edit after it is valid and goes through.
  editGroove(s(), GrooveEdit::Bottom, 1.6);
  EXPECT_EQ(active()->lathe->stock, box);
  editGroove(s(), GrooveEdit::Width, 0.5);
  EXPECT_NEAR(vm().groove.box->width, 0.5, 1e-9);

  // The box itself does not change. Cutting from the inside starts at the smaller diameter, so the
  // upper and bottom fields trade values.
  s().updateLathe([](LatheOp& op) { op.inside = true; });
  v = vm();
  EXPECT_EQ(v.groove.upperLabel, "Bore diameter");
  EXPECT_NEAR(v.groove.upperDia, 1.2, 1e-9);
  EXPECT_NEAR(v.groove.bottomDia, 1.5, 1e-9);

  s().updateTool([](records::Tool& t) { t.name = "Grooving tool, 0.125 wide"; });
  editInsertWidth(s(), 0.1);
  EXPECT_EQ(active()->tool.name, "Grooving tool, 0.10 wide");
  EXPECT_EQ(active()->tool.diameter, 0.1);
}

TEST_F(LatheSectionTest, ThreadTypedInOnTheBarWithTheDefaultPitch) {
  selectCycle(LatheCycle::Face);
  s().setLatheStock(bar(2, 2));
  s().addOperation("l-thread");
  LatheSectionVM v = vm();
  EXPECT_TRUE(v.thread.showTypeItIn);
  EXPECT_DOUBLE_EQ(v.thread.pitchValue, 16);
  EXPECT_EQ(v.thread.passesPlaceholder, "12");
  // The 2 in bar puts the thread at radius 1, from Z zero and 1 in long. Once a line exists the
  // offer to type one in goes away.
  typeItIn(s());
  v = vm();
  ASSERT_TRUE(v.thread.line);
  EXPECT_NEAR(v.thread.line->r, 1, 1e-9);
  EXPECT_NEAR(v.thread.line->z0, 0, 1e-9);
  EXPECT_NEAR(v.thread.line->len, 1, 1e-9);
  EXPECT_FALSE(v.thread.showTypeItIn);
  EXPECT_EQ(v.thread.startLabel, "Starts at Z, from Z zero");

  // A thread of no length is refused and the old 1 in stays.
  editThread(s(), ThreadEdit::Length, 0.0);
  EXPECT_NEAR(vm().thread.line->len, 1, 1e-9);
  editThread(s(), ThreadEdit::StartZ, 0.25);
  EXPECT_NEAR(vm().thread.line->z0, 0.25, 1e-9);
  // Threads per inch are stored as a pitch, 1 / 20 = 0.05 in. Zero has no pitch, so the next edit
  // leaves 0.05 in place.
  editThreadPitch(s(), 20.0, true);
  EXPECT_DOUBLE_EQ(*active()->lathe->threadPitch, 0.05);
  editThreadPitch(s(), 0.0, true);
  EXPECT_DOUBLE_EQ(*active()->lathe->threadPitch, 0.05);
  // Zero passes clears the count to null, unlike the pitch, which keeps its last value.
  editThreadPasses(s(), 0.0);
  EXPECT_TRUE(active()->lathe->threadPasses.isNull());
}

TEST_F(LatheSectionTest, CutoffTransferTimeStartsAtTen) {
  s().addOperation("l-cutoff");
  // No transfer time is set here, so the 10 seconds read below are the view model's default.
  s().updateLathe([](LatheOp& op) { op.transfer = true; });
  const LatheSectionVM v = vm();
  EXPECT_TRUE(v.cutoff.transfer);
  EXPECT_EQ(v.cutoff.transferSec, 10);
  EXPECT_EQ(v.buttons.at(0).label, "Draw cutoff");
  EXPECT_NE(v.cutoff.summary.find("Drawing the cutoff is optional"), std::string::npos);
}

}  // namespace
}  // namespace quorrel::panels::operation
