#pragma once
// The two button looks of panels and dialogs, and the pressed look that a
// toggle takes while its mode or choice is in force.

#include <QPushButton>

class QAbstractButton;

namespace quorrel::ui {

// White face, 1-px rule border, 4-px corners; plate-deep on hover.
class PlainButton : public QPushButton {
  Q_OBJECT
 public:
  explicit PlainButton(const QString& text = {}, QWidget* parent = nullptr);
};

// Filled with the accent colour: the one main action of a dialog or bar.
class PrimaryButton : public QPushButton {
  Q_OBJECT
 public:
  explicit PrimaryButton(const QString& text = {}, QWidget* parent = nullptr);
};

// Switches a button between the plain and the pressed look.
void setPressedLook(QAbstractButton* button, bool pressed);
bool hasPressedLook(const QAbstractButton* button);

}  // namespace quorrel::ui
