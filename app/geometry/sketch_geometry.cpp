/*
 * Measures, snaps, outlines and transforms drawn shapes with free functions that share no state,
 * so they can be called in any order. shapePolyline turns a shape into points, and the
 * nearest-point search runs on those, so round shapes are hit on their chords. An arc is held as
 * three points, and circleThrough3 recovers its centre, radius and sweep wherever they are needed.
 * Moving, turning and mirroring go through one point mapper. Tests written as !(x > 0) also send
 * NaN down the path for unusable input.
 */
#include "app/geometry/sketch_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace quorrel::geometry {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDeg = std::numbers::pi / 180;

Point add(Point p, Point q) { return {p.x + q.x, p.y + q.y}; }
Point sub(Point p, Point q) { return {p.x - q.x, p.y - q.y}; }
Point mul(Point p, double k) { return {p.x * k, p.y * k}; }
double dot(Point p, Point q) { return p.x * q.x + p.y * q.y; }
double norm(Point p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// A size that counts: present and above 0 (NaN fails).
bool counts(const std::optional<double>& v) { return v && *v > 0; }

// Calls f on every point that defines the shape's geometry.
template <typename F>
SketchShape mapPoints(const SketchShape& shape, F f) {
  // Starting from a copy carries over what f does not touch, a circle's radius among it. f must
  // therefore keep lengths; a scaling f would move a circle's centre and leave its size.
  SketchShape out = shape;
  switch (shape.kind) {
    case ShapeKind::Line:
    case ShapeKind::Box:
      out.a = f(shape.a);
      out.b = f(shape.b);
      break;
    case ShapeKind::Circle:
      out.c = f(shape.c);
      break;
    case ShapeKind::Arc:
      out.a = f(shape.a);
      out.m = f(shape.m);
      out.b = f(shape.b);
      break;
    case ShapeKind::Point:
      out.p = f(shape.p);
      break;
    case ShapeKind::Poly:
      for (Point& q : out.pts) q = f(q);
      break;
  }
  return out;
}

// Nearest point of segment a-b to p; a segment without length gives a.
Point nearestOnSegment(Point a, Point b, Point p) {
  const Point ab = sub(b, a);
  const double l2 = dot(ab, ab);
  // Without this test a segment of no length would divide by zero below.
  if (!(l2 > 0)) return a;
  // t is the place along the segment, 0 at a and 1 at b. For a (0,0), b (10,0) and p (14,3) it is
  // 140 / 100 = 1.4, clamped to 1, so the answer is b and not a point past the end.
  const double t = std::clamp(dot(sub(p, a), ab) / l2, 0.0, 1.0);
  return add(a, mul(ab, t));
}

// The arc's a, m and b scaled about its centre to `radius`.
SketchShape arcWithRadius(const SketchShape& shape, const ArcCircle& arc, double radius) {
  SketchShape out = shape;
  // The three points lie arc.r from the centre, so one factor puts them on the new circle: radius
  // 10 to 15 gives k = 1.5. Their angles stay, and with them the sweep. arc must come from this
  // same shape.
  const double k = radius / arc.r;
  const auto scale = [&](Point q) { return add(arc.c, mul(sub(q, arc.c), k)); };
  out.a = scale(shape.a);
  out.m = scale(shape.m);
  out.b = scale(shape.b);
  return out;
}

}  // namespace

// ---- Points and measuring

double dist(Point p, Point q) { return norm(sub(q, p)); }

Point midpoint(Point p, Point q) { return {(p.x + q.x) / 2, (p.y + q.y) / 2}; }

double axisDistance(Point p, Point q, Axis axis) {
  switch (axis) {
    case Axis::H:
      return std::fabs(q.x - p.x);
    case Axis::V:
      return std::fabs(q.y - p.y);
    case Axis::P:
      break;
  }
  return dist(p, q);
}

Axis guessAxis(Point p, Point q) {
  const double dx = std::fabs(q.x - p.x);
  const double dy = std::fabs(q.y - p.y);
  // With dx 10, a dy of 3 gives H (10 > 9) and a dy of 4 gives P. Equal points also give P, as
  // both tests are strict.
  if (dx > 3 * dy) return Axis::H;
  if (dy > 3 * dx) return Axis::V;
  return Axis::P;
}

