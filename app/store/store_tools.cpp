// Store actions for the active layer's tool, the saved tools and machines,
// the active setup's machine, and tapped-hole and port groups.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/estimate/mill_path.h"
#include "app/model/library_file.h"
#include "app/model/names.h"
#include "app/model/settings.h"
#include "app/store/factories.h"
#include "app/store/store.h"
#include "app/store/store_groups.h"
#include "app/store/store_internal.h"
#include "app/store/store_selectors.h"
#include "app/tooling/catalog.h"

namespace quorrel::store {

namespace {

// The cast matters: std::isalnum is undefined for a negative char, which a byte of non-ASCII text
// can be.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The text less a trailing word (any letter case) that stands alone.
std::string dropTrailingWord(const std::string& text, std::string_view word) {
  const std::string t = base::trimText(text);
  if (t.size() < word.size()) return t;
  const std::size_t at = t.size() - word.size();
  if (lower(std::string_view(t).substr(at)) != lower(word)) return t;
  // A word character just before the match means it is only the end of a longer word: "1/4-20 UNC"
  // loses "UNC", but "1/4-20UNC" keeps it.
  if (at > 0 && isWordChar(t[at - 1])) return t;
  return base::trimText(std::string_view(t).substr(0, at));
}

// Strips "tap" first and then at most one series word, so "1/4-20 UNC tap" becomes "1/4-20 UNC"
// and then "1/4-20". The first step also trims the text, so the comparison in the loop differs
// only when a suffix was really dropped.
std::string tapThreadName(const records::Tool& tap) {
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
void takeToolKeepingGrade(records::Layer& l, const records::Tool& tool) {
  // The grade is read before the tool is overwritten. A layer without a grade takes the one of the
  // new tool.
  const auto grade = l.tool.grade;
  l.tool = tool;
  if (grade) l.tool.grade = grade;
  // Speed and chip load overrides were typed for the tool that is leaving, so they go with it.
  l.sfmOverride.reset();
  l.chipLoadOverride.reset();
}

// Collects the group's layers from every setup, in setup and layer order. The returned Refs keep
// the old records alive while a caller replaces the setup list.
std::vector<records::Ref<records::Layer>> groupLayers(const records::SetupList& setups,
                                                      const std::string& groupId) {
  std::vector<records::Ref<records::Layer>> out;
  for (const auto& s : setups) {
    for (const auto& l : *s->layers) {
      if (l->macro && l->macro->groupId == groupId) out.push_back(l);
    }
  }
  return out;
}

records::Ref<records::Layer> withRole(const std::vector<records::Ref<records::Layer>>& layers,
                                      records::MacroRole role) {
  for (const auto& l : layers) {
    // Reads the macro without a check, so the layers must come from groupLayers, which takes only
    // layers that have one. With two layers of the same role the first wins.
    if (l->macro->role == role) return l;
  }
  return nullptr;
}

}  // namespace

// --- group names and port taps ----------------------------------------------------

std::string holeGroupLayerName(records::MacroRole role, const records::Tool& tap) {
  const std::string t = tapThreadName(tap);
  switch (role) {
    case records::MacroRole::Spot:
      return "Spot drill for " + t + " tap";
    case records::MacroRole::Drill:
      return "Drill for " + t + " tap";
    default:
      return "Tap " + t;
  }
}

// Both names come from the port tool, so its tap layer is named without looking at the tap itself.
// A thread of "3/4-16 UNF" is cut by four characters, which gives "Tap 3/4-16 for ... port". A
// tool without port data leaves the label and thread blank.
std::string portGroupLayerName(records::MacroRole role, const records::Tool& portTool) {
  const std::string label = portTool.port ? base::trimText(portTool.port->label) : std::string();
  if (role == records::MacroRole::Port) return "Port tool " + label;
  std::string thread = portTool.port ? portTool.port->thread : std::string();
  if (endsWith(thread, " UNF")) {
    thread.resize(thread.size() - 4);
  } else if (endsWith(thread, " UN")) {
    thread.resize(thread.size() - 3);
  }
  return "Tap " + thread + " for " + label + " port";
}

// Renames a group layer after a change of tool, but only while it still has the name made for it.
// With autoName "Tap 1/4-20" and a new 3/8-16 tap, a layer named "Tap 1/4-20" becomes "Tap
// 3/8-16", while one named "Corner holes" keeps its name. For port roles the tool must be the port
// tool, for the others the tap.
records::Layer applyAutoName(const records::Layer& layer, const records::Tool& tool) {
  if (!layer.macro) return layer;
  const records::MacroRole role = layer.macro->role;
  const bool port = role == records::MacroRole::Port || role == records::MacroRole::PortTap;
  const std::string name = port ? portGroupLayerName(role, tool) : holeGroupLayerName(role, tool);
  records::Layer next = layer;
  if (layer.macro->autoName.empty() || layer.name == layer.macro->autoName) next.name = name;
  // The made name is brought up to date even when the layer keeps its own, so later comparisons
  // use the latest one.
  next.macro->autoName = name;
  return next;
}

// Finds the tap that fits a port tool's thread, in three steps: by exact name, by size, and last
// by making one from the port's own data. Saved tools go before the catalogue within each step,
// yet an exact name in the catalogue beats a saved tap that fits by size. The result is empty only
// when the tool has no port data.
std::optional<records::Tool> portTapFor(const records::Tool& portTool, const ToolList& saved,
                                        const ToolList& catalogue) {
  if (!portTool.port) return std::nullopt;
  const records::PortSpec& port = *portTool.port;
  const std::string wanted = port.thread + " tap";
  for (const ToolList* list : {&saved, &catalogue}) {
    for (const records::Tool& t : *list) {
      if (t.type == records::ToolType::Tap && t.name == wanted) return t;
    }
  }
  for (const ToolList* list : {&saved, &catalogue}) {
    for (const records::Tool& t : *list) {
      if (t.type != records::ToolType::Tap) continue;
      // Written as a negated "within" test so that a NaN size is refused as well. For a thread
      // diameter of 0.75, a tap of 0.7505 passes and one of 0.752 does not.
      if (!(std::abs(t.diameter - port.threadDia) <= 0.001)) continue;
      // A tap without a pitch counts as 0 and so fails against a real thread. A pitch of 0.0625 is
      // told from 0.0714 even when the diameters agree.
      if (!(std::abs(t.pitch.value_or(0) - port.pitch) <= 0.00005)) continue;
      // Pipe and taper taps can agree in diameter and pitch with a straight thread, so they are
      // ruled out by name.
      if (t.name.find("NPT") != std::string::npos || t.name.find("BSP") != std::string::npos ||
          t.name.find("taper") != std::string::npos) {
        continue;
      }
      return t;
    }
  }
  records::Tool tap;
  // The id is built from the thread, so the same port thread gives the same tap id each time.
  tap.id = "tap:port:" + port.thread;
  tap.name = wanted;
  tap.type = records::ToolType::Tap;
  tap.diameter = port.threadDia;
  tap.flutes = 4;
  tap.pitch = port.pitch;
  return tap;
}

// --- group rework ---------------------------------------------------------------------

void ProjectStore::reworkTappedHole(State& d, const std::string& groupId, records::MacroRole changed) const {
  const auto layers = groupLayers(*d.setups, groupId);
  const records::Ref<records::Layer> tapLayer = withRole(layers, records::MacroRole::Tap);
  if (!tapLayer) return;
  const records::Ref<records::Layer> spotLayer = withRole(layers, records::MacroRole::Spot);
  const records::Ref<records::Layer> drillLayer = withRole(layers, records::MacroRole::Drill);
  // This reference stays valid while d.setups is replaced below, because tapLayer holds the old
  // record.
  const records::Tool& tap = tapLayer->tool;
  // A drill chosen by hand is kept unless the tap changed, because the old size may not suit the
  // new thread. If the drill layer was deleted, one is still picked so that the depths can be
  // worked out.
  const records::Tool drill =
      changed == records::MacroRole::Tap || !drillLayer ? tooling::pickTapDrill(tap) : drillLayer->tool;
  // The depth calculation needs a spot drill even when that layer was deleted, so a copy of the
  // tap with a 120 degree tip takes its place. It is used for the numbers only and reaches no
  // layer.
  records::Tool spot = tap;
  if (spotLayer) {
    spot = spotLayer->tool;
  } else {
    spot.tipAngle = 120;
  }
  const auto depths = tooling::tappedHoleDepths(tap, drill, spot);
  d.setups = editLayersWhere(
      d.setups,
      [&](const records::Setup&, const records::Layer& l) { return l.macro && l.macro->groupId == groupId; },
      [&](records::Layer& l) {
        const records::MacroRole role = l.macro->role;
        // Returning here leaves the drill and tap layers with the depths, overrides and names they
        // had.
        if (changed == records::MacroRole::Spot) {
          if (role == records::MacroRole::Spot) l.holeDepth = depths.spot;
          return;
        }
        if (role == records::MacroRole::Spot) {
          l.holeDepth = depths.spot;
        } else if (role == records::MacroRole::Drill) {
          takeToolKeepingGrade(l, drill);
          l.holeDepth = depths.drill;
        } else if (role == records::MacroRole::Tap) {
          l.holeDepth = depths.tap;
        } else {
          return;
        }
        l = applyAutoName(l, tap);
      });
}

// Brings a port group in step with its port tool: the port layer takes the port's depth, and the
// other layers of the group take the matching tap and the thread depth. It does nothing if the
// port layer is gone or its tool has no port data, so the old tap then stays.
void ProjectStore::reworkPort(State& d, const std::string& groupId) const {
  const auto layers = groupLayers(*d.setups, groupId);
  const records::Ref<records::Layer> portLayer = withRole(layers, records::MacroRole::Port);
  if (!portLayer || !portLayer->tool.port) return;
  const records::Tool portTool = portLayer->tool;
  const auto tap =
      portTapFor(portTool, *d.savedTools, env_.catalogue ? *env_.catalogue : tooling::toolCatalog());
  if (!tap) return;
  d.setups = editLayersWhere(
      d.setups,
      [&](const records::Setup&, const records::Layer& l) { return l.macro && l.macro->groupId == groupId; },
      [&](records::Layer& l) {
        if (l.id == portLayer->id) {
          l.holeDepth = portTool.port->depth;
        } else {
          takeToolKeepingGrade(l, *tap);
          l.holeDepth = portTool.port->threadDepth;
        }
        // Both layers are named from the port tool, as portGroupLayerName expects, even though the
        // other one now holds the tap.
        l = applyAutoName(l, portTool);
      });
}

// The layer passed in is the record from before the change; only its macro's role and group are
// read, and the new tools come from d. A change to a drill or a port tap reaches no other layer,
// so either can be chosen by hand. Such a drill lasts until the tap changes, and such a port tap
// until the port tool does.
void ProjectStore::reworkGroupAfterToolChange(State& d, const records::Layer& before) const {
  if (!before.macro) return;
  switch (before.macro->role) {
    case records::MacroRole::Port:
      reworkPort(d, before.macro->groupId);
      break;
    case records::MacroRole::Tap:
    case records::MacroRole::Spot:
      reworkTappedHole(d, before.macro->groupId, before.macro->role);
      break;
    default:
      break;
  }
}

// --- tools ---------------------------------------------------------------------------------

void ProjectStore::pickToolImpl(State& d, const records::Tool& tool) const {
  const records::Ref<records::Layer> layer = activeLayer(d);
  if (!layer) return;
  // The choice is remembered per operation in the settings, for mill layers only. This is written
  // at once and is not part of the project fields that an undo step holds.
  if (layer->op && !layer->lathe && env_.settings) model::rememberOpTool(*env_.settings, *layer->op, tool);
  d.setups = editLayer(d.setups, layer->id, [&](records::Layer& l) {
    l = swapLayerTool(l, tool);
    l.sfmOverride.reset();
    l.chipLoadOverride.reset();
  });
  // A hole tool has no profile to follow, so the profile mode gives way to drawing.
  if (!layer->lathe && isHoleTool(tool) && d.mode == Mode::MillProfile) d.mode = Mode::Draw;
  reworkGroupAfterToolChange(d, *layer);
}

void ProjectStore::pickTool(const records::Tool& tool) {
  Scope scope(*this);
  State d = s_;
  pickToolImpl(d, tool);
  commit(std::move(d));
}

void ProjectStore::updateTool(const std::function<void(records::Tool&)>& patch) {
  Scope scope(*this);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  if (!layer || !patch) return;
  State d = s_;
  d.setups = editLayer(d.setups, layer->id, [&](records::Layer& l) { patch(l.tool); });
  // When the edit hands back the same setup list nothing changed, and no commit or group rework is
  // needed.
  if (d.setups == s_.setups) return;
  // Looked up again in the draft, because layer still points at the record from before the patch
  // and would show the old tool type.
  const records::Ref<records::Layer> now = activeLayer(d);
  if (!now->lathe && isHoleTool(now->tool) && d.mode == Mode::MillProfile) d.mode = Mode::Draw;
  reworkGroupAfterToolChange(d, *layer);
  commit(std::move(d), UndoTag::Tool);
}

// Swaps the active layer's tool for the first one of another type and, for a mill layer without
// traced work, also sets up or takes down the automatic face path. Nothing happens if the type is
// already right or no tool of that type is found.
void ProjectStore::setToolType(records::ToolType type) {
  Scope scope(*this);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  if (!layer || layer->tool.type == type) return;
  const auto tool = firstToolOfType(env_, *s_.savedTools, type);
  if (!tool) return;
  State d = s_;
  pickToolImpl(d, *tool);
  // The automatic face path does not count as traced work.
  const bool hadFeatures = !layer->autoFace && !layer->features->empty();
  if (!layer->lathe && !hadFeatures && !isHoleTool(*tool)) {
    const int page = d.page;
    if (type == records::ToolType::FaceMill) {
      d.setups = editLayer(d.setups, layer->id, [&](records::Layer& l) {
        // A face mill on an untraced layer faces the current page by itself, so the settings for
        // milling along a path are cleared.
        l.millOp.reset();
        l.areaRough = nullptr;
        l.autoFace = records::AutoFace{records::FaceDir::Auto, page, {}};
        l.depthSet = true;
      });
    } else if (layer->tool.type == records::ToolType::FaceMill) {
      d.setups = editLayer(d.setups, layer->id, [&](records::Layer& l) {
        if (!l.millOp) l.millOp = estimate::defaultMillOp();
        // The depth flag is dropped only along with an automatic face path, which is what set it;
        // this must come before autoFace is reset.
        if (l.autoFace) l.depthSet.reset();
        l.autoFace.reset();
        // Loses no traced work: hadFeatures is false here, so the list is empty or belongs to the
        // automatic path.
        l.features = records::emptyRef<records::FeatureList>();
      });
    }
  }
  // One step for the whole change of type.
  commit(std::move(d));
}

// Saves the active layer's tool to the library and puts the saved record back on the layer. A
// saved tool with the same name, in any letter case, and the same type is replaced and keeps its
// id; otherwise the tool is added under a new one. A blank name becomes "My tool".
void ProjectStore::saveTool() {
  Scope scope(*this);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  if (!layer) return;
  records::Tool record = layer->tool;
  record.name = base::trimText(record.name);
  if (record.name.empty()) record.name = "My tool";
  record.saved = true;
  ToolList saved = *s_.savedTools;
  auto it = std::find_if(saved.begin(), saved.end(), [&](const records::Tool& t) {
    return sameNameIgnoringCase(t.name, record.name) && t.type == record.type;
  });
  if (it != saved.end()) {
    record.id = it->id;
    *it = record;
  } else {
    record.id = newId(env_, "tool");
    saved.push_back(record);
  }
  State d = s_;
  // A library past its bounds could not be brought in again once exported.
  if (const auto over = libraryOverWith([&](model::LibraryFile& lib) { lib.tools = saved; })) {
    // Only the notice is committed; the settings, the saved list and the layer stay as they were.
    d.notice = "The tool was not saved: " + model::libraryBoundText(over->limit) + ".";
    commit(std::move(d));
    return;
  }
  if (env_.settings) model::storeSavedTools(*env_.settings, saved);
  d.savedTools = records::makeRef(std::move(saved));
  // The layer takes the trimmed name and the library id too, and that id is how deleteSavedTool
  // later finds the layers that use the tool.
  d.setups = editLayer(d.setups, layer->id, [&](records::Layer& l) { l.tool = record; });
  commit(std::move(d));
}

void ProjectStore::deleteSavedTool(const std::string& toolId) {
  Scope scope(*this);
  const ToolList& saved = *s_.savedTools;
  if (std::none_of(saved.begin(), saved.end(), [&](const records::Tool& t) { return t.id == toolId; }))
    return;
  ToolList rest = saved;
  std::erase_if(rest, [&](const records::Tool& t) { return t.id == toolId; });
  if (env_.settings) model::storeSavedTools(*env_.settings, rest);
  State d = s_;
  d.savedTools = records::makeRef(std::move(rest));
  // Layers own a copy of their tool, so they keep it after the delete. Each copy gets a new id and
  // loses its saved mark, so it no longer points at a library entry that is gone. The edit covers
  // every setup, not just the active one.
  d.setups = editLayersWhere(
      d.setups, [&](const records::Setup&, const records::Layer& l) { return l.tool.id == toolId; },
      [&](records::Layer& l) {
        l.tool.id = newId(env_, "tool");
        l.tool.saved = false;
      });
  commit(std::move(d));
}

// --- machines ----------------------------------------------------------------------------------

void ProjectStore::selectMachine(const std::string& machineId) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  if (!setup) return;
  std::optional<records::Machine> found;
  for (const records::Machine& m : *s_.savedMachines) {
    if (!found && m.id == machineId) found = m;
  }
  if (!found) {
    for (const records::Machine& m : builtinMachines(env_)) {
      if (!found && m.id == machineId) found = m;
    }
  }
  if (!found) return;
  State d = s_;
  d.setups = editSetup(d.setups, setup->id, [&](records::Setup& s) { s.machine = *found; });
  commit(std::move(d));
}

void ProjectStore::updateMachine(const std::function<void(records::Machine&)>& patch) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  if (!setup || !patch) return;
  State d = s_;
  d.setups = editSetup(d.setups, setup->id, [&](records::Setup& s) { patch(s.machine); });
  commit(std::move(d), UndoTag::Machine);
}

