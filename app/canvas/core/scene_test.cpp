/*
 * Checks two layers of output: the per-layer display lists, and the finished scene with its
 * primitives in drawing order. The display list tests build a store state by hand and pass it
 * straight to layerDisplayList, so neither a controller nor a page is involved. The scene tests
 * instead drive a real store and CanvasController, build a Scene and look primitives up by their
 * item name, comparing sizes, dashes and text rather than pixels. Drawing order is checked against
 * a table of rows, which has to list every item that the checked scenes contain.
 */
#include "app/canvas/core/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/canvas/core/canvas_test_page.h"
#include "app/estimate/mill_path.h"
#include "app/store/factories.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::canvas {
namespace {

using records::Feature;
using records::Layer;
using records::makeRef;
using records::Point;

// Feature ids are the layer id, an "f" and the path's index, so layer "L" gives "Lf0"; the contour
// test relies on that form. The paths are taken by value because their points are moved into the
// features.
Layer layerOf(std::string id, records::ToolType type, double dia, std::vector<std::vector<Point>> paths,
              std::string color = "#2266cc") {
  Layer l;
  l.id = id;
  l.color = std::move(color);
  l.tool.type = type;
  l.tool.diameter = dia;
  records::FeatureList fs;
  int i = 0;
  for (auto& pts : paths) {
    Feature f;
    f.id = id + "f" + std::to_string(i++);
    // isHoleLayer is asked about the layer itself, so the tool has to be filled in before this
    // loop runs.
    f.kind = store::isHoleLayer(l) ? records::FeatureKind::Holes : records::FeatureKind::Freehand;
    f.points = std::move(pts);
    fs.push_back(makeRef(f));
  }
  l.features = makeRef(fs);
  return l;
}

// Starts from the default operation and changes only the cut, so a test that depends on pass
// counts sets them itself.
records::MillOp cutOp(records::MillCut cut) {
  records::MillOp op = estimate::defaultMillOp();
  op.cut = cut;
  return op;
}

// A state with one mill setup holding the given layers, page 1 at 72 ppi.
store::State stateWith(std::vector<Layer> layers) {
  store::State s;
  records::Setup setup;
  setup.id = "s1";
  records::LayerList list;
  for (auto& l : layers) list.push_back(makeRef(l));
  setup.layers = makeRef(list);
  s.setups = makeRef(records::SetupList{makeRef(setup)});
  s.activeSetupId = "s1";
  // The two points lie 72 page units apart and stand for a length of 1, which gives the 72 ppi.
  // Only page 1 has an entry.
  s.calibrations = makeRef(records::CalibrationMap{{1, records::Calibration{{0, 0}, {72, 0}, 1, 72, {}}}});
  return s;
}

// Both outlines repeat their first point at the end, which makes them closed. The island lies 50
// units inside the square on every side.
const std::vector<Point> kSquare = {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}};
const std::vector<Point> kIsland = {{150, 150}, {250, 150}, {250, 250}, {150, 250}, {150, 150}};

TEST(LayerDisplayList, ContourPassesKeepThePartLineOnTheFinishingPassOnly) {
  Layer l = layerOf("L", records::ToolType::EndMill, 0.25, {kSquare});
  auto op = cutOp(records::MillCut::Contour);
  op.sidePasses = 2;
  op.finishPasses = 1;
  l.millOp = op;
  const auto list = layerDisplayList(stateWith({l}), 1);
  ASSERT_EQ(list.size(), 1u);
  const auto& fs = list[0].features;
  // Two side passes and one finishing pass make three features from one drawn path. The side
  // passes come first with a suffix on the id, and the finishing pass comes last under the
  // feature's own id.
  ASSERT_EQ(fs.size(), 3u);
  EXPECT_EQ(fs[0].id, "Lf0-side0");
  EXPECT_EQ(fs[1].id, "Lf0-side1");
  EXPECT_EQ(fs[2].id, "Lf0");
  EXPECT_FALSE(fs[0].traced);
  EXPECT_FALSE(fs[1].traced);
  EXPECT_EQ(fs[2].traced, kSquare);
  EXPECT_TRUE(list[0].fill.empty());
}

