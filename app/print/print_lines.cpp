/*
 * Gathers path drawing calls into polylines in page space and finds the near-full circles among
 * them. Between beginPath and endPath each point is mapped by the path's matrix as it arrives and
 * kept in sub_, while cur_ and start_ stay in user space for the next curve or close.
 * finishSubpath turns a gathered run into a PrintLine, and takeLines hands the lines over after
 * joining arcs that form a circle only together. Drawing calls outside an open path are ignored.
 */
#include "app/print/print_lines.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorrel::print {

void LineCollector::beginPath(const Matrix& m, double lineWidth, bool dashed) {
  m_ = m;
  w_ = std::isfinite(lineWidth) ? std::fabs(lineWidth) * m.expansion() : 0;
  if (!std::isfinite(w_)) w_ = 0;
  dashed_ = dashed;
  open_ = true;
  // Points left from a path that was begun but not ended are dropped here. lines_ and pieces_
  // carry on, since they span paths.
  sub_.clear();
  cur_ = start_ = {};
}

void LineCollector::addPage(double x, double y) { sub_.push_back(m_.apply(x, y)); }

void LineCollector::moveTo(double x, double y) {
  if (!open_) return;
  finishSubpath(false);
  cur_ = start_ = {x, y};
  addPage(x, y);
}

void LineCollector::lineTo(double x, double y) {
  if (!open_) return;
  if (sub_.empty()) {
    // A line without a move starts where the pen is.
    start_ = cur_;
    addPage(cur_.x, cur_.y);
  }
  cur_ = {x, y};
  addPage(x, y);
}

void LineCollector::curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!open_) return;
  if (sub_.empty()) {
    start_ = cur_;
    addPage(cur_.x, cur_.y);
  }
  const Point p0 = cur_;
  // The start point is already in sub_, so k begins at 1. At k = 12, t is exactly 1 and the last
  // point is the curve's end.
  for (int k = 1; k <= kCurvePieces; ++k) {
    const double t = static_cast<double>(k) / kCurvePieces;
    const double u = 1 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    addPage(b0 * p0.x + b1 * x1 + b2 * x2 + b3 * x3, b0 * p0.y + b1 * y1 + b2 * y2 + b3 * y3);
  }
  cur_ = {x3, y3};
}

void LineCollector::quadTo(double x1, double y1, double x2, double y2) {
  if (!open_) return;
  if (sub_.empty()) {
    start_ = cur_;
    addPage(cur_.x, cur_.y);
  }
  const Point p0 = cur_;
  for (int k = 1; k <= kCurvePieces; ++k) {
    const double t = static_cast<double>(k) / kCurvePieces;
    const double u = 1 - t;
    addPage(u * u * p0.x + 2 * u * t * x1 + t * t * x2, u * u * p0.y + 2 * u * t * y1 + t * t * y2);
  }
  cur_ = {x2, y2};
}

void LineCollector::closePath() {
  if (!open_) return;
  finishSubpath(true);
  // A new subpath starts at the closed one's first point.
  cur_ = start_;
  // A line that follows continues from this point. If a move or the end follows instead,
  // finishSubpath drops it, as one point makes no line.
  addPage(start_.x, start_.y);
}

void LineCollector::endPath(bool closeLast) {
  if (!open_) return;
  finishSubpath(closeLast);
  open_ = false;
}

void LineCollector::finishSubpath(bool closed) {
  // Two points are not closed, which would only retrace the same segment. The first point is
  // appended even when the last one already lies on it.
  if (closed && sub_.size() > 2) sub_.push_back(sub_.front());
  if (sub_.size() > 1) {
    PrintLine line;
    line.pts = std::move(sub_);
    line.w = w_;
    line.dashed = dashed_;
    line.circle = fitCircle(line.pts);
    pieces_ += line.pts.size() - 1;
    lines_.push_back(std::move(line));
  }
  // sub_ may have been moved from, so clearing it gives the next subpath a known empty start.
  sub_.clear();
}

namespace {

bool samePlace(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y) <= 0.05; }

// Consecutive pieces of one circle: same stroke, the next starts where this
// one ends.
bool continues(const PrintLine& a, const PrintLine& b) {
  return !b.circle && std::fabs(a.w - b.w) <= 1e-6 && a.dashed == b.dashed &&
         samePlace(a.pts.back(), b.pts.front());
}

