/*
 * Pins down the shared number rules with tables of inputs and expected results: rounding, number
 * and money text, then the reading of typed text and the holding of values to a range. The tables
 * run through EXPECT checks, so one failing row does not hide the others. Text results are
 * compared character for character, which makes the wording of refusal messages part of what is
 * fixed here. Several inputs recur across tests because binary rounding, shortest-digit rounding
 * and comma reading treat them differently.
 */
#include "app/base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace quorrel::base {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Numbers, RoundHalfUpTakesTheLargerValueOnExactHalves) {
  // For -2.5 the floor is -3 and the distance 0.5, so the result is -2. The value just below 0.5
  // rules out floor(x + 0.5), because that sum rounds to 1.0 in binary.
  struct Case {
    double in, out;
  } cases[] = {
      {2.5, 3}, {-2.5, -2}, {1.5, 2}, {-1.5, -1},     {-0.5, 0}, {0.49999999999999994, 0},
      {2.4, 2}, {-2.6, -3}, {0, 0},   {1e300, 1e300},
  };
  for (const auto& c : cases) EXPECT_EQ(roundHalfUp(c.in), c.out) << c.in;
  // NaN is unequal to itself, so it needs isnan and cannot be a row of the table.
  EXPECT_TRUE(std::isnan(roundHalfUp(kNaN)));
}

TEST(Numbers, RoundToWorksOnTheBinaryValue) {
  // 0.015625 is exact in binary and scales to 1562.5, a true half, which goes up to 1563.
  EXPECT_DOUBLE_EQ(roundTo(0.015625, 5), 0.01563);
  EXPECT_DOUBLE_EQ(roundTo(0.13275, 4), 0.1328);
  EXPECT_DOUBLE_EQ(roundTo(0.0025 * 2.5, 4), 0.0063);  // 2.5 % of 0.25
  // The scaling is rounded too: 2.675 x 100 is exactly 267.5, 1.005 x 100 is below 100.5.
  EXPECT_DOUBLE_EQ(roundTo(2.675, 2), 2.68);
  EXPECT_DOUBLE_EQ(roundTo(1.005, 2), 1.0);
  // 1e308 x 10^4 is infinite, and dividing that back would give infinity; roundTo returns x
  // instead.
  EXPECT_DOUBLE_EQ(roundTo(1e308, 4), 1e308);  // scaling overflows: unchanged
}

TEST(Numbers, SafeDivAndSeconds) {
  EXPECT_EQ(safeDiv(10, 4), 2.5);
  // NaN is caught because the guard is written !(rate > 0), which holds for NaN, while rate <= 0
  // would not. Infinity needs the separate isfinite check.
  for (double rate : {0.0, -1.0, kInf, kNaN}) EXPECT_EQ(safeDiv(10, rate), 0) << rate;
  EXPECT_EQ(toSeconds(1.5), 90);
  EXPECT_EQ(toSeconds(0.0125), 1);  // 0.75 s
  for (double m : {0.0, -1.0, kNaN, kInf}) EXPECT_EQ(toSeconds(m), 0) << m;
}

TEST(Numbers, FixedTextRoundsHalvesUp) {
  struct Case {
    double x;
    int d;
    const char* text;
  } cases[] = {
      {0.03125, 4, "0.0313"},  // printf would give 0.0312
      {0.125, 2, "0.13"},
      {26.5, 2, "26.50"},
      {2.675, 2, "2.68"},  // 2.675 x 100 rounds to exactly 267.5
      {1.005, 2, "1.00"},  // 1.005 x 100 stays below 100.5
      {-2.5, 0, "-2"},
      {-0.001, 2, "0.00"},  // never "-0.00"
      {-1.25, 1, "-1.2"},
      {0.5, 0, "1"},
      {7, 3, "7.000"},
      {0.0001, 2, "0.00"},
      {123456789.125, 2, "123456789.13"},
  };
  // For -1.25 with one place, -12.5 rounds up to -12. For -0.001 the scaled value rounds to 0
  // before its sign is taken, so no minus is left. For 0.0001 the lone digit 0 is padded to 000,
  // which gives the point a digit on its left.
  for (const auto& c : cases) EXPECT_EQ(fixedText(c.x, c.d), c.text) << c.x << " " << c.d;
  EXPECT_EQ(fixedText(1e21, 1), "1000000000000000000000.0");
  // x has 309 digits before the point. When x * 100 overflows, two zeros are appended to those
  // digits, and the point makes the third extra character.
  EXPECT_EQ(fixedText(1.7e308, 2).size(), 309u + 3u);  // overflowed scaling still prints
  EXPECT_EQ(fixedText(kNaN, 2), "");
  EXPECT_EQ(fixedText(-kInf, 2), "");
}

TEST(Numbers, ShortestTextIsPlainDecimal) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {10, "10"},
      {12.5, "12.5"},
      {1.5, "1.5"},
      {100.0, "100"},
      {1e-5, "0.00001"},
      {-0.0, "0"},
      {0.375, "0.375"},
      {-3.25, "-3.25"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1000000000000000000000"},
  };
  // The sum 0.1 + 0.2 needs 17 digits to read back as the same double, so they all show. Negative
  // zero is caught by the x == 0 test, which ignores the sign.
  for (const auto& c : cases) EXPECT_EQ(shortestText(c.x), c.text);
  EXPECT_EQ(shortestText(kNaN), "NaN");
  EXPECT_EQ(shortestText(-kInf), "-Infinity");
}

