// What the canvas tells the user: the instruction and the message at the
// top of the status column, the scale badge, the measured box and the empty
// state before a print is open.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/base/numbers.h"
#include "app/canvas/qt/print_canvas.h"
#include "app/canvas/qt/print_canvas_kit.h"
#include "app/model/units.h"
#include "app/ui/buttons.h"
#include "app/ui/stored_value.h"
#include "app/ui/theme.h"

namespace quorrel::canvas {

namespace {

// The badge's words for the page's stored scale.
QString badgeText(const State& st) {
  // Both the badge and its showsStored callback take their words from here, so the two cannot
  // differ. A scale is shown only when the page has an entry of its own in calibrations, and the
  // check for ppi above 0 also keeps the division sound. A ppi of 36 gives a ratio of 2, one of
  // 144 gives 0.5.
  const double ppi = model::ppiAt(*st.calibrations, *st.views, st.page, std::nullopt);
  if (st.calibrations->count(st.page) > 0 && ppi > 0) return "Scale 1 : " + qs(base::fixedText(72 / ppi, 3));
  return "No scale set";
}

// Shared by the heading's showsStored callback and refreshEmptyState, for the same reason as
// badgeText.
QString emptyHeading(const State& st) {
  return st.awaitingPrint ? "Open this quote's print" : "Open a print to start";
}

}  // namespace

void PrintCanvas::makeInstruction() {
  // Status column: each box a direct child, only its text boxes let clicks through.
  instruction_ = new QLabel(this);
  instruction_->setObjectName("CanvasInstruction");
  instruction_->setWordWrap(true);
  instruction_->setMaximumWidth(640);
  instruction_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QColor ink = ui::color(ui::Token::Ink);
  // The alpha of 217 out of 255 makes the ink background about 85% opaque, so the print shows
  // faintly through it.
  instruction_->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,217); color: white; font-size: 10px; "
                                             "padding: 5px 8px; border-radius: 4px;")
                                  .arg(ink.red())
                                  .arg(ink.green())
                                  .arg(ink.blue()));
  adopt(instruction_);
}

void PrintCanvas::makeMessage() {
  message_ = new QLabel(this);
  message_->setObjectName("CanvasMessage");
  message_->setWordWrap(true);
  message_->setMaximumWidth(640);
  message_->setAttribute(Qt::WA_TransparentForMouseEvents);
  message_->setAccessibleDescription("status");
  message_->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: bold; font-size: 10px; "
                                         "padding: 5px 8px; border-radius: 4px;")
                              .arg(ui::hex(ui::Token::Path)));
  adopt(message_);
}

void PrintCanvas::makeBadge() {
  // The frame has no look of its own: the white box belongs to the text label, and the button
  // stands beside it.
  badge_ = new QFrame(this);
  badge_->setObjectName("ScaleBadge");
  auto* lay = new QHBoxLayout(badge_);
  lay->setContentsMargins(0, 0, 0, 0);
  badgeText_ = new QLabel(badge_);
  badgeText_->setStyleSheet(QStringLiteral("background: white; border: 1px solid %1; border-radius: 4px; "
                                           "padding: 3px 8px;")
                                .arg(ui::hex(ui::Token::Rule)));
  ui::showsStored(badgeText_, "calibration.ppi", [this] { return badgeText(controller_->store()); });
  auto* fit = new ui::PlainButton("Fit page", badge_);
  // Only the view moves: a form over the print keeps its keys.
  fit->setProperty(ui::kShowsOnly, true);
  connect(fit, &QPushButton::clicked, this, [this] { controller_->fitPage(); });
  lay->addWidget(badgeText_);
  lay->addWidget(fit);
  adopt(badge_);
}

void PrintCanvas::makeMeasured() {
  measured_ = new QLabel(this);
  measured_->setObjectName("MeasuredBox");
  measured_->setStyleSheet(
      QStringLiteral("background: white; border: 1px solid %1; border-radius: 4px; padding: "
                     "4px 10px; font-weight: bold;")
          .arg(ui::hex(ui::Token::Layout)));
  adopt(measured_);
}