TEST(LayerDisplayList, PocketFillsBetweenOutlinesAndPerimeterNeedsClosedStock) {
  Layer pocket = layerOf("P", records::ToolType::EndMill, 0.25, {kSquare, kIsland});
  pocket.millOp = cutOp(records::MillCut::Pocket);
  Layer perim = layerOf("Q", records::ToolType::EndMill, 0.25, {kIsland});
  perim.millOp = cutOp(records::MillCut::Perimeter);
  store::State s = stateWith({pocket, perim});
  auto list = layerDisplayList(s, 1);
  ASSERT_EQ(list.size(), 2u);
  // Both outlines are kept as separate loops. Under the even-odd rule a point inside the island is
  // enclosed twice, so the island stays unfilled.
  EXPECT_EQ(list[0].fill.size(), 2u);
  EXPECT_TRUE(list[1].fill.empty());  // no closed stock shape
  // With stock, the largest closed shape bounds the perimeter fill.
  auto box = store::testing::boxShape({50, 50}, {400, 400});
  box.id = "b";
  s.sketch = makeRef(records::SketchList{makeRef(box)});
  list = layerDisplayList(s, 1);
  // The two loops are the stock box and the part outline, and the even-odd fill covers the
  // material between them. The stock comes first, as its corner at (50, 50) shows.
  ASSERT_EQ(list[1].fill.size(), 2u);
  EXPECT_EQ(list[1].fill[0].front(), (Point{50, 50}));
}

TEST(LayerDisplayList, HiddenLayersOtherSetupsAndOtherPagesDrawNothing) {
  Layer hidden = layerOf("H", records::ToolType::EndMill, 0.25, {kSquare});
  hidden.visible = false;
  Layer shown = layerOf("S", records::ToolType::EndMill, 0.25, {kSquare});
  store::State s = stateWith({hidden, shown});
  auto list = layerDisplayList(s, 1);
  ASSERT_EQ(list.size(), 1u);
  // The number is the layer's place in the setup, not in this list: the hidden layer still counts
  // as 1, so the only entry returned is 2.
  EXPECT_EQ(list[0].number, 2);
  // A visible layer keeps its entry on a page where it has no features; only the feature list is
  // empty. An active id that matches no setup, as below, gives no entries at all.
  EXPECT_TRUE(layerDisplayList(s, 2)[0].features.empty());
  s.activeSetupId = "other";
  EXPECT_TRUE(layerDisplayList(s, 1).empty());
}

// Both drill layers start at (10, 10), so without the sideways step their badges would cover each
// other. Hole badges also sit 24 px above their anchor, while the mill badge has no offset. The
// mill layer counts in the numbering but not in the steps to the right, so the second drill is
// number 3 yet moves only 20 px.
TEST(LayerDisplayList, SecondHoleBadgeSits20PxRightOfTheFirst) {
  Layer mill = layerOf("M", records::ToolType::EndMill, 0.25, {kSquare});
  Layer d1 = layerOf("D", records::ToolType::Drill, 0.25, {{{10, 10}, {20, 10}}});
  Layer d2 = layerOf("E", records::ToolType::Drill, 0.25, {{{10, 10}}});
  const auto badges = layerBadges(layerDisplayList(stateWith({mill, d1, d2}), 1));
  ASSERT_EQ(badges.size(), 3u);
  EXPECT_EQ(badges[0].dxPx, 0);
  EXPECT_EQ(badges[0].dyPx, 0);
  EXPECT_EQ(badges[1].dxPx, 0);
  EXPECT_EQ(badges[1].dyPx, -24);
  EXPECT_EQ(badges[2].dxPx, 20);
  EXPECT_EQ(badges[2].number, 3);
}

