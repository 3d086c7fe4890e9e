/*
 * Finds the earlier points a new point can line up with, and ties the path shapes of a cutting
 * tool to the stock tools. holeAlignCandidates and profileAlignCandidates gather points from the
 * store's state, and alignToPoints moves a point onto them. Path shapes borrow the click order and
 * most texts of the stock tools through pathShapeStockTool. The functions only read the state they
 * are given.
 */
#include "app/canvas/core/draw_shapes.h"

#include <cmath>

#include "app/canvas/core/canvas_tools.h"
#include "app/estimate/lathe_frame.h"
#include "app/estimate/lathe_time.h"
#include "app/geometry/sketch_geometry.h"
#include "app/store/factories.h"
#include "app/store/store_selectors.h"
#include "app/tooling/feeds.h"

namespace quorrel::canvas {

using store::Mode;
using store::PathShape;

namespace {
// Freehand paths longer than this are drawn strokes, not corners to line up with.
constexpr std::size_t kAlignFreehandMax = 60;
}  // namespace

Aligned alignToPoints(Point p, std::span<const Point> candidates, double tol) {
  // Distances are measured from the original p, which is moved only after the loop, so the order
  // of candidates matters for ties alone.
  Aligned out{p, std::nullopt, std::nullopt};
  double dx = tol, dy = tol;
  for (const Point& q : candidates) {
    const double ax = std::abs(q.x - p.x);
    const double ay = std::abs(q.y - p.y);
    // Only x counts here, however far away q is in y. The byX test lets in a first candidate
    // exactly tol away, which the strict comparison alone would refuse. With tol 8, (196, 64) and
    // a candidate (500, 60) give (196, 60).
    if (ax <= tol && (!out.byX || ax < dx)) {
      dx = ax;
      out.byX = q;
    }
    if (ay <= tol && (!out.byY || ay < dy)) {
      dy = ay;
      out.byY = q;
    }
  }
  if (out.byX) out.p.x = out.byX->x;
  if (out.byY) out.p.y = out.byY->y;
  return out;
}

Mode pathShapeStockTool(PathShape shape) {
  switch (shape) {
    case PathShape::Line:
      return Mode::SkLine;
    case PathShape::Arc:
      return Mode::SkArc;
    case PathShape::Circle:
      return Mode::SkCircle;
    case PathShape::Box:
      return Mode::SkBox;
    case PathShape::Freehand:
      break;
  }
  // Freehand is dragged, not clicked, and stockToolClicks gives 0 for Pan.
  return Mode::Pan;
}

std::vector<Point> holeAlignCandidates(const store::State& s, int page) {
  std::vector<Point> out;
  const auto setup = store::activeSetup(s);
  if (!setup) return out;
  for (const auto& l : *setup->layers) {
    if (!l->visible) continue;
    for (const auto& f : *l->features) {
      if (f->kind == records::FeatureKind::Holes && f->page == page)
        out.insert(out.end(), f->points.begin(), f->points.end());
    }
  }
  return out;
}

std::vector<Point> profileAlignCandidates(const store::State& s, bool mill, int page, double ppi) {
  std::vector<Point> out;
  const auto setup = store::activeSetup(s);
  const auto active = store::activeLayer(s);
  if (!setup) return out;
  if (setup->machine.type == records::MachineType::Lathe) {
    const auto& cl = setup->centerline;
    if (cl && cl->page == page) {
      out.push_back(cl->a);
      if (active) {
        if (const auto box = estimate::stockBoxFor(*setup, *active, ppi)) {
          // The stock corners are brought onto the squared axis, not the line as clicked. A
          // centerline from (60, 400) to (560, 401) squares to y 400, so corners (100, 400) and
          // (500, 300) give (100, 400) and (500, 400).
          const Point axis = estimate::axisAlignedSegment(cl->a, cl->b).first;
          const bool level = estimate::isHorizontalAxis(*cl);
          for (const Point& q : {box->a, box->b})
            out.push_back(level ? Point{q.x, axis.y} : Point{axis.x, q.y});
        }
      }
    }
    for (const auto& l : *setup->layers) {
      // The active layer's own profile is left out; with no active layer, every visible profile
      // counts.
      if (!l->visible || (active && l->id == active->id) || !l->lathe || !l->lathe->profile) continue;
      out.insert(out.end(), l->lathe->profile->begin(), l->lathe->profile->end());
    }
  }
  if (mill) {
    // Hidden stock must not attract points the user cannot see a reason for.
    if (s.showStock) {
      for (const auto& sh : *s.sketch) {
        if (!sh || sh->page != page) continue;
        const auto pts = geometry::snapPoints(*sh);
        out.insert(out.end(), pts.begin(), pts.end());
      }
    }
    if (active) {
      for (const auto& f : *active->features) {
        if (f->kind == records::FeatureKind::Freehand && f->page == page &&
            f->points.size() <= kAlignFreehandMax)
          out.insert(out.end(), f->points.begin(), f->points.end());
      }
    }
  }
  return out;
}

double cuttingDiameter(const records::Layer& layer) {
  // A hole tool's diameter depends on how deep it goes, so a change of holeDepth can change the
  // result; other tools ignore the depth.
  if (store::isHoleTool(layer.tool)) return tooling::effectiveDiameter(layer.tool, layer.holeDepth);
  return layer.tool.diameter;
}

std::string pathShapeInstruction(PathShape shape, std::size_t clicks, const std::string& cutter) {
  switch (shape) {
    case PathShape::Freehand:
      return "Drag the " + cutter + " cutter along the cut. Hold Shift for a straight line.";
    case PathShape::Box:
      // The stock box's first text speaks of the stock; a box path is a cut.
      if (clicks == 0) return "Click one corner of the box the cutter runs around.";
      break;
    default:
      break;
  }
  // A box path with one corner clicked comes here too and shares the stock box's second text.
  // Freehand has returned above, so the empty text for Pan is not reached by it.
  return stockInstruction(pathShapeStockTool(shape), clicks);
}

}  // namespace quorrel::canvas
