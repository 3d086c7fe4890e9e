#pragma once
// The operations table as plain rows: per setup a heading, its layers, the
// total with tool changes and the cycle adjustment; then the part total. The
// column widths the user dragged, read and written tolerantly. And the part
// check list shown under the table.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/quote/checks.h"
#include "app/store/store_state.h"
#include "app/store/store_timing.h"

namespace quorrel::tooling {
class MaterialTable;
}

namespace quorrel::panels::setup {

struct OpsColumn {
  const char* key;
  const char* heading;
  int width;
  bool right;
};
inline constexpr std::size_t kOpsColumnCount = 11;
inline constexpr std::size_t kTimeColumn = 10;
extern const std::array<OpsColumn, kOpsColumnCount> operationsTableColumns;
inline constexpr int minColumnWidth = 36;

// The heading shown: the feed and path headings carry their unit label.
std::string columnHeading(std::size_t column, records::Units units);

enum class OpsRowKind { Heading, Layer, Total, Adjust, Part };

struct OpsRow {
  OpsRowKind kind = OpsRowKind::Layer;
  std::string setupId;
  std::string layerId;
  // Heading: the setup's name and "on {machine}".
  std::string setupName;
  std::string machineName;
  // Layer.
  int number = 0;
  std::string name;
  std::string color;
  bool active = false;
  bool canUp = false;
  bool canDown = false;
  // The eleven cells (no. and description are drawn by their own widgets).
  std::array<std::string, kOpsColumnCount> cells;
  // Total, adjust and part rows: the spanning text; adjust: the text after
  // the percent field.
  std::string text;
  std::string after;
  double percent = 100;
  std::optional<double> storedPercent;
  friend bool operator==(const OpsRow&, const OpsRow&) = default;
};

std::vector<OpsRow> buildOpsRows(const store::State& s, const store::SetupTimings& timings);

// The rows of one setup (heading, layers, total, and the adjustment when
// something is timed), its layers numbered from `firstNumber`, with its
// timed seconds and its total after the adjustment.
struct SetupRows {
  std::vector<OpsRow> rows;
  double timedSec = 0;
  double adjustedSec = 0;
};
SetupRows buildSetupRows(const records::Setup& setup, const estimate::SetupTiming* timing, int firstNumber,
                         const std::string& activeId, records::Units units);
// The last row: the cycle time per part.
OpsRow partRow(double adjustedSum, double timedSum);
// The id of the layer being worked on, empty when there is none.
std::string activeLayerIdOf(const store::State& s);

// "{name} total, with {n} tool change(s) at {s} sec ({m:ss})".
std::string totalText(std::string_view setupName, int toolChanges, double toolChangeSec,
                      double toolChangeSeconds);

// The percent a typed number stores: above 0, else nothing (a blank, 0 or
// a negative removes the adjustment). A text that is no number stores
// nothing at all: its box says why.
std::optional<double> cycleAdjustFromTyped(std::optional<double> typed);

// Widths in column order: the stored width when it is a finite number (held
// to at least minColumnWidth and made whole), else the default.
std::array<int, kOpsColumnCount> columnWidths(const std::map<std::string, double>& stored);
// The width after dragging a grip by dx screen pixels with the table drawn
// at `zoom`: the edge follows the pointer on screen and the width is kept
// unzoomed, so it reads the same at another zoom. The Time column's grip is
// on its left edge, so it grows leftward.
int draggedWidth(std::size_t column, int startWidth, double dx, double zoom = 1);
// The widths on screen at the interface zoom, before fitting to the room.
std::array<int, kOpsColumnCount> zoomedWidths(const std::array<int, kOpsColumnCount>& widths, double zoom);
// The widths as the table shows them in `room` pixels: when they add up to
// less, each column takes its share of the rest in proportion to its width,
// so the columns fill the panel and the Time column follows the others.
// Wider tables keep their widths and scroll.
std::array<int, kOpsColumnCount> fittedWidths(const std::array<int, kOpsColumnCount>& widths, int room);
// The entries of the stored setting that size a column: an entry that gives
// a column its default width sizes nothing (older versions stored every
// width on each drag). Keys that are no column are carried along.
std::map<std::string, double> sizedWidths(const std::map<std::string, double>& stored);
// The stored entries with the width the user dragged one column to; the
// other columns keep their entries, or their lack of one.
std::map<std::string, double> storeWidth(const std::map<std::string, double>& stored, std::size_t column,
                                         int width);
// The stored entries without the column's width (back to its default).
std::map<std::string, double> resetWidth(const std::map<std::string, double>& stored, std::size_t column);

// The part's check list as the table shows it: the heading and the lines,
// each with the layer it links to.
struct CheckListView {
  std::string heading;  // empty: nothing to show
  std::vector<quorrel::quote::CheckItem> items;
  friend bool operator==(const CheckListView&, const CheckListView&) = default;
};
// `timings`: the setups' timings already worked out, if any.
CheckListView partCheckList(const store::State& s, const records::Project& project,
                            const tooling::MaterialTable& materials, const model::Rates& rates,
                            const store::SetupTimings* timings = nullptr);

}  // namespace quorrel::panels::setup
