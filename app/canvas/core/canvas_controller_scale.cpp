// Setting the scale and measuring: the two-point and circle scale, detail
// views with a scale of their own, the scale dialog, the scale read off the
// print, and the measuring tool.
#include <algorithm>
#include <cmath>

#include "app/canvas/core/canvas_controller.h"
#include "app/canvas/core/canvas_tools.h"
#include "app/geometry/print_net.h"
#include "app/model/units.h"

namespace quorrel::canvas {

// The scale is taken at the first point of the pair, so a pair that starts inside a detail view is
// read with that view's own scale. Without a page scale the pair stays drawn but has no text.
std::optional<std::string> CanvasController::measuredText() const {
  if (!s_.measurePair || !pageCalibrated()) return std::nullopt;
  const auto& [a, b] = *s_.measurePair;
  return canvas::measuredText(geometry::dist(a, b), ppiAt(a), store().units);
}

// Asks with circle mode taken as on, not with the current setting, so the choice is offered before
// the user has switched to it.
bool CanvasController::scaleMethodGroupShown() const {
  return page_ && store().mode == Mode::Calibrate && !s_.scaleDialog && !store().askingSetup &&
         model::canCalibrateOnCircle(true, page_->lines);
}

// The two sides are compared as "is it millimetres", so the result is true when exactly one of
// print and display is metric. Facts read from another page count for nothing.
bool CanvasController::unitsMismatch() const {
  const State& st = store();
  const auto& f = st.printFacts;
  if (st.mode != Mode::Calibrate || pageCalibrated() || !f || f->page != st.page || !f->scale ||
      !f->unitsHint)
    return false;
  return (*f->unitsHint == print::PrintUnits::Mm) != (st.units == records::Units::Mm);
}

// Offers the first of the agreeing dimensions. A mismatch of units must block it, because
// accepting reads the value in the display unit: 25.4 meant as millimetres but taken as inches
// would put the scale out by 25.4 times.
std::optional<print::PrintDimension> CanvasController::scaleSuggestion() const {
  const State& st = store();
  const auto& f = st.printFacts;
  if (st.askingSetup || st.mode != Mode::Calibrate || pageCalibrated() || s_.scaleDialog ||
      !s_.clicks.empty())
    return std::nullopt;
  if (!page_ || !f || f->page != st.page || !f->scale || f->scale->agree.empty()) return std::nullopt;
  if (s_.declinedScalePage == st.page || unitsMismatch()) return std::nullopt;
  return f->scale->agree.front();
}

std::optional<geometry::PrintCircle> CanvasController::circleUnderPointer() const {
  // While the scale dialog is open a click pans: no circle would be taken.
  if (!page_ || !s_.pointer || store().mode != Mode::Calibrate || s_.scaleDialog ||
      !model::canCalibrateOnCircle(s_.circleScaleMode, page_->lines))
    return std::nullopt;
  // The same search and tolerance as in clickCalibrate, so the circle shown under the pointer is
  // the one a click takes.
  const auto c = geometry::circleForScale(page_->lines, *s_.pointer, tol(3));
  if (!c) return std::nullopt;
  return geometry::PrintCircle{c->c, c->r};
}

void CanvasController::clickCalibrate(Point p, Mods mods) {
  if (page_ && model::canCalibrateOnCircle(s_.circleScaleMode, page_->lines)) {
    const auto c = geometry::circleForScale(page_->lines, p, tol(3));
    if (!c) return;
    s_.clicks.clear();
    // The circle becomes a level line through its centre, one radius to each side. Centre (200,
    // 350) with radius 10 gives (190, 350) and (210, 350), so the length typed in the dialog is
    // the diameter, 20 page units here.
    openScaleDialog({c->c.x - c->r, c->c.y}, {c->c.x + c->r, c->c.y}, c->count, std::nullopt);
    return;
  }
  if (s_.clicks.empty()) {
    s_.clicks.push_back(p);
    return;
  }
  const Point a = s_.clicks[0];
  const Point b = squareSecondPoint(a, p, mods.alt, mods.shift, t_.scale);
  s_.clicks.clear();
  // Two equal points have no length to divide by. The clicks are already cleared, so picking
  // starts over.
  if (a == b) return;
  openScaleDialog(a, b, std::nullopt, std::nullopt);
}

// Takes four clicks: two opposite corners of the box, then the two ends of a known dimension. The
// first three are only stored, and the fourth is squared against the third, not against the
// corners.
void CanvasController::clickCalView(Point p, Mods mods) {
  if (s_.clicks.size() < 3) {
    s_.clicks.push_back(p);
    return;
  }
  const Point c1 = s_.clicks[0];
  const Point c2 = s_.clicks[1];
  const Point a = s_.clicks[2];
  const Point b = squareSecondPoint(a, p, mods.alt, mods.shift, t_.scale);
  s_.clicks.clear();
  // A box without width or height holds no area to scale. This is checked at the fourth click and
  // drops all four.
  if (a == b || c1.x == c2.x || c1.y == c2.y) return;
  openScaleDialog(a, b, std::nullopt, std::make_pair(c1, c2));
}

void CanvasController::clickMeasure(Point p, Mods mods) {
  if (s_.clicks.empty()) {
    s_.clicks.push_back(p);
    return;
  }
  const Point a = s_.clicks[0];
  const Point b = squareSecondPoint(a, p, mods.alt, mods.shift, t_.scale);
  s_.clicks.clear();
  // Two equal points leave the previous pair on show instead of replacing it with a zero length.
  if (a != b) s_.measurePair = std::make_pair(a, b);
}

void CanvasController::openScaleDialog(Point a, Point b, std::optional<int> circles,
                                       std::optional<std::pair<Point, Point>> viewBox) {
  double w = page_ ? page_->width : 0;
  double h = page_ ? page_->height : 0;
  // A short dimension gives a coarse scale, so its length is judged against the area it will
  // scale: the view box if there is one, else the page. 63 units are short on a 612 by 792 page,
  // yet 17 are enough in a box 200 wide.
  if (viewBox) {
    w = std::abs(viewBox->second.x - viewBox->first.x);
    h = std::abs(viewBox->second.y - viewBox->first.y);
  }
  const bool isShort = model::isShortCalibration(geometry::dist(a, b), w, h);
  s_.scaleDialog = ScaleDialogState{
      a,
      b,
      circles,
      viewBox,
      isShort,
      std::nullopt,
      lengthField(std::nullopt, store().units, LengthDigits::Trimmed, lengthRange(LengthForm::Scale))};
}

bool CanvasController::confirmScale() {
  if (!s_.scaleDialog) return false;
  const FormLength& value = s_.scaleDialog->value;
  // Written as "not greater than zero" so that a NaN is refused too. The dialog stays open and
  // keeps the refused text to show.
  if (!value.inches || !(*value.inches > 0)) {
    s_.scaleDialog->refusedText = value.text;
    afterChange();
    return false;
  }
  // Copied before the reset, which destroys the state that the reference above points into.
  const ScaleDialogState d = *s_.scaleDialog;
  s_.scaleDialog.reset();
  const double inches = *d.value.inches;
  const int page = store().page;
  // Must be read before the store is written, since setting the calibration gives the page a scale
  // and the first-time case could no longer be told.
  const bool hadScale = pageCalibrated();
  if (d.viewBox) {
    store_.addView(page, d.viewBox->first, d.viewBox->second, d.a, d.b, inches);
  } else {
    store_.setCalibration(page, d.a, d.b, inches);
  }
  // The first scale of a page leads on to the next guided step. A new scale for a scaled page, or
  // one for a detail view, ends in measuring so that it can be checked.
  if (!d.viewBox && !hadScale) {
    store_.advance();
  } else {
    store_.setMode(Mode::Measure);
  }
  afterChange();
  return true;
}

void CanvasController::cancelScale() {
  s_.scaleDialog.reset();
  afterChange();
}

void CanvasController::setCircleScaleMode(bool on) {
  s_.clicks.clear();
  s_.circleScaleMode = on;
  afterChange();
}

void CanvasController::acceptScaleSuggestion() {
  const auto dim = scaleSuggestion();
  if (!dim) return;
  // The value is in display units: 25.4 with millimetres shown is stored as 1 inch between the two
  // marks.
  store_.setCalibration(store().page, dim->a, dim->b, toInches(dim->value, store().units));
  fitPage();
  store_.advance();
}

void CanvasController::declineScaleSuggestion() {
  if (!scaleSuggestion()) return;
  // One page number is held, so declining on another page replaces it and the first page can be
  // asked about again.
  s_.declinedScalePage = store().page;
  fitPage();
}

std::string CanvasController::scaleInstruction() const {
  const State& st = store();
  const Mode m = st.mode;
  const std::size_t n = s_.clicks.size();
  if (m == Mode::Measure) {
    if (!pageCalibrated()) return "Calibrate this page before measuring.";
    return n == 0 ? "Click two points to measure between them." : "Click the second point.";
  }
  if (m == Mode::CalView) {
    static const char* const kTexts[] = {
        "Click one corner of a box around the view that has its own scale.",
        "Click the opposite corner of the box.",
        "Now click one end of a dimension you know inside that view.",
        "Click the other end of that dimension. The line squares itself up when it is nearly level or "
        "upright."};
    // The number of clicks made picks the text. The fourth click clears the list, so 3 is the last
    // index, and the limit keeps the lookup inside the array.
    return kTexts[std::min<std::size_t>(n, 3)];
  }
  if (model::canCalibrateOnCircle(s_.circleScaleMode, page_->lines))
    return "Click a hole or a round outline whose diameter the print gives. A large circle gives a truer "
           "scale than a small one.";
  if (n >= 1)
    return "Click the other end of that dimension. The line squares itself up when it is nearly level or "
           "upright.";
  std::string t =
      "Click one end of a dimension you know. Pick the longest one on the print: it gives the truest "
      "scale.";
  // The reason is added when the facts belong to this page and hold no scale. Where a scale was
  // read but is held back, for instance by a units mismatch, the plain text stands.
  const auto& f = st.printFacts;
  if (!pageCalibrated() && !scaleSuggestion() && f && f->page == st.page && s_.declinedScalePage != st.page &&
      !f->scale)
    t += noScaleReason(*f);
  return t;
}

}  // namespace quorrel::canvas
