/*
 * Drives the canvas controller as a window would, with presses, moves, releases, keys and typed
 * lengths, and checks both the stored drawing and the unfinished gesture kept by the controller.
 * Each test starts with a new store, a two-page print and an 800 by 600 view in which one pixel is
 * one page unit, so click positions can be read as page positions. Most geometry rests on a page
 * scale of 72 units per inch. The controller and the store fixture have separate clocks, moved by
 * hand, so nothing waits for real time.
 */
#include "app/canvas/core/canvas_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/canvas/core/canvas_test_page.h"
#include "app/canvas/core/canvas_tools.h"
#include "app/store/store_selectors.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::canvas {
namespace {

using records::ShapeKind;
using records::Units;
using store::testing::boxShape;

// Stands in for the window: it counts change calls and keeps copied texts in order instead of
// touching a clipboard.
struct FakeUi : CanvasUi {
  void changed() override { ++changes; }
  void copyText(const std::string& text) override { copied.push_back(text); }
  int changes = 0;
  std::vector<std::string> copied;
};

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock reads the member now at each call, so a test moves time on by assigning to it.
    c = std::make_unique<CanvasController>(f.s(), ui, [this] { return now; });
    f.s().setPdf("part.pdf", 2, false);
    c->resize({800, 600});
    c->setPage(testing::testPage());
    c->setTransform({1, 0, 0});  // view pixels are page units
  }
  const store::State& st() const { return f.st(); }
  // One inch across 72 page units on page 1. Lengths in the tests follow from it: 288 units are 4
  // in and 36 are half an inch.
  void calibrate() { f.s().setCalibration(1, {0, 0}, {72, 0}, 1); }
  void mode(Mode m) { f.s().setMode(m); }
  // Press and release at the same point with no move between, so it counts as a click and not as a
  // drag.
  void click(Point p, Mods m = {}) {
    c->press(p, Button::Left, m);
    c->release(p, Button::Left, m);
  }
  void drag(Point from, Point to, Button b = Button::Left, Mods m = {}) {
    c->press(from, b, m);
    c->move(to, m);
    c->release(to, b, m);
  }
  // Sends key presses only. The last member of the event marks a release, and a test that needs
  // one calls the controller itself.
  bool key(Key k, char ch = 0, Mods m = {}, FocusKind focus = FocusKind::None) {
    return c->key(KeyEvent{k, ch, m, false}, focus);
  }
  std::size_t shapeCount() const { return st().sketch->size(); }
  using Form = CanvasController::LengthForm;
  // Texts typed into the length fields of an open form, in its order.
  void fill(Form form, std::vector<std::string> texts) {
    // Goes by position, so fields beyond the given texts keep what they hold.
    for (std::size_t i = 0; i < texts.size(); ++i) c->editFormLength(form, i, texts[i]);
  }

  store::testing::StoreFixture f;
  FakeUi ui;
  // In milliseconds.
  std::int64_t now = 1000;
  // Declared last so that it is destroyed first, while the store and the fake window it refers to
  // still exist.
  std::unique_ptr<CanvasController> c;
};

// --- view, panning and the text band ---------------------------------------------------

TEST_F(CanvasTest, APageArrivingBeforeTheRealSizeIsFittedAtTheFirstResize) {
  CanvasController late(f.s(), ui, [] { return 0; });
  // No size is known yet, so the fit has to wait for the first resize.
  late.setPage(testing::testPage());
  late.resize({1000, 900});
  EXPECT_EQ(late.transform(), fitPage({}, {1000, 900}, 612, 792));
  // Later resizes never refit.
  late.resize({400, 300});
  EXPECT_EQ(late.transform(), fitPage({}, {1000, 900}, 612, 792));
}

TEST_F(CanvasTest, MiddleDragPansInEveryModeAndAddsNoPoint) {
  calibrate();
  for (Mode m : {Mode::Pan, Mode::Measure, Mode::Calibrate, Mode::SkBox, Mode::CalView}) {
    mode(m);
    // Set back for each mode, so the expected pan is just the drag: 130 - 100 = 30 across and 90 -
    // 100 = -10 down.
    c->setTransform({1, 0, 0});
    drag({100, 100}, {130, 90}, Button::Middle);
    EXPECT_EQ(c->transform(), (ViewTransform{1, 30, -10})) << store::modeName(m);
    EXPECT_TRUE(c->local().clicks.empty());
    EXPECT_EQ(shapeCount(), 0u);
  }
}

TEST_F(CanvasTest, SpaceHeldMakesALeftDragPanAndBlocksClicks) {
  mode(Mode::Measure);
  calibrate();
  key(Key::Space);
  EXPECT_EQ(c->instruction(), "Drag to pan.");
  drag({10, 10}, {60, 10});
  EXPECT_EQ(c->transform().x, 50);
  EXPECT_TRUE(c->local().clicks.empty());
  // A release while another window had the keys is lost; losing the window
  // lets Space go.
  c->keysLost();
  // Exactly one click is stored afterwards, which shows both that Space was let go and that the
  // earlier drag left no point.
  click({10, 10});
  EXPECT_EQ(c->local().clicks.size(), 1u);
}

