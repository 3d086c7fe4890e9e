// The scale boxes: the choice of two points or a circle, and the scale
// dialog that takes the true length of what was clicked.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/canvas/core/canvas_tools.h"
#include "app/canvas/qt/print_canvas.h"
#include "app/canvas/qt/print_canvas_kit.h"
#include "app/model/units.h"
#include "app/ui/buttons.h"
#include "app/ui/drag_to_move.h"
#include "app/ui/focus_and_select.h"
#include "app/ui/stored_value.h"
#include "app/ui/theme.h"

namespace quorrel::canvas {

// Runs once, on the first refresh that needs the group. The buttons only tell the controller which
// mode is wanted; their pressed look comes back from the controller's state in refreshMethodGroup.
void PrintCanvas::makeMethodGroup() {
  methodGroup_ = sheet(this, "ScaleMethodGroup", 260);
  auto* lay = new QVBoxLayout(methodGroup_);
  lay->setContentsMargins(8, 6, 8, 8);
  lay->addWidget(new QLabel("How to set the scale", methodGroup_));
  auto* row = new QHBoxLayout;
  twoPoints_ = new ui::PlainButton("Two points", methodGroup_);
  twoPoints_->setToolTip("Click the two ends of a dimension you know");
  aCircle_ = new ui::PlainButton("A circle", methodGroup_);
  aCircle_->setToolTip("Click a hole or a round outline, then type its diameter");
  row->addWidget(twoPoints_);
  row->addWidget(aCircle_);
  lay->addLayout(row);
  connect(twoPoints_, &QPushButton::clicked, this, [this] { controller_->setCircleScaleMode(false); });
  connect(aCircle_, &QPushButton::clicked, this, [this] { controller_->setCircleScaleMode(true); });
  adopt(methodGroup_);
}

// Builds the dialog once and leaves the text and the field label empty, since they depend on what
// was clicked. refreshScaleDialog fills them at each opening.
void PrintCanvas::makeScaleDialog() {
  auto* title = new QLabel("Set the scale");
  scaleDialog_ = floating(this, "ScaleDialog", 288, title);
  auto* lay = new QVBoxLayout(scaleDialog_);
  lay->setContentsMargins(14, 12, 14, 12);
  title->setStyleSheet("font-weight: bold; font-size: 14px;");
  scaleText_ = wrapped({}, scaleDialog_);
  scaleNote_ = wrapped(qs(kShortScaleNote), scaleDialog_);
  scaleNote_->setStyleSheet(QStringLiteral("color: %1;").arg(ui::hex(ui::Token::Warn)));
  scaleFieldLabel_ = new QLabel(scaleDialog_);
  auto* row = new QHBoxLayout;
  scaleValue_ = new QLineEdit(scaleDialog_);
  scaleValue_->setObjectName("ScaleValue");
  scaleUnit_ = new QLabel(scaleDialog_);
  row->addWidget(scaleValue_);
  row->addWidget(scaleUnit_);
  // Why the typed text does not set the scale, beside the field.
  scaleProblem_ = wrapped({}, scaleDialog_);
  scaleProblem_->setObjectName("ScaleProblem");
  scaleProblem_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(ui::hex(ui::Token::Warn)));
  scaleProblem_->hide();
  ui::showsStored(scaleUnit_, "units.length",
                  [this] { return qs(scaleUnitWord(controller_->store().units)); });
  auto* buttons = new QHBoxLayout;
  auto* cancel = new ui::PlainButton("Cancel", scaleDialog_);
  scaleSet_ = new ui::PrimaryButton("Set scale", scaleDialog_);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(scaleSet_);
  auto* foot = wrapped(qs(kScaleFootnote), scaleDialog_);
  foot->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(ui::hex(ui::Token::InkSoft)));
  for (QWidget* w : std::initializer_list<QWidget*>{titleRow(scaleDialog_, title), scaleText_, scaleNote_,
                                                    scaleFieldLabel_})
    lay->addWidget(w);
  lay->addLayout(row);
  lay->addWidget(scaleProblem_);
  lay->addLayout(buttons);
  lay->addWidget(foot);
  bindLength(scaleValue_, CanvasController::LengthForm::Scale, 0, "scale dialog.true length");
  auto confirm = [this] { controller_->confirmScale(); };
  // textChanged also fires for text set by code, not just for typing, so the button and the
  // problem line keep up with both. showScaleEntry uses scaleSet_ and scaleProblem_, which
  // therefore have to exist before this connection.
  connect(scaleValue_, &QLineEdit::textChanged, this, [this] { showScaleEntry(); });
  // Enter goes straight to confirmScale, even while the Set scale button is disabled.
  connect(scaleValue_, &QLineEdit::returnPressed, this, confirm);
  connect(scaleSet_, &QPushButton::clicked, this, confirm);
  connect(cancel, &QPushButton::clicked, this, [this] { controller_->cancelScale(); });
  adopt(scaleDialog_);
}

