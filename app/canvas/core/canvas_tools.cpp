/*
 * Turns clicks and typed text on the print into points, numbers, shapes and the sentences shown
 * beside them. The functions keep no state between calls, so the caller holds the clicks, the text
 * typed so far and the view scale. Typed text goes through parseNumber and parsePositive before
 * scaleEntry accepts it as a value. For a stock tool, stockInstruction words the next step from
 * the clicks so far, stockToolClicks gives the number needed, and shapeFromClicks builds the shape
 * once they are there.
 */
#include "app/canvas/core/canvas_tools.h"

#include <algorithm>
#include <cmath>

#include "app/base/numbers.h"
#include "app/base/text.h"

namespace quorrel::canvas {

using store::Mode;

// Shift is tested first, so it snaps the angle even when exact is set. The 8 pixel slack is
// divided by the view scale to give page units: 4 units at scale 2, 16 at scale 0.5. A scale of
// zero or less gives no slack instead of a division by zero.
Point squareSecondPoint(Point from, Point to, bool exact, bool shift, double scale) {
  if (shift) return geometry::angleSnap(from, to);
  if (exact) return to;
  return geometry::orthoSnap(from, to, 4, scale > 0 ? 8 / scale : 0);
}

std::optional<double> parseNumber(std::string_view text) { return base::parseTypedNumber(text); }

std::optional<double> parsePositive(std::string_view text) {
  const auto v = parseNumber(text);
  // The test is written as !(v > 0) so that a NaN would be turned away along with zero and
  // negative numbers.
  if (!v || !(*v > 0)) return std::nullopt;
  return v;
}

// 50.8 typed in Mm gives 2; in inches the number passes through unchanged.
double toInches(double typed, Units units) { return units == Units::Mm ? typed / 25.4 : typed; }

int readoutDecimals(Units units) { return units == Units::Mm ? 2 : 3; }

std::string measuredText(double pageDistance, double ppi, Units units) {
  // Without a positive ppi no length can be told, and the result is empty. At ppi 36, 72 page
  // units become 72 / 36 = 2 inches.
  if (!(ppi > 0)) return {};
  const auto& unit = model::unitOf(model::QuantityKind::Length, units);
  return "Measured " + model::formatIn(pageDistance / ppi, unit, readoutDecimals(units)) + " " +
         std::string(unit.label);
}

// The result points into items, so it holds only until that vector is changed or destroyed. Null
// means nothing was hit.
const print::TextItem* pickTextItem(const std::vector<print::TextItem>& items, Point p, double tol) {
  const print::TextItem* best = nullptr;
  double bestArea = 0;
  for (const auto& it : items) {
    // Blank items are passed over, or a small one lying over real text could win the pick.
    if (base::trimText(it.str).empty()) continue;
    if (p.x < it.x0 - tol || p.x > it.x1 + tol || p.y < it.y0 - tol || p.y > it.y1 + tol) continue;
    // The area leaves tol out, so the slack decides whether an item is hit but not which hit wins.
    // On equal areas the earlier item stays.
    const double area = (it.x1 - it.x0) * (it.y1 - it.y0);
    if (!best || area < bestArea) {
      best = &it;
      bestArea = area;
    }
  }
  return best;
}

std::string pickedFieldText(const std::optional<std::string>& field, const std::string& text, bool append) {
  // An unset field and one of white space alone both end up empty here, so appending to either
  // adds no leading space.
  const std::string kept = field ? base::trimText(*field) : std::string();
  if (append && !kept.empty()) return kept + " " + text;
  return text;
}

std::string notesWithText(const std::optional<std::string>& notes, const std::string& text) {
  // Only the end is trimmed, so indents and line breaks inside the notes stay. The cast below is
  // needed because isspace is undefined for negative char values.
  std::string kept = notes.value_or("");
  while (!kept.empty() && std::isspace(static_cast<unsigned char>(kept.back()))) kept.pop_back();
  return kept.empty() ? text : kept + "\n" + text;
}

// --- scale ---------------------------------------------------------------------

std::string scaleDialogText(std::optional<int> circleCount) {
  std::string t;
  if (circleCount) {
    t = "Type the diameter of the circle you clicked, as the print gives it.";
    if (*circleCount > 1)
      t += " The " + std::to_string(*circleCount) + " circles that size on the print are averaged.";
  } else {
    t = "Type the dimension shown on the print between the two points you clicked.";
  }
  return t + " Drag the print to move it, and scroll to zoom.";
}

// The branches run in order of precedence, and the result holds either a value or a non-empty
// waitsFor, never both.
ScaleEntry scaleEntry(std::string_view text, std::string_view pastRange, bool circle, bool refused) {
  ScaleEntry e;
  // This comes before parsing because a number past the range can still parse as a positive value
  // and would then be accepted.
  if (!pastRange.empty()) {
    e.problem = pastRange;
    e.waitsFor = pastRange;
  } else if (base::trimText(text).empty()) {
    e.waitsFor = circle ? "Type the true diameter first." : "Type the true dimension first.";
  } else if ((e.value = parsePositive(text))) {
    // The condition above assigns as it tests, so a failed parse leaves value empty for the
    // branches after it.
    return e;
  } else if (std::string advice = base::decimalMarkAdvice(text); !advice.empty()) {
    e.problem = advice;
    // The advice is copied into problem first and moved only here; in the other order problem
    // would take a moved-from string.
    e.waitsFor = std::move(advice);
    return e;
  } else {
    e.waitsFor = "Type a number above zero.";
  }
  // Blank text, for one, sets waitsFor at once but shows no problem until Enter was pressed on it.
  if (refused) e.problem = e.waitsFor;
  return e;
}

std::string_view scaleUnitWord(Units units) { return units == Units::Mm ? "mm" : "inches"; }

ViewTransform suggestionZoom(Point a, Point b, ViewSize view, double fitScale) {
  // The 80 page units leave room around the line and keep the divisor above zero when both points
  // coincide.
  const double len = geometry::dist(a, b) + 80;
  const bool level = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
  const double s = std::max(fitScale, std::min(4 * fitScale, (level ? 0.85 * view.w : 0.55 * view.h) / len));
  const Point mid = geometry::midpoint(a, b);
  const double my = view.h * (level ? 0.3 : 0.36);
  // The offsets place the scaled midpoint at (view.w / 2, my).
  return {s, view.w / 2 - mid.x * s, my - mid.y * s};
}

std::string noScaleReason(const print::PrintFacts& facts) {
  if (facts.texts == 0)
    return " This print is a picture with no text in it, so the scale could not be read off it.";
  static const char* const kFew[] = {"no dimension", "only 1 dimension", "only 2 dimensions"};
  if (facts.dims < 3) {
    // dims is below 3 here and max lifts a negative count to 0, so the index stays inside the
    // three texts.
    return std::string(" The scale could not be read off this print: ") + kFew[std::max(0, facts.dims)] +
           " could be matched to a dimension line.";
  }
  return " The scale could not be read off this print: the " + std::to_string(facts.dims) +
         " dimensions matched do not settle on one scale.";
}

// Any hint other than Mm is worded as inches, and nothing here checks that hint and units differ,
// so the caller decides when the message applies.
std::string unitsMismatchMessage(print::PrintUnits hint, Units units) {
  return std::string("This print says it is in ") +
         (hint == print::PrintUnits::Mm ? "millimeters" : "inches") + ", and the app is set to " +
         (units == Units::Mm ? "Metric" : "Inch") + ". Switch at the top right before scaling it.";
}

std::string scaleSuggestionText(const print::ScaleAgreement& agreement, Units units) {
  // front() below needs at least one agreeing dimension.
  if (agreement.agree.empty()) return {};
  const auto& unit = model::unitOf(model::QuantityKind::Length, units);
  // The printed number is already in the display units.
  return "The number boxed in orange on the print reads " +
         base::fixedText(agreement.agree.front().value, readoutDecimals(units)) + " " +
         std::string(unit.label) + ", measured between the two orange marks. Is that right? " +
         std::to_string(agreement.agree.size()) + " of the " + std::to_string(agreement.total) +
         " dimensions read from this print agree on the scale.";
}

std::string otherViewsText(int otherViews) {
  if (otherViews <= 0) return {};
  return std::to_string(otherViews) +
         " other dimensions are drawn at a different scale, as in a detail view. Use Calibrate view on that "
         "view before drawing on it.";
}

// --- stock -----------------------------------------------------------------------

int stockToolClicks(Mode mode) {
  switch (mode) {
    case Mode::SkLine:
    case Mode::SkBox:
    case Mode::SkCircle:
      return 2;
    case Mode::SkArc:
      return 3;
    case Mode::SkPoint:
      return 1;
    default:
      return 0;
  }
}

std::optional<SketchShape> shapeFromClicks(Mode mode, const std::vector<Point>& clicks) {
  // The indexing in the cases below relies on this count, so a case that reads another click needs
  // stockToolClicks raised with it. Clicks beyond the count are ignored.
  if (clicks.empty() || static_cast<int>(clicks.size()) < stockToolClicks(mode)) return std::nullopt;
  SketchShape s;
  switch (mode) {
    case Mode::SkPoint:
      s.kind = records::ShapeKind::Point;
      s.p = clicks[0];
      return s;
    case Mode::SkLine:
      if (clicks[0] == clicks[1]) return std::nullopt;
      s.kind = records::ShapeKind::Line;
      s.a = clicks[0];
      s.b = clicks[1];
      return s;
    case Mode::SkBox:
      // A box needs extent both ways: (600, 700) and (600, 760) share an x and make nothing. The
      // corners are stored as clicked, not sorted.
      if (clicks[0].x == clicks[1].x || clicks[0].y == clicks[1].y) return std::nullopt;
      s.kind = records::ShapeKind::Box;
      s.a = clicks[0];
      s.b = clicks[1];
      return s;
    case Mode::SkCircle: {
      const double r = geometry::dist(clicks[0], clicks[1]);
      if (!(r > 0)) return std::nullopt;
      s.kind = records::ShapeKind::Circle;
      s.c = clicks[0];
      s.r = r;
      return s;
    }
    case Mode::SkArc:
      // Clicked as start, end, then a point the arc passes through.
      if (!geometry::circleThrough3(clicks[0], clicks[2], clicks[1])) return std::nullopt;
      s.kind = records::ShapeKind::Arc;
      s.a = clicks[0];
      // The point on the arc is clicked last but lies between the ends, so the third click goes to
      // m and the second to b.
      s.m = clicks[2];
      s.b = clicks[1];
      return s;
    default:
      return std::nullopt;
  }
}

std::optional<std::string> suspectScaleNote(double typedL, double typedW, double drawnL, double drawnW,
                                            std::string_view unit, int decimals) {
  if (!(drawnL > 0) || !(drawnW > 0) || !(typedL > 0) || !(typedW > 0)) return std::nullopt;
  const double rl = typedL / drawnL;
  const double rw = typedW / drawnW;
  // A wrong scale stretches both sizes by the same factor, so both must be off by over 25 % and
  // their ratios must nearly match. Typed 4 by 2 against drawn 2 by 1 gives ratios 2 and 2, and a
  // note. Typed 6 by 2 against 2 by 1 gives 3 and 2, which looks like a different size, and none.
  if (!(std::abs(rl - 1) > 0.25 && std::abs(rw - 1) > 0.25 && std::abs(rl / rw - 1) < 0.15))
    return std::nullopt;
  const std::string u(unit);
  return "The stock was typed as " + base::fixedText(typedL, decimals) + " \u00d7 " +
         base::fixedText(typedW, decimals) + " " + u + ", but the box drawn round the part measures " +
         base::fixedText(drawnL, decimals) + " \u00d7 " + base::fixedText(drawnW, decimals) +
         " at this page's scale. Check the scale with Measure.";
}

std::vector<SizeField> sizeFields(const SketchShape& shape) {
  const auto d = geometry::shapeDims(shape);
  std::vector<SizeField> out;
  // Sizes that shapeDims leaves unset get no field, and the order of these lines is the order of
  // the fields.
  if (d.length) out.push_back({"length", "Length", *d.length});
  if (d.width) out.push_back({"width", "Width (across)", *d.width});
  if (d.height) out.push_back({"height", "Height (up and down)", *d.height});
  if (d.diameter) out.push_back({"diameter", "Diameter", *d.diameter});
  if (d.radius) out.push_back({"radius", "Radius", *d.radius});
  return out;
}

Point dragOffset(Point start, Point at, bool shift) {
  Point d{at.x - start.x, at.y - start.y};
  if (shift) {
    // Equal offsets keep x. With Shift, a drag of (30, -40) becomes (0, -40).
    if (std::abs(d.x) >= std::abs(d.y)) {
      d.y = 0;
    } else {
      d.x = 0;
    }
  }
  return d;
}

std::string stockInstruction(Mode mode, std::size_t clicks) {
  auto pick = [clicks](std::initializer_list<const char*> texts) {
    // Clicks past the end of the list keep showing its last text. The list must not be empty, or
    // size() - 1 would wrap round.
    const std::size_t i = std::min(clicks, texts.size() - 1);
    return std::string(*(texts.begin() + i));
  };
  switch (mode) {
    case Mode::SkBox:
      return pick(
          {"Stock: click one corner of a box around the part. To skip the stock, pick an operation above.",
           "Click the opposite corner."});
    case Mode::SkLine:
      return pick({"Click the start of the line.", "Click the end. Hold Shift to snap the angle."});
    case Mode::SkCircle:
      return pick(
          {"Click the center.", "Type the diameter and press Enter, or click a point on the circle."});
    case Mode::SkArc:
      return pick({"Click the start of the arc.", "Click the end of the arc.",
                   "Type the radius and press Enter, or click a point the arc passes through."});
    case Mode::SkPoint:
      return "Click to place a point.";
    case Mode::SkDim:
      return pick(
          {"Position the stock: click a point on the print (hold Alt to ignore nearby stock), then the stock "
           "edge, and type the distance between them. To size a shape: click it twice.",
           "Click the stock edge to place, or the same shape again to size it."});
    case Mode::SkMove:
      return "Click a stock shape to select it, then drag it. Hold Shift to keep the move square. Delete "
             "removes it.";
    default:
      return {};
  }
}

}  // namespace quorrel::canvas
