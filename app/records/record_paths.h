#pragma once
// Path copies: a change to one layer or setup builds new copies of it and of
// the lists above it, while every untouched record keeps its pointer. When
// nothing changes the same pointer comes back, so callers can tell "no
// change" by identity.

#include <string_view>
#include <utility>

#include "app/records/records.h"

namespace quorrel::records {

// Applies `change` (Ref<Setup>(const Ref<Setup>&)) to the setup with this id.
template <class F>
Ref<SetupList> mapSetup(const Ref<SetupList>& setups, std::string_view setupId, F&& change) {
  if (!setups) return setups;
  for (std::size_t i = 0; i < setups->size(); ++i) {
    const Ref<Setup>& s = (*setups)[i];
    if (!s || s->id != setupId) continue;
    Ref<Setup> next = change(s);
    if (next == s || !next) return setups;
    SetupList copy = *setups;
    copy[i] = std::move(next);
    return makeRef(std::move(copy));
  }
  return setups;
}

// Applies `change` (Ref<Layer>(const Ref<Layer>&)) to the layer with this id,
// in whichever setup holds it.
template <class F>
Ref<SetupList> mapLayer(const Ref<SetupList>& setups, std::string_view layerId, F&& change) {
  if (!setups) return setups;
  for (std::size_t i = 0; i < setups->size(); ++i) {
    const Ref<Setup>& s = (*setups)[i];
    if (!s || !s->layers) continue;
    const LayerList& layers = *s->layers;
    for (std::size_t k = 0; k < layers.size(); ++k) {
      const Ref<Layer>& l = layers[k];
      if (!l || l->id != layerId) continue;
      Ref<Layer> next = change(l);
      if (next == l || !next) return setups;
      LayerList layerCopy = layers;
      layerCopy[k] = std::move(next);
      Setup setupCopy = *s;
      setupCopy.layers = makeRef(std::move(layerCopy));
      SetupList copy = *setups;
      copy[i] = makeRef(std::move(setupCopy));
      return makeRef(std::move(copy));
    }
  }
  return setups;
}

// A copy of the record with `edit` (void(T&)) applied: the usual body of a
// change passed to mapSetup or mapLayer.
template <class T, class F>
Ref<T> edited(const Ref<T>& record, F&& edit) {
  T copy = *record;
  edit(copy);
  return makeRef(std::move(copy));
}

}  // namespace quorrel::records
