/*
 * Checks how typed sizes are read, how picker entries are ranked, what the bar offers and what a
 * pick does to the store. The parser and picker tests need no fixture: they pass catalogue tools,
 * with no saved ones, through pickerCandidates into pickerResults and compare tool ids. The
 * OperationBarTest cases share a store and settings from the panel fixture, change them through
 * store calls or applyPick, and then read a newly computed view model or the active layer.
 * Statements inside those cases build on each other, so their order matters.
 */
#include "app/panels/operation/operation_bar_vm.h"

#include <gtest/gtest.h>

#include <set>

#include "app/model/settings.h"
#include "app/panels/operation/panel_test_fixture.h"
#include "app/tooling/catalog.h"

namespace quorrel::panels::operation {
namespace {

using records::ToolType;

// An empty expected value means the text must be refused, which is different from reading it as
// zero. Rows such as 7/16-14, 1e3 and 5. begin with a readable number, so a reader that kept the
// part it understood would fail here.
TEST(ParseSizeText, ReadsDecimalsFractionsAndInchMarksOnly) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"7", 7},
      {".281", 0.281},
      {"0.5", 0.5},
      {"6,8", 6.8},
      {"1,500", std::nullopt},  // a comma that may group thousands, as every box reads it
      {"17/32", 17.0 / 32},
      {"1-1/4", 1.25},
      {" 1 1/4 ", 1.25},
      {"1-1/4\"", 1.25},
      {"1-1/4\xE2\x80\x9D", 1.25},
      {"7/16-14", std::nullopt},
      {"1e3", std::nullopt},
      {"-5", std::nullopt},
      {"5.", std::nullopt},
      {"1/0", std::nullopt},
      {"2-3/0", std::nullopt},
      {"", std::nullopt},
      {"M6", std::nullopt},
  };
  for (const auto& [text, expect] : cases) {
    const auto got = parseSizeText(text);
    // The presence check has to end the test on a mismatch: the comparison below dereferences both
    // values, and expect would be empty if a text meant to be refused had been read.
    ASSERT_EQ(got.has_value(), expect.has_value()) << text;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *expect) << text;
    }
  }
}

std::vector<PickerEntry> drills() { return pickerCandidates({}, tooling::toolCatalog(), ToolType::Drill); }

// Order and repeats are kept, since the callers use the result to look for duplicates as well as
// for members.
std::vector<std::string> ids(const std::vector<PickerEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.tool.id);
  return out;
}

TEST(PickerResults, CloseNameMatchesComeFirstThenTheNearestSizes) {
  const auto results = pickerResults(drills(), "1/4", records::Units::In);
  ASSERT_FALSE(results.empty());
  EXPECT_LE(results.size(), 8u);
  EXPECT_EQ(results.front().tool.id, "drill:f16");
  // The six nearest to 0.25 in follow, each once.
  const auto got = ids(results);
  for (const char* near : {"drill:l4", "drill:m64", "drill:m63"}) {
    EXPECT_NE(std::find(got.begin(), got.end(), near), got.end()) << near;
  }
  // A set drops repeated ids, so equal counts prove that a drill matching both by name and by size
  // is listed once.
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), got.size());

  // 6 mm is 0.2362 in: the 6.0 mm drill is among the nearest.
  const auto mm = ids(pickerResults(drills(), "6", records::Units::Mm));
  EXPECT_NE(std::find(mm.begin(), mm.end(), "drill:m60"), mm.end());
  // A fraction is an inch size in millimetres too.
  for (const char* quarter : {"1/4", "1/4\"", "0-1/4"}) {
    EXPECT_EQ(pickerResults(drills(), quarter, records::Units::Mm).front().tool.id, "drill:f16") << quarter;
  }
  // The whole number and the fraction are read as one size, 1.25 in, even though the display units
  // are millimetres.
  EXPECT_EQ(pickerResults(drills(), "1-1/4", records::Units::Mm).front().tool.id, "drill:fl20");

  // Neither text is a size. The first matches no name and the second is blank; a blank search must
  // give nothing rather than the start of the list.
  EXPECT_TRUE(pickerResults(drills(), "no such drill", records::Units::In).empty());
  EXPECT_TRUE(pickerResults(drills(), "  ", records::Units::In).empty());
}

