#include "app/estimate/mill_path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// Plain sqrt rather than hypot: page coordinates never overflow, and this
// runs for every candidate segment of every gouge test.
double segmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double ex = p.x - a.x, ey = p.y - a.y;
  if (len2 != 0) {
    const double t = std::clamp((ex * dx + ey * dy) / len2, 0.0, 1.0);
    ex -= t * dx;
    ey -= t * dy;
  }
  return std::sqrt(ex * ex + ey * ey);
}

// "Lies closer than thr to the source?": the same answer as
// distanceToPolyline(p, source) < thr, found through a grid of cells that
// lists the segments whose box, widened by thr, overlaps each cell, so a
// test looks at a few segments instead of all of them.
class GougeTest {
 public:
  GougeTest(std::span<const Point> source, double thr)
      : src_(source), thr_(thr), thr2_(thr * thr * (1 + 1e-9)) {
    if (source.size() < 2 || !(thr > 0) || !std::isfinite(thr)) return;
    const std::size_t m = source.size() - 1;
    boxes_.reserve(m);
    model::PageBox all{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (std::size_t i = 0; i < m; ++i) {
      const Point a = source[i], b = source[i + 1];
      const model::PageBox bb{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      boxes_.push_back(bb);
      all = {std::min(all.x0, bb.x0), std::min(all.y0, bb.y0), std::max(all.x1, bb.x1),
             std::max(all.y1, bb.y1)};
    }
    all = {all.x0 - thr, all.y0 - thr, all.x1 + thr, all.y1 + thr};
    bounds_ = all;
    const double w = all.x1 - all.x0, h = all.y1 - all.y0;
    if (m < kGridFrom || !std::isfinite(w) || !std::isfinite(h)) return;
    // About one cell per segment, never narrower than the tolerance.
    cell_ = std::max({std::sqrt(w * h / static_cast<double>(m)), thr, (w + h) * 1e-6});
    nx_ = std::min(kMaxCellsPerSide, static_cast<int>(w / cell_) + 1);
    ny_ = std::min(kMaxCellsPerSide, static_cast<int>(h / cell_) + 1);
    cellW_ = w / nx_;
    cellH_ = h / ny_;
    invW_ = 1 / cellW_;
    invH_ = 1 / cellH_;
    // The cells each segment's box, widened by thr, overlaps.
    struct Span {
      int x0, y0, x1, y1;
    };
    std::vector<Span> spans;
    spans.reserve(m);
    double entries = 0;
    for (const model::PageBox& bb : boxes_) {
      const Span sp{cellX(bb.x0 - thr), cellY(bb.y0 - thr), cellX(bb.x1 + thr), cellY(bb.y1 + thr)};
      entries += double(sp.x1 - sp.x0 + 1) * double(sp.y1 - sp.y0 + 1);
      spans.push_back(sp);
    }
    // Long segments across a fine grid (a star of spokes) would fill too
    // many cells; such a source is tested segment by segment instead.
    if (entries > kMaxEntriesPerSegment * static_cast<double>(m)) {
      nx_ = ny_ = 0;
      return;
    }
    std::vector<std::uint32_t> count(static_cast<std::size_t>(nx_) * ny_ + 1, 0);
    for (const Span& sp : spans) {
      for (int y = sp.y0; y <= sp.y1; ++y) {
        for (int x = sp.x0; x <= sp.x1; ++x) ++count[static_cast<std::size_t>(y) * nx_ + x + 1];
      }
    }
    for (std::size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
    start_ = count;  // the fill below moves `count` on to each cell's end
    items_.resize(count.back());
    for (std::size_t i = 0; i < m; ++i) {
      const Span& sp = spans[i];
      for (int y = sp.y0; y <= sp.y1; ++y) {
        for (int x = sp.x0; x <= sp.x1; ++x) {
          items_[count[static_cast<std::size_t>(y) * nx_ + x]++] = static_cast<std::uint32_t>(i);
        }
      }
    }
  }

  bool gouges(Point p) const {
    if (boxes_.empty()) return false;
    if (!(p.x >= bounds_.x0 && p.x <= bounds_.x1 && p.y >= bounds_.y0 && p.y <= bounds_.y1)) return false;
    if (nx_ == 0) {
      for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (near(p, i)) return true;
      }
      return false;
    }
    const std::size_t c = static_cast<std::size_t>(cellY(p.y)) * nx_ + cellX(p.x);
    for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k) {
      if (near(p, items_[k])) return true;
    }
    return false;
  }

 private:
  static constexpr std::size_t kGridFrom = 16;  // fewer segments: look at them all
  static constexpr int kMaxCellsPerSide = 1024;
  static constexpr double kMaxEntriesPerSegment = 64;

  bool near(Point p, std::size_t i) const {
    // The distance to the segment's own box is a lower bound of the distance
    // to the segment; the slack keeps rounding from dropping a true hit.
    const model::PageBox& bb = boxes_[i];
    const double dx = std::max(0.0, std::max(bb.x0 - p.x, p.x - bb.x1));
    const double dy = std::max(0.0, std::max(bb.y0 - p.y, p.y - bb.y1));
    if (dx * dx + dy * dy > thr2_) return false;
    return segmentDistance(p, src_[i], src_[i + 1]) < thr_;
  }
  // Callers keep x and y within the bounds, so the products stay small.
  int cellX(double x) const { return std::clamp(static_cast<int>((x - bounds_.x0) * invW_), 0, nx_ - 1); }
  int cellY(double y) const { return std::clamp(static_cast<int>((y - bounds_.y0) * invH_), 0, ny_ - 1); }

  std::span<const Point> src_;
  double thr_;
  double thr2_;
  std::vector<model::PageBox> boxes_;  // each segment's bounding box
  model::PageBox bounds_;
  double cell_ = 0, cellW_ = 0, cellH_ = 0, invW_ = 0, invH_ = 0;
  int nx_ = 0, ny_ = 0;
  std::vector<std::uint32_t> start_;  // per cell, into items_
  std::vector<std::uint32_t> items_;  // segment indices
};

Point lerp(Point p, Point q, double t) { return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t}; }

