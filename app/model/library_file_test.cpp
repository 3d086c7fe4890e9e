/*
 * Checks the library file from both ends: which texts are accepted and how they are tidied, and
 * what mergeLibrary leaves in a MemorySettings store. Tests start either from raw JSON text, which
 * can be malformed or oversized, or from LibraryFile values built by helpers. The outcome of a
 * merge is judged by loading from the store again, so storing and loading are covered as well.
 * Boundary cases take their sizes from the kMax constants and so follow a changed bound.
 */
#include "app/model/library_file.h"

#include <gtest/gtest.h>

#include <set>

#include "app/model/record_json.h"
#include "app/tooling/catalog.h"

namespace quorrel::model {
namespace {

namespace keys = settings_keys;

// Complete enough to be kept by the reader, unlike the row with a name but no cutting data in
// NormalisesItsKeys.
constexpr const char* kMaterialRow =
    R"({"id":"custom-1","name":"Delrin","cutting":{"facemill":{"sfm":800,"chipLoad":0.005},)"
    R"("endmill":{"sfm":700,"chipLoadPctOfDia":1},"drill":{"sfm":300,"chipLoadPctOfDia":2}},"tapSfm":40})";

records::Tool tool(std::string id, std::string name, records::ToolType type) {
  records::Tool t;
  t.id = std::move(id);
  t.name = std::move(name);
  t.type = type;
  t.saved = true;
  return t;
}

TEST(LibraryFile, AppTags) {
  EXPECT_TRUE(readLibraryFile(R"({"app":"Quorrel library"})").has_value());
  // The version plays no part: a file with 7 is read, and so is the one above with none.
  EXPECT_TRUE(readLibraryFile(R"({"app":"Tirvane library","version":7})").has_value());
  // The tag must match exactly, case included, and sit under "app" in an object. The last text has
  // the right tag but lacks its closing brace.
  for (const char* text : {R"({"app":"Quorrel"})", R"({"app":"quorrel library"})", R"({"tools":[]})",
                           R"(["Quorrel library"])", "Quorrel library", R"({"app":"Quorrel library")"}) {
    EXPECT_FALSE(readLibraryFile(text).has_value()) << text;
  }
  EXPECT_EQ(kNotLibraryFileMessage, " is not a Quorrel library file.");
}

TEST(LibraryFile, NormalisesItsKeys) {
  // Mixes good and bad entries under a valid tag: a tool without a name, a bare 7, machines given
  // as an object, a rate and a company of the wrong type. They are dropped or left empty without
  // the file being refused.
  const std::string text =
      std::string(R"({"app":"Quorrel library","tools":[{"id":"t1","name":"Spot"},{"id":"t2"},7],)"
                  R"("machines":{"a":1},"materials":[)") +
      kMaterialRow +
      R"(,{"id":"half","name":"No cutting"}],)"
      R"("rates":{"VF2":110,"shop":"x"},"company":5,"terms":"Net 30"})";
  const auto lib = readLibraryFile(text);
  ASSERT_TRUE(lib.has_value());
  ASSERT_EQ(lib->tools.size(), 1u);  // unnamed and non-record entries are left out
  EXPECT_EQ(lib->tools[0].name, "Spot");
  EXPECT_TRUE(lib->machines.empty());
  ASSERT_TRUE(lib->materials.has_value());
  EXPECT_EQ(lib->materials->size(), 1u);
  EXPECT_EQ(lib->rates, (Rates{{"VF2", 110}}));
  EXPECT_EQ(lib->company, "");
  EXPECT_EQ(lib->terms, "Net 30");

  // An empty list, null, a value of the wrong type and a list whose one row is incomplete all have
  // to mean the built-in table.
  for (const char* materials : {"[]", "null", "{}", R"([{"id":"x"}])"}) {
    const auto l = readLibraryFile(std::string(R"({"app":"Quorrel library","materials":)") + materials + "}");
    ASSERT_TRUE(l.has_value());
    EXPECT_FALSE(l->materials.has_value()) << materials;
  }
}

// A saved tool's size from a file is held to what a shop meets, the lower
// bound as the upper one: none stays none, a tiny one is the smallest.
TEST(LibraryFile, ToolSizesAreHeldToWhatAShopMeets) {
  // The same text is used for diameter and pitch. Zero and negative sizes become 0, while a
  // positive one below the bound is raised to it: 0.0002 gives least, not 0.
  const struct {
    const char* size;
    double diameter;
    double pitch;
  } cases[] = {{"1e-308", kToolSize.least, kPitch.least},
               {"0.0002", kToolSize.least, kPitch.least},
               {"0", 0, 0},
               {"-3", 0, 0},
               {"0.25", 0.25, 0.25},
               {"1e308", kToolSize.hi, kPitch.hi}};
  for (const auto& c : cases) {
    const auto lib =
        readLibraryFile(std::string(R"({"app":"Quorrel library","tools":[{"id":"t1","name":"Drill",)") +
                        R"("type":"drill","diameter":)" + c.size + R"(,"pitch":)" + c.size + "}]}");
    ASSERT_TRUE(lib && lib->tools.size() == 1) << c.size;
    EXPECT_EQ(lib->tools[0].diameter, c.diameter) << c.size;
    EXPECT_EQ(lib->tools[0].pitch, c.pitch) << c.size;
  }
}

// A library holding more than a shop's is refused whole, told apart from a
// file that is none; one at the limits is read. Its long texts are cut.
TEST(LibraryFile, HugeLibrariesAreRefusedAndLongTextsCut) {
  auto list = [](std::size_t n, const std::string& entry) {
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + entry;
    return out + "]";
  };
  auto library = [](const std::string& key, const std::string& items) {
    return R"({"app":"Quorrel library",")" + key + R"(":)" + items + "}";
  };
  const std::string named = R"({"name":"1/2 End Mill","type":"endmill"})";
  // Each element of the tool's list on a line of its own, indented: the
  // written file is five times as long as one written compactly.
  auto padded = [&](std::size_t tools) {
    // A zero takes 2 bytes compactly but 11 indented: eight spaces, the digit, a comma and a line
    // end. A thousand such tools thus grow from about 4 MB to about 22 MB, on either side of the
    // 16 MB bound. At 2,000 elements the inner list is exactly as long as the parse allows, so it
    // does not stop the reading itself.
    const std::string tool = R"({"name":"T","type":"drill","n":)" + list(2000, "0") + "}";
    return library("tools", list(tools, tool));
  };
  // An empty `over` stands for two outcomes, a library that is read and a text that is none; the
  // loop tells them apart by looking for the tag in the text.
  const struct Case {
    const char* what;
    std::string text;
    std::optional<LibraryLimit> over;
  } cases[] = {
      {"tools at the limit", library("tools", list(kMaxLibraryTools, named)), std::nullopt},
      {"100,000 tools", library("tools", list(100'000, named)), LibraryLimit::Tools},
      {"one machine more", library("machines", list(kMaxLibraryMachines + 1, named)), LibraryLimit::Machines},
      {"materials at the limit", library("materials", list(kMaxLibraryMaterials, kMaterialRow)),
       std::nullopt},
      {"one material more", library("materials", list(kMaxLibraryMaterials + 1, kMaterialRow)),
       LibraryLimit::Materials},
      {"20,000 materials", library("materials", list(20'000, kMaterialRow)), LibraryLimit::Materials},
      // Reading stops at the list's own limit, before the broken text after it.
      {"one material more, then broken text",
       [&] {
         // Cuts off the final "]}" and opens two braces instead. Were the whole text parsed first,
         // this would come back as not JSON, with no bound set.
         std::string text = library("materials", list(kMaxLibraryMaterials + 1, kMaterialRow));
         return text.substr(0, text.size() - 2) + ",{{";
       }(),
       LibraryLimit::Materials},
      {"a compact file whose written form would pass the size", padded(1000), LibraryLimit::FileSize},
      {"not a library", R"({"app":"Quorrel"})", std::nullopt},
  };
  for (const Case& c : cases) {
    const LibraryRead r = readLibraryText(c.text);
    EXPECT_EQ(r.library.has_value(), !c.over && c.text.find("Quorrel library") != std::string::npos)
        << c.what;
    // Compares the bound alone, as the count is 0 when the parse was stopped early.
    EXPECT_EQ(r.over ? std::optional(r.over->limit) : std::nullopt, c.over) << c.what;
  }
  // The compact text is itself within the size, so the padded case was refused for its written
  // form and not by the first check.
  ASSERT_LT(padded(1000).size(), kMaxLibraryBytes);
  // A file longer than a library may be is told by its size alone.
  const LibraryRead tooLong =
      readLibraryText(library("terms", '"' + std::string(kMaxLibraryBytes, 't') + '"'));
  // Cutting the terms would have brought this library within bounds, but the size of the text is
  // checked before it is parsed.
  EXPECT_FALSE(tooLong.library);
  ASSERT_TRUE(tooLong.over);
  EXPECT_EQ(tooLong.over->limit, LibraryLimit::FileSize);

  // Three texts of 5,000,000 characters make about 15 million bytes, below the 16,777,216 of
  // kMaxLibraryBytes, so the file is read and the cuts are what is tested.
  const std::string longName(5'000'000, 'W');
  const auto lib = readLibraryFile(R"({"app":"Quorrel library","tools":[{"name":")" + longName +
                                   R"("}],"company":")" + longName + R"(","terms":")" + longName + R"("})");
  ASSERT_TRUE(lib.has_value());
  EXPECT_EQ(lib->tools.at(0).name.size(), kMaxNameChars);
  EXPECT_EQ(lib->company.size(), kMaxNameChars);
  EXPECT_EQ(lib->terms.size(), kMaxTermsChars);
}

TEST(LibraryFile, MadeFromTheSettingsAndReadBack) {
  MemorySettings s;
  storeSavedTools(s, {tool("tool-1", "Big drill", records::ToolType::Drill)});
  rememberShopRate(s, "shop", 85);
  saveCompanyName(s, "Acme");
  // An empty table is stored on purpose: makeLibraryFile has to turn it into none, which is then
  // written as null.
  storeCustomMaterials(s, {});
  const LibraryFile lib = makeLibraryFile(s);
  EXPECT_FALSE(lib.materials.has_value());
  const std::string text = writeLibraryFile(lib);
  // The first 31 characters end one space into the third line, enough to show that "app" comes
  // first and how it is indented.
  EXPECT_EQ(text.substr(0, 31), "{\n  \"app\": \"Quorrel library\",\n ");
  EXPECT_NE(text.find("\"materials\": null"), std::string::npos);
  const auto back = readLibraryFile(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->tools, lib.tools);
  EXPECT_EQ(back->rates, lib.rates);
  EXPECT_EQ(back->company, "Acme");
}

TEST(LibraryFile, MergeReplacesSameNamedEntriesOfAnyType) {
  MemorySettings s;
  // The first name differs from an imported one in case and a trailing space, and the types differ
  // too, so the match must rest on the folded name alone.
  storeSavedTools(s, {tool("tool-a", "1/2 end mill", records::ToolType::Drill),
                      tool("tool-b", "Chamfer", records::ToolType::ChamferMill)});
  records::Machine kept;
  kept.name = "Lathe";
  records::Machine replaced;
  replaced.name = "VF2";
  replaced.id = "old";
  storeSavedMachines(s, {replaced, kept});
  rememberShopRate(s, "shop", 85);
  rememberShopRate(s, "labor", 40);
  saveCompanyName(s, "Stored Co");
  saveTerms(s, "Stored terms");

  LibraryFile lib;
  lib.tools = {tool("tool-x", "1/2 End Mill ", records::ToolType::EndMill),
               tool("tool-y", "Reamer", records::ToolType::Reamer)};
  records::Machine vf2;
  vf2.name = " vf2";
  vf2.id = "new";
  lib.machines = {vf2};
  // "shop" is already stored, "VF2" is new and the stored "labor" is absent here, so the merge has
  // to replace, add and keep.
  lib.rates = {{"shop", 95}, {"VF2", 120}};
  lib.company = "";
  lib.terms = "New terms";
  mergeLibrary(s, lib);

  const auto tools = loadSavedTools(s);
  ASSERT_EQ(tools.size(), 3u);
  // "tool-a" has gone; the untouched saved tool comes first, then the imports in their own order.
  EXPECT_EQ(tools[0].id, "tool-b");
  EXPECT_EQ(tools[1].id, "tool-x");
  EXPECT_EQ(tools[2].id, "tool-y");
  const auto machines = loadSavedMachines(s);
  ASSERT_EQ(machines.size(), 2u);
  // VF2 was saved ahead of Lathe, but its replacement is appended, so Lathe moves to the front.
  EXPECT_EQ(machines[0].name, "Lathe");
  EXPECT_EQ(machines[1].id, "new");
  EXPECT_EQ(loadShopRates(s), (Rates{{"VF2", 120}, {"labor", 40}, {"shop", 95}}));
  EXPECT_EQ(loadCompanyName(s), "Stored Co");  // an empty name changes nothing
  EXPECT_EQ(loadTerms(s), "New terms");
  EXPECT_FALSE(loadCustomMaterials(s).has_value());  // no table in the library

  // Starting again from an empty library makes the second merge change just the company name and
  // the materials.
  lib = LibraryFile{};
  lib.company = "Imported Co";
  lib.materials = std::vector<records::Material>{*materialFromJson(*parseJsonText(kMaterialRow))};
  mergeLibrary(s, lib);
  EXPECT_EQ(loadCompanyName(s), "Imported Co");
  ASSERT_TRUE(loadCustomMaterials(s).has_value());
  EXPECT_EQ(loadCustomMaterials(s)->at(0).name, "Delrin");
}

// Saved tools and machines are chosen, saved over and removed by their ids:
// those read from a file, or brought in over saved ones of other names, stay
// apart, and none takes a built-in machine's id.
TEST(LibraryFile, IdsReadOrBroughtInAreKeptApart) {
  // A set drops repeats, so its size equals the list's length only when no two ids match.
  const auto ids = [](const auto& list) {
    std::set<std::string> out;
    for (const auto& e : list) out.insert(e.id);
    return out;
  };
  // Taken from the catalogue rather than spelled out, so the test still holds if the built-in ids
  // change.
  const std::string builtin = tooling::defaultMachines().front().id;
  const auto read = readLibraryFile(
      R"({"app":"Quorrel library","tools":[{"id":"t","name":"A","type":"drill","diameter":0.25},)"
      R"({"id":"t","name":"B","type":"drill","diameter":0.5}],)"
      R"("machines":[{"id":")" +
      builtin +
      R"(","name":"VF2","type":"mill"},{"id":"m","name":"Mori","type":"mill"},)"
      R"({"id":"m","name":"Okuma","type":"lathe"}],)"
      R"("materials":[)" +
      std::string(kMaterialRow) + "," + kMaterialRow + "]}");
  ASSERT_TRUE(read && read->materials);
  // The first holder of a repeated id keeps it and the later one is given another.
  EXPECT_EQ(read->tools.at(0).id, "t");
  EXPECT_EQ(ids(read->tools).size(), 2u);
  EXPECT_EQ(read->machines.at(1).id, "m");
  EXPECT_EQ(ids(read->machines).size(), 3u);
  // Being first does not help here: an id that belongs to a built-in machine is replaced even
  // though no other entry in the file has it.
  EXPECT_FALSE(ids(read->machines).contains(builtin));
  EXPECT_EQ(read->materials->at(0).id, "custom-1");
  EXPECT_EQ(ids(*read->materials).size(), 2u);