Axis dimensionAxis(const SketchShape& shape, Point p1, Point p2) {
  constexpr double eps = 1e-6;
  if (shape.kind == ShapeKind::Box) {
    // Compares p2 with the lines through the box's sides, not with the sides' extent. At a corner
    // both flags are true, so neither test below decides and the axis is guessed from the two
    // points.
    const bool onVertical = std::fabs(p2.x - shape.a.x) <= eps || std::fabs(p2.x - shape.b.x) <= eps;
    const bool onHorizontal = std::fabs(p2.y - shape.a.y) <= eps || std::fabs(p2.y - shape.b.y) <= eps;
    if (onVertical && !onHorizontal) return Axis::H;
    if (onHorizontal && !onVertical) return Axis::V;
  } else if (shape.kind == ShapeKind::Line) {
    if (std::fabs(shape.a.x - shape.b.x) <= eps) return Axis::H;
    if (std::fabs(shape.a.y - shape.b.y) <= eps) return Axis::V;
  }
  return guessAxis(p1, p2);
}

// ---- Snapping

Point orthoSnap(Point from, Point to, double tolDeg, double slack) {
  const double dx = std::fabs(to.x - from.x);
  const double dy = std::fabs(to.y - from.y);
  if (dx == 0 && dy == 0) return to;
  const double t = std::tan(tolDeg * kDeg);
  // The horizontal is tried first. At 4 degrees a dx of 100 allows a dy of about 7. Slack helps on
  // short strokes, but halving dx bounds it: slack 5 with dx 6 allows 3, so a short diagonal is
  // not flattened.
  if (dy <= std::max(dx * t, std::min(slack, dx / 2))) return {to.x, from.y};
  if (dx <= std::max(dy * t, std::min(slack, dy / 2))) return {from.x, to.y};
  return to;
}

Point angleSnap(Point from, Point to, std::span<const double> angles) {
  const Point d = sub(to, from);
  if (d.x == 0 && d.y == 0) return to;
  const double theta = std::atan2(d.y, d.x) / kDeg;
  double best = 0;
  double bestGap = INFINITY;
  for (double a : angles) {
    for (double c : {a, 180 - a, -a, a - 180}) {
      // Folds the difference into -180 to 180 before taking its size, so directions on either side
      // of the half turn count as close: theta -179 against c 180 gives 181 - 180 = 1, not 359.
      const double gap = std::fabs(std::fmod(theta - c + 540, 360.0) - 180);
      if (gap < bestGap) {
        bestGap = gap;
        best = c;
      }
    }
  }
  // An empty list of angles leaves the gap infinite, and there is no direction to snap to.
  if (!std::isfinite(bestGap)) return to;
  const Point u{std::cos(best * kDeg), std::sin(best * kDeg)};
  // Projects onto the chosen direction instead of keeping the pointer's distance: from (0,0), a
  // pointer at (10,9) lies near 42 degrees, takes 45 and lands on (9.5,9.5).
  return add(from, mul(u, dot(d, u)));
}

std::vector<Point> snapPoints(const SketchShape& shape) {
  switch (shape.kind) {
    case ShapeKind::Line:
      return {shape.a, shape.b, midpoint(shape.a, shape.b)};
    case ShapeKind::Box: {
      const double x0 = std::min(shape.a.x, shape.b.x), x1 = std::max(shape.a.x, shape.b.x);
      const double y0 = std::min(shape.a.y, shape.b.y), y1 = std::max(shape.a.y, shape.b.y);
      const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
      // The order matters to snapToImpl, where the later of equally near points wins: a pointer
      // halfway between a corner and the middle of a side snaps to the middle.
      return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {xm, y0}, {x1, ym}, {xm, y1}, {x0, ym}, {xm, ym}};
    }
    case ShapeKind::Circle: {
      const Point c = shape.c;
      const double r = shape.r;
      return {c, {c.x + r, c.y}, {c.x - r, c.y}, {c.x, c.y + r}, {c.x, c.y - r}};
    }
    case ShapeKind::Arc:
      // The centre is offered only when the three points fix a circle; m is not offered in either
      // case.
      if (auto arc = circleThrough3(shape.a, shape.m, shape.b)) return {shape.a, shape.b, arc->c};
      return {shape.a, shape.b};
    case ShapeKind::Point:
      return {shape.p};
    case ShapeKind::Poly:
      return shape.pts;
  }
  return {};
}