// Enter takes the first entry: it is the size nearest the one typed, read
// in the unit typed with it, else in the display units.
TEST(PickerResults, TheFirstEntryIsTheNearestSizeInTheUnitTyped) {
  using records::Units;
  // Each row gives the tool type, display units, typed text and the id that must lead. A unit
  // typed with the number wins over the display units: 6,8 in millimetres and "6,8 mm" in inches
  // both lead to drill:m68. Without one the display units decide, so .236 in inches finds the 6 mm
  // drill, whose size is 0.2362 in.
  const struct Case {
    ToolType type;
    Units units;
    const char* text;
    const char* first;
  } cases[] = {
      {ToolType::Drill, Units::Mm, "6", "drill:m60"},  // not 5.6 mm, which is a name match too
      {ToolType::Drill, Units::Mm, "6,8", "drill:m68"},
      {ToolType::Drill, Units::Mm, "4mm", "drill:m40"},
      {ToolType::Drill, Units::Mm, "0.25 in", "drill:f16"},
      {ToolType::Drill, Units::Mm, "1/4\"", "drill:f16"},
      {ToolType::Drill, Units::Mm, ".25\"", "drill:f16"},
      {ToolType::Drill, Units::In, "4 mm", "drill:m40"},
      {ToolType::Drill, Units::In, "6.8 MM", "drill:m68"},
      {ToolType::Drill, Units::In, "6,8 mm", "drill:m68"},
      {ToolType::Drill, Units::In, "1/4\"", "drill:f16"},
      {ToolType::Drill, Units::In, ".236", "drill:m60"},
      {ToolType::Reamer, Units::Mm, "8", "reamer:5"},
      {ToolType::Reamer, Units::Mm, "6,35", "reamer:4"},
      {ToolType::Reamer, Units::In, "8 mm", "reamer:5"},
      {ToolType::Reamer, Units::In, "3/8 in", "reamer:6"},
      {ToolType::Tap, Units::Mm, "6", "tap:m6x1"},
      {ToolType::Tap, Units::Mm, "0.25 in", "tap:unc1/4-20"},
      {ToolType::Tap, Units::In, "6 mm", "tap:m6x1"},
      {ToolType::Tap, Units::In, "10mm", "tap:m10x1.5"},
  };
  for (const Case& c : cases) {
    const auto results = pickerResults(pickerCandidates({}, tooling::toolCatalog(), c.type), c.text, c.units);
    const std::string typed = std::string(c.text) + (c.units == Units::Mm ? " in mm" : " in inches");
    // Reports the row and goes on, so that one empty result neither hides the later rows nor
    // reaches front(), which is undefined on an empty vector.
    if (results.empty()) {
      ADD_FAILURE() << typed << ": nothing";
      continue;
    }
    EXPECT_EQ(results.front().tool.id, c.first) << typed;
  }
}

TEST(PickerResults, TextThatIsNoSizeListsTheFirstEightNameMatches) {
  const auto taps = pickerCandidates({}, tooling::toolCatalog(), ToolType::Tap);
  const auto results = pickerResults(taps, "7/16-14", records::Units::In);
  ASSERT_FALSE(results.empty());
  // 7/16-14 is refused by parseSizeText, so no nearest sizes may be mixed in and each entry has to
  // contain the typed text.
  for (const auto& e : results) EXPECT_NE(e.tool.name.find("7/16-14"), std::string::npos);
  EXPECT_EQ(pickerResults(taps, "unc", records::Units::In).size(), 8u);

  EXPECT_EQ(commonSizes(taps).size(), 13u);
  // Just two candidates, the first tap of the list and the M6. One common size comes back, which
  // shows that common sizes are filtered by the candidates and not listed in full.
  const std::vector<PickerEntry> some = {
      taps.at(0),
      *std::find_if(taps.begin(), taps.end(), [](const auto& e) { return e.tool.id == "tap:m6x1"; })};
  const auto common = commonSizes(some);
  ASSERT_EQ(common.size(), 1u);
  EXPECT_EQ(common[0].label, "M6");
}

