#pragma once
// The guided steps without widgets: where the estimator stands among the
// eight steps, the hint of what to do now, the next-step button, and when
// the material-and-machine question shows. Plain C++.

#include <optional>
#include <string>
#include <vector>

#include "app/quote/checks.h"
#include "app/quote/signature.h"
#include "app/store/store_state.h"
#include "app/store/store_timing.h"
#include "app/tooling/materials.h"

namespace quorrel::frame {

// What the steps are worked out from, read off the store.
struct StepsFacts {
  bool printOpen = false;
  bool scaled = false;
  bool lathe = false;
  bool hasCenterline = false;
  bool stockDone = false;
  bool materialKnown = false;
  bool machineKnown = false;
  double cycleSec = 0;
  std::optional<quote::ChecklistItem> firstGap;
  bool confirmed = false;
  bool activeLayerEmpty = true;
  bool holeLayer = false;
  int activeSetupLayers = 0;
  store::Mode mode = store::Mode::Pan;
  store::BottomTab tab = store::BottomTab::Ops;
  int partCount = 1;
  bool timed() const { return cycleSec > 0; }
};

StepsFacts stepsFacts(const store::State& s, const store::SetupTimings& timings,
                      const std::vector<quote::ChecklistItem>& checklist, const quote::ReviewStatus& review);

enum class StepKey { Print, Material, Machine, Scale, Stock, Ops, Price, Send };

// What pressing a step or the next-step button does.
struct StepAction {
  enum class Kind {
    None,
    OpenPrint,
    AskSetup,   // the material-and-machine question
    SetMode,    // `mode`
    StockMode,  // the Operations table, then `mode`
    Advance,    // the store's next guided step
    GoPrice,    // the first gap's field, else the Quote table
    FocusGap,   // `gap`
    Send,       // the first gap, else the customer PDF when confirmed, else the review
    RequestCustomer,
    OpenReview,
  };
  StepAction() = default;
  StepAction(Kind k, store::Mode m = store::Mode::Pan,
             std::optional<quote::GapKey> g = std::nullopt)  // NOLINT
      : kind(k), mode(m), gap(g) {}
  Kind kind = Kind::None;
  store::Mode mode = store::Mode::Pan;
  std::optional<quote::GapKey> gap;
  friend bool operator==(const StepAction&, const StepAction&) = default;
};

struct StepView {
  StepKey key = StepKey::Print;
  std::string text;  // "✓ 1 Print"
  bool done = false;
  bool current = false;
  bool enabled = false;
  std::string tooltip;
  StepAction press;
};

struct NextButton {
  std::string label;
  bool enabled = true;
  std::string tooltip;
  StepAction action;
  bool nextPart = false;  // "Next part ▸" beside it
  std::string nextPartTooltip;
};

struct StepsModel {
  std::vector<StepView> steps;
  StepKey current = StepKey::Print;
  std::string hint;  // empty: none
  bool hintShown = false;
  std::string cycle;  // "Cycle time m:ss", empty when nothing is timed
  NextButton next;
};

// Windows narrower than this show no hint.
inline constexpr int kHintMinWindowWidth = 1024;

StepsModel computeSteps(const StepsFacts& f, int windowWidth);

// The question over a fresh print (or when asked for).
bool setupAskVisible(const store::State& s);

// The material read off the print to preselect while the question shows:
// a row of the table, not yet confirmed, and not already the material.
std::optional<std::string> materialPreselection(const store::State& s, const tooling::MaterialTable& table);

}  // namespace quorrel::frame
