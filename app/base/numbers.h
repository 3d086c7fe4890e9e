#pragma once
// Number rules every subsystem shares: rounding, fixed and shortest number
// text, money text. Rounding is to the nearer value with exact halves going up
// (towards +infinity), on the binary double.

#include <string>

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

}  // namespace quorrel::base
