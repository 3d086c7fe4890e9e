#include "app/quote/quote_data.h"

#include <algorithm>

#include "app/base/numbers.h"
#include "app/estimate/setup_time.h"
#include "app/model/units.h"

namespace quorrel::quote {

namespace {

std::string textOf(const std::optional<std::string>& s) { return s.value_or(""); }

// "<n> hole" or "<n> holes"; otherwise "12.35 in, 2 passes" in the display
// length unit.
std::string workText(const estimate::LayerTiming& t, records::Units units) {
  if (t.isHoleTool) return std::to_string(t.holes) + (t.holes == 1 ? " hole" : " holes");
  const model::DisplayUnit& len = model::unitOf(model::QuantityKind::Length, units);
  const int decimals = units == records::Units::Mm ? 1 : 2;
  return model::formatIn(t.pathLengthIn, len, decimals) + " " + std::string(len.label) + ", " +
         std::to_string(t.passes) + (t.passes == 1 ? " pass" : " passes");
}

}  // namespace

std::string longDate(int year, int month, int day) {
  static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
  if (month < 1 || month > 12) return "";
  return std::string(months[month - 1]) + " " + std::to_string(day) + ", " + std::to_string(year);
}

QuoteContext quoteContext(const model::SettingsStore& settings, int year, int month, int day) {
  QuoteContext c;
  c.company = model::loadCompanyName(settings);
  c.terms = model::loadTerms(settings);
  c.remembered = model::loadShopRates(settings);
  c.date = longDate(year, month, day);
  return c;
}

std::string materialName(const tooling::MaterialTable& materials, const std::string& id) {
  for (const auto& row : *materials.rows()) {
    if (row.id == id) return row.name;
  }
  return "";
}

std::vector<estimate::SetupTiming> projectTimings(const records::Project& project,
                                                  const tooling::MaterialTable& materials) {
  std::vector<estimate::SetupTiming> timings;
  timings.reserve(project.setups->size());
  for (const auto& setup : *project.setups) {
    timings.push_back(estimate::setupTimes(*setup, materials, project.materialId, *project.calibrations,
                                           *project.views, *project.sketch));
  }
  return timings;
}

const std::vector<estimate::SetupTiming>& timingsFor(const records::Project& project,
                                                     const std::vector<estimate::SetupTiming>& given,
                                                     const tooling::MaterialTable& materials,
                                                     std::vector<estimate::SetupTiming>& own) {
  const records::SetupList& setups = *project.setups;
  bool fits = given.size() == setups.size();
  for (std::size_t i = 0; fits && i < setups.size(); ++i) {
    fits = given[i].layers.size() == setups[i]->layers->size();
  }
  if (fits) return given;
  own = projectTimings(project, materials);
  return own;
}

QuoteSetupData quoteSetupData(const records::Setup& setup, const estimate::SetupTiming& timing,
                              const QuoteRow& row, records::Units units, int& no) {
  const model::DisplayUnit& feedUnit = model::unitOf(model::QuantityKind::Feed, units);
  QuoteSetupData s;
  s.id = setup.id;
  s.name = setup.name;
  s.machine = setup.machine.name;
  s.toolChanges = timing.toolChanges;
  s.toolChangeSec = base::toSeconds(timing.toolChangeMin);
  s.totalSec = row.cycleSec;
  s.timedSec = row.timedSec;
  s.adjustPct = row.adjustPct;
  s.loadSec = row.loadSec;
  const auto& layers = *setup.layers;
  for (std::size_t j = 0; j < layers.size(); ++j) {
    ++no;  // untimed setups still number their layers
    if (!(row.cycleSec > 0) || j >= timing.layers.size()) continue;
    const records::Layer& layer = *layers[j];
    const estimate::LayerTiming& t = timing.layers[j];
    QuoteOpData op;
    op.no = no;
    op.description = layer.name;
    op.tool = layer.tool.name;
    op.rpm = base::fixedText(t.rpm, 0);
    op.feed = model::formatIn(t.feed, feedUnit);
    op.work = workText(t, units);
    op.cutSec = base::toSeconds(t.cutTimeMin);
    op.rapidSec = base::toSeconds(t.rapidTimeMin);
    op.layerId = layer.id;
    op.sfm = t.sfm;
    op.defaultSfm = t.defaultSfm;
    op.feedPct = layer.feedOverridePct;
    op.feedMode = t.feedMode;
    op.feedPer = t.feedPer;
    op.defaultFeedPer = t.defaultFeedPer;
    // A tap is fed by its pitch when the timing names no feed per turn.
    if (t.feedMode == records::FeedMode::Pitch && !(t.feedPer > 0)) op.feedPer = layer.tool.pitch.value_or(0);
    s.ops.push_back(std::move(op));
  }
  return s;
}

QuoteData quoteData(const records::Project& project, const QuoteContext& context,
                    const tooling::MaterialTable& materials) {
  return quoteData(project, projectTimings(project, materials), context, materials);
}

QuoteData quoteData(const records::Project& project, const std::vector<estimate::SetupTiming>& given,
                    const QuoteContext& context, const tooling::MaterialTable& materials) {
  const records::QuoteSettings& q = project.quote ? *project.quote : records::defaultQuoteSettings();
  const records::SetupList& setups = *project.setups;
  std::vector<estimate::SetupTiming> own;
  const std::vector<estimate::SetupTiming>& timings = timingsFor(project, given, materials, own);
  QuotePricing pricing = buildQuoteRows(setups, timings, q, context.remembered);

  QuoteData d;
  d.company = context.company;
  d.terms = context.terms;
  d.date = context.date;
  d.customer = textOf(q.customer);
  d.partNo = textOf(q.partNo);
  d.description = textOf(q.description);
  d.quoteNo = textOf(q.quoteNo);
  d.leadTime = textOf(q.leadTime);
  d.shipping = textOf(q.shipping);
  d.notes = textOf(q.notes);
  d.dollars = q.shopDollars.value_or(false);
  d.printName = textOf(project.pdfName);
  d.material = materialName(materials, project.materialId);
  const model::DisplayUnit& feedUnit = model::unitOf(model::QuantityKind::Feed, project.units);
  d.feedUnit = std::string(feedUnit.label);

  int no = 0;
  for (std::size_t i = 0; i < setups.size(); ++i) {
    d.setups.push_back(quoteSetupData(*setups[i], timings[i], pricing.rows[i], project.units, no));
  }

  d.rows = std::move(pricing.rows);
  d.lots = std::move(pricing.lots);
  d.laborRate = pricing.laborRate;
  d.quote = q;
  d.image = context.image;
  return d;
}

bool hasCycleTime(const QuoteData& data) {
  return std::any_of(data.rows.begin(), data.rows.end(), [](const QuoteRow& r) { return r.cycleSec > 0; });
}

bool lacksShopRate(const QuoteData& data) {
  return std::any_of(data.rows.begin(), data.rows.end(),
                     [](const QuoteRow& r) { return r.cycleSec > 0 && !(r.rate > 0); });
}

std::vector<QuotePartEntry> keepTimedParts(std::vector<QuotePartEntry> entries) {
  std::vector<QuotePartEntry> timed;
  for (auto& e : entries) {
    if (hasCycleTime(e.data)) timed.push_back(std::move(e));
  }
  return timed.empty() ? entries : timed;
}

std::vector<std::string> untimedTabLabels(const std::vector<std::string>& tabIds,
                                          const std::vector<std::string>& titles,
                                          const std::vector<QuotePartEntry>& kept) {
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < tabIds.size(); ++i) {
    const bool onQuote =
        std::any_of(kept.begin(), kept.end(), [&](const QuotePartEntry& e) { return e.id == tabIds[i]; });
    if (onQuote) continue;
    labels.push_back("tab " + std::to_string(i + 1) + " (" + (i < titles.size() ? titles[i] : "") + ")");
  }
  return labels;
}

