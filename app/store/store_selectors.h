#pragma once
// Selectors every view reads the store through, and the path-copy helpers
// the actions change records with. A helper that changes nothing gives back
// the very pointer it was given, so "changed?" stays a pointer compare.

#include <string>
#include <string_view>
#include <vector>

#include "app/records/record_paths.h"
#include "app/store/store_state.h"

namespace quorrel::store {

// The setup whose id is activeSetupId, else the first; null only for a
// store without setups, which the actions never leave.
records::Ref<records::Setup> activeSetup(const State& s);
// The layer of the active setup whose id is activeLayerId, else its first.
records::Ref<records::Layer> activeLayer(const State& s);
// Position of the active layer in the active setup (0 when not found).
std::size_t activeLayerIndex(const State& s);

// Where a layer sits: its setup and position, or a null setup.
struct LayerPlace {
  records::Ref<records::Setup> setup;
  std::size_t setupIndex = 0;
  std::size_t layerIndex = 0;
  records::Ref<records::Layer> layer;
};
LayerPlace findLayer(const records::SetupList& setups, std::string_view layerId);
records::Ref<records::Setup> findSetup(const records::SetupList& setups, std::string_view setupId);

// Ids of every layer, in all setups, of the layer's macro group; the layer's
// own id alone when it has no macro.
std::vector<std::string> groupLayerIds(const State& s, const records::Layer& layer);

// The setup's stock layer: the first lathe layer holding a stock box whose
// cycle is face or od-rough.
records::Ref<records::Layer> stockLayerIn(const records::Setup& setup);
// The stock layer, else the first face or od-rough layer.
records::Ref<records::Layer> stockTargetIn(const records::Setup& setup);

std::size_t layerCount(const records::SetupList& setups);

// --- path copies -----------------------------------------------------------

// A new record of T from an edit of a copy; the old pointer when the edit
// left the record equal, so a patch that changes nothing is no change.
template <class T, class F>
records::Ref<T> revised(const records::Ref<T>& old, F&& edit) {
  T copy = *old;
  edit(copy);
  if (copy == *old) return old;
  return records::makeRef(std::move(copy));
}

// Setups with the layer of that id edited (in whichever setup holds it).
template <class F>
records::Ref<records::SetupList> editLayer(const records::Ref<records::SetupList>& setups,
                                           std::string_view layerId, F&& edit) {
  return records::mapLayer(setups, layerId,
                           [&](const records::Ref<records::Layer>& l) { return revised(l, edit); });
}

// Setups with every layer edited that `pick` selects; untouched ones stay.
template <class Pick, class F>
records::Ref<records::SetupList> editLayersWhere(const records::Ref<records::SetupList>& setups, Pick&& pick,
                                                 F&& edit) {
  std::shared_ptr<records::SetupList> list;
  for (std::size_t si = 0; si < setups->size(); ++si) {
    const records::Ref<records::Setup>& setup = (*setups)[si];
    std::shared_ptr<records::LayerList> newLayers;
    const records::LayerList& layers = *setup->layers;
    for (std::size_t li = 0; li < layers.size(); ++li) {
      if (!pick(*setup, *layers[li])) continue;
      records::Ref<records::Layer> next = revised(layers[li], edit);
      if (next == layers[li]) continue;
      if (!newLayers) newLayers = std::make_shared<records::LayerList>(layers);
      (*newLayers)[li] = std::move(next);
    }
    if (!newLayers) continue;
    if (!list) list = std::make_shared<records::SetupList>(*setups);
    records::Setup s = *setup;
    s.layers = std::move(newLayers);
    (*list)[si] = records::makeRef(std::move(s));
  }
  if (!list) return setups;
  return list;
}

// Setups with the setup of that id edited.
template <class F>
records::Ref<records::SetupList> editSetup(const records::Ref<records::SetupList>& setups,
                                           std::string_view setupId, F&& edit) {
  return records::mapSetup(setups, setupId,
                           [&](const records::Ref<records::Setup>& x) { return revised(x, edit); });
}

}  // namespace quorrel::store
