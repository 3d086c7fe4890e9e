// The lathe tools: the centerline (clicked, or read off the print), the
// stock box with its bar form, and laying a lathe DXF.
#include "app/canvas/core/canvas_controller.h"
#include "app/canvas/core/lathe_import.h"
#include "app/store/store_selectors.h"

namespace quorrel::canvas {

void CanvasController::clickLatheStock(Point p) {
  // Two raw corners: the stock is drawn where clicked, unsnapped.
  s_.clicks.push_back(p);
  if (s_.clicks.size() < 2) return;
  const records::StockBox box{s_.clicks[0], s_.clicks[1], {}};
  s_.clicks.clear();
  own([&] {
    // A box without width or height is not kept.
    if (box.a.x != box.b.x && box.a.y != box.b.y) store_.setLatheStock(box);
    store_.setMode(Mode::Pan);
  });
  // After the mode change, which would close it again; not at all while it
  // could not show, or it would pop up later when a centerline is set.
  const auto at = barFormOpensAt(store(), t_.toView(p), view_);
  if (const auto size = barFormSize(store()); at && size) {
    const records::Units units = store().units;
    const auto& range = lengthRange(LengthForm::Bar);
    s_.barForm = BarFormState{*at,
                              lengthField(size->diameter, units, LengthDigits::Readout, range),
                              lengthField(size->length, units, LengthDigits::Readout, range),
                              {}};
  }
}

const BarFormState* CanvasController::barForm() const {
  return s_.barForm && barFormSize(store()) ? &*s_.barForm : nullptr;
}

bool CanvasController::confirmBarStock() {
  const BarFormState* form = barForm();
  if (!form || !form->diameter.inches || !form->length.inches) return false;
  const auto box = barStockFromForm(store(), *form->diameter.inches, *form->length.inches);
  if (!box) return false;
  BarFormState kept = std::move(*s_.barForm);
  s_.barForm.reset();
  // A bar past the page stays as drawn, and the form says why.
  if (std::string refused = storeRefused([&] { store_.setBarStock(*box); }); !refused.empty()) {
    kept.refused = std::move(refused);
    s_.barForm = std::move(kept);
  }
  afterChange();
  return !s_.barForm;
}

void CanvasController::skipBarStock() {
  s_.barForm.reset();
  afterChange();
}

void CanvasController::clickLatheDxf(Point p) {
  const State& st = store();
  const auto setup = store::activeSetup(st);
  const auto layer = store::activeLayer(st);
  // A centerline of another page gives no axis on this one.
  if (!setup || !setup->centerline || setup->centerline->page != st.page || !st.latheImport ||
      st.latheImport->empty()) {
    own([&] { store_.setMode(Mode::Pan); });
    return;
  }
  const records::Centerline cl = *setup->centerline;
  const bool core =
      st.latheImportCore && layer && layer->lathe && layer->lathe->cycle == records::LatheCycle::IdRough;
  const Point zero = latheDxfZero(cl, p);
  const LatheDxfLaid laid = importLatheDxf(cl, p, ppiAt(zero), *st.latheImport, core, st.units);
  own([&] {
    store_.batch([&] {
      const auto before = store().setups;
      if (!laid.profile.empty()) store_.setStockOutline(laid.profile, laid.zero, laid.core, laid.coreOutline);
      // A setup with no layer to keep the outline on takes nothing: no
      // notice then that claims it did.
      if (laid.profile.empty() || store().setups != before) store_.setNotice(laid.notice);
      store_.setMode(Mode::Pan);
    });
  });
}

// Shown with or without a scale: only the centerline asks for one first.
std::string CanvasController::latheInstruction() const {
  const Mode m = store().mode;
  if (m == Mode::LatheCenter) {
    if (!pageCalibrated()) return "Calibrate this page first.";
    return s_.clicks.empty() ? "Click a point on the part's centerline."
                             : "Click a second point on the centerline. It is squared to the page.";
  }
  if (m == Mode::LatheFace)
    return "Click the face of the part this cut finishes. Only how far along the part it is matters.";
  if (m == Mode::LatheDxf)
    return "Click the part zero on the print: where the start face meets the centerline. The DXF's 0,0 goes "
           "there.";
  const auto layer = store::activeLayer(store());
  const auto cycle = layer && layer->lathe ? std::optional(layer->lathe->cycle) : std::nullopt;
  const bool first = s_.clicks.empty();
  if (cycle == records::LatheCycle::Cutoff)
    return first
               ? "Click one corner of the cut, at the diameter it starts from."
               : "Click the opposite corner, on the centerline for a solid bar, as wide as the cutoff blade.";
  if (cycle == records::LatheCycle::Groove)
    return first ? "Click one corner of the groove, at the diameter it starts from."
                 : "Click the opposite corner, at the bottom of the groove and its other wall.";
  return first ? "Click a corner of the bar on the centerline, at the start face."
               : "Click the opposite corner, at the outside of the bar and its far end. The box's height "
                 "from the "
                 "centerline is the bar's radius.";
}

std::optional<print::CenterlineGuess> CanvasController::centerlineSuggestion() const {
  const State& st = store();
  const auto& f = st.printFacts;
  if (st.askingSetup || st.mode != Mode::LatheCenter || !pageCalibrated() || !s_.clicks.empty())
    return std::nullopt;
  const auto setup = store::activeSetup(st);
  if (!page_ || !setup || setup->centerline || !f || f->page != st.page || !f->centerline)
    return std::nullopt;
  if (s_.declinedCenterlinePage == st.page) return std::nullopt;
  return f->centerline;
}

void CanvasController::clickLatheCenter(Point p, Mods) {
  if (s_.clicks.empty()) {
    s_.clicks.push_back(p);
    return;
  }
  const Point a = s_.clicks[0];
  s_.clicks.clear();
  const int page = store().page;
  if (a != p) store_.setCenterline(page, a, p);
  store_.setMode(Mode::Pan);
  store_.advance();
}

void CanvasController::acceptCenterlineSuggestion() {
  const auto guess = centerlineSuggestion();
  if (!guess) return;
  store_.setCenterline(store().page, guess->a, guess->b);
  store_.setMode(Mode::Pan);
  store_.advance();
}

void CanvasController::declineCenterlineSuggestion() {
  if (!centerlineSuggestion()) return;
  s_.declinedCenterlinePage = store().page;
  afterChange();
}

}  // namespace quorrel::canvas
