#include "app/ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/ui/overlay.h"
#include "app/ui/splitter_handle.h"

namespace quorrel::ui {

namespace {

QAccessibleInterface* kitInterface(const QString&, QObject* object) {
  if (auto* overlay = qobject_cast<ModalOverlay*>(object))
    return new QAccessibleWidget(overlay, QAccessible::Dialog);
  if (auto* handle = qobject_cast<SplitterHandle*>(object)) {
    return new QAccessibleWidget(handle, QAccessible::Separator);
  }
  return nullptr;
}

}  // namespace

void installKitAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(kitInterface);
}

}  // namespace quorrel::ui
