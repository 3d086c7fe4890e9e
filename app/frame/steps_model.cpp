/*
 * Turns the store's state into the guided bar's content in two stages. stepsFacts reads the state,
 * timings, checklist and review into plain values, and computeSteps builds the step row, hint,
 * cycle text and next-step button from those values alone, so it can run without a store. The
 * helpers between them test conditions from the top and return at the first match, so the order of
 * their lines is the priority of the steps. The question over a fresh print is decided apart from
 * this, straight from the state.
 */
#include "app/frame/steps_model.h"

#include <algorithm>
#include <cctype>

#include "app/estimate/lathe_time.h"
#include "app/print/print_facts.h"
#include "app/quote/pricing.h"
#include "app/store/factories.h"
#include "app/store/store_selectors.h"
#include "app/tooling/feeds.h"

namespace quorrel::frame {

using store::Mode;
using Kind = StepAction::Kind;

namespace {

// For a lathe the centerline comes first, then a stock layer settles the answer as done. For a
// mill one sketch shape on the open page is enough: a shape on page 1 does not count while page 2
// is open.
bool stockDoneOf(const store::State& s, const records::Setup* setup, bool lathe) {
  if (lathe) {
    if (!setup || !setup->centerline) return false;
    if (estimate::stockLayerOf(*setup)) return true;
    // Reached only when there is no stock layer. A stock cycle then means the stock is still to be
    // drawn, so a finished profile must not count as stock; only setups with neither fall through
    // to the profile test.
    if (estimate::hasStockCycle(*setup)) return false;
    return std::any_of(setup->layers->begin(), setup->layers->end(), [](const auto& l) {
      return l->lathe && ((l->lathe->profile && !l->lathe->profile->empty()) || l->lathe->follows);
    });
  }
  return std::any_of(s.sketch->begin(), s.sketch->end(), [&](const auto& sh) { return sh->page == s.page; });
}

// A null layer, as when no layer is active, counts as empty. A lathe layer is judged by its
// profile and stock, and its features are not looked at.
bool layerEmpty(const records::Layer* l) {
  if (!l) return true;
  if (l->lathe) return !(l->lathe->profile && !l->lathe->profile->empty()) && !l->lathe->stock;
  return l->features->empty();
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which the
// bytes of non-ASCII text can be where char is signed.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

// The order of the assignments matters: stockDoneOf needs f.lathe, and f.timed() reads f.cycleSec.
// Without an active setup the lathe and centerline facts stay false and the layer count is 0.
StepsFacts stepsFacts(const store::State& s, const store::SetupTimings& timings,
                      const std::vector<quote::ChecklistItem>& checklist, const quote::ReviewStatus& review) {
  StepsFacts f;
  const records::Ref<records::Setup> setup = store::activeSetup(s);
  const records::Ref<records::Layer> layer = store::activeLayer(s);
  f.printOpen = s.pdfName.has_value();
  f.scaled = s.calibrations->count(s.page) > 0;
  f.lathe = setup && setup->machine.type == records::MachineType::Lathe;
  f.hasCenterline = setup && setup->centerline.has_value();
  f.stockDone = stockDoneOf(s, setup.get(), f.lathe);
  // The cycle the operations table and the documents give.
  f.cycleSec = quote::partCycleSeconds(*s.setups, timings);
  f.materialKnown = s.quote->materialOk.value_or(false);
  // An unset flag counts as not known, but a cycle time above zero stands in for the machine flag.
  // This has to come after cycleSec is filled in.
  f.machineKnown = s.quote->machineOk.value_or(false) || f.timed();
  // The checklist's own order decides which gap is asked for first; later open items wait until
  // this one is done.
  for (const auto& item : checklist) {
    if (!item.done) {
      f.firstGap = item;
      break;
    }
  }
  f.confirmed = review.confirmed;
  f.activeLayerEmpty = layerEmpty(layer.get());
  f.holeLayer = layer && !layer->lathe && store::isHoleLayer(*layer);
  f.activeSetupLayers = setup ? static_cast<int>(setup->layers->size()) : 0;
  f.mode = s.mode;
  f.tab = s.bottomTab;
  f.partCount = static_cast<int>(s.parts->size());
  return f;
}

namespace {

// An unknown material holds the work up only while the machine is unknown too; once the machine is
// known the next stop is Scale. The Quote tab is tested before stock, so a skipped stock does not
// pull the user back from the price. Send is never the current step.
StepKey currentStep(const StepsFacts& f) {
  if (!f.printOpen) return StepKey::Print;
  if (!f.machineKnown && !f.materialKnown) return StepKey::Material;
  if (!f.machineKnown) return StepKey::Machine;
  if (!f.scaled) return StepKey::Scale;
  if (f.tab == store::BottomTab::Quote) return StepKey::Price;
  if (!f.stockDone && !f.timed()) return StepKey::Stock;
  return StepKey::Ops;
}

Mode stockMode(const StepsFacts& f) {
  if (!f.lathe) return Mode::SkBox;
  return f.hasCenterline ? Mode::LatheStock : Mode::LatheCenter;
}

// The mode matters here as well as the facts, so the hint can differ from the current step:
// calibrating again on a scaled print shows the dimension hint while the step stays Stock. An
// empty string means no hint, which is also the answer for modes not named below.
std::string hintOf(const StepsFacts& f) {
  if (!f.printOpen) return "Open the print to start.";
  if (!f.machineKnown) return "Say what the part is made of and what it runs on.";
  if (f.mode == Mode::Calibrate || !f.scaled)
    return "Click the two ends of a dimension you know, then type its size.";
  if (f.tab == store::BottomTab::Quote) {
    if (f.firstGap) return "Fill in the " + lower(f.firstGap->label) + ", then press Enter.";
    if (f.confirmed) return "Nothing is missing. Preview the customer PDF.";
    return "Nothing is missing. Review the times and settings to see the price.";
  }
  // A lathe without a centerline gets this hint in whatever mode is left at this point, since the
  // drawing hints below assume one.
  if (f.mode == Mode::LatheCenter || (f.lathe && !f.hasCenterline))
    return "Click two points on the part's centerline.";
  if (f.mode == Mode::SkBox) return "Drag a box round the part for the stock, then type its size.";
  if (f.mode == Mode::LatheStock || f.mode == Mode::LatheOutline)
    return "Draw the stock from the centerline out to the bar's outside.";
  if (f.mode == Mode::Draw && f.holeLayer) return "Click the holes, then press Enter and type the depth.";
  if (f.mode == Mode::Draw || f.mode == Mode::MillProfile)
    return "Trace the shape, then press Enter and type the depth.";
  if (f.mode == Mode::LatheProfile) return "Trace the profile from the start face, then press Enter.";
  if (f.mode == Mode::Pan) {
    if (!f.stockDone && !f.timed()) {
      return f.lathe ? "Draw the stock: press Stock above."
                     : "Draw the stock: press Stock above. Or skip it and add an operation.";
    }
    // One timed layer still asks for another operation. From the second layer on, an empty active
    // layer gives no hint, and a filled one offers the price as well.
    if (!f.timed() || f.activeSetupLayers <= 1) return "Add an operation: pick one from the row below.";
    if (f.activeLayerEmpty) return {};
    return "Add the next operation from the row below, or press Done, price it.";
  }
  return {};
}

// The branches follow the order of currentStep, so label and step agree. The button stays enabled
// except on the Ops tab with nothing timed.
NextButton nextOf(const StepsFacts& f, StepKey current) {
  NextButton b;
  if (!f.printOpen) {
    b.label = "Open a print \u25b8";
    b.action = {Kind::OpenPrint};
  } else if (!f.machineKnown) {
    b.label = "Material and machine \u25b8";
    b.action = {Kind::AskSetup};
  } else if (!f.scaled) {
    b.label = "Scale the print \u25b8";
    b.action = {Kind::SetMode, Mode::Calibrate};
  } else if (current == StepKey::Stock) {
    b.label = f.lathe && !f.hasCenterline ? "Set the centerline \u25b8" : "Draw the stock \u25b8";
    b.action = {Kind::Advance};
  } else if (f.tab == store::BottomTab::Ops) {
    b.label = "Done, price it \u25b8";
    b.enabled = f.timed();
    b.tooltip = b.enabled ? "Go to the price: part number, material, shop rate and the rest"
                          : "Add an operation first";
    b.action = {Kind::GoPrice};
  } else {
    if (f.firstGap) {
      b.label = "Next: " + f.firstGap->label + " \u25b8";
      b.tooltip = f.firstGap->missing;
      // FocusGap does not use the mode; Pan only fills the place before the gap key.
      b.action = {Kind::FocusGap, Mode::Pan, f.firstGap->key};
    } else if (f.confirmed) {
      b.label = "Customer PDF \u25b8";
      b.tooltip = "Preview the customer quote as a PDF";
      b.action = {Kind::RequestCustomer};
    } else {
      b.label = "Review quote \u25b8";
      b.tooltip = "Read over the times and settings. Prices come after.";
      b.action = {Kind::OpenReview};
    }
    b.nextPart = true;
    b.nextPartTooltip =
        f.partCount > 1 ? "Go to the next part in this quote, or add one" : "Add another part to this quote";
  }
  return b;
}

}  // namespace

// Works on a copy so that machineKnown can be raised for callers that fill in the facts by hand.
// windowWidth decides only hintShown: at 1023 the hint text is still set but not shown, at 1024 it
// is shown.
StepsModel computeSteps(const StepsFacts& facts, int windowWidth) {
  // A timed project knows its machine, whatever the quote's flag says.
  StepsFacts f = facts;
  f.machineKnown = f.machineKnown || f.timed();
  StepsModel m;
  m.current = currentStep(f);
  const bool gap = f.firstGap.has_value();
  struct Row {
    StepKey key;
    std::string label;
    bool done;
    std::string tooltip;
    StepAction press;
  };
  std::string machineLabel = f.machineKnown ? (f.lathe ? "Lathe" : "Mill") : "Mill or lathe";
  std::string sendTip = gap           ? "Not yet: the quote still needs " + lower(f.firstGap->label) + "."
                        : f.confirmed ? "Preview the customer quote as a PDF."
                                      : "Review the times and settings first.";
  // Keep the rows in StepKey order: the number in each text comes from the position, and
  // StepsBar::stepButton uses the key as an index.
  const std::vector<Row> rows = {
      {StepKey::Print, "Print", f.printOpen, "Open the print: a PDF, TIF, JPG or PNG.", {Kind::OpenPrint}},
      {StepKey::Material,
       "Material",
       f.materialKnown,
       "What the part is made of. Speeds, feeds and cycle time are worked out for it.",
       {Kind::AskSetup}},
      {StepKey::Machine,
       machineLabel,
       f.machineKnown,
       "Whether the part runs on a mill or a lathe.",
       {Kind::AskSetup}},
      {StepKey::Scale,
       "Scale",
       f.scaled,
       "Click the two ends of a dimension you know, then type it.",
       {Kind::SetMode, Mode::Calibrate}},
      {StepKey::Stock,
       "Stock",
       f.stockDone,
       f.lathe ? "Set the centerline, then draw the bar or bring in a casting."
               : "Draw a box around the part for the blank. It can be skipped.",
       {Kind::StockMode, stockMode(f)}},
      {StepKey::Ops,
       "Operations",
       f.timed(),
       "Add each cut with the buttons below.",
       {Kind::StockMode, Mode::Pan}},
      {StepKey::Price,
       "Price",
       f.timed() && !gap,
       "Part number, material, shop rate, customer, lead time and shipping.",
       {Kind::GoPrice}},
      {StepKey::Send, "Send", false, sendTip, {Kind::Send}},
  };
  int n = 0;
  for (const auto& r : rows) {
    StepView v;
    v.key = r.key;
    v.current = r.key == m.current;
    v.done = r.done;
    // The tick is left off the current step even when it is done, so a done Print reads "✓ 1
    // Print" once the work has moved on and "1 Print" while it is current.
    v.text = (r.done && !v.current ? "\u2713 " : "") + std::to_string(++n) + " " + r.label;
    v.enabled = r.key == StepKey::Print || f.printOpen;
    v.tooltip = r.tooltip;
    v.press = r.press;
    m.steps.push_back(std::move(v));
  }
  m.hint = hintOf(f);
  m.hintShown = !m.hint.empty() && windowWidth >= kHintMinWindowWidth;
  if (f.timed()) m.cycle = "Cycle time " + tooling::formatMinSec(f.cycleSec);
  m.next = nextOf(f, m.current);
  return m;
}

// Without a print the answer is no, even when the question was asked for. With one, setupAsk
// overrides the rest; otherwise the project must be untouched: machine not confirmed, no sketch,
// one setup without a centerline and no work in its layers.
bool setupAskVisible(const store::State& s) {
  if (!s.pdfName) return false;
  if (s.setupAsk) return true;
  if (s.quote->machineOk.value_or(false) || !s.sketch->empty() || s.setups->size() != 1) return false;
  const records::Setup& setup = *s.setups->front();
  if (setup.centerline) return false;
  return std::none_of(setup.layers->begin(), setup.layers->end(), [](const auto& l) {
    const bool lathePart =
        l->lathe && (l->lathe->stock || (l->lathe->profile && !l->lathe->profile->empty()));
    return !l->features->empty() || l->depthSet.value_or(false) || l->macro || lathePart;
  });
}

// Gives a value only while it would change something. Once the caller has made the guess the
// current material, the ids match and the answer is nullopt, so repeated calls settle.
std::optional<std::string> materialPreselection(const store::State& s, const tooling::MaterialTable& table) {
  if (!setupAskVisible(s) || !s.printFacts || !s.printFacts->material) return std::nullopt;
  if (s.quote->materialOk.value_or(false)) return std::nullopt;
  const std::string& id = s.printFacts->material->id;
  const auto rows = table.rows();
  const bool known = std::any_of(rows->begin(), rows->end(), [&](const auto& m) { return m.id == id; });
  if (!known || s.materialId == id) return std::nullopt;
  return id;
}

}  // namespace quorrel::frame
