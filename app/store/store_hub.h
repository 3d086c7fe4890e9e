#pragma once
// The Qt side of the store: one `changed` signal after every outermost store
// action that changed something, and `bind`, which keeps a view in step with
// one selected value and calls it only when that value changes.

#include <QObject>
#include <QPointer>
#include <memory>
#include <type_traits>
#include <utility>

#include "app/store/store.h"
#include "app/store/store_timing.h"

namespace quorrel::store {

class StoreHub : public QObject {
  Q_OBJECT

 public:
  StoreHub(ProjectStore& store, const tooling::MaterialTable& materials, QObject* parent = nullptr);
  ~StoreHub() override;

  ProjectStore& store() { return store_; }
  const State& state() const { return store_.state(); }
  // The state the last `changed` was told against.
  const State& before() const { return before_; }

  // The live timing queries over the current state.
  records::Ref<SetupTimings> setupTimings() { return timings_.setupTimingsQuery(store_.state()); }
  std::shared_ptr<const estimate::LayerTiming> activeLayerTiming() {
    return timings_.activeLayerTimingQuery(store_.state());
  }
  std::uint64_t timingRevision() { return timings_.sharedRevision(store_.state()); }
  // A part tab's stored project timed, once per stored record.
  records::Ref<SetupTimings> storedPartTimings(const records::Part& part) {
    return timings_.storedPartTimingsQuery(store_.state(), part);
  }
  // The queries themselves, for the quote's queries to share.
  TimingQueries& timingQueries() { return timings_; }

 signals:
  void changed();

 private:
  ProjectStore& store_;
  TimingQueries timings_;
  State before_;
  std::size_t token_ = 0;
};

// Calls `apply` with the selected value now and again whenever it changes.
// The selector takes the state (or the hub, to reach the timings) and gives a
// Ref, a plain value or a tuple; Refs are compared by identity, values by ==.
// The binding ends with `owner`.
template <class Selector, class Apply>
QMetaObject::Connection bind(StoreHub& hub, QObject* owner, Selector select, Apply apply) {
  auto pick = [select](StoreHub& h) {
    if constexpr (std::is_invocable_v<Selector, StoreHub&>) {
      return select(h);
    } else {
      return select(h.state());
    }
  };
  using Value = std::decay_t<decltype(pick(hub))>;
  auto last = std::make_shared<Value>(pick(hub));
  apply(std::as_const(*last));
  QPointer<StoreHub> guard(&hub);
  return QObject::connect(&hub, &StoreHub::changed, owner, [guard, last, pick, apply]() mutable {
    if (!guard) return;
    Value now = pick(*guard);
    if (now == *last) return;
    *last = std::move(now);
    apply(std::as_const(*last));
  });
}

}  // namespace quorrel::store
