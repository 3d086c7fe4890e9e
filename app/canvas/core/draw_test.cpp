// Drawing on the print through the controller: path shapes, the Arc
// sub-tool, typed sizes, and the cursor and guides the scene shows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/canvas/core/canvas_controller.h"
#include "app/canvas/core/controller_test_fixture.h"
#include "app/canvas/core/draw_shapes.h"
#include "app/canvas/core/scene.h"
#include "app/geometry/sketch_geometry.h"
#include "app/store/store_selectors.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::canvas {
namespace {

using records::ShapeKind;
using store::PathShape;

// A page at 36 page units to the inch, shown one page unit to a pixel.
class DrawTest : public testing::ControllerTest {
 protected:
  void SetUp() override {
    f.s().setPdf("part.pdf", 2, false);
    f.s().setCalibration(1, {0, 0}, {36, 0}, 1);
    makeController();
  }
  void type(const std::string& text) {
    for (char ch : text) key(Key::Char, ch);
  }
  void draw(PathShape shape) {
    f.s().setPathShape(shape);
    f.s().setMode(Mode::Draw);
  }
  void lineChain(std::initializer_list<Point> pts) {
    f.s().setMode(Mode::MillProfile);
    c->switchSubTool(SubTool::Line);
    for (Point p : pts) click(p, {.alt = true});
  }
  Scene scene() { return builder.build(*c); }
  static std::size_t count(const Scene& sc, std::string_view item) {
    return static_cast<std::size_t>(
        std::count_if(sc.begin(), sc.end(), [&](const Prim& p) { return p.item == item; }));
  }

