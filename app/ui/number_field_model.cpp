#include "app/ui/number_field_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/base/numbers.h"
#include "app/base/text.h"

namespace quorrel::ui {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The shape of a number text: [-]digits[.digits][(e|E)[+|-]digits]. Gives
// how far the text keeps that shape and whether it is a whole number there.
struct Shape {
  bool prefix = true;
  bool complete = false;
};

Shape shapeOf(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  std::size_t mantissaDigits = 0;
  while (i < t.size() && isDigit(t[i])) ++i, ++mantissaDigits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) ++i, ++mantissaDigits;
  }
  bool exponentOk = true;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    if (mantissaDigits == 0) return {false, false};
    ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    std::size_t expDigits = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++expDigits;
    exponentOk = expDigits > 0;
  }
  if (i != t.size()) return {false, false};
  return {true, mantissaDigits > 0 && exponentOk};
}

}  // namespace

std::string formatFieldNumber(double x, int dp) {
  if (!std::isfinite(x)) return "";
  const double rounded = base::roundTo(x, std::clamp(dp, 0, 12));
  return base::shortestText(rounded == 0 ? 0.0 : rounded);
}

bool isNumberPrefix(std::string_view text) { return shapeOf(text).prefix; }

ParsedNumber parseFieldNumber(std::string_view text) {
  const std::string trimmed = base::trimText(text);
  if (trimmed.empty()) return {};
  const Shape shape = shapeOf(trimmed);
  if (!shape.prefix) return {ParsedNumber::Kind::Invalid, 0};
  if (!shape.complete) return {};
  // from_chars reads neither a leading "+" nor a bare "." specially, and
  // never the locale: "." is always the decimal point.
  std::string digits = trimmed;
  const bool negative = digits[0] == '-';
  if (negative) digits.erase(0, 1);
  if (digits[0] == '.') digits.insert(0, "0");
  double v = 0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (res.ptr != digits.data() + digits.size() && res.ec != std::errc::result_out_of_range) {
    return {ParsedNumber::Kind::Invalid, 0};
  }
  if (res.ec == std::errc::result_out_of_range) {
    // Too large reads as infinity, too small as zero, as a page would. A
    // negative exponent, or none and no whole part, can only be too small.
    const auto e = digits.find_first_of("eE");
    const bool shrinks = e != std::string::npos ? digits.find('-', e) != std::string::npos
                                                : digits.find_first_of("123456789") > digits.find('.');
    v = shrinks ? 0.0 : HUGE_VAL;
  }
  return {ParsedNumber::Kind::Number, negative ? -v : v};
}

NumberFieldModel::NumberFieldModel(std::optional<double> value, const NumberFieldOptions& options)
    : options_(options) {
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

FieldReport NumberFieldModel::onEdit(std::string_view text) {
  text_ = std::string(text);
  const ParsedNumber parsed = parseFieldNumber(text_);
  if (parsed.kind == ParsedNumber::Kind::Blank) {
    // A minus sign where no value may be negative leads nowhere: it must
    // not empty the value on its way to being refused.
    if (options_.min >= 0 && base::trimText(text_).starts_with('-')) return {};
    if (options_.allowBlank) return {FieldReport::Kind::Null, 0};
    return {FieldReport::Kind::Number, options_.blankValue.value_or(0)};
  }
  if (parsed.kind == ParsedNumber::Kind::Invalid || !(options_.factor != 0)) return {};
  const double v = parsed.value / options_.factor;
  if (!std::isfinite(v) || v < options_.min) return {};
  return {FieldReport::Kind::Number, v};
}

std::optional<std::string> NumberFieldModel::onValue(std::optional<double> value, double factor) {
  options_.factor = factor;
  const ParsedNumber parsed = parseFieldNumber(text_);
  const bool empty = parsed.kind == ParsedNumber::Kind::Blank;
  if (empty) {
    if (!value) return std::nullopt;
    if (!options_.allowBlank && *value == options_.blankValue.value_or(0)) return std::nullopt;
  } else if (value && parsed.kind == ParsedNumber::Kind::Number && factor != 0) {
    const double typed = parsed.value / factor;
    if (std::abs(typed - *value) <= 1e-9 * std::max(1.0, std::abs(*value))) return std::nullopt;
  }
  std::string next = shownText(value);
  if (next == text_) return std::nullopt;
  text_ = next;
  return text_;
}

std::optional<std::string> NumberFieldModel::showValue(std::optional<double> value) {
  std::string next = shownText(value);
  if (next == text_) return std::nullopt;
  text_ = std::move(next);
  return text_;
}

FieldReport looseNumberReport(std::string_view text, bool nullable) {
  const std::string trimmed = base::trimText(text);
  if (trimmed.empty()) return nullable ? FieldReport{FieldReport::Kind::Null, 0} : FieldReport{};
  const ParsedNumber parsed = parseFieldNumber(trimmed);
  if (parsed.kind != ParsedNumber::Kind::Number || !std::isfinite(parsed.value) || parsed.value < 0)
    return {};
  return {FieldReport::Kind::Number, parsed.value};
}

std::string looseNumberText(std::optional<double> value, std::optional<int> decimals) {
  if (!value || !std::isfinite(*value)) return "";
  if (decimals) return formatFieldNumber(*value, *decimals);
  return base::shortestText(*value == 0 ? 0.0 : *value);
}

}  // namespace quorrel::ui
