/*
 * Turns (z, r) profiles into roughing passes, groove plunges and thread pass counts, with cutting
 * minutes and path lengths. Timing goes through one feed function that depends on the radius and
 * applies the spindle speed and feed caps. Roughing lays out radii from the stock to the final
 * radius, samples the profile once, then walks along z at each radius collecting runs of material.
 * The groove functions build plunge and finish paths and time them with the same path function. No
 * state is kept between calls, and caps on steps, samples and passes bound the work.
 */
#include "app/estimate/lathe_passes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/tooling/feeds.h"

namespace quorrel::estimate {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kSampleStep = 0.005;  // roughing z step
constexpr double kTolerance = 0.003;   // slack against the part and the stock outline
constexpr double kShortestRun = 0.02;  // runs not longer are dropped
constexpr double kPassSlack = 0.05;    // taken off before the pass count rounds up
constexpr double kProfileStep = 0.05;  // longest step fed at one feed
constexpr double kGrooveStep = 0.8;    // plunges at 80 % of the tool width
constexpr double kGrooveClearance = 0.02;
constexpr double kThreadDepthFactor = 0.6134;
constexpr double kThreadInfeed = 0.004;
constexpr double kEdgeNudge = 1e-6;

// Caps that keep absurd input (a wrong scale, a tiny depth of cut) from
// hanging the interface; sensible parts stay far below them.
constexpr int kMaxStepsPerSegment = 4000;  // 200 in at 0.05
constexpr int kMaxRoughSamples = 200000;   // 1000 in at 0.005
constexpr int kMaxRoughPasses = 2000;
constexpr double kRoughWorkBudget = 4e6;  // passes x samples
constexpr int kMaxGroovePlunges = 2000;

bool finitePositive(double x) { return std::isfinite(x) && x > 0; }

// Whole count of a quotient, clamped before it reaches int.
int clampedCeil(double x, int cap) {
  // NaN gives 0 here and infinity gives the cap below, so the cast sees only values that fit an
  // int.
  if (!(x > 0)) return 0;
  if (x >= cap) return cap;
  return static_cast<int>(std::ceil(x));
}

// Per-sample radius of a (z, r) list at z = t x step, t = 0 ... samples,
// exactly as radiusAt gives it; each segment touches only its own samples.
struct SampledRadius {
  std::vector<double> r;
  // Marks samples that some segment holds; a radius of 0 is a valid value and cannot mean "none".
  std::vector<char> has;
};

SampledRadius sampleRadius(const std::vector<ZrPoint>& pts, double step, int samples, RadiusMode mode) {
  SampledRadius out;
  if (samples < 0) return out;
  const auto n = static_cast<std::size_t>(samples) + 1;
  out.r.assign(n, 0);
  out.has.assign(n, 0);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const ZrPoint& p = pts[i];
    const ZrPoint& q = pts[i + 1];
    const double lo = std::min(p.z, q.z);
    const double hi = std::max(p.z, q.z);
    // Infinite ends could not be turned into sample numbers.
    if (!std::isfinite(lo) || !std::isfinite(hi)) continue;
    // A sample range one wider than needed; segmentRadiiAt decides exactly.
    const double tLo = std::floor(lo / step) - 1;
    const double tHi = std::ceil(hi / step) + 1;
    // Range checks are done in double, before the casts, since a far-off segment may exceed int.
    if (tHi < 0 || tLo > samples) continue;
    const int from = tLo < 0 ? 0 : static_cast<int>(tLo);
    const int to = tHi > samples ? samples : static_cast<int>(tHi);
    for (int t = from; t <= to; ++t) {
      // The position is t * step, not a running sum, so it matches the z the roughing walk
      // computes for the same t.
      const SegmentRadii s = segmentRadiiAt(p, q, t * step);
      for (int k = 0; k < s.count; ++k) {
        const double v = k == 0 ? s.r1 : s.r2;
        const auto idx = static_cast<std::size_t>(t);
        if (!out.has[idx]) {
          out.r[idx] = v;
          out.has[idx] = 1;
        } else if (mode == RadiusMode::Max ? v > out.r[idx] : v < out.r[idx]) {
          out.r[idx] = v;
        }
      }
    }
  }
  return out;
}

}  // namespace

double turnRpm(double r, const TurnParams& params) {
  // On the axis no finite speed gives the surface speed, so the value is infinite until the
  // spindle cap applies.
  double rpm = r > 0 ? tooling::rpmFromSfm(params.sfm, 2 * r) : kInf;
  if (params.maxRpm > 0 && rpm > params.maxRpm) rpm = params.maxRpm;
  return rpm;
}

