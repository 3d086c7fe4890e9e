#include "app/panels/quote/shown_values.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/ui/fields.h"
#include "app/ui/number_field_model.h"

namespace quorrel::panels::quote {

QString numberText(std::optional<double> value) {
  return QString::fromStdString(ui::looseNumberText(value, std::nullopt));
}

QString tickText(bool on) { return on ? QStringLiteral("checked") : QStringLiteral("unchecked"); }

void showText(QLineEdit* box, const QString& text, bool overFocus) {
  const bool focused = box->hasFocus();
  if ((focused && !overFocus) || box->text() == text) return;
  box->setText(text);
  if (!focused) box->setCursorPosition(0);  // a text longer than the box shows its start
}

void showText(QPlainTextEdit* box, const QString& text, bool overFocus) {
  if ((box->hasFocus() && !overFocus) || box->toPlainText() == text) return;
  box->setPlainText(text);
}

void showNumber(ui::LooseNumberEdit* box, std::optional<double> value, bool overFocus) {
  box->setValue(value, overFocus);  // shown at once unless the box is typed in
}

}  // namespace quorrel::panels::quote
