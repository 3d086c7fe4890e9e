/*
 * Walks a setup's layers in run order, carrying the key of the last tool that cut, and sums
 * cutting, rapid and tool-load minutes. Whether a layer's tool differs from that key is passed
 * into its timing, so an edit to one layer can change the time of a later one. With a memo, the
 * current material must be registered first, because its number is part of the inputs compared for
 * reuse. The memo then gathers a layer's inputs on each call and runs the lathe or mill estimator
 * only when they differ from the stored ones.
 */
#include "app/estimate/setup_time.h"

#include <algorithm>
#include <cmath>

#include "app/base/text.h"
#include "app/estimate/lathe_time.h"
#include "app/estimate/mill_path.h"
#include "app/model/units.h"

namespace quorrel::estimate {

// Builds the identity by which setupTimes decides whether two layers share a loaded tool. The name
// is trimmed and case-folded, so " Half Inch " equals "half inch", and a missing pitch equals a
// pitch of 0.
ToolKey toolKey(const records::Tool& tool) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  std::string_view name = tool.name;
  const auto first = name.find_first_not_of(kSpace);
  name = first == std::string_view::npos ? std::string_view{} : name.substr(first);
  // For a blank name find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is
  // empty.
  name = name.substr(0, name.find_last_not_of(kSpace) + 1);
  return {records::toolTypeText(tool), base::foldCaseUtf8(name), tool.diameter, tool.flutes,
          tool.pitch.value_or(0)};
}

// Replaces NaN and infinite values with 0, while an optional that is empty stays empty.
void zeroNonFinite(LayerTiming& t) {
  for (double* v : {&t.faceFrom, &t.faceTo, &t.sfm, &t.feedPer, &t.defaultSfm, &t.defaultFeedPer, &t.rpm,
                    &t.feed, &t.pathLengthIn, &t.cutTimeMin, &t.rapidTimeMin}) {
    if (!std::isfinite(*v)) *v = 0;
  }
  for (std::optional<double>* v : {&t.clearAreaIn2, &t.entryMin, &t.feedFactor}) {
    if (*v && !std::isfinite(**v)) *v = 0.0;
  }
  // Summed after the parts are cleaned: a cut of 2 min with an infinite rapid time totals 2.
  t.totalTimeMin = t.cutTimeMin + t.rapidTimeMin;
}

// A missing, zero, negative or NaN peck falls back to a quarter of the diameter, so a 0.5 drill
// pecks 0.125.
double effectivePeckDepth(const records::Layer& layer) {
  const auto peck = layer.peckDepth.get();
  return peck && *peck > 0 ? *peck : 0.25 * layer.tool.diameter;
}

namespace {

LayerTiming layerTime(const records::Layer& layer, const records::Setup& setup,
                      const records::Material& material, const records::CalibrationMap& calibrations,
                      const records::ViewList& views, const records::SketchList& sketch, bool toolChanged,
                      OffsetPaths* offsets = nullptr) {
  return layer.lathe ? latheLayerTime(layer, setup, material, calibrations, views, toolChanged)
                     : millLayerTime(layer, setup.machine, material, calibrations, toolChanged, views, sketch,
                                     offsets);
}

// NaN matches NaN here; with plain ==, a layer with a NaN scale would never equal its stored
// inputs and would be timed again on every call.
bool sameNumbers(const std::vector<double>& a, const std::vector<double>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
}

// A field added to Inputs must be compared here and filled in inputsOf, or a change in it would
// return a stale timing.
bool operator==(const LayerTimingMemo::Inputs& a, const LayerTimingMemo::Inputs& b) {
  return a.material == b.material && a.toolChanged == b.toolChanged && a.machine == b.machine &&
         sameNumbers(a.scales, b.scales) && a.sketch == b.sketch && a.siblings == b.siblings &&
         a.centerline == b.centerline && a.g50 == b.g50;
}

// What the estimator reads for this layer beyond the record itself. A mill
// layer reads the setup's machine, the scale at the first point of each
// trace and, for a cut from the stock, the sketch; a lathe layer reads the
// whole setup (its stock layer, the layer it follows, the largest drill) and
// the scale at the axis.
LayerTimingMemo::Inputs inputsOf(const records::Layer& layer, const records::Setup& setup,
                                 std::uint64_t material, const records::CalibrationMap& calibrations,
                                 const records::ViewList& views, const records::SketchList& sketch,
                                 bool toolChanged) {
  LayerTimingMemo::Inputs in;
  in.material = material;
  in.toolChanged = toolChanged;
  in.machine = setup.machine;
  if (layer.lathe) {
    in.siblings = setup.layers;
    in.centerline = setup.centerline;
    in.g50 = setup.g50;
    if (setup.centerline) {
      in.scales.push_back(model::ppiAt(calibrations, views, setup.centerline->page, setup.centerline->a));
    }
    return in;
  }
  for (const auto& f : *layer.features) {
    if (!f->points.empty())
      in.scales.push_back(model::ppiAt(calibrations, views, f->page, f->points.front()));
  }
  const auto op = effectiveMillOp(layer);
  if (op && millCutOf(*op) == records::MillCut::Perimeter) in.sketch = sketch;
  return in;
}

}  // namespace

