/*
 * Answers the store's timing queries from cached results and calls the estimator only for what
 * changed. setupTimingsQuery compares the shared inputs and the setup list with those of its last
 * run, then carries over or remakes one entry per setup; activeLayerTimingQuery goes through it
 * and picks one layer out of that list. storedPartTimingsQuery serves the projects held by part
 * records from a separate map, with its own checks for staleness. Records are compared by pointer,
 * so the caching holds only while a changed record is a new object.
 */
#include "app/store/store_timing.h"

#include <algorithm>

#include "app/store/store_selectors.h"
#include "app/tooling/materials.h"

namespace quorrel::store {

TimingQueries::TimingQueries(const tooling::MaterialTable& materials, SetupTimesFn setupTimes)
    : materials_(materials), setupTimes_(std::move(setupTimes)) {
  if (!setupTimes_) {
    setupTimes_ = [](const records::Setup& setup, const tooling::MaterialTable& table,
                     std::string_view materialId, const records::CalibrationMap& calibrations,
                     const records::ViewList& views, const records::SketchList& sketch,
                     estimate::LayerTimingMemo& memo) {
      return estimate::setupTimes(setup, table, materialId, calibrations, views, sketch, &memo);
    };
  }
}

records::Ref<SetupTimings> TimingQueries::setupTimingsQuery(const State& s) {
  const Shared shared{s.materialId, s.calibrations, s.views, s.sketch, s.libraryRev, materials_.revision()};
  // The setup list is compared apart from the shared inputs, because a new list may still hold old
  // setup records whose timings the loop below can reuse.
  if (timings_ && shared == shared_ && s.setups == setups_) return timings_;

  // A setup record that is still the same one keeps its timing while the
  // shared inputs stay; everything else is timed afresh.
  const bool sameShared = timings_ && shared == shared_;
  // The first run counts too, as there is no earlier timing to keep.
  if (!sameShared) ++revision_;
  const records::SetupList& setups = *s.setups;
  auto next = std::make_shared<SetupTimings>();
  next->reserve(setups.size());
  std::vector<records::Ref<records::Setup>> timed;
  timed.reserve(setups.size());
  bool changed = !timings_ || setups.size() != timedSetups_.size();
  for (std::size_t i = 0; i < setups.size(); ++i) {
    const records::Ref<records::Setup>& setup = setups[i];
    std::size_t found = timedSetups_.size();
    if (sameShared) {
      for (std::size_t k = 0; k < timedSetups_.size(); ++k) {
        if (timedSetups_[k] == setup) {
          found = k;
          break;
        }
      }
    }
    if (found < timedSetups_.size()) {
      next->push_back((*timings_)[found]);
      // A moved setup keeps its timing, but the result needs a new list: when [A, B] becomes [B,
      // A], B is found at 1 while i is 0.
      if (found != i) changed = true;
    } else {
      next->push_back(
          setupTimes_(*setup, materials_, s.materialId, *s.calibrations, *s.views, *s.sketch, layers_));
      changed = true;
    }
    timed.push_back(setup);
  }
  layers_.keepOnly(setups);
  shared_ = shared;
  setups_ = s.setups;
  timedSetups_ = std::move(timed);
  // A new list with the same records in the same order leaves the old pointer in place, so holders
  // of it see no change.
  if (changed) timings_ = std::move(next);
  return timings_;
}

std::shared_ptr<const estimate::LayerTiming> TimingQueries::activeLayerTimingQuery(const State& s) {
  const records::Ref<SetupTimings> timings = setupTimingsQuery(s);
  const records::Ref<records::Setup> setup = activeSetup(s);
  for (std::size_t i = 0; i < s.setups->size(); ++i) {
    if ((*s.setups)[i] != setup) continue;
    const auto& layers = (*timings)[i].layers;
    if (layers.empty()) return nullptr;
    std::size_t at = activeLayerIndex(s);
    if (at >= layers.size()) at = 0;
    // Shares the owner of the whole list, so the pointer stays while the
    // timings do.
    return std::shared_ptr<const estimate::LayerTiming>(timings, &layers[at]);
  }
  return nullptr;
}

records::Ref<SetupTimings> TimingQueries::storedPartTimingsQuery(const State& s, const records::Part& part) {
  // Parts gone from the quote let their records go.
  if (s.parts != storedOf_) {
    std::erase_if(stored_, [&](const auto& entry) {
      return std::none_of(s.parts->begin(), s.parts->end(),
                          [&](const records::Part& p) { return p.id == entry.first; });
    });
    storedOf_ = s.parts;
  }
  StoredPart& entry = stored_[part.id];
  const std::uint64_t revision = materials_.revision();
  if (!entry.timings || entry.project != part.project || entry.libraryRev != s.libraryRev ||
      entry.tableRevision != revision) {
    static const records::Project none;
    // A part without a project is timed as an empty one.
    const records::Project& p = part.project ? *part.project : none;
    auto timings = std::make_shared<SetupTimings>();
    timings->reserve(p.setups->size());
    // This memo lasts for one run, so layers_ is left to the setups of setupTimingsQuery.
    estimate::LayerTimingMemo memo;
    for (const auto& setup : *p.setups) {
      timings->push_back(
          setupTimes_(*setup, materials_, p.materialId, *p.calibrations, *p.views, *p.sketch, memo));
    }
    entry = {part.project, s.libraryRev, revision, std::move(timings)};
  }
  return entry.timings;
}

}  // namespace quorrel::store
