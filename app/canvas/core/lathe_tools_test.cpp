// Laying a lathe DXF and the bar stock form, as pure rules and through the
// controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/canvas/core/bar_form.h"
#include "app/canvas/core/canvas_controller.h"
#include "app/canvas/core/controller_test_fixture.h"
#include "app/canvas/core/lathe_import.h"
#include "app/canvas/core/scene.h"
#include "app/estimate/lathe_frame.h"
#include "app/print/dxf.h"
#include "app/print/test_fixtures.h"
#include "app/store/store_selectors.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::canvas {
namespace {

using records::Centerline;
using records::ShapeKind;
using records::SketchShape;

SketchShape lineShape(Point a, Point b) {
  SketchShape s;
  s.kind = ShapeKind::Line;
  s.a = a;
  s.b = b;
  return s;
}

// Shapes as the DXF reader gives them: inches, y negated so that the
// drawing's upward y is the page's downward y.
std::vector<SketchShape> outline(const std::vector<Point>& pts) {
  std::vector<SketchShape> out;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) out.push_back(lineShape(pts[i], pts[i + 1]));
  return out;
}

// A bar 1 in across and 2 in long drawn above its axis, and the same bar with
// a 0.5 in bore through it.
const std::vector<SketchShape> kBar = outline({{0, 0}, {0, -0.5}, {2, -0.5}, {2, 0}, {0, 0}});
const std::vector<SketchShape> kTube = outline({{0, -0.25}, {0, -0.5}, {2, -0.5}, {2, -0.25}, {0, -0.25}});

std::vector<SketchShape> transposed(std::vector<SketchShape> shapes) {
  for (auto& s : shapes) {
    std::swap(s.a.x, s.a.y);
    std::swap(s.b.x, s.b.y);
    std::swap(s.m.x, s.m.y);
    std::swap(s.c.x, s.c.y);
    for (auto& p : s.pts) std::swap(p.x, p.y);
  }
  return shapes;
}

Centerline axis(bool level, std::optional<records::Spindle> spindle) {
  Centerline cl;
  cl.page = 1;
  cl.a = level ? Point{100, 400} : Point{300, 100};
  cl.b = level ? Point{500, 400} : Point{300, 600};
  cl.spindle = spindle;
  return cl;
}

// The laid outline read back through the frame the estimator builds from it.
void expectRoundTrip(const Centerline& cl, const LatheDxfLaid& laid, double ppi,
                     const std::vector<estimate::ZrPoint>& want) {
  const auto box = estimate::stockBoxFromOutline(cl, laid.profile);
  const auto frame = estimate::latheFrame(cl, ppi, box);
  ASSERT_TRUE(frame);
  ASSERT_EQ(laid.profile.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto zr = frame->toZR(laid.profile[i]);
    EXPECT_NEAR(zr.z, want[i].z, 1e-9) << i;
    EXPECT_NEAR(zr.r, want[i].r, 1e-9) << i;
  }
}

TEST(LatheDxf, ABarIsLaidFromThePartZeroAndReadsBackAsDrawn) {
  // The DXF's z runs into the part whichever end the spindle makes the face.
  for (const bool level : {true, false}) {
    for (const auto spindle : {std::optional<records::Spindle>(), std::optional(records::Spindle::Main),
                               std::optional(records::Spindle::Sub)}) {
      const Centerline cl = axis(level, spindle);
      const auto shapes = level ? kBar : transposed(kBar);
      const Point click = level ? Point{200, 380} : Point{330, 150};
      const LatheDxfLaid laid = importLatheDxf(cl, click, 36, shapes, false, records::Units::In);
      const Point zero = level ? Point{200, 400} : Point{300, 150};
      EXPECT_EQ(laid.zero, zero);
      ASSERT_EQ(laid.profile.size(), 2u);
      EXPECT_EQ(laid.profile.front(), (Point{level ? zero.x : 282, level ? 382 : zero.y}));
      EXPECT_EQ(
          laid.notice,
          "Stock shape imported: 1.0000 in largest diameter, 2.0000 long. If it points the wrong way, use "
          "Flip end for end in the Stock step. If it sits wrong, check the DXF's 0,0 is on the "
          "centerline at the part zero.");
      EXPECT_FALSE(laid.coreOutline);
      // 18 page units off the axis, on the side it was drawn, 72 long.
      for (const Point& p : laid.profile) {
        const double off = level ? p.y - 400 : p.x - 300;
        EXPECT_NEAR(off, -18, 1e-9);
      }
      const Point end = laid.profile.back();
      EXPECT_NEAR(level ? std::abs(end.x - zero.x) : std::abs(end.y - zero.y), 72, 1e-9);
      expectRoundTrip(cl, laid, 36, {{0, 0.5}, {2, 0.5}});
    }
  }
}

