/*
 * Checks fitting, zooming and box clamping with plain numbers, without a window; the zoom cases
 * also compare the page point under the pointer before and after.
 */
#include "app/canvas/core/view_transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorrel::canvas {
namespace {

TEST(ViewTransform, FitCentresThePageAt95PercentOfTheSmallerRatio) {
  const ViewTransform t = fitPage({}, {800, 600}, 612, 792);
  // Height decides here: 600 / 792 is less than 800 / 612.
  EXPECT_NEAR(t.scale, 600.0 / 792 * 0.95, 1e-12);
  EXPECT_NEAR(t.x, (800 - 612 * t.scale) / 2, 1e-9);
  EXPECT_NEAR(t.y, (600 - 792 * t.scale) / 2, 1e-9);
  // No page size: left alone.
  EXPECT_EQ(fitPage(t, {800, 600}, 0, 792), t);
}

TEST(ViewTransform, WheelZoomKeepsThePointUnderThePointerAndClamps) {
  struct Case {
    double start;
    double notches;
    double want;
  };
  // Both limits are approached from just inside and from the limit itself: 39 * 1.15 is 44.85, cut
  // to 40.
  const Case cases[] = {
      {1, 1, 1.15},
      {1, -1, 1 / 1.15},
      {39, 1, 40},
      {40, 1, 40},
      {0.031, -1, 0.03},
      {0.03, -1, 0.03},
      {2, 0.25, 2 * std::pow(1.15, 0.25)},
  };
  for (const auto& c : cases) {
    const ViewTransform t{c.start, -37, 52};
    const Point at{311, 207};
    const Point before = t.toPage(at);
    const ViewTransform z = zoomAt(t, at, c.notches);
    EXPECT_NEAR(z.scale, c.want, 1e-9) << c.start << " " << c.notches;
    const Point after = z.toPage(at);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
  }
}

TEST(ViewTransform, ClampBoxKeepsTheLowerBoundWhenTheyCross) {
  // Ordinary bounds first: 900 is cut to 320 and 2 raised to 48. Below, the maxima lie under the
  // minima, so the minima win.
  EXPECT_EQ(clampBox({900, 2}, 8, 320, 48, 490), (Point{320, 48}));
  EXPECT_EQ(clampBox({100, 100}, 8, 0, 48, 10), (Point{8, 48}));
}

}  // namespace
}  // namespace quorrel::canvas
