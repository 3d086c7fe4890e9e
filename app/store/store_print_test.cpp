// Print, scale, sketch, feature, hole, lathe-stock and view-state actions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/store/store_test_fixture.h"

namespace quorrel::store {
namespace {

using testing::boxShape;
using testing::StoreFixture;

// --- scales and sketch ---------------------------------------------------------

TEST(StorePrint, CalibrationRefusesUnusableInputAndKeepsDetailViews) {
  // Equal points give a pixel distance of 0 and the second call a real length of 0. Neither yields
  // a usable scale, so no entry may appear for the page.
  StoreFixture f;
  f.s().setCalibration(1, {0, 0}, {0, 0}, 1);
  f.s().setCalibration(1, {0, 0}, {10, 0}, 0);
  EXPECT_TRUE(f.st().calibrations->empty());
  // The scale is pixel distance over real length: hypot(30, 40) = 50, and 50 / 2 = 25 pixels per
  // unit.
  f.s().setCalibration(1, {0, 0}, {30, 40}, 2);
  EXPECT_DOUBLE_EQ(f.st().calibrations->at(1).ppi, 25);

  // The corners arrive in mixed order, and the view stores them sorted with the smaller x and y
  // first. Its own scale comes from the second pair of points, 100 / 1, independent of the page's
  // 25.
  f.s().addView(1, {50, 80}, {10, 20}, {0, 0}, {0, 100}, 1);
  ASSERT_EQ(f.st().views->size(), 1u);
  const records::DetailView& v = f.st().views->front();
  EXPECT_EQ((std::array{v.x0, v.y0, v.x1, v.y1}), (std::array{10.0, 20.0, 50.0, 80.0}));
  EXPECT_DOUBLE_EQ(v.ppi, 100);

  // A second calibration overwrites the page's entry, 72 / 1 in place of 25, while the detail view
  // with its own scale stays.
  f.s().setCalibration(1, {0, 0}, {72, 0}, 1);
  EXPECT_DOUBLE_EQ(f.st().calibrations->at(1).ppi, 72);
  EXPECT_EQ(f.st().views->size(), 1u);
}

TEST(StorePrint, DeletingAGroupedShapeTakesTheGroupAndTheSelection) {
  StoreFixture f;
  f.s().addSketch(1, boxShape({0, 0}, {1, 1}));
  const std::string single = f.st().sketch->front()->id;
  // Adding a group selects its first shape, not its last. Both shapes carry the same group value,
  // which the delete below relies on.
  f.s().addSketchGroup(1, {boxShape({0, 0}, {2, 2}), boxShape({0, 0}, {3, 3})});
  ASSERT_EQ(f.st().sketch->size(), 3u);
  const records::SketchShape& first = *(*f.st().sketch)[1];
  EXPECT_EQ(f.st().selectedSketchId, first.id);
  EXPECT_TRUE(first.group);
  EXPECT_EQ(first.group, (*f.st().sketch)[2]->group);

  // The second member is deleted while the first is the selected one. The whole group goes, so the
  // selection must be cleared too or it would name a shape that is gone. The ungrouped shape
  // stays.
  f.s().deleteSketch((*f.st().sketch)[2]->id);
  ASSERT_EQ(f.st().sketch->size(), 1u);
  EXPECT_EQ(f.st().sketch->front()->id, single);
  EXPECT_FALSE(f.st().selectedSketchId);

  // A newly added shape becomes the selection. Deleting another shape afterwards must not clear
  // it.
  f.s().addSketch(1, boxShape({0, 0}, {4, 4}));
  f.s().deleteSketch(single);
  EXPECT_EQ(f.st().sketch->size(), 1u);
  EXPECT_TRUE(f.st().selectedSketchId);  // the selected shape stayed
}

TEST(StorePrint, ReplaceSketchKeepsIdPageAndGroup) {
  StoreFixture f;
  f.s().addSketchGroup(2, {boxShape({0, 0}, {2, 2})});
  // This is a copy of the record, not a reference into the list, so the old values can still be
  // compared after the replacement.
  const records::SketchShape before = *f.st().sketch->front();
  records::SketchShape circle;
  circle.kind = records::ShapeKind::Circle;
  circle.c = {5, 5};
  circle.r = 3;
  // The page differs from the group's page 2 on purpose. The replacement supplies kind and
  // geometry, while id, page and group are taken from the old shape.
  circle.page = 9;
  f.s().replaceSketch(before.id, circle);
  const records::SketchShape& after = *f.st().sketch->front();
  EXPECT_EQ(after.kind, records::ShapeKind::Circle);
  EXPECT_EQ(after.id, before.id);
  EXPECT_EQ(after.page, 2);
  EXPECT_EQ(after.group, before.group);
}

TEST(StorePrint, SetPdfKeepsOrClearsTheWorkOnThePrint) {
  // Both passes build the same work in a new fixture, so each expectation can be written in terms
  // of keep.
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "keep" : "clear");
    StoreFixture f;
    f.openCalibratedPrint();
    f.s().addView(1, {0, 0}, {9, 9}, {0, 0}, {9, 0}, 1);
    f.s().addSketch(1, boxShape({0, 0}, {9, 9}));
    records::Feature trace;
    trace.points = {{0, 0}, {5, 5}};
    // The depth is a layer setting, not work drawn on the print, so it has to survive both passes
    // while the feature on the same layer does not.
    f.s().updateLayer([](records::Layer& l) { l.totalDepth = 0.4; });
    f.s().addFeature(trace);
    // From here on the calls act on the new lathe setup. The centerline and stock are therefore
    // looked up at setup index 1 below, and the milling feature at index 0.
    f.s().addSetup(records::MachineType::Lathe);
    f.s().setCenterline(1, {0, 100}, {300, 102});
    f.s().setLatheStock(records::StockBox{{0, 100}, {200, 50}, {}});
    // Leaving page 1 first makes the return to it visible. The page goes back to 1 whether or not
    // the work is kept.
    f.s().setPage(2);