// Counts joined lines, not straight pieces. A chain that fails is tried again from its second
// line, so this bounds the repeated work.
constexpr std::size_t kMaxCirclePieces = 64;

}  // namespace

std::vector<PrintLine> LineCollector::takeLines() {
  // A circle drawn as several arcs (two half circles, say) would otherwise
  // be found nowhere: a closed chain of consecutive arcs that fits a circle
  // becomes one line.
  std::vector<PrintLine> out;
  out.reserve(lines_.size());
  std::size_t i = 0;
  while (i < lines_.size()) {
    const PrintLine& first = lines_[i];
    std::size_t j = i;
    if (!first.circle && !samePlace(first.pts.front(), first.pts.back())) {
      while (j + 1 < lines_.size() && j - i + 1 < kMaxCirclePieces && continues(lines_[j], lines_[j + 1])) {
        ++j;
        if (samePlace(lines_[j].pts.back(), first.pts.front())) break;
      }
    }
    if (j > i && samePlace(lines_[j].pts.back(), first.pts.front())) {
      // A copy, because lines_[i] must still be intact for the push below if the fit fails.
      PrintLine merged = first;
      for (std::size_t k = i + 1; k <= j; ++k) {
        // Skips each arc's first point, which repeats the joint: two half circles of 25 points
        // give 25 + 24 = 49.
        merged.pts.insert(merged.pts.end(), lines_[k].pts.begin() + 1, lines_[k].pts.end());
      }
      if ((merged.circle = fitCircle(merged.pts))) {
        out.push_back(std::move(merged));
        i = j + 1;
        continue;
      }
    }
    out.push_back(std::move(lines_[i]));
    ++i;
  }
  // pieces_ is not reset, so the cap keeps counting what was already taken.
  lines_.clear();
  return out;
}

// A least-squares fit gives the centre. The points must then all lie near the mean radius and
// leave no wide gap in direction as seen from that centre.
std::optional<PrintCircle> fitCircle(const std::vector<Point>& input) {
  if (input.size() < 9) return std::nullopt;
  std::size_t n = input.size();
  const bool closed = std::hypot(input.front().x - input.back().x, input.front().y - input.back().y) <= 0.05;
  // The repeated end point would otherwise count twice in the means and sums.
  if (closed) --n;

  double mx = 0, my = 0;
  for (std::size_t i = 0; i < n; ++i) {
    mx += input[i].x;
    my += input[i].y;
  }
  mx /= static_cast<double>(n);
  my /= static_cast<double>(n);
  double suu = 0, suv = 0, svv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Measuring from the mean makes the plain sums of u and v vanish, which leaves two equations
    // for the centre.
    const double u = input[i].x - mx, v = input[i].y - my;
    suu += u * u;
    suv += u * v;
    svv += v * v;
    suuu += u * u * u;
    svvv += v * v * v;
    suvv += u * v * v;
    svuu += v * u * u;
  }
  const double det = suu * svv - suv * suv;
  // Points on one line give a determinant near 0 and have no circle.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
  const double g = (suuu + suvv) / 2, h = (svvv + svuu) / 2;
  const Point c{mx + (g * svv - h * suv) / det, my + (suu * h - suv * g) / det};

  double r = 0;
  for (std::size_t i = 0; i < n; ++i) r += std::hypot(input[i].x - c.x, input[i].y - c.y);
  r /= static_cast<double>(n);
  if (!std::isfinite(r) || !(r > 0.2)) return std::nullopt;
  // At radius 20 a point may be off by 1; below radius 2 the floor of 0.1 applies.
  const double tol = std::max(0.05 * r, 0.1);
  std::vector<double> angles;
  angles.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double dx = input[i].x - c.x, dy = input[i].y - c.y;
    if (std::fabs(std::hypot(dx, dy) - r) > tol) return std::nullopt;
    angles.push_back(std::atan2(dy, dx));
  }
  std::sort(angles.begin(), angles.end());
  // The gap across the wrap from the largest angle to the smallest, which the loop below does not
  // see.
  double gap = angles.front() + 2 * std::numbers::pi - angles.back();
  for (std::size_t i = 1; i < angles.size(); ++i) gap = std::max(gap, angles[i] - angles[i - 1]);
  const double limit = (closed ? 100.0 : 30.0) * std::numbers::pi / 180.0;
  if (gap > limit) return std::nullopt;
  return PrintCircle{c, r};
}

}  // namespace quorrel::print