TEST(Numbers, FormatDollarsRoundsTheShortestDecimalAwayFromZero) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {0.125, "$0.13"},     {2.675, "$2.68"},
      {1.005, "$1.01"},     {1234567.891, "$1,234,567.89"},
      {0, "$0.00"},         {999.995, "$1,000.00"},
      {100, "$100.00"},     {1000, "$1,000.00"},
      {-1.5, "-$1.50"},     {-0.001, "$0.00"},
      {0.1 + 0.2, "$0.30"}, {1e21, "$1,000,000,000,000,000,000,000.00"},
  };
  // 1.005 gives $1.01 here but "1.00" in fixedText: this rounding looks at the third digit of the
  // shortest text, not at the binary product. For 999.995 the digits 99999 carry to 100000, which
  // splits into 1000 and 00. The minus is dropped once the rounded amount is zero, as for -0.001.
  for (const auto& c : cases) EXPECT_EQ(formatDollars(c.x), c.text) << c.x;
  EXPECT_EQ(formatDollars(kNaN), "");
  EXPECT_EQ(formatDollars(kInf), "");
}

TEST(Numbers, GroupThousands) {
  EXPECT_EQ(groupThousands("1234.5"), "1,234.5");
  // The sign is set aside before counting; otherwise six digits after it would give "-,123,456".
  EXPECT_EQ(groupThousands("-123456"), "-123,456");
  EXPECT_EQ(groupThousands("999"), "999");
}