TEST_F(CanvasTest, TextBandOpensTheMenuWithTheTextInsideOrNothingWhenShort) {
  drag({95, 95}, {97, 97});  // under 4 px
  EXPECT_FALSE(c->local().textMenu);
  drag({95, 95}, {130, 115});
  ASSERT_TRUE(c->local().textMenu);
  EXPECT_EQ(c->local().textMenu->text, "A B");
  // Kept inside the view: left at most w - 236, top at least 4.
  drag({790, 2}, {390, 695});
  EXPECT_FALSE(c->local().textMenu);  // nothing in that band
  c->setTransform({1, 400, -600});
  // Page points (395, 695) and (445, 715) shift to view points (795, 95) and (845, 115). The menu
  // would start too far right, so its left edge stops at 564, while its top stays at the band's
  // lower edge, 115.
  drag({400 + 395, -600 + 695}, {400 + 445, -600 + 715});
  ASSERT_TRUE(c->local().textMenu);
  EXPECT_EQ(c->local().textMenu->x, 800 - 236);
  EXPECT_EQ(c->local().textMenu->y, 115);
  // A press anywhere closes it.
  c->press({0, 0}, Button::Middle, {});
  EXPECT_FALSE(c->local().textMenu);
}

TEST_F(CanvasTest, TextMenuAddsToNotesOnANewLineAndCopies) {
  // The trailing spaces are there to show that the old notes are trimmed before the new line is
  // added.
  f.s().setQuote([](records::QuoteSettings& q) { q.notes = "X  "; });
  c->press({104, 105}, Button::Right, {});
  ASSERT_TRUE(c->local().textMenu);
  c->addMenuTextToNotes();
  EXPECT_EQ(st().quote->notes, "X\nA B");
  EXPECT_EQ(c->message(), "Added to the notes on the quote: A B");
  c->press({404, 705}, Button::Right, {});
  c->copyMenuText();
  EXPECT_EQ(ui.copied, std::vector<std::string>{"PART-7"});
  EXPECT_FALSE(c->local().textMenu);
}

TEST_F(CanvasTest, PickTextFillsTheFieldAndShiftAppends) {
  f.s().pickText(store::TextTarget::Description);
  click({50, 50});  // beside all text
  EXPECT_EQ(st().mode, Mode::PickText);
  // With Shift the text is appended and the tool stays open. The plain click further down replaces
  // the whole field and ends the tool.
  click({104, 105}, {.shift = true});
  click({124, 105}, {.shift = true});
  EXPECT_EQ(st().quote->description, "A B");
  EXPECT_EQ(st().mode, Mode::PickText);
  click({420, 705});
  EXPECT_EQ(st().quote->description, "PART-7");
  EXPECT_EQ(st().mode, Mode::Pan);
}

// --- keys ---------------------------------------------------------------------------------

TEST_F(CanvasTest, KeyRulesFollowTheirPrecedence) {
  calibrate();
  // Adding a shape also selects it, which is what Delete and Backspace act on below.
  f.s().addSketch(1, boxShape({100, 100}, {200, 150}));
  ASSERT_TRUE(st().selectedSketchId);
  // Typed into a panel field: the shape stays.
  EXPECT_FALSE(key(Key::Delete, 0, {}, FocusKind::Editable));
  EXPECT_EQ(shapeCount(), 1u);
  EXPECT_FALSE(key(Key::Char, 'X', {}, FocusKind::Editable));
  EXPECT_TRUE(st().sightLines);
  // On a button: still the canvas's.
  EXPECT_TRUE(key(Key::Backspace, 0, {}, FocusKind::Control));
  EXPECT_EQ(shapeCount(), 0u);
  EXPECT_TRUE(key(Key::Char, 'Z', {.ctrl = true}));
  EXPECT_EQ(shapeCount(), 1u);
  EXPECT_TRUE(key(Key::Char, 'Z', {.shift = true, .ctrl = true}));
  EXPECT_EQ(shapeCount(), 0u);
  EXPECT_TRUE(key(Key::Char, 'Y', {.ctrl = true}));  // nothing left to redo
  EXPECT_TRUE(key(Key::Char, 'X'));
  EXPECT_FALSE(st().sightLines);
  // With Alt the letter is no shortcut, so the key is left for others to handle.
  EXPECT_FALSE(key(Key::Char, 'X', {.alt = true}));
  // Space pressed in a field is the field's; its release counts anyway.
  EXPECT_FALSE(key(Key::Space, 0, {}, FocusKind::Editable));
  EXPECT_FALSE(c->local().spaceHeld);
  key(Key::Space);
  // The true marks a release. It must count even with the focus in a field, or the canvas would go
  // on panning after Space is up.
  c->key(KeyEvent{Key::Space, 0, {}, true}, FocusKind::Editable);
  EXPECT_FALSE(c->local().spaceHeld);
}