    f.s().setPdf("other.pdf", 3, keep);
    EXPECT_EQ(f.st().pdfName, "other.pdf");
    EXPECT_EQ(f.st().page, 1);
    EXPECT_EQ(f.st().pageCount, 3);
    EXPECT_EQ(f.st().calibrations->empty(), !keep);
    EXPECT_EQ(f.st().views->empty(), !keep);
    EXPECT_EQ(f.st().sketch->empty(), !keep);
    EXPECT_EQ(f.layer(0, 0)->features->empty(), !keep);
    EXPECT_EQ(f.setup(1)->centerline.has_value(), keep);
    EXPECT_EQ(f.layer(1, 0)->lathe->stock.has_value(), keep);
    EXPECT_DOUBLE_EQ(f.layer(0, 0)->totalDepth, 0.4);  // settings stay
  }
}

// --- features and hole groups --------------------------------------------------------

TEST(StorePrint, AFeatureNeedsTwoPointsAndAnUnlockedLayer) {
  StoreFixture f;
  records::Feature one;
  one.points = {{1, 1}};
  f.s().addFeature(one);
  EXPECT_TRUE(f.active()->features->empty());
  records::Feature two;
  // The kind is set to Holes to show that addFeature does not keep it: the stored feature is
  // Freehand. Hole features are made through the hole point calls instead.
  two.kind = records::FeatureKind::Holes;
  two.points = {{1, 1}, {2, 2}};
  f.s().updateLayer([](records::Layer& l) { l.locked = true; });
  f.s().addFeature(two);
  EXPECT_TRUE(f.active()->features->empty());
  // A locked layer still accepts updateLayer, otherwise it could never be unlocked this way.
  f.s().updateLayer([](records::Layer& l) { l.locked = false; });
  f.s().addFeature(two);
  ASSERT_EQ(f.active()->features->size(), 1u);
  EXPECT_EQ(f.active()->features->front()->kind, records::FeatureKind::Freehand);
  // Reversing swaps the order of the points, so {1, 1}, {2, 2} now starts at {2, 2}.
  f.s().reverseFeature(f.active()->features->front()->id);
  EXPECT_EQ(f.active()->features->front()->points.front(), (records::Point{2, 2}));
}

