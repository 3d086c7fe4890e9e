#pragma once
// A store over in-memory settings, a fixed id source and a clock the test
// moves by hand.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/model/ids.h"
#include "app/model/settings.h"
#include "app/store/store.h"
#include "app/store/store_selectors.h"
#include "app/tooling/materials.h"

namespace quorrel::store::testing {

class StoreFixture {
 public:
  StoreFixture() { reset(); }

  void reset() {
    store.reset();
    store = std::make_unique<ProjectStore>(env());
  }

  StoreEnv env() {
    StoreEnv e;
    e.settings = &settings;
    e.materials = &materials;
    e.ids = &ids;
    e.monoMs = [this] { return now; };
    return e;
  }

  ProjectStore& s() { return *store; }
  const State& st() const { return store->state(); }
  records::Ref<records::Setup> setup(std::size_t i = 0) const { return (*st().setups)[i]; }
  records::Ref<records::Layer> layer(std::size_t setupIndex, std::size_t layerIndex) const {
    return (*setup(setupIndex)->layers)[layerIndex];
  }
  records::Ref<records::Layer> active() const { return activeLayer(st()); }

  // A print of two pages is open and page 1 is scaled at 72 page units per
  // inch.
  void openCalibratedPrint() {
    store->setPdf("part.pdf", 2, false);
    store->setCalibration(1, {0, 0}, {72, 0}, 1);
  }

  // Counts the listener calls.
  int watch() {
    store->subscribe([this](const State&, const State&) { ++heard; });
    return heard;
  }

  model::MemorySettings settings;
  tooling::MaterialTable materials;
  std::uint32_t counter = 0;
  model::IdSource ids{[] { return std::int64_t{1700000000000}; }, [this] { return counter++; }};
  std::int64_t now = 0;
  int heard = 0;
  std::unique_ptr<ProjectStore> store;
};

inline records::SketchShape boxShape(records::Point a, records::Point b) {
  records::SketchShape s;
  s.kind = records::ShapeKind::Box;
  s.a = a;
  s.b = b;
  return s;
}

inline std::vector<std::string> layerNames(const records::Setup& setup) {
  std::vector<std::string> names;
  for (const auto& l : *setup.layers) names.push_back(l->name);
  return names;
}

}  // namespace quorrel::store::testing
