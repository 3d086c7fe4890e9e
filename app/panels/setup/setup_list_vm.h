#pragma once
// The setups list and the material-and-machine editor as plain values: the
// layer numbers, the cards and rows, the machine picker and the table of the
// twelve machine fields.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/model/record_json.h"
#include "app/model/units.h"
#include "app/store/store_state.h"
#include "app/ui/span.h"

namespace quorrel::tooling {
class MaterialTable;
}

namespace quorrel::panels::setup {

// Layer numbers from 1, running on through all setups, by layer id.
std::map<std::string, int> layerNumbering(const records::SetupList& setups);

struct LayerRowView {
  std::string id;
  int number = 0;
  std::string name;
  std::string toolName;
  std::string color;
  bool visible = true;
  bool locked = false;
  bool active = false;
  bool canDelete = false;  // shown on the active row only
  friend bool operator==(const LayerRowView&, const LayerRowView&) = default;
};

struct SetupCardView {
  std::string id;
  std::string name;
  std::string machineName;
  bool anyVisible = false;  // "Hide" when true, else "Show" (pressed)
  bool canDelete = false;   // only with more than one setup
  std::vector<LayerRowView> rows;
  friend bool operator==(const SetupCardView&, const SetupCardView&) = default;
};

std::vector<SetupCardView> setupCards(const store::State& s);
// One setup's card, its layers numbered from `firstNumber`; `activeId` names
// the active layer when it is in this setup.
SetupCardView setupCard(const records::Setup& setup, int firstNumber, const std::string& activeId,
                        bool canDelete);

// ---- machine editor

enum class FieldUnit { Seconds, Feed, Rpm, Length };

struct MachineFieldSpec {
  const char* key;
  const char* millLabel;
  const char* latheLabel;
  FieldUnit unit;
  int dp;  // for seconds and RPM; feeds and lengths take their unit's
  double (*get)(const records::Machine&);
  void (*set)(records::Machine&, double);
  model::NumberRange range;  // what the box and the file reader take
};

extern const std::array<MachineFieldSpec, 12> machineFieldSpecs;

// Label, unit text, factor and decimals of a field in the display units.
struct MachineFieldView {
  std::string label;
  std::string unit;
  double factor = 1;
  int dp = 0;
  double value = 0;  // stored units
  friend bool operator==(const MachineFieldView&, const MachineFieldView&) = default;
};
MachineFieldView machineFieldView(const MachineFieldSpec& spec, const records::Machine& machine,
                                  records::Units units);

struct PickerOption {
  std::string value;
  std::string label;
  friend bool operator==(const PickerOption&, const PickerOption&) = default;
};

inline constexpr const char* kUnsavedMachine = "Unsaved machine";

// Saved then built-in machines of the active machine's type; "Unsaved
// machine" (empty value) first when the active machine is none of them.
struct MachinePicker {
  std::vector<PickerOption> options;
  std::string current;
  friend bool operator==(const MachinePicker&, const MachinePicker&) = default;
};
MachinePicker machinePickerOptions(const records::Machine& active, const store::MachineList& saved,
                                   const store::MachineList& builtins);

struct MaterialMachineView {
  std::vector<PickerOption> materials;
  std::string materialId;
  ui::Spans summary;  // "Machine for {setup}:" and the machine's name in bold
  MachinePicker picker;
  std::string machineName;
  std::vector<MachineFieldView> fields;
  std::string saveLabel;  // "Save machine" or "Save changes"
  bool canRemove = false;
  std::string machineId;
  std::string setupId;  // the setup whose machine the fields show
  friend bool operator==(const MaterialMachineView&, const MaterialMachineView&) = default;
};
MaterialMachineView materialMachineView(const store::State& s, const tooling::MaterialTable& materials,
                                        const store::MachineList& builtins);

}  // namespace quorrel::panels::setup
