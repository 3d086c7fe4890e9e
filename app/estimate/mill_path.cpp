#include "app/estimate/mill_path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

#include "app/geometry/sketch_geometry.h"
#include "app/model/record_json.h"
#include "app/model/units.h"

namespace quorrel::estimate {

namespace {

constexpr double kFaceStep = 0.75;     // face-mill stepover, of the tool diameter
constexpr double kPlungeBeyond = 0.1;  // a plunge goes this far past its depth
constexpr double kRampStart = 0.02;    // a ramp starts this far above its depth
constexpr double kGougeTolerance = 0.999;
constexpr double kDefaultRampDeg = 3;
constexpr double kDefaultEntryPct = 50;
constexpr int kBisections = 24;
// Counts that come from typed settings; far above any real job.
constexpr int kMaxContourPasses = 1000;
constexpr int kMaxFacePasses = 10000;

// The square of the distance from p to the segment a-b.
double segmentDistance2(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double ex = p.x - a.x, ey = p.y - a.y;
  if (len2 != 0) {
    const double t = std::clamp((ex * dx + ey * dy) / len2, 0.0, 1.0);
    ex -= t * dx;
    ey -= t * dy;
  }
  return ex * ex + ey * ey;
}

// Plain sqrt rather than hypot: page coordinates never overflow, and this
// runs for every candidate segment of every gouge test.
double segmentDistance(Point p, Point a, Point b) { return std::sqrt(segmentDistance2(p, a, b)); }

// Distance between segments a-b and c-d, or 0 where they may cross: when no
// segment's ends lie strictly on one side of the other's line. Apart, the
// nearest pair always has an end in it.
double segmentGap(Point a, Point b, Point c, Point d) {
  const auto side = [](Point o, Point e, Point q) {
    return (e.x - o.x) * (q.y - o.y) - (e.y - o.y) * (q.x - o.x);
  };
  if (!(side(a, b, c) * side(a, b, d) > 0) && !(side(c, d, a) * side(c, d, b) > 0)) return 0;
  return std::sqrt(std::min({segmentDistance2(a, c, d), segmentDistance2(b, c, d), segmentDistance2(c, a, b),
                             segmentDistance2(d, a, b)}));
}

// The square of the gap between two boxes along both axes (0 where they
// overlap); a point is a box of no size.
double boxGap2(const records::PageBox& a, const records::PageBox& b) {
  const double dx = std::max({0.0, a.x0 - b.x1, b.x0 - a.x1});
  const double dy = std::max({0.0, a.y0 - b.y1, b.y0 - a.y1});
  return dx * dx + dy * dy;
}

records::PageBox pointBox(Point p) { return {p.x, p.y, p.x, p.y}; }

// A run of consecutive points held as a tree of index ranges. Each node keeps
// the chord from its first to its last point and a distance `dev` that no
// point of the range (nor, for a polyline, any segment between them) lies
// farther from that chord. A node thus bounds a whole stretch by one capsule,
// which hugs a curve far better than a box: a stretch of a trace and the
// stretch of its offset beside it stay apart by about the offset distance.
class ChainTree {
 public:
  struct Node {
    Point a, b;
    double dev = 0;
    records::PageBox box;          // of the range's points: a cheaper, looser bound
    std::uint32_t lo = 0, hi = 0;  // first and last point
    std::int32_t left = -1, right = -1;
    bool leaf() const { return left < 0; }
  };

  // segments: a polyline (neighbouring nodes share their end point) rather
  // than loose points.
  ChainTree(std::span<const Point> pts, bool segments) : pts_(pts), segments_(segments) {
    if (pts.size() < (segments ? 2u : 1u)) return;
    nodes_.reserve(2 * (pts.size() / kLeaf + 1));
    build(0, static_cast<std::uint32_t>(pts.size() - 1));
  }

  bool empty() const { return nodes_.empty(); }
  const Node& node(std::size_t i) const { return nodes_[i]; }
  static constexpr std::uint32_t kLeaf = 16;