std::optional<Point> nearestPointOnShape(const SketchShape& shape, Point p) {
  // Works on the outline, so a point inside a closed shape still has a distance to its edge. A
  // circle's chords lie up to about 0.001 of the radius inside it, some 0.1 at radius 100.
  const std::vector<Point> poly = shapePolyline(shape);
  if (poly.empty()) return std::nullopt;
  if (poly.size() == 1) return poly[0];
  Point best = poly[0];
  double bestD = INFINITY;
  for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
    const Point q = nearestOnSegment(poly[i], poly[i + 1], p);
    const double d = dist(q, p);
    if (d < bestD) {
      bestD = d;
      best = q;
    }
  }
  return best;
}

namespace {

// These two overloads let the templates below walk plain shapes and shared pointers with the same
// code; a null can come only from the second.
const SketchShape* shapeOf(const SketchShape& s) { return &s; }
const SketchShape* shapeOf(const ShapeRef& s) { return s.get(); }

// The nearest shape within tol with its nearest point; the later of equals.
template <typename Shapes>
std::pair<const SketchShape*, Point> nearestShapeAndPoint(Shapes shapes, Point p, double tol) {
  const SketchShape* best = nullptr;
  Point bestPoint = p;
  double bestD = INFINITY;
  for (const auto& item : shapes) {
    const SketchShape* s = shapeOf(item);
    if (!s) continue;
    const auto q = nearestPointOnShape(*s, p);
    if (!q) continue;
    const double d = dist(*q, p);
    // The <= against bestD hands ties to the later shape. A NaN distance fails both tests, so such
    // a shape is not chosen.
    if (d <= tol && d <= bestD) {
      best = s;
      bestD = d;
      bestPoint = *q;
    }
  }
  return {best, bestPoint};
}

template <typename Shapes>
SnapHit snapToImpl(Shapes shapes, Point p, double tol) {
  // Snap points are searched over the whole list before outlines are looked at, so one within tol
  // beats a nearer outline: with tol 5, a line's end 4 away wins over a line passing 1 away.
  const SketchShape* best = nullptr;
  Point bestPoint = p;
  double bestD = INFINITY;
  for (const auto& item : shapes) {
    const SketchShape* s = shapeOf(item);
    if (!s) continue;
    for (Point q : snapPoints(*s)) {
      const double d = dist(q, p);
      if (d <= tol && d <= bestD) {
        best = s;
        bestD = d;
        bestPoint = q;
      }
    }
  }
  if (best) return {bestPoint, best->id};
  const auto [shape, point] = nearestShapeAndPoint(shapes, p, tol);
  if (shape) return {point, shape->id};
  return {p, std::nullopt};
}

template <typename Shapes>
std::optional<PageBox> shapesBBoxImpl(Shapes shapes) {
  std::optional<PageBox> box;
  for (const auto& item : shapes) {
    const SketchShape* s = shapeOf(item);
    if (!s) continue;
    auto add = [&](Point q) {
      if (!box) {
        box = PageBox{q.x, q.y, q.x, q.y};
      } else {
        box->x0 = std::min(box->x0, q.x);
        box->y0 = std::min(box->y0, q.y);
        box->x1 = std::max(box->x1, q.x);
        box->y1 = std::max(box->y1, q.y);
      }
    };
    // Only an arc needs its outline; the others' points bound them, which
    // keeps a drawing of thousands of shapes quick to place.
    switch (s->kind) {
      case ShapeKind::Line:
      case ShapeKind::Box:
        add(s->a);
        add(s->b);
        break;
      case ShapeKind::Point:
        add(s->p);
        break;
      case ShapeKind::Poly:
        for (Point q : s->pts) add(q);
        break;
      case ShapeKind::Circle:
        // Its outline's points at a quarter turn apart give the same box.
        add({s->c.x - std::fabs(s->r), s->c.y - std::fabs(s->r)});
        add({s->c.x + std::fabs(s->r), s->c.y + std::fabs(s->r)});
        break;
      case ShapeKind::Arc:
        // The arc's three points can miss its bulge. A half circle of radius 10 about (0,0) from
        // (10,0) to (-10,0), with m at 30 degrees, has points up to y 5 while the arc reaches y
        // 10.
        for (Point q : shapePolyline(*s)) add(q);
        break;
    }
  }
  return box;
}

}  // namespace

