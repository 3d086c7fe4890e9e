#pragma once
// Selectors every view reads the store through, and the path-copy helpers
// the actions change records with. A helper that changes nothing gives back
// the very pointer it was given, so "changed?" stays a pointer compare.

#include <string>
#include <string_view>
#include <vector>

#include "app/records/record_paths.h"
#include "app/store/store_state.h"

namespace quorrel::model {

// The setup whose id is activeSetupId, else the first; null only for a
// store without setups, which the actions never leave.
Ref<Setup> activeSetup(const State& s);
// The layer of the active setup whose id is activeLayerId, else its first.
Ref<Layer> activeLayer(const State& s);
// Position of the active layer in the active setup (0 when not found).
std::size_t activeLayerIndex(const State& s);

// Where a layer sits: its setup and position, or a null setup.
struct LayerPlace {
  Ref<Setup> setup;
  std::size_t setupIndex = 0;
  std::size_t layerIndex = 0;
  Ref<Layer> layer;
};
LayerPlace findLayer(const SetupList& setups, std::string_view layerId);
Ref<Setup> findSetup(const SetupList& setups, std::string_view setupId);

// Ids of every layer, in all setups, of the layer's macro group; the layer's
// own id alone when it has no macro.
std::vector<std::string> groupLayerIds(const State& s, const Layer& layer);

// The setup's stock layer: the first lathe layer holding a stock box whose
// cycle is face or od-rough.
Ref<Layer> stockLayerIn(const Setup& setup);
// The stock layer, else the first face or od-rough layer.
Ref<Layer> stockTargetIn(const Setup& setup);

std::size_t layerCount(const SetupList& setups);

// --- path copies -----------------------------------------------------------

// A new record of T from an edit of a copy; the old pointer when the edit
// left the record equal, so a patch that changes nothing is no change.
template <class T, class F>
Ref<T> revised(const Ref<T>& old, F&& edit) {
  T copy = *old;
  edit(copy);
  if (copy == *old) return old;
  return makeRef(std::move(copy));
}

// Setups with the layer of that id edited (in whichever setup holds it).
template <class F>
Ref<SetupList> editLayer(const Ref<SetupList>& setups, std::string_view layerId, F&& edit) {
  return mapLayer(setups, layerId, [&](const Ref<Layer>& l) { return revised(l, edit); });
}

// Setups with every layer edited that `pick` selects; untouched ones stay.
template <class Pick, class F>
Ref<SetupList> editLayersWhere(const Ref<SetupList>& setups, Pick&& pick, F&& edit) {
  std::shared_ptr<SetupList> list;
  for (std::size_t si = 0; si < setups->size(); ++si) {
    const Ref<Setup>& setup = (*setups)[si];
    std::shared_ptr<LayerList> newLayers;
    const LayerList& layers = *setup->layers;
    for (std::size_t li = 0; li < layers.size(); ++li) {
      if (!pick(*setup, *layers[li])) continue;
      Ref<Layer> next = revised(layers[li], edit);
      if (next == layers[li]) continue;
      if (!newLayers) newLayers = std::make_shared<LayerList>(layers);
      (*newLayers)[li] = std::move(next);
    }
    if (!newLayers) continue;
    if (!list) list = std::make_shared<SetupList>(*setups);
    Setup s = *setup;
    s.layers = std::move(newLayers);
    (*list)[si] = makeRef(std::move(s));
  }
  if (!list) return setups;
  return list;
}

// Setups with the setup of that id edited.
template <class F>
Ref<SetupList> editSetup(const Ref<SetupList>& setups, std::string_view setupId, F&& edit) {
  return mapSetup(setups, setupId, [&](const Ref<Setup>& x) { return revised(x, edit); });
}

}  // namespace quorrel::model
