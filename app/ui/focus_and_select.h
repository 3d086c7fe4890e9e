#pragma once
// Puts the keyboard into a dialog's first box: each time the box is shown it
// is focused with its whole text selected (unless it already has the focus),
// again after a zero-delay timer, and once more on the first pointer release
// anywhere after it was shown, so the click that opened the dialog cannot
// take the focus away. Hiding the box, or a key typed in it, drops the
// timer and the listener: the keys then go where the user sends them.

class QWidget;

namespace quorrel::ui {

// `box` is a QLineEdit, a QAbstractSpinBox or a QPlainTextEdit. Calling it
// again for the same box changes nothing.
void focusAndSelect(QWidget* box);

}  // namespace quorrel::ui