const SketchShape* nearestShape(std::span<const SketchShape> shapes, Point p, double tol) {
  return nearestShapeAndPoint(shapes, p, tol).first;
}

const SketchShape* nearestShape(std::span<const ShapeRef> shapes, Point p, double tol) {
  return nearestShapeAndPoint(shapes, p, tol).first;
}

SnapHit snapTo(std::span<const SketchShape> shapes, Point p, double tol) {
  return snapToImpl(shapes, p, tol);
}

SnapHit snapTo(std::span<const ShapeRef> shapes, Point p, double tol) { return snapToImpl(shapes, p, tol); }

// ---- Paths

std::vector<Point> smoothPath(std::span<const Point> points, double window) {
  std::vector<Point> out(points.begin(), points.end());
  const std::size_t n = points.size();
  if (n < 3 || !(window > 0)) return out;
  std::vector<double> s(n, 0.0);
  // s holds the path length up to each point, so the window is measured in distance and not in
  // number of points. It does not decrease, which the moving edges below rely on.
  for (std::size_t i = 1; i < n; ++i) s[i] = s[i - 1] + dist(points[i - 1], points[i]);
  const double total = s[n - 1];
  // Running totals with a leading 0: the sum over [lo, hi) is sumX[hi] - sumX[lo], so a wide
  // window costs no more than a narrow one.
  std::vector<double> sumX(n + 1, 0.0), sumY(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    sumX[i + 1] = sumX[i] + points[i].x;
    sumY[i + 1] = sumY[i] + points[i].y;
  }
  // The window is the index range [lo, hi) with s_i - c <= s_j <= s_i + c.
  // Both edges only move forward in exact arithmetic; stepping back as well
  // keeps a rounding wobble from putting a point in or out by mistake.
  std::size_t lo = 0, hi = 0;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    // The reach is cut to the nearer end, which keeps the window even on both sides and stops the
    // path shrinking. For points at x 0, 1, 2, 3, 4 and window 2, the second averages 0 to 2 and
    // stays at 1.
    const double c = std::min({window, s[i], total - s[i]});
    const double from = s[i] - c, to = s[i] + c;
    while (hi < n && s[hi] <= to) ++hi;
    while (hi > 0 && s[hi - 1] > to) --hi;
    while (lo < n && s[lo] < from) ++lo;
    while (lo > 0 && s[lo - 1] >= from) --lo;
    // With finite lengths the window holds at least point i. Lengths that are not finite can leave
    // it empty, and the point then stays as it was.
    if (hi > lo) {
      const double count = static_cast<double>(hi - lo);
      out[i] = {(sumX[hi] - sumX[lo]) / count, (sumY[hi] - sumY[lo]) / count};
    }
  }
  return out;
}

std::vector<Point> simplifyPath(std::span<const Point> points, double tolerance) {
  const std::size_t n = points.size();
  if (n < 3 || !(tolerance > 0)) return {points.begin(), points.end()};
  std::vector<char> keep(n, 0);
  keep[0] = keep[n - 1] = 1;
  // Ranges still to check wait in a list of their own, so a long path does not deepen the call
  // stack. Their order does not matter, since points are only marked in keep and gathered at the
  // end.
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, n - 1}};
  while (!stack.empty()) {
    const auto [first, last] = stack.back();
    stack.pop_back();
    const Point a = points[first], b = points[last];
    const Point ab = sub(b, a);
    const double len = norm(ab);
    double farD = -1;
    std::size_t far = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      const Point ap = sub(points[i], a);
      // The cross product over the length is the distance from the line through a and b: for a
      // (0,0), b (10,0) and the point (5,3) it is 30 / 10 = 3. When a range starts and ends on the
      // same spot there is no line, so the distance from a is used.
      const double d = len > 0 ? std::fabs(ab.x * ap.y - ab.y * ap.x) / len : norm(ap);
      if (d > farD) {
        farD = d;
        far = i;
      }
    }
    // far still equals first when nothing lies between the ends. A point exactly at the tolerance
    // is dropped, and the whole range with it.
    if (far != first && farD > tolerance) {
      keep[far] = 1;
      stack.push_back({first, far});
      stack.push_back({far, last});
    }
  }
  std::vector<Point> out;
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i]) out.push_back(points[i]);
  }
  return out;
}

