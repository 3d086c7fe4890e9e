/*
 * Draws one line of plain text, shortened to the room inside the frame. shownText() makes the cut
 * from the current width, font and mode; painting draws it, and updateTip() compares it with the
 * whole text to decide on a tooltip. So a change to any of these must refresh the tip, and one
 * that alters the wanted size must also tell the layout.
 */
#include "app/ui/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "app/ui/readouts.h"

namespace quorrel::ui {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QFrame(parent), text_(text) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  updateTip();
}

void ElidedLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  updateTip();
  update();
}

// The size hints do not depend on the mode, so the layout is not told.
void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
  mode_ = mode;
  updateTip();
  update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void ElidedLabel::setMaximumTextWidth(int width) {
  maxTextWidth_ = std::max(0, width);
  updateGeometry();
}

QString ElidedLabel::shownText() const {
  return fontMetrics().elidedText(text_, mode_, std::max(0, contentsRect().width()));
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  // The cap applies to the text before margins: 120 px of text capped at 80, with margins of 4
  // each side, asks for 88.
  int w = fm.horizontalAdvance(text_) + 1;
  if (maxTextWidth_ > 0) w = std::min(w, maxTextWidth_);
  const QMargins m = contentsMargins();
  return {w + m.left() + m.right(), fm.height() + m.top() + m.bottom()};
}

// Room for the "…" alone, so a long text does not stop a layout from narrowing the label.
QSize ElidedLabel::minimumSizeHint() const {
  const QFontMetrics fm = fontMetrics();
  const QMargins m = contentsMargins();
  return {fm.horizontalAdvance(QStringLiteral("…")) + m.left() + m.right(),
          fm.height() + m.top() + m.bottom()};
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  // An enabled label in an inactive window keeps the active colour.
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  p.drawText(contentsRect(), static_cast<int>(alignment_), shownText());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  updateTip();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    updateGeometry();
    updateTip();
  }
}

void ElidedLabel::updateTip() {
  setAccessibleDescription(text_);
  // The whole text may be a name from a file: shown as typed, never as markup.
  setToolTip(shownText() != text_ ? plainTip(text_) : QString());
}

}  // namespace quorrel::ui
