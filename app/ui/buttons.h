#pragma once
// The two button looks of panels and dialogs, and the pressed look that a
// toggle takes while its mode or choice is in force.

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/store/store_state.h"
#include "app/ui/scaled_panel.h"

class QAbstractButton;

namespace quorrel::store {
class StoreHub;
}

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

// A button whose face is the lines laid in it (give it a layout): it is as
// large as they are, and as they wrap, so it fits a narrow panel. The
// layout's margins are the face's inner room, in pixels before scaling.
class LinesButton : public Scaled<QPushButton> {
  Q_OBJECT
 public:
  explicit LinesButton(QWidget* parent = nullptr);
  void setFaceMargins(int across, int down);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  void applyScale(const UiScale& scale) override;

 private:
  int across_ = 0;
  int down_ = 0;
};

// Switches a button between the plain and the pressed look. A button with
// the two looks is a toggle: it takes the keyboard focus by Tab only, as a
// toolbar's buttons do.
void setPressedLook(QAbstractButton* button, bool pressed);
bool hasPressedLook(const QAbstractButton* button);

// Gives a button the reason it cannot be used as its tooltip and disables
// it; an empty reason enables it again with its own tooltip.
void setDisabledReason(QAbstractButton* button, const QString& reason, const QString& tooltip = {});

// A button that stands for a mode of the print view: pressed while the mode
// is current; a click sets the mode, or returns to pan when it was current.
class ModeToggleButton : public PlainButton {
  Q_OBJECT
 public:
  ModeToggleButton(store::StoreHub& hub, store::Mode mode, const QString& text, QWidget* parent = nullptr);
  store::Mode mode() const { return mode_; }

 private:
  store::StoreHub& hub_;
  store::Mode mode_;
};

// A row of joined buttons of which one is pressed (Carbide/HSS, Mill/Lathe,
// Main/Sub). A click passes on that button's value.
class SegmentedGroup : public QWidget {
  Q_OBJECT
 public:
  struct Option {
    QString value;
    QString label;
  };

  SegmentedGroup(const std::vector<Option>& options, QWidget* parent = nullptr);
  void setOnChange(std::function<void(const QString&)> onChange) { onChange_ = std::move(onChange); }
  // Presses the button of this value (none when no button has it).
  void setValue(const QString& value);
  QString value() const { return value_; }
  QPushButton* button(const QString& value) const;

 private:
  std::vector<Option> options_;
  std::vector<QPushButton*> buttons_;
  QString value_;
  std::function<void(const QString&)> onChange_;
};

}  // namespace quorrel::ui
