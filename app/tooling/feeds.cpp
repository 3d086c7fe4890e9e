/*
 * Turns tool, material and machine figures into spindle speeds, feeds, pass counts and minutes,
 * with no state kept between calls. defaultCutting gives a surface speed and a feed per tooth or
 * revolution, speedsAndFeeds makes a limited rpm and feed of such figures, and the time functions
 * divide path lengths or hole depths by a feed. Lengths are inches and times minutes, while
 * dwells, pauses and minimum move times come in seconds.
 */
#include "app/tooling/feeds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/base/numbers.h"

namespace quorrel::tooling {

using records::ToolType;

namespace {

bool positive(double x) { return std::isfinite(x) && x > 0; }
double nonNegative(double x) { return positive(x) ? x : 0; }

// ceil(q - 1e-9), held to [1, kMaxCount]: a quotient a hair above a whole
// number from binary arithmetic must not add a pass.
int countUp(double q) {
  const double c = std::ceil(q - 1e-9);
  // Written as a negated test so that NaN also ends up as 1. The upper limit is checked before the
  // cast, because casting a double that does not fit an int is undefined.
  if (!(c >= 1)) return 1;
  return c >= kMaxCount ? kMaxCount : static_cast<int>(c);
}

}  // namespace

FeedMode feedModeOf(const records::Tool& tool) {
  switch (tool.type) {
    case ToolType::FaceMill:
    case ToolType::EndMill:
    case ToolType::ChamferMill:
    case ToolType::ThreadMill:
      return FeedMode::Ipt;
    case ToolType::Tap:
      return FeedMode::Pitch;
    case ToolType::Custom:
      return tool.feedMode.value_or(FeedMode::Ipt);
    default:
      return FeedMode::Ipr;
  }
}

HoleKind holeKindOf(const records::Tool& tool) {
  switch (tool.type) {
    case ToolType::Drill:
      return HoleKind::Drill;
    case ToolType::Tap:
      return HoleKind::Tap;
    case ToolType::SpotDrill:
    case ToolType::Countersink:
    case ToolType::Reamer:
    case ToolType::BoreBar:
    case ToolType::PortTool:
      return HoleKind::Plain;
    case ToolType::Custom:
      // A custom tool makes holes only when it is fed per revolution; set to feed per tooth or by
      // pitch it has no hole kind.
      return feedModeOf(tool) == FeedMode::Ipr ? HoleKind::Plain : HoleKind::None;
    default:
      return HoleKind::None;
  }
}

bool isMillToolType(ToolType type) {
  return type == ToolType::FaceMill || type == ToolType::EndMill || type == ToolType::ChamferMill ||
         type == ToolType::ThreadMill || type == ToolType::Custom;
}

bool hasTipAngle(ToolType type) {
  return type == ToolType::SpotDrill || type == ToolType::Countersink || type == ToolType::ChamferMill;
}

bool hasPitch(ToolType type) { return type == ToolType::Tap || type == ToolType::ThreadMill; }

Grade gradeOf(const records::Tool& tool) {
  if (tool.grade) return *tool.grade;
  return tool.type == ToolType::Tap ? Grade::Hss : Grade::Carbide;
}

double gradeFactor(const records::Tool& tool) {
  // The factors are relative to the grade gradeOf assumes when none is set, HSS for taps and
  // carbide for the rest, so a tool without a grade gets 1.0. An HSS end mill at 500 sfm drops to
  // 150, a carbide tap at 30 rises to 60.
  const Grade g = gradeOf(tool);
  if (tool.type == ToolType::Tap) return g == Grade::Carbide ? 2.0 : 1.0;
  return g == Grade::Hss ? 0.3 : 1.0;
}

double rpmFromSfm(double sfm, double diameter) {
  if (!positive(sfm) || !positive(diameter)) return 0;
  // Feet become inches and are divided by the circumference: 300 sfm on a 0.5 diameter is 3600 /
  // 1.5708, about 2292 rpm.
  return sfm * 12.0 / (std::numbers::pi * diameter);
}

double chipLoadFor(const records::CuttingEntry& entry, double diameter) {
  if (entry.chipLoad && positive(*entry.chipLoad)) return *entry.chipLoad;
  if (entry.chipLoadPctOfDia && std::isfinite(*entry.chipLoadPctOfDia) && positive(diameter)) {
    return base::roundTo(*entry.chipLoadPctOfDia / 100.0 * diameter, 4);
  }
  return 0;
}

CutSpeeds speedsAndFeeds(const CutRequest& r) {
  CutSpeeds out;
  out.rpm = rpmFromSfm(r.sfm, r.diameter);
  if (positive(r.maxRpm) && out.rpm > r.maxRpm) {
    out.rpm = r.maxRpm;
    out.rpmCapped = true;
  }
  double feed = 0;
  if (r.feedMode == FeedMode::Pitch) {
    const double pitch = r.pitch ? nonNegative(*r.pitch) : 0;
    feed = out.rpm * pitch;
    // A tap's feed is tied to its speed: the feed limit slows the spindle.
    if (positive(r.maxFeed) && feed > r.maxFeed && pitch > 0) {
      // With a 0.05 pitch, 2000 rpm needs a feed of 100; a limit of 50 brings the spindle down to
      // 1000 rpm, so feed is still rpm times pitch. rpmCapped is cleared because the feed limit
      // now sets the speed.
      feed = r.maxFeed;
      out.rpm = r.maxFeed / pitch;
      out.feedCapped = true;
      out.rpmCapped = false;
    }
  } else {
    const double overridePct =
        r.feedOverridePct && std::isfinite(*r.feedOverridePct) ? *r.feedOverridePct : 100.0;
    const double perRev = r.feedMode == FeedMode::Ipt ? r.feedPer * r.flutes : r.feedPer;
    feed = out.rpm * perRev * overridePct / 100.0;
    if (positive(r.maxFeed) && feed > r.maxFeed) {
      // Unlike with a tap, the spindle keeps its speed here and the chip just gets thinner.
      feed = r.maxFeed;
      out.feedCapped = true;
    }
  }
  out.feed = nonNegative(feed);
  return out;
}

int depthPassCount(double total, double perPass) {
  if (!positive(total) || !positive(perPass) || !(perPass < total)) return 1;
  return countUp(total / perPass);
}

double polylineLength(std::span<const records::Point> points) {
  double sum = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    sum += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  }
  return sum;
}

