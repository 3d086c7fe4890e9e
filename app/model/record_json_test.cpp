/*
 * Checks how stored records are read from JSON and written back, with GoogleTest. Cases start from
 * literal JSON text, which goes through a reader such as layerFromJson, and then either the typed
 * fields are compared or the record goes through its writer and the JSON is compared. The two
 * views need each other: a value the reader did not understand is kept in `extra` and comes back
 * in the output, so a clean round trip alone does not prove that it was understood. The later
 * cases pin the repairs: defaults for missing keys, clamping to the ranges of the header,
 * rounding, and numbers that mean "none". The tests share only the parse helpers and the two
 * sample layers, so they can run in any order.
 */
#include "app/model/record_json.h"

#include <gtest/gtest.h>

namespace quorrel::model {
namespace {

// Key order carries no meaning in the files.
nlohmann::json unordered(const Json& j) { return nlohmann::json::parse(j.dump()); }

// Bad JSON in a test is reported with its text but does not stop the test: the caller gets a null
// value, which the readers under test then see as something other than an object.
Json parse(const char* text) {
  auto j = parseJsonText(text);
  EXPECT_TRUE(j.has_value()) << text;
  return j ? *j : Json();
}

// Every key a layer can hold, plus keys of a later version at every level.
constexpr const char* kFullLayer = R"({
  "id":"layer-1","name":"Pocket 1","color":"#E07A00","visible":false,"locked":true,
  "tool":{"id":"endmill:8","name":"1/2\" end mill","type":"endmill","diameter":0.5,"flutes":4,
          "grade":"hss","saved":true,"coating":"TiAlN"},
  "features":[
    {"id":"f-1","kind":"freehand","page":2,"points":[{"x":1,"y":2},{"x":3.5,"y":4}],
     "shape":{"kind":"line","a":{"x":1,"y":2},"b":{"x":3.5,"y":4}},
     "traced":[{"x":0,"y":0}],"offsetIn":-0.25,"closed":false,"lengthOverrideIn":null,"note":"x"},
    {"id":"f-2","kind":"holes","page":1,"points":[]}
  ],
  "totalDepth":0.35,"depthPerPass":0.1,"holeCount":0,"holeDepth":0.75,
  "sfmOverride":null,"chipLoadOverride":0.002,"feedOverridePct":80,
  "op":"pocket",
  "millOp":{"cut":"pocket","stockToLeave":0.01,"stepoverPct":40,"stepover":0.2,"linkPct":20,"chipThin":false,
            "sidePasses":2,"finishPasses":1,"flip":true,"entry":"ramp","plungePct":50,"rampDeg":3,"leadIn":0.1,
            "trochoidal":true},
  "areaRough":{"stepover":0.3,"anything":[1,2]},
  "autoFace":{"dir":"h","page":1},
  "depthSet":true,
  "macro":{"groupId":"hole-1","role":"tap","autoName":"Tap 1/4-20"},
  "drillCycle":"g83","peckDepth":null,
  "future":{"deep":[{"a":null}]}
})";

// Holds the `lathe` record that the sample above lacks. The overrides are spelled out even when
// null because the writer always writes them, and a key missing here would show up as a difference
// in the round trip.
constexpr const char* kLatheLayer = R"({
  "id":"layer-2","name":"OD rough","color":"#7B3FB3","features":[],"visible":true,"locked":false,
  "tool":{"id":"turntool:od80","name":"OD turning","type":"turntool","diameter":0.5,"flutes":1},
  "totalDepth":0.1,"depthPerPass":0,"holeCount":1,"holeDepth":1,"sfmOverride":250,"chipLoadOverride":null,
  "feedOverridePct":100,
  "lathe":{"cycle":"od-rough","doc":0.08,"finishAllowance":0.01,"passes":1,
           "stock":{"a":{"x":0,"y":100},"b":{"x":200,"y":50}},
           "stockOutline":[{"x":0,"y":0},{"x":1,"y":1}],"stockZero":{"x":0,"y":100},
           "coreOutline":[{"x":5,"y":5}],"profile":[{"x":10,"y":90},{"x":150,"y":80}],
           "follows":"layer-gone","faceAt":{"x":3,"y":4},"undercuts":true,"contourPass":false,"inside":false,
           "threadPitch":0.0625,"threadPasses":null,"transfer":true,"transferSec":12}
})";