std::vector<Point> smoothAndSimplify(std::span<const Point> points, double window, double tolerance) {
  return simplifyPath(smoothPath(points, window), tolerance);
}

std::vector<Point> offsetPolyline(std::span<const Point> points, double d) {
  std::vector<Point> copy(points.begin(), points.end());
  if (d == 0 || points.size() < 2) return copy;
  std::vector<Point> pts;
  pts.reserve(points.size());
  for (Point q : points) {
    // Compares with the last point kept, so a run of tiny steps is dropped until it has moved far
    // enough. This keeps the segment lengths below above zero, as the normals divide by them.
    if (pts.empty() || dist(pts.back(), q) > 1e-9) pts.push_back(q);
  }
  if (pts.size() < 2) return copy;
  const std::size_t n = pts.size();
  std::vector<Point> normals(n - 1);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const Point v = sub(pts[k + 1], pts[k]);
    const double len = norm(v);
    // Travel to the right, (1,0), gives (0,-1), which is up on screen and so to the left of
    // travel.
    normals[k] = {v.y / len, -v.x / len};
  }
  std::vector<Point> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    // An end point has one neighbouring segment, so prev and next are the same normal there and
    // the end moves straight sideways.
    const Point prev = normals[i == 0 ? 0 : i - 1];
    const Point next = normals[i == n - 1 ? n - 2 : i];
    Point dir = add(prev, next);
    const double len = norm(dir);
    // Where the path doubles straight back the two normals cancel and leave no direction between
    // them, so the incoming one is used.
    dir = len < 1e-9 ? prev : mul(dir, 1 / len);
    // dot(dir, prev) is the cosine of half the turn. At a right angle it is 0.707, so d = 10 moves
    // the corner 14.14 and both sides stay 10 away. The floor of 0.25 sets the cap on sharp
    // corners.
    out[i] = add(pts[i], mul(dir, d / std::max(0.25, dot(dir, prev))));
  }
  return out;
}

std::optional<ArcCircle> circleThrough3(Point p1, Point p2, Point p3) {
  const double D = 2 * (p1.x * (p2.y - p3.y) + p2.x * (p3.y - p1.y) + p3.x * (p1.y - p2.y));
  // D is four times the signed area of the triangle, so it nears 0 for points on a line and for
  // repeated points. Past this test the radius is above 0, which arcWithRadius needs for its
  // division.
  if (!(std::fabs(D) >= 1e-9)) return std::nullopt;
  const double s1 = p1.x * p1.x + p1.y * p1.y;
  const double s2 = p2.x * p2.x + p2.y * p2.y;
  const double s3 = p3.x * p3.x + p3.y * p3.y;
  ArcCircle arc;
  arc.c.x = (s1 * (p2.y - p3.y) + s2 * (p3.y - p1.y) + s3 * (p1.y - p2.y)) / D;
  arc.c.y = (s1 * (p3.x - p2.x) + s2 * (p1.x - p3.x) + s3 * (p2.x - p1.x)) / D;
  arc.r = dist(arc.c, p1);
  arc.a0 = std::atan2(p1.y - arc.c.y, p1.x - arc.c.x);
  const auto from0 = [&](Point q) {
    double a = std::fmod(std::atan2(q.y - arc.c.y, q.x - arc.c.x) - arc.a0, kTwoPi);
    if (a < 0) a += kTwoPi;
    // A tiny negative angle plus a full turn can round to exactly a full turn; this brings it back
    // to 0.
    if (a >= kTwoPi) a -= kTwoPi;
    return a;
  };
  const double e = from0(p3);
  const double m = from0(p2);
  // Picks the way round that passes p2. With p1 at 0 and p3 at 90 degrees, p2 at 45 gives a sweep
  // of 90, while p2 at 180 gives 90 - 360 = -270.
  arc.sweep = m <= e ? e : e - kTwoPi;
  return arc;
}

// ---- Shapes

bool isClosedShape(const SketchShape& shape) {
  return shape.kind == ShapeKind::Box || shape.kind == ShapeKind::Circle ||
         (shape.kind == ShapeKind::Poly && shape.closed);
}

