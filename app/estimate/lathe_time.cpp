/*
 * Works out how long one lathe layer takes, with the speed, feed, passes and path length that go
 * with it. The functions ahead of latheLayerTime each settle one input: which layer holds the
 * setup's stock, whose profile applies, where a bore or a face begins and how fast the held stock
 * may spin. latheLayerTime then fixes speed and feed, the spindle limit, the stock box and the
 * turning frame, in that order, and hands (z, r) points to the branch for the cycle. The branches
 * fill one shared result, from which the output fields are set at the end. No state is kept
 * between calls.
 */
#include "app/estimate/lathe_time.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/base/numbers.h"
#include "app/estimate/lathe_passes.h"
#include "app/model/units.h"
#include "app/tooling/catalog.h"
#include "app/tooling/feeds.h"

namespace quorrel::estimate {

namespace {

using records::LatheCycle;

// Stands in for a missing or non-positive pitch, so the thread code can divide by the pitch.
constexpr double kDefaultPitch = 1.0 / 16;
constexpr double kPartOffBelow = 0.03;       // a cutoff this near the axis parts off fully
constexpr double kCutoffStartBeyond = 0.02;  // a cutoff starts this far outside the stock
constexpr double kDefaultTransferSec = 10;
// The least approach of a drill; a larger machine clearance replaces it.
constexpr double kDrillApproach = 0.125;

// Also false for NaN and infinity, which feeds on the axis can produce.
bool finitePositive(double x) { return std::isfinite(x) && x > 0; }
// A value of 0 or less, or NaN, counts as not given.
double orElse(double v, double fallback) { return v > 0 ? v : fallback; }

// One lasting empty list, so profileFor can return a reference even when there is no profile.
const std::vector<Point>& emptyPoints() {
  static const std::vector<Point> empty;
  return empty;
}

// The two cycles whose layer can define the stock of the whole setup.
bool isStockCycle(LatheCycle c) { return c == LatheCycle::Face || c == LatheCycle::OdRough; }

// Keeps the order of the points; callers that need rising z sort the result themselves.
std::vector<ZrPoint> toZR(const LatheFrame& frame, const std::vector<Point>& pts) {
  std::vector<ZrPoint> out;
  out.reserve(pts.size());
  for (const Point& p : pts) out.push_back(frame.toZR(p));
  return out;
}

// The largest (outer) or smallest (inner) radius of an outline at or before
// the face: each segment ordered by z counts when its lower end is at most
// the face z, with its upper end or the radius interpolated at the face.
std::optional<double> radiusAtFace(const std::vector<ZrPoint>& pts, double faceZ, RadiusMode mode) {
  // Stays empty when no segment begins at or before the face, or when there are fewer than two
  // points.
  std::optional<double> best;
  auto offer = [&](double v) {
    if (!best || (mode == RadiusMode::Max ? v > *best : v < *best)) best = v;
  };
  // The slack of 1e-4 lets a segment that begins a hair beyond the face still count.
  const double limit = faceZ + 1e-4;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    ZrPoint lo = pts[i], hi = pts[i + 1];
    if (hi.z < lo.z) std::swap(lo, hi);
    // Written as a negation so that a NaN z is skipped too.
    if (!(lo.z <= limit)) continue;
    offer(lo.r);
    // The division is reached only when hi.z lies beyond the limit and lo.z does not, so it is
    // never by zero, even for a radial wall. From (0, 1) to (2, 0.5) with the face at 0.5 this
    // offers 1 - 0.5 x 0.5 / 2 = 0.875.
    offer(hi.z <= limit ? hi.r : lo.r + (hi.r - lo.r) * (faceZ - lo.z) / (hi.z - lo.z));
  }
  return best;
}

// Minutes, inches and counts of one cycle. A branch that finds nothing to cut leaves cut at 0,
// which also keeps the tool-change trip out. Only drilling changes pecks.
struct CycleResult {
  double cut = 0;
  double rapid = 0;
  double path = 0;
  int passes = 0;
  int pecks = 1;
  double r = 0;  // reference radius for the speed and feed shown
};

}  // namespace

