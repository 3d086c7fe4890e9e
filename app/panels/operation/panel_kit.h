#pragma once
// Small helpers the operation panel's widgets share: text conversion and
// setters that touch a widget only when the value differs, so a refresh
// from the store never disturbs what is not changing.

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

#include "app/model/units.h"
#include "app/ui/fields.h"

namespace quorrel::panels::operation {

inline QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline void showIf(QWidget* w, bool on) {
  if (w->isVisibleTo(w->parentWidget()) != on) w->setVisible(on);
}

inline void setText(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

inline void setText(QAbstractButton* button, const QString& text) {
  if (button->text() != text) button->setText(text);
}

// Qt styles a widget over again on every set of its sheet, the same one too.
inline void setSheet(QWidget* w, const QString& sheet) {
  if (w->styleSheet() != sheet) w->setStyleSheet(sheet);
}

inline void setEnabledIf(QWidget* w, bool on) {
  if (w->isEnabled() != on) w->setEnabled(on);
}

// A number field of a display unit kind (length, feed, speed, chip).
inline void setKind(ui::NumberField* field, model::QuantityKind kind, records::Units units) {
  field->setDisplayUnit(model::unitOf(kind, units));
}

}  // namespace quorrel::panels::operation