// Six digits give full alpha, 255. A missing "#" or a digit that is not hexadecimal gives no
// colour at all, not a partly read one.
TEST(CssColor, ReadsAlphaLast) {
  EXPECT_EQ(cssColor("#1F4E8C33"), (Rgba{0x1f, 0x4e, 0x8c, 0x33}));
  EXPECT_EQ(cssColor("#1d7a5a"), (Rgba{0x1d, 0x7a, 0x5a, 255}));
  EXPECT_FALSE(cssColor("1d7a5a"));
  EXPECT_FALSE(cssColor("#1d7a5g"));
}

// The tests ask for a scene when they need one, so the controller's notifications can be dropped.
struct NoUi : CanvasUi {
  void changed() override {}
  void copyText(const std::string&) override {}
};

// The store fixture and the ui are declared before the controller built on them, so they are
// destroyed after it. One builder serves all the builds of a test, so a test that changes the
// state between builds also covers the layer lists the builder keeps.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c = std::make_unique<CanvasController>(f.s(), ui, [] { return 0; });
    f.s().setPdf("part.pdf", 1, false);
    c->setPage(testing::testPage());
    f.openCalibratedPrint();
  }
  // The pointers lead into the scene passed in, so that scene must outlive the result. Tests that
  // read the primitives later keep the scene in a variable of its own.
  std::vector<const Prim*> items(const Scene& sc, std::string_view item) {
    std::vector<const Prim*> out;
    for (const auto& p : sc) {
      if (p.item == item) out.push_back(&p);
    }
    return out;
  }
  // The size of a length on the screen.
  static double onScreen(Len l, double scale) { return l.page(scale) * scale; }

  store::testing::StoreFixture f;
  NoUi ui;
  std::unique_ptr<CanvasController> c;
  SceneBuilder builder;
};

TEST_F(SceneTest, ZoomKeepsPixelSizesWhileTrueSizesGrow) {
  f.s().updateLayer([](Layer& l) {
    l.tool.type = records::ToolType::Drill;
    l.tool.diameter = 0.5;
  });
  f.s().addHolePoint(1, {200, 200});
  // The disc radius is a true size: 18 page units, so 18 px at scale 1 and 36 px at scale 2. The
  // badge radius is a pixel size: at scale 2 it is 4.5 page units, which is 9 px again on the
  // screen.
  for (double scale : {1.0, 2.0}) {
    c->setTransform({scale, 0, 0});
    const Scene sc = builder.build(*c);
    const auto disc = items(sc, "hole-disc");
    const auto badge = items(sc, "badge");
    ASSERT_EQ(disc.size(), 1u);
    ASSERT_EQ(badge.size(), 1u);
    EXPECT_NEAR(onScreen(disc[0]->r, scale), 18 * scale, 1e-9);  // 0.25 in at 72 ppi
    EXPECT_NEAR(onScreen(badge[0]->r, scale), 9, 1e-9);
    EXPECT_NEAR(onScreen(items(sc, "hole-ring")[0]->style.width, scale), 2, 1e-9);
  }
}

TEST_F(SceneTest, SpotDrillShallowerThanItsTipDrawsASmallerHole) {
  f.s().updateLayer([](Layer& l) {
    l.tool.type = records::ToolType::SpotDrill;
    l.tool.diameter = 0.5;
    l.tool.tipAngle = 90;
    l.holeDepth = 0.1;
  });
  f.s().addHolePoint(1, {200, 200});
  c->setTransform({1, 0, 0});
  const Scene sc = builder.build(*c);
  const auto disc = items(sc, "hole-disc");
  ASSERT_EQ(disc.size(), 1u);
  // A 90 degree tip has a half angle of 45 degrees, so the hole's radius equals its depth: 0.1 in,
  // or 7.2 page units. The tool's full radius of 0.25 in would be reached only at a depth of 0.25
  // in.
  EXPECT_NEAR(disc[0]->r.page(1), 0.1 * 72, 1e-9);  // 0.2 in across
}