struct OperationBarTest : testing::PanelFixture {};

TEST_F(OperationBarTest, MillBarOrderAndLatheBarKinds) {
  OperationBarVM vm = operationBarVM(st());
  std::vector<std::string> labels;
  for (const auto& b : vm.buttons) labels.push_back(b.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Face", "Contour", "Pocket", "Drill", "Tapped hole", "More ▾",
                                              "Ream", "Countersink", "Port"}));
  ASSERT_EQ(vm.menu.size(), 4u);
  EXPECT_EQ(vm.menu[0].label, "Slot");
  EXPECT_TRUE(vm.buttons[0].enabled);

  // The view model is a value computed from the state at the time of the call, so it is computed
  // again after the print is removed; the earlier vm would still say enabled.
  s().setPdf(std::nullopt, 0, false);
  EXPECT_FALSE(operationBarVM(st()).buttons[0].enabled);
  openCalibratedPrint();

  s().addOperation("contour");
  s().addFeature(testing::freehand("p", {{0, 0}, {72, 0}}));
  s().useMachineType(records::MachineType::Lathe);
  EXPECT_EQ(st().setups->size(), 2u);
  vm = operationBarVM(st());
  EXPECT_EQ(vm.type, records::MachineType::Lathe);
  ASSERT_EQ(vm.buttons.size(), 7u);
  EXPECT_EQ(vm.buttons[1].label, "Turn OD");
  EXPECT_EQ(vm.groupName, "Machine for " + store::activeSetup(st())->name);
}

TEST_F(OperationBarTest, KindIsPressedWhileItsLayerIsBeingDrawn) {
  s().addOperation("pocket");
  s().setMode(store::Mode::MillProfile);
  // A kind is being drawn only when the layer is of that kind and the mode is a drawing mode. The
  // last check shows that the lathe's profile mode counts for a pocket layer as well.
  EXPECT_TRUE(isKindBeingDrawn(st().mode, *active(), "pocket"));
  EXPECT_FALSE(isKindBeingDrawn(st().mode, *active(), "contour"));
  EXPECT_FALSE(isKindBeingDrawn(store::Mode::Pan, *active(), "pocket"));
  EXPECT_TRUE(isKindBeingDrawn(store::Mode::LatheProfile, *active(), "pocket"));
}

TEST_F(OperationBarTest, TappedHolePickRemembersTheTapAndPutsItOnTheGroup) {
  const records::Tool tap = catalogTool("tap:m6x1");
  applyPick(s(), &settings, kTappedHoleKind, tap);
  EXPECT_EQ(active()->tool.id, "tap:m6x1");
  ASSERT_TRUE(active()->macro);
  EXPECT_EQ(active()->macro->role, records::MacroRole::Tap);
  // Reading the tools back from the settings shows that the pick was stored there and not just put
  // on the layer.
  const auto remembered = model::loadOpTools(settings);
  const auto spec = *pickerSpecFor(kTappedHoleKind);
  EXPECT_EQ(spec.title, "Tapped hole: which size?");
  ASSERT_TRUE(lastToolFor(remembered, spec));
  EXPECT_EQ(lastToolFor(remembered, spec)->id, "tap:m6x1");
  // The tap just stored must not turn up as the port picker's last tool.
  EXPECT_FALSE(lastToolFor(remembered, *pickerSpecFor(kPortKind)));

  applyPick(s(), &settings, "drill", catalogTool("drill:f16"));
  EXPECT_EQ(active()->op, "drill");
  EXPECT_EQ(active()->tool.id, "drill:f16");
  EXPECT_EQ(pickerSpecFor("drill")->title, "Drill: which size?");
  EXPECT_FALSE(pickerSpecFor("pocket"));
}

}  // namespace
}  // namespace quorrel::panels::operation