// A tapped-hole group whose tap layer sits in a second setup.
class HoleGroup : public ::testing::Test {
 protected:
  // Moves the last layer, the tap, out of the first setup into a copy of that setup with its own
  // id and name. Setup 0 then holds face, spot and drill at indices 0 to 2, and setup 1 holds the
  // tap alone. The records are edited as copies and wrapped again with makeRef, and the tap is
  // selected after loading so that the tests start on it.
  void SetUp() override {
    f.openCalibratedPrint();
    f.s().addTappedHole();
    records::Project p = f.s().toProject();
    records::Setup first = *p.setups->front();
    records::LayerList layers = *first.layers;
    records::Ref<records::Layer> tap = layers.back();
    layers.pop_back();
    first.layers = records::makeRef(layers);
    records::Setup second = first;
    second.id = "setup-two";
    second.name = "Setup 2";
    second.layers = records::makeRef(records::LayerList{tap});
    p.setups = records::makeRef(records::SetupList{records::makeRef(first), records::makeRef(second)});
    f.s().loadProject(p, true);
    f.s().selectLayer(tap->id);
  }
  // Counts points, not features, because several holes of one page share a single feature.
  std::size_t holes(std::size_t setup, std::size_t layer) const {
    std::size_t n = 0;
    for (const auto& feat : *f.layer(setup, layer)->features) {
      if (feat->kind == records::FeatureKind::Holes) n += feat->points.size();
    }
    return n;
  }
  StoreFixture f;
};

TEST_F(HoleGroup, OnePointReachesEveryLayerOfTheGroupAcrossSetups) {
  // The tests rely on starting from the tap, so that reaching spot and drill proves the step into
  // the other setup.
  ASSERT_EQ(f.active()->macro->role, records::MacroRole::Tap);
  f.s().addHolePoint(1, {100, 100});
  EXPECT_EQ(holes(0, 1), 1u);  // spot
  EXPECT_EQ(holes(0, 2), 1u);  // drill
  EXPECT_EQ(holes(1, 0), 1u);  // tap, in the other setup
  EXPECT_EQ(holes(0, 0), 0u);  // the face layer is no member
  f.s().addHolePoint(1, {200, 100});
  EXPECT_EQ(f.layer(1, 0)->features->size(), 1u);  // appended to the same feature
}

TEST_F(HoleGroup, NearPointsAreTakenForHolesThatExist) {
  f.s().addHolePoint(1, {100, 100});
  // 100.5 is 0.5 from the hole at 100 and is dropped. 100.75 is exactly 0.75 away and counts as
  // new, and its distance of 0.25 to the dropped point does not matter. With {300, 300} this gives
  // 1 + 2 = 3 holes.
  f.s().addHolePoints(1, {{100.5, 100}, {100.75, 100}, {300, 300}});
  EXPECT_EQ(holes(1, 0), 3u);
  EXPECT_EQ(holes(0, 1), 3u);
  f.s().addHolePoints(1, {{100.2, 100}});  // no new point: no change
  EXPECT_EQ(holes(0, 2), 3u);
}