void PrintCanvas::refreshMethodGroup() {
  const auto& c = *controller_;
  const bool showMethods = c.page() && c.scaleMethodGroupShown();
  if (showMethods && !methodGroup_) makeMethodGroup();
  // The two buttons are made together with the group, so this one check covers them as well.
  if (methodGroup_) {
    methodGroup_->setVisible(showMethods);
    ui::setPressedLook(twoPoints_, !c.local().circleScaleMode);
    ui::setPressedLook(aCircle_, c.local().circleScaleMode);
  }
}

void PrintCanvas::refreshScaleDialog() {
  const auto& d = controller_->local().scaleDialog;
  // With no dialog in the controller's state, the box hides and forgets how far it was dragged.
  // Clearing scaleDialogShown_ makes the next opening fill, centre and focus it afresh.
  if (!d) {
    if (scaleDialog_) {
      scaleDialog_->hide();
      scaleDialog_->resetOffset();
    }
    scaleDialogShown_ = false;
    return;
  }
  if (!scaleDialog_) makeScaleDialog();
  // The unit follows the display units while the dialog is open: the typed
  // value is read in them.
  const records::Units units = controller_->store().units;
  scaleValue_->setPlaceholderText(units == records::Units::Mm ? "150" : "6.000");
  scaleUnit_->setText(qs(scaleUnitWord(units)));
  // The typed length follows the display units too.
  showLength(scaleValue_, CanvasController::LengthForm::Scale, 0);
  // Only the first refresh after opening gets here. Later ones leave position, focus and selection
  // alone, so a refresh in the middle of typing does not disturb the user.
  if (!scaleDialogShown_) {
    scaleDialogShown_ = true;
    scaleText_->setText(qs(scaleDialogText(d->circleCount)));
    scaleNote_->setVisible(d->isShort);
    scaleFieldLabel_->setText(d->circleCount ? "True diameter" : "True dimension");
    // The order matters: the problem line is settled first, then the dialog is sized, then centred
    // from that size. In a canvas 800 wide, a dialog 288 wide lands at x = 256.
    showScaleEntry();
    scaleDialog_->adjustSize();
    scaleDialog_->placeAt({(width() - scaleDialog_->width()) / 2, (height() - scaleDialog_->height()) / 2});
    scaleDialog_->show();
    scaleDialog_->raise();
    ui::focusAndSelect(scaleValue_);
    return;
  }
  showScaleEntry();
}

// Runs on each text change and each refresh. The text can still change when the controller has no
// scale dialog, hence the check.
void PrintCanvas::showScaleEntry() {
  const auto& d = controller_->local().scaleDialog;
  if (!d || !scaleDialog_) return;
  const std::string text = scaleValue_->text().toStdString();
  // The last argument is true only while the field holds exactly the text that was refused;
  // changing one character makes it false.
  const ScaleEntry e = scaleEntry(text, controller_->formRefusal(CanvasController::LengthForm::Scale),
                                  d->circleCount.has_value(), d->refusedText == text);
  // The button can be pressed only while the entry yields a value; otherwise its tooltip carries
  // what the entry waits for.
  scaleSet_->setEnabled(e.value.has_value());
  // Enabled, the button says nothing of its own.
  scaleSet_->setToolTip(qs(e.waitsFor));
  const QString problem = qs(e.problem);
  // Nothing to do when both the words and the hidden state already match, which spares a resize on
  // every keystroke.
  if (problem == scaleProblem_->text() && scaleProblem_->isHidden() == problem.isEmpty()) return;
  scaleProblem_->setText(problem);
  scaleProblem_->setHidden(problem.isEmpty());
  // While the dialog is still hidden, refreshScaleDialog sizes it itself just before placing it.
  if (scaleDialog_->isVisible()) scaleDialog_->adjustSize();
}

}  // namespace quorrel::canvas
