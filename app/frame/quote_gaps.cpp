#include "app/frame/quote_gaps.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include "app/store/store_hub.h"

namespace quorrel::frame {

namespace {
constexpr quote::GapKey kAllKeys[] = {
    quote::GapKey::Customer, quote::GapKey::PartNo,   quote::GapKey::Description, quote::GapKey::QuoteNo,
    quote::GapKey::LeadTime, quote::GapKey::Shipping, quote::GapKey::Material,    quote::GapKey::MaterialCost,
    quote::GapKey::Rate,     quote::GapKey::Send,
};
}  // namespace

void markGap(QWidget* field, quote::GapKey key) {
  field->setProperty(kGapProperty, QString::fromUtf8(quote::gapKeyName(key).data(),
                                                     static_cast<int>(quote::gapKeyName(key).size())));
}

std::optional<quote::GapKey> gapOf(const QWidget* field) {
  if (!field) return std::nullopt;
  const QVariant v = field->property(kGapProperty);
  if (!v.isValid()) return std::nullopt;
  const std::string name = v.toString().toStdString();
  for (quote::GapKey k : kAllKeys) {
    if (quote::gapKeyName(k) == name) return k;
  }
  return std::nullopt;
}

QWidget* findGapField(QWidget* root, quote::GapKey key) {
  if (!root) return nullptr;
  QWidget* hidden = nullptr;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (gapOf(w) != key) continue;
    if (w->isVisible()) return w;
    if (!hidden) hidden = w;
  }
  return hidden;
}

void focusQuoteGap(QWidget* anyWidget, store::StoreHub& hub, quote::GapKey key) {
  hub.store().setBottomTab(store::BottomTab::Quote);
  QWidget* field = findGapField(anyWidget ? anyWidget->window() : nullptr, key);
  if (!field) return;
  // The keys move now, in the handling of the key or click that asked: the
  // next key typed lands in this field, never in the one just left.
  const bool hadKeys = field->hasFocus();
  field->setFocus(Qt::OtherFocusReason);
  // A field that chose what typing replaces as it took the keys (a lead
  // time filled in selects its number) keeps that.
  if (auto* line = qobject_cast<QLineEdit*>(field); line && (hadKeys || !line->hasSelectedText()))
    line->selectAll();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) plain->selectAll();
  const auto bringIntoSight = [](QWidget* f) {
    for (QWidget* p = f->parentWidget(); p; p = p->parentWidget()) {
      auto* area = qobject_cast<QScrollArea*>(p);
      if (!area || !area->widget() || !area->widget()->isAncestorOf(f)) continue;
      area->ensureWidgetVisible(f, 8, 8);
    }
  };
  bringIntoSight(field);
  // Once more when a tab just shown has been laid out: scrolling only, the
  // keys stay where they are.
  QTimer::singleShot(0, field, [bringIntoSight, guard = QPointer<QWidget>(field)] {
    if (guard && guard->isVisible()) bringIntoSight(guard);
  });
}

}  // namespace quorrel::frame