TEST(LatheDxf, ASideIsChosenByWhereTheDrawingReaches) {
  // A full section goes above a level axis and right of an upright one; a
  // half section goes to its own side.
  const auto screw = print::readDxf(print::testing::fixtureBytes("dxf/screw.dxf")).shapes;
  const auto below = outline({{0, 0}, {0, 0.5}, {2, 0.5}, {2, 0}});
  struct Case {
    const char* name;
    bool level;
    std::vector<SketchShape> shapes;
    double side;  // the sign of the laid points' offset from the axis
  } cases[] = {
      {"screw, level", true, screw, -1},
      {"screw, upright", false, transposed(screw), 1},
      {"drawn below, level", true, below, 1},
      {"drawn above, level", true, kBar, -1},
      {"drawn right, upright", false, transposed(below), 1},
      {"drawn left, upright", false, transposed(kBar), -1},
  };
  for (const Case& c : cases) {
    const Centerline cl = axis(c.level, records::Spindle::Main);
    const LatheDxfLaid laid = importLatheDxf(cl, {250, 250}, 36, c.shapes, false, records::Units::In);
    ASSERT_GE(laid.profile.size(), 2u) << c.name;
    bool some = false;
    for (const Point& p : laid.profile) {
      const double off = c.level ? p.y - 400 : p.x - 300;
      EXPECT_GE(off * c.side, 0) << c.name;
      some = some || off != 0;
    }
    EXPECT_TRUE(some) << c.name;
  }
  // The screw's head is drawn behind its 0,0: still 2.0000 across.
  const LatheDxfLaid laid =
      importLatheDxf(axis(true, std::nullopt), {250, 250}, 36, screw, false, records::Units::Mm);
  EXPECT_EQ(laid.notice.substr(0, 59), "Stock shape imported: 50.800 mm largest diameter, 83.820 lo");
}

TEST(LatheDxf, ABoredBarIsACoredHoleOrAStockWithItsCore) {
  const Centerline cl = axis(true, std::nullopt);
  const LatheDxfLaid hole = importLatheDxf(cl, {100, 400}, 36, kTube, true, records::Units::In);
  EXPECT_TRUE(hole.core);
  EXPECT_EQ(
      hole.notice,
      "Cored hole imported: 0.5000 in smallest diameter, 2.0000 deep. If it points the wrong way, use Flip "
      "end for end.");
  ASSERT_GE(hole.profile.size(), 2u);
  EXPECT_NEAR(hole.profile.front().y, 400 - 9, 1e-9);

  const LatheDxfLaid stock = importLatheDxf(cl, {100, 400}, 36, kTube, false, records::Units::In);
  EXPECT_FALSE(stock.core);
  EXPECT_EQ(
      stock.notice,
      "Stock shape imported: 1.0000 in largest diameter, 2.0000 long. It has a cored hole, 0.5000 in at "
      "its smallest, which ID rough layers will start from. If it points the wrong way, use Flip end for "
      "end in the Stock step. If it sits wrong, check the DXF's 0,0 is on the centerline at the part "
      "zero.");
  ASSERT_TRUE(stock.coreOutline);
  for (const Point& p : *stock.coreOutline) EXPECT_NEAR(p.y, 400 - 9, 1e-9);
  // A solid part has no core, on either axis: read across an upright one,
  // the screw's outline meets the axis, which closes any bore.
  const auto screw = print::readDxf(print::testing::fixtureBytes("dxf/screw.dxf")).shapes;
  for (const bool level : {true, false}) {
    const LatheDxfLaid solid =
        importLatheDxf(axis(level, std::nullopt), {300, 300}, 36, screw, false, records::Units::Mm);
    EXPECT_EQ(solid.notice.rfind("Stock shape imported: ", 0), 0u) << level;
    EXPECT_EQ(solid.notice.find("cored hole"), std::string::npos) << solid.notice;
    EXPECT_FALSE(solid.coreOutline);
  }
}

