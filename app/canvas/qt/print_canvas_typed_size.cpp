// The typed size box in the status column, while a size can be typed.
#include "app/canvas/qt/print_canvas.h"
#include "app/canvas/qt/print_canvas_kit.h"
#include "app/canvas/qt/typed_size_box.h"

namespace quorrel::canvas {

void PrintCanvas::makeTypedBox() {
  typedBox_ = new TypedSizeBox(*controller_, this);
  lengths_[typedBox_->field()] = {CanvasController::LengthForm::TypedSize, 0};
  adopt(typedBox_);
}

void PrintCanvas::refreshTypedBox() {
  if (controller_->typedSizeTarget() && !typedBox_) makeTypedBox();
  if (typedBox_) typedBox_->refresh();
}

}  // namespace quorrel::canvas
