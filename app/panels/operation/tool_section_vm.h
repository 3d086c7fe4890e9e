#pragma once
// The tool block's view model: the tool types a layer offers, the searchable
// list of saved and built-in tools, the size fields by tool type and their
// edit rules. Plain C++.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records/records.h"
#include "app/store/store.h"

namespace quorrel::panels::operation {

// The types the "Tool type" drop-down offers for a layer, in menu order.
std::vector<records::ToolType> toolTypesFor(const records::Layer& layer);

struct ToolListEntry {
  records::Tool tool;
  std::string label;  // "Saved: <name>" for a saved tool
  bool selected = false;
  friend bool operator==(const ToolListEntry&, const ToolListEntry&) = default;
};

inline constexpr std::string_view kNotInTheList = "Not in the list. Fill in the tool below.";

// Saved tools, then catalogue tools, of the type whose names contain the
// search text (letters compared without case, and a decimal comma as the
// point); the entry of `currentId` is marked selected.
std::vector<ToolListEntry> toolListEntries(const store::ToolList& saved, const store::ToolList& catalogue,
                                           records::ToolType type, std::string_view search,
                                           std::string_view currentId = {});

// What Enter picks: the only entry, or nothing when there are more or none.
std::optional<records::Tool> enterPick(const std::vector<ToolListEntry>& entries);

struct ToolSectionVM {
  std::vector<records::ToolType> types;
  records::ToolType type = records::ToolType::EndMill;
  std::string name;
  bool showDiameter = false;
  double diameter = 0;
  std::optional<std::string> flutesLabel;  // "Flutes" or "Inserts"
  int flutes = 0;
  bool showPitch = false;
  bool tpi = true;                   // inches: threads per inch; millimetres: pitch
  std::optional<double> pitchValue;  // TPI (1/pitch), or the pitch in inches
  bool showTipAngle = false;
  double tipAngle = 90;
  records::Grade grade = records::Grade::Carbide;
  bool showFeedType = false;
  records::FeedMode feedMode = records::FeedMode::Ipt;
  std::string saveLabel;  // "Save changes" or "Save tool"
  bool showRemove = false;
};

ToolSectionVM toolSectionVM(const records::Layer& layer, records::Units units);

// ---- edit rules ----------------------------------------------------------------

// Flutes: rounded, at least 1; blank is 1.
int flutesFromEdit(std::optional<double> v);
// A typed TPI (inches) gives the pitch 1/TPI; a typed pitch (millimetre
// view, already in inches) itself. Blank or 0 leaves the pitch alone.
std::optional<double> pitchFromEdit(std::optional<double> v, bool tpi);
// A tip angle strictly between 0 and 180, else the angle stays.
std::optional<double> tipAngleFromEdit(std::optional<double> v);

void editToolName(store::ProjectStore& store, const std::string& name);
void editDiameter(store::ProjectStore& store, std::optional<double> v);
void editFlutes(store::ProjectStore& store, std::optional<double> v);
void editPitch(store::ProjectStore& store, std::optional<double> v, bool tpi);
void editTipAngle(store::ProjectStore& store, std::optional<double> v);
void editGrade(store::ProjectStore& store, records::Grade grade);
void editFeedMode(store::ProjectStore& store, records::FeedMode mode);

}  // namespace quorrel::panels::operation
