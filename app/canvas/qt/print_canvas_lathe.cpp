// The bar stock form of a lathe setup: the bar's diameter and length,
// opened by the lathe stock box.
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include "app/canvas/qt/print_canvas.h"
#include "app/canvas/qt/print_canvas_kit.h"
#include "app/ui/drag_to_move.h"
#include "app/ui/focus_and_select.h"

namespace quorrel::canvas {

using LengthForm = CanvasController::LengthForm;

// The bar variant of the stock size form: a lathe bar's diameter and length.
void PrintCanvas::makeBarForm() {
  std::tie(barForm_, barDiameter_, barLength_, barUnit_, barProblem_) = sizePairForm(
      this, "BarStockForm", 320, "Bar stock: diameter x length", {"BarDiameter", "Stock diameter"},
      {"BarLength", "Stock length"}, 1,
      "Diameter, then length. Type the bar's size, Tab between them, Enter when done. Esc keeps it as drawn.",
      [this] { controller_->confirmBarStock(); });
  bindLength(barDiameter_, LengthForm::Bar, 0, "bar form.diameter");
  bindLength(barLength_, LengthForm::Bar, 1, "bar form.length");
  unitLabel(barUnit_);
  adopt(barForm_);
}

void PrintCanvas::refreshBarForm() {
  const BarFormState* form = controller_->barForm();
  if (!form) {
    if (barForm_) {
      barForm_->hide();
      barForm_->resetOffset();
    }
    barFormOpen_ = false;
    return;
  }
  if (!barForm_) makeBarForm();
  // The lengths and their unit follow the display units while it is open.
  showLength(barDiameter_, LengthForm::Bar, 0);
  showLength(barLength_, LengthForm::Bar, 1);
  showUnit(barUnit_);
  markSizes(barDiameter_, barLength_, barProblem_, LengthForm::Bar);
  // As tall as what it holds, a reason shown or gone included.
  barForm_->layout()->activate();
  barForm_->resize(barForm_->width(), barForm_->layout()->totalHeightForWidth(barForm_->width()));
  if (barFormOpen_) return;
  barFormOpen_ = true;
  barForm_->placeAt({static_cast<int>(form->at.x), static_cast<int>(form->at.y)});
  barForm_->show();
  barForm_->raise();
  // Again after the click that opened it has settled: focusAndSelect sees
  // to that.
  ui::focusAndSelect(barDiameter_);
}

}  // namespace quorrel::canvas
