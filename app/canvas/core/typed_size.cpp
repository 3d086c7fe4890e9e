/*
 * Works out from the mode and the points placed so far whether a typed length can finish a circle
 * or an arc, then turns that length into a point on the shape. A target without `b` is a circle
 * and one with `b` an arc, and the later steps branch on that. Typed inches are multiplied by
 * `ppi` into page units; the readout divides by it to go back. Nothing is kept between calls.
 */
#include "app/canvas/core/typed_size.h"

#include <algorithm>
#include <cmath>

#include "app/geometry/sketch_geometry.h"

namespace quorrel::canvas {

using store::Mode;
using store::PathShape;

std::optional<TypedSizeTarget> typedSizeTarget(Mode mode, const std::vector<Point>& chain,
                                               std::optional<Point> arcEnd, const std::vector<Point>& clicks,
                                               std::optional<PathShape> drawShape) {
  const bool trace = mode == Mode::MillProfile || mode == Mode::LatheProfile || mode == Mode::LatheOutline;
  if (trace) {
    if (arcEnd && !chain.empty()) return TypedSizeTarget{"Radius", chain.back(), arcEnd};
    return std::nullopt;
  }
  const bool draw = mode == Mode::Draw && drawShape;
  if ((mode == Mode::SkArc || (draw && *drawShape == PathShape::Arc)) && clicks.size() == 2)
    return TypedSizeTarget{"Radius", clicks[0], clicks[1]};
  if ((mode == Mode::SkCircle || (draw && *drawShape == PathShape::Circle)) && clicks.size() == 1)
    return TypedSizeTarget{"Diameter", clicks[0], std::nullopt};
  return std::nullopt;
}

TypedSizeResult typedSizePoint(const std::optional<TypedSizeTarget>& target, double inches, double ppi,
                               std::optional<Point> pointer, records::Units units) {
  const double t = inches * ppi;
  // Written as !(x > 0) so that NaN is refused too; testing `t` as well catches a zero or negative
  // `ppi` and an overflowing product.
  if (!target || !(inches > 0) || !std::isfinite(t) || !(t > 0))
    return {std::nullopt, "Type a size above zero."};
  const Point a = target->a;
  if (!target->b) return {Point{a.x + t / 2, a.y}, {}};
  const Point b = *target->b;
  const double h = geometry::dist(a, b) / 2;
  if (!(h > 0)) return {std::nullopt, "Type a size above zero."};
  // No circle through both ends has a radius under half their distance. The slack lets a half
  // circle through despite rounding, and the max below then keeps the root from going NaN.
  if (t < h - 1e-6) {
    const auto& unit = model::unitOf(model::QuantityKind::Length, units);
    return {std::nullopt, "Too small: the two ends are " + model::formatIn(2 * h / ppi, unit) + " " +
                              std::string(unit.label) + " apart, so the radius must be at least " +
                              model::formatIn(h / ppi, unit) + "."};
  }
  const Point m = geometry::midpoint(a, b);
  // Unit normal of the chord, whose length is 2h; the sign of the pointer's dot product with it
  // picks the side.
  const Point n{-(b.y - a.y) / (2 * h), (b.x - a.x) / (2 * h)};
  double side = 1;
  if (pointer && (pointer->x - m.x) * n.x + (pointer->y - m.y) * n.y < 0) side = -1;
  // Height of the shorter arc over its chord: with h = 3 and t = 5 it is 5 - 4 = 1.
  const double sagitta = t - std::sqrt(std::max(0.0, t * t - h * h));
  return {Point{m.x + n.x * side * sagitta, m.y + n.y * side * sagitta}, {}};
}

std::optional<PointerReadout> pointerReadout(const TypedSizeTarget& target, Point pointer, double ppi,
                                             records::Units units) {
  if (!(ppi > 0)) return std::nullopt;
  double size = 0;
  if (target.b) {
    const auto circle = geometry::circleThrough3(target.a, pointer, *target.b);
    if (!circle) return std::nullopt;
    size = circle->r;
  } else {
    size = 2 * geometry::dist(target.a, pointer);
  }
  size /= ppi;
  if (!std::isfinite(size)) return std::nullopt;
  const auto& unit = model::unitOf(model::QuantityKind::Length, units);
  return PointerReadout{
      "At the pointer: " + model::formatIn(size, unit) + " " + std::string(unit.label) + ".",
      model::commonSize(size, units)};
}

}  // namespace quorrel::canvas