  SceneBuilder builder;
};

TEST_F(DrawTest, EachPathShapeTakesItsClicksAndDropsDegenerateOnes) {
  struct Case {
    PathShape shape;
    std::vector<Point> clicks;
    std::optional<ShapeKind> kind;  // none: degenerate, nothing stored
    std::size_t points;
  };
  const Case cases[] = {
      {PathShape::Line, {{10, 10}, {100, 40}}, ShapeKind::Line, 2},
      // About 167 degrees of sweep: 34 steps of at most 5.
      {PathShape::Arc, {{10, 300}, {100, 300}, {55, 260}}, ShapeKind::Arc, 35},
      {PathShape::Circle, {{300, 600}, {320, 600}}, ShapeKind::Circle, 73},
      {PathShape::Box, {{600, 20}, {700, 80}}, ShapeKind::Box, 5},
      {PathShape::Line, {{10, 700}, {10, 700}}, std::nullopt, 0},
      {PathShape::Box, {{600, 700}, {600, 760}}, std::nullopt, 0},
      {PathShape::Circle, {{700, 600}, {700, 600}}, std::nullopt, 0},
      {PathShape::Arc, {{10, 560}, {100, 560}, {55, 560}}, std::nullopt, 0},
  };
  for (const auto& k : cases) {
    draw(k.shape);
    const std::size_t before = features().size();
    for (std::size_t i = 0; i < k.clicks.size(); ++i) {
      EXPECT_EQ(features().size(), before) << "stored early";
      click(k.clicks[i], {.alt = true});
    }
    EXPECT_TRUE(c->local().clicks.empty());
    EXPECT_EQ(f.st().mode, Mode::Draw);  // one path after another
    if (!k.kind) {
      EXPECT_EQ(features().size(), before);
      continue;
    }
    ASSERT_EQ(features().size(), before + 1);
    const auto& fe = *features().back();
    ASSERT_TRUE(fe.shape);
    EXPECT_EQ(fe.shape->kind, *k.kind);
    EXPECT_EQ(fe.points.size(), k.points);
    EXPECT_EQ(fe.points.front(), geometry::shapePolyline(*fe.shape).front());
  }
}

TEST_F(DrawTest, PathClicksSnapToStockAndShiftSnapsALinesAngle) {
  f.s().addSketch(1, store::testing::boxShape({100, 100}, {200, 150}));
  draw(PathShape::Line);
  click({104, 97});  // within 8 px of the box's corner
  EXPECT_EQ(c->local().clicks.front(), (Point{100, 100}));
  c->move({300, 190}, {});
  EXPECT_EQ(c->instruction(), "Click the end. Hold Shift to snap the angle.");
  click({300, 190}, {.shift = true});  // 25 degrees off level: 30
  const auto& pts = features().back()->points;
  EXPECT_NEAR(std::atan2(pts[1].y - pts[0].y, pts[1].x - pts[0].x), std::atan2(1, std::sqrt(3.0)), 1e-9);
  // A box path's first text is the cut's own.
  draw(PathShape::Box);
  EXPECT_EQ(c->instruction(), "Click one corner of the box the cutter runs around.");
}

TEST_F(DrawTest, TypedSizesBecomeExactClicks) {
  const double halfChord = 36;  // ends 72 apart: two inches
  struct Case {
    const char* name;
    PathShape shape;
    std::vector<Point> clicks;
    Point pointer;
    std::string typed;
    std::optional<std::string> problem;
    Point expect;  // the point the typed size clicks
  };
  const Case cases[] = {
      // One inch across at 36 to the inch: radius 18 around the centre.
      {"diameter", PathShape::Circle, {{300, 300}}, {330, 330}, "1", std::nullopt, {318, 300}},
      {"too small",
       PathShape::Arc,
       {{100, 400}, {172, 400}},
       {136, 380},
       "0.5",
       "Too small: the two ends are 2.0000 in apart, so the radius must be at least 1.0000.",
       {}},
      {"zero", PathShape::Arc, {{100, 400}, {172, 400}}, {136, 380}, "0", "Type a size above zero.", {}},
      // Half the chord: a half circle bulging toward the pointer.
      {"half above",
       PathShape::Arc,
       {{100, 400}, {172, 400}},
       {140, 390},
       "1",
       std::nullopt,
       {136, 400 - halfChord}},
      {"half below",
       PathShape::Arc,
       {{100, 400}, {172, 400}},
       {140, 410},
       "1.0",
       std::nullopt,
       {136, 400 + halfChord}},
  };
  for (const auto& k : cases) {
    draw(k.shape);
    for (Point p : k.clicks) click(p, {.alt = true});
    c->move(k.pointer, {});
    ASSERT_TRUE(c->typedSizeTarget()) << k.name;
    EXPECT_EQ(c->typedSizeTarget()->label, k.clicks.size() == 1 ? "Diameter" : "Radius");
    const std::size_t before = features().size();
    type(k.typed);
    EXPECT_EQ(c->local().typed.text, k.typed);
    EXPECT_TRUE(key(Key::Enter));
    if (k.problem) {
      EXPECT_EQ(c->local().typedProblem, k.problem) << k.name;
      EXPECT_EQ(features().size(), before);
      // Still the same target: the text stays; Escape drops the clicks and
      // with them the target, the text and the problem.
      EXPECT_EQ(c->local().typed.text, k.typed);
      // Told again in the units the switch shows.
      f.s().setUnits(records::Units::Mm);
      EXPECT_EQ(c->local().typedProblem.value_or("").find(" in "), std::string::npos) << k.name;
      if (std::string(k.name) == "too small") {
        EXPECT_NE(c->local().typedProblem.value_or("").find(" mm apart"), std::string::npos);
      }
      f.s().setUnits(records::Units::In);
      EXPECT_EQ(c->local().typedProblem, k.problem) << k.name;
      key(Key::Escape);
      EXPECT_TRUE(c->local().typed.text.empty());
      EXPECT_FALSE(c->local().typedProblem);
      continue;
    }
    ASSERT_EQ(features().size(), before + 1) << k.name;
    const auto& shape = *features().back()->shape;
    const Point got = k.shape == PathShape::Circle ? Point{shape.c.x + shape.r, shape.c.y} : shape.m;
    EXPECT_NEAR(got.x, k.expect.x, 1e-9) << k.name;
    EXPECT_NEAR(got.y, k.expect.y, 1e-9) << k.name;
    EXPECT_TRUE(c->local().typed.text.empty());
  }
}

TEST(TypedSizePoint, WithNoPointerEverTheArcBulgesToThePlusSide) {
  const TypedSizeTarget target{"Radius", {100, 400}, Point{172, 400}};
  // The normal of a to b turned a quarter: +y here.
  const auto r = typedSizePoint(target, 1, 36, std::nullopt, records::Units::In);
  ASSERT_TRUE(r.point);
  EXPECT_NEAR(r.point->x, 136, 1e-9);
  EXPECT_NEAR(r.point->y, 436, 1e-9);
}

TEST_F(DrawTest, TypedSizeKeysReadoutAndCommonSize) {
  draw(PathShape::Circle);
  EXPECT_FALSE(key(Key::Char, '5'));  // no target: not taken
  click({300, 300}, {.alt = true});
  c->move({300 + 9.2, 300}, {});  // 0.511 in across
  const auto r = c->pointerReadout();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "At the pointer: 0.5111 in.");
  ASSERT_TRUE(r->common);
  EXPECT_EQ(r->common->label, "1/2 (0.5000)");
  // Typed text stays while the target does; Backspace edits it.
  type("2.");
  c->move({310, 320}, {});
  EXPECT_EQ(c->local().typed.text, "2.");
  EXPECT_TRUE(key(Key::Backspace));
  EXPECT_TRUE(key(Key::Backspace));
  EXPECT_FALSE(key(Key::Backspace));  // empty: left to the other rules
  // The typed point takes the pointer's place in the preview.
  type("2");
  EXPECT_EQ(c->previewPointer(), (Point{336, 300}));
  fill(Form::TypedSize, {""});
  c->move({300 + 9.2, 300}, {});
  // Enter with nothing typed takes the common size.
  EXPECT_TRUE(key(Key::Enter));
  ASSERT_EQ(features().size(), 1u);
  EXPECT_NEAR(features()[0]->shape->r, 9, 1e-9);
  EXPECT_FALSE(c->typedSizeTarget());
}