 private:
  std::int32_t build(std::uint32_t lo, std::uint32_t hi) {
    const auto at = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back({pts_[lo], pts_[hi], 0, {}, lo, hi, -1, -1});
    if (hi - lo + (segments_ ? 0 : 1) <= kLeaf) {
      nodes_[at].dev = farthestFromChord(lo, hi);
      records::PageBox box{pts_[lo].x, pts_[lo].y, pts_[lo].x, pts_[lo].y};
      for (std::uint32_t i = lo + 1; i <= hi; ++i) {
        box = {std::min(box.x0, pts_[i].x), std::min(box.y0, pts_[i].y), std::max(box.x1, pts_[i].x),
               std::max(box.y1, pts_[i].y)};
      }
      nodes_[at].box = box;
      return at;
    }
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const std::int32_t l = build(lo, mid);
    const std::int32_t r = build(segments_ ? mid : mid + 1, hi);
    // A child's points lie within its dev of its chord, and its chord within
    // the farther of its ends' distances from this chord.
    double dev = 0;
    for (const std::int32_t c : {l, r}) {
      const Node& n = nodes_[c];
      dev = std::max(dev, n.dev + std::max(segmentDistance(n.a, pts_[lo], pts_[hi]),
                                           segmentDistance(n.b, pts_[lo], pts_[hi])));
    }
    const records::PageBox& bl = nodes_[l].box;
    const records::PageBox& br = nodes_[r].box;
    nodes_[at].box = {std::min(bl.x0, br.x0), std::min(bl.y0, br.y0), std::max(bl.x1, br.x1),
                      std::max(bl.y1, br.y1)};
    nodes_[at].dev = dev;
    nodes_[at].left = l;
    nodes_[at].right = r;
    return at;
  }

  // The largest distance of points lo..hi from their chord: squared
  // distances, one division and one root for the whole run. Rounding may
  // leave it a hair short; the slack of the tests covers that.
  double farthestFromChord(std::uint32_t lo, std::uint32_t hi) const {
    const Point a = pts_[lo], b = pts_[hi];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double inv = len2 != 0 ? 1 / len2 : 0;
    double most = 0;
    for (std::uint32_t i = lo; i <= hi; ++i) {
      double ex = pts_[i].x - a.x, ey = pts_[i].y - a.y;
      const double t = std::clamp((ex * dx + ey * dy) * inv, 0.0, 1.0);
      ex -= t * dx;
      ey -= t * dy;
      most = std::max(most, ex * ex + ey * ey);
    }
    return std::sqrt(most);
  }

  std::span<const Point> pts_;
  bool segments_;
  std::vector<Node> nodes_;
};

// "Lies closer than thr to the source?": the same answer as
// distanceToPolyline(p, source) < thr. Whole stretches of the source whose
// capsule lies farther than thr are passed over, and a path is tested
// stretch against stretch, so a point looks only at the segments about it.
class GougeTest {
 public:
  GougeTest(std::span<const Point> source, double thr)
      : src_(source),
        thr_(thr),
        tree_(source, true),
        active_(thr > 0 && std::isfinite(thr) && !tree_.empty()) {
    double scale = 0;
    for (const Point& q : source) {
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) {
        plain_ = true;
        return;
      }
      scale = std::max({scale, std::abs(q.x), std::abs(q.y)});
    }
    // Room for rounding in the bounds, so that pruning never drops a hit.
    limit_ = thr * (1 + 1e-9) + scale * 1e-12;
    limit2_ = limit_ * limit_;
  }

  bool gouges(Point p) const {
    if (!active_) return false;
    if (plain_) return anyNear(p, 0, static_cast<std::uint32_t>(src_.size() - 1));
    std::uint32_t stack[kStack];
    std::size_t top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const ChainTree::Node& n = tree_.node(stack[--top]);
      if (boxGap2(pointBox(p), n.box) > limit2_ || segmentDistance(p, n.a, n.b) - n.dev > limit_) continue;
      if (n.leaf()) {
        if (anyNear(p, n.lo, n.hi)) return true;
        continue;
      }
      stack[top++] = static_cast<std::uint32_t>(n.left);
      stack[top++] = static_cast<std::uint32_t>(n.right);
    }
    return false;
  }

