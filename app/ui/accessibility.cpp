/*
 * Tells assistive technology the role of kit widgets whose class alone does not show it. Qt asks
 * the factory when it needs an interface for an object; the factory picks a dialog, a separator or
 * a fold header, and returns null for the rest so that Qt goes on to its other factories.
 */
#include "app/ui/accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QToolButton>

#include "app/ui/disclosure.h"
#include "app/ui/overlay.h"
#include "app/ui/splitter_handle.h"

namespace quorrel::ui {

namespace {

// The heading button of a block that opens and closes: a button that says
// whether its block is open.
class FoldHeader : public QAccessibleWidget {
 public:
  FoldHeader(QAbstractButton* button, const FoldingBlock* fold)
      : QAccessibleWidget(button, QAccessible::Button), fold_(fold) {}

  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    st.expandable = true;
    // The pointer turns null when the block is destroyed before this interface; the header then
    // reads as collapsed.
    st.expanded = fold_ && fold_->isOpen();
    st.collapsed = !st.expanded;
    return st;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      // click() emits `clicked`, so the block toggles and reports it just as for a mouse click.
      static_cast<QAbstractButton*>(widget())->click();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }

 private:
  QPointer<const FoldingBlock> fold_;
};

QAccessibleInterface* kitInterface(const QString&, QObject* object) {
  if (auto* overlay = qobject_cast<ModalOverlay*>(object))
    return new QAccessibleWidget(overlay, QAccessible::Dialog);
  if (auto* handle = qobject_cast<SplitterHandle*>(object)) {
    return new QAccessibleWidget(handle, QAccessible::Separator);
  }
  if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    auto* fold = qobject_cast<FoldingBlock*>(button->parentWidget());
    // Another button placed directly in the block is not its header and keeps the ordinary button
    // interface.
    if (fold && fold->header() == button) return new FoldHeader(button, fold);
  }
  return nullptr;
}

}  // namespace

void installKitAccessibility() {
  static bool installed = false;
  // Each new fold header calls this, so repeated calls must not install the factory again.
  if (installed) return;
  installed = true;
  QAccessible::installFactory(kitInterface);
}

}  // namespace quorrel::ui