TEST_F(CanvasTest, EscapeFirstDropsTheGestureThenLeavesTheTool) {
  calibrate();
  struct Case {
    Mode mode;
    int clicks;
  };
  for (const Case& k :
       {Case{Mode::Measure, 1}, Case{Mode::CalView, 3}, Case{Mode::SkArc, 2}, Case{Mode::SkDim, 1}}) {
    mode(k.mode);
    // The points do not lie on one line, and Alt keeps them where they are put.
    for (int i = 0; i < k.clicks; ++i) click({300.0 + 37 * i, 300.0 + 11 * i * i}, {.alt = true});
    key(Key::Escape);
    EXPECT_TRUE(c->local().clicks.empty());
    // The dimension tool keeps its picks in a list of their own, so both lists have to be empty.
    EXPECT_TRUE(c->local().stockPicks.empty());
    EXPECT_EQ(st().mode, k.mode) << store::modeName(k.mode);
    key(Key::Escape);
    EXPECT_EQ(st().mode, Mode::Pan) << store::modeName(k.mode);
  }
}

TEST_F(CanvasTest, ModeAndPageChangesResetTheirState) {
  calibrate();
  f.s().addSketch(1, boxShape({100, 100}, {200, 150}));
  mode(Mode::Measure);
  click({10, 10});
  click({110, 12});
  // The first two clicks complete a pair and this one begins the next, so there is both a pair and
  // a click to drop.
  click({300, 300});
  c->setMessage("hello");
  ASSERT_TRUE(c->local().measurePair);
  // A mode change drops clicks, message, measure pair and the selection.
  f.s().selectSketch(st().sketch->at(0)->id);
  mode(Mode::SkMove);
  EXPECT_TRUE(c->local().clicks.empty());
  EXPECT_FALSE(c->message());
  EXPECT_FALSE(c->local().measurePair);
  EXPECT_TRUE(st().selectedSketchId);  // kept for sk-move
  mode(Mode::SkLine);
  EXPECT_FALSE(st().selectedSketchId);
  click({10, 10});
  c->setTransform({3, 1, 2});
  c->setPage(testing::testPage(false));
  EXPECT_TRUE(c->local().clicks.empty());
  EXPECT_EQ(c->transform(), fitPage({}, {800, 600}, 612, 792));
}

TEST_F(CanvasTest, MessageLastsSevenSecondsAndANewOneRestartsIt) {
  c->setMessage("one");
  now += 6000;
  c->setMessage("two");
  now += 6999;
  // 12,999 ms after the first message but 6,999 after the second, so only a restarted time still
  // shows it. One millisecond more makes the full seven seconds.
  EXPECT_EQ(c->message(), "two");
  now += 1;
  EXPECT_FALSE(c->message());
}

// --- scale and measuring ------------------------------------------------------------------

TEST_F(CanvasTest, SecondPointIsSquaredUnlessAltAndSnapsWithShift) {
  const Point a{100, 100};
  // About 10.5 units up over 200 across, a line three degrees off level. That is near enough to be
  // squared, so the second point is expected back at y 100.
  const double off3 = std::tan(3 * std::numbers::pi / 180) * 200;
  struct Case {
    Point to;
    Mods mods;
    Point want;
  };
  // Drawn at 31 degrees, so that Shift has something to correct; the angle checked at the end is
  // 30.
  const Point at30{100 + 200, 100 + std::tan(31 * std::numbers::pi / 180) * 200};
  const Case cases[] = {
      {{300, 100 + off3}, {}, {300, 100}},
      {{300, 100 + off3}, {.alt = true}, {300, 100 + off3}},
      {at30, {.shift = true}, geometry::angleSnap(a, at30)},
  };
  mode(Mode::Calibrate);
  for (const auto& k : cases) {
    // A dialog left open by the previous case would take the next clicks as panning.
    c->cancelScale();
    click(a);
    click(k.to, k.mods);
    ASSERT_TRUE(c->local().scaleDialog);
    EXPECT_NEAR(c->local().scaleDialog->b.x, k.want.x, 1e-9);
    EXPECT_NEAR(c->local().scaleDialog->b.y, k.want.y, 1e-9);
  }
  // Uses the dialog of the last case in the table, so the case with Shift has to stay last.
  const Point snapped = c->local().scaleDialog->b;
  EXPECT_NEAR(std::atan2(snapped.y - a.y, snapped.x - a.x) * 180 / std::numbers::pi, 30, 1e-9);
}

