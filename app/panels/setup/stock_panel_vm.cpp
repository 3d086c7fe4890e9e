/*
 * Turns the store's state into one plain snapshot of the mill stock panel, and turns edits and
 * imported files into shapes or notices. stockPanelView does the central work, and turnedSelection
 * and offsetCopy then work from the view it returned, so they act on the shapes and scale seen at
 * that moment. Neither of them writes to the store; the caller applies what they return. Sketch
 * shapes are in page units, sizes and distances are in inches, and the view's scale converts
 * between them. Only startMillStockImport changes the store, once its file has been read.
 */
#include "app/panels/setup/stock_panel_vm.h"

#include <algorithm>

#include "app/model/units.h"
#include "app/print/dxf.h"
#include "app/ui/dxf_import_flow.h"

namespace quorrel::panels::setup {

using records::ShapeKind;
using store::Mode;

const std::array<StockToolMode, 7> stockToolModes = {{
    {Mode::SkBox, "Box"},
    {Mode::SkLine, "Line"},
    {Mode::SkArc, "Arc"},
    {Mode::SkCircle, "Circle"},
    {Mode::SkPoint, "Point"},
    {Mode::SkDim, "Position"},
    {Mode::SkMove, "Move"},
}};

std::string stockToolTitle(Mode mode, bool enabled) {
  if (!enabled) return "Scale the print first";
  if (mode == Mode::SkDim)
    return "Set how far a stock edge is from an edge of the part. It does not change the stock's size.";
  if (mode == Mode::SkMove) return "Click a stock shape to select it, drag it, or type its size";
  return {};
}

// stockPanelView adds size fields in this order, so a box lists Width before Height. The labels a
// user reads differ from the key names: SizeKey::Width is shown as a length and SizeKey::Height as
// a width.
const std::array<StockSizeField, 5> stockSizeFields = {{
    {SizeKey::Length, "Length"},
    {SizeKey::Width, "Length, left to right"},
    {SizeKey::Height, "Width, up and down"},
    {SizeKey::Diameter, "Diameter"},
    {SizeKey::Radius, "Radius"},
}};

std::optional<double> sizeOf(const geometry::ShapeDims& dims, SizeKey key) {
  switch (key) {
    case SizeKey::Length:
      return dims.length;
    case SizeKey::Width:
      return dims.width;
    case SizeKey::Height:
      return dims.height;
    case SizeKey::Diameter:
      return dims.diameter;
    case SizeKey::Radius:
      return dims.radius;
  }
  return std::nullopt;
}

// The reverse of sizeOf: one size is set and the others stay empty. The value is stored as given,
// with no conversion between inches and page units.
geometry::ShapeDims dimsWith(SizeKey key, double value) {
  geometry::ShapeDims d;
  switch (key) {
    case SizeKey::Length:
      d.length = value;
      break;
    case SizeKey::Width:
      d.width = value;
      break;
    case SizeKey::Height:
      d.height = value;
      break;
    case SizeKey::Diameter:
      d.diameter = value;
      break;
    case SizeKey::Radius:
      d.radius = value;
      break;
  }
  return d;
}

std::string shapeKindLabel(const records::SketchShape& shape) {
  // The group is tested before the kind, so a box that belongs to a group is still called an
  // imported outline.
  if (shape.group) return "Imported outline";
  switch (shape.kind) {
    case ShapeKind::Line:
      return "Line";
    case ShapeKind::Box:
      return "Box";
    case ShapeKind::Circle:
      return "Circle";
    case ShapeKind::Arc:
      return "Arc";
    case ShapeKind::Point:
      return "Point";
    case ShapeKind::Poly:
      return "Outline";
  }
  return "Line";
}

StockPanelView stockPanelView(const store::State& s) {
  StockPanelView v;
  for (const auto& shape : *s.sketch) {
    if (shape->page == s.page) v.pageShapes.push_back(shape);
  }
  if (s.selectedSketchId) {
    // Only shapes of the current page are searched, so a selection left on another page selects
    // nothing here.
    for (const auto& shape : v.pageShapes) {
      if (shape->id == *s.selectedSketchId) v.selected = shape;
    }
  }
  // A lone shape counts as selected without a click, even when the stored selection is empty or on
  // another page.
  if (!v.selected && v.pageShapes.size() == 1) v.selected = v.pageShapes.front();

  std::vector<geometry::ShapeRef> notPoints;
  for (const auto& shape : v.pageShapes) {
    if (shape->kind != ShapeKind::Point) notPoints.push_back(shape);
  }
  const auto overall = geometry::shapesBBox(notPoints);

  // The scale is looked up at the first point of the selected shape, or of the page's first shape
  // when none is selected. Without a shape or a point, the page alone decides.
  const records::Ref<records::SketchShape> probe =
      v.selected ? v.selected : (v.pageShapes.empty() ? nullptr : v.pageShapes.front());
  if (probe) {
    const auto poly = geometry::shapePolyline(*probe);
    v.scale = model::ppiAt(*s.calibrations, *s.views, s.page,
                           poly.empty() ? std::nullopt : std::optional<records::Point>(poly.front()));
  } else {
    v.scale = model::ppiAt(*s.calibrations, *s.views, s.page);
  }

  const model::DisplayUnit& len = model::unitOf(model::QuantityKind::Length, s.units);
  // Written as a negated comparison so that a scale that is not a number is refused along with
  // zero, before the divisions below.
  if (v.pageShapes.empty() || !overall || !(v.scale > 0)) {
    v.readout = kNoneDrawn;
  } else {
    // The readout keeps fewer decimals than the unit's own, on purpose.
    const int dp = s.units == records::Units::Mm ? 2 : 3;
    // A box 144 by 72 page units at 72 units per inch gives 2 and 1 inches, which formatIn then
    // writes in the user's unit.
    v.readout = model::formatIn((overall->x1 - overall->x0) / v.scale, len, dp) + " x " +
                model::formatIn((overall->y1 - overall->y0) / v.scale, len, dp) + " " +
                std::string(len.label);
    v.hasSize = true;
  }

  v.editing = v.selected && v.scale > 0;
  v.showHint = !v.editing && !v.pageShapes.empty();
  // Past this point a selected shape and a positive scale are certain. An early return leaves
  // selectionIds empty, so turnedSelection gives nothing for such a view.
  if (!v.editing) return v;

  const records::SketchShape& sel = *v.selected;
  v.heading = shapeKindLabel(sel) + ": type a size to change it";
  v.grouped = sel.group.has_value();
  std::vector<geometry::ShapeRef> set;
  for (const auto& shape : v.pageShapes) {
    if (v.grouped ? shape->group == sel.group : shape->id == sel.id) {
      set.push_back(shape);
      v.selectionIds.push_back(shape->id);
    }
  }
  // The middle of the box around the whole set, in page units. Turning every member about this one
  // point keeps a group together.
  if (auto box = geometry::shapesBBox(set)) v.centre = {(box->x0 + box->x1) / 2, (box->y0 + box->y1) / 2};
  if (!v.grouped) {
    const geometry::ShapeDims dims = geometry::shapeDims(sel);
    for (const auto& f : stockSizeFields) {
      // Sizes are in inches whatever unit the user works in, and a size the shape does not have
      // adds no field.
      if (auto size = sizeOf(dims, f.key)) v.sizes.push_back({f.key, f.label, *size / v.scale});
    }
    v.offsetOffered = sel.kind != ShapeKind::Point && sel.kind != ShapeKind::Poly;
    v.offsetNote = sel.kind == ShapeKind::Line ? "Plus is left of the drawing direction, minus is right."
                                               : "Plus is bigger, minus is smaller.";
  }
  return v;
}

std::vector<store::SketchReplacement> turnedSelection(const StockPanelView& v, bool mirror) {
  std::vector<store::SketchReplacement> out;
  for (const auto& shape : v.pageShapes) {
    // Shapes outside the selection are passed over; the rest keep their ids and page order.
    if (std::find(v.selectionIds.begin(), v.selectionIds.end(), shape->id) == v.selectionIds.end()) continue;
    out.push_back({shape->id, mirror ? geometry::mirrorShapeX(*shape, v.centre)
                                     : geometry::rotateShape90(*shape, v.centre)});
  }
  return out;
}

std::optional<records::SketchShape> offsetCopy(const StockPanelView& v, std::optional<double> distanceIn) {
  // The editing flag guarantees a selected shape and a positive scale for the line below.
  if (!v.editing || !v.offsetOffered || !distanceIn || *distanceIn == 0) return std::nullopt;
  return geometry::offsetShape(*v.selected, *distanceIn * v.scale);
}

std::string importNotice(std::size_t n, std::string_view fileName, bool statedUnits, records::Units units,
                         const std::vector<std::string>& skipped, std::size_t leftOut) {
  std::string text = "Imported " + std::to_string(n) + (n == 1 ? " shape" : " shapes") + " from \"" +
                     std::string(fileName) + "\" as stock. Drag it into place or use Position.";
  // The units named here are the user's own, which serve as the fallback when the file states
  // none.
  if (!statedUnits) {
    text += std::string(" The file does not state its units, so it was read as ") +
            (units == records::Units::Mm ? "millimeters" : "inches") + ".";
  }
  return text + ui::dxfLeftBehind(skipped, leftOut);
}

MillImport millStockImport(std::string_view fileName, std::string_view text, records::Units units) {
  return millStockImport(
      fileName,
      ui::importDxf(fileName, text, units == records::Units::Mm, ui::kNoLinesArcsCirclesOrPolylines), units);
}

void startMillStockImport(ui::DxfImports& imports, store::ProjectStore& store, ui::DxfFile file) {
  // The name is copied before the file is moved away, and the units are fixed now, so a later
  // change of units does not alter this import's notice. The store is captured by reference and
  // must outlive the import.
  const std::string name = file.name;
  const records::Units units = store.state().units;
  imports.start(std::move(file), ui::DxfFor::Setup, ui::kNoLinesArcsCirclesOrPolylines,
                [&store, name, units](ui::DxfImport read) {
                  MillImport result = millStockImport(name, std::move(read), units);
                  store.batch([&] {
                    store.setNotice(result.notice);
                    // A failed import sets only its notice and leaves shapes that are already
                    // pending as they were.
                    if (result.ok) store.setPendingImport(std::move(result.shapes));
                  });
                });
}

MillImport millStockImport(std::string_view fileName, ui::DxfImport read, records::Units units) {
  MillImport out;
  // A notice from the reader means it failed; it is passed on with ok false and no shapes.
  if (!read.notice.empty()) {
    out.notice = std::move(read.notice);
    return out;
  }
  out.shapes = std::move(read.shapes);
  // The count comes from out.shapes because read.shapes has already been moved from.
  out.notice = importNotice(out.shapes.size(), fileName, read.statedUnits, units, read.skipped, read.leftOut);
  out.ok = true;
  return out;
}

}  // namespace quorrel::panels::setup
