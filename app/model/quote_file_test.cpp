/*
 * Checks that a quote file keeps its content when it is read, turned into parts and written again,
 * and that damaged or oversized text is refused as a whole. The tests build JSON text from a few
 * string pieces, and the reader turns it into a record of typed fields, decoded bytes and package
 * entries. That record can go on through partsFromProjectFile, which draws on an IdSource, and
 * then writeProjectFile, whose output is parsed and compared or read once more. Other tests start
 * from records built in code, so the bounds are tried from the saving side too. Tests share no
 * mutable state, but the text pieces are spliced raw, so commas and brackets must fit where they
 * are inserted.
 */
#include "app/model/quote_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "app/base/text.h"
#include "app/model/record_json.h"
#include "app/tooling/catalog.h"
#include "app/tooling/materials.h"

namespace quorrel::model {
namespace {

// Key order carries no meaning in the file.
nlohmann::json unordered(const std::string& text) { return nlohmann::json::parse(text); }

// A complete machine, so tests that use it are not affected by the filling in of missing machine
// keys. LayerAndMachineFills uses a sparse machine of its own for that.
constexpr const char* kMachine =
    R"({"id":"default-mill","name":"Default Mill","type":"mill","toolChangeSec":6,"rapidXY":1000,"rapidZ":800,)"
    R"("maxRpm":10000,"maxFeed":400,"clearanceHeight":1,"minRapidMoveSec":0.5,"hourlyRate":null,"tapDwellSec":1,)"
    R"("toolChangeXY":15,"toolChangeZ":15,"peckPauseSec":0.25,"chipBreakPauseSec":0.1})";

// The last key is one the reader does not know, with an array and a null nested in it. It has to
// come through a read and a save unchanged, at layer level.
constexpr const char* kLayer =
    R"({"id":"layer-1","name":"Face mill","color":"#E07A00","visible":true,"locked":false,)"
    R"("tool":{"id":"facemill:3","name":"3\" face mill, 5 insert","type":"facemill","diameter":3,"flutes":5},)"
    R"("features":[{"id":"f-1","kind":"freehand","page":1,"points":[{"x":10,"y":20},{"x":300,"y":20}]}],)"
    R"("totalDepth":0.1,"depthPerPass":0,"holeCount":1,"holeDepth":0.5,"sfmOverride":null,)"
    R"("chipLoadOverride":null,"feedOverridePct":100,"futureLayerKey":{"a":[1,null]}})";

// The extra text lands after the layers array and inside the setup object, so it must start with a
// comma or be empty. With no extra text the result ends in "]}", and RepeatedIdsAreKeptApart
// relies on that when it cuts off two characters to add a layer.
std::string setupText(const std::string& extra = "") {
  return std::string(R"({"id":"setup-1","name":"Setup 1","machine":)") + kMachine + R"(,"layers":[)" +
         kLayer + "]" + extra + "}";
}

// A complete one-part file of the former name, with keys of a later version
// at the top, in a setup and in a layer.
std::string olderFile() {
  // The numbers agree with each other: the two points of page 1 are 72 units apart for 2 true
  // inches, which gives 36 per inch, and page 12 has 36 units for 1 inch. Other tests edit this
  // text by searching for exact fragments such as "customer":"Acme", so rewording a value or its
  // spacing here breaks them.
  return std::string(
             R"({"app":"Tirvane","version":1,"units":"mm","materialId":"aluminum","pdfName":"bracket-rev2.pdf",)") +
         R"("pdfData":"JVBERi0xLjQK","calibrations":{"1":{"a":{"x":0,"y":0},"b":{"x":72,"y":0},"trueInches":2,"ppi":36},)"
         R"("12":{"a":{"x":1,"y":1},"b":{"x":1,"y":37},"trueInches":1,"ppi":36}},)"
         R"("views":[{"id":"view-1","page":1,"x0":10,"y0":10,"x1":200,"y1":100,"trueInches":1,"ppi":72}],)"
         R"("setups":[)" +
         setupText(R"(,"g50":null,"cycleAdjustPct":110,"setupNote":"vise")") + "]," +
         R"("sketch":[{"id":"s-1","page":1,"kind":"box","a":{"x":0,"y":0},"b":{"x":100,"y":50}}],)"
         R"("stockThickness":0.75,)"
         R"("quote":{"lots":[1,10],"materialCost":2.5,"materialMarkupPct":15,"outsideCost":0,"marginPct":35,)"
         R"("toolSetupMin":10,"boreToolSetupMin":20,"faiMin":30,"engineeringHr":1,"laborRate":null,)"
         R"("toolingQty":null,"customer":"Acme","partNo":"BR-2","extraKey":true},)"
         R"("material":{"id":"aluminum","name":"Aluminum 6061","placeholder":false,)"
         R"("cutting":{"facemill":{"sfm":1500,"chipLoad":0.006},"endmill":{"sfm":1000,"chipLoadPctOfDia":1},)"
         R"("drill":{"sfm":400,"chipLoadPctOfDia":2.5}},"tapSfm":100},)"
         R"("picture":null,"futureTopKey":[1,2,3]})";
}

// The fallback material id is a made-up word, so finding "first-row" in a record shows that the
// fallback was used and not a value from the file.
std::optional<ProjectRecord> read(const std::string& text) { return readProjectFile(text, "first-row"); }

// Both sides are compared as parsed JSON with only the app name changed, so a key that is lost,
// added or altered at any depth fails the test, while a different key order does not.
TEST(QuoteFile, AnOlderFileIsSavedBackUnderTheCurrentNameWithEveryKeyKept) {
  const auto rec = read(olderFile());
  ASSERT_TRUE(rec.has_value());
  // Both functions return constants, which keeps the run repeatable.
  IdSource ids([] { return 1LL; }, [] { return 1u; });
  const auto parts = partsFromProjectFile(*rec, ids);
  ASSERT_EQ(parts.size(), 1u);
  const std::string saved = writeProjectFile(parts);

  nlohmann::json expected = unordered(olderFile());
  expected["app"] = "Quorrel";
  EXPECT_EQ(unordered(saved), expected);
  EXPECT_EQ(saved.find('\n'), std::string::npos);  // compact
  // No value in the fixture contains a colon followed by a space, so a match could only come from
  // spacing between a key and its value. A fixture value with that sequence would make this fail
  // for the wrong reason.
  EXPECT_EQ(saved.find(": "), std::string::npos);
}

