// The suggestion box: a scale or a lathe centerline read off the print,
// offered to be taken or declined.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/canvas/core/canvas_tools.h"
#include "app/canvas/qt/print_canvas.h"
#include "app/canvas/qt/print_canvas_kit.h"
#include "app/ui/buttons.h"
#include "app/ui/drag_to_move.h"
#include "app/ui/theme.h"

namespace quorrel::canvas {

// Keeps one box over the print for two kinds of offer, a scale or a centerline, building it the
// first time there is something to offer. A refresh reads the controller's current suggestion,
// then fills, sizes and places the box, or hides it when there is none; the buttons pass the
// answer back to the controller. The box doesn't record which kind it shows, so the click handlers
// and the refresh must both test for a scale first.
void PrintCanvas::makeSuggestion() {
  suggestionTitle_ = new QLabel;
  suggestion_ = floating(this, "PrintSuggestionBox", 340, suggestionTitle_);
  auto* lay = new QVBoxLayout(suggestion_);
  lay->setContentsMargins(14, 12, 14, 12);
  suggestionTitle_->setStyleSheet("font-weight: bold;");
  suggestionText_ = wrapped({}, suggestion_);
  suggestionWarn_ = wrapped({}, suggestion_);
  suggestionWarn_->setStyleSheet(QStringLiteral("color: %1;").arg(ui::hex(ui::Token::Warn)));
  suggestionYes_ = new ui::PrimaryButton("Yes, use it (Enter)", suggestion_);
  suggestionNo_ = new ui::PlainButton(QString(), suggestion_);
  auto* row = new QHBoxLayout;
  row->addWidget(suggestionYes_);
  row->addWidget(suggestionNo_);
  lay->addWidget(titleRow(suggestion_, suggestionTitle_));
  lay->addWidget(suggestionText_);
  lay->addWidget(suggestionWarn_);
  lay->addLayout(row);
  connect(suggestionYes_, &QPushButton::clicked, this, [this] {
    if (controller_->scaleSuggestion()) {
      controller_->acceptScaleSuggestion();
    } else {
      controller_->acceptCenterlineSuggestion();
    }
  });
  connect(suggestionNo_, &QPushButton::clicked, this, [this] {
    if (controller_->scaleSuggestion()) {
      controller_->declineScaleSuggestion();
    } else {
      controller_->declineCenterlineSuggestion();
    }
  });
  adopt(suggestion_);
}

void PrintCanvas::refreshSuggestion() {
  const auto& c = *controller_;
  const auto dim = c.scaleSuggestion();
  // The centerline is asked for only without a scale, so at most one of the two is set and the
  // else branch below can assume a centerline.
  const auto centre = dim ? std::nullopt : c.centerlineSuggestion();
  if (!dim && !centre) {
    if (suggestion_) {
      suggestion_->hide();
      suggestion_->resetOffset();
    }
    return;
  }
  if (!suggestion_) makeSuggestion();
  suggestion_->show();
  if (dim) {
    suggestionTitle_->setText("Scale read from the print");
    // A scale suggestion must come with printFacts and its scale set, as both are dereferenced
    // here.
    suggestionText_->setText(qs(scaleSuggestionText(*c.store().printFacts->scale, c.store().units)));
    const std::string warn = otherViewsText(c.store().printFacts->scale->otherViews);
    suggestionWarn_->setText(qs(warn));
    suggestionWarn_->setVisible(!warn.empty());
    suggestionNo_->setText("No, I will set it myself");
  } else {
    suggestionTitle_->setText("Centerline read from the print");
    suggestionText_->setText("The orange dashed line looks like the centerline of the part. Is that right?");
    suggestionWarn_->hide();
    suggestionNo_->setText("No, I will draw it");
  }
  // Has to follow the text and visibility changes, because the placing below uses the resulting
  // size.
  suggestion_->adjustSize();
  bool upper = true;
  // Puts the box in the half away from the dimension: in a canvas 640 high, a midpoint at y 200 is
  // upper, so a box 120 high goes to 640 - 120 - 48 = 472; a midpoint at 400 sends it to 48.
  if (dim) upper = c.transform().toView(geometry::midpoint(dim->a, dim->b)).y < height() / 2.0;
  const int y = upper ? height() - suggestion_->height() - 48 : 48;
  suggestion_->placeAt({(width() - suggestion_->width()) / 2, y});
  suggestion_->raise();
}

}  // namespace quorrel::canvas