// Both samples must come back with the same keys and values, including the unknown ones nested
// inside the tool, the rough area and `future`.
TEST(RecordJson, EveryLayerKeyAndUnknownKeysSurviveARoundTrip) {
  for (const char* text : {kFullLayer, kLatheLayer}) {
    const Json in = parse(text);
    const auto layer = layerFromJson(in);
    ASSERT_TRUE(layer.has_value());
    // Both sides are parsed again into the sorted-key JSON type, so a different order of keys is
    // no failure. The order inside arrays still counts.
    EXPECT_EQ(unordered(layerToJson(*layer)), unordered(in));
  }
}

// Guards what the round trip cannot see: a reader that put a known key into `extra` would still
// write it back, so the fields themselves are compared here.
TEST(RecordJson, LayerFieldsReadAsTyped) {
  const auto l = layerFromJson(parse(kFullLayer));
  ASSERT_TRUE(l.has_value());
  EXPECT_FALSE(l->visible);
  EXPECT_EQ(l->tool.type, records::ToolType::EndMill);
  EXPECT_EQ(l->tool.grade, records::Grade::Hss);
  ASSERT_EQ(l->features->size(), 2u);
  // The list and each of its entries are held through a handle, hence the two dereferences.
  const records::Feature& f = *(*l->features)[0];
  EXPECT_EQ(f.page, 2);
  EXPECT_EQ(f.points[1], (records::Point{3.5, 4}));
  ASSERT_TRUE(f.shape.has_value());
  EXPECT_EQ(f.shape->kind, records::ShapeKind::Line);
  EXPECT_TRUE(f.lengthOverrideIn.isNull());
  EXPECT_EQ((*l->features)[1]->kind, records::FeatureKind::Holes);
  EXPECT_EQ(l->millOp->cut, records::MillCut::Pocket);
  EXPECT_EQ(l->millOp->entry, records::MillEntry::Ramp);
  EXPECT_EQ(l->macro->role, records::MacroRole::Tap);
  EXPECT_EQ(l->drillCycle, records::DrillCycle::G83);
  // A stored null peck depth stays a null of its own, while the null `sfmOverride` below simply
  // reads as an empty optional, which cannot tell null from absent.
  EXPECT_TRUE(l->peckDepth.isNull());
  EXPECT_FALSE(l->sfmOverride.has_value());
  EXPECT_EQ(l->chipLoadOverride, 0.002);
  EXPECT_FALSE(l->isLathe());
  // Exactly one key is left over at the top level, so every other key of the sample was understood
  // there. Unknown keys of nested records, such as the tool's `coating`, are not counted here.
  EXPECT_EQ(l->extra.size(), 1u);  // "future"

  const auto lathe = layerFromJson(parse(kLatheLayer));
  ASSERT_TRUE(lathe && lathe->isLathe());
  EXPECT_EQ(lathe->lathe->cycle, records::LatheCycle::OdRough);
  // The name is kept although no such layer is in the text: the reader sees one layer at a time
  // and has nothing to check it against.
  EXPECT_EQ(lathe->lathe->follows, "layer-gone");
  EXPECT_TRUE(lathe->lathe->threadPasses.isNull());
  EXPECT_EQ(lathe->lathe->profile->size(), 2u);
}

// A missing key, a null and a number are three different states of `peckDepth`, and each must be
// written back as the same state.
TEST(RecordJson, AbsentNullAndValueStayApart) {
  struct Case {
    const char* in;
    const char* peck;  // expected "peckDepth" text in the output, or nullptr when left out
  };
  const Case cases[] = {{R"({"id":"l"})", nullptr},
                        {R"({"id":"l","peckDepth":null})", "null"},
                        {R"({"id":"l","peckDepth":0.3})", "0.3"}};
  for (const Case& c : cases) {
    const Json out = layerToJson(*layerFromJson(parse(c.in)));
    if (c.peck) {
      // Comparing the dumped text lets one check serve both the null and the number: they dump as
      // "null" and "0.3".
      EXPECT_EQ(out.at("peckDepth").dump(), c.peck);
    } else {
      EXPECT_FALSE(out.contains("peckDepth"));
    }
    // The overrides are always written, as null when not set.
    EXPECT_TRUE(out.at("sfmOverride").is_null());
    EXPECT_TRUE(out.at("chipLoadOverride").is_null());
  }
}