  // flags[i] = gouges(path[i]) for every point.
  std::vector<char> gougeFlags(std::span<const Point> path) const {
    std::vector<char> flags(path.size(), 0);
    if (!active_ || path.empty()) return flags;
    const bool finitePath = std::all_of(
        path.begin(), path.end(), [](const Point& q) { return std::isfinite(q.x) && std::isfinite(q.y); });
    if (plain_ || !finitePath) {
      for (std::size_t i = 0; i < path.size(); ++i) flags[i] = gouges(path[i]);
      return flags;
    }
    const ChainTree query(path, false);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{0, 0}};
    while (!stack.empty()) {
      const auto [qi, si] = stack.back();
      stack.pop_back();
      const ChainTree::Node& q = query.node(qi);
      const ChainTree::Node& s = tree_.node(si);
      if (boxGap2(q.box, s.box) > limit2_ || segmentGap(q.a, q.b, s.a, s.b) - q.dev - s.dev > limit_)
        continue;
      if (q.leaf() && s.leaf()) {
        for (std::uint32_t i = q.lo; i <= q.hi; ++i) {
          if (flags[i] || boxGap2(pointBox(path[i]), s.box) > limit2_ ||
              segmentDistance(path[i], s.a, s.b) - s.dev > limit_)
            continue;
          flags[i] = anyNear(path[i], s.lo, s.hi);
        }
        continue;
      }
      // Split the larger of the two, so both shrink together.
      const bool splitQuery = s.leaf() || (!q.leaf() && geometry::dist(q.a, q.b) + 2 * q.dev >
                                                            geometry::dist(s.a, s.b) + 2 * s.dev);
      if (splitQuery) {
        stack.emplace_back(static_cast<std::uint32_t>(q.left), si);
        stack.emplace_back(static_cast<std::uint32_t>(q.right), si);
      } else {
        stack.emplace_back(qi, static_cast<std::uint32_t>(s.left));
        stack.emplace_back(qi, static_cast<std::uint32_t>(s.right));
      }
    }
    return flags;
  }

 private:
  // Two children per level of a balanced tree over at most 2^32 points.
  static constexpr std::size_t kStack = 72;

  // The exact test on the segments from point lo to point hi.
  bool anyNear(Point p, std::uint32_t lo, std::uint32_t hi) const {
    for (std::uint32_t i = lo; i < hi; ++i) {
      const Point a = src_[i], b = src_[i + 1];
      // The segment's box first: most segments of a stretch are off to one side.
      if (!plain_ && boxGap2(pointBox(p), {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                           std::max(a.y, b.y)}) > limit2_)
        continue;
      if (segmentDistance(p, a, b) < thr_) return true;
    }
    return false;
  }

  std::span<const Point> src_;
  double thr_;
  ChainTree tree_;
  bool active_;
  bool plain_ = false;  // a source point is not finite: test segment by segment
  double limit_ = 0;
  double limit2_ = 0;
};

Point lerp(Point p, Point q, double t) { return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t}; }

double shoelace(std::span<const Point> pts) {
  if (pts.size() < 3) return 0;
  double sum = 0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) sum += pts[i].x * pts[i + 1].y - pts[i + 1].x * pts[i].y;
  sum += pts.back().x * pts.front().y - pts.front().x * pts.back().y;
  return sum / 2;
}

bool positive(const std::optional<double>& v) { return v && *v > 0; }

}  // namespace

records::MillOp defaultMillOp() {
  records::MillOp op;
  op.cut = records::MillCut::Contour;
  op.stockToLeave = 0;
  op.stepoverPct = 10;
  op.linkPct = 20;
  op.chipThin = true;
  return op;
}

