/*
 * Turns stored inch values into display text and finds the print scale at a point of a page. A
 * caller takes a unit from unitOf and hands it to formatIn, which multiplies and rounds;
 * commonSize builds its inch label on nearestFraction and rounds millimetres by itself. The
 * functions share no changing state, so they can be called in any order.
 */
#include "app/model/units.h"

#include <algorithm>
#include <cmath>

#include "app/base/numbers.h"

namespace quorrel::model {

const DisplayUnit& unitOf(QuantityKind kind, records::Units units) {
  // Rows follow the order of QuantityKind and columns are inch, then millimetre, so a changed enum
  // needs this table changed with it.
  static const DisplayUnit kTable[4][2] = {
      {{1, "in", 4}, {25.4, "mm", 3}},
      {{1, "in/min", 1}, {25.4, "mm/min", 0}},
      {{1, "SFM", 0}, {0.3048, "m/min", 0}},
      {{1, "in", 4}, {25.4, "mm", 3}},
  };
  return kTable[static_cast<int>(kind)][units == records::Units::Mm ? 1 : 0];
}

std::string formatIn(double value, const DisplayUnit& unit, std::optional<int> decimals) {
  return base::fixedText(value * unit.factor, decimals.value_or(unit.dp));
}

std::string_view feedPerLabel(std::optional<records::FeedMode> feedMode, records::Units units) {
  const bool perTooth = feedMode == records::FeedMode::Ipt;
  if (units == records::Units::Mm) return perTooth ? "mm/th" : "mm/rev";
  return perTooth ? "IPT" : "IPR";
}

std::optional<SizeLabel> nearestFraction(double x) {
  if (!std::isfinite(x) || !(x > 0)) return std::nullopt;
  const double d = x < 0.25 ? 32 : 16;
  // Counts whole steps of 1/d: 1.53 x 16 = 24.48 gives 24, which is 1 whole and 8/16. 0.01 x 32 =
  // 0.32 gives 0, so nothing is returned.
  const double n = base::roundHalfUp(x * d);
  if (!std::isfinite(n) || n == 0) return std::nullopt;
  // Doubles throughout, so a huge length cannot overflow an integer.
  const double whole = std::floor(n / d);
  int num = static_cast<int>(std::fmod(n, d));
  int den = static_cast<int>(d);
  // The denominator is a power of two, so halving until the numerator is odd gives lowest terms:
  // 8/32 ends as 1/4.
  while (num > 0 && num % 2 == 0) {
    num /= 2;
    den /= 2;
  }
  std::string label;
  const std::string wholeText = base::shortestText(whole);
  if (num == 0) {
    label = wholeText;
  } else if (whole > 0) {
    label = wholeText + "-" + std::to_string(num) + "/" + std::to_string(den);
  } else {
    label = std::to_string(num) + "/" + std::to_string(den);
  }
  return SizeLabel{label, n / d};
}

std::optional<SizeLabel> commonSize(double x, records::Units units) {
  if (units == records::Units::In) {
    auto f = nearestFraction(x);
    if (!f) return std::nullopt;
    f->label += " (" + base::fixedText(f->value, 4) + ")";
    return f;
  }
  if (!std::isfinite(x) || !(x > 0)) return std::nullopt;
  // Doubling before rounding gives half-millimetre steps: 1 in is 25.4, doubled 50.8, rounded 51,
  // halved 25.5.
  const double n = base::roundHalfUp(x * 25.4 * 2) / 2;
  if (!std::isfinite(n) || n == 0) return std::nullopt;
  return SizeLabel{base::shortestText(n), n / 25.4};
}

namespace {
bool isScale(double ppi) { return std::isfinite(ppi) && ppi > 0; }
}  // namespace

double ppiAt(const records::CalibrationMap& calibrations, const records::ViewList& views, int page,
             std::optional<records::Point> point) {
  if (point) {
    const records::DetailView* best = nullptr;
    double bestArea = 0;
    for (const records::DetailView& v : views) {
      if (v.page != page) continue;
      if (!(v.x0 <= point->x && point->x <= v.x1 && v.y0 <= point->y && point->y <= v.y1)) continue;
      const double area = (v.x1 - v.x0) * (v.y1 - v.y0);
      if (!best || area < bestArea) {
        best = &v;
        bestArea = area;
      }
    }
    // The smallest view is picked before its scale is looked at, so one without a scale yields to
    // the page calibration, not to a larger view around it.
    if (best && isScale(best->ppi)) return best->ppi;
  }
  const auto it = calibrations.find(page);
  if (it != calibrations.end() && isScale(it->second.ppi)) return it->second.ppi;
  return 0;
}

bool isShortCalibration(double length, double width, double height) {
  const double m = std::max(width, height);
  // The m > 0 test also turns away an empty sheet. For 612 x 792 the limit is 63.36.
  return m > 0 && length < 0.08 * m;
}

bool canCalibrateOnCircle(bool circleMode, const std::vector<geometry::PrintLine>& printLines) {
  if (!circleMode) return false;
  for (const auto& line : printLines) {
    if (line.circle) return true;
  }
  return false;
}

}  // namespace quorrel::model
