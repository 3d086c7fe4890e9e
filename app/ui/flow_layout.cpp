#include "app/ui/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace quorrel::ui {

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::setSpacings(int hSpacing, int vSpacing) {
  hSpacing_ = hSpacing;
  vSpacing_ = vSpacing;
  invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

void FlowLayout::addPinnedRight(QWidget* widget) {
  addWidget(widget);
  pinned_ = items_.back();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  if (items_.at(index) == pinned_) pinned_ = nullptr;
  return items_.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One row of everything: the width wanted when nothing has to wrap.
  int w = 0;
  int h = 0;
  int visible = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize s = item->sizeHint();
    w += s.width();
    h = std::max(h, s.height());
    ++visible;
  }
  if (visible > 1) w += hSpacing_ * (visible - 1);
  const QMargins m = contentsMargins();
  return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  // Items of one line share its height and are centred on it.
  QList<QPair<QLayoutItem*, QRect>> line;
  auto flush = [&] {
    if (apply) {
      for (const auto& [item, box] : line) {
        item->setGeometry(box.translated(0, (lineHeight - box.height()) / 2));
      }
    }
    line.clear();
  };
  // An item wider than a whole line that can wrap its content takes the
  // line's width and the height it needs at that width.
  auto sizeOf = [&area](const QLayoutItem* item) {
    QSize s = item->sizeHint();
    if (s.width() > area.width() && item->hasHeightForWidth() &&
        item->minimumSize().width() <= area.width()) {
      s = QSize(area.width(), item->heightForWidth(area.width()));
    }
    return s;
  };
  // The pinned item takes the right end of the first line when it fits
  // there beside at least the first item; the first line ends before it.
  const bool pin = pinned_ && !pinned_->isEmpty();
  const QSize pinSize = pin ? sizeOf(pinned_) : QSize();
  int right = area.right();
  if (pin) {
    line.append({pinned_, QRect(QPoint(area.right() + 1 - pinSize.width(), y), pinSize)});
    lineHeight = pinSize.height();
    right = area.right() - pinSize.width() - hSpacing_;
  }
  bool first = true;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty() || item == pinned_) continue;
    const QSize s = sizeOf(item);
    // A pinned item that leaves no room for the first one goes at the left.
    if (first && pin && s.width() > right - area.x() + 1) {
      line.first().second.moveLeft(area.x());
      right = area.right();
      x = area.x();
      flush();
      y += lineHeight + vSpacing_;
      lineHeight = 0;
    }
    first = false;
    if (x > area.x() && x + s.width() > right + 1) {
      flush();
      x = area.x();
      y += lineHeight + vSpacing_;
      lineHeight = 0;
      right = area.right();
    }
    line.append({item, QRect(QPoint(x, y), s)});
    x += s.width() + hSpacing_;
    lineHeight = std::max(lineHeight, s.height());
  }
  flush();
  const QMargins m = contentsMargins();
  return y + lineHeight - rect.y() + m.bottom();
}

}  // namespace quorrel::ui
