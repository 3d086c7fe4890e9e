#pragma once
// Page geometry records: points, boxes and stock shapes, all in page units
// (points of the print page, origin top left, y downward).

#include <optional>
#include <string>
#include <vector>

#include "app/records/extras.h"

namespace quorrel::records {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle of a page with x0 <= x1 and y0 <= y1.
struct PageBox {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  friend bool operator==(const PageBox&, const PageBox&) = default;
};

enum class ShapeKind { Line, Box, Circle, Arc, Point, Poly };

// A stock shape drawn or imported on the print. Which geometry fields count
// follows the kind: line and box use a, b; circle c, r; arc a, m, b; point p;
// poly pts and closed.
struct SketchShape {
  std::string id;
  int page = 1;
  std::optional<std::string> group;  // shared by shapes imported together
  ShapeKind kind = ShapeKind::Line;
  Point a;
  Point b;
  Point c;
  double r = 0;
  Point m;
  Point p;
  std::vector<Point> pts;
  bool closed = false;
  Extras extra;  // unknown keys of a stored shape

  friend bool operator==(const SketchShape&, const SketchShape&) = default;
};

const char* shapeKindName(ShapeKind kind);
std::optional<ShapeKind> shapeKindFromName(const std::string& name);

inline const char* shapeKindName(ShapeKind kind) {
  switch (kind) {
    case ShapeKind::Line:
      return "line";
    case ShapeKind::Box:
      return "box";
    case ShapeKind::Circle:
      return "circle";
    case ShapeKind::Arc:
      return "arc";
    case ShapeKind::Point:
      return "point";
    case ShapeKind::Poly:
      return "poly";
  }
  return "line";
}

inline std::optional<ShapeKind> shapeKindFromName(const std::string& name) {
  for (ShapeKind k : {ShapeKind::Line, ShapeKind::Box, ShapeKind::Circle, ShapeKind::Arc, ShapeKind::Point,
                      ShapeKind::Poly}) {
    if (name == shapeKindName(k)) return k;
  }
  return std::nullopt;
}

}  // namespace quorrel::records
