#pragma once
// The (z, r) frame of a lathe setup along its centerline, which end is the
// face, and the stock boxes drawn or typed for it. Page points in page units.

#include <optional>
#include <utility>
#include <vector>

#include "app/estimate/lathe_geometry.h"
#include "app/records/records.h"

namespace quorrel::estimate {

// Which way the face end lies for the setup's spindle: 0 without a spindle;
// +1 for "main" on a horizontal axis and "sub" on a vertical one (face at the
// larger along-axis coordinate); -1 for the other two.
int spindleSign(const records::Centerline& centerline, bool horizontal);

// True when the centerline runs across the page rather than up and down.
bool isHorizontalAxis(const records::Centerline& centerline);

class LatheFrame {
 public:
  ZrPoint toZR(const Point& p) const;
  Point toPage(const ZrPoint& zr) const;
  // The bar stock of the stock box the frame was built with, or none.
  std::optional<LatheStock> stock;

  bool horizontal = true;
  double face = 0;       // along-axis coordinate of the face end, page units
  double direction = 1;  // +1 or -1: the page direction in which z grows
  double side = 1;       // +1 or -1: the side of the axis where r is drawn
  double ppi = 0;
  Point axis;  // the centerline's point a
};

std::optional<LatheFrame> latheFrame(const records::Centerline& centerline, double ppi,
                                     const std::optional<records::StockBox>& stockBox,
                                     const std::vector<Point>& profile = {});

// The stock box spanning an outline: from the end nearer its first point, on
// the axis, to the other end at the offset of the point farthest from ("max")
// or nearest to ("min") the axis. None for an empty outline.
std::optional<records::StockBox> stockBoxFromOutline(const records::Centerline& centerline,
                                                     const std::vector<Point>& points,
                                                     RadiusMode mode = RadiusMode::Max);

// The stock box of a typed bar radius and length, keeping the old box's face
// end and side.
records::StockBox stockBoxFromSize(const records::Centerline& centerline, double ppi,
                                   const records::StockBox& oldBox, double radius, double length);

// The points flipped end for end about the pivot.
std::vector<Point> mirrorAlongAxis(const records::Centerline& centerline, const std::vector<Point>& points,
                                   const Point& pivot);

// A box drawn across the axis cut back to the side where it reaches farther.
records::StockBox clipBoxToSide(const records::Centerline& centerline, const records::StockBox& box);

// A drawn centerline squared to the nearer page axis.
std::pair<Point, Point> axisAlignedSegment(const Point& a, const Point& b);

}  // namespace quorrel::estimate
