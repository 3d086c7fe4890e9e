#include "app/canvas/core/canvas_controller.h"

#include <algorithm>
#include <cmath>

#include "app/base/text.h"
#include "app/canvas/core/canvas_tools.h"
#include "app/canvas/core/draw_shapes.h"
#include "app/estimate/mill_path.h"
#include "app/geometry/print_net.h"
#include "app/model/units.h"
#include "app/print/dxf.h"
#include "app/print/print_text.h"
#include "app/store/factories.h"
#include "app/store/store_selectors.h"

namespace quorrel::canvas {

using model::ShapeKind;

namespace {

bool isTraceMode(Mode m) {
  return m == Mode::MillProfile || m == Mode::LatheProfile || m == Mode::LatheOutline;
}

constexpr double kHoleRemovePx = 9;
constexpr double kHoleCirclePx = 3;
constexpr double kHoleAlignPx = 8;
constexpr double kHoleSame = 0.75;  // page units
constexpr double kFreehandStepPx = 3;

constexpr char kScanNotice[] =
    " This print is a scan or a picture, so its lines cannot be followed: trace it with Line and Arc. Follow "
    "works on a PDF saved straight from CAD.";

constexpr double kTextMenuWidth = 236;   // 230 px and a margin
constexpr double kTextMenuHeight = 178;  // room kept below its top
constexpr double kBandMinPx = 4;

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

const SketchShape* findShape(const model::SketchList& list, const std::string& id) {
  for (const auto& s : list) {
    if (s && s->id == id) return s.get();
  }
  return nullptr;
}

}  // namespace

CanvasController::CanvasController(ProjectStore& store, CanvasUi& ui, Clock clockMs)
    : store_(store), ui_(ui), clock_(std::move(clockMs)) {
  token_ = store_.subscribe([this](const State& now, const State& before) { onStore(now, before); });
}

CanvasController::~CanvasController() { store_.unsubscribe(token_); }

// --- page and view --------------------------------------------------------------------

void CanvasController::setPage(std::shared_ptr<const CanvasPage> page) {
  if (page == page_) return;
  page_ = std::move(page);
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
  checkSuggestions();
  afterChange();
}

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
}

void CanvasController::resize(ViewSize size) {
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
  if (now.activePartId != before.activePartId || now.pdfName != before.pdfName) {
    s_.declinedScalePage.reset();
    s_.declinedCenterlinePage.reset();
  }
  if (now.page != before.page) centerlineFitPage_.reset();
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
  s_.depthForm.reset();
  s_.stockPicks.clear();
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
  if (mismatch && !lastMismatch_) {
    setMessage(unitsMismatchMessage(*st.printFacts->unitsHint, st.units));
  }
  lastMismatch_ = mismatch;

  if (const auto dim = scaleSuggestion()) {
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
    centerlineFitPage_ = st.page;
    auto visible = [this](Point p) {
      const Point v = t_.toView(p);
      return v.x >= 0 && v.y >= 0 && v.x <= view_.w && v.y <= view_.h;
    };
    if (!visible(guess->a) || !visible(guess->b))
      t_ = canvas::fitPage(t_, view_, page_->width, page_->height);
  }
}

