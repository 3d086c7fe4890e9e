#pragma once
// The Tab order of a window. Qt puts a widget made after its window was built
// at the end of the window's Tab order; these put it back where it is drawn,
// and let the window choose each next stop in its drawn order.

#include <QList>
#include <QWidget>

namespace quorrel::ui {

// Puts the focusable widgets among `made` (and under them) where their place
// in the layouts of `root` is, before the next focusable widget there.
void fitTabOrder(QWidget* root, const QList<QWidget*>& made);

// The widgets the user can Tab to under `root` (root included), in the order
// of its layouts, nested layouts and blocks in turn.
QList<QWidget*> tabStops(QWidget* root);

// Marks `w` as one block of its window's Tab order: its stops keep the order
// the view that made them gave them (their focus chain), and the window's
// Tab goes from block to block in the order of the layouts round them.
void markTabBlock(QWidget* w);

// The stop Tab (`forward`) or Shift+Tab goes to from `from` in `window`: the
// next one that can take the focus, in the order of the blocks and, within
// one, of its chain; round the window at the end. None when `from` lies in
// no block (a modal overlay keeps its own Tab) or no other stop can take it.
QWidget* nextTabStop(QWidget* window, QWidget* from, bool forward);

}  // namespace quorrel::ui
