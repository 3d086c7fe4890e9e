/*
 * Feeds mouse, wheel, drag, key and activation events into Qt's window-system interface, so they
 * pass through the window's own routing before a widget sees them. Positions start in the widget's
 * pixels and are mapped to its window, which must already have a native handle. Events are either
 * delivered synchronously or queued and then flushed.
 */
#include "app/ui/testing/window_input.h"

#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QMimeData>
#include <QTest>

namespace quorrel::ui::testing {

void mouseThrough(QWidget* w, QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons held,
                  Qt::KeyboardModifiers mods) {
  static ulong timestamp = 0;
  // The clock is shared by all calls and jumps a second per event, so two presses in a row fall
  // outside Qt's default double-click interval.
  timestamp += 1000;
  QWidget* top = w->window();
  const QPointF at = w->mapTo(top, local);
  QWindow* window = top->windowHandle();
  // `held` is the button state after the event: a press must already include `button`, a release
  // must not.
  QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
      window, timestamp, at, window->mapToGlobal(at), held, button, type, mods);
  QApplication::processEvents();
}

void wheelThrough(QWidget* w, QPoint local, int notches) {
  // Qt counts 120 per wheel notch, so `notches` = -2 sends an angle delta of -240.
  const auto [window, at] = windowPoint(w, local);
  QWindowSystemInterface::handleWheelEvent(window, QPointF(at), window->mapToGlobal(QPointF(at)), QPoint(),
                                           QPoint(0, 120 * notches));
  QWindowSystemInterface::flushWindowSystemEvents();
  QApplication::processEvents();
}

bool dropThrough(QWidget* w, QPoint local, const QMimeData* data) {
  const auto [window, at] = windowPoint(w, local);
  // A drop is sent only once the drag was accepted at this point; a refusal returns false.
  const QPlatformDragQtResponse entered =
      QWindowSystemInterface::handleDrag(window, data, at, Qt::CopyAction, Qt::LeftButton, {});
  bool taken = false;
  if (entered.isAccepted()) {
    taken =
        QWindowSystemInterface::handleDrop(window, data, at, Qt::CopyAction, Qt::LeftButton, {}).isAccepted();
  } else {
    QWindowSystemInterface::handleDrag(window, nullptr, at, Qt::IgnoreAction, {}, {});  // the drag leaves
  }
  QApplication::processEvents();
  return taken;
}

void burstThrough(QWidget* w, const QList<QPair<Qt::Key, QString>>& keys) {
  // Looked up once: the whole burst goes to this window, even if an early key opens another.
  QWindow* window = w->window()->windowHandle();
  for (const auto& [key, text] : keys) {
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, {}, text);
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, {}, text);
  }
  QWindowSystemInterface::flushWindowSystemEvents();
}

QList<TypedKey> keysOf(const QString& text) {
  QList<TypedKey> keys;
  for (const QChar ch : text) {
    if (ch == '\n') {
      keys.append({Qt::Key_Return, QStringLiteral("\r")});
    } else if (ch == '\t') {
      keys.append({Qt::Key_Tab, QStringLiteral("\t")});
    } else {
      // Letters use their upper-case code as key and keep their case as text: 'a' gives Key_A with
      // "a".
      keys.append({static_cast<Qt::Key>(ch.toUpper().unicode()), QString(ch)});
    }
  }
  return keys;
}

void typeInTime(QWidget* w, const QList<TypedKey>& keys, int gapMs) {
  for (const TypedKey& k : keys) {
    // Asked anew for each key, so typing follows the focus into a window an earlier key opened.
    QWindow* window = QGuiApplication::focusWindow();
    if (!window) window = w->window()->windowHandle();
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, k.key, k.mods, k.text);
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, k.key, k.mods, k.text);
    QWindowSystemInterface::flushWindowSystemEvents();
    QTest::qWait(gapMs);
  }
}

void deactivateThrough() {
  // A null window tells Qt that none of its windows is active now.
  QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
  QApplication::processEvents();
}

void activateThrough(QWidget* w) {
  QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
      w->window()->windowHandle());
  QApplication::processEvents();
}

}  // namespace quorrel::ui::testing
