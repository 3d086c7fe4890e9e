/*
 * Tests the settings functions against MemorySettings, so no file or platform storage is involved.
 * Some tests write through the store functions and read back; others put raw text straight into
 * the values map, to reach the loaders with entries the store functions would not produce. The
 * failReads and failWrites switches stand in for storage that refuses. Each test builds its own
 * stores, so their order does not matter.
 */
#include "app/model/settings.h"

#include <gtest/gtest.h>

namespace quorrel::model {
namespace {

namespace keys = settings_keys;

// Runs one set of default checks against three stores: one full of unusable entries, an empty one
// and one whose reads fail. All three must look the same to callers.
TEST(Settings, UnreadableEntriesReadAsTheirDefaults) {
  // Each stored text is unusable for its key in its own way.
  const std::pair<std::string_view, const char*> junk[] = {
      {keys::kTools, "{\"id\":\"x\"}"},  // an object, not a list
      {keys::kMachines, "not json"},
      {keys::kUnits, "\"MM\""},
      {keys::kRates, "[1,2]"},
      {keys::kPanels, ""},
      {keys::kCompany, "42"},
      {keys::kMaterials, "{}"},
      {keys::kOpsColumns, "\"wide\""},
      {keys::kTerms, "null"},
      {keys::kOpTools, "[{\"id\":\"t\"}]"},
      {keys::kWelcomed, "\"true\""},
  };
  MemorySettings store;
  for (const auto& [key, text] : junk) store.values[std::string(key)] = text;
  // Sight lines and zoom have no entry in the junk table, so here they are checked as missing.
  // Unusable zoom text has its own test below.
  auto checkDefaults = [](const SettingsStore& s) {
    EXPECT_TRUE(loadSavedTools(s).empty());
    EXPECT_TRUE(loadSavedMachines(s).empty());
    EXPECT_EQ(loadUnits(s), records::Units::In);
    EXPECT_TRUE(loadShopRates(s).empty());
    EXPECT_EQ(loadPanelSizes(s), defaultPanelSizes);
    EXPECT_EQ(loadCompanyName(s), "");
    EXPECT_FALSE(loadCustomMaterials(s).has_value());
    EXPECT_TRUE(loadOpsColumnWidths(s).empty());
    EXPECT_EQ(loadTerms(s), "");
    EXPECT_TRUE(loadOpTools(s).empty());
    EXPECT_FALSE(isWelcomed(s));
    EXPECT_TRUE(loadSightLines(s));
    EXPECT_EQ(loadUiZoom(s), 1);
  };
  checkDefaults(store);
  checkDefaults(MemorySettings{});  // missing
  MemorySettings unreadable;
  unreadable.values = store.values;
  // With this set, read returns nothing before it looks at values.
  unreadable.failReads = true;
  checkDefaults(unreadable);
}

// Stores one value of each kind first and reads them all afterwards, so two settings sharing a key
// would show up as a wrong value.
TEST(Settings, ValuesReadBackAsWritten) {
  MemorySettings s;
  records::Tool t;
  t.id = "tool-1";
  t.name = "1/2 End Mill";
  t.type = records::ToolType::EndMill;
  t.diameter = 0.5;
  t.saved = true;
  records::Machine m;
  m.id = "machine-1";
  m.name = "VF2";
  m.hourlyRate = 95;
  EXPECT_TRUE(storeSavedTools(s, {t}));
  EXPECT_TRUE(storeSavedMachines(s, {m}));
  EXPECT_TRUE(storeUnits(s, records::Units::Mm));
  EXPECT_TRUE(saveCompanyName(s, "Acme \"Precision\""));
  EXPECT_TRUE(saveTerms(s, "Net 30.\nFOB our dock."));
  // The empty table must be written as [] and not left out, otherwise it would read back as no
  // custom table.
  EXPECT_TRUE(storeCustomMaterials(s, {}));
  EXPECT_TRUE(saveOpsColumnWidths(s, {{"tool", 120}, {"time", 64.5}}));
  EXPECT_TRUE(markWelcomed(s));
  EXPECT_TRUE(storeSightLines(s, false));
  EXPECT_TRUE(storeUiZoom(s, 1.1));
  rememberOpTool(s, "pocket", t);

  // Compares whole tools, so a field set above that was lost on the way through JSON would fail
  // here.
  EXPECT_EQ(loadSavedTools(s), std::vector<records::Tool>{t});
  ASSERT_EQ(loadSavedMachines(s).size(), 1u);
  EXPECT_EQ(loadSavedMachines(s)[0].hourlyRate, 95);
  EXPECT_EQ(loadUnits(s), records::Units::Mm);
  // The units are JSON text and carry quotes; the sight and zoom entries checked below are plain
  // and do not.
  EXPECT_EQ(s.values.at(std::string(keys::kUnits)), "\"mm\"");
  EXPECT_EQ(loadCompanyName(s), "Acme \"Precision\"");
  EXPECT_EQ(loadTerms(s), "Net 30.\nFOB our dock.");
  ASSERT_TRUE(loadCustomMaterials(s).has_value());  // an empty table is stored as empty
  EXPECT_TRUE(loadCustomMaterials(s)->empty());
  EXPECT_EQ(loadOpsColumnWidths(s).at("time"), 64.5);
  EXPECT_TRUE(isWelcomed(s));
  EXPECT_FALSE(loadSightLines(s));
  EXPECT_EQ(s.values.at(std::string(keys::kSight)), "off");
  EXPECT_EQ(loadUiZoom(s), 1.1);
  EXPECT_EQ(s.values.at(std::string(keys::kUiZoom)), "1.1");
  EXPECT_EQ(loadOpTools(s).at("pocket"), t);
}

// Fixes the order as well as the content: the mill comes first and the lathe second.
TEST(Settings, BuiltinMachinesAreFilled) {
  const auto machines = builtinMachines();
  ASSERT_EQ(machines.size(), 2u);
  EXPECT_EQ(machines[0].id, "default-mill");
  EXPECT_EQ(machines[1].type, records::MachineType::Lathe);
  for (const records::Machine& m : machines) EXPECT_EQ(m.tapDwellSec, 1);
}

TEST(Settings, RatesByMachineThenShop) {
  const Rates rates = {{"Haas VF2", 110}, {"shop", 85}};
  EXPECT_EQ(rateForMachine(rates, "Haas VF2"), 110);
  EXPECT_EQ(rateForMachine(rates, "Lathe"), 85);
  // With neither the machine's name nor the shop key present there is no rate at all, not a zero.
  EXPECT_EQ(rateForMachine({{"Haas VF2", 110}}, "Lathe"), std::nullopt);

  // Stored values that are not rates read as not remembered.
  MemorySettings s;
  s.values[std::string(keys::kRates)] = R"({"Mill":"abc","Lathe":-5,"Saw":0,"shop":60,"labor":45.5})";
  const Rates loaded = loadShopRates(s);
  // Mill is text, Lathe is negative and Saw is 0, so three of the five entries drop out.
  EXPECT_EQ(loaded, (Rates{{"shop", 60}, {"labor", 45.5}}));
  // Mill's entry was dropped on loading, so the lookup falls back to the shop's 60.
  EXPECT_EQ(rateForMachine(loaded, "Mill"), 60);
}

TEST(Settings, RememberShopRateStoresOnlyRatesAboveZero) {
  MemorySettings s;
  rememberShopRate(s, "labor", 0);
  rememberShopRate(s, "labor", -10);
  rememberShopRate(s, "labor", std::nan(""));
  // Checks the raw map: a rejected rate must not even create an empty rates entry.
  EXPECT_TRUE(s.values.empty());
  rememberShopRate(s, "Mill", 100);
  rememberShopRate(s, "shop", 90);
  rememberShopRate(s, "Mill", 105);
  // The second Mill rate replaces 100 with 105, and the shop rate written in between survives it.
  EXPECT_EQ(loadShopRates(s), (Rates{{"Mill", 105}, {"shop", 90}}));
}

// Each case gives the rates before and after forgetting one machine. The third has no VMC entry,
// so nothing may change.
TEST(Settings, AnEmptiedRateForgetsOnlyThatMachine) {
  struct Case {
    const char* machine;
    Rates before;
    Rates after;
  };
  const Case cases[] = {
      {"VMC", {{"VMC", 85}, {"shop", 85}}, {{"shop", 85}}},
      {"VMC",
       {{"VMC", 110}, {"Lathe", 70}, {"shop", 85}, {"labor", 60}},
       {{"Lathe", 70}, {"shop", 85}, {"labor", 60}}},
      {"VMC", {{"Lathe", 70}, {"shop", 85}}, {{"Lathe", 70}, {"shop", 85}}},
      // A machine named like a shop-wide key cannot take that rate with it.
      {"shop", {{"shop", 85}}, {{"shop", 85}}},
      {"labor", {{"labor", 60}}, {{"labor", 60}}},
  };
  for (const Case& c : cases) {
    MemorySettings s;
    // The starting rates go in through rememberShopRate, so they must be above 0 or they would not
    // be stored.
    for (const auto& [key, rate] : c.before) rememberShopRate(s, key, rate);
    forgetMachineRate(s, c.machine);
    EXPECT_EQ(loadShopRates(s), c.after) << c.machine;
  }
}

TEST(Settings, PanelSizesAreNotHeldToTheirRanges) {
  MemorySettings s;
  s.values[std::string(keys::kPanels)] = R"({"left":1000,"bottom":"tall"})";
  // The stored left of 1000 is taken as it is, the missing right stays 236, and the text under
  // bottom leaves 170.
  EXPECT_EQ(loadPanelSizes(s), (PanelSizes{1000, 236, 170}));
  EXPECT_TRUE(storePanelSizes(s, {200, 300, 100}));
  EXPECT_EQ(loadPanelSizes(s), (PanelSizes{200, 300, 100}));
}

// Covers both limits, values just outside them, trailing characters, surrounding spaces, and "nan"
// and "inf", which parse as numbers but are not finite.
TEST(Settings, UiZoomOutsideItsRangeOrNotANumberIsOne) {
  const std::pair<const char*, double> cases[] = {
      {"abc", 1},  {"", 1},     {"0.6", 0.6},   {"1.3", 1.3}, {"0.59", 1},
      {"1.31", 1}, {"1.2x", 1}, {" 0.9 ", 0.9}, {"nan", 1},   {"inf", 1},
  };
  for (const auto& [text, zoom] : cases) {
    MemorySettings s;
    // Set directly, because storeUiZoom takes a double and could not produce text such as "1.2x".
    s.values[std::string(keys::kUiZoom)] = text;
    EXPECT_EQ(loadUiZoom(s), zoom) << text;
  }
}

TEST(Settings, RefusedWritesAreReportedAndChangeNothing) {
  MemorySettings s;
  EXPECT_TRUE(saveCompanyName(s, "Before"));
  // Switched on only after the first write, so there is an earlier value that the refused write
  // could have damaged.
  s.failWrites = true;
  EXPECT_FALSE(saveCompanyName(s, "After"));
  EXPECT_FALSE(storeUnits(s, records::Units::Mm));
  EXPECT_FALSE(storeSightLines(s, false));
  rememberShopRate(s, "shop", 80);  // no answer to ignore: must not throw
  EXPECT_EQ(loadCompanyName(s), "Before");
  // The refused write left no units entry, so the default of inches comes back.
  EXPECT_EQ(loadUnits(s), records::Units::In);
  EXPECT_TRUE(loadShopRates(s).empty());
}

}  // namespace
}  // namespace quorrel::model