// Returns 0 without a usable feed per turn or speed. With neither cap set it can be infinite on
// the axis, so callers test the result with finitePositive before dividing by it.
double feedAtRadius(double r, const TurnParams& params) {
  if (!(params.ipr > 0)) return 0;
  const double rpm = turnRpm(r, params);
  if (!(rpm > 0)) return 0;
  double feed = rpm * params.ipr;
  if (params.maxFeed > 0 && feed > params.maxFeed) feed = params.maxFeed;
  return feed;
}

// A pass stays at one radius, so a single feed covers its whole length. A result of 0 can also
// mean that no usable feed exists.
double passMinutes(const RoughingPass& pass, const TurnParams& params) {
  const double feed = feedAtRadius(pass.r, params);
  if (!finitePositive(feed)) return 0;
  const double m = pass.len / feed;
  return std::isfinite(m) ? m : 0;
}

double pathMinutes(const std::vector<ZrPoint>& points, const TurnParams& params) {
  double total = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const ZrPoint& p = points[i];
    const ZrPoint& q = points[i + 1];
    const double len = std::hypot(q.z - p.z, q.r - p.r);
    if (!finitePositive(len)) continue;
    // The feed changes with the radius, so a segment is cut into short steps, each timed at the
    // feed of its middle. A length of 0.12 gives 2.4, hence 3 steps of 0.04 with middles at 1/6,
    // 1/2 and 5/6.
    const int n = std::max(1, clampedCeil(len / kProfileStep, kMaxStepsPerSegment));
    for (int k = 0; k < n; ++k) {
      const double f = (k + 0.5) / n;
      const double feed = feedAtRadius(p.r + (q.r - p.r) * f, params);
      if (finitePositive(feed)) total += len / n / feed;
    }
  }
  return total;
}

double zrLength(const std::vector<ZrPoint>& points) {
  double total = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double d = std::hypot(points[i + 1].z - points[i].z, points[i + 1].r - points[i].r);
    if (std::isfinite(d)) total += d;
  }
  return total;
}

