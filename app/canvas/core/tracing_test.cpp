// Tracing, hole picking and the depth question through the controller.
#include <gtest/gtest.h>

#include "app/canvas/core/canvas_controller.h"
#include "app/canvas/core/controller_test_fixture.h"
#include "app/canvas/core/scene.h"
#include "app/geometry/print_net.h"
#include "app/store/factories.h"
#include "app/store/store_selectors.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::canvas {
namespace {

// A rectangle with a branch off its top edge, and a thin line across a gap.
std::shared_ptr<CanvasPage> branchedPage() {
  auto page = std::make_shared<CanvasPage>();
  page->width = 612;
  page->height = 792;
  geometry::PrintLine rect;
  rect.pts = {{100, 100}, {300, 100}, {300, 200}, {100, 200}, {100, 100}};
  rect.w = 1;
  geometry::PrintLine branch;
  branch.pts = {{200, 100}, {200, 40}};
  branch.w = 1;
  geometry::PrintLine thin;
  thin.pts = {{400, 100}, {500, 100}};
  thin.w = 0.3;
  page->lines = {rect, branch, thin};
  return page;
}

class TracingTest : public testing::ControllerTest {
 protected:
  void SetUp() override {
    f.openCalibratedPrint();
    makeController();
  }
  void usePage(std::shared_ptr<CanvasPage> page) {
    c->setPage(std::move(page));
    c->setTransform({1, 0, 0});
  }
  std::vector<Point> holes() const {
    std::vector<Point> out;
    for (const auto& x : features()) {
      if (x->kind == records::FeatureKind::Holes) out.insert(out.end(), x->points.begin(), x->points.end());
    }
    return out;
  }
  void latheSetup(records::LatheCycle cycle) {
    f.s().addSetup(records::MachineType::Lathe);
    f.s().setLatheCycle(cycle);
  }
};

TEST_F(TracingTest, OneFollowClickTakesASimpleLoopWholeWithItsCutterSide) {
  // The rectangle lies inside nothing, so Auto cuts outside. Outside runs
  // clockwise on screen (left of travel), and flip turns it round.
  struct Case {
    CutterSide side;
    bool flip;
    bool clockwise;
  };
  for (const Case k : {Case{CutterSide::Auto, false, true}, Case{CutterSide::Out, false, true},
                       Case{CutterSide::In, false, false}, Case{CutterSide::Auto, true, false},
                       Case{CutterSide::In, true, true}}) {
    f.s().clearFeatures();
    f.s().patchLayer(f.active()->id, [&](records::Layer& l) {
      l.millOp = records::MillOp{};
      l.millOp->flip = k.flip;
    });
    f.s().setMode(Mode::MillProfile);
    c->setCutterSide(k.side);
    click({300, 201});  // on the bottom edge
    const auto fs = features();
    ASSERT_EQ(fs.size(), 1u);
    const auto& pts = fs[0]->points;
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_TRUE(fs[0]->closed.value_or(false));
    EXPECT_EQ(pts.front(), pts.back());
    const std::vector<Point> loop(pts.begin(), pts.end() - 1);
    EXPECT_EQ(geometry::shoelaceSum(loop) > 0, k.clockwise) << static_cast<int>(k.side) << k.flip;
    EXPECT_EQ(f.st().mode, Mode::MillProfile);  // ready for the next outline
  }
}

TEST_F(TracingTest, FollowWalksBetweenClicksAndClosesOnTheFirstPoint) {
  usePage(branchedPage());
  f.s().setMode(Mode::MillProfile);
  // The branch makes the loop not simple: the first click only starts.
  click({150, 100});
  EXPECT_EQ(c->tracer().chain(), (std::vector<Point>{{150, 100}}));
  // Next click along the top and right edges: the corners come along.
  click({300, 150});
  // The branch's foot splits the top edge into two pieces.
  EXPECT_EQ(c->tracer().chain(), (std::vector<Point>{{150, 100}, {200, 100}, {300, 100}, {300, 150}}));
  EXPECT_TRUE(features().empty());
  // Back near the first point: the way round avoids the traced edges and the
  // branch's node, and closes.
  click({152, 103});
  ASSERT_EQ(features().size(), 1u);
  const auto& pts = features()[0]->points;
  EXPECT_EQ(
      pts,
      (std::vector<Point>{
          {150, 100}, {200, 100}, {300, 100}, {300, 150}, {300, 200}, {100, 200}, {100, 100}, {150, 100}}));
}

TEST_F(TracingTest, ThePreviewFollowsThePrintToThePointerAndIsDrawnLive) {
  usePage(branchedPage());
  f.s().setMode(Mode::MillProfile);
  click({150, 100});
  c->move({300, 150}, {});
  EXPECT_EQ(c->local().tracePreview, (std::vector<Point>{{150, 100}, {200, 100}, {300, 100}, {300, 150}}));
  // Shift: a straight piece instead.
  c->move({300, 150}, Mods{true, false, false});
  EXPECT_EQ(c->local().tracePreview.size(), 2u);
  SceneBuilder b;
  const Scene sc = b.build(*c);
  const auto find = [&](std::string_view item) {
    return std::find_if(sc.begin(), sc.end(), [&](const Prim& p) { return p.item == item; });
  };
  ASSERT_NE(find("trace-preview"), sc.end());
  EXPECT_TRUE(find("trace-preview")->live);
  EXPECT_NE(find("trace-start"), sc.end());
  // A click that closes the loop leaves no stale preview behind.
  click({152, 103});
  EXPECT_TRUE(c->tracer().chain().empty());
  EXPECT_NE(c->local().tracePreview.size(), 4u);
  // Leaving the mode drops the chain and its preview.
  f.s().setMode(Mode::Pan);
  c->move({310, 150}, {});
  EXPECT_TRUE(c->tracer().chain().empty());
  const Scene after = b.build(*c);
  EXPECT_TRUE(
      std::none_of(after.begin(), after.end(), [](const Prim& p) { return p.item.starts_with("trace"); }));
}

// An outline with a pocket inside it, and a line on its own.
std::shared_ptr<CanvasPage> pocketPage() {
  auto page = std::make_shared<CanvasPage>();
  page->width = 612;
  page->height = 792;
  geometry::PrintLine outer;
  outer.pts = {{100, 100}, {400, 100}, {400, 300}, {100, 300}, {100, 100}};
  outer.w = 1;
  geometry::PrintLine pocket;
  pocket.pts = {{200, 150}, {300, 150}, {300, 250}, {200, 250}, {200, 150}};
  pocket.w = 1;
  page->lines = {outer, pocket};
  return page;
}

TEST_F(TracingTest, AClosingFollowPreviewNamesTheCutterSideOfAContourLoop) {
  usePage(pocketPage());
  const auto labelText = [&]() -> std::string {
    SceneBuilder b;
    for (const auto& p : b.build(*c)) {
      if (p.item == "cutter-label") return p.text;
    }
    return "";
  };
  struct Case {
    const char* name;
    records::MillCut cut;
    CutterSide side;
    Point pointer;
    Mods mods;
    bool space;
    std::string label;
  };
  const Case cases[] = {
      {"pocket, auto", records::MillCut::Contour, CutterSide::Auto, {250, 151}, {}, false, "Cutter inside"},
      {"outline, auto", records::MillCut::Contour, CutterSide::Auto, {250, 301}, {}, false, "Cutter outside"},
      {"outline, inside chosen",
       records::MillCut::Contour,
       CutterSide::In,
       {250, 301},
       {},
       false,
       "Cutter inside"},
      {"pocket cut", records::MillCut::Pocket, CutterSide::Auto, {250, 151}, {}, false, ""},
      {"shift held", records::MillCut::Contour, CutterSide::Auto, {250, 151}, {.shift = true}, false, ""},
      {"print draggable", records::MillCut::Contour, CutterSide::Auto, {250, 151}, {}, true, ""},
      {"alt held", records::MillCut::Contour, CutterSide::Auto, {250, 151}, {.alt = true}, false, ""},
  };
  for (const auto& k : cases) {
    f.s().patchLayer(f.active()->id, [&](records::Layer& l) {
      l.millOp = records::MillOp{};
      l.millOp->cut = k.cut;
    });
    f.s().setMode(Mode::MillProfile);
    c->setCutterSide(k.side);
    if (k.space) key(Key::Space);
    if (k.mods.shift) key(Key::Shift);
    c->move(k.pointer, k.mods);
    EXPECT_EQ(labelText(), k.label) << k.name;
    // No Follow stretch is offered while a click would pan or go straight.
    EXPECT_EQ(c->local().traceFollows, !k.space && !k.mods.shift && !k.mods.alt) << k.name;
    // A key pressed or a click made without moving keeps what the last
    // move held.
    c->setCutterSide(k.side);
    EXPECT_EQ(c->local().traceFollows, !k.space && !k.mods.shift && !k.mods.alt) << k.name;
    if (!k.label.empty()) {
      // Anchored on the loop's first point, where the click stores it.
      EXPECT_EQ(c->local().traceCutterInside->second, c->local().tracePreview.front()) << k.name;
    }
    if (k.space) c->key(KeyEvent{Key::Space, 0, {}, true}, FocusKind::None);
    if (k.mods.shift) c->key(KeyEvent{Key::Shift, 0, {}, true}, FocusKind::None);
    c->move({500, 500}, {});
  }
  // O over the pocket: the label turns at once.
  c->setCutterSide(CutterSide::Auto);
  c->move({250, 151}, {});
  EXPECT_EQ(labelText(), "Cutter inside");
  EXPECT_TRUE(key(Key::Char, 'O'));
  EXPECT_EQ(labelText(), "Cutter outside");
}

TEST_F(TracingTest, TheContourPreviewRunsBesideTheChainOnTheCuttersSideAsWideAsTheTool) {
  usePage(pocketPage());
  c->switchSubTool(SubTool::Line);
  const double ppi = c->ppiAt(Point{100, 100});
  const double tool = f.active()->tool.diameter;
  const auto band = [&]() -> std::optional<Prim> {
    SceneBuilder b;
    for (const auto& p : b.build(*c)) {
      if (p.item == "contour-preview") return p;
    }
    return std::nullopt;
  };
  struct Case {
    const char* name;
    std::optional<records::MillCut> cut;  // none: a centre-line path
    bool flip;
    double leave;
    std::optional<double> y;  // the band's height beside the y = 50 chain
  };
  const double r = tool / 2 * ppi;
  const double leave = 0.02;
  const Case cases[] = {
      // Left of travel on screen is up (smaller y) for a chain run toward +x.
      {"contour", records::MillCut::Contour, false, 0, 50 - r},
      {"contour with stock left", records::MillCut::Contour, false, leave, 50 - r - leave * ppi},
      {"contour flipped", records::MillCut::Contour, true, 0, 50 + r},
      {"centre line", std::nullopt, false, 0, 50},
      {"pocket", records::MillCut::Pocket, false, 0, std::nullopt},
  };
  for (const auto& k : cases) {
    f.s().patchLayer(f.active()->id, [&](records::Layer& l) {
      l.millOp = records::MillOp{};
      l.millOp->cut = k.cut.value_or(records::MillCut::Path);
      l.millOp->flip = k.flip;
      l.millOp->stockToLeave = k.leave;
    });
    f.s().setMode(Mode::Pan);
    f.s().setMode(Mode::MillProfile);
    c->switchSubTool(SubTool::Line);
    click({20, 50}, {.alt = true});
    EXPECT_FALSE(band()) << k.name;  // one point is no path yet
    click({80, 50}, {.alt = true});
    const auto got = band();
    ASSERT_EQ(got.has_value(), k.y.has_value()) << k.name;
    if (!got) continue;
    for (const auto& p : got->paths.front()) EXPECT_NEAR(p.y, *k.y, 1e-6) << k.name;
    EXPECT_FALSE(got->style.width.px);
    EXPECT_NEAR(got->style.width.v, tool * ppi, 1e-9);
    EXPECT_TRUE(got->live);
  }
}

TEST_F(TracingTest, UndoTakesBackAWholeStretchAndAGapGivesAStraightPieceWithAMessage) {
  usePage(branchedPage());
  f.s().setMode(Mode::LatheProfile);
  click({150, 200});
  click({300, 150});  // along the bottom and up the right edge
  EXPECT_EQ(c->tracer().chain().size(), 3u);
  EXPECT_TRUE(key(Key::Char, 'B'));
  EXPECT_EQ(c->tracer().chain(), (std::vector<Point>{{150, 200}}));
  // A thin line is another stroke class: no print line joins them.
  click({450, 101});
  EXPECT_EQ(c->tracer().chain(), (std::vector<Point>{{150, 200}, {450, 100}}));
  EXPECT_EQ(c->message(), std::string(kNotJoinedMessage));
  key(Key::Backspace);
  EXPECT_EQ(c->tracer().chain().size(), 1u);
}

TEST_F(TracingTest, LineCornersAlignAndCloseButAltTakesThePointExactly) {
  f.s().setMode(Mode::MillProfile);
  c->switchSubTool(SubTool::Line);
  click({10, 10});
  click({60, 14});  // y lines up with the first corner
  click({64, 60});  // x lines up with the second
  EXPECT_EQ(c->tracer().chain(), (std::vector<Point>{{10, 10}, {60, 10}, {60, 60}}));
  click({13, 62}, Mods{false, true, false});  // exact
  EXPECT_EQ(c->tracer().chain().back(), (Point{13, 62}));
  click({15, 15});  // within 8 px of the first point closes
  ASSERT_EQ(features().size(), 1u);
  EXPECT_EQ(features()[0]->points.size(), 5u);
  // Traced order is kept for a Line-closed chain.
  EXPECT_EQ(features()[0]->points[1], (Point{60, 10}));
  // Alt in Follow takes no print line either.
  c->switchSubTool(SubTool::Follow);
  click({300, 201}, Mods{false, true, false});
  EXPECT_EQ(c->tracer().chain(), (std::vector<Point>{{300, 201}}));
}

TEST_F(TracingTest, EnterFinishesAndEndsTheModeAndEmptyEnterAsksTheDepth) {
  f.s().setMode(Mode::MillProfile);
  c->switchSubTool(SubTool::Line);
  click({10, 10});
  click({60, 30});
  key(Key::Enter);
  ASSERT_EQ(features().size(), 1u);
  EXPECT_FALSE(features()[0]->closed.value_or(false));
  EXPECT_EQ(f.st().mode, Mode::MillProfile);
  // Nothing traced: done, so the depth question opens.
  key(Key::Enter);
  ASSERT_NE(c->depthFormLayer(), nullptr);
  EXPECT_EQ(c->depthFormTitle(), f.active()->name + ": how deep?");
  // One point: nothing stored, and the mode ends without asking.
  c->cancelDepth();
  f.s().setMode(Mode::MillProfile);
  click({10, 10});
  key(Key::Enter);
  EXPECT_EQ(features().size(), 1u);
  EXPECT_EQ(f.st().mode, Mode::Pan);
}

TEST_F(TracingTest, LatheFinishStoresTheProfileAndClearsFollowsOrGrooveStock) {
  for (const auto cycle : {records::LatheCycle::OdFinish, records::LatheCycle::Groove}) {
    latheSetup(cycle);
    f.s().updateLathe([](records::LatheOp& l) {
      l.follows = "x";
      l.stock = records::StockBox{{0, 0}, {1, 1}, {}};
    });
    f.s().setMode(Mode::LatheProfile);
    c->switchSubTool(SubTool::Line);
    click({10, 10});
    click({60, 30});
    key(Key::Enter);
    const auto& lathe = *f.active()->lathe;
    EXPECT_EQ(lathe.profile, (std::vector<Point>{{10, 10}, {60, 30}}));
    EXPECT_EQ(lathe.follows.has_value(), cycle == records::LatheCycle::Groove);
    EXPECT_EQ(lathe.stock.has_value(), cycle != records::LatheCycle::Groove);
    EXPECT_EQ(f.st().mode, Mode::Pan);
  }
  // The stock is two raw corners, then pan.
  f.s().setMode(Mode::LatheStock);
  click({20, 30});
  EXPECT_EQ(f.st().mode, Mode::LatheStock);
  click({90, 61});
  ASSERT_TRUE(f.active()->lathe->stock);
  EXPECT_EQ(f.active()->lathe->stock->b, (Point{90, 61}));
  EXPECT_EQ(f.st().mode, Mode::Pan);
  // The face is one click.
  f.s().setMode(Mode::LatheFace);
  click({70, 80});
  EXPECT_EQ(f.active()->lathe->faceAt, (Point{70, 80}));
  EXPECT_EQ(f.st().mode, Mode::Pan);
}

class HoleTest : public TracingTest {
 protected:
  void SetUp() override {
    TracingTest::SetUp();
    f.s().setToolType(records::ToolType::Drill);
    f.s().setMode(Mode::Draw);
  }
};

TEST_F(HoleTest, AllThisSizePicksEveryEqualCircleAndCountsOnlyNewHoles) {
  // A counterbore ring around the first hole and a dashed circle of the same
  // size must not join the set.
  auto page = testing::testPage();
  page->lines.push_back(testing::circleLine({150, 350}, 16));
  auto dashed = testing::circleLine({150, 420}, 10);
  dashed.dashed = true;
  page->lines.push_back(dashed);
  usePage(page);
  click({190, 340});  // on the rim of the second circle
  EXPECT_EQ(holes().size(), 8u);
  EXPECT_EQ(c->message(), "8 holes picked, drawn 0.278 in diameter on the print.");
  // Near one centre: only that hole comes off.
  click({232, 352});
  EXPECT_EQ(holes().size(), 7u);
  // The rim again: the one missing comes back and the message says one.
  click({240, 350});
  EXPECT_EQ(holes().size(), 8u);
  EXPECT_EQ(c->message(), "1 hole picked, drawn 0.278 in diameter on the print.");
  // One at a time toggles the clicked circle.
  c->setAllThisSize(false);
  click({160, 350});
  EXPECT_EQ(holes().size(), 7u);
  click({160, 350});
  EXPECT_EQ(holes().size(), 8u);
}

TEST_F(HoleTest, AltAddsAtThePointerAndPlainClicksAlignToHoles) {
  click({191, 345}, Mods{false, true, false});
  EXPECT_EQ(holes(), (std::vector<Point>{{191, 345}}));
  click({400, 60});
  click({196, 64});  // within 8 px of x 191 and of y 60
  EXPECT_EQ(holes().back(), (Point{191, 60}));
}

TEST_F(HoleTest, DepthFormRefusesZeroAndTextAndStoresTheDepthInInches) {
  f.s().setUnits(records::Units::Mm);
  key(Key::Enter);  // no holes: nothing to ask
  EXPECT_EQ(f.st().mode, Mode::Pan);
  f.s().setMode(Mode::Draw);
  click({150, 350}, Mods{false, true, false});
  key(Key::Enter);
  ASSERT_NE(c->depthFormLayer(), nullptr);
  EXPECT_EQ(c->depthFormTitle(), "1 picked. How deep, to the drill tip?");
  for (const char* bad : {"0", "abc", ""}) {
    fill(Form::Depth, {bad});
    EXPECT_FALSE(c->confirmDepth()) << bad;
    EXPECT_TRUE(c->local().depthForm->refused);
  }
  fill(Form::Depth, {"3"});
  EXPECT_TRUE(c->confirmDepth());
  EXPECT_NEAR(f.active()->holeDepth, 0.11811, 1e-5);
  EXPECT_TRUE(f.active()->depthSet.value_or(false));
  EXPECT_EQ(c->depthFormLayer(), nullptr);
  EXPECT_EQ(f.st().mode, Mode::Pan);
}

TEST_F(HoleTest, ARightClickOnTextOpensItsMenuUnlessAChainIsInProgress) {
  click({150, 350}, Mods{false, true, false});
  // On the print's text: its menu, and the tool goes on.
  c->press({104, 105}, Button::Right, {});
  ASSERT_TRUE(c->local().textMenu);
  EXPECT_EQ(c->depthFormLayer(), nullptr);
  EXPECT_EQ(f.st().mode, Mode::Draw);
  // Away from text: done, so the depth is asked.
  c->press({300, 600}, Button::Right, {});
  EXPECT_FALSE(c->local().textMenu);
  EXPECT_NE(c->depthFormLayer(), nullptr);
  // A chain in progress is finished even over text.
  c->cancelDepth();
  f.s().setToolType(records::ToolType::EndMill);
  f.s().setMode(Mode::MillProfile);
  c->switchSubTool(SubTool::Line);
  click({20, 20}, Mods{false, true, false});
  click({104, 60}, Mods{false, true, false});
  c->press({104, 105}, Button::Right, {});
  EXPECT_FALSE(c->local().textMenu);
  EXPECT_TRUE(c->tracer().chain().empty());
  EXPECT_EQ(features().size(), 2u);
}

TEST_F(HoleTest, ANewPageClosesTheDepthFormAndDropsAFreehandStroke) {
  click({150, 350}, Mods{false, true, false});
  key(Key::Enter);
  ASSERT_NE(c->depthFormLayer(), nullptr);
  usePage(branchedPage());
  EXPECT_EQ(c->depthFormLayer(), nullptr);
  f.s().setToolType(records::ToolType::EndMill);
  f.s().setPathShape(store::PathShape::Freehand);
  f.s().setMode(Mode::Draw);
  const std::size_t before = features().size();
  c->press({100, 100}, Button::Left, {});
  c->move({140, 100}, {});
  usePage(testing::testPage());
  EXPECT_FALSE(c->local().stroke);
  c->release({140, 100}, Button::Left, {});
  EXPECT_EQ(features().size(), before);
}

TEST_F(TracingTest, HolesPickedOnALinkedLayerReachEveryLayerOfItsGroup) {
  f.s().addTappedHole();
  ASSERT_EQ(f.st().mode, Mode::Draw);
  const auto tap = f.active();
  ASSERT_TRUE(tap->macro);
  EXPECT_NE(c->instruction().find(" Its linked layers get the same holes."), std::string::npos);
  auto holesOf = [&](const records::Layer& l) {
    std::size_t n = 0;
    for (const auto& x : *l.features) n += x->kind == records::FeatureKind::Holes ? x->points.size() : 0;
    return n;
  };
  auto groupHoles = [&] {
    std::vector<std::size_t> out;
    for (const auto& l : *store::activeSetup(f.st())->layers) {
      if (l->macro && l->macro->groupId == tap->macro->groupId) out.push_back(holesOf(*l));
    }
    return out;
  };
  click({190, 340});  // All this size: eight circles
  EXPECT_EQ(groupHoles(), (std::vector<std::size_t>{8, 8, 8}));
  click({232, 352});  // near a picked centre: off every layer
  EXPECT_EQ(groupHoles(), (std::vector<std::size_t>{7, 7, 7}));
  click({400, 60}, Mods{false, true, false});
  EXPECT_EQ(groupHoles(), (std::vector<std::size_t>{8, 8, 8}));
  // A linked layer's depth comes from its group: Done asks nothing.
  key(Key::Enter);
  EXPECT_EQ(c->depthFormLayer(), nullptr);
  EXPECT_EQ(f.st().mode, Mode::Pan);
}

TEST_F(TracingTest, FreehandDragStoresTheStrokeAndShiftMakesItOneStraightSnappedLine) {
  f.s().setPathShape(store::PathShape::Freehand);
  f.s().setMode(Mode::Draw);
  c->press({100, 100}, Button::Left, {});
  c->move({101, 100}, {});  // under 3 px: not taken
  c->move({110, 100}, {});
  c->move({120, 104}, {});
  c->release({120, 104}, Button::Left, {});
  ASSERT_EQ(features().size(), 1u);
  EXPECT_EQ(features()[0]->points.front(), (Point{100, 100}));
  EXPECT_GE(features()[0]->points.size(), 2u);
  // Shift: a 2-point path at the nearest snap angle (here 45 degrees).
  c->press({200, 200}, Button::Left, {});
  c->move({230, 200}, {});
  c->move({250, 245}, Mods{true, false, false});
  c->release({250, 245}, Button::Left, Mods{true, false, false});
  ASSERT_EQ(features().size(), 2u);
  const auto& pts = features()[1]->points;
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_NEAR(pts[1].x - pts[0].x, pts[1].y - pts[0].y, 1e-9);
  // A click without a drag stores nothing.
  click({300, 300});
  EXPECT_EQ(features().size(), 2u);
}

}  // namespace
}  // namespace quorrel::canvas