TEST_F(DrawTest, AStockCircleTakesATypedDiameterToo) {
  f.s().setMode(Mode::SkCircle);
  click({200, 200});
  type("1");
  key(Key::Enter);
  ASSERT_EQ(f.st().sketch->size(), 1u);
  EXPECT_EQ(f.st().sketch->back()->c, (Point{200, 200}));
  EXPECT_NEAR(f.st().sketch->back()->r, 18, 1e-9);
}

TEST_F(DrawTest, ProfileCornersLineUpWithTheLatheAxisStockAndOtherProfiles) {
  f.s().addSetup(records::MachineType::Lathe);
  f.s().setLatheCycle(records::LatheCycle::OdRough);
  f.s().setCenterline(1, {60, 400}, {560, 401});
  f.s().setLatheStock(records::StockBox{{100, 400}, {500, 300}, {}});
  // Another visible lathe layer's profile.
  const std::string first = f.active()->id;
  f.s().updateLathe([](records::LatheOp& l) { l.profile = std::vector<Point>{{220, 330}, {260, 330}}; });
  f.s().addLayer(f.st().activeSetupId);
  ASSERT_NE(f.active()->id, first);
  f.s().setLatheStock(records::StockBox{{100, 400}, {500, 300}, {}});
  f.s().setMode(Mode::LatheProfile);
  c->switchSubTool(SubTool::Line);
  struct Case {
    Point click;
    Point expect;
  };
  // The axis is squared to y 400; the box corners sit on it at x 100 and 500.
  for (const Case k : {Case{{63, 350}, {60, 350}}, Case{{504, 360}, {500, 360}}, Case{{150, 397}, {150, 400}},
                       Case{{223, 200}, {220, 200}}}) {
    click(k.click);
    EXPECT_EQ(c->tracer().chain().back(), k.expect) << k.click.x;
    key(Key::Char, 'B');
  }
}

TEST_F(DrawTest, ArcSubToolAddsAnArcAndReturnsToTheLastStraightTool) {
  lineChain({{100, 100}, {200, 100}});
  EXPECT_TRUE(key(Key::Char, 'A'));
  EXPECT_EQ(c->tracer().subTool(), SubTool::Arc);
  EXPECT_EQ(c->instruction(), "Arc: click where the arc ends.");
  click({200, 100});  // the last point: no arc end there
  EXPECT_FALSE(c->tracer().arcEnd());
  click({300, 100}, {.alt = true});
  EXPECT_EQ(c->tracer().arcEnd(), (Point{300, 100}));
  EXPECT_EQ(c->instruction(),
            "Arc: type the radius and press Enter, or click a point the arc passes through.");
  // Undo last with an end chosen drops only the end.
  EXPECT_TRUE(key(Key::Char, 'B'));
  EXPECT_FALSE(c->tracer().arcEnd());
  EXPECT_EQ(c->tracer().chain().size(), 2u);
  click({300, 100}, {.alt = true});
  c->move({250, 40}, {});
  EXPECT_GE(c->local().tracePreview.size(), 9u);  // the pending arc
  click({250, 50}, {.alt = true});
  const auto& chain = c->tracer().chain();
  ASSERT_GE(chain.size(), 2u + 8u);
  EXPECT_EQ(chain.back(), (Point{300, 100}));
  for (std::size_t i = 1; i < chain.size(); ++i) EXPECT_NEAR(geometry::dist(chain[i], {250, 100}), 50, 1e-9);
  EXPECT_EQ(c->tracer().subTool(), SubTool::Line);
  EXPECT_FALSE(c->typedSizeTarget());
  // One Undo last takes back the whole arc.
  key(Key::Char, 'B');
  EXPECT_EQ(c->tracer().chain().size(), 2u);
}

