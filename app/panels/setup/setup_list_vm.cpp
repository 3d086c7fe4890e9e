/*
 * Turns the project state into plain values for the setup cards and the machine editor, and writes
 * nothing back to the store. setupCards walks the setups in order and hands each to setupCard with
 * the number its first layer takes, so numbering runs on from card to card. materialMachineView
 * reads the active setup's machine, builds the picker around it and passes each entry of
 * machineFieldSpecs through machineFieldView. That table ties a field's key, labels, unit and
 * accessors together, and its order is the order of the fields in the view.
 */
#include "app/panels/setup/setup_list_vm.h"

#include "app/store/store_selectors.h"
#include "app/tooling/materials.h"

namespace quorrel::panels::setup {

// Walks setups and layers in the same order as setupCards, so both give a layer the same number:
// setups of 3 and 2 layers get 1 to 3 and 4 to 5. An id met twice would keep its later number.
std::map<std::string, int> layerNumbering(const records::SetupList& setups) {
  std::map<std::string, int> out;
  int n = 0;
  for (const auto& setup : setups) {
    for (const auto& layer : *setup->layers) out[layer->id] = ++n;
  }
  return out;
}

SetupCardView setupCard(const records::Setup& setup, int firstNumber, const std::string& activeId,
                        bool canDelete) {
  SetupCardView card;
  card.id = setup.id;
  card.name = setup.name;
  card.machineName = setup.machine.name;
  card.canDelete = canDelete;
  // Starts one below because the loop adds before it assigns: with a firstNumber of 4 the first
  // row gets 4.
  int n = firstNumber - 1;
  for (const auto& layer : *setup.layers) {
    LayerRowView row;
    row.id = layer->id;
    row.number = ++n;
    row.name = layer->name;
    row.toolName = layer->tool.name;
    row.color = layer->color;
    row.visible = layer->visible;
    row.locked = layer->locked;
    // An empty activeId marks no row, even if a layer's own id were empty too.
    row.active = !activeId.empty() && layer->id == activeId;
    row.canDelete = setup.layers->size() > 1;
    // Stays false for a setup without layers, and turns true at the first visible one.
    card.anyVisible = card.anyVisible || layer->visible;
    card.rows.push_back(std::move(row));
  }
  return card;
}

std::vector<SetupCardView> setupCards(const store::State& s) {
  std::vector<SetupCardView> cards;
  const records::Ref<records::Layer> active = store::activeLayer(s);
  const records::Ref<records::Setup> activeSetup = store::activeSetup(s);
  const std::string activeId = active ? active->id : std::string();
  int n = 1;
  for (const auto& setup : *s.setups) {
    // The other setups get an empty active id, so their cards mark no row as active.
    cards.push_back(
        setupCard(*setup, n, setup == activeSetup ? activeId : std::string(), s.setups->size() > 1));
    // Moves on by this setup's layer count: from 1, after 3 layers, the next card starts at 4.
    n += static_cast<int>(setup->layers->size());
  }
  return cards;
}

namespace {
// Each instance of these templates is an ordinary function for one member, so its address fits the
// plain get and set pointers of MachineFieldSpec.
template <double records::Machine::*F>
double getPlain(const records::Machine& m) {
  return m.*F;
}
template <double records::Machine::*F>
void setPlain(records::Machine& m, double v) {
  m.*F = v;
}
// An unset value reads as 0, so the editor can't tell it from a stored 0.
template <std::optional<double> records::Machine::*F>
double getOpt(const records::Machine& m) {
  return (m.*F).value_or(0);
}
// Writing leaves the optional holding a value, so entering 0 stores 0 and does not unset the
// field.
template <std::optional<double> records::Machine::*F>
void setOpt(records::Machine& m, double v) {
  m.*F = v;
}
using M = records::Machine;
}  // namespace

// MaterialMachineView::fields has no keys of its own and is matched to this table by index, so
// reordering entries reorders the view. The size must change with the entries, here and in the
// header: too few entries would leave a zeroed spec whose get is null, and machineFieldView calls
// it unchecked.
const std::array<MachineFieldSpec, 12> machineFieldSpecs = {{
    {"toolChangeSec", "Tool change", "Turret index", FieldUnit::Seconds, 1, getPlain<&M::toolChangeSec>,
     setPlain<&M::toolChangeSec>, model::kSeconds},
    {"rapidXY", "Rapid X/Y", "Rapid X", FieldUnit::Feed, 0, getPlain<&M::rapidXY>, setPlain<&M::rapidXY>,
     model::kFeedRate},
    {"rapidZ", "Rapid Z", "Rapid Z", FieldUnit::Feed, 0, getPlain<&M::rapidZ>, setPlain<&M::rapidZ>,
     model::kFeedRate},
    {"maxRpm", "Max spindle", "Max spindle", FieldUnit::Rpm, 0, getPlain<&M::maxRpm>, setPlain<&M::maxRpm>,
     model::kRpm},
    {"maxFeed", "Max feed", "Max feed", FieldUnit::Feed, 0, getPlain<&M::maxFeed>, setPlain<&M::maxFeed>,
     model::kFeedRate},
    {"clearanceHeight", "Clearance height", "Clearance, start of each cut", FieldUnit::Length, 0,
     getPlain<&M::clearanceHeight>, setPlain<&M::clearanceHeight>, model::kLength},
    {"minRapidMoveSec", "Shortest rapid", "Shortest rapid", FieldUnit::Seconds, 2,
     getPlain<&M::minRapidMoveSec>, setPlain<&M::minRapidMoveSec>, model::kSeconds},
    {"peckPauseSec", "G83 peck reversal", "G83 peck reversal", FieldUnit::Seconds, 2,
     getOpt<&M::peckPauseSec>, setOpt<&M::peckPauseSec>, model::kSeconds},
    {"chipBreakPauseSec", "G73 chip break pause", "G73 chip break pause", FieldUnit::Seconds, 2,
     getOpt<&M::chipBreakPauseSec>, setOpt<&M::chipBreakPauseSec>, model::kSeconds},
    {"tapDwellSec", "Tap reverse dwell", "Tap reverse dwell", FieldUnit::Seconds, 2, getOpt<&M::tapDwellSec>,
     setOpt<&M::tapDwellSec>, model::kSeconds},
    {"toolChangeXY", "Tool change to part, X/Y", "Tool change to part, X/Y", FieldUnit::Length, 0,
     getOpt<&M::toolChangeXY>, setOpt<&M::toolChangeXY>, model::kSignedLength},
    {"toolChangeZ", "Tool change to part, Z", "Tool change to part, Z", FieldUnit::Length, 0,
     getOpt<&M::toolChangeZ>, setOpt<&M::toolChangeZ>, model::kSignedLength},
}};

// The value stays in stored units and only the factor carries the conversion: a stored length of 1
// with a factor of 25.4 is to be shown as 25.4. Seconds and RPM keep the default factor of 1.
MachineFieldView machineFieldView(const MachineFieldSpec& spec, const records::Machine& machine,
                                  records::Units units) {
  MachineFieldView v;
  v.label = machine.type == records::MachineType::Lathe ? spec.latheLabel : spec.millLabel;
  v.value = spec.get(machine);
  v.dp = spec.dp;
  switch (spec.unit) {
    case FieldUnit::Seconds:
      v.unit = "sec";
      break;
    case FieldUnit::Rpm:
      v.unit = "RPM";
      break;
    case FieldUnit::Feed:
    case FieldUnit::Length: {
      const model::DisplayUnit& u = model::unitOf(
          spec.unit == FieldUnit::Feed ? model::QuantityKind::Feed : model::QuantityKind::Length, units);
      v.unit = std::string(u.label);
      v.factor = u.factor;
      // Feeds show whole units whatever the display unit.
      v.dp = spec.unit == FieldUnit::Feed ? 0 : u.dp;
      break;
    }
  }
  return v;
}

// The type test comes first, so a machine of another type is neither listed nor counted as found.
// Saved machines are added before built-in ones, and an id in both lists would be listed twice.
MachinePicker machinePickerOptions(const records::Machine& active, const store::MachineList& saved,
                                   const store::MachineList& builtins) {
  MachinePicker p;
  bool found = false;
  auto add = [&](const records::Machine& m) {
    if (m.type != active.type) return;
    const bool isSaved = m.saved.value_or(false);
    p.options.push_back({m.id, isSaved ? "Saved: " + m.name : m.name});
    found = found || m.id == active.id;
  };
  for (const auto& m : saved) add(m);
  for (const auto& m : builtins) add(m);
  if (!found) {
    // The empty value matches the empty current below, which is how this entry becomes the chosen
    // one.
    p.options.insert(p.options.begin(), PickerOption{"", kUnsavedMachine});
    p.current.clear();
  } else {
    p.current = active.id;
  }
  return p;
}

MaterialMachineView materialMachineView(const store::State& s, const tooling::MaterialTable& materials,
                                        const store::MachineList& builtins) {
  MaterialMachineView v;
  for (const records::Material& row : *materials.rows()) v.materials.push_back({row.id, row.name});
  v.materialId = s.materialId;
  const records::Ref<records::Setup> setup = store::activeSetup(s);
  // Without an active setup only the materials are filled in; fields stays empty, so a caller must
  // not index it unchecked.
  if (!setup) return v;
  const records::Machine& m = setup->machine;
  v.summary = {{"Machine for " + setup->name + ": ", false, ""}, {m.name, true, ""}};
  v.picker = machinePickerOptions(m, *s.savedMachines, builtins);
  v.machineName = m.name;
  v.machineId = m.id;
  v.setupId = setup->id;
  for (const auto& spec : machineFieldSpecs) v.fields.push_back(machineFieldView(spec, m, s.units));
  // An unset flag counts as not saved, as in the picker, so the save label, the remove button and
  // the "Saved: " prefix agree.
  const bool saved = m.saved.value_or(false);
  v.saveLabel = saved ? "Save changes" : "Save machine";
  v.canRemove = saved;
  return v;
}

}  // namespace quorrel::panels::setup
