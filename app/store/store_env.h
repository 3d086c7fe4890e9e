#pragma once
// The services the store works with. They come in from outside so tests fix
// the clock, the ids and the stored settings, and nothing is a hidden global.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/store/store_state.h"

namespace quorrel::tooling {
class MaterialTable;
}

namespace quorrel::model {
class IdSource;
class SettingsStore;
}  // namespace quorrel::model

namespace quorrel::store {

struct StoreEnv {
  model::SettingsStore* settings = nullptr;      // stored settings
  tooling::MaterialTable* materials = nullptr;   // the working materials table
  const ToolList* catalogue = nullptr;           // the generated tool catalogue
  const MachineList* builtinMachines = nullptr;  // filled through withMachineDefaults
  model::IdSource* ids = nullptr;                // record ids
  std::function<std::int64_t()> monoMs;          // a steady clock in milliseconds
};

// A new record id from the env's id source.
std::string newId(const StoreEnv& env, std::string_view prefix);

}  // namespace quorrel::store
