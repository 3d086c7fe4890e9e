#pragma once
// The mill stock toolbar and sketch panel as plain values: the tool modes,
// the selected shape, its size fields, the overall readout and the DXF
// import of a stock outline.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/geometry/sketch_geometry.h"
#include "app/store/store.h"
#include "app/ui/dxf_import_flow.h"

namespace quorrel::panels::setup {

struct StockToolMode {
  store::Mode mode;
  const char* label;
};
extern const std::array<StockToolMode, 7> stockToolModes;

// The title of a stock tool: the disabled reason, its own, or nothing.
std::string stockToolTitle(store::Mode mode, bool enabled);

enum class SizeKey { Length, Width, Height, Diameter, Radius };
struct StockSizeField {
  SizeKey key;
  const char* label;
};
extern const std::array<StockSizeField, 5> stockSizeFields;

std::optional<double> sizeOf(const geometry::ShapeDims& dims, SizeKey key);
geometry::ShapeDims dimsWith(SizeKey key, double value);

// "Box", "Outline", ...; a grouped shape is an "Imported outline".
std::string shapeKindLabel(const records::SketchShape& shape);

inline constexpr double kDefaultOffsetIn = 0.25;

struct SizeFieldView {
  SizeKey key;
  std::string label;
  double value = 0;  // inches
  friend bool operator==(const SizeFieldView&, const SizeFieldView&) = default;
};

struct StockPanelView {
  std::vector<records::Ref<records::SketchShape>> pageShapes;
  records::Ref<records::SketchShape> selected;
  double scale = 0;  // page units per inch
  // The readout: "{w} x {h} {unit}" or the none-drawn text.
  std::string readout;
  bool hasSize = false;
  bool editing = false;  // a selected shape and a scale
  std::string heading;
  bool grouped = false;
  std::vector<SizeFieldView> sizes;
  bool offsetOffered = false;
  std::string offsetNote;
  std::vector<std::string> selectionIds;  // the selection set
  records::Point centre;
  bool showHint = false;  // shapes on the page but nothing to edit
};
StockPanelView stockPanelView(const store::State& s);

inline constexpr const char* kNoneDrawn =
    "None drawn. Draw a box around the part for a billet and type its size. Stock is dashed and is not "
    "timed.";

// The replacements of a quarter turn or mirror of the selection set.
std::vector<store::SketchReplacement> turnedSelection(const StockPanelView& v, bool mirror);

// The offset copy in page units, or nothing for no distance or a shape that
// would vanish.
std::optional<records::SketchShape> offsetCopy(const StockPanelView& v, std::optional<double> distanceIn);

// The notice of a stock import that went through; `leftOut` counts the
// shapes whose sizes could not be read.
std::string importNotice(std::size_t n, std::string_view fileName, bool statedUnits, records::Units units,
                         const std::vector<std::string>& skipped, std::size_t leftOut = 0);

// The mill stock import of a chosen file.
struct MillImport {
  std::string notice;  // always set: the failure, or the import notice
  bool ok = false;
  std::vector<records::SketchShape> shapes;  // in inches
};
MillImport millStockImport(std::string_view fileName, ui::DxfImport read, records::Units units);
MillImport millStockImport(std::string_view fileName, std::string_view text, records::Units units);
// Starts the mill stock import of a chosen file. Once it is read, on the
// setup that asked, its notice shows and its shapes wait for the print to
// place them.
void startMillStockImport(ui::DxfImports& imports, store::ProjectStore& store, ui::DxfFile file);

}  // namespace quorrel::panels::setup
