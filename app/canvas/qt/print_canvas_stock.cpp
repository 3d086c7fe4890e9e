// The stock forms: the size form a new stock box opens, and the dimension
// dialog that sets a stock shape's size or its distance from a point.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/canvas/core/canvas_tools.h"
#include "app/canvas/qt/print_canvas.h"
#include "app/canvas/qt/print_canvas_kit.h"
#include "app/ui/buttons.h"
#include "app/ui/drag_to_move.h"
#include "app/ui/fields.h"
#include "app/ui/focus_and_select.h"
#include "app/ui/theme.h"

namespace quorrel::canvas {

using LengthForm = CanvasController::LengthForm;

void PrintCanvas::makeSizeForm() {
  // The tuple holds two fields and then two labels of the same types, so swapping names here would
  // still compile and quietly mix them up.
  std::tie(sizeForm_, sizeLength_, sizeWidth_, sizeUnit_, sizeProblem_) =
      sizePairForm(this, "StockSizeForm", 460, "Stock size", {"StockLength", "Stock length, left to right"},
                   {"StockWidth", "Stock width, up and down"}, 0,
                   "Left to right, then up and down. Type the blank size, Tab between them, Enter when done. "
                   "Esc keeps it as drawn.",
                   [this] { controller_->confirmStockSize(); });
  // The index 0 or 1 says which of the form's two lengths a field stands for; refreshStockForms
  // must pass the same indexes to showLength.
  bindLength(sizeLength_, LengthForm::StockSize, 0, "stock size form.length");
  bindLength(sizeWidth_, LengthForm::StockSize, 1, "stock size form.width");
  unitLabel(sizeUnit_);
  adopt(sizeForm_);
}

// One dialog serves both kinds of request. The distance controls are built once and hidden for a
// size request; the size rows differ by shape, so refreshStockForms makes them for each request.
void PrintCanvas::makeDimDialog() {
  dimTitle_ = new QLabel;
  dimDialog_ = floating(this, "StockDimensionDialog", 320, dimTitle_);
  auto* lay = new QVBoxLayout(dimDialog_);
  lay->setContentsMargins(14, 12, 14, 12);
  dimTitle_->setStyleSheet("font-weight: bold; font-size: 14px;");
  dimText_ = wrapped({}, dimDialog_);
  dimDistanceBox_ = new QFrame(dimDialog_);
  auto* dl = new QVBoxLayout(dimDistanceBox_);
  dl->setContentsMargins(0, 0, 0, 0);
  dimAxis_ = new ui::DropDown(dimDistanceBox_);
  dimAxis_->setAccessibleName("Measured");
  // The item order must match geometry::Axis: the index is cast to an axis when the user picks
  // one, and the axis back to an index in showStockRequest.
  dimAxis_->addItems({"Across (horizontal)", "Up and down (vertical)", "Point to point"});
  auto* distanceRow = new QHBoxLayout;
  dimDistance_ = new QLineEdit(dimDistanceBox_);
  dimDistance_->setObjectName("StockDistance");
  dimDistance_->setAccessibleName("Distance");
  dimDistanceUnit_ = unitLabel(new QLabel(dimDistanceBox_));
  distanceRow->addWidget(dimDistance_, 1);
  distanceRow->addWidget(dimDistanceUnit_);
  dimOtherSide_ = new QCheckBox("Put it on the other side of the first point", dimDistanceBox_);
  dl->addWidget(new QLabel("Measured", dimDistanceBox_));
  dl->addWidget(dimAxis_);
  dl->addWidget(new QLabel("Distance", dimDistanceBox_));
  dl->addLayout(distanceRow);
  dl->addWidget(dimOtherSide_);
  // Starts empty and gets its place in the dialog below, between the distance box and the problem
  // line.
  dimSizeBox_ = new QVBoxLayout;
  dimProblem_ = problemLabel(dimDialog_);
  auto* buttons = new QHBoxLayout;
  auto* cancel = new ui::PlainButton("Cancel", dimDialog_);
  dimApply_ = new ui::PrimaryButton("Apply", dimDialog_);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(dimApply_);
  lay->addWidget(titleRow(dimDialog_, dimTitle_));
  lay->addWidget(dimText_);
  lay->addWidget(dimDistanceBox_);
  lay->addLayout(dimSizeBox_);
  lay->addWidget(dimProblem_);
  lay->addLayout(buttons);
  bindLength(dimDistance_, LengthForm::Dimension, 0, "stock dimension dialog.distance");
  connect(dimAxis_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Setting the index from code emits this signal too. While refreshing_ is set, such a change
    // is not sent back to the controller as if the user had made it.
    if (!refreshing_) controller_->setRequestAxis(static_cast<geometry::Axis>(i));
  });
  connect(cancel, &QPushButton::clicked, this, [this] { controller_->cancelStockRequest(); });
  connect(dimApply_, &QPushButton::clicked, this, [this] {
    // The request is read at the click, not captured, because the same dialog is used again for
    // other shapes and kinds.
    const auto& req = controller_->local().stockRequest;
    if (!req) return;
    if (req->kind == StockRequest::Kind::Dist) {
      controller_->applyStockDistance(dimOtherSide_->isChecked());
    } else {
      controller_->applyStockSize();
    }
  });
  // Enter goes through the button, and click() does nothing on a disabled one, so Enter cannot
  // apply what Apply refuses.
  connect(dimDistance_, &QLineEdit::returnPressed, dimApply_, &QPushButton::click);
  adopt(dimDialog_);
}