std::vector<Point> shapePolyline(const SketchShape& shape) {
  switch (shape.kind) {
    case ShapeKind::Line:
      return {shape.a, shape.b};
    case ShapeKind::Box: {
      const double x0 = std::min(shape.a.x, shape.b.x), x1 = std::max(shape.a.x, shape.b.x);
      const double y0 = std::min(shape.a.y, shape.b.y), y1 = std::max(shape.a.y, shape.b.y);
      return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    }
    case ShapeKind::Circle: {
      std::vector<Point> out(73);
      for (int k = 0; k < 72; ++k) {
        const double t = kTwoPi * k / 72;
        out[k] = {shape.c.x + shape.r * std::cos(t), shape.c.y + shape.r * std::sin(t)};
      }
      out[72] = out[0];  // cos and sin of a full turn are not exact
      return out;
    }
    case ShapeKind::Arc: {
      const auto arc = circleThrough3(shape.a, shape.m, shape.b);
      // Points on a line fix no circle, so the outline runs straight through the three.
      if (!arc) return {shape.a, shape.m, shape.b};
      // A sweep of 92 degrees gives 19 steps; one of 20 degrees would give 4 and is raised to 8.
      // The size of the sweep sets the count, and its sign sets the direction in the loop.
      const int n = std::max(8, static_cast<int>(std::ceil(std::fabs(arc->sweep) / (5 * kDeg))));
      std::vector<Point> out(n + 1);
      for (int k = 0; k <= n; ++k) {
        const double t = arc->a0 + arc->sweep * k / n;
        out[k] = {arc->c.x + arc->r * std::cos(t), arc->c.y + arc->r * std::sin(t)};
      }
      return out;
    }
    case ShapeKind::Point:
      return {shape.p};
    case ShapeKind::Poly: {
      std::vector<Point> out = shape.pts;
      // Repeating the first point gives the closing side a segment of its own, so the
      // nearest-point search can find it. A single point has no such side.
      if (shape.closed && out.size() > 1) out.push_back(out.front());
      return out;
    }
  }
  return {};
}

std::optional<PageBox> shapesBBox(std::span<const SketchShape> shapes) { return shapesBBoxImpl(shapes); }

std::optional<PageBox> shapesBBox(std::span<const ShapeRef> shapes) { return shapesBBoxImpl(shapes); }

SketchShape moveShape(const SketchShape& shape, double dx, double dy) {
  return mapPoints(shape, [&](Point q) { return Point{q.x + dx, q.y + dy}; });
}

SketchShape rotateShape90(const SketchShape& shape, Point centre) {
  return mapPoints(shape, [&](Point q) {
    // With y downward, (10,0) about (0,0) goes to (0,10), from the right to the bottom. A quarter
    // turn keeps a box's sides level and upright, so mapping its two corners is enough; another
    // angle would not fit that form.
    return Point{centre.x - (q.y - centre.y), centre.y + (q.x - centre.x)};
  });
}

SketchShape mirrorShapeX(const SketchShape& shape, Point centre) {
  // An arc needs no extra step: its direction follows from the order of its three points, so
  // mirroring them reverses the sweep.
  return mapPoints(shape, [&](Point q) { return Point{2 * centre.x - q.x, q.y}; });
}

ShapeDims shapeDims(const SketchShape& shape) {
  ShapeDims dims;
  switch (shape.kind) {
    case ShapeKind::Line:
      dims.length = dist(shape.a, shape.b);
      break;
    case ShapeKind::Box:
      dims.width = std::fabs(shape.b.x - shape.a.x);
      dims.height = std::fabs(shape.b.y - shape.a.y);
      break;
    case ShapeKind::Circle:
      dims.diameter = 2 * shape.r;
      break;
    case ShapeKind::Arc:
      if (auto arc = circleThrough3(shape.a, shape.m, shape.b)) dims.radius = arc->r;
      break;
    case ShapeKind::Point:
    case ShapeKind::Poly:
      break;
  }
  return dims;
}