records::MillCut millCutOf(const records::MillOp& op) { return op.cut.value_or(records::MillCut::Contour); }
double stockToLeaveOf(const records::MillOp& op) { return op.stockToLeave.value_or(0); }
double stepoverPctOf(const records::MillOp& op) { return op.stepoverPct.value_or(10); }
double linkPctOf(const records::MillOp& op) { return op.linkPct.value_or(20); }
bool chipThinOf(const records::MillOp& op) { return op.chipThin.value_or(true); }

double polygonArea(std::span<const Point> points) { return std::abs(shoelace(points)); }

double signedArea(std::span<const Point> points) { return shoelace(points); }

double polygonPerimeter(std::span<const Point> points) {
  if (points.size() < 2) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < points.size(); ++i)
    sum += geometry::dist(points[i], points[(i + 1) % points.size()]);
  return sum;
}

namespace {

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Box boxOf(const std::vector<Point>& points) {
  Box b{points.front().x, points.front().y, points.front().x, points.front().y};
  for (const Point& p : points) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

// Even-odd ray test.
bool insidePolygon(const Point& p, const std::vector<Point>& poly) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point& a = poly[i];
    const Point& b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// A smaller region on the same page lies in a larger one when most of its
// corners do, so a trace that touches or grazes the wall still counts.
bool liesIn(const Region& inner, const Box& innerBox, const Region& outer, const Box& outerBox) {
  if (inner.page != outer.page || !(inner.area < outer.area)) return false;
  if (inner.outline.empty() || outer.outline.size() < 3) return false;
  if (innerBox.x1 < outerBox.x0 || innerBox.x0 > outerBox.x1 || innerBox.y1 < outerBox.y0 ||
      innerBox.y0 > outerBox.y1)
    return false;
  std::size_t in = 0;
  for (const Point& p : inner.outline) in += insidePolygon(p, outer.outline) ? 1 : 0;
  return 2 * in > inner.outline.size();
}

}  // namespace

AreaClearing areaClearModel(const std::vector<Region>& regions, double stepover, double linkPct) {
  // The regions with an area, by their place in the list, largest first.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    if (regions[i].area > 0) order.push_back(i);
  }
  if (order.empty() || !(stepover > 0)) return {};
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return regions[a].area > regions[b].area; });
  const std::size_t n = order.size();
  auto region = [&](std::size_t i) -> const Region& { return regions[order[i]]; };
  std::vector<Box> boxes(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!region(i).outline.empty()) boxes[i] = boxOf(region(i).outline);
  }
  // Each region's smallest container comes before it; nested regions
  // alternate: a boundary, its islands, a boundary inside an island, ...
  std::vector<std::ptrdiff_t> parent(n, -1);
  std::vector<int> depth(n, 0);
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = i; j-- > 0;) {
      if (liesIn(region(i), boxes[i], region(j), boxes[j])) {
        parent[i] = static_cast<std::ptrdiff_t>(j);
        depth[i] = depth[j] + 1;
        break;
      }
    }
  }
  std::vector<double> islandArea(n, 0), islandPerimeter(n, 0);
  std::vector<bool> hasIslands(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    if (depth[i] % 2 == 0) continue;
    const auto p = static_cast<std::size_t>(parent[i]);
    islandArea[p] += region(i).area;
    islandPerimeter[p] += region(i).perimeter;
    hasIslands[p] = true;
  }
  AreaClearing out;
  for (std::size_t i = 0; i < n; ++i) {
    if (depth[i] % 2 != 0) continue;
    out.clearArea += std::max(0.0, region(i).area - islandArea[i]);
    out.contourLength += hasIslands[i] ? islandPerimeter[i] : region(i).perimeter;
    out.boundaries.push_back(order[i]);
  }
  std::sort(out.boundaries.begin(), out.boundaries.end());
  out.roughLength = out.clearArea / stepover * (1 + std::max(0.0, linkPct) / 100);
  return out;
}

double chipThinFactor(double stepoverPct) {
  const double t = stepoverPct / 100;
  if (!(t > 0) || !(t < 0.5)) return 1;
  const double u = 1 - 2 * t;
  return 1 / std::sqrt(1 - u * u);
}