TEST(StorePrint, HolePointsAreTestedAgainstEveryNearHoleOfThePage) {
  // Holes lie on cell borders of the lookup (multiples of 0.75), in two
  // features of page 1 and one of page 2, and far off the page. New points
  // come at 0.749, 0.75 and 0.751 from them in eight directions: the rule
  // "nearer than 0.75 to a hole of this page" decides, whichever cell each
  // falls in.
  StoreFixture f;
  // The drill layer added next becomes the active one, and the hole points and updateLayer below
  // all act on it.
  f.openCalibratedPrint();
  f.s().addOperation("drill");
  const std::vector<records::Point> first{{0, 0}, {0.75, 0.75}, {7.5, -3}};
  const std::vector<records::Point> second{{1.5, 0}, {-750, 1e6}};
  f.s().addHolePoints(1, first);
  f.s().addHolePoints(2, {{30, 30}});
  // addHolePoints appends to a feature the page already has, so the second hole feature of page 1
  // is put into the layer directly. It ends up last in the list, behind the one for page 2.
  records::Feature extra;
  extra.kind = records::FeatureKind::Holes;
  extra.page = 1;
  extra.points = second;
  f.s().updateLayer([&](records::Layer& l) {
    records::FeatureList list = *l.features;
    list.push_back(records::makeRef(extra));
    l.features = records::makeRef(std::move(list));
  });
  // Only the holes of page 1 are held. {30, 30} lies on page 2, so all 24 points placed around it
  // count as new.
  std::vector<records::Point> held = first;
  held.insert(held.end(), second.begin(), second.end());

  std::vector<records::Point> batch, expected;
  for (const records::Point& h : std::vector<records::Point>{{0, 0}, {7.5, -3}, {-750, 1e6}, {30, 30}}) {
    for (const double r : {0.749, 0.75, 0.751}) {
      for (int k = 0; k < 8; ++k) {
        const double a = k * std::numbers::pi / 4;
        const records::Point p{h.x + r * std::cos(a), h.y + r * std::sin(a)};
        batch.push_back(p);
        // This is the plain check against every hole that the lookup has to agree with. It
        // measures from the computed coordinates rather than from r, so rounding at exactly 0.75
        // is judged on the points really passed in. New points are not compared with each other:
        // neighbours in the batch may be 0.001 apart and are all expected.
        const bool known = std::any_of(held.begin(), held.end(), [&](const records::Point& q) {
          return std::hypot(p.x - q.x, p.y - q.y) < 0.75;
        });
        if (!known) expected.push_back(p);
      }
    }
  }
  // The batch has 4 * 3 * 8 = 96 points. These bounds make sure that both outcomes occur often,
  // since a batch that is nearly all new or all known would prove little.
  ASSERT_GT(expected.size(), 10u);
  ASSERT_LT(expected.size(), batch.size() - 10);
  f.s().addHolePoints(1, batch);
  const auto& features = *f.active()->features;
  // New points go to the last hole feature of the page, so the search runs from the back and finds
  // the one that was put in by hand.
  const auto last = std::find_if(features.rbegin(), features.rend(), [](const auto& x) {
    return x->kind == records::FeatureKind::Holes && x->page == 1;
  });
  ASSERT_NE(last, features.rend());
  const std::vector<records::Point>& pts = (*last)->points;
  // The two points already there come first, followed by the new ones in batch order.
  ASSERT_EQ(pts.size(), second.size() + expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pts.begin() + static_cast<long>(second.size())));
}

TEST_F(HoleGroup, RemovingTheLastPointRemovesTheFeature) {
  f.s().addHolePoint(1, {100, 100});
  f.s().addHolePoint(1, {110, 100});
  // The points lie 0 and 10 from the centre, so a radius of 10 takes both. The emptied feature is
  // dropped on the other layers of the group as well.
  f.s().removeHolePoint(1, {100, 100}, 10);  // exactly at the radius goes too
  EXPECT_EQ(holes(1, 0), 0u);
  EXPECT_TRUE(f.layer(1, 0)->features->empty());
  EXPECT_TRUE(f.layer(0, 1)->features->empty());
}

TEST_F(HoleGroup, ClearFeaturesClearsTheGroupUnlessLocked) {
  f.s().addHolePoint(1, {100, 100});
  // The lock is set through the active tap layer, and it also keeps the spot layer's hole from
  // being cleared.
  f.s().updateLayer([](records::Layer& l) { l.locked = true; });
  f.s().clearFeatures();
  EXPECT_EQ(holes(0, 1), 1u);
  f.s().updateLayer([](records::Layer& l) { l.locked = false; });
  f.s().clearFeatures();
  EXPECT_EQ(holes(0, 1), 0u);
  EXPECT_EQ(holes(1, 0), 0u);
}

TEST_F(HoleGroup, HolePointsNeedAHoleLayer) {
  f.s().selectLayer(f.layer(0, 0)->id);  // the face mill
  f.s().addHolePoint(1, {100, 100});
  // The face layer may hold a feature of another kind, so the check only rules out holes.
  EXPECT_TRUE(f.layer(0, 0)->features->empty() ||
              f.layer(0, 0)->features->front()->kind != records::FeatureKind::Holes);
  EXPECT_EQ(holes(0, 1), 0u);
}

// --- lathe stock -----------------------------------------------------------------------

