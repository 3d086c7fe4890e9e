/*
 * Turns optional numbers into the values the model stores, through two shared rules: overrideOf
 * keeps a number above 0 unrounded, while wholeFromOne rounds before it asks for at least 1.
 */
#include "app/model/number_meanings.h"

#include <cmath>

#include "app/base/numbers.h"

namespace quorrel::model {

namespace {

// v rounded to a whole number when it is one of at least 1.
std::optional<double> wholeFromOne(std::optional<double> v) {
  if (!v) return std::nullopt;
  const double n = base::roundHalfUp(*v);
  // The negated comparison also refuses NaN, for which `n < 1` would be false.
  if (!(n >= 1)) return std::nullopt;
  return n;
}

}  // namespace

std::optional<double> overrideOf(std::optional<double> v) {
  if (v && *v > 0) return v;
  return std::nullopt;
}

double feedOverridePctOf(std::optional<double> v) { return overrideOf(v).value_or(100); }

std::optional<double> cycleAdjustPctOf(std::optional<double> v) {
  // overrideOf alone would let infinity through, as it is above 0.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return overrideOf(v);
}

std::optional<double> g50Of(std::optional<double> v) {
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return wholeFromOne(v);
}

double passCountOf(std::optional<double> v) { return wholeFromOne(v).value_or(1); }

std::optional<double> typedPassCountOf(std::optional<double> v) { return wholeFromOne(v); }

std::optional<double> wholePartsOf(std::optional<double> v) { return wholeFromOne(v); }

}  // namespace quorrel::model
