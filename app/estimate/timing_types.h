#pragma once
// What the estimator gives for a layer and a setup. Times are unrounded
// minutes; only their display rounds them.

#include <optional>
#include <string>
#include <vector>

#include "app/records/records.h"

namespace quorrel::estimate {

// Which limit bounds a lathe spindle: the machine's, or the setup's (typed
// G50 or the automatic work-holding limit).
enum class RpmCapBy { Machine, G50 };

struct LayerTiming {
  records::Tool tool;
  records::Material material;  // the materials-table row used
  bool contourPass = false;    // lathe: a roughing layer added its contour pass
  double faceFrom = 0;         // lathe face cycle: outer radius cut, in
  double faceTo = 0;           // lathe face cycle: inner radius, in
  records::FeedMode feedMode = records::FeedMode::Ipt;
  bool isHoleTool = false;
  double sfm = 0;      // speed used
  double feedPer = 0;  // chip load used, in per tooth or per rev
  double defaultSfm = 0;
  double defaultFeedPer = 0;
  double rpm = 0;   // after the limits
  double feed = 0;  // in/min after the limits; the area feed of a pocket or perimeter
  bool rpmCapped = false;
  bool feedCapped = false;           // of the base feed, also for an area feed
  std::optional<RpmCapBy> rpmCapBy;  // lathe only
  double pathLengthIn = 0;           // one depth level (mill), the whole cut (lathe)
  int passes = 0;
  int holes = 0;
  int pecks = 1;
  std::optional<double> clearAreaIn2;  // pocket and perimeter layers
  std::optional<double> entryMin;      // entry and lead minutes within cutTimeMin
  std::optional<double> feedFactor;    // area feed / base feed
  bool noStock = false;                // perimeter layer without a closed stock shape
  double cutTimeMin = 0;
  double rapidTimeMin = 0;
  double totalTimeMin = 0;
};

struct SetupTiming {
  std::vector<LayerTiming> layers;  // one per layer, in order, hidden ones too
  int toolChanges = 0;              // tool loads; the first cutting layer counts
  double toolChangeMin = 0;
  double cutMin = 0;
  double rapidMin = 0;
  double totalMin = 0;
};

// What makes two tools the same tool: type, trimmed lower-case name,
// diameter, flutes and pitch. Compared only, never stored.
struct ToolKey {
  std::string type;
  std::string name;
  double diameter = 0;
  int flutes = 0;
  double pitch = 0;
  friend bool operator==(const ToolKey&, const ToolKey&) = default;
};

ToolKey toolKey(const records::Tool& tool);

// Any number of a timing that bad input made infinite or NaN becomes 0, so
// one damaged value never poisons a setup's or a quote's sums.
void zeroNonFinite(LayerTiming& t);

// The layer's peck depth when above 0, else a quarter of the tool diameter.
double effectivePeckDepth(const records::Layer& layer);

}  // namespace quorrel::estimate