class LatheStock : public ::testing::Test {
 protected:
  // Puts a bar on the Face layer that the new lathe setup starts with. The axis is at y = 100 and
  // the bar reaches y = 40, so its radius is 60 page units.
  void SetUp() override {
    f.openCalibratedPrint();
    f.s().pickMachineType(records::MachineType::Lathe);
    f.s().setCenterline(1, {0, 100}, {400, 100});
    faceId = f.active()->id;
    f.s().setLatheStock(bar);
  }
  // Returns the first layer of the active setup with this cycle, or null. Call it again after a
  // change, because a held Ref may be an older record.
  records::Ref<records::Layer> byCycle(records::LatheCycle c) const {
    for (const auto& l : *activeSetup(f.st())->layers) {
      if (l->lathe && l->lathe->cycle == c) return l;
    }
    return nullptr;
  }
  // Relies on addLayer making the new layer active, since setLatheCycle changes the active one.
  void addCycle(records::LatheCycle c) {
    f.s().addLayer(activeSetup(f.st())->id);
    f.s().setLatheCycle(c);
  }
  StoreFixture f;
  std::string faceId;
  records::StockBox bar{{0, 100}, {300, 40}, {}};
};

TEST_F(LatheStock, ADrillLayerReplacesTheFaceLayersStockAndOutline) {
  // The outline and its zero point are set first so that their removal by the plain box below can
  // be seen.
  f.s().setStockOutline({{0, 100}, {0, 60}, {300, 60}, {300, 100}}, records::Point{0, 100}, false);
  ASSERT_TRUE(byCycle(records::LatheCycle::Face)->lathe->stockOutline);
  addCycle(records::LatheCycle::Drill);
  const records::StockBox other{{0, 100}, {250, 30}, {}};
  // The drill layer is active but keeps no stock of its own. The box goes to the Face layer and
  // takes the place of the outline and zero point there.
  f.s().setLatheStock(other);
  const auto face = byCycle(records::LatheCycle::Face);
  EXPECT_EQ(face->lathe->stock, other);
  EXPECT_FALSE(face->lathe->stockOutline);
  EXPECT_FALSE(face->lathe->stockZero);
  EXPECT_FALSE(byCycle(records::LatheCycle::Drill)->lathe->stock);
}

TEST_F(LatheStock, TargetsAndWhatEachCycleClears) {
  addCycle(records::LatheCycle::Groove);
  f.s().updateLathe([](records::LatheOp& op) { op.profile = std::vector<records::Point>{{1, 1}, {2, 2}}; });
  // A groove layer does hold its own box. Setting it clears the groove's profile and leaves the
  // bar on the Face layer alone.
  f.s().setLatheStock(records::StockBox{{50, 100}, {60, 80}, {}});
  EXPECT_TRUE(byCycle(records::LatheCycle::Groove)->lathe->stock);
  EXPECT_FALSE(byCycle(records::LatheCycle::Groove)->lathe->profile);
  EXPECT_EQ(byCycle(records::LatheCycle::Face)->lathe->stock, bar);

  // A cutoff box drawn across the axis is cut back to the side it reaches
  // farther into.
  f.s().setLatheCycle(records::LatheCycle::Cutoff);
  // With the axis at 100 the box reaches 40 to one side (140) and 80 to the other (20). The 80
  // side wins, so the y of 140 is pulled back to 100.
  f.s().setLatheStock(records::StockBox{{200, 140}, {210, 20}, {}});
  const records::StockBox cut = *byCycle(records::LatheCycle::Cutoff)->lathe->stock;
  EXPECT_DOUBLE_EQ(cut.a.y, 100);
  EXPECT_DOUBLE_EQ(cut.b.y, 20);
}

TEST_F(LatheStock, BarStockAndDeleteWorkOnTheStockLayer) {
  addCycle(records::LatheCycle::Thread);
  const records::StockBox other{{0, 100}, {320, 30}, {}};
  // The thread layer is active, yet both the bar and the delete below act on the Face layer.
  f.s().setBarStock(other);
  EXPECT_EQ(byCycle(records::LatheCycle::Face)->lathe->stock, other);
  f.s().deleteLatheStock();
  EXPECT_FALSE(byCycle(records::LatheCycle::Face)->lathe->stock);
  // setBarStock replaces a stock that exists and does not create one, so nothing comes back after
  // the delete.
  f.s().setBarStock(bar);  // no stock layer any more: nothing
  EXPECT_FALSE(byCycle(records::LatheCycle::Face)->lathe->stock);
}

