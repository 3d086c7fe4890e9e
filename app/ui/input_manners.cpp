#include "app/ui/input_manners.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

namespace quorrel::ui {

bool isWheelValueControl(const QWidget* w) {
  if (!w) return false;
  if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) return true;
  // A scroll bar is for scrolling: the wheel is what it is there for.
  return qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w);
}

namespace {

// A wheel turn may only change a value the user is working in: the focus
// no longer comes from the wheel itself.
void lowerWheelFocus(QWidget* w) {
  if (isWheelValueControl(w) && w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
}

// Gives the focus as a click would: to the first widget from `w` up that
// takes the focus on a click.
void giveClickFocus(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (w->hasFocus()) return;
    if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
      w->setFocus(Qt::MouseFocusReason);
      return;
    }
    if (w->isWindow()) return;
  }
}

// A press that closed a popup, to be passed on to what lies under it.
class PassOn : public QEvent {
 public:
  static QEvent::Type kind() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  PassOn(QWidget* popup, const QMouseEvent& press)
      : QEvent(kind()),
        popup(popup),
        global(press.globalPosition()),
        button(press.button()),
        buttons(press.buttons()),
        mods(press.modifiers()) {}
  QPointer<QWidget> popup;
  QPointF global;
  Qt::MouseButton button;
  Qt::MouseButtons buttons;
  Qt::KeyboardModifiers mods;
};

class InputManners : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != PassOn::kind()) return QObject::event(event);
    passOn(*static_cast<PassOn*>(event));
    return true;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        closingPress(watched, static_cast<QMouseEvent*>(event));
        return false;
      case QEvent::Polish:
        if (watched->isWidgetType()) lowerWheelFocus(static_cast<QWidget*>(watched));
        return false;
      case QEvent::Wheel: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!isWheelValueControl(w) || w->hasFocus()) return false;
        // Unhandled here: the application hands it on to the parents, up
        // to the panel that scrolls.
        event->ignore();
        return true;
      }
      case QEvent::KeyPress:
        return pressFocusedButton(watched, static_cast<QKeyEvent*>(event));
      default:
        return false;
    }
  }

 private:
  // Qt hands a press outside an open popup to the popup, which closes. The
  // press is passed on once the popup has closed, as Qt itself replays it
  // (it posts it, so it comes before the release), here on every platform.
  void closingPress(QObject* watched, QMouseEvent* press) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup || watched != popup || popup->rect().contains(press->position().toPoint())) return;
    // Passed on here, never a second time by Qt.
    popup->setAttribute(Qt::WA_NoMouseReplay);
    QCoreApplication::postEvent(this, new PassOn(popup, *press));
  }

  static void passOn(const PassOn& e) {
    if (QApplication::activePopupWidget()) return;
    if (e.popup) {
      const bool onlyCloses = e.popup->property(kPressOnlyCloses).toBool();
      e.popup->setProperty(kPressOnlyCloses, QVariant());
      if (onlyCloses || e.popup->isVisible()) return;
    }
    QWidget* target = QApplication::widgetAt(e.global.toPoint());
    QWindow* window = target ? target->window()->windowHandle() : nullptr;
    if (!window) return;
    giveClickFocus(target);
    const QPointF local = e.global - QPointF(window->mapToGlobal(QPoint(0, 0)));
    // A quick click's release can have come in before this: it was spent
    // on nothing, and the click is made whole here.
    const bool released = !(QGuiApplication::mouseButtons() & e.button);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, e.global, e.button, e.buttons, e.mods);
    QCoreApplication::sendEvent(window, &press);
    if (released) {
      QMouseEvent release(QEvent::MouseButtonRelease, local, local, e.global, e.button, e.buttons & ~e.button,
                          e.mods);
      QCoreApplication::sendEvent(window, &release);
    }
  }

  static bool pressFocusedButton(QObject* watched, QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // Once, where the key is delivered first.
    QWidget* focus = QApplication::focusWidget();
    if (watched != focus) return false;
    auto* button = qobject_cast<QAbstractButton*>(focus);
    // Check boxes and radio buttons keep Enter for their form, as on a page.
    if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))) return false;
    if (!key->isAutoRepeat() && button->isEnabled() && button->isVisible()) button->click();
    return true;
  }
};

}  // namespace

void installInputManners() {
  static QPointer<InputManners> manners;
  if (manners || !qApp) return;
  manners = new InputManners(qApp);
  qApp->installEventFilter(manners);
  // Widgets styled before now.
  for (QWidget* w : QApplication::allWidgets()) lowerWheelFocus(w);
}

}  // namespace quorrel::ui