TEST(QuoteFile, ReadsEachKeyByItsRule) {
  const auto rec = read(olderFile());
  ASSERT_TRUE(rec.has_value());
  const records::Project& p = *rec->project;
  EXPECT_EQ(p.units, records::Units::Mm);
  EXPECT_EQ(p.materialId, "aluminum");
  EXPECT_EQ(p.pdfName, "bracket-rev2.pdf");
  ASSERT_EQ(p.calibrations->size(), 2u);
  // Page keys are strings in the file and integers in the map, so "12" is looked up as 12.
  EXPECT_EQ(p.calibrations->at(12).b, (records::Point{1, 37}));
  EXPECT_EQ(p.views->at(0).ppi, 72);
  EXPECT_EQ(p.sketch->at(0)->kind, records::ShapeKind::Box);
  EXPECT_EQ(p.stockThickness, 0.75);
  EXPECT_EQ(p.quote->customer, "Acme");
  EXPECT_EQ(p.quote->toolSetupMin, 10);
  ASSERT_TRUE(p.material.has_value());
  EXPECT_EQ(p.material->cutting.drill.chipLoadPctOfDia, 2.5);
  const records::Setup& s = *p.setups->at(0);
  // The file holds an explicit null for g50, and the field keeps that as a state of its own which
  // can be asked for. The round trip above needs it to write the null back.
  EXPECT_TRUE(s.g50.isNull());
  EXPECT_EQ(s.cycleAdjustPct, 110);
  ASSERT_TRUE(rec->bytes);
  // The print is compared after decoding, so this covers the base64 step as well as the key.
  EXPECT_EQ(std::string(rec->bytes->begin(), rec->bytes->end()), "%PDF-1.4\n");
  EXPECT_FALSE(rec->picture.has_value());
}

TEST(QuoteFile, OddValuesOfTheTopKeys) {
  const std::string base = setupText();
  // Puts the given keys after one valid setup, so what is under test is the added key alone. The
  // keys must start with a comma, or be empty for the bare file.
  auto file = [&](const std::string& keys) {
    return read(R"({"app":"Quorrel","setups":[)" + base + "]" + keys + "}");
  };
  const auto bare = file("");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->project->units, records::Units::In);
  EXPECT_EQ(bare->project->materialId, "first-row");  // missing: the working table's first row
  EXPECT_FALSE(bare->project->pdfName.has_value());
  EXPECT_EQ(bare->project->quote, records::defaultQuoteSettingsRef());
  EXPECT_FALSE(bare->bytes);

  // Unit names are matched with their case: "MM" is not "mm" and falls back to inches, without
  // refusing the file.
  EXPECT_EQ(file(R"(,"units":"MM")")->project->units, records::Units::In);
  EXPECT_EQ(file(R"(,"materialId":null)")->project->materialId, "first-row");
  EXPECT_EQ(file(R"(,"materialId":17)")->project->materialId, "first-row");
  EXPECT_EQ(file(R"(,"materialId":"custom-abc")")->project->materialId, "custom-abc");
  // A customer alone is not enough for the quote to be taken over, and the name is dropped. The
  // quotes in this document that do keep their customer also carry lots.
  EXPECT_EQ(file(R"(,"quote":{"customer":"Acme"})")->project->quote->customer, std::nullopt);
  EXPECT_EQ(*file(R"(,"quote":"cheap")")->project->quote, records::defaultQuoteSettings());
  EXPECT_TRUE(
      file(R"(,"calibrations":null,"views":{},"sketch":"x","stockThickness":null)")->project->views->empty());
  // Page keys have to be plain decimal numbers. A lenient number parser could read both "0x1" and
  // "01" as page 1, which would invent a page scale or let two keys compete for one page.
  EXPECT_EQ(file(R"(,"calibrations":{"0x1":{"a":{"x":0,"y":0},"b":{"x":1,"y":0}},"01":{}})")
                ->project->calibrations->size(),
            0u);
  EXPECT_FALSE(file(R"(,"pdfData":"")")->bytes);
  EXPECT_FALSE(file(R"(,"pdfData":"%%%not base64")")->bytes);  // a damaged print gives a part without bytes
  // The four characters are valid base64, so it is not the decoding that fails here. The JPEG
  // below, with the same layout of the data URL, is accepted.
  EXPECT_FALSE(file(R"(,"picture":{"dataUrl":"data:image/png;base64,AAAA"})")->picture.has_value());
  const auto pic = file(R"(,"picture":{"dataUrl":"data:image/jpeg;base64,/9j/","width":640,"height":"x"})");
  ASSERT_TRUE(pic->picture.has_value());
  EXPECT_EQ(pic->picture->width, 640);
  // A height of the wrong type becomes 0 and does not cost the picture its bytes or its width.
  EXPECT_EQ(pic->picture->height, 0);
  // Four base64 characters without padding stand for three bytes.
  EXPECT_EQ(pic->picture->jpeg->size(), 3u);
  // A material row that cannot be adopted is still written back as stored.
  const auto odd = file(R"(,"material":{"id":"x"})");
  // The typed material is absent because the row has only an id, yet the save below must still
  // carry the row. The stored form is therefore kept apart from the typed one.
  EXPECT_FALSE(odd->project->material.has_value());
  IdSource ids;
  EXPECT_EQ(unordered(writeProjectFile(partsFromProjectFile(*odd, ids)))["material"],
            (nlohmann::json{{"id", "x"}}));
}

// Shows the difference between a missing key and a given one: what the file states is kept, even
// when it is 0, and only what it lacks is filled in. Treating 0 as missing would bring back a peck
// pause that the user had switched off.
TEST(QuoteFile, LayerAndMachineFills) {
  const std::string layer =
      R"({"id":"layer-9","name":"Drill","tool":{"id":"drill:f32","type":"drill","diameter":0.5}})";
  const std::string machine = R"({"id":"m","name":"Old mill","type":"mill","rapidXY":500,"peckPauseSec":0})";
  const auto rec = read(R"({"app":"Quorrel","setups":[{"id":"s","machine":)" + machine + R"(,"layers":[)" +
                        layer + "]}]}");
  ASSERT_TRUE(rec.has_value());
  const records::Setup& s = *rec->project->setups->at(0);
  const records::Layer& l = *s.layers->at(0);
  EXPECT_TRUE(l.visible);
  EXPECT_FALSE(l.locked);
  EXPECT_TRUE(l.features->empty());
  EXPECT_EQ(s.machine.tapDwellSec, 1);
  EXPECT_EQ(s.machine.toolChangeXY, 15);
  EXPECT_EQ(s.machine.peckPauseSec, 0);  // 0 stays 0
  EXPECT_EQ(s.machine.rapidXY, 500);
  EXPECT_EQ(s.machine.maxRpm, 10000);  // lacking: the default mill's
}

