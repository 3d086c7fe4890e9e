#pragma once
// The typed-size box: while a circle's diameter or an arc's radius is being
// drawn, the size can be typed here instead of clicked. It keeps the
// keyboard while the print is clicked, so the typing goes on.

#include <optional>

#include "app/canvas/core/canvas_controller.h"
#include "app/ui/drag_to_move.h"

class QLabel;
class QLineEdit;

namespace quorrel::canvas {

class TypedSizeBox : public ui::DragToMove {
 public:
  TypedSizeBox(CanvasController& controller, QWidget* parent);
  // Shown while the controller has a target; a new target takes the keys.
  void refresh();
  // Takes the keyboard back once the click on the print has settled.
  void keepFocus();
  QLineEdit* field() const { return value_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void takeFocus();

  CanvasController& c_;
  QLabel* label_ = nullptr;
  QLineEdit* value_ = nullptr;
  QLabel* unit_ = nullptr;
  QLabel* hint_ = nullptr;
  QLabel* readout_ = nullptr;
  QLabel* problem_ = nullptr;
  std::optional<TypedSizeTarget> shownFor_;
};

}  // namespace quorrel::canvas
