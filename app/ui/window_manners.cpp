#include "app/ui/window_manners.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSplitterHandle>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVarLengthArray>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "app/ui/tab_order.h"

namespace quorrel::ui {

bool isWheelValueControl(const QWidget* w) {
  if (!w) return false;
  if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) return true;
  // A scroll bar is for scrolling: the wheel is what it is there for.
  return qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w);
}

bool isEditable(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w);
}

bool isValueControl(const QWidget* w) {
  return isEditable(w) || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
         (qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w));
}

bool isLineBox(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

bool answersSpaceAndEnter(const QWidget* w) {
  // Space and Enter press a button, tick a box or pick a row.
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
         qobject_cast<const QAbstractSlider*>(w);
}

namespace {

std::vector<QPointer<QWidget>>& homes() {
  static std::vector<QPointer<QWidget>> all;
  return all;
}

constexpr const char* kFocusPlace = "focusPlace";

// A view's place, kept as a child of the view and found by its property.
class PlaceKeeper : public QObject {
 public:
  PlaceKeeper(QWidget* view, FocusPlace place) : QObject(view), place(std::move(place)) {}
  FocusPlace place;
};

// The place the nearest view round `going` names for its focus, if it can
// take the focus and chooses nothing.
QWidget* chosenPlace(QWidget* going) {
  for (QWidget* v = going; v; v = v->isWindow() ? nullptr : v->parentWidget()) {
    auto* keeper = static_cast<PlaceKeeper*>(v->property(kFocusPlace).value<QObject*>());
    if (!keeper) continue;
    QWidget* place = keeper->place(going);
    const bool usable =
        place && place != going && !going->isAncestorOf(place) && canTakeFocus(place) && !focusChooses(place);
    return usable ? place : nullptr;
  }
  return nullptr;
}

}  // namespace

bool canTakeFocus(const QWidget* w) {
  return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

bool focusHandedOn(const QWidget* w, Qt::FocusReason reason) {
  return (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
         (!w->isVisible() || !w->isEnabled());
}

void setFocusPlace(QWidget* view, FocusPlace place) {
  installWindowManners();
  delete view->property(kFocusPlace).value<QObject*>();
  view->setProperty(kFocusPlace, QVariant::fromValue<QObject*>(new PlaceKeeper(view, std::move(place))));
}

void giveKeysOrPrint(QWidget* w, const QWidget* anyWidgetOfWindow) {
  if (w && canTakeFocus(w) && !focusChooses(w)) {
    w->setFocus(Qt::OtherFocusReason);
  } else if (!sendKeysToPrint(anyWidgetOfWindow)) {
    if (QWidget* focus = anyWidgetOfWindow->window()->focusWidget()) focus->clearFocus();
  }
}

void giveKeysBack(QWidget* back, const QWidget* anyWidgetOfWindow) {
  const bool takes = back && canTakeFocus(back) && !focusChooses(back);
  giveKeysOrPrint(takes || !back ? back : chosenPlace(back), anyWidgetOfWindow);
}

void handOnKeysOf(QWidget* going) {
  // The window's own focus, also while another window is active (a chooser):
  // it is what the window gives back when it is active again.
  QWidget* focus = going ? going->window()->focusWidget() : nullptr;
  if (!focus || !(focus == going || going->isAncestorOf(focus))) return;
  giveKeysOrPrint(chosenPlace(going), going);
}

namespace {

// A button that only Tab gives the keys to (a toolbar's): its clicks leave
// them where they were.
bool onlyTabbedTo(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) && !(w->focusPolicy() & Qt::ClickFocus);
}

}  // namespace

bool pressEndsTyping(QWidget* pressed) {
  QWidget* focus = pressed ? QApplication::focusWidget() : nullptr;
  if (!focus || focus->window() != pressed->window()) return false;
  // Qt's click focus has run by now: the keys still in the box mean the
  // press took none of them, unless it was on the box or a part of it.
  if (focus == pressed || focus->isAncestorOf(pressed) || pressed->focusProxy() == focus) return false;
  if (!isValueControl(focus)) {
    // Keys Tab left on a toolbar's button stay there while the mouse picks
    // another tool: Space would press the button rather than pan the
    // print the tool works on.
    if (!onlyTabbedTo(focus) || !onlyTabbedTo(pressed) || pressed->property(kShowsOnly).toBool())
      return false;
    return sendKeysToPrint(pressed);
  }
  // A form over the print keeps its keys through presses on the print and
  // on what only changes how the work is shown; a button that picks other
  // work (a tool) ends its typing, as a button taking the focus would.
  // A dialog's form keeps them through every press.
  for (const QWidget* w = focus; w; w = w->parentWidget()) {
    if (!w->property("form").toBool()) continue;
    const bool overPrint = w->property(kKeepsFocus).toBool();
    if (!overPrint || !qobject_cast<const QAbstractButton*>(pressed) || insideForm(pressed) ||
        pressed->property(kShowsOnly).toBool())
      return false;
    break;
  }
  for (const QWidget* w = pressed; w; w = w->parentWidget()) {
    // Scrolling or resizing, as on a page, keeps the typing going.
    if (qobject_cast<const QScrollBar*>(w) || qobject_cast<const QSplitterHandle*>(w) ||
        w->inherits("quorrel::ui::SplitterHandle"))
      return false;
    if (w->isWindow()) break;
  }
  endTyping(focus);
  return QApplication::focusWidget() != focus;
}

bool insideForm(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (w->property("form").toBool()) return true;
  }
  return false;
}

void endTyping(QWidget* box) {
  if (box) giveKeysOrPrint(chosenPlace(box), box);
}

void leaveBox(QWidget* box) {
  if (!box) return;
  // Not the place its view names for a box that goes away: that is the
  // next control, which a second Enter would press.
  giveKeysOrPrint(nullptr, box);
  if (QApplication::focusWidget() != box) goOnFrom(box);
}

void setFocusHome(QWidget* home) {
  auto& all = homes();
  all.erase(std::remove_if(all.begin(), all.end(),
                           [home](const QPointer<QWidget>& h) {
                             return !h || h == home || (home && h->window() == home->window());
                           }),
            all.end());
  if (home) all.emplace_back(home);
}

QWidget* focusHome(const QWidget* anyWidgetOfWindow) {
  if (!anyWidgetOfWindow) return nullptr;
  const QWidget* window = anyWidgetOfWindow->window();
  // The newest first: a home is looked up by the window it is in now.
  const auto& all = homes();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (*it && (*it)->window() == window) return *it;
  }
  return nullptr;
}