TEST_F(CanvasTest, ScaleDialogTakesMillimetresAndConfirmsIntoTheRightMode) {
  f.s().setUnits(Units::Mm);
  mode(Mode::Calibrate);
  click({100, 300});
  click({400, 300});
  // A number with letters after it, an infinite value and a blank are each refused, and the dialog
  // stays open for another try.
  for (const char* bad : {"12abc", "inf", " "}) {
    fill(Form::Scale, {bad});
    EXPECT_FALSE(c->confirmScale()) << bad;
  }
  EXPECT_TRUE(c->local().scaleDialog);
  fill(Form::Scale, {" 150 "});
  EXPECT_TRUE(c->confirmScale());
  const auto& cal = st().calibrations->at(1);
  // 150 / 25.4 is 5.9055 in, and 300 page units over that length give 50.8 per inch. The spaces
  // round the number do no harm.
  EXPECT_NEAR(cal.trueInches, 5.9055, 1e-4);
  EXPECT_NEAR(cal.ppi, 50.8, 1e-9);
  // First scale of the page: the guided next step, not measuring.
  EXPECT_NE(st().mode, Mode::Measure);
  EXPECT_NE(st().mode, Mode::Calibrate);
  // A new scale for a page that had one ends in measure.
  mode(Mode::Calibrate);
  click({100, 300});
  // 72 units typed as 25.4 mm are one inch, so the second scale comes to 72 per inch.
  click({172, 300});
  fill(Form::Scale, {"25.4"});
  c->confirmScale();
  EXPECT_EQ(st().mode, Mode::Measure);
  EXPECT_NEAR(st().calibrations->at(1).ppi, 72, 1e-9);
}

TEST_F(CanvasTest, CircleScaleAveragesSameSizeCircles) {
  mode(Mode::Calibrate);
  c->setCircleScaleMode(true);
  click({50, 50});  // no circle there
  EXPECT_FALSE(c->local().scaleDialog);
  click({190 + 10, 350});
  ASSERT_TRUE(c->local().scaleDialog);
  EXPECT_EQ(c->local().scaleDialog->circleCount, 8);
  // The two ends lie one radius either side of the centre, so their distance is the diameter.
  EXPECT_NEAR(geometry::dist(c->local().scaleDialog->a, c->local().scaleDialog->b), 20, 0.5);
  EXPECT_EQ(scaleDialogText(8),
            "Type the diameter of the circle you clicked, as the print gives it. The 8 circles that size on "
            "the print "
            "are averaged. Drag the print to move it, and scroll to zoom.");
  // While the dialog is open the print drags and clicks do nothing.
  EXPECT_TRUE(c->sceneDraggable());
}

TEST_F(CanvasTest, DetailViewGetsItsOwnScaleAndEndsInMeasure) {
  calibrate();
  mode(Mode::CalView);
  for (Point p : {Point{300, 300}, Point{400, 400}, Point{310, 350}}) click(p);
  EXPECT_EQ(c->instruction(),
            "Click the other end of that dimension. The line squares itself up when it is nearly level or "
            "upright.");
  // One unit off level is squared away, which leaves 36 units from x 310. Typed as 2 in they give
  // 18 per inch inside the box, while the page outside keeps 72. Against a box 100 wide, 36 units
  // are not short.
  click({346, 351});
  ASSERT_TRUE(c->local().scaleDialog);
  EXPECT_FALSE(c->local().scaleDialog->isShort);
  fill(Form::Scale, {"2"});
  c->confirmScale();
  EXPECT_EQ(st().mode, Mode::Measure);
  EXPECT_NEAR(c->ppiAt(Point{350, 350}), 18, 1e-9);
  EXPECT_NEAR(c->ppiAt(Point{200, 200}), 72, 1e-9);
}

TEST_F(CanvasTest, ShortNoteComparesWithThePageOrTheViewBox) {
  struct Case {
    double len;
    bool isShort;
  };
  // 8 % of the page's larger side (792) is 63.36.
  for (const Case& k : {Case{63, true}, Case{64, false}}) {
    // Leaving the tool and coming back drops whatever the previous case left behind.
    mode(Mode::Pan);
    mode(Mode::Calibrate);
    click({100, 300});
    click({100 + k.len, 300});
    ASSERT_TRUE(c->local().scaleDialog);
    EXPECT_EQ(c->local().scaleDialog->isShort, k.isShort) << k.len;
    c->cancelScale();
  }
  // A 200-wide view box: 8 % is 16.
  calibrate();
  for (const Case& k : {Case{15, true}, Case{17, false}}) {
    mode(Mode::Pan);
    mode(Mode::CalView);
    // The first two points make a box 200 by 100, and the last two lie k.len apart on one level
    // inside it.
    for (Point p : {Point{100, 100}, Point{300, 200}, Point{120, 150}, Point{120 + k.len, 150}}) click(p);
    ASSERT_TRUE(c->local().scaleDialog);
    EXPECT_EQ(c->local().scaleDialog->isShort, k.isShort) << k.len;
    c->cancelScale();
  }
}

TEST_F(CanvasTest, MeasuringShowsTheReadoutAtThePointsScale) {
  mode(Mode::Measure);
  click({10, 10});
  click({100, 11});
  EXPECT_TRUE(c->local().measurePair);
  EXPECT_FALSE(c->measuredText());  // no scale: drawn, no value
  calibrate();
  mode(Mode::Measure);
  click({10, 10});
  // Squared to level this is 90 units: 90 / 72 = 1.25 in, or 31.75 mm. The stored pair does not
  // change with the unit, only its text does.
  click({100, 11});
  EXPECT_EQ(c->measuredText(), "Measured 1.250 in");
  f.s().setUnits(Units::Mm);
  EXPECT_EQ(c->measuredText(), "Measured 31.75 mm");
  click({300, 300});  // a third click starts the next pair; the last stays
  EXPECT_TRUE(c->local().measurePair);
}