// Handles two independent forms. The size form's part runs through to the end, while the dimension
// dialog's part returns early, so anything added for both has to come before it.
void PrintCanvas::refreshStockForms() {
  auto& c = *controller_;
  // Stock size form.
  const SketchShape* box = c.stockSizeShape();
  if (!box) {
    if (sizeForm_) {
      sizeForm_->hide();
      sizeForm_->resetOffset();
    }
    // Forgetting the shape makes the form place itself and take focus again, even if it next opens
    // for the same one.
    sizeFormFor_.reset();
  } else {
    if (!sizeForm_) makeSizeForm();
    // The lengths and their unit follow the display units while it is open.
    showLength(sizeLength_, LengthForm::StockSize, 0);
    showLength(sizeWidth_, LengthForm::StockSize, 1);
    showUnit(sizeUnit_);
    markSizes(sizeLength_, sizeWidth_, sizeProblem_, LengthForm::StockSize);
    // As wide as it may be in the print, its hint wrapped to that width.
    const int wide = std::clamp(width() - 16, 240, 460);
    // The width is fixed, so resize alone could not change it. A canvas 400 wide gives 384, one
    // 1000 wide gives 460, and one 200 wide gives the minimum of 240.
    if (sizeForm_->width() != wide) sizeForm_->setFixedWidth(wide);
    // The problem line may just have appeared or gone; activating the layout brings it up to date
    // before its height is asked for.
    sizeForm_->layout()->activate();
    sizeForm_->resize(wide, sizeForm_->layout()->totalHeightForWidth(wide));
    // True at opening and when the form passes to another shape. Other refreshes leave the form
    // where the user dragged it, with the focus untouched.
    if (sizeFormFor_ != c.local().stockSizeForm->shapeId) {
      sizeFormFor_ = c.local().stockSizeForm->shapeId;
      sizeForm_->placeAt(
          {static_cast<int>(c.local().stockSizeForm->x), static_cast<int>(c.local().stockSizeForm->y)});
      sizeForm_->show();
      sizeForm_->raise();
      // Again after the click that opened it has settled, unless a key
      // came first: focusAndSelect sees to that.
      ui::focusAndSelect(sizeLength_);
    }
  }
  // Stock dimension dialog.
  const SketchShape* shape = c.stockRequestShape();
  if (!shape) {
    if (dimDialog_) {
      dimDialog_->hide();
      dimDialog_->resetOffset();
    }
    dimFor_.reset();
    return;
  }
  const auto& req = *c.local().stockRequest;
  const bool dist = req.kind == StockRequest::Kind::Dist;
  // The suffix separates the two kinds for one shape: "s1:d" and "s1:s" differ, so going from
  // distance to size rebuilds the dialog.
  const std::string key = req.entityId + (dist ? ":d" : ":s");
  if (dimFor_ != key) {
    dimFor_ = key;
    if (!dimDialog_) makeDimDialog();
    // The old size rows leave the layout now, before the dialog is sized;
    // they are deleted once their events are done.
    for (auto* e : dimSizes_) {
      // lengths_ is keyed by the field's pointer, so the entry has to go before the field is
      // deleted with its row.
      lengths_.erase(e);
      QWidget* row = e->parentWidget();
      dimSizeBox_->removeWidget(row);
      // Out of the layout, the row is still a child of the dialog and would stay painted at its
      // old place until deleted.
      row->hide();
      row->deleteLater();
    }
    dimSizes_.clear();
    // The unit labels die with their rows. Both lists are emptied together because
    // showStockRequest walks them by one index.
    dimSizeUnits_.clear();
    dimDistanceBox_->setVisible(dist);
    QLineEdit* first = nullptr;
    if (dist) {
      dimTitle_->setText("Set the distance");
      dimText_->setText("The stock shape moves so it sits this far from the first point you clicked.");
      // The tick belongs to a single request and must not carry over to the next.
      dimOtherSide_->setChecked(false);
      first = dimDistance_;
    } else {
      dimTitle_->setText("Set the size");
      dimText_->setText(
          shape->kind == records::ShapeKind::Line
              ? "Type the real size of this stock shape. The line keeps its first point and direction."
              : "Type the real size of this stock shape. It stays centered where it is.");
      const auto fields = sizeFields(*shape);
      // The position i ties everything together: the bound length, the entry in dimSizes_ and the
      // unit label in dimSizeUnits_ all use it.
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& f = fields[i];
        auto* row = new QWidget(dimDialog_);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* e = new QLineEdit(row);
        e->setObjectName(qs("Size-" + f.key));
        e->setAccessibleName(qs(f.label));
        bindLength(e, LengthForm::Dimension, i, "stock dimension dialog.size");
        h->addWidget(new QLabel(qs(f.label), row));
        h->addWidget(e);
        dimSizeUnits_.push_back(unitLabel(new QLabel(row)));
        h->addWidget(dimSizeUnits_.back());
        dimSizeBox_->addWidget(row);
        dimSizes_.push_back(e);
        connect(e, &QLineEdit::returnPressed, dimApply_, &QPushButton::click);
        if (!first) first = e;
      }
    }
    // Values and the problem line go in before the dialog is sized, as showStockRequest resizes
    // only a dialog already on screen.
    showStockRequest();
    dimDialog_->adjustSize();
    dimDialog_->placeAt({(width() - dimDialog_->width()) / 2, (height() - dimDialog_->height()) / 2});
    dimDialog_->show();
    dimDialog_->raise();
    if (first) ui::focusAndSelect(first);
    return;
  }
  // Same request as before: only the values, units and problem line are brought up to date, and
  // position and focus stay.
  showStockRequest();
}

