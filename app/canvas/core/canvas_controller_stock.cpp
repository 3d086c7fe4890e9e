// The stock tools: drawing stock shapes, sizing and placing them by typed
// dimensions, moving them, their size form and dimension dialog, and laying
// an imported DXF outline as stock.
#include <cmath>

#include "app/canvas/core/canvas_controller.h"
#include "app/canvas/core/canvas_tools.h"
#include "app/model/units.h"
#include "app/print/dxf.h"
#include "app/store/store_selectors.h"

namespace quorrel::canvas {

namespace {

// Skips empty entries. The pointer belongs to the list, so it must not be kept past a change of
// the sketch.
const SketchShape* findShape(const records::SketchList& list, const std::string& id) {
  for (const auto& s : list) {
    if (s && s->id == id) return s.get();
  }
  return nullptr;
}

}  // namespace

// Shift turns the second click of a line to a snapped angle from the first, and then no stock
// shape attracts it. In the other cases Shift changes nothing here and the point goes to nearby
// visible stock.
Point CanvasController::stockSnap(Point p, bool shift) const {
  if (store().mode == Mode::SkLine && shift && s_.clicks.size() == 1)
    return geometry::angleSnap(s_.clicks[0], p);
  const auto shapes = visibleShapes();
  return geometry::snapTo(shapes, p, tol(8)).point;
}

void CanvasController::clickStockTool(Point p, Mods mods) {
  const Mode m = store().mode;
  // Alt takes the point exactly as clicked, without the angle snap or the snap to stock.
  const Point q = mods.alt ? p : stockSnap(p, mods.shift);
  s_.clicks.push_back(q);
  if (static_cast<int>(s_.clicks.size()) < stockToolClicks(m)) return;
  const auto clicks = std::move(s_.clicks);
  s_.clicks.clear();
  // The clicks are gone by now, so points that make no shape simply start the tool over.
  const auto shape = shapeFromClicks(m, clicks);
  if (!shape) return;
  const State& st = store();
  const int page = st.page;
  bool firstBox = false;
  if (m == Mode::SkBox) {
    // Judged before this box is added.
    bool anyShape = false;
    for (const auto& s : *st.sketch) anyShape = anyShape || (s && s->page == page);
    bool anyFeature = false;
    if (const auto setup = store::activeSetup(st)) {
      for (const auto& l : *setup->layers) anyFeature = anyFeature || !l->features->empty();
    }
    // A box counts as the first when this page has no stock at all and the active setup has no
    // features in its layers. It decides whether the tool ends after the size form.
    firstBox = !anyShape && !anyFeature;
  }
  store_.addSketch(page, *shape);
  if (m == Mode::SkBox && store().selectedSketchId) {
    const Point v = t_.toView(clicks.back());
    // The form opens 18 px right of and below the last corner, held inside the view. In an 800 by
    // 600 view, a corner at (388, 244) asks for (406, 262) and gets (320, 262), because the left
    // edge may go no further than 800 - 480.
    const Point at = clampBox({v.x + 18, v.y + 18}, 8, view_.w - 480, 48, view_.h - 110);
    s_.stockSizeForm = StockSizeFormState{*store().selectedSketchId, at.x, at.y, firstBox, {}, {}, {}};
    // The fields start at the box as drawn.
    if (const SketchShape* box = stockSizeShape()) {
      const double ppi = ppiAt(box->a);
      const records::Units units = store().units;
      const auto& range = lengthRange(LengthForm::StockSize);
      s_.stockSizeForm->length =
          lengthField(std::abs(box->b.x - box->a.x) / ppi, units, LengthDigits::Readout, range);
      s_.stockSizeForm->width =
          lengthField(std::abs(box->b.y - box->a.y) / ppi, units, LengthDigits::Readout, range);
    }
  }
}

// Two picks decide what is asked. A second pick on a shape other than the first asks for the
// distance between them; a first pick on a shape with the second on the same shape or on none asks
// for that shape's size; no shape at all gives a notice.
void CanvasController::clickStockDim(Point p, Mods mods) {
  StockPick pick{p, std::nullopt};
  if (!mods.alt) {
    const auto shapes = visibleShapes();
    const auto hit = geometry::snapTo(shapes, p, tol(8));
    pick = StockPick{hit.point, hit.entityId};
  }
  s_.stockPicks.push_back(pick);
  if (s_.stockPicks.size() < 2) return;
  const StockPick first = s_.stockPicks[0];
  const StockPick second = s_.stockPicks[1];
  s_.stockPicks.clear();
  const auto& sketch = *store().sketch;
  if (second.entityId && second.entityId != first.entityId) {
    const SketchShape* shape = findShape(sketch, *second.entityId);
    if (!shape) return;
    s_.stockRequest = StockRequest{StockRequest::Kind::Dist,
                                   *second.entityId,
                                   first.point,
                                   second.point,
                                   geometry::dimensionAxis(*shape, first.point, second.point),
                                   {},
                                   {}};
    // Fills the distance field. It works on the stored request, so it can run only after the
    // assignment above.
    setRequestAxis(s_.stockRequest->axis);
    return;
  }
  if (first.entityId) {
    const SketchShape* shape = findShape(sketch, *first.entityId);
    if (!shape) return;
    if (shape->group) {
      store_.setNotice(
          "An imported outline keeps the size it was drawn at. To place it, click a point on the print "
          "first, then "
          "the outline.");
    } else if (sizeFields(*shape).empty()) {
      store_.setNotice(
          "That shape has no size to set. To place it, click a point on the print first, then the shape.");
    } else {
      s_.stockRequest = StockRequest{StockRequest::Kind::Size, shape->id, {}, {}, geometry::Axis::H, {}, {}};
      // The scale is looked up through the request's shape, hence after the request is stored. The
      // fields follow the order of sizeFields, which applyStockSize relies on to pair them again.
      const double ppi = stockRequestScale();
      for (const auto& f : sizeFields(*shape)) {
        s_.stockRequest->fields.push_back(
            lengthField(ppi > 0 ? std::optional(f.pageValue / ppi) : std::nullopt, store().units,
                        LengthDigits::Trimmed, lengthRange(LengthForm::Dimension)));
      }
    }
    return;
  }
  store_.setNotice(
      "Position needs a stock shape. Click a point on the print, then a stock edge, to set the distance "
      "between "
      "them.");
}

void CanvasController::pressStockMove(Point p) {
  const auto shapes = visibleShapes();
  const SketchShape* hit = geometry::nearestShape(shapes, p, tol(8));
  if (!hit) {
    store_.selectSketch(std::nullopt);
    return;
  }
  // The drag keeps copies of the shapes as they were at the press. For a grouped shape it takes
  // every visible member of the group.
  MoveDrag drag{p, {}};
  for (const auto& s : shapes) {
    if (s->id == hit->id || (hit->group && s->group == hit->group)) drag.shapes.push_back(*s);
  }
  const std::string id = hit->id;
  store_.selectSketch(id);
  s_.moveDrag = std::move(drag);
}

// Each move starts again from the copies taken at the press and applies the whole offset since
// then, so rounding does not add up and Shift can change midway. From (101, 120) to (131, 110)
// with Shift the offset is (30, 0).
void CanvasController::moveStockDrag(Point p, bool shift) {
  const Point d = dragOffset(s_.moveDrag->start, p, shift);
  std::vector<store::SketchReplacement> list;
  for (const auto& s : s_.moveDrag->shapes) list.push_back({s.id, geometry::moveShape(s, d.x, d.y)});
  own([&] { store_.replaceSketchMany(list); });
}

// Null when no form is open, when the box is deleted or hidden, or when there is no scale at its
// first corner. Callers may therefore divide by the scale there without a check of their own.
const SketchShape* CanvasController::stockSizeShape() const {
  if (!s_.stockSizeForm) return nullptr;
  for (const auto& s : visibleShapes()) {
    if (s->id == s_.stockSizeForm->shapeId) return ppiAt(s->a) > 0 ? s.get() : nullptr;
  }
  return nullptr;
}

std::optional<std::pair<double, double>> CanvasController::stockSizeDrawn() const {
  const SketchShape* box = stockSizeShape();
  if (!box) return std::nullopt;
  const double ppi = ppiAt(box->a);
  const double f = model::unitOf(model::QuantityKind::Length, store().units).factor;
  // Page units over scale give inches, and the factor turns them into the display unit: 288 units
  // at 72 per inch are 4 in, or 101.6 mm.
  return std::make_pair(std::abs(box->b.x - box->a.x) / ppi * f, std::abs(box->b.y - box->a.y) / ppi * f);
}

bool CanvasController::confirmStockSize() {
  const SketchShape* box = stockSizeShape();
  if (!box) return false;
  const auto l = s_.stockSizeForm->length.inches;
  const auto w = s_.stockSizeForm->width.inches;
  if (!l || !w || !(*l > 0) || !(*w > 0)) return false;
  // Read before the box is resized, since the note compares the typed size with the size as drawn.
  const auto drawn = *stockSizeDrawn();
  // A copy, because the store replaces the shape that box points to.
  const SketchShape shape = *box;
  const double ppi = ppiAt(shape.a);
  const auto& unit = model::unitOf(model::QuantityKind::Length, store().units);
  // Compared in the unit the form shows.
  const auto note = suspectScaleNote(*l * unit.factor, *w * unit.factor, drawn.first, drawn.second,
                                     unit.label, readoutDecimals(store().units));
  geometry::ShapeDims dims;
  dims.width = *l * ppi;
  dims.height = *w * ppi;
  // Sized past the page, the box stays as drawn and the form says why.
  const std::string refused =
      storeRefused([&] { store_.replaceSketch(shape.id, geometry::setShapeDims(shape, dims)); });
  if (!refused.empty()) {
    s_.stockSizeForm->refused = refused;
    afterChange();
    return false;
  }
  // Stored even when there is no note, so that one from an earlier box does not stay.
  store_.setStockNote(note);
  // The tool ends before the note shows: the mode change would clear it.
  skipStockSize();
  if (note) setMessage(*note);
  return true;
}

void CanvasController::skipStockSize() {
  if (!s_.stockSizeForm) return;
  // Read before the reset destroys the form. The first box returns to panning, while a later one
  // keeps the box tool for the next.
  const bool first = s_.stockSizeForm->firstBox;
  s_.stockSizeForm.reset();
  if (first) store_.setMode(Mode::Pan);
  afterChange();
}

const SketchShape* CanvasController::stockRequestShape() const {
  if (!s_.stockRequest || !pageCalibrated()) return nullptr;
  for (const auto& s : visibleShapes()) {
    if (s->id == s_.stockRequest->entityId) return s.get();
  }
  return nullptr;
}

// Taken at the first point of the shape's outline, so a shape in a detail view uses that view's
// scale. Zero stands for no request, no visible shape or no page scale, and leaves the form's
// fields empty.
double CanvasController::stockRequestScale() const {
  const SketchShape* shape = stockRequestShape();
  if (!shape) return 0;
  const auto outline = geometry::shapePolyline(*shape);
  return ppiAt(outline.empty() ? std::optional<Point>() : outline.front());
}

void CanvasController::setRequestAxis(geometry::Axis axis) {
  if (!s_.stockRequest || s_.stockRequest->kind != StockRequest::Kind::Dist) return;
  StockRequest& req = *s_.stockRequest;
  req.axis = axis;
  const double ppi = stockRequestScale();
  const double d = geometry::axisDistance(req.p1, req.p2, axis);
  // Replaces whatever was typed with the distance as drawn along the new axis. Picks at x 50 and x
  // 100 on a page with 72 units per inch give 50 / 72, shown as 0.6944.
  req.fields = {lengthField(ppi > 0 ? std::optional(d / ppi) : std::nullopt, store().units,
                            LengthDigits::Trimmed, lengthRange(LengthForm::Dimension))};
  afterChange();
}

bool CanvasController::applyStockDistance(bool otherSide) {
  const SketchShape* shape = stockRequestShape();
  if (!shape || s_.stockRequest->kind != StockRequest::Kind::Dist || s_.stockRequest->fields.empty())
    return false;
  const auto typed = s_.stockRequest->fields[0].inches;
  // Zero is allowed and lines the shape up with the first point. The side is chosen by otherSide,
  // not by a minus sign: 1 inch from x 50 on the other side puts the edge at 50 - 72 = -22.
  if (!typed || *typed < 0) return false;
  const double d = *typed * stockRequestScale() * (otherSide ? -1 : 1);
  const StockRequest req = *s_.stockRequest;
  const geometry::Axis axis = req.axis;
  const SketchShape moved = geometry::moveToDistance(*shape, req.p1, req.p2, d, axis);
  if (shape->group) {
    // The whole group follows the shape by the move of its outline's first point.
    const auto before = geometry::shapePolyline(*shape);
    const auto after = geometry::shapePolyline(moved);
    const double dx = before.empty() || after.empty() ? 0 : after[0].x - before[0].x;
    const double dy = before.empty() || after.empty() ? 0 : after[0].y - before[0].y;
    std::vector<store::SketchReplacement> list;
    // Goes through the whole sketch rather than the visible shapes, so no member of the group is
    // left behind.
    for (const auto& s : *store().sketch) {
      if (s && s->group == shape->group) list.push_back({s->id, geometry::moveShape(*s, dx, dy)});
    }
    return applyStockRequest([&] { store_.replaceSketchMany(list); });
  }
  const std::string id = shape->id;
  return applyStockRequest([&] { store_.replaceSketch(id, moved); });
}

// Callers must have a request open, and must pass copies of the id and shape, since the request is
// moved away before apply runs. It comes back only if the store refuses, so an empty request
// afterwards means success.
bool CanvasController::applyStockRequest(const std::function<void()>& apply) {
  StockRequest kept = std::move(*s_.stockRequest);
  s_.stockRequest.reset();
  // Moved or sized past the page, the shape stays and the dialog says why.
  if (std::string refused = storeRefused(apply); !refused.empty()) {
    kept.refused = std::move(refused);
    s_.stockRequest = std::move(kept);
  }
  afterChange();
  return !s_.stockRequest;
}

bool CanvasController::applyStockSize() {
  const SketchShape* shape = stockRequestShape();
  if (!shape || s_.stockRequest->kind != StockRequest::Kind::Size) return false;
  const auto fields = sizeFields(*shape);
  const auto& values = s_.stockRequest->fields;
  // Values and fields are paired by index, so a form that no longer matches the shape is turned
  // down.
  if (values.size() != fields.size()) return false;
  const double ppi = stockRequestScale();
  geometry::ShapeDims dims;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto v = values[i].inches;
    // One empty or non-positive field refuses the whole form. Nothing has been written yet, so the
    // shape keeps all its old sizes.
    if (!v || !(*v > 0)) return false;
    const double page = *v * ppi;
    const std::string& k = fields[i].key;
    if (k == "length") dims.length = page;
    if (k == "width") dims.width = page;
    if (k == "height") dims.height = page;
    if (k == "diameter") dims.diameter = page;
    if (k == "radius") dims.radius = page;
  }
  const std::string id = shape->id;
  const SketchShape resized = geometry::setShapeDims(*shape, dims);
  return applyStockRequest([&] { store_.replaceSketch(id, resized); });
}

void CanvasController::cancelStockRequest() {
  s_.stockRequest.reset();
  afterChange();
}

void CanvasController::placePendingImport() {
  const State& st = store();
  const auto shapes = st.pendingImport ? *st.pendingImport : store::ShapeList{};
  const Point centre = t_.toPage({view_.w / 2, view_.h / 2});
  // The outline is scaled for the place where it lands, the middle of the view. In a detail view
  // with 36 units per inch a 2 by 1 inch outline becomes 72 by 36 page units.
  const double ppi = ppiAt(centre);
  const int page = st.page;
  if (!pageCalibrated() || !(ppi > 0)) {
    store_.setNotice("Calibrate this page before importing a DXF outline.");
  } else if (!shapes.empty()) {
    auto placed = print::placeShapes(
        shapes, ppi, centre, [](const std::vector<SketchShape>& list) { return geometry::shapesBBox(list); });
    store_.addSketchGroup(page, std::move(placed));
    // Ends in the move tool, so the outline can be dragged into place at once.
    store_.setMode(Mode::SkMove);
  }
  // Cleared whether the outline was placed or refused, so a refused one is not laid later when the
  // page gets its scale.
  store_.setPendingImport(std::nullopt);
}

}  // namespace quorrel::canvas