void CanvasController::afterChange() {
  syncTypedSize();
  ui_.changed();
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

std::vector<geometry::ShapeRef> CanvasController::visibleShapes() const {
  std::vector<geometry::ShapeRef> out;
  const State& st = store();
  if (!st.showStock) return out;
  for (const auto& s : *st.sketch) {
    if (s && s->page == st.page) out.push_back(s);
  }
  return out;
}

bool CanvasController::sceneDraggable() const {
  return s_.spaceHeld || s_.scaleDialog.has_value() || store().askingSetup;
}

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

std::optional<std::string> CanvasController::measuredText() const {
  if (!s_.measurePair || !pageCalibrated()) return std::nullopt;
  const auto& [a, b] = *s_.measurePair;
  return canvas::measuredText(geometry::dist(a, b), ppiAt(a), store().units);
}

bool CanvasController::scaleMethodGroupShown() const {
  return page_ && store().mode == Mode::Calibrate && !s_.scaleDialog && !store().askingSetup &&
         model::canCalibrateOnCircle(true, page_->lines);
}

bool CanvasController::unitsMismatch() const {
  const State& st = store();
  const auto& f = st.printFacts;
  if (st.mode != Mode::Calibrate || pageCalibrated() || !f || f->page != st.page || !f->scale ||
      !f->unitsHint)
    return false;
  return (*f->unitsHint == print::PrintUnits::Mm) != (st.units == model::Units::Mm);
}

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

std::optional<print::CenterlineGuess> CanvasController::centerlineSuggestion() const {
  const State& st = store();
  const auto& f = st.printFacts;
  if (st.askingSetup || st.mode != Mode::LatheCenter || !pageCalibrated() || !s_.clicks.empty())
    return std::nullopt;
  const auto setup = model::activeSetup(st);
  if (!page_ || !setup || setup->centerline || !f || f->page != st.page || !f->centerline)
    return std::nullopt;
  if (s_.declinedCenterlinePage == st.page) return std::nullopt;
  return f->centerline;
}

std::optional<geometry::PrintCircle> CanvasController::circleUnderPointer() const {
  if (!page_ || !s_.pointer || store().mode != Mode::Calibrate ||
      !model::canCalibrateOnCircle(s_.circleScaleMode, page_->lines))
    return std::nullopt;
  const auto c = geometry::circleForScale(page_->lines, *s_.pointer, tol(3));
  if (!c) return std::nullopt;
  return geometry::PrintCircle{c->c, c->r};
}

Point CanvasController::stockSnap(Point p, bool shift) const {
  if (store().mode == Mode::SkLine && shift && s_.clicks.size() == 1)
    return geometry::angleSnap(s_.clicks[0], p);
  const auto shapes = visibleShapes();
  return geometry::snapTo(shapes, p, tol(8)).point;
}

std::optional<Point> CanvasController::toolPointer() const {
  if (!s_.pointer) return std::nullopt;
  const Point p = *s_.pointer;
  const bool exact = s_.altAtMove;
  switch (store().mode) {
    case Mode::Calibrate:
    case Mode::Measure:
      if (s_.clicks.size() == 1) return squareSecondPoint(s_.clicks[0], p, exact, s_.shiftHeld, t_.scale);
      return p;
    case Mode::CalView:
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
      if (drawShape() != model::PathShape::Freehand && model::activeLayer(store())) return s_.pointer;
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
  const Mode m = st.mode;
  const std::size_t n = s_.clicks.size();
  switch (m) {
    case Mode::Calibrate: {
      if (model::canCalibrateOnCircle(s_.circleScaleMode, page_->lines))
        return "Click a hole or a round outline whose diameter the print gives. A large circle gives a truer "
               "scale than a small one.";
      if (n >= 1)
        return "Click the other end of that dimension. The line squares itself up when it is nearly level or "
               "upright.";
      std::string t =
          "Click one end of a dimension you know. Pick the longest one on the print: it gives the truest "
          "scale.";
      const auto& f = st.printFacts;
      if (!pageCalibrated() && !scaleSuggestion() && f && f->page == st.page &&
          s_.declinedScalePage != st.page && !f->scale)
        t += noScaleReason(*f);
      return t;
    }
    case Mode::PickText:
      if (page_->text.empty())
        return "This print has no text to pick. It is a scanned picture, so type the part number and "
               "description "
               "in.";
      return std::string("Click the ") +
             (st.textTarget == model::TextTarget::PartNo ? "part number" : "description") +
             " on the print. Shift-click to add more words. Esc to stop.";
    case Mode::Measure:
      if (!pageCalibrated()) return "Calibrate this page before measuring.";
      return n == 0 ? "Click two points to measure between them." : "Click the second point.";
    case Mode::CalView: {
      static const char* const kTexts[] = {
          "Click one corner of a box around the view that has its own scale.",
          "Click the opposite corner of the box.",
          "Now click one end of a dimension you know inside that view.",
          "Click the other end of that dimension. The line squares itself up when it is nearly level or "
          "upright."};
      return kTexts[std::min<std::size_t>(n, 3)];
    }
    case Mode::LatheCenter:
      if (!pageCalibrated()) return "Calibrate this page first.";
      return n == 0 ? "Click a point on the part's centerline."
                    : "Click a second point on the centerline. It is squared to the page.";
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
      // Any other tool takes a left drag as points: it pans only so.
      return "Wheel button, or Space and drag, to pan. Scroll to zoom.";
  }
}

// --- pointer --------------------------------------------------------------------------------

void CanvasController::press(Point at, Button button, Mods mods) {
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
    // opens its menu, in any mode; else a tracing or drawing tool is done.
    const auto* item = page_ ? pickTextItem(page_->text, p, tol(3)) : nullptr;
    const bool tool = (isTraceMode(mode) || mode == Mode::Draw) && pageCalibrated();
    if (tool && isTraceMode(mode) && !tracer_.chain().empty()) {
      finishTrace();
    } else if (item) {
      openTextMenu(at, print::readTextRun(*item, page_->text, page_->lines));
    } else if (tool) {
      isTraceMode(mode) ? finishTrace() : doneTracing();
    }
    afterChange();
    return;
  }
  if (button != Button::Left) return;
  const bool draggable = sceneDraggable();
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
      st = {st.front(), geometry::angleSnap(st.front(), p)};
    } else if (geometry::dist(st.back(), p) >= tol(kFreehandStepPx)) {
      st.push_back(p);
    }
  }
  updateTracePreview(mods);
  afterChange();
}

