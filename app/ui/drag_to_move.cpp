/*
 * Lets the user drag a frame away from its home position. The frame stands at home plus offset:
 * placeAt() changes the home and a drag changes the offset, so placing it again keeps the user's
 * shift. A left press starts the drag, moves go through setOffset(), which also emits the signal,
 * and the release ends it.
 */
#include "app/ui/drag_to_move.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/ui/theme.h"

namespace quorrel::ui {

namespace {

// Presses on these keep their own meaning and never start a drag.
bool isControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

}  // namespace

DragToMove::DragToMove(QWidget* parent) : QFrame(parent) {
  setCursor(Qt::SizeAllCursor);
  setToolTip(QStringLiteral("Drag to move this out of the way"));
}

void DragToMove::resetOffset() { setOffset({}); }

void DragToMove::placeAt(const QPoint& home) {
  home_ = home;
  homeSet_ = true;
  move(home_ + offset_);
}

void DragToMove::setOffset(const QPoint& offset) {
  if (offset == offset_) return;
  const QPoint shift = offset - offset_;
  offset_ = offset;
  // Before the first placeAt() there is no home to count from, so the frame shifts from where it
  // stands: from offset (0,0) to (5,0) it moves 5 to the right.
  move(homeSet_ ? home_ + offset_ : pos() + shift);
  emit offsetChanged(offset_);
}

void DragToMove::mousePressEvent(QMouseEvent* event) {
  event->accept();  // never on to the view under the box
  if (event->button() != Qt::LeftButton) return;
  // The child found may be an inner part of a control, such as a text edit's viewport, so its
  // parents are tested up to the frame. On bare frame the loop does not run and the drag starts.
  for (const QWidget* w = childAt(event->position().toPoint()); w && w != this; w = w->parentWidget()) {
    if (isControl(w)) return;
  }
  dragging_ = true;
  // Global, because the frame moves with the pointer and local positions would shift under it.
  pressGlobal_ = event->globalPosition().toPoint();
  pressOffset_ = offset_;
}

void DragToMove::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // Pressed at (500,300) with offset (10,0), a pointer at (520,290) gives offset (30,-10).
  if (dragging_) setOffset(pressOffset_ + event->globalPosition().toPoint() - pressGlobal_);
}

void DragToMove::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

// Qt's default handler passes a double click on as a press, which would start a drag.
void DragToMove::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

DragGrip::DragGrip(QWidget* parent) : QWidget(parent) {
  // Mouse events pass through to the frame, so a press on the grip drags it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QSize DragGrip::sizeHint() const {
  return {fontMetrics().horizontalAdvance(QStringLiteral("⠿")) + 2, fontMetrics().height()};
}

void DragGrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(color(Token::InkSoft));
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, QStringLiteral("⠿"));
}

}  // namespace quorrel::ui
