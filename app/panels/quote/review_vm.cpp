/*
 * Turns what is typed in the review into changes to a part, and stored values into the text and
 * numbers it shows. The parsing functions reduce a typed number to an override, or to nothing when
 * it matches the default at the precision compared. applyReviewEdit then carries a ReviewEdit to
 * the store: the active part goes through the store call for that kind of edit, another part
 * through patchPart and editStoredProject. routeReviewEdit makes the same choice but only names
 * the call, so the two must stay in step.
 */
#include "app/panels/quote/review_vm.h"

#include <cmath>

#include "app/base/numbers.h"
#include "app/model/number_meanings.h"
#include "app/model/settings.h"
#include "app/store/store_selectors.h"

namespace quorrel::panels::quote {

namespace {

// Joins several lambdas into one visitor. A ReviewEdit kind that no lambda accepts fails to
// compile, so a new kind can't be missed.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The outer optional says whether the patch touches the field, the inner one is the new value. An
// empty patch keeps the field, a patch holding an empty value clears it, and one holding 12 sets
// 12.
void setKey(std::optional<double>& field, const std::optional<std::optional<double>>& patch) {
  if (patch) field = *patch;
}

void applyLayerEdit(records::Layer& l, const ReviewLayerEdit& e) {
  setKey(l.sfmOverride, e.sfmOverride);
  setKey(l.chipLoadOverride, e.chipLoadOverride);
  if (e.feedOverridePct) l.feedOverridePct = *e.feedOverridePct;
}

void applyQuoteEdit(records::QuoteSettings& q, const ReviewQuoteEdit& e) {
  if (e.materialCost) q.materialCost = *e.materialCost;
  if (e.marginPct) q.marginPct = *e.marginPct;
  if (e.lots) q.lots = *e.lots;
}

}  // namespace

StoreCall routeReviewEdit(bool partIsActive, const ReviewEdit& edit) {
  if (!partIsActive) return StoreCall::PatchPart;
  return std::visit(Overloaded{
                        [](const ReviewSetupEdit&) { return StoreCall::PatchSetupQuote; },
                        [](const ReviewLayerEdit&) { return StoreCall::PatchLayer; },
                        [](const ReviewMaterialEdit&) { return StoreCall::SetMaterial; },
                        [](const ReviewQuoteEdit&) { return StoreCall::SetQuote; },
                    },
                    edit);
}

// Edits a copy and returns it, leaving the project passed in as it was.
records::Project editStoredProject(const records::Project& project, const ReviewEdit& edit) {
  records::Project p = project;
  // A part with no quote settings yet starts from the defaults, so that one edited field still
  // yields a full set.
  auto quoteOf = [&p] { return p.quote ? *p.quote : records::defaultQuoteSettings(); };
  std::visit(Overloaded{
                 [&](const ReviewSetupEdit& e) {
                   p.setups = store::editSetup(p.setups, e.setupId, [&](records::Setup& s) {
                     setKey(s.cycleAdjustPct, e.patch.cycleAdjustPct);
                     setKey(s.loadUnloadSec, e.patch.loadUnloadSec);
                     setKey(s.setupHours, e.patch.setupHours);
                     setKey(s.machine.hourlyRate, e.patch.hourlyRate);
                   });
                 },
                 [&](const ReviewLayerEdit& e) {
                   p.setups = store::editLayer(p.setups, e.layerId,
                                               [&](records::Layer& l) { applyLayerEdit(l, e); });
                 },
                 [&](const ReviewMaterialEdit& e) {
                   p.materialId = e.materialId;
                   records::QuoteSettings q = quoteOf();
                   // Choosing a material also confirms it, even when the id is the one already
                   // set.
                   q.materialOk = true;
                   p.quote = records::makeRef(std::move(q));
                 },
                 [&](const ReviewQuoteEdit& e) {
                   records::QuoteSettings q = quoteOf();
                   applyQuoteEdit(q, e);
                   p.quote = records::makeRef(std::move(q));
                 },
             },
             edit);
  return p;
}

// An empty partId means the active part.
void applyReviewEdit(store::ProjectStore& store, const std::string& partId, const ReviewEdit& edit) {
  const bool active = partId.empty() || partId == store.state().activePartId;
  if (!active) {
    // The remembered rates are left alone: they are what the part being
    // edited, and every other part of that machine, are priced at.
    store.patchPart(partId, [&edit](const records::Project& p) { return editStoredProject(p, edit); });
    return;
  }
  std::visit(Overloaded{
                 [&](const ReviewSetupEdit& e) { store.patchSetupQuote(e.setupId, e.patch); },
                 [&](const ReviewLayerEdit& e) {
                   store.patchLayer(e.layerId, [&e](records::Layer& l) { applyLayerEdit(l, e); });
                 },
                 [&](const ReviewMaterialEdit& e) { store.setMaterial(e.materialId); },
                 [&](const ReviewQuoteEdit& e) {
                   store.setQuote([&e](records::QuoteSettings& q) { applyQuoteEdit(q, e); });
                 },
             },
             edit);
}

std::optional<double> speedEdit(std::optional<double> typed, double defaultSfm) {
  if (!typed || !(*typed > 0)) return std::nullopt;
  // The default is compared as a whole number: with 350.4, typing 350 stores no override, while
  // 351 does.
  if (*typed == base::roundHalfUp(defaultSfm)) return std::nullopt;
  return *typed;
}

std::optional<double> chipEdit(std::optional<double> typed, double defaultFeedPer,
                               const model::DisplayUnit& unit) {
  // Written as !(x > 0) so that NaN is refused along with zero and negatives. The factor check
  // also guards the division below.
  if (!typed || !(*typed > 0) || !(unit.factor > 0)) return std::nullopt;
  // Compared as text at the unit's decimals. With a default of 0.002 in, factor 25.4 and 3
  // decimals, 0.0508 reads 0.051, so typing 0.051 stores nothing; 0.06 is stored as about 0.00236
  // in.
  if (base::fixedText(*typed, unit.dp) == base::fixedText(defaultFeedPer * unit.factor, unit.dp))
    return std::nullopt;
  return *typed / unit.factor;
}

double feedPctEdit(std::optional<double> typed) { return model::feedOverridePctOf(typed); }

std::optional<double> cycleOverrideEdit(std::optional<double> typed) {
  const auto pct = model::cycleAdjustPctOf(typed);
  // 100 percent changes nothing, so it is kept as no override.
  if (pct == 100) return std::nullopt;
  return pct;
}

std::optional<double> chipShown(double feedPerInches, const model::DisplayUnit& unit) {
  if (!(feedPerInches > 0)) return std::nullopt;
  return base::roundTo(feedPerInches * unit.factor, unit.dp);
}

std::string reviewPartLabel(const quorrel::quote::QuoteData& data, const std::string& tabTitle) {
  return data.partNo.empty() ? tabTitle : data.partNo;
}

// Skips a missing or empty value, and adds the separator only between two values.
std::string reviewHeaderLine(const records::QuoteSettings& quote) {
  std::string out;
  for (const auto& v : {quote.quoteNo, quote.customer}) {
    if (!v || v->empty()) continue;
    if (!out.empty()) out += "  \u00b7  ";
    out += *v;
  }
  return out;
}

std::string toolChangesText(int n) { return std::to_string(n) + (n == 1 ? " tool change" : " tool changes"); }

// A missing time outranks a missing rate: with both, only the first note shows, without the
// warning. The tick mirrors `confirmed` even while it is disabled.
ReviewTickState reviewTick(bool timed, bool noRate, bool confirmed) {
  ReviewTickState t;
  t.checked = confirmed;
  t.enabled = timed && !noRate;
  if (!timed) {
    t.note = "Nothing is timed yet.";
  } else if (noRate) {
    t.note = "A setup has no shop rate. Type it in the Rate box above first.";
    t.noteWarn = true;
  }
  return t;
}

}  // namespace quorrel::panels::quote
