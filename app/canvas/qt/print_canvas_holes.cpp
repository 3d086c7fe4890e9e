// Holes and the depth question: the hole picking group (all of a size or
// one at a time, done picking) and the depth form a new layer asks.
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "app/base/numbers.h"
#include "app/canvas/qt/print_canvas.h"
#include "app/canvas/qt/print_canvas_kit.h"
#include "app/store/factories.h"
#include "app/store/store_selectors.h"
#include "app/ui/buttons.h"
#include "app/ui/drag_to_move.h"
#include "app/ui/focus_and_select.h"
#include "app/ui/stored_value.h"
#include "app/ui/theme.h"

namespace quorrel::canvas {

void PrintCanvas::makeHoleGroup() {
  holeGroup_ = sheet(this, "HolePickingGroup", 420);
  holeGroup_->setAccessibleName("Hole picking");
  auto* lay = new QHBoxLayout(holeGroup_);
  lay->setContentsMargins(8, 6, 8, 8);
  allSize_ = new ui::PlainButton("All this size", holeGroup_);
  allSize_->setToolTip("One click picks every hole on the print the same size as the one clicked");
  oneAtATime_ = new ui::PlainButton("One at a time", holeGroup_);
  oneAtATime_->setToolTip("Each click picks only the hole clicked");
  donePicking_ = new ui::PlainButton("Done picking (Enter)", holeGroup_);
  donePicking_->setToolTip("Every hole for this operation is picked (Enter or right-click)");
  lay->addWidget(allSize_);
  lay->addWidget(oneAtATime_);
  lay->addWidget(donePicking_);
  connect(allSize_, &QPushButton::clicked, this, [this] { controller_->setAllThisSize(true); });
  connect(oneAtATime_, &QPushButton::clicked, this, [this] { controller_->setAllThisSize(false); });
  connect(donePicking_, &QPushButton::clicked, this, [this] { controller_->doneTracing(); });
  adopt(holeGroup_);
}

void PrintCanvas::makeDepthForm() {
  depthTitle_ = new QLabel;
  depthForm_ = floating(this, "DepthForm", 260, depthTitle_);
  auto* lay = new QVBoxLayout(depthForm_);
  lay->setContentsMargins(12, 10, 12, 10);
  depthTitle_->setStyleSheet("font-weight: bold;");
  depthTitle_->setWordWrap(true);
  auto* row = new QHBoxLayout;
  depthValue_ = new QLineEdit(depthForm_);
  depthValue_->setObjectName("DepthValue");
  depthValue_->setAccessibleName("Depth");
  depthUnit_ = unitLabel(new QLabel(depthForm_));
  auto* done = new ui::PrimaryButton("Done", depthForm_);
  row->addWidget(new QLabel("Depth", depthForm_));
  row->addWidget(depthValue_);
  row->addWidget(depthUnit_);
  row->addWidget(done);
  depthHint_ = wrapped("", depthForm_);
  ui::showsStored(depthTitle_, "layer.holes", [this] { return qs(controller_->depthFormTitle()); });
  bindLength(depthValue_, CanvasController::LengthForm::Depth, 0, "depth form.depth");
  lay->addWidget(titleRow(depthForm_, depthTitle_));
  lay->addLayout(row);
  lay->addWidget(depthHint_);
  auto enter = [this] { controller_->confirmDepth(); };
  connect(depthValue_, &QLineEdit::returnPressed, this, enter);
  connect(done, &QPushButton::clicked, this, enter);
  // A refusal shows until the text changes.
  connect(depthValue_, &QLineEdit::textEdited, this, [this] {
    if (controller_->local().depthForm && controller_->local().depthForm->refused)
      controller_->clearDepthRefusal();
  });
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), depthForm_);
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, this, [this] { controller_->cancelDepth(); });
  adopt(depthForm_);
}

void PrintCanvas::refreshHoleGroup() {
  const auto& c = *controller_;
  const auto layer = store::activeLayer(c.store());
  const bool showHoles = c.page() && c.pageCalibrated() && c.store().mode == Mode::Draw && layer &&
                         !layer->isLathe() && store::isHoleTool(layer->tool);
  if (showHoles && !holeGroup_) makeHoleGroup();
  if (holeGroup_) holeGroup_->setVisible(showHoles);
  if (showHoles) {
    const bool circles = std::any_of(c.page()->lines.begin(), c.page()->lines.end(),
                                     [](const geometry::PrintLine& l) { return l.circle.has_value(); });
    allSize_->setVisible(circles);
    oneAtATime_->setVisible(circles);
    ui::setPressedLook(allSize_, c.local().allThisSize);
    ui::setPressedLook(oneAtATime_, !c.local().allThisSize);
    donePicking_->setEnabled(!layer->features->empty());
  }
}

void PrintCanvas::refreshDepthForm() {
  auto& c = *controller_;
  const records::Layer* layer = c.depthFormLayer();
  if (!layer) {
    if (depthForm_) {
      depthForm_->hide();
      depthForm_->resetOffset();
    }
    depthFormFor_.reset();
    return;
  }
  if (!depthForm_) makeDepthForm();
  // A number past the deepest a file keeps is refused as it is typed.
  const std::string pastRange = c.formRefusal(CanvasController::LengthForm::Depth);
  const bool refused = c.local().depthForm->refused || !pastRange.empty();
  // A refused text is still in the field: a refusal shows until it changes.
  const std::string advice = !pastRange.empty() ? pastRange
                             : refused          ? base::decimalMarkAdvice(depthValue_->text().toStdString())
                                                : "";
  depthHint_->setText(!advice.empty() ? qs(advice)
                      : refused       ? "Type a depth greater than zero."
                                      : "Type the depth and press Enter. Esc to leave it for later.");
  depthHint_->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;")
                                .arg(ui::hex(refused ? ui::Token::Warn : ui::Token::InkSoft)));
  depthValue_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; padding: 2px 4px; }")
                                 .arg(ui::hex(refused ? ui::Token::Warn : ui::Token::Rule)));
  // Wrapped labels need their height for the form's fixed width.
  const auto fit = [this] {
    depthForm_->layout()->activate();
    depthForm_->resize(depthForm_->width(), depthForm_->layout()->totalHeightForWidth(depthForm_->width()));
  };
  // The title counts the holes picked so far, and the unit is the one the
  // depth is read in: both follow the store while the form is open.
  depthTitle_->setText(qs(c.depthFormTitle()));
  showUnit(depthUnit_);
  showLength(depthValue_, CanvasController::LengthForm::Depth, 0);
  if (depthFormFor_ == layer->id) {
    fit();
    return;
  }
  depthFormFor_ = layer->id;
  fit();
  // The form is taller than the room kept for it when its title and hint
  // wrap: it rises to stay whole inside the print.
  const int bottom = height() - 8 - depthForm_->height();
  depthForm_->placeAt({static_cast<int>(c.local().depthForm->x),
                       std::max(8, std::min(static_cast<int>(c.local().depthForm->y), bottom))});
  depthForm_->show();
  depthForm_->raise();
  // Again after the click that opened it has settled: focusAndSelect sees
  // to that.
  ui::focusAndSelect(depthValue_);
}

}  // namespace quorrel::canvas