double pageToInches(double length, double ppi) { return positive(ppi) ? length / ppi : 0; }

double cutMinutes(double length, double passes, double feed) {
  if (!positive(length) || !positive(feed)) return 0;
  return length * std::max(1.0, std::isfinite(passes) ? passes : 1.0) / feed;
}

double approachAllowance(HoleKind kind) { return kind == HoleKind::Tap ? kTapApproach : kHoleApproach; }

double holeFeedMinutes(HoleKind kind, double depth, double feed, double dwellSec) {
  if (!positive(feed) || !positive(depth)) return 0;
  // A tap travels the depth and its approach twice, in and out at the same feed; the other kinds
  // are charged for the way in alone.
  if (kind == HoleKind::Tap) return 2.0 * (depth + kTapApproach) / feed + nonNegative(dwellSec) / 60.0;
  return (depth + kHoleApproach) / feed;
}

DrillCycleTime drillCycleTimes(records::DrillCycle cycle, double depth, double approach, double peck,
                               double feed, double rapidZ, double pauseSec) {
  DrillCycleTime out;
  if (!positive(feed) || !positive(depth)) return out;
  const double s = depth + nonNegative(approach);
  if (cycle == records::DrillCycle::G81 || !positive(peck) || peck >= s) {
    out.feedMin = s / feed;
    return out;
  }
  out.pecks = countUp(s / peck);
  const double c = out.pecks;
  const double l = c - 1;
  const double r = kPeckRetract;
  // Each of the l restarts begins r above the last bottom, so r is fed again each time. For g83
  // the tool goes out k * peck after peck k and comes back k * peck - r; summed over k = 1 to l
  // that is peck * c * l - l * r. With depth 1, approach 0.1 and peck 0.5, s is 1.1, c is 3 and l
  // is 2, giving 3 - 2r.
  out.feedMin = (s + l * r) / feed;
  // g73 only backs off to break the chip; g83 leaves the hole after each peck.
  const double rapidDistance = cycle == records::DrillCycle::G73 ? l * r : peck * c * l - l * r;
  out.betweenPecksMin = base::safeDiv(rapidDistance, rapidZ) + l * nonNegative(pauseSec) / 60.0;
  return out;
}

