#pragma once
// Factories of new layers and setups with their defaults, and the changes of
// a lathe layer's cycle and of a layer's tool.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/store/store_env.h"

namespace quorrel::model {

inline constexpr std::array<std::string_view, 8> layerPalette = {
    "#E07A00", "#7B3FB3", "#C2185B", "#00838F", "#6B7A00", "#8D5A2B", "#D32F2F", "#3D6DB5",
};

std::string paletteColor(std::size_t index);
// The palette colour after every layer of every setup.
std::string nextLayerColor(const SetupList& setups);

// A tool by id: the saved tools first, then the catalogue.
std::optional<Tool> findTool(const StoreEnv& env, const ToolList& saved, std::string_view id);
std::optional<Tool> catalogueTool(const StoreEnv& env, std::string_view id);
// The first tool of a type: the saved tools first, then the catalogue.
std::optional<Tool> firstToolOfType(const StoreEnv& env, const ToolList& saved, ToolType type);

// The built-in machines, filled through withMachineDefaults.
MachineList builtinMachines(const StoreEnv& env);
Machine defaultMachine(const StoreEnv& env, MachineType type);
Tool defaultFaceMill(const StoreEnv& env);
Tool defaultEndMill(const StoreEnv& env);

// A new mill layer: that colour, a copy of the tool, named after its type
// unless a name is given.
Layer newLayer(const StoreEnv& env, std::string color, const Tool& tool,
               std::optional<std::string> name = std::nullopt);
Layer newLayer(const StoreEnv& env);

Tool defaultLatheTool(const StoreEnv& env, LatheCycle cycle);
Layer newLatheLayer(const StoreEnv& env, std::string color, LatheCycle cycle = LatheCycle::Face);

// The layer turned to another lathe cycle; a mill layer or the same cycle
// gives the layer unchanged.
Layer changeLatheCycle(const StoreEnv& env, const Layer& layer, LatheCycle cycle);

// A new setup named "Setup " + number with one first layer. A machine rate
// that is null is filled from the remembered rates.
Setup newSetup(const StoreEnv& env, std::string_view number, const Machine& machine);
Setup newSetup(const StoreEnv& env, std::string_view number);

// The layer given another tool: a mill layer named after its old tool type is
// renamed after the new one, and the grade follows the rules of a swap.
Layer swapLayerTool(const Layer& layer, const Tool& tool);

bool isHoleTool(const Tool& tool);
bool isHoleLayer(const Layer& layer);

}  // namespace quorrel::model