TEST(LatheDxf, NothingToReadGivesItsNotice) {
  const Centerline cl = axis(true, records::Spindle::Main);
  SketchShape point;
  point.kind = ShapeKind::Point;
  point.p = {1, 1};
  const std::vector<SketchShape> onAxis = outline({{0, 0}, {2, 0}});
  for (const auto& shapes : {std::vector<SketchShape>{point}, onAxis, std::vector<SketchShape>{}}) {
    const auto stock = importLatheDxf(cl, {100, 400}, 36, shapes, false, records::Units::In);
    EXPECT_TRUE(stock.profile.empty());
    EXPECT_EQ(
        stock.notice,
        "No stock outline could be read from that DXF. It needs lines or arcs drawn along the part, with "
        "0,0 on the centerline at the part zero.");
    EXPECT_EQ(
        importLatheDxf(cl, {100, 400}, 36, shapes, true, records::Units::In).notice,
        "No cored hole could be read from that DXF. It needs the wall of the hole drawn along the part, "
        "with 0,0 on the centerline at the part zero.");
  }
}

// --- through the controller ------------------------------------------------------------

class LatheToolsTest : public testing::ControllerTest {
 protected:
  void SetUp() override {
    f.s().setPdf("part.pdf", 2, false);
    f.s().setCalibration(1, {0, 0}, {36, 0}, 1);  // 36 page units an inch
    f.s().addSetup(records::MachineType::Lathe);
    f.s().setLatheCycle(records::LatheCycle::OdRough);
    makeController();
  }
  void centerline() { f.s().setCenterline(1, {100, 400}, {500, 400}); }
  const records::LatheOp& stockOp() const {
    return *store::stockTargetIn(*store::activeSetup(f.st()))->lathe;
  }
};

TEST_F(LatheToolsTest, AClickLaysTheWaitingDxfOnThePartZero) {
  centerline();
  f.s().startLatheImport(kBar);
  ASSERT_EQ(f.st().mode, Mode::LatheDxf);
  EXPECT_EQ(c->instruction(),
            "Click the part zero on the print: where the start face meets the centerline. The DXF's 0,0 goes "
            "there.");
  click({460, 380});
  EXPECT_EQ(f.st().mode, Mode::Pan);
  const auto& op = stockOp();
  ASSERT_TRUE(op.stockOutline);
  EXPECT_EQ(op.stockZero, (Point{460, 400}));
  EXPECT_EQ(f.st().notice->substr(0, 62), "Stock shape imported: 1.0000 in largest diameter, 2.0000 long.");
  // The setup's frame reads the outline back as drawn: the main spindle's
  // face is the right end, so the bar runs left from the zero.
  const auto setup = store::activeSetup(f.st());
  const auto frame = estimate::latheFrame(*setup->centerline, 36, op.stock);
  ASSERT_TRUE(frame);
  EXPECT_EQ(op.stockOutline->back(), (Point{460 - 72, 400 - 18}));
  EXPECT_NEAR(frame->toZR(op.stockOutline->back()).z, 2, 1e-9);
  EXPECT_NEAR(frame->stock->len, 2, 1e-9);
  EXPECT_NEAR(frame->stock->r, 0.5, 1e-9);
}

TEST_F(LatheToolsTest, AnIdRoughLayerTakesTheCoredHoleAndOtherLayersTheStock) {
  centerline();
  f.s().addOperation("l-bore");
  ASSERT_EQ(store::activeLayer(f.st())->lathe->cycle, records::LatheCycle::IdRough);
  f.s().startLatheImport(kTube, true);
  click({100, 420});
  const auto bore = store::activeLayer(f.st());
  ASSERT_TRUE(bore->lathe->stockOutline);
  EXPECT_EQ(f.st().notice->substr(0, 57), "Cored hole imported: 0.5000 in smallest diameter, 2.0000 ");
  EXPECT_FALSE(stockOp().stockOutline);
  // The core flag without an ID rough layer: the same file is a stock.
  f.s().selectLayer(store::stockTargetIn(*store::activeSetup(f.st()))->id);
  f.s().startLatheImport(kTube, true);
  click({100, 420});
  EXPECT_TRUE(stockOp().stockOutline);
  EXPECT_TRUE(stockOp().coreOutline);
}