TEST(QuoteFile, RefusedFiles) {
  const std::string setup = setupText();
  const std::string noLayers = std::string(R"({"id":"s","machine":)") + kMachine + R"(,"layers":[]})";
  // A good layer followed by a number. One bad layer refuses the file, unlike a bad element of the
  // package, which is dropped while the rest is read.
  const std::string badLayer =
      std::string(R"({"id":"s","machine":)") + kMachine + R"(,"layers":[)" + kLayer + ",3]}";
  // Each text breaks one rule, and the pieces around the break are otherwise valid where there are
  // any, so a refusal can be traced to that rule. A new case should keep to this, or it may pass
  // for another reason.
  const std::string cases[] = {
      "",
      "not json",
      R"(["Quorrel"])",
      R"({"setups":[)" + setup + "]}",                          // no app
      R"({"app":"quorrel","setups":[)" + setup + "]}",          // wrong case
      R"({"app":"Quorrel library","setups":[)" + setup + "]}",  // a library file
      R"({"app":"Quorrel"})",
      R"({"app":"Quorrel","setups":[]})",
      R"({"app":"Quorrel","setups":{}})",
      R"({"app":"Quorrel","setups":[)" + setup + ",null]}",
      R"({"app":"Quorrel","setups":[{"id":"s","layers":[)" + std::string(kLayer) + "]}]}",  // no machine
      R"({"app":"Quorrel","setups":[{"id":"s","machine":"mill","layers":[)" + std::string(kLayer) + "]}]}",
      R"({"app":"Quorrel","setups":[)" + setup + "," + noLayers + "]}",  // one empty setup refuses the file
      R"({"app":"Quorrel","setups":[{"id":"s","machine":)" + std::string(kMachine) + "}]}",
      R"({"app":"Quorrel","setups":[)" + badLayer + "]}",
  };
  // The text is streamed into the failure message because the cases have no names.
  for (const std::string& text : cases) EXPECT_FALSE(read(text).has_value()) << text;
  EXPECT_EQ(kNotQuoteFileMessage, " is not a Quorrel quote file.");
  // The former name counts as a quote tag, but the tag is compared whole: a library file of either
  // name is not a quote, although its tag begins with the same word.
  EXPECT_TRUE(isQuoteAppTag("Tirvane"));
  EXPECT_FALSE(isQuoteAppTag("Tirvane library"));
}

// One whole part record, used both as the main record and as an element of a package, since both
// have the same form. The keys must start with a comma or be empty.
std::string partRecord(const std::string& keys) {
  return R"({"app":"Quorrel","setups":[)" + setupText() + "]" + keys + "}";
}

TEST(QuoteFile, TwoPartFileOpensAsTabsSharingTheMainQuoteFields) {
  // This part disagrees with the main record on purpose in units, customer, quote number and shop
  // dollars, so the checks below can tell which side won. It also has a package of its own, which
  // must not add a third part.
  const std::string second = partRecord(
      R"(,"units":"in","pdfName":"cover.png","pdfData":"!!","quote":{"lots":[5],"customer":"Other","quoteNo":"Q-9",)"
      R"("partNo":"CV-1","shopDollars":true},"package":[)" +
      partRecord("") + "]");
  // The package holds one usable part, then an object with a foreign app name and a bare number.
  // The last two are dropped without harm to the first.
  const std::string text = partRecord(
      R"(,"units":"mm","pdfName":"a.pdf","pdfData":"JVBERg==","quote":{"lots":[1],"customer":"Acme","quoteNo":"Q-1"},)"
      R"("picture":{"dataUrl":"data:image/jpeg;base64,/9j/4A==","width":10,"height":20},)"
      R"("package":[)" +
      second + R"(,{"app":"Other"},17])");
  const auto rec = readProjectFile(text, "aluminum");
  ASSERT_TRUE(rec.has_value());
  ASSERT_EQ(rec->package.size(), 1u);            // refused elements are dropped
  EXPECT_TRUE(rec->package[0].package.empty());  // a package inside a package is ignored

  // Both functions give the same value on every call, so the ids of the two parts can differ only
  // if the IdSource itself keeps them apart.
  IdSource ids([] { return 1000LL; }, [] { return 5u; });
  const auto parts = partsFromProjectFile(*rec, ids);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_NE(parts[0].id, parts[1].id);
  EXPECT_EQ(parts[0].id.rfind("part-", 0), 0u);
  const records::Project& two = *parts[1].project;
  // The part's own "in" gives way to the main record's "mm". The units and the shared quote fields
  // come from the main record, while the part number and lots stay with the part.
  EXPECT_EQ(two.units, records::Units::Mm);
  EXPECT_EQ(two.quote->customer, "Acme");
  EXPECT_EQ(two.quote->quoteNo, "Q-1");
  EXPECT_FALSE(two.quote->shopDollars.has_value());  // missing on the main quote: missing here too
  EXPECT_EQ(two.quote->partNo, "CV-1");              // not shared
  EXPECT_EQ(two.quote->lots, (std::vector<double>{5}));
  EXPECT_FALSE(parts[1].bytes);  // "!!" does not decode
  EXPECT_EQ(parts[1].page, 1);
  ASSERT_TRUE(parts[0].bytes);
  // Eight base64 characters stand for six bytes, less one for each of the two padding signs, which
  // leaves four.
  EXPECT_EQ(parts[0].bytes->size(), 4u);
  ASSERT_TRUE(parts[0].picture.has_value());
  EXPECT_EQ(parts[0].picture->height, 20);
}

// Builds a part in code with one mill setup and one layer, which is enough for the written file to
// be accepted by the reader again. The inner records are filled before they are wrapped and moved
// outward, so later changes must be made on a copy.
records::Part makePart(std::string pdfName, std::vector<std::uint8_t> bytes, bool withPicture) {
  records::Project p;
  records::Setup s;
  s.id = "setup-1";
  s.machine = tooling::defaultMachineFor(records::MachineType::Mill);
  records::Layer l;
  l.id = "layer-1";
  l.color = "#E07A00";
  s.layers = records::makeRef(records::LayerList{records::makeRef(std::move(l))});
  p.setups = records::makeRef(records::SetupList{records::makeRef(std::move(s))});
  p.materialId = "aluminum";
  p.pdfName = std::move(pdfName);
  records::Part part;
  part.id = "part-1";
  part.project = records::makeRef(std::move(p));
  // An empty vector leaves the pointer null, so a part without a print is told by its pointer and
  // not by a length of zero. Such a part is written with pdfData null.
  if (!bytes.empty()) part.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  if (withPicture) {
    part.picture = records::PrintImage{
        std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0xFF, 0xD8}), 3, 4};
  }
  return part;
}

