#pragma once
// The two default machines and the catalogue of cutting tools, generated once
// from formulas and the standard drill, thread and port tables, with the
// tap-drill and tapped-hole rules. Catalogue ids and names are stored in
// quote files, so their texts must never drift.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/records/records.h"
#include "app/records/records_tooling.h"

namespace quorrel::tooling {

// ---------------------------------------------------------------- machines

// Default Mill and Default Lathe, in that order, already filled.
std::span<const records::Machine> defaultMachines();
// The default machine of a type. A reader of a stored machine starts from it
// so keys the file lacks take its values (no time can come out as NaN).
const records::Machine& defaultMachineFor(records::MachineType type);
// A copy whose tap dwell, pauses and tool-change position are set where they
// were absent or null; a 0 stays 0.
records::Machine withMachineDefaults(records::Machine machine);

// ---------------------------------------------------------------- tool types

using records::toolTypes;  // the 13 types in menu order
// "Face mill", ...; "Tool" for a type outside the 13.
std::string_view toolTypeLabel(records::ToolType type);

// ---------------------------------------------------------------- size texts

// Inches as a whole number and a reduced 64ths fraction: 1.5 -> "1-1/2",
// 0.25 -> "1/4", 3 -> "3". "" for a negative or non-finite value.
std::string inchFraction(double x);
// Four decimals without the leading zero: 0.25 -> ".2500".
std::string decimalInchText(double x);
// A size as a tool's name gives it, in the display unit: millimetres to at
// most two decimals ("6.35 mm"), or inches with two to four decimals and no
// mark ("0.10", "1.0", "0.0625").
std::string sizeInUnits(double inches, records::Units units);

// ---------------------------------------------------------------- catalogue

// The 646 catalogue tools in catalogue order; built on first use, never
// changed afterwards (pointers into it stay valid for the whole run).
const std::vector<records::Tool>& toolCatalog();
// A fresh build of the same list (toolCatalog() keeps one).
std::vector<records::Tool> buildToolCatalog();
// The catalogue tool with this id, or nullptr.
const records::Tool* findCatalogTool(std::string_view id);
// The first catalogue tool of a type, or nullptr.
const records::Tool* firstCatalogToolOfType(records::ToolType type);

// The tool's name once its diameter becomes `inches`. A name the program
// gave it for its old size (its catalogue name, or a size and the kind of
// tool) follows the size: the catalogue's name of that type and size when
// there is one, else the size in the display unit and the kind of tool
// ("6.8 mm drill"). A name of the user's own, a size of 0 and the tools whose
// names carry a thread or no size (taps, thread mills, port tools, bore bars,
// turning and custom tools) keep the name.
std::string nameForSize(const records::Tool& tool, double inches, records::Units units);

bool isMetricDrill(const records::Tool& tool);
bool isMetricTap(const records::Tool& tool);

// The drill for a tap: the nearest drill of the tap's system within 2 % of
// the target, else a made-up drill of exactly the target size.
records::Tool pickTapDrill(const records::Tool& tap, std::span<const records::Tool> drills = toolCatalog());

struct TappedHoleDepths {
  double spot = 0;
  double drill = 0;
  double tap = 0;
};

// Depths of the spot, drill and tap layers of a tapped hole, to 4 decimals.
TappedHoleDepths tappedHoleDepths(const records::Tool& tap, const records::Tool& drill,
                                  const records::Tool& spot);

}  // namespace quorrel::tooling
