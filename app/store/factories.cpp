#include "app/store/factories.h"

#include <algorithm>

#include "app/estimate/lathe_geometry.h"
#include "app/model/settings.h"
#include "app/store/store_selectors.h"
#include "app/tooling/catalog.h"
#include "app/tooling/feeds.h"

namespace quorrel::model {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

std::string cycleLabelOf(LatheCycle cycle) {
  return estimate::cycleLabel(std::string(latheCycleName(cycle)));
}

// The cycles that need a tool of their own whatever the old tool was.
bool needsOwnTool(LatheCycle c) {
  return c == LatheCycle::OdFinish || c == LatheCycle::Groove || c == LatheCycle::Thread ||
         c == LatheCycle::Cutoff;
}

const ToolList& catalogueOf(const StoreEnv& env) {
  return env.catalogue ? *env.catalogue : tooling::toolCatalog();
}

}  // namespace

std::string paletteColor(std::size_t index) { return std::string(layerPalette[index % layerPalette.size()]); }

std::string nextLayerColor(const SetupList& setups) { return paletteColor(layerCount(setups)); }

std::optional<Tool> catalogueTool(const StoreEnv& env, std::string_view id) {
  for (const Tool& t : catalogueOf(env)) {
    if (t.id == id) return t;
  }
  return std::nullopt;
}

std::optional<Tool> findTool(const StoreEnv& env, const ToolList& saved, std::string_view id) {
  for (const Tool& t : saved) {
    if (t.id == id) return t;
  }
  return catalogueTool(env, id);
}

std::optional<Tool> firstToolOfType(const StoreEnv& env, const ToolList& saved, ToolType type) {
  for (const Tool& t : saved) {
    if (t.type == type) return t;
  }
  for (const Tool& t : catalogueOf(env)) {
    if (t.type == type) return t;
  }
  return std::nullopt;
}

MachineList builtinMachines(const StoreEnv& env) {
  if (env.builtinMachines) return *env.builtinMachines;
  MachineList list;
  for (const Machine& m : tooling::defaultMachines()) list.push_back(tooling::withMachineDefaults(m));
  return list;
}

Machine defaultMachine(const StoreEnv& env, MachineType type) {
  const MachineList list = builtinMachines(env);
  for (const Machine& m : list) {
    if (m.type == type) return m;
  }
  return list.empty() ? tooling::withMachineDefaults(tooling::defaultMachineFor(type)) : list.front();
}

Tool defaultFaceMill(const StoreEnv& env) {
  if (auto t = catalogueTool(env, "facemill:3")) return *t;
  const ToolList& cat = catalogueOf(env);
  return cat.empty() ? Tool{} : cat.front();
}

Tool defaultEndMill(const StoreEnv& env) {
  if (auto t = catalogueTool(env, "endmill:8")) return *t;
  return defaultFaceMill(env);
}

Layer newLayer(const StoreEnv& env, std::string color, const Tool& tool, std::optional<std::string> name) {
  Layer layer;
  layer.id = newId(env, "layer");
  layer.name = name ? std::move(*name) : std::string(tooling::toolTypeLabel(tool.type));
  layer.tool = tool;
  layer.color = std::move(color);
  return layer;
}

Layer newLayer(const StoreEnv& env) { return newLayer(env, paletteColor(0), defaultFaceMill(env)); }

Tool defaultLatheTool(const StoreEnv& env, LatheCycle cycle) {
  auto pick = [&](std::string_view id) {
    if (auto t = catalogueTool(env, id)) return *t;
    // A catalogue without the tool (only in tests) still gives a usable copy.
    Tool t;
    t.id = std::string(id);
    t.type = toolTypeFromName(id.substr(0, id.find(':')));
    return t;
  };
  Tool tool;
  switch (cycle) {
    case LatheCycle::Drill:
      return pick("drill:f32");
    case LatheCycle::IdRough:
    case LatheCycle::IdFinish:
      tool = pick("borebar:generic");
      tool.name = "Boring bar";
      tool.diameter = 0.5;
      return tool;
    case LatheCycle::Face:
      return pick("turntool:face");
    case LatheCycle::Groove:
      tool = pick("turntool:od80");
      tool.name = "Grooving tool, 0.125 wide";
      tool.diameter = 0.125;
      return tool;
    case LatheCycle::Cutoff:
      tool = pick("turntool:od80");
      tool.name = "Cutoff tool, 0.125 wide";
      tool.diameter = 0.125;
      return tool;
    case LatheCycle::Thread:
      tool = pick("turntool:od80");
      tool.name = "Threading tool, 60 deg insert";
      return tool;
    case LatheCycle::OdFinish:
      return pick("turntool:od35");
    default:
      return pick("turntool:od80");
  }
}