  // Brought in over a saved tool of another name that holds its id.
  MemorySettings s;
  storeSavedTools(s, {tool("t", "Saved", records::ToolType::Drill)});
  LibraryFile lib;
  lib.tools = {tool("t", "Imported", records::ToolType::Drill)};
  ASSERT_FALSE(mergeLibrary(s, lib));
  const auto tools = loadSavedTools(s);
  ASSERT_EQ(tools.size(), 2u);
  // Saved tools stand before imported ones in the merged list, so the saved one keeps "t" and the
  // import has to give way.
  EXPECT_EQ(tools[0].id, "t");
  EXPECT_NE(tools[1].id, "t");
  // Loading once more guards against an id made up during loading, which could change from one
  // load to the next.
  EXPECT_EQ(loadSavedTools(s)[1].id, tools[1].id) << "the fresh id is the one stored";
}

TEST(LibraryFile, MergeNamesFoldLatinOneCase) {
  MemorySettings s;
  storeSavedTools(s, {tool("a", "ÉBAUCHE", records::ToolType::EndMill)});
  LibraryFile lib;
  lib.tools = {tool("b", "ébauche", records::ToolType::EndMill)};
  mergeLibrary(s, lib);
  // Lower-casing ASCII letters alone would keep É and é apart and leave two tools.
  ASSERT_EQ(loadSavedTools(s).size(), 1u);
  EXPECT_EQ(loadSavedTools(s)[0].id, "b");
}

// A library at every limit at once, each text as long as it may be: what
// the program writes of it is read back whole.
LibraryFile fullLibrary(const std::string& prefix) {
  LibraryFile lib;
  // Leaves 12 characters for prefix and index; "a" and "1999" take five, so no name is cut. The
  // index comes last, where a cut would make names alike.
  const std::string pad(kMaxNameChars - 12, 'x');
  for (std::size_t i = 0; i < kMaxLibraryTools; ++i) {
    lib.tools.push_back(
        tool(prefix + std::to_string(i), prefix + pad + std::to_string(i), records::ToolType::Drill));
  }
  for (std::size_t i = 0; i < kMaxLibraryMachines; ++i) {
    records::Machine m;
    m.id = prefix + std::to_string(i);
    m.name = prefix + pad + std::to_string(i);
    lib.machines.push_back(m);
  }
  std::vector<records::Material> rows;
  records::Material row = *materialFromJson(*parseJsonText(kMaterialRow));
  for (std::size_t i = 0; i < kMaxLibraryMaterials; ++i) {
    row.id = prefix + std::to_string(i);
    row.name = prefix + pad + std::to_string(i);
    rows.push_back(row);
  }
  lib.materials = std::move(rows);
  lib.rates = {{"shop", 95}};
  lib.company = std::string(kMaxNameChars, 'c');
  lib.terms = std::string(kMaxTermsChars, 't');
  return lib;
}

TEST(LibraryFile, WhatIsWrittenAtEveryLimitIsReadBack) {
  LibraryFile lib = fullLibrary("a");
  EXPECT_FALSE(libraryOver(lib));
  const std::string text = writeLibraryFile(lib);
  const LibraryRead back = readLibraryText(text);
  ASSERT_TRUE(back.library.has_value());
  // Comparing whole texts shows at once that no name was cut, no id replaced and no order changed.
  EXPECT_EQ(writeLibraryFile(*back.library), text);

  // Within every count, but a file longer than may be read.
  lib.tools.front().extra = records::Extras{{"notes", std::string(kMaxLibraryBytes - text.size(), 'n')}};
  // The filler alone makes up the difference to the bound, and its key and punctuation take the
  // file past it.
  EXPECT_EQ(libraryOver(lib), (LibraryOver{LibraryLimit::FileSize, writeLibraryFile(lib).size()}));
  EXPECT_EQ(readLibraryText(writeLibraryFile(lib)).over->limit, LibraryLimit::FileSize);
}

// An import is taken only when the library it leaves behind keeps to every
// limit, its written file's size included; else nothing is stored and the
// bound it would pass is told. A library saved past a bound before there
// were bounds takes in what does not take it further.
TEST(LibraryFile, AnImportThatWouldPassALimitBringsInNothing) {
  // Names made from different prefixes do not meet, so lists "a" and "b" add up, while the "a0" of
  // sameName matches the first tool of fullA.
  auto tools = [](const std::string& prefix, std::size_t n) {
    LibraryFile lib;
    for (std::size_t i = 0; i < n; ++i) {
      lib.tools.push_back(
          tool(prefix + std::to_string(i), prefix + std::to_string(i), records::ToolType::Drill));
    }
    return lib;
  };
  const LibraryFile none, fullA = tools("a", kMaxLibraryTools), fullB = tools("b", kMaxLibraryTools);
  const LibraryFile oneTool = tools("c", 1), sameName = tools("a", 1);
  LibraryFile machines, oneMachine;
  machines.machines.resize(kMaxLibraryMachines);
  for (std::size_t i = 0; i < machines.machines.size(); ++i) machines.machines[i].name = std::to_string(i);
  oneMachine.machines.resize(1);
  oneMachine.machines[0].name = "Another";
  // These 2,001 tools are put in the store directly, since merging them into an empty one would be
  // refused.
  LibraryFile pastTools = fullA;
  pastTools.tools.push_back(tool("old", "old", records::ToolType::Drill));
  // Libraries are held by reference, which the address comparison in the loop relies on. Expected
  // counts are those of the merged library: 2,000 and 2,000 tools give 4,000, and 2,001 and one
  // give 2,002.
  const struct Case {
    const char* what;
    const LibraryFile& before;
    const LibraryFile& import;
    std::optional<LibraryOver> refused;
  } cases[] = {
      {"tools at the limit", none, fullA, std::nullopt},
      {"one tool more", fullA, oneTool, LibraryOver{LibraryLimit::Tools, kMaxLibraryTools + 1}},
      {"a tool of the same name replaces its namesake", fullA, sameName, std::nullopt},
      {"a second library at the limit", fullA, fullB, LibraryOver{LibraryLimit::Tools, 2 * kMaxLibraryTools}},
      {"one machine more", machines, oneMachine,
       LibraryOver{LibraryLimit::Machines, kMaxLibraryMachines + 1}},
      {"a machine, to tools saved past their bound", pastTools, oneMachine, std::nullopt},
      {"a tool, to tools saved past their bound", pastTools, oneTool,
       LibraryOver{LibraryLimit::Tools, kMaxLibraryTools + 2}},
  };
  for (const Case& c : cases) {
    MemorySettings s;
    storeSavedTools(s, c.before.tools);
    storeSavedMachines(s, c.before.machines);
    // Taken from the store and not from c.before, so whatever storing or loading adjusts is
    // already in the baseline.
    const std::string stored = writeLibraryFile(makeLibraryFile(s));
    EXPECT_EQ(mergeLibrary(s, c.import), c.refused) << c.what;
    const std::string after = writeLibraryFile(makeLibraryFile(s));
    // Checks both directions: a refused merge leaves the same text and an accepted one changes it.
    // Even the same-named tool does so, as its replacement moves from first place to last.
    EXPECT_EQ(after == stored, c.refused.has_value()) << c.what;
    // That store holds 2,001 tools whether or not the import is taken, so its file is refused on
    // reading.
    if (&c.before != &pastTools) {
      EXPECT_TRUE(readLibraryText(after).library.has_value()) << c.what;
    }
  }
}

}  // namespace
}  // namespace quorrel::model
