/*
 * Turns the store's state into plain view models for the mill blocks and turns the user's edits
 * back into store changes. The builders read the active layer without changing it and return a
 * default view model when there is none. Edits to the cut settings go through writeMillOp or a
 * similar overlay, so a layer ends up holding a full record and not just the changed key. Paths
 * are the layer's Freehand features in list order. Their points are in page units, so lengths and
 * sizes are divided by the path's pixels per inch for display and multiplied by it again when a
 * size is edited.
 */
#include "app/panels/operation/mill_sections_vm.h"

#include <cmath>

#include "app/base/numbers.h"
#include "app/estimate/mill_path.h"
#include "app/geometry/sketch_geometry.h"
#include "app/model/units.h"
#include "app/panels/operation/operation_panel_vm.h"
#include "app/store/store_selectors.h"
#include "app/tooling/feeds.h"

namespace quorrel::panels::operation {

using model::QuantityKind;
using records::Feature;
using records::Layer;
using records::MillCut;
using records::MillOp;
using records::Ref;
using store::Mode;
using store::PathShape;
using store::State;

namespace {

// Every key the top record sets wins over the base.
MillOp overlay(MillOp base, const MillOp& top) {
  // The test is whether a key is present, not what it holds: an optional flip set to false still
  // replaces a base value of true.
  auto take = [](auto& into, const auto& from) {
    if (from) into = from;
  };
  take(base.cut, top.cut);
  take(base.stockToLeave, top.stockToLeave);
  take(base.stepoverPct, top.stepoverPct);
  take(base.stepover, top.stepover);
  take(base.linkPct, top.linkPct);
  take(base.chipThin, top.chipThin);
  take(base.sidePasses, top.sidePasses);
  take(base.finishPasses, top.finishPasses);
  take(base.flip, top.flip);
  take(base.entry, top.entry);
  take(base.plungePct, top.plungePct);
  take(base.rampDeg, top.rampDeg);
  take(base.leadIn, top.leadIn);
  // The extra data is replaced as a whole, not merged key by key; a null one leaves the base's in
  // place.
  if (!top.extra.is_null()) base.extra = top.extra;
  return base;
}

// Keeps the order of the feature list, which callers rely on: the front is read as the automatic
// face path, the back is the one "Delete last path" removes, and the cards are numbered in this
// order. The feature list is dereferenced unchecked, so a layer must hold an empty list, not a
// null one.
std::vector<Ref<Feature>> tracedPaths(const Layer& layer) {
  std::vector<Ref<Feature>> out;
  for (const auto& f : *layer.features) {
    if (f->kind == records::FeatureKind::Freehand) out.push_back(f);
  }
  return out;
}

bool drawingAllowed(const State& s, const Layer& layer) { return pageScaled(s) && !layer.locked; }

// A Path cut has no title of its own and falls through to "Contour", the title cutSettingsVM also
// shows for a layer without settings.
std::string cutTitle(MillCut cut) {
  switch (cut) {
    case MillCut::Contour:
      return "Contour";
    case MillCut::Perimeter:
      return "Perimeter roughing";
    case MillCut::Pocket:
      return "Pocket";
    case MillCut::Path:
      break;
  }
  return "Contour";
}

std::string howText(MillCut cut) {
  switch (cut) {
    case MillCut::Path:
      return "The line you trace is where the center of the cutter runs: a face mill pass, a slot. The chain "
             "carries on until you press Enter.";
    case MillCut::Contour:
      return "Trace the part line itself. The cutter runs on the left of the direction you trace, which is "
             "climb milling: clockwise around a part cuts its outside, counter-clockwise cuts the inside. "
             "The "
             "chain carries on until you press Enter, or closes when you click the first point again.";
    case MillCut::Perimeter:
      return "Trace the part's outside as a closed profile. The cut clears everything between the stock "
             "drawn "
             "in the Stock step and that profile.";
    case MillCut::Pocket:
      return "Trace the pocket wall as a closed profile. Any closed profile inside it is left standing as an "
             "island.";
  }
  return {};
}

std::string entryWords(records::MillEntry e) {
  switch (e) {
    case records::MillEntry::Plunge:
      return "a plunge";
    case records::MillEntry::Ramp:
      return "a ramp";
    case records::MillEntry::Helix:
      return "a helix";
  }
  return "a plunge";
}

// Rounds first and then clamps to the range from floor to kMaxCount. The negated comparison also
// sends a NaN to the floor, and the upper clamp has to come before the cast, because casting a
// double that does not fit an int is undefined.
int wholeCount(double v, int floor) {
  const double r = base::roundHalfUp(v);
  if (!(r >= floor)) return floor;
  return r > tooling::kMaxCount ? tooling::kMaxCount : static_cast<int>(r);
}

std::string shapeLabel(const Feature& f) {
  if (!f.shape) return "Freehand";
  switch (f.shape->kind) {
    case records::ShapeKind::Line:
      return "Line";
    case records::ShapeKind::Box:
      return "Box";
    case records::ShapeKind::Circle:
      return "Circle";
    case records::ShapeKind::Arc:
      return "Arc";
    default:
      return "Freehand";
  }
}

// Uses the scale of the path's own page at its first point, not that of the page now shown, since
// calibration can depend on the place. A path without points passes no position.
double pathPpi(const State& s, const Feature& f) {
  std::optional<records::Point> at;
  if (!f.points.empty()) at = f.points.front();
  return model::ppiAt(*s.calibrations, *s.views, f.page, at);
}

}  // namespace

// Layers without effective settings count as Path here; the same condition sets noSettings in
// cutSettingsVM, so the two must stay in step.
MillCut cutInForce(const Layer& layer) {
  const auto op = estimate::effectiveMillOp(layer);
  return op ? estimate::millCutOf(*op) : MillCut::Path;
}

MillOp writeMillOp(const Layer& layer, const std::function<void(MillOp&)>& change) {
  MillOp op = estimate::defaultMillOp();
  if (const auto inForce = estimate::effectiveMillOp(layer)) op = overlay(op, *inForce);
  // The change runs last so that it wins over both layers below it. An empty function is allowed
  // and gives the merged record unchanged.
  if (change) change(op);
  return op;
}

void changeMillOp(store::ProjectStore& store, const std::function<void(MillOp&)>& change) {
  store.updateLayer([&change](Layer& l) {
    // The record has to be built before areaRough is cleared, because the settings in force may
    // still come from that older record. Clearing it first would lose its values.
    l.millOp = writeMillOp(l, change);
    l.areaRough = nullptr;
  });
}

void setMillCut(store::ProjectStore& store, MillCut cut) {
  changeMillOp(store, [cut](MillOp& op) { op.cut = cut; });
}

void changeCutToContour(store::ProjectStore& store) {
  store.updateLayer([](Layer& l) {
    MillOp op = estimate::defaultMillOp();
    // Overlays the layer's own millOp, not the settings in force, because this is offered when
    // there are none in force. Values such as a step-over already stored in the record survive,
    // and just the cut is forced.
    if (l.millOp) op = overlay(op, *l.millOp);
    op.cut = MillCut::Contour;
    l.millOp = op;
    l.areaRough = nullptr;
  });
}

// ---- the "Mill" block -----------------------------------------------------------

MillSectionVM millSectionVM(const State& s) {
  MillSectionVM vm;
  const Ref<Layer> layerRef = store::activeLayer(s);
  if (!layerRef) return vm;
  const Layer& layer = *layerRef;
  const auto paths = tracedPaths(layer);
  vm.cut = cutInForce(layer);
  // The face path choice needs a Path cut as well as a face mill or an automatic face already set.
  // Without an automatic face the choice stays at its default, Hand.
  vm.showFacePath =
      (layer.autoFace || layer.tool.type == records::ToolType::FaceMill) && vm.cut == MillCut::Path;
  if (layer.autoFace) {
    vm.facePath = layer.autoFace->dir == records::FaceDir::H   ? FacePathChoice::H
                  : layer.autoFace->dir == records::FaceDir::V ? FacePathChoice::V
                                                               : FacePathChoice::Auto;
    if (!paths.empty()) {
      // Each automatic pass is one segment of two points.
      const std::size_t count = paths.front()->points.size();
      // Two points make one pass, so 8 points read "4 passes" and 2 points read "1 pass".
      const std::size_t n = count / 2;
      vm.faceLine = std::to_string(n) + (count == 2 ? " pass" : " passes") +
                    " over the stock, stepping over 75% of the cutter. It follows the stock and the tool.";
    } else {
      vm.faceWarn = "Draw the stock box first. The face path is worked out from it.";
    }
  }
  vm.scaleWarn = !pageScaled(s);
  vm.drawEnabled = drawingAllowed(s, layer);
  const bool pathLike = vm.cut == MillCut::Path || vm.cut == MillCut::Contour;
  const bool any = !paths.empty();
  vm.traceLabel = pathLike ? (any ? "Add path" : "Draw path") : (any ? "Add profile" : "Draw profile");
  vm.tracePressed = s.mode == Mode::MillProfile;
  auto shapeButton = [&](const char* label, PathShape shape) {
    // Both tests are needed: pathShape keeps its value outside Draw mode, so the shape alone would
    // show a button as pressed while nothing is being drawn.
    vm.shapes.push_back({label, shape, s.mode == Mode::Draw && s.pathShape == shape});
  };
  shapeButton("Box", PathShape::Box);
  shapeButton("Circle", PathShape::Circle);
  if (vm.cut == MillCut::Path) shapeButton("Freehand", PathShape::Freehand);
  // With no traced path the label stays unset, which is how the view learns there is nothing to
  // delete.
  if (paths.size() > 1) {
    vm.deleteLabel = "Delete last path";
    vm.deleteTooltip = "Takes off the path traced last. Each path has its own Delete in the list below.";
  } else if (paths.size() == 1) {
    vm.deleteLabel = "Delete path";
    vm.deleteTooltip = "Takes the path off this layer";
  }
  // Deleting depends on the lock alone, while drawing also needs a scaled page.
  vm.deleteEnabled = !layer.locked;
  vm.howText = howText(vm.cut);
  return vm;
}

void chooseFacePath(store::ProjectStore& store, FacePathChoice choice) {
  const State& s = store.state();
  const Ref<Layer> layer = store::activeLayer(s);
  if (!layer) return;
  // Batched so that the layer change and the mode change belong to one store update.
  store.batch([&] {
    if (choice == FacePathChoice::Hand) {
      // Decided from the layer as it was on entry, before the update below replaces its contents.
      const bool allowed = drawingAllowed(s, *layer);
      store.updateLayer([](Layer& l) {
        l.autoFace.reset();
        // Going over to drawing by hand empties the whole feature list, not just the automatic
        // path. It is set to an empty list and not to null because tracedPaths dereferences it.
        l.features = records::emptyRef<records::FeatureList>();
      });
      if (allowed) store.setMode(Mode::MillProfile);
      return;
    }
    records::AutoFace face;
    face.dir = choice == FacePathChoice::H   ? records::FaceDir::H
               : choice == FacePathChoice::V ? records::FaceDir::V
                                             : records::FaceDir::Auto;
    face.page = s.page;
    store.updateLayer([&face](Layer& l) { l.autoFace = face; });
    // The path now comes from the stock and the tool, so any drawing mode is left.
    store.setMode(Mode::Pan);
  });
}

void toggleTrace(store::ProjectStore& store) {
  store.setMode(store.state().mode == Mode::MillProfile ? Mode::Pan : Mode::MillProfile);
}

void toggleShape(store::ProjectStore& store, PathShape shape) {
  const State& s = store.state();
  // Worked out before the new shape is stored. With Box pressed, a click on Circle gives false and
  // drawing goes on with Circle; a second click on Circle gives true and returns to Pan. Tested
  // after setPathShape, the first click could already look like a second one.
  const bool pressed = s.mode == Mode::Draw && s.pathShape == shape;
  store.batch([&] {
    store.setPathShape(shape);
    store.setMode(pressed ? Mode::Pan : Mode::Draw);
  });
}

void deleteLastPath(store::ProjectStore& store) {
  const Ref<Layer> layer = store::activeLayer(store.state());
  if (!layer) return;
  const auto paths = tracedPaths(*layer);
  if (!paths.empty()) store.deleteFeature(paths.back()->id);
}

// ---- the cut settings -----------------------------------------------------------

model::NumberRange millFieldRange(MillField field) {
  switch (field) {
    case MillField::SidePasses:
    case MillField::FinishPasses:
      return model::kCount;
    case MillField::Stepover:
    case MillField::LeadIn:
      return model::kLength;
    // The one signed range here: a negative value is accepted and moves the last pass closer to
    // the traced line, or past it.
    case MillField::StockToLeave:
      return model::kSignedLength;
    case MillField::StepoverPct:
    case MillField::LinkPct:
    case MillField::PlungePct:
      return model::kPercent;
    case MillField::RampDeg:
      return model::kAngle;
  }
  return model::kLength;
}

// Empty and low input is treated in three ways. Pass counts fall back to their minimum, fields
// that must be above 0 refuse the edit, and stock to leave, linking and lead-in store an empty box
// as 0. The returned function holds its value by copy, so it can be run later.
std::optional<std::function<void(MillOp&)>> millFieldEdit(MillField field, std::optional<double> v) {
  const bool positive = v && *v > 0;
  const double x = v.value_or(0);
  switch (field) {
    case MillField::SidePasses:
      // 2.6 becomes 3, while 0.4 and an empty box become 1, as there is at least one side pass.
      return [n = v && *v >= 1 ? wholeCount(*v, 1) : 1](MillOp& op) { op.sidePasses = n; };
    case MillField::FinishPasses:
      // The limit is tested before rounding, so 0.6 gives 0 finish passes and not 1.
      return [n = v && *v >= 1 ? wholeCount(*v, 1) : 0](MillOp& op) { op.finishPasses = n; };
    case MillField::Stepover:
      if (!positive) return std::nullopt;
      return [x](MillOp& op) { op.stepover = x; };
    case MillField::StepoverPct:
      if (!positive) return std::nullopt;
      return [x](MillOp& op) { op.stepoverPct = x; };
    case MillField::StockToLeave:
      return [x](MillOp& op) { op.stockToLeave = x; };
    case MillField::LinkPct:
      return [x](MillOp& op) { op.linkPct = x; };
    case MillField::PlungePct:
      if (!positive) return std::nullopt;
      return [x](MillOp& op) { op.plungePct = x; };
    case MillField::RampDeg:
      if (!positive) return std::nullopt;
      return [x](MillOp& op) { op.rampDeg = x; };
    case MillField::LeadIn:
      return [x](MillOp& op) { op.leadIn = x; };
  }
  return std::nullopt;
}

void editMillField(store::ProjectStore& store, MillField field, std::optional<double> v) {
  // A refused edit writes nothing at all, so the older pocket record is not dropped either.
  if (const auto change = millFieldEdit(field, v)) changeMillOp(store, *change);
}

CutSettingsVM cutSettingsVM(const State& s, const estimate::LayerTiming* timing) {
  CutSettingsVM vm;
  const Ref<Layer> layerRef = store::activeLayer(s);
  if (!layerRef) return vm;
  const Layer& layer = *layerRef;
  static const estimate::LayerTiming kNone{};
  // An empty timing stands in for a missing one, so the checks below need no null test. It is
  // static, so the reference stays valid.
  const estimate::LayerTiming& t = timing ? *timing : kNone;
  vm.locked = layer.locked;
  const auto inForce = estimate::effectiveMillOp(layer);
  // Returns early with the other fields at their defaults; the view should go by noSettings and
  // not read them as the layer's values.
  if (!inForce) {
    vm.noSettings = true;
    vm.title = "Contour";
    vm.contourButtonEnabled = !layer.locked;
    return vm;
  }
  const MillOp& op = *inForce;
  const double dia = layer.tool.diameter;
  const auto& lengthUnit = model::unitOf(QuantityKind::Length, s.units);
  const std::string unit(lengthUnit.label);
  vm.cut = estimate::millCutOf(op);
  vm.title = cutTitle(vm.cut);
  vm.sidePasses = estimate::sidePassCount(op);
  vm.stepover = estimate::stepoverIn(op, dia);
  vm.stepoverPct = estimate::stepoverPctOf(op);
  vm.finishPasses = estimate::finishPassCount(op);
  vm.stockToLeave = estimate::stockToLeaveOf(op);
  vm.linkPct = estimate::linkPctOf(op);
  vm.flip = op.flip.value_or(false);
  vm.chipThin = estimate::chipThinOf(op);
  vm.chipThinLabel = "Raise the feed for chip thinning";
  // The small margin keeps a factor of 1.0005, in effect no raise, from being shown as "(x 1.00)".
  // A factor of 1.25 adds " (x 1.25)".
  if (vm.chipThin && t.feedFactor && *t.feedFactor > 1.001) {
    vm.chipThinLabel += " (x " + base::fixedText(*t.feedFactor, 2) + ")";
  }
  const bool contour = vm.cut == MillCut::Contour;
  // A contour that has traced paths but no timed length is taken as one the cutter cannot follow.
  // The check for traced paths keeps the warning away while nothing has been drawn yet.
  if (contour && !tracedPaths(layer).empty() && !(t.pathLengthIn > 0)) {
    vm.warning = "The cutter is too big to fit inside this profile.";
  }
  if (vm.cut == MillCut::Perimeter && t.noStock) {
    vm.warning =
        "Draw the stock first, in the Stock step on the left: a closed shape such as a Box around the "
        "part.";
  }
  vm.entryTitle = contour ? "Entry and leads" : "Entry";
  if (t.entryMin && *t.entryMin > 0) {
    vm.entryAdds = "(adds " + tooling::formatMinSec(base::toSeconds(*t.entryMin)) + ")";
  }
  vm.entry = estimate::entryKindOf(op);
  // These fallbacks are for display and are not written to the layer by this function. A stored 0
  // is kept, as value_or replaces just an unset value.
  vm.plungePct = op.plungePct.value_or(50);
  vm.showRamp = vm.entry != records::MillEntry::Plunge;
  vm.rampDeg = op.rampDeg.value_or(3);
  vm.showLeadIn = contour;
  vm.leadIn = op.leadIn.value_or(dia);

  // Takes inches whatever units are shown; formatIn converts to the display unit.
  auto len = [&](double inches) { return model::formatIn(inches, lengthUnit) + " " + unit; };
  if (contour) {
    // The cutter's center is half a diameter plus the stock to leave from the line: a 0.5 in.
    // cutter leaving 0.02 in. runs 0.27 in. off. The last pass is not counted in the wall removed
    // before it, so 3 passes at a 0.1 in. step-over take 0.2 in.
    vm.explanation.push_back(
        "The last pass runs " + len(dia / 2 + vm.stockToLeave) + " off the line, on the " +
        (vm.flip ? "right" : "left") +
        " of the direction traced. Each pass before it is one step-over farther out, so " +
        std::to_string(vm.sidePasses) + " passes take " + len((vm.sidePasses - 1) * vm.stepover) +
        " off the wall before the last one.");
    vm.explanation.push_back(
        "Finish passes run along that last line again, each with its own lead-in and "
        "lead-out.");
  } else {
    if (t.clearAreaIn2 && *t.clearAreaIn2 > 0) {
      // The area is held in square inches, and 645.16 is 25.4 squared: 2 sq in. shows as "1290 sq
      // mm".
      const std::string area = s.units == records::Units::Mm
                                   ? base::fixedText(*t.clearAreaIn2 * 645.16, 0) + " sq mm"
                                   : base::fixedText(*t.clearAreaIn2, 2) + " sq in.";
      // The step-over is worked out from the percentage here, so 40% of a 0.5 in. cutter reads as
      // 0.2 in.
      vm.explanation.push_back(area + " to clear at a " + len(vm.stepoverPct / 100 * dia) +
                               " step-over, then once around the profile.");
    }
    vm.explanation.push_back(
        "Path length = area to clear divided by the step-over, plus the linking percentage, "
        "plus one pass around the profile. Stock to leave is taken off the area as a band "
        "along the profile.");
  }
  std::string entry = "Entry: " + entryWords(vm.entry) + " down to each depth";
  if (contour) entry += ", and a lead-in and lead-out on every profile and every pass";
  entry +=
      ", at every depth pass. It is counted once there is a profile to cut. The depth comes from the Depth "
      "section; one pass means full depth.";
  // Said just while no lead-in is stored, which is when vm.leadIn falls back to the cutter
  // diameter above.
  if (contour && !op.leadIn) entry += " The leads start at one cutter diameter each.";
  vm.explanation.push_back(entry);
  return vm;
}

// ---- the path list --------------------------------------------------------------

PathListVM pathListVM(const State& s) {
  PathListVM vm;
  const Ref<Layer> layerRef = store::activeLayer(s);
  if (!layerRef) return vm;
  const Layer& layer = *layerRef;
  const MillCut cut = cutInForce(layer);
  const bool inches = s.units == records::Units::In;
  const auto& lengthUnit = model::unitOf(QuantityKind::Length, s.units);
  int n = 0;
  for (const auto& fRef : tracedPaths(layer)) {
    const Feature& f = *fRef;
    PathCardVM card;
    card.id = f.id;
    // Counts traced paths, not features, so the number is not an index into the layer's feature
    // list.
    card.number = ++n;
    card.heading = std::to_string(n) + ". " + shapeLabel(f);
    const double ppi = pathPpi(s, f);
    // Page units divided by pixels per inch give inches: 300 units at 150 are 2 in. Without a
    // scale the length is 0, which avoids dividing by zero.
    const double measured = ppi > 0 ? tooling::polylineLength(f.points) / ppi : 0;
    const double override = f.lengthOverrideIn.valueOr(0);
    // A typed length above 0 takes the place of the measured one; a null, zero or negative
    // override counts as none.
    card.lengthText = model::formatIn(override > 0 ? override : measured, lengthUnit, inches ? 3 : 2);
    card.unit = std::string(lengthUnit.label);
    card.showOtherSide = cut == MillCut::Contour && !f.shape;
    card.enabled = !layer.locked;
    // The sizes are divided by the scale, so a shape on a page without one gets a card with no
    // size fields.
    if (f.shape && ppi > 0) {
      const geometry::ShapeDims dims = geometry::shapeDims(*f.shape);
      // Dimensions the shape does not have are left out, so the fields on a card follow the kind
      // of shape.
      auto add = [&](SizeKey key, const char* label, const std::optional<double>& v) {
        if (v) card.sizes.push_back({key, label, *v / ppi});
      };
      add(SizeKey::Length, "Length", dims.length);
      add(SizeKey::Width, "Width", dims.width);
      add(SizeKey::Height, "Height", dims.height);
      add(SizeKey::Diameter, "Diameter", dims.diameter);
      add(SizeKey::Radius, "Radius", dims.radius);
    }
    if (!f.shape) {
      card.showTypedLength = true;
      if (override > 0) card.typedLength = override;
      // The measured length stays visible as the placeholder, so clearing the box shows what the
      // card goes back to.
      card.typedPlaceholder = model::formatIn(measured, lengthUnit, inches ? 3 : 2);
    }
    if (f.offsetIn) {
      // The sign, which tells the side, is dropped and just the distance shown. The note is needed
      // because the sizes come from the drawn shape, while the length is measured along the offset
      // tool path.
      card.offsetNote = "Tool path offset " + model::formatIn(std::abs(*f.offsetIn), lengthUnit) + " " +
                        card.unit + " from the size shown.";
    }
    vm.cards.push_back(std::move(card));
  }
  return vm;
}

// Works on a copy and has no effect on the store, so a size that cannot be made leaves the path as
// it was. The negated comparisons also turn away NaN. Just the edited dimension is set in dims;
// setShapeDims works out the new shape from it and the old one.
std::optional<Feature> resizeDrawnPath(const Feature& feature, SizeKey key, double value, double ppi) {
  if (!feature.shape || !(value > 0) || !(ppi > 0) || !std::isfinite(value)) return std::nullopt;
  geometry::ShapeDims dims;
  const double page = value * ppi;
  switch (key) {
    case SizeKey::Length:
      dims.length = page;
      break;
    case SizeKey::Width:
      dims.width = page;
      break;
    case SizeKey::Height:
      dims.height = page;
      break;
    case SizeKey::Diameter:
      dims.diameter = page;
      break;
    case SizeKey::Radius:
      dims.radius = page;
      break;
  }
  const records::SketchShape drawn = geometry::setShapeDims(*feature.shape, dims);
  // The offset is kept in inches and the shape in page units: 0.25 in. at 150 pixels per inch is
  // 37.5.
  const double offset = feature.offsetIn.value_or(0) * ppi;
  std::optional<records::SketchShape> toolPath = drawn;
  if (offset != 0) toolPath = geometry::offsetShape(drawn, offset);
  // An offset may leave no shape, for instance an inward one larger than the resized shape can
  // take. The whole edit is then refused.
  if (!toolPath) return std::nullopt;
  Feature next = feature;
  next.shape = drawn;
  // The shape stays as drawn while the points follow the offset tool path, so a later resize
  // starts from the drawn size and does not add the offset twice.
  next.points = geometry::shapePolyline(*toolPath);
  if (offset != 0) {
    // The drawn outline is kept separately when it differs from the tool path. Without an offset
    // it is cleared, so an outline from the old size cannot linger.
    next.traced = geometry::shapePolyline(drawn);
  } else {
    next.traced.reset();
  }
  return next;
}

void editPathSize(store::ProjectStore& store, const std::string& featureId, SizeKey key,
                  std::optional<double> v) {
  const State& s = store.state();
  const Ref<Layer> layer = store::activeLayer(s);
  if (!layer || !v) return;
  for (const auto& f : *layer->features) {
    if (f->id != featureId) continue;
    // Uses the same scale as pathListVM, so a size typed into a card is read back as the same
    // number.
    const auto next = resizeDrawnPath(*f, key, *v, pathPpi(s, *f));
    if (next) store.patchFeature(featureId, [&next](Feature& x) { x = *next; });
    return;
  }
}

void editTypedLength(store::ProjectStore& store, const std::string& featureId, std::optional<double> v) {
  store.patchFeature(featureId, [v](Feature& f) {
    // An empty, zero or negative entry stores an explicit null, and pathListVM then shows the
    // measured length again.
    f.lengthOverrideIn = v && *v > 0 ? records::Opt<double>(*v) : records::Opt<double>::null();
  });
}

}  // namespace quorrel::panels::operation