// The defaults describe a page where the suggestion is shown. A row changes one condition and
// states what should follow, so a failure points to that condition.
struct FactsCase {
  const char* name;
  bool asking = false;
  bool scaled = false;
  int factsPage = 1;
  bool agreement = true;
  std::optional<print::PrintUnits> hint = std::nullopt;
  Units units = Units::In;
  bool declined = false;
  bool clicked = false;
  bool shown = true;
  bool mismatch = false;
};

TEST_F(CanvasTest, ScaleSuggestionShowsOnlyWhenEveryConditionHolds) {
  const FactsCase cases[] = {
      {.name = "all hold"},
      {.name = "question up", .asking = true, .shown = false},
      {.name = "page scaled", .scaled = true, .shown = false},
      {.name = "facts of another page", .factsPage = 2, .shown = false},
      {.name = "no agreement", .agreement = false, .shown = false},
      {.name = "units agree", .hint = print::PrintUnits::In},
      {.name = "units differ", .hint = print::PrintUnits::Mm, .shown = false, .mismatch = true},
      {.name = "declined", .declined = true, .shown = false},
      {.name = "a click in", .clicked = true, .shown = false},
  };
  for (const auto& k : cases) {
    // The controller goes before the store it refers to, and both are made anew so that a declined
    // page or a click does not reach the next row.
    c.reset();
    f.reset();
    c = std::make_unique<CanvasController>(f.s(), ui, [this] { return now; });
    c->resize({800, 600});
    f.s().setPdf("part.pdf", 2, false);
    c->setPage(testing::testPage(false));
    auto facts = std::make_shared<print::PrintFacts>();
    facts->page = k.factsPage;
    facts->texts = 4;
    facts->dims = 3;
    if (k.agreement) {
      print::ScaleAgreement a;
      a.agree.push_back({25.4, {100, 540}, {500, 540}, 4, {290, 520, 310, 530}});
      a.total = 3;
      facts->scale = a;
    }
    facts->unitsHint = k.hint;
    f.s().setUnits(k.units);
    if (k.scaled) calibrate();
    f.s().setAskingSetup(k.asking);
    f.s().setPrintFacts(facts);
    // The tool opens once facts, units and the setup question are in place. Declining and clicking
    // come after, since both act inside the tool.
    mode(Mode::Calibrate);
    if (k.declined) c->declineScaleSuggestion();
    if (k.clicked) click({5, 5});
    EXPECT_EQ(c->scaleSuggestion().has_value(), k.shown) << k.name;
    // A message is expected for differing units alone; in the other rows the suggestion is simply
    // absent.
    EXPECT_EQ(c->message().has_value(), k.mismatch) << k.name;
  }
}

TEST_F(CanvasTest, AcceptingTheSuggestionScalesThePageInDisplayUnits) {
  f.s().setUnits(Units::Mm);
  auto facts = std::make_shared<print::PrintFacts>();
  print::ScaleAgreement a;
  a.agree.push_back({25.4, {100, 540}, {500, 540}, 4, {290, 520, 310, 530}});
  a.total = 5;
  a.otherViews = 2;
  facts->scale = a;
  facts->texts = 4;
  f.s().setPrintFacts(facts);
  mode(Mode::Calibrate);
  // Auto-zoom: level line 400 + 80 long, 0.85 w / L, midpoint placed.
  const double fit = fitPage({}, {800, 600}, 612, 792).scale;
  // 0.85 * 800 / 480 is about 1.417. The zoom is never below the fitted scale and never above four
  // times it.
  const double s = std::max(fit, std::min(4 * fit, 0.85 * 800 / 480));
  EXPECT_NEAR(c->transform().scale, s, 1e-12);
  // The middle of the dimension, (300, 540), lands halfway across the view and at three tenths of
  // its height.
  EXPECT_NEAR(c->transform().toView({300, 540}).x, 400, 1e-9);
  EXPECT_NEAR(c->transform().toView({300, 540}).y, 180, 1e-9);
  EXPECT_EQ(scaleSuggestionText(a, Units::Mm),
            "The number boxed in orange on the print reads 25.40 mm, measured between the two orange marks. "
            "Is that "
            "right? 1 of the 5 dimensions read from this print agree on the scale.");
  EXPECT_TRUE(key(Key::Enter));
  // The value 25.4 is read in the display unit, millimetres, and so stored as one inch.
  EXPECT_NEAR(st().calibrations->at(1).trueInches, 1, 1e-12);
  EXPECT_EQ(c->transform(), fitPage({}, {800, 600}, 612, 792));
}

