#pragma once
// The Tab order of a window. Qt puts a widget made after its window was built
// at the end of the window's Tab order; these put it back where it is drawn,
// and let the window choose each next stop in its drawn order.

#include <QList>
#include <QWidget>
#include <functional>

namespace quorrel::ui {

// Whether Tab can go to `w` now: a stop (it takes Tab and stands in for no
// other widget) that can take the focus.
bool takesTab(const QWidget* w);

// The first widget after `from` in its window's focus chain (before it,
// not `forward`) that `is` accepts, once round the chain; none when it
// comes back to `from`. Every walk of the chain goes through here.
QWidget* nextInChain(QWidget* from, const std::function<bool(const QWidget*)>& is, bool forward = true);

// Puts `stops` in the Tab chain in their order right after `after`; a stop
// already next to the one before it stays where it is.
void chainAfter(QWidget* after, const QList<QWidget*>& stops);

// A place for the focus of `going`, for a view under `root` to name: the
// first stop drawn after it (not inside it) that Tab can go to and that is
// no value control, else the nearest such stop drawn before it; none when
// there is none.
QWidget* stopNear(QWidget* root, const QWidget* going);

// What a window does when Qt asks it for its next stop: the next stop as
// drawn (`nextTabStop`) from where Tab goes on (`takeTabStart`). False when it
// went nowhere, for the window's own default.
bool moveFocusOn(QWidget* window, bool forward);

// Tab and Shift+Tab from where the keys are now go on from `from`, as if
// the keys were still in it, until they move: the box Enter left keeps the
// keyboard user's place.
void goOnFrom(QWidget* from);
// Where a Tab pressed while `focus` has the keys goes on from: the place
// `goOnFrom` set while the keys have not moved since (the one Tab it is
// for spends it), else `focus`.
QWidget* takeTabStart(QWidget* focus);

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