TEST_F(SceneTest, StockSelectionAndPreviewDraw) {
  f.s().addSketch(1, store::testing::boxShape({100, 100}, {244, 172}));
  c->setTransform({1, 0, 0});
  Scene sc = builder.build(*c);
  const auto stock = items(sc, "stock");
  ASSERT_EQ(stock.size(), 1u);
  EXPECT_EQ(stock[0]->style.width.v, 2.5);  // selected
  EXPECT_EQ(stock[0]->style.dashPx, (std::vector<double>{9, 5}));
  const auto size = items(sc, "size-label");
  ASSERT_EQ(size.size(), 1u);
  // The box is 144 by 72 page units, and dividing by 72 ppi gives 2 by 1 in.
  EXPECT_EQ(size[0]->text, "2.000 x 1.000 in");
  // The selected shape gets one handle per snap point, so the expected count comes from the same
  // geometry function instead of a fixed number.
  EXPECT_EQ(items(sc, "handle").size(), geometry::snapPoints(*f.st().sketch->at(0)).size());
  // Hidden stock draws nothing.
  f.s().setShowStock(false);
  const Scene hidden = builder.build(*c);
  EXPECT_TRUE(items(hidden, "stock").empty());
}

TEST_F(SceneTest, LatheSetupWithoutCenterlineShowsItsStockBoxesDashed) {
  f.s().useMachineType(records::MachineType::Lathe);
  f.s().updateLathe([](records::LatheOp& op) { op.stock = records::StockBox{{100, 100}, {300, 150}, {}}; });
  c->setTransform({1, 0, 0});
  const Scene before = builder.build(*c);
  const auto boxes = items(before, "lathe-box");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0]->style.dashPx, (std::vector<double>{8, 5}));
  // With a centerline the boxes give way to the frame's overlays.
  f.s().setCenterline(1, {50, 100}, {500, 100});
  // The stock box is still set on the layer here; only the centerline was added, so that alone
  // makes the boxes go.
  const Scene after = builder.build(*c);
  EXPECT_TRUE(items(after, "lathe-box").empty());
  EXPECT_EQ(items(after, "centerline").size(), 1u);
}

TEST_F(SceneTest, AThreadIsADashedBandOnItsMaterialSide) {
  f.s().useMachineType(records::MachineType::Lathe);
  f.s().setLatheCycle(records::LatheCycle::Thread);
  f.s().setCenterline(1, {50, 300}, {500, 300});
  // A thread drawn above the axis, 0.5 in from it.
  f.s().updateLathe([](records::LatheOp& op) { op.profile = std::vector<Point>{{100, 264}, {300, 264}}; });
  // The axis at y 300 is below the thread at y 264, and y grows downward, so toward the axis means
  // a larger y. The band is 8 px wide and its middle is moved by half of that, which puts one edge
  // on the drawn line. The move is 4 page units at scale 1 and 2 at scale 2, giving y 268 and 266.
  for (const double scale : {1.0, 2.0}) {
    c->setTransform({scale, 0, 0});
    const Scene sc = builder.build(*c);
    const auto thread = items(sc, "lathe-thread");
    ASSERT_EQ(thread.size(), 1u);
    EXPECT_EQ(thread[0]->style.dashPx, (std::vector<double>{1.5, 3}));
    EXPECT_EQ(thread[0]->style.width, px(8));
    EXPECT_EQ(thread[0]->style.opacity, 0.7);
    // An outside thread is cut into the bar: 4 px toward the axis.
    for (const Point& p : thread[0]->paths.at(0)) EXPECT_NEAR(p.y, 264 + 4 / scale, 1e-9);
    EXPECT_EQ(items(sc, "lathe-profile").size(), 1u);
  }
  // An inside thread is cut into the wall, away from the axis.
  f.s().updateLathe([](records::LatheOp& op) { op.inside = true; });
  // The view is still at scale 2 from the loop's last round, so the 4 px move is 2 page units, now
  // toward smaller y.
  const Scene inside = builder.build(*c);
  for (const Point& p : items(inside, "lathe-thread").at(0)->paths.at(0)) EXPECT_NEAR(p.y, 264 - 2, 1e-9);
  // Not while its own line is being traced.
  f.s().setMode(Mode::LatheProfile);
  // The temporary scene lasts until the end of this statement, which is long enough because only
  // the emptiness of the result is read.
  EXPECT_TRUE(items(builder.build(*c), "lathe-thread").empty());
}

