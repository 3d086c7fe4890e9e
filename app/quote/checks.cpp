/*
 * Finds what is still missing or doubtful in a quote and words it for the user. checklistFrom
 * judges the quote's own fields, layerChecks the single layers, and projectChecks joins both with
 * scale, stock and rate checks. Overloads without timings work them out with projectTimings; those
 * given timings pass them through timingsFor first. The print's own items are built apart by
 * printCheckItems, and checkListGroups merges them with the checks of the parts for display. The
 * price flag on an item decides whether it is left out of the single-part view.
 */
#include "app/quote/checks.h"

#include <algorithm>
#include <cmath>

#include "app/base/numbers.h"
#include "app/estimate/lathe_time.h"
#include "app/estimate/setup_time.h"
#include "app/quote/quote_data.h"
#include "app/tooling/feeds.h"

namespace quorrel::quote {

namespace {

// A missing value and one of nothing but white space both count as not filled.
bool filled(const std::optional<std::string>& s) {
  return s && s->find_first_not_of(" \t\n\r\f\v") != std::string::npos;
}

// Judged after toSeconds, the conversion that the hidden-layer check also uses.
bool isTimed(const estimate::SetupTiming& t) { return base::toSeconds(t.totalMin) > 0; }

// The machine's own rate when set, else the remembered one; 0 counts as none.
bool lacksRate(const records::Machine& machine, const model::Rates& remembered) {
  // The negated comparison also counts a NaN rate as lacking.
  return !(setupRate(machine, remembered) > 0);
}

// Builds the rows in a fixed order, which is also the order nextQuoteGap walks. The text for a
// missing value is set on finished rows too, so callers must look at done first.
std::vector<ChecklistItem> checklistFrom(const records::Project& project,
                                         const std::vector<estimate::SetupTiming>& timings,
                                         const tooling::MaterialTable& materials,
                                         const model::Rates& remembered) {
  // A project without quote settings is judged by the defaults.
  const records::QuoteSettings& q = project.quote ? *project.quote : records::defaultQuoteSettings();
  const auto& setups = *project.setups;
  const bool anyTimed = std::any_of(timings.begin(), timings.end(), isTimed);
  bool rateMissing = false;
  for (std::size_t i = 0; i < setups.size(); ++i) {
    // Once any setup has time, untimed setups no longer need a rate. A timed setup with a rate
    // beside an untimed one without leaves the row done; if neither is timed, the second makes it
    // open. With no setups the row is done.
    const bool counts = !anyTimed || (i < timings.size() && isTimed(timings[i]));
    if (counts && lacksRate(setups[i]->machine, remembered)) rateMissing = true;
  }
  std::string material = materialName(materials, project.materialId);
  if (material.empty()) material = "the starting material";

  // Material is done only once it has been confirmed through materialOk, whichever material is
  // chosen. A material cost of zero is accepted when the customer supplies it.
  return {
      {GapKey::Customer, "Customer", filled(q.customer), "No customer."},
      {GapKey::PartNo, "Part number", filled(q.partNo), "No part number."},
      {GapKey::Description, "Description", filled(q.description),
       "No description. It is the title of the part on the quote."},
      {GapKey::QuoteNo, "Quote number", filled(q.quoteNo), "No quote number."},
      {GapKey::LeadTime, "Lead time", filled(q.leadTime), "No lead time."},
      {GapKey::Shipping, "Shipping", filled(q.shipping), "No shipping terms."},
      {GapKey::Material, "Material", q.materialOk.value_or(false),
       "The material is still " + material +
           ", the one every quote starts with. Pick the right one, or press OK beside it."},
      {GapKey::MaterialCost, "Material cost", q.materialCost > 0 || q.materialSupplied.value_or(false),
       "Material cost is $0. Type it, or tick that the customer supplies it."},
      {GapKey::Rate, "Shop rate", !rateMissing, "No shop rate."},
  };
}

// Counts points, not features: one Holes feature with six points is six holes.
int pickedHoles(const records::Layer& layer) {
  int n = 0;
  for (const auto& f : *layer.features) {
    if (f->kind == records::FeatureKind::Holes) n += static_cast<int>(f->points.size());
  }
  return n;
}

bool hasPoints(const std::optional<std::vector<records::Point>>& pts) { return pts && !pts->empty(); }

// A finish layer follows a rough layer when its reference names a layer of
// the setup; a reference to no layer is none.
bool followsLayer(const records::LatheOp& lathe, const records::Setup& setup) {
  if (!lathe.follows || lathe.follows->empty()) return false;
  const auto& layers = *setup.layers;
  return std::any_of(layers.begin(), layers.end(), [&](const auto& l) { return l->id == *lathe.follows; });
}

// Reports a hidden but timed layer first, whatever its kind, and then runs the checks of just one
// kind: lathe, hole-making or other milling. The early returns keep a layer from also being judged
// as another kind. A null timing skips only the hidden-layer check.
void layerChecks(const records::Setup& setup, const records::Layer& layer,
                 const estimate::LayerTiming* timing, int n, std::vector<CheckItem>& out) {
  // Items carry the layer id and a false price flag, so they also show in the single-part view.
  auto add = [&](std::string text) { out.push_back({std::move(text), layer.id, false}); };

  // Face mill layers are exempt: they may be hidden and timed without a remark.
  if (!layer.visible && timing && layer.tool.type != records::ToolType::FaceMill) {
    const double sec = base::toSeconds(timing->cutTimeMin) + base::toSeconds(timing->rapidTimeMin);
    if (sec > 0) {
      add(layer.name + " is hidden but still timed, " + tooling::formatMinSec(sec) +
          ". Delete it if it is not wanted.");
    }
  }

  if (layer.lathe) {
    using C = records::LatheCycle;
    const records::LatheOp& l = *layer.lathe;
    const std::string prefix = layer.name + ", operation " + std::to_string(n) + " on " + setup.name + ",";
    // Roughing and threading need a profile of their own. A finish cycle needs one only when it
    // does not follow another layer of the setup.
    const bool needsProfile = l.cycle == C::OdRough || l.cycle == C::IdRough || l.cycle == C::Thread ||
                              ((l.cycle == C::OdFinish || l.cycle == C::IdFinish) && !followsLayer(l, setup));
    if (needsProfile && !hasPoints(l.profile)) {
      add(prefix + " has no profile traced. Trace it, or delete it if it is a spare.");
    } else if ((l.cycle == C::Groove || l.cycle == C::Cutoff) && !l.stock && !hasPoints(l.profile)) {
      // Groove and cutoff are satisfied by either a set stock or a traced profile, so this is
      // reached only when both are absent.
      add(prefix + " has not been drawn. Draw it, or delete it if it is a spare.");
    }
    return;
  }

  if (tooling::holeKindOf(layer.tool) != tooling::HoleKind::None) {
    const int picked = pickedHoles(layer);
    // With no picked points the typed count decides: 0 and 1 get their own message, while 2 or
    // more goes on to the depth test just as picked holes do.
    if (picked == 0 && layer.holeCount == 0) {
      add(layer.name + " has no holes picked.");
    } else if (picked == 0 && layer.holeCount == 1) {
      add(layer.name + " has no holes picked and is timed as one hole.");
    } else if (!layer.macro && !layer.depthSet.value_or(false) && layer.holeDepth == startingHoleDepth) {
      // Reached only while depthSet is not true, so a hole deliberately set to the starting depth
      // is not flagged. Macro layers are exempt.
      add(layer.name + " is still at the 0.5 in. starting depth.");
    }
    return;
  }

  // An empty layer is flagged if it has an op or shares the setup with other layers.
  if (layer.features->empty()) {
    // The lone default layer of a fresh setup is not flagged.
    if (layer.op || setup.layers->size() > 1) add(layer.name + " has nothing drawn.");
  } else if (!layer.depthSet.value_or(false) && !layer.autoFace && layer.totalDepth == startingTotalDepth) {
    // A depth marked as set, or a layer with autoFace, is not flagged even when its depth equals
    // the starting one.
    add(layer.name + " is still at the 0.1 in. starting depth.");
  }
}

}  // namespace

// The views point at string literals and stay valid for the whole program. Send has a name here
// although checklistFrom makes no row for it.
std::string_view gapKeyName(GapKey key) {
  switch (key) {
    case GapKey::Customer:
      return "customer";
    case GapKey::PartNo:
      return "partNo";
    case GapKey::Description:
      return "description";
    case GapKey::QuoteNo:
      return "quoteNo";
    case GapKey::LeadTime:
      return "leadTime";
    case GapKey::Shipping:
      return "shipping";
    case GapKey::Material:
      return "material";
    case GapKey::MaterialCost:
      return "materialCost";
    case GapKey::Rate:
      return "rate";
    case GapKey::Send:
      return "send";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

std::vector<CheckItem> projectChecks(const records::Project& project, const tooling::MaterialTable& materials,
                                     const model::Rates& remembered) {
  return projectChecks(project, projectTimings(project, materials), materials, remembered);
}

// The order of the result is fixed: print scale, then for each setup its stock, layers and rate,
// then the open rows of the checklist.
std::vector<CheckItem> projectChecks(const records::Project& project, const SetupTimings& given,
                                     const tooling::MaterialTable& materials,
                                     const model::Rates& remembered) {
  // Declared here so that a reference into it would stay valid until the function returns.
  SetupTimings own;
  const SetupTimings& timings = timingsFor(project, given, materials, own);
  std::vector<CheckItem> out;
  const auto& calibrations = *project.calibrations;
  // One calibration with a positive ppi is enough; the others may be unset.
  const bool scaled =
      std::any_of(calibrations.begin(), calibrations.end(), [](const auto& c) { return c.second.ppi > 0; });
  if (project.pdfName && !project.pdfName->empty() && !scaled) {
    out.push_back({"The print has not been scaled, so nothing drawn on it has a size.", std::nullopt, false});
  }

  const auto& setups = *project.setups;
  for (std::size_t i = 0; i < setups.size(); ++i) {
    const records::Setup& setup = *setups[i];
    // Relies on timingsFor giving one entry per setup, in the same order.
    const estimate::SetupTiming& timing = timings[i];
    const auto& layers = *setup.layers;
    // The item points at the first layer, which is why a setup without layers must be ruled out
    // before front() is called.
    if (setup.machine.type == records::MachineType::Lathe && estimate::hasStockCycle(setup) &&
        !estimate::stockLayerOf(setup) && !layers.empty()) {
      out.push_back({setup.name + " has no stock drawn, so facing and roughing have nothing to cut.",
                     layers.front()->id, false});
    }
    for (std::size_t j = 0; j < layers.size(); ++j) {
      // A layer beyond the end of the timing list gets a null timing. Operation numbers in the
      // messages start at 1.
      layerChecks(setup, *layers[j], j < timing.layers.size() ? &timing.layers[j] : nullptr,
                  static_cast<int>(j) + 1, out);
    }
    // Only timed setups are reported here, so a project without any time gets no rate item.
    if (isTimed(timing) && lacksRate(setup.machine, remembered)) {
      out.push_back({"No shop rate for " + setup.machine.name + ", so machine time costs nothing.",
                     std::nullopt, true});
    }
  }

  for (const auto& item : checklistFrom(project, timings, materials, remembered)) {
    // The Rate row is skipped because the loop above already names each timed machine that lacks a
    // rate.
    if (!item.done && item.key != GapKey::Rate) out.push_back({item.missing, std::nullopt, true});
  }
  return out;
}

std::vector<ChecklistItem> quoteChecklist(const records::Project& project,
                                          const tooling::MaterialTable& materials,
                                          const model::Rates& remembered) {
  return checklistFrom(project, projectTimings(project, materials), materials, remembered);
}

std::vector<ChecklistItem> quoteChecklist(const records::Project& project, const SetupTimings& given,
                                          const tooling::MaterialTable& materials,
                                          const model::Rates& remembered) {
  SetupTimings own;
  return checklistFrom(project, timingsFor(project, given, materials, own), materials, remembered);
}

bool isPartReady(const records::Project& project, const tooling::MaterialTable& materials,
                 const model::Rates& remembered) {
  return isPartReady(project, projectTimings(project, materials), materials, remembered);
}

// Ready means that some setup has time and projectChecks finds nothing. Items about price block it
// as well as the others.
bool isPartReady(const records::Project& project, const SetupTimings& given,
                 const tooling::MaterialTable& materials, const model::Rates& remembered) {
  SetupTimings own;
  const SetupTimings& timings = timingsFor(project, given, materials, own);
  // Without this test a part that has no machine time could pass merely by having no open checks.
  if (!std::any_of(timings.begin(), timings.end(), isTimed)) return false;
  return projectChecks(project, timings, materials, remembered).empty();
}

// Searches from the row behind the given one to the end, then wraps to the start. With Customer
// and Lead time open, asking after Lead time gives Customer; with Lead time alone open it gives
// nothing.
std::optional<ChecklistItem> nextQuoteGap(const std::vector<ChecklistItem>& checklist,
                                          std::optional<GapKey> after) {
  std::size_t start = 0;
  // A key that has no row, such as Send, leaves the search at the start.
  if (after) {
    for (std::size_t i = 0; i < checklist.size(); ++i) {
      if (checklist[i].key == *after) start = i + 1;
    }
  }
  for (std::size_t i = start; i < checklist.size(); ++i) {
    if (!checklist[i].done) return checklist[i];
  }
  for (const auto& item : checklist) {
    // The given key is left out on the second pass, so the caller is not sent back to the row it
    // is leaving.
    if (!item.done && (!after || item.key != *after)) return item;
  }
  return std::nullopt;
}

// Two words give "a and b", three give "a, b and c", with no comma before the last. An empty list
// gives an empty string.
std::string joinWords(const std::vector<std::string>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? " and " : ", ";
    out += words[i];
  }
  return out;
}

// Sorts the callouts by kind, keeping their order, so there is at most one sentence per kind.
std::vector<std::string> calloutWarnings(const std::vector<print::PrintCallout>& callouts,
                                         const records::QuoteSettings& quote) {
  std::vector<std::string> outside, inspection, tight;
  for (const auto& c : callouts) {
    switch (c.kind) {
      case print::CalloutKind::Outside:
        outside.push_back(c.what);
        break;
      case print::CalloutKind::Inspection:
        inspection.push_back(c.what);
        break;
      case print::CalloutKind::Tight:
        tight.push_back(c.what);
        break;
    }
  }
  std::vector<std::string> out;
  // The negated test fires for zero and below. Once outside cost or inspection minutes are
  // entered, that warning goes away; the tight one below has no such condition.
  if (!outside.empty() && !(quote.outsideCost > 0)) {
    out.push_back("The print calls out " + joinWords(outside) + ". Outside work per part is zero.");
  }
  if (!inspection.empty() && !(quote.faiMin > 0)) {
    out.push_back("The print asks for " + joinWords(inspection) +
                  ". First article inspection is zero minutes.");
  }
  if (!tight.empty()) out.push_back("The print has " + joinWords(tight) + ". Check the times allow for it.");
  return out;
}

// Compares the set scale with the ratio read from the print, in the drawing's own units. No
// agreement or an unusable ratio means no mismatch.
bool isScaleMismatch(double ppi, const std::optional<print::ScaleAgreement>& agreement,
                     records::Units units) {
  if (!agreement) return false;
  const double ratio = agreement->ratio;
  // A ratio that is no scale would divide into an endless value.
  if (!std::isfinite(ratio) || !(ratio > 0)) return false;
  // ppi is per inch, so a millimetre drawing divides it by 25.4: 254 becomes 10 per mm.
  const double value = units == records::Units::Mm ? ppi / 25.4 : ppi;
  // Three percent off in either direction is tolerated. For a value of 10, a ratio of 9.8 gives
  // 1.020 and passes, while 9.5 gives 1.053 and is a mismatch.
  return std::fabs(value / ratio - 1) > 0.03;
}

std::string scaleMismatchText(int agreeing, int read) {
  return "The scale set on this page does not match " + std::to_string(agreeing) + " of the " +
         std::to_string(read) +
         " dimensions read from the print. Check it with Measure, or set the scale again.";
}

// Only a count of 1 takes the singular, so 0 reads "0 things to check".
std::string checkCountText(int count, CheckScope scope) {
  std::string text = count == 1 ? "1 thing to check" : std::to_string(count) + " things to check";
  return text + (scope == CheckScope::Part ? " on this part" : " before this quote goes out");
}

std::vector<CheckItem> printCheckItems(const PrintCheckInputs& in) {
  std::vector<CheckItem> out;
  // Pages with a detail view are left out of the scale comparison. The test for facts->scale must
  // stay ahead of the message, which reads through it.
  if (in.facts && in.pageScale > 0 && !in.detailViewOnPage && in.facts->scale &&
      isScaleMismatch(in.pageScale, in.facts->scale, in.units)) {
    out.push_back({scaleMismatchText(static_cast<int>(in.facts->scale->agree.size()), in.facts->scale->total),
                   std::nullopt, false});
  }
  if (in.stockNote && !in.stockNote->empty()) out.push_back({*in.stockNote, std::nullopt, false});
  // Callout warnings wait until some setup has a layer, so a print that was just opened does not
  // raise them.
  if (in.facts && in.anySetupHasLayer) {
    // Stands in when there is no quote. Both values are zero, so the outside work and inspection
    // warnings are raised.
    records::QuoteSettings none;
    none.outsideCost = 0;
    none.faiMin = 0;
    for (auto& text : calloutWarnings(in.facts->callouts, in.quote ? *in.quote : none)) {
      out.push_back({std::move(text), std::nullopt, true});
    }
  }
  return out;
}

// Part scope gives exactly one unnamed group, even an empty one, holding the items without the
// price flag from the print and the active part. The other scope gives a group per part and keeps
// price items.
std::vector<CheckGroup> checkListGroups(CheckScope scope, const std::vector<CheckItem>& printItems,
                                        const std::vector<PartChecks>& parts) {
  std::vector<CheckGroup> groups;
  if (scope == CheckScope::Part) {
    CheckGroup g;
    g.active = true;
    for (const auto& item : printItems) {
      if (!item.price) g.items.push_back(item);
    }
    for (const auto& part : parts) {
      if (!part.active) continue;
      for (const auto& item : part.checks) {
        if (!item.price) g.items.push_back(item);
      }
    }
    groups.push_back(std::move(g));
    return groups;
  }
  for (const auto& part : parts) {
    CheckGroup g;
    g.active = part.active;
    // A title is needed only to tell several parts apart.
    if (parts.size() > 1) g.name = part.title;
    // The print's items go to the active part alone, and first. The assignment replaces the list,
    // so it must come before the insert.
    if (part.active) g.items = printItems;
    g.items.insert(g.items.end(), part.checks.begin(), part.checks.end());
    // An inactive part with nothing to check is dropped, while the active one stays even when
    // empty. With A active and empty, B empty and C holding two items, the groups are A and C.
    if (g.items.empty() && !g.active) continue;
    groups.push_back(std::move(g));
  }
  return groups;
}

}  // namespace quorrel::quote
