/*
 * Looks up setups and layers in the store's state without changing it. The active lookups match
 * the stored ids and fall back to the first entry, so a stale id still gives something to show,
 * while lookups by a given id return an empty result when nothing matches. The layer functions
 * build on activeSetup, so a layer id from another setup does not count as active. The stock
 * functions share one rule with the time estimate through stockLayerOf.
 */
#include "app/store/store_selectors.h"

#include "app/estimate/lathe_time.h"

namespace quorrel::store {

records::Ref<records::Setup> activeSetup(const State& s) {
  if (s.setups->empty()) return nullptr;
  for (const records::Ref<records::Setup>& setup : *s.setups) {
    if (setup->id == s.activeSetupId) return setup;
  }
  return s.setups->front();
}

records::Ref<records::Layer> activeLayer(const State& s) {
  records::Ref<records::Setup> setup = activeSetup(s);
  if (!setup || setup->layers->empty()) return nullptr;
  for (const records::Ref<records::Layer>& layer : *setup->layers) {
    if (layer->id == s.activeLayerId) return layer;
  }
  return setup->layers->front();
}

std::size_t activeLayerIndex(const State& s) {
  records::Ref<records::Setup> setup = activeSetup(s);
  if (!setup) return 0;
  for (std::size_t i = 0; i < setup->layers->size(); ++i) {
    if ((*setup->layers)[i]->id == s.activeLayerId) return i;
  }
  return 0;
}

LayerPlace findLayer(const records::SetupList& setups, std::string_view layerId) {
  for (std::size_t si = 0; si < setups.size(); ++si) {
    const records::LayerList& layers = *setups[si]->layers;
    for (std::size_t li = 0; li < layers.size(); ++li) {
      if (layers[li]->id == layerId) return {setups[si], si, li, layers[li]};
    }
  }
  return {};
}

records::Ref<records::Setup> findSetup(const records::SetupList& setups, std::string_view setupId) {
  for (const records::Ref<records::Setup>& setup : setups) {
    if (setup->id == setupId) return setup;
  }
  return nullptr;
}

std::vector<std::string> groupLayerIds(const State& s, const records::Layer& layer) {
  if (!layer.macro) return {layer.id};
  std::vector<std::string> ids;
  for (const records::Ref<records::Setup>& setup : *s.setups) {
    for (const records::Ref<records::Layer>& l : *setup->layers) {
      if (l->macro && l->macro->groupId == layer.macro->groupId) ids.push_back(l->id);
    }
  }
  // The given layer may not be part of this state, so its own id is added and the result is never
  // empty.
  if (ids.empty()) ids.push_back(layer.id);
  return ids;
}

records::Ref<records::Layer> stockLayerIn(const records::Setup& setup) {
  // The estimate returns a plain pointer. The loop finds the shared reference to that same object,
  // so callers hold the layer itself and not a copy.
  const records::Layer* stock = estimate::stockLayerOf(setup);
  for (const records::Ref<records::Layer>& l : *setup.layers) {
    if (l.get() == stock) return l;
  }
  return nullptr;
}

records::Ref<records::Layer> stockTargetIn(const records::Setup& setup) {
  // A layer already holding stock wins over position: with a bare face first and an od-rough with
  // a box second, the od-rough is returned.
  if (records::Ref<records::Layer> l = stockLayerIn(setup)) return l;
  for (const records::Ref<records::Layer>& l : *setup.layers) {
    if (l->lathe &&
        (l->lathe->cycle == records::LatheCycle::Face || l->lathe->cycle == records::LatheCycle::OdRough))
      return l;
  }
  return nullptr;
}

std::size_t layerCount(const records::SetupList& setups) {
  std::size_t n = 0;
  for (const records::Ref<records::Setup>& setup : setups) n += setup->layers->size();
  return n;
}

}  // namespace quorrel::store
