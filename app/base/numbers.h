#pragma once
// Number rules every subsystem shares: rounding, fixed and shortest number
// text, money text. Rounding is to the nearer value with exact halves going up
// (towards +infinity), on the binary double.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel::base {

// Nearest whole number; an exact half goes to the larger value (-2.5 -> -2).
// Non-finite input is returned unchanged.
double roundHalfUp(double x);

// x rounded to `decimals` places with roundHalfUp on x * 10^decimals.
double roundTo(double x, int decimals);

// d / rate, or 0 when the rate is not a positive finite number: a rate of 0
// makes its moves take no time.
double safeDiv(double d, double rate);

// Whole seconds of a time in minutes; 0 for non-finite or non-positive input.
double toSeconds(double minutes);

// Text of x with exactly `decimals` places, rounded half up (0.03125 with 4
// places gives "0.0313"). Never "-0.00". Non-finite input gives "".
std::string fixedText(double x, int decimals);

// The fewest digits that read back as x, always in plain decimal notation
// (1e-05 gives "0.00001", 100.0 gives "100", -0 gives "0"). Non-finite input
// gives "NaN", "Infinity" or "-Infinity".
std::string shortestText(double x);

// "$" with en-US digit grouping and exactly two decimals, rounded half away
// from zero on the shortest decimal form (2.675 -> "$2.68"). A negative amount
// reads "-$1.00". A non-finite amount gives "".
std::string formatDollars(double amount);

// Groups the whole part of a plain decimal text with commas ("1234.5" ->
// "1,234.5"). A leading "-" is kept.
std::string groupThousands(const std::string& plain);

// A number as typed in a box: a plain decimal, white space around it
// allowed. A comma reads as the decimal point where it can mean nothing
// else: the text's only comma, with no point, and either after a lone 0
// ("0,125": a 0 never leads a group of thousands) or not followed by
// exactly three digits (which would as well group thousands: "1,500").
// In a box of whole numbers (`whole`), commas before groups of three digits
// group thousands ("1,250" is 1250). Nothing for any other text, "inf" and
// "nan" included.
std::optional<double> parseTypedNumber(std::string_view text, bool whole = false);

// Whether `typed` is the number the text `shown` reads as. A box that shows a
// stored value rounded ("1.3889" for 1.388888...) keeps the stored value
// while its text, retyped or with a space added, still reads as that
// number: only a number the box did not show is stored.
bool readsAsShown(double typed, std::string_view shown);

// Why a typed text with a comma is no number, when a point in the comma's
// place would make one: "Use a point for decimals: 1.500". Empty otherwise.
std::string decimalMarkAdvice(std::string_view text, bool whole = false);

// What the text of a number box says. Every number box of the program reads
// its text with this one rule (parseTypedNumber), so a decimal comma means
// the same everywhere, and shows the reason of a refused text beside itself.
struct TypedNumber {
  enum class Kind {
    Blank,       // nothing but white space
    Unfinished,  // the start of a number still being typed: "-", ".", "1e-"
    Number,
    Refused,
  };
  Kind kind = Kind::Blank;
  double value = 0;    // of a Number
  std::string reason;  // why it is no number yet, when Unfinished or Refused
};

// The numbers a value may hold, the one range of the program: at least lo
// and at most hi, and a number above 0 at least `least` (0 itself stands for
// none). The file readers hold what they read to it; a box refuses what lies
// outside it, and may take less: only above lo (`aboveLo`), only below hi
// (`belowHi`).
struct NumberRange {
  double lo = 0;
  double hi = 0;
  double least = 0;
  bool aboveLo = false;
  bool belowHi = false;

  // The nearest number of the range (its bounds taken as closed).
  double hold(double v) const {
    const double held = std::clamp(v, lo, hi);
    return held > 0 && held < least ? least : held;
  }
  // The range of the same numbers in units `factor` times as large.
  NumberRange scaled(double factor) const {
    return {lo * factor, hi * factor, least * factor, aboveLo, belowHi};
  }
  friend bool operator==(const NumberRange&, const NumberRange&) = default;
};

// The text of a box read by the one rule. A number past the range is refused
// with the reason ("Type a number of at most 100,000."), its bound written
// with the box's decimals (none: the shortest form), and so is a start that
// can only grow into one ("-" where no negative is taken). A box of whole
// numbers (0 decimals) reads a comma before a group of three digits as
// grouping thousands.
TypedNumber readTypedNumber(std::string_view text, const NumberRange& range,
                            std::optional<int> decimals = std::nullopt);

}  // namespace quorrel::base
