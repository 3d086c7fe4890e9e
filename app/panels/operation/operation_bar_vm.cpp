/*
 * Turns the store's state into the contents of the bar, and typed text into a ranked list of
 * tools. For a sized kind, pickerSpecFor names the tool type and the settings key,
 * pickerCandidates collects the tools of that type, pickerResults searches them and applyPick
 * carries out the choice. Sizes are compared in inches, so typed text passes through
 * typedSizeInches first, whatever the display units are. The order of candidates matters
 * throughout, because saved tools stand before catalogue tools and ties keep that order.
 */
#include "app/panels/operation/operation_bar_vm.h"

#include <algorithm>
#include <cmath>

#include "app/base/numbers.h"
#include "app/base/text.h"
#include "app/model/settings.h"
#include "app/store/store_selectors.h"
#include "app/tooling/operations.h"

namespace quorrel::panels::operation {

using records::Tool;
using records::ToolType;
using store::Mode;

namespace {

// Three bytes long in UTF-8, which parseSizeText counts on when it steps over the mark.
constexpr std::string_view kClosingQuote = "\xE2\x80\x9D";  // an inch mark as typed by some keyboards

// Lathe drawing modes are known by the start of their names, so a new one has to keep that prefix
// to light up its button.
bool isDrawingMode(Mode mode) {
  if (mode == Mode::Draw || mode == Mode::MillProfile) return true;
  return store::modeName(mode).starts_with("lathe-");
}

// Empty text is refused, which is how "/4" and "3/" fail as fractions. Signs and spaces are
// refused as well, so std::stod is given plain digits.
bool allDigits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "7/16" gives 0.4375. A second slash ends up in the denominator and fails the digit check, and a
// zero denominator gives no value.
std::optional<double> fraction(std::string_view t) {
  const auto slash = t.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view num = t.substr(0, slash);
  const std::string_view den = t.substr(slash + 1);
  if (!allDigits(num) || !allDigits(den)) return std::nullopt;
  const double d = std::stod(std::string(den));
  if (d == 0) return std::nullopt;
  return std::stod(std::string(num)) / d;
}

}  // namespace

// Tapped holes and ports are groups of operations, so they are told by the layer's role in its
// group. A tap counts as a tapped hole or a port depending on that role, and a layer outside a
// group matches neither. Other kinds are compared with the layer's own operation.
bool isKindBeingDrawn(Mode mode, const records::Layer& layer, std::string_view kind) {
  if (!isDrawingMode(mode)) return false;
  if (kind == kTappedHoleKind) return layer.macro && layer.macro->role == records::MacroRole::Tap;
  if (kind == kPortKind) {
    return layer.macro && (layer.macro->role == records::MacroRole::Port ||
                           layer.macro->role == records::MacroRole::PortTap);
  }
  return layer.op && *layer.op == kind;
}

OperationBarVM operationBarVM(const store::State& s) {
  OperationBarVM vm;
  const auto setup = store::activeSetup(s);
  const auto layer = store::activeLayer(s);
  // Without a setup the result has no buttons and no group name.
  if (!setup) return vm;
  vm.type = setup->machine.type;
  vm.groupName = "Machine for " + setup->name;
  vm.groupTooltip =
      "What " + setup->name +
      " runs on. A setup with work on it is kept, and a new setup is added for the other machine.";
  vm.printOpen = s.pdfName.has_value();
  // The enabled flag is read from vm.printOpen when a button is made, so that field has to be set
  // before the first call. The menu button stays unpressed because it stands for no single kind.
  auto button = [&](std::string_view kind, std::string_view label, std::string_view tip, BarAction action) {
    BarButtonVM b{std::string(kind), std::string(label), std::string(tip), action, false, vm.printOpen};
    if (layer && action != BarAction::Menu) b.pressed = isKindBeingDrawn(s.mode, *layer, kind);
    return b;
  };
  if (vm.type == records::MachineType::Lathe) {
    for (const auto& k : tooling::latheOperationKinds)
      vm.buttons.push_back(button(k.kind, k.label, k.hint, BarAction::Add));
    return vm;
  }
  using tooling::AddBarGroup;
  // The order of these additions is the order on the bar: main kinds, tapped hole, the menu
  // button, kinds that ask for a size, and port last.
  for (const auto* k : tooling::millKindsIn(AddBarGroup::Main)) {
    vm.buttons.push_back(button(k->kind, k->label, k->hint, k->askTool ? BarAction::Picker : BarAction::Add));
  }
  vm.buttons.push_back(
      button(kTappedHoleKind, "Tapped hole",
             "Spot drill, tap drill and tap, sharing one set of holes. Pick the size, then click "
             "each hole.",
             BarAction::Picker));
  vm.buttons.push_back(button(kMoreKind, "More ▾", "", BarAction::Menu));
  for (const auto* k : tooling::millKindsIn(AddBarGroup::Menu)) {
    vm.menu.push_back(button(k->kind, k->label, k->hint, BarAction::Add));
  }
  for (const auto* k : tooling::millKindsIn(AddBarGroup::AskSize)) {
    vm.buttons.push_back(button(k->kind, k->label, k->hint, BarAction::Picker));
  }
  vm.buttons.push_back(
      button(kPortKind, "Port",
             "Port tool and tap, sharing one set of holes. Pick the port size, then click each "
             "port.",
             BarAction::Picker));
  return vm;
}

// The third field is the key the last tool is looked up by. For taps and ports it must equal the
// key applyPick saves under. An unknown kind, or one that asks for no tool, gives nullopt and no
// picker opens.
std::optional<PickerSpec> pickerSpecFor(std::string_view kind) {
  if (kind == kTappedHoleKind) return PickerSpec{"Tapped hole: which size?", ToolType::Tap, "tap", true};
  if (kind == kPortKind) return PickerSpec{"Port: which size?", ToolType::PortTool, "port", false};
  const tooling::MillOperationKind* k = tooling::findMillOperationKind(kind);
  if (!k || !k->askTool) return std::nullopt;
  return PickerSpec{std::string(k->label) + ": which size?", k->tool, std::string(k->kind), false};
}

// Saved tools come first, so they win ties in the later sorts and are met first by commonSizes.
std::vector<PickerEntry> pickerCandidates(const store::ToolList& saved, const store::ToolList& catalogue,
                                          ToolType type) {
  std::vector<PickerEntry> out;
  for (const Tool& t : saved) {
    if (t.type == type) out.push_back({t, "Saved: " + t.name});
  }
  for (const Tool& t : catalogue) {
    if (t.type == type) out.push_back({t, t.name});
  }
  return out;
}

// Inch marks are dropped wherever they stand, then three forms are tried. "1-1/2" gives 1 + 0.5 =
// 1.5, "17/32" gives 0.53125 and ".281" is read as a decimal. A thread name such as "7/16-14" is
// no size: the part before the hyphen is not plain digits, so the search falls back to names.
std::optional<double> parseSizeText(std::string_view text) {
  std::string t = base::trimText(text);
  std::string cleaned;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '"') continue;
    if (t.compare(i, 3, kClosingQuote) == 0) {
      // The loop adds one more, which makes three bytes in total.
      i += 2;
      continue;
    }
    cleaned += t[i];
  }
  const std::string_view c = cleaned;
  if (c.empty()) return std::nullopt;
  // A whole number, a hyphen or space, and a fraction.
  const auto sep = c.find_first_of("- ");
  if (sep != std::string_view::npos) {
    const std::string_view whole = c.substr(0, sep);
    const auto frac = fraction(c.substr(sep + 1));
    if (!allDigits(whole) || !frac) return std::nullopt;
    return std::stod(std::string(whole)) + *frac;
  }
  if (c.find('/') != std::string_view::npos) return fraction(c);
  // Digits with one decimal mark at most, read as every box of the program
  // reads a typed number, so a decimal comma means what it means there.
  const auto mark = c.find_first_of(".,");
  if (mark == std::string_view::npos) {
    if (!allDigits(c)) return std::nullopt;
  } else {
    const std::string_view before = c.substr(0, mark);
    const std::string_view after = c.substr(mark + 1);
    // Digits may be missing before the mark but not after it, so ".5" passes and "5." does not. A
    // second mark lands in the last part and fails there.
    if ((!before.empty() && !allDigits(before)) || !allDigits(after)) return std::nullopt;
  }
  return base::parseTypedNumber(c);
}

