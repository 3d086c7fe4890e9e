/*
 * Builds the tools, machines, layers and setups the store adds, taking catalogue, machines and
 * settings from StoreEnv where it has them. A new setup takes a copy of its machine, fills in the
 * rate, then gets a first layer from the mill or lathe factory, which in turn copies in a default
 * tool. The functions that change a layer return an edited copy and leave their input as it was,
 * so the caller has to store the result.
 */
#include "app/store/factories.h"

#include <algorithm>

#include "app/estimate/lathe_geometry.h"
#include "app/model/settings.h"
#include "app/store/store_selectors.h"
#include "app/tooling/catalog.h"
#include "app/tooling/feeds.h"

namespace quorrel::store {

namespace {

// An empty prefix counts as no match; otherwise an empty label would match every name and the new
// label would be put in front of it. A text shorter than the prefix is safe, as substr stops at
// its end.
bool startsWith(std::string_view text, std::string_view prefix) {
  return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

std::string cycleLabelOf(records::LatheCycle cycle) {
  return estimate::cycleLabel(std::string(records::latheCycleName(cycle)));
}

// The cycles that need a tool of their own whatever the old tool was.
bool needsOwnTool(records::LatheCycle c) {
  return c == records::LatheCycle::OdFinish || c == records::LatheCycle::Groove ||
         c == records::LatheCycle::Thread || c == records::LatheCycle::Cutoff;
}

// A catalogue in env replaces the built-in one as a whole, even when it is empty; the two are not
// merged.
const ToolList& catalogueOf(const StoreEnv& env) {
  return env.catalogue ? *env.catalogue : tooling::toolCatalog();
}

}  // namespace

// The count of existing layers is the palette index of the next one: with 3 layers present it
// takes index 3. After a deletion an index can come up again while still in use.
std::string nextLayerColor(const records::SetupList& setups) { return paletteColor(layerCount(setups)); }

std::optional<records::Tool> catalogueTool(const StoreEnv& env, std::string_view id) {
  for (const records::Tool& t : catalogueOf(env)) {
    if (t.id == id) return t;
  }
  return std::nullopt;
}

// Saved tools are searched first, so a saved tool hides a catalogue tool with the same id.
std::optional<records::Tool> findTool(const StoreEnv& env, const ToolList& saved, std::string_view id) {
  for (const records::Tool& t : saved) {
    if (t.id == id) return t;
  }
  return catalogueTool(env, id);
}

std::optional<records::Tool> firstToolOfType(const StoreEnv& env, const ToolList& saved,
                                             records::ToolType type) {
  for (const records::Tool& t : saved) {
    if (t.type == type) return t;
  }
  for (const records::Tool& t : catalogueOf(env)) {
    if (t.type == type) return t;
  }
  return std::nullopt;
}

MachineList builtinMachines(const StoreEnv& env) {
  // A supplied list is returned as it stands; withMachineDefaults runs only on the built-in
  // machines below.
  if (env.builtinMachines) return *env.builtinMachines;
  MachineList list;
  for (const records::Machine& m : tooling::defaultMachines())
    list.push_back(tooling::withMachineDefaults(m));
  return list;
}

records::Machine defaultMachine(const StoreEnv& env, records::MachineType type) {
  const MachineList list = builtinMachines(env);
  for (const records::Machine& m : list) {
    if (m.type == type) return m;
  }
  // With no machine of the wanted type the first one is returned whatever its type, so callers
  // should read the type from the result.
  return list.empty() ? tooling::withMachineDefaults(tooling::defaultMachineFor(type)) : list.front();
}

// Falls back from the named tool to the first catalogue entry, then to a blank Tool with an empty
// id.
records::Tool defaultFaceMill(const StoreEnv& env) {
  if (auto t = catalogueTool(env, "facemill:3")) return *t;
  const ToolList& cat = catalogueOf(env);
  return cat.empty() ? records::Tool{} : cat.front();
}

records::Tool defaultEndMill(const StoreEnv& env) {
  if (auto t = catalogueTool(env, "endmill:8")) return *t;
  return defaultFaceMill(env);
}

records::Layer newLayer(const StoreEnv& env, std::string color, const records::Tool& tool,
                        std::optional<std::string> name) {
  records::Layer layer;
  layer.id = newId(env, "layer");
  // Only a missing name gets the type label; an empty string passed in is kept. swapLayerTool
  // later looks for this label at the start of the name.
  layer.name = name ? std::move(*name) : std::string(tooling::toolTypeLabel(tool.type));
  layer.tool = tool;
  layer.color = std::move(color);
  return layer;
}

records::Layer newLayer(const StoreEnv& env) { return newLayer(env, paletteColor(0), defaultFaceMill(env)); }

records::Tool defaultLatheTool(const StoreEnv& env, records::LatheCycle cycle) {
  auto pick = [&](std::string_view id) {
    if (auto t = catalogueTool(env, id)) return *t;
    // A catalogue without the tool (only in tests) still gives a usable copy.
    records::Tool t;
    t.id = std::string(id);
    // The type is the text before the colon: "borebar:generic" gives "borebar", so BoreBar.
    t.type = records::toolTypeFromName(id.substr(0, id.find(':')));
    return t;
  };
  records::Tool tool;
  switch (cycle) {
    case records::LatheCycle::Drill:
      return pick("drill:f32");
    case records::LatheCycle::IdRough:
    case records::LatheCycle::IdFinish:
      tool = pick("borebar:generic");
      tool.name = "Boring bar";
      tool.diameter = 0.5;
      return tool;
    case records::LatheCycle::Face:
      return pick("turntool:face");
    case records::LatheCycle::Groove:
      // The grooving, cutoff and threading tools are altered copies that keep the id
      // "turntool:od80", so the id alone does not tell them apart.
      tool = pick("turntool:od80");
      tool.name = "Grooving tool, 0.125 wide";
      tool.diameter = 0.125;
      return tool;
    case records::LatheCycle::Cutoff:
      tool = pick("turntool:od80");
      tool.name = "Cutoff tool, 0.125 wide";
      tool.diameter = 0.125;
      return tool;
    case records::LatheCycle::Thread:
      tool = pick("turntool:od80");
      tool.name = "Threading tool, 60 deg insert";
      return tool;
    case records::LatheCycle::OdFinish:
      return pick("turntool:od35");
    default:
      return pick("turntool:od80");
  }
}

records::Layer newLatheLayer(const StoreEnv& env, std::string color, records::LatheCycle cycle) {
  records::Layer layer = newLayer(env, std::move(color), defaultLatheTool(env, cycle), cycleLabelOf(cycle));
  layer.holeDepth = 1;
  records::LatheOp op;
  op.cycle = cycle;
  // changeLatheCycle compares against this same literal to recognise an untouched depth, so change
  // both together.
  op.doc = 0.1;
  op.finishAllowance = 0.01;
  op.passes = 1;
  layer.lathe = std::move(op);
  return layer;
}

records::Layer changeLatheCycle(const StoreEnv& env, const records::Layer& layer, records::LatheCycle cycle) {
  if (!layer.lathe || layer.lathe->cycle == cycle) return layer;
  const records::LatheCycle old = layer.lathe->cycle;
  records::Layer next = layer;
  records::LatheOp& op = *next.lathe;

  const std::string oldLabel = cycleLabelOf(old);
  // Only the leading label is swapped, so a suffix such as " 2" survives and a name that starts
  // otherwise is left alone.
  if (startsWith(next.name, oldLabel)) next.name = cycleLabelOf(cycle) + next.name.substr(oldLabel.size());

  records::Tool def = defaultLatheTool(env, cycle);
  // IdRough to IdFinish keeps a boring bar already chosen. OdFinish to OdRough replaces the tool
  // even when both are turning tools, because the old cycle had one of its own.
  const bool keep = def.type == layer.tool.type && !needsOwnTool(old) && !needsOwnTool(cycle);
  if (!keep) next.tool = std::move(def);

  // Exact compares on purpose: only the untouched defaults follow the cycle.
  if (cycle == records::LatheCycle::IdRough && op.doc == 0.1) op.doc = 0.05;
  // Turns the 0.05 set for IdRough back into 0.1; a depth such as 0.08 matches neither compare and
  // stays.
  if (cycle == records::LatheCycle::OdRough && op.doc == 0.05) op.doc = 0.1;

  // Drops the layer's own stock on leaving a cycle that uses the setup stock. Groove to Cutoff
  // keeps it, as Groove is not such a cycle.
  if ((cycle == records::LatheCycle::Groove || cycle == records::LatheCycle::Cutoff) &&
      records::usesSetupStock(old)) {
    op.stock.reset();
    op.stockOutline.reset();
  }
  op.cycle = cycle;
  // The overrides are cleared even when the tool is kept.
  next.sfmOverride.reset();
  next.chipLoadOverride.reset();
  return next;
}

records::Setup newSetup(const StoreEnv& env, std::string_view number, const records::Machine& machine) {
  records::Setup setup;
  setup.id = newId(env, "setup");
  setup.name = "Setup " + std::string(number);
  setup.machine = machine;
  // Only an absent rate is filled, so a stored 0 stays 0, and the change touches the setup's copy
  // of the machine. Without settings the rate stays absent.
  if (!setup.machine.hourlyRate && env.settings) {
    setup.machine.hourlyRate = model::rateForMachine(model::loadShopRates(*env.settings), setup.machine.name);
  }
  const bool lathe = machine.type == records::MachineType::Lathe;
  if (lathe) setup.spindle = records::Spindle::Main;
  records::Layer first = lathe ? newLatheLayer(env, paletteColor(0)) : newLayer(env);
  setup.layers = records::makeRef(records::LayerList{records::makeRef(std::move(first))});
  return setup;
}

records::Setup newSetup(const StoreEnv& env, std::string_view number) {
  return newSetup(env, number, defaultMachine(env, records::MachineType::Mill));
}

records::Layer swapLayerTool(const records::Layer& layer, const records::Tool& tool) {
  records::Layer next = layer;
  // Lathe layers are named after their cycle, not their tool, so a tool swap leaves their name
  // alone.
  if (!layer.lathe) {
    const std::string_view oldLabel = tooling::toolTypeLabel(layer.tool.type);
    if (startsWith(layer.name, oldLabel)) {
      next.name = std::string(tooling::toolTypeLabel(tool.type)) + layer.name.substr(oldLabel.size());
    }
  }
  next.tool = tool;
  if (!tool.grade) {
    // A tool without a grade takes over the layer's grade only within the same type. Across types
    // it stays absent, so a drill's carbide does not pass to a tap.
    if (tool.type == layer.tool.type) next.tool.grade = layer.tool.grade;
  }
  return next;
}

bool isHoleTool(const records::Tool& tool) { return tooling::holeKindOf(tool) != tooling::HoleKind::None; }

bool isHoleLayer(const records::Layer& layer) { return isHoleTool(layer.tool); }

}  // namespace quorrel::store