void LayerTimingMemo::useMaterial(const records::Material& material) {
  if (material_ && *material_ == material) return;
  material_ = material;
  ++materialNo_;
}

// Holds one entry per layer, so asking again with another toolChanged value replaces the earlier
// timing. The returned reference shows later re-timings of that layer and ends when keepOnly drops
// it.
const LayerTiming& LayerTimingMemo::timing(const records::Ref<records::Layer>& layer,
                                           const records::Setup& setup, const records::Material& material,
                                           const records::CalibrationMap& calibrations,
                                           const records::ViewList& views, const records::SketchList& sketch,
                                           bool toolChanged) {
  Inputs inputs = inputsOf(*layer, setup, materialNo_, calibrations, views, sketch, toolChanged);
  Entry& entry = entries_[layer.get()];
  if (entry.layer == layer && entry.inputs == inputs) return entry.timing;
  ++made_;
  entry.timing = layerTime(*layer, setup, material, calibrations, views, sketch, toolChanged, &offsets_);
  entry.layer = layer;
  entry.inputs = std::move(inputs);
  return entry.timing;
}

void LayerTimingMemo::keepOnly(const records::SetupList& setups) {
  std::size_t live = 0;
  for (const auto& setup : setups) live += setup->layers->size();
  // A sweep passes over every entry, so it waits until the layers gone are
  // about as many as those still there: each edit leaves one behind.
  if (entries_.size() <= 2 * live + 16) return;
  std::unordered_map<const records::Layer*, Entry> kept;
  std::unordered_set<const records::Feature*> features;
  for (const auto& setup : setups) {
    for (const auto& layer : *setup->layers) {
      for (const auto& f : *layer->features) features.insert(f.get());
      const auto it = entries_.find(layer.get());
      // Extracting moves the map node across without copying its timing; a layer listed twice is
      // simply not found the second time.
      if (it != entries_.end()) kept.insert(entries_.extract(it));
    }
  }
  entries_ = std::move(kept);
  offsets_.keepOnly(features);
}

SetupTiming setupTimes(const records::Setup& setup, const tooling::MaterialTable& materials,
                       std::string_view materialId, const records::CalibrationMap& calibrations,
                       const records::ViewList& views, const records::SketchList& sketch,
                       LayerTimingMemo* memo) {
  const records::Material material = materials.lookup(materialId);
  if (memo) memo->useMaterial(material);
  SetupTiming out;
  out.layers.reserve(setup.layers->size());
  std::optional<ToolKey> last;
  for (const auto& ref : *setup.layers) {
    const records::Layer& layer = *ref;
    ToolKey key = toolKey(layer.tool);
    const bool changed = !last || key != *last;
    // Copied out of the memo, so moving t into the result below leaves the stored timing intact.
    LayerTiming t = memo ? memo->timing(ref, setup, material, calibrations, views, sketch, changed)
                         : layerTime(layer, setup, material, calibrations, views, sketch, changed);
    // A layer that cuts nothing is no load and leaves the loaded tool in place.
    if (t.cutTimeMin > 0) {
      if (changed) ++out.toolChanges;
      last = std::move(key);
    }
    out.cutMin += t.cutTimeMin;
    out.rapidMin += t.rapidTimeMin;
    out.layers.push_back(std::move(t));
  }
  // A negative or NaN change time counts as 0; three loads of 6 s give 3 * 6 / 60 = 0.3 min.
  out.toolChangeMin = out.toolChanges * std::max(0.0, setup.machine.toolChangeSec) / 60;
  out.totalMin = out.cutMin + out.rapidMin + out.toolChangeMin;
  return out;
}

}  // namespace quorrel::estimate
