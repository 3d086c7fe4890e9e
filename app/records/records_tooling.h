#pragma once
// Cutting-data records shared by the tool catalogue, the estimator and the
// store: tools, machines, port specs and material rows. Plain values; a
// change makes a new copy. Optional keys of a stored record are
// std::optional, so "absent" survives a read and write.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/records/extras.h"

namespace quorrel::records {

// ---------------------------------------------------------------- tools

// The 13 tool types in the order of the type menu. `Other` stands for a type
// text that only a hand-made file can carry; its text is kept in
// Tool::otherType so it is written back as read.
enum class ToolType {
  FaceMill,
  EndMill,
  ChamferMill,
  SpotDrill,
  Drill,
  Countersink,
  PortTool,
  Tap,
  Reamer,
  BoreBar,
  ThreadMill,
  TurnTool,
  Custom,
  Other,
};

inline constexpr std::array<ToolType, 13> toolTypes = {
    ToolType::FaceMill,    ToolType::EndMill,  ToolType::ChamferMill, ToolType::SpotDrill, ToolType::Drill,
    ToolType::Countersink, ToolType::PortTool, ToolType::Tap,         ToolType::Reamer,    ToolType::BoreBar,
    ToolType::ThreadMill,  ToolType::TurnTool, ToolType::Custom,
};

// Stored name of a type ("facemill", ...); "" for Other.
inline constexpr std::string_view toolTypeName(ToolType type) {
  switch (type) {
    case ToolType::FaceMill:
      return "facemill";
    case ToolType::EndMill:
      return "endmill";
    case ToolType::ChamferMill:
      return "chamfermill";
    case ToolType::SpotDrill:
      return "spotdrill";
    case ToolType::Drill:
      return "drill";
    case ToolType::Countersink:
      return "countersink";
    case ToolType::PortTool:
      return "porttool";
    case ToolType::Tap:
      return "tap";
    case ToolType::Reamer:
      return "reamer";
    case ToolType::BoreBar:
      return "borebar";
    case ToolType::ThreadMill:
      return "threadmill";
    case ToolType::TurnTool:
      return "turntool";
    case ToolType::Custom:
      return "custom";
    case ToolType::Other:
      return "";
  }
  return "";
}

// The type a stored name stands for; Other for any text outside the 13.
inline constexpr ToolType toolTypeFromName(std::string_view name) {
  for (ToolType t : toolTypes) {
    if (toolTypeName(t) == name) return t;
  }
  return ToolType::Other;
}

// How a tool's feed per revolution is formed: per tooth times the flutes,
// per revolution as given, or the thread pitch.
enum class FeedMode { Ipt, Ipr, Pitch };

inline constexpr std::string_view feedModeName(FeedMode mode) {
  switch (mode) {
    case FeedMode::Ipt:
      return "ipt";
    case FeedMode::Ipr:
      return "ipr";
    case FeedMode::Pitch:
      return "pitch";
  }
  return "ipt";
}

inline constexpr std::optional<FeedMode> feedModeFromName(std::string_view name) {
  for (FeedMode m : {FeedMode::Ipt, FeedMode::Ipr, FeedMode::Pitch}) {
    if (feedModeName(m) == name) return m;
  }
  return std::nullopt;
}

enum class Grade { Carbide, Hss };

inline constexpr std::string_view gradeName(Grade grade) {
  return grade == Grade::Carbide ? "carbide" : "hss";
}

inline constexpr std::optional<Grade> gradeFromName(std::string_view name) {
  if (name == "carbide") return Grade::Carbide;
  if (name == "hss") return Grade::Hss;
  return std::nullopt;
}

// The port a port tool cuts and its tap threads.
struct PortSpec {
  std::string label;       // standard, a space and the size: "SAE -8"
  std::string thread;      // thread designation: "3/4-16 UNF"
  double threadDia = 0;    // in
  double pitch = 0;        // in per thread
  double depth = 0;        // in, hole depth of the port tool
  double threadDepth = 0;  // in, hole depth of the port tap
  Extras extra;