double rapidMinutes(double xyDistance, const records::Machine& machine) {
  const double xy = base::safeDiv(nonNegative(xyDistance), machine.rapidXY);
  const double z = base::safeDiv(2.0 * nonNegative(machine.clearanceHeight), machine.rapidZ);
  // The clearance height is covered up and down, and the minimum time applies even to a zero xy
  // distance, unlike in moveMinutes, which returns 0 for no move.
  return std::max(xy + z, nonNegative(machine.minRapidMoveSec) / 60.0);
}

double moveMinutes(double distance, double rate, double minSec) {
  if (!positive(distance) || !positive(rate)) return 0;
  return std::max(distance / rate, nonNegative(minSec) / 60.0);
}

CutDefaults defaultCutting(const records::Material& material, const records::Tool& tool) {
  const auto& cut = material.cutting;
  const double d = tool.diameter;
  const auto W = [](double x) { return base::roundHalfUp(x); };
  const auto F = [](double x) { return base::roundTo(x, 4); };
  const auto C = [d](const records::CuttingEntry& e) { return chipLoadFor(e, d); };
  const double turnSfm = material.turning ? material.turning->sfm : cut.facemill.sfm;

  CutDefaults rule;
  switch (tool.type) {
    case ToolType::FaceMill:
      rule = {cut.facemill.sfm, C(cut.facemill)};
      break;
    case ToolType::EndMill:
    case ToolType::ChamferMill:
      rule = {cut.endmill.sfm, C(cut.endmill)};
      break;
    case ToolType::Drill:
    case ToolType::SpotDrill:
      rule = {cut.drill.sfm, C(cut.drill)};
      break;
    case ToolType::Countersink:
      rule = {W(cut.drill.sfm * 0.5), F(C(cut.drill) * 0.5)};
      break;
    case ToolType::Reamer:
      rule = {W(cut.drill.sfm * 0.5), F(C(cut.drill) * 2)};
      break;
    case ToolType::PortTool:
      rule = {W(cut.drill.sfm * 0.6), 0.004};
      break;
    case ToolType::BoreBar:
      rule = {W(turnSfm * 0.8), 0.004};
      break;
    case ToolType::Tap:
      rule = {material.tapSfm, 0};
      break;
    case ToolType::ThreadMill:
      rule = {cut.endmill.sfm, F(C(cut.endmill) * 0.5)};
      break;
    case ToolType::TurnTool:
      rule = {turnSfm, material.turning ? material.turning->roughIpr : 0.012};
      break;
    case ToolType::Custom:
    case ToolType::Other:
      // A type outside the 13 (hand-made files only) is fed per rev, so it
      // gets the custom rule for that mode: the drill's.
      rule = feedModeOf(tool) == FeedMode::Ipr ? CutDefaults{cut.drill.sfm, C(cut.drill)}
                                               : CutDefaults{cut.endmill.sfm, C(cut.endmill)};
      break;
  }
  // The grade scales the surface speed alone, after the choice by type; the feed per tooth or
  // revolution is left as it is.
  const double sfm = W(rule.sfm * gradeFactor(tool));
  return {std::isfinite(sfm) ? sfm : 0, std::isfinite(rule.feedPer) ? rule.feedPer : 0};
}

double effectiveDiameter(const records::Tool& tool, double depth) {
  const bool pointed = tool.type == ToolType::SpotDrill || tool.type == ToolType::Countersink;
  if (!pointed || !tool.tipAngle || !positive(depth)) return tool.diameter;
  const double tip = *tool.tipAngle;
  // Outside (0, 180) the tangent turns negative or huge: no usable point.
  if (!(tip > 0 && tip < 180)) return tool.diameter;
  // The width of the cone at the given depth: a 90 degree tip 0.1 deep cuts 2 * 0.1 * tan 45 = 0.2
  // across, and min holds it to the tool's diameter once the cone is fully in.
  return std::min(tool.diameter, 2.0 * depth * std::tan(tip / 2.0 * std::numbers::pi / 180.0));
}

std::string formatMinSec(double seconds) {
  // Rounds to whole seconds before splitting, so 59.6 becomes 60 and prints as 1:00, not 0:60.
  // Minutes are not split into hours: 3600 gives 60:00.
  const double s = std::isfinite(seconds) ? std::max(0.0, base::roundHalfUp(seconds)) : 0.0;
  const double rest = std::fmod(s, 60.0);  // exact, even for huge counts
  const double minutes = std::floor(s / 60.0);
  std::string out = base::fixedText(minutes, 0);
  out += ':';
  if (rest < 10) out += '0';
  out += base::fixedText(rest, 0);
  return out;
}

}  // namespace quorrel::tooling
