#pragma once
// Display units and the print scale. Values are stored in inch units; the
// user chooses only how they are shown and typed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records/print_line.h"
#include "app/records/records.h"

namespace quorrel::model {

enum class QuantityKind { Length, Feed, Speed, Chip };

// One display unit of one quantity kind: shown = stored x factor.
struct DisplayUnit {
  double factor = 1;
  std::string_view label;
  int dp = 0;  // decimal places shown by default
};

const DisplayUnit& unitOf(QuantityKind kind, records::Units units);

// A stored value in a display unit with fixed decimals (the unit's own when
// none are given), halves rounded up, no grouping and no label. Non-finite
// values give "".
std::string formatIn(double value, const DisplayUnit& unit, std::optional<int> decimals = std::nullopt);

// "IPT"/"IPR" in inches, "mm/th"/"mm/rev" in millimetres.
std::string_view feedPerLabel(std::optional<records::FeedMode> feedMode, records::Units units);

// A nearby size with its label and its value in inches.
struct SizeLabel {
  std::string label;
  double value = 0;
  friend bool operator==(const SizeLabel&, const SizeLabel&) = default;
};

// The nearest inch fraction (32nds below 1/4 in, else 16ths), or nothing for
// a length that is not above 0 or comes to 0.
std::optional<SizeLabel> nearestFraction(double x);

// The nearest fraction with its four-decimal value in inches ("1-1/2
// (1.5000)"), or the nearest half millimetre ("12.5") in millimetres.
std::optional<SizeLabel> commonSize(double x, records::Units units);

// Page units per true inch at a point of a page: the smallest detail view of
// the page whose box (borders included) holds the point, else the page's
// calibration, else 0. Without a point only the page calibration counts.
double ppiAt(const records::CalibrationMap& calibrations, const records::ViewList& views, int page,
             std::optional<records::Point> point = std::nullopt);

// A calibration segment shorter than 8 % of the larger side of its sheet.
bool isShortCalibration(double length, double width, double height);

// The circle sub-mode is on and some print line of the page is a circle.
bool canCalibrateOnCircle(bool circleMode, const std::vector<geometry::PrintLine>& printLines);

inline constexpr std::string_view derivedScaleNote =
    "Worked out from the dimension you gave, not read from the title block. A view is often drawn at a "
    "different scale than the sheet. To check it, pick Measure and click the two ends of a long dimension.";

}  // namespace quorrel::model