TEST(QuoteFile, SavingOneAndTwoParts) {
  // Seven bytes do not divide by three, so the encoded print ends in padding, and the values lie
  // at both ends of the byte range. Together they exercise the encoder beyond plain text.
  const records::Part a = makePart("a.pdf", {0, 1, 2, 250, 251, 252, 253}, true);
  const records::Part b = makePart("b.tif", {}, true);

  const auto one = unordered(writeProjectFile({a}));
  // The part does have a picture, but a quote of a single part is written without it. The picture
  // is written once there is a second part, as the checks further down show.
  EXPECT_TRUE(one["picture"].is_null());
  EXPECT_FALSE(one.contains("package"));
  EXPECT_EQ(one["app"], "Quorrel");
  EXPECT_EQ(one["version"], 1);
  EXPECT_EQ(one["pdfData"], base::encodeBase64(*a.bytes));

  const std::string text = writeProjectFile({a, b});
  const auto two = unordered(text);
  ASSERT_EQ(two["package"].size(), 1u);
  // Two picture bytes fill three base64 characters and need one padding sign.
  EXPECT_EQ(two["picture"]["dataUrl"], "data:image/jpeg;base64,/9g=");
  EXPECT_EQ(two["picture"]["width"], 3);
  EXPECT_EQ(two["package"][0]["picture"]["height"], 4);
  EXPECT_TRUE(two["package"][0]["pdfData"].is_null());
  EXPECT_EQ(two["package"][0]["pdfName"], "b.tif");
  EXPECT_FALSE(two["package"][0].contains("package"));

  // And back: the same parts, bytes and pictures.
  const auto rec = readProjectFile(text, "x");
  ASSERT_TRUE(rec.has_value());
  IdSource ids;
  const auto parts = partsFromProjectFile(*rec, ids);
  ASSERT_EQ(parts.size(), 2u);
  // The bytes are compared by content through the pointers, since the parts read back own buffers
  // of their own.
  EXPECT_EQ(*parts[0].bytes, *a.bytes);
  EXPECT_EQ(*parts[1].picture->jpeg, *b.picture->jpeg);
  // Compared as text and not as parsed JSON, so the key order and the form of the numbers have to
  // be stable over a save, a read and another save.
  EXPECT_EQ(writeProjectFile(parts), text);
}

TEST(QuoteFile, NumbersThatAreNotFiniteAreWrittenAsNull) {
  records::Part part = makePart("a.pdf", {}, false);
  // The project is copied, changed and wrapped again, in place of changing the one the part points
  // to. The quote is exchanged in the same way.
  records::Project p = *part.project;
  p.stockThickness = std::nan("");
  records::QuoteSettings q;
  q.materialCost = INFINITY;
  p.quote = records::makeRef(q);
  part.project = records::makeRef(std::move(p));
  const auto j = unordered(writeProjectFile({part}));
  // JSON has no form for NaN or infinity, so null is written in their place.
  EXPECT_TRUE(j["stockThickness"].is_null());
  EXPECT_TRUE(j["quote"]["materialCost"].is_null());
  // The nulls must not make the file unreadable, or one bad calculation would cost the user the
  // saved quote.
  EXPECT_TRUE(read(j.dump()).has_value());
}

TEST(QuoteFile, LaterPartsMaterialCopiesWin) {
  // A row with all three cutting groups, which is what it takes to be adopted. Only the name
  // differs between the copies, so the name tells which copy the table holds.
  auto withMaterial = [](const char* name) {
    return std::string(R"(,"material":{"id":"custom-7","name":")") + name +
           R"(","cutting":{"facemill":{"sfm":1},"endmill":{"sfm":2},"drill":{"sfm":3}},"tapSfm":4})";
  };
  const auto rec =
      read(partRecord(withMaterial("First") + R"(,"package":[)" + partRecord(withMaterial("Second")) + "," +
                      partRecord(R"(,"material":{"id":"no-cutting"})") + "]"));
  ASSERT_TRUE(rec.has_value());
  tooling::MaterialTable table;
  // The order of adoption decides the outcome: the main record goes first and the package follows
  // in file order, and a later row replaces an earlier one with the same id. Running the loop
  // first would leave "First" in the table.
  adoptProjectMaterial(*rec->project, table);
  for (const auto& part : rec->package) adoptProjectMaterial(*part.project, table);
  EXPECT_EQ(table.lookup("custom-7").name, "Second");
  // A row without cutting data never enters the table. Looking up its id still gives a row, only
  // another one, so callers must not take the result as proof that the id is known.
  EXPECT_NE(table.lookup("no-cutting").id, "no-cutting");
}

// The title is the trimmed part number, or else the print's name without a known extension, or
// else the part's place counted from one. A blank result at one step falls through to the next.
TEST(QuoteFile, PartTitles) {
  auto project = [](std::optional<std::string> partNo, std::optional<std::string> pdfName) {
    records::Project p;
    records::QuoteSettings q;
    q.partNo = std::move(partNo);
    p.quote = records::makeRef(q);
    p.pdfName = std::move(pdfName);
    return p;
  };
  EXPECT_EQ(partTitle(project("  BR-2 ", "x.pdf"), 0), "BR-2");
  EXPECT_EQ(partTitle(project("   ", "bracket-rev2.pdf"), 0), "bracket-rev2");
  EXPECT_EQ(partTitle(project(std::nullopt, "scan.JPEG"), 0), "scan");
  // Only known print extensions are removed, whatever their case, so the name of a drawing in
  // another format stays whole.
  EXPECT_EQ(partTitle(project(std::nullopt, "drawing.dwg"), 0), "drawing.dwg");
  // A single extension is taken off the end; earlier dots belong to the name.
  EXPECT_EQ(partTitle(project(std::nullopt, "a.b.tiff"), 0), "a.b");
  // Removing the extension leaves nothing, so the place is used: index 2 becomes "Part 3".
  EXPECT_EQ(partTitle(project(std::nullopt, ".pdf"), 2), "Part 3");
  EXPECT_EQ(partTitle(project(std::nullopt, std::nullopt), 2), "Part 3");
  // The text is wrapped in a no-break space and an em space, each several bytes long in UTF-8.
  // Trimming has to know them as whole characters, and the ordinary space inside the title stays.
  EXPECT_EQ(partTitle(project("\xC2\xA0Pt 5\xE2\x80\x83", std::nullopt), 0), "Pt 5");
}