TEST(RecordJson, ACenterlineWithoutSpindleStaysWithout) {
  // Older files have no spindle on the centerline; the lathe frame then finds
  // the face from the profile, so the reader must not invent one.
  const auto bare = centerlineFromJson(parse(R"({"page":1,"a":{"x":0,"y":5},"b":{"x":9,"y":5}})"));
  ASSERT_TRUE(bare.has_value());
  EXPECT_FALSE(bare->spindle.has_value());
  EXPECT_FALSE(centerlineToJson(*bare).contains("spindle"));
  // This centerline also has no page, which does not stop it from being read.
  const auto sub = centerlineFromJson(parse(R"({"a":{"x":0,"y":5},"b":{"x":9,"y":5},"spindle":"sub"})"));
  ASSERT_TRUE(sub.has_value());
  EXPECT_EQ(sub->spindle, records::Spindle::Sub);
  EXPECT_EQ(centerlineToJson(*sub).at("spindle"), "sub");
}

TEST(RecordJson, AMissingOrNullLayerKeyTakesItsDefault) {
  const auto l = layerFromJson(parse(R"({"id":"l","visible":null,"locked":null,"features":null})"));
  ASSERT_TRUE(l.has_value());
  EXPECT_TRUE(l->visible);
  EXPECT_FALSE(l->locked);
  EXPECT_TRUE(l->features->empty());
  // `extra` becomes an object only once a key is kept in it. These nulls were taken as "use the
  // default", so they must not be kept and written back.
  EXPECT_FALSE(l->extra.is_object());  // nothing left unread
  const auto bare = layerFromJson(parse(R"({"id":"l"})"));
  EXPECT_TRUE(bare->visible);
  EXPECT_EQ(bare->totalDepth, 0.1);
  EXPECT_EQ(bare->tool.diameter, 0);
  EXPECT_FALSE(toolToJson(bare->tool).contains("type"));  // no type was claimed
}

// Two outcomes are pinned for unreadable values: a field that is always written replaces the
// stored value with its default, while an optional field stays empty so that the stored value can
// come back from `extra`.
TEST(RecordJson, ValuesOfTheWrongKindAreRepairedOrKeptAsStored) {
  const Json in = parse(R"({
    "id":"l","tool":5,"visible":"yes","totalDepth":"deep","holeCount":2.6,"features":"none",
    "peckDepth":"auto","drillCycle":"g99","millOp":{"cut":"spiral","entry":3},
    "macro":{"groupId":"hole-1","role":"weld"},"sfmOverride":"fast",
    "lathe":{"cycle":"knurl","doc":"a","profile":[{"x":1,"y":2},{"x":"?","y":0}]}
  })");
  const auto l = layerFromJson(in);
  ASSERT_TRUE(l.has_value());
  EXPECT_TRUE(l->visible);
  EXPECT_EQ(l->totalDepth, 0.1);
  // A fractional count is still a number, so it is rounded (2.6 gives 3) and not replaced by a
  // default.
  EXPECT_EQ(l->holeCount, 3);
  EXPECT_TRUE(l->features->empty());
  // It must be absent and not null: a null would count as a value of its own and be written over
  // the stored "auto".
  EXPECT_TRUE(l->peckDepth.isAbsent());
  EXPECT_FALSE(l->drillCycle.has_value());
  EXPECT_FALSE(l->millOp->cut.has_value());
  // One unknown role refuses the whole macro, unlike `millOp` above, which is read with just its
  // `cut` left empty. The refused macro is then kept whole.
  EXPECT_FALSE(l->macro.has_value());
  EXPECT_FALSE(l->sfmOverride.has_value());
  EXPECT_EQ(l->lathe->cycle, records::LatheCycle::Face);
  EXPECT_EQ(l->lathe->doc, 0.1);
  EXPECT_FALSE(l->lathe->profile.has_value());  // one bad point: the list is not read

  const Json out = layerToJson(*l);
  // Fields that are always written take their repaired value...
  EXPECT_EQ(out["visible"], true);
  EXPECT_EQ(out["totalDepth"], 0.1);
  EXPECT_TRUE(out["tool"].is_object());
  EXPECT_TRUE(out["features"].is_array());
  EXPECT_TRUE(out["sfmOverride"].is_null());
  // The cycle is always written, so the unknown "knurl" is lost here and the fallback cycle takes
  // its place.
  EXPECT_EQ(out["lathe"]["cycle"], "face");
  // ...optional ones that could not be read are written back as stored.
  EXPECT_EQ(out["peckDepth"], "auto");
  EXPECT_EQ(out["drillCycle"], "g99");
  EXPECT_EQ(out["millOp"]["cut"], "spiral");
  EXPECT_EQ(out["millOp"]["entry"], 3);
  EXPECT_EQ(unordered(out["macro"]), unordered(in["macro"]));
  EXPECT_EQ(out["lathe"]["profile"], in["lathe"]["profile"]);
}

