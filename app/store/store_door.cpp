/*
 * Compares a proposed state with the current one and answers with the reason for the first record
 * it refuses, or with nothing. doorRefusal checks the state's own project records first, then
 * those of parts whose project differs, against their earlier selves. The walk goes from project
 * to setup to layer to feature and passes over shared records that are the same pointer as before.
 * At the bottom the ok overloads for numbers and points decide, and refuse keeps the reason that
 * why hands back.
 */
#include "app/store/store_door.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/model/record_json.h"

namespace quorrel::store {

namespace {

using records::Point;

// Looks at the records of a change, and remembers why the first it refuses
// is refused.
class Door {
 public:
  std::string_view why() const { return why_; }

  bool ok(double v) { return std::isfinite(v) || refuse(kNotFiniteRefusal); }
  bool ok(const std::optional<double>& v) { return !v || ok(*v); }
  bool ok(const records::Opt<double>& v) { return ok(v.get()); }
  // A point where the file reader keeps it (NaN lies nowhere).
  bool ok(const Point& p) { return (onPage(p.x) && onPage(p.y)) || refuse(kOffPageRefusal); }
  bool ok(const std::vector<Point>& pts) {
    return std::all_of(pts.begin(), pts.end(), [this](const Point& p) { return ok(p); });
  }
  bool ok(const std::optional<Point>& p) { return !p || ok(*p); }
  bool ok(const std::optional<std::vector<Point>>& pts) { return !pts || ok(*pts); }

  template <class... T>
  bool all(const T&... v) {
    // The fold stops at the first value that fails, so why_ tells of that one and the later values
    // are not looked at.
    return (ok(v) && ...);
  }

  bool ok(const records::SketchShape& s) {
    if (!all(s.a, s.b, s.c, s.m, s.p, s.pts, s.r)) return false;
    // An r that is not finite has already been refused with the other reason, so this is left with
    // finite values that are too big.
    return s.r <= model::kPageLength.hi || refuse(kOffPageRefusal);
  }

  bool ok(const records::Tool& t) {
    if (!all(t.diameter, t.pitch, t.tipAngle)) return false;
    return !t.port || all(t.port->threadDia, t.port->pitch, t.port->depth, t.port->threadDepth);
  }

  bool ok(const records::Machine& m) {
    return all(m.toolChangeSec, m.rapidXY, m.rapidZ, m.maxRpm, m.maxFeed, m.clearanceHeight,
               m.minRapidMoveSec, m.hourlyRate, m.tapDwellSec, m.toolChangeXY, m.toolChangeZ, m.peckPauseSec,
               m.chipBreakPauseSec);
  }

  bool ok(const records::Feature& f) {
    return all(f.points, f.traced, f.offsetIn, f.lengthOverrideIn) && (!f.shape || ok(*f.shape));
  }

  bool ok(const records::LatheOp& op) {
    if (!all(op.doc, op.finishAllowance, op.stockOutline, op.stockZero, op.coreOutline, op.profile, op.faceAt,
             op.threadPitch, op.transferSec))
      return false;
    return !op.stock || all(op.stock->a, op.stock->b);
  }

  bool ok(const records::MillOp& op) {
    return all(op.stockToLeave, op.stepoverPct, op.stepover, op.linkPct, op.plungePct, op.rampDeg, op.leadIn);
  }

  bool ok(const records::Layer& l, const records::Layer* was);
  bool ok(const records::Setup& s, const records::Setup* was);
  bool ok(const records::QuoteSettings& q);
  template <class P, class Q>
  bool project(const P& next, const Q& now);

 private:
  static bool onPage(double v) { return v >= model::kPageCoord.lo && v <= model::kPageCoord.hi; }
  // Returns false so that a check can end in `|| refuse(...)`. Only the view is kept, so the text
  // has to outlive the Door, as the two constants do: doorRefusal returns it after its Door is
  // gone.
  bool refuse(std::string_view why) {
    why_ = why;
    return false;
  }

