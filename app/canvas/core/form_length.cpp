#include "app/canvas/core/form_length.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/base/numbers.h"
#include "app/canvas/core/canvas_tools.h"
#include "app/model/units.h"

namespace quorrel::canvas {

namespace {

double factorOf(records::Units units) { return model::unitOf(model::QuantityKind::Length, units).factor; }

}  // namespace

std::string lengthText(double inches, records::Units units, LengthDigits digits) {
  const auto& unit = model::unitOf(model::QuantityKind::Length, units);
  if (digits == LengthDigits::Readout) return model::formatIn(inches, unit, readoutDecimals(units));
  std::string t = model::formatIn(inches, unit);
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  return t == "-0" ? "0" : t;
}

FormLength lengthField(std::optional<double> inches, records::Units units, LengthDigits digits,
                       const base::NumberRange& range) {
  FormLength f;
  f.digits = digits;
  f.range = range;
  if (inches && std::isfinite(*inches)) {
    f.text = lengthText(*inches, units, digits);
    f.inches = inches;
  }
  f.written = f.text;
  f.writtenInches = f.inches;
  return f;
}

void editFormLength(FormLength& f, std::string text, records::Units units) {
  f.text = std::move(text);
  f.refusal.clear();
  // What the form wrote stands for the exact length behind it, whatever
  // the range.
  const auto typed = base::parseTypedNumber(f.text);
  if (typed && f.writtenInches && base::readsAsShown(*typed, f.written)) {
    f.inches = f.writtenInches;
    return;
  }
  const auto& unit = model::unitOf(model::QuantityKind::Length, units);
  // The top is the reader's; the floor is the form's own (above 0, or 0
  // for a distance), refused in its own words when it is applied.
  base::NumberRange taken = f.range.scaled(unit.factor);
  taken.lo = -std::numeric_limits<double>::infinity();
  taken.aboveLo = false;
  const int decimals = f.digits == LengthDigits::Readout ? readoutDecimals(units) : unit.dp;
  const base::TypedNumber read = base::readTypedNumber(f.text, taken, decimals);
  f.inches.reset();
  if (read.kind == base::TypedNumber::Kind::Number) {
    f.inches = read.value / unit.factor;
  } else if (read.kind == base::TypedNumber::Kind::Refused && typed) {
    f.refusal = read.reason;
  }
}

void convertFormLength(FormLength& f, records::Units units) {
  if (f.inches) {
    f = lengthField(f.inches, units, f.digits, f.range);
    return;
  }
  // What the form wrote was in the other unit: the same text typed now
  // means a length in this one.
  f.written.clear();
  f.writtenInches.reset();
  editFormLength(f, f.text, units);
}

std::string expectedLengthText(const FormLength& f, records::Units units) {
  if (!f.inches) return f.text;
  // Written by the form, rounded, or typed: either reads as the length.
  const std::string written = lengthText(*f.inches, units, f.digits);
  if (written == f.text) return f.text;
  const double shown = *f.inches * factorOf(units);
  const auto read = base::parseTypedNumber(f.text);
  if (read && std::abs(*read - shown) <= 1e-9 * std::max(1.0, std::abs(shown))) return f.text;
  return written;
}

}  // namespace quorrel::canvas