TEST(RecordJson, ShapesByKind) {
  const char* shapes[] = {
      R"({"id":"s-1","page":1,"kind":"line","a":{"x":0,"y":0},"b":{"x":1,"y":1}})",
      R"({"id":"s-2","page":1,"group":"g-1","kind":"box","a":{"x":0,"y":0},"b":{"x":1,"y":1}})",
      R"({"id":"s-3","page":2,"kind":"circle","c":{"x":5,"y":5},"r":2.5})",
      R"({"id":"s-4","page":1,"kind":"arc","a":{"x":0,"y":0},"m":{"x":1,"y":1},"b":{"x":2,"y":0}})",
      R"({"id":"s-5","page":1,"kind":"point","p":{"x":3,"y":3},"layerHint":7})",
      R"({"id":"s-6","page":1,"kind":"poly","pts":[{"x":0,"y":0},{"x":1,"y":0}],"closed":true})",
  };
  for (const char* text : shapes) {
    const Json in = parse(text);
    const auto s = sketchShapeFromJson(in);
    ASSERT_TRUE(s.has_value()) << text;
    EXPECT_EQ(unordered(sketchShapeToJson(*s)), unordered(in));
  }
  // In turn: an unknown kind, a line without its second end, a radius that is no number, no kind
  // at all, and a value that is not an object.
  const char* refused[] = {
      R"({"id":"s","kind":"spline","pts":[]})",
      R"({"id":"s","kind":"line","a":{"x":0,"y":0}})",
      R"({"id":"s","kind":"circle","c":{"x":0,"y":0},"r":"big"})",
      R"({"id":"s"})",
      R"([1,2])",
  };
  for (const char* text : refused) EXPECT_FALSE(sketchShapeFromJson(parse(text)).has_value()) << text;
}

TEST(RecordJson, ToolsMachinesAndPorts) {
  // The raw string needs the `json` delimiter because the tool's name ends in a parenthesis
  // followed by a quote, which would close a plain raw string early.
  const Json port = parse(R"json({"id":"porttool:SAE:-8","name":"SAE -8 port tool (3/4-16)","type":"porttool",
    "diameter":0.8,"flutes":2,"port":{"label":"SAE -8","thread":"3/4-16 UNF","threadDia":0.75,"pitch":0.0625,
    "depth":0.95,"threadDepth":0.6}})json");
  EXPECT_EQ(unordered(toolToJson(*toolFromJson(port))), unordered(port));

  const Json odd =
      parse(R"({"id":"x","name":"Knurl","type":"knurler","diameter":1,"flutes":0,"feedMode":"ipt"})");
  const auto t = toolFromJson(odd);
  EXPECT_EQ(t->type, records::ToolType::Other);
  // The type reads as Other, yet the stored name "knurler" must be written back, so Other may not
  // overwrite a name that was not understood.
  EXPECT_EQ(unordered(toolToJson(*t)), unordered(odd));
  EXPECT_FALSE(toolFromJson(parse("\"endmill\"")).has_value());

  // A hand-made machine takes the limits it lacks from the default machine of
  // its type; the five filled keys stay absent until the machine is used.
  const auto m =
      machineFromJson(parse(R"({"id":"m","name":"Haas","type":"lathe","maxRpm":4000,"hourlyRate":null})"));
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->maxRpm, 4000);
  EXPECT_EQ(m->rapidXY, 800);
  EXPECT_EQ(m->toolChangeSec, 2);
  // The null rate and the missing dwell both read as empty optionals, but the output below still
  // tells them apart: the null is written back and the missing key stays out.
  EXPECT_FALSE(m->hourlyRate.has_value());
  EXPECT_FALSE(m->tapDwellSec.has_value());
  const Json out = machineToJson(*m);
  EXPECT_TRUE(out["hourlyRate"].is_null());
  EXPECT_FALSE(out.contains("tapDwellSec"));
}

