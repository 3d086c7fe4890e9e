#pragma once
// Input handed to a window the way the window system hands it, so Qt's click
// focus, popup closing, wheel passing and drop handling all take part, for
// the kinds QTest has no window-level call for.

#include <QEvent>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <utility>

class QMimeData;

namespace quorrel::ui::testing {

// The top-level window of `w` and the point `local` of `w` in it.
inline std::pair<QWindow*, QPoint> windowPoint(QWidget* w, QPoint local) {
  QWidget* top = w->window();
  return {top->windowHandle(), w->mapTo(top, local)};
}

// A mouse press, move or release at `local` of `w`, fractions of a pixel
// kept, with `held` the buttons down once it is done. Each press comes well
// after the one before, so two presses never make a double-click.
void mouseThrough(QWidget* w, QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons held,
                  Qt::KeyboardModifiers mods = {});

// Wheel notches over `local` of `w` (above 0: turned away from the user),
// handed to the window as the window system does: Qt gives it to the widget
// under the pointer and passes it up its parents until one takes it.
void wheelThrough(QWidget* w, QPoint local, int notches);

// `data` dragged in from another program and dropped at `local` of `w`, as
// the window system hands a drop to the window. True when it was taken.
bool dropThrough(QWidget* w, QPoint local, const QMimeData* data);

// Keys queued for `w`'s window as the window system queues a fast typist's
// burst, then handled together: nothing the program posts or times (a
// zero timer included) runs between them. Each key goes with the text it
// types (none for Enter, Tab and the like).
void burstThrough(QWidget* w, const QList<QPair<Qt::Key, QString>>& keys);

// One key of a typed run: the key, the text it types, the modifiers held.
struct TypedKey {
  Qt::Key key;
  QString text;
  Qt::KeyboardModifiers mods = {};
};
// The keys that type `text`, one for each character: "\n" is Enter and
// "\t" is Tab.
QList<TypedKey> keysOf(const QString& text);
// Keys pressed as a typist presses them, `gapMs` apart in real time: each
// goes through the window system to the window that has the keys then (a
// dialog opened by an earlier key included; `w`'s window while none has
// them), and the event loop runs between them, so a timer the program set
// fires when it would among the keys.
void typeInTime(QWidget* w, const QList<TypedKey>& keys, int gapMs = 25);
inline void typeInTime(QWidget* w, const QString& text, int gapMs = 25) {
  typeInTime(w, keysOf(text), gapMs);
}

// The window system takes the activation from every window of the program,
// as when the user turns to another program.
void deactivateThrough();
// The window system gives `w`'s window the activation again, as when the
// user turns back to the program or a dialog of another window closes.
void activateThrough(QWidget* w);

}  // namespace quorrel::ui::testing