std::vector<RoughingPass> roughingPasses(TurnSide kind, const LatheStock& stock,
                                         const std::vector<ZrPoint>& profile, double doc, double allowance,
                                         bool undercuts, const std::vector<ZrPoint>& boundary) {
  std::vector<RoughingPass> out;
  if (!finitePositive(doc) || profile.size() < 2 || !finitePositive(stock.len) || !std::isfinite(stock.r)) {
    return out;
  }
  if (!std::isfinite(allowance)) allowance = 0;
  const bool od = kind == TurnSide::Od;
  double zLo = profile.front().z, zHi = profile.front().z;
  double rLo = profile.front().r, rHi = profile.front().r;
  for (const ZrPoint& p : profile) {
    zLo = std::min(zLo, p.z);
    zHi = std::max(zHi, p.z);
    rLo = std::min(rLo, p.r);
    rHi = std::max(rHi, p.r);
  }
  if (!std::isfinite(zLo) || !std::isfinite(zHi) || !std::isfinite(rLo) || !std::isfinite(rHi)) return out;
  // The last pass aims at the profile's deepest radius plus allowance; where the part stands
  // higher, the walk below stops the pass.
  const double finalR = od ? rLo + allowance : rHi - allowance;
  if (od ? finalR >= stock.r : finalR <= stock.r) return out;

  // The slack lets the last pass cut up to 5 % of doc deeper instead of adding a sliver. With doc
  // 0.1, a depth of 0.404 gives 4.04 - 0.05, so 4 passes, while 0.41 gives 4.05, so 5.
  const int count = std::max(1, clampedCeil(std::abs(stock.r - finalR) / doc - kPassSlack, kMaxRoughPasses));
  std::vector<double> radii;
  radii.reserve(static_cast<std::size_t>(count));
  // The last radius is set to finalR itself, so it absorbs the remainder and any effect of the
  // pass cap.
  for (int k = 1; k <= count; ++k)
    radii.push_back(k == count ? finalR : (od ? stock.r - k * doc : stock.r + k * doc));

  const double zEnd = std::min(stock.len, zHi);
  double step = kSampleStep;
  if (zEnd / step > kMaxRoughSamples) step = zEnd / kMaxRoughSamples;
  // Limits passes times samples. At zEnd 20 and 2000 passes, 4000 samples would make 8e6 visits,
  // so the step grows from 0.005 to 0.01.
  if (zEnd / step * count > kRoughWorkBudget) step = zEnd * count / kRoughWorkBudget;
  // Signed: a profile reaching below z = 0 can make zEnd, and so samples,
  // negative; the walk then blocks at once.
  const int samples = static_cast<int>(std::lround(zEnd / step));

  // Where the profile offers several radii at one z, the one that hinders the tool most counts:
  // the largest for od, the smallest for id.
  const RadiusMode mode = od ? RadiusMode::Max : RadiusMode::Min;
  const SampledRadius part = sampleRadius(profile, step, samples, mode);
  const bool hasBoundary = boundary.size() >= 2;
  const SampledRadius bound = hasBoundary ? sampleRadius(boundary, step, samples, mode) : SampledRadius{};

  // Radius the current pass starts cutting from: the stock for the first pass, then the previous
  // pass radius, even if that pass found no material.
  double top = stock.r;
  for (const double passR : radii) {
    bool inRun = false;
    double runStart = 0;
    // Runs one step past the last sample; that extra step always blocks and so closes a run still
    // open at the end.
    for (int t = 0; t <= samples + 1; ++t) {
      const double z = t * step;
      bool blocks = t > samples;
      // Below the profile's first z, and where it has no radius, nothing blocks the tool.
      if (!blocks && z >= zLo) {
        const auto idx = static_cast<std::size_t>(t);
        if (part.has[idx]) {
          const double pr = part.r[idx];
          // For od with allowance 0.01 and passR 0.9, a part radius of 0.9 blocks (0.91 > 0.903)
          // and 0.89 does not.
          blocks = od ? pr + allowance > passR + kTolerance : pr - allowance < passR - kTolerance;
        }
      }
      bool material = !blocks;
      if (material && hasBoundary) {
        const auto idx = static_cast<std::size_t>(t);
        // With a boundary, a sample counts as material only where that outline reaches past the
        // pass radius; where it has no radius there is nothing to cut. The index is in range
        // because the extra step never counts as material.
        material = bound.has[idx] != 0 &&
                   (od ? bound.r[idx] > passR + kTolerance : bound.r[idx] < passR - kTolerance);
      }
      if (material) {
        if (!inRun) {
          inRun = true;
          runStart = z;
        }
      } else if (inRun) {
        inRun = false;
        // The extra step lies beyond the profile, so a run closed there ends at zEnd.
        const double end = t > samples ? zEnd : z;
        if (end - runStart > kShortestRun) out.push_back({passR, runStart, end - runStart, top});
      }
      // Without undercuts the tool cannot pass a shoulder to reach material behind it, so the
      // first block ends the pass. A gap in the boundary ends only the run.
      if (blocks && !undercuts) break;
    }
    top = passR;
  }
  // Outermost (od) or innermost (id) radius first, then z.
  std::stable_sort(out.begin(), out.end(), [od](const RoughingPass& a, const RoughingPass& b) {
    if (a.r != b.r) return od ? a.r > b.r : a.r < b.r;
    return a.z0 < b.z0;
  });
  return out;
}

BoxGroove grooveBoxPlunges(double rStart, double rEnd, double width, double toolWidth,
                           const TurnParams& params) {
  BoxGroove g;
  const double depth = std::abs(rStart - rEnd);
  if (!finitePositive(depth) || !finitePositive(width)) return g;
  // Without a usable tool width the tool is taken to be as wide as the groove, which gives one
  // plunge.
  const double w = finitePositive(toolWidth) ? toolWidth : width;
  g.depth = depth;
  // Width 0.5 with a 0.125 tool gives 0.375 / 0.1 = 3.75, so 1 + 4 = 5 plunges. The 1e-6 keeps
  // rounding from adding a plunge to an exact multiple.
  g.plunges =
      width <= w + 1e-6 ? 1 : 1 + clampedCeil((width - w) / (kGrooveStep * w) - 1e-6, kMaxGroovePlunges - 1);
  // The tool starts just clear of the surface: above it when cutting inward, below it when cutting
  // outward, but not past the axis.
  const double from = rStart > rEnd ? rStart + kGrooveClearance : std::max(0.0, rStart - kGrooveClearance);
  const std::vector<ZrPoint> plunge{{0, from}, {0, rEnd}};
  g.cutMin = g.plunges * pathMinutes(plunge, params);
  g.pathLen = g.plunges * zrLength(plunge);
  if (g.plunges > 1) {
    g.finish = true;
    // One pass down a wall, along the floor and up the other wall. The floor move is width - w
    // because the tool itself covers the rest.
    const std::vector<ZrPoint> finish{{0, rStart}, {0, rEnd}, {width - w, rEnd}, {width - w, rStart}};
    g.cutMin += pathMinutes(finish, params);
    g.pathLen += zrLength(finish);
  }
  return g;
}

