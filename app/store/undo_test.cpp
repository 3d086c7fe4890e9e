// The commit pipeline, the undo history, the unsaved flag and the facing sync.

#include "app/store/undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "app/store/store_door.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::store {
namespace {

using testing::boxShape;
using testing::StoreFixture;

// Edits the active layer through updateLayer, so repeated calls carry the same tag and can join
// into one step.
void setDepth(ProjectStore& s, double depth) {
  s.updateLayer([depth](records::Layer& l) { l.totalDepth = depth; });
}

TEST(Undo, KeystrokesUnderOneTagJoinWhileEachIsWithinASecond) {
  StoreFixture f;
  // The gaps are 400 and 500 ms. The window is measured from the last keystroke and not from the
  // first, so a long run of typing can stay one step.
  for (auto [ms, depth] : {std::pair{0, 0.2}, {400, 0.25}, {900, 0.3}}) {
    f.now = ms;
    setDepth(f.s(), depth);
  }
  EXPECT_EQ(f.s().history().undoCount(), 1u);
  f.now = 1901;  // 1001 ms after the last keystroke
  setDepth(f.s(), 0.35);
  EXPECT_EQ(f.s().history().undoCount(), 2u);
  f.s().undo();
  // The first undo takes back only the late keystroke. The second takes back the whole joined run,
  // to the depth the layer started with.
  EXPECT_DOUBLE_EQ(f.active()->totalDepth, 0.3);
  f.s().undo();
  EXPECT_DOUBLE_EQ(f.active()->totalDepth, 0.1);
}

// While a box's text stands for no number the project is put back as the
// edit began, leaving no undo step however its keys were joined into steps,
// and the edit goes on: its next keys are put back as well. A change from
// elsewhere while it is open, or an undo, leaves it to the box.
TEST(Undo, AnEditPutBackLeavesTheProjectAndTheStepsAsItBegan) {
  // Types the keys as the box would: each change is wrapped in ownEditChange, which tells the
  // store that it belongs to the open edit. A change made outside that pair counts as coming from
  // elsewhere.
  const auto typeDepths = [](StoreFixture& f, std::initializer_list<std::pair<int, double>> keys) {
    for (auto [ms, depth] : keys) {
      f.now = ms;
      f.s().ownEditChange(true);
      setDepth(f.s(), depth);
      f.s().ownEditChange(false);
    }
  };
  {
    StoreFixture f;
    f.now = 0;
    setDepth(f.s(), 0.2);  // a step of its own before the edit
    const ProjectFields start = f.s().state().snapshot();
    f.s().beginEdit();
    // The first key joins that step; a pause makes a second one.
    typeDepths(f, {{300, 1}, {1500, 18}});
    ASSERT_EQ(f.s().history().undoCount(), 2u);
    EXPECT_TRUE(f.s().putBackEdit());
    EXPECT_TRUE(f.s().state().snapshot() == start);
    EXPECT_EQ(f.s().history().undoCount(), 1u);
    EXPECT_FALSE(f.s().putBackEdit()) << "nothing to put back";
    // The edit goes on: keys typed after it are put back as well.
    typeDepths(f, {{3000, 2}, {3100, 25}});
    EXPECT_TRUE(f.s().putBackEdit());
    EXPECT_TRUE(f.s().state().snapshot() == start);
    EXPECT_EQ(f.s().history().undoCount(), 1u);
    f.s().endEdit();
    f.s().undo();
    // The remaining step still holds the depth from before 0.2, so the put-back keys did not
    // disturb its snapshot.
    EXPECT_DOUBLE_EQ(f.active()->totalDepth, 0.1);
  }
  {
    StoreFixture f;
    f.s().beginEdit();
    typeDepths(f, {{0, 1}, {100, 18}});
    // Made outside ownEditChange while the edit is open. Putting back now would also throw away
    // this cost, so the store declines and the typed depth stays.
    f.s().setQuote([](records::QuoteSettings& q) { q.materialCost = 3; });
    EXPECT_FALSE(f.s().putBackEdit()) << "a change from elsewhere";
    EXPECT_DOUBLE_EQ(f.active()->totalDepth, 18);
  }
  {
    StoreFixture f;
    f.s().beginEdit();
    typeDepths(f, {{0, 1}, {100, 18}});
    // An undo moves the history's mark on, so the steps of the edit can no longer be told apart
    // and forgotten.
    f.s().undo();
    EXPECT_FALSE(f.s().putBackEdit()) << "an undo between";
  }
  {
    StoreFixture f;
    f.s().beginEdit();
    typeDepths(f, {{0, 1}});
    f.s().endEdit();
    // With the edit closed there is no starting point left to return to, though its step can still
    // be undone.
    EXPECT_FALSE(f.s().putBackEdit()) << "an edit ended";
  }
  {
    // A rate's first key is remembered for the machines to come; put back,
    // the rates are as they were too, and the shape being sized stays chosen.
    StoreFixture f;
    f.openCalibratedPrint();
    f.s().addSketch(1, testing::boxShape({0, 0}, {72, 36}));
    const std::string shape = *f.st().selectedSketchId;
    // The stored rate must be there before the edit starts, so that the test can see it return.
    model::rememberShopRate(f.settings, model::laborRateKey, 80);
    const std::int64_t rev = f.st().ratesRev;
    f.s().beginEdit();
    f.s().ownEditChange(true);
    f.s().setQuote([](records::QuoteSettings& q) { q.laborRate = 1; });
    f.s().ownEditChange(false);
    // The single key already overwrote the stored 80. Restoring the project fields alone would
    // leave that 1 in the settings.
    ASSERT_EQ(model::loadShopRates(f.settings).at("labor"), 1);
    EXPECT_TRUE(f.s().putBackEdit());
    EXPECT_EQ(model::loadShopRates(f.settings).at("labor"), 80);
    // The quote had no labor rate of its own at the start, so it goes back to unset and not to 80.
    EXPECT_FALSE(f.st().quote->laborRate);
    EXPECT_GT(f.st().ratesRev, rev) << "the views that show rates are told";
    EXPECT_EQ(f.st().selectedSketchId, shape);
  }
}

// The door: a change that would leave a number of the project that is not
// finite, or a point past the page range a quote file keeps, commits
// nothing, whatever made it, and tells the box whose change it was why; the
// quote is as it was.
TEST(Store, AChangeThatIsNotAFiniteNumberOrOffThePageCommitsNothing) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  using Change = std::function<void(ProjectStore&, const std::string& layerId)>;
  const std::string_view offPage = kOffPageRefusal;
  // Each case names one way to make a bad change and the refusal it should give; those that leave
  // out the reason expect the one for numbers that are not finite.
  const struct Case {
    const char* name;
    Change change;
    std::string_view why = kNotFiniteRefusal;
  } cases[] = {
      {"NaN in a layer", [&](ProjectStore& s, const std::string&) { setDepth(s, nan); }},
      {"infinity in the quote",
       [&](ProjectStore& s, const std::string&) {
         s.setQuote([&](records::QuoteSettings& q) { q.materialCost = kInf; });
       }},
      {"a lot size of minus infinity",
       [&](ProjectStore& s, const std::string&) {
         s.setQuote([&](records::QuoteSettings& q) { q.lots = {1, -kInf}; });
       }},
      {"a machine's rapid",
       [&](ProjectStore& s, const std::string&) {
         s.updateMachine([&](records::Machine& m) { m.rapidXY = nan; });
       }},
      {"a tool's tip",
       [&](ProjectStore& s, const std::string&) {
         s.updateTool([&](records::Tool& t) { t.tipAngle = kInf; });
       }},
      // A box 1e308 in. wide at 72 page units to the inch.
      {"a stock point scaled past a double",
       [&](ProjectStore& s, const std::string&) {
         // 1e308 times 72 is past the largest double and becomes infinity, yet a point is refused
         // for being off the page, not for being infinite.
         s.addSketch(1, testing::boxShape({0, 0}, {1e308 * 72, 10}));
       },
       offPage},
      {"a traced point scaled past a double",
       [&](ProjectStore& s, const std::string& layerId) {
         const records::Layer& layer = *store::findLayer(*s.state().setups, layerId).layer;
         s.patchFeature(layer.features->front()->id,
                        [&](records::Feature& f) { f.points[1].x = 1e308 * 72; });
       },
       offPage},
      // A size a shop meets at a scale a print may have (1e5 in. at a
      // million page units to the inch) lies past the page a file keeps.
      {"a stock box past the page",
       [&](ProjectStore& s, const std::string&) {
         // 1e5 in. times 1e6 units to the inch is the 1e11 used here. It is finite, so only the
         // page range can stop it.
         s.addSketch(1, testing::boxShape({0, 0}, {1e11, 10}));
       },
       offPage},
      {"a stock circle whose radius is past the page",
       [&](ProjectStore& s, const std::string&) {
         records::SketchShape circle;
         circle.kind = records::ShapeKind::Circle;
         circle.c = {100, 100};
         // The center lies well on the page; it is the radius that reaches past it, so checking
         // the center alone would let this through.
         circle.r = 2e7;
         s.addSketch(1, circle);
       },
       offPage},
      {"a traced point past the page",
       [&](ProjectStore& s, const std::string& layerId) {
         const records::Layer& layer = *store::findLayer(*s.state().setups, layerId).layer;
         // The range holds on the negative side too.
         s.patchFeature(layer.features->front()->id, [&](records::Feature& f) { f.points[1].y = -1.5e7; });
       },
       offPage},
      {"a detail view past the page",
       [&](ProjectStore& s, const std::string&) {
         s.addView(1, {0, 0}, {2e7, 100}, {0, 0}, {72, 0}, 1);
       },
       offPage},
      {"a centerline past the page",
       [&](ProjectStore& s, const std::string&) {
         s.setCenterline(1, {0, 300}, {1.2e7, 300});
       },
       offPage},

      {"a setup's adjustment",
       [&](ProjectStore& s, const std::string&) {
         store::SetupQuotePatch p;
         p.cycleAdjustPct = nan;
         s.patchSetupQuote(s.state().activeSetupId, p);
       }},
      {"another part's quote",
       [&](ProjectStore& s, const std::string&) {
         s.patchPart("part-2", [&](const records::Project& p) {
           records::Project next = p;
           // The quote is copied, changed and wrapped in a new reference, because the old record
           // may be shared with the part as it was.
           records::QuoteSettings q = *p.quote;
           q.marginPct = nan;
           next.quote = records::makeRef(std::move(q));
           return next;
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh store for each case keeps one refusal from hiding the next.
    StoreFixture f;
    f.openCalibratedPrint();
    const std::string layerId = f.active()->id;
    records::Feature path;
    // The cases that move a traced point write to points[1] of the first feature, so the path
    // needs at least two points.
    path.points = {{0, 0}, {72, 0}};
    f.s().addFeature(path);
    PartList parts = *f.st().parts;
    records::Part other;
    other.id = "part-2";
    // The second part gets a full project, because its case reads the quote inside it.
    other.project = records::makeRef(f.s().toProject());
    parts.push_back(other);
    f.s().setParts(parts, f.st().activePartId);
    const State before = f.st();
    const std::size_t steps = f.s().history().undoCount();
    // Listening starts after the setup changes, so a count of zero speaks only for the refused
    // change.
    f.watch();
    f.s().ownEditChange(true);
    c.change(f.s(), layerId);
    f.s().ownEditChange(false);
    EXPECT_EQ(f.s().refusedChange(), c.why);
    EXPECT_TRUE(f.st().snapshot() == before.snapshot());
    // The other parts lie outside the snapshot and need a check of their own.
    EXPECT_EQ(f.st().parts, before.parts);
    EXPECT_EQ(f.s().history().undoCount(), steps);
    EXPECT_EQ(f.heard, 0);
    // The next own change starts without it.
    f.s().ownEditChange(true);
    setDepth(f.s(), 0.3);
    f.s().ownEditChange(false);
    EXPECT_EQ(f.s().refusedChange(), "");
    EXPECT_DOUBLE_EQ(f.active()->totalDepth, 0.3);
  }
}

TEST(Undo, DifferentTagsAndUntaggedChangesMakeStepsOfTheirOwn) {
  StoreFixture f;
  setDepth(f.s(), 0.2);
  // A different tag never joins the step before it, however soon it comes.
  f.s().updateTool([](records::Tool& t) { t.flutes = 7; });
  EXPECT_EQ(f.s().history().undoCount(), 2u);
  f.s().setMaterial("brass-360");
  // Changes of material do not join even with each other: two calls make two steps.
  f.s().setMaterial("aluminum");
  EXPECT_EQ(f.s().history().undoCount(), 4u);
}

TEST(Undo, KeepsTwoHundredStepsAndANewEditClearsRedo) {
  StoreFixture f;
  // The material alternates because setting the same one again would change nothing and record no
  // step. The 201st push drops the oldest snapshot, so the first change can no longer be undone.
  for (int i = 0; i < 201; ++i) f.s().setMaterial(i % 2 ? "aluminum" : "brass-360");
  EXPECT_EQ(f.s().history().undoCount(), History::kMaxSteps);
  int undos = 0;
  while (f.st().canUndo) {
    f.s().undo();
    ++undos;
  }
  EXPECT_EQ(undos, 200);
  EXPECT_TRUE(f.st().canRedo);
  // One redo out of 200 leaves 199 waiting, which the next edit then clears.
  f.s().redo();
  EXPECT_TRUE(f.st().canRedo);
  f.s().setMaterial("nylon");
  EXPECT_FALSE(f.st().canRedo);
  EXPECT_TRUE(f.st().canUndo);
}

TEST(Undo, UndoRestoresTheProjectFieldsAndClearsTheSelection) {
  StoreFixture f;
  f.s().addSketch(1, boxShape({0, 0}, {10, 10}));
  ASSERT_TRUE(f.st().selectedSketchId);
  const auto sketch = f.st().sketch;
  f.s().setPage(2);
  // The second sketch is the step to be undone. The page change before it made no step, so the
  // undo passes over it.
  f.s().addSketch(2, boxShape({0, 0}, {5, 5}));
  f.s().undo();
  EXPECT_EQ(f.st().sketch, sketch);  // the very record of before
  EXPECT_FALSE(f.st().selectedSketchId);
  EXPECT_EQ(f.st().page, 2);  // view fields stay
  EXPECT_TRUE(f.s().isDirty());
}

TEST(Undo, UndoAndRedoForgetTheLastTag) {
  StoreFixture f;
  setDepth(f.s(), 0.2);
  setDepth(f.s(), 0.3);
  // The two depths joined into one step, so this undo and redo leave one step behind. The next
  // depth must add a second.
  f.s().undo();
  f.s().redo();
  setDepth(f.s(), 0.4);  // within the second, same tag, but a new step
  EXPECT_EQ(f.s().history().undoCount(), 2u);
}

TEST(Undo, OpeningOrStartingAQuoteLeavesNoStepAndKeepsTheUnsavedFlag) {
  StoreFixture f;
  setDepth(f.s(), 0.2);
  ASSERT_TRUE(f.s().isDirty());
  const records::Project p = f.s().toProject();
  f.s().newQuote();
  // Starting a quote empties the history but leaves the unsaved flag to the caller, which has to
  // clear it explicitly.
  EXPECT_FALSE(f.st().canUndo);
  EXPECT_TRUE(f.s().isDirty());
  f.s().clearDirty();
  f.s().loadProject(p, false);
  EXPECT_FALSE(f.st().canUndo);
  EXPECT_FALSE(f.s().isDirty());
  EXPECT_DOUBLE_EQ(f.active()->totalDepth, 0.2);
}

TEST(Undo, ViewChangesAreNeitherStepsNorUnsavedChanges) {
  StoreFixture f;
  f.s().setPage(3);
  f.s().setMode(Mode::Measure);
  f.s().setUnits(records::Units::Mm);
  f.s().setPanelSize({300, {}, {}});
  f.s().togglePanel(PanelName::Right);
  // Selecting is a view change too, even with an id that no sketch has.
  f.s().selectSketch("x");
  EXPECT_FALSE(f.st().canUndo);
  EXPECT_FALSE(f.s().isDirty());
}

TEST(Undo, PartTabsChangedAreUnsavedWithoutAStep) {
  StoreFixture f;
  PartList parts = *f.st().parts;
  // The ids and their order are the same, so the comparison of tabs finds nothing to mark as
  // unsaved.
  f.s().setParts(parts, parts.front().id);  // a switch: same tabs
  EXPECT_FALSE(f.s().isDirty());
  records::Part extra;
  extra.id = "part-2";
  // A longer list counts as changed tabs. The tabs are not among the undo fields, so the flag is
  // set and no step is made.
  parts.push_back(extra);
  f.s().setParts(parts, parts.front().id);
  EXPECT_TRUE(f.s().isDirty());
  EXPECT_FALSE(f.st().canUndo);
}

TEST(Undo, TheFramesPreselectionAndWelcomeRateMakeNoStep) {
  StoreFixture f;
  // Both calls change project fields, as the checks below show, yet neither counts as work of the
  // user.
  f.s().preselectMaterial("brass-360");
  f.s().applyWelcomeRate(85);
  EXPECT_EQ(f.st().materialId, "brass-360");
  EXPECT_EQ(f.setup()->machine.hourlyRate, 85);
  EXPECT_FALSE(f.st().canUndo);
  EXPECT_FALSE(f.s().isDirty());
  f.s().applyWelcomeRate(-5);  // no rate, no change
  EXPECT_EQ(f.setup()->machine.hourlyRate, 85);
}

TEST(Store, OneActionNotifiesOnceAndRefusedInputNobody) {
  StoreFixture f;
  f.watch();
  // The three refused inputs are two points that coincide, a length of zero and a length that is
  // not a number.
  f.s().setCalibration(1, {0, 0}, {0, 0}, 1);
  f.s().setCalibration(1, {0, 0}, {10, 0}, 0);
  f.s().setCalibration(1, {0, 0}, {10, 0}, std::nan(""));
  EXPECT_EQ(f.heard, 0);
  EXPECT_FALSE(f.st().canUndo);
  f.s().pickMachineType(records::MachineType::Lathe);  // several steps inside, one commit
  EXPECT_EQ(f.heard, 1);
  EXPECT_EQ(f.s().history().undoCount(), 1u);
  // Two actions inside one batch reach the listeners together, so the count rises from 1 to 2 and
  // not to 3.
  f.s().batch([&] {
    f.s().setPage(2);
    f.s().setMode(Mode::Measure);
  });
  EXPECT_EQ(f.heard, 2);
}

TEST(Store, AListenersOwnActionIsToldInALaterRoundNotNested) {
  StoreFixture f;
  std::vector<int> pages;
  int depth = 0;
  f.s().subscribe([&](const State& now, const State&) {
    // Counts how deep the calls are. A listener called again from inside its own setPage would see
    // 2 here.
    ++depth;
    EXPECT_EQ(depth, 1);
    pages.push_back(now.page);
    if (now.page == 2) f.s().setPage(3);
    --depth;
  });
  f.s().setPage(2);
  // Each round carries its own state, so both pages are seen, in order.
  EXPECT_EQ(pages, (std::vector<int>{2, 3}));
}

TEST(Store, AListenerRemovedEarlierInTheSameRoundIsNotCalled) {
  StoreFixture f;
  int lateCalls = 0;
  std::size_t late = 0;
  // Captures late by reference because the second listener's id is known only after the next line.
  // The earlier listener runs first and removes the later one before its turn.
  f.s().subscribe([&](const State&, const State&) { f.s().unsubscribe(late); });
  late = f.s().subscribe([&](const State&, const State&) { ++lateCalls; });
  f.s().setPage(2);
  EXPECT_EQ(lateCalls, 0);
}

TEST(Store, AThrowingListenerLeavesTheActionAndTheOthersAreStillTold) {
  StoreFixture f;
  // Subscribed ahead of the watching listener, so the throw comes while another is still waiting
  // to be told.
  f.s().subscribe([](const State& now, const State&) {
    if (now.page == 2) throw std::runtime_error("view failed");
  });
  f.watch();
  // The exception still reaches the caller, but only after the page is set and the others have
  // heard of it.
  EXPECT_THROW(f.s().setPage(2), std::runtime_error);
  EXPECT_EQ(f.st().page, 2);
  EXPECT_EQ(f.heard, 1);
  f.s().setPage(3);  // the store is settled: the next action is told once
  EXPECT_EQ(f.heard, 2);
}

TEST(Store, ANanStockThicknessIsNoChange) {
  StoreFixture f;
  records::Project p = f.s().toProject();
  // NaN is not equal to itself, so a plain comparison of the fields would find a change at every
  // commit, even one that did nothing.
  p.stockThickness = std::nan("");
  f.s().loadProject(p, true);
  f.s().clearDirty();
  f.watch();
  const std::size_t steps = f.s().history().undoCount();
  f.s().setPage(f.st().page);
  f.s().batch([] {});
  EXPECT_EQ(f.heard, 0);
  EXPECT_EQ(f.s().history().undoCount(), steps);
  EXPECT_FALSE(f.s().isDirty());
}

TEST(Store, AChangeKeepsTheIdentityOfUntouchedRecords) {
  StoreFixture f;
  f.s().addSetup();
  f.s().addLayer(f.setup(1)->id);
  // Holds the records themselves, so the checks below show that they were carried over and not
  // rebuilt.
  const auto setup0 = f.setup(0);
  const auto layer10 = f.layer(1, 0);
  const auto quote = f.st().quote;
  // The layer just added is the active one, so setup 0 and the other layer of setup 1 lie outside
  // this edit.
  f.s().updateLayer([](records::Layer& l) { l.holeCount = 4; });
  EXPECT_EQ(f.setup(0), setup0);
  EXPECT_EQ(f.layer(1, 0), layer10);
  EXPECT_EQ(f.st().quote, quote);
  EXPECT_EQ(f.active()->holeCount, 4);

  // A patch that changes nothing is no change at all.
  const auto setups = f.st().setups;
  f.s().clearDirty();
  // The count is already 4, so the store keeps the very same list of setups and leaves the unsaved
  // flag down.
  f.s().updateLayer([](records::Layer& l) { l.holeCount = 4; });
  EXPECT_EQ(f.st().setups, setups);
  EXPECT_FALSE(f.s().isDirty());
}

// --- automatic facing --------------------------------------------------------

class Facing : public ::testing::Test {
 protected:
  void SetUp() override {
    f.openCalibratedPrint();
    // The stock box is drawn before the operation, so the face layer has something to cover as
    // soon as it is made.
    f.s().addSketch(1, boxShape({0, 0}, {432, 288}));  // 6 x 4 in
    f.s().addOperation("face");
  }
  // Copies the points of the first feature, so a path kept from before an edit does not change
  // with it. A layer without features gives an empty path.
  std::vector<records::Point> facePath() const {
    return f.active()->features->empty() ? std::vector<records::Point>{}
                                         : f.active()->features->front()->points;
  }
  StoreFixture f;
};

TEST_F(Facing, AFaceLayerFollowsItsStockBoxAndUndoBringsBothBack) {
  ASSERT_TRUE(f.active()->autoFace);
  const auto before = facePath();
  ASSERT_FALSE(before.empty());
  // The path's id is built from the layer's, which tells it apart from a traced pass.
  EXPECT_EQ(f.active()->features->front()->id, f.active()->id + "-face");
  const std::size_t steps = f.s().history().undoCount();

  // 576 units at 72 to the inch widen the box from 6 to 8 in., so the path has to change with it.
  f.s().replaceSketch(f.st().sketch->front()->id, boxShape({0, 0}, {576, 288}));
  const auto moved = facePath();
  EXPECT_NE(moved, before);
  EXPECT_EQ(f.s().history().undoCount(), steps + 1);  // the sync made no step

  // One undo is enough for both: the recomputed path belongs to the same step as the box.
  f.s().undo();
  EXPECT_EQ(facePath(), before);
  EXPECT_EQ(f.st().sketch->front()->b.x, 432);
}

TEST_F(Facing, DeletingTheStockBoxTakesThePathWithoutAStep) {
  const std::size_t steps = f.s().history().undoCount();
  f.s().deleteSketch(f.st().sketch->front()->id);
  // Without stock there is nothing to face, so the path goes as part of the deletion's single
  // step.
  EXPECT_TRUE(f.active()->features->empty());
  EXPECT_EQ(f.s().history().undoCount(), steps + 1);
}

TEST_F(Facing, ATracedPassReplacesTheAutomaticPath) {
  records::Feature pass;
  pass.page = 1;
  pass.points = {{0, 0}, {100, 0}};
  f.s().addFeature(pass);
  // Tracing by hand turns autoFace off, and the traced pass is then the layer's only feature.
  EXPECT_FALSE(f.active()->autoFace);
  ASSERT_EQ(f.active()->features->size(), 1u);
  EXPECT_EQ(f.active()->features->front()->points, pass.points);
}

}  // namespace
}  // namespace quorrel::store