namespace {

// A typed text and the unit typed after it, if any: "4 mm" is "4" in
// millimetres, 1/4" is "1/4" in inches.
std::pair<std::string, std::optional<records::Units>> splitUnit(std::string_view text) {
  // Case is folded first, so "4 MM" and "4 mm" are split alike.
  std::string t = base::foldCaseUtf8(base::trimText(text));
  for (const auto& [suffix, u] : {std::pair{std::string_view("mm"), records::Units::Mm},
                                  std::pair{std::string_view("in"), records::Units::In},
                                  std::pair{std::string_view("\""), records::Units::In},
                                  std::pair{kClosingQuote, records::Units::In}}) {
    if (!t.ends_with(suffix)) continue;
    t.resize(t.size() - suffix.size());
    return {base::trimText(t), u};
  }
  return {t, std::nullopt};
}

}  // namespace

// In a millimetre display "6" becomes 6 / 25.4, about 0.236 in, while "1/4" stays 0.25 in. A typed
// unit overrides both rules, so "1/4 mm" is about 0.0098 in.
std::optional<double> typedSizeInches(std::string_view text, records::Units units) {
  auto [number, unit] = splitUnit(text);
  const auto size = parseSizeText(number);
  if (!size) return std::nullopt;
  // Without a unit a fraction is an inch size, anything else is in the
  // display units.
  if (!unit) unit = number.find('/') != std::string::npos ? records::Units::In : units;
  return *unit == records::Units::Mm ? *size / 25.4 : *size;
}

