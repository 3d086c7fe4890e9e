#pragma once
// The bar of the eight guided steps under the part tabs, with the hint of
// what to do now, the cycle time and the next-step button; and the
// material-and-machine question over a fresh print. Both draw the steps
// model and call the store.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/frame/steps_model.h"
#include "app/ui/drag_to_move.h"
#include "app/ui/scaled_panel.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;

namespace quorrel::store {
class StoreHub;
}
namespace quorrel::quote {
class QuoteQueries;
}
namespace quorrel::ui {
class ElidedLabel;
class FlowLayout;
}  // namespace quorrel::ui

namespace quorrel::frame {

class StepsBar : public ui::Scaled<QWidget> {
  Q_OBJECT

 public:
  StepsBar(store::StoreHub& hub, quote::QuoteQueries& queries, QWidget* parent = nullptr);
  void applyScale(const ui::UiScale& scale) override;

  void setOnOpen(std::function<void()> onOpen) { onOpen_ = std::move(onOpen); }
  void setOnNextPart(std::function<void()> onNextPart) { onNextPart_ = std::move(onNextPart); }

  const StepsModel& model() const { return model_; }
  QPushButton* nextButton() const { return next_; }
  QPushButton* stepButton(StepKey key) const { return buttons_[static_cast<std::size_t>(key)]; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  // By value: the store changes it makes rebuild the model the action came from.
  void run(StepAction action);

  store::StoreHub& hub_;
  quote::QuoteQueries& queries_;
  std::function<void()> onOpen_;
  std::function<void()> onNextPart_;
  StepsModel model_;
  QHBoxLayout* row_ = nullptr;
  QWidget* steps_ = nullptr;
  ui::FlowLayout* stepsFlow_ = nullptr;
  QSpacerItem* gap_ = nullptr;
  std::vector<QPushButton*> buttons_;
  QLabel* now_;
  ui::ElidedLabel* hint_;
  QLabel* cycle_;
  QPushButton* next_ = nullptr;
  QPushButton* nextPart_ = nullptr;
};

// The question over a fresh print: what the part is made of and whether it
// runs on a mill or a lathe. It shows and hides itself with the store.
class SetupAskBox : public ui::DragToMove {
  Q_OBJECT

 public:
  SetupAskBox(store::StoreHub& hub, QWidget* canvas);
  QComboBox* material() const { return material_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void place();

  store::StoreHub& hub_;
  QPointer<QWidget> canvas_;
  QComboBox* material_;
  QLabel* found_;
  QPushButton* mill_;
  QPushButton* lathe_;
  bool shown_ = false;
};

}  // namespace quorrel::frame
