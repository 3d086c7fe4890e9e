#pragma once
// Blocks of the operation panel that are made the first time they show: the
// blocks of other layer kinds and the bodies of closed folds. Qt styles every
// child of a widget when the widget is first shown, hidden or not, so a block
// that exists before it is needed slows the window's first frame.

#include <QBoxLayout>
#include <QList>
#include <QWidget>
#include <functional>

namespace quorrel::panels {

// A place in a layout, kept by an empty layout (no room, no spacing) until
// its widgets are made; they take its spacing from the layout around it.
class LazySlot {
 public:
  using Make = std::function<void(QBoxLayout* slot)>;

  // Adds the place at the end of `layout`.
  LazySlot(QBoxLayout* layout, Make make);

  bool made() const { return !make_; }
  // Makes the widgets the first time: shown at once (not a frame later), with
  // their Tab stops where they are drawn.
  void make();
  // make() when `on`; true when the widgets exist.
  bool need(bool on);

 private:
  QBoxLayout* slot_;
  Make make_;
};

// Widgets made after their window is built go to the end of its Tab order;
// this puts the focusable ones among `made` (and under them) where their
// place in the layouts of `root` is, before the next focusable widget there.
void fitTabOrder(QWidget* root, const QList<QWidget*>& made);

// The widgets the user can Tab to under `root` (root included), in the
// order of its layouts, nested layouts and blocks in turn.
QList<QWidget*> tabStops(QWidget* root);

}  // namespace quorrel::panels