void CanvasController::release(Point at, Button button, Mods) {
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

void CanvasController::endTextBand(Point viewAt) {
  const TextBand band = *s_.textBand;
  s_.textBand.reset();
  if (!page_ || geometry::dist(band.from, band.to) * t_.scale < kBandMinPx) return;
  const model::PageBox box{std::min(band.from.x, band.to.x), std::min(band.from.y, band.to.y),
                           std::max(band.from.x, band.to.x), std::max(band.from.y, band.to.y)};
  std::string text = print::readTextInBox(box, page_->text, page_->lines);
  if (!base::trimText(text).empty()) openTextMenu(viewAt, std::move(text));
}

void CanvasController::openTextMenu(Point viewAt, std::string text) {
  const Point at = clampBox(viewAt, -1e9, view_.w - kTextMenuWidth, 4, view_.h - kTextMenuHeight);
  s_.textMenu = TextMenu{at.x, at.y, std::move(text)};
}

void CanvasController::addMenuTextToNotes() {
  if (!s_.textMenu) return;
  const std::string text = s_.textMenu->text;
  s_.textMenu.reset();
  const std::string notes = notesWithText(store().quote->notes, text);
  store_.setQuote([&](model::QuoteSettings& q) { q.notes = notes; });
  setMessage("Added to the notes on the quote: " + text);
}

void CanvasController::copyMenuText() {
  if (!s_.textMenu) return;
  ui_.copyText(s_.textMenu->text);
  s_.textMenu.reset();
  afterChange();
}

void CanvasController::closeTextMenu() {
  s_.textMenu.reset();
  afterChange();
}

void CanvasController::pickTextAt(Point p, bool shift) {
  const State& st = store();
  if (!page_ || !st.textTarget) {
    store_.setMode(Mode::Pan);
    return;
  }
  const auto* item = pickTextItem(page_->text, p, tol(3));
  if (!item) return;
  const bool partNo = *st.textTarget == model::TextTarget::PartNo;
  const std::string value =
      pickedFieldText(partNo ? st.quote->partNo : st.quote->description, item->str, shift);
  store_.setQuote([&](model::QuoteSettings& q) { (partNo ? q.partNo : q.description) = value; });
  if (!shift) store_.setMode(Mode::Pan);
}

// --- the click dispatcher -------------------------------------------------------------------

void CanvasController::handlePageClick(Point p, Mods mods) {
  const Mode m = store().mode;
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
      own([&] {
        store_.updateLathe([&](model::LatheOp& l) { l.faceAt = p; });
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

void CanvasController::clickCalibrate(Point p, Mods mods) {
  if (page_ && model::canCalibrateOnCircle(s_.circleScaleMode, page_->lines)) {
    const auto c = geometry::circleForScale(page_->lines, p, tol(3));
    if (!c) return;
    s_.clicks.clear();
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
  if (a == b) return;
  openScaleDialog(a, b, std::nullopt, std::nullopt);
}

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
  if (a != b) s_.measurePair = std::make_pair(a, b);
}

void CanvasController::clickLatheCenter(Point p, Mods) {
  if (s_.clicks.empty()) {
    s_.clicks.push_back(p);
    return;
  }
  const Point a = s_.clicks[0];
  s_.clicks.clear();
  const int page = store().page;
  if (a != p) store_.setCenterline(page, a, p);
  store_.setMode(Mode::Pan);
  store_.advance();
}

void CanvasController::openScaleDialog(Point a, Point b, std::optional<int> circles,
                                       std::optional<std::pair<Point, Point>> viewBox) {
  double w = page_ ? page_->width : 0;
  double h = page_ ? page_->height : 0;
  if (viewBox) {
    w = std::abs(viewBox->second.x - viewBox->first.x);
    h = std::abs(viewBox->second.y - viewBox->first.y);
  }
  const bool isShort = model::isShortCalibration(geometry::dist(a, b), w, h);
  s_.scaleDialog = ScaleDialogState{a, b, circles, viewBox, isShort};
}

bool CanvasController::confirmScale(std::string_view text) {
  if (!s_.scaleDialog) return false;
  const auto typed = parsePositive(text);
  if (!typed) return false;
  const ScaleDialogState d = *s_.scaleDialog;
  s_.scaleDialog.reset();
  const double inches = toInches(*typed, store().units);
  const int page = store().page;
  const bool hadScale = pageCalibrated();
  if (d.viewBox) {
    store_.addView(page, d.viewBox->first, d.viewBox->second, d.a, d.b, inches);
  } else {
    store_.setCalibration(page, d.a, d.b, inches);
  }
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
  store_.setCalibration(store().page, dim->a, dim->b, toInches(dim->value, store().units));
  fitPage();
  store_.advance();
}

void CanvasController::declineScaleSuggestion() {
  if (!scaleSuggestion()) return;
  s_.declinedScalePage = store().page;
  fitPage();
}

void CanvasController::acceptCenterlineSuggestion() {
  const auto guess = centerlineSuggestion();
  if (!guess) return;
  store_.setCenterline(store().page, guess->a, guess->b);
  store_.setMode(Mode::Pan);
  store_.advance();
}

void CanvasController::declineCenterlineSuggestion() {
  if (!centerlineSuggestion()) return;
  s_.declinedCenterlinePage = store().page;
  afterChange();
}

// --- stock sketch ---------------------------------------------------------------------------

void CanvasController::clickStockTool(Point p, Mods mods) {
  const Mode m = store().mode;
  const Point q = mods.alt ? p : stockSnap(p, mods.shift);
  s_.clicks.push_back(q);
  if (static_cast<int>(s_.clicks.size()) < stockToolClicks(m)) return;
  const auto clicks = std::move(s_.clicks);
  s_.clicks.clear();
  const auto shape = shapeFromClicks(m, clicks);
  if (!shape) return;
  const State& st = store();
  const int page = st.page;
  bool firstBox = false;
  if (m == Mode::SkBox) {
    // Judged before this box is added.
    bool anyShape = false;
    for (const auto& s : *st.sketch) anyShape = anyShape || (s && s->page == page);
    bool anyFeature = false;
    if (const auto setup = model::activeSetup(st)) {
      for (const auto& l : *setup->layers) anyFeature = anyFeature || !l->features->empty();
    }
    firstBox = !anyShape && !anyFeature;
  }
  store_.addSketch(page, *shape);
  if (m == Mode::SkBox && store().selectedSketchId) {
    const Point v = t_.toView(clicks.back());
    const Point at = clampBox({v.x + 18, v.y + 18}, 8, view_.w - 480, 48, view_.h - 110);
    s_.stockSizeForm = StockSizeFormState{*store().selectedSketchId, at.x, at.y, firstBox};
  }
}

void CanvasController::clickStockDim(Point p, Mods mods) {
  StockPick pick{p, std::nullopt};
  if (!mods.alt) {
    const auto shapes = visibleShapes();
    const auto hit = geometry::snapTo(shapes, p, tol(8));
    pick = StockPick{hit.point, hit.entityId};
  }
  s_.stockPicks.push_back(pick);
  if (s_.stockPicks.size() < 2) return;
  const StockPick first = s_.stockPicks[0];
  const StockPick second = s_.stockPicks[1];
  s_.stockPicks.clear();
  const auto& sketch = *store().sketch;
  if (second.entityId && second.entityId != first.entityId) {
    s_.stockRequest = StockRequest{StockRequest::Kind::Dist, *second.entityId, first.point, second.point};
    return;
  }
  if (first.entityId) {
    const SketchShape* shape = findShape(sketch, *first.entityId);
    if (!shape) return;
    if (shape->group) {
      store_.setNotice(
          "An imported outline keeps the size it was drawn at. To place it, click a point on the print "
          "first, then "
          "the outline.");
    } else if (sizeFields(*shape).empty()) {
      store_.setNotice(
          "That shape has no size to set. To place it, click a point on the print first, then the shape.");
    } else {
      s_.stockRequest = StockRequest{StockRequest::Kind::Size, shape->id, {}, {}};
    }
    return;
  }
  store_.setNotice(
      "Position needs a stock shape. Click a point on the print, then a stock edge, to set the distance "
      "between "
      "them.");
}

void CanvasController::pressStockMove(Point p) {
  const auto shapes = visibleShapes();
  const SketchShape* hit = geometry::nearestShape(shapes, p, tol(8));
  if (!hit) {
    store_.selectSketch(std::nullopt);
    return;
  }
  MoveDrag drag{p, {}};
  for (const auto& s : shapes) {
    if (s->id == hit->id || (hit->group && s->group == hit->group)) drag.shapes.push_back(*s);
  }
  const std::string id = hit->id;
  store_.selectSketch(id);
  s_.moveDrag = std::move(drag);
}

void CanvasController::moveStockDrag(Point p, bool shift) {
  const Point d = dragOffset(s_.moveDrag->start, p, shift);
  std::vector<model::SketchReplacement> list;
  for (const auto& s : s_.moveDrag->shapes) list.push_back({s.id, geometry::moveShape(s, d.x, d.y)});
  own([&] { store_.replaceSketchMany(list); });
}

const SketchShape* CanvasController::stockSizeShape() const {
  if (!s_.stockSizeForm) return nullptr;
  for (const auto& s : visibleShapes()) {
    if (s->id == s_.stockSizeForm->shapeId) return ppiAt(s->a) > 0 ? s.get() : nullptr;
  }
  return nullptr;
}

std::optional<std::pair<double, double>> CanvasController::stockSizeDrawn() const {
  const SketchShape* box = stockSizeShape();
  if (!box) return std::nullopt;
  const double ppi = ppiAt(box->a);
  const double f = model::unitOf(model::QuantityKind::Length, store().units).factor;
  return std::make_pair(std::abs(box->b.x - box->a.x) / ppi * f, std::abs(box->b.y - box->a.y) / ppi * f);
}

bool CanvasController::confirmStockSize(std::string_view length, std::string_view width) {
  const SketchShape* box = stockSizeShape();
  const auto l = parsePositive(length);
  const auto w = parsePositive(width);
  if (!box || !l || !w) return false;
  const auto drawn = *stockSizeDrawn();
  const SketchShape shape = *box;
  const double ppi = ppiAt(shape.a);
  const auto& unit = model::unitOf(model::QuantityKind::Length, store().units);
  const auto note =
      suspectScaleNote(*l, *w, drawn.first, drawn.second, unit.label, readoutDecimals(store().units));
  store_.setStockNote(note);
  geometry::ShapeDims dims;
  dims.width = *l / unit.factor * ppi;
  dims.height = *w / unit.factor * ppi;
  store_.replaceSketch(shape.id, geometry::setShapeDims(shape, dims));
  // The tool ends before the note shows: the mode change would clear it.
  skipStockSize();
  if (note) setMessage(*note);
  return true;
}

void CanvasController::skipStockSize() {
  if (!s_.stockSizeForm) return;
  const bool first = s_.stockSizeForm->firstBox;
  s_.stockSizeForm.reset();
  if (first) store_.setMode(Mode::Pan);
  afterChange();
}

const SketchShape* CanvasController::stockRequestShape() const {
  if (!s_.stockRequest || !pageCalibrated()) return nullptr;
  for (const auto& s : visibleShapes()) {
    if (s->id == s_.stockRequest->entityId) return s.get();
  }
  return nullptr;
}

double CanvasController::stockRequestScale() const {
  const SketchShape* shape = stockRequestShape();
  if (!shape) return 0;
  const auto outline = geometry::shapePolyline(*shape);
  return ppiAt(outline.empty() ? std::optional<Point>() : outline.front());
}

std::string CanvasController::requestDistanceText(geometry::Axis axis) const {
  if (!s_.stockRequest) return {};
  return dialogValueText(geometry::axisDistance(s_.stockRequest->p1, s_.stockRequest->p2, axis),
                         stockRequestScale(), store().units);
}

double CanvasController::requestDistance(geometry::Axis axis) const {
  const double ppi = stockRequestScale();
  if (!s_.stockRequest || !(ppi > 0)) return 0;
  return geometry::axisDistance(s_.stockRequest->p1, s_.stockRequest->p2, axis) / ppi *
         model::unitOf(model::QuantityKind::Length, store().units).factor;
}

bool CanvasController::applyStockDistance(std::string_view distance, geometry::Axis axis, bool otherSide) {
  const SketchShape* shape = stockRequestShape();
  const auto typed = parseNumber(distance);
  if (!shape || !typed || *typed < 0) return false;
  const double f = model::unitOf(model::QuantityKind::Length, store().units).factor;
  const double d = *typed / f * stockRequestScale() * (otherSide ? -1 : 1);
  const StockRequest req = *s_.stockRequest;
  const SketchShape moved = geometry::moveToDistance(*shape, req.p1, req.p2, d, axis);
  if (shape->group) {
    // The whole group follows the shape by the move of its outline's first point.
    const auto before = geometry::shapePolyline(*shape);
    const auto after = geometry::shapePolyline(moved);
    const double dx = before.empty() || after.empty() ? 0 : after[0].x - before[0].x;
    const double dy = before.empty() || after.empty() ? 0 : after[0].y - before[0].y;
    std::vector<model::SketchReplacement> list;
    for (const auto& s : *store().sketch) {
      if (s && s->group == shape->group) list.push_back({s->id, geometry::moveShape(*s, dx, dy)});
    }
    s_.stockRequest.reset();
    store_.replaceSketchMany(list);
  } else {
    const std::string id = shape->id;
    s_.stockRequest.reset();
    store_.replaceSketch(id, moved);
  }
  afterChange();
  return true;
}

bool CanvasController::applyStockSize(const std::vector<std::string>& values) {
  const SketchShape* shape = stockRequestShape();
  if (!shape) return false;
  const auto fields = sizeFields(*shape);
  if (values.size() != fields.size()) return false;
  const double f = model::unitOf(model::QuantityKind::Length, store().units).factor;
  const double ppi = stockRequestScale();
  geometry::ShapeDims dims;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto v = parsePositive(values[i]);
    if (!v) return false;
    const double page = *v / f * ppi;
    const std::string& k = fields[i].key;
    if (k == "length") dims.length = page;
    if (k == "width") dims.width = page;
    if (k == "height") dims.height = page;
    if (k == "diameter") dims.diameter = page;
    if (k == "radius") dims.radius = page;
  }
  const std::string id = shape->id;
  const SketchShape resized = geometry::setShapeDims(*shape, dims);
  s_.stockRequest.reset();
  store_.replaceSketch(id, resized);
  afterChange();
  return true;
}

void CanvasController::cancelStockRequest() {
  s_.stockRequest.reset();
  afterChange();
}

void CanvasController::placePendingImport() {
  const State& st = store();
  const auto shapes = st.pendingImport ? *st.pendingImport : model::ShapeList{};
  const Point centre = t_.toPage({view_.w / 2, view_.h / 2});
  const double ppi = ppiAt(centre);
  const int page = st.page;
  if (!pageCalibrated() || !(ppi > 0)) {
    store_.setNotice("Calibrate this page before importing a DXF outline.");
  } else if (!shapes.empty()) {
    auto placed = print::placeShapes(
        shapes, ppi, centre, [](const std::vector<SketchShape>& list) { return geometry::shapesBBox(list); });
    store_.addSketchGroup(page, std::move(placed));
    store_.setMode(Mode::SkMove);
  }
  store_.setPendingImport(std::nullopt);
}

// --- keys -------------------------------------------------------------------------------------

// A tracing chain (with its arc end) and a freehand stroke are gestures as
// much as the clicks are: the first Escape drops them and keeps the tool.
bool CanvasController::nothingInProgress() const {
  return s_.clicks.empty() && s_.stockPicks.empty() && tracer_.chain().empty() && !tracer_.arcEnd() &&
         !s_.stroke;
}

bool CanvasController::escape() {
  const bool idle = nothingInProgress();
  s_.clicks.clear();
  s_.stockPicks.clear();
  s_.stroke.reset();
  tracer_.clear();
  updateTracePreview({});
  s_.textMenu.reset();
  if (idle && store().mode != Mode::Pan) {
    store_.setMode(Mode::Pan);
  }
  afterChange();
  return true;
}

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
  if (focus == FocusKind::Editable) return false;
  if (focus == FocusKind::Button && (e.key == Key::Space || e.key == Key::Enter)) return false;
  bool taken = false;
  if (e.key == Key::Space) {
    s_.spaceHeld = true;
    taken = true;
    afterChange();
  } else if (e.key == Key::Shift) {
    s_.shiftHeld = true;
    afterChange();
  }
  const char c = e.key == Key::Char ? e.ch : 0;
  if (e.mods.ctrl && (c == 'Z' || c == 'Y')) {
    if (c == 'Y' || e.mods.shift) {
      store_.redo();
    } else {
      store_.undo();
    }
    return true;
  }
  if (c == 'X' && !e.mods.ctrl && !e.mods.alt) {
    store_.toggleSightLines();
    return true;
  }
  if (typedSizeKey(e)) return true;
  if (isTraceMode(store().mode) && c && !e.mods.ctrl && profileKey(c)) return true;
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

// --- tracing ---------------------------------------------------------------------------

void CanvasController::clickTrace(Point p, Mods mods) {
  const Mode m = store().mode;
  const auto layer = model::activeLayer(store());
  const auto extra = alignCandidates();
  const auto [contour, flip] = traceContour();
  TraceClick c{p, tol(1), mods.alt, mods.shift || s_.shiftHeld, m == Mode::MillProfile, contour, flip, extra};
  std::optional<std::string> note;
  const auto done = tracer_.click(c, note);
  if (note) setMessage(*note);
  if (done) storeTrace(*done);
  updateTracePreview(mods);
}

std::pair<bool, bool> CanvasController::traceContour() const {
  const auto layer = model::activeLayer(store());
  if (store().mode != Mode::MillProfile || !layer) return {false, false};
  const auto op = estimate::effectiveMillOp(*layer);
  if (!op) return {false, false};
  return {estimate::millCutOf(*op) == model::MillCut::Contour, op->flip.value_or(false)};
}

void CanvasController::storeTrace(const TraceFinish& done) {
  const Mode m = store().mode;
  const auto layer = model::activeLayer(store());
  if (m == Mode::MillProfile) {
    // A locked layer takes nothing; the mode stays for the next outline.
    if (layer && !layer->locked) {
      model::Feature f;
      f.page = store().page;
      f.points = done.points;
      f.closed = done.closed;
      own([&] { store_.addFeature(std::move(f)); });
    }
    return;
  }
  own([&] {
    if (m == Mode::LatheOutline) {
      const bool core = layer && layer->lathe && layer->lathe->cycle == model::LatheCycle::IdRough;
      store_.setStockOutline(done.points, std::nullopt, core);
    } else {
      store_.updateLathe([&](model::LatheOp& l) {
        l.profile = done.points;
        if (l.cycle == model::LatheCycle::Groove) {
          l.stock.reset();
        } else {
          l.follows.reset();
        }
      });
    }
    store_.setMode(Mode::Pan);
  });
}

void CanvasController::finishTrace() {
  const Mode m = store().mode;
  if (m == Mode::MillProfile && tracer_.chain().empty()) {
    doneTracing();
    return;
  }
  const auto done = tracer_.finish();
  if (done) {
    storeTrace(*done);
    if (m == Mode::MillProfile) {
      afterChange();
      return;
    }
  }
  // Fewer than two points store nothing and leave the mode, a mill profile too.
  if (store().mode != Mode::Pan) own([&] { store_.setMode(Mode::Pan); });
  afterChange();
}

void CanvasController::switchSubTool(SubTool sub) {
  tracer_.switchSubTool(sub);
  updateTracePreview({});
  afterChange();
}

void CanvasController::setCutterSide(CutterSide side) {
  tracer_.setSide(side);
  updateTracePreview({});
  afterChange();
}

void CanvasController::undoLastRun() {
  tracer_.undoLastRun();
  updateTracePreview({});
  afterChange();
}

bool CanvasController::profileKey(char c) {
  switch (c) {
    case 'A':
      switchSubTool(SubTool::Arc);
      return true;
    case 'L':
      switchSubTool(SubTool::Line);
      return true;
    case 'F':
      switchSubTool(SubTool::Follow);
      return true;
    case 'O':
      setCutterSide(CutterSide::Out);
      return true;
    case 'I':
      setCutterSide(CutterSide::In);
      return true;
    case 'B':
      undoLastRun();
      return true;
    default:
      return false;
  }
}

std::string CanvasController::traceInstruction() const {
  const Mode m = store().mode;
  const bool mill = m == Mode::MillProfile;
  const bool follow = tracer_.subTool() == SubTool::Follow;
  const std::string scan = page_ && page_->lines.empty() ? std::string(kScanNotice) : std::string();
  const auto layer = model::activeLayer(store());
  const auto cycle = layer && layer->lathe ? std::optional(layer->lathe->cycle) : std::nullopt;
  if (tracer_.chain().empty()) {
    if (mill) {
      if (layer && !layer->features->empty())
        return "Trace another profile for this operation, or press Enter or right-click when it is done.";
      if (follow)
        return "Follow: click the part line. A closed shape, such as a pocket, is taken whole in one click. "
               "Otherwise click where to start, then where to end.";
      return "Click the first point, on the part line. The cutter runs on the left of the direction you "
             "trace: "
             "clockwise around a part cuts its outside." +
             scan;
    }
    if (cycle == model::LatheCycle::Thread)
      return "Click the start of the thread, on its major diameter. Then click its end and press Enter.";
    if (cycle == model::LatheCycle::Groove)
      return "Click one top edge of the groove. Trace down, across the bottom and back up to the other top "
             "edge, "
             "then press Enter.";
    if (m == Mode::LatheOutline) {
      if (cycle == model::LatheCycle::IdRough)
        return "Click the first point of the cored hole's wall, at the start face. Trace it to the bottom of "
               "the "
               "core with lines and arcs.";
      return "Click the first point of the stock's outside, at the start face. Trace it to the far end with "
             "lines "
             "and arcs.";
    }
    if (follow)
      return "Follow: click the part line where the profile starts, at the start face. Then click where it "
             "ends, "
             "and the print's line between is taken.";
    return "Click the first point of the finished profile, at the start face. Drag with the wheel button to "
           "pan." +
           scan;
  }
  if (tracer_.subTool() == SubTool::Arc)
    return tracer_.arcEnd() ? "Arc: type the radius and press Enter, or click a point the arc passes through."
                            : "Arc: click where the arc ends.";
  if (follow && mill)
    return "Follow: click farther along the part line and the print's line in between is taken. At a fork, "
           "click "
           "just past it on the way you want. Click the start again to go all the way round. Enter keeps it.";
  if (follow)
    return "Follow: click where the profile ends, or farther along it, and the print's line in between is "
           "taken. "
           "At a fork, click just past it on the way you want. Enter keeps it.";
  if (mill)
    return "Click each corner. The chain carries on until you press Enter, or click the first point again to "
           "close it. A dotted line shows when you are level with an earlier corner.";
  return "Click each corner of the profile. A dotted line shows when you are level with an earlier corner "
         "(Alt "
         "turns that off). Shift snaps the angle. Drag with the wheel button to pan.";
}

std::string CanvasController::holeInstruction() const {
  const auto layer = model::activeLayer(store());
  if (!layer) return {};
  if (layer->locked) return "This layer is locked. Unlock it in the layer list to draw on it.";
  if (!layer->visible) return "This layer is hidden. Show it in the layer list to draw on it.";
  if (!model::isHoleTool(layer->tool)) {
    const auto& unit = model::unitOf(model::QuantityKind::Length, store().units);
    return pathShapeInstruction(store().pathShape, s_.clicks.size(),
                                model::formatIn(layer->tool.diameter, unit) + " " + std::string(unit.label));
  }
  const bool circles =
      page_ && std::any_of(page_->lines.begin(), page_->lines.end(),
                           [](const geometry::PrintLine& l) { return l.circle.has_value(); });
  std::string t = !circles ? "Click each hole for the " + layer->tool.name + ", in the order they run."
                  : s_.allThisSize ? "Click one hole for the " + layer->tool.name +
                                         " and every hole that size on the print is picked."
                                   : "Click each hole for the " + layer->tool.name + ".";
  t += " Click a picked hole to take it off. Press Enter or right-click when you have them all.";
  if (layer->macro) t += " Its linked layers get the same holes.";
  if (page_ && page_->lines.empty())
    t += " This print is a scan or a picture, so holes are picked one at a time.";
  return t;
}

void CanvasController::updateTracePreview(Mods mods) {
  s_.tracePreview.clear();
  s_.traceAligned.reset();
  s_.traceFollows = false;
  s_.traceCutterInside.reset();
  const Mode m = store().mode;
  if (!isTraceMode(m) || !s_.pointer || !pageCalibrated()) return;
  const auto& chain = tracer_.chain();
  const Point p = *s_.pointer;
  // While the print can be dragged a click pans, so Follow offers nothing.
  // Keys held at the last pointer move count too, for the previews worked
  // out after a click or a key.
  const bool shift = mods.shift || s_.shiftHeld;
  const bool alt = mods.alt || s_.altAtMove;
  if (tracer_.subTool() == SubTool::Follow && !alt && !shift && !sceneDraggable()) {
    if (auto step = tracer_.followTo(p, tol(1), m == Mode::MillProfile)) {
      if (step->close && step->net && traceContour().first) {
        // The loop as the click would store it, for the side it is cut on.
        std::vector<Point> loop = chain;
        loop.insert(loop.end(), step->pts.begin() + (chain.empty() ? 0 : 1), step->pts.end());
        s_.traceCutterInside = std::pair{tracer_.loopSide(loop, *step->net) == CutterSide::In, loop.front()};
      }
      s_.tracePreview = std::move(step->pts);
      s_.traceFollows = true;
      if (step->close) {
        if (!chain.empty()) s_.tracePreview.insert(s_.tracePreview.begin(), chain.back());
        s_.tracePreview.push_back(chain.empty() ? s_.tracePreview.front() : chain.front());
      }
      return;
    }
  }
  if (tracer_.arcEnd()) {
    s_.tracePreview = tracer_.arcThrough(typedPoint().value_or(p));
    return;
  }
  Point q = p;
  if (shift && !chain.empty()) {
    q = geometry::angleSnap(chain.back(), p);
  } else if (!alt) {
    s_.traceAligned = tracer_.alignToEarlier(p, tol(1), alignCandidates());
    q = s_.traceAligned->p;
  }
  if (!chain.empty()) s_.tracePreview = {chain.back(), q};
}

// --- holes and the depth question -----------------------------------------------------------

void CanvasController::setAllThisSize(bool on) {
  s_.allThisSize = on;
  afterChange();
}

void CanvasController::clickHole(Point p, Mods mods) {
  const auto layer = model::activeLayer(store());
  if (!layer || layer->locked || !layer->visible || layer->isLathe() || !page_) return;
  if (!model::isHoleTool(layer->tool)) {
    if (store().pathShape == model::PathShape::Freehand) {
      s_.stroke = std::vector<Point>{p};
    } else {
      clickPathShape(p, mods);
    }
    return;
  }
  const int page = store().page;
  std::vector<Point> holes;
  for (const auto& f : *layer->features) {
    if (f->kind == model::FeatureKind::Holes && f->page == page)
      holes.insert(holes.end(), f->points.begin(), f->points.end());
  }
  const auto near = [&](Point q, double d) {
    return std::any_of(holes.begin(), holes.end(), [&](Point h) { return geometry::dist(h, q) <= d; });
  };
  for (Point h : holes) {
    if (geometry::dist(h, p) <= tol(kHoleRemovePx)) {
      own([&] { store_.removeHolePoint(page, h, kHoleSame); });
      return;
    }
  }
  if (!mods.alt) {
    const auto found = geometry::pickHoleCircles(page_->lines, p, tol(kHoleCirclePx));
    if (!found.centers.empty()) {
      std::vector<Point> take = s_.allThisSize ? found.centers : std::vector<Point>{found.centers.front()};
      if (take.size() == 1 && near(take.front(), kHoleSame)) {
        own([&] { store_.removeHolePoint(page, take.front(), kHoleSame); });
        return;
      }
      // Count only the centres that become new holes, so a click on a set
      // already picked does not claim to have picked it again.
      const auto added = static_cast<std::size_t>(
          std::count_if(take.begin(), take.end(), [&](Point q) { return !near(q, kHoleSame); }));
      own([&] { store_.addHolePoints(page, take); });
      const double ppi = ppiAt(take.front());
      if (added > 0 && ppi > 0) {
        const auto& unit = model::unitOf(model::QuantityKind::Length, store().units);
        const int decimals = store().units == model::Units::Mm ? 2 : 3;
        setMessage((added == 1 ? std::string("1 hole") : std::to_string(added) + " holes") +
                   " picked, drawn " + model::formatIn(2 * found.r / ppi, unit, decimals) + " " +
                   std::string(unit.label) + " diameter on the print.");
      }
      return;
    }
  }
  // Lined up with the holes of the setup's visible layers.
  const Point q = mods.alt ? p : alignToPoints(p, holeAlignCandidates(store(), page), tol(kHoleAlignPx)).p;
  own([&] { store_.addHolePoint(page, q); });
}

void CanvasController::endStroke() {
  const std::vector<Point> st = std::move(*s_.stroke);
  s_.stroke.reset();
  if (st.size() < 2) return;
  model::Feature f;
  f.page = store().page;
  f.points = st.size() > 2 ? geometry::smoothAndSimplify(st, tol(4), tol(3)) : st;
  own([&] { store_.addFeature(std::move(f)); });
}

void CanvasController::doneTracing() {
  const auto layer = model::activeLayer(store());
  std::optional<Point> at = s_.pointer;
  bool hasFeatures = false;
  if (layer) {
    for (const auto& f : *layer->features) {
      if (f->page != store().page || f->points.empty()) continue;
      hasFeatures = true;
      at = f->points.back();
    }
  }
  if (layer && !layer->isLathe() && !layer->macro && !layer->depthSet.value_or(false) && !layer->locked &&
      hasFeatures && at) {
    const Point v = t_.toView(*at);
    const Point box = clampBox({v.x + 18, v.y + 18}, 8, view_.w - 260, 48, view_.h - 110);
    s_.depthForm = DepthFormState{layer->id, box.x, box.y, false};
  } else {
    own([&] { store_.setMode(Mode::Pan); });
  }
  afterChange();
}

const model::Layer* CanvasController::depthFormLayer() const {
  if (!s_.depthForm) return nullptr;
  const auto layer = model::activeLayer(store());
  if (!layer || layer->id != s_.depthForm->layerId || layer->depthSet.value_or(false)) return nullptr;
  return layer.get();
}

std::string CanvasController::depthFormTitle() const {
  const auto* layer = depthFormLayer();
  if (!layer) return {};
  if (!model::isHoleTool(layer->tool)) return layer->name + ": how deep?";
  std::size_t n = 0;
  for (const auto& f : *layer->features) {
    if (f->kind == model::FeatureKind::Holes) n += f->points.size();
  }
  return std::to_string(n) + " picked. How deep" +
         (layer->tool.type == model::ToolType::Drill ? ", to the drill tip" : "") + "?";
}

bool CanvasController::confirmDepth(std::string_view text) {
  const auto* layer = depthFormLayer();
  if (!layer) return false;
  const auto typed = parsePositive(text);
  if (!typed) {
    s_.depthForm->refused = true;
    afterChange();
    return false;
  }
  const double depth = *typed / model::unitOf(model::QuantityKind::Length, store().units).factor;
  const bool hole = model::isHoleTool(layer->tool);
  const std::string id = layer->id;
  own([&] {
    store_.patchLayer(id, [&](model::Layer& l) {
      (hole ? l.holeDepth : l.totalDepth) = depth;
      l.depthSet = true;
    });
    store_.setMode(Mode::Pan);
  });
  s_.depthForm.reset();
  s_.clicks.clear();
  afterChange();
  return true;
}

void CanvasController::clearDepthRefusal() {
  if (s_.depthForm) s_.depthForm->refused = false;
  afterChange();
}

void CanvasController::cancelDepth() {
  s_.depthForm.reset();
  own([&] { store_.setMode(Mode::Pan); });
  afterChange();
}

}  // namespace quorrel::canvas