TEST(QuoteFile, SharedQuoteFields) {
  EXPECT_FALSE(sharedQuoteFields(nullptr).has_value());
  records::QuoteSettings main;
  main.customer = "Acme";
  main.reviewedSig = "sig";
  main.notes = "not shared";
  records::QuoteSettings other;
  other.customer = "Other";
  other.quoteNo = "Q-2";
  other.leadTime = "2 weeks";
  const records::QuoteSettings merged = withSharedQuoteFields(other, sharedQuoteFields(&main));
  EXPECT_EQ(merged.customer, "Acme");
  EXPECT_EQ(merged.reviewedSig, "sig");
  // Sharing replaces the whole group of fields, including those the main quote lacks: "Q-2" and "2
  // weeks" are cleared. Copying only the filled fields would leave the part with a quote number
  // the main quote does not have.
  EXPECT_FALSE(merged.quoteNo.has_value());
  EXPECT_FALSE(merged.leadTime.has_value());
  // Notes are not in the shared group, so the main quote's text does not cross over and the part
  // keeps its own, which is absent.
  EXPECT_FALSE(merged.notes.has_value());
  // No shared fields at all is different from shared fields that are all empty: here the quote
  // stays as it was.
  EXPECT_EQ(withSharedQuoteFields(other, std::nullopt), other);
}

// Hostile text: every outcome is a clean refusal or a whole record.
TEST(QuoteFile, HostileTextNeverHalfLoads) {
  const std::string good = olderFile();
  // Cuts the text at every seventh place. Each cut lacks at least the closing brace, so none of
  // them is complete JSON, and a reader that accepted one would be loading half a file.
  for (std::size_t n = 0; n < good.size(); n += 7) {
    EXPECT_FALSE(read(good.substr(0, n)).has_value()) << n;
  }
  // Every value of every object replaced by values of other kinds.
  const Json junk[] = {Json(nullptr), Json(-1e308), Json("text"), Json::array({Json(true)}), Json::object()};
  const Json original = *parseJsonText(good);
  std::set<std::string> pointers;  // every value's place, leaves and containers
  // The flattened copy needs a name, because items() refers to the object it is called on. Called
  // on a temporary in the loop header, it could outlive that object before C++23.
  const Json flat = original.flatten();
  for (const auto& [path, v] : flat.items()) {
    // Flattening lists only the leaves, so each path is followed upward to collect its containers
    // too. The walk stops before the empty pointer, so the root itself is not replaced, and the
    // set removes parents that many leaves have in common.
    for (Json::json_pointer p(path); !p.empty(); p = p.parent_pointer()) pointers.insert(p.to_string());
  }
  IdSource ids;
  for (const std::string& path : pointers) {
    const Json::json_pointer p(path);
    for (const Json& value : junk) {
      // Starts from the untouched original each time, so there is one wrong value in the file and
      // the path in a failure message names the cause.
      Json j = original;
      j[p] = value;
      const auto rec = parseProjectFile(j, "first-row");
      // A refusal is a valid outcome. If the record is accepted, it has to have setups and its
      // saved form has to be readable again.
      if (!rec) continue;
      ASSERT_TRUE(rec->project && !rec->project->setups->empty());
      const std::string saved = writeProjectFile(partsFromProjectFile(*rec, ids));
      EXPECT_TRUE(read(saved).has_value()) << path;
    }
  }
  const std::string bom = "\xEF\xBB\xBF" + good;
  EXPECT_TRUE(read(bom).has_value());
  std::string badUtf8 = good;
  // The bytes FF and FE cannot occur in UTF-8, so the text is refused although its JSON structure
  // is intact.
  badUtf8.replace(badUtf8.find("Acme"), 4, "Ac\xFF\xFE");
  EXPECT_FALSE(read(badUtf8).has_value());
  // Deep nesting must end in a refusal and not in an exhausted stack. This text never closes its
  // brackets, while the next one is balanced and thus well-formed JSON.
  EXPECT_FALSE(read(std::string(100000, '[')).has_value());
  EXPECT_FALSE(read(R"({"app":"Quorrel","setups":)" + std::string(5000, '[') + std::string(5000, ']') + "}")
                   .has_value());
  // 1e999 does not fit a double and refuses the file, whereas 1.7e308 below is still finite and is
  // held to the field's range.
  EXPECT_FALSE(
      read(R"({"app":"Quorrel","stockThickness":1e999,"setups":[)" + setupText() + "]}").has_value());
  const auto huge = read(R"({"app":"Quorrel","stockThickness":1.7e308,"setups":[)" +
                         setupText(R"(,"g50":1e300,"loadUnloadSec":-1e308)") + "]}");
  ASSERT_TRUE(huge.has_value());
  // Held to what a shop can meet.
  EXPECT_EQ(huge->project->setups->at(0)->g50.value(), 1e6);
  // A negative time is raised to the lower end of its range, so -1e308 becomes 0.
  EXPECT_EQ(huge->project->setups->at(0)->loadUnloadSec, 0);
  EXPECT_EQ(huge->project->stockThickness, 1000);
}

// Every text a user reads is cut to a sane length when read, between two
// letters; ids and keys not understood are kept as they were.
TEST(QuoteFile, LongNamesAreCutWhenRead) {
  const std::string longName(5'000'000, 'W');
  // The limit counts characters and not bytes. With one less than the limit in plain letters, the
  // first accented letter fills the last place and the second is cut, so the result is one byte
  // longer than the limit. Cutting by bytes would split the first accented letter in half.
  const std::string longNote = std::string(kMaxNoteChars - 1, 'n') + "\u00e9\u00e9";
  std::string text = olderFile();
  // Replaces the first match only. A failed ASSERT leaves this lambda and not the test, so the
  // checks after it still run and may fail as a result.
  auto put = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  put(R"("name":"Face mill")", R"("name":")" + longName + "\"");
  put(R"("name":"Setup 1")", R"("name":")" + longName + "\"");
  put(R"("name":"Default Mill")", R"("name":")" + longName + "\"");
  put(R"("pdfName":"bracket-rev2.pdf")", R"("pdfName":")" + longName + "\"");
  // The fixture has no notes, so they are added here right after the customer.
  put(R"("customer":"Acme")", R"("customer":")" + longName + R"(","notes":")" + longNote + "\"");
  const auto rec = read(text);
  ASSERT_TRUE(rec.has_value());
  const records::Project& p = *rec->project;
  const std::string cut(kMaxNameChars, 'W');
  EXPECT_EQ(p.pdfName, cut);
  EXPECT_EQ(p.setups->front()->name, cut);
  EXPECT_EQ(p.setups->front()->machine.name, cut);
  EXPECT_EQ(p.setups->front()->layers->front()->name, cut);
  EXPECT_EQ(p.quote->customer, cut);
  EXPECT_EQ(p.quote->notes, std::string(kMaxNoteChars - 1, 'n') + "\u00e9") << "cut between letters";
  EXPECT_EQ(p.setups->front()->layers->front()->id, "layer-1");
}