SketchShape setShapeDims(const SketchShape& shape, const ShapeDims& dims) {
  SketchShape out = shape;
  switch (shape.kind) {
    case ShapeKind::Line: {
      const double len = dist(shape.a, shape.b);
      // A line without length has no direction to stretch along and is returned unchanged.
      if (counts(dims.length) && len > 0)
        out.b = add(shape.a, mul(sub(shape.b, shape.a), *dims.length / len));
      break;
    }
    case ShapeKind::Box: {
      const Point c = midpoint(shape.a, shape.b);
      // A size that is not given keeps its present value, so width and height can be set
      // separately.
      const double w = counts(dims.width) ? *dims.width : std::fabs(shape.b.x - shape.a.x);
      const double h = counts(dims.height) ? *dims.height : std::fabs(shape.b.y - shape.a.y);
      // Corners come out ordered even if they went in swapped: (10,0) and (0,4) with width 20 have
      // centre (5,2) and become (-5,0) and (15,4).
      out.a = {c.x - w / 2, c.y - h / 2};
      out.b = {c.x + w / 2, c.y + h / 2};
      break;
    }
    case ShapeKind::Circle:
      if (counts(dims.diameter)) out.r = *dims.diameter / 2;
      break;
    case ShapeKind::Arc: {
      const auto arc = circleThrough3(shape.a, shape.m, shape.b);
      if (arc && counts(dims.radius)) out = arcWithRadius(shape, *arc, *dims.radius);
      break;
    }
    case ShapeKind::Point:
    case ShapeKind::Poly:
      break;
  }
  return out;
}

std::optional<SketchShape> offsetShape(const SketchShape& shape, double d) {
  // Begins with a fresh shape, not a copy, so the id and group of the source do not come along;
  // the cases below fill in just the geometry.
  SketchShape out;
  out.page = 0;
  out.kind = shape.kind;
  switch (shape.kind) {
    case ShapeKind::Line: {
      const double len = dist(shape.a, shape.b);
      if (!(len > 0)) return std::nullopt;
      // Uses the same left-hand normal as offsetPolyline, so the sign of d means the same for a
      // line and a path.
      const Point shift = mul(Point{shape.b.y - shape.a.y, -(shape.b.x - shape.a.x)}, d / len);
      out.a = add(shape.a, shift);
      out.b = add(shape.b, shift);
      return out;
    }
    case ShapeKind::Box: {
      const Point c = midpoint(shape.a, shape.b);
      // d applies on both sides, hence twice. A 10 by 4 box with d = -2 would be 6 by 0, and the
      // test below then gives nothing.
      const double w = std::fabs(shape.b.x - shape.a.x) + 2 * d;
      const double h = std::fabs(shape.b.y - shape.a.y) + 2 * d;
      if (!(w > 0) || !(h > 0)) return std::nullopt;
      out.a = {c.x - w / 2, c.y - h / 2};
      out.b = {c.x + w / 2, c.y + h / 2};
      return out;
    }
    case ShapeKind::Circle:
      if (!(shape.r + d > 0)) return std::nullopt;
      out.c = shape.c;
      out.r = shape.r + d;
      return out;
    case ShapeKind::Arc: {
      const auto arc = circleThrough3(shape.a, shape.m, shape.b);
      // A negative d that uses up the radius is refused; scaling by a negative factor would throw
      // the arc to the far side of its centre.
      if (!arc || !(arc->r + d > 0)) return std::nullopt;
      const SketchShape moved = arcWithRadius(shape, *arc, arc->r + d);
      out.a = moved.a;
      out.m = moved.m;
      out.b = moved.b;
      return out;
    }
    case ShapeKind::Point:
    case ShapeKind::Poly:
      break;
  }
  return std::nullopt;
}

SketchShape moveToDistance(const SketchShape& shape, Point p1, Point p2, double distance, Axis axis) {
  const double dx = p2.x - p1.x;
  const double dy = p2.y - p1.y;
  switch (axis) {
    case Axis::H:
      // p1 stays and p2 moves with the shape, on the side where it already is: with dx = -4 and
      // distance 10 the target is -10, so the shape moves by -6.
      return moveShape(shape, (dx < 0 ? -distance : distance) - dx, 0);
    case Axis::V:
      return moveShape(shape, 0, (dy < 0 ? -distance : distance) - dy);
    case Axis::P:
      break;
  }
  const double s = std::sqrt(dx * dx + dy * dy);
  // Points on the same spot give no direction, so the shape moves to the right by convention;
  // dividing by s would fail here.
  if (s == 0) return moveShape(shape, distance, 0);
  // Moves along the line from p1 to p2 by the missing length: an offset of (3,4) is 5 long, so
  // distance 10 adds another (3,4).
  return moveShape(shape, dx / s * (distance - s), dy / s * (distance - s));
}

}  // namespace quorrel::geometry
