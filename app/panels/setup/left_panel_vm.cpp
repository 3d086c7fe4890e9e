/*
 * Turns the store's state into what the left panel shows, with no widgets involved. leftFacts
 * gathers the raw facts once; currentStep, sectionSummaries, barFields and barStockFor work from
 * them. The section functions take the previous OpenSections and return a changed copy, so the
 * caller must keep the result and pass it back on the next refresh. The DXF functions check a file
 * that has been read against the active setup before its shapes reach the store.
 */
#include "app/panels/setup/left_panel_vm.h"

#include "app/base/numbers.h"
#include "app/estimate/lathe_frame.h"
#include "app/estimate/mill_path.h"
#include "app/model/units.h"
#include "app/store/store.h"
#include "app/store/store_selectors.h"
#include "app/tooling/materials.h"
#include "app/ui/dxf_import_flow.h"

namespace quorrel::panels::setup {

using store::Mode;

Section sectionOfStep(Step step) {
  switch (step) {
    case Step::Scale:
      return Section::Scale;
    case Step::Center:
      return Section::Center;
    case Step::Stock:
      return Section::Stock;
    case Step::Ops:
      return Section::Ops;
  }
  return Section::Scale;
}

// The early return without an active setup leaves the lathe, centerline and stock facts at their
// defaults, so callers then take the mill branches. Page facts and the layer count are filled
// before that point.
LeftFacts leftFacts(const store::State& s) {
  LeftFacts f;
  f.printOpen = s.pageCount > 0;
  auto cal = s.calibrations->find(s.page);
  f.calibrated = cal != s.calibrations->end();
  f.pagePpi = f.calibrated ? cal->second.ppi : 0;
  f.layerCount = store::layerCount(*s.setups);
  for (const auto& shape : *s.sketch) {
    if (shape->page == s.page) {
      f.anyShapeOnPage = true;
      break;
    }
  }
  const records::Ref<records::Setup> setup = store::activeSetup(s);
  if (!setup) return f;
  f.lathe = setup->machine.type == records::MachineType::Lathe;
  f.centerline = setup->centerline;
  f.stockLayer = store::stockLayerIn(*setup);
  if (f.stockLayer && f.stockLayer->lathe) {
    const records::LatheOp& op = *f.stockLayer->lathe;
    f.stockBox = op.stock;
    f.shaped = op.stockOutline.has_value();
    // Needs the outline as well as its zero: a zero without an outline does not count.
    f.flippable = f.shaped && op.stockZero.has_value();
    f.cored = op.coreOutline.has_value();
  }
  if (f.centerline) {
    // Measured on the centerline's own page at its first point, which may not be the page now
    // shown. That is why this is kept apart from pagePpi.
    f.centerlinePpi = model::ppiAt(*s.calibrations, *s.views, f.centerline->page, f.centerline->a);
    // A ppi of 0 would mean dividing by nothing in the frame, so bar stays empty until the
    // centerline has a scale.
    if (f.stockBox && f.centerlinePpi > 0) {
      if (auto frame = estimate::latheFrame(*f.centerline, f.centerlinePpi, f.stockBox)) f.bar = frame->stock;
    }
  }
  return f;
}

// The order of the tests is the order of the work: the first thing missing decides the step. A
// lathe setup without a centerline stops at Center even when a stock box exists.
Step currentStep(const LeftFacts& f) {
  if (!f.printOpen || !f.calibrated) return Step::Scale;
  if (f.lathe && !f.centerline) return Step::Center;
  const bool stockMissing = f.lathe ? !f.stockBox : !f.anyShapeOnPage;
  // More than one layer counts as having moved on, so missing stock no longer holds the step back.
  // With one layer and no stock the step is Stock; with two it is Ops.
  if (stockMissing && f.layerCount <= 1) return Step::Stock;
  return Step::Ops;
}

Step currentStep(const store::State& s) { return currentStep(leftFacts(s)); }

std::optional<Section> sectionForMode(Mode mode, bool grooveOrCutoff) {
  switch (mode) {
    case Mode::Calibrate:
    case Mode::CalView:
      return Section::Scale;
    case Mode::LatheCenter:
      return Section::Center;
    case Mode::LatheOutline:
    case Mode::LatheDxf:
      return Section::Stock;
    case Mode::LatheStock:
      if (grooveOrCutoff) return std::nullopt;
      return Section::Stock;
    default:
      // Sketch modes are tested through the store's own predicate, so they need no case here.
      if (store::isSketchMode(mode)) return Section::Stock;
      return std::nullopt;
  }
}

bool activeCycleIsGrooveOrCutoff(const store::State& s) {
  const records::Ref<records::Layer> layer = store::activeLayer(s);
  if (!layer || !layer->lathe) return false;
  return layer->lathe->cycle == records::LatheCycle::Groove ||
         layer->lathe->cycle == records::LatheCycle::Cutoff;
}

OpenSections initSections(Step step, Mode mode, bool grooveOrCutoff) {
  OpenSections o;
  o.step = step;
  o.mode = mode;
  o.grooveOrCutoff = grooveOrCutoff;
  o.open[sectionOfStep(step)] = true;
  if (auto s = sectionForMode(mode, grooveOrCutoff)) o.open[*s] = true;
  return o;
}

OpenSections updateSections(const OpenSections& was, Step step, Mode mode, bool grooveOrCutoff) {
  OpenSections o = was;
  // Acts on a change of step only. While the step stays the same, sections the user opened or
  // closed by hand are left as they are.
  if (step != was.step) {
    // The old section closes before the new one opens. The mode test below runs last, so a mode
    // that belongs to the old section opens it again.
    o.open[sectionOfStep(was.step)] = false;
    o.open[sectionOfStep(step)] = true;
    o.step = step;
  }
  // The cycle flag is compared too, since LatheStock maps to Stock or to nothing depending on it;
  // switching layers can change the answer without a change of mode.
  if (mode != was.mode || grooveOrCutoff != was.grooveOrCutoff) {
    if (auto s = sectionForMode(mode, grooveOrCutoff)) o.open[*s] = true;
    o.mode = mode;
    o.grooveOrCutoff = grooveOrCutoff;
  }
  return o;
}

OpenSections toggleSection(const OpenSections& was, Section section) {
  OpenSections o = was;
  o.open[section] = !was.isOpen(section);
  return o;
}

std::string scaleRatioText(double ppi) {
  // Written as a negated test so that NaN gives empty text as well as 0 and negatives.
  if (!(ppi > 0)) return {};
  // A PDF page has 72 units to the inch, so 36 units per real inch gives 72 / 36, shown as "1 :
  // 2.000".
  return "1 : " + base::fixedText(72 / ppi, 3);
}

std::string shortMaterialName(std::string_view name) {
  const auto cut = name.find(" (");
  return std::string(cut == std::string_view::npos ? name : name.substr(0, cut));
}

SectionSummaries sectionSummaries(const store::State& s, const tooling::MaterialTable& materials) {
  const LeftFacts f = leftFacts(s);
  const model::DisplayUnit& len = model::unitOf(model::QuantityKind::Length, s.units);
  SectionSummaries out;
  if (f.printOpen) {
    if (f.calibrated) {
      out.scale.text = scaleRatioText(f.pagePpi);
    } else {
      out.scale = {"To do", Tag::ToDo};
    }
  }
  std::string materialName;
  for (const records::Material& row : *materials.rows()) {
    if (row.id == s.materialId) {
      materialName = shortMaterialName(row.name);
      break;
    }
  }
  out.setup.text = materialName + ", " + (f.lathe ? "lathe" : "mill");
  out.center = f.centerline ? Summary{"Done", Tag::Done} : Summary{"To do", Tag::ToDo};
  if (f.lathe) {
    if (f.bar) {
      // The frame holds half the diameter, so it is doubled for the text: 1 becomes "2.0000 dia".
      out.stock.text = model::formatIn(2 * f.bar->r, len) + " dia x " + model::formatIn(f.bar->len, len) +
                       " " + std::string(len.label);
    } else {
      out.stock = {"To do", Tag::ToDo};
    }
  } else {
    const auto box = estimate::largestClosedBox(*s.sketch, s.page);
    // The scale is taken at the middle of the box, because views on one page can have scales of
    // their own. It stays 0 without a box, which sends the text to the branches below.
    const double ppi = box ? model::ppiAt(*s.calibrations, *s.views, s.page,
                                          records::Point{box->x0 + box->w / 2, box->y0 + box->h / 2})
                           : 0;
    if (box && ppi > 0) {
      out.stock.text = model::formatIn(box->w / ppi, len) + " x " + model::formatIn(box->h / ppi, len) + " " +
                       std::string(len.label);
    } else if (f.anyShapeOnPage) {
      out.stock.text = "Drawn";
    } else if (f.printOpen) {
      out.stock = {"To do", Tag::ToDo};
    }
  }
  out.ops.text = std::to_string(f.layerCount) + (f.layerCount == 1 ? " tool" : " tools");
  return out;
}

LatheImport latheStockImport(std::string_view fileName, std::string_view text, const store::State& s) {
  return latheStockImport(ui::importDxf(fileName, text, s.units == records::Units::Mm), s);
}

// The callback keeps a reference to the store, so the store must outlive the read. It asks for the
// state when the read ends, not when the file was chosen.
void startLatheStockImport(ui::DxfImports& imports, store::ProjectStore& store, ui::DxfFile file) {
  imports.start(std::move(file), ui::DxfFor::Setup, ui::kNoLinesArcsOrPolylines,
                [&store](ui::DxfImport read) {
                  LatheImport result = latheStockImport(std::move(read), store.state());
                  if (!result.notice.empty()) {
                    store.setNotice(result.notice);
                    return;
                  }
                  store.batch([&] {
                    store.setNotice(result.leftBehind);
                    store.startLatheImport(std::move(result.shapes));
                  });
                });
}

LatheImport latheStockImport(ui::DxfImport read, const store::State& s) {
  LatheImport out;
  // A failure to read the file is reported before the setup is looked at, so a bad file gives its
  // own message even when there is no layer to keep the stock on.
  if (!read.notice.empty()) {
    out.notice = std::move(read.notice);
    return out;
  }
  const records::Ref<records::Setup> setup = store::activeSetup(s);
  if (!setup || !store::stockTargetIn(*setup)) {
    out.notice = "Add a Face or OD rough layer to this setup first. The stock is kept on it.";
    return out;
  }
  out.leftBehind = ui::dxfLeftBehindNotice(read);
  out.shapes = std::move(read.shapes);
  return out;
}

std::optional<BarFields> barFields(const LeftFacts& f) {
  if (!f.stockBox || !f.bar || !f.centerline || f.shaped) return std::nullopt;
  return BarFields{2 * f.bar->r, f.bar->len};
}

std::optional<records::StockBox> barStockFor(const LeftFacts& f, std::optional<double> diameter,
                                             std::optional<double> length) {
  // Besides hiding the result when the fields are hidden, this guards the dereferences of bar,
  // centerline and stockBox below.
  if (!barFields(f)) return std::nullopt;
  double r = f.bar->r;
  double len = f.bar->len;
  // A size left out keeps the bar's present one. On a bar 2 in diameter and 3 in long, a typed
  // diameter of 4 gives 2 for the half and leaves the length at 3.
  if (diameter) {
    if (!(*diameter > 0)) return std::nullopt;
    r = *diameter / 2;
  }
  if (length) {
    if (!(*length > 0)) return std::nullopt;
    len = *length;
  }
  return estimate::stockBoxFromSize(*f.centerline, f.centerlinePpi, *f.stockBox, r, len);
}

}  // namespace quorrel::panels::setup