TEST_F(LatheStock, OutlinesTakeTheFarthestOrTheNearestRadius) {
  const std::vector<records::Point> outline{{0, 100}, {0, 50}, {200, 70}, {300, 100}};
  // For the bar the farthest outline point sets the radius: y = 50 is 50 from the axis, y = 70
  // only 30, so the box ends at y = 50.
  f.s().setStockOutline(outline, records::Point{0, 100}, false,
                        std::vector<records::Point>{{0, 100}, {100, 90}});
  const records::LatheOp& face = *byCycle(records::LatheCycle::Face)->lathe;
  EXPECT_DOUBLE_EQ(face.stock->b.y, 50);
  EXPECT_TRUE(face.coreOutline);

  addCycle(records::LatheCycle::IdRough);
  // For the IdRough layer the nearest point counts instead. Of the distances 10, 20 and 30 the
  // smallest is taken, which gives y = 90.
  f.s().setStockOutline({{0, 90}, {100, 80}, {200, 70}}, records::Point{0, 100}, true);
  EXPECT_DOUBLE_EQ(byCycle(records::LatheCycle::IdRough)->lathe->stock->b.y, 90);
  EXPECT_DOUBLE_EQ(byCycle(records::LatheCycle::Face)->lathe->stock->b.y, 50);  // the bar is untouched
  f.s().setStockOutline({{0, 100}}, records::Point{0, 100}, true);              // fewer than 2 points
  EXPECT_EQ(byCycle(records::LatheCycle::IdRough)->lathe->stockOutline->size(), 3u);
}

TEST_F(LatheStock, FlippingMirrorsTheCoreOnlyForTheBarStock) {
  const std::vector<records::Point> outline{{0, 100}, {0, 50}, {300, 50}, {300, 100}};
  const std::vector<records::Point> core{{0, 100}, {100, 90}};
  f.s().setStockOutline(outline, records::Point{50, 100}, false, core);
  // The mirror line is the zero point at x = 50, so x becomes 100 - x: 300 turns into -200 and the
  // core's 100 into 0. The zero point itself does not move.
  f.s().flipLatheStock(false);
  const records::LatheOp& face = *byCycle(records::LatheCycle::Face)->lathe;
  EXPECT_DOUBLE_EQ(face.stockOutline->at(2).x, -200);
  EXPECT_DOUBLE_EQ(face.coreOutline->at(1).x, 0);
  EXPECT_EQ(face.stockZero, (records::Point{50, 100}));

  f.s().selectLayer(faceId);
  // With true the core must stay where the first flip left it. A second mirroring would bring its
  // x back from 0 to 100.
  f.s().flipLatheStock(true);
  EXPECT_DOUBLE_EQ(byCycle(records::LatheCycle::Face)->lathe->coreOutline->at(1).x, 0);  // kept as it was
}

TEST_F(LatheStock, DrawLatheStockTogglesAndExplainsAMissingLayer) {
  addCycle(records::LatheCycle::Thread);
  // The thread layer is active, so the call first switches to the Face layer that carries the
  // stock. Calling it again in the same mode returns to Pan.
  f.s().drawLatheStock();
  EXPECT_EQ(f.st().mode, Mode::LatheStock);
  EXPECT_EQ(f.st().activeLayerId, faceId);
  f.s().drawLatheStock();
  EXPECT_EQ(f.st().mode, Mode::Pan);
  f.s().drawLatheStock(LatheStockKind::Outline);
  EXPECT_EQ(f.st().mode, Mode::LatheOutline);

  // The earlier call made the face layer active, so this changes that layer and leaves only a
  // thread and a groove. The notice comes even though a groove layer can hold a box of its own.
  f.s().setLatheCycle(records::LatheCycle::Groove);  // the face layer turns into a groove
  f.s().drawLatheStock();
  EXPECT_EQ(f.st().notice, "Add a Face or OD rough layer to this setup first. The stock is drawn on it.");
}

