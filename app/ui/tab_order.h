#pragma once
// The Tab order of widgets made after their window was built. Qt puts such a
// widget at the end of the window's Tab order; these put it back where it is
// drawn.

#include <QList>
#include <QWidget>

namespace quorrel::ui {

// Puts the focusable widgets among `made` (and under them) where their place
// in the layouts of `root` is, before the next focusable widget there.
void fitTabOrder(QWidget* root, const QList<QWidget*>& made);

// The widgets the user can Tab to under `root` (root included), in the order
// of its layouts, nested layouts and blocks in turn.
QList<QWidget*> tabStops(QWidget* root);

}  // namespace quorrel::ui