TEST_F(CanvasTest, NoScaleReasonNamesWhatWasMissing) {
  // Starts with no texts at all, which gives the picture reason first. Texts and dimensions are
  // then raised in turn to reach the other two reasons.
  print::PrintFacts facts;
  EXPECT_EQ(noScaleReason(facts),
            " This print is a picture with no text in it, so the scale could not be read off it.");
  facts.texts = 9;
  facts.dims = 1;
  EXPECT_EQ(
      noScaleReason(facts),
      " The scale could not be read off this print: only 1 dimension could be matched to a dimension line.");
  facts.dims = 7;
  EXPECT_EQ(
      noScaleReason(facts),
      " The scale could not be read off this print: the 7 dimensions matched do not settle on one scale.");
}

TEST_F(CanvasTest, CenterlineFromTheSuggestionOrTwoClicksThenTheNextStep) {
  calibrate();
  f.s().useMachineType(records::MachineType::Lathe);
  auto facts = std::make_shared<print::PrintFacts>();
  facts->centerline = print::CenterlineGuess{{50, 400}, {550, 400}};
  f.s().setPrintFacts(facts);
  mode(Mode::LatheCenter);
  ASSERT_TRUE(c->centerlineSuggestion());
  // Enter accepts the suggested line, and its first end is stored unchanged. With a centerline set
  // there is nothing left to suggest.
  EXPECT_TRUE(key(Key::Enter));
  ASSERT_TRUE(store::activeSetup(st())->centerline);
  EXPECT_EQ(store::activeSetup(st())->centerline->a, (Point{50, 400}));
  EXPECT_FALSE(c->centerlineSuggestion());
  f.now += 5000;
  key(Key::Char, 'Z', {.ctrl = true});
  ASSERT_FALSE(store::activeSetup(st())->centerline);
  // Accepting has moved on to another step, so the tool is opened again before declining.
  mode(Mode::LatheCenter);
  c->declineCenterlineSuggestion();
  EXPECT_FALSE(c->centerlineSuggestion());
  // Coinciding points set nothing, yet the tool ends and the next step runs
  // (for a lathe without a centerline, this tool again).
  click({100, 300});
  click({100, 300});
  EXPECT_FALSE(store::activeSetup(st())->centerline);
  EXPECT_EQ(st().mode, Mode::LatheCenter);
  click({100, 300});
  // Five units off level over 300. Two distinct points set the centerline, and this time the next
  // step is a different one.
  click({400, 305});
  ASSERT_TRUE(store::activeSetup(st())->centerline);
  EXPECT_NE(st().mode, Mode::LatheCenter);
}

// --- stock sketch -------------------------------------------------------------------------

TEST_F(CanvasTest, FirstBoxOpensTheSizeFormAndEndsTheTool) {
  calibrate();
  mode(Mode::SkBox);
  click({100, 100});
  // 288 by 144 units at 72 per inch.
  click({388, 244});  // 4 x 2 in
  ASSERT_TRUE(c->stockSizeShape());
  const auto drawn = c->stockSizeDrawn();
  EXPECT_NEAR(drawn->first, 4, 1e-9);
  // A zero length is refused and leaves the form open, so the same form can be filled again below.
  fill(Form::StockSize, {"0", "1"});
  EXPECT_FALSE(c->confirmStockSize());
  // Near enough to the 4 by 2 as drawn that no note about the scale is stored.
  fill(Form::StockSize, {"4.5", "2.2"});
  EXPECT_TRUE(c->confirmStockSize());
  EXPECT_EQ(st().mode, Mode::Pan);
  EXPECT_FALSE(st().stockNote);
  const auto dims = geometry::shapeDims(*st().sketch->at(0));
  EXPECT_NEAR(*dims.width, 4.5 * 72, 1e-9);
  // A second box on the page keeps the tool after the form.
  mode(Mode::SkBox);
  // The page already has stock, so this box is not the first and closing its form does not end the
  // tool.
  click({400, 400});
  click({450, 450});
  EXPECT_TRUE(c->stockSizeShape());
  c->skipStockSize();
  EXPECT_EQ(st().mode, Mode::SkBox);
  EXPECT_FALSE(c->stockSizeShape());
}

TEST_F(CanvasTest, SuspectScaleNoteIsStoredAndItsMessageOutlivesTheModeChange) {
  calibrate();
  mode(Mode::SkBox);
  click({100, 100});
  click({388, 244});
  // Half of the drawn 4 by 2 in both directions, which points to a wrong page scale rather than a
  // rough box.
  fill(Form::StockSize, {"2", "1"});
  EXPECT_TRUE(c->confirmStockSize());
  EXPECT_EQ(st().mode, Mode::Pan);
  const std::string note =
      "The stock was typed as 2.000 \u00d7 1.000 in, but the box drawn round the part measures 4.000 \u00d7 "
      "2.000 at "
      "this page's scale. Check the scale with Measure.";
  EXPECT_EQ(st().stockNote, note);
  EXPECT_EQ(c->message(), note);
  EXPECT_FALSE(suspectScaleNote(4.5, 2.2, 4, 2, "in", 3));
}

