#pragma once
// What the left panel shows and which of its sections are open, worked out
// from the store without widgets.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/estimate/lathe_geometry.h"
#include "app/store/store_state.h"
#include "app/ui/dxf_import_flow.h"

namespace quorrel::tooling {
class MaterialTable;
}

namespace quorrel::panels::setup {

enum class Section { Scale, Setup, Center, Stock, Ops, More };
enum class Step { Scale, Center, Stock, Ops };

Section sectionOfStep(Step step);

// The values the panel derives from the store on every refresh.
struct LeftFacts {
  bool printOpen = false;
  bool calibrated = false;  // the current page has a calibration
  double pagePpi = 0;
  bool lathe = false;
  std::optional<records::Centerline> centerline;
  records::Ref<records::Layer> stockLayer;
  std::optional<records::StockBox> stockBox;
  double centerlinePpi = 0;
  std::optional<estimate::LatheStock> bar;
  bool shaped = false;
  bool flippable = false;
  bool cored = false;
  std::size_t layerCount = 0;
  bool anyShapeOnPage = false;  // a lone point counts
};
LeftFacts leftFacts(const store::State& s);

Step currentStep(const store::State& s);
Step currentStep(const LeftFacts& f);

// The section a canvas mode opens, if any. The lathe stock mode also draws
// groove and cutoff boxes; then it opens nothing.
std::optional<Section> sectionForMode(store::Mode mode, bool grooveOrCutoff);

// The active layer's lathe cycle is groove or cutoff.
bool activeCycleIsGrooveOrCutoff(const store::State& s);

// Which sections are open. Opening follows changes: a new step closes the
// old step's section and opens its own; a new mode only ever opens.
struct OpenSections {
  std::map<Section, bool> open;
  Step step = Step::Scale;
  store::Mode mode = store::Mode::Pan;
  bool grooveOrCutoff = false;

  bool isOpen(Section s) const {
    auto it = open.find(s);
    return it != open.end() && it->second;
  }
};
OpenSections initSections(Step step, store::Mode mode, bool grooveOrCutoff);
OpenSections updateSections(const OpenSections& was, Step step, store::Mode mode, bool grooveOrCutoff);
OpenSections toggleSection(const OpenSections& was, Section section);

enum class Tag { None, Done, ToDo };

struct Summary {
  std::string text;
  Tag tag = Tag::None;  // Done and To do have colours of their own
  friend bool operator==(const Summary&, const Summary&) = default;
};

struct SectionSummaries {
  Summary scale, setup, center, stock, ops;
  friend bool operator==(const SectionSummaries&, const SectionSummaries&) = default;
};
SectionSummaries sectionSummaries(const store::State& s, const tooling::MaterialTable& materials);

// "1 : 2.000": the scale of a page at `ppi` page units per inch.
std::string scaleRatioText(double ppi);

// The Setup section's summary name: the material's name up to its first " (".
std::string shortMaterialName(std::string_view name);

// The lathe stock import of a chosen file: the shapes in inches to hand to
// the store, or the notice that stops it. An import that goes on says only
// what it left out of the file; it leaves no earlier notice standing.
struct LatheImport {
  std::string notice;
  std::vector<records::SketchShape> shapes;
  std::optional<std::string> leftBehind;
};
LatheImport latheStockImport(ui::DxfImport read, const store::State& s);
LatheImport latheStockImport(std::string_view fileName, std::string_view text, const store::State& s);
// Starts the lathe stock import of a chosen file. Once it is read, on the
// setup that asked, its shapes wait for the click on the part zero, or its
// notice shows.
void startLatheStockImport(ui::DxfImports& imports, store::ProjectStore& store, ui::DxfFile file);

// The bar size fields (diameter and length in inches), when they show.
struct BarFields {
  double diameter = 0;
  double length = 0;
};
std::optional<BarFields> barFields(const LeftFacts& f);
// The stock box of a typed diameter or length; nothing for a value not above
// 0 or when the fields are not shown.
std::optional<records::StockBox> barStockFor(const LeftFacts& f, std::optional<double> diameter,
                                             std::optional<double> length);

}  // namespace quorrel::panels::setup
