/*
 * Computes radii and envelopes of turned profiles held as (z, r) points or segments, and supplies
 * the cycle labels. A single-segment interpolation helper feeds the radius lookup, which the
 * clearance check between two profiles calls at each inner segment's middle. The envelope code
 * instead cuts the z span into small intervals and keeps the best radius at both ends of each. The
 * cored hole reader works out where the hole starts and ends, then asks for a minimum envelope
 * over that range. The only lasting state is the constant label table.
 */
#include "app/estimate/lathe_geometry.h"

#include <algorithm>
#include <cmath>

namespace quorrel::estimate {

namespace {

// Serves both as slack at a segment's ends and as the z extent below which a segment counts as
// vertical, so interpolation does not divide by a near-zero span.
constexpr double kZTol = 1e-9;
constexpr double kEnvelopeStep = 0.01;
// Envelope sample positions per call; a wrong scale can make a span huge, so
// beyond this the step widens (sensible spans stay at 0.01 in).
constexpr double kMaxEnvelopeSamples = 100000;

// The comparison is strict, so on a tie the value found first stays.
bool better(RadiusMode mode, double v, double best) { return mode == RadiusMode::Max ? v > best : v < best; }

// Appends to an envelope, merging a forward collinear middle point and
// dropping a repeat of the last point.
void appendEnvelope(std::vector<ZrPoint>& out, const ZrPoint& q) {
  // The middle point goes only when the path runs on in the same direction. For (0, 1), (0.01, 1)
  // and q (0.02, 1), dot is 1e-4 and cross 0, so (0.01, 1) is dropped. A path that doubles back
  // has a negative dot and keeps its turning point.
  if (out.size() >= 2) {
    const ZrPoint& p0 = out[out.size() - 2];
    const ZrPoint& p1 = out.back();
    const double ax = p1.z - p0.z, ay = p1.r - p0.r;
    const double bx = q.z - p1.z, by = q.r - p1.r;
    const double dot = ax * bx + ay * by;
    const double cross = ax * by - ay * bx;
    if (dot > 0 && std::abs(cross) < 1e-6 * dot) out.pop_back();
  }
  if (!out.empty() && std::abs(out.back().z - q.z) <= 1e-9 && std::abs(out.back().r - q.r) <= 1e-9) return;
  out.push_back(q);
}

}  // namespace

SegmentRadii segmentRadiiAt(const ZrPoint& p, const ZrPoint& q, double z) {
  const double lo = std::min(p.z, q.z);
  const double hi = std::max(p.z, q.z);
  // Written as a negation so that a NaN z also yields count 0.
  if (!(z >= lo - kZTol && z <= hi + kZTol)) return {};
  // A vertical segment has no single radius at z, so both ends go back and the caller's mode picks
  // one.
  if (hi - lo < kZTol) return {2, p.r, q.r};
  return {1, p.r + (q.r - p.r) * (z - p.z) / (q.z - p.z), 0};
}

// Walks segments, not points, so a list of fewer than two points gives none.
std::optional<double> radiusAt(const std::vector<ZrPoint>& points, double z, RadiusMode mode) {
  std::optional<double> best;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const SegmentRadii s = segmentRadiiAt(points[i], points[i + 1], z);
    for (int k = 0; k < s.count; ++k) {
      const double v = k == 0 ? s.r1 : s.r2;
      if (!best || better(mode, v, *best)) best = v;
    }
  }
  return best;
}

