#pragma once
// What a number stands for where 0, a blank or a part of a whole has a
// meaning of its own. The boxes store what these give for what is typed,
// and the file readers for what is read, so a number from a file means what
// the same number typed means, and reopens as a box would have left it.

#include <optional>

namespace quorrel::model {

// A speed or chip-load override, a peck depth, a typed path length, a
// step-over or entry setting: none (its default stands) unless above 0.
std::optional<double> overrideOf(std::optional<double> v);

// The feed override, in percent: 100 unless above 0.
double feedOverridePctOf(std::optional<double> v);

// The cycle time adjustment, in percent: none (the cycle as timed) unless a
// finite number above 0.
std::optional<double> cycleAdjustPctOf(std::optional<double> v);

// The G50 spindle limit: whole RPM; none (the automatic limit) below 1.
std::optional<double> g50Of(std::optional<double> v);

// A count of passes that has no blank: whole, and at least 1.
double passCountOf(std::optional<double> v);

// A count of passes whose blank stands for the count worked out: whole;
// none below 1.
std::optional<double> typedPassCountOf(std::optional<double> v);

// A lot size, or the parts tooling is spread over: whole parts; none below 1.
std::optional<double> wholePartsOf(std::optional<double> v);

}  // namespace quorrel::model
