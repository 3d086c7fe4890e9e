#pragma once
// The estimator's entry point: the times of every layer of a setup and the
// setup's cycle time with its tool loads.

#include <string_view>

#include "app/estimate/timing_types.h"
#include "app/records/records.h"
#include "app/tooling/materials.h"

namespace quorrel::estimate {

// Times every layer of the setup in run order: a layer with lathe settings
// by latheLayerTime, any other by millLayerTime. The material is the table's
// row with materialId, else its first row.
SetupTiming setupTimes(const model::Setup& setup, const tooling::MaterialTable& materials,
                       std::string_view materialId, const model::CalibrationMap& calibrations,
                       const model::ViewList& views = {}, const model::SketchList& sketch = {});

// One mill layer: holes, an area to clear, or paths along its traces.
// toolChanged: the tool was loaded for this layer, so it pays the trip to
// the tool-change position instead of a first approach.
LayerTiming millLayerTime(const model::Layer& layer, const model::Machine& machine,
                          const model::Material& material, const model::CalibrationMap& calibrations,
                          bool toolChanged = true, const model::ViewList& views = {},
                          const model::SketchList& sketch = {});

}  // namespace quorrel::estimate
