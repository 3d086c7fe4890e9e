/*
 * Turns the setups and their timings into the finished text rows of the operations table, does the
 * arithmetic for its column widths, and gathers the part's check list. Rows are built one setup at
 * a time; buildOpsRows carries the layer number and the timed and adjusted sums from setup to
 * setup and closes with the part row. Widths start from the stored map, are kept unzoomed, and are
 * zoomed and then fitted to the room only for display. The functions hold no state between calls,
 * so results depend on the arguments alone.
 */
#include "app/panels/setup/ops_table_vm.h"

#include <cmath>
#include <string>

#include "app/base/numbers.h"
#include "app/model/number_meanings.h"
#include "app/model/units.h"
#include "app/print/print_facts.h"
#include "app/quote/pricing.h"
#include "app/quote/quote_queries.h"
#include "app/store/store_selectors.h"
#include "app/tooling/feeds.h"
#include "app/ui/number_field_model.h"
#include "app/ui/ui_scale.h"

namespace quorrel::panels::setup {

// The order is a contract: rows fill their cells by index (cells[10] is the time), and kTimeColumn
// points at the last entry. The keys name the stored widths, so renaming one leaves a user's saved
// width unread.
const std::array<OpsColumn, kOpsColumnCount> operationsTableColumns = {{
    {"no", "No.", 76, false},
    {"description", "Description", 230, false},
    {"tool", "Tool", 230, false},
    {"rpm", "RPM", 64, true},
    {"feed", "Feed", 92, true},
    {"path", "Path", 76, true},
    {"passes", "Passes", 64, true},
    {"holes", "Holes", 56, true},
    {"cut", "Cut", 60, true},
    {"rapid", "Rapid", 60, true},
    {"time", "Time", 72, true},
}};

std::string columnHeading(std::size_t column, records::Units units) {
  const OpsColumn& c = operationsTableColumns.at(column);
  // The string_view makes the comparisons below compare characters; two const char pointers would
  // compare addresses.
  const std::string_view key = c.key;
  if (key == "feed") return "Feed, " + std::string(model::unitOf(model::QuantityKind::Feed, units).label);
  if (key == "path") return "Path, " + std::string(model::unitOf(model::QuantityKind::Length, units).label);
  return c.heading;
}

// The two similar arguments differ: toolChangeSec is the time of one change, toolChangeSeconds
// that of all of them together. Swapping them would still compile.
std::string totalText(std::string_view setupName, int toolChanges, double toolChangeSec,
                      double toolChangeSeconds) {
  return std::string(setupName) + " total, with " + std::to_string(toolChanges) +
         (toolChanges == 1 ? " tool change" : " tool changes") + " at " + base::shortestText(toolChangeSec) +
         " sec (" + tooling::formatMinSec(toolChangeSeconds) + ")";
}

SetupRows buildSetupRows(const records::Setup& setup, const estimate::SetupTiming* timing, int firstNumber,
                         const std::string& activeId, records::Units units) {
  SetupRows out;
  std::vector<OpsRow>& rows = out.rows;
  const model::DisplayUnit& feedUnit = model::unitOf(model::QuantityKind::Feed, units);
  const model::DisplayUnit& lenUnit = model::unitOf(model::QuantityKind::Length, units);
  const int pathDp = units == records::Units::Mm ? 1 : 2;
  // Starts one below because each layer increments before it takes its number, so the first one
  // gets firstNumber itself.
  int number = firstNumber - 1;
  OpsRow head;
  head.kind = OpsRowKind::Heading;
  head.setupId = setup.id;
  head.setupName = setup.name;
  head.machineName = setup.machine.name;
  rows.push_back(std::move(head));

  double cut = 0;
  double rapid = 0;
  const records::LayerList& layers = *setup.layers;
  for (std::size_t li = 0; li < layers.size(); ++li) {
    const records::Layer& layer = *layers[li];
    OpsRow row;
    row.kind = OpsRowKind::Layer;
    row.setupId = setup.id;
    row.layerId = layer.id;
    row.number = ++number;
    row.name = layer.name;
    row.color = layer.color;
    row.active = layer.id == activeId;
    row.canUp = li > 0;
    row.canDown = li + 1 < layers.size();
    // Timings are matched to layers by position, not by id, so both lists must be in the same
    // order. A layer without a timing keeps its tool, feed and count cells blank, while its three
    // time cells are formatted from 0.
    const estimate::LayerTiming* t = timing && li < timing->layers.size() ? &timing->layers[li] : nullptr;
    // Seconds are rounded per layer before they are summed, so the rows
    // always add up to the totals.
    const double cutSec = t ? base::toSeconds(t->cutTimeMin) : 0;
    const double rapidSec = t ? base::toSeconds(t->rapidTimeMin) : 0;
    cut += cutSec;
    rapid += rapidSec;
    if (t) {
      row.cells[2] = t->tool.name;
      row.cells[3] = base::fixedText(t->rpm, 0);
      row.cells[4] = model::formatIn(t->feed, feedUnit);
      // A hole tool fills Holes and leaves Path and Passes blank; other tools do the reverse.
      if (!t->isHoleTool) {
        row.cells[5] = model::formatIn(t->pathLengthIn, lenUnit, pathDp);
        row.cells[6] = std::to_string(t->passes);
      } else {
        row.cells[7] = std::to_string(t->holes);
      }
    }
    row.cells[8] = tooling::formatMinSec(cutSec);
    row.cells[9] = tooling::formatMinSec(rapidSec);
    row.cells[10] = tooling::formatMinSec(cutSec + rapidSec);
    rows.push_back(std::move(row));
  }
  if (rows.back().kind == OpsRowKind::Layer) rows.back().canDown = false;

  const double toolChange = timing ? base::toSeconds(timing->toolChangeMin) : 0;
  // The total's Time cell includes the tool changes, which have no column of their own. With 100 s
  // cutting, 20 s rapid and 30 s of changes it shows 150 s, more than the Cut and Rapid cells
  // beside it add up to.
  const double timed = cut + rapid + toolChange;
  const double percent = quorrel::quote::cycleAdjustOf(setup);
  const double total = quorrel::quote::adjustedCycleSeconds(timed, percent);
  OpsRow totalRow;
  totalRow.kind = OpsRowKind::Total;
  totalRow.setupId = setup.id;
  totalRow.text =
      totalText(setup.name, timing ? timing->toolChanges : 0, setup.machine.toolChangeSec, toolChange);
  totalRow.cells[8] = tooling::formatMinSec(cut);
  totalRow.cells[9] = tooling::formatMinSec(rapid);
  totalRow.cells[10] = tooling::formatMinSec(timed);
  rows.push_back(std::move(totalRow));

  // A setup with nothing timed gets no adjustment row, so the number of rows in a block depends on
  // its timing as well as on its layers.
  if (timed > 0) {
    OpsRow adjust;
    adjust.kind = OpsRowKind::Adjust;
    adjust.setupId = setup.id;
    adjust.setupName = setup.name;
    adjust.text = "Adjust the " + setup.name + " cycle time to";
    adjust.percent = percent;
    // Kept beside the percent used in the calculation so that a setup with no adjustment stored
    // can be told from one that has a figure.
    adjust.storedPercent = setup.cycleAdjustPct;
    adjust.after = std::string("% of what was timed.") +
                   (percent == 100 ? " 100 leaves it as timed." : " The quote uses the figure at the right.");
    adjust.cells[10] = tooling::formatMinSec(total);
    rows.push_back(std::move(adjust));
  }
  out.timedSec = timed;
  out.adjustedSec = total;
  return out;
}

OpsRow partRow(double adjustedSum, double timedSum) {
  OpsRow part;
  part.kind = OpsRowKind::Part;
  part.text = "Cycle time per part";
  // Compares the sums, not the settings: adjustments in two setups that cancel out, say 10 s more
  // and 10 s less, show no note.
  if (adjustedSum != timedSum) {
    part.text += " (timed " + tooling::formatMinSec(timedSum) + ", with your adjustments)";
  }
  part.cells[10] = tooling::formatMinSec(adjustedSum);
  return part;
}

std::string activeLayerIdOf(const store::State& s) {
  const records::Ref<records::Layer> active = store::activeLayer(s);
  return active ? active->id : std::string();
}

std::vector<OpsRow> buildOpsRows(const store::State& s, const store::SetupTimings& timings) {
  std::vector<OpsRow> rows;
  double adjustedSum = 0;
  double timedSum = 0;
  int number = 1;
  const std::string activeId = activeLayerIdOf(s);
  const records::Ref<records::Setup> activeSetup = store::activeSetup(s);
  for (std::size_t si = 0; si < s.setups->size(); ++si) {
    const records::Ref<records::Setup>& ref = (*s.setups)[si];
    const records::Setup& setup = *ref;
    // Setups past the end of the timings are built with none and count as 0 s. Only the active
    // setup receives the active layer's id.
    SetupRows block = buildSetupRows(setup, si < timings.size() ? &timings[si] : nullptr, number,
                                     ref == activeSetup ? activeId : std::string(), s.units);
    // Numbering runs on through the part: after a first setup with 3 layers, the next one starts
    // at 4.
    number += static_cast<int>(setup.layers->size());
    adjustedSum += block.adjustedSec;
    timedSum += block.timedSec;
    rows.insert(rows.end(), std::make_move_iterator(block.rows.begin()),
                std::make_move_iterator(block.rows.end()));
  }
  rows.push_back(partRow(adjustedSum, timedSum));
  return rows;
}

std::optional<double> cycleAdjustFromTyped(std::optional<double> typed) {
  return model::cycleAdjustPctOf(typed);
}

std::array<int, kOpsColumnCount> columnWidths(const std::map<std::string, double>& stored) {
  std::array<int, kOpsColumnCount> out{};
  for (std::size_t i = 0; i < kOpsColumnCount; ++i) {
    out[i] = operationsTableColumns[i].width;
    auto it = stored.find(operationsTableColumns[i].key);
    // A hand-edited or damaged entry must not give a column no width.
    if (it != stored.end() && std::isfinite(it->second)) {
      // The cap comes before the cast because converting a double too large for int is undefined.
      // A stored 12 gives 36, 99.5 gives 100 and 5e9 gives 1000000.
      out[i] = std::max(minColumnWidth, static_cast<int>(base::roundHalfUp(std::min(it->second, 1e6))));
    }
  }
  return out;
}

int draggedWidth(std::size_t column, int startWidth, double dx, double zoom) {
  // Written as a negated test so that NaN is caught too; the division below then has a usable
  // zoom.
  if (!(zoom > 0) || !std::isfinite(zoom)) zoom = 1;
  const double screenDx = column == kTimeColumn ? -dx : dx;
  // For the Time column starting at 72, a drag of -30 pixels at zoom 1.5 becomes +20 unzoomed,
  // giving 92.
  const double w = startWidth + screenDx / zoom;
  if (!std::isfinite(w)) return startWidth;
  return std::max(minColumnWidth, static_cast<int>(base::roundHalfUp(std::min(w, 1e6))));
}

std::array<int, kOpsColumnCount> zoomedWidths(const std::array<int, kOpsColumnCount>& widths, double zoom) {
  const ui::UiScale scale(zoom);
  std::array<int, kOpsColumnCount> out{};
  for (std::size_t i = 0; i < kOpsColumnCount; ++i) out[i] = scale.px(widths[i]);
  return out;
}

std::array<int, kOpsColumnCount> fittedWidths(const std::array<int, kOpsColumnCount>& widths, int room) {
  long total = 0;
  for (int w : widths) total += w;
  // Also keeps a total of zero from reaching the division below.
  if (total <= 0 || room <= total) return widths;
  // Running sums rounded, so the shares add up to the room exactly.
  std::array<int, kOpsColumnCount> out{};
  long before = 0;
  int placed = 0;
  for (std::size_t i = 0; i < kOpsColumnCount; ++i) {
    before += widths[i];
    // Each width is the distance between two rounded edges. The default widths total 1080; in a
    // room of 1200 the first edges fall at 84 and 340, giving widths of 84 and 256, and the last
    // edge lands on 1200.
    const int edge = static_cast<int>(base::roundHalfUp(static_cast<double>(before) * room / total));
    out[i] = edge - placed;
    placed = edge;
  }
  return out;
}

std::map<std::string, double> sizedWidths(const std::map<std::string, double>& stored) {
  std::map<std::string, double> out = stored;
  const std::array<int, kOpsColumnCount> widths = columnWidths(stored);
  for (std::size_t i = 0; i < kOpsColumnCount; ++i) {
    // The comparison uses the width as read, so a stored 76.3 for the first column counts as its
    // default 76 and is dropped, as is an entry that is not finite.
    if (widths[i] == operationsTableColumns[i].width) out.erase(operationsTableColumns[i].key);
  }
  return out;
}

std::map<std::string, double> storeWidth(const std::map<std::string, double>& stored, std::size_t column,
                                         int width) {
  std::map<std::string, double> out = stored;
  out[operationsTableColumns.at(column).key] = width;
  // Dragging a column back to exactly its default width therefore leaves no entry, the same as
  // resetting it.
  return sizedWidths(out);
}

std::map<std::string, double> resetWidth(const std::map<std::string, double>& stored, std::size_t column) {
  std::map<std::string, double> out = stored;
  out.erase(operationsTableColumns.at(column).key);
  return out;
}

CheckListView partCheckList(const store::State& s, const records::Project& project,
                            const tooling::MaterialTable& materials, const model::Rates& rates,
                            const store::SetupTimings* timings) {
  const quorrel::quote::PrintCheckInputs in = quorrel::quote::printCheckInputsOf(s);
  quorrel::quote::PartChecks part;
  part.active = true;
  part.checks = timings ? quorrel::quote::projectChecks(project, *timings, materials, rates)
                        : quorrel::quote::projectChecks(project, materials, rates);
  const auto groups = quorrel::quote::checkListGroups(quorrel::quote::CheckScope::Part,
                                                      quorrel::quote::printCheckItems(in), {part});
  CheckListView view;
  // The groups are joined into one list in the order they come, and their boundaries are not kept.
  for (const auto& g : groups) view.items.insert(view.items.end(), g.items.begin(), g.items.end());
  if (!view.items.empty()) {
    view.heading =
        quorrel::quote::checkCountText(static_cast<int>(view.items.size()), quorrel::quote::CheckScope::Part);
  }
  return view;
}

}  // namespace quorrel::panels::setup
