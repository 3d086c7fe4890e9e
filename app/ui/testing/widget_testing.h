#pragma once
// Helpers for widget tests: find a widget by its accessible name, type into
// a box as a user would, show a window with the focus, and a store with its
// hub for views that bind to it. Header-only; link Qt6::Test and
// quorrel_store_qt.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <ostream>
#include <utility>

#include "app/store/store_hub.h"
#include "app/store/store_test_fixture.h"
#include "app/ui/testing/window_input.h"

// Failure messages name texts and enums as a reader knows them, not as
// bytes and numbers. Each printer sits in its type's namespace, where
// GoogleTest looks for it.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

QT_BEGIN_NAMESPACE
namespace Qt {
// Qt's own enums and flags (keys, buttons, focus reasons, alignments).
template <class E>
requires(bool(QtPrivate::IsQEnumHelper<E>::Value)) void PrintTo(const E& value, std::ostream* os) {
  const QMetaEnum meta = QMetaEnum::fromType<E>();
  const QByteArray name = meta.isFlag() ? meta.valueToKeys(static_cast<int>(value))
                                        : QByteArray(meta.valueToKey(static_cast<int>(value)));
  *os << (name.isEmpty() ? QByteArray::number(static_cast<int>(value)) : name).constData();
}
}  // namespace Qt
QT_END_NAMESPACE

namespace quorrel::store {
inline void PrintTo(Mode mode, std::ostream* os) { *os << modeName(mode); }
inline void PrintTo(BottomTab tab, std::ostream* os) { *os << (tab == BottomTab::Ops ? "Ops" : "Quote"); }
}  // namespace quorrel::store

namespace quorrel::records {
inline void PrintTo(Units units, std::ostream* os) { *os << unitsName(units); }
}  // namespace quorrel::records

namespace quorrel::ui::testing {

// The first widget of type T under `root` (root included) with this
// accessible name; visible ones come before hidden ones. Null when none.
template <class T = QWidget>
T* findByAccessibleName(QWidget* root, const QString& name) {
  if (!root) return nullptr;
  QList<T*> all = root->findChildren<T*>();
  if (auto* self = qobject_cast<T*>(root)) all.prepend(self);
  T* hidden = nullptr;
  for (T* w : all) {
    if (w->accessibleName() != name) continue;
    if (w->isVisible()) return w;
    if (!hidden) hidden = w;
  }
  return hidden;
}

// Focuses the box, selects what it holds and types `text` key by key, so
// every keystroke goes through the box's own editing signals. An empty text
// clears the box with one Backspace.
inline void typeInto(QWidget* box, const QString& text, bool replace = true) {
  box->setFocus(Qt::OtherFocusReason);
  if (replace) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->selectAll();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box)) spin->selectAll();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) plain->selectAll();
    if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Backspace);
  }
  QTest::keyClicks(box, text);
}

// Waits until the work queued before this call for the next turns of the
// loop (zero timers, posted events) has run, `turns` deep: a zero timer set
// now fires after those set before it.
inline bool queuedWorkRan(int turns = 2) {
  for (int i = 0; i < turns; ++i) {
    bool ran = false;
    QTimer::singleShot(0, qApp, [&ran] { ran = true; });
    if (!QTest::qWaitFor([&ran] { return ran; }, 5000)) return false;
  }
  return true;
}

