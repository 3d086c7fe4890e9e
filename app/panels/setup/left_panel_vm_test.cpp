/*
 * Checks the left panel's logic against a real store built by StoreFixture, without widgets. Panel
 * stands in for the widget: it starts from initSections and must be refreshed after a store
 * change, since nothing notifies it. Most cases change the store, refresh, then compare the open
 * sections or the summary texts. The fixture's calibrated print has 72 page units per inch, which
 * the expected sizes rest on.
 */
#include "app/panels/setup/left_panel_vm.h"

#include <gtest/gtest.h>

#include "app/panels/setup/panel_testing.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::panels::setup {
namespace {

using records::LatheCycle;
using records::MachineType;
using records::Point;
using store::Mode;
using store::testing::boxShape;
using store::testing::StoreFixture;

// The panel's open sections, followed through store changes as the widget
// follows them.
struct Panel {
  // Takes the state as it is now, so a test sets up its starting point before making the Panel.
  // Changes made later count as changes of step or mode.
  explicit Panel(StoreFixture& f)
      : f(f), open(initSections(currentStep(f.st()), f.st().mode, activeCycleIsGrooveOrCutoff(f.st()))) {}
  void refresh() {
    open = updateSections(open, currentStep(f.st()), f.st().mode, activeCycleIsGrooveOrCutoff(f.st()));
  }
  // Closing leaves a false entry in the map, so those are skipped. The map is ordered by Section,
  // which gives the result a fixed order to compare.
  std::vector<Section> opened() const {
    std::vector<Section> out;
    for (const auto& [s, on] : open.open) {
      if (on) out.push_back(s);
    }
    return out;
  }
  StoreFixture& f;
  OpenSections open;
};

// A point has no area, so it can satisfy the stock step without giving the summary a box to
// measure.
records::SketchShape pointShape(Point p) {
  records::SketchShape s;
  s.kind = records::ShapeKind::Point;
  s.p = p;
  return s;
}

TEST(LeftPanel, WithoutAPrintTheScaleSectionIsOpenAndSummariesAreEmpty) {
  StoreFixture f;
  Panel p(f);
  EXPECT_EQ(currentStep(f.st()), Step::Scale);
  EXPECT_EQ(p.opened(), std::vector<Section>{Section::Scale});
  const SectionSummaries sum = sectionSummaries(f.st(), f.materials);
  EXPECT_EQ(sum.scale, Summary{});
  EXPECT_EQ(sum.stock, Summary{});
  EXPECT_EQ(sum.ops.text, "1 tool");
  // A mill without a print leaves the stock summary blank, but a lathe asks for its bar even then,
  // because the lathe branch does not look at whether a print is open.
  f.s().pickMachineType(MachineType::Lathe);
  EXPECT_EQ(sectionSummaries(f.st(), f.materials).stock, (Summary{"To do", Tag::ToDo}));
  EXPECT_EQ(sectionSummaries(f.st(), f.materials).setup.text.substr(0, 2), "Al");
  EXPECT_TRUE(sectionSummaries(f.st(), f.materials).setup.text.ends_with(", lathe"));
}

TEST(LeftPanel, StepChangesMoveTheOpenSection) {
  // Mill: calibrating closes Scale and opens Stock.
  {
    StoreFixture f;
    f.s().setPdf("part.pdf", 2, false);
    Panel p(f);
    EXPECT_EQ(sectionSummaries(f.st(), f.materials).scale, (Summary{"To do", Tag::ToDo}));
    // 36 page units stand for 1 inch, so the ratio is 72 / 36, the "1 : 2.000" expected below.
    f.s().setCalibration(1, {0, 0}, {36, 0}, 1);
    p.refresh();
    EXPECT_EQ(p.opened(), std::vector<Section>{Section::Stock});
    EXPECT_EQ(sectionSummaries(f.st(), f.materials).scale.text, "1 : 2.000");
    // A page that is not calibrated brings the step back to Scale.
    f.s().setPage(2);
    p.refresh();
    EXPECT_EQ(currentStep(f.st()), Step::Scale);
    EXPECT_EQ(p.opened(), std::vector<Section>{Section::Scale});
  }
  // Lathe: calibrating opens Centerline; the centerline then opens Stock.
  {
    StoreFixture f;
    f.s().setPdf("part.pdf", 1, false);
    f.s().pickMachineType(MachineType::Lathe);
    Panel p(f);
    f.s().setCalibration(1, {0, 0}, {72, 0}, 1);
    p.refresh();
    EXPECT_EQ(p.opened(), std::vector<Section>{Section::Center});
    // With the centerline set there is still no stock box and only one layer, so the step goes
    // from Center to Stock, not on to Ops.
    f.s().setCenterline(1, {0, 100}, {400, 100});
    p.refresh();
    EXPECT_EQ(p.opened(), std::vector<Section>{Section::Stock});
    EXPECT_EQ(sectionSummaries(f.st(), f.materials).center, (Summary{"Done", Tag::Done}));
  }
}

TEST(LeftPanel, MillStockStepCountsAnyShapeAndTwoLayersSkipIt) {
  StoreFixture f;
  f.openCalibratedPrint();
  EXPECT_EQ(currentStep(f.st()), Step::Stock);
  // One point moves the step on, yet there is no closed box, so the summary falls back to "Drawn".
  f.s().addSketch(1, pointShape({10, 10}));
  EXPECT_EQ(currentStep(f.st()), Step::Ops);
  EXPECT_EQ(sectionSummaries(f.st(), f.materials).stock.text, "Drawn");

  StoreFixture g;
  g.openCalibratedPrint();
  // No shape is drawn here: the second layer alone carries the step past Stock.
  g.s().addLayer(g.setup()->id);
  EXPECT_EQ(currentStep(g.st()), Step::Ops);
  EXPECT_EQ(sectionSummaries(g.st(), g.materials).ops.text, "2 tools");
}

TEST(LeftPanel, ModesOpenTheirSectionButNeverCloseIt) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().addLayer(f.setup()->id);  // at the ops step
  Panel p(f);
  EXPECT_EQ(p.opened(), std::vector<Section>{Section::Ops});
  f.s().setMode(Mode::SkBox);
  p.refresh();
  EXPECT_TRUE(p.open.isOpen(Section::Stock));
  f.s().setMode(Mode::Pan);
  p.refresh();
  EXPECT_TRUE(p.open.isOpen(Section::Stock));
  // Closed by hand to show that the section can be shut after a mode opened it.
  p.open = toggleSection(p.open, Section::Stock);
  EXPECT_FALSE(p.open.isOpen(Section::Stock));
  // The step is still Ops, so Scale can only have been opened by the mode.
  f.s().setMode(Mode::Calibrate);
  p.refresh();
  EXPECT_TRUE(p.open.isOpen(Section::Scale));