// Works like saveTool, except that the name alone decides a match: saving a machine under a name
// already in the list replaces that entry whatever its type.
void ProjectStore::saveMachine() {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  if (!setup) return;
  records::Machine record = setup->machine;
  record.name = base::trimText(record.name);
  if (record.name.empty()) record.name = "My machine";
  record.saved = true;
  MachineList saved = *s_.savedMachines;
  auto it = std::find_if(saved.begin(), saved.end(), [&](const records::Machine& m) {
    return sameNameIgnoringCase(m.name, record.name);
  });
  if (it != saved.end()) {
    record.id = it->id;
    *it = record;
  } else {
    record.id = newId(env_, "machine");
    saved.push_back(record);
  }
  State d = s_;
  if (const auto over = libraryOverWith([&](model::LibraryFile& lib) { lib.machines = saved; })) {
    d.notice = "The machine was not saved: " + model::libraryBoundText(over->limit) + ".";
    commit(std::move(d));
    return;
  }
  if (env_.settings) model::storeSavedMachines(*env_.settings, saved);
  d.savedMachines = records::makeRef(std::move(saved));
  d.setups = editSetup(d.setups, setup->id, [&](records::Setup& s) { s.machine = record; });
  commit(std::move(d));
}

void ProjectStore::deleteSavedMachine(const std::string& machineId) {
  Scope scope(*this);
  const MachineList& saved = *s_.savedMachines;
  if (std::none_of(saved.begin(), saved.end(), [&](const records::Machine& m) { return m.id == machineId; }))
    return;
  MachineList rest = saved;
  std::erase_if(rest, [&](const records::Machine& m) { return m.id == machineId; });
  if (env_.settings) model::storeSavedMachines(*env_.settings, rest);
  State d = s_;
  d.savedMachines = records::makeRef(std::move(rest));
  // Walks the committed list in s_ while d.setups is replaced on each match, so the loop never
  // runs over a list that is changing. Each setup keeps its machine under a new id of its own.
  for (const auto& s : *s_.setups) {
    if (s->machine.id != machineId) continue;
    d.setups = editSetup(d.setups, s->id, [&](records::Setup& x) {
      x.machine.id = newId(env_, "machine");
      x.machine.saved = false;
    });
  }
  commit(std::move(d));
}