Layer newLatheLayer(const StoreEnv& env, std::string color, LatheCycle cycle) {
  Layer layer = newLayer(env, std::move(color), defaultLatheTool(env, cycle), cycleLabelOf(cycle));
  layer.holeDepth = 1;
  LatheOp op;
  op.cycle = cycle;
  op.doc = 0.1;
  op.finishAllowance = 0.01;
  op.passes = 1;
  layer.lathe = std::move(op);
  return layer;
}

Layer changeLatheCycle(const StoreEnv& env, const Layer& layer, LatheCycle cycle) {
  if (!layer.lathe || layer.lathe->cycle == cycle) return layer;
  const LatheCycle old = layer.lathe->cycle;
  Layer next = layer;
  LatheOp& op = *next.lathe;

  const std::string oldLabel = cycleLabelOf(old);
  if (startsWith(next.name, oldLabel)) next.name = cycleLabelOf(cycle) + next.name.substr(oldLabel.size());

  Tool def = defaultLatheTool(env, cycle);
  const bool keep = def.type == layer.tool.type && !needsOwnTool(old) && !needsOwnTool(cycle);
  if (!keep) next.tool = std::move(def);

  // Exact compares on purpose: only the untouched defaults follow the cycle.
  if (cycle == LatheCycle::IdRough && op.doc == 0.1) op.doc = 0.05;
  if (cycle == LatheCycle::OdRough && op.doc == 0.05) op.doc = 0.1;

  if ((cycle == LatheCycle::Groove || cycle == LatheCycle::Cutoff) && usesSetupStock(old)) {
    op.stock.reset();
    op.stockOutline.reset();
  }
  op.cycle = cycle;
  next.sfmOverride.reset();
  next.chipLoadOverride.reset();
  return next;
}

Setup newSetup(const StoreEnv& env, std::string_view number, const Machine& machine) {
  Setup setup;
  setup.id = newId(env, "setup");
  setup.name = "Setup " + std::string(number);
  setup.machine = machine;
  if (!setup.machine.hourlyRate && env.settings) {
    setup.machine.hourlyRate = rateForMachine(loadShopRates(*env.settings), setup.machine.name);
  }
  const bool lathe = machine.type == MachineType::Lathe;
  if (lathe) setup.spindle = Spindle::Main;
  Layer first = lathe ? newLatheLayer(env, paletteColor(0)) : newLayer(env);
  setup.layers = makeRef(LayerList{makeRef(std::move(first))});
  return setup;
}

Setup newSetup(const StoreEnv& env, std::string_view number) {
  return newSetup(env, number, defaultMachine(env, MachineType::Mill));
}

Layer swapLayerTool(const Layer& layer, const Tool& tool) {
  Layer next = layer;
  if (!layer.lathe) {
    const std::string_view oldLabel = tooling::toolTypeLabel(layer.tool.type);
    if (startsWith(layer.name, oldLabel)) {
      next.name = std::string(tooling::toolTypeLabel(tool.type)) + layer.name.substr(oldLabel.size());
    }
  }
  next.tool = tool;
  if (!tool.grade) {
    if (tool.type == layer.tool.type) next.tool.grade = layer.tool.grade;
  }
  return next;
}

bool isHoleTool(const Tool& tool) { return tooling::holeKindOf(tool) != tooling::HoleKind::None; }

bool isHoleLayer(const Layer& layer) { return isHoleTool(layer.tool); }

}  // namespace quorrel::model