void PrintCanvas::makeEmptyState() {
  empty_ = sheet(this, "EmptyState", 420);
  auto* lay = new QVBoxLayout(empty_);
  lay->setContentsMargins(24, 20, 24, 20);
  emptyHeading_ = new QLabel(empty_);
  emptyHeading_->setStyleSheet("font-size: 16px; font-weight: bold;");
  ui::showsStored(emptyHeading_, "state.awaitingPrint",
                  [this] { return emptyHeading(controller_->store()); });
  emptyText_ = wrapped({}, empty_);
  auto* open = new ui::PrimaryButton("Open print", empty_);
  connect(open, &QPushButton::clicked, this, [this] {
    // The callback is looked up at the click, so it may be set after this box is built; while it
    // is empty, the click does nothing.
    if (onOpen_) onOpen_();
  });
  auto* small = new QLabel("The file stays on this computer.", empty_);
  small->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(ui::hex(ui::Token::InkSoft)));
  lay->addWidget(emptyHeading_);
  lay->addWidget(emptyText_);
  lay->addWidget(open, 0, Qt::AlignLeft);
  lay->addWidget(small);
  adopt(empty_);
}

// Both boxes are made the first time they have something to show, then kept and hidden or shown.
// Without a page neither is visible, whatever the controller has to say.
void PrintCanvas::refreshStatus() {
  const auto& c = *controller_;
  const bool page = c.page() != nullptr;
  const std::string instruction = c.instruction();
  const bool showInstruction = page && !instruction.empty();
  if (showInstruction && !instruction_) makeInstruction();
  if (instruction_) {
    instruction_->setText(qs(instruction));
    instruction_->setVisible(showInstruction);
  }
  const auto msg = c.message();
  if (page && msg && !message_) makeMessage();
  if (message_) {
    message_->setText(msg ? qs(*msg) : QString());
    message_->setVisible(page && msg.has_value());
  }
  // Starts the wait for the message's expiry, and does so even when no page is open. A deadline of
  // 9000 at time 5200 waits 3800 ms; one already past, such as 5000, would give -200 and is raised
  // to 1, so the timer still fires at once.
  if (const auto at = c.messageExpiresAt(); msg && at) {
    messageTimer_.start(static_cast<int>(std::max<std::int64_t>(1, *at - nowMs())));
  }
}

void PrintCanvas::refreshBadge() {
  const auto& c = *controller_;
  const bool page = c.page() != nullptr;
  if (page && !badge_) makeBadge();
  // makeBadge has run by now if there is a page, so badgeText_ is set here.
  if (page) {
    badgeText_->setText(badgeText(c.store()));
    badgeText_->setToolTip(c.pageCalibrated() ? qs(model::derivedScaleNote) : QString());
  }
  if (badge_) {
    badge_->setVisible(page);
    // The size has to follow the new text before the move, which keeps the badge 10 pixels from
    // the right and bottom edges. In an 800 by 600 canvas, a badge of 200 by 30 goes to (590,
    // 560).
    badge_->adjustSize();
    badge_->move(width() - badge_->width() - 10, height() - badge_->height() - 10);
  }
}

void PrintCanvas::refreshMeasured() {
  const auto& c = *controller_;
  const bool page = c.page() != nullptr;
  const auto measured = c.measuredText();
  if (page && measured && !measured_) makeMeasured();
  if (measured_) measured_->setVisible(page && measured.has_value());
  // The text is replaced only when there is a measurement; a hidden box keeps its old words until
  // then.
  if (measured_ && measured) {
    measured_->setText(qs(*measured));
    measured_->adjustSize();
    // Placed from its right edge, so a longer text grows to the left and stays inside the canvas
    // margin.
    measured_->move(width() - measured_->width() - 10, 10);
  }
}

void PrintCanvas::refreshEmptyState() {
  const auto& st = controller_->store();
  // A page kept in sight while the next one is drawn is a print open too.
  const bool page = controller_->page() != nullptr || shownPage_ != nullptr || printOpen_;
  if (!page && !empty_) makeEmptyState();
  if (empty_) empty_->setVisible(!page);
  // No page means the box was made above or on an earlier refresh, so the heading and text labels
  // exist.
  if (!page) {
    emptyHeading_->setText(emptyHeading(st));
    if (st.awaitingPrint) {
      emptyText_->setText(
          "The quote is loaded. Open " + qs(*st.awaitingPrint) +
          " to see its tool paths and stock on the drawing. The times below are already worked out.");
    } else {
      emptyText_->setText(
          "Load a drawing (PDF, TIF, JPG or PNG), set its scale from one known dimension, then drag a cutter "
          "over the "
          "features to time them.");
    }
    // The width is fixed at 420, so only the height follows the wrapped text. Centring comes
    // after, since it needs that height; in a canvas 1000 wide, x is 290.
    empty_->adjustSize();
    empty_->move((width() - empty_->width()) / 2, (height() - empty_->height()) / 2);
  }
}

}  // namespace quorrel::canvas