std::string untimedTabsWarning(const std::vector<std::string>& labels) {
  if (labels.empty()) return "";
  std::string joined;
  for (const auto& l : labels) joined += (joined.empty() ? "" : ", ") + l;
  if (labels.size() == 1) return "1 tab has nothing timed and is not on this quote: " + joined + ".";
  return std::to_string(labels.size()) + " tabs have nothing timed and are not on this quote: " + joined +
         ".";
}

void PrintCapture::set(Fn capture, Prepare prepare) {
  capture_ = std::move(capture);
  prepare_ = std::move(prepare);
}

void PrintCapture::clear() {
  capture_ = nullptr;
  prepare_ = nullptr;
}

namespace {

// A failed capture leaves the picture off; the document goes on.
std::optional<records::PrintImage> checkedPicture(const PrintCapture::Fn& capture) {
  if (!capture) return std::nullopt;
  try {
    auto image = capture();
    if (!image || !image->jpeg || image->jpeg->empty() || image->width <= 0 || image->height <= 0)
      return std::nullopt;
    return image;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<records::PrintImage> PrintCapture::capturePrintImage() const {
  return checkedPicture(capture_);
}

PrintCapture::Fn PrintCapture::preparePrintImage() const {
  if (!prepare_) {
    if (!capture_) return nullptr;
    return [image = capturePrintImage()] { return image; };
  }
  Fn paint;
  try {
    paint = prepare_();
  } catch (...) {
    return nullptr;
  }
  if (!paint) return nullptr;
  return [paint = std::move(paint)] { return checkedPicture(paint); };
}

}  // namespace quorrel::quote