double shoelace(std::span<const Point> pts) {
  if (pts.size() < 3) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Point& p = pts[i];
    const Point& q = pts[(i + 1) % pts.size()];
    sum += p.x * q.y - q.x * p.y;
  }
  return sum / 2;
}

bool positive(const std::optional<double>& v) { return v && *v > 0; }

}  // namespace

model::MillOp defaultMillOp() {
  model::MillOp op;
  op.cut = model::MillCut::Contour;
  op.stockToLeave = 0;
  op.stepoverPct = 10;
  op.linkPct = 20;
  op.chipThin = true;
  return op;
}

model::MillCut millCutOf(const model::MillOp& op) { return op.cut.value_or(model::MillCut::Contour); }
double stockToLeaveOf(const model::MillOp& op) { return op.stockToLeave.value_or(0); }
double stepoverPctOf(const model::MillOp& op) { return op.stepoverPct.value_or(10); }
double linkPctOf(const model::MillOp& op) { return op.linkPct.value_or(20); }
bool chipThinOf(const model::MillOp& op) { return op.chipThin.value_or(true); }

double polygonArea(std::span<const Point> points) { return std::abs(shoelace(points)); }

double signedArea(std::span<const Point> points) { return shoelace(points); }

double polygonPerimeter(std::span<const Point> points) {
  if (points.size() < 2) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < points.size(); ++i)
    sum += geometry::dist(points[i], points[(i + 1) % points.size()]);
  return sum;
}

AreaClearing areaClearModel(std::vector<Region> regions, double stepover, double linkPct) {
  std::erase_if(regions, [](const Region& r) { return !(r.area > 0); });
  if (regions.empty() || !(stepover > 0)) return {};
  std::stable_sort(regions.begin(), regions.end(),
                   [](const Region& a, const Region& b) { return a.area > b.area; });
  double islands = 0, islandPerimeter = 0;
  for (std::size_t i = 1; i < regions.size(); ++i) {
    islands += regions[i].area;
    islandPerimeter += regions[i].perimeter;
  }
  AreaClearing out;
  out.clearArea = std::max(0.0, regions.front().area - islands);
  out.roughLength = out.clearArea / stepover * (1 + std::max(0.0, linkPct) / 100);
  out.contourLength = regions.size() > 1 ? islandPerimeter : regions.front().perimeter;
  return out;
}

double chipThinFactor(double stepoverPct) {
  const double t = stepoverPct / 100;
  if (!(t > 0) || !(t < 0.5)) return 1;
  const double u = 1 - 2 * t;
  return 1 / std::sqrt(1 - u * u);
}

