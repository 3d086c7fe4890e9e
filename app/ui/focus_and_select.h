#pragma once
// Puts the keyboard into a dialog's first box: each time the box is shown it
// is focused with its whole text selected (unless it already has the focus),
// again after a zero-delay timer, and once more on the release of the click
// that opened it (the first pointer release after it was shown, with no
// press since), so that click cannot take the focus away. Hiding the box
// drops the timer and the listener, and a key typed anywhere since the box
// was shown stops them: the keys then go where the user sends them.

class QWidget;

namespace quorrel::ui {

// `box` is a QLineEdit, a QAbstractSpinBox or a QPlainTextEdit. Called again
// for the same box while it is shown, it does as a new showing does (its
// dialog now serves other work); while it is hidden, it changes nothing.
void focusAndSelect(QWidget* box);

}  // namespace quorrel::ui
