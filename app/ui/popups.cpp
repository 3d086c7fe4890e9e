#include "app/ui/popups.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/ui/scaled_panel.h"
#include "app/ui/theme.h"
#include "app/ui/window_manners.h"

namespace quorrel::ui {

namespace {

// Below the anchor, moved back onto its screen where it would run off.
QPoint placeUnder(const QWidget* anchor, QSize size) {
  QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
  if (const QScreen* screen = anchor->screen()) {
    const QRect area = screen->availableGeometry();
    if (at.y() + size.height() > area.bottom())
      at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - size.height());
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
  }
  return at;
}

// The height a popup of `w` may take: no taller than its window, nor than
// the room on its screen.
int mostPopupHeight(const QWidget* w) {
  int most = w->window()->height();
  if (const QScreen* screen = w->screen()) most = std::min(most, screen->availableGeometry().height());
  return most;
}

}  // namespace

DropList::DropList(QWidget* anchor)
    : QFrame(anchor, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      anchor_(anchor),
      list_(new QListWidget) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setProperty("role", "droplist");
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setWordWrap(true);
  list_->setTextElideMode(Qt::ElideNone);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const QString text = item->text();
    hide();
    emit picked(text);
  });
}

DropList::~DropList() { dropMannerRules(this); }

void DropList::setItems(const QStringList& items) {
  if (items == this->items()) return;
  list_->clear();
  list_->addItems(items);
}

QStringList DropList::items() const {
  QStringList out;
  for (int i = 0; i < list_->count(); ++i) out << list_->item(i)->text();
  return out;
}

void DropList::openUnder() {
  if (!anchor_) return;
  const UiScale scale = scaleOf(anchor_);
  setSubtreeScale(this, scale);
  list_->ensurePolished();
  // Each row wraps to the list's width, so a long name or the line that
  // says nothing matches reads whole however narrow the panel is.
  const int frame = 2 * list_->frameWidth();
  const int pad = scale.px(6);
  const int most = scale.px(kMaxListHeight);
  const QFontMetrics metrics(list_->font());
  auto rowHeights = [&](int textWidth) {
    std::vector<int> out;
    for (int i = 0; i < list_->count(); ++i) {
      const QRect r = metrics.boundingRect(QRect(0, 0, std::max(1, textWidth), 100000), Qt::TextWordWrap,
                                           list_->item(i)->text());
      out.push_back(r.height() + 2 * scale.px(3) + 2);
    }
    return out;
  };
  const int inner = anchor_->width() - frame;
  std::vector<int> heights = rowHeights(inner - 2 * pad);
  int total = 0;
  for (int h : heights) total += h;
  // Past the most it may be, a scroll bar takes its width from the rows.
  const int across = total + frame > most ? inner - list_->verticalScrollBar()->sizeHint().width() : inner;
  if (across != inner) {
    heights = rowHeights(across - 2 * pad);
    total = 0;
    for (int h : heights) total += h;
  }
  for (int i = 0; i < list_->count(); ++i)
    list_->item(i)->setSizeHint(QSize(across, heights[static_cast<std::size_t>(i)]));
  const int rowHeight = heights.empty() ? scale.px(20) : heights.front();
  const int h = std::min(most, total + frame);
  const QSize size(anchor_->width(), std::max(h, rowHeight));
  resize(size);
  move(placeUnder(anchor_, size));
  show();
  raise();
  if (!filtering_) {
    filtering_ = true;
    addMannerRule(this, MannerStage::Watch,
                  {QEvent::MouseButtonPress, QEvent::Move, QEvent::Resize, QEvent::FocusOut},
                  [this](QObject* watched, QEvent* event) { return watch(watched, event); });
    // Before the views' keys: Escape is the list's while it is open, wherever
    // the focus is in its window.
    addMannerRule(this, MannerStage::Gate, {QEvent::KeyPress, QEvent::ShortcutOverride},
                  [this](QObject* watched, QEvent* event) { return watch(watched, event); });
  }
}

void DropList::moveCurrent(int step) {
  const int n = list_->count();
  if (n == 0) return;
  const int row =
      list_->currentRow() < 0 ? (step > 0 ? 0 : n - 1) : std::clamp(list_->currentRow() + step, 0, n - 1);
  list_->setCurrentRow(row);
}

bool DropList::pickCurrent() {
  QListWidgetItem* item = list_->currentItem();
  // A line that only tells something is not a choice.
  if (!isVisible() || !item || !(item->flags() & Qt::ItemIsEnabled)) return false;
  const QString text = item->text();
  hide();
  emit picked(text);
  return true;
}

bool DropList::isInside(const QWidget* w) const {
  for (const QWidget* x = w; x; x = x->parentWidget()) {
    if (x == this || x == anchor_ || (extra_ && x == extra_)) return true;
  }
  return false;
}