// What one part may hold is checked at each limit, in the main record and
// in a part of the package; beyond it the whole file is refused and told
// apart from a file that is none.
TEST(QuoteFile, PartsBeyondTheLimitsRefuseTheWholeFile) {
  // Gives a JSON array of n equal points, used for holes, stock outlines and lathe profiles alike,
  // so those limits are tried with the same kind of data.
  auto points = [](std::size_t n) {
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + std::string(R"({"x":1,"y":2})");
    return out + "]";
  };
  // One layer with one feature, in which each point is a hole. The hole count of a part is thus
  // the number of points and not of features.
  auto holes = [&](std::size_t n) {
    return R"({"id":"h","tool":{"type":"drill","diameter":0.25},"features":[{"kind":"holes","points":)" +
           points(n) + "}]}";
  };
  auto withLayers = [](const std::vector<std::string>& layers, const std::string& keys = "") {
    std::string list;
    for (const std::string& l : layers) list += (list.empty() ? "" : ",") + l;
    return std::string(R"({"app":"Quorrel","setups":[{"id":"s","machine":)") + kMachine + R"(,"layers":[)" +
           list + "]}]" + keys + "}";
  };
  // Pages start at 1 and each gets its own key, as repeated keys would collapse into one scale and
  // the limit would not be reached.
  auto calibrations = [](std::size_t n) {
    std::string out = R"(,"calibrations":{)";
    for (std::size_t i = 1; i <= n; ++i) {
      out += (i > 1 ? "," : "") + ("\"" + std::to_string(i) + "\"") +
             R"(:{"a":{"x":0,"y":0},"b":{"x":72,"y":0}})";
    }
    return out + "}";
  };
  auto sketch = [&](std::size_t n) {
    return R"(,"sketch":[{"id":"s","page":1,"kind":"poly","pts":)" + points(n) + "}]";
  };
  auto lathe = [&](std::size_t n) {
    return R"({"id":"l","lathe":{"cycle":"od-rough","profile":)" + points(n) + "}}";
  };
  auto layers = [](std::size_t n) { return std::vector<std::string>(n, R"({"id":"l"})"); };
  const std::string layer = kLayer;
  // A case without a list in its last member must be read; the others must be refused with that
  // list named. Holes are added up over the layers of a part: the limit less one, plus one, still
  // passes, and the full limit plus one does not. With 10,001 points in a hole feature the answer
  // must still be the holes and not the outline points.
  const struct Case {
    const char* what;
    std::string text;
    std::optional<QuoteList> over;
  } cases[] = {
      {"holes at the limit, in two layers", withLayers({holes(kMaxPartHoles - 1), holes(1)}), std::nullopt},
      {"one hole more", withLayers({holes(kMaxPartHoles), holes(1)}), QuoteList::Holes},
      {"holes past every list's bound", withLayers({holes(10001)}), QuoteList::Holes},
      {"a stock outline at the limit", withLayers({layer}, sketch(kMaxOutlinePoints)), std::nullopt},
      {"a stock outline one point longer", withLayers({layer}, sketch(kMaxOutlinePoints + 1)),
       QuoteList::OutlinePoints},
      {"a lathe profile one point longer", withLayers({lathe(kMaxOutlinePoints + 1)}),
       QuoteList::OutlinePoints},
      {"page scales at the limit", withLayers({layer}, calibrations(kMaxPartCalibrations)), std::nullopt},
      {"one page scale more", withLayers({layer}, calibrations(kMaxPartCalibrations + 1)),
       QuoteList::PageScales},
      {"a setup of 10,001 layers", withLayers(layers(10001)), QuoteList::Layers},
      {"11,001 stock shapes",
       withLayers(
           {layer}, R"(,"sketch":[)" +
                        [] {
                          // The text is built by a lambda called on the spot, as each case is a
                          // plain initializer.
                          std::string out;
                          for (int i = 0; i < 11001; ++i)
                            out += (i ? "," : "") + std::string(R"({"kind":"point","p":{"x":1,"y":2}})");
                          return out;
                        }() +
                        "]"),
       QuoteList::StockShapes},
      {"a part of the package beyond them",
       withLayers({layer}, R"(,"package":[)" + withLayers({holes(kMaxPartHoles + 1)}) + "]"),
       QuoteList::Holes},
  };
  for (const Case& c : cases) {
    const QuoteRead r = readQuoteText(c.text, "first-row");
    // A record and an exceeded limit exclude each other, so no shortened record is handed out when
    // a list is too long.
    EXPECT_EQ(r.record.has_value(), !c.over) << c.what;
    EXPECT_EQ(r.over ? std::optional(r.over->list) : std::nullopt, c.over) << c.what;
  }
  // Text that is no quote at all reports no exceeded limit, which lets the caller choose between
  // the two messages.
  EXPECT_FALSE(readQuoteText("not json", "x").over);
  const std::pair<QuoteList, const char*> messages[] = {
      {QuoteList::StockShapes, "a part of a quote holds at most 10,000 stock shapes."},
      {QuoteList::Layers, "a setup holds at most 10,000 layers."},
      {QuoteList::Holes, "a part of a quote holds at most 5,000 holes."},
      {QuoteList::OutlinePoints, "an outline holds at most 10,000 points."},
  };
  for (const auto& [list, text] : messages) {
    // The message gives only the bound; the count of zero passed here does not appear in it.
    EXPECT_EQ(tooLargeQuoteMessage("big.qplan", {list, 0, -1}),
              std::string("\"big.qplan\" was not opened: ") + text);
  }
}

