/*
 * Pins the catalogue's ids, names, sizes and order, and the naming, tap-drill, hole-depth and
 * machine-default rules, against literal values. The tests look tools up by id, then compare
 * fields or hand the tools to the function under test. They share the one list behind
 * toolCatalog(), so a test that needs an altered tool changes a copy. Sizes compared with
 * EXPECT_EQ must match exactly, which makes the rounding of stored values part of what is fixed
 * here.
 */
#include "app/tooling/catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace quorrel::tooling {
namespace {

using records::ToolType;

// Throws on an unknown id, so a dropped id fails the calling test with the id in the message
// instead of dereferencing null. The result is the shared catalogue entry itself, so copy it
// before changing a field.
const records::Tool& byId(std::string_view id) {
  const records::Tool* t = findCatalogTool(id);
  if (!t) throw std::runtime_error("missing catalogue id " + std::string(id));
  return *t;
}

// Gets the position by pointer subtraction, which is defined only while findCatalogTool returns a
// pointer into the same vector that toolCatalog() returns.
std::size_t indexOf(std::string_view id) {
  return static_cast<std::size_t>(&byId(id) - toolCatalog().data());
}

TEST(Catalog, FamiliesInOrderWithTheirCounts) {
  const auto& tools = toolCatalog();
  EXPECT_EQ(tools.size(), 646u);
  // Runs of equal type, in catalogue order (the generic port tool closes the port run).
  std::vector<std::pair<ToolType, int>> runs;
  // Folds the list into runs: a tool whose type differs from the run before opens a new run at 0
  // and is then counted. A type that turned up in two separate places would give two runs, so the
  // comparison checks grouping and order as well as counts.
  for (const auto& t : tools) {
    if (runs.empty() || runs.back().first != t.type) runs.emplace_back(t.type, 0);
    ++runs.back().second;
  }
  const std::vector<std::pair<ToolType, int>> expected = {
      {ToolType::FaceMill, 19}, {ToolType::EndMill, 32}, {ToolType::ChamferMill, 6},
      {ToolType::SpotDrill, 5}, {ToolType::Drill, 331},  {ToolType::Countersink, 12},
      {ToolType::Tap, 135},     {ToolType::Reamer, 15},  {ToolType::TurnTool, 4},
      {ToolType::PortTool, 84}, {ToolType::BoreBar, 1},  {ToolType::ThreadMill, 1},
      {ToolType::Custom, 1},
  };
  EXPECT_EQ(runs, expected);

  int portTaps = 0;
  std::set<std::string> ids;
  for (const auto& t : tools) {
    EXPECT_TRUE(ids.insert(t.id).second) << "duplicate id " << t.id;
    EXPECT_EQ(t.id.substr(0, t.id.find(':')), records::toolTypeName(t.type)) << t.id;
    if (t.id.starts_with("tap:port:")) ++portTaps;
  }
  EXPECT_EQ(portTaps, 58);
  EXPECT_EQ(tools.back().id, "custom:generic");
  // Counted from the end: the 4 generic tools (port, bore bar, thread mill, custom) and the 83
  // sized port tools before them leave 646 - 4 - 83 = 559, which is also the sum of the families
  // ahead of the port tools.
  EXPECT_EQ(indexOf("porttool:SAE:-2"), 646u - 4 - 83);
}

TEST(Catalog, DefaultToolsArePresent) {
  for (const char* id : {"facemill:3", "endmill:8", "drill:f16", "chamfermill:0.5", "spotdrill:0.5",
                         "tap:unc1/4-20", "porttool:SAE:-8"}) {
    EXPECT_NE(findCatalogTool(id), nullptr) << id;
  }
  EXPECT_EQ(findCatalogTool(""), nullptr);
  EXPECT_EQ(findCatalogTool("drill:f65"), nullptr);
}

TEST(Catalog, GoldenIdsNamesAndSizes) {
  struct Case {
    const char* id;
    const char* name;
    double diameter;
    int flutes;
  };
  // Diameters are inches kept to five decimals: 1/64 is 0.015625 and is stored as 0.01563, 6.5 mm
  // is 6.5 / 25.4 = 0.255906 and is stored as 0.25591. A pipe thread's nominal size is not its
  // diameter: G 1/8 is 0.383 across.
  const Case cases[] = {
      {"facemill:1", "1\" face mill, 3 insert", 1, 3},
      {"facemill:1.5", "1-1/2\" face mill, 3 insert", 1.5, 3},
      {"facemill:3", "3\" face mill, 5 insert", 3, 5},
      {"facemill:10", "10\" face mill, 15 insert", 10, 15},
      {"endmill:8", "1/2\" end mill, 4 flute", 0.5, 4},
      {"endmill:32", "2\" end mill, 4 flute", 2, 4},
      {"chamfermill:0.5", "1/2\" chamfer mill, 90 deg", 0.5, 4},
      {"spotdrill:0.375", "3/8\" spot drill, 120 deg", 0.375, 2},
      {"drill:f1", "1/64\" drill (.0156)", 0.01563, 2},
      {"drill:f2", "1/32\" drill (.0313)", 0.03125, 2},
      {"drill:f64", "1\" drill (1.0000)", 1, 2},
      {"drill:fl17", "1-1/16\" drill (1.0625)", 1.0625, 2},
      {"drill:n7", "#7 drill (.2010)", 0.201, 2},
      {"drill:l4", "E drill (.2500)", 0.25, 2},
      {"drill:m65", "6.5 mm drill", 0.25591, 2},
      {"drill:m250", "25.0 mm drill", 0.98425, 2},
      {"countersink:0.25-82", "1/4\" countersink, 82 deg", 0.25, 3},
      {"tap:unc#8-32", "#8-32 UNC tap", 0.164, 4},
      {"tap:unf1-1/2-12", "1-1/2-12 UNF tap", 1.5, 4},
      {"tap:m1.6x0.35", "M1.6 x 0.35 tap", 0.06299, 4},
      {"tap:mf8x1", "M8 x 1 fine tap", 0.31496, 4},
      {"tap:port:1-1/16-12 UN", "1-1/16-12 UN tap", 1.0625, 4},
      {"tap:port:M27 x 2", "M27 x 2 tap", 1.06299, 4},
      {"tap:port:G 1/8-28 BSPP", "G 1/8-28 BSPP tap", 0.383, 4},
      {"tap:port:1-11.5 NPTF", "1-11.5 NPTF tap", 1.315, 4},
      {"tap:port:M8 x 1 taper", "M8 x 1 taper tap", 0.31496, 4},
      {"reamer:2", "1/8\" reamer", 0.125, 6},
      {"turntool:od35", "OD finishing tool, 35 deg insert", 0.5, 1},
      {"porttool:SAE:-8", "SAE -8 port tool (3/4-16)", 1.206, 2},
      {"porttool:SAE:-32", "SAE -32 port tool (2-1/2-12)", 3.469, 2},
      {"porttool:ISO 6149:M8 x 1", "ISO 6149 M8 x 1 port tool", 0.55118, 2},
      {"porttool:BSPP:G 1/8", "BSPP G 1/8 port tool", 0.59055, 2},
      {"porttool:BSPT:Rc 2", "BSPT Rc 2 port tool", 2.347, 2},
      {"porttool:NPT:1-1/4", "NPT 1-1/4 port tool", 1.66, 2},
      {"porttool:Metric taper:M22 x 1.5", "Metric taper M22 x 1.5 port tool", 0.86614, 2},
      {"porttool:Cavity:08-2", "Cavity 08-2 form tool (3/4-16)", 1.206, 2},
      {"porttool:generic", "Port tool (enter size)", 0.75, 2},
      {"borebar:generic", "Bore bar (enter bore size)", 1, 1},
      {"threadmill:generic", "Thread mill (enter size and pitch)", 0.375, 4},
      {"custom:generic", "Custom tool", 0.5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const records::Tool* t = findCatalogTool(c.id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, c.name);
    EXPECT_EQ(t->diameter, c.diameter);
    EXPECT_EQ(t->flutes, c.flutes);
  }
}

TEST(Catalog, PitchesAnglesAndPortRecords) {
  // A pitch is the distance between threads in inches, to six decimals: 20 threads per inch give
  // 1/20 = 0.05, a 1 mm pitch gives 1/25.4 = 0.03937, and 11.5 threads per inch give 0.086957.
  EXPECT_EQ(byId("tap:unc1/4-20").pitch, 0.05);
  EXPECT_EQ(byId("tap:unf#10-32").pitch, 0.03125);
  EXPECT_EQ(byId("tap:m6x1").pitch, 0.03937);
  EXPECT_EQ(byId("tap:port:1-11.5 NPT").pitch, 0.086957);
  EXPECT_EQ(byId("threadmill:generic").pitch, 0.0625);
  EXPECT_FALSE(byId("drill:f16").pitch);
  EXPECT_EQ(byId("spotdrill:1").tipAngle, 120);
  EXPECT_EQ(byId("countersink:1-90").tipAngle, 90);
  EXPECT_EQ(byId("chamfermill:1.5").tipAngle, 90);
  EXPECT_FALSE(byId("drill:f16").tipAngle);
  EXPECT_EQ(byId("custom:generic").feedMode, records::FeedMode::Ipt);
  EXPECT_FALSE(byId("porttool:generic").port);

  const records::Tool& cavity = byId("porttool:Cavity:12-4");
  ASSERT_TRUE(cavity.port);
  EXPECT_FALSE(cavity.pitch);  // the pitch lives in the port record
  EXPECT_EQ(cavity.port->label, "Cavity 12-4");
  EXPECT_EQ(cavity.port->thread, "1-1/16-12 UN");
  EXPECT_EQ(cavity.port->threadDia, 1.0625);
  EXPECT_EQ(cavity.port->pitch, 0.083333);
  EXPECT_EQ(cavity.port->depth, 3.1);
  EXPECT_EQ(cavity.port->threadDepth, 0.906);

  const records::Tool& bspp = byId("porttool:BSPP:G 1/2");
  EXPECT_EQ(bspp.port->thread, "G 1/2-14 BSPP");
  EXPECT_EQ(bspp.port->depth, 0.1);
  EXPECT_EQ(bspp.port->threadDepth, 0.5337);
  const records::Tool& iso = byId("porttool:ISO 6149:M12 x 1.5");
  EXPECT_EQ(iso.port->thread, "M12 x 1.5");
  EXPECT_EQ(iso.port->depth, 0.5669);
  EXPECT_EQ(iso.port->threadDepth, 0.5669);
  EXPECT_EQ(byId("porttool:NPTF:1").port->thread, "1-11.5 NPTF");
  EXPECT_EQ(byId("porttool:Metric taper:M8 x 1").port->pitch, 0.03937);
}

TEST(Catalog, DrillsSortedByDiameterFractionalFirstOnTies) {
  const auto& tools = toolCatalog();
  const std::size_t first = indexOf("drill:n80");  // 0.0135, the smallest
  EXPECT_EQ(first, 19u + 32 + 6 + 5);
  EXPECT_EQ(tools[first + 330].id, "drill:fl32");
  // Checks the 330 neighbouring pairs within the drills. Equal diameters pass, so the order on a
  // tie is left to the two lines after this loop: 1/4 inch and E are both 0.25, 1/2 inch and 12.7
  // mm are both 0.5.
  for (std::size_t i = first + 1; i < first + 331; ++i) EXPECT_LE(tools[i - 1].diameter, tools[i].diameter);
  EXPECT_EQ(indexOf("drill:l4"), indexOf("drill:f16") + 1);
  EXPECT_EQ(indexOf("drill:m127"), indexOf("drill:f32") + 1);
  EXPECT_TRUE(isMetricDrill(byId("drill:m127")));
  EXPECT_FALSE(isMetricDrill(byId("drill:f32")));
  EXPECT_FALSE(isMetricDrill(byId("tap:m6x1")));
}

TEST(Catalog, FirstToolOfTypeFollowsCatalogueOrder) {
  EXPECT_EQ(firstCatalogToolOfType(ToolType::SpotDrill)->id, "spotdrill:1");
  EXPECT_EQ(firstCatalogToolOfType(ToolType::Reamer)->id, "reamer:2");
  EXPECT_EQ(firstCatalogToolOfType(ToolType::Countersink)->id, "countersink:0.25-82");
  EXPECT_EQ(firstCatalogToolOfType(ToolType::Other), nullptr);
}

TEST(SizeTexts, InchFractionAndDecimals) {
  // The input is rounded to the nearest 64th before the fraction is reduced: 0.9999 * 64 = 63.99
  // becomes 64/64 and so the whole number 1, and 0.375 is 24/64, reduced to 3/8.
  const std::pair<double, const char*> fractions[] = {
      {1.5, "1-1/2"},
      {0.25, "1/4"},
      {3, "3"},
      {1, "1"},
      {10, "10"},
      {0.015625, "1/64"},
      {1.0625, "1-1/16"},
      {0.375, "3/8"},
      {0.9999, "1"},
      {2.999, "3"},  // 64ths that round up carry into the
                     // whole
      {0, "0"},
      {-1, ""},
  };
  for (const auto& [x, text] : fractions) EXPECT_EQ(inchFraction(x), text) << x;
  EXPECT_EQ(decimalInchText(0.25), ".2500");
  EXPECT_EQ(decimalInchText(0.015625), ".0156");
  // 0.03125 lies exactly halfway between .0312 and .0313 and has an exact binary form, so this
  // case holds the rule that a half rounds up; rounding half to even would give .0312.
  EXPECT_EQ(decimalInchText(0.03125), ".0313");
  EXPECT_EQ(decimalInchText(1), "1.0000");
}

TEST(NameForSize, AProgramNameFollowsTheSizeAndTheUsersNameStays) {
  const auto tool = [](const char* id) { return *findCatalogTool(id); };
  // Builds a tool without setting a catalogue id, so the outcome rests on whether the name fits
  // the type and the old size.
  const auto named = [](records::ToolType type, std::string name, double dia) {
    records::Tool t;
    t.type = type;
    t.name = std::move(name);
    t.diameter = dia;
    return t;
  };
  const records::Units in = records::Units::In, mm = records::Units::Mm;
  struct Case {
    const char* what;
    records::Tool tool;
    double to;
    records::Units units;
    std::string expect;
  };
  // The old name and the old diameter are judged together. The text 1/4" drill (.2500) on a 0.5
  // tool does not fit its size, so it counts as the user's and stays; on a tool whose size is 0, a
  // catalogue text still counts as the program's and is replaced. The 5-insert face mill takes the
  // catalogue name at 2-1/2, which also has 5 inserts, but at 2 it gets a name without an insert
  // count.
  const Case cases[] = {
      {"a catalogue size in mm", tool("drill:f32"), 6.8 / 25.4, mm, "6.8 mm drill"},
      {"a catalogue size in inches", tool("drill:f32"), 0.375, in, "3/8\" drill (.3750)"},
      {"inches prefer the inch name", tool("drill:m68"), 0.25, in, "1/4\" drill (.2500)"},
      {"millimetres prefer the metric name", tool("drill:f16"), 0.5, mm, "12.7 mm drill"},
      {"no catalogue size, mm", tool("drill:f32"), 6.83 / 25.4, mm, "6.83 mm drill"},
      {"no catalogue size, inches", tool("drill:f32"), 0.2677, in, "0.2677\" drill"},
      {"an end mill", tool("endmill:8"), 0.3125, in, "5/16\" end mill, 4 flute"},
      {"a face mill keeps its inserts", tool("facemill:3"), 2, in, "2.0\" face mill"},
      {"a face mill with the catalogue's inserts", tool("facemill:3"), 2.5, in,
       "2-1/2\" face mill, 5 insert"},
      {"a reamer off the list", tool("reamer:8"), 0.251, in, "0.251\" reamer"},
      {"a size-only name follows again", named(records::ToolType::Drill, "6.83 mm drill", 6.83 / 25.4),
       7 / 25.4, mm, "7.0 mm drill"},
      {"the tapped hole's made-up drill", named(records::ToolType::Drill, "0.2010\" drill", 0.201), 0.21, in,
       "0.21\" drill"},
      {"a name of the user's own", named(records::ToolType::Drill, "Stub drill, ground", 0.5), 0.25, in,
       "Stub drill, ground"},
      {"a catalogue name of another size is the user's",
       named(records::ToolType::Drill, "1/4\" drill (.2500)", 0.5), 0.3, in, "1/4\" drill (.2500)"},
      {"an emptied size keeps the name", tool("drill:f32"), 0, in, "1/2\" drill (.5000)"},
      {"from an emptied size, a program name follows",
       named(records::ToolType::Drill, "1/2\" drill (.5000)", 0), 0.25, in, "1/4\" drill (.2500)"},
      {"a tap keeps its thread", tool("tap:unc1/4-20"), 0.3, in, "1/4-20 UNC tap"},
  };
  for (const Case& c : cases) EXPECT_EQ(nameForSize(c.tool, c.to, c.units), c.expect) << c.what;
}

TEST(ToolTypes, LabelsInMenuOrder) {
  // Menu order is not catalogue order: here the port tool comes before the tap, while the
  // catalogue lists the taps first.
  std::vector<std::string_view> labels;
  for (auto t : toolTypes) labels.push_back(toolTypeLabel(t));
  const std::vector<std::string_view> expected = {
      "Face mill", "End mill", "Chamfer mill", "Spot drill",  "Drill",        "Countersink", "Port tool",
      "Tap",       "Reamer",   "Bore bar",     "Thread mill", "Turning tool", "Custom"};
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(toolTypeLabel(records::toolTypeFromName("broach")), "Tool");
  EXPECT_EQ(records::toolTypeFromName("turntool"), ToolType::TurnTool);
}

TEST(MetricTap, Rules) {
  EXPECT_TRUE(isMetricTap(byId("tap:m6x1")));
  EXPECT_TRUE(isMetricTap(byId("tap:mf8x1")));
  EXPECT_TRUE(isMetricTap(byId("tap:port:M8 x 1 taper")));  // 1 mm kept as 0.999998 mm
  EXPECT_FALSE(isMetricTap(byId("tap:unc1/4-20")));
  EXPECT_FALSE(isMetricTap(byId("tap:port:G 1/8-28 BSPP")));

  // A copy, so the shared entry keeps its name and pitch. Both the text and the pitch decide: 6mm
  // passes with a 1 mm pitch, unc in the name overrules a leading M6, a name without a metric mark
  // fails, and M6 fails once the pitch is gone.
  records::Tool t = byId("tap:m6x1");
  t.name = "6mm special";
  EXPECT_TRUE(isMetricTap(t));
  t.name = "M6 x 1 unc lookalike";
  EXPECT_FALSE(isMetricTap(t));
  t.name = "Special tap";
  EXPECT_FALSE(isMetricTap(t));
  t.name = "M6 tap";
  t.pitch.reset();
  EXPECT_FALSE(isMetricTap(t));
}

TEST(PickTapDrill, Table) {
  struct Case {
    const char* tap;
    const char* drill;
    const char* name;  // checked for made-up drills
  };
  // The target is the tap's diameter minus one pitch. For 1/4-20 that is 0.25 - 0.05 = 0.2, with
  // #8 at 0.199 and #7 at 0.201 equally near. For #8-32 it is 0.164 - 0.03125 = 0.13275, and no
  // inch drill is within 2 %, so one is made up. For M30 x 3.5 it is 26.5 mm, or 1.0433 inches.
  const Case cases[] = {
      {"tap:unc1/4-20", "drill:n7", nullptr},  // #8 and #7 tie at 0.001: the larger wins
      {"tap:unc#8-32", "drill:exact-0.1328", "0.1328\" drill"},
      {"tap:m12x1.75", "drill:m102", nullptr},
      {"tap:m30x3.5", "drill:exact-1.0433", "26.50 mm drill"},
      {"tap:unc5/16-18", "drill:l5", nullptr},
      {"tap:m6x1", "drill:m50", nullptr},
      {"tap:unc3/8-16", "drill:f20", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tap);
    const records::Tool d = pickTapDrill(byId(c.tap));
    EXPECT_EQ(d.id, c.drill);
    EXPECT_EQ(d.type, ToolType::Drill);
    EXPECT_EQ(d.flutes, 2);
    if (c.name) {
      EXPECT_EQ(d.name, c.name);
    }
  }
  const records::Tool exact = pickTapDrill(byId("tap:unc#8-32"));
  EXPECT_EQ(exact.diameter, 0.13275);

  // No candidate of the tap's system: always an exact drill.
  const records::Tool onlyInch[] = {byId("drill:f16")};
  EXPECT_EQ(pickTapDrill(byId("tap:m6x1"), onlyInch).id, "drill:exact-0.1969");
  // A tap without a pitch is drilled at its own diameter.
  records::Tool plain = byId("tap:unc1/4-20");
  plain.pitch.reset();
  // The 1/4 inch and the E drill are both 0.25; the expected one is the fractional drill, which
  // comes first in the list.
  EXPECT_EQ(pickTapDrill(plain).id, "drill:f16");
}

TEST(TappedHoleDepths, QuarterTwentyWithSpotAndDrill) {
  // The tap goes to 0.5, twice its diameter, and the drill goes deeper than the tap. The spot
  // depth fits a cone 0.28 wide at the top, 0.03 wider than the thread: with a 120 degree tip 0.14
  // / tan 60 = 0.0808, and with the 90 degree tip below 0.14 / tan 45 = 0.14.
  const auto depths = tappedHoleDepths(byId("tap:unc1/4-20"), byId("drill:n7"), byId("spotdrill:0.5"));
  EXPECT_DOUBLE_EQ(depths.spot, 0.0808);
  EXPECT_DOUBLE_EQ(depths.drill, 0.6603);
  EXPECT_DOUBLE_EQ(depths.tap, 0.5);

  records::Tool noAngle = byId("spotdrill:0.5");
  noAngle.tipAngle.reset();  // taken as 120
  EXPECT_DOUBLE_EQ(tappedHoleDepths(byId("tap:unc1/4-20"), byId("drill:n7"), noAngle).spot, 0.0808);
  records::Tool ninety = noAngle;
  ninety.tipAngle = 90;
  EXPECT_DOUBLE_EQ(tappedHoleDepths(byId("tap:unc1/4-20"), byId("drill:n7"), ninety).spot, 0.14);
}

TEST(Machines, DefaultsAndFilling) {
  const auto machines = defaultMachines();
  ASSERT_EQ(machines.size(), 2u);
  const auto& mill = machines[0];
  EXPECT_EQ(mill.id, "default-mill");
  EXPECT_EQ(mill.name, "Default Mill");
  EXPECT_EQ(mill.type, records::MachineType::Mill);
  EXPECT_EQ(mill.toolChangeSec, 6);
  EXPECT_EQ(mill.maxRpm, 10000);
  EXPECT_EQ(mill.clearanceHeight, 1);
  EXPECT_FALSE(mill.hourlyRate);
  EXPECT_EQ(mill.peckPauseSec, 0.25);
  const auto& lathe = defaultMachineFor(records::MachineType::Lathe);
  EXPECT_EQ(lathe.id, "default-lathe");
  EXPECT_EQ(lathe.rapidZ, 1000);
  EXPECT_EQ(lathe.maxFeed, 200);
  EXPECT_EQ(lathe.clearanceHeight, 0.25);
  EXPECT_EQ(lathe.toolChangeXY, 15);

  records::Machine saved;
  saved.id = "machine-x";
  saved.peckPauseSec = 0;  // a 0 is a value, not a gap
  saved.toolChangeZ = 20;
  // The saved machine sets one tool-change distance and leaves the other out, so the gap is filled
  // with 15 while the 20 stays. The id and the missing hourly rate pass through unchanged.
  const auto filled = withMachineDefaults(saved);
  EXPECT_EQ(filled.toolChangeXY, 15);
  EXPECT_EQ(filled.toolChangeZ, 20);
  EXPECT_EQ(filled.peckPauseSec, 0);
  EXPECT_EQ(filled.tapDwellSec, 1);
  EXPECT_EQ(filled.chipBreakPauseSec, 0.1);
  EXPECT_FALSE(filled.hourlyRate);
  EXPECT_EQ(filled.id, "machine-x");
}

}  // namespace
}  // namespace quorrel::tooling
