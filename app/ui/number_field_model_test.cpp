#include "app/ui/number_field_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/model/record_json.h"

namespace quorrel::ui {
namespace {

constexpr double kMm = 25.4;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Any number at all, for the cases about something else than the range.
constexpr base::NumberRange kAny{-kInf, kInf};

NumberFieldOptions opts(double factor = 1, int dp = 4, BlankMeans blank = BlankMeans::Number,
                        std::optional<double> blankValue = std::nullopt) {
  NumberFieldOptions o;
  o.factor = factor;
  o.dp = dp;
  o.blank = blank;
  o.blankValue = blankValue;
  return o;
}

FieldReport number(double v) { return {v, false, {}}; }
// The value the edit began with, held while the text stands for none.
FieldReport held(std::optional<double> start, std::string why = {}) { return {start, true, std::move(why)}; }
const FieldReport kNull{};
const std::string kNotNegative = "Type a number of 0 or more.";

TEST(FormatFieldNumber, RoundsHalfUpThenDropsTrailingZeros) {
  struct Case {
    double x;
    int dp;
    const char* text;
  };
  for (const Case& c : {Case{1.5, 4, "1.5"}, Case{2, 4, "2"}, Case{0.123456, 4, "0.1235"}, Case{3, 4, "3"},
                        Case{38.1, 3, "38.1"}, Case{2.5, 0, "3"}, Case{-2.5, 0, "-2"}, Case{-0.00001, 4, "0"},
                        Case{1234567.25, 1, "1234567.3"}, Case{std::nan(""), 2, ""}}) {
    EXPECT_EQ(formatFieldNumber(c.x, c.dp), c.text) << c.x << " dp " << c.dp;
  }
}

// A field's life as a table: start value and options, then steps that are
// an edit (text typed, report expected), a value change (value, factor,
// text shown afterwards) or the focus leaving (value, text shown).
struct Step {
  bool edit;
  std::string text;                  // typed, or shown after a value change
  FieldReport report{};              // for edits
  std::optional<double> value = {};  // for value changes
  double factor = 1;                 // for value changes
  bool leave = false;
};
Step typed(std::string t, FieldReport r) { return {.edit = true, .text = std::move(t), .report = r}; }
Step valued(std::optional<double> v, double factor, std::string shown) {
  return {.edit = false, .text = std::move(shown), .value = v, .factor = factor};
}
Step left(std::optional<double> v, std::string shown) {
  return {.edit = false, .text = std::move(shown), .value = v, .leave = true};
}

struct FieldCase {
  const char* name;
  std::optional<double> start;
  NumberFieldOptions options;
  std::string startText;
  std::vector<Step> steps;
  double floor = 0;  // the box's own floor: none below 0 unless lowered
};

class NumberFieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(NumberFieldTable, EditsReportAndValuesRewriteOnlyWhenTheyDisagree) {
  const FieldCase& c = GetParam();
  NumberFieldModel m(c.start, kAny, c.options);
  m.setFloor(c.floor);
  EXPECT_EQ(m.text(), c.startText);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    if (s.edit) {
      EXPECT_EQ(m.onEdit(s.text), s.report) << "step " << i;
      EXPECT_EQ(m.refusal(), s.report.refusal) << "step " << i;
    } else if (s.leave) {
      m.endEdit();
      m.showValue(s.value);
      EXPECT_EQ(m.refusal(), "") << "step " << i;
    } else {
      m.onValue(s.value, s.factor);
    }
    EXPECT_EQ(m.text(), s.text) << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFieldTable,
    ::testing::Values(
        FieldCase{"MillimetresShowAndReportInches",
                  1.5,
                  opts(kMm, 3),
                  "38.1",
                  {typed("25.4", number(1)), valued(1, kMm, "25.4")}},
        // A minus sign on its way to -1 holds the value the edit began with.
        FieldCase{"BelowTheFloorHoldsTheStartAndKeepsTheText",
                  0.25,
                  opts(),
                  "0.25",
                  {typed("-", held(0.25, kNotNegative)), typed("-1", held(0.25, kNotNegative)),
                   typed("-.", held(0.25, kNotNegative)), valued(0.25, 1, "-.")}},
        FieldCase{"ABlankFieldRefusesAMinusSignToo",
                  2,
                  opts(1, 4, BlankMeans::Null),
                  "2",
                  {typed("-", held(2, kNotNegative)), typed("-3", held(2, kNotNegative)), typed("", kNull)}},
        FieldCase{"OffsetFieldTakesNegatives",
                  0.5,
                  opts(kMm, 3),
                  "12.7",
                  {typed("-", held(0.5)), valued(0.5, kMm, "-"), typed("-2", number(-2 / kMm)),
                   valued(-2 / kMm, kMm, "-2"), typed("-2e", held(0.5)), valued(0.5, kMm, "-2e"),
                   typed("-2,5", number(-2.5 / kMm))},
                  -kInf},
        // A comma that can only be the decimal mark is one, and the text
        // that says the value is kept as typed; where it could group
        // thousands, or the text is no number, the value the edit began
        // with is held and the box says why.
        FieldCase{
            "DecimalCommaReadsAsTheMark",
            0.25,
            opts(kMm, 3),
            "6.35",
            {typed("6,", number(6 / kMm)), typed("6,8", number(6.8 / kMm)), valued(6.8 / kMm, kMm, "6,8"),
             typed("1,250", held(0.25, "Use a point for decimals: 1.250")), valued(0.25, kMm, "1,250"),
             typed("abc", held(0.25, "Type a number.")), left(0.25, "6.35")}},
        FieldCase{"EmptiedWithoutBlankReportsZeroAndStaysEmpty",
                  2,
                  opts(),
                  "2",
                  {typed("", number(0)), valued(0, 1, ""), typed("3", number(3))}},
        FieldCase{"EmptiedWithBlankReportsNull",
                  2,
                  opts(1, 4, BlankMeans::Null),
                  "2",
                  {typed("", kNull), valued(std::nullopt, 1, ""), valued(0, 1, "0")}},
        FieldCase{
            "NullWithBlankShowsEmpty", std::nullopt, opts(1, 4, BlankMeans::Null), "", {valued(0, 1, "0")}},
        // A box that needs a number (the library's) holds its start while
        // emptied, and shows it again once the focus leaves.
        FieldCase{
            "EmptiedNeedingANumberHoldsTheStart",
            3,
            opts(1, 4, BlankMeans::Start),
            "3",
            {typed("", held(3)), valued(3, 1, ""), typed("4", number(4)), typed("", held(3)), left(3, "3")}},
        FieldCase{"TypedTextStaysWhileItMeansTheValue",
                  0.5,
                  opts(),
                  "0.5",
                  {typed("0.5000", number(0.5)), valued(0.5, 1, "0.5000"), valued(0.6, 1, "0.6")}},
        // Retyped to what it shows, or a space added, the box keeps the
        // value it shows unrounded; another number is stored as typed.
        FieldCase{"TheShownTextRetypedKeepsTheValue",
                  1.0 / 72,
                  opts(kMm, 3),
                  "0.353",
                  {typed("0.353 ", number(1.0 / 72)), typed(" 0.353", number(1.0 / 72)),
                   typed("0.354", number(0.354 / kMm))}},
        FieldCase{"UnitSwitchRewritesTheSameValue",
                  1.5,
                  opts(),
                  "1.5",
                  {valued(1.5, kMm, "38.1"), valued(1.5, 1, "1.5")}},
        // A refused text stays while the value is the one its edit holds; a
        // value from elsewhere (an undo, another record) rewrites it.
        FieldCase{"ARefusedTextGivesWayOnlyToAnotherValue",
                  1,
                  opts(),
                  "1",
                  {typed("1e999", held(1, "Type a number.")), valued(1, 1, "1e999"), valued(2, 1, "2")}},
        // Once the focus leaves, a refused, emptied or half-typed text gives
        // way to the value; a null shows empty.
        FieldCase{"LeavingShowsTheValue",
                  15,
                  opts(kMm, 3),
                  "381",
                  {typed("-1", held(15, kNotNegative)), left(15, "381"), typed("", number(0)), left(0, "0"),
                   typed("12.70", number(0.5)), left(0.5, "12.7")}},
        FieldCase{"LeavingANullShowsEmpty",
                  2,
                  opts(1, 4, BlankMeans::Null),
                  "2",
                  {typed("", kNull), left(std::nullopt, ""), typed("3.", number(3)), left(3, "3")}},
        // A blank that stands for another value (flutes 1, feed override
        // 100): emptying keeps the box empty, so the next digit is not
        // appended to a rewritten "100".
        FieldCase{"BlankValueKeepsTheEmptyBox",
                  100,
                  opts(1, 0, BlankMeans::Number, 100),
                  "100",
                  {typed("", number(100)), valued(100, 1, ""), typed("5", number(5)), valued(5, 1, "5")}},
        FieldCase{"BlankValueStillRewritesOtherValues",
                  1,
                  opts(1, 0, BlankMeans::Number, 1),
                  "1",
                  {typed("", number(1)), valued(1, 1, ""), valued(3, 1, "3"), valued(1, 1, "1")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each keystroke reports at once, and while the text is refused or half
// typed the report is the value the edit began with, never what its first
// keys stood for ("18" of "180"): the store holds no prefix. The edit ends
// with the number typed or with that value shown again.
TEST(NumberFieldModel, WhileTheTextStandsForNoNumberTheStartIsHeld) {
  const struct Case {
    const char* name;
    base::NumberRange range;
    NumberFieldOptions options;
    std::optional<double> ceiling;  // the box's own, open
    std::vector<const char*> keys;  // the texts as each key leaves them
    FieldReport last;
  } cases[] = {
      {"a caller's bound",
       model::kAngle,
       opts(1, 0),
       180,
       {"1", "18", "180"},
       held(90, "Type a number below 180.")},
      {"the most a shop meets",
       model::kMoney,
       opts(1, 2),
       std::nullopt,
       {"1", "1e", "1e3", "1e30", "1e308"},
       held(90, "Type a number of at most 10,000,000.")},
      {"a comma that may group thousands",
       kAny,
       opts(),
       std::nullopt,
       {"1", "1,", "1,5", "1,50", "1,500"},
       held(90, "Use a point for decimals: 1.500")},
      {"half typed", kAny, opts(), std::nullopt, {"1", "1e"}, held(90)},
      {"a decimal comma after 0",
       kAny,
       opts(),
       std::nullopt,
       {"0", "0,", "0,1", "0,12", "0,125"},
       number(0.125)},
      {"thousands in a whole-number box",
       kAny,
       opts(1, 0),
       std::nullopt,
       {"1", "1,", "1,2", "1,25", "1,250"},
       number(1250)},
      {"millimetres within the most",
       model::kFeedRate,
       opts(kMm, 0),
       std::nullopt,
       {"1", "1,", "1,5", "1,50", "1,500"},
       number(1500 / kMm)},
      {"emptied", kAny, opts(), std::nullopt, {""}, number(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberFieldModel m(90, c.range, c.options);
    if (c.ceiling) m.setCeiling(*c.ceiling, true);
    EXPECT_FALSE(m.editing());
    FieldReport r;
    std::optional<double> stored = 90;
    for (const char* key : c.keys) {
      r = m.onEdit(key);
      // A held report is the start; any other is what the text says.
      if (r.held) {
        EXPECT_EQ(r.value, 90) << key;
      }
      // The panel stores what is reported and gives it back.
      stored = r.value;
      m.onValue(stored, c.options.factor);
      EXPECT_EQ(m.text(), key) << "the text typed stays";
    }
    EXPECT_TRUE(m.editing());
    EXPECT_EQ(r, c.last);
    EXPECT_EQ(m.stands(), !r.held);
    m.endEdit();
    EXPECT_FALSE(m.editing());
    if (r.held) {
      EXPECT_EQ(m.text(), m.shownText(90));
    } else {
      EXPECT_EQ(m.text(), c.keys.back());
    }
    EXPECT_EQ(m.refusal(), "");
  }
}

// A refusal's bound is written with the box's decimals, in the unit it shows.
TEST(NumberFieldModel, ARefusalSaysItsBoundWithTheBoxsDecimals) {
  NumberFieldModel groove(1.5, model::kLength, opts());
  groove.setCeiling(1.704330709, true);
  EXPECT_EQ(groove.onEdit("2").refusal, "Type a number below 1.7043.");
  groove.onValue(1.5, kMm);
  groove.setOptions(opts(kMm, 3));
  EXPECT_EQ(groove.onEdit("50").refusal, "Type a number below 43.29.");
  NumberFieldModel pitch(0.05, model::kPitch, opts(kMm, 3));
  EXPECT_EQ(pitch.onEdit("0.01").refusal, "Type 0 or a number of at least 0.025.");
  EXPECT_EQ(pitch.onEdit("200").refusal, "Type a number of at most 101.6.");
}

// The box's own floor and ceiling lie within its range; a floor below 0
// is the box's own word (its negatives stand for none).
TEST(NumberFieldModel, TheBoxTakesItsRangeWithinItsOwnFloorAndCeiling) {
  NumberFieldModel m(0, model::kSignedLength, opts(kMm, 3));
  EXPECT_EQ(m.range(), model::kSignedLength);
  EXPECT_EQ(m.taken(), (base::NumberRange{0, 25400}));
  m.setFloor(model::kSignedLength.lo);
  m.setCeiling(2000);
  EXPECT_EQ(m.taken(), (base::NumberRange{-25400, 25400}));
  m.setFloor(0.5, true);
  m.setCeiling(2, true);
  EXPECT_EQ(m.taken(), (base::NumberRange{0.5 * kMm, 2 * kMm, 0, true, true}));
  m.setFloor(-kInf);
  EXPECT_EQ(m.taken().lo, -kInf);
  EXPECT_EQ(m.range(), model::kSignedLength) << "the range it was made with";
}

// What a box's report stood for was refused where it was to be kept: the
// text counts as refused and holds the start until the next key.
TEST(NumberFieldModel, ARefusalOfTheStoreHoldsTheStart) {
  NumberFieldModel m(2, model::kTrueLength, opts());
  EXPECT_EQ(m.onEdit("9"), number(9));
  EXPECT_EQ(m.refuse("Too large."), held(2, "Too large."));
  EXPECT_EQ(m.refusal(), "Too large.");
  EXPECT_FALSE(m.stands());
  EXPECT_FALSE(m.onValue(2, 1)) << "the text stays while the start is held";
  EXPECT_EQ(m.onEdit("8"), number(8));
  EXPECT_EQ(m.refusal(), "");
}

TEST(NumberFieldModel, OptionsOtherThanTheFactorDoNotRewrite) {
  NumberFieldModel m(0.123456, kAny, opts());
  EXPECT_EQ(m.text(), "0.1235");
  m.setOptions(opts(1, 2));
  EXPECT_EQ(m.text(), "0.1235");
  EXPECT_EQ(m.shownText(0.123456), "0.12");
}

TEST(LooseNumber, ShownText) {
  EXPECT_EQ(looseNumberText(std::nullopt, 5), "");
  EXPECT_EQ(looseNumberText(0.00500, 5), "0.005");
  EXPECT_EQ(looseNumberText(0.1234567, 5), "0.12346");
  EXPECT_EQ(looseNumberText(85, std::nullopt), "85");
  EXPECT_EQ(looseNumberText(-0.0, std::nullopt), "0");
}

}  // namespace
}  // namespace quorrel::ui