TEST_F(CanvasTest, StockToolsDrawEachShapeAndSnapToStock) {
  calibrate();
  struct Case {
    Mode mode;
    std::vector<Point> clicks;
    ShapeKind kind;
  };
  // The line comes first and the others keep well away from it and from each other, so none of
  // these clicks is drawn to an earlier shape.
  const Case cases[] = {
      {Mode::SkLine, {{10, 10}, {100, 10}}, ShapeKind::Line},
      {Mode::SkCircle, {{300, 300}, {300, 340}}, ShapeKind::Circle},
      {Mode::SkArc, {{500, 100}, {600, 100}, {550, 60}}, ShapeKind::Arc},
      {Mode::SkPoint, {{700, 500}}, ShapeKind::Point},
  };
  for (const auto& k : cases) {
    mode(k.mode);
    for (Point p : k.clicks) click(p);
    ASSERT_FALSE(st().sketch->empty());
    EXPECT_EQ(st().sketch->back()->kind, k.kind) << store::modeName(k.mode);
    EXPECT_EQ(st().mode, k.mode);
  }
  // A click 5 px from the line's end lands on it.
  mode(Mode::SkPoint);
  click({103, 13});
  EXPECT_EQ(st().sketch->back()->p, (Point{100, 10}));
  // Alt leaves the point where it was clicked, although the line's end is within reach.
  click({103, 13}, {.alt = true});
  EXPECT_EQ(st().sketch->back()->p, (Point{103, 13}));
  // Hidden stock: nothing snaps.
  f.s().setShowStock(false);
  click({103, 13});
  EXPECT_EQ(st().sketch->back()->p, (Point{103, 13}));
}

TEST_F(CanvasTest, PositionPicksGiveTheDialogOrTheNotice) {
  calibrate();
  f.s().addSketch(1, boxShape({100, 100}, {244, 172}));
  const std::string box = st().sketch->at(0)->id;
  f.s().addSketchGroup(1, {boxShape({400, 400}, {450, 450})});
  mode(Mode::SkDim);
  // Print point then the box's left edge: distance across.
  click({50, 130}, {.alt = true});
  // Lands on the edge at x 100. From the free point at x 50 that is 50 / 72 = 0.6944 in across.
  click({101, 130});
  ASSERT_TRUE(c->local().stockRequest);
  EXPECT_EQ(c->local().stockRequest->kind, StockRequest::Kind::Dist);
  EXPECT_EQ(c->local().stockRequest->axis, geometry::Axis::H);
  EXPECT_EQ(c->formLength(Form::Dimension)->text, "0.6944");
  // Zero brings the edge onto the first point, so the box moves from x 100 to x 50.
  fill(Form::Dimension, {"0"});
  EXPECT_TRUE(c->applyStockDistance(false));
  EXPECT_EQ(st().sketch->at(0)->a.x, 50);
  // Ticked: the other side of the first point.
  click({50, 130}, {.alt = true});
  click({51, 130});
  fill(Form::Dimension, {"1"});
  // One inch to the other side of x 50 is 50 - 72 = -22, where the next two clicks pick the edge.
  EXPECT_TRUE(c->applyStockDistance(true));
  EXPECT_NEAR(st().sketch->at(0)->a.x, 50 - 72, 1e-9);
  // The same shape twice: its size.
  click({-22, 110});
  click({-22, 120});
  ASSERT_TRUE(c->local().stockRequest);
  EXPECT_EQ(c->local().stockRequest->kind, StockRequest::Kind::Size);
  EXPECT_EQ(c->local().stockRequest->entityId, box);
  // The first field is good and the second is not, so the whole form is refused and the width
  // stays as it was.
  fill(Form::Dimension, {"3", "x"});
  EXPECT_FALSE(c->applyStockSize());
  fill(Form::Dimension, {"3", "1"});
  EXPECT_TRUE(c->applyStockSize());
  // 3 in at 72 units per inch.
  EXPECT_NEAR(*geometry::shapeDims(*st().sketch->at(0)).width, 216, 1e-9);
  // An imported outline twice, or no shape at all: notices.
  click({401, 420});
  click({401, 430});
  EXPECT_EQ(st().notice,
            "An imported outline keeps the size it was drawn at. To place it, click a point on the print "
            "first, then "
            "the outline.");
  click({700, 20});
  click({700, 40});
  EXPECT_EQ(st().notice,
            "Position needs a stock shape. Click a point on the print, then a stock edge, to set the "
            "distance between "
            "them.");
}

TEST_F(CanvasTest, DistanceToAGroupedShapeMovesTheWholeGroup) {
  calibrate();
  f.s().addSketchGroup(1, {boxShape({100, 100}, {150, 150}), boxShape({200, 100}, {250, 150})});
  mode(Mode::SkDim);
  click({60, 120}, {.alt = true});
  // Picks the first box's edge at x 100. Distance zero from x 60 moves it by -40, and the second
  // box follows from 200 to 160.
  click({101, 120});
  fill(Form::Dimension, {"0"});
  ASSERT_TRUE(c->applyStockDistance(false));
  EXPECT_EQ(st().sketch->at(0)->a.x, 60);
  EXPECT_EQ(st().sketch->at(1)->a.x, 160);
}