TEST_F(LatheToolsTest, WithoutAnAxisOrShapesTheClickOnlyEndsTheMode) {
  f.s().startLatheImport(kBar);
  click({200, 300});  // no centerline
  EXPECT_EQ(f.st().mode, Mode::Pan);
  EXPECT_FALSE(f.st().notice);
  centerline();
  f.s().startLatheImport({});
  click({200, 300});
  EXPECT_EQ(f.st().mode, Mode::Pan);
  EXPECT_FALSE(f.st().notice);
  EXPECT_FALSE(stockOp().stockOutline);
  // A drawing with nothing to read: its notice, nothing stored, the shapes
  // still waiting.
  const auto axisOnly = outline({{0, 0}, {2, 0}});
  f.s().startLatheImport(axisOnly);
  click({200, 300});
  EXPECT_EQ(f.st().mode, Mode::Pan);
  EXPECT_EQ(f.st().notice->substr(0, 45), "No stock outline could be read from that DXF.");
  EXPECT_FALSE(stockOp().stockOutline);
  ASSERT_TRUE(f.st().latheImport);
  EXPECT_EQ(f.st().latheImport->size(), 1u);
  // A setup with no face or OD rough layer has nowhere to keep a stock: no
  // notice claims it was imported.
  f.s().setNotice(std::nullopt);
  f.s().setLatheCycle(records::LatheCycle::Groove);
  f.s().startLatheImport(kBar);
  click({200, 300});
  EXPECT_EQ(f.st().mode, Mode::Pan);
  EXPECT_FALSE(f.st().notice);
  EXPECT_FALSE(f.active()->lathe->stockOutline);
}

TEST_F(LatheToolsTest, TheBoxInstructionsFollowTheCycle) {
  struct Case {
    records::LatheCycle cycle;
    const char* first;
    const char* second;
  } cases[] = {
      {records::LatheCycle::OdRough, "Click a corner of the bar on the centerline, at the start face.",
       "Click the opposite corner, at the outside of the bar and its far end. The box's height from the "
       "centerline is the bar's radius."},
      {records::LatheCycle::Groove, "Click one corner of the groove, at the diameter it starts from.",
       "Click the opposite corner, at the bottom of the groove and its other wall."},
      {records::LatheCycle::Cutoff, "Click one corner of the cut, at the diameter it starts from.",
       "Click the opposite corner, on the centerline for a solid bar, as wide as the cutoff blade."},
  };
  for (const Case& k : cases) {
    f.s().setLatheCycle(k.cycle);
    f.s().setMode(Mode::LatheStock);
    EXPECT_EQ(c->instruction(), k.first);
    click({100, 100});
    EXPECT_EQ(c->instruction(), k.second);
    f.s().setMode(Mode::Pan);
  }
  f.s().setMode(Mode::LatheFace);
  EXPECT_EQ(c->instruction(),
            "Click the face of the part this cut finishes. Only how far along the part it is matters.");
}

TEST_F(LatheToolsTest, TheFirstClickOfAnAxisOrABoxIsPreviewedToThePointer) {
  struct Case {
    Mode mode;
    const char* item;
    std::vector<Point> expect;  // the preview's points, or a box's corners
  } cases[] = {
      // The axis is squared level; the box takes the pointer as it is.
      {Mode::LatheCenter, "centerline-preview", {{100, 400}, {300, 404}}},
      {Mode::LatheStock, "box-preview", {{100, 400}, {300, 404}}},
  };
  for (const auto& k : cases) {
    f.s().setMode(k.mode);
    click({100, 400});
    c->move({300, 404}, {});
    SceneBuilder b;
    const Scene sc = b.build(*c);
    const auto it = std::find_if(sc.begin(), sc.end(), [&](const Prim& p) { return p.item == k.item; });
    ASSERT_NE(it, sc.end()) << k.item;
    EXPECT_TRUE(it->live);
    if (it->kind == Prim::Kind::Rect) {
      EXPECT_EQ(it->c, k.expect[0]);
      EXPECT_EQ(it->c2, k.expect[1]);
      EXPECT_EQ(it->style.dashPx, (std::vector<double>{8, 5}));
      EXPECT_EQ(it->style.stroke, cssColor(f.active()->color));
    } else {
      EXPECT_EQ(it->paths.front().front(), k.expect[0]);
      EXPECT_NEAR(it->paths.front().back().x, 300, 1e-9);
      EXPECT_NEAR(it->paths.front().back().y, 400, 1e-9);
    }
    f.s().setMode(Mode::Pan);
  }
}