std::optional<records::MillOp> effectiveMillOp(const records::Layer& layer) {
  if (layer.millOp) {
    if (millCutOf(*layer.millOp) == records::MillCut::Path) return std::nullopt;
    return layer.millOp;
  }
  if (!layer.areaRough.is_object()) return std::nullopt;
  // An older pocket record: its keys over the defaults of a pocket.
  records::MillOp op = defaultMillOp();
  op.cut = records::MillCut::Pocket;
  if (const auto old = model::millOpFromJson(layer.areaRough)) {
    const records::MillOp& o = *old;
    if (o.cut) op.cut = o.cut;
    if (o.stockToLeave) op.stockToLeave = o.stockToLeave;
    if (o.stepoverPct) op.stepoverPct = o.stepoverPct;
    if (o.stepover) op.stepover = o.stepover;
    if (o.linkPct) op.linkPct = o.linkPct;
    if (o.chipThin) op.chipThin = o.chipThin;
    if (o.sidePasses) op.sidePasses = o.sidePasses;
    if (o.finishPasses) op.finishPasses = o.finishPasses;
    if (o.flip) op.flip = o.flip;
    if (o.entry) op.entry = o.entry;
    if (o.plungePct) op.plungePct = o.plungePct;
    if (o.rampDeg) op.rampDeg = o.rampDeg;
    if (o.leadIn) op.leadIn = o.leadIn;
  }
  if (millCutOf(op) == records::MillCut::Path) return std::nullopt;
  return op;
}

bool isClosedFeature(const records::Feature& feature) {
  if (feature.closed.value_or(false)) return true;
  if (feature.shape &&
      (feature.shape->kind == records::ShapeKind::Box || feature.shape->kind == records::ShapeKind::Circle)) {
    return true;
  }
  const auto& p = feature.points;
  return p.size() > 2 && geometry::dist(p.back(), p.front()) <= 1e-6;
}

std::vector<Point> openRing(std::span<const Point> points) {
  std::vector<Point> out(points.begin(), points.end());
  while (out.size() > 1 && geometry::dist(out.back(), out.front()) <= 1e-6) out.pop_back();
  return out;
}

double distanceToPolyline(Point p, std::span<const Point> points) {
  if (points.size() < 2) return std::numeric_limits<double>::infinity();
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    best = std::min(best, segmentDistance(p, points[i], points[i + 1]));
  return best;
}