TEST_F(CanvasTest, MoveDragsTheGroupAndShiftKeepsTheLargerOffset) {
  calibrate();
  f.s().addSketchGroup(1, {boxShape({100, 100}, {150, 150}), boxShape({200, 100}, {250, 150})});
  f.s().addSketch(1, boxShape({400, 400}, {450, 450}));
  mode(Mode::SkMove);
  c->press({101, 120}, Button::Left, {});
  // The offset is 30 across and -10 down. Shift keeps the larger and drops the other, so y stays
  // at 100 for both boxes of the group.
  c->move({131, 110}, {.shift = true});
  // The release comes without Shift, yet the shapes stay where the last move put them.
  c->release({131, 110}, Button::Left, {});
  EXPECT_EQ(st().sketch->at(0)->a, (Point{130, 100}));
  EXPECT_EQ(st().sketch->at(1)->a, (Point{230, 100}));
  EXPECT_EQ(st().sketch->at(2)->a, (Point{400, 400}));
  // An undo mid-drag ends the drag, so the next move does not bring it back.
  c->press({401, 420}, Button::Left, {});
  c->move({411, 420}, {});
  f.now += 5000;
  key(Key::Char, 'Z', {.ctrl = true});
  c->move({421, 420}, {});
  EXPECT_EQ(st().sketch->at(2)->a, (Point{400, 400}));
  // Nothing under the click: the selection goes.
  c->release({421, 420}, Button::Left, {});
  click({700, 20});
  EXPECT_FALSE(st().selectedSketchId);
  f.s().setShowStock(false);
  // This point lies next to an edge of the moved group, but hidden stock cannot be picked.
  click({131, 120});
  EXPECT_FALSE(st().selectedSketchId);
}

TEST_F(CanvasTest, ImportedOutlineLandsCentredAtTheScaleThere) {
  // The controller answers at once: without a scale it refuses the outline, gives the notice and
  // drops the import.
  f.s().setPendingImport(store::ShapeList{boxShape({0, 0}, {2, 1})});
  EXPECT_EQ(st().notice, "Calibrate this page before importing a DXF outline.");
  EXPECT_FALSE(st().pendingImport);
  calibrate();
  f.s().addView(1, {300, 200}, {500, 400}, {300, 300}, {336, 300}, 1);  // 36 ppi inside
  // Puts page point (400, 300) in the middle of the view, inside the detail view just added.
  c->setTransform({1, 0, 0});
  f.s().setPendingImport(store::ShapeList{boxShape({0, 0}, {2, 1})});
  ASSERT_EQ(st().sketch->size(), 1u);
  const auto& s = *st().sketch->at(0);
  // 2 by 1 in at 36 units per inch is 72 by 36, so the corners lie 36 and 18 units from the
  // centre. The page's own 72 per inch would give twice that.
  EXPECT_EQ(s.a, (Point{400 - 36, 300 - 18}));
  EXPECT_EQ(s.b, (Point{400 + 36, 300 + 18}));
  EXPECT_EQ(st().mode, Mode::SkMove);
  // The new outline comes out selected, ready for the move tool.
  EXPECT_EQ(st().selectedSketchId, s.id);
  EXPECT_FALSE(st().pendingImport);
}

TEST_F(CanvasTest, ToolsOnAPageWithoutAScaleSayWhyOrKeepTheirInstructionAndTakeNoClick) {
  // The profile modes and the one-click lathe modes keep their own
  // instruction; the others say the page needs a scale.
  struct Case {
    Mode mode;
    const char* text;
  } cases[] = {
      {Mode::SkBox, "Calibrate this page before drawing stock."},
      {Mode::Draw, "Calibrate this page before drawing."},
      {Mode::LatheCenter, "Calibrate this page first."},
      {Mode::MillProfile,
       "Follow: click the part line. A closed shape, such as a pocket, is taken whole in one click. "
       "Otherwise "
       "click where to start, then where to end."},
      {Mode::LatheFace,
       "Click the face of the part this cut finishes. Only how far along the part it is matters."},
  };
  for (const Case& k : cases) {
    mode(k.mode);
    EXPECT_EQ(c->instruction(), k.text) << store::modeName(k.mode);
    click({10, 10});
    // With a page scale two clicks would finish a box, so an empty sketch shows that both were
    // turned away.
    click({100, 100});
    EXPECT_EQ(shapeCount(), 0u);
    EXPECT_TRUE(c->local().clicks.empty()) << store::modeName(k.mode);
    EXPECT_TRUE(c->tracer().chain().empty()) << store::modeName(k.mode);
    EXPECT_TRUE(f.active()->features->empty()) << store::modeName(k.mode);
    EXPECT_EQ(st().mode, k.mode) << store::modeName(k.mode);
    // Goes through Pan so that each case enters its tool afresh.
    mode(Mode::Pan);
  }
}

}  // namespace
}  // namespace quorrel::canvas