TEST_F(LatheToolsTest, TheBarFormTypesTheDiameterAndLength) {
  centerline();
  f.s().setMode(Mode::LatheStock);
  click({460, 400});
  click({400, 380});
  ASSERT_TRUE(stockOp().stock);
  ASSERT_TRUE(c->local().barForm);
  EXPECT_EQ(c->local().barForm->at, (Point{418, 398}));
  const auto* form = c->barForm();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->diameter.text, "1.111");  // 2 x 20 / 36
  EXPECT_EQ(form->length.text, "1.667");    // 60 / 36
  fill(Form::Bar, {"0", "3"});
  EXPECT_FALSE(c->confirmBarStock());
  fill(Form::Bar, {"2", "x"});
  EXPECT_FALSE(c->confirmBarStock());
  fill(Form::Bar, {"2", "3"});
  EXPECT_TRUE(c->confirmBarStock());
  EXPECT_FALSE(c->barForm());
  // 1 in from the axis, 3 in long from the face end (the main spindle's is
  // the right one).
  const auto& box = *stockOp().stock;
  EXPECT_EQ(box.a, (Point{460, 400}));
  EXPECT_EQ(box.b, (Point{460 - 108, 400 - 36}));

  // A box with no height is not kept; the form still opens on the stock
  // there is, kept inside the view.
  f.s().setMode(Mode::LatheStock);
  click({790, 590});
  click({795, 590});
  EXPECT_EQ(f.st().mode, Mode::Pan);
  EXPECT_EQ(stockOp().stock->b, (Point{460 - 108, 400 - 36}));
  ASSERT_TRUE(c->local().barForm);
  EXPECT_EQ(c->local().barForm->at, (Point{800 - 330, 600 - 110}));
  c->skipBarStock();
  EXPECT_FALSE(c->barForm());
}

TEST_F(LatheToolsTest, TheBarFormOpensOnlyForTheStockLayersBox) {
  // Without a centerline it cannot show, and it does not wait for one.
  f.s().setMode(Mode::LatheStock);
  click({460, 400});
  click({424, 382});
  ASSERT_TRUE(stockOp().stock);
  EXPECT_FALSE(c->local().barForm);
  centerline();
  EXPECT_FALSE(c->barForm());
  // Millimetres: two decimals.
  f.s().setUnits(records::Units::Mm);
  f.s().setMode(Mode::LatheStock);
  click({460, 400});
  click({424, 382});
  ASSERT_TRUE(c->barForm());
  EXPECT_EQ(c->barForm()->diameter.text, "25.40");
  EXPECT_EQ(c->barForm()->length.text, "25.40");
  c->skipBarStock();
  // A groove layer's box is its own.
  f.s().addOperation("l-groove");
  f.s().setMode(Mode::LatheStock);
  click({300, 400});
  click({310, 390});
  EXPECT_FALSE(c->local().barForm);
  // A stock with an imported outline keeps it: no form.
  f.s().selectLayer(store::stockTargetIn(*store::activeSetup(f.st()))->id);
  f.s().startLatheImport(kBar);
  click({460, 400});
  ASSERT_TRUE(stockOp().stockOutline);
  EXPECT_FALSE(barFormOpensAt(f.st(), {10, 10}, {800, 600}));
  // The page changing closes it.
  f.s().setMode(Mode::LatheStock);
  click({460, 400});
  click({424, 382});
  ASSERT_TRUE(c->barForm());
  c->setPage(testing::testPage());
  EXPECT_FALSE(c->barForm());
}

}  // namespace
}  // namespace quorrel::canvas