// --- hole groups -------------------------------------------------------------------------------

void ProjectStore::addTappedHole() {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  if (!setup || setup->machine.type != records::MachineType::Mill) return;
  auto tap = findTool(env_, *s_.savedTools, "tap:unc1/4-20");
  if (!tap) tap = firstToolOfType(env_, *s_.savedTools, records::ToolType::Tap);
  const auto spot = firstToolOfType(env_, *s_.savedTools, records::ToolType::SpotDrill);
  if (!tap || !spot) return;
  const records::Tool drill = tooling::pickTapDrill(*tap);
  const auto depths = tooling::tappedHoleDepths(*tap, drill, *spot);
  const std::string group = newId(env_, "hole");
  // Counted over all setups, so the colours carry on from the existing layers: with 5 layers
  // present the new ones take palette positions 5, 6 and 7.
  const std::size_t before = layerCount(*s_.setups);
  struct Member {
    records::MacroRole role;
    const records::Tool* tool;
    double depth;
  };
  const Member members[] = {{records::MacroRole::Spot, &*spot, depths.spot},
                            {records::MacroRole::Drill, &drill, depths.drill},
                            {records::MacroRole::Tap, &*tap, depths.tap}};
  records::LayerList added;
  for (std::size_t k = 0; k < std::size(members); ++k) {
    const std::string name = holeGroupLayerName(members[k].role, *tap);
    records::Layer l = newLayer(env_, paletteColor(before + k), *members[k].tool, name);
    l.holeDepth = members[k].depth;
    l.holeCount = 0;
    // The macro stores the same name as the layer, which lets applyAutoName tell a made name from
    // a typed one later.
    l.macro = records::LayerMacro{group, members[k].role, name, {}};
    added.push_back(records::makeRef(std::move(l)));
  }
  State d = s_;
  d.activeSetupId = setup->id;
  // The tap becomes the active layer, so the next tool pick lands on it and reworks the whole
  // group around the new thread.
  d.activeLayerId = added.back()->id;
  d.setups = editSetup(d.setups, setup->id, [&](records::Setup& s) {
    s.layers = revised(
        s.layers, [&](records::LayerList& list) { list.insert(list.end(), added.begin(), added.end()); });
  });
  // Holes can be placed at once if the page has a scale; without one the mode stays as it was.
  if (d.calibrations->count(d.page)) d.mode = Mode::Draw;
  commit(std::move(d));
}