std::optional<model::MillOp> effectiveMillOp(const model::Layer& layer) {
  if (layer.millOp) {
    if (millCutOf(*layer.millOp) == model::MillCut::Path) return std::nullopt;
    return layer.millOp;
  }
  if (!layer.areaRough.is_object()) return std::nullopt;
  // An older pocket record: its keys over the defaults of a pocket.
  model::MillOp op = defaultMillOp();
  op.cut = model::MillCut::Pocket;
  if (const auto old = model::millOpFromJson(layer.areaRough)) {
    const model::MillOp& o = *old;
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
  if (millCutOf(op) == model::MillCut::Path) return std::nullopt;
  return op;
}

bool isClosedFeature(const model::Feature& feature) {
  if (feature.closed.value_or(false)) return true;
  if (feature.shape &&
      (feature.shape->kind == model::ShapeKind::Box || feature.shape->kind == model::ShapeKind::Circle)) {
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
  std::vector<char> gouge(n);
  std::size_t gouging = 0;
  for (std::size_t i = 0; i < n; ++i) {
    gouge[i] = test.gouges(path[i]);
    gouging += gouge[i];
  }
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
  std::vector<Point> src = a;
  src.push_back(a.front());
  std::vector<Point> out = trimGouges(off, src, d, true);
  if (out.size() < 3) return {};
  out.push_back(out.front());
  // An offset that turned over means the cutter does not fit.
  const double sa = signedArea(out);
  const double s0 = signedArea(a);
  if (!(std::abs(sa) > 1e-9) || (sa > 0) != (s0 > 0)) return {};
  return out;
}

model::MillEntry entryKindOf(const model::MillOp& op) {
  if (op.entry) return *op.entry;
  return millCutOf(op) == model::MillCut::Pocket ? model::MillEntry::Helix : model::MillEntry::Plunge;
}

EntryMoves entryMoves(const model::MillOp& op, double toolDiameter, double depthPerPass) {
  const double r = std::max(0.0, depthPerPass);
  const double deg = std::clamp(positive(op.rampDeg) ? *op.rampDeg : kDefaultRampDeg, 0.5, 45.0);
  EntryMoves e;
  e.entryLen = entryKindOf(op) == model::MillEntry::Plunge
                   ? r + kPlungeBeyond
                   : (r + kRampStart) / std::sin(deg * std::numbers::pi / 180);
  e.entryFeedPct = positive(op.plungePct) ? *op.plungePct : kDefaultEntryPct;
  if (millCutOf(op) == model::MillCut::Contour) {
    const double lead = op.leadIn && *op.leadIn >= 0 ? *op.leadIn : toolDiameter;
    e.leadLen = 2 * lead;
  }
  return e;
}

int sidePassCount(const model::MillOp& op) {
  if (!op.sidePasses || *op.sidePasses <= 0) return 1;
  return std::min(*op.sidePasses, kMaxContourPasses);
}

int finishPassCount(const model::MillOp& op) {
  if (!op.finishPasses || *op.finishPasses <= 0) return 0;
  return std::min(*op.finishPasses, kMaxContourPasses);
}

double stepoverIn(const model::MillOp& op, double toolDiameter) {
  if (positive(op.stepover)) return *op.stepover;
  return std::max(0.0, stepoverPctOf(op)) / 100 * toolDiameter;
}

std::vector<double> contourOffsets(const model::MillOp& op, double toolDiameter) {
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

std::optional<StockRect> largestClosedBox(const model::SketchList& sketch, int page) {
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

model::FaceDir faceDirection(const model::AutoFace& autoFace, const StockRect& rect) {
  if (autoFace.dir == model::FaceDir::H || autoFace.dir == model::FaceDir::V) return autoFace.dir;
  return rect.w >= rect.h ? model::FaceDir::H : model::FaceDir::V;
}

std::vector<Point> facePasses(double x0, double y0, double w, double h, double toolDia, model::FaceDir dir) {
  if (!(w > 0) || !(h > 0) || !(toolDia > 0) || !std::isfinite(w) || !std::isfinite(h)) return {};
  const bool horizontal = dir == model::FaceDir::H;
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

std::optional<std::vector<Point>> autoFacePath(const model::Layer& layer, const model::SketchList& sketch,
                                               const model::CalibrationMap& calibrations,
                                               const model::ViewList& views) {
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
