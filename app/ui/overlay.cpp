#include "app/ui/overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVector>
#include <algorithm>

#include "app/ui/accessibility.h"
#include "app/ui/focus_ring.h"
#include "app/ui/tab_order.h"
#include "app/ui/theme.h"
#include "app/ui/window_manners.h"

namespace quorrel::ui {

namespace {

constexpr std::initializer_list<QEvent::Type> kInputEvents{QEvent::MouseButtonPress,
                                                           QEvent::MouseButtonRelease,
                                                           QEvent::MouseButtonDblClick,
                                                           QEvent::MouseMove,
                                                           QEvent::Wheel,
                                                           QEvent::KeyPress,
                                                           QEvent::KeyRelease,
                                                           QEvent::Shortcut,
                                                           QEvent::ContextMenu,
                                                           QEvent::DragEnter,
                                                           QEvent::DragMove,
                                                           QEvent::Drop,
                                                           QEvent::TouchBegin,
                                                           QEvent::TouchUpdate,
                                                           QEvent::TouchEnd,
                                                           QEvent::TabletPress,
                                                           QEvent::TabletMove,
                                                           QEvent::TabletRelease};

}  // namespace

// The window manners' gate that keeps the content under open overlays inert.
class InertGate : public QObject {
 public:
  static QPointer<InertGate>& slot() {
    static QPointer<InertGate> gate;
    return gate;
  }

  static InertGate& instance() {
    QPointer<InertGate>& gate = slot();
    if (!gate) {
      gate = new InertGate(qApp);
      InertGate* g = gate;
      addMannerRule(g, MannerStage::Gate, kInputEvents,
                    [g](QObject* watched, QEvent* event) { return g->keepInert(watched, event); });
      QObject::connect(qApp, &QApplication::focusChanged, gate, [](QWidget*, QWidget* now) {
        if (!now) {
          // The focused box went away under an open overlay: the keyboard
          // comes back into the overlay, never to the window behind it.
          QTimer::singleShot(0, qApp, [] {
            QWidget* active = QApplication::activeWindow();
            if (QApplication::focusWidget() || !active) return;
            if (ModalOverlay* top = ModalOverlay::topmostOf(active)) top->takeFocus();
          });
          return;
        }
        ModalOverlay* top = ModalOverlay::topmostOf(now->window());
        if (top && top != now && !top->isAncestorOf(now)) top->takeFocus();
      });
    }
    return *gate;
  }

  void add(ModalOverlay* overlay) {
    open_.removeAll(nullptr);
    if (!open_.contains(overlay)) open_.append(overlay);
  }
  void remove(ModalOverlay* overlay) {
    open_.removeAll(overlay);
    open_.removeAll(nullptr);
  }

  ModalOverlay* topmostOf(const QWidget* window) const {
    ModalOverlay* best = nullptr;
    for (const auto& o : open_) {
      if (!o || o->window() != window || !o->isVisible()) continue;
      if (!best || std::pair(o->layer_, o->openedAt_) > std::pair(best->layer_, best->openedAt_)) best = o;
    }
    return best;
  }

  // Raises the open overlays of a window in their order, the topmost last.
  void restack(const QWidget* window) const {
    QVector<ModalOverlay*> mine;
    for (const auto& o : open_) {
      if (o && o->window() == window) mine.append(o);
    }
    std::sort(mine.begin(), mine.end(), [](const ModalOverlay* a, const ModalOverlay* b) {
      return std::pair(a->layer_, a->openedAt_) < std::pair(b->layer_, b->openedAt_);
    });
    for (ModalOverlay* o : mine) o->raise();
  }

  // Input aimed at the window outside its topmost overlay goes nowhere; Tab
  // inside it stays inside.
  bool keepInert(QObject* watched, QEvent* event) {
    if (open_.isEmpty()) return false;
    QWidget* target = widgetOf(watched);
    if (!target) return false;
    ModalOverlay* top = topmostOf(target->window());
    if (!top) return false;
    if (target == top || top->isAncestorOf(target)) {
      if (event->type() == QEvent::KeyPress) return cycleFocus(top, static_cast<QKeyEvent*>(event));
      return false;
    }
    event->ignore();
    return true;
  }