// Text that is no size returns up to eight name matches in list order. A size returns the name
// matches close to it, followed by the six tools nearest in diameter, without repeats and cut off
// at eight. Blank text returns nothing.
std::vector<PickerEntry> pickerResults(const std::vector<PickerEntry>& candidates, std::string_view search,
                                       records::Units units) {
  const std::string s = base::foldCaseUtf8(base::trimText(search));
  if (s.empty()) return {};
  constexpr std::size_t kMax = 8;
  const auto size = typedSizeInches(s, units);
  // A unit typed with a size says how to read it and is no part of a name:
  // "4 mm" looks for the names with 4 in them, as "4" does in millimetres.
  const std::string named = size ? splitUnit(s).first : s;
  // These point into candidates, which outlives the call, so tools are copied only into the
  // result.
  std::vector<const PickerEntry*> names;
  for (const PickerEntry& e : candidates) {
    if (base::foldCaseUtf8(e.tool.name).find(named) != std::string::npos) names.push_back(&e);
  }
  std::vector<PickerEntry> out;
  if (!size) {
    for (const PickerEntry* e : names) {
      if (out.size() == kMax) break;
      out.push_back(*e);
    }
    return out;
  }
  const double inches = *size;
  const auto nearer = [inches](const PickerEntry* a, const PickerEntry* b) {
    return std::abs(a->tool.diameter - inches) < std::abs(b->tool.diameter - inches);
  };
  // Enter takes the first entry, so the close name matches come nearest
  // first too (list order among equals): "6" in millimetres is the 6 mm
  // drill before the 5.6 mm one.
  std::vector<const PickerEntry*> ranked;
  for (const PickerEntry* e : names) {
    // A name can contain the number by chance. "4" in millimetres is also found in "14 mm", but
    // that tool is about 0.39 in away and is left out here.
    if (std::abs(e->tool.diameter - inches) < 0.02) ranked.push_back(e);
  }
  std::stable_sort(ranked.begin(), ranked.end(), nearer);
  std::vector<const PickerEntry*> nearest;
  for (const PickerEntry& e : candidates) nearest.push_back(&e);
  // The sort is stable, so a saved tool stays ahead of a catalogue tool of the same diameter.
  std::stable_sort(nearest.begin(), nearest.end(), nearer);
  if (nearest.size() > 6) nearest.resize(6);
  ranked.insert(ranked.end(), nearest.begin(), nearest.end());
  for (const PickerEntry* e : ranked) {
    if (out.size() == kMax) break;
    // A tool may be in both groups. It keeps its earlier place among the name matches.
    if (std::find(out.begin(), out.end(), *e) != out.end()) continue;
    out.push_back(*e);
  }
  return out;
}

// The order is that of the shortlist, and a size without a candidate is skipped. The first tool
// with the id is taken, so a saved one goes before the catalogue's.
std::vector<CommonSize> commonSizes(const std::vector<PickerEntry>& candidates) {
  std::vector<CommonSize> out;
  for (const auto& size : tooling::tapShortlist) {
    for (const PickerEntry& e : candidates) {
      if (e.tool.id != size.id) continue;
      out.push_back({std::string(size.label), e.tool});
      break;
    }
  }
  return out;
}

std::optional<Tool> lastToolFor(const std::map<std::string, Tool>& remembered, const PickerSpec& spec) {
  const auto it = remembered.find(spec.key);
  // A remembered tool of another type is ignored, so the picker cannot offer a tool that does not
  // fit the operation.
  if (it == remembered.end() || it->second.type != spec.type) return std::nullopt;
  return it->second;
}

// Without settings the operation is still added and the tool is just not remembered. For taps and
// ports pickTool is given no layer, so it depends on the store's state at that moment and has to
// follow the add. Other kinds hand the tool over with the add itself.
void applyPick(store::ProjectStore& store, model::SettingsStore* settings, std::string_view kind,
               const Tool& tool) {
  if (kind == kTappedHoleKind || kind == kPortKind) {
    if (settings) model::rememberOpTool(*settings, kind == kPortKind ? "port" : "tap", tool);
    store.batch([&] {
      if (kind == kPortKind) {
        store.addPort();
      } else {
        store.addTappedHole();
      }
      store.pickTool(tool);
    });
    return;
  }
  store.addOperation(kind, tool);
}

}  // namespace quorrel::panels::operation