// Shows a top-level widget and waits until it is the active window, so
// focus and key events behave as on a desktop.
inline bool showActive(QWidget* window) {
  window->show();
  QApplication::setActiveWindow(window);
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

// Input as the window system gives it, through the window, so Qt's click
// focus, popup closing, shortcuts and key routing all take part (sending an
// event to a widget skips them). Points are in the widget's own pixels.

// A press at `local` of `w` (its centre by default); the events it sets off
// (a popup's replayed press) run before the call returns.
inline void pressThrough(QWidget* w, QPoint local = {}, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers mods = {}) {
  if (local.isNull()) local = w->rect().center();
  const auto [window, at] = windowPoint(w, local);
  QTest::mousePress(window, button, mods, at);
  QApplication::processEvents();
}

inline void releaseThrough(QWidget* w, QPoint local = {}, Qt::MouseButton button = Qt::LeftButton,
                           Qt::KeyboardModifiers mods = {}) {
  if (local.isNull()) local = w->rect().center();
  const auto [window, at] = windowPoint(w, local);
  QTest::mouseRelease(window, button, mods, at);
  QApplication::processEvents();
}

// The pointer moved to `local` of `w`, the buttons held as they are.
inline void moveThrough(QWidget* w, QPoint local) {
  const auto [window, at] = windowPoint(w, local);
  QTest::mouseMove(window, at);
  QApplication::processEvents();
}

inline void clickThrough(QWidget* w, QPoint local = {}, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers mods = {}) {
  pressThrough(w, local, button, mods);
  releaseThrough(w, local, button, mods);
}

// A left drag from one point of `w` to another, in a few steps.
inline void dragThrough(QWidget* w, QPoint from, QPoint to) {
  moveThrough(w, from);
  pressThrough(w, from);
  for (int i = 1; i <= 4; ++i) moveThrough(w, from + (to - from) * i / 4);
  releaseThrough(w, to);
}

// A key pressed and released on the window of `w`: it goes where the
// window sends keys (the focus, an open popup), shortcuts first.
inline void keyThrough(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
  QTest::keyClick(w->window()->windowHandle(), key, mods);
  QApplication::processEvents();
}

inline void typeThrough(QWidget* w, const QString& text) {
  for (const QChar ch : text) QTest::keyClick(w->window()->windowHandle(), ch.toLatin1());
  QApplication::processEvents();
}

// `key`, then `text`, handed to the window of `w` in one burst as a fast
// typist gives them: no event is processed between them, so whatever `key`
// set off on a timer comes only after the last letter.
inline void keyThenTypeThrough(QWidget* w, Qt::Key key, const QString& text) {
  QList<QPair<Qt::Key, QString>> keys{{key, QString()}};
  for (const QChar ch : text) {
    keys.append({static_cast<Qt::Key>(ch.toUpper().unicode()), QString(ch)});
  }
  burstThrough(w, keys);
  QApplication::processEvents();
}

// How the pixels round `control` look in a grab of its window, at the middle
// of each side: `ring` when the pixels 2 and 3 px outside it are all of
// `colour`, `gap` when none of those 1 px outside it is.
struct RingLook {
  bool ring = true;
  bool gap = true;
};

inline RingLook lookAround(QWidget* control, const QColor& colour) {
  QWidget* window = control->window();
  const QImage img = window->grab().toImage();
  const QRect r(control->mapTo(window, QPoint(0, 0)), control->size());
  RingLook look;
  for (int out = 1; out <= 3; ++out) {
    for (const QPoint p : {QPoint(r.left() - out, r.center().y()), QPoint(r.right() + out, r.center().y()),
                           QPoint(r.center().x(), r.top() - out), QPoint(r.center().x(), r.bottom() + out)}) {
      const bool same = img.valid(p) && img.pixel(p) == colour.rgb();
      if (out == 1) {
        look.gap = look.gap && !same;
      } else {
        look.ring = look.ring && same;
      }
    }
  }
  return look;
}

// Tab pressed until `target` has the focus, at most `most` times; true when
// it came.
inline bool tabTo(QWidget* target, int most = 400, Qt::KeyboardModifiers mods = {}) {
  for (int i = 0; i < most && QApplication::focusWidget() != target; ++i)
    keyThrough(target, Qt::Key_Tab, mods);
  return QApplication::focusWidget() == target;
}

// A store over in-memory services with its hub.
struct StoreHubFixture : store::testing::StoreFixture {
  StoreHubFixture() : hub(std::make_unique<store::StoreHub>(s(), materials)) {}
  store::StoreHub& h() { return *hub; }
  std::unique_ptr<store::StoreHub> hub;
};

}  // namespace quorrel::ui::testing