TEST_F(DrawTest, AnArcBackToTheStartClosesTheProfileWithOnlyItsInnerPoints) {
  lineChain({{100, 100}, {200, 100}, {200, 200}});
  key(Key::Char, 'A');
  click({100 + 5, 100 + 4}, {.alt = true});  // near the first point: taken as it
  ASSERT_EQ(c->tracer().arcEnd(), (Point{100, 100}));
  // A typed radius bulges toward the pointer: away from the square here.
  c->move({80, 220}, {});
  type("4");  // 144 page units: above half the chord
  key(Key::Enter);
  ASSERT_EQ(features().size(), 1u);
  const auto& pts = features()[0]->points;
  EXPECT_TRUE(features()[0]->closed.value_or(false));
  EXPECT_EQ(pts.front(), pts.back());
  EXPECT_EQ(std::count(pts.begin(), pts.end(), Point{100, 100}), 2);
  EXPECT_EQ(pts[2], (Point{200, 200}));
  EXPECT_GE(pts.size(), 3u + 7u + 1u);
  EXPECT_EQ(f.st().mode, Mode::MillProfile);
  EXPECT_EQ(c->tracer().subTool(), SubTool::Line);
}

TEST_F(DrawTest, TheCursorIsTheCuttingCircleAndGuidesShowWhatAPointLinesUpWith) {
  // Holes: the cursor sits on the lined-up point, with its guides.
  f.s().setToolType(records::ToolType::Drill);
  f.s().setMode(Mode::Draw);
  click({500, 60}, {.alt = true});
  c->move({196, 64}, {});
  EXPECT_EQ(c->cursor(), CursorKind::None);
  auto sc = scene();
  const auto cursor = c->drawingCursor();
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->at, (Point{196, 60}));
  EXPECT_NEAR(cursor->r, cuttingDiameter(*f.active()) / 2 * 36, 1e-9);
  EXPECT_EQ(count(sc, "hole-guide"), 1u);
  EXPECT_EQ(count(sc, "cursor"), 4u);  // disc, ring and the two strokes of the cross
  // Over a print circle the circles a click takes are ringed: all eight.
  c->move({160, 351}, {});
  sc = scene();
  EXPECT_EQ(count(sc, "hole-pick"), 8u);
  EXPECT_EQ(count(sc, "hole-guide"), 0u);  // the click takes the circle, not a lined-up point
  EXPECT_EQ(c->drawingCursor()->at, (Point{160, 351}));
  c->setAllThisSize(false);
  EXPECT_EQ(count(scene(), "hole-pick"), 1u);
  // A locked layer draws no cursor and keeps the system one.
  f.s().patchLayer(f.active()->id, [](records::Layer& l) { l.locked = true; });
  EXPECT_FALSE(c->drawingCursor());
  EXPECT_EQ(c->cursor(), CursorKind::Cross);
  // Tracing for a layer with no mill op: the tool's circle at the lined-up
  // point, and a guide from the corner it lines up with.
  f.s().patchLayer(f.active()->id, [](records::Layer& l) { l.locked = false; });
  f.s().setToolType(records::ToolType::EndMill);
  lineChain({{300, 600}, {400, 650}});
  c->move({304, 700}, {});
  sc = scene();
  EXPECT_EQ(count(sc, "align-guide"), 1u);
  const auto tool = c->profileToolCircle();
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->at, (Point{300, 700}));
  EXPECT_EQ(count(sc, "tool-circle"), 2u);
  for (const auto& p : sc) {
    if (p.item == "align-guide" || p.item == "tool-circle") {
      EXPECT_TRUE(p.live) << p.item;
    }
  }
}

