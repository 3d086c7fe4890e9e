/*
 * Turns pointer, wheel and key input over a print page into view changes, gestures in progress and
 * store changes. Gestures and open forms live in s_, while the mode and the drawing live in the
 * store, whose subscription leads back through onStore to reset, convert or suggest. Input points
 * come in view pixels and pass through t_ into page coordinates before a tool sees them; press
 * hands tool clicks to handlePageClick, which chooses the tool by mode. Handlers end in
 * afterChange, which brings the typed size up to date and tells the UI.
 */
#include "app/canvas/core/canvas_controller.h"

#include <algorithm>
#include <cmath>

#include "app/base/text.h"
#include "app/canvas/core/canvas_tools.h"
#include "app/canvas/core/draw_shapes.h"
#include "app/estimate/mill_path.h"
#include "app/geometry/print_net.h"
#include "app/model/record_json.h"
#include "app/model/units.h"
#include "app/print/dxf.h"
#include "app/print/print_text.h"
#include "app/store/factories.h"
#include "app/store/store_selectors.h"

namespace quorrel::canvas {

using records::ShapeKind;

// These modes share the chain in tracer_, so the right button, Enter, Delete and the profile
// letters treat them alike.
bool isTraceMode(Mode m) {
  return m == Mode::MillProfile || m == Mode::LatheProfile || m == Mode::LatheOutline;
}

namespace {

// View pixels the pointer must travel from the last stored point before move adds another to a
// freehand stroke, which keeps a slow stroke from piling up points.
constexpr double kFreehandStepPx = 3;

// Modes not listed need a scale, so a newly added mode ignores clicks on an uncalibrated page
// until it is named here.
bool needsScale(Mode m) {
  switch (m) {
    case Mode::Pan:
    case Mode::PickText:
    case Mode::Calibrate:
    case Mode::Measure:
      return false;
    default:
      return true;
  }
}

}  // namespace

CanvasController::CanvasController(ProjectStore& store, CanvasUi& ui, Clock clockMs)
    : store_(store), ui_(ui), clock_(std::move(clockMs)) {
  token_ = store_.subscribe([this](const State& now, const State& before) { onStore(now, before); });
}

// The subscribed callback captures this, so it has to be gone before the controller is. The store
// is held by reference and must outlive the controller.
CanvasController::~CanvasController() { store_.unsubscribe(token_); }

// --- page and view --------------------------------------------------------------------

void CanvasController::setPage(std::shared_ptr<const CanvasPage> page) {
  // Setting the same page again keeps the view, the clicks and any open form.
  if (page == page_) return;
  page_ = std::move(page);
  // The span does not own the lines. page_ is therefore assigned first, and it is what keeps them
  // alive.
  tracer_.setPage(page_ ? std::span<const geometry::PrintLine>(page_->lines)
                        : std::span<const geometry::PrintLine>());
  resetForPage();
  if (page_) {
    if (sized_) {
      fitPage();
    } else {
      fitPending_ = true;
    }
  }
  // Comes after the fit because it may zoom t_ to a suggested dimension, which a later fit would
  // throw away.
  checkSuggestions();
  afterChange();
}

// Drops gestures and forms that belong to the page being left, since their points would mean other
// places on the new one. The message and the declined pages are not touched.
void CanvasController::resetForPage() {
  s_.clicks.clear();
  s_.measurePair.reset();
  s_.scaleDialog.reset();
  s_.stockRequest.reset();
  s_.textBand.reset();
  s_.stockPicks.clear();
  s_.textMenu.reset();
  s_.stockSizeForm.reset();
  s_.barForm.reset();
  s_.depthForm.reset();
  s_.stroke.reset();
  s_.tracePreview.clear();
  s_.traceAligned.reset();
  s_.traceCutterInside.reset();
  s_.moveDrag.reset();
  centerlineFitPage_.reset();
  // A new page comes fitted whole: a scale offered on it zooms to its
  // dimension again, also on a print opened anew after the question.
  lastZoomKey_.reset();
}

void CanvasController::resize(ViewSize size) {
  // Zero, negative and NaN sizes are ignored, so the last good size stays and a pending fit keeps
  // waiting.
  if (!(size.w > 0) || !(size.h > 0)) return;
  view_ = size;
  sized_ = true;
  if (fitPending_) {
    // A page that came before the view had its real size was fitted to the
    // default size; fit it once more now.
    fitPending_ = false;
    fitPage();
    // A suggestion placed at the default size is placed again.
    lastZoomKey_.reset();
    checkSuggestions();
  }
  afterChange();
}

void CanvasController::setTransform(const ViewTransform& t) {
  t_ = t;
  afterChange();
}

void CanvasController::fitPage() {
  if (page_) t_ = canvas::fitPage(t_, view_, page_->width, page_->height);
  afterChange();
}

// --- store reactions --------------------------------------------------------------------

void CanvasController::own(const std::function<void()>& action) {
  const bool was = ownChange_;
  ownChange_ = true;
  action();
  ownChange_ = was;
}

void CanvasController::onStore(const State& now, const State& before) {
  // A drag works from the shapes as they were when it began; a change it did
  // not make (an undo) ends it, or the next move would bring them back.
  if (!ownChange_ && s_.moveDrag && now.sketch != before.sketch) s_.moveDrag.reset();
  // Fixed order: mode reset, declined pages, DXF placement, suggestions.
  if (now.mode != before.mode) resetForMode(now.mode);
  if (now.units != before.units) convertFormLengths();
  // The depth question is the layer's: it goes when another layer becomes
  // active, not when the mode changes.
  if (s_.depthForm && now.activeLayerId != before.activeLayerId) s_.depthForm.reset();
  if (now.activePartId != before.activePartId || now.pdfName != before.pdfName) {
    s_.declinedScalePage.reset();
    s_.declinedCenterlinePage.reset();
  }
  if (now.page != before.page) centerlineFitPage_.reset();
  // The comparison places an import once, when it is set. Without it, any other store change while
  // the import is still pending would place it again.
  if (now.pendingImport && now.pendingImport != before.pendingImport) placePendingImport();
  checkSuggestions();
  afterChange();
}

void CanvasController::resetForMode(Mode mode) {
  s_.clicks.clear();
  tracer_.clear();
  tracer_.restoreStraight();
  s_.tracePreview.clear();
  s_.traceAligned.reset();
  s_.stockPicks.clear();
  // Runs before checkSuggestions in onStore, so a units mismatch message raised by the same change
  // is not wiped.
  s_.message.reset();
  if (mode != Mode::Measure) s_.measurePair.reset();
  if (mode != Mode::SkMove) {
    s_.moveDrag.reset();
    if (store().selectedSketchId) store_.selectSketch(std::nullopt);
  }
}

void CanvasController::checkSuggestions() {
  const State& st = store();
  // The units mismatch message is set when its condition starts to hold.
  const bool mismatch = unitsMismatch();
  // Comparing with the last result makes this fire once per mismatch. Otherwise each store change
  // would set the message anew and it would not run out.
  if (mismatch && !lastMismatch_) {
    setMessage(unitsMismatchMessage(*st.printFacts->unitsHint, st.units));
  }
  lastMismatch_ = mismatch;

  if (const auto dim = scaleSuggestion()) {
    // The key names the page and both ends of the dimension. The view zooms once for each new key,
    // so the user can move away while the same suggestion is still showing.
    const std::string key = std::to_string(st.page) + ":" + std::to_string(dim->a.x) + "," +
                            std::to_string(dim->a.y) + "," + std::to_string(dim->b.x) + "," +
                            std::to_string(dim->b.y);
    if (lastZoomKey_ != key && page_) {
      lastZoomKey_ = key;
      const double fit = canvas::fitPage(t_, view_, page_->width, page_->height).scale;
      t_ = suggestionZoom(dim->a, dim->b, view_, fit);
    }
  }
  // The centerline suggestion fits the page once when it first shows with an
  // end out of sight, so the user can still zoom in while it shows.
  if (const auto guess = centerlineSuggestion(); guess && centerlineFitPage_ != st.page) {
    // Noted before the ends are tested, so a guess already in full view also uses up the page's
    // one automatic fit.
    centerlineFitPage_ = st.page;
    auto visible = [this](Point p) {
      const Point v = t_.toView(p);
      return v.x >= 0 && v.y >= 0 && v.x <= view_.w && v.y <= view_.h;
    };
    if (!visible(guess->a) || !visible(guess->b))
      t_ = canvas::fitPage(t_, view_, page_->width, page_->height);
  }
}

// Can run more than once for one input: resize with a pending fit comes here through fitPage and
// again at its own end, so ui_.changed may arrive several times in a row.
void CanvasController::afterChange() {
  syncTypedSize();
  ui_.changed();
}

// --- the length fields of the forms ---------------------------------------------------------

const base::NumberRange& CanvasController::lengthRange(LengthForm form) {
  switch (form) {
    case LengthForm::Bar:
    case LengthForm::Depth:
      return model::kLength;
    case LengthForm::Scale:
    case LengthForm::StockSize:
    case LengthForm::Dimension:
    case LengthForm::TypedSize:
      break;
  }
  return model::kTrueLength;
}

// Gives null when the form is closed or the field is past its last one, and callers count fields
// up until they meet that null. The pointer leads into s_ and is dead once the form is reset.
FormLength* CanvasController::formLengthRef(LengthForm form, std::size_t field) {
  auto at = [field](std::vector<FormLength*> fields) {
    return field < fields.size() ? fields[field] : nullptr;
  };
  switch (form) {
    case LengthForm::Scale:
      return s_.scaleDialog ? at({&s_.scaleDialog->value}) : nullptr;
    case LengthForm::StockSize:
      return s_.stockSizeForm ? at({&s_.stockSizeForm->length, &s_.stockSizeForm->width}) : nullptr;
    case LengthForm::Dimension:
      return s_.stockRequest && field < s_.stockRequest->fields.size() ? &s_.stockRequest->fields[field]
                                                                       : nullptr;
    case LengthForm::Bar:
      return s_.barForm ? at({&s_.barForm->diameter, &s_.barForm->length}) : nullptr;
    case LengthForm::Depth:
      return s_.depthForm ? at({&s_.depthForm->depth}) : nullptr;
    case LengthForm::TypedSize:
      return s_.typedFor ? at({&s_.typed}) : nullptr;
  }
  return nullptr;
}

const FormLength* CanvasController::formLength(LengthForm form, std::size_t field) const {
  // The lookup itself changes nothing, so casting const away here only saves a second copy of the
  // switch.
  return const_cast<CanvasController*>(this)->formLengthRef(form, field);
}

void CanvasController::editFormLength(LengthForm form, std::size_t field, std::string text) {
  FormLength* f = formLengthRef(form, field);
  if (!f) return;
  canvas::editFormLength(*f, std::move(text), store().units);
  // What the store refused is told until a field changes.
  if (std::string* refused = storeRefusal(form)) refused->clear();
  // The preview depends on the typed size, so it is worked out now instead of at the next pointer
  // move.
  if (form == LengthForm::TypedSize) updateTracePreview({});
  afterChange();
}

// Null means the form is closed or keeps no store refusal, as with the scale, depth and typed size
// forms.
std::string* CanvasController::storeRefusal(LengthForm form) {
  switch (form) {
    case LengthForm::StockSize:
      return s_.stockSizeForm ? &s_.stockSizeForm->refused : nullptr;
    case LengthForm::Dimension:
      return s_.stockRequest ? &s_.stockRequest->refused : nullptr;
    case LengthForm::Bar:
      return s_.barForm ? &s_.barForm->refused : nullptr;
    case LengthForm::Scale:
    case LengthForm::Depth:
    case LengthForm::TypedSize:
      break;
  }
  return nullptr;
}

// A field's own refusal comes before the store's, and the first refused field wins. A closed form
// has no fields and no store refusal, so the result is empty.
std::string CanvasController::formRefusal(LengthForm form) const {
  for (std::size_t i = 0;; ++i) {
    const FormLength* f = formLength(form, i);
    if (!f) break;
    if (!f->refusal.empty()) return f->refusal;
  }
  const std::string* refused = const_cast<CanvasController*>(this)->storeRefusal(form);
  return refused ? *refused : std::string();
}

std::string CanvasController::storeRefused(const std::function<void()>& apply) {
  // Cleared first, or a refusal left by an earlier change would be reported as the answer to this
  // one.
  store_.forgetRefusal();
  own(apply);
  return std::string(store_.refusedChange());
}

void CanvasController::convertFormLengths() {
  const records::Units units = store().units;
  for (const LengthForm form : {LengthForm::Scale, LengthForm::StockSize, LengthForm::Dimension,
                                LengthForm::Bar, LengthForm::Depth, LengthForm::TypedSize}) {
    for (std::size_t i = 0;; ++i) {
      FormLength* f = formLengthRef(form, i);
      if (!f) break;
      convertFormLength(*f, units);
    }
  }
  // A refusal of a typed size says its lengths in the units now shown.
  if (const auto target = typedSizeTarget(); target && s_.typedProblem && s_.typedRefused) {
    // Worked out again from the kept refused size, because the finished text cannot be converted.
    s_.typedProblem =
        canvas::typedSizePoint(target, *s_.typedRefused, ppiAt(target->a), s_.lastPointer, units).problem;
  }
}

// --- queries ------------------------------------------------------------------------------

bool CanvasController::pageCalibrated() const {
  const State& st = store();
  return st.calibrations->count(st.page) > 0;
}

double CanvasController::ppiAt(std::optional<Point> p) const {
  const State& st = store();
  return model::ppiAt(*st.calibrations, *st.views, st.page, p);
}

// Null entries and shapes of other pages are left out. With the stock hidden the list is empty, so
// callers cannot act on shapes the user does not see.
std::vector<geometry::ShapeRef> CanvasController::visibleShapes() const {
  std::vector<geometry::ShapeRef> out;
  const State& st = store();
  if (!st.showStock) return out;
  for (const auto& s : *st.sketch) {
    if (s && s->page == st.page) out.push_back(s);
  }
  return out;
}

// While this holds, press starts a pan with the left button in any mode and the tool gets no
// click.
bool CanvasController::sceneDraggable() const {
  return s_.spaceHeld || s_.scaleDialog.has_value() || store().askingSetup;
}

// Follows the precedence of press: a running pan first, then a draggable page, and only then the
// cursor of the mode.
CursorKind CanvasController::cursor() const {
  if (s_.panDrag) return CursorKind::Grabbing;
  const Mode m = store().mode;
  if (sceneDraggable()) return CursorKind::Grab;
  if (m == Mode::Pan) return CursorKind::Text;
  if (m == Mode::SkMove) return CursorKind::Move;
  if (drawingCursor()) return CursorKind::None;
  return CursorKind::Cross;
}

std::optional<std::string> CanvasController::message() const {
  // An expired message stays in s_ and is merely no longer given out. At exactly setAtMs +
  // kMessageMs it is already gone, so a timer set from messageExpiresAt finds nothing left to
  // show.
  if (!s_.message || now() - s_.message->setAtMs >= kMessageMs) return std::nullopt;
  return s_.message->text;
}

std::optional<std::int64_t> CanvasController::messageExpiresAt() const {
  if (!s_.message) return std::nullopt;
  return s_.message->setAtMs + kMessageMs;
}

void CanvasController::setMessage(std::string text) {
  s_.message = Message{std::move(text), now()};
  afterChange();
}

std::optional<Point> CanvasController::toolPointer() const {
  if (!s_.pointer) return std::nullopt;
  const Point p = *s_.pointer;
  // Alt, as it was at the last move, asks for the exact point and turns off the stock and draw
  // snaps below.
  const bool exact = s_.altAtMove;
  switch (store().mode) {
    case Mode::Calibrate:
    case Mode::Measure:
      if (s_.clicks.size() == 1) return squareSecondPoint(s_.clicks[0], p, exact, s_.shiftHeld, t_.scale);
      return p;
    case Mode::CalView:
      // The fourth point is squared against the third, not the first: the third click starts a
      // second pair of points.
      if (s_.clicks.size() == 3) return squareSecondPoint(s_.clicks[2], p, exact, s_.shiftHeld, t_.scale);
      return p;
    case Mode::SkBox:
    case Mode::SkLine:
    case Mode::SkCircle:
    case Mode::SkArc:
    case Mode::SkPoint:
      return exact ? p : stockSnap(p, s_.shiftHeld);
    case Mode::Draw:
      if (drawShape()) return exact ? p : snapDrawPoint(p, s_.shiftHeld);
      return p;
    default:
      return p;
  }
}

std::optional<Point> CanvasController::sightPoint() const {
  if (!s_.pointer) return std::nullopt;
  const Mode m = store().mode;
  // Tested before the calibration check because this is the mode that gives an uncalibrated page
  // its scale. Measure, by contrast, takes clicks without a scale but gets no sight point.
  if (m == Mode::Calibrate) return s_.pointer;
  if (!pageCalibrated()) return std::nullopt;
  switch (m) {
    case Mode::SkBox:
    case Mode::SkLine:
    case Mode::SkCircle:
    case Mode::SkArc:
    case Mode::SkPoint:
      return toolPointer();
    case Mode::LatheCenter:
    case Mode::LatheFace:
    case Mode::LatheDxf:
    case Mode::LatheStock:
    case Mode::LatheProfile:
    case Mode::LatheOutline:
    case Mode::MillProfile:
    case Mode::CalView:
    case Mode::Measure:
      return s_.pointer;
    case Mode::Draw:
      if (const auto aligned = holeAligned()) return aligned->p;
      if (drawShape() != store::PathShape::Freehand && store::activeLayer(store())) return s_.pointer;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::string CanvasController::instruction() const {
  if (!page_) return {};
  const State& st = store();
  if (s_.spaceHeld) return "Drag to pan.";
  if (st.askingSetup) return "Drag the print to move it. Scroll to zoom.";
  std::string text = modeInstruction();
  // A state its tool has no word for (no layer to draw on) says how to move
  // the print.
  return text.empty() ? "Drag to pan. Scroll to zoom." : text;
}

std::string CanvasController::modeInstruction() const {
  const State& st = store();
  const Mode m = st.mode;
  const std::size_t n = s_.clicks.size();
  switch (m) {
    case Mode::Calibrate:
    case Mode::CalView:
    case Mode::Measure:
      return scaleInstruction();
    case Mode::PickText:
      return pickTextInstruction();
    case Mode::LatheCenter:
    case Mode::LatheFace:
    case Mode::LatheDxf:
    case Mode::LatheStock:
      return latheInstruction();
    case Mode::SkBox:
    case Mode::SkLine:
    case Mode::SkCircle:
    case Mode::SkArc:
    case Mode::SkPoint:
    case Mode::SkDim:
    case Mode::SkMove:
      if (!pageCalibrated()) return "Calibrate this page before drawing stock.";
      // SkDim collects its picks in stockPicks, so its progress is counted there and not in
      // clicks.
      return stockInstruction(m, m == Mode::SkDim ? s_.stockPicks.size() : n);
    case Mode::MillProfile:
    case Mode::LatheProfile:
    case Mode::LatheOutline:
      // Without a scale the clicks do nothing, but the instruction still
      // tells what the mode is for.
      return traceInstruction();
    case Mode::Draw:
      if (!pageCalibrated()) return "Calibrate this page before drawing.";
      return holeInstruction();
    case Mode::Pan:
      return "Drag over text to pick it for the notes. Wheel button, or Space and drag, to pan. Scroll to "
             "zoom.";
    default:
      return {};
  }
}

// --- pointer --------------------------------------------------------------------------------

void CanvasController::press(Point at, Button button, Mods mods) {
  // Any press closes an open text menu; a right press on text may then open a new one further
  // down.
  s_.textMenu.reset();
  const Point p = t_.toPage(at);
  s_.pointer = p;
  s_.lastPointer = p;
  if (button == Button::Middle) {
    s_.panDrag = PanDrag{at, Button::Middle};
    afterChange();
    return;
  }
  const Mode mode = store().mode;
  if (button == Button::Right) {
    // A chain in progress is finished first; else text under the pointer
    // opens its menu, in any mode; else a mill tool is done. A lathe
    // profile with nothing in progress stays on: Enter or Escape ends it.
    const auto* item = page_ ? pickTextItem(page_->text, p, tol(3)) : nullptr;
    const bool calibrated = pageCalibrated();
    if (calibrated && isTraceMode(mode) && !tracer_.chain().empty()) {
      finishTrace();
    } else if (item) {
      openTextMenu(at, print::readTextRun(*item, page_->text, page_->lines));
    } else if (calibrated && (mode == Mode::Draw || mode == Mode::MillProfile)) {
      doneTracing();
    }
    afterChange();
    return;
  }
  if (button != Button::Left) return;
  const bool draggable = sceneDraggable();
  // A plain left drag in Pan mode selects text, and panning with the left button needs
  // sceneDraggable. Testing that before the tools also keeps clicks from them when the page is
  // missing or being dragged.
  if (page_ && mode == Mode::Pan && !draggable) {
    s_.textBand = TextBand{p, p};
  } else if (!page_ || draggable) {
    if (page_ && draggable) s_.panDrag = PanDrag{at, Button::Left};
  } else if (mode == Mode::PickText) {
    pickTextAt(p, mods.shift);
  } else if (mode != Mode::Pan) {
    handlePageClick(p, mods);
  }
  afterChange();
}

void CanvasController::move(Point at, Mods mods) {
  const Point p = t_.toPage(at);
  s_.pointer = p;
  s_.lastPointer = p;
  s_.altAtMove = mods.alt;
  if (s_.panDrag) {
    // Each move adds only the step since the last one: from x 100 to 112 adds 12. last must then
    // advance, or the next move would add those 12 again.
    t_.x += at.x - s_.panDrag->last.x;
    t_.y += at.y - s_.panDrag->last.y;
    s_.panDrag->last = at;
  } else if (s_.textBand) {
    s_.textBand->to = p;
  } else if (s_.moveDrag) {
    moveStockDrag(p, mods.shift);
  } else if (s_.stroke) {
    auto& st = *s_.stroke;
    if (mods.shift || s_.shiftHeld) {
      // Shift turns the whole stroke into one straight segment from its first point to the snapped
      // pointer. The points between are lost and do not return when Shift is let go. The list is
      // built before it is assigned, so st.front() still reads the old stroke.
      st = {st.front(), geometry::angleSnap(st.front(), p)};
    } else if (geometry::dist(st.back(), p) >= tol(kFreehandStepPx)) {
      st.push_back(p);
    }
  }
  updateTracePreview(mods);
  afterChange();
}

void CanvasController::release(Point at, Button button, Mods) {
  // A pan ends with the button that began it, so letting go of the left button does not stop a pan
  // held by the wheel button.
  if (s_.panDrag && s_.panDrag->button == button) {
    s_.panDrag.reset();
    afterChange();
    return;
  }
  if (button != Button::Left) return;
  if (s_.textBand) {
    endTextBand(at);
  } else if (s_.stroke) {
    endStroke();
  } else {
    s_.moveDrag.reset();
  }
  afterChange();
}

// A stroke is finished with what it has, while a text band or move drag is given up. lastPointer
// stays, since the typed size refusals are still worked out from it when no pointer is over the
// view.
void CanvasController::leave() {
  if (s_.stroke) endStroke();
  s_.textBand.reset();
  s_.moveDrag.reset();
  s_.pointer.reset();
  afterChange();
}

void CanvasController::wheel(Point at, double notches) {
  t_ = zoomAt(t_, at, notches);
  afterChange();
}

// --- the click dispatcher -------------------------------------------------------------------

void CanvasController::handlePageClick(Point p, Mods mods) {
  const Mode m = store().mode;
  // Clicks of a tool that needs a scale are dropped in silence on an uncalibrated page; the
  // instruction text is what tells the user why.
  if (needsScale(m) && !pageCalibrated()) return;
  switch (m) {
    case Mode::LatheCenter:
      clickLatheCenter(p, mods);
      break;
    case Mode::CalView:
      clickCalView(p, mods);
      break;
    case Mode::Calibrate:
      clickCalibrate(p, mods);
      break;
    case Mode::Measure:
      clickMeasure(p, mods);
      break;
    case Mode::SkMove:
      pressStockMove(p);
      break;
    case Mode::SkDim:
      clickStockDim(p, mods);
      break;
    case Mode::SkBox:
    case Mode::SkLine:
    case Mode::SkCircle:
    case Mode::SkArc:
    case Mode::SkPoint:
      clickStockTool(p, mods);
      break;
    case Mode::MillProfile:
    case Mode::LatheProfile:
    case Mode::LatheOutline:
      clickTrace(p, mods);
      break;
    case Mode::LatheFace:
      // One click completes this tool: it stores the face point and goes back to Pan. Both changes
      // sit in one own call, so they count as the controller's.
      own([&] {
        store_.updateLathe([&](records::LatheOp& l) { l.faceAt = p; });
        store_.setMode(Mode::Pan);
      });
      break;
    case Mode::Draw:
      clickHole(p, mods);
      break;
    case Mode::LatheStock:
      clickLatheStock(p);
      break;
    case Mode::LatheDxf:
      clickLatheDxf(p);
      break;
    default:
      break;
  }
}

// --- keys -------------------------------------------------------------------------------------

// A tracing chain (with its arc end) and a freehand stroke are gestures as
// much as the clicks are: the first Escape drops them and keeps the tool.
bool CanvasController::nothingInProgress() const {
  return s_.clicks.empty() && s_.stockPicks.empty() && tracer_.chain().empty() && !tracer_.arcEnd() &&
         !s_.stroke;
}

bool CanvasController::escape() {
  // An open text menu is what Escape closes: the tool and its gesture stay.
  if (s_.textMenu) {
    closeTextMenu();
    return true;
  }
  // Read before the clearing below. Read afterwards it would be true for clicks and strokes too,
  // and the first Escape would leave the tool instead of only dropping the gesture.
  const bool idle = nothingInProgress();
  s_.clicks.clear();
  s_.stockPicks.clear();
  s_.stroke.reset();
  tracer_.clear();
  updateTracePreview({});
  if (idle && store().mode != Mode::Pan) {
    store_.setMode(Mode::Pan);
  }
  afterChange();
  return true;
}

// The releases of held keys may go elsewhere once the focus is lost. A Space left marked as held
// would turn every later left press into a pan.
void CanvasController::keysLost() {
  s_.spaceHeld = false;
  s_.shiftHeld = false;
  s_.panDrag.reset();
  afterChange();
}

bool CanvasController::key(const KeyEvent& e, FocusKind focus) {
  // Releases of Space and Shift count wherever the focus is.
  if (e.release) {
    if (e.key == Key::Space && s_.spaceHeld) {
      s_.spaceHeld = false;
      afterChange();
    } else if (e.key == Key::Shift && s_.shiftHeld) {
      s_.shiftHeld = false;
      afterChange();
    }
    return false;
  }
  // Typing in a field stops here, so X or Delete edits the text and not the drawing.
  if (focus == FocusKind::Editable) return false;
  bool taken = false;
  if (e.key == Key::Space) {
    s_.spaceHeld = true;
    taken = true;
    afterChange();
  } else if (e.key == Key::Shift) {
    // Unlike Space, Shift is noted but not reported as taken, so a lone press stays available to
    // others.
    s_.shiftHeld = true;
    afterChange();
  }
  const char c = e.key == Key::Char ? e.ch : 0;
  // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo. Both run outside own, which is how onStore knows
  // to end a move drag when the sketch changes under it.
  if (e.mods.ctrl && (c == 'Z' || c == 'Y')) {
    if (c == 'Y' || e.mods.shift) {
      store_.redo();
    } else {
      store_.undo();
    }
    return true;
  }
  // Tested ahead of the typed size and the profile letters, so neither can make use of a plain X.
  if (c == 'X' && !e.mods.ctrl && !e.mods.alt) {
    store_.toggleSightLines();
    return true;
  }
  // Has first claim over the trace keys below: a key it takes, such as one meant for the typed
  // size, does not also undo a run or switch the profile tool.
  if (typedSizeKey(e)) return true;
  if (isTraceMode(store().mode) && c && !e.mods.ctrl && profileKey(c)) return true;
  // Returns before the selection is looked at, so in a trace mode Delete takes back the last run
  // and leaves a selected shape alone.
  if (isTraceMode(store().mode) && (e.key == Key::Delete || e.key == Key::Backspace)) {
    undoLastRun();
    return true;
  }
  if ((e.key == Key::Delete || e.key == Key::Backspace) && store().selectedSketchId) {
    store_.deleteSketch(*store().selectedSketchId);
    return true;
  }
  if (e.key == Key::Enter) {
    // A suggestion box takes Enter unless a control has the focus.
    if (focus == FocusKind::None) {
      // With both suggestions showing, one Enter takes the scale only; the centerline needs
      // another.
      if (scaleSuggestion()) {
        acceptScaleSuggestion();
        return true;
      }
      if (centerlineSuggestion()) {
        acceptCenterlineSuggestion();
        return true;
      }
    }
    if (focus != FocusKind::Editable && pageCalibrated()) {
      if (isTraceMode(store().mode)) {
        finishTrace();
        return true;
      }
      if (store().mode == Mode::Draw) {
        doneTracing();
        return true;
      }
    }
    return taken;
  }
  if (e.key == Key::Escape) return escape();
  return taken;
}

}  // namespace quorrel::canvas
