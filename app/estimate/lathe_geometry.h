#pragma once
// Lathe geometry: the (z, r) frame along a centerline, stock boxes, and the
// radius lookups and envelopes of turned profiles. z runs along the spindle
// axis from the face end into the part; r is the distance from the axis.
// Lengths are inches in (z, r) terms and page units on the page.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/records/records.h"

namespace quorrel::estimate {

using records::Point;

struct ZrPoint {
  double z = 0;
  double r = 0;
  friend bool operator==(const ZrPoint&, const ZrPoint&) = default;
};

// A bar stock: radius and length along the axis.
struct LatheStock {
  double r = 0;
  double len = 0;
  friend bool operator==(const LatheStock&, const LatheStock&) = default;
};

using ZrSegment = std::pair<ZrPoint, ZrPoint>;

enum class RadiusMode { Max, Min };

// Largest ("max") or smallest ("min") radius offered at z by the segments of
// the list whose z span holds z; none when no segment holds it.
std::optional<double> radiusAt(const std::vector<ZrPoint>& points, double z, RadiusMode mode);

// The radius a single segment offers at z (interpolated); both ends' radii
// for a segment without z extent. Shared by every sampled lookup so that
// they all agree with radiusAt to the last bit.
struct SegmentRadii {
  int count = 0;  // 0: the segment does not hold z
  double r1 = 0;
  double r2 = 0;
};
SegmentRadii segmentRadiiAt(const ZrPoint& p, const ZrPoint& q, double z);

// The outer ("max") or inner ("min") envelope of a set of segments, sampled
// every 0.01 in and with collinear runs merged. With a range, only the part
// between range.first and range.second is kept.
std::vector<ZrPoint> profileEnvelope(const std::vector<ZrSegment>& segments,
                                     RadiusMode mode = RadiusMode::Max,
                                     std::optional<std::pair<double, double>> range = std::nullopt);

// The wall of a cored hole read from an imported outline, ending where the
// outline first meets the axis.
std::vector<ZrPoint> coredHoleProfile(const std::vector<ZrSegment>& segments);

// True when every segment middle of `inner` lies at least 0.005 in inside
// the outer profile.
bool isInsideProfile(const std::vector<ZrPoint>& outer, const std::vector<ZrPoint>& inner);

// The list in ascending z (reversed when its first z is above its last).
std::vector<ZrPoint> ascendingZ(std::vector<ZrPoint> points);

enum class TurnSide { Od, Id };

// The profile a tool cuts when it cannot undercut: the running largest (od)
// or smallest (id) radius along the list.
std::vector<ZrPoint> monotoneEnvelope(const std::vector<ZrPoint>& points, TurnSide side);

// The nine lathe cycles, in menu order, with their labels.
struct LatheCycleLabel {
  records::LatheCycle cycle;
  std::string_view label;
};
const std::vector<LatheCycleLabel>& latheCycles();
// The label of a cycle ("OD rough"); of a stored cycle text, "Turn" for any
// text outside the nine.
std::string cycleLabel(records::LatheCycle cycle);
std::string cycleLabel(std::string_view cycle);

}  // namespace quorrel::estimate
