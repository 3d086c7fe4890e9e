#pragma once
// The operation kinds a user adds work by ("Face", "Pocket", "Turn OD", ...)
// and the common tap sizes. Constant tables, read in order; the labels and
// hints are user texts and live only here.

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/records/records.h"

namespace quorrel::tooling {

struct MillOperationKind {
  std::string_view kind;                // stored on the layer as `op`
  std::string_view label;               // button text and the new layer's name
  records::ToolType tool;               // the tool type the kind works with
  std::string_view first;               // default tool id; empty: the user picks a size
  std::optional<records::MillCut> cut;  // mill cut the layer starts with
  bool main;                            // one of the bar's main buttons
  bool askTool;                         // adding it first asks for the tool size
  std::string_view hint;                // tooltip
};

struct LatheOperationKind {
  std::string_view kind;
  std::string_view label;
  std::array<records::LatheCycle, 2> cycleSlots;  // lathe cycles of its layers
  std::size_t cycleCount;
  std::string_view hint;

  // The cycles of the layers it creates, in order; a second one finishes
  // the profile the first roughs.
  constexpr std::span<const records::LatheCycle> cycles() const { return {cycleSlots.data(), cycleCount}; }
};

struct TapSize {
  std::string_view label;
  std::string_view id;  // a catalogue tap
};

using records::LatheCycle;
using records::MillCut;
using records::ToolType;

inline constexpr std::array<MillOperationKind, 10> millOperationKinds = {{
    {"face", "Face", ToolType::FaceMill, "facemill:3", std::nullopt, true, false,
     "Face the top of the part. Click the start and end of each pass."},
    {"contour", "Contour", ToolType::EndMill, "endmill:8", MillCut::Contour, true, false,
     "Cut along a line with the cutter beside it: the outside of a part, a step, a wall."},
    {"pocket", "Pocket", ToolType::EndMill, "endmill:8", MillCut::Pocket, true, false,
     "Clear out a closed shape. Trace the pocket wall."},
    {"drill", "Drill", ToolType::Drill, "drill:f16", std::nullopt, true, true,
     "Drill holes. Pick the drill, then click each hole."},
    {"slot", "Slot", ToolType::EndMill, "endmill:8", std::nullopt, false, false,
     "Run the cutter down the middle of a slot. Click the two ends."},
    {"chamfer", "Chamfer", ToolType::ChamferMill, "chamfermill:0.5", MillCut::Contour, false, false,
     "Break an edge. Trace the edge the chamfer mill follows."},
    {"perimeter", "Rough the outside", ToolType::EndMill, "endmill:8", MillCut::Perimeter, false, false,
     "Clear everything between the stock and the part's outside. Trace the outside as a closed shape."},
    {"spot", "Spot drill", ToolType::SpotDrill, "spotdrill:0.5", std::nullopt, false, false,
     "Spot holes before drilling. Click each hole."},
    {"ream", "Ream", ToolType::Reamer, "", std::nullopt, false, true,
     "Ream holes to size. Pick the reamer, then click each hole."},
    {"countersink", "Countersink", ToolType::Countersink, "", std::nullopt, false, true,
     "Countersink holes. Click each hole."},
}};

inline constexpr std::array<LatheOperationKind, 7> latheOperationKinds = {{
    {"l-face",
     "Face",
     {LatheCycle::Face, {}},
     1,
     "Face the end of the part. It uses the stock drawn for the setup."},
    {"l-od",
     "Turn OD",
     {LatheCycle::OdRough, LatheCycle::OdFinish},
     2,
     "Rough and finish the outside. Trace the profile once and both follow it."},
    {"l-drill", "Drill", {LatheCycle::Drill, {}}, 1, "Drill on center. Type the drill size and depth."},
    {"l-bore",
     "Bore",
     {LatheCycle::IdRough, LatheCycle::IdFinish},
     2,
     "Rough and finish the inside. Trace the bore once and both follow it."},
    {"l-groove", "Groove", {LatheCycle::Groove, {}}, 1, "Cut a groove. Draw a box over it."},
    {"l-thread",
     "Thread",
     {LatheCycle::Thread, {}},
     1,
     "Cut a thread. Trace along the length of the thread."},
    {"l-cutoff",
     "Cut off",
     {LatheCycle::Cutoff, {}},
     1,
     "Part off. Draw a box where the cutoff tool goes in."},
}};

inline constexpr std::array<TapSize, 13> tapShortlist = {{
    {"#6-32", "tap:unc#6-32"},
    {"#8-32", "tap:unc#8-32"},
    {"#10-24", "tap:unc#10-24"},
    {"#10-32", "tap:unf#10-32"},
    {"1/4-20", "tap:unc1/4-20"},
    {"5/16-18", "tap:unc5/16-18"},
    {"3/8-16", "tap:unc3/8-16"},
    {"1/2-13", "tap:unc1/2-13"},
    {"M4", "tap:m4x0.7"},
    {"M5", "tap:m5x0.8"},
    {"M6", "tap:m6x1"},
    {"M8", "tap:m8x1.25"},
    {"M10", "tap:m10x1.5"},
}};

// The kind with this key, or nullptr.
const MillOperationKind* findMillOperationKind(std::string_view kind);
const LatheOperationKind* findLatheOperationKind(std::string_view kind);

// The mill add-operation bar: the main buttons, then (after the tapped-hole
// button) a menu of the kinds that need no size, then the kinds that ask
// for one (and then the port button).
enum class AddBarGroup { Main, Menu, AskSize };
AddBarGroup addBarGroupOf(const MillOperationKind& kind);
std::vector<const MillOperationKind*> millKindsIn(AddBarGroup group);

}  // namespace quorrel::tooling
