/*
 * Turns a layer's tool into the values the tool block shows, and typed values back into store
 * edits. toolSectionVM() builds a fresh view model from a layer and the units and keeps no state.
 * On the way back, typed flutes, pitch and tip angle first pass through a FromEdit function that
 * bounds or rejects them, and the edit functions then change the tool inside
 * ProjectStore::updateTool().
 */
#include "app/panels/operation/tool_section_vm.h"

#include "app/base/numbers.h"
#include "app/base/text.h"
#include "app/tooling/catalog.h"
#include "app/tooling/feeds.h"

namespace quorrel::panels::operation {

using records::Layer;
using records::Tool;
using records::ToolType;

std::vector<ToolType> toolTypesFor(const Layer& layer) {
  if (layer.lathe) {
    const records::LatheCycle c = layer.lathe->cycle;
    if (c == records::LatheCycle::Drill) return {ToolType::Drill};
    if (c == records::LatheCycle::IdRough || c == records::LatheCycle::IdFinish) return {ToolType::BoreBar};
    return {ToolType::TurnTool};
  }
  std::vector<ToolType> types;
  for (ToolType t : records::toolTypes) {
    if (t != ToolType::TurnTool) types.push_back(t);
  }
  return types;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A name or a search as the list compares them: without case, and with a
// comma after a digit, before a digit or at the end, read as the decimal
// point, so "6,8" typed finds the 6.8 mm drill as "6.8" does, and "6," on
// the way there does not empty the list.
std::string searchForm(std::string_view text) {
  // Folding the case leaves the commas for the loop, which starts at 1 because a leading comma has
  // no digit before it. "6,8 MM" becomes "6.8 mm", and "6," becomes "6.", which "6.8 mm drill"
  // still contains.
  std::string out = base::foldCaseUtf8(text);
  for (std::size_t i = 1; i < out.size(); ++i) {
    if (out[i] == ',' && isDigit(out[i - 1]) && (i + 1 == out.size() || isDigit(out[i + 1]))) out[i] = '.';
  }
  return out;
}

}  // namespace

std::vector<ToolListEntry> toolListEntries(const store::ToolList& saved, const store::ToolList& catalogue,
                                           ToolType type, std::string_view search,
                                           std::string_view currentId) {
  const std::string needle = searchForm(search);
  std::vector<ToolListEntry> out;
  // The search looks at the plain name, not the label, so typing "saved" does not match the
  // "Saved: " prefix. With no current id nothing is marked, not even a tool whose own id is empty.
  auto take = [&](const Tool& t, bool isSaved) {
    if (t.type != type) return;
    if (!needle.empty() && searchForm(t.name).find(needle) == std::string::npos) return;
    out.push_back({t, isSaved ? "Saved: " + t.name : t.name, !currentId.empty() && t.id == currentId});
  };
  for (const Tool& t : saved) take(t, true);
  for (const Tool& t : catalogue) take(t, false);
  return out;
}

std::optional<Tool> enterPick(const std::vector<ToolListEntry>& entries) {
  if (entries.size() != 1) return std::nullopt;
  return entries.front().tool;
}

ToolSectionVM toolSectionVM(const Layer& layer, records::Units units) {
  const Tool& t = layer.tool;
  ToolSectionVM vm;
  vm.types = toolTypesFor(layer);
  vm.type = t.type;
  vm.name = t.name;
  vm.showDiameter = t.type != ToolType::TurnTool;
  vm.diameter = t.diameter;
  // The count has no show flag of its own: flutesLabel stays empty for a type that is not a mill,
  // such as a tap.
  if (tooling::isMillToolType(t.type)) vm.flutesLabel = t.type == ToolType::FaceMill ? "Inserts" : "Flutes";
  vm.flutes = t.flutes;
  vm.showPitch = tooling::hasPitch(t.type);
  vm.tpi = units == records::Units::In;
  // A missing pitch counts as 0 and is never divided by: the inch view then has no value and the
  // millimetre view has 0. A pitch of 0.05 shows as 20 in the inch view and as 0.05 in the other.
  const double pitch = t.pitch.value_or(0);
  if (vm.tpi) {
    if (pitch > 0) vm.pitchValue = 1 / pitch;
  } else {
    vm.pitchValue = pitch > 0 ? pitch : 0;
  }
  vm.showTipAngle = tooling::hasTipAngle(t.type);
  vm.tipAngle = t.tipAngle.value_or(90);
  vm.grade = tooling::gradeOf(t);
  vm.showFeedType = t.type == ToolType::Custom;
  vm.feedMode = t.feedMode.value_or(records::FeedMode::Ipt);
  vm.showRemove = t.saved.value_or(false);
  vm.saveLabel = vm.showRemove ? "Save changes" : "Save tool";
  return vm;
}

int flutesFromEdit(std::optional<double> v) {
  if (!v) return 1;
  const double r = base::roundHalfUp(*v);
  // Written as a negation so that NaN also ends as 1. The upper limit is tested on the double, so
  // a huge entry never reaches the cast to int.
  if (!(r >= 1)) return 1;
  return r > tooling::kMaxCount ? tooling::kMaxCount : static_cast<int>(r);
}

std::optional<double> pitchFromEdit(std::optional<double> v, bool tpi) {
  if (!v || !(*v > 0)) return std::nullopt;
  return tpi ? 1 / *v : *v;
}

std::optional<double> tipAngleFromEdit(std::optional<double> v) {
  if (!v || !(*v > 0) || !(*v < 180)) return std::nullopt;
  return v;
}

void editToolName(store::ProjectStore& store, const std::string& name) {
  store.updateTool([&name](Tool& t) { t.name = name; });
}

void editDiameter(store::ProjectStore& store, std::optional<double> v) {
  // A blank diameter is stored as 0, while a blank pitch or tip angle changes nothing.
  // nameForSize() runs first so that it still sees the old diameter in the tool beside the new one
  // in d.
  store.updateTool([d = v.value_or(0), units = store.state().units](Tool& t) {
    t.name = tooling::nameForSize(t, d, units);
    t.diameter = d;
  });
}

void editFlutes(store::ProjectStore& store, std::optional<double> v) {
  store.updateTool([n = flutesFromEdit(v)](Tool& t) { t.flutes = n; });
}

void editPitch(store::ProjectStore& store, std::optional<double> v, bool tpi) {
  // A rejected value skips updateTool() altogether, so the store sees no edit.
  if (const auto p = pitchFromEdit(v, tpi)) store.updateTool([p](Tool& t) { t.pitch = p; });
}

void editTipAngle(store::ProjectStore& store, std::optional<double> v) {
  if (const auto a = tipAngleFromEdit(v)) store.updateTool([a](Tool& t) { t.tipAngle = a; });
}

void editGrade(store::ProjectStore& store, records::Grade grade) {
  store.updateTool([grade](Tool& t) { t.grade = grade; });
}

void editFeedMode(store::ProjectStore& store, records::FeedMode mode) {
  store.updateTool([mode](Tool& t) { t.feedMode = mode; });
}

}  // namespace quorrel::panels::operation
