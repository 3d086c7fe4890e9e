#pragma once
// Speeds, feeds and the time primitives every machining time is built from.
// Pure and allocation-free (but formatMinSec): they run for every layer on
// every change. Lengths in inches, speeds in sfm and rpm, feeds in ipm,
// times in minutes unless a name says seconds. Bad input gives 0.

#include <optional>
#include <span>
#include <string>

#include "app/base/numbers.h"
#include "app/records/records.h"

namespace quorrel::tooling {

using records::FeedMode;
using records::Grade;

// How a tool works a hole, or None when it cuts along paths.
enum class HoleKind { None, Drill, Tap, Plain };

// Clearance above the previous peck's bottom, and a chip-break retract.
inline constexpr double kPeckRetract = 0.02;
// Approach added to the depth of a tapped hole, and of every other hole.
inline constexpr double kTapApproach = 0.25;
inline constexpr double kHoleApproach = 0.125;
// A count that no real job reaches; keeps absurd inputs finite and defined.
inline constexpr int kMaxCount = 1'000'000;

FeedMode feedModeOf(const records::Tool& tool);
HoleKind holeKindOf(const records::Tool& tool);
bool isMillToolType(records::ToolType type);
bool hasTipAngle(records::ToolType type);
bool hasPitch(records::ToolType type);
Grade gradeOf(const records::Tool& tool);
double gradeFactor(const records::Tool& tool);

double rpmFromSfm(double sfm, double diameter);
// Chip load of a material entry for a diameter: the entry's chip load when
// above 0, else the percentage of the diameter to 4 decimals.
double chipLoadFor(const records::CuttingEntry& entry, double diameter);

struct CutRequest {
  double sfm = 0;
  double diameter = 0;
  FeedMode feedMode = FeedMode::Ipt;
  double feedPer = 0;  // in per tooth or per rev
  int flutes = 1;
  std::optional<double> pitch;            // in per thread
  double maxRpm = 0;                      // 0: no limit
  double maxFeed = 0;                     // 0: no limit
  std::optional<double> feedOverridePct;  // absent: 100
};

struct CutSpeeds {
  double rpm = 0;
  double feed = 0;  // ipm, never negative
  bool rpmCapped = false;
  bool feedCapped = false;
};

CutSpeeds speedsAndFeeds(const CutRequest& request);

// Passes needed to reach a depth; 1 when there is nothing to split.
int depthPassCount(double total, double perPass);
double polylineLength(std::span<const records::Point> points);
double pageToInches(double length, double ppi);
double cutMinutes(double length, double passes, double feed);
double approachAllowance(HoleKind kind);
double holeFeedMinutes(HoleKind kind, double depth, double feed, double dwellSec = 0);

struct DrillCycleTime {
  int pecks = 1;
  double feedMin = 0;
  double betweenPecksMin = 0;
};

// G81 drills straight, G83 pecks with a full retract, G73 breaks chips.
// pauseSec is the machine's pause for the cycle.
DrillCycleTime drillCycleTimes(records::DrillCycle cycle, double depth, double approach, double peck,
                               double feed, double rapidZ, double pauseSec);

// One rapid move between cuts: across, up to the clearance plane and down.
double rapidMinutes(double xyDistance, const records::Machine& machine);
double moveMinutes(double distance, double rate, double minSec);

struct CutDefaults {
  double sfm = 0;      // whole sfm
  double feedPer = 0;  // in per tooth or per rev
};

// The material's speed and feed for a tool, the speed scaled by its grade.
CutDefaults defaultCutting(const records::Material& material, const records::Tool& tool);

// The widest cut of a pointed tool sunk to a depth.
double effectiveDiameter(const records::Tool& tool, double depth);

// Minutes to whole seconds (0 for non-finite or non-positive).
using base::toSeconds;

// Whole seconds as minutes:seconds ("0:05", "75:00"); never hours.
std::string formatMinSec(double seconds);

}  // namespace quorrel::tooling