TEST(RecordJson, MaterialRowsMustBeComplete) {
  constexpr const char* kRow = R"({"id":"custom-1","name":"Delrin","placeholder":false,
    "cutting":{"facemill":{"sfm":800,"chipLoad":0.005},"endmill":{"sfm":700,"chipLoadPctOfDia":1},
               "drill":{"sfm":300,"chipLoadPctOfDia":2,"note":"peck"}},
    "turning":{"sfm":600,"roughIpr":0.01,"finishSfm":900,"finishIpr":0.004,"boreSfm":500,"boreRoughIpr":0.008,
               "boreFinishSfm":700,"boreFinishIpr":0.003},
    "tapSfm":40})";
  const Json row = parse(kRow);
  const auto m = materialFromJson(row);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(unordered(materialToJson(*m)), unordered(row));
  EXPECT_EQ(m->cutting.facemill.chipLoad, 0.005);
  EXPECT_EQ(m->turning->boreFinishIpr, 0.003);

  // Each call changes a fresh copy, so every case lacks just one thing. It erases a top-level key
  // only; the nested cases below edit their own copies.
  auto without = [&](const char* pointer) {
    Json j = row;
    j.erase(pointer);
    return j;
  };
  EXPECT_FALSE(materialFromJson(without("id")).has_value());
  EXPECT_FALSE(materialFromJson(without("name")).has_value());
  EXPECT_FALSE(materialFromJson(without("cutting")).has_value());
  Json noDrill = row;
  noDrill["cutting"].erase("drill");
  EXPECT_FALSE(materialFromJson(noDrill).has_value());
  Json noSfm = row;
  noSfm["cutting"]["endmill"].erase("sfm");
  EXPECT_FALSE(materialFromJson(noSfm).has_value());
  // A partial turning record is kept as stored and the lathe uses its defaults.
  Json partialTurning = row;
  partialTurning["turning"].erase("boreSfm");
  const auto p = materialFromJson(partialTurning);
  ASSERT_TRUE(p.has_value());
  EXPECT_FALSE(p->turning.has_value());
  EXPECT_EQ(unordered(materialToJson(*p)), unordered(partialTurning));
}

TEST(RecordJson, QuoteWithoutLotsIsTheDefaults) {
  // Without a `lots` array the other keys are not used either, so the stored customer and margin
  // must not show through.
  const records::QuoteSettings none = quoteSettingsFromJson(parse(R"({"customer":"Acme","marginPct":50})"));
  EXPECT_EQ(none, records::defaultQuoteSettings());

  const records::QuoteSettings q = quoteSettingsFromJson(parse(
      R"({"lots":[5,50],"customer":"Acme","laborRate":null,"toolingQty":null,"marginPct":50,"shopDollars":true,
          "reviewedSig":"abc","futureKey":1})"));
  EXPECT_EQ(q.lots, (std::vector<double>{5, 50}));
  EXPECT_EQ(q.customer, "Acme");
  EXPECT_EQ(q.marginPct, 50);
  EXPECT_EQ(q.materialMarkupPct, 15);  // missing keys take the defaults
  EXPECT_TRUE(q.toolingQty.isNull());
  const Json out = quoteSettingsToJson(q);
  EXPECT_TRUE(out["toolingQty"].is_null());
  EXPECT_TRUE(out["laborRate"].is_null());
  EXPECT_EQ(out["futureKey"], 1);
  EXPECT_FALSE(out.contains("partNo"));
  // The defaults leave `toolingQty` absent, and absent writes no key, in contrast to the stored
  // null above.
  EXPECT_FALSE(quoteSettingsToJson(records::defaultQuoteSettings()).contains("toolingQty"));
}

