#pragma once
// The quote's live queries over the project store: the quote checklist of
// the part being edited, the parts that go on the quote, the tabs left off,
// and the review status that gates prices and documents.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/quote/checks.h"
#include "app/quote/documents.h"
#include "app/quote/quote_data.h"
#include "app/quote/signature.h"
#include "app/store/store.h"
#include "app/store/store_timing.h"

namespace quorrel::quote {

class QuoteQueries {
 public:
  // `capture` gives the shop copy the print picture of the active part; it
  // may be null. `timings` are the window's timing queries, shared so a part
  // is timed once for every view; without them the queries keep their own.
  explicit QuoteQueries(const store::ProjectStore& store, const PrintCapture* capture = nullptr,
                        store::TimingQueries* timings = nullptr);
  ~QuoteQueries();

  // The nine quote gaps of the current project with the remembered rates;
  // worked out again only when the setups, the quote, the material, the
  // page scales, the detail views, the stock sketch, the library or the
  // remembered rates change.
  const std::vector<ChecklistItem>& currentQuoteChecklist();

  // The part tabs that go on the quote, in tab order: the timed ones, or all
  // when none is. `kind` decides the pictures (only the shop copy has them).
  std::vector<QuotePartEntry> collectQuoteParts(std::optional<QuotePdfKind> kind,
                                                const QuoteContext& context);

  // "tab <n> (<title>)" for every tab left off the quote.
  std::vector<std::string> untimedTabs(const QuoteContext& context);

  // The review signature of every tab and whether the current quote's
  // reviewedSig confirms it. A stored part is worked out once per stored
  // project record; only the active part is re-timed on an edit.
  ReviewStatus quoteReviewStatus();

 private:
  struct ProjectInputs {
    records::Ref<records::SetupList> setups;
    records::Ref<records::QuoteSettings> quote;
    std::string materialId;
    records::Ref<records::CalibrationMap> calibrations;
    records::Ref<records::ViewList> views;
    records::Ref<records::SketchList> sketch;
    store::StateNumber stockThickness = 0;
    records::Units units = records::Units::In;
    std::int64_t libraryRev = -1;
    std::uint64_t tableRevision = 0;
    model::Rates rates;
    friend bool operator==(const ProjectInputs&, const ProjectInputs&) = default;
  };
  ProjectInputs inputsNow() const;
  records::Project storedPartProject(const records::Part& part) const;
  std::vector<QuotePartEntry> allEntries(std::optional<QuotePdfKind> kind, const QuoteContext& context) const;
  QuoteContext freshContext() const;

  const store::ProjectStore& store_;
  const PrintCapture* capture_;
  std::unique_ptr<store::TimingQueries> ownTimings_;
  store::TimingQueries& timings_;

  std::optional<ProjectInputs> checklistKey_;
  std::vector<ChecklistItem> checklist_;

  // Review of the active part, and of each stored part by its record (the
  // pointer is held, so a freed address can never be mistaken for it).
  std::optional<ProjectInputs> activeReviewKey_;
  TabReview activeReview_;
  // The active part's review from its setups' pieces, each worked out again
  // only when its setup record, its timing or the rates changed: an edit of
  // one layer of thousands writes one setup's piece anew.
  TabReview activeTabReview(const model::Rates& rates);
  struct SetupReview {
    records::Ref<records::Setup> setup;
    std::uint64_t timingRevision = 0;
    std::string text;
    bool timed = false;
    bool noRate = false;
  };
  std::vector<SetupReview> setupReviews_;
  model::Rates setupReviewRates_;
  struct StoredReview {
    records::Ref<records::Project> project;
    records::Units units = records::Units::In;
    std::int64_t libraryRev = -1;
    std::uint64_t tableRevision = 0;
    model::Rates rates;
    TabReview review;
  };
  std::map<std::string, StoredReview> storedReviews_;  // by part id
  // The status last worked out, with the tabs, the active one and the
  // reviewed signature it was worked out for.
  std::optional<ReviewStatus> status_;
  std::vector<std::string> statusOrder_;
  std::string statusActive_;
  std::optional<std::string> statusReviewed_;
};

// What the print checks read of the current page and project in the store.
PrintCheckInputs printCheckInputsOf(const store::State& s);

// A stored part as the quote sees it: in the current display units, with its
// own quote (the live one when it has none) under the shared quote fields of
// the part being edited, so a customer typed there is this part's too.
records::Project quotedPartProject(const records::Part& part, const records::Project& live);

// The checks of every part tab, in tab order, for the quote's check list:
// the part being edited on the live project, every other one as quoted.
// Titles are given only when there are several parts. With `timings`, the
// timings they keep are read instead of timing every part again.
std::vector<PartChecks> quotePartChecks(const store::State& s, const records::Project& live,
                                        const tooling::MaterialTable& materials, const model::Rates& rates,
                                        store::TimingQueries* timings = nullptr);

}  // namespace quorrel::quote
