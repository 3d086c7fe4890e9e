#pragma once
// Blocks of the operation panel that are made the first time they show: the
// blocks of other layer kinds and the bodies of closed folds. Qt styles every
// child of a widget when the widget is first shown, hidden or not, so a block
// that exists before it is needed slows the window's first frame.

#include <QBoxLayout>
#include <QList>
#include <QWidget>
#include <functional>

#include "app/ui/tab_order.h"

namespace quorrel::panels::operation {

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

}  // namespace quorrel::panels::operation
