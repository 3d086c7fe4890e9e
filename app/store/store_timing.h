#pragma once
// The store's two timing queries: the estimator's timing of every setup and
// of the active layer. They re-run only when an input they read changes by
// identity (setups, material, scales, views, sketch) or the materials table
// changes (the library revision), and then only for the setups that changed,
// and within those only for the layers whose own inputs changed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/estimate/setup_time.h"
#include "app/estimate/timing_types.h"
#include "app/store/store_state.h"

namespace quorrel::tooling {
class MaterialTable;
}

namespace quorrel::store {

using SetupTimings = std::vector<estimate::SetupTiming>;

class TimingQueries {
 public:
  using SetupTimesFn = std::function<estimate::SetupTiming(
      const records::Setup&, const tooling::MaterialTable&, std::string_view materialId,
      const records::CalibrationMap&, const records::ViewList&, const records::SketchList&,
      estimate::LayerTimingMemo&)>;

  // The estimator's setupTimes unless a test counts the calls.
  explicit TimingQueries(const tooling::MaterialTable& materials, SetupTimesFn setupTimes = {});

  // Every setup's timing, in setup order. The same pointer comes back until
  // an input changes.
  records::Ref<SetupTimings> setupTimingsQuery(const State& s);
  // Moves on whenever every setup is timed afresh (an input they all read
  // changed): while it stays, a setup record keeps its timing.
  std::uint64_t sharedRevision(const State& s) {
    setupTimingsQuery(s);
    return revision_;
  }
  // The active layer's timing: the active setup's entry at the active
  // layer's position (the first entry when it is not found); null for a
  // setup without layers.
  std::shared_ptr<const estimate::LayerTiming> activeLayerTimingQuery(const State& s);
  // The timing of every setup of a part tab's stored project, in setup
  // order, worked out once per stored record (an edited part gets a new
  // one) and materials table; the other part tabs' checks and review read
  // it on every edit of the active part.
  records::Ref<SetupTimings> storedPartTimingsQuery(const State& s, const records::Part& part);

 private:
  struct Shared {
    std::string materialId;
    records::Ref<records::CalibrationMap> calibrations;
    records::Ref<records::ViewList> views;
    records::Ref<records::SketchList> sketch;
    std::int64_t libraryRev = -1;
    std::uint64_t tableRevision = 0;
    friend bool operator==(const Shared&, const Shared&) = default;
  };

  const tooling::MaterialTable& materials_;
  SetupTimesFn setupTimes_;
  Shared shared_;
  records::Ref<records::SetupList> setups_;  // held, so its address is never reused while cached
  records::Ref<SetupTimings> timings_;
  std::uint64_t revision_ = 0;
  std::vector<records::Ref<records::Setup>> timedSetups_;  // the setup each timing was made from
  estimate::LayerTimingMemo layers_;
  struct StoredPart {
    records::Ref<records::Project> project;  // held, so its address is never reused while cached
    std::int64_t libraryRev = -1;
    std::uint64_t tableRevision = 0;
    records::Ref<SetupTimings> timings;
  };
  std::map<std::string, StoredPart> stored_;  // by part id
  records::Ref<PartList> storedOf_;           // the part list the entries were last pruned to
};

}  // namespace quorrel::store
