// The profile toolbar shown while tracing: Follow, Line and Arc, the
// cutter side, and undo, finish and done.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/canvas/qt/print_canvas.h"
#include "app/canvas/qt/print_canvas_kit.h"
#include "app/estimate/mill_path.h"
#include "app/store/store_selectors.h"
#include "app/ui/buttons.h"

namespace quorrel::canvas {

// Builds the profile toolbar and sets its state from the store, page and tracer. The bar is
// created once, the first time a trace mode is active on a calibrated page, and afterwards only
// shown or hidden. Clicks go straight to the controller without touching any button's look;
// refreshProfileBar reads the result back from the tracer, so it has to run after a change for the
// bar to match.
void PrintCanvas::makeProfileBar() {
  profileBar_ = sheet(this, "ProfileToolbar", 380);
  profileBar_->setAccessibleName("Profile drawing tools");
  auto* lay = new QVBoxLayout(profileBar_);
  lay->setContentsMargins(8, 6, 8, 8);
  auto* tools = new QHBoxLayout;
  followBtn_ = new ui::PlainButton("Follow (F)", profileBar_);
  lineBtn_ = new ui::PlainButton("Line (L)", profileBar_);
  lineBtn_->setToolTip("Straight segment (L)");
  arcBtn_ = new ui::PlainButton("Arc (A)", profileBar_);
  arcBtn_->setToolTip("Arc: click its end, then a point on it (A)");
  tools->addWidget(followBtn_);
  tools->addWidget(lineBtn_);
  tools->addWidget(arcBtn_);
  tools->addStretch();
  lay->addLayout(tools);
  // The cutter buttons sit in a widget of their own, not a bare layout, so that one setVisible
  // call can hide the label and all three together.
  cutterRow_ = new QWidget(profileBar_);
  cutterRow_->setAccessibleName("Side the cutter runs on");
  auto* side = new QHBoxLayout(cutterRow_);
  side->setContentsMargins(0, 0, 0, 0);
  sideAuto_ = new ui::PlainButton("Auto", cutterRow_);
  sideAuto_->setToolTip("Inside a shape that sits within another, such as a pocket. Outside otherwise.");
  sideOut_ = new ui::PlainButton("Outside (O)", cutterRow_);
  sideOut_->setToolTip("Run the cutter around the outside of the shape");
  sideIn_ = new ui::PlainButton("Inside (I)", cutterRow_);
  sideIn_->setToolTip("Run the cutter around the inside of the shape");
  side->addWidget(new QLabel("Cutter:", cutterRow_));
  side->addWidget(sideAuto_);
  side->addWidget(sideOut_);
  side->addWidget(sideIn_);
  side->addStretch();
  lay->addWidget(cutterRow_);
  auto* ends = new QHBoxLayout;
  undoRun_ = new ui::PlainButton("Undo last (B)", profileBar_);
  undoRun_->setToolTip("Take back the last line or arc (B)");
  finishRun_ = new ui::PlainButton("Finish (Enter)", profileBar_);
  finishRun_->setToolTip("Keep the profile (Enter)");
  doneTrace_ = new ui::PlainButton("Done (Enter)", profileBar_);
  doneTrace_->setToolTip("Every profile for this operation is traced (Enter or right-click)");
  ends->addWidget(undoRun_);
  ends->addWidget(finishRun_);
  ends->addWidget(doneTrace_);
  ends->addStretch();
  lay->addLayout(ends);
  connect(followBtn_, &QPushButton::clicked, this, [this] { controller_->switchSubTool(SubTool::Follow); });
  connect(lineBtn_, &QPushButton::clicked, this, [this] { controller_->switchSubTool(SubTool::Line); });
  connect(arcBtn_, &QPushButton::clicked, this, [this] { controller_->switchSubTool(SubTool::Arc); });
  connect(sideAuto_, &QPushButton::clicked, this, [this] { controller_->setCutterSide(CutterSide::Auto); });
  connect(sideOut_, &QPushButton::clicked, this, [this] { controller_->setCutterSide(CutterSide::Out); });
  connect(sideIn_, &QPushButton::clicked, this, [this] { controller_->setCutterSide(CutterSide::In); });
  connect(undoRun_, &QPushButton::clicked, this, [this] { controller_->undoLastRun(); });
  connect(finishRun_, &QPushButton::clicked, this, [this] { controller_->finishTrace(); });
  connect(doneTrace_, &QPushButton::clicked, this, [this] { controller_->doneTracing(); });
  adopt(profileBar_);
}

void PrintCanvas::refreshProfileBar() {
  const auto& c = *controller_;
  const auto& st = c.store();
  const Mode m = st.mode;
  // The null check on the page comes through ready into showBar, and the block below relies on it
  // when it reads the page's lines.
  const bool ready = c.page() && c.pageCalibrated();
  const auto layer = store::activeLayer(st);
  const bool hasFeatures = layer && !layer->features->empty();
  const bool trace = isTraceMode(m);
  const bool showBar = ready && trace;
  // Creation must come before the block below, which uses the button pointers unchecked.
  if (showBar && !profileBar_) makeProfileBar();
  if (profileBar_) profileBar_->setVisible(showBar);
  if (showBar) {
    const auto& t = c.tracer();
    const bool lines = !c.page()->lines.empty();
    followBtn_->setEnabled(lines);
    followBtn_->setToolTip(lines
                               ? "Follow the print's own lines: click a start and an end on the part line (F)"
                               : "This print is a scan or a picture, with no lines in it to follow. Follow "
                                 "works on a PDF saved straight from CAD.");
    ui::setPressedLook(followBtn_, t.subTool() == SubTool::Follow);
    ui::setPressedLook(lineBtn_, t.subTool() == SubTool::Line);
    ui::setPressedLook(arcBtn_, t.subTool() == SubTool::Arc);
    const auto op = layer ? estimate::effectiveMillOp(*layer) : std::nullopt;
    // An operation with no cut set counts as a contour, while having no operation at all gives
    // false and hides the cutter row.
    const bool contour = op && op->cut.value_or(records::MillCut::Contour) == records::MillCut::Contour;
    // The side choice shows only when following lines for a milled contour; switching to Line or
    // Arc hides it but leaves the tracer's side as it was.
    cutterRow_->setVisible(m == Mode::MillProfile && contour && t.subTool() == SubTool::Follow);
    ui::setPressedLook(sideAuto_, t.side() == CutterSide::Auto);
    ui::setPressedLook(sideOut_, t.side() == CutterSide::Out);
    ui::setPressedLook(sideIn_, t.side() == CutterSide::In);
    undoRun_->setEnabled(!t.chain().empty());
    // Finish needs at least two entries in the chain. With one, Undo is enabled but Finish is not;
    // with two, both are.
    finishRun_->setEnabled(t.chain().size() >= 2);
    doneTrace_->setVisible(m == Mode::MillProfile);
    // Done needs an empty chain and at least one feature on the active layer, so a half-drawn
    // profile has to be finished or undone first. Finish and Done both name Enter, but their chain
    // conditions never hold together, so at most one is enabled.
    doneTrace_->setEnabled(t.chain().empty() && hasFeatures);
  }
}

}  // namespace quorrel::canvas