std::vector<Point> trimGouges(std::span<const Point> path, std::span<const Point> source, double distance,
                              bool closed) {
  const std::size_t n = path.size();
  if (n == 0) return {};
  const double ad = std::abs(distance);
  const GougeTest test(source, kGougeTolerance * ad);
  const std::vector<char> gouge = test.gougeFlags(path);
  const std::size_t gouging = static_cast<std::size_t>(std::count(gouge.begin(), gouge.end(), 1));
  if (gouging == 0) return {path.begin(), path.end()};
  if (gouging == n) return {};

  // The last clear point on the way from a clear point p to a gouging q.
  auto boundary = [&](Point p, Point q) {
    double lo = 0, hi = 1;
    for (int k = 0; k < kBisections; ++k) {
      const double mid = (lo + hi) / 2;
      if (test.gouges(lerp(p, q, mid))) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    return lerp(p, q, lo);
  };
  std::vector<Point> out;
  const double minStep = ad * 1e-4;
  auto append = [&](Point p) {
    if (out.empty() || geometry::dist(p, out.back()) > minStep) out.push_back(p);
  };

  std::size_t s = 0;
  while (gouge[s]) ++s;
  if (!closed && s > 0) append(boundary(path[s], path[s - 1]));
  const std::size_t total = closed ? n : n - s;
  auto at = [&](std::size_t k) { return closed ? (s + k) % n : s + k; };
  std::size_t prevClear = s;
  std::size_t k = 0;
  while (k < total) {
    const std::size_t i = at(k);
    if (!gouge[i]) {
      append(path[i]);
      prevClear = i;
      ++k;
      continue;
    }
    const std::size_t runFirst = i;
    std::size_t runLast = i;
    for (++k; k < total && gouge[at(k)]; ++k) runLast = at(k);
    append(boundary(path[prevClear], path[runFirst]));
    if (k < total) {
      append(boundary(path[at(k)], path[runLast]));
    } else if (closed) {
      // The run wraps back to the first clear point.
      append(boundary(path[s], path[runLast]));
    }
  }
  return out;
}

std::vector<Point> offsetPath(std::span<const Point> points, bool closed, double distance, bool flip) {
  if (points.size() < 2 || !std::isfinite(distance)) return {};
  const double d = flip ? -distance : distance;
  if (!closed) return trimGouges(geometry::offsetPolyline(points, d), points, d, false);

  const std::vector<Point> a = openRing(points);
  if (a.size() < 3) return {};
  // Offset with the neighbours repeated at both ends, so the closing corner
  // gets its miter, then drop the two extra points.
  std::vector<Point> ext;
  ext.reserve(a.size() + 2);
  ext.push_back(a.back());
  ext.insert(ext.end(), a.begin(), a.end());
  ext.push_back(a.front());
  std::vector<Point> off = geometry::offsetPolyline(ext, d);
  if (off.size() < 3) return {};
  off.pop_back();
  off.erase(off.begin());
  // The ring closed by its first point: `ext` without its first point.
  const std::span<const Point> src = std::span<const Point>(ext).subspan(1);
  std::vector<Point> out = trimGouges(off, src, d, true);
  if (out.size() < 3) return {};
  out.push_back(out.front());
  // An offset that turned over means the cutter does not fit.
  const double sa = signedArea(out);
  const double s0 = signedArea(a);
  if (!(std::abs(sa) > 1e-9) || (sa > 0) != (s0 > 0)) return {};
  return out;
}

OffsetPaths::Path OffsetPaths::of(const records::Ref<records::Feature>& feature, bool closed, double distance,
                                  bool flip) {
  Entry& entry = entries_[feature.get()];
  if (entry.feature != feature) entry = Entry{feature, {}};
  for (const Item& item : entry.items) {
    // The same bits: a distance that is not a number is looked up as itself.
    if (item.flip == flip && std::memcmp(&item.distance, &distance, sizeof distance) == 0) return item.path;
  }
  // The finish passes of a layer share one distance: a few per trace at most.
  Path path = std::make_shared<const std::vector<Point>>(offsetPath(feature->points, closed, distance, flip));
  entry.items.push_back({distance, flip, path});
  return path;
}

void OffsetPaths::keepOnly(const std::unordered_set<const records::Feature*>& features) {
  std::erase_if(entries_, [&](const auto& e) { return !features.contains(e.first); });
}

records::MillEntry entryKindOf(const records::MillOp& op) {
  if (op.entry) return *op.entry;
  return millCutOf(op) == records::MillCut::Pocket ? records::MillEntry::Helix : records::MillEntry::Plunge;
}

EntryMoves entryMoves(const records::MillOp& op, double toolDiameter, double depthPerPass) {
  const double r = std::max(0.0, depthPerPass);
  const double deg = std::clamp(positive(op.rampDeg) ? *op.rampDeg : kDefaultRampDeg, 0.5, 45.0);
  EntryMoves e;
  e.entryLen = entryKindOf(op) == records::MillEntry::Plunge
                   ? r + kPlungeBeyond
                   : (r + kRampStart) / std::sin(deg * std::numbers::pi / 180);
  e.entryFeedPct = positive(op.plungePct) ? *op.plungePct : kDefaultEntryPct;
  if (millCutOf(op) == records::MillCut::Contour) {
    const double lead = op.leadIn && *op.leadIn >= 0 ? *op.leadIn : toolDiameter;
    e.leadLen = 2 * lead;
  }
  return e;
}

int sidePassCount(const records::MillOp& op) {
  if (!op.sidePasses || *op.sidePasses <= 0) return 1;
  return std::min(*op.sidePasses, kMaxContourPasses);
}

int finishPassCount(const records::MillOp& op) {
  if (!op.finishPasses || *op.finishPasses <= 0) return 0;
  return std::min(*op.finishPasses, kMaxContourPasses);
}

double stepoverIn(const records::MillOp& op, double toolDiameter) {
  if (positive(op.stepover)) return *op.stepover;
  return std::max(0.0, stepoverPctOf(op)) / 100 * toolDiameter;
}

std::vector<double> contourOffsets(const records::MillOp& op, double toolDiameter) {
  const double finalOffset = toolDiameter / 2 + std::max(0.0, stockToLeaveOf(op));
  const double s = stepoverIn(op, toolDiameter);
  const int n = sidePassCount(op);
  const int f = finishPassCount(op);
  std::vector<double> out;
  out.reserve(static_cast<std::size_t>(n + f));
  for (int i = 0; i < n; ++i) out.push_back(finalOffset + (n - 1 - i) * s);
  for (int i = 0; i < f; ++i) out.push_back(finalOffset);
  return out;
}

std::optional<StockRect> largestClosedBox(const records::SketchList& sketch, int page) {
  std::optional<StockRect> best;
  for (const auto& ref : sketch) {
    if (!ref || ref->page != page || !geometry::isClosedShape(*ref)) continue;
    const std::vector<Point> pts = geometry::shapePolyline(*ref);
    if (pts.size() < 3) continue;
    double x0 = pts.front().x, y0 = pts.front().y, x1 = x0, y1 = y0;
    for (const Point& p : pts) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    const StockRect rect{x0, y0, x1 - x0, y1 - y0};
    if (!best || rect.w * rect.h > best->w * best->h) best = rect;
  }
  return best;
}

records::FaceDir faceDirection(const records::AutoFace& autoFace, const StockRect& rect) {
  if (autoFace.dir == records::FaceDir::H || autoFace.dir == records::FaceDir::V) return autoFace.dir;
  return rect.w >= rect.h ? records::FaceDir::H : records::FaceDir::V;
}

std::vector<Point> facePasses(double x0, double y0, double w, double h, double toolDia,
                              records::FaceDir dir) {
  if (!(w > 0) || !(h > 0) || !(toolDia > 0) || !std::isfinite(w) || !std::isfinite(h)) return {};
  const bool horizontal = dir == records::FaceDir::H;
  const double along = horizontal ? w : h;
  const double across = horizontal ? h : w;
  const double step = kFaceStep * toolDia;
  int count = 1;
  if (across > toolDia) {
    const double c = std::ceil((across - toolDia) / step - 1e-9) + 1;
    count = c >= kMaxFacePasses ? kMaxFacePasses : static_cast<int>(c);
  }
  std::vector<Point> out;
  out.reserve(static_cast<std::size_t>(count) * 2);
  const double first = across / 2 - (count - 1) * step / 2;
  for (int i = 0; i < count; ++i) {
    const double pos = first + i * step;
    double from = -toolDia / 2, to = along + toolDia / 2;
    if (i % 2 == 1) std::swap(from, to);
    for (const double a : {from, to})
      out.push_back(horizontal ? Point{x0 + a, y0 + pos} : Point{x0 + pos, y0 + a});
  }
  return out;
}

std::optional<std::vector<Point>> autoFacePath(const records::Layer& layer, const records::SketchList& sketch,
                                               const records::CalibrationMap& calibrations,
                                               const records::ViewList& views) {
  if (!layer.autoFace) return std::nullopt;
  const auto rect = largestClosedBox(sketch, layer.autoFace->page);
  if (!rect) return std::nullopt;
  const Point centre{rect->x0 + rect->w / 2, rect->y0 + rect->h / 2};
  const double ppi = model::ppiAt(calibrations, views, layer.autoFace->page, centre);
  if (!(ppi > 0)) return std::nullopt;
  return facePasses(rect->x0, rect->y0, rect->w, rect->h, layer.tool.diameter * ppi,
                    faceDirection(*layer.autoFace, *rect));
}

}  // namespace quorrel::estimate
