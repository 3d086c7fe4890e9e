#pragma once
// A circle's diameter or an arc's radius typed instead of clicked: what the
// typed value stands for and the size at the pointer. The typed point is
// the point a click would have given.

#include <optional>
#include <string>
#include <vector>

#include "app/model/units.h"
#include "app/records/records.h"
#include "app/store/store_state.h"

namespace quorrel::canvas {

using records::Point;

struct TypedSizeTarget {
  std::string label;       // "Radius" or "Diameter"
  Point a;                 // the circle's centre, or an arc's first end
  std::optional<Point> b;  // an arc's other end
  friend bool operator==(const TypedSizeTarget&, const TypedSizeTarget&) = default;
};

// What a typed size is for, on a calibrated page: the arc of a profile
// (its chain's last point to the chosen end), the third click of an arc or
// the second of a circle. `drawShape` is the path shape when draw makes one
// (a mill layer whose tool has no hole cycle).
std::optional<TypedSizeTarget> typedSizeTarget(store::Mode mode, const std::vector<Point>& chain,
                                               std::optional<Point> arcEnd, const std::vector<Point>& clicks,
                                               std::optional<store::PathShape> drawShape);

// The point a typed size stands for, or why it cannot be.
struct TypedSizeResult {
  std::optional<Point> point;
  std::string problem;
};

// `inches` is the typed value in inches, `ppi` the scale at the target's
// first point, `pointer` the last pointer position: a radius bulges toward
// it (away from nothing: the +1 side when there was never a pointer).
TypedSizeResult typedSizePoint(const std::optional<TypedSizeTarget>& target, double inches, double ppi,
                               std::optional<Point> pointer, records::Units units);

// The size at the pointer and the common size near it.
struct PointerReadout {
  std::string text;  // "At the pointer: 0.500 in."
  std::optional<model::SizeLabel> common;
};
std::optional<PointerReadout> pointerReadout(const TypedSizeTarget& target, Point pointer, double ppi,
                                             records::Units units);

}  // namespace quorrel::canvas