  friend bool operator==(const PortSpec&, const PortSpec&) = default;
};

struct Tool {
  std::string id;
  std::string name;
  ToolType type = ToolType::FaceMill;
  std::string otherType;             // the stored type text when type is Other
  double diameter = 0;               // in; a port tool's cutter
  int flutes = 0;                    // flutes, or inserts of a face mill
  std::optional<double> pitch;       // in per thread: taps, thread mills
  std::optional<double> tipAngle;    // degrees: spot drills, countersinks, chamfer mills
  std::optional<PortSpec> port;      // port tools
  std::optional<FeedMode> feedMode;  // custom tools
  std::optional<Grade> grade;        // absent: hss for taps, carbide otherwise
  std::optional<bool> saved;         // present and true on a saved tool
  Extras extra;

  friend bool operator==(const Tool&, const Tool&) = default;
};

// The type text a tool is stored with.
inline std::string toolTypeText(const Tool& tool) {
  return tool.type == ToolType::Other ? tool.otherType : std::string(toolTypeName(tool.type));
}

// ---------------------------------------------------------------- machines

enum class MachineType { Mill, Lathe };

inline constexpr std::string_view machineTypeName(MachineType type) {
  return type == MachineType::Lathe ? "lathe" : "mill";
}

inline constexpr std::optional<MachineType> machineTypeFromName(std::string_view name) {
  if (name == "mill") return MachineType::Mill;
  if (name == "lathe") return MachineType::Lathe;
  return std::nullopt;
}

// A mill or lathe with its limits. The five optional times and positions are
// absent (or null) in older files; withMachineDefaults fills them.
struct Machine {
  std::string id;
  std::string name;
  MachineType type = MachineType::Mill;
  double toolChangeSec = 0;                 // s
  double rapidXY = 0;                       // in/min
  double rapidZ = 0;                        // in/min
  double maxRpm = 0;                        // rpm
  double maxFeed = 0;                       // in/min
  double clearanceHeight = 0;               // in
  double minRapidMoveSec = 0;               // s
  std::optional<double> hourlyRate;         // $/hr; absent or null: the remembered rate
  std::optional<double> tapDwellSec;        // s
  std::optional<double> toolChangeXY;       // in
  std::optional<double> toolChangeZ;        // in
  std::optional<double> peckPauseSec;       // s
  std::optional<double> chipBreakPauseSec;  // s
  std::optional<bool> saved;                // present and true on a saved machine
  Extras extra;

  friend bool operator==(const Machine&, const Machine&) = default;
};

// ---------------------------------------------------------------- materials

// Cutting speed and chip load of one tool family in one material. A chip
// load above 0 wins over the percentage of the diameter.
struct CuttingEntry {
  double sfm = 0;
  std::optional<double> chipLoad;          // in per tooth (mills) or per rev (drill)
  std::optional<double> chipLoadPctOfDia;  // the same as % of the tool diameter
  Extras extra;

  friend bool operator==(const CuttingEntry&, const CuttingEntry&) = default;
};

struct Cutting {
  CuttingEntry facemill;  // face mills
  CuttingEntry endmill;   // end, chamfer and thread mills
  CuttingEntry drill;     // drills, spot drills, countersinks, reamers, port tools
  Extras extra;

  friend bool operator==(const Cutting&, const Cutting&) = default;
};

struct Turning {
  double sfm = 0;            // OD roughing speed
  double roughIpr = 0;       // OD roughing feed, in/rev
  double finishSfm = 0;      // OD finishing speed
  double finishIpr = 0;      // OD finishing feed
  double boreSfm = 0;        // ID roughing speed
  double boreRoughIpr = 0;   // ID roughing feed
  double boreFinishSfm = 0;  // ID finishing speed
  double boreFinishIpr = 0;  // ID finishing feed
  Extras extra;

  friend bool operator==(const Turning&, const Turning&) = default;
};

// One row of the materials table.
struct Material {
  std::string id;
  std::string name;
  std::optional<bool> placeholder;  // read by no rule; carried as read
  Cutting cutting;
  std::optional<Turning> turning;
  double tapSfm = 0;
  Extras extra;

  friend bool operator==(const Material&, const Material&) = default;
};

}  // namespace quorrel::records
