#include "app/ui/number_field_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quorrel::ui {
namespace {

using Kind = FieldReport::Kind;
constexpr double kMm = 25.4;

NumberFieldOptions opts(double factor = 1, int dp = 4, double min = 0, bool allowBlank = false,
                        std::optional<double> blankValue = std::nullopt) {
  NumberFieldOptions o;
  o.factor = factor;
  o.dp = dp;
  o.min = min;
  o.allowBlank = allowBlank;
  o.blankValue = blankValue;
  return o;
}

FieldReport number(double v) { return {Kind::Number, v, {}}; }
FieldReport refused(std::string why) { return {Kind::None, 0, std::move(why)}; }
const FieldReport kNull{Kind::Null, 0, {}};
const FieldReport kNothing{};
const FieldReport kNotNegative = refused("Type a number of 0 or more.");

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
};

class NumberFieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(NumberFieldTable, EditsReportAndValuesRewriteOnlyWhenTheyDisagree) {
  const FieldCase& c = GetParam();
  NumberFieldModel m(c.start, c.options);
  EXPECT_EQ(m.text(), c.startText);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    if (s.edit) {
      EXPECT_EQ(m.onEdit(s.text), s.report) << "step " << i;
      EXPECT_EQ(m.refusal(), s.report.refusal) << "step " << i;
    } else if (s.leave) {
      m.showValue(s.value);
      EXPECT_EQ(m.refusal(), "") << "step " << i;
    } else {
      m.onValue(s.value, s.factor);
    }
    EXPECT_EQ(m.text(), s.text) << "step " << i;
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFieldTable,
    ::testing::Values(
        FieldCase{"MillimetresShowAndReportInches",
                  1.5,
                  opts(kMm, 3),
                  "38.1",
                  {typed("25.4", number(1)), valued(1, kMm, "25.4")}},
        // A minus sign on its way to -1 leaves the value as it was.
        FieldCase{"BelowMinReportsNothingAndKeepsTheText",
                  0.25,
                  opts(),
                  "0.25",
                  {typed("-", kNotNegative), typed("-1", kNotNegative), typed("-.", kNotNegative)}},
        FieldCase{"ABlankFieldIgnoresAMinusSignToo",
                  2,
                  opts(1, 4, 0, true),
                  "2",
                  {typed("-", kNotNegative), typed("-3", kNotNegative), typed("", kNull)}},
        FieldCase{"OffsetFieldTakesNegatives",
                  0.5,
                  opts(kMm, 3, -kInf),
                  "12.7",
                  {typed("-", number(0)), valued(0, kMm, "-"), typed("-2", number(-2 / kMm)),
                   typed("-2e", number(0)), typed("-2,5", number(-2.5 / kMm))}},
        // A comma that can only be the decimal mark is one, and the text
        // that says the value is kept as typed; where it could group
        // thousands, or the text is no number, nothing is reported and the
        // box says why.
        FieldCase{"DecimalCommaReadsAsTheMark",
                  0.25,
                  opts(kMm, 3),
                  "6.35",
                  {typed("6,", number(6 / kMm)), typed("6,8", number(6.8 / kMm)),
                   valued(6.8 / kMm, kMm, "6,8"), typed("1,250", refused("Use a point for decimals: 1.250")),
                   typed("abc", refused("Type a number.")), left(6.8 / kMm, "6.8")}},
        FieldCase{"EmptiedWithoutBlankReportsZeroAndStaysEmpty",
                  2,
                  opts(),
                  "2",
                  {typed("", number(0)), valued(0, 1, ""), typed("3", number(3))}},
        FieldCase{"EmptiedWithBlankReportsNull",
                  2,
                  opts(1, 4, 0, true),
                  "2",
                  {typed("", kNull), valued(std::nullopt, 1, ""), valued(0, 1, "0")}},
        FieldCase{"NullWithBlankShowsEmpty", std::nullopt, opts(1, 4, 0, true), "", {valued(0, 1, "0")}},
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
        FieldCase{"InvalidTextReportsNothing", 1, opts(), "1", {typed("1e999", refused("Type a number."))}},
        // Once the focus leaves, a refused, emptied or half-typed text gives
        // way to the value; a null shows empty.
        FieldCase{"LeavingShowsTheValue",
                  15,
                  opts(kMm, 3),
                  "381",
                  {typed("-1", kNotNegative), left(15, "381"), typed("", number(0)), left(0, "0"),
                   typed("12.70", number(0.5)), left(0.5, "12.7")}},
        FieldCase{"LeavingANullShowsEmpty",
                  2,
                  opts(1, 4, 0, true),
                  "2",
                  {typed("", kNull), left(std::nullopt, ""), typed("3.", number(3)), left(3, "3")}},
        // A blank that stands for another value (flutes 1, feed override
        // 100): emptying keeps the box empty, so the next digit is not
        // appended to a rewritten "100".
        FieldCase{"BlankValueKeepsTheEmptyBox",
                  100,
                  opts(1, 0, 0, false, 100),
                  "100",
                  {typed("", number(100)), valued(100, 1, ""), typed("5", number(5)), valued(5, 1, "5")}},
        FieldCase{"BlankValueStillRewritesOtherValues",
                  1,
                  opts(1, 0, 0, false, 1),
                  "1",
                  {typed("", number(1)), valued(1, 1, ""), valued(3, 1, "3"), valued(1, 1, "1")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each keystroke reports at once, so an edit that ends refused or half
// typed gives back the value it began with, never the one its first keys
// stored ("18" of "180"); a number or a blank stands.
TEST(NumberFieldModel, AnEditEndsWithTheNumberTypedOrTheOneItBeganWith) {
  const struct Case {
    const char* name;
    NumberFieldOptions options;
    std::vector<const char*> keys;  // the texts as each key leaves them
    FieldReport last;
    std::optional<std::optional<double>> back;  // what endEdit gives
  } cases[] = {
      {"a caller's bound",
       [] {
         auto o = opts(1, 0);
         o.max = 180;
         o.belowMax = true;
         return o;
       }(),
       {"1", "18", "180"},
       refused("Type a number below 180."),
       std::optional<double>(90)},
      {"the most a shop meets",
       [] {
         auto o = opts(1, 2);
         setRange(o, model::kMoney);
         return o;
       }(),
       {"1", "1e", "1e3", "1e30", "1e308"},
       refused("Type a number of at most 10,000,000."),
       std::optional<double>(90)},
      {"a comma that may group thousands",
       opts(),
       {"1", "1,", "1,5", "1,50", "1,500"},
       refused("Use a point for decimals: 1.500"),
       std::optional<double>(90)},
      {"half typed",
       opts(1, 4, -std::numeric_limits<double>::infinity()),
       {"-"},
       number(0),
       std::optional<double>(90)},
      {"a decimal comma after 0", opts(), {"0", "0,", "0,1", "0,12", "0,125"}, number(0.125), std::nullopt},
      {"thousands in a whole-number box",
       opts(1, 0),
       {"1", "1,", "1,2", "1,25", "1,250"},
       number(1250),
       std::nullopt},
      {"millimetres past the most",
       [] {
         auto o = opts(kMm, 0);
         setRange(o, model::kFeedRate);
         return o;
       }(),
       {"1", "1,", "1,5", "1,50", "1,500"},
       number(1500 / kMm),
       std::nullopt},
      {"emptied", opts(), {""}, number(0), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberFieldModel m(90, c.options);
    EXPECT_FALSE(m.editing());
    FieldReport r;
    for (const char* key : c.keys) {
      r = m.onEdit(key);
      // The panel stores what is reported and gives it back.
      if (r.kind == Kind::Number) m.onValue(r.value, c.options.factor);
    }
    EXPECT_TRUE(m.editing());
    EXPECT_EQ(r, c.last);
    EXPECT_EQ(m.endEdit(), c.back);
    EXPECT_FALSE(m.editing());
    if (c.back) {
      EXPECT_EQ(m.text(), "90");
    }
    EXPECT_EQ(m.refusal(), "");
  }
}

TEST(NumberFieldModel, OptionsOtherThanTheFactorDoNotRewrite) {
  NumberFieldModel m(0.123456, opts());
  EXPECT_EQ(m.text(), "0.1235");
  m.setOptions(opts(1, 2));
  EXPECT_EQ(m.text(), "0.1235");
  EXPECT_EQ(m.shownText(0.123456), "0.12");
}

TEST(LooseNumber, ReportsAndShownText) {
  EXPECT_EQ(looseNumberReport("", true), kNull);
  EXPECT_EQ(looseNumberReport("  ", true), kNull);
  EXPECT_EQ(looseNumberReport("", false), kNothing);
  EXPECT_EQ(looseNumberReport(" 12.5 ", false), number(12.5));
  EXPECT_EQ(looseNumberReport("14,5", false), number(14.5));
  EXPECT_EQ(looseNumberReport("0", true), number(0));
  EXPECT_EQ(looseNumberReport("-", true), kNotNegative);
  EXPECT_EQ(looseNumberReport("-", true, {}), kNothing);
  EXPECT_EQ(looseNumberReport("-5", true, {}), number(-5));
  EXPECT_EQ(looseNumberReport("-1", true), kNotNegative);
  EXPECT_EQ(looseNumberReport("1,250", true), refused("Use a point for decimals: 1.250"));
  EXPECT_EQ(looseNumberReport("12a", true), refused("Type a number."));
  EXPECT_EQ(looseNumberText(std::nullopt, 5), "");
  EXPECT_EQ(looseNumberText(0.00500, 5), "0.005");
  EXPECT_EQ(looseNumberText(0.1234567, 5), "0.12346");
  EXPECT_EQ(looseNumberText(85, std::nullopt), "85");
  EXPECT_EQ(looseNumberText(-0.0, std::nullopt), "0");
}

}  // namespace
}  // namespace quorrel::ui