GrooveCut grooveProfilePlunges(const std::vector<ZrPoint>& profile, double toolWidth, bool inside,
                               const TurnParams& params) {
  GrooveCut g;
  if (profile.size() < 2) return g;
  double zMin = profile.front().z, zMax = profile.front().z, surface = profile.front().r;
  for (const ZrPoint& p : profile) {
    zMin = std::min(zMin, p.z);
    zMax = std::max(zMax, p.z);
    // The surface is the radius the groove is cut from: the profile's largest, or its smallest
    // inside a bore.
    surface = inside ? std::min(surface, p.r) : std::max(surface, p.r);
  }
  const double span = zMax - zMin;
  if (!finitePositive(span) || !std::isfinite(surface)) return g;
  const double w = finitePositive(toolWidth) ? std::min(toolWidth, span) : span;
  const int count =
      span <= w + 1e-6 ? 1 : 1 + clampedCeil((span - w) / (kGrooveStep * w) - 1e-6, kMaxGroovePlunges - 1);
  const RadiusMode mode = inside ? RadiusMode::Min : RadiusMode::Max;
  const double from = inside ? std::max(0.0, surface - kGrooveClearance) : surface + kGrooveClearance;
  double deepest = 0;
  for (int i = 0; i < count; ++i) {
    // Plunges are spread evenly so the last one ends at zMax: span 0.5, tool 0.125 and 5 plunges
    // step by 0.09375 to a last left edge of 0.375. A single plunge must avoid the division by
    // zero.
    const double left = count == 1 ? zMin : zMin + i * (span - w) / (count - 1);
    std::optional<double> bottom;
    // Probes 21 points across the tool; the one where the profile comes closest to the surface
    // limits the depth, so the flat tool does not cut into the part.
    for (int j = 0; j <= 20; ++j) {
      // The end probes sit a hair inside the tool: a wall standing exactly at
      // the tool's edge does not stop the plunge.
      const double edge = w > 100 * kEdgeNudge ? kEdgeNudge : 0;
      const double nudge = j == 0 ? edge : j == 20 ? -edge : 0;
      const auto r = radiusAt(profile, left + j * w / 20 + nudge, mode);
      if (!r) continue;
      if (!bottom || (inside ? *r < *bottom : *r > *bottom)) bottom = r;
    }
    // Nothing to remove under this tool position, so no plunge is recorded.
    if (!bottom || std::abs(*bottom - surface) <= 1e-4) continue;
    const std::vector<ZrPoint> plunge{{left, from}, {left, *bottom}};
    g.plunges.push_back({left, w, surface, *bottom});
    g.cutMin += pathMinutes(plunge, params);
    g.pathLen += zrLength(plunge);
    const double depth = std::abs(surface - *bottom);
    // Retract distance is measured from the surface, without the clearance.
    g.retract += depth;
    deepest = std::max(deepest, depth);
  }
  if (g.plunges.empty()) return GrooveCut{};
  // One finish pass along the whole profile follows the plunges, and its retract is taken at the
  // deepest plunge.
  g.cutMin += pathMinutes(profile, params);
  g.pathLen += zrLength(profile);
  g.retract += deepest;
  return g;
}

int threadPassCount(double pitch) {
  if (!(pitch > 0)) return 0;
  const double n = std::ceil(kThreadDepthFactor * pitch / kThreadInfeed);
  // Pitch 0.05 gives 0.03067 / 0.004 = 7.67, so 8 passes plus 2 makes 10. The clamp keeps the
  // result between 8 and 26 and comes before the cast, so a huge pitch still fits an int.
  return static_cast<int>(std::min(24.0, std::max(6.0, n))) + 2;
}

// The 0.1 floor holds up to a pitch of about 0.033; a pitch of 0.05 gives 0.15.
double threadRunout(double pitch) { return std::max(0.1, 3 * pitch); }

}  // namespace quorrel::estimate
