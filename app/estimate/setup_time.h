#pragma once
// The estimator's entry point: the times of every layer of a setup and the
// setup's cycle time with its tool loads.

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/estimate/mill_path.h"
#include "app/estimate/timing_types.h"
#include "app/records/records.h"
#include "app/tooling/materials.h"

namespace quorrel::estimate {

// Layer timings kept from earlier calls, each with the inputs it read: the
// layer record, the machine, the material, whether the tool was loaded for
// it, the page scales at its traces, the stock sketch only when its cut works
// from the stock, and for a lathe layer its setup's other layers and axis. A
// later call re-times a layer only when one of these changed.
class LayerTimingMemo {
 public:
  // Forgets the layers that are in none of these setups, and the contour
  // passes of their traces, once they have piled up.
  void keepOnly(const records::SetupList& setups);
  // Layer timings made (not reused) so far.
  std::size_t made() const { return made_; }

  struct Inputs {
    std::uint64_t material = 0;  // which material value, see useMaterial
    bool toolChanged = false;
    records::Machine machine;
    std::vector<double> scales;
    std::optional<records::SketchList> sketch;
    records::Ref<records::LayerList> siblings;  // lathe layers only
    std::optional<records::Centerline> centerline;
    records::Opt<double> g50;
  };

  // The layer's timing, made afresh unless its inputs are those it was made
  // from; the material is the one last given to useMaterial.
  const LayerTiming& timing(const records::Ref<records::Layer>& layer, const records::Setup& setup,
                            const records::Material& material, const records::CalibrationMap& calibrations,
                            const records::ViewList& views, const records::SketchList& sketch,
                            bool toolChanged);
  // Numbers the material value, so that layers compare one integer.
  void useMaterial(const records::Material& material);

 private:
  struct Entry {
    records::Ref<records::Layer> layer;  // held, so its address is not reused
    Inputs inputs;
    LayerTiming timing;
  };
  std::unordered_map<const records::Layer*, Entry> entries_;
  OffsetPaths offsets_;
  std::optional<records::Material> material_;
  std::uint64_t materialNo_ = 0;
  std::size_t made_ = 0;
};

// Times every layer of the setup in run order: a layer with lathe settings
// by latheLayerTime, any other by millLayerTime. The material is the table's
// row with materialId, else its first row. With a memo, layers whose inputs
// did not change keep their timing from it.
SetupTiming setupTimes(const records::Setup& setup, const tooling::MaterialTable& materials,
                       std::string_view materialId, const records::CalibrationMap& calibrations,
                       const records::ViewList& views = {}, const records::SketchList& sketch = {},
                       LayerTimingMemo* memo = nullptr);

// One mill layer: holes, an area to clear, or paths along its traces.
// toolChanged: the tool was loaded for this layer, so it pays the trip to
// the tool-change position instead of a first approach.
// offsets: where the contour passes are kept between calls, if anywhere.
LayerTiming millLayerTime(const records::Layer& layer, const records::Machine& machine,
                          const records::Material& material, const records::CalibrationMap& calibrations,
                          bool toolChanged = true, const records::ViewList& views = {},
                          const records::SketchList& sketch = {}, OffsetPaths* offsets = nullptr);

}  // namespace quorrel::estimate
