#include "app/estimate/setup_time.h"

#include <algorithm>
#include <cmath>

#include "app/base/text.h"
#include "app/estimate/lathe_time.h"

namespace quorrel::estimate {

ToolKey toolKey(const model::Tool& tool) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  std::string_view name = tool.name;
  const auto first = name.find_first_not_of(kSpace);
  name = first == std::string_view::npos ? std::string_view{} : name.substr(first);
  name = name.substr(0, name.find_last_not_of(kSpace) + 1);
  return {model::toolTypeText(tool), base::foldCaseUtf8(name), tool.diameter, tool.flutes,
          tool.pitch.value_or(0)};
}

void zeroNonFinite(LayerTiming& t) {
  for (double* v : {&t.faceFrom, &t.faceTo, &t.sfm, &t.feedPer, &t.defaultSfm, &t.defaultFeedPer, &t.rpm,
                    &t.feed, &t.pathLengthIn, &t.cutTimeMin, &t.rapidTimeMin}) {
    if (!std::isfinite(*v)) *v = 0;
  }
  for (std::optional<double>* v : {&t.clearAreaIn2, &t.entryMin, &t.feedFactor}) {
    if (*v && !std::isfinite(**v)) *v = 0.0;
  }
  t.totalTimeMin = t.cutTimeMin + t.rapidTimeMin;
}

double effectivePeckDepth(const model::Layer& layer) {
  const auto peck = layer.peckDepth.get();
  return peck && *peck > 0 ? *peck : 0.25 * layer.tool.diameter;
}

SetupTiming setupTimes(const model::Setup& setup, const tooling::MaterialTable& materials,
                       std::string_view materialId, const model::CalibrationMap& calibrations,
                       const model::ViewList& views, const model::SketchList& sketch) {
  const model::Material material = materials.lookup(materialId);
  SetupTiming out;
  out.layers.reserve(setup.layers->size());
  std::optional<ToolKey> last;
  for (const auto& ref : *setup.layers) {
    const model::Layer& layer = *ref;
    ToolKey key = toolKey(layer.tool);
    const bool changed = !last || key != *last;
    LayerTiming t = layer.lathe
                        ? latheLayerTime(layer, setup, material, calibrations, views, changed)
                        : millLayerTime(layer, setup.machine, material, calibrations, changed, views, sketch);
    // A layer that cuts nothing is no load and leaves the loaded tool in place.
    if (t.cutTimeMin > 0) {
      if (changed) ++out.toolChanges;
      last = std::move(key);
    }
    out.cutMin += t.cutTimeMin;
    out.rapidMin += t.rapidTimeMin;
    out.layers.push_back(std::move(t));
  }
  out.toolChangeMin = out.toolChanges * std::max(0.0, setup.machine.toolChangeSec) / 60;
  out.totalMin = out.cutMin + out.rapidMin + out.toolChangeMin;
  return out;
}

}  // namespace quorrel::estimate
