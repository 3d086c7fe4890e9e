/*
 * Exercises the reading of dimensions, scale, units, callouts, material and centerline on tiny
 * hand-built pages. Small builders turn a few coordinates into lines and text boxes. The tests
 * pass these to one finder at a time and compare the result with numbers that follow from the
 * coordinates, and the last test runs a page through readPrintFacts as a whole. The builders
 * return by value and share no state, so a test can alter its page freely. Many cases sit just on
 * either side of a limit, so a change to a builder's default size, spacing or width can move a
 * case across it.
 */
#include "app/print/print_facts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/tooling/materials.h"

namespace quorrel::print {
namespace {

// The defaults give a thin solid line, the kind a dimension line may be. Outlines pass a heavier w
// and axes set dashed.
PrintLine seg(double x0, double y0, double x1, double y1, double w = 0.25, bool dashed = false) {
  PrintLine l;
  l.pts = {{x0, y0}, {x1, y1}};
  l.w = w;
  l.dashed = dashed;
  return l;
}

// A text item centred on (cx, cy).
TextItem text(const std::string& s, double cx, double cy, double w = 20, double h = 8) {
  // Corners come from the centre and size: the default 20 by 8 box at (100, 100) becomes 90, 96,
  // 110, 104. The size does not follow the string's length, so long notes need an explicit w if
  // their extent matters.
  return {s, cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

// Stacks the strings as separate runs down one column: y is raised before use, so centres fall at
// 30, 50, 70 and so on, leaving 12 units between the 8 high boxes.
std::vector<TextItem> texts(std::initializer_list<const char*> strs) {
  std::vector<TextItem> out;
  double y = 10;
  for (const char* s : strs) out.push_back(text(s, 100, y += 20));
  return out;
}

// An empty optional marks text that must be refused. One unit mark may follow the number, even
// after a no-break space, but a second one, a prefix such as R or 2X, or a tolerance rules the
// text out. Zero is refused too: a ratio of line length to value would have no finite result.
TEST(DimensionText, WhichTextsAreDimensions) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"2.500", 2.5},         {".750", 0.75},  {"3", 3},         {"12.5 MM", 12.5},
      {"12.5\u00A0MM", 12.5}, {"0.5 in", 0.5}, {"1.25\"", 1.25}, {"4 IN.", 4},
      {" 16.00 ", 16},        {"05", {}},      {"0", {}},        {"0.0", {}},
      {"\u00D8.500", {}},     {"R.25", {}},    {"2X .250", {}},  {"1.500\u00B1.005", {}},
      {"1.5 MM MM", {}},      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(dimensionValue(c.text), c.value) << c.text;
}

// A horizontal dimension of `value` from x0 to x1 on y = 100 with its text
// centred above or in the line, extension lines down from y 80 to 110.
struct Sheet {
  std::vector<TextItem> text;
  std::vector<PrintLine> lines;
};

// The text is always 2.500, so the expected ratio is (x1 - x0) / 2.5. A broken line stops 12 units
// either side of the middle, which leaves 2 units clear of the 20 wide text box. The dimension
// line or its halves go in before the extension lines, and tests that edit lines[0] depend on that
// order.
Sheet horizontalDimension(double x0, double x1, double textY, bool broken, bool extensions = true) {
  Sheet s;
  const double mid = (x0 + x1) / 2;
  s.text.push_back(text("2.500", mid, textY));
  if (broken) {
    s.lines.push_back(seg(x0, 100, mid - 12, 100));
    s.lines.push_back(seg(mid + 12, 100, x1, 100));
  } else {
    s.lines.push_back(seg(x0, 100, x1, 100));
  }
  if (extensions) {
    s.lines.push_back(seg(x0, 80, x0, 110));
    s.lines.push_back(seg(x1, 80, x1, 110));
  }
  return s;
}

TEST(FindDimensions, LineBrokenForItsTextIsBridged) {
  const Sheet s = horizontalDimension(40, 160, 100, true);
  const auto dims = findDimensions(s.text, s.lines);
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(dims[0].a, (Point{40, 100}));
  EXPECT_EQ(dims[0].b, (Point{160, 100}));
  // The ratio uses the bridged length from 40 to 160, so 120 / 2.5 = 48. One half alone would be
  // 48 long and give 19.2.
  EXPECT_DOUBLE_EQ(dims[0].ratio, 48);
  EXPECT_EQ(dims[0].box, (PageBox{90, 96, 110, 104}));
}

// Each sheet lacks one thing a dimension needs. In the third the run is 106 - 95 = 11 long, while
// its text and extension lines are in place.
TEST(FindDimensions, LinesThatDoNotMakeADimension) {
  struct Case {
    const char* name;
    Sheet sheet;
  } cases[] = {
      // Text above the line: the break is not the text's, so it is not bridged.
      {"unbridged break", horizontalDimension(40, 160, 90, true)},
      {"no extension lines", horizontalDimension(40, 160, 100, false, false)},
      {"run under 12", horizontalDimension(95, 106, 100, false)},
      {"no text", Sheet{{}, horizontalDimension(40, 160, 90, false).lines}},
  };
  for (const Case& c : cases) EXPECT_TRUE(findDimensions(c.sheet.text, c.sheet.lines).empty()) << c.name;

  // Text above an unbroken line is read with it.
  const Sheet above = horizontalDimension(40, 160, 92, false);
  EXPECT_EQ(findDimensions(above.text, above.lines).size(), 1u);
}

TEST(FindDimensions, OnAMixedPageOnlyThinSolidLinesCount) {
  Sheet s = horizontalDimension(40, 160, 92, false);
  // With 0.7 as the thickest width the cut is 0.75 * 0.7 = 0.525, so the 0.25 dimension line still
  // counts and 0.6 does not.
  s.lines.push_back(seg(0, 300, 200, 300, 0.7));  // the outline sets the thickest width
  EXPECT_EQ(findDimensions(s.text, s.lines).size(), 1u);
  s.lines[0].w = 0.6;  // not under 0.75 of 0.7
  EXPECT_TRUE(findDimensions(s.text, s.lines).empty());
  // The thin width is put back first, so that dashing alone accounts for the empty result.
  s.lines[0].w = 0.25;
  s.lines[0].dashed = true;
  EXPECT_TRUE(findDimensions(s.text, s.lines).empty());
}

TEST(FindDimensions, UprightDimensionWithTurnedText) {
  Sheet s;
  // The box spans y 142 to 158 and sits in the gap from 140 to 160, the upright counterpart of a
  // line broken for its text. The joined line is 100 long, hence the ratio 100 / 60.
  s.text.push_back(text("60", 200, 150, 8, 16));  // tall, narrow box
  s.lines.push_back(seg(200, 100, 200, 140));
  s.lines.push_back(seg(200, 160, 200, 200));
  s.lines.push_back(seg(180, 100, 210, 100));
  s.lines.push_back(seg(180, 200, 210, 200));
  const auto dims = findDimensions(s.text, s.lines);
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(dims[0].a, (Point{200, 100}));
  EXPECT_EQ(dims[0].b, (Point{200, 200}));
  EXPECT_DOUBLE_EQ(dims[0].ratio, 100.0 / 60);
}

// Derives the value from the length so that the three agree: ratio 2 over length 100 gives value
// 50. Length matters to the tests because the agreeing group is sorted by it.
PrintDimension dim(double ratio, double length = 100) {
  PrintDimension d;
  d.value = length / ratio;
  d.a = {0, 0};
  d.b = {length, 0};
  d.ratio = ratio;
  return d;
}

TEST(AgreeScale, Groupings) {
  EXPECT_FALSE(agreeScale({}));
  EXPECT_FALSE(agreeScale({dim(2), dim(2)}));

  // [2.00, 2.01, 2.025] and [2.05]: one single of four is not over 25 %.
  const auto s = agreeScale({dim(2.05), dim(2.025, 50), dim(2.0, 80), dim(2.01, 120)});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->total, 4);
  EXPECT_DOUBLE_EQ(s->ratio, 2.01);
  EXPECT_EQ(s->otherViews, 0);
  ASSERT_EQ(s->agree.size(), 3u);
  EXPECT_DOUBLE_EQ(s->agree[0].ratio, 2.01);  // longest line first
  EXPECT_DOUBLE_EQ(s->agree[2].ratio, 2.025);