// The bands are tested from small to large and include their upper end: 1.625 in gives 3000 rpm,
// 1.63 in gives 2000. Zero, negative and NaN diameters take the first line.
WorkHolding workHolding(double stockDia) {
  if (!(stockDia > 0)) return {2000, "no stock drawn yet"};
  if (stockDia <= 1.625) return {3000, "collet work"};
  if (stockDia <= 5) return {2000, "6 to 8 in. chuck"};
  if (stockDia <= 9) return {1200, "10 to 12 in. chuck"};
  return {800, "large chuck"};
}

// The first layer in setup order that has both a stock cycle and a stock box. The pointer is
// borrowed from the setup's layer list, so it must not outlive it.
const records::Layer* stockLayerOf(const records::Setup& setup) {
  for (const auto& ref : *setup.layers) {
    const auto& op = ref->lathe;
    if (op && op->stock && isStockCycle(op->cycle)) return ref.get();
  }
  return nullptr;
}

// Looser than stockLayerOf: a facing or roughing layer counts here even before its stock is drawn.
bool hasStockCycle(const records::Setup& setup) {
  return std::any_of(setup.layers->begin(), setup.layers->end(),
                     [](const auto& ref) { return ref->lathe && isStockCycle(ref->lathe->cycle); });
}

// Prefers the profile of the layer this one follows, if that has at least 2 points, and otherwise
// uses the layer's own. Only one step is taken: the followed layer's own link is not read, so two
// layers that follow each other cannot loop. The reference points into the setup or the layer.
const std::vector<Point>& profileFor(const records::Setup& setup, const records::Layer& layer) {
  if (!layer.lathe) return emptyPoints();
  if (const auto& follows = layer.lathe->follows; follows && *follows != layer.id) {
    for (const auto& ref : *setup.layers) {
      if (ref->id != *follows || ref.get() == &layer) continue;
      if (ref->lathe && ref->lathe->profile && ref->lathe->profile->size() >= 2) return *ref->lathe->profile;
      // The followed layer was found but has no usable profile, so the search ends and the layer's
      // own is used.
      break;
    }
  }
  return layer.lathe->profile ? *layer.lathe->profile : emptyPoints();
}

// A bore with its own stock box uses only its own outline, even when that is absent; it does not
// fall back to the stock layer's core. Null means there is no outline to limit the cuts.
const std::vector<Point>* boreStockOutline(const records::Setup& setup, const records::Layer& layer) {
  if (!layer.lathe || layer.lathe->cycle != LatheCycle::IdRough) return nullptr;
  if (layer.lathe->stock) return layer.lathe->stockOutline ? &*layer.lathe->stockOutline : nullptr;
  const records::Layer* stock = stockLayerOf(setup);
  return stock && stock->lathe->coreOutline ? &*stock->lathe->coreOutline : nullptr;
}

// Applies only to a bore without its own stock box; stockBoxFor uses the drawn box before it gets
// here.
std::optional<records::StockBox> boreStockBox(const records::Setup& setup, const records::Layer& layer) {
  if (!layer.lathe || layer.lathe->stock || !setup.centerline) return std::nullopt;
  const std::vector<Point>* outline = boreStockOutline(setup, layer);
  if (!outline) return std::nullopt;
  return stockBoxFromOutline(*setup.centerline, *outline, RadiusMode::Min);
}

// The bore left by the widest drill that has a depth and a diameter; of equal ones the first wins.
// A 0.5 in drill 2 in deep gives the corners (0, 0) and (2, 0.25), turned back into page points
// through the frame of the setup's stock.
std::optional<records::StockBox> drillBoreBox(const records::Setup& setup, double ppi) {
  const records::Layer* stock = stockLayerOf(setup);
  if (!setup.centerline || !stock || !(ppi > 0)) return std::nullopt;
  const records::Layer* drill = nullptr;
  for (const auto& ref : *setup.layers) {
    if (!ref->lathe || ref->lathe->cycle != LatheCycle::Drill) continue;
    if (!(ref->holeDepth > 0) || !(ref->tool.diameter > 0)) continue;
    if (!drill || ref->tool.diameter > drill->tool.diameter) drill = ref.get();
  }
  if (!drill) return std::nullopt;
  const auto frame = latheFrame(*setup.centerline, ppi, stock->lathe->stock);
  if (!frame) return std::nullopt;
  records::StockBox box;
  box.a = frame->toPage({0, 0});
  box.b = frame->toPage({drill->holeDepth, drill->tool.diameter / 2});
  return box;
}

