#include "app/panels/operation/lazy_slot.h"

#include <QLayout>
#include <utility>

#include "app/panels/operation/wrap_check.h"
#include "app/ui/tab_order.h"

namespace quorrel::panels::operation {

LazySlot::LazySlot(QBoxLayout* layout, Make make) : slot_(new QVBoxLayout), make_(std::move(make)) {
  slot_->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(slot_);
}

void LazySlot::make() {
  if (!make_) return;
  std::exchange(make_, nullptr)(slot_);
  QList<QWidget*> made;
  for (int i = 0; i < slot_->count(); ++i) {
    if (QWidget* w = slot_->itemAt(i)->widget()) made << w;
  }
  for (QWidget* w : made) {
    relaxWidths(w);
    // A widget added to a shown one would only show on the next turn of the
    // event loop, a frame late. Under one not shown yet it shows with it;
    // showing it now would style it before its panel has its scale.
    if (w->parentWidget() && w->parentWidget()->isVisible()) w->show();
  }
  if (!made.isEmpty()) ui::fitTabOrder(made.front()->window(), made);
}

bool LazySlot::need(bool on) {
  if (on) make();
  return made();
}

}  // namespace quorrel::panels::operation