  // Three agreeing and two alone of five: 40 % singles.
  EXPECT_FALSE(agreeScale({dim(2), dim(2), dim(2), dim(3), dim(4)}));
  // Groups of 4 and 2 stand with the upper middle ratio; 4 and 3 do not.
  const auto four = agreeScale({dim(1), dim(1.001), dim(1.002), dim(1.003), dim(5), dim(5)});
  ASSERT_TRUE(four);
  // Counts dimensions, not groups: the single other group holds two.
  EXPECT_EQ(four->otherViews, 2);
  // With four ratios the one at index 2 is taken. Averaging the middle pair would give 1.0015.
  EXPECT_DOUBLE_EQ(four->ratio, 1.002);
  EXPECT_FALSE(agreeScale({dim(1), dim(1), dim(1), dim(1), dim(5), dim(5), dim(5)}));
}

// Both units on one page cancel out to no hint, and a unit must stand as a whole word: MMX and
// PINCH merely contain one.
TEST(PrintUnits, Hints) {
  EXPECT_EQ(guessPrintUnits(texts({"DIMENSIONS ARE IN MILLIMETERS"})), PrintUnits::Mm);
  EXPECT_EQ(guessPrintUnits(texts({"12.5", "MM"})), PrintUnits::Mm);
  EXPECT_EQ(guessPrintUnits(texts({"ALL DIMS IN INCH"})), PrintUnits::In);
  EXPECT_EQ(guessPrintUnits(texts({"MM", "INCHES"})), std::nullopt);
  EXPECT_EQ(guessPrintUnits(texts({"MMX", "PINCH"})), std::nullopt);
  EXPECT_EQ(guessPrintUnits({}), std::nullopt);
}

// Keeps the finder's order, so the comparisons check order as well as content.
std::vector<std::string> whats(const std::vector<PrintCallout>& cs, CalloutKind kind) {
  std::vector<std::string> out;
  for (const PrintCallout& c : cs) {
    if (c.kind == kind) out.push_back(c.what);
  }
  return out;
}

TEST(Callouts, ProcessesInspectionsTolerancesAndFinishes) {
  const auto cs = findCallouts(
      texts({"HEAT TREAT TO 40 RC", "ANODIZE PER MIL-A-8625", "CERTS REQUIRED", "DIMENSIONAL REPORT"}));
  // The page names heat treat first, yet anodize is expected first: the result does not follow
  // page order.
  EXPECT_EQ(whats(cs, CalloutKind::Outside), (std::vector<std::string>{"anodize", "heat treat"}));
  EXPECT_EQ(whats(cs, CalloutKind::Inspection),
            (std::vector<std::string>{"certification", "an inspection report"}));

  // A tolerance of .001 is not tight but .0005 is, and the smallest on the page is reported,
  // without its leading zero. For finishes 32 is too coarse, 16 and 8 count, and a number written
  // after Ra is not read. The failure message prints text[0], so a case needs at least one text;
  // the empty page is therefore checked separately.
  struct Case {
    std::vector<TextItem> text;
    std::vector<std::string> tight;
  } cases[] = {
      {texts({"\u00B1.001"}), {}},
      {texts({"1.000", "\u00B1.0005"}), {"\u00B1.0005"}},
      {texts({"+/- .0002", "\u00B1.001"}), {"\u00B1.0002"}},
      {texts({"\u00B1 0.00025"}), {"\u00B1.00025"}},
      {texts({"32 RA"}), {}},
      {texts({"16 RMS"}), {"a 16 finish"}},
      {texts({"8 \u00B5in"}), {"a 8 finish"}},
      {texts({"Ra 12"}), {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(whats(findCallouts(c.text), CalloutKind::Tight), c.tight) << c.text[0].str;
  EXPECT_TRUE(findCallouts({}).empty());
  // Words spread over several runs and line breaks still read as one.
  EXPECT_EQ(whats(findCallouts(texts({"BLACK", "OXIDE"})), CalloutKind::Outside),
            (std::vector<std::string>{"black oxide"}));
  // These hold GROUND and LAP as parts of longer words, which must not match.
  EXPECT_TRUE(whats(findCallouts(texts({"GROUNDED", "LAPTOP"})), CalloutKind::Outside).empty());
}

TEST(Material, LabelsTablesAndThePage) {
  const auto own = detectMaterial(texts({"MATERIAL: 6061-T6 ALUMINUM"}));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->id, "aluminum");
  EXPECT_EQ(own->found, "6061-T6 ALUMINUM");

  // A title block cell with the grade 30 units to its right.
  const std::vector<TextItem> cell = {text("DRAWN BY", 50, 50), text("MATL", 100, 100),
                                      text("4140", 140, 100)};
  // The label's box ends at x 110 and the grade is centred at 140. The unrelated DRAWN BY cell
  // must not disturb the pairing.
  const auto grade = detectMaterial(cell);
  ASSERT_TRUE(grade);
  EXPECT_EQ(grade->id, "alloy-steel-4140");
  EXPECT_EQ(grade->found, "4140");

  EXPECT_FALSE(detectMaterial(texts({"4140"})));  // a grade needs a label
  // Two different materials without a label leave no single answer. STAINLESS and CRES further
  // down also appear together, but both mean the same id and so agree.
  EXPECT_FALSE(detectMaterial(texts({"BRASS", "NYLON"})));
  // The specific 17-4 must win over the general STAINLESS in the same text, which alone would give
  // stainless-300.
  EXPECT_EQ(detectMaterial(texts({"NOTES", "BREAK EDGES", "17-4 PH STAINLESS"}))->id, "stainless-17-4");
  EXPECT_EQ(detectMaterial(texts({"MATL: 303 SS"}))->id, "stainless-303");
  EXPECT_EQ(detectMaterial(texts({"STAINLESS", "CRES"}))->id, "stainless-300");
  // Far from the label the grade is not read.
  EXPECT_FALSE(detectMaterial({text("MATL", 100, 100), text("4140", 400, 100)}));
  // The found text is cut to 60 characters.
  const auto longText =
      detectMaterial(texts({"MATERIAL: ALUMINUM PLATE, 0.500 THICK, CUT FROM STOCK PER SHOP STANDARD 12"}));
  ASSERT_TRUE(longText);
  EXPECT_EQ(longText->found, std::string("ALUMINUM PLATE, 0.500 THICK, CUT FROM STOCK PER SHOP STANDAR"));
}

TEST(Material, EveryRowGivesABuiltInMaterial) {
  // Names are recognised without a label, while the grades below carry MATL because a bare number
  // is not enough. Entries pair with the id lists by index, so add to both lists at the same
  // position.
  const char* names[] = {"17-4 PH",    "INCONEL 718", "MONEL",      "NYLON 6/6", "URETHANE",  "BRASS",
                         "303 SS",     "12L14",       "1215 STEEL", "TITANIUM",  "DUCTILE",   "GRAY IRON",
                         "TOOL STEEL", "304 SS",      "7075-T651",  "CHROMOLY",  "MILD STEEL"};
  const char* grades[] = {"MATL: D2",   "MATL: 303",  "MATL: 316L", "MATL: 12L15",
                          "MATL: 1117", "MATL: 5052", "MATL: 4340", "MATL: A36"};
  const char* nameIds[] = {
      "stainless-17-4",       "nickel-alloy",    "monel-k500",    "nylon",
      "polyurethane",         "brass-360",       "stainless-303", "free-machining-steel-leaded",
      "free-machining-steel", "titanium-6al-4v", "ductile-iron",  "gray-iron",
      "tool-steel",           "stainless-300",   "aluminum",      "alloy-steel-4140",
      "low-carbon-steel"};
  const char* gradeIds[] = {
      "tool-steel",           "stainless-303", "stainless-300",    "free-machining-steel-leaded",
      "free-machining-steel", "aluminum",      "alloy-steel-4140", "low-carbon-steel"};
  const auto builtin = tooling::builtinMaterials();
  // Checks the id against the built-in table as well, so renaming a material there fails here. A
  // failed ASSERT_TRUE leaves just this lambda: the empty guess is not dereferenced and the
  // remaining rows still run.
  auto check = [&](const char* text, const char* id) {
    const auto guess = detectMaterial(texts({text}));
    ASSERT_TRUE(guess) << text;
    EXPECT_EQ(guess->id, id) << text;
    EXPECT_TRUE(std::any_of(builtin.begin(), builtin.end(), [&](const auto& m) { return m.id == guess->id; }))
        << guess->id << " is no built-in material";
  };
  // The bound comes from the names alone, so a shorter id list would be read past its end.
  for (std::size_t i = 0; i < std::size(names); ++i) check(names[i], nameIds[i]);
  for (std::size_t i = 0; i < std::size(grades); ++i) check(grades[i], gradeIds[i]);
}

// A stepped turned part, symmetric about y = 100, from x 10 to 190.
std::vector<PrintLine> turnedOutline() {
  // One closed polyline whose last point repeats the first. Across y = 100 the corners at 80 pair
  // with 120 and those at 70 with 130.
  PrintLine l;
  l.pts = {{10, 80},   {100, 80},  {100, 70}, {190, 70}, {190, 130},
           {100, 130}, {100, 120}, {10, 120}, {10, 80}};
  l.w = 0.7;
  return {l};
}

TEST(Centerline, DashedAxisMirroredByTheOutline) {
  auto lines = turnedOutline();
  lines.push_back(seg(0, 100, 200, 100, 0.25, true));
  const auto c = findCenterline(lines);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->a, (Point{0, 100}));
  EXPECT_EQ(c->b, (Point{200, 100}));

  lines.push_back(seg(0, 100.5, 200, 100.5, 0.25, true));  // the same axis drawn again
  EXPECT_TRUE(findCenterline(lines));
  // Lies on the same y, but its ends are 10 units in from the first axis, so it counts as a
  // different one. Two candidates that both pass give no centerline, whereas the copy 0.5 away was
  // merged.
  lines.push_back(seg(10, 100, 190, 100, 0.25, true));  // a second axis that also passes
  EXPECT_FALSE(findCenterline(lines));

  auto shortAxis = turnedOutline();
  shortAxis.push_back(seg(70, 100, 129, 100, 0.25, true));  // 59 long
  EXPECT_FALSE(findCenterline(shortAxis));

  auto offAxis = turnedOutline();
  // Across y = 90 the corner heights 70, 80, 120 and 130 land on 110, 100, 60 and 50, where the
  // outline has no corner.
  offAxis.push_back(seg(0, 90, 200, 90, 0.25, true));  // not mirrored across y = 90
  EXPECT_FALSE(findCenterline(offAxis));
  EXPECT_FALSE(findCenterline({}));

  // A stray outline point at an absurd coordinate costs nothing but itself.
  auto stray = turnedOutline();
  // The point has no mirror image across the axis, so one unmatched point must not spoil the match
  // of the others.
  stray.front().pts.push_back({100, 1e30});
  stray.push_back(seg(0, 100, 200, 100, 0.25, true));
  EXPECT_TRUE(findCenterline(stray));
}

TEST(PrintFacts, RecordInOrder) {
  Sheet s = horizontalDimension(40, 160, 100, true);
  s.text.push_back(text("MATERIAL: BRASS", 300, 300, 80));
  const PrintFacts f = readPrintFacts(2, s.text, s.lines);
  EXPECT_EQ(f.page, 2);
  EXPECT_EQ(f.dims, 1);
  // Counts every text item, including the material note that is no dimension.
  EXPECT_EQ(f.texts, 2);
  // One dimension is too few to agree on a scale, so the fact stays empty although a ratio was
  // found.
  EXPECT_FALSE(f.scale);
  EXPECT_EQ(f.material->id, "brass-360");
  EXPECT_FALSE(f.centerline);
  // A page with no text and no lines, such as a scanned image, must give zero counts without
  // failing.
  const PrintFacts picture = readPrintFacts(1, {}, {});
  EXPECT_EQ(picture.texts, 0);
  EXPECT_EQ(picture.dims, 0);
}

}  // namespace
}  // namespace quorrel::print