std::vector<ZrPoint> profileEnvelope(const std::vector<ZrSegment>& segments, RadiusMode mode,
                                     std::optional<std::pair<double, double>> range) {
  std::vector<ZrSegment> kept;
  for (const ZrSegment& s : segments) {
    // Vertical segments add no interval. A step still appears in the result, because the intervals
    // on either side of it each keep their own radius at the shared z.
    const double dz = std::abs(s.second.z - s.first.z);
    if (dz > kZTol && std::isfinite(dz) && std::isfinite(s.first.r) && std::isfinite(s.second.r))
      kept.push_back(s);
  }
  std::vector<ZrPoint> out;
  if (kept.empty()) return out;

  // Segment ends are cut positions beside the regular samples, so corners fall exactly on an
  // interval's end.
  std::vector<double> pos;
  double zLo = kept.front().first.z, zHi = zLo;
  for (const ZrSegment& s : kept) {
    pos.push_back(s.first.z);
    pos.push_back(s.second.z);
    zLo = std::min({zLo, s.first.z, s.second.z});
    zHi = std::max({zHi, s.first.z, s.second.z});
  }
  double step = kEnvelopeStep;
  // A span of 1e9 in gets a step of 1e9 / 100000 = 10000 in.
  if ((zHi - zLo) / step > kMaxEnvelopeSamples) step = (zHi - zLo) / kMaxEnvelopeSamples;
  // Repeated addition, as the samples have always been laid out.
  // The count guard also ends the loop when the step is lost to rounding.
  for (double z = zLo, k = 0; z < zHi && k <= kMaxEnvelopeSamples; z += step, ++k) pos.push_back(z);
  // The range limits become cut positions too, so no interval straddles them and the middle test
  // below trims exactly.
  if (range) {
    pos.push_back(range->first);
    pos.push_back(range->second);
  }
  std::sort(pos.begin(), pos.end());
  pos.erase(std::unique(pos.begin(), pos.end()), pos.end());

  // Neighbouring pairs far enough apart, with the radius at both ends taken
  // over the segments that hold the pair's middle.
  struct Pair {
    double t, u, mid;
    double rt = 0, ru = 0;
    bool has = false;
  };
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i + 1 < pos.size(); ++i) {
    const double t = pos[i], u = pos[i + 1];
    // Repeated addition can land a sample a rounding error away from a segment end; such slivers
    // are skipped.
    if (!(u - t >= 1e-7)) continue;
    const double mid = (t + u) / 2;
    if (range && (mid < range->first || mid > range->second)) continue;
    pairs.push_back({t, u, mid});
  }
  for (const ZrSegment& s : kept) {
    const ZrPoint& p = s.first;
    const ZrPoint& q = s.second;
    const double lo = std::min(p.z, q.z), hi = std::max(p.z, q.z);
    // The intervals ascend in z, so the search can jump to the first one whose middle lies in this
    // segment.
    auto it =
        std::lower_bound(pairs.begin(), pairs.end(), lo, [](const Pair& a, double v) { return a.mid < v; });
    for (; it != pairs.end() && it->mid <= hi; ++it) {
      const double rt = p.r + (q.r - p.r) * (it->t - p.z) / (q.z - p.z);
      const double ru = p.r + (q.r - p.r) * (it->u - p.z) / (q.z - p.z);
      if (!it->has) {
        it->rt = rt;
        it->ru = ru;
        it->has = true;
      } else {
        if (better(mode, rt, it->rt)) it->rt = rt;
        if (better(mode, ru, it->ru)) it->ru = ru;
      }
    }
  }
  for (const Pair& p : pairs) {
    // Where no segment covers an interval, the outer envelope falls to radius 0, while the inner
    // one leaves the gap out and its neighbours are joined directly.
    if (!p.has && mode == RadiusMode::Min) continue;
    appendEnvelope(out, {p.t, p.has ? p.rt : 0});
    appendEnvelope(out, {p.u, p.has ? p.ru : 0});
  }
  return out;
}