// A number no shop meets, from a hand-made or damaged file, is held to
// what one can: a tool as wide as 1e308 in. times its holes as nothing, and
// a lot of 1e308 parts prints 309 digits.
TEST(RecordJson, NumbersAreHeldToWhatAShopCanMeet) {
  // Each number lands on the nearer end of its range: 1e308 on the 48 of kToolSize, -4 flutes on
  // 0, the pitch on 4 and the angle on 180.
  const auto tool = toolFromJson(parse(R"({"diameter":1e308,"flutes":-4,"pitch":1e9,"tipAngle":720})"));
  ASSERT_TRUE(tool.has_value());
  EXPECT_EQ(tool->diameter, 48);
  EXPECT_EQ(tool->flutes, 0);
  EXPECT_EQ(tool->pitch, 4);
  EXPECT_EQ(tool->tipAngle, 180);

  const auto machine =
      machineFromJson(parse(R"({"type":"mill","maxRpm":1e300,"rapidXY":-5,"hourlyRate":1e200})"));
  ASSERT_TRUE(machine.has_value());
  EXPECT_EQ(machine->maxRpm, 1e6);
  // A negative rapid is held to 0 and does not fall back to the default machine's value, which is
  // for missing keys.
  EXPECT_EQ(machine->rapidXY, 0);
  EXPECT_EQ(machine->hourlyRate, 1e5);

  const records::QuoteSettings q = quoteSettingsFromJson(
      parse(R"({"lots":[1e308,-3,10],"materialCost":1e300,"marginPct":-40,"toolingQty":1e20})"));
  // The lot of -3 is dropped, not held to 0, while the negative margin below becomes 0, which is a
  // valid margin.
  EXPECT_EQ(q.lots, (std::vector<double>{1e9, 10}));
  EXPECT_EQ(q.materialCost, 1e7);
  EXPECT_EQ(q.marginPct, 0);
  EXPECT_EQ(q.toolingQty.valueOr(0), 1e9);
  // Two lots past the range are one lot.
  EXPECT_EQ(quoteSettingsFromJson(parse(R"({"lots":[1e308,1e300]})")).lots, (std::vector<double>{1e9}));
  // What a shop types is read back as it was saved.
  const records::QuoteSettings typed = quoteSettingsFromJson(
      parse(R"({"lots":[2000000,5000000],"materialMarkupPct":1500,"toolingQty":2000000})"));
  EXPECT_EQ(typed.lots, (std::vector<double>{2e6, 5e6}));
  EXPECT_EQ(typed.materialMarkupPct, 1500);
  EXPECT_EQ(typed.toolingQty.valueOr(0), 2e6);

  const auto layer = layerFromJson(parse(
      R"({"totalDepth":1e308,"holeCount":1e15,"features":[{"kind":"holes","points":[{"x":1e300,"y":-1e300}]}]})"));
  ASSERT_TRUE(layer.has_value());
  EXPECT_EQ(layer->totalDepth, 1000);
  EXPECT_EQ(layer->holeCount, 1'000'000);
  EXPECT_EQ(layer->features->front()->points.front(), (records::Point{1e7, -1e7}));

  // Values within reach are taken as they are.
  EXPECT_EQ(toolFromJson(parse(R"({"diameter":0.25,"flutes":4})"))->diameter, 0.25);
}