bool sendKeysToPrint(const QWidget* anyWidgetOfWindow) {
  QWidget* home = focusHome(anyWidgetOfWindow);
  if (!canTakeFocus(home)) return false;
  home->setFocus(Qt::OtherFocusReason);
  return true;
}

bool focusChooses(const QWidget* w) { return w && w->property(kFocusChooses).toBool(); }

namespace {

// A wheel turn never moves the focus: it scrolls.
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

bool isSpaceOrEnter(const QKeyEvent* key) {
  return key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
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

struct Rule {
  QPointer<QObject> owner;
  const QObject* key;  // the owner, also once it is gone
  MannerStage stage;
  std::vector<QEvent::Type> types;
  MannerRule run;
  bool live = true;
};

class WindowManners : public QObject {
 public:
  static WindowManners* get(bool make = true) {
    static QPointer<WindowManners> manners;
    if (!manners && make && qApp) {
      manners = new WindowManners(qApp);
      qApp->installEventFilter(manners);
      manners->addBuiltIns();
      // Widgets styled before now.
      for (QWidget* w : QApplication::allWidgets()) lowerWheelFocus(w);
    }
    return manners;
  }

  void add(QObject* owner, MannerStage stage, std::initializer_list<QEvent::Type> types, MannerRule run) {
    auto rule = std::make_shared<Rule>(Rule{owner, owner, stage, types, std::move(run)});
    for (QEvent::Type t : types) ++countOf(t);
    // After the rules of its stage and those before it.
    const auto at = std::upper_bound(rules_.begin(), rules_.end(), stage,
                                     [](MannerStage s, const auto& r) { return s < r->stage; });
    rules_.insert(at, std::move(rule));
    if (owner != this && !owners_.contains(owner)) {
      owners_.insert(owner);
      connect(owner, &QObject::destroyed, this, [this](QObject* gone) {
        owners_.remove(gone);
        drop(gone);
      });
    }
  }

  std::uint64_t keys() const { return keys_; }

  void drop(const QObject* owner) {
    for (auto it = rules_.begin(); it != rules_.end();) {
      if ((*it)->key != owner) {
        ++it;
        continue;
      }
      // A dispatch under way may hold it still: it is skipped there.
      (*it)->live = false;
      for (QEvent::Type t : (*it)->types) --countOf(t);
      it = rules_.erase(it);
    }
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() != PassOn::kind()) return QObject::event(event);
    passOn(*static_cast<PassOn*>(event));
    return true;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (countOf(type) == 0) return false;
    // The rules as they are now: a rule may add or drop rules while it runs.
    QVarLengthArray<std::shared_ptr<Rule>, 16> now;
    for (const auto& r : rules_) {
      if (std::find(r->types.begin(), r->types.end(), type) != r->types.end()) now.append(r);
    }
    const bool outer = controlKey_;
    controlKey_ = false;
    bool taken = false;
    for (const auto& r : now) {
      if (!r->live || !r->owner) continue;
      if (r->stage == MannerStage::View && controlKey_) continue;
      if (r->stage == MannerStage::Watch) {
        r->run(watched, event);
      } else if (r->run(watched, event)) {
        taken = true;
        break;
      }
    }
    controlKey_ = outer;
    return taken;
  }

 private:
  using QObject::QObject;

  static constexpr std::size_t kCounted = 512;

  int& countOf(QEvent::Type type) {
    const auto i = static_cast<std::size_t>(type);
    return i < kCounted ? counts_[i] : otherTypes_;
  }

  void addBuiltIns() {
    add(this, MannerStage::Watch, {QEvent::MouseButtonPress}, [this](QObject* watched, QEvent* event) {
      closingPress(watched, static_cast<QMouseEvent*>(event));
      return false;
    });
    add(this, MannerStage::Watch, {QEvent::Polish}, [](QObject* watched, QEvent*) {
      if (watched->isWidgetType()) lowerWheelFocus(static_cast<QWidget*>(watched));
      return false;
    });
    // First of its stage: the views' key rules come after it.
    add(this, MannerStage::View, {QEvent::KeyPress}, [this](QObject* watched, QEvent* event) {
      return controlKeys(watched, static_cast<QKeyEvent*>(event));
    });
    add(this, MannerStage::Wheel, {QEvent::Wheel}, [](QObject* watched, QEvent* event) {
      if (!isWheelValueControl(qobject_cast<QWidget*>(watched))) return false;
      // Unhandled here: the application hands it on to the parents, up to
      // the panel that scrolls.
      event->ignore();
      return true;
    });
    add(this, MannerStage::Press, {QEvent::MouseButtonPress}, [](QObject* watched, QEvent* event) {
      // Once for each press: when it reaches the widget under the pointer,
      // before it is handed on to the parents.
      if (!watched->isWidgetType() || QApplication::activePopupWidget()) return false;
      auto* w = static_cast<QWidget*>(watched);
      QWidget* top = w->window();
      const QPoint at = top->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      QWidget* under = top->childAt(at);
      if ((under ? under : top) == w) pressEndsTyping(w);
      return false;
    });
    addFocusNet();
    addKeysAfterAList();
    addKeyCount();
  }

  // Each key once: where the window system hands it in (its window), or,
  // for a key sent straight to a widget, at the first widget it reaches;
  // the parents it is handed on to see the same event again.
  void addKeyCount() {
    add(this, MannerStage::Watch, {QEvent::KeyPress, QEvent::KeyRelease},
        [this](QObject* watched, QEvent* event) {
          if (event->type() == QEvent::KeyRelease) {
            counted_ = nullptr;
          } else if (qobject_cast<QWindow*>(watched) || event != counted_) {
            counted_ = event;
            ++keys_;
          }
          return false;
        });
  }

  // The window system keeps sending keys to a list it saw open (a box's
  // suggestions) until the list's going reaches it: keys typed in the same
  // burst as the Enter that closed it would reach the list, which types them
  // into its box. They go where the keys are now. A key that closes the list
  // (its Escape, seen first as a shortcut) stays the list's own, all the way.
  void addKeysAfterAList() {
    add(this, MannerStage::Watch, {QEvent::ShortcutOverride, QEvent::KeyPress},
        [this](QObject*, QEvent* event) {
          keyAt_ = static_cast<QKeyEvent*>(event)->timestamp();
          return false;
        });
    add(this, MannerStage::Watch, {QEvent::Hide}, [this](QObject* watched, QEvent*) {
      auto* w = qobject_cast<QWidget*>(watched);
      if (w && w->isWindow() && w->windowType() == Qt::Popup) {
        goneList_ = w->windowHandle();
        goneAtKey_ = keyAt_;
      }
      return false;
    });
    add(this, MannerStage::Focus, {QEvent::KeyPress, QEvent::KeyRelease},
        [this](QObject* watched, QEvent* event) {
          auto* list = qobject_cast<QWindow*>(watched);
          if (!list || list->type() != Qt::Popup || list->isVisible()) return false;
          auto* key = static_cast<QKeyEvent*>(event);
          if (event->type() == QEvent::KeyPress) {
            if (list == goneList_ && key->timestamp() == goneAtKey_) return false;
          } else if (!passedOn_.remove(key->key())) {
            return false;
          }
          QWidget* now = QApplication::focusWidget();
          if (!now || now->window()->windowHandle() == list) return false;
          if (event->type() == QEvent::KeyPress) passedOn_.insert(key->key());
          QCoreApplication::sendEvent(now, event);
          return true;
        });
  }

  // Qt hands the focus of a control that is hidden or disabled to the next
  // one in the window's chain, as if Tab were pressed (a window choosing its
  // own next stop included), and gives an active window again its last
  // focus or its first control. This is the one place that sets it right:
  // the focus Qt handed on goes where the control's view says, before the
  // control Qt picked hears of it. A window active again
  // gives back the control it left; one Qt picks in its place (that control
  // gone meanwhile) gives way to the print where the window has one, and so
  // does one whose focus chooses something (a layer's description), unless
  // a press into the window gave it. A focus lost with its control deleted
  // comes home too.
  void addFocusNet() {
    add(this, MannerStage::Focus, {QEvent::FocusOut, QEvent::FocusIn, QEvent::WindowActivate},
        [this](QObject* watched, QEvent* event) {
          if (!watched->isWidgetType()) return false;
          auto* w = static_cast<QWidget*>(watched);
          if (event->type() == QEvent::WindowActivate) {
            // Told before its focus is given back: without a control of its
            // own to give back, Qt picks one.
            if (w->isWindow()) {
              QWidget* own = w->focusWidget();
              picking_ = canTakeFocus(own) ? nullptr : w;
            }
            return false;
          }
          const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
          if (event->type() == QEvent::FocusOut) {
            if (reason == Qt::ActiveWindowFocusReason) left_ = w;
            // Qt has set the focus it moves on by now; it is told next.
            QWidget* next = QApplication::focusWidget();
            if (focusHandedOn(w, reason) && next && next != w) {
              QWidget* place = chosenPlace(w);
              if (place != next && !(!place && next == focusHome(next))) giveKeysOrPrint(place, next);
            }
            return false;
          }
          if (reason == Qt::ActiveWindowFocusReason) {
            const bool picked = picking_ && picking_ == w->window();
            picking_ = nullptr;
            // The user's own way in: a press into the window while it was
            // away, which the window system may tell of before the window's
            // return.
            const bool pressed = pressedAway_ && pressedAway_ == w;
            pressedAway_ = nullptr;
            if (pressed) {
              focused_ = w;
              return false;
            }
            // The control left was hidden or disabled while the window was
            // away: Qt handed its keys on down the chain unseen.
            const bool leftGone =
                left_ && left_ != w && left_->window() == w->window() && !canTakeFocus(left_);
            if (leftGone) {
              giveKeysOrPrint(chosenPlace(left_), w);
              return QApplication::focusWidget() != w;
            }
            if ((picked && focusHome(w) && w != focusHome(w)) || (w != left_ && focusChooses(w))) {
              goHome(w);
              return QApplication::focusWidget() != w;
            }
          }
          focused_ = w;
          return false;
        });
    // Qt has given the pressed control its window's focus before any
    // filter sees the press.
    add(this, MannerStage::Watch, {QEvent::MouseButtonPress}, [this](QObject* watched, QEvent* event) {
      if (!watched->isWidgetType() || !event->spontaneous()) return false;
      QWidget* top = static_cast<QWidget*>(watched)->window();
      if (!top->isActiveWindow()) pressedAway_ = top->focusWidget();
      return false;
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now) return;
      QTimer::singleShot(0, this, [this] {
        if (QApplication::focusWidget() || canTakeFocus(focused_)) return;
        if (QWidget* active = QApplication::activeWindow()) sendKeysToPrint(active);
      });
    });
  }

