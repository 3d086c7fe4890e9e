#pragma once
// What is still wrong or missing before a quote goes out: the pre-quote
// checks of one part, the nine quote gaps, and the warnings drawn from the
// print's callouts and scale. The check list view and the gap focusing of
// the quote panel are built on these.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/estimate/timing_types.h"
#include "app/model/settings.h"
#include "app/print/print_facts.h"
#include "app/records/records.h"
#include "app/tooling/materials.h"

namespace quorrel::quote {

struct CheckItem {
  std::string text;
  std::optional<std::string> layerId;  // the layer the check is about
  bool price = false;                  // a pricing item: left out of the part's own list
  friend bool operator==(const CheckItem&, const CheckItem&) = default;
};

// The quote panel's fields, each marked with its key; `Send` marks the send
// button.
enum class GapKey {
  Customer,
  PartNo,
  Description,
  QuoteNo,
  LeadTime,
  Shipping,
  Material,
  MaterialCost,
  Rate,
  Send
};

// "customer", "partNo", ... "rate", "send".
std::string_view gapKeyName(GapKey key);

struct ChecklistItem {
  GapKey key = GapKey::Customer;
  std::string label;
  bool done = false;
  std::string missing;
  friend bool operator==(const ChecklistItem&, const ChecklistItem&) = default;
};

// Depths a new layer starts at: flagged while a layer still holds them.
inline constexpr double startingTotalDepth = 0.1;
inline constexpr double startingHoleDepth = 0.5;

// The pre-quote checks of one part, in order. The setups are timed here on
// the working materials table.
std::vector<CheckItem> projectChecks(const records::Project& project, const tooling::MaterialTable& materials,
                                     const model::Rates& remembered = {});

// The nine quote gaps, always in the order customer, partNo, description,
// quoteNo, leadTime, shipping, material, materialCost, rate.
std::vector<ChecklistItem> quoteChecklist(const records::Project& project,
                                          const tooling::MaterialTable& materials,
                                          const model::Rates& remembered = {});

// Something is timed and the checks find nothing.
bool isPartReady(const records::Project& project, const tooling::MaterialTable& materials,
                 const model::Rates& remembered = {});

// The same on timings already worked out for the project's setups (one per
// setup, in order, as the timing queries keep them), so a big part is not
// timed again for each. Timings that do not match the setups are made
// afresh.
using SetupTimings = std::vector<estimate::SetupTiming>;
std::vector<CheckItem> projectChecks(const records::Project& project, const SetupTimings& timings,
                                     const tooling::MaterialTable& materials, const model::Rates& remembered);
std::vector<ChecklistItem> quoteChecklist(const records::Project& project, const SetupTimings& timings,
                                          const tooling::MaterialTable& materials,
                                          const model::Rates& remembered);
bool isPartReady(const records::Project& project, const SetupTimings& timings,
                 const tooling::MaterialTable& materials, const model::Rates& remembered);

// The next gap to fill after `after` (none, or a key not in the list such as
// Send, counts as before the first): the first open gap after it, else the
// first open gap with another key, else none.
std::optional<ChecklistItem> nextQuoteGap(const std::vector<ChecklistItem>& checklist,
                                          std::optional<GapKey> after);

// Warnings from the print's callouts: outside work with no outside cost,
// inspection with no inspection time, tight demands always.
std::vector<std::string> calloutWarnings(const std::vector<print::PrintCallout>& callouts,
                                         const records::QuoteSettings& quote);

// The page's scale (page units per true inch) is more than 3 % off the
// scale the print's dimensions agree on. No agreement, or one without a
// usable ratio, is no mismatch.
bool isScaleMismatch(double ppi, const std::optional<print::ScaleAgreement>& agreement, records::Units units);

// "a", "a and b", "a, b and c".
std::string joinWords(const std::vector<std::string>& words);

// ---------------------------------------------------------------- check list

enum class CheckScope { Part, Quote };

inline constexpr std::string_view nothingMissingText =
    "\u2713 Nothing missing. Look over the times and prices before you send it.";
inline constexpr std::string_view goToOperationText = "Go to this operation";

// "The scale set on this page does not match <agreeing> of the <read>
// dimensions read from the print. Check it with Measure, or set the scale
// again."
std::string scaleMismatchText(int agreeing, int read);

// "1 thing to check" or "<n> things to check", with " on this part" or
// " before this quote goes out".
std::string checkCountText(int count, CheckScope scope);

// The print items of the part being edited: the scale mismatch of the shown
// page, the stock note, and the callout warnings (pricing items).
struct PrintCheckInputs {
  const print::PrintFacts* facts = nullptr;  // of the shown page; null when none
  double pageScale = 0;                      // ppi of the shown page, 0 when unscaled
  bool detailViewOnPage = false;
  records::Units units = records::Units::In;
  std::optional<std::string> stockNote;
  bool anySetupHasLayer = false;
  const records::QuoteSettings* quote = nullptr;  // null: outside cost and inspection count as 0
};
std::vector<CheckItem> printCheckItems(const PrintCheckInputs& in);

// The checks of one part tab, as the check list gathers them.
struct PartChecks {
  std::string title;
  bool active = false;
  std::vector<CheckItem> checks;
};

struct CheckGroup {
  std::string name;  // empty: unnamed
  bool active = false;
  std::vector<CheckItem> items;
};

// The groups of the check list: scope Part is the active part's print items
// and checks without pricing items; scope Quote is one group per part tab
// (print items first on the active one), named by title when there are
// several parts, empty groups dropped but the active part's.
std::vector<CheckGroup> checkListGroups(CheckScope scope, const std::vector<CheckItem>& printItems,
                                        const std::vector<PartChecks>& parts);

}  // namespace quorrel::quote
