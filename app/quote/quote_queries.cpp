/*
 * Turns a project store into quote parts, check lists and a review status. The part being edited
 * is read from the live project, while the other tabs are rebuilt from their stored records.
 * Collected parts are worked out anew on each call, but the checklist and the reviews are kept
 * beside a key of their inputs and redone when that key differs. The status is made from one
 * review per tab, in tab order. The free functions at the end keep nothing between calls.
 */
#include "app/quote/quote_queries.h"

#include <algorithm>
#include <set>

#include "app/model/quote_file.h"

namespace quorrel::quote {

namespace {

// The store's working table, or the built-in rows for a store made without
// one.
const tooling::MaterialTable& materialsOf(const store::ProjectStore& store) {
  static const tooling::MaterialTable builtin;
  return store.env().materials ? *store.env().materials : builtin;
}

}  // namespace

// The store, and the capture and timings when given, are held by address and must outlive this
// object. ownTimings_ is declared before timings_ in the class and so is initialised first;
// swapping them would bind the reference through a pointer not yet set.
QuoteQueries::QuoteQueries(const store::ProjectStore& store, const PrintCapture* capture,
                           store::TimingQueries* timings)
    : store_(store),
      capture_(capture),
      ownTimings_(timings ? nullptr : std::make_unique<store::TimingQueries>(materialsOf(store))),
      timings_(timings ? *timings : *ownTimings_) {}

QuoteQueries::~QuoteQueries() = default;

// Gathers the key for the checklist and the active part's review. Whatever those two read must be
// in here, or an edit to it would leave an old result in use.
QuoteQueries::ProjectInputs QuoteQueries::inputsNow() const {
  const store::State& s = store_.state();
  ProjectInputs in;
  in.setups = s.setups;
  in.quote = s.quote;
  in.materialId = s.materialId;
  in.calibrations = s.calibrations;
  in.views = s.views;
  in.sketch = s.sketch;
  in.stockThickness = s.stockThickness;
  in.units = s.units;
  in.libraryRev = s.libraryRev;
  in.tableRevision = materialsOf(store_).revision();
  if (store_.env().settings) in.rates = model::loadShopRates(*store_.env().settings);
  return in;
}

QuoteContext QuoteQueries::freshContext() const {
  QuoteContext context;
  if (store_.env().settings) context.remembered = model::loadShopRates(*store_.env().settings);
  return context;
}

const std::vector<ChecklistItem>& QuoteQueries::currentQuoteChecklist() {
  ProjectInputs key = inputsNow();
  if (!checklistKey_ || !(*checklistKey_ == key)) {
    checklist_ = quoteChecklist(store_.toProject(), *timings_.setupTimingsQuery(store_.state()),
                                materialsOf(store_), key.rates);
    // Stored last: key.rates is still read above, and if that work throws, the old list stays
    // paired with its old key.
    checklistKey_ = std::move(key);
  }
  return checklist_;
}

// Unlike quotedPartProject this mixes in nothing of the live quote, which is why the stored
// review's cache compares units but not the quote being edited. A part without a record becomes an
// empty project.
records::Project QuoteQueries::storedPartProject(const records::Part& part) const {
  records::Project project = part.project ? *part.project : records::Project{};
  project.units = store_.state().units;
  return project;
}

std::vector<QuotePartEntry> QuoteQueries::allEntries(std::optional<QuotePdfKind> kind,
                                                     const QuoteContext& context) const {
  const store::State& s = store_.state();
  const records::Project current = store_.toProject();
  const bool shop = kind == QuotePdfKind::Shop;
  std::vector<QuotePartEntry> entries;
  for (const records::Part& part : *s.parts) {
    QuotePartEntry entry;
    entry.id = part.id;
    entry.active = part.id == s.activePartId;
    QuoteContext partContext = context;
    // Drops an image that came with the caller's context, so pictures come from the two shop
    // branches below or not at all.
    partContext.image.reset();
    if (entry.active) {
      if (shop && s.pdfName && capture_) partContext.image = capture_->capturePrintImage();
      entry.data = quoteData(current, *timings_.setupTimingsQuery(s), partContext, materialsOf(store_));
    } else {
      if (shop) partContext.image = part.picture;
      entry.data = quoteData(quotedPartProject(part, current), *timings_.storedPartTimingsQuery(s, part),
                             partContext, materialsOf(store_));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<QuotePartEntry> QuoteQueries::collectQuoteParts(std::optional<QuotePdfKind> kind,
                                                            const QuoteContext& context) {
  return keepTimedParts(allEntries(kind, context));
}

// Ids and titles go out as parallel lists in tab order. With three tabs and only the second timed,
// the labels name tabs 1 and 3 by position.
std::vector<std::string> QuoteQueries::untimedTabs(const QuoteContext& context) {
  const store::State& s = store_.state();
  const std::vector<QuotePartEntry> kept = collectQuoteParts(std::nullopt, context);
  const records::Project current = store_.toProject();
  std::vector<std::string> ids;
  std::vector<std::string> titles;
  int index = 0;
  for (const records::Part& part : *s.parts) {
    ids.push_back(part.id);
    const bool active = part.id == s.activePartId;
    titles.push_back(model::partTitle(active || !part.project ? current : *part.project, index));
    ++index;
  }
  return untimedTabLabels(ids, titles, kept);
}

ReviewStatus QuoteQueries::quoteReviewStatus() {
  const store::State& s = store_.state();
  const ProjectInputs key = inputsNow();
  const QuoteContext context = freshContext();
  // The digest runs over the text of every tab: it is taken again only when
  // a tab's text, the tabs or the signature reviewed changed.
  std::vector<std::string> order;
  order.reserve(s.parts->size());
  for (const records::Part& part : *s.parts) order.push_back(part.id);
  const std::optional<std::string> reviewed = s.quote ? s.quote->reviewedSig : std::nullopt;
  // Catches what the tab reviews alone do not show: closing or moving a stored tab redoes no
  // review, yet the order differs and the status must be made again.
  bool changed =
      !status_ || order != statusOrder_ || s.activePartId != statusActive_ || reviewed != statusReviewed_;
  std::set<std::string> seen;
  for (const records::Part& part : *s.parts) {
    // Noted before the active tab is skipped, so a stored review kept under its id survives the
    // pruning below and can serve again if the record is unchanged.
    seen.insert(part.id);
    if (part.id == s.activePartId) {
      if (!activeReviewKey_ || !(*activeReviewKey_ == key)) {
        activeReview_ = activeTabReview(key.rates);
        activeReviewKey_ = key;
        changed = true;
      }
      continue;
    }
    StoredReview& cached = storedReviews_[part.id];
    if (cached.project != part.project || cached.units != key.units || cached.libraryRev != key.libraryRev ||
        cached.tableRevision != key.tableRevision || cached.rates != key.rates) {
      changed = true;
      cached.project = part.project;
      cached.units = key.units;
      cached.libraryRev = key.libraryRev;
      cached.tableRevision = key.tableRevision;
      cached.rates = key.rates;
      cached.review = tabReview(quoteData(storedPartProject(part), *timings_.storedPartTimingsQuery(s, part),
                                          context, materialsOf(store_)));
    }
  }
  // Forgets closed tabs, whose project records this cache would otherwise keep alive. It needs the
  // full id set, hence after the loop.
  std::erase_if(storedReviews_, [&](const auto& entry) { return !seen.contains(entry.first); });
  if (changed) {
    std::vector<TabReview> tabs;
    tabs.reserve(s.parts->size());
    for (const records::Part& part : *s.parts) {
      tabs.push_back(part.id == s.activePartId ? activeReview_ : storedReviews_[part.id].review);
    }
    status_ = reviewStatus(tabs, reviewed);
    statusOrder_ = std::move(order);
    statusActive_ = s.activePartId;
    statusReviewed_ = reviewed;
  }
  // Holds a value by now, because an empty status_ sets `changed` above.
  return *status_;
}

// Takes a kept piece when both the setup record and the timing revision match. Changing one setup
// of three redoes one piece while revision and rates stay; a new revision matches no kept piece
// and redoes all three.
TabReview QuoteQueries::activeTabReview(const model::Rates& rates) {
  const store::State& s = store_.state();
  const records::Ref<store::SetupTimings> timings = timings_.setupTimingsQuery(s);
  const std::uint64_t revision = timings_.sharedRevision(s);
  // The pieces do not record their rates, so a change of rates has to empty the whole list.
  if (rates != setupReviewRates_) {
    setupReviews_.clear();
    setupReviewRates_ = rates;
  }
  std::vector<SetupReview> next;
  next.reserve(s.setups->size());
  std::vector<std::string> texts;
  texts.reserve(s.setups->size());
  TabReview out;
  for (std::size_t i = 0; i < s.setups->size(); ++i) {
    const records::Ref<records::Setup>& setup = (*s.setups)[i];
    // Searched by record, not by position, so setups that were moved or follow an inserted one
    // keep their pieces.
    auto kept = std::find_if(setupReviews_.begin(), setupReviews_.end(), [&](const SetupReview& r) {
      return r.setup == setup && r.timingRevision == revision;
    });
    SetupReview review;
    if (kept != setupReviews_.end()) {
      review = std::move(*kept);
      // The move may have emptied this piece; without its record, a setup listed twice cannot
      // match it again and get blank text.
      kept->setup.reset();  // taken
    } else {
      static const estimate::SetupTiming none;
      // A setup beyond the end of the timings counts as having an empty timing.
      const estimate::SetupTiming& timing = i < timings->size() ? (*timings)[i] : none;
      const QuoteRow row = quoteRow(*setup, timing, rates);
      // Starts at zero for each setup, so a piece does not depend on the setups before it and
      // stays usable when those change.
      int no = 0;
      review.setup = setup;
      review.timingRevision = revision;
      review.text = setupSignatureText(quoteSetupData(*setup, timing, row, s.units, no));
      review.timed = row.cycleSec > 0;
      // A cycle of 45 s with a rate of 0 is timed and without a rate; a cycle of 0 s is neither,
      // whatever its rate.
      review.noRate = review.timed && !(row.rate > 0);
    }
    texts.push_back(review.text);
    out.timed = out.timed || review.timed;
    out.noRate = out.noRate || review.noRate;
    next.push_back(std::move(review));
  }
  setupReviews_ = std::move(next);
  out.text = reviewSignatureText(materialName(materialsOf(store_), s.materialId), texts);
  return out;
}

// The result holds plain pointers to the state's facts and quote, so it must not outlive them.
// Facts belonging to another page are left out.
PrintCheckInputs printCheckInputsOf(const store::State& s) {
  PrintCheckInputs in;
  if (s.printFacts && s.printFacts->page == s.page) in.facts = s.printFacts.get();
  auto cal = s.calibrations->find(s.page);
  in.pageScale = cal == s.calibrations->end() ? 0 : cal->second.ppi;
  for (const auto& v : *s.views) in.detailViewOnPage = in.detailViewOnPage || v.page == s.page;
  in.units = s.units;
  in.stockNote = s.stockNote;
  for (const auto& setup : *s.setups) in.anySetupHasLayer = in.anySetupHasLayer || !setup->layers->empty();
  in.quote = s.quote.get();
  return in;
}

// Works on a copy, so the stored record keeps its own fields. Own values "Old customer" and "B-2"
// under a live customer "Acme" come out as "Acme" and "B-2".
records::Project quotedPartProject(const records::Part& part, const records::Project& live) {
  records::Project project = part.project ? *part.project : records::Project{};
  project.units = live.units;
  const records::QuoteSettings& own = project.quote ? *project.quote
                                      : live.quote  ? *live.quote
                                                    : records::defaultQuoteSettings();
  // The new settings are complete before project.quote lets go of the old ones, which `own` may
  // still refer to.
  project.quote =
      records::makeRef(model::withSharedQuoteFields(own, model::sharedQuoteFields(live.quote.get())));
  return project;
}

std::vector<PartChecks> quotePartChecks(const store::State& s, const records::Project& live,
                                        const tooling::MaterialTable& materials, const model::Rates& rates,
                                        store::TimingQueries* timings) {
  const auto liveChecks = [&] {
    return timings ? projectChecks(live, *timings->setupTimingsQuery(s), materials, rates)
                   : projectChecks(live, materials, rates);
  };
  std::vector<PartChecks> parts;
  const bool several = s.parts->size() > 1;
  for (std::size_t i = 0; i < s.parts->size(); ++i) {
    const records::Part& part = (*s.parts)[i];
    PartChecks pc;
    pc.active = part.id == s.activePartId;
    if (pc.active) {
      if (several) pc.title = model::partTitle(live, static_cast<int>(i));
      pc.checks = liveChecks();
    } else {
      const records::Project project = quotedPartProject(part, live);
      if (several) pc.title = model::partTitle(project, static_cast<int>(i));
      pc.checks = timings
                      ? projectChecks(project, *timings->storedPartTimingsQuery(s, part), materials, rates)
                      : projectChecks(project, materials, rates);
    }
    parts.push_back(std::move(pc));
  }
  // Without tabs the live project is still checked, as one active entry with no title, so callers
  // get at least one entry.
  if (parts.empty()) parts.push_back({"", true, liveChecks()});
  return parts;
}

}  // namespace quorrel::quote