 private:
  using QObject::QObject;

  // A shortcut or action is judged by the widget it belongs to.
  static QWidget* widgetOf(QObject* object) {
    for (QObject* o = object; o; o = o->parent()) {
      if (o->isWidgetType()) return static_cast<QWidget*>(o);
    }
    return nullptr;
  }

  // Tab and Shift+Tab move between the overlay's own boxes only.
  static bool cycleFocus(ModalOverlay* top, QKeyEvent* key) {
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    const bool backward = key->key() == Qt::Key_Backtab ||
                          (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if ((!forward && !backward) || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    // From a box that Enter left, as from the box itself.
    QWidget* start = takeTabStart(QApplication::focusWidget());
    if (!start || !(start == top || top->isAncestorOf(start))) start = top;
    const auto stop = [top](const QWidget* w) { return w != top && top->isAncestorOf(w) && takesTab(w); };
    // Nothing else to go to: the focus stays.
    if (QWidget* w = nextInChain(start, stop, forward))
      w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }

  QVector<QPointer<ModalOverlay>> open_;
};

namespace {
quint64 nextOpening() {
  static quint64 counter = 0;
  return ++counter;
}
}  // namespace

ModalOverlay::ModalOverlay(QWidget* anyWidgetOfWindow) : QWidget(anyWidgetOfWindow->window()) {
  QColor shade = color(Token::Ink);
  shade.setAlphaF(0.4);
  shade_ = shade;
  setFocusPolicy(Qt::NoFocus);
  // Holding the keys itself (Enter left a box of it), it marks nothing.
  setProperty(kOwnFocusMark, true);
  setAcceptDrops(true);  // a drop on the shade stops here, unaccepted
  sheet_ = new QFrame(this);
  sheet_->setProperty("role", "sheet");
  sheet_->setAutoFillBackground(false);
  sheet_->installEventFilter(this);
  parentWidget()->installEventFilter(this);
  hide();
  InertGate::instance();
  // A control of the overlay hidden or disabled with the keys hands them to
  // the stop drawn next to it in the overlay, never to the window behind.
  setFocusPlace(this, [this](QWidget* going) { return stopNear(this, going); });
  installKitAccessibility();
}

ModalOverlay::~ModalOverlay() {
  if (InertGate* gate = InertGate::slot()) gate->remove(this);
}

void ModalOverlay::setShade(const QColor& shade) {
  shade_ = shade;
  update();
}

void ModalOverlay::setLayer(int layer) {
  layer_ = layer;
  if (isVisible()) InertGate::instance().restack(window());
}

void ModalOverlay::setSheetSize(int width, double maxWidthFraction, double heightFraction) {
  sheetWidth_ = width;
  maxWidthFraction_ = maxWidthFraction;
  heightFraction_ = heightFraction;
  placeSheet();
}

void ModalOverlay::open() {
  if (isOpen_) return;
  isOpen_ = true;
  setGeometry(parentWidget()->rect());
  openedAt_ = nextOpening();
  InertGate& gate = InertGate::instance();
  gate.add(this);
  show();
  gate.restack(window());
  placeSheet();
  if (topmostOf(window()) == this) takeFocus();
  emit opened();
}

void ModalOverlay::close() {
  if (!isOpen_) return;
  isOpen_ = false;
  InertGate::instance().remove(this);
  const QPointer<QWidget> back = focusBefore_;
  focusBefore_ = nullptr;
  // The focus is placed before the overlay hides: hidden with the focus in
  // it, Qt would hand the focus on down the window's chain itself.
  QWidget* focus = QApplication::focusWidget();
  const bool mine = !focus || focus == this || isAncestorOf(focus);
  if (ModalOverlay* next = topmostOf(window())) {
    next->takeFocus();
  } else if (mine) {
    // Back where it was when the overlay opened (the control that opened it
    // from the keys), if it is still there; else the print. Never a box
    // whose focus would choose something the user did not pick again.
    giveKeysBack(back, this);
  }
  hide();
  emit closed();
}

ModalOverlay* ModalOverlay::topmostOf(const QWidget* window) {
  InertGate* gate = InertGate::slot();
  return gate ? gate->topmostOf(window) : nullptr;
}

void ModalOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), shade_);
}

