#pragma once
// Page-unit geometry for drawing, snapping and measuring on a print: points,
// freehand clean-up, offsets, arcs and stock shapes. Page units are points of
// the print page with y growing downward, so "clockwise" and "left" are as
// seen on screen. Every function is pure: unusable input gives the input back,
// a copy, nothing or an empty result, never an error.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/records/records_geometry.h"

namespace quorrel::geometry {

using records::PageBox;
using records::Point;
using records::ShapeKind;
using records::SketchShape;
// Shapes as the project holds them; a null entry is passed over.
using ShapeRef = std::shared_ptr<const SketchShape>;

// How a picked distance is measured: across only, up and down only, or point
// to point.
enum class Axis { H, V, P };

// The circle of an arc through three points. a0 is the start angle about the
// centre (atan2 of y - cy, x - cx); sweep is signed, positive towards growing
// angle, which with y downward is clockwise on screen; |sweep| < 2 pi.
struct ArcCircle {
  Point c;
  double r = 0;
  double a0 = 0;
  double sweep = 0;
};

// A snapped pointer: the point and the id of the shape that gave it, or no id
// when the point is the pointer itself.
struct SnapHit {
  Point point;
  std::optional<std::string> entityId;
  friend bool operator==(const SnapHit&, const SnapHit&) = default;
};

// Typed sizes of a shape, by kind: line length; box width and height; circle
// diameter; arc radius (absent for three points on a line).
struct ShapeDims {
  std::optional<double> length = std::nullopt;
  std::optional<double> width = std::nullopt;
  std::optional<double> height = std::nullopt;
  std::optional<double> diameter = std::nullopt;
  std::optional<double> radius = std::nullopt;
  friend bool operator==(const ShapeDims&, const ShapeDims&) = default;
};

// The default snap directions, in degrees.
inline constexpr std::array<double, 5> snapAngles = {0, 30, 45, 60, 90};

// ---- Points and measuring

double dist(Point p, Point q);
Point midpoint(Point p, Point q);
double axisDistance(Point p, Point q, Axis axis);
// H when |dx| > 3|dy|, V when |dy| > 3|dx|, else P.
Axis guessAxis(Point p, Point q);
// The axis of a distance picked from p1 to a point p2 on the shape: a box's
// vertical side or a vertical line measures across, a horizontal one up and
// down; anything else is guessed from the two points.
Axis dimensionAxis(const SketchShape& shape, Point p1, Point p2);

// ---- Snapping

// Squares `to` onto the horizontal or vertical through `from` when within
// tolDeg degrees, or within `slack` (never more than half the other component).
Point orthoSnap(Point from, Point to, double tolDeg = 4, double slack = 0);
// The foot of `to` on the nearest snap direction from `from`. Each angle a
// offers a, 180 - a, -a and a - 180 degrees; the earliest wins a tie.
Point angleSnap(Point from, Point to, std::span<const double> angles = snapAngles);
std::vector<Point> snapPoints(const SketchShape& shape);
// The point of the shape's outline nearest to p; nothing for an empty shape.
// On a polyline the first of equally near segments wins.
std::optional<Point> nearestPointOnShape(const SketchShape& shape, Point p);
// The shape passing nearest to p within tol (inclusive), the later of equally
// near shapes winning; null when none. Points into `shapes`.
const SketchShape* nearestShape(std::span<const SketchShape> shapes, Point p, double tol);
const SketchShape* nearestShape(std::span<const ShapeRef> shapes, Point p, double tol);
// A snap point within tol (the later of equals wins), else the nearest point
// of the nearest shape, else p itself with no id.
SnapHit snapTo(std::span<const SketchShape> shapes, Point p, double tol);
SnapHit snapTo(std::span<const ShapeRef> shapes, Point p, double tol);

// ---- Paths

// Moving average over arc length; the window shrinks near the ends, which stay.
std::vector<Point> smoothPath(std::span<const Point> points, double window);
// Ramer-Douglas-Peucker; the ends stay.
std::vector<Point> simplifyPath(std::span<const Point> points, double tolerance);
std::vector<Point> smoothAndSimplify(std::span<const Point> points, double window, double tolerance);
// The polyline moved sideways by d (d > 0 to the left of travel on screen),
// with miters capped at 4|d|. Points within 1e-9 of the previous one are
// dropped first, so the result may be shorter than the input.
std::vector<Point> offsetPolyline(std::span<const Point> points, double d);
// The circle of the arc p1 -> p2 -> p3; nothing when the points lie on a line.
std::optional<ArcCircle> circleThrough3(Point p1, Point p2, Point p3);

// ---- Shapes

bool isClosedShape(const SketchShape& shape);
// The shape as points: a box clockwise from its top left corner and closed; a
// circle as 72 segments from its rightmost point, clockwise, the last point on
// the first; an arc in steps of at most 5 degrees (at least 8).
std::vector<Point> shapePolyline(const SketchShape& shape);
// Around every point of every shape's polyline; nothing when there is none.
std::optional<PageBox> shapesBBox(std::span<const SketchShape> shapes);
std::optional<PageBox> shapesBBox(std::span<const ShapeRef> shapes);
// Transforms keep id, page and group; a turned box's corners may be unordered.
SketchShape moveShape(const SketchShape& shape, double dx, double dy);
// A quarter turn clockwise on screen about `centre`.
SketchShape rotateShape90(const SketchShape& shape, Point centre);
// Mirrored left to right about the vertical through `centre`.
SketchShape mirrorShapeX(const SketchShape& shape, Point centre);
ShapeDims shapeDims(const SketchShape& shape);
// Resized to the sizes given; a size counts only when present and above 0.
// A line keeps its first point and direction, a box or arc its centre.
SketchShape setShapeDims(const SketchShape& shape, const ShapeDims& dims);
// A new shape d away (outside for a box, circle or arc; left of a-to-b travel
// for a line), without id, page (0) or group; nothing when it would vanish.
std::optional<SketchShape> offsetShape(const SketchShape& shape, double d);
// The shape moved so that the distance from p1 to p2 along the axis becomes
// `distance`; a negative distance puts it on the other side of p1.
SketchShape moveToDistance(const SketchShape& shape, Point p1, Point p2, double distance, Axis axis);

}  // namespace quorrel::geometry