TEST_F(SceneTest, OnlyTheStockLayerDrawsTheSetupsStock) {
  f.s().useMachineType(records::MachineType::Lathe);
  f.s().setLatheCycle(records::LatheCycle::OdRough);
  f.s().setCenterline(1, {50, 300}, {500, 300});
  f.s().setStockOutline({{400, 300}, {400, 250}, {300, 250}, {300, 260}, {100, 260}, {100, 300}},
                        Point{400, 300}, false);
  // Makes sure the outline was stored before the second layer is added, since the rest of the test
  // depends on it.
  ASSERT_TRUE(f.active()->lathe->stockOutline);
  // A second OD rough layer works from the same stock but has no box of its
  // own: it must not draw the bar's rectangle over the shaped outline.
  f.s().addOperation("l-od");
  c->setTransform({1, 0, 0});
  const Scene sc = builder.build(*c);
  const auto stock = items(sc, "lathe-stock");
  // One item for two layers shows that the second layer added no stock of its own. The point count
  // then tells the stepped outline, given as six points, from a plain rectangle.
  ASSERT_EQ(stock.size(), 1u);
  EXPECT_EQ(stock[0]->paths.at(0).size(), 8u);  // the outline closed down to the axis
}

// The drawing order, by the row each item is drawn in: a later row covers
// an earlier one. An item drawn in two places lists both rows.
const std::map<std::string, std::vector<double>, std::less<>> kDrawingRows = {
    {"shadow", {1}},
    {"page", {2}},
    {"band-text", {2.1}},
    {"band", {2.1}},
    {"pick-text", {2.2}},
    {"stock", {3}},
    {"stock-preview", {3}},
    {"handle", {4}},
    {"size-label", {4}},
    {"pick", {5}},
    {"pick-line", {5}},
    {"layer-fill", {6}},
    {"layer-band", {6}},
    {"layer-line", {7}},
    {"hole-line", {8}},
    {"hole-disc", {8}},
    {"hole-ring", {8}},
    {"hole-dot", {8}},
    {"part-line", {9}},
    {"badge", {10}},
    {"badge-number", {10}},
    {"draw-band", {11}},
    {"draw-line", {11}},
    {"lathe-box", {12}},
    {"centerline", {13}},
    {"lathe-groove-box", {14}},
    {"lathe-plunge", {14}},
    {"lathe-thread", {14}},
    {"lathe-stock", {14}},
    {"lathe-core", {14}},
    {"lathe-pass", {14}},
    {"lathe-pass-line", {14}},
    {"lathe-face", {14}},
    {"lathe-drill", {14}},
    {"lathe-finish", {14}},
    {"lathe-profile", {14}},
    {"centerline-preview", {15}},
    {"box-preview", {16}},
    {"contour-preview", {17}},
    {"trace-chain", {18}},
    {"trace-start", {18}},
    {"trace-preview", {18, 19}},
    {"follow-ring", {19}},
    {"cutter-label", {20}},
    {"circle-ring", {21}},
    {"hole-pick", {22}},
    {"align-guide", {23}},
    {"hole-guide", {24}},
    {"hole-guide-ring", {24}},
    {"align-ring", {25}},
    {"view", {26}},
    {"view-label", {26}},
    {"view-preview", {27}},
    {"line", {28, 33}},
    {"suggestion-line", {29}},
    {"suggestion-tick", {29}},
    {"suggestion-box", {29}},
    {"centerline-suggestion", {30}},
    {"scale-reference", {31}},
    {"scale-reference-label", {31}},
    {"sight", {32}},
    {"click", {18, 34}},
    {"measure", {35}},
    {"measure-dot", {35}},
    {"tool-circle", {36}},
    {"cursor", {37}},
};

