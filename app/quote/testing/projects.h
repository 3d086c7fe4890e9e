#pragma once
// Small projects for the quote tests, timed by the real estimator: drill
// layers are timed from their typed hole count, so no print is needed.

#include <string>
#include <vector>

#include "app/records/records.h"
#include "app/tooling/catalog.h"

namespace quorrel::quote::testing {

inline model::Layer layerWith(const std::string& id, const std::string& name, model::ToolType type) {
  model::Layer l;
  l.id = id;
  l.name = name;
  l.tool = *tooling::firstCatalogToolOfType(type);
  return l;
}

// A drill layer timed as `holes` holes.
inline model::Layer drillLayer(const std::string& id, int holes) {
  model::Layer l = layerWith(id, "Drill " + id, model::ToolType::Drill);
  l.op = "drill";
  l.holeCount = holes;
  return l;
}

// A mill layer with nothing traced: it times 0.
inline model::Layer emptyMillLayer(const std::string& id) {
  return layerWith(id, "Face " + id, model::ToolType::FaceMill);
}

inline model::Ref<model::Setup> setupOf(const std::string& id, std::vector<model::Layer> layers,
                                        std::optional<double> rate = 60.0,
                                        model::MachineType type = model::MachineType::Mill) {
  model::Setup s;
  s.id = id;
  s.name = "Setup " + id;
  s.machine = tooling::defaultMachineFor(type);
  s.machine.hourlyRate = rate;
  model::LayerList list;
  for (auto& l : layers) list.push_back(model::makeRef(std::move(l)));
  s.layers = model::makeRef(std::move(list));
  return model::makeRef(std::move(s));
}

inline model::Project projectOf(std::vector<model::Ref<model::Setup>> setups,
                                const std::string& materialId = "") {
  model::Project p;
  p.materialId = materialId;
  p.setups = model::makeRef(model::SetupList(std::move(setups)));
  return p;
}

}  // namespace quorrel::quote::testing
