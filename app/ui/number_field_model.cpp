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
  return base::shortestText(rounded == 0 ? 0.0 : rounded);
}

NumberFieldModel::NumberFieldModel(std::optional<double> value, const NumberFieldOptions& options)
    : options_(options), value_(value) {
  text_ = shownText(value);
}

void NumberFieldModel::setOptions(const NumberFieldOptions& options) {
  const double factor = options_.factor;
  options_ = options;
  options_.factor = factor;
}

std::string NumberFieldModel::shownText(std::optional<double> value) const {
  if (!value) return "";
  return formatFieldNumber(*value * options_.factor, options_.dp);
}

base::NumberBounds NumberFieldModel::bounds() const {
  const double factor = options_.factor > 0 ? options_.factor : 1;
  const NumberFieldOptions& o = options_;
  return {o.min * factor, o.aboveMin, o.max * factor, o.belowMax, o.least * factor, o.dp == 0};
}

base::TypedNumber NumberFieldModel::read() const { return base::readTypedNumber(text_, bounds()); }

std::optional<std::optional<double>> NumberFieldModel::endEdit() {
  using Kind = base::TypedNumber::Kind;
  if (!start_) return std::nullopt;
  const std::optional<double> start = *std::exchange(start_, std::nullopt);
  const Kind kind = read().kind;
  if (kind != Kind::Refused && kind != Kind::Unfinished) return std::nullopt;
  text_ = shownText(start);
  return start;
}

void setRange(NumberFieldOptions& options, model::NumberRange range) {
  // A box takes no negative unless it was told to (its own min lowered).
  options.min = std::max(options.min, range.lo);
  options.max = range.hi;
  options.least = range.least;
}

base::NumberBounds boundsOf(model::NumberRange range, double factor, bool whole) {
  return {range.lo * factor, false, range.hi * factor, false, range.least * factor, whole};
}

std::string NumberFieldModel::refusal() const {
  base::TypedNumber r = read();
  return r.kind == base::TypedNumber::Kind::Refused ? std::move(r.reason) : std::string();
}

FieldReport NumberFieldModel::onEdit(std::string_view text) {
  using Kind = base::TypedNumber::Kind;
  if (!start_) start_ = value_;
  text_ = std::string(text);
  base::TypedNumber r = read();
  switch (r.kind) {
    case Kind::Blank:
    case Kind::Unfinished:
      // The start of a number ("-" on its way to -2) reports as an empty box.
      if (options_.allowBlank) return {FieldReport::Kind::Null, 0, {}};
      return {FieldReport::Kind::Number, options_.blankValue.value_or(0), {}};
    case Kind::Refused:
      return {FieldReport::Kind::None, 0, std::move(r.reason)};
    case Kind::Number:
      break;
  }
  if (!(options_.factor > 0)) return {};
  if (value_ && base::readsAsShown(r.value, shownText(value_)))
    return {FieldReport::Kind::Number, *value_, {}};
  // Held to the bounds: the text was, and a unit's factor may leave a hair over.
  const double v = std::clamp(r.value / options_.factor, options_.min, options_.max);
  if (!std::isfinite(v)) return {};
  return {FieldReport::Kind::Number, v, {}};
}

std::optional<std::string> NumberFieldModel::onValue(std::optional<double> value, double factor) {
  using Kind = base::TypedNumber::Kind;
  options_.factor = factor;
  value_ = value;
  const base::TypedNumber r = read();
  if (r.kind == Kind::Blank || r.kind == Kind::Unfinished) {
    if (!value) return std::nullopt;
    if (!options_.allowBlank && *value == options_.blankValue.value_or(0)) return std::nullopt;
  } else if (value && r.kind == Kind::Number && factor != 0) {
    const double typed = r.value / factor;
    if (std::abs(typed - *value) <= 1e-9 * std::max(1.0, std::abs(*value))) return std::nullopt;
  }
  std::string next = shownText(value);
  if (next == text_) return std::nullopt;
  text_ = next;
  return text_;
}

std::optional<std::string> NumberFieldModel::showValue(std::optional<double> value) {
  value_ = value;
  start_.reset();
  std::string next = shownText(value);
  if (next == text_) return std::nullopt;
  text_ = std::move(next);
  return text_;
}

FieldReport looseNumberReport(std::string_view text, bool nullable, const base::NumberBounds& bounds) {
  using Kind = base::TypedNumber::Kind;
  base::TypedNumber r = base::readTypedNumber(text, bounds);
  switch (r.kind) {
    case Kind::Blank:
      return nullable ? FieldReport{FieldReport::Kind::Null, 0, {}} : FieldReport{};
    case Kind::Unfinished:
      return {};
    case Kind::Refused:
      return {FieldReport::Kind::None, 0, std::move(r.reason)};
    case Kind::Number:
      break;
  }
  return {FieldReport::Kind::Number, r.value, {}};
}

std::string looseNumberText(std::optional<double> value, std::optional<int> decimals) {
  if (!value || !std::isfinite(*value)) return "";
  if (decimals) return formatFieldNumber(*value, *decimals);
  return base::shortestText(*value == 0 ? 0.0 : *value);
}

}  // namespace quorrel::ui
