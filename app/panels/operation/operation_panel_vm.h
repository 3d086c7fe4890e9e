#pragma once
// The operation panel's view model: which blocks the active layer shows, the
// header time and hint, the hole and depth blocks, the speeds and feeds with
// their warnings, and the description. Plain C++; the widget only copies
// these values onto its children. The edit rules turn a field's report into
// the store change it stands for.

#include <optional>
#include <string>

#include "app/estimate/timing_types.h"
#include "app/store/store.h"
#include "app/store/store_state.h"

namespace quorrel::panels::operation {

// The layer kind the blocks follow; the tool decides it, not the operation
// that made the layer.
enum class LayerKind { MillPath, MillHole, LatheDrill, LatheOther };

struct HoleBlockVM {
  bool scaleWarn = false;  // "Scale the print first ..."
  bool pickPressed = false;
  bool pickEnabled = false;
  bool showClear = false;
  bool clearEnabled = false;
  // Holes picked on the print: the count line replaces the "Number of holes" field.
  std::optional<int> picked;
  double holeCount = 0;
};

struct DepthBlockVM {
  bool hole = false;
  // Hole tools.
  std::string holeDepthLabel;
  double holeDepth = 0;
  bool drill = false;
  records::DrillCycle cycle = records::DrillCycle::G81;
  bool deepWarn = false;
  bool showPeck = false;
  std::optional<double> peckDepth;
  std::string peckPlaceholder;
  int pecks = 0;
  std::string note;
  // Path tools.
  double totalDepth = 0;
  std::optional<double> depthPerPass;  // blank when 0
};

struct SpeedsVM {
  std::optional<double> sfm;
  std::string sfmPlaceholder;
  bool pitchFeed = false;  // feed follows the thread pitch: no feed fields
  std::string feedPerLabel;
  std::string feedPerUnit;
  std::optional<double> chipLoad;
  std::string chipPlaceholder;
  double feedOverridePct = 100;
  std::string rpmLabel;
  std::string rpmText;
  std::optional<std::string> rpmWarn;
  std::string feedText;
  std::string feedUnit;
  std::optional<std::string> feedWarn;
};

struct DescriptionVM {
  std::string name;
  bool hole = false;
  std::string holesText;
  std::string pathLengthText;
  std::string lengthUnit;
  std::string passesText;
  // "<cut> cutting plus <rapid> rapid." while something is cut.
  std::optional<std::string> cutRapidLine;
};

struct OperationPanelVM {
  LayerKind kind = LayerKind::MillPath;
  bool hole = false;
  bool lathe = false;
  std::string layerName;
  std::string layerColor;
  std::string timeText;
  std::optional<std::string> hint;
  bool locked = false;

  bool showMill() const { return !lathe && !hole; }
  bool showHoles() const { return hole && !lathe; }
  bool showDepth() const { return !lathe; }

  HoleBlockVM holes;
  DepthBlockVM depth;
  SpeedsVM speeds;
  DescriptionVM description;
};

inline constexpr std::string_view kLockedNote = "This layer is locked. Unlock it to draw on it.";
inline constexpr std::string_view kScaleFirst = "Scale the print first: the Scale step at the top.";
inline constexpr std::string_view kDeepHoleWarning =
    "This hole is more than 4 diameters deep. A peck cycle is likely.";

// True when the current page has a scale.
bool pageScaled(const store::State& s);

// The panel for the active layer of `s` with its timing (null: nothing timed).
OperationPanelVM operationPanelVM(const store::State& s, const estimate::LayerTiming* timing);

// ---- edit rules: a field's report to the value stored ----------------------

// Surface speed, chip load and peck depth: a value above 0, else the default (null).
std::optional<double> overrideFromEdit(std::optional<double> v);
// Feed override: a blank, or a 0 that would quote the layer at no cutting
// time, stores 100.
double feedOverrideFromEdit(std::optional<double> v);
// Number of holes: rounded, at least 0; blank is 0.
int holeCountFromEdit(std::optional<double> v);

// ---- actions -----------------------------------------------------------------

void editHoleCount(store::ProjectStore& store, std::optional<double> v);
void editHoleDepth(store::ProjectStore& store, std::optional<double> v);
void editTotalDepth(store::ProjectStore& store, std::optional<double> v);
void editDepthPerPass(store::ProjectStore& store, std::optional<double> v);
void editPeckDepth(store::ProjectStore& store, std::optional<double> v);
void editDrillCycle(store::ProjectStore& store, records::DrillCycle cycle);
void editSfm(store::ProjectStore& store, std::optional<double> v);
void editChipLoad(store::ProjectStore& store, std::optional<double> v);
void editFeedOverride(store::ProjectStore& store, std::optional<double> v);
void editLayerName(store::ProjectStore& store, const std::string& name);
// "Pick holes": draw, or back to pan when drawing.
void togglePickHoles(store::ProjectStore& store);

}  // namespace quorrel::panels::operation
