#pragma once
// The print view's zoom and pan: a page point p is shown at
// (x + p.x * scale, y + p.y * scale) in view pixels.

#include "app/records/records_geometry.h"

namespace quorrel::canvas {

using records::Point;

struct ViewSize {
  double w = 800;
  double h = 600;
  friend bool operator==(const ViewSize&, const ViewSize&) = default;
};

inline constexpr double kMinScale = 0.03;
inline constexpr double kMaxScale = 40;
inline constexpr double kZoomStep = 1.15;

struct ViewTransform {
  double scale = 1;
  double x = 0;
  double y = 0;

  Point toView(Point p) const { return {x + p.x * scale, y + p.y * scale}; }
  Point toPage(Point v) const { return {(v.x - x) / scale, (v.y - y) / scale}; }
  // A length of px screen pixels in page units.
  double px(double pixels) const { return pixels / scale; }
  friend bool operator==(const ViewTransform&, const ViewTransform&) = default;
};

// The page centred in the view at 0.95 of the smaller ratio; the transform
// unchanged for a page or view without size.
ViewTransform fitPage(const ViewTransform& t, ViewSize view, double pageW, double pageH);

// Zoomed by 1.15 per notch (steps > 0 zooms in; fractional steps come from
// fine-grained wheels), the scale kept in 0.03..40, and the page point under
// the view point `at` left where it was.
ViewTransform zoomAt(const ViewTransform& t, Point at, double steps);

// The top-left corner of a box of the given size placed at `want`, kept
// within [minX, maxX] x [minY, maxY] (the lower bound wins when they cross).
Point clampBox(Point want, double minX, double maxX, double minY, double maxY);

}  // namespace quorrel::canvas
