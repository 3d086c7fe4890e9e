// Holes and the depth question: picking holes on the print (one, or every
// hole of a size), "Done picking", and the depth asked of a new layer.
#include <algorithm>

#include "app/canvas/core/canvas_controller.h"
#include "app/canvas/core/canvas_tools.h"
#include "app/canvas/core/draw_shapes.h"
#include "app/geometry/print_net.h"
#include "app/model/units.h"
#include "app/store/factories.h"
#include "app/store/store_selectors.h"

namespace quorrel::canvas {

namespace {

// The px reaches are divided by the view's scale through tol(), so 9 px at scale 3 is 3 page
// units. kHoleSame is not: whether two points are the same hole must not depend on the zoom.
constexpr double kHoleRemovePx = 9;
constexpr double kHoleCirclePx = 3;
constexpr double kHoleAlignPx = 8;
constexpr double kHoleSame = 0.75;  // page units

}  // namespace

std::string CanvasController::holeInstruction() const {
  const auto layer = store::activeLayer(store());
  if (!layer) return {};
  if (layer->locked) return "This layer is locked. Unlock it in the layer list to draw on it.";
  if (!layer->visible) return "This layer is hidden. Show it in the layer list to draw on it.";
  if (!store::isHoleTool(layer->tool)) {
    const auto& unit = model::unitOf(model::QuantityKind::Length, store().units);
    // A tool that makes no holes draws path shapes in this mode, so its text depends on the shape
    // and on how many clicks are in.
    return pathShapeInstruction(store().pathShape, s_.clicks.size(),
                                model::formatIn(layer->tool.diameter, unit) + " " + std::string(unit.label));
  }
  // Decides the wording: with no circle among the print's lines there is no size to match, so the
  // "every hole that size" text is not offered even when allThisSize is on.
  const bool circles =
      page_ && std::any_of(page_->lines.begin(), page_->lines.end(),
                           [](const geometry::PrintLine& l) { return l.circle.has_value(); });
  std::string t = !circles ? "Click each hole for the " + layer->tool.name + ", in the order they run."
                  : s_.allThisSize ? "Click one hole for the " + layer->tool.name +
                                         " and every hole that size on the print is picked."
                                   : "Click each hole for the " + layer->tool.name + ".";
  t += " Click a picked hole to take it off. Press Enter or right-click when you have them all.";
  if (layer->macro) t += " Its linked layers get the same holes.";
  if (page_ && page_->lines.empty())
    t += " This print is a scan or a picture, so holes are picked one at a time.";
  return t;
}

void CanvasController::setAllThisSize(bool on) {
  s_.allThisSize = on;
  afterChange();
}

void CanvasController::clickHole(Point p, Mods mods) {
  const auto layer = store::activeLayer(store());
  if (!layer || layer->locked || !layer->visible || layer->isLathe() || !page_) return;
  if (!store::isHoleTool(layer->tool)) {
    if (store().pathShape == store::PathShape::Freehand) {
      // Only starts the stroke; endStroke turns it into a feature.
      s_.stroke = std::vector<Point>{p};
    } else {
      clickPathShape(p, mods);
    }
    return;
  }
  const int page = store().page;
  // A copy of the holes on this page only, taken before any change, so the tests below compare
  // against what was picked before this click.
  std::vector<Point> holes;
  for (const auto& f : *layer->features) {
    if (f->kind == records::FeatureKind::Holes && f->page == page)
      holes.insert(holes.end(), f->points.begin(), f->points.end());
  }
  const auto near = [&](Point q, double d) {
    return std::any_of(holes.begin(), holes.end(), [&](Point h) { return geometry::dist(h, q) <= d; });
  };
  for (Point h : holes) {
    // Runs before any picking and also with Alt held, so a click close to a picked hole takes it
    // off instead of adding another beside it.
    if (geometry::dist(h, p) <= tol(kHoleRemovePx)) {
      own([&] { store_.removeHolePoint(page, h, kHoleSame); });
      return;
    }
  }
  if (!mods.alt) {
    const auto found = geometry::pickHoleCircles(page_->lines, p, tol(kHoleCirclePx));
    if (!found.centers.empty()) {
      std::vector<Point> take = s_.allThisSize ? found.centers : std::vector<Point>{found.centers.front()};
      // The click can lie beyond the 9 px reach and still take a circle whose centre is already a
      // hole. A single one is toggled off; a set of several is only added to.
      if (take.size() == 1 && near(take.front(), kHoleSame)) {
        own([&] { store_.removeHolePoint(page, take.front(), kHoleSame); });
        return;
      }
      // Count only the centres that become new holes, so a click on a set
      // already picked does not claim to have picked it again.
      const auto added = static_cast<std::size_t>(
          std::count_if(take.begin(), take.end(), [&](Point q) { return !near(q, kHoleSame); }));
      own([&] { store_.addHolePoints(page, take); });
      const double ppi = ppiAt(take.front());
      // Without a scale there is no diameter to tell, so no message is shown. found.r is in page
      // units: 12.5 at 100 per inch reads as 0.25 in.
      if (added > 0 && ppi > 0) {
        const auto& unit = model::unitOf(model::QuantityKind::Length, store().units);
        const int decimals = store().units == records::Units::Mm ? 2 : 3;
        setMessage((added == 1 ? std::string("1 hole") : std::to_string(added) + " holes") +
                   " picked, drawn " + model::formatIn(2 * found.r / ppi, unit, decimals) + " " +
                   std::string(unit.label) + " diameter on the print.");
      }
      return;
    }
  }
  // Lined up with the holes of the setup's visible layers.
  const Point q = mods.alt ? p : alignToPoints(p, holeAlignCandidates(store(), page), tol(kHoleAlignPx)).p;
  own([&] { store_.addHolePoint(page, q); });
}

void CanvasController::doneTracing() {
  const auto layer = store::activeLayer(store());
  std::optional<Point> at = s_.pointer;
  bool hasFeatures = false;
  if (layer) {
    for (const auto& f : *layer->features) {
      if (f->page != store().page || f->points.empty()) continue;
      hasFeatures = true;
      // Ends as the last point of the last feature on this page, so the question opens beside what
      // was drawn last; the pointer is only the starting value.
      at = f->points.back();
    }
  }
  // The depth is asked only when it is still unset and something is drawn on this page. Lathe,
  // macro and locked layers go straight to pan.
  if (layer && !layer->isLathe() && !layer->macro && !layer->depthSet.value_or(false) && !layer->locked &&
      hasFeatures && at) {
    const Point v = t_.toView(*at);
    // Opens 18 px right of and below the point, held inside the view. In a view 1000 wide, a point
    // at x 900 would give 918 and is held at 740.
    const Point box = clampBox({v.x + 18, v.y + 18}, 8, view_.w - 260, 48, view_.h - 110);
    s_.depthForm = DepthFormState{
        layer->id, box.x, box.y, false,
        lengthField(std::nullopt, store().units, LengthDigits::Trimmed, lengthRange(LengthForm::Depth))};
  } else {
    own([&] { store_.setMode(Mode::Pan); });
  }
  afterChange();
}

const records::Layer* CanvasController::depthFormLayer() const {
  if (!s_.depthForm) return nullptr;
  const auto layer = store::activeLayer(store());
  // The form is tied to the layer it was opened for: it hides while another layer is active or
  // once the depth is set. The form's state itself is left alone here.
  if (!layer || layer->id != s_.depthForm->layerId || layer->depthSet.value_or(false)) return nullptr;
  return layer.get();
}

std::string CanvasController::depthFormTitle() const {
  const auto* layer = depthFormLayer();
  if (!layer) return {};
  if (!store::isHoleTool(layer->tool)) return layer->name + ": how deep?";
  std::size_t n = 0;
  for (const auto& f : *layer->features) {
    // Counts the holes on every page, since the depth answered is the whole layer's.
    if (f->kind == records::FeatureKind::Holes) n += f->points.size();
  }
  // Four holes on a drill layer read "4 picked. How deep, to the drill tip?".
  return std::to_string(n) + " picked. How deep" +
         (layer->tool.type == records::ToolType::Drill ? ", to the drill tip" : "") + "?";
}

bool CanvasController::confirmDepth() {
  const auto* layer = depthFormLayer();
  if (!layer) return false;
  const auto typed = s_.depthForm->depth.inches;
  // An empty field, text that gives no length, and zero or less are all refused; the form stays
  // open with its refusal marked.
  if (!typed || !(*typed > 0)) {
    s_.depthForm->refused = true;
    afterChange();
    return false;
  }
  // Depth, tool kind and id are copied out first, because layer points at a record of the store
  // that the patch may replace.
  const double depth = *typed;
  const bool hole = store::isHoleTool(layer->tool);
  const std::string id = layer->id;
  own([&] {
    store_.patchLayer(id, [&](records::Layer& l) {
      (hole ? l.holeDepth : l.totalDepth) = depth;
      // Marks the question as answered: depthFormLayer() then returns null, and doneTracing goes
      // to pan instead of asking again.
      l.depthSet = true;
    });
    leaveDoneTool();
  });
  // A tool the question waited through keeps its clicks; leaving the draw
  // tool clears them with its mode.
  s_.depthForm.reset();
  afterChange();
  return true;
}

void CanvasController::clearDepthRefusal() {
  if (s_.depthForm) s_.depthForm->refused = false;
  afterChange();
}

void CanvasController::cancelDepth() {
  // depthSet is left as it was, so the next doneTracing on this layer asks again.
  s_.depthForm.reset();
  own([&] { leaveDoneTool(); });
  afterChange();
}

void CanvasController::leaveDoneTool() {
  // The question may have waited through another tool (Measure): that one
  // stays.
  const Mode m = store().mode;
  // Calls the store directly, because both callers already run it inside own().
  if (m == Mode::Draw || m == Mode::MillProfile) store_.setMode(Mode::Pan);
}

}  // namespace quorrel::canvas
