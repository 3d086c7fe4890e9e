#pragma once
// The frame's decisions as plain functions: which dropped files open, how a
// print opens over existing work, the quote file's name, the close guard,
// the toolbar's enabled states, the interface zoom steps, the terms record
// and the first run. No Qt here, so each is tested as a table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/settings.h"
#include "app/store/store_state.h"

namespace quorrel::frame {

// --- drops -----------------------------------------------------------------

struct DroppedName {
  std::string name;
  std::string mediaType;
};

// What a drop opens: the first quote file alone, else the prints in order
// (indexes into the dropped list); files of any other kind are ignored.
struct DropPlan {
  std::optional<std::size_t> quoteFile;
  std::vector<std::size_t> prints;
  friend bool operator==(const DropPlan&, const DropPlan&) = default;
};
DropPlan planDrop(const std::vector<DroppedName>& files);

// A name ending in .qplan or .json, any case.
bool isQuoteFileName(std::string_view name);

// --- work and opening ------------------------------------------------------

// The project has a stock shape, or a layer with a traced feature, a lathe
// stock or a lathe profile.
bool hasWork(const store::State& s);
// More than one part, or work.
bool hasQuoteWork(const store::State& s);

enum class OpenMode { KeepWork, ClearWork, Ask };
// One print over the current part: an awaited print keeps the work, no work
// clears, otherwise the user is asked.
OpenMode openModeFor(bool awaitingPrint, bool work);

// A part that takes the first of several prints itself.
bool isFreshPart(bool printOpen, bool awaitingPrint, bool work);

// --- the quote file ----------------------------------------------------------

// The quote number (trimmed) when there are several parts and it is not
// blank, else the print name without its extension, else "quote"; each run
// of characters outside [A-Za-z0-9_.-] becomes one "_".
std::string quoteFileBaseName(std::size_t partCount, const std::optional<std::string>& quoteNo,
                              const std::optional<std::string>& pdfName);

// The close request is refused (and the user asked) only over unsaved work
// that the user has not chosen to drop.
bool shouldRefuseClose(bool dirty, bool quoteWork, bool confirmed);

// --- toolbar -----------------------------------------------------------------

struct ModeButtonModel {
  store::Mode mode = store::Mode::Pan;
  std::string label;
  bool enabled = false;
  bool pressed = false;
  std::string tooltip;  // the reason when disabled
};

struct ToolbarModel {
  std::vector<ModeButtonModel> modes;
  std::string clearLabel;  // "Clear holes" or "Clear paths"
  bool clearEnabled = false;
  bool undoEnabled = false;
  bool redoEnabled = false;
  bool sightLines = false;
  bool zoomOutEnabled = false;
  bool zoomInEnabled = false;
  store::PanelsShown panels;
  records::Units units = records::Units::In;
};
ToolbarModel toolbarModel(const store::State& s);

// The mode a press of a mode button sets: pressing the pressed Measure goes
// back to pan; pressing the pressed Select keeps pan.
store::Mode modeAfterPress(store::Mode current, store::Mode pressed);

// "Hide the layers panel to give the print more room" and the Show form.
std::string panelToggleTooltip(std::string_view label, bool shown);

bool canZoomOut(double zoom);
bool canZoomIn(double zoom);

// --- terms and first run -----------------------------------------------------

inline constexpr std::string_view kTermsKey = "qrl.terms.v1";
inline constexpr std::string_view kTermsVersion = "2026-12-06";

// True only for a readable record of the current version.
bool termsAccepted(const std::optional<std::string>& storedText);
// The stored record for an acceptance at `utcMs` (milliseconds since 1970).
std::string termsRecordText(std::int64_t utcMs);
// 2026-12-14T08:30:00.000Z
std::string isoUtcMs(std::int64_t utcMs);

// No first-run mark, no company name and no remembered shop rate.
bool isFirstRun(bool welcomed, std::string_view companyName, const model::Rates& rates);

}  // namespace quorrel::frame
