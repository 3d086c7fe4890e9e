/*
 * Holds the window's decisions as free functions that work on the arguments given and change none
 * of them; acting on the result is left to the caller. The work checks supply the yes-or-no inputs
 * that the open, close and fresh-part rules take. The toolbar model turns the state into labels
 * and enabled flags. The terms functions form a pair: the record one writes is what the other
 * accepts.
 */
#include "app/frame/frame_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/base/file_names.h"
#include "app/base/text.h"
#include "app/model/json_io.h"
#include "app/print/print_rules.h"
#include "app/store/factories.h"
#include "app/store/store_selectors.h"

namespace quorrel::frame {

using store::Mode;
using store::State;

bool isQuoteFileName(std::string_view name) {
  const std::string ext = base::fileExtension(name);
  return ext == "qplan" || ext == "json";
}

// Results are indexes into the given list. The first quote file wins and everything else is
// ignored: a.pdf, b.qplan, c.json gives quoteFile 1 and no prints. Without a quote file all prints
// are taken in order, and unknown types are passed over.
DropPlan planDrop(const std::vector<DroppedName>& files) {
  DropPlan plan;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (isQuoteFileName(files[i].name)) {
      plan.quoteFile = i;
      plan.prints.clear();
      return plan;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const DroppedName& f = files[i];
    if (base::fileExtension(f.name) == "pdf" || print::isPictureFile(f.name, f.mediaType))
      plan.prints.push_back(i);
  }
  return plan;
}

// Work means a sketch, a feature on a layer, or a lathe stock or profile. Empty setups and layers,
// an open print or a page scale do not count.
bool hasWork(const State& s) {
  if (!s.sketch->empty()) return true;
  for (const auto& setup : *s.setups) {
    for (const auto& layer : *setup->layers) {
      if (!layer->features->empty()) return true;
      if (layer->lathe && (layer->lathe->stock || layer->lathe->profile)) return true;
    }
  }
  return false;
}

// A second part counts as work even when it is empty.
bool hasQuoteWork(const State& s) { return s.parts->size() > 1 || hasWork(s); }

// A print being awaited is checked first, so existing work is then kept without asking.
OpenMode openModeFor(bool awaitingPrint, bool work) {
  if (awaitingPrint) return OpenMode::KeepWork;
  return work ? OpenMode::Ask : OpenMode::ClearWork;
}

bool isFreshPart(bool printOpen, bool awaitingPrint, bool work) {
  return !printOpen && !awaitingPrint && !work;
}

// The quote number names the file only when there are several parts and it is not blank; otherwise
// the print's name does. Each run of other characters becomes one underscore: "Q 12 / 3" gives
// "Q_12_3".
std::string quoteFileBaseName(std::size_t partCount, const std::optional<std::string>& quoteNo,
                              const std::optional<std::string>& pdfName) {
  std::string raw;
  if (partCount > 1 && quoteNo) raw = base::trimText(*quoteNo);
  if (raw.empty()) raw = base::stripPrintExtension(pdfName.value_or("quote"));
  std::string out;
  bool inRun = false;
  for (const char c : raw) {
    const auto u = static_cast<unsigned char>(c);
    // The test below 0x80 turns away the bytes of accented letters whatever the locale says, and a
    // multi-byte letter collapses into a single underscore.
    const bool keep = u < 0x80 && (std::isalnum(u) || c == '_' || c == '.' || c == '-');
    if (keep) {
      out.push_back(c);
      inRun = false;
    } else if (!inRun) {
      out.push_back('_');
      inRun = true;
    }
  }
  // A print named ".pdf" would otherwise give the hidden file ".qplan".
  return out.empty() ? std::string("quote") : out;
}

bool shouldRefuseClose(bool dirty, bool quoteWork, bool confirmed) {
  return !confirmed && dirty && quoteWork;
}

namespace {

bool pageHasScale(const State& s) { return s.calibrations->count(s.page) > 0; }

}  // namespace

ToolbarModel toolbarModel(const State& s) {
  ToolbarModel m;
  const bool loaded = s.pageCount > 0;
  const std::pair<Mode, const char*> modes[] = {{Mode::Pan, "Select"}, {Mode::Measure, "Measure"}};
  for (const auto& [mode, label] : modes) {
    ModeButtonModel b;
    b.mode = mode;
    b.label = label;
    const bool needsScale = mode == Mode::Measure;
    b.enabled = loaded && (!needsScale || pageHasScale(s));
    b.pressed = s.mode == mode;
    // Shown only with a print loaded, as otherwise there is no page to calibrate.
    if (loaded && !b.enabled) b.tooltip = "Calibrate this page first";
    m.modes.push_back(std::move(b));
  }
  if (const auto layer = store::activeLayer(s)) {
    const bool holes = store::isHoleLayer(*layer);
    m.clearLabel = holes ? "Clear holes" : "Clear paths";
    // The clear button follows one kind of feature, so a layer holding only other kinds leaves it
    // disabled.
    const auto kind = holes ? records::FeatureKind::Holes : records::FeatureKind::Freehand;
    m.clearEnabled = !layer->locked &&
                     std::any_of(layer->features->begin(), layer->features->end(),
                                 [&](const records::Ref<records::Feature>& f) { return f->kind == kind; });
  } else {
    m.clearLabel = "Clear paths";
  }
  m.undoEnabled = s.canUndo;
  m.redoEnabled = s.canRedo;
  m.sightLines = s.sightLines;
  m.zoomOutEnabled = canZoomOut(s.uiZoom);
  m.zoomInEnabled = canZoomIn(s.uiZoom);
  m.panels = s.panels;
  m.units = s.units;
  return m;
}

// Pressing the active mode again returns to Pan, so Pan itself cannot be switched off.
Mode modeAfterPress(Mode current, Mode pressed) {
  if (current == pressed) return Mode::Pan;
  return pressed;
}

std::string panelToggleTooltip(std::string_view label, bool shown) {
  return std::string(shown ? "Hide" : "Show") + " the " + base::lowerAscii(label) +
         " panel to give the print more room";
}

// The margins absorb rounding: 0.6000001 already counts as the lower end and 1.2999999 as the
// upper.
bool canZoomOut(double zoom) { return zoom > 0.61; }
bool canZoomIn(double zoom) { return zoom < 1.29; }

// A missing, damaged or differently shaped record counts as not accepted, and so does one for
// another version; changing kTermsVersion therefore voids earlier acceptances.
bool termsAccepted(const std::optional<std::string>& storedText) {
  if (!storedText) return false;
  const auto json = model::parseJsonText(*storedText);
  if (!json || !json->is_object()) return false;
  const auto it = json->find("version");
  return it != json->end() && it->is_string() && it->get<std::string>() == kTermsVersion;
}

std::string isoUtcMs(std::int64_t utcMs) {
  // Rounds down before 1970 too, keeping the milliseconds in 0 to 999: -1 gives second -1 and 999
  // ms, where plain division would give 0 and -1.
  const std::int64_t secs = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
  const int ms = static_cast<int>(utcMs - secs * 1000);
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

std::string termsRecordText(std::int64_t utcMs) {
  model::Json record = model::Json::object();
  record["version"] = std::string(kTermsVersion);
  record["at"] = isoUtcMs(utcMs);
  return model::dumpCompact(record);
}

// A stored company name or rate is enough to skip the welcome, even if it was never marked as
// shown.
bool isFirstRun(bool welcomed, std::string_view companyName, const model::Rates& rates) {
  return !welcomed && companyName.empty() && rates.empty();
}

}  // namespace quorrel::frame