void ModalOverlay::resizeEvent(QResizeEvent*) { placeSheet(); }

void ModalOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget()) {
    if (event->type() == QEvent::Resize && isVisible()) setGeometry(parentWidget()->rect());
    // A child added to the window later would stack above the overlay.
    if (event->type() == QEvent::ChildAdded && isVisible()) InertGate::instance().restack(window());
    // Opened before the window showed: the focus comes in once it can.
    if ((event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) && isOpen_ &&
        topmostOf(window()) == this) {
      setGeometry(parentWidget()->rect());
      takeFocus();
    }
  } else if (watched == sheet_ && event->type() == QEvent::LayoutRequest) {
    placeSheet();
  }
  return QWidget::eventFilter(watched, event);
}

void ModalOverlay::placeSheet() {
  const int w = width();
  const int h = height();
  if (w <= 0 || h <= 0) return;
  const int margin = 8;
  int sw = std::min(sheetWidth_, static_cast<int>(w * maxWidthFraction_));
  sw = std::max(1, std::min(sw, w - 2 * margin));
  int sh = 0;
  if (heightFraction_ > 0) {
    sh = static_cast<int>(h * heightFraction_);
  } else if (QLayout* l = sheet_->layout()) {
    sh = l->hasHeightForWidth() ? l->totalHeightForWidth(sw) : l->totalSizeHint().height();
  } else {
    sh = sheet_->sizeHint().height();
  }
  sh = std::max(1, std::min(sh, h - 2 * margin));
  sheet_->setGeometry((w - sw) / 2, (h - sh) / 2, sw, sh);
}

void ModalOverlay::takeFocus() {
  // The window's own focus, also while another window is active: with the
  // window active again, Qt gives it back as it was.
  QWidget* now = window()->focusWidget();
  if (now && (now == this || isAncestorOf(now)) && canTakeFocus(now)) return;
  // The control that had the keys before the overlay opened, once: the keys
  // go back to it when the overlay closes.
  if (now && !focusBefore_ && now != this && !isAncestorOf(now)) focusBefore_ = now;
  if (initialFocus_ && isAncestorOf(initialFocus_) && initialFocus_->isVisible()) {
    initialFocus_->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (QWidget* first = nextInChain(this, [this](const QWidget* w) { return isAncestorOf(w) && takesTab(w); });
      first && first != this) {
    first->setFocus(Qt::OtherFocusReason);
    return;
  }
  setFocus(Qt::OtherFocusReason);
}

OverlayDialog::OverlayDialog(QWidget* anyWidgetOfWindow) : ModalOverlay(anyWidgetOfWindow) {}

void OverlayDialog::setDefaultButton(QPushButton* button) {
  defaultButton_ = button;
  setProperty("form", button != nullptr);
}

void OverlayDialog::accept() { finish(true); }
void OverlayDialog::reject() { finish(false); }

void OverlayDialog::finish(bool accepted) {
  close();
  if (accepted) {
    emit this->accepted();
  } else {
    emit rejected();
  }
  emit finished(accepted);
}

void OverlayDialog::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    // A focused button answers Enter itself, as on a page; a box submits.
    QWidget* focus = QApplication::focusWidget();
    auto* focused = qobject_cast<QAbstractButton*>(focus);
    if (focused && isAncestorOf(focused)) {
      if (focused->isEnabled()) focused->click();
    } else if (defaultButton_ && defaultButton_->isEnabled() && defaultButton_->isVisible()) {
      defaultButton_->click();
    } else if (focus && isAncestorOf(focus) && isLineBox(focus) && !insideForm(focus)) {
      // A lone box of a dialog that is no form: its edit ends and the
      // dialog keeps the keys, where a second Enter or a Space presses
      // nothing; Tab goes on from the box.
      setFocus(Qt::OtherFocusReason);
      goOnFrom(focus);
    }
  } else if (key == Qt::Key_Escape && escapeCloses_) {
    reject();
  }
  event->accept();
}

}  // namespace quorrel::ui