  std::string_view why_;
};

template <class T>
bool holds(const std::vector<records::Ref<T>>& list, const records::Ref<T>& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The record of `list` with the id of `item`, or null.
template <class T>
const T* sameId(const std::vector<records::Ref<T>>& list, const T& item) {
  for (const auto& r : list) {
    if (r && r->id == item.id) return r.get();
  }
  return nullptr;
}

// The layer's own numbers are checked each time; the earlier layer `was`, null for a new one, only
// saves work on the features. With 50 features of which one was dragged, 49 are found by pointer
// in the old list and one is checked.
bool Door::ok(const records::Layer& l, const records::Layer* was) {
  if (!all(l.totalDepth, l.depthPerPass, l.holeDepth, l.sfmOverride, l.chipLoadOverride, l.feedOverridePct,
           l.peckDepth) ||
      !ok(l.tool) || (l.millOp && !ok(*l.millOp)) || (l.lathe && !ok(*l.lathe)))
    return false;
  if (!l.features || (was && was->features == l.features)) return true;
  for (const auto& f : *l.features) {
    if (!f || (was && was->features && holds(*was->features, f))) continue;
    if (!ok(*f)) return false;
  }
  return true;
}

bool Door::ok(const records::Setup& s, const records::Setup* was) {
  if (!ok(s.machine) || !all(s.g50, s.cycleAdjustPct, s.loadUnloadSec, s.setupHours)) return false;
  if (s.centerline && !all(s.centerline->a, s.centerline->b)) return false;
  if (!s.layers || (was && was->layers == s.layers)) return true;
  for (const auto& l : *s.layers) {
    if (!l || (was && was->layers && holds(*was->layers, l))) continue;
    // An edited layer has a new pointer, so its earlier self is found by id. Without it the
    // features the edit left alone would all be checked again.
    if (!ok(*l, was && was->layers ? sameId(*was->layers, *l) : nullptr)) return false;
  }
  return true;
}

bool Door::ok(const records::QuoteSettings& q) {
  if (!std::all_of(q.lots.begin(), q.lots.end(), [this](double v) { return ok(v); })) return false;
  return all(q.materialCost, q.materialMarkupPct, q.outsideCost, q.marginPct, q.toolSetupMin,
             q.boreToolSetupMin, q.faiMin, q.engineeringHr, q.laborRate, q.toolingCost, q.toolingQty);
}

// The project records of a state or of a part's project (whose records
// may be missing).
template <class P, class Q>
bool Door::project(const P& next, const Q& now) {
  if (!ok(static_cast<double>(next.stockThickness))) return false;
  if (next.quote && next.quote != now.quote && !ok(*next.quote)) return false;
  if (next.calibrations && next.calibrations != now.calibrations) {
    // Calibrations and views are held by value, with no pointer of their own to compare, so one
    // changed entry has the whole list checked.
    for (const auto& [page, c] : *next.calibrations) {
      if (!all(c.a, c.b, c.trueInches, c.ppi)) return false;
    }
  }
  if (next.views && next.views != now.views) {
    for (const auto& v : *next.views) {
      // The corners are made into points to get the page range test; as plain numbers they would
      // only have to be finite.
      if (!all(Point{v.x0, v.y0}, Point{v.x1, v.y1}, v.trueInches, v.ppi)) return false;
    }
  }
  if (next.sketch && next.sketch != now.sketch) {
    for (const auto& s : *next.sketch) {
      if (s && (!now.sketch || !holds(*now.sketch, s)) && !ok(*s)) return false;
    }
  }
  if (next.setups && next.setups != now.setups) {
    for (const auto& s : *next.setups) {
      if (!s || (now.setups && holds(*now.setups, s))) continue;
      if (!ok(*s, now.setups ? sameId(*now.setups, *s) : nullptr)) return false;
    }
  }
  return true;
}

}  // namespace

std::string_view doorRefusal(const State& next, const State& now) {
  Door door;
  if (!door.project(next, now)) return door.why();
  if (!next.parts || next.parts == now.parts) return {};
  static const PartList noParts;
  for (const records::Part& part : *next.parts) {
    const records::Project* was = nullptr;
    // The same project pointer under any id wins and ends the search; otherwise the old part with
    // this id is used, the last one if several match.
    for (const records::Part& old : now.parts ? *now.parts : noParts) {
      if (old.project == part.project) {
        was = old.project.get();
        break;
      }
      if (old.id == part.id) was = old.project.get();
    }
    if (!part.project || was == part.project.get()) continue;
    static const records::Project none;
    if (!door.project(*part.project, was ? *was : none)) return door.why();
  }
  return {};
}

}  // namespace quorrel::store
