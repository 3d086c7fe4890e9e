/*
 * Places a lathe part's centerline coordinate system on the page and builds or adjusts stock boxes
 * against it. Points are split into a position along the axis, kept in page coordinates, and a
 * signed offset from the centerline's a; results are put back together from those two numbers. A
 * frame fixes the face, the direction of growing z, the side and the scale once, and its two
 * conversions then use nothing else. The box functions go by the same axis, side and spindle
 * rules, so boxes they return fit a frame built from the same centerline.
 */
#include "app/estimate/lathe_frame.h"

#include <cmath>

namespace quorrel::estimate {

namespace {

std::optional<records::Spindle> spindleOf(const records::Centerline& c) { return c.spindle; }

// Page coordinates along the axis and across it, from the centerline's a.
struct Axis {
  bool horizontal;
  Point origin;
  double along(const Point& p) const { return horizontal ? p.x : p.y; }
  double offset(const Point& p) const { return horizontal ? p.y - origin.y : p.x - origin.x; }
  // Undoes along() and offset(): the first argument is an absolute page coordinate, the second is
  // counted from the axis.
  Point at(double along, double offset) const {
    return horizontal ? Point{along, origin.y + offset} : Point{origin.x + offset, along};
  }
};

Axis axisOf(const records::Centerline& c) { return {isHorizontalAxis(c), c.a}; }

// Zero counts as positive, so a box lying on the axis still gets a side.
double signOf(double x) { return x < 0 ? -1 : 1; }

// +1 or -1 towards `to` from `from`, +1 when they are equal.
double directionOf(double from, double to) { return to < from ? -1 : 1; }

records::StockBox makeBox(Point a, Point b) {
  records::StockBox box;
  box.a = a;
  box.b = b;
  return box;
}

}  // namespace

// The longer extent decides; an exact diagonal, or a centerline of no length, counts as
// horizontal.
bool isHorizontalAxis(const records::Centerline& centerline) {
  return std::abs(centerline.b.x - centerline.a.x) >= std::abs(centerline.b.y - centerline.a.y);
}

// Tells at which end of the axis the face lies: +1 at the larger page coordinate, -1 at the
// smaller, 0 when no spindle is set. Main gives +1 on a horizontal axis but -1 on a vertical one;
// any other spindle gives the reverse.
int spindleSign(const records::Centerline& centerline, bool horizontal) {
  const auto spindle = spindleOf(centerline);
  if (!spindle) return 0;
  const bool main = *spindle == records::Spindle::Main;
  return main == horizontal ? 1 : -1;
}

// With face 400, direction -1 and ppi 50, a point at 350 along gets z = 1. The radius drops the
// sign of the offset, so toPage() returns a point from the far side mirrored onto `side`.
ZrPoint LatheFrame::toZR(const Point& p) const {
  const double along = horizontal ? p.x : p.y;
  const double offset = horizontal ? p.y - axis.y : p.x - axis.x;
  double z = (along - face) * direction / ppi;
  if (z == 0) z = 0;  // never a negative zero
  return {z, std::abs(offset) / ppi};
}

Point LatheFrame::toPage(const ZrPoint& zr) const {
  const double along = face + direction * zr.z * ppi;
  const double offset = side * zr.r * ppi;
  return horizontal ? Point{along, axis.y + offset} : Point{axis.x + offset, along};
}

std::optional<LatheFrame> latheFrame(const records::Centerline& centerline, double ppi,
                                     const std::optional<records::StockBox>& stockBox,
                                     const std::vector<Point>& profile) {
  // Written as a negation so that NaN is refused along with zero and negative scales.
  if (!(ppi > 0) || !std::isfinite(ppi)) return std::nullopt;
  if (!stockBox && profile.size() < 2) return std::nullopt;
  const Axis ax = axisOf(centerline);
  LatheFrame f;
  f.horizontal = ax.horizontal;
  f.ppi = ppi;
  f.axis = centerline.a;

  if (stockBox) {
    const double oa = ax.offset(stockBox->a), ob = ax.offset(stockBox->b);
    // The corner farther from the axis names the side; a wins a tie.
    f.side = signOf(std::abs(ob) > std::abs(oa) ? ob : oa);
  } else {
    f.side = 1;
    for (const Point& p : profile) {
      if (const double o = ax.offset(p); o != 0) {
        f.side = signOf(o);
        break;
      }
    }
  }

  const int sign = spindleSign(centerline, ax.horizontal);
  if (stockBox) {
    const double e = ax.along(stockBox->a), t = ax.along(stockBox->b);
    bool faceA = false;
    if (sign == 0) {
      // Without a spindle the face is the box end nearer the profile's first point, or a's end
      // when there is no profile or a tie.
      faceA = profile.empty() ||
              std::abs(ax.along(profile.front()) - e) <= std::abs(ax.along(profile.front()) - t);
    } else {
      faceA = sign > 0 ? e >= t : e <= t;
    }
    f.face = faceA ? e : t;
    f.direction = directionOf(f.face, faceA ? t : e);
    const double r = std::max(std::abs(ax.offset(stockBox->a)), std::abs(ax.offset(stockBox->b)));
    f.stock = LatheStock{r / ppi, std::abs(t - e) / ppi};
  } else if (sign != 0) {
    double lo = ax.along(profile.front()), hi = lo;
    for (const Point& p : profile) {
      lo = std::min(lo, ax.along(p));
      hi = std::max(hi, ax.along(p));
    }
    f.face = sign > 0 ? hi : lo;
    f.direction = -sign;
  } else {
    f.face = ax.along(profile.front());
    // A profile that ends at the coordinate it began at gives +1.
    f.direction = directionOf(f.face, ax.along(profile.back()));
  }
  return f;
}

std::optional<records::StockBox> stockBoxFromOutline(const records::Centerline& centerline,
                                                     const std::vector<Point>& points, RadiusMode mode) {
  if (points.empty()) return std::nullopt;
  const Axis ax = axisOf(centerline);
  double lo = ax.along(points.front()), hi = lo;
  const Point* extreme = &points.front();
  for (const Point& p : points) {
    lo = std::min(lo, ax.along(p));
    hi = std::max(hi, ax.along(p));
    const double o = std::abs(ax.offset(p)), best = std::abs(ax.offset(*extreme));
    // Strict comparisons keep the earliest point among equals. The signed offset is read from it
    // later, so the box stays on that point's side.
    if (mode == RadiusMode::Max ? o > best : o < best) extreme = &p;
  }
  const double first = ax.along(points.front());
  const bool startLo = std::abs(first - lo) <= std::abs(first - hi);
  const double start = startLo ? lo : hi, other = startLo ? hi : lo;
  // Corner a sits on the axis at the end nearer the first point, b at the other end at the chosen
  // radius.
  return makeBox(ax.at(start, 0), ax.at(other, ax.offset(*extreme)));
}

records::StockBox stockBoxFromSize(const records::Centerline& centerline, double ppi,
                                   const records::StockBox& oldBox, double radius, double length) {
  const Axis ax = axisOf(centerline);
  const double oa = ax.offset(oldBox.a), ob = ax.offset(oldBox.b);
  const double side = signOf(std::abs(ob) > std::abs(oa) ? ob : oa);
  const int sign = spindleSign(centerline, ax.horizontal);
  const double ea = ax.along(oldBox.a), eb = ax.along(oldBox.b);
  // Without a spindle a's end stays put: ends 100 and 300, ppi 50 and length 6 move b to 400. With
  // sign +1 the face is 300 and b goes to 0.
  double face = ea, direction = directionOf(ea, eb);
  if (sign != 0) {
    face = sign > 0 ? std::max(ea, eb) : std::min(ea, eb);
    direction = -sign;
  }
  return makeBox(ax.at(face, 0), ax.at(face + direction * length * ppi, side * radius * ppi));
}

std::vector<Point> mirrorAlongAxis(const records::Centerline& centerline, const std::vector<Point>& points,
                                   const Point& pivot) {
  const bool horizontal = isHorizontalAxis(centerline);
  std::vector<Point> out = points;
  for (Point& p : out) {
    if (horizontal) {
      // Only the coordinate along the axis is reflected, so radii and point order stay: with pivot
      // 100, 130 becomes 70.
      p.x = 2 * pivot.x - p.x;
    } else {
      p.y = 2 * pivot.y - p.y;
    }
  }
  return out;
}

records::StockBox clipBoxToSide(const records::Centerline& centerline, const records::StockBox& box) {
  const Axis ax = axisOf(centerline);
  const double oa = ax.offset(box.a), ob = ax.offset(box.b);
  // A box that merely touches the axis has a product of zero and is returned unchanged.
  if (!(oa * ob < 0)) return box;
  records::StockBox out = box;
  // The corner on the side the box reaches farther stays; a wins a tie.
  Point& moved = std::abs(oa) >= std::abs(ob) ? out.b : out.a;
  moved = ax.at(ax.along(moved), 0);
  return out;
}

std::pair<Point, Point> axisAlignedSegment(const Point& a, const Point& b) {
  if (std::abs(b.x - a.x) >= std::abs(b.y - a.y)) return {a, Point{b.x, a.y}};
  return {a, Point{a.x, b.y}};
}

}  // namespace quorrel::estimate
