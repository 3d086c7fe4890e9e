/*
 * Pure arithmetic on scale and offset: each function returns a new value and leaves storing it to
 * the caller.
 */
#include "app/canvas/core/view_transform.h"

#include <algorithm>
#include <cmath>

namespace quorrel::canvas {

ViewTransform fitPage(const ViewTransform& t, ViewSize view, double pageW, double pageH) {
  if (!(pageW > 0) || !(pageH > 0) || !(view.w > 0) || !(view.h > 0)) return t;
  const double s = std::min(view.w / pageW, view.h / pageH) * 0.95;
  return {s, (view.w - pageW * s) / 2, (view.h - pageH * s) / 2};
}

ViewTransform zoomAt(const ViewTransform& t, Point at, double steps) {
  if (!std::isfinite(steps) || steps == 0 || !(t.scale > 0)) return t;
  const double next = std::clamp(t.scale * std::pow(kZoomStep, steps), kMinScale, kMaxScale);
  // Taken after the clamp, so at a limit k is 1 and the offset stays put: zooming in at scale 40
  // does not pan.
  const double k = next / t.scale;
  return {next, at.x - (at.x - t.x) * k, at.y - (at.y - t.y) * k};
}

Point clampBox(Point want, double minX, double maxX, double minY, double maxY) {
  return {std::max(minX, std::min(want.x, maxX)), std::max(minY, std::min(want.y, maxY))};
}

}  // namespace quorrel::canvas
