#include "app/store/store_timing.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/estimate/mill_path.h"
#include "app/estimate/setup_time.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::store {
namespace {

using testing::boxShape;
using testing::StoreFixture;

// Counts the estimator calls of a query, and the layers they timed afresh,
// and passes them on.
struct Counted {
  explicit Counted(StoreFixture& f)
      : queries(f.materials,
                [this](const records::Setup& s, const tooling::MaterialTable& t, std::string_view id,
                       const records::CalibrationMap& c, const records::ViewList& v,
                       const records::SketchList& k, estimate::LayerTimingMemo& memo) {
                  ++calls;
                  const std::size_t before = memo.made();
                  auto timing = estimate::setupTimes(s, t, id, c, v, k, &memo);
                  layers += static_cast<int>(memo.made() - before);
                  return timing;
                }) {}
  int calls = 0;
  int layers = 0;
  TimingQueries queries;
};

TEST(Timing, QueriesRecomputeOnlyWhatAnInputChanged) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().addSetup();
  Counted c(f);
  const auto first = c.queries.setupTimingsQuery(f.st());
  EXPECT_EQ(c.calls, 2);
  ASSERT_EQ(first->size(), 2u);

  // View changes, and asking again, time nothing.
  f.s().setMode(Mode::Measure);
  f.s().setPanelSize({300, {}, {}});
  EXPECT_EQ(c.queries.setupTimingsQuery(f.st()), first);
  EXPECT_EQ(c.calls, 2);

  // An edit of one setup re-times that setup alone.
  f.s().updateLayer([](records::Layer& l) { l.totalDepth = 0.3; });
  const auto second = c.queries.setupTimingsQuery(f.st());
  EXPECT_EQ(c.calls, 3);
  EXPECT_NE(second, first);

  // The materials table changed outside the store: everything again.
  f.s().applyMaterials({});
  c.queries.setupTimingsQuery(f.st());
  EXPECT_EQ(c.calls, 5);

  // A new scale, or a new stock sketch, is an input of every setup.
  f.s().setCalibration(1, {0, 0}, {144, 0}, 1);
  c.queries.setupTimingsQuery(f.st());
  EXPECT_EQ(c.calls, 7);
  f.s().addSketch(1, boxShape({0, 0}, {10, 10}));
  c.queries.setupTimingsQuery(f.st());
  EXPECT_EQ(c.calls, 9);
}

// Within a setup that must be timed again, a layer keeps its timing unless
// an input it reads changed, and what is kept always equals a fresh timing.
TEST(Timing, LayersRetimeOnlyForTheInputsTheyRead) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().setCalibration(2, {0, 0}, {50, 0}, 1);
  f.s().addSketch(1, boxShape({0, 0}, {300, 200}));
  // A contour on page 1, a perimeter cut on page 1 (it works from the stock
  // sketch) and holes on page 2.
  f.s().addOperation("contour");
  records::Feature trace;
  trace.page = 1;
  trace.points = {{20, 20}, {120, 20}, {120, 90}, {20, 90}, {20, 20}};
  f.s().addFeature(trace);
  f.s().addOperation("contour");
  f.s().updateLayer([](records::Layer& l) {
    records::MillOp op = estimate::defaultMillOp();
    op.cut = records::MillCut::Perimeter;
    l.millOp = op;
  });
  f.s().addFeature(trace);
  f.s().addOperation("drill");
  f.s().addHolePoints(2, {{10, 10}, {60, 10}});
  ASSERT_EQ(f.setup()->layers->size(), 3u);
  Counted c(f);
  c.queries.setupTimingsQuery(f.st());
  EXPECT_EQ(c.layers, 3);

  struct Step {
    const char* what;
    std::function<void()> change;
    int retimed;
  };
  const Step steps[] = {
      {"a stock drag reaches the perimeter cut alone",
       [&] {
         f.s().replaceSketch(f.st().sketch->front()->id, boxShape({0, 0}, {320, 200}));
       },
       1},
      {"a new scale on page 2 reaches the holes alone",
       [&] {
         f.s().setCalibration(2, {0, 0}, {100, 0}, 1);
       },
       1},
      {"a new scale on page 1 reaches both traced cuts",
       [&] {
         f.s().setCalibration(1, {0, 0}, {144, 0}, 1);
       },
       2},
      {"a typed depth reaches its own layer",
       [&] { f.s().updateLayer([](records::Layer& l) { l.holeDepth = 0.4; }); }, 1},
      {"stock to leave moves the contour's pass",
       [&] { f.s().patchLayer(f.layer(0, 0)->id, [](records::Layer& l) { l.millOp->stockToLeave = 0.05; }); },
       1},
      {"another material reaches every layer", [&] { f.s().setMaterial("low-carbon-steel"); }, 3},
  };
  for (const Step& step : steps) {
    const int before = c.layers;
    f.now += 5000;
    step.change();
    const auto timings = c.queries.setupTimingsQuery(f.st());
    EXPECT_EQ(c.layers - before, step.retimed) << step.what;
    const auto fresh = estimate::setupTimes(*f.setup(), f.materials, f.st().materialId, *f.st().calibrations,
                                            *f.st().views, *f.st().sketch);
    ASSERT_EQ((*timings)[0].layers.size(), fresh.layers.size());
    for (std::size_t i = 0; i < fresh.layers.size(); ++i) {
      EXPECT_EQ((*timings)[0].layers[i].totalTimeMin, fresh.layers[i].totalTimeMin) << step.what << " " << i;
    }
    EXPECT_EQ((*timings)[0].totalMin, fresh.totalMin) << step.what;
  }
}