// A project whose `list` holds `n` entries, and little else.
records::Project projectHolding(QuoteList list, std::size_t n) {
  // Only the chosen list gets n entries and the others stay small, so one bound at a time can be
  // exceeded. Parts are not handled here, since they are counted over the whole quote and not
  // inside a project.
  records::Project p;
  records::Layer layer;
  layer.id = "l";
  records::Setup setup;
  setup.id = "s";
  records::Point at{1, 2};
  auto feature = [&](records::FeatureKind kind, std::size_t points) {
    records::Feature f;
    f.kind = kind;
    f.points.assign(points, at);
    return records::makeRef(std::move(f));
  };
  switch (list) {
    case QuoteList::Features:
      // All n entries point to one feature, which keeps the record small in memory, though each is
      // written out in full. Two points apiece keep the outlines far from their own bound.
      layer.features = records::makeRef(records::FeatureList(n, feature(records::FeatureKind::Freehand, 2)));
      break;
    case QuoteList::Holes:
      layer.features = records::makeRef(records::FeatureList{feature(records::FeatureKind::Holes, n)});
      break;
    case QuoteList::OutlinePoints:
      layer.features = records::makeRef(records::FeatureList{feature(records::FeatureKind::Freehand, n)});
      break;
    default:
      break;
  }
  // The copies share one layer and therefore one id. Repeated ids do not refuse a file, so they do
  // not disturb the count.
  setup.layers =
      records::makeRef(records::LayerList(list == QuoteList::Layers ? n : 1, records::makeRef(layer)));
  p.setups = records::makeRef(
      records::SetupList(list == QuoteList::Setups ? n : 1, records::makeRef(std::move(setup))));
  if (list == QuoteList::StockShapes) {
    records::SketchShape shape;
    shape.kind = records::ShapeKind::Point;
    p.sketch = records::makeRef(records::SketchList(n, records::makeRef(shape)));
  }
  if (list == QuoteList::DetailViews) p.views = records::makeRef(records::ViewList(n));
  if (list == QuoteList::PageScales) {
    records::CalibrationMap map;
    // Map keys have to differ for the map to reach n entries, so the pages run from 1 to n.
    for (std::size_t i = 1; i <= n; ++i) map.emplace(static_cast<int>(i), records::Calibration{});
    p.calibrations = records::makeRef(std::move(map));
  }
  records::QuoteSettings quote = records::defaultQuoteSettings();
  if (list == QuoteList::LotSizes) quote.lots.assign(n, 5);
  p.quote = records::makeRef(std::move(quote));
  return p;
}

// What is saved opens again: for every list of a quote, at its bound and one
// past it, the save check refuses exactly what the reader would refuse, and
// both name the same list.
TEST(QuoteFile, TheSaveCheckAndTheReaderKeepOneListOfBounds) {
  const QuoteList lists[] = {QuoteList::Setups,      QuoteList::Layers,      QuoteList::Features,
                             QuoteList::StockShapes, QuoteList::DetailViews, QuoteList::LotSizes,
                             QuoteList::PageScales,  QuoteList::Holes,       QuoteList::OutlinePoints};
  for (const QuoteList list : lists) {
    // The bound is asked for and not written out here, so a changed bound moves the test with it.
    const std::size_t most = quoteBound(list).most;
    for (const std::size_t n : {most, most + 1}) {
      std::vector<records::Part> parts(1);
      parts.front().project = records::makeRef(projectHolding(list, n));
      const auto over = quoteOverBound(parts);
      const QuoteRead back = readQuoteText(writeProjectFile(parts), "first-row");
      const std::string what = std::string(quoteBound(list).items) + " " + std::to_string(n);
      // The key check: the reader accepts the written text exactly when the save check finds
      // nothing over its bound. If the two drifted apart, a user could save a quote that would not
      // open again.
      EXPECT_EQ(back.record.has_value(), !over) << what;
      // At the bound nothing is refused, so there is no list to compare.
      if (n == most) continue;
      ASSERT_TRUE(over && back.over) << what;
      EXPECT_EQ(over->list, list) << what;
      EXPECT_EQ(back.over->list, list) << what;
      EXPECT_EQ(over->count, n) << what;
    }
  }
  // The parts of a quote, without writing ten thousand of them: the main
  // record and a package of empty records that would each be dropped.
  const std::size_t parts = quoteBound(QuoteList::Parts).most;
  EXPECT_FALSE(quoteOverBound(std::vector<records::Part>(parts)));
  // This bound belongs to the quote as a whole, and the last member is -1 here.
  EXPECT_EQ(quoteOverBound(std::vector<records::Part>(parts + 1)),
            (QuoteOverBound{QuoteList::Parts, parts + 1, -1}));
  auto package = [](std::size_t n) {
    std::string out = std::string(R"({"app":"Quorrel","setups":[)") + setupText() + R"(],"package":[)";
    for (std::size_t i = 0; i < n; ++i) out += i ? ",{}" : "{}";
    return out + "]}";
  };
  // The main record counts as a part, so a package of one less than the bound is the largest that
  // opens.
  EXPECT_TRUE(readQuoteText(package(parts - 1), "first-row").record);
  // The package is counted before its unusable elements are dropped, so empty objects count
  // towards the bound as well.
  EXPECT_EQ(readQuoteText(package(parts), "first-row").over->list, QuoteList::Parts);

  QuoteOverBound shapes{QuoteList::StockShapes, 11001, 0};
  EXPECT_EQ(
      tooLargeToSaveMessage("Gripper", shapes),
      "The quote could not be saved, as it would not open again: Gripper holds 11,001 stock shapes, and a "
      "part of a quote holds at most 10,000.");
  // The layer bound applies to one setup, so the sentence speaks of a setup with that many layers
  // and not of the part's total.
  EXPECT_EQ(
      tooLargeToSaveMessage("Gripper", {QuoteList::Layers, 10001, 0}),
      "The quote could not be saved, as it would not open again: Gripper has a setup of 10,001 layers, and "
      "a setup holds at most 10,000.");
}