// Every item of the scene comes in a row at or after the row of the item
// before it.
void expectDrawingOrder(const Scene& sc) {
  // Holds the row reached so far and never goes back. Items in the same row may come in any order
  // among themselves.
  double row = 0;
  std::string before = "the start";
  for (const Prim& p : sc) {
    const auto rows = kDrawingRows.find(p.item);
    // An item missing from the table fails here, so a newly introduced item needs a row before its
    // scene can pass. These assertions leave only this function, and the calling test goes on.
    ASSERT_NE(rows, kDrawingRows.end()) << p.item << " has no place in the drawing order";
    const auto next =
        std::find_if(rows->second.begin(), rows->second.end(), [&](double r) { return r >= row; });
    ASSERT_NE(next, rows->second.end()) << p.item << " is drawn after " << before;
    row = *next;
    before = p.item;
  }
}

TEST_F(SceneTest, PreviewsAndGuidesComeInTheirPlacesOfTheDrawingOrder) {
  c->resize({800, 600});
  c->setTransform({1, 0, 0});
  // A detail view, drawn in every mode, over the tracing previews and under
  // the sight lines and cursors.
  f.s().addView(1, {420, 560}, {600, 780}, {430, 700}, {502, 700}, 1);
  const auto has = [&](const Scene& sc, std::string_view item) { return !items(sc, item).empty(); };

  // A line traced on the print, the pointer beyond its end.
  f.s().setMode(Mode::MillProfile);
  c->switchSubTool(SubTool::Line);
  for (const Point p : {Point{150, 120}, Point{300, 120}}) {
    // Alt takes the pointer's position exactly, without snapping to the print or aligning to
    // earlier corners, so the chain runs through just these two points.
    c->press(p, Button::Left, {.alt = true});
    c->release(p, Button::Left, {.alt = true});
  }
  c->move({300, 160}, {});
  Scene sc = builder.build(*c);
  // The order check passes for items that are absent, so each scene is first shown to contain the
  // ones it was set up for.
  ASSERT_TRUE(has(sc, "contour-preview") && has(sc, "trace-chain") && has(sc, "trace-preview"));
  ASSERT_TRUE(has(sc, "view") && has(sc, "sight"));
  {
    // Names the stage in any failure reported from the shared check; the braces end the label
    // before the next stage.
    SCOPED_TRACE("tracing");
    expectDrawingOrder(sc);
  }

  // A drill over one of the print's circles, one hole picked.
  f.s().clearFeatures();
  f.s().setToolType(records::ToolType::Drill);
  // The picked hole is away from the circle the pointer moves to, so the scene holds a finished
  // hole and a highlighted candidate together.
  f.s().addHolePoint(1, {100, 420});
  f.s().setMode(Mode::Draw);
  c->move({150, 350}, {});
  sc = builder.build(*c);
  ASSERT_TRUE(has(sc, "hole-pick") && has(sc, "hole-disc") && has(sc, "cursor") && has(sc, "view"));
  {
    SCOPED_TRACE("picking holes");
    expectDrawingOrder(sc);
  }

  // Measuring: a pair measured and the first click of the next.
  f.s().setMode(Mode::Measure);
  // The first two clicks complete a pair and the third opens another, so a finished measurement
  // and a pending click are in the same scene. The move that follows gives the open pair a pointer
  // position.
  for (const Point p : {Point{100, 540}, Point{500, 540}, Point{100, 100}}) {
    c->press(p, Button::Left, {});
    c->release(p, Button::Left, {});
  }
  c->move({200, 100}, {});
  sc = builder.build(*c);
  ASSERT_TRUE(has(sc, "measure") && has(sc, "line") && has(sc, "click") && has(sc, "scale-reference"));
  {
    SCOPED_TRACE("measuring");
    expectDrawingOrder(sc);
  }
}

}  // namespace
}  // namespace quorrel::canvas