// Adds a port tool layer and its tap layer to the active mill setup as one group. If the preferred
// port tool is not found, the first port tool with port data is taken, saved tools before the
// catalogue.
void ProjectStore::addPort() {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  if (!setup || setup->machine.type != records::MachineType::Mill) return;
  auto portTool = findTool(env_, *s_.savedTools, "porttool:SAE:-8");
  if (!portTool) {
    for (const ToolList* list :
         {s_.savedTools.get(), env_.catalogue ? env_.catalogue : &tooling::toolCatalog()}) {
      for (const records::Tool& t : *list) {
        if (!portTool && t.type == records::ToolType::PortTool && t.port) portTool = t;
      }
    }
  }
  // The preferred tool is found by id alone, so its port data still has to be checked before the
  // depths are read.
  if (!portTool || !portTool->port) return;
  const auto tap =
      portTapFor(*portTool, *s_.savedTools, env_.catalogue ? *env_.catalogue : tooling::toolCatalog());
  if (!tap) return;
  const std::string group = newId(env_, "port");
  const std::size_t before = layerCount(*s_.setups);
  records::LayerList added;
  {
    const std::string name = portGroupLayerName(records::MacroRole::Port, *portTool);
    records::Layer l = newLayer(env_, paletteColor(before), *portTool, name);
    l.holeDepth = portTool->port->depth;
    l.holeCount = 0;
    l.macro = records::LayerMacro{group, records::MacroRole::Port, name, {}};
    added.push_back(records::makeRef(std::move(l)));
  }
  {
    const std::string name = portGroupLayerName(records::MacroRole::PortTap, *portTool);
    records::Layer l = newLayer(env_, paletteColor(before + 1), *tap, name);
    l.holeDepth = portTool->port->threadDepth;
    l.holeCount = 0;
    l.macro = records::LayerMacro{group, records::MacroRole::PortTap, name, {}};
    added.push_back(records::makeRef(std::move(l)));
  }
  State d = s_;
  d.activeSetupId = setup->id;
  // The port tool is made active, not the tap, because a pick on that layer is what makes
  // reworkPort update both.
  d.activeLayerId = added.front()->id;
  d.setups = editSetup(d.setups, setup->id, [&](records::Setup& s) {
    s.layers = revised(
        s.layers, [&](records::LayerList& list) { list.insert(list.end(), added.begin(), added.end()); });
  });
  if (d.calibrations->count(d.page)) d.mode = Mode::Draw;
  commit(std::move(d));
}

}  // namespace quorrel::store
