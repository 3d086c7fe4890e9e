#pragma once
// The review's rules without widgets: how an edit reaches the store (the
// part being edited through its actions, another part through its stored
// project), and the edit rules of the speed, chip-load, feed and cycle cells.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/model/units.h"
#include "app/quote/quote_data.h"
#include "app/records/records.h"
#include "app/store/store.h"

namespace quorrel::panels::quote {

struct ReviewSetupEdit {
  std::string setupId;
  store::SetupQuotePatch patch;
};
// Each given key is set to its inner value (nothing clears it).
struct ReviewLayerEdit {
  std::string layerId;
  std::optional<std::optional<double>> sfmOverride;
  std::optional<std::optional<double>> chipLoadOverride;
  std::optional<double> feedOverridePct;
};
struct ReviewMaterialEdit {
  std::string materialId;
};
struct ReviewQuoteEdit {
  std::optional<double> materialCost;
  std::optional<double> marginPct;
  std::optional<std::vector<double>> lots;
};
using ReviewEdit = std::variant<ReviewSetupEdit, ReviewLayerEdit, ReviewMaterialEdit, ReviewQuoteEdit>;

enum class StoreCall { PatchSetupQuote, PatchLayer, SetMaterial, SetQuote, PatchPart };

// The store action an edit goes through.
StoreCall routeReviewEdit(bool partIsActive, const ReviewEdit& edit);

// A stored part's project with the edit made: the rate goes onto the setup's
// machine, the material is confirmed, and a quote that is missing starts
// from the defaults.
records::Project editStoredProject(const records::Project& project, const ReviewEdit& edit);

// Makes the edit on the store: through its actions for the part being
// edited, else through patchPart on the stored part.
void applyReviewEdit(store::ProjectStore& store, const std::string& partId, const ReviewEdit& edit);

// A typed surface speed: an override only when above 0 and not the rounded
// default typed back.
std::optional<double> speedEdit(std::optional<double> typed, double defaultSfm);

// A typed chip load in the display unit: an override in inches only when
// above 0 and its text at the unit's decimals differs from the default's.
std::optional<double> chipEdit(std::optional<double> typed, double defaultFeedPer,
                               const model::DisplayUnit& unit);

// A typed feed percent: 0, empty or below counts as 100.
double feedPctEdit(std::optional<double> typed);

// A typed cycle adjustment: none when 100, empty or not above 0.
std::optional<double> cycleOverrideEdit(std::optional<double> typed);

// The chip cell's text in the display unit ("0.079"), read back as a number
// so trailing zeros drop.
std::optional<double> chipShown(double feedPerInches, const model::DisplayUnit& unit);

// The part's label: its part number, else its tab title with the tab's
// place ("Part 2" style titles come from the caller).
std::string reviewPartLabel(const quorrel::quote::QuoteData& data, const std::string& tabTitle);

// The quote number and the customer that are set, joined by "  ·  ".
std::string reviewHeaderLine(const records::QuoteSettings& quote);

// "<n> tool change" or "<n> tool changes".
std::string toolChangesText(int n);

struct ReviewTickState {
  bool checked = false;
  bool enabled = false;
  std::string note;  // beside the text
  bool noteWarn = false;
};
ReviewTickState reviewTick(bool timed, bool noRate, bool confirmed);

}  // namespace quorrel::panels::quote
