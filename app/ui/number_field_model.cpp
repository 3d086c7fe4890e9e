/*
 * Converts between the text of a number box and a value in internal units. An edit parses its text
 * through read() against the bounds from taken(), then divides the result by the factor; values
 * from outside enter through onValue or showValue, which compare before they replace the text.
 * start_ is set by the first onEdit and feeds the held reports until endEdit or showValue clears
 * it; onValue leaves it alone. While doorRefusal_ is set it takes the place of parsing, so new
 * text must clear it first.
 */
#include "app/ui/number_field_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/base/numbers.h"
#include "app/base/text.h"

namespace quorrel::ui {

std::string formatFieldNumber(double x, int dp) {
  if (!std::isfinite(x)) return "";
  const double rounded = base::roundTo(x, std::clamp(dp, 0, 12));
  // -0.0 == 0 is true, so -0.00001 at 4 decimals gives "0", not "-0".
  return base::shortestText(rounded == 0 ? 0.0 : rounded);
}

std::string looseNumberText(std::optional<double> value, std::optional<int> decimals) {
  if (!value || !std::isfinite(*value)) return "";
  if (decimals) return formatFieldNumber(*value, *decimals);
  return base::shortestText(*value == 0 ? 0.0 : *value);
}

NumberFieldModel::NumberFieldModel(std::optional<double> value, const base::NumberRange& range,
                                   const NumberFieldOptions& options)
    : range_(range), options_(options), value_(value) {
  text_ = shownText(value);
}

void NumberFieldModel::setOptions(const NumberFieldOptions& options) {
  // text_ was written under the old factor, so that factor stays until onValue can check the text
  // against the new one.
  const double factor = options_.factor;
  options_ = options;
  options_.factor = factor;
}

void NumberFieldModel::setFloor(double lo, bool above) {
  own_.lo = lo;
  own_.aboveLo = above;
}

void NumberFieldModel::setCeiling(double hi, bool below) {
  own_.hi = hi;
  own_.belowHi = below;
}

base::NumberRange NumberFieldModel::taken() const {
  base::NumberRange t = range_;
  // A floor below 0 is the box's own word; at or above 0 it lies within the range.
  if (own_.lo < 0 || own_.lo > range_.lo) {
    t.lo = own_.lo;
    t.aboveLo = own_.aboveLo;
  } else if (own_.lo == range_.lo) {
    // With equal bounds the stricter wins: the bound is left out if either side leaves it out.
    t.aboveLo = range_.aboveLo || own_.aboveLo;
  }
  // A ceiling above the range changes nothing: 2000 on a range ending at 1000 leaves 1000, shown
  // as 25400 at factor 25.4.
  if (own_.hi < range_.hi) {
    t.hi = own_.hi;
    t.belowHi = own_.belowHi;
  } else if (own_.hi == range_.hi) {
    t.belowHi = range_.belowHi || own_.belowHi;
  }
  return t.scaled(options_.factor > 0 ? options_.factor : 1);
}

std::string NumberFieldModel::shownText(std::optional<double> value) const {
  if (!value) return "";
  return looseNumberText(*value * options_.factor, options_.dp);
}

base::TypedNumber NumberFieldModel::read() const {
  if (!doorRefusal_.empty()) return {base::TypedNumber::Kind::Refused, 0, doorRefusal_};
  return base::readTypedNumber(text_, taken(), options_.dp);
}

bool NumberFieldModel::stands() const {
  switch (read().kind) {
    case base::TypedNumber::Kind::Number:
      return true;
    case base::TypedNumber::Kind::Blank:
      return options_.blank != BlankMeans::Start;
    default:
      return false;
  }
}

std::string NumberFieldModel::whyNot() const {
  if (stands()) return {};
  const base::TypedNumber r = read();
  return r.reason.empty() ? "Type a number." : r.reason;
}

std::string NumberFieldModel::refusal() const {
  base::TypedNumber r = read();
  return r.kind == base::TypedNumber::Kind::Refused ? std::move(r.reason) : std::string();
}

FieldReport NumberFieldModel::held(std::string why) const {
  // A start_ that holds null is still a start: it reports null rather than falling back to value_.
  return {start_ ? *start_ : value_, true, std::move(why)};
}

FieldReport NumberFieldModel::onEdit(std::string_view text) {
  using Kind = base::TypedNumber::Kind;
  // Only the first keystroke records the start; by the next one onValue may have moved value_ to
  // what a prefix stood for.
  if (!start_) start_ = value_;
  text_ = std::string(text);
  doorRefusal_.clear();
  base::TypedNumber r = read();
  switch (r.kind) {
    case Kind::Blank:
      if (options_.blank == BlankMeans::Null) return {};
      if (options_.blank == BlankMeans::Start) return held();
      return {options_.blankValue.value_or(0), false, {}};
    case Kind::Unfinished:
      // The start of a number ("-" on its way to -2, "1e" to 1e3) is no number yet.
      return held();
    case Kind::Refused:
      return held(std::move(r.reason));
    case Kind::Number:
      break;
  }
  // Written as a negation so that a NaN factor is held too, along with zero and negative ones.
  if (!(options_.factor > 0)) return held();
  // The shown text may be rounded: 1/72 at factor 25.4 shows "0.353", and typing that again must
  // report 1/72, not 0.353 / 25.4.
  if (value_ && base::readsAsShown(r.value, shownText(value_))) return {value_, false, {}};
  // Held to the range: the text was, and a unit's factor may leave a hair over.
  const base::NumberRange t = taken().scaled(1 / options_.factor);
  const double v = std::clamp(r.value / options_.factor, t.lo, t.hi);
  // Dividing by a tiny factor can overflow, and an open-ended range would not clamp the infinity.
  if (!std::isfinite(v)) return held();
  return {v, false, {}};
}

FieldReport NumberFieldModel::refuse(std::string why) {
  doorRefusal_ = why;
  return held(std::move(why));
}

std::optional<std::string> NumberFieldModel::onValue(std::optional<double> value, double factor) {
  using Kind = base::TypedNumber::Kind;
  // Set before read(), so the text is judged in the new unit: "1.5" for 1.5 at factor 25.4 now
  // means about 0.059, and becomes "38.1".
  options_.factor = factor;
  value_ = value;
  const base::TypedNumber r = read();
  // What a text that stands for no value holds: the value its edit began with.
  const bool holdsStart = start_ && *start_ == value;
  if (r.kind == Kind::Blank) {
    if (!value) return std::nullopt;
    if (options_.blank == BlankMeans::Number && *value == options_.blankValue.value_or(0))
      return std::nullopt;
    if (options_.blank == BlankMeans::Start && holdsStart) return std::nullopt;
  } else if (r.kind == Kind::Unfinished || r.kind == Kind::Refused) {
    if (holdsStart) return std::nullopt;
  } else if (value && factor != 0) {
    const double typed = r.value / factor;
    // Absorbs the rounding of the division by the factor: within 1e-9 up to a magnitude of 1, in
    // proportion above it.
    if (std::abs(typed - *value) <= 1e-9 * std::max(1.0, std::abs(*value))) return std::nullopt;
  }
  doorRefusal_.clear();
  std::string next = shownText(value);
  if (next == text_) return std::nullopt;
  text_ = next;
  return text_;
}

std::optional<std::string> NumberFieldModel::showValue(std::optional<double> value) {
  value_ = value;
  start_.reset();
  doorRefusal_.clear();
  std::string next = shownText(value);
  if (next == text_) return std::nullopt;
  text_ = std::move(next);
  return text_;
}

std::optional<std::string> NumberFieldModel::endEdit() {
  if (!start_) return std::nullopt;
  start_.reset();
  if (stands()) return std::nullopt;
  // Shows value_, the value last given, not the start. A text that stands has already returned
  // above, so "0.5000" stays as typed.
  return showValue(value_);
}

}  // namespace quorrel::ui
