#pragma once
// Pure pieces of the canvas tools: squaring, number entry, the scale and
// stock forms' rules, text picking and the texts they show.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/canvas/core/view_transform.h"
#include "app/geometry/sketch_geometry.h"
#include "app/model/units.h"
#include "app/print/print_facts.h"
#include "app/print/text_item.h"
#include "app/records/records.h"
#include "app/store/store_state.h"

namespace quorrel::canvas {

using records::SketchShape;
using records::Units;

// The second point of a two-point gesture: angle-snapped with Shift, as
// clicked when exact, else squared when within 4 degrees or 8 px of level
// or upright. `scale` is the view scale, for the pixel slack.
Point squareSecondPoint(Point from, Point to, bool exact, bool shift, double scale);

// A number typed in one of the boxes over the print, read as every typed
// number is (base::parseTypedNumber): "200,00" is 200; nothing for "",
// "12abc", "1,500", "inf" or "nan".
std::optional<double> parseNumber(std::string_view text);
// A typed value above 0.
std::optional<double> parsePositive(std::string_view text);

// True inches from a typed dimension in the display units.
double toInches(double typed, Units units);
// The length-unit decimals of the canvas readouts: 3 in inches, 2 in mm.
int readoutDecimals(Units units);
// "Measured 1.234 in": the page-unit distance at the given scale.
std::string measuredText(double pageDistance, double ppi, Units units);

// The text item picked at a page point: the smallest whose box grown by tol
// holds it.
const print::TextItem* pickTextItem(const std::vector<print::TextItem>& items, Point p, double tol);
// The quote field after a pick: the text, or with `append` and a field that
// is not blank, the trimmed field, a space and the text.
std::string pickedFieldText(const std::optional<std::string>& field, const std::string& text, bool append);
// The notes with the text on a new line (trailing white space removed
// first), or the text when the notes are blank.
std::string notesWithText(const std::optional<std::string>& notes, const std::string& text);

// --- scale -------------------------------------------------------------------

// The scale dialog's texts for a circle scale (count circles averaged) or two
// clicked points.
std::string scaleDialogText(std::optional<int> circleCount);

// The scale dialog's field as typed: the value it sets (display units, above
// 0), what the disabled "Set scale" waits for, and what shows beside the
// field. A comma, and a number past the range (`pastRange`, the field's
// refusal), are explained as they are typed; any other refusal once Enter
// was pressed on the text (`refused`).
struct ScaleEntry {
  std::optional<double> value;
  std::string waitsFor;
  std::string problem;
};
ScaleEntry scaleEntry(std::string_view text, std::string_view pastRange, bool circle, bool refused);
// The unit word after the scale dialog's field: "mm" or "inches".
std::string_view scaleUnitWord(Units units);
inline constexpr std::string_view kShortScaleNote =
    "This is a small feature on the print, so a small error in it grows across the whole part. If the "
    "print gives a longer dimension, cancel and use that one. The longest dimension you know gives the "
    "truest scale.";
inline constexpr std::string_view kScaleFootnote = "Next, check the scale by measuring a second dimension.";

// The view placed on a suggested dimension line: midpoint at the middle of
// the view (30 % down for a level line, 36 % for an upright one).
ViewTransform suggestionZoom(Point a, Point b, ViewSize view, double fitScale);

// Why no scale was offered, appended to the first calibrate instruction.
std::string noScaleReason(const print::PrintFacts& facts);
std::string unitsMismatchMessage(print::PrintUnits hint, Units units);
std::string scaleSuggestionText(const print::ScaleAgreement& agreement, Units units);
std::string otherViewsText(int otherViews);

// --- stock -------------------------------------------------------------------

// Clicks each stock tool takes; 0 for other modes.
int stockToolClicks(store::Mode mode);
// The shape a stock tool's clicks make, or none when it would be degenerate.
std::optional<SketchShape> shapeFromClicks(store::Mode mode, const std::vector<Point>& clicks);

// The stock size note when the typed size (length, width) against the drawn
// size (same unit) says the scale is off; none otherwise.
std::optional<std::string> suspectScaleNote(double typedL, double typedW, double drawnL, double drawnW,
                                            std::string_view unit, int decimals);

// One size field of a stock shape.
struct SizeField {
  std::string key;    // length, width, height, diameter, radius
  std::string label;  // "Length", "Width (across)", ...
  double pageValue = 0;
};
std::vector<SizeField> sizeFields(const SketchShape& shape);

// The move of a drag from `start` to `at`; with Shift only the larger offset.
Point dragOffset(Point start, Point at, bool shift);

// Instruction texts of the stock tools by clicks so far.
std::string stockInstruction(store::Mode mode, std::size_t clicks);

}  // namespace quorrel::canvas
