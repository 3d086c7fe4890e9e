/*
 * Checks the stock panel's values by filling a store through its fixture, building a view and
 * comparing sizes, texts and turned or offset shapes with worked numbers. Each test sets up its
 * own data, so none depends on another. Notices are compared word for word, so a change of wording
 * has to be made here too. Shape scaling from the import flow is covered as well.
 */
#include "app/panels/setup/stock_panel_vm.h"

#include <gtest/gtest.h>

#include "app/panels/setup/panel_testing.h"
#include "app/store/store_test_fixture.h"
#include "app/ui/dxf_import_flow.h"

namespace quorrel::panels::setup {
namespace {

using records::Point;
using records::ShapeKind;
using store::testing::boxShape;
using store::testing::StoreFixture;

// A calibrated page (72 units per inch) with a 2 x 1 in box on it.
struct BoxPage : StoreFixture {
  BoxPage() {
    openCalibratedPrint();
    s().addSketch(1, boxShape({72, 72}, {216, 144}));
    // With the selection cleared, tests on this page rely on the view picking the only shape by
    // itself.
    s().selectSketch(std::nullopt);
  }
  geometry::ShapeDims dimsOf(const records::SketchShape& shape) const { return geometry::shapeDims(shape); }
};

TEST(StockPanel, ASingleShapeIsSelectedAndSized) {
  BoxPage f;
  const StockPanelView v = stockPanelView(f.st());
  ASSERT_TRUE(v.editing);
  // The box spans 144 by 72 page units, which at 72 per inch is 2 by 1 inches, written with three
  // decimals.
  EXPECT_EQ(v.readout, "2.000 x 1.000 in");
  EXPECT_EQ(v.heading, "Box: type a size to change it");
  ASSERT_EQ(v.sizes.size(), 2u);
  EXPECT_EQ(v.sizes[0].label, "Length, left to right");
  EXPECT_DOUBLE_EQ(v.sizes[0].value, 2);
  EXPECT_DOUBLE_EQ(v.sizes[1].value, 1);
  EXPECT_TRUE(v.offsetOffered);
  EXPECT_EQ(v.offsetNote, "Plus is bigger, minus is smaller.");
  f.s().setUnits(records::Units::Mm);
  // A view is a snapshot, so it is built again after the change of units: 2 x 25.4 is 50.80, with
  // two decimals for millimeters.
  EXPECT_EQ(stockPanelView(f.st()).readout, "50.80 x 25.40 mm");
}

TEST(StockPanel, OffsetCopies) {
  BoxPage f;
  const StockPanelView v = stockPanelView(f.st());
  struct Case {
    double d;
    std::optional<std::pair<double, double>> size;
  };
  // An offset moves both opposite sides, so each size changes by twice the distance: 2 + 2 x 0.25
  // is 2.5. At -0.5 the height becomes 1 - 1 = 0, and no copy is expected.
  const Case cases[] = {{0.25, {{2.5, 1.5}}}, {-0.25, {{1.5, 0.5}}}, {-0.5, std::nullopt}};
  for (const Case& c : cases) {
    const auto copy = offsetCopy(v, c.d);
    ASSERT_EQ(copy.has_value(), c.size.has_value()) << c.d;
    if (!copy) continue;
    const auto dims = geometry::shapeDims(*copy);
    // shapeDims measures in page units, so the result is divided by 72 to compare inches.
    EXPECT_NEAR(*dims.width / 72, c.size->first, 1e-9);
    EXPECT_NEAR(*dims.height / 72, c.size->second, 1e-9);
  }
  EXPECT_FALSE(offsetCopy(v, 0.0));
  EXPECT_FALSE(offsetCopy(v, std::nullopt));

  // A left-to-right line offsets upward on screen (smaller y).
  StoreFixture g;
  g.openCalibratedPrint();
  records::SketchShape line;
  line.kind = ShapeKind::Line;
  line.a = {0, 100};
  line.b = {100, 100};
  g.s().addSketch(1, line);
  const StockPanelView lv = stockPanelView(g.st());
  EXPECT_EQ(lv.offsetNote, "Plus is left of the drawing direction, minus is right.");
  const auto up = offsetCopy(lv, 0.25);
  ASSERT_TRUE(up);
  // A quarter inch is 0.25 x 72 = 18 page units, which takes the line from y 100 to 82.
  EXPECT_NEAR(up->a.y, 100 - 18, 1e-9);
}

TEST(StockPanel, AGroupTurnsAboutItsCommonBoxAndShowsNoSizes) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().addSketchGroup(1, {boxShape({0, 0}, {100, 50}), boxShape({100, 0}, {200, 50})});
  // A third box outside the group, there to show that it stays out of the selection ids, the
  // centre and the turn.
  f.s().addSketch(1, boxShape({400, 400}, {410, 410}));
  // Selecting one member is enough for the view to take in the whole group.
  f.s().selectSketch((*f.st().sketch)[0]->id);
  const StockPanelView v = stockPanelView(f.st());
  ASSERT_TRUE(v.editing);
  EXPECT_TRUE(v.grouped);
  EXPECT_EQ(v.heading, "Imported outline: type a size to change it");
  EXPECT_TRUE(v.sizes.empty());
  EXPECT_FALSE(v.offsetOffered);
  EXPECT_EQ(v.selectionIds.size(), 2u);
  // The two boxes together span 0 to 200 by 0 to 50, so their middle is (100, 25).
  EXPECT_EQ(v.centre, (Point{100, 25}));
  const auto turned = turnedSelection(v, false);
  ASSERT_EQ(turned.size(), 2u);
  f.s().replaceSketchMany(turned, true);
  const auto box =
      geometry::shapesBBox(std::vector<records::SketchShape>{*(*f.st().sketch)[0], *(*f.st().sketch)[1]});
  ASSERT_TRUE(box);
  // The quarter turn swaps the common box's 200 by 50 into 50 by 200 about (100, 25), so x runs
  // from 75 to 125 and y starts at 25 - 100 = -75.
  EXPECT_NEAR(box->x0, 75, 1e-9);
  EXPECT_NEAR(box->x1, 125, 1e-9);
  EXPECT_NEAR(box->y0, -75, 1e-9);
}

TEST(StockPanel, PointsDoNotCountForTheReadout) {
  StoreFixture f;
  f.openCalibratedPrint();
  EXPECT_EQ(stockPanelView(f.st()).readout, kNoneDrawn);
  EXPECT_FALSE(stockPanelView(f.st()).showHint);
  records::SketchShape p;
  p.kind = ShapeKind::Point;
  p.p = {10, 10};
  f.s().addSketch(1, p);
  // Two points are needed: a single one would be picked as the selection, and the hint would not
  // show.
  f.s().addSketch(1, p);
  f.s().selectSketch(std::nullopt);
  const StockPanelView v = stockPanelView(f.st());
  EXPECT_EQ(v.readout, kNoneDrawn);
  EXPECT_TRUE(v.showHint);
}

TEST(StockPanel, ImportNotices) {
  struct Case {
    std::size_t n;
    bool stated;
    records::Units units;
    std::vector<std::string> skipped;
    std::string want;
    // Placed last with a default, so that rows with nothing left out can omit it.
    std::size_t leftOut = 0;
  };
  const std::string head = " from \"a.dxf\" as stock. Drag it into place or use Position.";
  const Case cases[] = {
      {1, true, records::Units::In, {}, "Imported 1 shape" + head},
      {3, true, records::Units::Mm, {}, "Imported 3 shapes" + head},
      {2,
       false,
       records::Units::In,
       {},
       "Imported 2 shapes" + head + " The file does not state its units, so it was read as inches."},
      {1,
       false,
       records::Units::Mm,
       {"SPLINE", "TEXT"},
       "Imported 1 shape" + head +
           " The file does not state its units, so it was read as millimeters. Not read: SPLINE, TEXT."},
      {2,
       true,
       records::Units::In,
       {},
       "Imported 2 shapes" + head + " Left out: 3 shapes whose size could not be read.",
       3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(importNotice(c.n, "a.dxf", c.stated, c.units, c.skipped, c.leftOut), c.want);

  const MillImport mm = millStockImport("a.dxf", testing::dxfWithLine(4, true), records::Units::In);
  ASSERT_TRUE(mm.ok);
  // The line's end lies 2 drawing units along x. The file's own millimeters win over the inches
  // passed in, and the result is in inches.
  EXPECT_DOUBLE_EQ(mm.shapes.at(0).b.x, 2 / 25.4);
  EXPECT_EQ(mm.notice, "Imported 1 shape" +
                           std::string(" from \"a.dxf\" as stock. Drag it into place or use Position.") +
                           " Not read: SPLINE.");
  // The mixed-case ending checks that a DWG file is recognized whatever the case of its name, even
  // with no content.
  const MillImport dwg = millStockImport("a.Dwg", "", records::Units::In);
  EXPECT_FALSE(dwg.ok);
  EXPECT_EQ(dwg.notice,
            "DWG files cannot be read. Save the drawing as DXF from your CAD system and import that.");
  // One line of text makes no code and value pair, so no shape is read and the failure notice
  // comes back.
  EXPECT_EQ(
      millStockImport("b.dxf", "junk", records::Units::In).notice,
      "No lines, arcs, circles or polylines were found in \"b.dxf\". It may be a binary DXF, or hold only "
      "splines.");
}

TEST(StockPanel, ScaleShape) {
  records::SketchShape c;
  c.kind = ShapeKind::Circle;
  c.c = {2, 4};
  c.r = 1;
  const auto sc = ui::scaleShape(c, 25.4);
  // Scaling works from the origin, so the centre moves as well as the radius growing: 2 x 25.4 is
  // 50.8 and 4 x 25.4 is 101.6.
  EXPECT_EQ(sc.c, (Point{50.8, 101.6}));
  EXPECT_DOUBLE_EQ(sc.r, 25.4);
  records::SketchShape p;
  p.kind = ShapeKind::Poly;
  p.pts = {{1, 1}, {2, 3}};
  p.closed = true;
  const auto sp = ui::scaleShape(p, 2);
  // The closed flag has to survive scaling, or the outline would lose its last side.
  EXPECT_TRUE(sp.closed);
  EXPECT_EQ(sp.pts, (std::vector<Point>{{2, 2}, {4, 6}}));
}

TEST(StockPanel, ToolTitles) {
  // The disabled reason is given even for a tool that has no title of its own when enabled.
  EXPECT_EQ(stockToolTitle(store::Mode::SkBox, false), "Scale the print first");
  EXPECT_EQ(stockToolTitle(store::Mode::SkBox, true), "");
  EXPECT_EQ(stockToolTitle(store::Mode::SkMove, true),
            "Click a stock shape to select it, drag it, or type its size");
}

}  // namespace
}  // namespace quorrel::panels::setup
