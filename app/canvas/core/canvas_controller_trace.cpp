// Tracing a profile along the print: the Follow, Line and Arc clicks of a
// mill profile, a lathe profile and a lathe stock outline, the cutter side,
// the preview of the next stretch and the texts that guide it.
#include "app/canvas/core/canvas_controller.h"
#include "app/estimate/mill_path.h"
#include "app/store/store_selectors.h"

namespace quorrel::canvas {

namespace {

// Starts with a space because it is appended to a finished sentence.
constexpr char kScanNotice[] =
    " This print is a scan or a picture, so its lines cannot be followed: trace it with Line and Arc. Follow "
    "works on a PDF saved straight from CAD.";

}  // namespace

// Hands the click to the tracer and stores an outline only when the tracer returns one. The
// preview comes last, because both the click and the storing can change what it depends on.
void CanvasController::clickTrace(Point p, Mods mods) {
  const Mode m = store().mode;
  const auto layer = store::activeLayer(store());
  const auto extra = alignCandidates();
  const auto [contour, flip] = traceContour();
  TraceClick c{p, tol(1), mods.alt, mods.shift || s_.shiftHeld, m == Mode::MillProfile, contour, flip, extra};
  std::optional<std::string> note;
  const auto done = tracer_.click(c, note);
  if (note) setMessage(*note);
  if (done) storeTrace(*done);
  updateTracePreview(mods);
}

// Returns whether the active layer's operation cuts a contour, then its flip setting. Both are
// false outside a mill profile, or with no layer or operation. The flip is passed on even when the
// cut is not a contour, so test the first value before relying on the second.
std::pair<bool, bool> CanvasController::traceContour() const {
  const auto layer = store::activeLayer(store());
  if (store().mode != Mode::MillProfile || !layer) return {false, false};
  const auto op = estimate::effectiveMillOp(*layer);
  if (!op) return {false, false};
  return {estimate::millCutOf(*op) == records::MillCut::Contour, op->flip.value_or(false)};
}

// A mill profile adds one more feature and stays in its mode, so several outlines can follow each
// other. A lathe trace replaces the stored profile or stock outline and returns to Pan.
void CanvasController::storeTrace(const TraceFinish& done) {
  const Mode m = store().mode;
  const auto layer = store::activeLayer(store());
  if (m == Mode::MillProfile) {
    // A locked layer takes nothing; the mode stays for the next outline.
    if (layer && !layer->locked) {
      records::Feature f;
      f.page = store().page;
      f.points = done.points;
      f.closed = done.closed;
      own([&] { store_.addFeature(std::move(f)); });
    }
    return;
  }
  own([&] {
    if (m == Mode::LatheOutline) {
      // Under an inside roughing cycle the outline is the wall of a cored hole, otherwise the
      // outside of the stock.
      const bool core = layer && layer->lathe && layer->lathe->cycle == records::LatheCycle::IdRough;
      store_.setStockOutline(done.points, std::nullopt, core);
    } else {
      store_.updateLathe([&](records::LatheOp& l) {
        l.profile = done.points;
        // Each profile keeps just one of these two settings: a groove drops its stock, every other
        // cycle drops what it follows.
        if (l.cycle == records::LatheCycle::Groove) {
          l.stock.reset();
        } else {
          l.follows.reset();
        }
      });
    }
    store_.setMode(Mode::Pan);
  });
}

// In a mill profile, finishing with nothing traced ends the whole operation, while finishing a
// chain stores it and waits for the next outline. So pressing Enter twice stores the last outline
// and then leaves.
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

// The preview depends on the sub tool, so it is worked out after the switch. The same order holds
// for the cutter side and for undo.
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

// The preview starts at the chain's last point, which this can move, so the old one cannot be
// kept.
void CanvasController::undoLastRun() {
  tracer_.undoLastRun();
  updateTracePreview({});
  afterChange();
}

// Returns whether the key was used. Letters must arrive in upper case, as key events carry them; a
// lower-case one is turned down.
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

// Chooses the text by how far the trace has got: an empty chain asks for a starting point, a
// started one explains the next click. The order of the tests matters, since the first match wins.
std::string CanvasController::traceInstruction() const {
  const Mode m = store().mode;
  const bool mill = m == Mode::MillProfile;
  const bool follow = tracer_.subTool() == SubTool::Follow;
  const std::string scan = page_ && page_->lines.empty() ? std::string(kScanNotice) : std::string();
  const auto layer = store::activeLayer(store());
  // An empty value equals no cycle, so the comparisons below need no separate test for a missing
  // layer or lathe operation.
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
    // Thread and groove come before the sub tool test, so their own texts show even while Follow
    // is chosen.
    if (cycle == records::LatheCycle::Thread)
      return "Click the start of the thread, on its major diameter. Then click its end and press Enter.";
    if (cycle == records::LatheCycle::Groove)
      return "Click one top edge of the groove. Trace down, across the bottom and back up to the other top "
             "edge, "
             "then press Enter.";
    if (m == Mode::LatheOutline) {
      if (cycle == records::LatheCycle::IdRough)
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
  // An arc takes two steps: first its end, then a radius or a point it passes through. The stored
  // end tells which step is next.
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

// Tries Follow first, then an arc whose end is set, then a straight line to the pointer. All four
// results are cleared at the top, so an early return leaves no old preview or label on screen.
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
  // Holding Alt or Shift sets Follow aside, and the pointer then gets the arc or straight preview.
  // The same happens when Follow finds no stretch.
  if (tracer_.subTool() == SubTool::Follow && !alt && !shift && !sceneDraggable()) {
    if (auto step = tracer_.followTo(p, tol(1), m == Mode::MillProfile)) {
      // The cutter side is worked out only for a closed loop on a contour cut.
      if (step->close && step->net && traceContour().first) {
        // The loop as the click would store it, for the side it is cut on.
        std::vector<Point> loop = chain;
        loop.insert(loop.end(), step->pts.begin() + (chain.empty() ? 0 : 1), step->pts.end());
        s_.traceCutterInside = std::pair{tracer_.loopSide(loop, *step->net) == CutterSide::In, loop.front()};
      }
      // This move takes the step's points away, so the loop above has to be built from them first.
      s_.tracePreview = std::move(step->pts);
      s_.traceFollows = true;
      if (step->close) {
        if (!chain.empty()) s_.tracePreview.insert(s_.tracePreview.begin(), chain.back());
        // Draws the closing edge. With an empty chain the stretch closes on itself, so points A,
        // B, C are drawn as A, B, C, A; otherwise it ends at the chain's first point.
        s_.tracePreview.push_back(chain.empty() ? s_.tracePreview.front() : chain.front());
      }
      return;
    }
  }
  if (tracer_.arcEnd()) {
    // A typed size takes precedence over the pointer.
    s_.tracePreview = tracer_.arcThrough(typedPoint().value_or(p));
    return;
  }
  Point q = p;
  // Shift wins over Alt once there is a point to measure the angle from. Before the first click
  // Shift has nothing to snap to, so the pointer is aligned as usual unless Alt is held.
  if (shift && !chain.empty()) {
    q = geometry::angleSnap(chain.back(), p);
  } else if (!alt) {
    s_.traceAligned = tracer_.alignToEarlier(p, tol(1), alignCandidates());
    q = s_.traceAligned->p;
  }
  // Before the first click there is no stretch to draw, but the alignment found above is still
  // kept for display.
  if (!chain.empty()) s_.tracePreview = {chain.back(), q};
}

}  // namespace quorrel::canvas