std::optional<records::StockBox> stockBoxFor(const records::Setup& setup, const records::Layer& layer,
                                             double ppi) {
  if (!layer.lathe) return std::nullopt;
  const records::LatheOp& op = *layer.lathe;
  // For these cycles the setup's stock wins over a box on the layer itself, which serves only when
  // no stock layer exists.
  if (records::usesSetupStock(op.cycle)) {
    const records::Layer* stock = stockLayerOf(setup);
    return stock ? stock->lathe->stock : op.stock;
  }
  if (op.stock) return op.stock;
  // A bore without a box starts from the cored hole if one is outlined, else from the drilled one.
  if (op.cycle == LatheCycle::IdRough) {
    if (auto box = boreStockBox(setup, layer)) return box;
    return drillBoreBox(setup, ppi);
  }
  return std::nullopt;
}

FaceExtent faceExtent(const records::Setup& setup, const LatheFrame& frame,
                      const std::optional<Point>& faceAt) {
  const double r0 = frame.stock ? frame.stock->r : 0;
  std::optional<double> atZ;
  // A picked face is held within the stock, so a point beside the bar lands on its nearer end.
  if (faceAt && frame.stock) atZ = std::clamp(frame.toZR(*faceAt).z, 0.0, frame.stock->len);
  const records::Layer* stock = stockLayerOf(setup);
  const records::LatheOp* sl = stock ? &*stock->lathe : nullptr;
  // Without a stock outline the stock is a plain bar, faced from its full radius to the axis.
  if (!frame.stock || !sl || !sl->stockOutline || sl->stockOutline->size() < 2)
    return {atZ.value_or(0), r0, 0};

  const double zero = sl->stockZero ? frame.toZR(*sl->stockZero).z : 0;
  // The picked face comes first, then the marked zero, but only if it lies in the first half of
  // the stock. On a bar 4 in long a zero at 0.25 is used, while one at 3.5 gives a face at 0.
  const double faceZ = atZ ? *atZ : (zero > 1e-6 && zero < frame.stock->len / 2 ? zero : 0);
  const auto outer = radiusAtFace(toZR(frame, *sl->stockOutline), faceZ, RadiusMode::Max);
  const double r = outer && *outer > 0 ? *outer : r0;
  double inner = 0;
  if (sl->coreOutline) {
    const auto in = radiusAtFace(toZR(frame, *sl->coreOutline), faceZ, RadiusMode::Min);
    // A core counts only when it is a real hole inside the outer radius; otherwise the face runs
    // to the axis.
    if (in && std::isfinite(*in) && *in > 0 && *in < r) inner = *in;
  }
  return {faceZ, r, inner};
}

// The work-holding limit is filled in even when a G50 value overrides it. The machine's own
// maximum is not applied here; latheLayerTime does that.
SpindleLimit spindleLimit(const records::Setup& setup, double ppi) {
  SpindleLimit out;
  const records::Layer* stock = stockLayerOf(setup);
  if (setup.centerline && stock) {
    const auto frame = latheFrame(*setup.centerline, ppi, stock->lathe->stock);
    if (frame && frame->stock) out.stockDia = 2 * frame->stock->r;
  }
  out.automatic = workHolding(out.stockDia);
  const auto g50 = setup.g50.get();
  out.rpm = g50 && *g50 > 0 ? *g50 : out.automatic.rpm;
  return out;
}