// A comma is the decimal mark only where it can mean nothing else; where
// it could group thousands the text is refused and the advice says why.
TEST(Numbers, TypedNumbersReadACommaWhereItCanOnlyBeTheDecimalMark) {
  // "1,5000" has four digits after the comma, so it cannot be a group and reads as 1.5. "00,125"
  // is refused because only a lone 0 rules out grouping. Advice appears only when swapping the
  // comma for a point gives a number, so "a,b" and texts with two marks get none.
  const struct Case {
    const char* text;
    std::optional<double> value;
    const char* advice;
  } cases[] = {
      {" 200.00 ", 200, ""},
      {"200,00", 200, ""},
      {"1,5", 1.5, ""},
      {"-0,25", -0.25, ""},
      {",5", 0.5, ""},
      {"1,5000", 1.5, ""},
      {"1,500", std::nullopt, "Use a point for decimals: 1.500"},
      {"-2,000", std::nullopt, "Use a point for decimals: -2.000"},
      {"1,234.5", std::nullopt, ""},
      {"1.234,5", std::nullopt, ""},
      {"1,234,567", std::nullopt, ""},
      {"0,125", 0.125, ""},
      {"0,007", 0.007, ""},
      {"-0,375", -0.375, ""},
      {"00,125", std::nullopt, "Use a point for decimals: 00.125"},
      {"a,b", std::nullopt, ""},
      {",", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"12abc", std::nullopt, ""},
      {"inf", std::nullopt, ""},
      {"nan", std::nullopt, ""},
      {"1e400", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseTypedNumber(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(decimalMarkAdvice(c.text), c.advice) << '"' << c.text << '"';
  }
}

// In a box of whole numbers a comma before groups of three digits groups
// thousands; any other comma reads as it does everywhere.
TEST(Numbers, WholeNumberBoxesReadAThousandsComma) {
  // Text that fails as grouping still gets the decimal reading: "1,2500" has a digit left over
  // after its group and becomes 1.25. "01,250" and "1234,567" fail both ways, since exactly three
  // digits follow the comma. "1,25,000" fails the second because it has two commas.
  const struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"1,250", 1250},
      {"-2,000", -2000},
      {"1,250,000", 1250000},
      {"12,500", 12500},
      {"1,5", 1.5},
      {"0,125", 0.125},
      {"1,25,000", std::nullopt},
      {"1,2500", 1.25},
      {"01,250", std::nullopt},
      {"1,250.5", std::nullopt},
      {"1234,567", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseTypedNumber(c.text, true), c.value) << '"' << c.text << '"';
}

// What a box makes of its text: the start of a number is let be, a number
// past the box's range and any other text are refused with the reason the
// box shows, its bound written with the box's decimals.
TEST(Numbers, ReadTypedNumberTellsBlankUnfinishedNumberAndRefused) {
  using Kind = TypedNumber::Kind;
  // Infinite bounds refuse no finite number. The lower bound also decides how a lone "-" is taken:
  // unfinished here, refused where lo is 0 or more.
  const NumberRange any{-kInf, kInf};
  const NumberRange noNegatives{0, kInf};
  const NumberRange aboveZero{0, kInf, 0, true};
  const struct Case {
    const char* text;
    // Braces in the rows fill lo, hi, least, aboveLo and belowHi in that order; those left out
    // keep their defaults.
    NumberRange range;
    // Empty means no set number of places, while 0 also switches on the whole-number reading of
    // commas.
    std::optional<int> decimals;
    Kind kind;
    double value;
    // "1e400" is refused, not unfinished, because its shape is complete and only its size fails.
    // The bound 0.0004 at three places would round to 0, so boundText falls back to nine places
    // and shows it whole; 0.0254 does not vanish and shows as 0.025.
    const char* reason;
  } cases[] = {
      {"  ", any, {}, Kind::Blank, 0, ""},
      {"6,8", noNegatives, {}, Kind::Number, 6.8, ""},
      {"0,05", noNegatives, {}, Kind::Number, 0.05, ""},
      {"85,50", aboveZero, {}, Kind::Number, 85.5, ""},
      {"2e3", noNegatives, {}, Kind::Number, 2000, ""},
      {"-2,5", any, {}, Kind::Number, -2.5, ""},
      {"-", any, {}, Kind::Unfinished, 0, "Type a number."},
      {"1e-", noNegatives, {}, Kind::Unfinished, 0, "Type a number."},
      {",", noNegatives, {}, Kind::Unfinished, 0, "Type a number."},
      {"-", noNegatives, {}, Kind::Refused, 0, "Type a number of 0 or more."},
      {"-1", noNegatives, {}, Kind::Refused, 0, "Type a number of 0 or more."},
      {"0", aboveZero, {}, Kind::Refused, 0, "Type a number above 0."},
      {"1,250", noNegatives, {}, Kind::Refused, 0, "Use a point for decimals: 1.250"},
      {"abc", any, {}, Kind::Refused, 0, "Type a number."},
      {"1e400", any, {}, Kind::Refused, 0, "Type a number."},
      {"inf", aboveZero, {}, Kind::Refused, 0, "Type a number."},
      {"0x10", aboveZero, {}, Kind::Refused, 0, "Type a number."},
      {"1-", any, {}, Kind::Refused, 0, "Type a number."},
      {"0,125", noNegatives, {}, Kind::Number, 0.125, ""},
      // A box of whole numbers reads a comma before three digits as grouping.
      {"1,250", {0, 1e6}, 0, Kind::Number, 1250, ""},
      {"250000", {0, 1e5}, {}, Kind::Refused, 0, "Type a number of at most 100,000."},
      {"1e308", {0, 1e7}, {}, Kind::Refused, 0, "Type a number of at most 10,000,000."},
      {"100000", {0, 1e5}, {}, Kind::Number, 100000, ""},
      {"180", {0, 180, 0, false, true}, 0, Kind::Refused, 0, "Type a number below 180."},
      {"179.9", {0, 180, 0, false, true}, {}, Kind::Number, 179.9, ""},
      {"1.6", {0, 1.5}, {}, Kind::Refused, 0, "Type a number of at most 1.5."},
      {"0,0005", {0, 48, 0.001}, {}, Kind::Refused, 0, "Type 0 or a number of at least 0.001."},
      {"0", {0, 48, 0.001}, {}, Kind::Number, 0, ""},
      {"25400", {0, 1000 * 25.4}, {}, Kind::Number, 25400, ""},
      // The bound with the box's decimals, never rounded away to nothing.
      {"2", {0, 1.704330709, 0, false, true}, 4, Kind::Refused, 0, "Type a number below 1.7043."},
      {"2", {0, 1.704330709}, {}, Kind::Refused, 0, "Type a number of at most 1.704330709."},
      {"1e308", {0, 25400}, 3, Kind::Refused, 0, "Type a number of at most 25,400."},
      {"0.01", {0, 101.6, 0.0254}, 3, Kind::Refused, 0, "Type 0 or a number of at least 0.025."},
      {"0.0001", {0, 1, 0.0004}, 3, Kind::Refused, 0, "Type 0 or a number of at least 0.0004."},
      {"-1", {0.03125, 10, 0, true}, 2, Kind::Refused, 0, "Type a number above 0.03."},
  };
  for (const Case& c : cases) {
    const TypedNumber r = readTypedNumber(c.text, c.range, c.decimals);
    EXPECT_EQ(r.kind, c.kind) << '"' << c.text << '"';
    // Kinds other than Number carry the value 0, so callers must look at the kind before using it.
    EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(r.reason, c.reason) << '"' << c.text << '"';
  }
}

// What a file reader makes of a number: the nearest of its range.
TEST(Numbers, ARangeHoldsANumberToItsNearest) {
  const NumberRange tool{0, 48, 0.01};
  EXPECT_EQ(tool.hold(1e308), 48);
  EXPECT_EQ(tool.hold(-1), 0);
  // A positive value under the least is raised to it, while the next check shows that 0 stays 0,
  // as it stands for none.
  EXPECT_EQ(tool.hold(1e-308), 0.01);
  EXPECT_EQ(tool.hold(0), 0);
  // Exact equality holds because both sides compute the same products.
  EXPECT_EQ(tool.scaled(25.4), (NumberRange{0, 48 * 25.4, 0.01 * 25.4}));
}

}  // namespace
}  // namespace quorrel::base
