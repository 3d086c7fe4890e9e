// The controller's drawing tools: path shapes and freehand strokes on a mill
// layer, the typed size, and the cursor and guides that drawing shows.
#include <cctype>

#include "app/canvas/core/canvas_controller.h"
#include "app/canvas/core/canvas_tools.h"
#include "app/canvas/core/draw_shapes.h"
#include "app/estimate/mill_path.h"
#include "app/model/units.h"
#include "app/store/factories.h"
#include "app/store/store_selectors.h"

namespace quorrel::canvas {

namespace {
// Reaches in view pixels. tol() divides them by the view's scale, so they stay the same on screen
// at any zoom: at scale 2, 8 px is 4 page units.
constexpr double kStockSnapPx = 8;
constexpr double kHoleAlignPx = 8;
constexpr double kHoleCirclePx = 3;
}  // namespace

// --- path shapes ------------------------------------------------------------------------------

std::optional<store::PathShape> CanvasController::drawShape() const {
  const auto layer = store::activeLayer(store());
  // An empty result doubles as the test that no path shape is being drawn; the preview, the typed
  // size and the cursor below rely on it.
  if (store().mode != Mode::Draw || !layer || layer->isLathe() || store::isHoleTool(layer->tool))
    return std::nullopt;
  return store().pathShape;
}

Point CanvasController::snapDrawPoint(Point p, bool shift) const {
  // Shift squares only the second click of a line, against the first. It returns before the stock
  // snap, so a nearby stock shape cannot pull the line off its angle.
  if (drawShape() == store::PathShape::Line && shift && s_.clicks.size() == 1)
    return geometry::angleSnap(s_.clicks[0], p);
  const auto shapes = visibleShapes();
  return geometry::snapTo(shapes, p, tol(kStockSnapPx)).point;
}

void CanvasController::clickPathShape(Point p, Mods mods) {
  // drawShape() must hold a value here. clickHole has already turned away lathe layers and hole
  // tools, and handles Freehand itself.
  const Mode tool = pathShapeStockTool(*drawShape());
  // Alt takes the point raw. applyTypedSize relies on this to land a typed point exactly.
  s_.clicks.push_back(mods.alt ? p : snapDrawPoint(p, mods.shift || s_.shiftHeld));
  if (static_cast<int>(s_.clicks.size()) < stockToolClicks(tool)) return;
  // The clicks are emptied before the shape is tested, so a degenerate shape also starts over at
  // its first click. The clear() is needed because a moved-from vector has no guaranteed content.
  const auto clicks = std::move(s_.clicks);
  s_.clicks.clear();
  const auto shape = shapeFromClicks(tool, clicks);
  if (!shape) return;  // degenerate: dropped without a word
  records::Feature f;
  f.page = store().page;
  f.shape = *shape;
  // The feature carries both the exact shape and a polyline derived from it, so the two must be
  // set together.
  f.points = geometry::shapePolyline(*shape);
  own([&] { store_.addFeature(std::move(f)); });
}

std::optional<SketchShape> CanvasController::drawPreviewShape() const {
  const auto shape = drawShape();
  if (!shape || *shape == store::PathShape::Freehand || s_.clicks.empty()) return std::nullopt;
  const auto ptr = previewPointer();
  if (!ptr) return std::nullopt;
  // The pointer stands in for the next click on a copy, which leaves the real clicks as they are.
  auto clicks = s_.clicks;
  clicks.push_back(*ptr);
  const Mode tool = pathShapeStockTool(*shape);
  if (tool == Mode::SkArc && clicks.size() == 2) {
    // Two ends so far: the straight line between them.
    return shapeFromClicks(Mode::SkLine, clicks);
  }
  return shapeFromClicks(tool, clicks);
}

// --- typed size -------------------------------------------------------------------------------

std::optional<TypedSizeTarget> CanvasController::typedSizeTarget() const {
  // Without a scale on the page a typed length cannot be turned into page units, so there is no
  // target.
  if (!page_ || !pageCalibrated()) return std::nullopt;
  // The canvas:: is required: inside this member the bare name finds the member itself, not the
  // free function.
  return canvas::typedSizeTarget(store().mode, tracer_.chain(), tracer_.arcEnd(), s_.clicks, drawShape());
}

void CanvasController::syncTypedSize() {
  // Compared by value: the same target after any change keeps what is typed.
  auto target = typedSizeTarget();
  if (target == s_.typedFor) return;
  // A new target, or none, starts with an empty field and no refusal, so a number typed for one
  // arc is not carried to the next.
  s_.typedFor = std::move(target);
  s_.typed =
      lengthField(std::nullopt, store().units, LengthDigits::Trimmed, lengthRange(LengthForm::TypedSize));
  s_.typedProblem.reset();
  s_.typedRefused.reset();
}

std::optional<Point> CanvasController::typedPoint() const {
  const auto target = typedSizeTarget();
  const auto inches = s_.typed.inches;
  // Zero or less gives no point, and previewPointer then falls back to the tool's own pointer. The
  // scale is read at the target's point a, not at the pointer.
  if (!target || !inches || !(*inches > 0)) return std::nullopt;
  return canvas::typedSizePoint(target, *inches, ppiAt(target->a), s_.lastPointer, store().units).point;
}

std::optional<PointerReadout> CanvasController::pointerReadout() const {
  const auto target = typedSizeTarget();
  if (!target || !s_.lastPointer) return std::nullopt;
  return canvas::pointerReadout(*target, *s_.lastPointer, ppiAt(target->a), store().units);
}

void CanvasController::applyTypedSize() {
  const auto target = typedSizeTarget();
  if (!target) return;
  double inches = 0;
  // A number past the most a length on the part may be: its refusal shows.
  if (!s_.typed.refusal.empty()) return;
  if (!s_.typed.text.empty()) {
    // Typed text wins over the common size even when it gives no length: it then counts as 0
    // rather than falling through to the readout.
    inches = s_.typed.inches.value_or(0);
  } else if (const auto r = pointerReadout(); r && r->common) {
    inches = r->common->value;
  } else {
    return;
  }
  const auto res = canvas::typedSizePoint(target, inches, ppiAt(target->a), s_.lastPointer, store().units);
  if (!res.point) {
    // No click is made. The problem is kept with the size that caused it, and the typed text stays
    // for correcting.
    s_.typedProblem = res.problem;
    s_.typedRefused = inches;
    afterChange();
    return;
  }
  s_.typedProblem.reset();
  s_.typedRefused.reset();
  // Copied before the click, because clickPathShape empties the clicks when they complete a shape.
  const std::vector<Point> clicks = s_.clicks;
  const FormLength typed = s_.typed;
  // Exactly there: a typed point is neither snapped nor lined up.
  const std::string refused = storeRefused([&] { handlePageClick(*res.point, Mods{false, true, false}); });
  if (!refused.empty()) {
    // The shape it ends is too big for the page: its clicks wait, with the
    // size typed, for another.
    s_.clicks = clicks;
    // The target is recomputed from the restored clicks and stored, so that the next syncTypedSize
    // finds it unchanged and does not wipe the text restored below.
    s_.typedFor = typedSizeTarget();
    s_.typed = typed;
    s_.typedProblem = refused;
  }
  updateTracePreview({});
  afterChange();
}

bool CanvasController::typedSizeKey(const KeyEvent& e) {
  if (e.mods.ctrl || e.mods.alt || !typedSizeTarget()) return false;
  std::string text = s_.typed.text;
  // The cast matters: isdigit is undefined for a negative char, which a non-ASCII character can
  // be.
  if (e.key == Key::Char && (std::isdigit(static_cast<unsigned char>(e.ch)) || e.ch == '.' || e.ch == ',')) {
    text += e.ch;
  } else if (e.key == Key::Backspace && !text.empty()) {
    text.pop_back();
  } else if (e.key == Key::Enter) {
    const auto r = pointerReadout();
    // With nothing typed and no common size to offer, Enter is not taken and stays free for its
    // other uses.
    if (text.empty() && !(r && r->common)) return false;
    applyTypedSize();
    return true;
  } else {
    return false;
  }
  // The edit goes through the form path so that the length kept beside the text is updated with
  // it.
  editFormLength(LengthForm::TypedSize, 0, std::move(text));
  return true;
}

// --- cursor and guides ------------------------------------------------------------------------

std::optional<Point> CanvasController::previewPointer() const {
  if (auto p = typedPoint()) return p;
  return toolPointer();
}

std::vector<Point> CanvasController::alignCandidates() const {
  return profileAlignCandidates(store(), store().mode == Mode::MillProfile, store().page, ppiAt(s_.pointer));
}

std::optional<Aligned> CanvasController::holeAligned() const {
  const auto layer = store::activeLayer(store());
  // Alt at the last move turns the guide off, as clickHole skips lining up while Alt is held.
  if (store().mode != Mode::Draw || !s_.pointer || s_.altAtMove || !pageCalibrated() || !layer ||
      layer->isLathe() || !store::isHoleTool(layer->tool))
    return std::nullopt;
  const auto holes = holeAlignCandidates(store(), store().page);
  return alignToPoints(*s_.pointer, holes, tol(kHoleAlignPx));
}

std::optional<geometry::HoleCircles> CanvasController::holeCirclesUnderPointer() const {
  // holeAligned() serves as the gate here: it has checked the mode, the hole tool, the scale and
  // Alt, and that there is a pointer to dereference below.
  if (!page_ || !holeAligned() || sceneDraggable()) return std::nullopt;
  auto found = geometry::pickHoleCircles(page_->lines, *s_.pointer, tol(kHoleCirclePx));
  if (found.centers.empty()) return std::nullopt;
  // Keeps the first centre, the same one clickHole takes when it picks a single hole.
  if (!s_.allThisSize) found.centers.resize(1);
  return found;
}

std::optional<CanvasController::ToolCircle> CanvasController::drawingCursor() const {
  const auto layer = store::activeLayer(store());
  if (store().mode != Mode::Draw || !s_.pointer || !page_ || !pageCalibrated() || !layer || layer->locked ||
      !layer->visible || sceneDraggable())
    return std::nullopt;
  Point at = *s_.pointer;
  // Where the circle is drawn and where its scale is read are kept apart. A stroke or shape is
  // scaled at its first point, so the circle does not change size midway if the scale differs
  // across the page.
  Point scaleAt = at;
  if (s_.stroke && !s_.stroke->empty()) {
    at = s_.stroke->back();
    scaleAt = s_.stroke->front();
  } else if (const auto aligned = holeAligned()) {
    // Over a print circle the click takes the circle, not the lined-up point.
    if (!holeCirclesUnderPointer()) at = aligned->p;
  } else if (drawShape()) {
    at = previewPointer().value_or(at);
    if (!s_.clicks.empty()) scaleAt = s_.clicks.front();
  }
  // Half the cutting diameter times page units per inch: 0.5 in at 100 per inch gives a radius of
  // 25.
  return ToolCircle{at, cuttingDiameter(*layer) / 2 * ppiAt(scaleAt)};
}

std::optional<CanvasController::ToolCircle> CanvasController::profileToolCircle() const {
  const auto layer = store::activeLayer(store());
  if (store().mode != Mode::MillProfile || !s_.pointer || !pageCalibrated() || !layer || layer->locked ||
      !layer->visible || sceneDraggable() || estimate::effectiveMillOp(*layer))
    return std::nullopt;
  // Uses the lined-up point when there is one, so the circle sits where the trace preview has it.
  const Point at = s_.traceAligned ? s_.traceAligned->p : *s_.pointer;
  return ToolCircle{at, layer->tool.diameter / 2 * ppiAt(at)};
}

void CanvasController::endStroke() {
  // s_.stroke must hold a value. It is reset before the store action, so no stroke is in progress
  // while the change is handled.
  const std::vector<Point> st = std::move(*s_.stroke);
  s_.stroke.reset();
  // A press without a drag leaves a single point, which makes no path.
  if (st.size() < 2) return;
  records::Feature f;
  f.page = store().page;
  // Both tolerances shrink as the view is zoomed in: at scale 2 they are 2 and 1.5 page units. Two
  // points are already a straight line and are kept as they are.
  f.points = st.size() > 2 ? geometry::smoothAndSimplify(st, tol(4), tol(3)) : st;
  own([&] { store_.addFeature(std::move(f)); });
}

}  // namespace quorrel::canvas
