/*
 * Checks when StoreHub signals, when a bound view is called, and that a hub can be destroyed
 * during a notification. The expected counts rest on bind calling its view once at the start and
 * on refused or repeated values giving no signal.
 */
#include "app/store/store_hub.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/store/store_test_fixture.h"

namespace quorrel::store {
namespace {

using testing::StoreFixture;

TEST(StoreHub, ChangedOncePerActionAndNeverForNoChange) {
  StoreFixture f;
  StoreHub hub(f.s(), f.materials);
  QSignalSpy spy(&hub, &StoreHub::changed);
  f.s().pickMachineType(records::MachineType::Lathe);
  EXPECT_EQ(spy.count(), 1);
  // The two ends coincide, so no scale comes of them and the call returns before any commit.
  f.s().setCalibration(1, {0, 0}, {0, 0}, 1);  // refused
  f.s().setPage(1);                            // already so
  EXPECT_EQ(spy.count(), 1);
  f.s().setPage(2);
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(hub.before().page, 1);
}

TEST(StoreHub, BindCallsTheViewOnlyWhenItsValueChanges) {
  StoreFixture f;
  StoreHub hub(f.s(), f.materials);
  auto owner = std::make_unique<QObject>();
  std::vector<int> pages;
  int setupsSeen = 0;
  bind(
      hub, owner.get(), [](const State& s) { return s.page; }, [&](int page) { pages.push_back(page); });
  bind(
      hub, owner.get(), [](const State& s) { return s.setups; },
      [&](const records::Ref<records::SetupList>&) { ++setupsSeen; });
  int timingsSeen = 0;
  bind(
      hub, owner.get(), [](StoreHub& h) { return h.setupTimings(); },
      [&](const records::Ref<SetupTimings>&) { ++timingsSeen; });

  f.s().setPage(2);
  f.s().setMode(Mode::Measure);
  f.s().updateLayer([](records::Layer& l) { l.totalDepth = 0.5; });
  EXPECT_EQ(pages, (std::vector<int>{1, 2}));
  // One call from bind itself and one from updateLayer; the page and mode changes leave the setups
  // pointer as it was.
  EXPECT_EQ(setupsSeen, 2);
  EXPECT_EQ(timingsSeen, 2);

  owner.reset();  // the binding ends with its owner
  f.s().setPage(3);
  EXPECT_EQ(pages.size(), 2u);
}

TEST(StoreHub, AHubDestroyedByAnEarlierListenerIsNotCalled) {
  StoreFixture f;
  std::unique_ptr<StoreHub> hub;
  // Subscribed before the hub exists, so it runs ahead of the hub's own listener.
  f.s().subscribe([&](const State&, const State&) { hub.reset(); });
  hub = std::make_unique<StoreHub>(f.s(), f.materials);
  f.s().setPage(2);  // the hub's listener would write into freed memory
  EXPECT_EQ(hub, nullptr);
}

}  // namespace
}  // namespace quorrel::store
