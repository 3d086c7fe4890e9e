/*
 * Turns the shapes of a lathe DXF into an outline placed on the page along a part's centerline, as
 * stock or as a cored hole. Shape points are folded onto one side of the drawing's axis as (z, r)
 * segments, which the estimate code reduces to a profile. One LatheFrame then maps both the
 * profile and a hole found inside stock to page points, so the two line up. The result also
 * carries a notice for the user, and an unreadable drawing gives a notice with no profile.
 */
#include "app/canvas/core/lathe_import.h"

#include <algorithm>
#include <cmath>

#include "app/estimate/lathe_frame.h"
#include "app/estimate/lathe_geometry.h"
#include "app/geometry/sketch_geometry.h"
#include "app/model/units.h"

namespace quorrel::canvas {

namespace {

using estimate::ZrPoint;

// A wall nearer the axis than this (inches) closes the bore: no hole.
constexpr double kLeastBoreRadius = 0.005;

// A profile runs from the part zero outward.
std::vector<ZrPoint> fromZero(std::vector<ZrPoint> p) {
  // The end with the smaller distance from z = 0 comes first: a run from z = -3 to z = 0 is
  // reversed, while a tie keeps its order.
  if (p.size() >= 2 && std::abs(p.front().z) > std::abs(p.back().z)) std::reverse(p.begin(), p.end());
  return p;
}

std::vector<Point> laid(const estimate::LatheFrame& frame, const std::vector<ZrPoint>& zr) {
  std::vector<Point> out;
  out.reserve(zr.size());
  for (const ZrPoint& p : zr) out.push_back(frame.toPage(p));
  return out;
}

// Measured in the profile's own (z, r) units before any page scaling; length is a span and carries
// no direction.
struct Extent {
  double rMin = 0;
  double rMax = 0;
  double length = 0;
};

// Needs at least one point. Seeding from the first point matters, because a minimum started at 0
// would stay 0: a wall with r from 0.5 to 0.75 must give rMin 0.5.
Extent extentOf(const std::vector<ZrPoint>& p) {
  Extent e{p.front().r, p.front().r, 0};
  double zMin = p.front().z, zMax = zMin;
  for (const ZrPoint& q : p) {
    e.rMin = std::min(e.rMin, q.r);
    e.rMax = std::max(e.rMax, q.r);
    zMin = std::min(zMin, q.z);
    zMax = std::max(zMax, q.z);
  }
  e.length = zMax - zMin;
  return e;
}

}  // namespace

// The click only chooses the place along the axis. With a level axis through y = 50, a click at
// (120, 80) gives (120, 50).
Point latheDxfZero(const records::Centerline& centerline, Point click) {
  return estimate::isHorizontalAxis(centerline) ? Point{click.x, centerline.a.y}
                                                : Point{centerline.a.x, click.y};
}

LatheDxfLaid importLatheDxf(const records::Centerline& centerline, Point click, double ppi,
                            const std::vector<records::SketchShape>& shapes, bool core,
                            records::Units units) {
  LatheDxfLaid out;
  out.zero = latheDxfZero(centerline, click);
  out.core = core;
  const bool level = estimate::isHorizontalAxis(centerline);

  // Segments in (z, r), and how far the drawing reaches on each side of its axis.
  std::vector<estimate::ZrSegment> segments;
  double farNegative = 0, farPositive = 0;
  for (const records::SketchShape& shape : shapes) {
    // A lone point has no length, so it can't add a segment.
    if (shape.kind == records::ShapeKind::Point) continue;
    const std::vector<Point> outline = geometry::shapePolyline(shape);
    std::vector<ZrPoint> zr;
    zr.reserve(outline.size());
    for (const Point& p : outline) {
      const double along = level ? p.x : p.y;
      const double across = level ? p.y : p.x;
      if (!std::isfinite(along) || !std::isfinite(across)) continue;
      (across < 0 ? farNegative : farPositive) =
          std::max(across < 0 ? farNegative : farPositive, std::abs(across));
      // The sign of the radius is dropped here, so both halves of a full section land on the same
      // side; the two reaches keep what the side choice below needs.
      zr.push_back({along, std::abs(across)});
    }
    // Written as i + 1 < size because size() - 1 would wrap around for an empty outline.
    for (std::size_t i = 0; i + 1 < zr.size(); ++i) segments.emplace_back(zr[i], zr[i + 1]);
  }

  std::vector<ZrPoint> profile =
      core ? estimate::coredHoleProfile(segments) : estimate::profileEnvelope(segments);
  const bool anyRadius =
      std::any_of(profile.begin(), profile.end(), [](const ZrPoint& p) { return p.r > 0; });
  // Written as !(ppi > 0) so that NaN is refused along with zero and negative scales. The early
  // return leaves zero and core set.
  if (profile.size() < 2 || !anyRadius || !(ppi > 0)) {
    out.notice = core
                     ? "No cored hole could be read from that DXF. It needs the wall of the hole drawn along "
                       "the part, with 0,0 on the centerline at the part zero."
                     : "No stock outline could be read from that DXF. It needs lines or arcs drawn along the "
                       "part, with 0,0 on the centerline at the part zero.";
    return out;
  }
  profile = fromZero(std::move(profile));

  // The side: a full section goes above a level axis and right of an
  // upright one; a half section goes to the side it was drawn on.
  const bool bothSides = std::min(farNegative, farPositive) > std::max(farNegative, farPositive) / 2;
  // Reaches of 1.0 and 0.6 count as a full section, since 0.6 is more than half of 1.0; 1.0 and
  // 0.4 count as a half section.
  double side = 1;
  if (level) {
    side = bothSides || farNegative >= farPositive ? -1 : 1;
  } else {
    side = bothSides || farPositive >= farNegative ? 1 : -1;
  }

  // Laid through the frame the estimator will read it with: z grows from
  // the part zero the way the spindle's face convention runs, so the
  // outline's times and its drawing agree.
  estimate::LatheFrame frame;
  frame.horizontal = level;
  frame.face = level ? out.zero.x : out.zero.y;
  const int sign = estimate::spindleSign(centerline, level);
  // The outline runs opposite to the spindle sign; a sign of 0 falls back to 1.
  frame.direction = sign != 0 ? -sign : 1;
  frame.side = side;
  frame.ppi = ppi;
  frame.axis = out.zero;
  out.profile = laid(frame, profile);

  std::optional<Extent> hole;
  if (!core) {
    // The same segments are read a second time as a bore. It counts only if it lies inside the
    // stock profile and its smallest radius reaches the limit, so 0.004 leaves the stock solid.
    const std::vector<ZrPoint> wall = fromZero(estimate::coredHoleProfile(segments));
    if (estimate::isInsideProfile(profile, wall) && extentOf(wall).rMin >= kLeastBoreRadius) {
      out.coreOutline = laid(frame, wall);
      hole = extentOf(wall);
    }
  }

  // The chosen units affect only the wording of the notice, not the geometry.
  const auto& unit = model::unitOf(model::QuantityKind::Length, units);
  const std::string label(unit.label);
  const Extent e = extentOf(profile);
  if (core) {
    out.notice = "Cored hole imported: " + model::formatIn(2 * e.rMin, unit) + " " + label +
                 " smallest diameter, " + model::formatIn(e.length, unit) +
                 " deep. If it points the wrong way, use Flip end for end.";
  } else {
    out.notice = "Stock shape imported: " + model::formatIn(2 * e.rMax, unit) + " " + label +
                 " largest diameter, " + model::formatIn(e.length, unit) + " long.";
    if (hole) {
      out.notice += " It has a cored hole, " + model::formatIn(2 * hole->rMin, unit) + " " + label +
                    " at its smallest, which ID rough layers will start from.";
    }
    out.notice +=
        " If it points the wrong way, use Flip end for end in the Stock step. If it sits wrong, check the "
        "DXF's 0,0 is on the centerline at the part zero.";
  }
  return out;
}

}  // namespace quorrel::canvas
