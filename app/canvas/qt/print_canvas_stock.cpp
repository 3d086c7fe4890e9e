// The stock forms: the size form a new stock box opens, and the dimension
// dialog that sets a stock shape's size or its distance from a point.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/base/numbers.h"
#include "app/canvas/core/canvas_tools.h"
#include "app/canvas/qt/print_canvas.h"
#include "app/canvas/qt/print_canvas_kit.h"
#include "app/model/units.h"
#include "app/ui/buttons.h"
#include "app/ui/drag_to_move.h"
#include "app/ui/fields.h"
#include "app/ui/focus_and_select.h"
#include "app/ui/theme.h"

namespace quorrel::canvas {

void PrintCanvas::makeSizeForm() {
  std::tie(sizeForm_, sizeLength_, sizeWidth_, sizeUnit_) =
      sizePairForm(this, "StockSizeForm", 460, "Stock size", {"StockLength", "Stock length, left to right"},
                   {"StockWidth", "Stock width, up and down"}, 0,
                   "Left to right, then up and down. Type the blank size, Tab between them, Enter when done. "
                   "Esc keeps it as drawn.",
                   [this](const std::string& length, const std::string& width) {
                     controller_->confirmStockSize(length, width);
                   });
  adopt(sizeForm_);
}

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
  dimAxis_->addItems({"Across (horizontal)", "Up and down (vertical)", "Point to point"});
  dimDistance_ = new QLineEdit(dimDistanceBox_);
  dimDistance_->setObjectName("StockDistance");
  dimOtherSide_ = new QCheckBox("Put it on the other side of the first point", dimDistanceBox_);
  dl->addWidget(new QLabel("Measured", dimDistanceBox_));
  dl->addWidget(dimAxis_);
  dl->addWidget(new QLabel("Distance", dimDistanceBox_));
  dl->addWidget(dimDistance_);
  dl->addWidget(dimOtherSide_);
  dimSizeBox_ = new QVBoxLayout;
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
  lay->addLayout(buttons);
  connect(dimAxis_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (refreshing_) return;
    const auto axis = static_cast<geometry::Axis>(i);
    showValue(dimDistance_, qs(controller_->requestDistanceText(axis)), controller_->requestDistance(axis));
  });
  connect(dimDistance_, &QLineEdit::textChanged, this, [this](const QString& t) {
    const auto v = parseNumber(t.toStdString());
    dimApply_->setEnabled(v && *v >= 0);
  });
  connect(cancel, &QPushButton::clicked, this, [this] { controller_->cancelStockRequest(); });
  connect(dimApply_, &QPushButton::clicked, this, [this] {
    const auto& req = controller_->local().stockRequest;
    if (!req) return;
    if (req->kind == StockRequest::Kind::Dist) {
      controller_->applyStockDistance(valueOf(dimDistance_),
                                      static_cast<geometry::Axis>(dimAxis_->currentIndex()),
                                      dimOtherSide_->isChecked());
    } else {
      std::vector<std::string> values;
      for (auto* e : dimSizes_) values.push_back(valueOf(e));
      controller_->applyStockSize(values);
    }
  });
  connect(dimDistance_, &QLineEdit::returnPressed, dimApply_, &QPushButton::click);
  adopt(dimDialog_);
}

void PrintCanvas::refreshStockForms() {
  auto& c = *controller_;
  const bool mm = c.store().units == records::Units::Mm;
  const auto& unit = model::unitOf(model::QuantityKind::Length, c.store().units);
  const int dp = readoutDecimals(c.store().units);
  // Stock size form.
  const SketchShape* box = c.stockSizeShape();
  if (!box) {
    if (sizeForm_) {
      sizeForm_->hide();
      sizeForm_->resetOffset();
    }
    sizeFormFor_.reset();
  } else if (sizeFormFor_ != c.local().stockSizeForm->shapeId) {
    if (!sizeForm_) makeSizeForm();
    sizeFormFor_ = c.local().stockSizeForm->shapeId;
    const auto drawn = *c.stockSizeDrawn();
    showValue(sizeLength_, qs(base::fixedText(drawn.first, dp)), drawn.first);
    showValue(sizeWidth_, qs(base::fixedText(drawn.second, dp)), drawn.second);
    sizeUnit_->setText(qs(unit.label));
    sizeForm_->adjustSize();
    sizeForm_->placeAt(
        {static_cast<int>(c.local().stockSizeForm->x), static_cast<int>(c.local().stockSizeForm->y)});
    sizeForm_->show();
    sizeForm_->raise();
    // Again after the click that opened it has settled.
    ui::focusAndSelect(sizeLength_);
    for (int ms : {60, 200}) {
      QTimer::singleShot(ms, sizeLength_, [this] {
        if (sizeForm_->isVisible()) ui::focusAndSelect(sizeLength_);
      });
    }
  }
  (void)mm;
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
  const std::string key = req.entityId + (req.kind == StockRequest::Kind::Dist ? ":d" : ":s");
  if (dimFor_ == key) return;
  dimFor_ = key;
  if (!dimDialog_) makeDimDialog();
  for (auto* e : dimSizes_) e->parentWidget()->deleteLater();
  dimSizes_.clear();
  const bool dist = req.kind == StockRequest::Kind::Dist;
  dimDistanceBox_->setVisible(dist);
  QLineEdit* first = nullptr;
  if (dist) {
    dimTitle_->setText("Set the distance");
    dimText_->setText("The stock shape moves so it sits this far from the first point you clicked.");
    const auto axis = geometry::dimensionAxis(*shape, req.p1, req.p2);
    dimAxis_->setCurrentIndex(static_cast<int>(axis));
    showValue(dimDistance_, qs(c.requestDistanceText(axis)), c.requestDistance(axis));
    dimOtherSide_->setChecked(false);
    first = dimDistance_;
  } else {
    dimTitle_->setText("Set the size");
    dimText_->setText(
        shape->kind == records::ShapeKind::Line
            ? "Type the real size of this stock shape. The line keeps its first point and direction."
            : "Type the real size of this stock shape. It stays centered where it is.");
    const double ppi = c.stockRequestScale();
    for (const auto& f : sizeFields(*shape)) {
      auto* row = new QWidget(dimDialog_);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      auto* e = new QLineEdit(row);
      showValue(e, qs(dialogValueText(f.pageValue, ppi, c.store().units)), f.pageValue / ppi * unit.factor);
      e->setObjectName(qs("Size-" + f.key));
      h->addWidget(new QLabel(qs(f.label), row));
      h->addWidget(e);
      h->addWidget(new QLabel(qs(unit.label), row));
      dimSizeBox_->addWidget(row);
      dimSizes_.push_back(e);
      connect(e, &QLineEdit::textChanged, this, [this] {
        bool ok = true;
        for (auto* x : dimSizes_) ok = ok && parsePositive(x->text().toStdString()).has_value();
        dimApply_->setEnabled(ok);
      });
      connect(e, &QLineEdit::returnPressed, dimApply_, &QPushButton::click);
      if (!first) first = e;
    }
    dimApply_->setEnabled(true);
  }
  dimDialog_->adjustSize();
  dimDialog_->placeAt({(width() - dimDialog_->width()) / 2, (height() - dimDialog_->height()) / 2});
  dimDialog_->show();
  dimDialog_->raise();
  if (first) ui::focusAndSelect(first);
}

}  // namespace quorrel::canvas
