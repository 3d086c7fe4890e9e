#include "app/ui/buttons.h"

#include "app/ui/theme.h"

namespace quorrel::ui {

PlainButton::PlainButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setProperty("look", "plain");
  setAutoDefault(false);
}

PrimaryButton::PrimaryButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setProperty("look", "primary");
  setAutoDefault(false);
}

void setPressedLook(QAbstractButton* button, bool pressed) { setStyleProperty(button, "pressed", pressed); }

bool hasPressedLook(const QAbstractButton* button) { return button && button->property("pressed").toBool(); }

}  // namespace quorrel::ui