bool DropList::watch(QObject* watched, QEvent* event) {
  const auto type = event->type();
  auto* w = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
  if (type == QEvent::MouseButtonPress && w && !isInside(w)) {
    hide();
  } else if (type == QEvent::FocusOut && w && isInside(w) && !isInside(QApplication::focusWidget()) &&
             QApplication::activeWindow() != this) {
    // The keys now go elsewhere: a list left open would hang over the box
    // they change, unseen.
    hide();
  } else if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && w && anchor_ &&
             w->window() == anchor_->window() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
             static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
    // Escape closes the list first, and does nothing else: the window's own
    // Escape (leaving a tool) waits for the next one.
    event->accept();
    if (type == QEvent::KeyPress) hide();
    return true;
  } else if ((type == QEvent::Move || type == QEvent::Resize) && anchor_ && watched->isWidgetType() &&
             (watched == anchor_ || static_cast<QWidget*>(watched)->isAncestorOf(anchor_))) {
    follow();
  }
  return false;
}

void DropList::follow() {
  // Under its box wherever the box goes (a panel scrolled, the window
  // moved); closed once the box is not whole in sight, so it never lies
  // over other fields.
  for (const QWidget* w = anchor_; w && !w->isWindow(); w = w->parentWidget()) {
    const QWidget* p = w->parentWidget();
    if (!p->rect().contains(QRect(anchor_->mapTo(p, QPoint(0, 0)), anchor_->size()))) {
      hide();
      return;
    }
  }
  move(placeUnder(anchor_, size()));
}

bool DropList::event(QEvent* event) {
  // A window system that activates it anyway (it asks not to be) gets the
  // box's window back at once: the keys belong to the box.
  if (event->type() == QEvent::WindowActivate && anchor_) anchor_->window()->activateWindow();
  return QFrame::event(event);
}

void DropList::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  if (filtering_) {
    filtering_ = false;
    dropMannerRules(this);
  }
}

Popover::Popover(QWidget* anchor) : QFrame(anchor, Qt::Popup), anchor_(anchor) {
  setProperty("role", "popup");
  body_ = new QVBoxLayout(this);
}

void Popover::openUnder() {
  if (!anchor_) return;
  const UiScale scale = scaleOf(anchor_);
  setSubtreeScale(this, scale);
  body_->setContentsMargins(scale.px(8), scale.px(8), scale.px(8), scale.px(8));
  body_->setSpacing(scale.px(4));
  fitContent();
  show();
}

void Popover::fitContent() {
  if (!anchor_) return;
  ensurePolished();
  body_->activate();
  // The height for the width it will have: its natural height is that of
  // one long line of the rows that wrap.
  const int w = std::clamp(sizeHint().width(), minimumWidth(), maximumWidth());
  const int h = body_->hasHeightForWidth() ? body_->totalHeightForWidth(w) : body_->totalSizeHint().height();
  const QSize size(
      w, std::clamp(std::max(h, body_->totalMinimumSize().height()), minimumHeight(),
                    std::min(maximumHeight(), std::max(minimumHeight(), mostPopupHeight(anchor_)))));
  resize(size);
  move(placeUnder(anchor_, size));
}

void fitDropDownList(QComboBox* box) {
  QAbstractItemView* view = box->view();
  QWidget* list = view ? view->window() : nullptr;
  if (!list || list == box->window() || !list->isVisible()) return;
  // Qt lays the list out on a later turn: now, so its parts can be measured.
  QLayout* layout = list->layout();
  if (layout) layout->activate();
  int rows = 0;
  int firstRow = 0;
  for (int i = 0; i < box->count(); ++i) {
    const int h = view->visualRect(box->model()->index(i, box->modelColumn())).height();
    if (firstRow == 0) firstRow = h;
    rows += h;
  }
  // The scroll arrows of a list too short for its rows: what its layout
  // holds besides the view. Whatever else lies over the list (the focus
  // ring) takes no room from it.
  QList<QWidget*> arrows;
  int arrowsShown = 0;
  int arrowsRoom = 0;
  for (int i = 0; layout && i < layout->count(); ++i) {
    QWidget* w = layout->itemAt(i)->widget();
    if (!w || w == view) continue;
    arrows << w;
    arrowsRoom += w->sizeHint().height();
    if (w->isVisible()) arrowsShown += w->height();
  }
  const int frame = list->height() - arrowsShown - view->viewport()->height();
  const int wanted = frame + rows;
  const int most = mostPopupHeight(box);
  // A list with less room than its arrows and a few rows never settles:
  // each arrow shown or hidden changes the rows' room, and so the scroll
  // range that shows or hides it.
  const int least = frame + std::min(rows, 3 * firstRow) + (wanted > most ? arrowsRoom : 0);
  const int height = std::max(std::min(wanted, most), least);
  if (height == list->height()) return;
  QRect at = list->geometry();
  at.setHeight(height);
  if (const QScreen* screen = box->screen()) {
    const QRect area = screen->availableGeometry();
    if (at.bottom() > area.bottom()) at.moveBottom(area.bottom());
    if (at.top() < area.top()) at.moveTop(area.top());
  }
  // Every row in sight: the arrows go, as they would once nothing scrolls.
  if (wanted <= most) {
    for (QWidget* w : arrows) w->hide();
  }
  list->setGeometry(at);
  view->scrollTo(view->currentIndex());
}

}  // namespace quorrel::ui
