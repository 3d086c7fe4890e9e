#pragma once
// What the quote documents and the review need of one part, gathered once
// so they never read the store: the printed fields, the setups with their
// operations and times, the price rows and lots, and the print picture.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/estimate/timing_types.h"
#include "app/model/settings.h"
#include "app/quote/pricing.h"
#include "app/records/records.h"
#include "app/tooling/materials.h"

namespace quorrel::quote {

struct QuoteContext {
  std::string company;  // empty when none is saved
  std::string terms;    // empty when none are saved
  model::Rates remembered;
  std::string date;  // "December 14, 2026"
  std::optional<records::PrintImage> image;
};

struct QuoteOpData {
  int no = 0;  // running number over all layers of the part, from 1
  std::string description;
  std::string tool;
  std::string rpm;
  std::string feed;
  std::string work;  // "4 holes", "12.35 in, 2 passes"
  double cutSec = 0;
  double rapidSec = 0;
  std::string layerId;
  double sfm = 0;
  double defaultSfm = 0;
  double feedPct = 100;
  double feedPer = 0;
  double defaultFeedPer = 0;
  records::FeedMode feedMode = records::FeedMode::Ipt;
};

struct QuoteSetupData {
  std::string id;
  std::string name;
  std::string machine;
  std::vector<QuoteOpData> ops;  // empty when nothing in the setup is timed
  int toolChanges = 0;
  double toolChangeSec = 0;
  double totalSec = 0;  // the cycle used
  double timedSec = 0;
  double adjustPct = 100;
  double loadSec = 0;
};

struct QuoteData {
  std::string company;
  std::string terms;
  std::string date;
  std::string customer;
  std::string partNo;
  std::string description;
  std::string quoteNo;
  std::string leadTime;
  std::string shipping;
  std::string notes;
  bool dollars = false;
  std::string printName;
  std::string material;
  std::string feedUnit;
  std::vector<QuoteSetupData> setups;
  std::vector<QuoteRow> rows;
  std::vector<LotPrice> lots;
  std::optional<double> laborRate;
  records::QuoteSettings quote;
  std::optional<records::PrintImage> image;
};

// "December 14, 2026"; empty for a month outside 1..12.
std::string longDate(int year, int month, int day);

// A fresh context from the stored settings (company, terms, remembered
// rates) and today's date, without a picture.
QuoteContext quoteContext(const model::SettingsStore& settings, int year, int month, int day);

// The name of a material id in the working table, empty when it has none.
std::string materialName(const tooling::MaterialTable& materials, const std::string& id);

// The quote data of one part. The materials table is the working one the
// estimate reads.
QuoteData quoteData(const records::Project& project, const QuoteContext& context,
                    const tooling::MaterialTable& materials);
// One setup's part of it, from its price row; `no` is the running number of
// the layers before it, and goes on through this setup's.
QuoteSetupData quoteSetupData(const records::Setup& setup, const estimate::SetupTiming& timing,
                              const QuoteRow& row, records::Units units, int& no);
// The same on timings already worked out for the project's setups.
QuoteData quoteData(const records::Project& project, const std::vector<estimate::SetupTiming>& timings,
                    const QuoteContext& context, const tooling::MaterialTable& materials);

// Every setup of the project timed on the working materials table.
std::vector<estimate::SetupTiming> projectTimings(const records::Project& project,
                                                  const tooling::MaterialTable& materials);
// `given` when it holds the timings of the project's setups (one per setup,
// one entry per layer, as the timing queries keep them), else the setups
// timed afresh into `own`.
const std::vector<estimate::SetupTiming>& timingsFor(const records::Project& project,
                                                     const std::vector<estimate::SetupTiming>& given,
                                                     const tooling::MaterialTable& materials,
                                                     std::vector<estimate::SetupTiming>& own);

// Some price row is timed.
bool hasCycleTime(const QuoteData& data);

// Some timed price row has no rate above 0.
bool lacksShopRate(const QuoteData& data);

// One part tab as the quote sees it.
struct QuotePartEntry {
  std::string id;
  bool active = false;
  QuoteData data;
};

// The entries that go on the quote: the timed ones, or all when none is.
std::vector<QuotePartEntry> keepTimedParts(std::vector<QuotePartEntry> entries);

// Labels of tabs left off the quote, "tab <n> (<title>)", from the tab ids
// and titles in tab order and the entries kept.
std::vector<std::string> untimedTabLabels(const std::vector<std::string>& tabIds,
                                          const std::vector<std::string>& titles,
                                          const std::vector<QuotePartEntry>& kept);

// "1 tab has nothing timed and is not on this quote: <labels>." and the
// plural form; empty for no labels.
std::string untimedTabsWarning(const std::vector<std::string>& labels);

// The print canvas's capture, held for the quote: the canvas registers a
// function while a print is shown (it draws the page on white at 1650 px on
// the longer side and encodes it as JPEG) and clears it when the print goes.
class PrintCapture {
 public:
  using Fn = std::function<std::optional<records::PrintImage>()>;
  // Takes what the picture shows now and gives the painting of it, which
  // holds all it needs and may run on any thread (null for no picture).
  using Prepare = std::function<Fn()>;
  void set(Fn capture, Prepare prepare = {});
  void clear();
  // The picture of the print as the canvas shows it; nothing without a
  // registered function, or when it fails or gives an empty picture.
  std::optional<records::PrintImage> capturePrintImage() const;
  // The same picture, taken now and painted by the function given, on any
  // thread; null when there is nothing to take. Without a way to paint it
  // aside, it is painted now.
  Fn preparePrintImage() const;

 private:
  Fn capture_;
  Prepare prepare_;
};

}  // namespace quorrel::quote
