#pragma once
// A tick box whose label wraps to the panel's width. The panels' long tick
// labels ("Finish roughing with a pass along the profile, as a G71 cycle
// does") would otherwise set the panel's minimum width.

#include <QCheckBox>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

namespace quorrel::panels::operation {

class WrapCheck : public QWidget {
  Q_OBJECT

 public:
  explicit WrapCheck(const QString& label, QWidget* parent = nullptr);
  void setOnChange(std::function<void(bool)> onChange) { onChange_ = std::move(onChange); }
  void setChecked(bool checked);
  void setText(const QString& text);
  QCheckBox* box() const { return box_; }
  QLabel* label() const { return label_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(bool)> onChange_;
  QCheckBox* box_;
  QLabel* label_;
};

// Lets the labels of number fields wrap and drop-downs shrink below their
// longest option, so a panel's content fits its width.
void relaxWidths(QWidget* root);

}  // namespace quorrel::panels::operation