TEST_F(DrawTest, EscapeDropsAChainAnArcEndAStrokeOrPendingClicksBeforeLeavingTheTool) {
  // Each gesture in progress: the first Escape drops it (and what was typed
  // for it) and keeps the tool; the second returns to pan.
  struct Case {
    const char* name;
    std::function<void()> start;
    Mode mode;
  };
  const std::vector<Case> cases = {
      {"traced chain",
       [&] {
         lineChain({{10, 10}, {60, 10}});
       },
       Mode::MillProfile},
      {"lathe chain of one point",
       [&] {
         f.s().setMode(Mode::LatheProfile);
         click({10, 10}, {.alt = true});
       },
       Mode::LatheProfile},
      {"arc end with a typed radius",
       [&] {
         lineChain({{10, 10}});
         c->switchSubTool(SubTool::Arc);
         click({82, 10}, {.alt = true});
         type("2");
       },
       Mode::MillProfile},
      {"circle centre with a typed diameter",
       [&] {
         draw(PathShape::Circle);
         click({200, 200}, {.alt = true});
         type("1");
       },
       Mode::Draw},
      {"freehand stroke under the button",
       [&] {
         draw(PathShape::Freehand);
         c->press({100, 100}, Button::Left, {});
         c->move({130, 100}, {});
       },
       Mode::Draw},
  };
  for (const auto& k : cases) {
    f.s().setMode(Mode::Pan);
    const std::size_t before = features().size();
    k.start();
    ASSERT_EQ(f.st().mode, k.mode) << k.name;
    EXPECT_TRUE(key(Key::Escape));
    EXPECT_EQ(f.st().mode, k.mode) << k.name;
    EXPECT_TRUE(c->tracer().chain().empty()) << k.name;
    EXPECT_FALSE(c->tracer().arcEnd()) << k.name;
    EXPECT_TRUE(c->local().clicks.empty()) << k.name;
    EXPECT_FALSE(c->local().stroke) << k.name;
    EXPECT_TRUE(c->local().typed.text.empty()) << k.name;
    EXPECT_TRUE(c->local().tracePreview.empty()) << k.name;
    // A release after the stroke was dropped stores nothing.
    c->release({130, 100}, Button::Left, {});
    EXPECT_EQ(features().size(), before) << k.name;
    key(Key::Escape);
    EXPECT_EQ(f.st().mode, Mode::Pan) << k.name;
  }
}

TEST_F(DrawTest, ThePathBeingDrawnLiesUnderTheGuidesAndSightLinesOnlyOnThePage) {
  if (!f.st().sightLines) f.s().toggleSightLines();
  draw(PathShape::Line);
  click({100, 100});
  c->move({200, 150}, {});
  const Scene sc = scene();
  // Drawn where its place in the order puts it: over the layers, under the
  // guides, the sight lines and the clicks.
  const auto first = [&](std::string_view item) {
    for (std::size_t i = 0; i < sc.size(); ++i) {
      if (sc[i].item == item) return i;
    }
    return sc.size();
  };
  ASSERT_LT(first("draw-band"), sc.size());
  ASSERT_LT(first("sight"), sc.size());
  ASSERT_LT(first("click"), sc.size());
  EXPECT_LT(first("draw-band"), first("draw-line"));
  EXPECT_LT(first("draw-line"), first("sight"));
  EXPECT_LT(first("draw-line"), first("click"));
  EXPECT_LT(first("draw-line"), first("cursor"));

  // Off the page (left of it, still over the view) no sight lines show.
  c->move({-40, 150}, {});
  EXPECT_EQ(count(scene(), "sight"), 0u);
  c->move({300, 150}, {});
  EXPECT_EQ(count(scene(), "sight"), 2u);
  c->move({300, 800}, {});  // below the page's foot
  EXPECT_EQ(count(scene(), "sight"), 0u);
}

TEST_F(DrawTest, TheMeasurePairLiesOverTheClicks) {
  f.s().setMode(Mode::Measure);
  click({100, 100});
  click({300, 100});
  click({100, 300});  // a new measure begins; the last pair still shows
  const Scene sc = scene();
  std::size_t click = sc.size(), measure = sc.size();
  for (std::size_t i = 0; i < sc.size(); ++i) {
    if (sc[i].item == "click" && click == sc.size()) click = i;
    if (sc[i].item == "measure" && measure == sc.size()) measure = i;
  }
  ASSERT_LT(click, sc.size());
  ASSERT_LT(measure, sc.size());
  EXPECT_LT(click, measure);
}

}  // namespace
}  // namespace quorrel::canvas
