// Mill layer times: hole cycles, areas to clear and paths along traces.

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/base/numbers.h"
#include "app/estimate/mill_path.h"
#include "app/estimate/setup_time.h"
#include "app/geometry/sketch_geometry.h"
#include "app/model/units.h"
#include "app/tooling/catalog.h"
#include "app/tooling/feeds.h"

namespace quorrel::estimate {

namespace {

using tooling::HoleKind;

// Approach length passed to the drill cycle only; the retract between holes takes its own
// allowance from approachAllowance.
constexpr double kDrillApproach = 0.125;

// The scale of a trace, taken at its first point; 0 when it has none.
double traceScale(const records::Feature& f, const records::CalibrationMap& calibrations,
                  const records::ViewList& views) {
  // front() on an empty list is undefined, so this test has to come first.
  if (f.points.empty()) return 0;
  const double ppi = model::ppiAt(calibrations, views, f.page, f.points.front());
  // NaN, infinity, zero and negative scales all become 0, so callers need the single test !(ppi >
  // 0) before they divide by the scale.
  return std::isfinite(ppi) && ppi > 0 ? ppi : 0;
}

// Where the cut of a region starts: the first point of its outline.
records::Point startOf(const Region& r) { return r.outline.empty() ? r.at : r.outline.front(); }

// Values that millLayerTime works out once and the three branches only read. A tool change fills
// toolChangeTravel, and a kept tool fills firstApproach instead, so the way to the first cut is
// not counted twice. Both are in minutes.
struct Common {
  records::Machine machine;
  double toolChangeTravel = 0;
  double firstApproach = 0;
  HoleKind holeKind = HoleKind::None;
  tooling::CutSpeeds speeds;
  int passes = 1;
  // The even share of the total depth, not the depth typed on the layer.
  double depthPerPass = 0;
};

// Walks the traced holes in order and adds one rapid move per hole, then gets the cutting time
// from the hole count. Traced holes win over the typed count, which is used only when no hole with
// a usable scale was found.
void holeBranch(const records::Layer& layer, const Common& c, const records::CalibrationMap& calibrations,
                const records::ViewList& views, LayerTiming& t) {
  const records::Machine& m = c.machine;
  // Minutes to pull out of one hole. Taps get no rapid retract, and the negated test also keeps a
  // zero or NaN rapid rate out of the division.
  const double retract = c.holeKind == HoleKind::Tap || !(m.rapidZ > 0)
                             ? 0
                             : (layer.holeDepth + tooling::approachAllowance(c.holeKind)) / m.rapidZ;
  // Seconds to minutes. With 0.0 as the first argument, std::max also turns a NaN setting into 0.
  const double minMove = std::max(0.0, m.minRapidMoveSec) / 60;
  double rapid = 0;
  int holes = 0;
  int prevPage = 0;
  records::Point prev;
  for (const auto& ref : *layer.features) {
    const records::Feature& f = *ref;
    if (f.kind != records::FeatureKind::Holes) continue;
    const double ppi = traceScale(f, calibrations, views);
    if (!(ppi > 0)) continue;
    for (const records::Point& p : f.points) {
      // The count runs across features, so only the first hole of the layer takes the approach,
      // not the first of each trace.
      if (holes == 0) {
        rapid += c.firstApproach;
      } else {
        // Points on different pages share no coordinates, so a change of page counts no XY
        // distance; the retract and the minimum move still apply.
        const double xy = prevPage == f.page ? geometry::dist(prev, p) / ppi : 0;
        // For 2 in at 200 in/min the move takes 0.01 min; with a retract of 0.005 that is 0.015,
        // and a minimum of 1.2 s (0.02 min) would replace it.
        rapid += std::max(base::safeDiv(xy, m.rapidXY) + retract, minMove);
      }
      ++holes;
      prevPage = f.page;
      prev = p;
    }
  }
  if (holes == 0) {
    // Nothing traced: the typed count, with plain rapids between the holes.
    holes = std::max(0, layer.holeCount);
    // Ten holes have nine moves between them. Without the guard, a count of 0 would subtract a
    // move.
    if (holes > 0) rapid = c.firstApproach + (holes - 1) * tooling::rapidMinutes(0, m);
  }
  double cut = 0;
  const double feed = c.speeds.feed;
  if (c.holeKind == HoleKind::Drill) {
    const records::DrillCycle cycle = layer.drillCycle.value_or(records::DrillCycle::G81);
    const double pause =
        cycle == records::DrillCycle::G73 ? m.chipBreakPauseSec.value_or(0.1) : m.peckPauseSec.value_or(0.25);
    const tooling::DrillCycleTime dc = tooling::drillCycleTimes(
        cycle, layer.holeDepth, kDrillApproach, effectivePeckDepth(layer), feed, m.rapidZ, pause);
    t.pecks = dc.pecks;
    cut = holes * dc.feedMin;
    // Moves and pauses between pecks count as rapid time, so cutTimeMin holds feeding only.
    rapid += holes * dc.betweenPecksMin;
  } else {
    cut = holes * tooling::holeFeedMinutes(c.holeKind, layer.holeDepth, feed, m.tapDwellSec.value_or(1));
  }
  if (holes > 0) rapid += c.toolChangeTravel;
  t.holes = holes;
  t.cutTimeMin = cut;
  t.rapidTimeMin = rapid;
}

void areaBranch(const records::Layer& layer, const records::MillOp& op, const Common& c,
                const records::CalibrationMap& calibrations, const records::ViewList& views,
                const records::SketchList& sketch, LayerTiming& t) {
  const double d = layer.tool.diameter;
  std::vector<Region> regions;
  for (const auto& ref : *layer.features) {
    const records::Feature& f = *ref;
    if (f.kind != records::FeatureKind::Freehand) continue;
    const double ppi = traceScale(f, calibrations, views);
    if (!(ppi > 0)) continue;
    // The size comes from the traced outline when there is one, while the scale and the region's
    // reference point still come from f.points.
    const std::vector<records::Point>& outline = f.traced ? *f.traced : f.points;
    if (outline.size() < 3) continue;
    // Areas divide by the scale squared, lengths by the scale: a square of 144 units at 72 per
    // inch gives 4 sq in and 8 in.
    regions.push_back({polygonArea(outline) / (ppi * ppi), polygonPerimeter(outline) / ppi, f.page,
                       f.points.front(), outline});
  }
  bool cleared = true;
  if (millCutOf(op) == records::MillCut::Perimeter && !regions.empty()) {
    // The stock is the largest closed stock shape on the first trace's page.
    const Region& first = regions.front();
    std::optional<std::vector<records::Point>> stock;
    double stockArea = 0;
    for (const auto& s : sketch) {
      if (!s || s->page != first.page || !geometry::isClosedShape(*s)) continue;
      std::vector<records::Point> pts = geometry::shapePolyline(*s);
      const double area = polygonArea(pts);
      // The strict comparison keeps the earlier of two equally large shapes.
      if (!stock || area > stockArea) {
        stock = std::move(pts);
        stockArea = area;
      }
    }
    // This is the same page and point that scaled the first trace, so stock and part are measured
    // alike.
    const double ppi = model::ppiAt(calibrations, views, first.page, first.at);
    if (stock && ppi > 0) {
      regions.push_back(
          {stockArea / (ppi * ppi), polygonPerimeter(*stock) / ppi, first.page, first.at, *stock});
    } else {
      // Without stock there is no outer limit to clear up to, so the model is skipped and the flag
      // tells the caller why.
      t.noStock = true;
      cleared = false;
    }
  }
  const AreaClearing ac =
      cleared ? areaClearModel(regions, stepoverPctOf(op) / 100 * d, linkPctOf(op)) : AreaClearing{};
  // The band left along the walls, never more than the whole area. With 4 sq in to clear, 8 in of
  // contour and 0.1 in left, the band is 0.8 and the share still cut is 0.8.
  const double band = std::min(ac.clearArea, ac.contourLength * std::max(0.0, stockToLeaveOf(op)));
  const double share = ac.clearArea > 0 ? (ac.clearArea - band) / ac.clearArea : 0;
  t.clearAreaIn2 = ac.clearArea - band;
  const double finishLen = ac.contourLength * finishPassCount(op);
  // Only the stepover rows shrink with the share; the pass along the contour keeps its full
  // length. Rows of 10 in at a share of 0.8 plus 8 in of contour make 16 in.
  const double roughLen = ac.roughLength * share + ac.contourLength;
  t.pathLengthIn = roughLen + finishLen;

  const double baseFeed = c.speeds.feed;
  const double thinning = chipThinOf(op) ? chipThinFactor(stepoverPctOf(op)) : 1;
  double areaFeed = baseFeed * thinning;
  // The cap comes after chip thinning, and feedFactor is taken after the cap: a base of 40 times
  // 1.5 is 60, a limit of 50 holds it there, and the factor reported is 1.25.
  if (c.machine.maxFeed > 0) areaFeed = std::min(areaFeed, c.machine.maxFeed);
  t.feedFactor = baseFeed > 0 ? areaFeed / baseFeed : 1;
  t.feed = areaFeed;

  // Finishing runs at the base feed on every depth level.
  double cut =
      tooling::cutMinutes(roughLen, c.passes, areaFeed) + tooling::cutMinutes(finishLen, c.passes, baseFeed);
  // Every separate pocket is entered on every depth level.
  const auto pockets = static_cast<double>(ac.boundaries.size());
  if (t.pathLengthIn > 0 && baseFeed > 0) {
    const EntryMoves e = entryMoves(op, d, c.depthPerPass);
    // Three levels, two pockets and a 1 in entry at half of 40 in/min take 6 / 20 = 0.3 min. The
    // amount is part of cutTimeMin, so it must not be added again.
    t.entryMin = c.passes * pockets * e.entryLen / (baseFeed * e.entryFeedPct / 100);
    cut += *t.entryMin;
  }
  t.cutTimeMin = cut;
  if (t.pathLengthIn > 0) {
    // The tool goes from one pocket's start to the next as from one path
    // to the next, and each further depth level starts where the last did.
    double rapid = c.firstApproach + c.toolChangeTravel;
    const Region* prev = nullptr;
    for (const std::size_t i : ac.boundaries) {
      const Region& r = regions[i];
      if (prev) {
        const double ppi = model::ppiAt(calibrations, views, r.page, r.at);
        const double xy =
            prev->page == r.page && ppi > 0 ? geometry::dist(startOf(*prev), startOf(r)) / ppi : 0;
        rapid += tooling::rapidMinutes(xy, c.machine);
      }
      rapid += (c.passes - 1) * tooling::rapidMinutes(0, c.machine);
      prev = &r;
    }
    t.rapidTimeMin = rapid;
  }
}

// Gathers all paths first, then times them in one sweep, since each rapid depends on where the
// path before it ended. With an operation the paths are offsets of the trace; without one they are
// the traces themselves.
void pathBranch(const records::Layer& layer, const std::optional<records::MillOp>& op, const Common& c,
                const records::CalibrationMap& calibrations, const records::ViewList& views,
                OffsetPaths* offsets, LayerTiming& t) {
  const records::Machine& m = c.machine;
  const double d = layer.tool.diameter;
  // A path: its points, its page and scale, and a typed length (raw traces
  // only). Offset passes are held in `owned`.
  struct Path {
    const std::vector<records::Point>* pts;
    int page;
    double ppi;
    double typedLength;
  };
  // Path keeps bare pointers, so this list must outlive paths. Growing it moves the shared
  // pointers but not the point lists they refer to.
  std::vector<OffsetPaths::Path> owned;
  std::vector<Path> paths;
  for (const auto& ref : *layer.features) {
    const records::Feature& f = *ref;
    if (f.kind != records::FeatureKind::Freehand) continue;
    const double ppi = traceScale(f, calibrations, views);
    if (!(ppi > 0)) continue;
    if (op) {
      const bool closed = isClosedFeature(f);
      // Finish passes repeat the last side pass's offset: its path is reused.
      std::optional<double> lastOffset;
      const std::vector<records::Point>* lastPath = nullptr;
      for (const double offset : contourOffsets(*op, d)) {
        // Offsets of 0.35, 0.25 and 0.25 compute two paths but push three, so the repeated pass is
        // still timed.
        if (!lastOffset || offset != *lastOffset) {
          lastOffset = offset;
          // Cleared first, so an offset that yields no usable path cannot fall back on the one
          // before it.
          lastPath = nullptr;
          const double distance = offset * ppi;
          const bool flip = op->flip.value_or(false);
          OffsetPaths::Path pts = offsets ? offsets->of(ref, closed, distance, flip)
                                          : std::make_shared<const std::vector<records::Point>>(
                                                offsetPath(f.points, closed, distance, flip));
          if (pts->size() >= 2) {
            lastPath = pts.get();
            owned.push_back(std::move(pts));
          }
        }
        if (lastPath) paths.push_back({lastPath, f.page, ppi, 0});
      }
    } else if (f.points.size() >= 2) {
      const auto typed = f.lengthOverrideIn.get();
      paths.push_back({&f.points, f.page, ppi, typed && *typed > 0 ? *typed : 0});
    }
  }
  double length = 0, rapid = 0;
  int count = 0;
  const Path* prev = nullptr;
  for (const Path& p : paths) {
    const std::vector<records::Point>& pts = *p.pts;
    // A typed length replaces the measured one for cutting only; rapids still use the traced
    // points.
    length += p.typedLength > 0 ? p.typedLength : tooling::polylineLength(pts) / p.ppi;
    if (!prev) {
      rapid += c.firstApproach;
    } else {
      const double xy = prev->page == p.page ? geometry::dist(prev->pts->back(), pts.front()) / p.ppi : 0;
      rapid += tooling::rapidMinutes(xy, m);
    }
    // Each further depth level goes back to the start.
    rapid += (c.passes - 1) * tooling::rapidMinutes(geometry::dist(pts.back(), pts.front()) / p.ppi, m);
    ++count;
    prev = &p;
  }
  const double feed = c.speeds.feed;
  double cut = tooling::cutMinutes(length, c.passes, feed);
  if (op && count > 0 && feed > 0) {
    const EntryMoves e = entryMoves(*op, d, c.depthPerPass);
    // Two levels over three paths, each with a 0.5 in entry at half of 20 in/min and 0.4 in of
    // lead at full feed, take 6 * (0.05 + 0.02) = 0.42 min.
    t.entryMin = c.passes * count * (e.entryLen / (feed * e.entryFeedPct / 100) + e.leadLen / feed);
    cut += *t.entryMin;
  }
  if (count > 0) rapid += c.toolChangeTravel;
  t.pathLengthIn = length;
  t.cutTimeMin = cut;
  t.rapidTimeMin = rapid;
}

}  // namespace

// Fills in the machine defaults, speeds and pass count, then hands over to one branch. The
// branches read these through Common, so all of it must be set before the choice. areaBranch later
// overwrites t.feed with its own feed.
LayerTiming millLayerTime(const records::Layer& layer, const records::Machine& machine,
                          const records::Material& material, const records::CalibrationMap& calibrations,
                          bool toolChanged, const records::ViewList& views, const records::SketchList& sketch,
                          OffsetPaths* offsets) {
  Common c;
  c.machine = tooling::withMachineDefaults(machine);
  const records::Machine& m = c.machine;
  if (toolChanged) {
    c.toolChangeTravel =
        2 * (tooling::moveMinutes(m.toolChangeXY.value_or(15), m.rapidXY, m.minRapidMoveSec) +
             tooling::moveMinutes(m.toolChangeZ.value_or(15), m.rapidZ, m.minRapidMoveSec));
  } else {
    c.firstApproach = tooling::rapidMinutes(0, m);
  }

  const records::Tool& tool = layer.tool;
  LayerTiming t;
  t.tool = tool;
  t.material = material;
  t.feedMode = tooling::feedModeOf(tool);
  c.holeKind = tooling::holeKindOf(tool);
  t.isHoleTool = c.holeKind != HoleKind::None;
  const tooling::CutDefaults defaults = tooling::defaultCutting(material, tool);
  t.defaultSfm = defaults.sfm;
  t.defaultFeedPer = defaults.feedPer;
  t.sfm = layer.sfmOverride.value_or(defaults.sfm);
  t.feedPer = layer.chipLoadOverride.value_or(defaults.feedPer);

  tooling::CutRequest req;
  req.sfm = t.sfm;
  req.diameter = tool.diameter;
  req.feedMode = t.feedMode;
  req.feedPer = t.feedPer;
  req.flutes = std::max(1, tool.flutes);
  req.pitch = tool.pitch;
  req.maxRpm = m.maxRpm;
  req.maxFeed = m.maxFeed;
  req.feedOverridePct = layer.feedOverridePct;
  c.speeds = tooling::speedsAndFeeds(req);
  t.rpm = c.speeds.rpm;
  t.feed = c.speeds.feed;
  t.rpmCapped = c.speeds.rpmCapped;
  t.feedCapped = c.speeds.feedCapped;

  c.passes = t.isHoleTool ? 1 : tooling::depthPassCount(layer.totalDepth, layer.depthPerPass);
  // A depth of 1 in over 3 passes gives 0.333 in each. Zero, negative or NaN depth gives 0.
  c.depthPerPass = layer.totalDepth > 0 ? layer.totalDepth / c.passes : 0;
  t.passes = c.passes;

  const std::optional<records::MillOp> op = effectiveMillOp(layer);
  // A hole tool decides first, whatever operation the layer carries.
  if (t.isHoleTool) {
    holeBranch(layer, c, calibrations, views, t);
  } else if (op &&
             (millCutOf(*op) == records::MillCut::Pocket || millCutOf(*op) == records::MillCut::Perimeter)) {
    areaBranch(layer, *op, c, calibrations, views, sketch, t);
  } else {
    pathBranch(layer, op, c, calibrations, views, offsets, t);
  }
  // Must stay after the branches, as they write the times it checks.
  zeroNonFinite(t);
  return t;
}

}  // namespace quorrel::estimate