TEST(Timing, ALibraryRevisionAloneRetimes) {
  StoreFixture f;
  Counted c(f);
  c.queries.setupTimingsQuery(f.st());
  State next = f.st();
  ++next.libraryRev;
  c.queries.setupTimingsQuery(next);
  EXPECT_EQ(c.calls, 2);
}

TEST(Timing, TheActiveLayerTimingIsItsSetupsEntry) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().addOperation("drill");
  f.s().addHolePoints(1, {{10, 10}, {100, 10}, {200, 10}});
  f.s().addLayer(f.setup()->id);
  Counted c(f);
  const auto active = c.queries.activeLayerTimingQuery(f.st());
  ASSERT_TRUE(active);
  EXPECT_EQ(active.get(), &(*c.queries.setupTimingsQuery(f.st()))[0].layers[1]);
  f.s().selectLayer(f.layer(0, 0)->id);
  const auto drill = c.queries.activeLayerTimingQuery(f.st());
  EXPECT_EQ(drill->holes, 3);
  EXPECT_EQ(c.calls, 1);  // choosing a layer times nothing

  State lost = f.st();
  lost.activeLayerId = "layer-gone";
  EXPECT_EQ(c.queries.activeLayerTimingQuery(lost).get(), drill.get());
}

// The other part tabs are timed on their stored records: once per record,
// again for a new record or materials table, and let go with their tab.
TEST(Timing, AStoredPartIsTimedOncePerRecord) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().addOperation("drill");
  f.s().addHolePoints(1, {{10, 10}, {100, 10}});
  f.s().addSetup();
  auto project = std::make_shared<const records::Project>(f.s().toProject());
  records::Part stored;
  stored.id = "part-b";
  stored.project = project;
  State s = f.st();
  s.parts = records::makeRef(
      PartList{records::Part{"part-a", records::emptyRef<records::Project>(), {}, 1, {}}, stored});

  Counted c(f);
  const auto first = c.queries.storedPartTimingsQuery(s, stored);
  EXPECT_EQ(c.calls, 2);
  ASSERT_EQ(first->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto fresh = estimate::setupTimes(*(*project->setups)[i], f.materials, project->materialId,
                                            *project->calibrations, *project->views, *project->sketch);
    EXPECT_EQ((*first)[i].totalMin, fresh.totalMin);
    EXPECT_EQ((*first)[i].layers.size(), fresh.layers.size());
  }
  EXPECT_EQ(c.queries.storedPartTimingsQuery(s, stored), first);
  EXPECT_EQ(c.calls, 2);

  // The part edited again is a new record.
  records::Project edited = *project;
  edited.materialId = "free-machining-steel";
  stored.project = std::make_shared<const records::Project>(edited);
  s.parts = records::makeRef(PartList{(*s.parts)[0], stored});
  EXPECT_NE(c.queries.storedPartTimingsQuery(s, stored), first);
  EXPECT_EQ(c.calls, 4);
  ++s.libraryRev;
  c.queries.storedPartTimingsQuery(s, stored);
  EXPECT_EQ(c.calls, 6);

  // Its tab removed, its record is not held.
  const std::weak_ptr<const records::Project> held = stored.project;
  stored.project.reset();
  s.parts = records::makeRef(PartList{(*s.parts)[0]});
  c.queries.storedPartTimingsQuery(s, (*s.parts)[0]);
  EXPECT_TRUE(held.expired());
}

}  // namespace
}  // namespace quorrel::store