// A number read from a file means what the same number typed in its box
// means: 0 or less where the box stores none or a default, and whole counts
// where the box rounds.
TEST(RecordJson, ANumberReadMeansWhatTheSameNumberTypedMeans) {
  // Wraps the given keys in a minimal layer, so each case spells out only what it tests.
  const auto layer = [](const std::string& keys) {
    return *layerFromJson(parse(("{\"id\":\"l\"," + keys + "}").c_str()));
  };
  // Zero and a number far below the range must end up the same, so the result may not depend on
  // whether a value is clamped first or tested for "none" first.
  for (const char* v : {"0", "-1e308"}) {
    const std::string n = v;
    const records::Layer l =
        layer("\"sfmOverride\":" + n + ",\"chipLoadOverride\":" + n + ",\"feedOverridePct\":" + n +
              ",\"peckDepth\":" + n +
              ",\"features\":[{\"kind\":\"freehand\",\"points\":[],\"lengthOverrideIn\":" + n + "}]" +
              ",\"millOp\":{\"stepoverPct\":" + n + ",\"stepover\":" + n + ",\"plungePct\":" + n +
              ",\"rampDeg\":" + n + ",\"sidePasses\":" + n + "}" + ",\"lathe\":{\"passes\":" + n +
              ",\"threadPasses\":" + n + "}");
    EXPECT_FALSE(l.sfmOverride.has_value()) << v;
    EXPECT_FALSE(l.chipLoadOverride.has_value()) << v;
    // An override that means "no change" is stored as 100 percent, not as an empty value.
    EXPECT_EQ(l.feedOverridePct, 100) << v;
    EXPECT_TRUE(l.peckDepth.isNull()) << v;
    EXPECT_TRUE(l.features->front()->lengthOverrideIn.isNull()) << v;
    // The optionals are tested for presence, not for their numbers, so a stored 0 would fail this
    // check too.
    EXPECT_FALSE(l.millOp->stepoverPct || l.millOp->stepover || l.millOp->plungePct || l.millOp->rampDeg)
        << v;
    // A pass count has no "none": it falls back to one pass, where `threadPasses` becomes null.
    EXPECT_EQ(l.millOp->sidePasses, 1) << v;
    EXPECT_EQ(l.lathe->passes, 1) << v;
    EXPECT_TRUE(l.lathe->threadPasses.isNull()) << v;
    // Written back as the box would have left them.
    const Json out = layerToJson(l);
    EXPECT_TRUE(out["sfmOverride"].is_null()) << v;
    EXPECT_EQ(out["feedOverridePct"], 100) << v;

    // An empty machine object and one empty layer are the least a setup is read from.
    const auto setup = setupFromJson(
        parse(("{\"machine\":{},\"layers\":[{}],\"g50\":" + n + ",\"cycleAdjustPct\":" + n + "}").c_str()));
    ASSERT_TRUE(setup.has_value());
    EXPECT_TRUE(setup->g50.isNull()) << v;
    EXPECT_FALSE(setup->cycleAdjustPct.has_value()) << v;

    const records::QuoteSettings q =
        quoteSettingsFromJson(parse(("{\"lots\":[" + n + ",5],\"toolingQty\":" + n + "}").c_str()));
    EXPECT_EQ(q.lots, (std::vector<double>{5})) << v;
    EXPECT_TRUE(q.toolingQty.isNull()) << v;
  }
  // Counts and limits are whole, as their boxes make them.
  const records::Layer l = layer(R"("lathe":{"passes":2.5,"threadPasses":0.4},"millOp":{"sidePasses":0.6})");
  // Rounding comes before the test for "none": 2.5 passes become 3, while 0.4 thread passes round
  // to 0 and so read as null.
  EXPECT_EQ(l.lathe->passes, 3);
  EXPECT_TRUE(l.lathe->threadPasses.isNull());
  EXPECT_EQ(l.millOp->sidePasses, 1);
  const auto setup =
      setupFromJson(parse(R"({"machine":{},"layers":[{}],"g50":1800.6,"cycleAdjustPct":0.5})"));
  EXPECT_EQ(setup->g50.valueOr(0), 1801);
  // A percentage is not a count and keeps its fraction; rounding would turn 0.5 into 1.
  EXPECT_EQ(setup->cycleAdjustPct, 0.5);
  const records::QuoteSettings q = quoteSettingsFromJson(parse(R"({"lots":[2.5,3,0.4],"toolingQty":7.5})"));
  // 2.5 rounds to 3 and merges with the 3 already listed, and 0.4 rounds to 0 and is dropped,
  // which leaves a single lot.
  EXPECT_EQ(q.lots, (std::vector<double>{3}));
  EXPECT_EQ(q.toolingQty.valueOr(0), 8);
  // Values a box keeps are read as they are.
  const records::Layer kept = layer(R"("sfmOverride":250,"feedOverridePct":80,"peckDepth":0.1)");
  EXPECT_EQ(kept.sfmOverride, 250);
  EXPECT_EQ(kept.feedOverridePct, 80);
  EXPECT_EQ(kept.peckDepth.valueOr(0), 0.1);
}

}  // namespace
}  // namespace quorrel::model