  struct Case {
    Mode mode;
    bool grooveOrCutoff;
    std::optional<Section> want;
  };
  const Case cases[] = {
      {Mode::LatheStock, false, Section::Stock},
      {Mode::LatheStock, true, std::nullopt},
      {Mode::LatheOutline, true, Section::Stock},
      {Mode::LatheDxf, false, Section::Stock},
      {Mode::LatheCenter, false, Section::Center},
      {Mode::CalView, false, Section::Scale},
      {Mode::SkMove, false, Section::Stock},
      {Mode::Measure, false, std::nullopt},
      {Mode::Pan, false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sectionForMode(c.mode, c.grooveOrCutoff), c.want) << modeName(c.mode);
}

TEST(LeftPanel, AGrooveBoxDrawDoesNotOpenStock) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().pickMachineType(MachineType::Lathe);
  f.s().setCenterline(1, {0, 100}, {400, 100});
  f.s().addOperation("l-groove");
  Panel p(f);
  ASSERT_TRUE(activeCycleIsGrooveOrCutoff(f.st()));
  // The step must already be past Stock. If the section were open from the start, the last check
  // would say nothing about the mode.
  ASSERT_FALSE(p.open.isOpen(Section::Stock));
  f.s().setMode(Mode::LatheStock);
  p.refresh();
  EXPECT_FALSE(p.open.isOpen(Section::Stock));
}

TEST(LeftPanel, MillSummaryMeasuresTheLargestClosedBoxOnly) {
  StoreFixture f;
  f.openCalibratedPrint();  // 72 page units per inch
  f.s().addSketch(1, boxShape({0, 0}, {288, 144}));
  records::SketchShape line;
  line.kind = records::ShapeKind::Line;
  // The line runs from the box's right edge out to 360. Were it measured too, the width would be
  // 360 / 72 = 5 in; the box alone gives 288 / 72 = 4 by 144 / 72 = 2.
  line.a = {288, 72};
  line.b = {360, 72};
  f.s().addSketch(1, line);
  EXPECT_EQ(sectionSummaries(f.st(), f.materials).stock.text, "4.0000 x 2.0000 in");
  f.s().setUnits(records::Units::Mm);
  // The same box in millimetres: 4 x 25.4 = 101.6 and 2 x 25.4 = 50.8, with one decimal fewer than
  // inches.
  EXPECT_EQ(sectionSummaries(f.st(), f.materials).stock.text, "101.600 x 50.800 mm");
}