std::vector<ZrPoint> coredHoleProfile(const std::vector<ZrSegment>& segments) {
  constexpr double kOnAxis = 1e-6;
  std::vector<ZrSegment> kept, candidates;
  for (const ZrSegment& s : segments) {
    if (s.first.r <= kOnAxis && s.second.r <= kOnAxis) continue;
    kept.push_back(s);
    // Vertical segments stay in the kept list because the wall closing a hole is often where the
    // outline reaches the axis, but they take no part in the z span.
    if (std::abs(s.second.z - s.first.z) > kZTol) candidates.push_back(s);
  }
  if (candidates.empty()) return {};
  double lo = candidates.front().first.z, hi = lo;
  for (const ZrSegment& s : candidates) {
    lo = std::min({lo, s.first.z, s.second.z});
    hi = std::max({hi, s.first.z, s.second.z});
  }
  // The end nearer z = 0 is the mouth, the lower one on a tie: a wall over z 2..3 starts at 2.
  const double start = std::abs(lo) <= std::abs(hi) ? lo : hi;
  double end = start == lo ? hi : lo;
  // The hole ends where the outline first meets the axis; a meeting right at
  // the start is the hole's own mouth and does not count.
  for (const ZrSegment& s : kept) {
    std::optional<double> z0;
    if (s.first.r <= kOnAxis) {
      z0 = s.first.z;
    } else if (s.second.r <= kOnAxis) {
      z0 = s.second.z;
    }
    if (!z0) continue;
    const double d = std::abs(*z0 - start);
    // With start 0 and end 1, a meeting at 0.005 is ignored and one at 0.6 moves the end to 0.6.
    // Later meetings count only if nearer still.
    if (d >= 0.01 && d < std::abs(end - start)) end = *z0;
  }
  return profileEnvelope(candidates, RadiusMode::Min,
                         std::make_pair(std::min(start, end), std::max(start, end)));
}

bool isInsideProfile(const std::vector<ZrPoint>& outer, const std::vector<ZrPoint>& inner) {
  if (outer.size() < 2 || inner.size() < 2) return false;
  for (std::size_t i = 0; i + 1 < inner.size(); ++i) {
    const double z = (inner[i].z + inner[i + 1].z) / 2;
    const double r = (inner[i].r + inner[i + 1].r) / 2;
    const auto o = radiusAt(outer, z, RadiusMode::Max);
    // A middle beyond the outer profile's z span has no outer radius and fails the whole check.
    if (!o || !(*o - r >= 0.005)) return false;
  }
  return true;
}

std::vector<ZrPoint> ascendingZ(std::vector<ZrPoint> points) {
  if (!points.empty() && points.front().z > points.back().z) std::reverse(points.begin(), points.end());
  return points;
}

std::vector<ZrPoint> monotoneEnvelope(const std::vector<ZrPoint>& points, TurnSide side) {
  std::vector<ZrPoint> out;
  if (points.empty()) return out;
  double extreme = points.front().r;
  for (const ZrPoint& p : points) {
    // Depends on list order. Radii 0.5, 0.8, 0.6, 0.9 become 0.5, 0.8, 0.8, 0.9 for od and stay at
    // 0.5 throughout for id.
    extreme = side == TurnSide::Od ? std::max(extreme, p.r) : std::min(extreme, p.r);
    const ZrPoint q{p.z, extreme};
    if (!out.empty() && std::abs(out.back().z - q.z) <= 1e-9 && std::abs(out.back().r - q.r) <= 1e-9)
      continue;
    out.push_back(q);
  }
  return out;
}

const std::vector<LatheCycleLabel>& latheCycles() {
  using records::LatheCycle;
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const std::vector<LatheCycleLabel> cycles{
      {LatheCycle::Face, "Face"},     {LatheCycle::OdRough, "OD rough"}, {LatheCycle::OdFinish, "OD finish"},
      {LatheCycle::Drill, "Drill"},   {LatheCycle::IdRough, "ID rough"}, {LatheCycle::IdFinish, "ID finish"},
      {LatheCycle::Groove, "Groove"}, {LatheCycle::Thread, "Thread"},    {LatheCycle::Cutoff, "Cutoff"},
  };
  return cycles;
}

std::string cycleLabel(records::LatheCycle cycle) {
  for (const LatheCycleLabel& c : latheCycles()) {
    if (c.cycle == cycle) return std::string(c.label);
  }
  return "Turn";
}

std::string cycleLabel(std::string_view cycle) {
  const auto known = records::latheCycleFromName(cycle);
  return known ? cycleLabel(*known) : "Turn";
}

}  // namespace quorrel::estimate
