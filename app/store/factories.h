#pragma once
// Factories of new layers and setups with their defaults, and the changes of
// a lathe layer's cycle and of a layer's tool.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/layer_palette.h"
#include "app/store/store_env.h"

namespace quorrel::store {

using model::layerPalette;
using model::paletteColor;
// The palette colour after every layer of every setup.
std::string nextLayerColor(const records::SetupList& setups);

// A tool by id: the saved tools first, then the catalogue.
std::optional<records::Tool> findTool(const StoreEnv& env, const ToolList& saved, std::string_view id);
std::optional<records::Tool> catalogueTool(const StoreEnv& env, std::string_view id);
// The first tool of a type: the saved tools first, then the catalogue.
std::optional<records::Tool> firstToolOfType(const StoreEnv& env, const ToolList& saved,
                                             records::ToolType type);

// The built-in machines, filled through withMachineDefaults.
MachineList builtinMachines(const StoreEnv& env);
records::Machine defaultMachine(const StoreEnv& env, records::MachineType type);
records::Tool defaultFaceMill(const StoreEnv& env);
records::Tool defaultEndMill(const StoreEnv& env);

// A new mill layer: that colour, a copy of the tool, named after its type
// unless a name is given.
records::Layer newLayer(const StoreEnv& env, std::string color, const records::Tool& tool,
                        std::optional<std::string> name = std::nullopt);
records::Layer newLayer(const StoreEnv& env);

records::Tool defaultLatheTool(const StoreEnv& env, records::LatheCycle cycle);
records::Layer newLatheLayer(const StoreEnv& env, std::string color,
                             records::LatheCycle cycle = records::LatheCycle::Face);

// The layer turned to another lathe cycle; a mill layer or the same cycle
// gives the layer unchanged.
records::Layer changeLatheCycle(const StoreEnv& env, const records::Layer& layer, records::LatheCycle cycle);

// A new setup named "Setup " + number with one first layer. A machine rate
// that is null is filled from the remembered rates.
records::Setup newSetup(const StoreEnv& env, std::string_view number, const records::Machine& machine);
records::Setup newSetup(const StoreEnv& env, std::string_view number);

// The layer given another tool: a mill layer named after its old tool type is
// renamed after the new one, and the grade follows the rules of a swap.
records::Layer swapLayerTool(const records::Layer& layer, const records::Tool& tool);

bool isHoleTool(const records::Tool& tool);
bool isHoleLayer(const records::Layer& layer);

}  // namespace quorrel::store
