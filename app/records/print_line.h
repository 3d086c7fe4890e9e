#pragma once
// A stroked subpath of a print page, as the print reader gives it.

#include <optional>
#include <vector>

#include "app/records/records_geometry.h"

namespace quorrel::geometry {

using records::PageBox;
using records::Point;

struct PrintCircle {
  Point c;
  double r = 0;
  friend bool operator==(const PrintCircle&, const PrintCircle&) = default;
};

struct PrintLine {
  // Curves broken into straight pieces; a closed subpath ends with its first
  // point repeated.
  std::vector<Point> pts;
  // Stroke width in page units: the line width times the square root of the
  // absolute determinant of the current transform (0 for a hairline).
  double w = 0;
  bool dashed = false;
  // Present only for a near-full circle.
  std::optional<PrintCircle> circle;
  friend bool operator==(const PrintLine&, const PrintLine&) = default;
};

}  // namespace quorrel::geometry
