// Store actions for the active layer's tool, the saved tools and machines,
// the active setup's machine, and tapped-hole and port groups.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/estimate/mill_path.h"
#include "app/model/names.h"
#include "app/model/settings.h"
#include "app/store/factories.h"
#include "app/store/store.h"
#include "app/store/store_groups.h"
#include "app/store/store_internal.h"
#include "app/store/store_selectors.h"
#include "app/tooling/catalog.h"

namespace quorrel::model {

namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The text less a trailing word (any letter case) that stands alone.
std::string dropTrailingWord(const std::string& text, std::string_view word) {
  const std::string t = trimText(text);
  if (t.size() < word.size()) return t;
  const std::size_t at = t.size() - word.size();
  if (lower(std::string_view(t).substr(at)) != lower(word)) return t;
  if (at > 0 && isWordChar(t[at - 1])) return t;
  return trimText(std::string_view(t).substr(0, at));
}

std::string tapThreadName(const Tool& tap) {
  std::string t = dropTrailingWord(tap.name, "tap");
  for (std::string_view suffix : {"UNC", "UNF", "fine"}) {
    const std::string shorter = dropTrailingWord(t, suffix);
    if (shorter != t) return shorter;
  }
  return t;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool sameNameIgnoringCase(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

// The layer's tool replaced by a copy of another, keeping its own grade.
void takeToolKeepingGrade(Layer& l, const Tool& tool) {
  const auto grade = l.tool.grade;
  l.tool = tool;
  if (grade) l.tool.grade = grade;
  l.sfmOverride.reset();
  l.chipLoadOverride.reset();
}

std::vector<Ref<Layer>> groupLayers(const SetupList& setups, const std::string& groupId) {
  std::vector<Ref<Layer>> out;
  for (const auto& s : setups) {
    for (const auto& l : *s->layers) {
      if (l->macro && l->macro->groupId == groupId) out.push_back(l);
    }
  }
  return out;
}

Ref<Layer> withRole(const std::vector<Ref<Layer>>& layers, MacroRole role) {
  for (const auto& l : layers) {
    if (l->macro->role == role) return l;
  }
  return nullptr;
}

}  // namespace

// --- group names and port taps ----------------------------------------------------

std::string holeGroupLayerName(MacroRole role, const Tool& tap) {
  const std::string t = tapThreadName(tap);
  switch (role) {
    case MacroRole::Spot:
      return "Spot drill for " + t + " tap";
    case MacroRole::Drill:
      return "Drill for " + t + " tap";
    default:
      return "Tap " + t;
  }
}

std::string portGroupLayerName(MacroRole role, const Tool& portTool) {
  const std::string label = portTool.port ? trimText(portTool.port->label) : std::string();
  if (role == MacroRole::Port) return "Port tool " + label;
  std::string thread = portTool.port ? portTool.port->thread : std::string();
  if (endsWith(thread, " UNF")) {
    thread.resize(thread.size() - 4);
  } else if (endsWith(thread, " UN")) {
    thread.resize(thread.size() - 3);
  }
  return "Tap " + thread + " for " + label + " port";
}

Layer applyAutoName(const Layer& layer, const Tool& tool) {
  if (!layer.macro) return layer;
  const MacroRole role = layer.macro->role;
  const bool port = role == MacroRole::Port || role == MacroRole::PortTap;
  const std::string name = port ? portGroupLayerName(role, tool) : holeGroupLayerName(role, tool);
  Layer next = layer;
  if (layer.macro->autoName.empty() || layer.name == layer.macro->autoName) next.name = name;
  next.macro->autoName = name;
  return next;
}

std::optional<Tool> portTapFor(const Tool& portTool, const ToolList& saved, const ToolList& catalogue) {
  if (!portTool.port) return std::nullopt;
  const PortSpec& port = *portTool.port;
  const std::string wanted = port.thread + " tap";
  for (const ToolList* list : {&saved, &catalogue}) {
    for (const Tool& t : *list) {
      if (t.type == ToolType::Tap && t.name == wanted) return t;
    }
  }
  for (const ToolList* list : {&saved, &catalogue}) {
    for (const Tool& t : *list) {
      if (t.type != ToolType::Tap) continue;
      if (!(std::abs(t.diameter - port.threadDia) <= 0.001)) continue;
      if (!(std::abs(t.pitch.value_or(0) - port.pitch) <= 0.00005)) continue;
      if (t.name.find("NPT") != std::string::npos || t.name.find("BSP") != std::string::npos ||
          t.name.find("taper") != std::string::npos) {
        continue;
      }
      return t;
    }
  }
  Tool tap;
  tap.id = "tap:port:" + port.thread;
  tap.name = wanted;
  tap.type = ToolType::Tap;
  tap.diameter = port.threadDia;
  tap.flutes = 4;
  tap.pitch = port.pitch;
  return tap;
}

// --- group rework ---------------------------------------------------------------------

void ProjectStore::reworkTappedHole(State& d, const std::string& groupId, MacroRole changed) const {
  const auto layers = groupLayers(*d.setups, groupId);
  const Ref<Layer> tapLayer = withRole(layers, MacroRole::Tap);
  if (!tapLayer) return;
  const Ref<Layer> spotLayer = withRole(layers, MacroRole::Spot);
  const Ref<Layer> drillLayer = withRole(layers, MacroRole::Drill);
  const Tool& tap = tapLayer->tool;
  const Tool drill = changed == MacroRole::Tap || !drillLayer ? tooling::pickTapDrill(tap) : drillLayer->tool;
  Tool spot = tap;
  if (spotLayer) {
    spot = spotLayer->tool;
  } else {
    spot.tipAngle = 120;
  }
  const auto depths = tooling::tappedHoleDepths(tap, drill, spot);
  d.setups = editLayersWhere(
      d.setups, [&](const Setup&, const Layer& l) { return l.macro && l.macro->groupId == groupId; },
      [&](Layer& l) {
        const MacroRole role = l.macro->role;
        if (changed == MacroRole::Spot) {
          if (role == MacroRole::Spot) l.holeDepth = depths.spot;
          return;
        }
        if (role == MacroRole::Spot) {
          l.holeDepth = depths.spot;
        } else if (role == MacroRole::Drill) {
          takeToolKeepingGrade(l, drill);
          l.holeDepth = depths.drill;
        } else if (role == MacroRole::Tap) {
          l.holeDepth = depths.tap;
        } else {
          return;
        }
        l = applyAutoName(l, tap);
      });
}

void ProjectStore::reworkPort(State& d, const std::string& groupId) const {
  const auto layers = groupLayers(*d.setups, groupId);
  const Ref<Layer> portLayer = withRole(layers, MacroRole::Port);
  if (!portLayer || !portLayer->tool.port) return;
  const Tool portTool = portLayer->tool;
  const auto tap =
      portTapFor(portTool, *d.savedTools, env_.catalogue ? *env_.catalogue : tooling::toolCatalog());
  if (!tap) return;
  d.setups = editLayersWhere(
      d.setups, [&](const Setup&, const Layer& l) { return l.macro && l.macro->groupId == groupId; },
      [&](Layer& l) {
        if (l.id == portLayer->id) {
          l.holeDepth = portTool.port->depth;
        } else {
          takeToolKeepingGrade(l, *tap);
          l.holeDepth = portTool.port->threadDepth;
        }
        l = applyAutoName(l, portTool);
      });
}

void ProjectStore::reworkGroupAfterToolChange(State& d, const Layer& before) const {
  if (!before.macro) return;
  switch (before.macro->role) {
    case MacroRole::Port:
      reworkPort(d, before.macro->groupId);
      break;
    case MacroRole::Tap:
    case MacroRole::Spot:
      reworkTappedHole(d, before.macro->groupId, before.macro->role);
      break;
    default:
      break;
  }
}

// --- tools ---------------------------------------------------------------------------------

void ProjectStore::pickToolImpl(State& d, const Tool& tool) const {
  const Ref<Layer> layer = activeLayer(d);
  if (!layer) return;
  if (layer->op && !layer->lathe && env_.settings) rememberOpTool(*env_.settings, *layer->op, tool);
  d.setups = editLayer(d.setups, layer->id, [&](Layer& l) {
    l = swapLayerTool(l, tool);
    l.sfmOverride.reset();
    l.chipLoadOverride.reset();
  });
  if (!layer->lathe && isHoleTool(tool) && d.mode == Mode::MillProfile) d.mode = Mode::Draw;
  reworkGroupAfterToolChange(d, *layer);
}

void ProjectStore::pickTool(const Tool& tool) {
  Scope scope(*this);
  State d = s_;
  pickToolImpl(d, tool);
  commit(std::move(d));
}

void ProjectStore::updateTool(const std::function<void(Tool&)>& patch) {
  Scope scope(*this);
  const Ref<Layer> layer = activeLayer(s_);
  if (!layer || !patch) return;
  State d = s_;
  d.setups = editLayer(d.setups, layer->id, [&](Layer& l) { patch(l.tool); });
  if (d.setups == s_.setups) return;
  const Ref<Layer> now = activeLayer(d);
  if (!now->lathe && isHoleTool(now->tool) && d.mode == Mode::MillProfile) d.mode = Mode::Draw;
  reworkGroupAfterToolChange(d, *layer);
  commit(std::move(d), UndoTag::Tool);
}

void ProjectStore::setToolType(ToolType type) {
  Scope scope(*this);
  const Ref<Layer> layer = activeLayer(s_);
  if (!layer || layer->tool.type == type) return;
  const auto tool = firstToolOfType(env_, *s_.savedTools, type);
  if (!tool) return;
  State d = s_;
  pickToolImpl(d, *tool);
  // The automatic face path does not count as traced work.
  const bool hadFeatures = !layer->autoFace && !layer->features->empty();
  if (!layer->lathe && !hadFeatures && !isHoleTool(*tool)) {
    const int page = d.page;
    if (type == ToolType::FaceMill) {
      d.setups = editLayer(d.setups, layer->id, [&](Layer& l) {
        l.millOp.reset();
        l.areaRough = nullptr;
        l.autoFace = AutoFace{FaceDir::Auto, page, {}};
        l.depthSet = true;
      });
    } else if (layer->tool.type == ToolType::FaceMill) {
      d.setups = editLayer(d.setups, layer->id, [&](Layer& l) {
        if (!l.millOp) l.millOp = estimate::defaultMillOp();
        if (l.autoFace) l.depthSet.reset();
        l.autoFace.reset();
        l.features = emptyRef<FeatureList>();
      });
    }
  }
  // One step for the whole change of type.
  commit(std::move(d));
}

void ProjectStore::saveTool() {
  Scope scope(*this);
  const Ref<Layer> layer = activeLayer(s_);
  if (!layer) return;
  Tool record = layer->tool;
  record.name = trimText(record.name);
  if (record.name.empty()) record.name = "My tool";
  record.saved = true;
  ToolList saved = *s_.savedTools;
  auto it = std::find_if(saved.begin(), saved.end(), [&](const Tool& t) {
    return sameNameIgnoringCase(t.name, record.name) && t.type == record.type;
  });
  if (it != saved.end()) {
    record.id = it->id;
    *it = record;
  } else {
    record.id = newId(env_, "tool");
    saved.push_back(record);
  }
  if (env_.settings) storeSavedTools(*env_.settings, saved);
  State d = s_;
  d.savedTools = makeRef(std::move(saved));
  d.setups = editLayer(d.setups, layer->id, [&](Layer& l) { l.tool = record; });
  commit(std::move(d));
}

void ProjectStore::deleteSavedTool(const std::string& toolId) {
  Scope scope(*this);
  const ToolList& saved = *s_.savedTools;
  if (std::none_of(saved.begin(), saved.end(), [&](const Tool& t) { return t.id == toolId; })) return;
  ToolList rest = saved;
  std::erase_if(rest, [&](const Tool& t) { return t.id == toolId; });
  if (env_.settings) storeSavedTools(*env_.settings, rest);
  State d = s_;
  d.savedTools = makeRef(std::move(rest));
  d.setups = editLayersWhere(
      d.setups, [&](const Setup&, const Layer& l) { return l.tool.id == toolId; },
      [&](Layer& l) {
        l.tool.id = newId(env_, "tool");
        l.tool.saved = false;
      });
  commit(std::move(d));
}

// --- machines ----------------------------------------------------------------------------------

void ProjectStore::selectMachine(const std::string& machineId) {
  Scope scope(*this);
  const Ref<Setup> setup = activeSetup(s_);
  if (!setup) return;
  std::optional<Machine> found;
  for (const Machine& m : *s_.savedMachines) {
    if (!found && m.id == machineId) found = m;
  }
  if (!found) {
    for (const Machine& m : builtinMachines(env_)) {
      if (!found && m.id == machineId) found = m;
    }
  }
  if (!found) return;
  State d = s_;
  d.setups = editSetup(d.setups, setup->id, [&](Setup& s) { s.machine = *found; });
  commit(std::move(d));
}

void ProjectStore::updateMachine(const std::function<void(Machine&)>& patch) {
  Scope scope(*this);
  const Ref<Setup> setup = activeSetup(s_);
  if (!setup || !patch) return;
  State d = s_;
  d.setups = editSetup(d.setups, setup->id, [&](Setup& s) { patch(s.machine); });
  commit(std::move(d), UndoTag::Machine);
}

void ProjectStore::saveMachine() {
  Scope scope(*this);
  const Ref<Setup> setup = activeSetup(s_);
  if (!setup) return;
  Machine record = setup->machine;
  record.name = trimText(record.name);
  if (record.name.empty()) record.name = "My machine";
  record.saved = true;
  MachineList saved = *s_.savedMachines;
  auto it = std::find_if(saved.begin(), saved.end(),
                         [&](const Machine& m) { return sameNameIgnoringCase(m.name, record.name); });
  if (it != saved.end()) {
    record.id = it->id;
    *it = record;
  } else {
    record.id = newId(env_, "machine");
    saved.push_back(record);
  }
  if (env_.settings) storeSavedMachines(*env_.settings, saved);
  State d = s_;
  d.savedMachines = makeRef(std::move(saved));
  d.setups = editSetup(d.setups, setup->id, [&](Setup& s) { s.machine = record; });
  commit(std::move(d));
}

void ProjectStore::deleteSavedMachine(const std::string& machineId) {
  Scope scope(*this);
  const MachineList& saved = *s_.savedMachines;
  if (std::none_of(saved.begin(), saved.end(), [&](const Machine& m) { return m.id == machineId; })) return;
  MachineList rest = saved;
  std::erase_if(rest, [&](const Machine& m) { return m.id == machineId; });
  if (env_.settings) storeSavedMachines(*env_.settings, rest);
  State d = s_;
  d.savedMachines = makeRef(std::move(rest));
  for (const auto& s : *s_.setups) {
    if (s->machine.id != machineId) continue;
    d.setups = editSetup(d.setups, s->id, [&](Setup& x) {
      x.machine.id = newId(env_, "machine");
      x.machine.saved = false;
    });
  }
  commit(std::move(d));
}

// --- hole groups -------------------------------------------------------------------------------

void ProjectStore::addTappedHole() {
  Scope scope(*this);
  const Ref<Setup> setup = activeSetup(s_);
  if (!setup || setup->machine.type != MachineType::Mill) return;
  auto tap = findTool(env_, *s_.savedTools, "tap:unc1/4-20");
  if (!tap) tap = firstToolOfType(env_, *s_.savedTools, ToolType::Tap);
  const auto spot = firstToolOfType(env_, *s_.savedTools, ToolType::SpotDrill);
  if (!tap || !spot) return;
  const Tool drill = tooling::pickTapDrill(*tap);
  const auto depths = tooling::tappedHoleDepths(*tap, drill, *spot);
  const std::string group = newId(env_, "hole");
  const std::size_t before = layerCount(*s_.setups);
  struct Member {
    MacroRole role;
    const Tool* tool;
    double depth;
  };
  const Member members[] = {{MacroRole::Spot, &*spot, depths.spot},
                            {MacroRole::Drill, &drill, depths.drill},
                            {MacroRole::Tap, &*tap, depths.tap}};
  LayerList added;
  for (std::size_t k = 0; k < std::size(members); ++k) {
    const std::string name = holeGroupLayerName(members[k].role, *tap);
    Layer l = newLayer(env_, paletteColor(before + k), *members[k].tool, name);
    l.holeDepth = members[k].depth;
    l.holeCount = 0;
    l.macro = LayerMacro{group, members[k].role, name, {}};
    added.push_back(makeRef(std::move(l)));
  }
  State d = s_;
  d.activeSetupId = setup->id;
  d.activeLayerId = added.back()->id;
  d.setups = editSetup(d.setups, setup->id, [&](Setup& s) {
    s.layers =
        revised(s.layers, [&](LayerList& list) { list.insert(list.end(), added.begin(), added.end()); });
  });
  if (d.calibrations->count(d.page)) d.mode = Mode::Draw;
  commit(std::move(d));
}

void ProjectStore::addPort() {
  Scope scope(*this);
  const Ref<Setup> setup = activeSetup(s_);
  if (!setup || setup->machine.type != MachineType::Mill) return;
  auto portTool = findTool(env_, *s_.savedTools, "porttool:SAE:-8");
  if (!portTool) {
    for (const ToolList* list :
         {s_.savedTools.get(), env_.catalogue ? env_.catalogue : &tooling::toolCatalog()}) {
      for (const Tool& t : *list) {
        if (!portTool && t.type == ToolType::PortTool && t.port) portTool = t;
      }
    }
  }
  if (!portTool || !portTool->port) return;
  const auto tap =
      portTapFor(*portTool, *s_.savedTools, env_.catalogue ? *env_.catalogue : tooling::toolCatalog());
  if (!tap) return;
  const std::string group = newId(env_, "port");
  const std::size_t before = layerCount(*s_.setups);
  LayerList added;
  {
    const std::string name = portGroupLayerName(MacroRole::Port, *portTool);
    Layer l = newLayer(env_, paletteColor(before), *portTool, name);
    l.holeDepth = portTool->port->depth;
    l.holeCount = 0;
    l.macro = LayerMacro{group, MacroRole::Port, name, {}};
    added.push_back(makeRef(std::move(l)));
  }
  {
    const std::string name = portGroupLayerName(MacroRole::PortTap, *portTool);
    Layer l = newLayer(env_, paletteColor(before + 1), *tap, name);
    l.holeDepth = portTool->port->threadDepth;
    l.holeCount = 0;
    l.macro = LayerMacro{group, MacroRole::PortTap, name, {}};
    added.push_back(makeRef(std::move(l)));
  }
  State d = s_;
  d.activeSetupId = setup->id;
  d.activeLayerId = added.front()->id;
  d.setups = editSetup(d.setups, setup->id, [&](Setup& s) {
    s.layers =
        revised(s.layers, [&](LayerList& list) { list.insert(list.end(), added.begin(), added.end()); });
  });
  if (d.calibrations->count(d.page)) d.mode = Mode::Draw;
  commit(std::move(d));
}

}  // namespace quorrel::model
