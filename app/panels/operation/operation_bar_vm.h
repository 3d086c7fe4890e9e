#pragma once
// The add-operation bar's view model and the tool-size picker's search:
// which buttons the setup's machine offers, which kind is being drawn, the
// size-text reader and the ranking of tools by a typed size. Plain C++.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records/records.h"
#include "app/store/store.h"
#include "app/store/store_state.h"

namespace quorrel::model {
class SettingsStore;
}

namespace quorrel::panels::operation {

// The bar's own keys of the two group buttons.
inline constexpr std::string_view kTappedHoleKind = "tapped-hole";
inline constexpr std::string_view kPortKind = "port";
inline constexpr std::string_view kMoreKind = "more";

enum class BarAction { Add, Picker, Menu };

struct BarButtonVM {
  std::string kind;
  std::string label;
  std::string tooltip;
  BarAction action = BarAction::Add;
  bool pressed = false;
  bool enabled = false;
  friend bool operator==(const BarButtonVM&, const BarButtonVM&) = default;
};

struct OperationBarVM {
  records::MachineType type = records::MachineType::Mill;
  std::string groupName;
  std::string groupTooltip;
  bool printOpen = false;
  std::vector<BarButtonVM> buttons;
  std::vector<BarButtonVM> menu;  // the "More ▾" entries
};

OperationBarVM operationBarVM(const store::State& s);

// The kind's button shows pressed while its layer is being drawn.
bool isKindBeingDrawn(store::Mode mode, const records::Layer& layer, std::string_view kind);

// ---- the tool-size picker --------------------------------------------------------

struct PickerSpec {
  std::string title;
  records::ToolType type = records::ToolType::Drill;
  std::string key;  // under which the last tool is remembered
  bool common = false;
};

// The picker a bar button opens, or nothing for a kind without one.
std::optional<PickerSpec> pickerSpecFor(std::string_view kind);

struct PickerEntry {
  records::Tool tool;
  std::string label;  // "Saved: <name>" for a saved tool
  friend bool operator==(const PickerEntry&, const PickerEntry&) = default;
};

// Saved tools then catalogue tools of the type.
std::vector<PickerEntry> pickerCandidates(const store::ToolList& saved, const store::ToolList& catalogue,
                                          records::ToolType type);

// A typed size: 7, .281, 6,8, 17/32, 1-1/4 or 1 1/4, an inch mark ignored.
// Signs, exponents, a bare point and a zero denominator read as no size.
std::optional<double> parseSizeText(std::string_view text);

// A typed size in inches: read in the unit typed after it ("4 mm", "4mm",
// "0.25 in", "1/4\""), else a fraction in inches and anything else in the
// display units.
std::optional<double> typedSizeInches(std::string_view text, records::Units units);

// The entries a search shows: close name matches, then the nearest sizes,
// or the first name matches when the text is no size.
std::vector<PickerEntry> pickerResults(const std::vector<PickerEntry>& candidates, std::string_view search,
                                       records::Units units);

inline constexpr std::string_view kNothingThatSize =
    "Nothing that size in the list. Pick the nearest and change it on the right.";

struct CommonSize {
  std::string label;
  records::Tool tool;
};

// The common taps whose tools are among the candidates.
std::vector<CommonSize> commonSizes(const std::vector<PickerEntry>& candidates);

// The tool remembered for the key when it is of the type.
std::optional<records::Tool> lastToolFor(const std::map<std::string, records::Tool>& remembered,
                                         const PickerSpec& spec);

// A pick from the picker of a kind: adds the operation (or the group) with it.
void applyPick(store::ProjectStore& store, model::SettingsStore* settings, std::string_view kind,
               const records::Tool& tool);

}  // namespace quorrel::panels::operation