  static void goHome(QWidget* from) { giveKeysOrPrint(nullptr, from); }

  // Space and Enter on a focused button, tick, list or slider are that
  // control's: no view's key rule sees them. Qt's push and tool buttons
  // answer only Space; Enter presses them here, once, where the key is
  // delivered first. Check boxes and radio buttons keep Enter for their
  // form, as on a page.
  bool controlKeys(QObject* watched, QKeyEvent* key) {
    QWidget* focus = QApplication::focusWidget();
    if (!isSpaceOrEnter(key) || !focus || !answersSpaceAndEnter(focus)) return false;
    controlKey_ = true;
    if (key->key() == Qt::Key_Space || watched != focus) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QAbstractButton*>(focus);
    if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))) return false;
    if (!key->isAutoRepeat() && button->isEnabled() && button->isVisible()) button->click();
    return true;
  }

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

  std::vector<std::shared_ptr<Rule>> rules_;
  QSet<const QObject*> owners_;
  // The keys pressed so far, and the event of the last one counted.
  std::uint64_t keys_ = 0;
  const QEvent* counted_ = nullptr;
  std::array<int, kCounted> counts_{};
  int otherTypes_ = 0;
  // The key on its way is a focused control's own.
  bool controlKey_ = false;
  // The control that last took the focus, and the one that lost it as its
  // window went inactive.
  QPointer<QWidget> focused_;
  QPointer<QWidget> left_;
  // The window being made active that has no control of its own to get
  // back, until its focus comes in.
  QPointer<QWidget> picking_;
  // The control a press into a window not active gave the focus to, until
  // the window system makes that window active.
  QPointer<QWidget> pressedAway_;
  // The time of the key being handled; the list last gone and the key it
  // went with; the keys whose press went on from a list gone.
  ulong keyAt_ = 0;
  QPointer<QWindow> goneList_;
  ulong goneAtKey_ = 0;
  QSet<int> passedOn_;
};

}  // namespace

void addMannerRule(QObject* owner, MannerStage stage, std::initializer_list<QEvent::Type> types,
                   MannerRule rule) {
  if (WindowManners* m = WindowManners::get(); m && owner) m->add(owner, stage, types, std::move(rule));
}

void dropMannerRules(QObject* owner) {
  if (WindowManners* m = WindowManners::get(false)) m->drop(owner);
}

void installWindowManners() { WindowManners::get(); }

std::uint64_t keysPressed() {
  const WindowManners* m = WindowManners::get();
  return m ? m->keys() : 0;
}

void laterUnlessKeyed(QObject* context, int ms, std::function<void()> run) {
  const std::uint64_t at = keysPressed();
  QTimer::singleShot(ms, context, [at, run = std::move(run)] {
    if (keysPressed() == at) run();
  });
}

}  // namespace quorrel::ui
