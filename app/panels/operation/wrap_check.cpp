/*
 * Pairs a check box without text with a separate label, because a QCheckBox does not wrap its own
 * text. A click on either part ends in the box's clicked signal, the one place that calls
 * onChange_, while the setters change the display without reporting. relaxWidths() is separate and
 * lets the fields and combo boxes under a widget become narrower.
 */
#include "app/panels/operation/wrap_check.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>

#include "app/ui/fields.h"

namespace quorrel::panels::operation {

WrapCheck::WrapCheck(const QString& label, QWidget* parent)
    : QWidget(parent), box_(new QCheckBox), label_(new QLabel(label)) {
  // The box has no text of its own, so a screen reader needs this name.
  box_->setAccessibleName(label);
  label_->setWordWrap(true);
  label_->setTextFormat(Qt::PlainText);
  label_->installEventFilter(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(box_, 0, Qt::AlignTop);
  row->addWidget(label_, 1);
  // Only a click reports; setChecked() from a refresh does not.
  connect(box_, &QCheckBox::clicked, this, [this](bool on) {
    if (onChange_) onChange_(on);
  });
}

void WrapCheck::setChecked(bool checked) {
  if (box_->isChecked() != checked) box_->setChecked(checked);
}

void WrapCheck::setText(const QString& text) {
  if (label_->text() != text) label_->setText(text);
}

bool WrapCheck::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_ && event->type() == QEvent::MouseButtonRelease && box_->isEnabled()) {
    // click() toggles the box and emits clicked, so the label reports just as the box does.
    box_->click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void relaxWidths(QWidget* root) {
  for (ui::NumberField* f : root->findChildren<ui::NumberField*>()) f->label()->setWordWrap(true);
  for (QComboBox* c : root->findChildren<QComboBox*>()) {
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(6);
  }
}

}  // namespace quorrel::panels::operation
