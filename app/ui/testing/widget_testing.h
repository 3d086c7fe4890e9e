#pragma once
// Helpers for widget tests: find a widget by its accessible name, type into
// a box as a user would, show a window with the focus, and a store with its
// hub for views that bind to it. Header-only; link Qt6::Test and
// quorrel_store_qt.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QWidget>
#include <memory>

#include "app/store/store_hub.h"
#include "app/store/store_test_fixture.h"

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

// Shows a top-level widget and waits until it is the active window, so
// focus and key events behave as on a desktop.
inline bool showActive(QWidget* window) {
  window->show();
  QApplication::setActiveWindow(window);
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

// A store over in-memory services with its hub.
struct StoreHubFixture : model::testing::StoreFixture {
  StoreHubFixture() : hub(std::make_unique<model::StoreHub>(s(), materials)) {}
  model::StoreHub& h() { return *hub; }
  std::unique_ptr<model::StoreHub> hub;
};

}  // namespace quorrel::ui::testing