// A layer's colour is "#" and six hex digits or the palette's colour for its
// place; nothing else read from a file reaches the drawing or a style. Ids
// are cut like names, and the file written again does not carry them whole.
TEST(QuoteFile, ColoursAndIdsAreHeldInShapeWhenRead) {
  const std::string longText(5'000'000, 'W');
  // The colour is given as raw JSON, quotes included, so that a number can be passed as well; an
  // empty argument leaves the key out.
  auto layer = [](const std::string& color) {
    return R"({"id":"l","name":"L")" + (color.empty() ? std::string() : R"(,"color":)" + color) + "}";
  };
  const std::string layers[] = {
      layer(R"("#e07a00")"),
      layer(R"("#e07a00; background: yellow; font-size: 60px")"),
      layer(R"(")" + longText + R"(")"),
      layer("42"),
      layer(""),
      layer(R"("#3D6DB5")"),
  };
  std::string list;
  for (const std::string& l : layers) list += (list.empty() ? "" : ",") + l;
  // The layers run on into a second setup: the palette counts across setups.
  const std::string text = std::string(R"({"app":"Quorrel","setups":[{"id":")") + longText +
                           R"(","machine":)" + kMachine + R"(,"layers":[)" + list + R"(]},{"machine":)" +
                           kMachine + R"(,"layers":[)" + layer(R"("red")") + R"(]}],"materialId":")" +
                           longText + R"("})";
  // The second setup has no id, and its layer's colour is a plain word. Neither refuses the file.
  const auto rec = read(text);
  ASSERT_TRUE(rec.has_value());
  const records::Project& p = *rec->project;
  std::vector<std::string> colors;
  for (const auto& setup : *p.setups) {
    for (const auto& l : *setup->layers) colors.push_back(l->color);
  }
  // Valid colours stay as written, including lower-case letters. The others take the palette's
  // colour for their place, counting every layer: the second layer gets the second colour, and the
  // one in the second setup is the seventh overall. Counting from the start of each setup would
  // give it the first colour.
  EXPECT_EQ(colors, (std::vector<std::string>{"#e07a00", "#7B3FB3", "#C2185B", "#00838F", "#6B7A00",
                                              "#3D6DB5", "#D32F2F"}));
  EXPECT_EQ(p.setups->front()->id, std::string(kMaxIdChars, 'W'));
  EXPECT_EQ(p.materialId, std::string(kMaxIdChars, 'W'));

  records::Part part;
  part.project = rec->project;
  // The long text stood in a colour, a setup id and the material id. Any one of them kept whole
  // would add five million characters, far over this size.
  EXPECT_LT(writeProjectFile({part}).size(), 20'000u);
}

// The store selects and edits records by id: a file whose records share
// ids opens with every record under an id of its own, every record kept,
// and is written so.
TEST(QuoteFile, RepeatedIdsAreKeptApart) {
  // The edits work on text, since the reader has to see the repeated ids as a file would hold
  // them.
  std::string text = olderFile();
  auto put = [&](const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  // Two setups of two layers each, all four layers "layer-1"; features,
  // stock shapes and views each twice under one id.
  put(R"("features":[{"id":"f-1","kind":"freehand","page":1,"points":[{"x":10,"y":20},{"x":300,"y":20}]}])",
      R"("features":[{"id":"f-1","kind":"freehand","page":1,"points":[{"x":10,"y":20},{"x":300,"y":20}]},)"
      R"({"id":"f-1","kind":"freehand","page":1,"points":[{"x":1,"y":2},{"x":3,"y":4}]}])");
  const std::string setup = setupText();
  // Cuts the closing "]}" off the setup, adds the same layer again and closes it. The setup comes
  // from a fresh call, so its layers have one feature each and not the two put into the fixture's
  // layer above.
  const std::string twoLayers =
      setup.substr(0, setup.size() - 2) + "," + kLayer + "]}";  // the setup with its layer twice
  // The new setup goes in front of the fixture's own, so it is the one whose ids must stay
  // unchanged.
  put(R"("setups":[)", R"("setups":[)" + twoLayers + ",");
  put(R"("sketch":[{"id":"s-1",)",
      R"("sketch":[{"id":"s-1","page":1,"kind":"box","a":{"x":5,"y":5},"b":{"x":9,"y":9}},{"id":"s-1",)");
  put(R"("views":[{"id":"view-1",)",
      R"("views":[{"id":"view-1","page":2,"x0":0,"y0":0,"x1":5,"y1":5,"trueInches":1,"ppi":72},{"id":"view-1",)");
  const auto rec = read(text);
  ASSERT_TRUE(rec.has_value());
  // Constant functions again: the new ids must differ from each other and from those in the file
  // without help from these values.
  IdSource ids([] { return 1LL; }, [] { return 1u; });
  const auto parts = partsFromProjectFile(*rec, ids);
  ASSERT_EQ(parts.size(), 1u);

  const auto saved = unordered(writeProjectFile(parts));
  // The sets hold distinct ids and the counters hold records. Comparing the two finds a repeated
  // id, and the fixed counts find a lost record.
  std::set<std::string> setupIds, layerIds, featureIds;
  std::size_t layers = 0, features = 0;
  for (const auto& s : saved["setups"]) {
    setupIds.insert(s["id"].get<std::string>());
    for (const auto& l : s["layers"]) {
      ++layers;
      layerIds.insert(l["id"].get<std::string>());
      for (const auto& f : l["features"]) {
        ++features;
        featureIds.insert(f["id"].get<std::string>());
      }
    }
  }
  EXPECT_EQ(saved["setups"].size(), 2u);
  EXPECT_EQ(setupIds.size(), 2u);
  // The inserted setup brings two layers and the fixture's own has one.
  EXPECT_EQ(layers, 3u);
  EXPECT_EQ(layerIds.size(), layers);
  // One feature in each of the two inserted layers and two in the fixture's layer make four.
  EXPECT_EQ(features, 4u);
  EXPECT_EQ(featureIds.size(), features);
  // The first of each keeps its id; the records are all there, in order.
  EXPECT_EQ(saved["setups"][0]["layers"][0]["id"], "layer-1");
  EXPECT_EQ(saved["setups"][0]["id"], "setup-1");
  for (const char* key : {"sketch", "views"}) {
    ASSERT_EQ(saved[key].size(), 2u) << key;
    EXPECT_NE(saved[key][0]["id"], saved[key][1]["id"]) << key;
    // The page shows the order for the views, as the inserted one lies on page 2. Both stock
    // shapes are on page 1, so for them the corner at 5 is checked below.
    EXPECT_EQ(saved[key][0]["page"], key == std::string("views") ? 2 : 1) << key;
  }
  EXPECT_EQ(saved["sketch"][0]["id"], "s-1");
  EXPECT_EQ(saved["sketch"][0]["a"]["x"], 5);

  // Written so, the file opens again with the same ids.
  const auto again = read(saved.dump());
  ASSERT_TRUE(again.has_value());
  // Ids that are already distinct must be left alone, even by an IdSource that has been used
  // before. Otherwise each opening and saving would change the file.
  EXPECT_EQ(unordered(writeProjectFile(partsFromProjectFile(*again, ids))), saved);
}

}  // namespace
}  // namespace quorrel::model