LayerTiming latheLayerTime(const records::Layer& layer, const records::Setup& setup,
                           const records::Material& material, const records::CalibrationMap& calibrations,
                           const records::ViewList& views, bool toolChanged) {
  LayerTiming t;
  t.tool = layer.tool;
  t.material = material;
  t.feedMode = records::FeedMode::Ipr;
  // A layer without turning data returns with only its tool, material and feed mode set.
  if (!layer.lathe) return t;
  const records::LatheOp& op = *layer.lathe;
  const records::Machine m = tooling::withMachineDefaults(setup.machine);

  // The material's turning data (or general ones), and the kind of cut.
  records::Turning turning;
  if (material.turning) {
    turning = *material.turning;
  } else {
    turning.sfm = 400;
    turning.roughIpr = 0.012;
    turning.finishIpr = 0.005;
  }
  const LatheCycle cycle = op.cycle;
  const bool drill = cycle == LatheCycle::Drill;
  const bool finish = cycle == LatheCycle::OdFinish || cycle == LatheCycle::IdFinish;
  const bool groove = cycle == LatheCycle::Groove;
  const bool thread = cycle == LatheCycle::Thread;
  const bool cutoff = cycle == LatheCycle::Cutoff;
  const bool inside = cycle == LatheCycle::IdRough || cycle == LatheCycle::IdFinish ||
                      ((groove || thread) && op.inside.value_or(false));
  const double pitch = op.threadPitch && *op.threadPitch > 0 ? *op.threadPitch : kDefaultPitch;

  // Surface speed and feed of the cycle: inside cuts run at the boring
  // values, finishing cuts at the finishing ones.
  const double boreSfm = orElse(turning.boreSfm, turning.sfm * 0.8);
  double s1 = turning.sfm, f1 = turning.roughIpr;
  if (inside && finish) {
    s1 = orElse(turning.boreFinishSfm, boreSfm);
    f1 = orElse(turning.boreFinishIpr, turning.finishIpr * 0.7);
  } else if (inside) {
    s1 = boreSfm;
    f1 = orElse(turning.boreRoughIpr, turning.roughIpr * 0.7);
  } else if (finish) {
    s1 = orElse(turning.finishSfm, turning.sfm);
    f1 = turning.finishIpr;
  }
  // Base speed for grooves, threads and cutoffs, before their own reduction below.
  const double s0 = inside ? boreSfm : turning.sfm;
  // Grooves and cutoffs feed at 60% of the finishing feed, to four decimals: 0.005 gives 0.003
  // outside, and 0.0035 gives 0.0021 inside.
  const double grooveFeed = base::roundTo(
      (inside ? orElse(turning.boreFinishIpr, turning.finishIpr * 0.7) : turning.finishIpr) * 0.6, 4);

  // The speed and feed the panel offers, and the ones used: the user's
  // overrides, except that a thread always feeds at its pitch.
  if (drill) {
    const tooling::CutDefaults d = tooling::defaultCutting(material, layer.tool);
    t.defaultSfm = d.sfm;
    t.defaultFeedPer = d.feedPer;
  } else {
    // From 400 sfm a groove or cutoff gets 280 and an outside thread 240, before the tool's grade
    // factor.
    const double speed = (groove || cutoff) ? s0 * 0.7 : thread ? s0 * 0.6 : s1;
    t.defaultSfm = base::roundHalfUp(speed * tooling::gradeFactor(layer.tool));
    t.defaultFeedPer = thread ? pitch : (groove || cutoff) ? grooveFeed : f1;
  }
  t.sfm = layer.sfmOverride.value_or(t.defaultSfm);
  t.feedPer = thread ? pitch : layer.chipLoadOverride.value_or(t.defaultFeedPer);

  // The spindle's limit (the setup's G50, else the work holding's for the
  // stock diameter, and never above the machine's maximum) and the
  // parameters the cut is timed with.
  const auto& cl = setup.centerline;
  double ppi = cl ? model::ppiAt(calibrations, views, cl->page, cl->a) : 0;
  // An unusable scale becomes 0, the one value that stands for no scale from here on.
  if (!finitePositive(ppi)) ppi = 0;
  // Kept apart from rpmCap because the end of the function compares it with the machine's limit to
  // tell which one rules.
  const double holdingRpm = spindleLimit(setup, ppi).rpm;
  const double rpmCap = m.maxRpm > 0 ? std::min(holdingRpm, m.maxRpm) : holdingRpm;
  TurnParams params;
  params.sfm = t.sfm;
  if (thread) {
    // The spindle slows so that the pitch feed stays within the feed limit.
    params.ipr = pitch;
    // A 100 in/min limit at 1/16 pitch allows 1600 rpm. params.maxFeed stays 0 in this branch,
    // because holding back the feed alone would break the link between feed and pitch.
    params.maxRpm = m.maxFeed > 0 ? std::min(rpmCap, m.maxFeed / pitch) : rpmCap;
  } else {
    // The override is a percentage, so 0.01 at 80 is timed as 0.008, while t.feedPer keeps the
    // value before it.
    params.ipr = t.feedPer * layer.feedOverridePct / 100;
    params.maxRpm = rpmCap;
    params.maxFeed = m.maxFeed;
  }

  // Stock, profile, and the turning frame that puts them in (z, r).
  const std::optional<records::StockBox> box = stockBoxFor(setup, layer, ppi);
  const std::vector<Point>& profile = profileFor(setup, layer);
  std::optional<LatheFrame> frame;
  if (cl) frame = latheFrame(*cl, ppi, box, profile);
  std::vector<ZrPoint> zr;
  // Stays empty without a frame or with fewer than 2 points; the profile branches test for that.
  // Later code takes front() as the end with the lowest z.
  if (frame && profile.size() >= 2) zr = ascendingZ(toZR(*frame, profile));

  // Rapid moves along and across the axis, and one contour pass.
  const double minMove = std::max(0.0, m.minRapidMoveSec) / 60;
  const double axial = m.rapidZ, radial = m.rapidXY;
  const double c = std::max(0.0, m.clearanceHeight);
  // Charges the length once, plus the minimum time of two moves, since a short rapid still takes
  // time to start and stop.
  auto rapidAlong = [&](double len) { return base::safeDiv(len, axial) + 2 * minMove; };
  auto rapidAcross = [&](double len) { return base::safeDiv(len, radial) + 2 * minMove; };
  // One pass along the profile, with the approach over the clearance.
  auto contourPassOf = [&](const std::vector<ZrPoint>& p, CycleResult& res) {
    // Needs a non-empty path. On the axis without a spindle limit the feed is infinite, and with
    // no feed per revolution it is 0; in both cases the approach adds no time.
    const double f0 = feedAtRadius(p.front().r, params);
    res.cut += pathMinutes(p, params) + (finitePositive(f0) ? c / f0 : 0);
    const double len = zrLength(p);
    // Adds to the result instead of setting it, so roughing can put a contour pass on top of its
    // own passes.
    res.rapid += rapidAlong(len + c);
    res.path += len;
  };
  // Unless undercuts are allowed, the tool follows the envelope for its side, not the drawn
  // profile, in line with the flag given to roughingPasses.
  auto finishPath = [&]() {
    return op.undercuts.value_or(false) ? zr : monotoneEnvelope(zr, inside ? TurnSide::Id : TurnSide::Od);
  };
  auto maxRadius = [&]() {
    double r = 0;
    for (const ZrPoint& p : zr) r = std::max(r, p.r);
    return r;
  };

  // Cutting and rapid minutes, path and passes of the cycle.
  CycleResult res;
  if (drill) {
    // Speed is taken at the rim of the drill, its fastest point.
    res.r = layer.tool.diameter / 2;
    const double feed = feedAtRadius(res.r, params);
    const double approach = std::max(c, kDrillApproach);
    const records::DrillCycle dc = layer.drillCycle.value_or(records::DrillCycle::G81);
    // G73 pauses to break the chip and uses that time; the other cycles use the peck pause.
    const double pause =
        dc == records::DrillCycle::G73 ? m.chipBreakPauseSec.value_or(0.1) : m.peckPauseSec.value_or(0.25);
    const tooling::DrillCycleTime times = tooling::drillCycleTimes(
        dc, layer.holeDepth, approach, effectivePeckDepth(layer), feed, m.rapidZ, pause);
    res.cut = times.feedMin;
    res.pecks = times.pecks;
    res.passes = 1;
    res.path = layer.holeDepth;
    // One rapid out of the full depth and approach, added to the moves between pecks. Nothing is
    // charged when the drill does not cut.
    if (res.cut > 0) res.rapid = times.betweenPecksMin + base::safeDiv(layer.holeDepth + approach, axial);
  } else if (cycle == LatheCycle::Face) {
    const FaceExtent ext = frame ? faceExtent(setup, *frame, op.faceAt) : FaceExtent{};
    res.r = ext.r;
    res.passes = std::max(1, op.passes);
    if (ext.r > 0) {
      // The tool overruns the bore edge by the clearance but stops at the axis: with an inner
      // radius of 0.5 and a clearance of 0.1 it feeds to 0.4. The path length includes this
      // overrun but not the approach outside.
      const double e = std::max(0.0, ext.inner - c);
      res.cut = res.passes * pathMinutes({{0, ext.r + c}, {0, e}}, params);
      res.rapid = res.passes * rapidAcross(ext.r + c - e);
      res.path = res.passes * (ext.r - e);
      // The radii reported are those of the material, without the clearance.
      t.faceFrom = ext.r;
      t.faceTo = ext.inner;
    }
  } else if (cutoff) {
    // With no box drawn, the cut runs from the stock's radius to the axis.
    double outer = spindleLimit(setup, ppi).stockDia / 2, inner = 0;
    if (frame && op.stock && cl) {
      const records::StockBox clipped = clipBoxToSide(*cl, *op.stock);
      const double ra = frame->toZR(clipped.a).r, rb = frame->toZR(clipped.b).r;
      outer = std::max(ra, rb);
      inner = std::min(ra, rb);
      if (inner < kPartOffBelow) inner = 0;
    }
    if (outer > inner) {
      const std::vector<ZrPoint> pass{{0, outer + kCutoffStartBeyond}, {0, inner}};
      res.cut = pathMinutes(pass, params);
      res.path = zrLength(pass);
      res.rapid = rapidAcross(outer - inner);
      // Handing the part over adds its seconds to the rapid time, 10 / 60 = 0.167 min by default.
      if (op.transfer.value_or(false))
        res.rapid += std::max(0.0, op.transferSec.value_or(kDefaultTransferSec)) / 60;
      res.r = outer;
      res.passes = 1;
    }
  } else if (groove) {
    if (zr.size() >= 2) {
      // A traced profile takes precedence over a drawn box.
      const GrooveCut g = grooveProfilePlunges(zr, layer.tool.diameter, inside, params);
      res.r = maxRadius();
      res.passes = static_cast<int>(g.plunges.size());
      res.cut = g.cutMin;
      res.path = g.pathLen;
      // One pair of minimum moves for each plunge and one for the finish pass: 3 plunges pay for 4
      // pairs.
      res.rapid = base::safeDiv(g.retract, radial) + (res.passes + 1) * 2 * minMove;
    } else if (frame && op.stock) {
      const ZrPoint a = frame->toZR(op.stock->a), b = frame->toZR(op.stock->b);
      const double outer = std::max(a.r, b.r), inner = std::min(a.r, b.r);
      // An inside groove starts at the bore and plunges outward, so the two radii swap places.
      const BoxGroove g = grooveBoxPlunges(inside ? inner : outer, inside ? outer : inner,
                                           std::abs(a.z - b.z), layer.tool.diameter, params);
      res.r = outer;
      res.passes = g.plunges;
      res.cut = g.cutMin;
      res.path = g.pathLen;
      res.rapid = (g.plunges + (g.finish ? 1 : 0)) * rapidAcross(g.depth);
    }
  } else if (thread) {
    if (zr.size() >= 2) {
      const double length = std::abs(zr.back().z - zr.front().z);
      // The speed is set at the end with the lowest z, and the whole thread is timed at that feed.
      res.r = zr.front().r;
      const auto typed = op.threadPasses.get();
      // A typed count is used as it stands; the spring passes belong to the computed count only.
      res.passes = typed && *typed > 0 ? *typed : threadPassCount(pitch);
      const double feed = feedAtRadius(res.r, params);
      if (length > 0 && finitePositive(feed)) {
        // A 1 in thread at 1/16 pitch runs 1 + 0.1875 = 1.1875 in a pass, so 12 passes feed 14.25
        // in, while the path shown is 12 in.
        const double run = length + threadRunout(pitch);
        res.cut = res.passes * run / feed;
        res.rapid = res.passes * rapidAlong(run);
        res.path = res.passes * length;
      }
    }
  } else if (finish) {
    res.passes = std::max(1, op.passes);
    if (zr.size() >= 2) {
      res.r = maxRadius();
      // One pass is timed on its own and multiplied, since each finishing pass follows the same
      // path.
      CycleResult one;
      contourPassOf(finishPath(), one);
      res.cut = res.passes * one.cut;
      res.rapid = res.passes * one.rapid;
      res.path = res.passes * one.path;
    }
  } else if (frame && frame->stock && zr.size() >= 2) {
    // OD or ID roughing from the stock to the profile.
    std::vector<ZrPoint> boundary;
    const std::vector<Point>* outline = nullptr;
    if (inside) {
      outline = boreStockOutline(setup, layer);
    } else if (const records::Layer* sl = stockLayerOf(setup); sl && sl->lathe->stockOutline) {
      outline = &*sl->lathe->stockOutline;
    }
    // Left empty when there is no outline, in which case the passes are not limited to where
    // material is drawn.
    if (outline) boundary = toZR(*frame, *outline);
    const auto passes = roughingPasses(inside ? TurnSide::Id : TurnSide::Od, *frame->stock, zr, op.doc,
                                       op.finishAllowance, op.undercuts.value_or(false), boundary);
    // Only the speed shown uses this radius; each pass is timed at its own.
    res.r = inside ? maxRadius() : frame->stock->r;
    for (const RoughingPass& p : passes) {
      // Each pass also runs in over the clearance.
      res.cut += passMinutes({p.r, p.z0, p.len + c, p.top}, params);
      res.rapid += rapidAlong(p.len + c);
      res.path += p.len;
    }
    res.passes = static_cast<int>(passes.size());
    // On unless switched off. It is added after the roughing total and counts as one more pass.
    if (op.contourPass.value_or(true)) {
      contourPassOf(finishPath(), res);
      res.passes += 1;
      t.contourPass = true;
    }
  }

  // The tool-change trip, when this layer loads its tool and cuts.
  if (res.cut > 0 && toolChanged) {
    // There and back, with the two axes' times added together. A distance that is not set counts
    // as 15 in.
    res.rapid += 2 * (tooling::moveMinutes(m.toolChangeXY.value_or(15), m.rapidXY, m.minRapidMoveSec) +
                      tooling::moveMinutes(m.toolChangeZ.value_or(15), m.rapidZ, m.minRapidMoveSec));
  }

  // What the panels show.
  if (res.r > 0) {
    t.rpm = turnRpm(res.r, params);
    t.feed = feedAtRadius(res.r, params);
    // The speed with no limit applied: 400 sfm at r 1 gives 4800 / 6.283 = 764 rpm, so a 500 rpm
    // limit marks it as capped.
    const double uncapped = t.sfm * 12 / (std::numbers::pi * 2 * res.r);
    t.rpmCapped = params.maxRpm > 0 && uncapped > params.maxRpm;
  }
  // Names the lower of the two limits even when the speed reaches neither; a tie goes to G50.
  t.rpmCapBy = m.maxRpm > 0 && m.maxRpm < holdingRpm ? RpmCapBy::Machine : RpmCapBy::G50;
  // Uses the rpm after its own limit, so the flag tells whether the feed limit still bites at the
  // speed really used.
  t.feedCapped = m.maxFeed > 0 && t.rpm * params.ipr > m.maxFeed;
  t.feedMode = thread ? records::FeedMode::Pitch : records::FeedMode::Ipr;
  t.isHoleTool = drill;
  t.holes = drill ? 1 : 0;
  t.pecks = res.pecks;
  t.passes = res.passes;
  t.pathLengthIn = res.path;
  t.cutTimeMin = res.cut;
  t.rapidTimeMin = res.rapid;
  // Has to come last, after every number it may need to clean up has been stored.
  zeroNonFinite(t);
  return t;
}

}  // namespace quorrel::estimate