TEST(LeftPanel, LatheBarSummaryAndSizeFields) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().pickMachineType(MachineType::Lathe);
  f.s().setCenterline(1, {0, 100}, {400, 100});
  // The second corner is 72 units from the centerline at y 100, so the bar is 1 in from axis to
  // edge and 2 in across.
  f.s().setLatheStock(records::StockBox{{0, 100}, {216, 28}, {}});  // 3 in long, 1 in radius
  EXPECT_EQ(sectionSummaries(f.st(), f.materials).stock.text, "2.0000 dia x 3.0000 in");
  const LeftFacts facts = leftFacts(f.st());
  ASSERT_TRUE(barFields(facts));
  EXPECT_DOUBLE_EQ(barFields(facts)->diameter, 2);
  EXPECT_FALSE(barStockFor(facts, 0.0, std::nullopt));
  EXPECT_FALSE(barStockFor(facts, std::nullopt, -1.0));
  // Only the diameter is typed, so the length has to come through unchanged.
  const auto box = barStockFor(facts, 4.0, std::nullopt);
  ASSERT_TRUE(box);
  // Stored and read back, so the check covers the way from inches to page units and back again.
  // That is why it allows a small tolerance.
  f.s().setBarStock(*box);
  const LeftFacts after = leftFacts(f.st());
  EXPECT_NEAR(after.bar->r, 2, 1e-9);
  EXPECT_NEAR(after.bar->len, 3, 1e-9);
}

TEST(LeftPanel, LatheStockImport) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().pickMachineType(MachineType::Lathe);
  f.s().setUnits(records::Units::Mm);
  // Unstated units read as the user's millimetres; stated units win.
  LatheImport unstated = latheStockImport("bar.dxf", testing::dxfWithLine(std::nullopt), f.st());
  ASSERT_EQ(unstated.shapes.size(), 1u);
  EXPECT_DOUBLE_EQ(unstated.shapes[0].b.x, 2 / 25.4);
  f.s().setUnits(records::Units::In);
  // The app is now in inches, but the drawing states millimetres, so its 2 still becomes 2 / 25.4.
  LatheImport mm = latheStockImport("bar.dxf", testing::dxfWithLine(4), f.st());
  EXPECT_DOUBLE_EQ(mm.shapes.at(0).b.x, 2 / 25.4);
  EXPECT_TRUE(mm.notice.empty());

  EXPECT_EQ(latheStockImport("bar.DWG", "x", f.st()).notice,
            "DWG files cannot be read. Save the drawing as DXF from your CAD system and import that.");
  // A file that reads but holds nothing to import has to end in a notice that names it, not in an
  // empty list of shapes.
  EXPECT_EQ(latheStockImport("empty.dxf", "0\nEOF\n", f.st()).notice,
            "No lines, arcs or polylines were found in \"empty.dxf\". It may be a binary DXF, or hold only "
            "splines.");
  // A finishing cycle cannot hold the stock, so a file that reads well is still stopped and no
  // shapes are passed on.
  f.s().setLatheCycle(LatheCycle::OdFinish);
  const LatheImport none = latheStockImport("bar.dxf", testing::dxfWithLine(1), f.st());
  EXPECT_EQ(none.notice, "Add a Face or OD rough layer to this setup first. The stock is kept on it.");
  EXPECT_TRUE(none.shapes.empty());
}

TEST(LeftPanel, ScaleAndMaterialWording) {
  EXPECT_EQ(scaleRatioText(72), "1 : 1.000");
  // 72 / 216 is a third, cut to three decimals. A page drawn larger than the part gives a ratio
  // below 1.
  EXPECT_EQ(scaleRatioText(216), "1 : 0.333");
  EXPECT_EQ(scaleRatioText(0), "");
  EXPECT_EQ(shortMaterialName("Aluminum (6061-T6)"), "Aluminum");
  EXPECT_EQ(shortMaterialName("Brass"), "Brass");
}

}  // namespace
}  // namespace quorrel::panels::setup