// Needs a current request and a built dialog; refreshStockForms makes sure of both before calling.
void PrintCanvas::showStockRequest() {
  auto& c = *controller_;
  const auto& req = *c.local().stockRequest;
  const bool dist = req.kind == StockRequest::Kind::Dist;
  // The fields and their unit follow the display units while it is open.
  bool valid = !req.fields.empty();
  // With no fields, valid is already false, which disables Apply and also stops the distance check
  // before it reads fields[0].
  if (dist) {
    dimAxis_->setCurrentIndex(static_cast<int>(req.axis));
    showLength(dimDistance_, LengthForm::Dimension, 0);
    showUnit(dimDistanceUnit_);
    // A distance of 0 lines the edge up with the point.
    valid = valid && req.fields[0].inches && *req.fields[0].inches >= 0;
  } else {
    for (std::size_t i = 0; i < dimSizes_.size(); ++i) {
      showLength(dimSizes_[i], LengthForm::Dimension, i);
      showUnit(dimSizeUnits_[i]);
    }
    // Unlike a distance, a size of 0 is refused, and one missing or bad value is enough to disable
    // Apply.
    for (const auto& f : req.fields) valid = valid && f.inches && *f.inches > 0;
  }
  dimApply_->setEnabled(valid);
  // showProblem stands first because it has to run even while the dialog is hidden; only the
  // resize depends on visibility.
  if (showProblem(dimProblem_, qs(c.formRefusal(LengthForm::Dimension))) && dimDialog_->isVisible())
    dimDialog_->adjustSize();
}

}  // namespace quorrel::canvas
