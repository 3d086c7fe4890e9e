#pragma once
// Small projects for the quote tests, timed by the real estimator: drill
// layers are timed from their typed hole count, so no print is needed.

#include <string>
#include <vector>

#include "app/records/records.h"
#include "app/tooling/catalog.h"

namespace quorrel::quote::testing {

inline records::Layer layerWith(const std::string& id, const std::string& name, records::ToolType type) {
  records::Layer l;
  l.id = id;
  l.name = name;
  l.tool = *tooling::firstCatalogToolOfType(type);
  return l;
}

// A drill layer timed as `holes` holes.
inline records::Layer drillLayer(const std::string& id, int holes) {
  records::Layer l = layerWith(id, "Drill " + id, records::ToolType::Drill);
  l.op = "drill";
  l.holeCount = holes;
  return l;
}

// A mill layer with nothing traced: it times 0.
inline records::Layer emptyMillLayer(const std::string& id) {
  return layerWith(id, "Face " + id, records::ToolType::FaceMill);
}

inline records::Ref<records::Setup> setupOf(const std::string& id, std::vector<records::Layer> layers,
                                            std::optional<double> rate = 60.0,
                                            records::MachineType type = records::MachineType::Mill) {
  records::Setup s;
  s.id = id;
  s.name = "Setup " + id;
  s.machine = tooling::defaultMachineFor(type);
  s.machine.hourlyRate = rate;
  records::LayerList list;
  for (auto& l : layers) list.push_back(records::makeRef(std::move(l)));
  s.layers = records::makeRef(std::move(list));
  return records::makeRef(std::move(s));
}

inline records::Project projectOf(std::vector<records::Ref<records::Setup>> setups,
                                  const std::string& materialId = "") {
  records::Project p;
  p.materialId = materialId;
  p.setups = records::makeRef(records::SetupList(std::move(setups)));
  return p;
}

}  // namespace quorrel::quote::testing
