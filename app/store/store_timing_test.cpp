#include "app/store/store_timing.h"

#include <gtest/gtest.h>

#include "app/estimate/setup_time.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::model {
namespace {

using testing::boxShape;
using testing::StoreFixture;

// Counts the estimator calls of a query and passes them on.
struct Counted {
  explicit Counted(StoreFixture& f)
      : queries(f.materials,
                [this](const model::Setup& s, const tooling::MaterialTable& t, std::string_view id,
                       const CalibrationMap& c, const ViewList& v, const SketchList& k) {
                  ++calls;
                  return estimate::setupTimes(s, t, id, c, v, k);
                }) {}
  int calls = 0;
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
  f.s().updateLayer([](Layer& l) { l.totalDepth = 0.3; });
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

}  // namespace
}  // namespace quorrel::model
