/*
 * Turns mouse drags on a thin bar into resize requests without resizing anything itself. A left
 * press stores the pointer position and the current size, moves report that stored size with the
 * travel since the press, and the release ends the drag. The owner applies the size, which may
 * move the handle under the pointer.
 */
#include "app/ui/splitter_handle.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "app/ui/theme.h"

namespace quorrel::ui {

SplitterHandle::SplitterHandle(Qt::Orientation axis, const QString& label, std::function<int()> currentSize,
                               QWidget* parent)
    : QWidget(parent), axis_(axis), currentSize_(std::move(currentSize)) {
  setAccessibleName(label);
  setToolTip(label + ". Drag to resize, double-click to reset.");
  if (axis_ == Qt::Horizontal) {
    setFixedWidth(kThickness);
    setCursor(Qt::SplitHCursor);
  } else {
    setFixedHeight(kThickness);
    setCursor(Qt::SplitVCursor);
  }
}

int SplitterHandle::along(const QPointF& globalPos) const {
  // Global coordinates: the handle itself moves while its panel resizes.
  return static_cast<int>(std::lround(axis_ == Qt::Horizontal ? globalPos.x() : globalPos.y()));
}

void SplitterHandle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The drag counts as well as the hover, since the pointer can run off the thin bar while the
  // button is held.
  p.fillRect(rect(), (hovered_ || dragging_) ? color(Token::Rule) : color(Token::Plate));
  p.setPen(color(Token::Rule));
  if (axis_ == Qt::Horizontal) {
    p.drawLine(width() / 2, 0, width() / 2, height());
  } else {
    p.drawLine(0, height() / 2, width(), height() / 2);
  }
}

void SplitterHandle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging_ = true;
  startCoord_ = along(event->globalPosition());
  // Without a size callback the drag starts from 0.
  startSize_ = currentSize_ ? currentSize_() : 0;
  update();
  event->accept();
}

void SplitterHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseMoveEvent(event);
  // The travel is the total since the press, not a step, so clamping by the receiver adds no
  // drift: pressed at 300 with size 184, moves to 340 and 320 report (184, 40) and (184, 20).
  emit sizeDragged(startSize_, along(event->globalPosition()) - startCoord_);
  event->accept();
}

void SplitterHandle::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragging_) {
    dragging_ = false;
    update();
  }
  event->accept();
}

void SplitterHandle::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  emit resetRequested();
  event->accept();
}

void SplitterHandle::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void SplitterHandle::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

}  // namespace quorrel::ui
