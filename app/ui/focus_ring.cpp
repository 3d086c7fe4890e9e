#include "app/ui/focus_ring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "app/ui/overlay.h"
#include "app/ui/theme.h"
#include "app/ui/window_manners.h"

namespace quorrel::ui {

namespace {

constexpr int kGap = 1;
constexpr int kWidth = 2;
constexpr int kOut = kGap + kWidth;
// The controls' own corners, which the ring follows at its distance.
constexpr double kCorner = 4;

class Ring : public QWidget {
 public:
  explicit Ring(QWidget* parent) : QWidget(parent) {
    setObjectName("focusRing");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(rect());
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(outer, kCorner + kOut, kCorner + kOut);
    ring.addRoundedRect(outer.adjusted(kWidth, kWidth, -kWidth, -kWidth), kCorner + kGap, kCorner + kGap);
    p.fillPath(ring, color(Token::Layout));
  }
};

// Where the ring is drawn: above the control, in the nearest ancestor that
// shows all of the control's surroundings (a scrolled panel, an overlay,
// the window), so its neighbours do not hide it.
QWidget* ringHost(const QWidget* control) {
  for (QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
    if (p->isWindow() || qobject_cast<ModalOverlay*>(p)) return p;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
      return p;
  }
  return nullptr;
}

class RingKeeper : public QObject {
 public:
  using QObject::QObject;

  void watch(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A key's shortcut check comes before the key itself, and may already
    // act on it (Escape closing a dialog).
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride || type == QEvent::MouseButtonPress) {
      keysLast_ = type != QEvent::MouseButtonPress;
      return;
    }
    if (!watched->isWidgetType()) return;
    auto* w = static_cast<QWidget*>(watched);
    if (type == QEvent::FocusOut) {
      handedOn_ = focusHandedOn(w, static_cast<QFocusEvent*>(event)->reason());
    }
    if (type == QEvent::FocusIn) {
      Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (std::exchange(handedOn_, false)) reason = Qt::OtherFocusReason;
      keyboard_ = ringsOn(reason, w == control_, w->property(kRingsWhenGiven).toBool());
      control_ = w;
      place();
    } else if (w == ring_) {
      // A scrolled view moves its children, the ring among them, after the
      // control it rings was moved: it goes back round the control.
      if (type == QEvent::Move) place();
      return;
    } else if (control_ && (w == control_ || w->isAncestorOf(control_))) {
      place();
    }
  }

  QWidget* shown() const { return ring_ && ring_->isVisible() ? ring_.data() : nullptr; }
  bool keyboardOn(const QWidget* w) const { return w && keyboard_ && control_ == w && w->hasFocus(); }

 private:
  // Whether the focus coming in for this reason shows the ring; `given`:
  // the control rings whenever the program gives it the keys.
  bool ringsOn(Qt::FocusReason reason, bool again, bool given) const {
    switch (reason) {
      case Qt::TabFocusReason:
      case Qt::BacktabFocusReason:
      case Qt::ShortcutFocusReason:
        return true;
      case Qt::MouseFocusReason:
        return false;
      case Qt::ActiveWindowFocusReason:
      case Qt::PopupFocusReason:
        // The keys coming back with the window or from a popup leave the
        // mark as it was; a control the window first shows with the keys
        // (its dialog's first button) rings as the user's last input was.
        return again ? keyboard_ : given || keysLast_;
      default:
        // Put there by the program (a dialog's first box): as the user's
        // last input was, keys or pointer.
        return given || keysLast_;
    }
  }

  void place() {
    QWidget* c = control_;
    QWidget* host = c ? ringHost(c) : nullptr;
    const bool show = host && keyboard_ && c == QApplication::focusWidget() && c->isVisible() &&
                      !c->property(kOwnFocusMark).toBool();
    if (!show) {
      if (ring_) ring_->hide();
      return;
    }
    if (!ring_) {
      ring_ = new Ring(host);
    } else if (ring_->parentWidget() != host) {
      ring_->setParent(host);
    }
    ring_->setGeometry(QRect(c->mapTo(host, QPoint(0, 0)), c->size()).adjusted(-kOut, -kOut, kOut, kOut));
    ring_->raise();
    ring_->show();
  }

  QPointer<QWidget> control_;
  QPointer<Ring> ring_;
  bool keyboard_ = false;
  // The focus going out was handed on by Qt from a control gone.
  bool handedOn_ = false;
  // The user's last input was a key (at the start, as a page opens).
  bool keysLast_ = true;
};

QPointer<RingKeeper>& keeper() {
  static QPointer<RingKeeper> k;
  return k;
}

}  // namespace

void installFocusRing() {
  if (keeper() || !qApp) return;
  auto* k = new RingKeeper(qApp);
  keeper() = k;
  addMannerRule(k, MannerStage::Watch,
                {QEvent::FocusIn, QEvent::FocusOut, QEvent::Move, QEvent::Resize, QEvent::Show, QEvent::Hide,
                 QEvent::ParentChange, QEvent::KeyPress, QEvent::ShortcutOverride, QEvent::MouseButtonPress},
                [k](QObject* watched, QEvent* event) {
                  k->watch(watched, event);
                  return false;
                });
}

QWidget* shownFocusRing() { return keeper() ? keeper()->shown() : nullptr; }

bool hasKeyboardFocus(const QWidget* w) { return keeper() && keeper()->keyboardOn(w); }

}  // namespace quorrel::ui