TEST_F(LatheStock, SpindleDropsThePickedFace) {
  f.s().updateLathe([](records::LatheOp& op) { op.faceAt = records::Point{10, 100}; });
  // The spindle is written to the setup and to its centerline, which must agree. The picked face
  // point is dropped in the same step.
  f.s().setSpindle(records::Spindle::Sub);
  EXPECT_EQ(activeSetup(f.st())->spindle, records::Spindle::Sub);
  EXPECT_EQ(activeSetup(f.st())->centerline->spindle, records::Spindle::Sub);
  EXPECT_FALSE(byCycle(records::LatheCycle::Face)->lathe->faceAt);
}

// --- view state ---------------------------------------------------------------------------

TEST(StorePrint, PanelSizesAreHeldAndStored) {
  StoreFixture f;
  // 500 is cut to 420 and 100 raised to 150, while the NaN never reaches the state or the settings
  // and the third size reads 170.
  f.s().setPanelSize({500, 100, std::nan("")});
  EXPECT_EQ(f.st().panelSize, (model::PanelSizes{420, 150, 170}));
  EXPECT_EQ(model::loadPanelSizes(f.settings), (model::PanelSizes{420, 150, 170}));
  // An empty size leaves the 420 from before. 200.4 is rounded to 200, and 600.5 ends at 600, not
  // 601.
  f.s().setPanelSize({{}, 200.4, 600.5});
  EXPECT_EQ(f.st().panelSize, (model::PanelSizes{420, 200, 600}));
}

TEST(StorePrint, ZoomIsHeldThenRoundedAndStored) {
  StoreFixture f;
  // The zoom starts at 1, so two steps of 0.1 give 1.2. The third reaches the upper limit of 1.3,
  // where further steps have no effect.
  for (int i = 0; i < 2; ++i) f.s().zoomUi(0.1);
  EXPECT_DOUBLE_EQ(f.st().uiZoom, 1.2);
  f.s().zoomUi(0.1);
  EXPECT_DOUBLE_EQ(f.st().uiZoom, 1.3);
  f.s().zoomUi(0.1);
  EXPECT_DOUBLE_EQ(f.st().uiZoom, 1.3);
  // A NaN step is ignored. If it were added, the zoom would stay NaN through every later step.
  f.s().zoomUi(std::nan(""));
  EXPECT_DOUBLE_EQ(f.st().uiZoom, 1.3);
  f.s().zoomUi(-5);
  EXPECT_DOUBLE_EQ(f.st().uiZoom, 0.6);
  EXPECT_DOUBLE_EQ(model::loadUiZoom(f.settings), 0.6);
}

TEST(StorePrint, ViewSettingsAreReadAtStartAndStoredWhenChanged) {
  StoreFixture f;
  f.s().setUnits(records::Units::Mm);
  f.s().toggleSightLines();
  f.s().zoomUi(0.2);
  // The changes before this line have to come back from the stored settings, which the fixture
  // keeps across the reset.
  f.reset();
  EXPECT_EQ(f.st().units, records::Units::Mm);
  EXPECT_FALSE(f.st().sightLines);
  EXPECT_DOUBLE_EQ(f.st().uiZoom, 1.2);

  f.settings.failWrites = true;  // a refused write still changes the field
  f.s().toggleSightLines();
  EXPECT_TRUE(f.st().sightLines);
}

TEST(StorePrint, ReportRequestShowsTheQuoteTab) {
  StoreFixture f;
  // Closes the table panel first, so that the request has to open it again as well as choose the
  // tab.
  f.s().togglePanel(PanelName::Table);
  ASSERT_FALSE(f.st().panels.table);
  f.s().requestReport(ReportKind::Shop);
  EXPECT_TRUE(f.st().panels.table);
  EXPECT_EQ(f.st().bottomTab, BottomTab::Quote);
  EXPECT_EQ(f.st().reportRequest, ReportKind::Shop);
  // An empty request clears the pending report.
  f.s().requestReport(std::nullopt);
  EXPECT_FALSE(f.st().reportRequest);
}

}  // namespace
}  // namespace quorrel::store
