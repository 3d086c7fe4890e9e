#include "app/store/store_selectors.h"

#include "app/estimate/lathe_time.h"

namespace quorrel::model {

Ref<Setup> activeSetup(const State& s) {
  if (s.setups->empty()) return nullptr;
  for (const Ref<Setup>& setup : *s.setups) {
    if (setup->id == s.activeSetupId) return setup;
  }
  return s.setups->front();
}

Ref<Layer> activeLayer(const State& s) {
  Ref<Setup> setup = activeSetup(s);
  if (!setup || setup->layers->empty()) return nullptr;
  for (const Ref<Layer>& layer : *setup->layers) {
    if (layer->id == s.activeLayerId) return layer;
  }
  return setup->layers->front();
}

std::size_t activeLayerIndex(const State& s) {
  Ref<Setup> setup = activeSetup(s);
  if (!setup) return 0;
  for (std::size_t i = 0; i < setup->layers->size(); ++i) {
    if ((*setup->layers)[i]->id == s.activeLayerId) return i;
  }
  return 0;
}

LayerPlace findLayer(const SetupList& setups, std::string_view layerId) {
  for (std::size_t si = 0; si < setups.size(); ++si) {
    const LayerList& layers = *setups[si]->layers;
    for (std::size_t li = 0; li < layers.size(); ++li) {
      if (layers[li]->id == layerId) return {setups[si], si, li, layers[li]};
    }
  }
  return {};
}

Ref<Setup> findSetup(const SetupList& setups, std::string_view setupId) {
  for (const Ref<Setup>& setup : setups) {
    if (setup->id == setupId) return setup;
  }
  return nullptr;
}

std::vector<std::string> groupLayerIds(const State& s, const Layer& layer) {
  if (!layer.macro) return {layer.id};
  std::vector<std::string> ids;
  for (const Ref<Setup>& setup : *s.setups) {
    for (const Ref<Layer>& l : *setup->layers) {
      if (l->macro && l->macro->groupId == layer.macro->groupId) ids.push_back(l->id);
    }
  }
  if (ids.empty()) ids.push_back(layer.id);
  return ids;
}

Ref<Layer> stockLayerIn(const Setup& setup) {
  const Layer* stock = estimate::stockLayerOf(setup);
  for (const Ref<Layer>& l : *setup.layers) {
    if (l.get() == stock) return l;
  }
  return nullptr;
}

Ref<Layer> stockTargetIn(const Setup& setup) {
  if (Ref<Layer> l = stockLayerIn(setup)) return l;
  for (const Ref<Layer>& l : *setup.layers) {
    if (l->lathe && (l->lathe->cycle == LatheCycle::Face || l->lathe->cycle == LatheCycle::OdRough)) return l;
  }
  return nullptr;
}

std::size_t layerCount(const SetupList& setups) {
  std::size_t n = 0;
  for (const Ref<Setup>& setup : setups) n += setup->layers->size();
  return n;
}

}  // namespace quorrel::model
