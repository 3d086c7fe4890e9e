#include "app/base/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "app/base/text.h"

namespace quorrel::base {

double roundHalfUp(double x) {
  if (!std::isfinite(x)) return x;
  const double f = std::floor(x);
  return (x - f >= 0.5) ? f + 1.0 : f;
}

double roundTo(double x, int decimals) {
  if (!std::isfinite(x)) return x;
  const double p = std::pow(10.0, decimals);
  const double scaled = x * p;
  if (!std::isfinite(scaled)) return x;
  return roundHalfUp(scaled) / p;
}

double safeDiv(double d, double rate) {
  if (!(rate > 0) || !std::isfinite(rate)) return 0;
  return d / rate;
}

double toSeconds(double minutes) {
  if (!std::isfinite(minutes) || !(minutes > 0)) return 0;
  return roundHalfUp(minutes * 60.0);
}

namespace {

// Plain fixed digits of a double, shortest round trip. Large enough for any
// double (about 310 digits before the point, 330 after at the worst).
std::string plainShortest(double x) {
  std::array<char, 800> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed);
  return std::string(buf.data(), res.ptr);
}

// Adds one to the decimal digit string (digits only), carrying leftwards.
void incrementDigits(std::string& digits) {
  int i = static_cast<int>(digits.size()) - 1;
  while (i >= 0) {
    if (digits[i] == '9') {
      digits[i] = '0';
      --i;
    } else {
      ++digits[i];
      return;
    }
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string fixedText(double x, int decimals) {
  if (!std::isfinite(x)) return "";
  if (decimals < 0) decimals = 0;
  if (decimals > 20) decimals = 20;
  const double scaled = roundHalfUp(x * std::pow(10.0, decimals));
  std::string digits;
  bool negative = false;
  if (std::isfinite(scaled)) {
    negative = scaled < 0;
    digits = plainShortest(std::fabs(scaled));
  } else {
    // x * 10^d overflowed: x is far beyond any fractional detail.
    negative = x < 0;
    digits = plainShortest(std::fabs(x)) + std::string(decimals, '0');
  }
  if (const auto dot = digits.find('.'); dot != std::string::npos) digits.erase(dot);
  if (digits.size() <= static_cast<size_t>(decimals)) {
    digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
  }
  const size_t point = digits.size() - static_cast<size_t>(decimals);
  std::string out = negative && digits.find_first_not_of('0') != std::string::npos ? "-" : "";
  out.append(digits, 0, point);
  if (decimals > 0) out.append(".").append(digits, point, std::string::npos);
  return out;
}

std::string shortestText(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  if (x == 0) return "0";
  return plainShortest(x);
}

std::string groupThousands(const std::string& plain) {
  size_t start = (!plain.empty() && plain[0] == '-') ? 1 : 0;
  size_t end = plain.find('.');
  if (end == std::string::npos) end = plain.size();
  std::string out = plain.substr(0, start);
  const std::string whole = plain.substr(start, end - start);
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  out += plain.substr(end);
  return out;
}

std::string formatDollars(double amount) {
  if (!std::isfinite(amount)) return "";
  const bool negative = amount < 0;
  std::string text = plainShortest(std::fabs(amount));
  std::string whole = text;
  std::string frac;
  if (const auto dot = text.find('.'); dot != std::string::npos) {
    whole = text.substr(0, dot);
    frac = text.substr(dot + 1);
  }
  // Round half away from zero in decimal, on the shortest digits.
  const bool up = frac.size() > 2 && frac[2] >= '5';
  frac.resize(2, '0');
  if (up) {
    std::string all = whole + frac;
    incrementDigits(all);
    whole = all.substr(0, all.size() - 2);
    frac = all.substr(all.size() - 2);
  }
  const bool zero = whole.find_first_not_of('0') == std::string::npos && frac == "00";
  return std::string(negative && !zero ? "-$" : "$") + groupThousands(whole) + "." + frac;
}

namespace {

// The whole text as a C-locale decimal, finite.
std::optional<double> plainNumber(std::string_view t) {
  if (t.empty()) return std::nullopt;
  double v = 0;
  const char* end = t.data() + t.size();
  const auto [ptr, ec] = std::from_chars(t.data(), end, v);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The text with its one comma made a point, or nothing when it has no
// comma, more than one, or a point as well.
std::optional<std::string> commaAsPoint(const std::string& t) {
  const std::size_t comma = t.find(',');
  if (comma == std::string::npos || t.find(',', comma + 1) != std::string::npos ||
      t.find('.') != std::string::npos)
    return std::nullopt;
  std::string out = t;
  out[comma] = '.';
  return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly three digits after the comma, and nothing else, after a whole
// part that may lead a group of thousands (a lone 0 never does).
bool groupsThousands(const std::string& t) {
  const std::size_t comma = t.find(',');
  const std::string_view after = std::string_view(t).substr(comma + 1);
  std::string_view before = std::string_view(t).substr(0, comma);
  if (!before.empty() && before.front() == '-') before.remove_prefix(1);
  if (before == "0") return false;
  return after.size() == 3 && std::all_of(after.begin(), after.end(), isDigit);
}

// A whole number grouped by commas: [-]d{1,3}(,ddd)+, its first digit no 0.
// The digits without the commas, or nothing.
std::optional<std::string> ungrouped(const std::string& t) {
  std::size_t i = (!t.empty() && t.front() == '-') ? 1 : 0;
  const std::size_t start = i;
  while (i < t.size() && isDigit(t[i])) ++i;
  const std::size_t lead = i - start;
  if (lead < 1 || lead > 3 || t[start] == '0' || i == t.size()) return std::nullopt;
  std::string out = t.substr(0, i);
  while (i < t.size()) {
    if (t[i] != ',' || i + 4 > t.size() || !std::all_of(t.begin() + i + 1, t.begin() + i + 4, isDigit))
      return std::nullopt;
    out.append(t, i + 1, 3);
    i += 4;
  }
  return out;
}

}  // namespace

std::optional<double> parseTypedNumber(std::string_view text, bool whole) {
  const std::string t = trimText(text);
  if (t.find(',') == std::string::npos) return plainNumber(t);
  if (whole) {
    if (const auto digits = ungrouped(t)) return plainNumber(*digits);
  }
  const auto pointed = commaAsPoint(t);
  if (!pointed || groupsThousands(t)) return std::nullopt;
  return plainNumber(*pointed);
}

std::string decimalMarkAdvice(std::string_view text, bool whole) {
  const std::string t = trimText(text);
  if (parseTypedNumber(t, whole)) return {};
  const auto pointed = commaAsPoint(t);
  if (!pointed || !plainNumber(*pointed)) return {};
  return "Use a point for decimals: " + *pointed;
}

namespace {

// Whether the text has the shape of a number, [-]digits[(.|,)digits]
// [(e|E)[+|-]digits], all the way, and whether it is whole there: digits
// in the mantissa, and in the exponent when it has one.
struct Shape {
  bool prefix = false;
  bool complete = false;
};

Shape shapeOf(std::string_view t) {
  const auto digit = [&](std::size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  std::size_t mantissa = 0;
  while (digit(i)) ++i, ++mantissa;
  if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
    ++i;
    while (digit(i)) ++i, ++mantissa;
  }
  bool exponentWhole = true;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E') && mantissa > 0) {
    ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    std::size_t exponent = 0;
    while (digit(i)) ++i, ++exponent;
    exponentWhole = exponent > 0;
  }
  if (i != t.size()) return {};
  return {true, mantissa > 0 && exponentWhole};
}

// A bound as the box says it: grouped, with the box's decimals (without the
// noise of a unit's factor when it has none), never rounded away to 0.
std::string boundText(double x, std::optional<int> decimals) {
  double shown = roundTo(x, decimals.value_or(9));
  if (shown == 0 && x != 0) shown = roundTo(x, 9);
  return groupThousands(shortestText(shown == 0 ? 0.0 : shown));
}

std::string floorReason(const NumberRange& r, std::optional<int> dp) {
  const std::string lo = boundText(r.lo, dp);
  return r.aboveLo ? "Type a number above " + lo + "." : "Type a number of " + lo + " or more.";
}

// Why a number is past the range, or nothing.
std::optional<std::string> rangeReason(double v, const NumberRange& r, std::optional<int> dp) {
  if (v < r.lo || (r.aboveLo && v <= r.lo)) return floorReason(r, dp);
  if (r.belowHi && v >= r.hi) return "Type a number below " + boundText(r.hi, dp) + ".";
  if (v > r.hi) return "Type a number of at most " + boundText(r.hi, dp) + ".";
  if (v > 0 && v < r.least) return "Type 0 or a number of at least " + boundText(r.least, dp) + ".";
  return std::nullopt;
}

}  // namespace

bool readsAsShown(double typed, std::string_view shown) {
  const std::optional<double> read = parseTypedNumber(shown);
  return read && *read == typed;
}

TypedNumber readTypedNumber(std::string_view text, const NumberRange& range, std::optional<int> decimals) {
  using Kind = TypedNumber::Kind;
  const std::string t = trimText(text);
  if (t.empty()) return {};
  const bool whole = decimals == 0;
  const bool negativesRefused = range.lo >= 0;
  if (const auto v = parseTypedNumber(t, whole)) {
    if (auto reason = rangeReason(*v, range, decimals)) return {Kind::Refused, 0, std::move(*reason)};
    return {Kind::Number, *v, {}};
  }
  if (std::string advice = decimalMarkAdvice(t, whole); !advice.empty())
    return {Kind::Refused, 0, std::move(advice)};
  const Shape shape = shapeOf(t);
  if (shape.prefix && !shape.complete) {
    // A minus sign where no negative is taken cannot lead to a number.
    if (negativesRefused && t.front() == '-') return {Kind::Refused, 0, floorReason(range, decimals)};
    return {Kind::Unfinished, 0, "Type a number."};
  }
  return {Kind::Refused, 0, "Type a number."};
}

}  // namespace quorrel::base
