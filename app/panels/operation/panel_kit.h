#pragma once
// Small helpers the operation panel's widgets share: text conversion and
// setters that touch a widget only when the value differs, so a refresh
// from the store never disturbs what is not changing.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/units.h"
#include "app/ui/fields.h"
#include "app/ui/number_field_model.h"
#include "app/ui/stored_value.h"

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

// ---- what a value widget shows -------------------------------------------------
// Each value widget says which stored value it shows and the text it must
// show for what the store holds now; these read the store through the
// functions given, on every call.

// A stored number and the display unit it is shown in.
struct ShownNumber {
  std::optional<double> value;  // none: an empty box
  double factor = 1;
  int dp = 0;
};

inline ShownNumber inUnit(std::optional<double> value, const model::DisplayUnit& unit) {
  return {value, unit.factor, unit.dp};
}

inline void showsNumber(ui::NumberField* field, const QString& what, std::function<ShownNumber()> shown) {
  ui::showsStored(field->box(), what, [shown = std::move(shown)] {
    const ShownNumber n = shown();
    return n.value ? qs(ui::formatFieldNumber(*n.value * n.factor, n.dp)) : QString();
  });
}

// A drop-down shows the label of the stored choice.
inline void showsChoice(ui::SelectField* field, const QString& what, std::function<QString()> label) {
  ui::showsStored(field->box(), what, std::move(label));
}

inline QString optionLabel(const std::vector<ui::SelectOption>& options, const QString& value) {
  for (const ui::SelectOption& o : options) {
    if (o.value == value) return o.label;
  }
  return {};
}

// A tick box or a toggle button: ticked or pressed while `on`.
inline void showsTick(QWidget* box, const QString& what, std::function<bool()> on) {
  ui::showsStored(box, what,
                  [on = std::move(on)] { return on() ? QString("checked") : QString("unchecked"); });
}

}  // namespace quorrel::panels::operation
