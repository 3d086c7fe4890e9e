/*
 * Shows a quote's progress as a row of step buttons and floats a box over the canvas that asks for
 * material and machine. Both widgets redraw from the hub's state whenever it signals a change, and
 * answer clicks by writing to the store or moving the focus, so what they display comes back
 * through that signal. The bar keeps its last computed model, and its buttons run the actions held
 * there. The box puts off the writes that its own redraw calls for until the event loop's next
 * turn.
 */
#include "app/frame/steps_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/frame/quote_gaps.h"
#include "app/print/print_facts.h"
#include "app/quote/quote_queries.h"
#include "app/store/store_hub.h"
#include "app/store/store_selectors.h"
#include "app/ui/buttons.h"
#include "app/ui/elided_label.h"
#include "app/ui/fields.h"
#include "app/ui/flow_layout.h"
#include "app/ui/focus_ring.h"
#include "app/ui/readouts.h"
#include "app/ui/theme.h"
#include "app/ui/window_manners.h"

namespace quorrel::frame {

namespace {

// Reads the bytes as UTF-8, so names with accents or symbols must be stored that way.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Builds the whole style sheet for one step from its state and the scale, so equal inputs give an
// equal string, which refresh relies on to skip needless restyling. The current step is filled;
// the others are white, with ink chosen by whether they are done.
QString stepStyle(const StepView& v, const ui::UiScale& scale) {
  const QString box = QStringLiteral("border-radius: %1px; padding: %2px %3px;")
                          .arg(scale.px(10))
                          .arg(scale.px(1))
                          .arg(scale.px(8));
  // Reached by Tab, a step shows the kit's ring.
  if (v.current) {
    // The fill colour serves as the border too: the 1px border stays, so a step keeps the same box
    // when it becomes current. Both values go in through one arg call, %1 the colour and %2 the
    // box rules.
    return QStringLiteral(
               "QPushButton { background: %1; color: white; border: 1px solid %1; %2 font-weight: 600; }")
        .arg(ui::hex(ui::Token::Layout), box);
  }
  const QString ink = ui::hex(v.done ? ui::Token::Stock : ui::Token::InkSoft);
  return QStringLiteral(
             "QPushButton { background: white; color: %1; border: 1px solid %2; %3 } "
             "QPushButton:disabled { color: %2; }")
      .arg(ink, ui::hex(ui::Token::Rule), box);
}

}  // namespace

// Builds the row from left to right: steps, gap, hint, cycle time, next step, next part. The
// widgets start without their texts, and the closing refresh fills them in.
StepsBar::StepsBar(store::StoreHub& hub, quote::QuoteQueries& queries, QWidget* parent)
    : ui::Scaled<QWidget>(parent), hub_(hub), queries_(queries) {
  setObjectName("stepsBar");
  setAccessibleName("Steps of the quote");
  row_ = new QHBoxLayout(this);
  QHBoxLayout* row = row_;
  row->setContentsMargins(8, 3, 8, 3);
  row->setSpacing(4);
  // The steps wrap onto a second line in a narrow window rather than cut
  // their names or push the next-step button out.
  steps_ = new QWidget(this);
  stepsFlow_ = new ui::FlowLayout(steps_, 4, 4);
  row->addWidget(steps_);
  // The eight buttons are made once and reused by each refresh. A click looks its step up by index
  // at that moment, because refresh replaces the model; an index past the model's steps does
  // nothing.
  for (int i = 0; i < 8; ++i) {
    auto* b = new QPushButton(steps_);
    // Tab reaches a step, but a mouse click leaves the focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    stepsFlow_->addWidget(b);
    buttons_.push_back(b);
    connect(b, &QPushButton::clicked, this, [this, i] {
      if (static_cast<std::size_t>(i) < model_.steps.size())
        run(model_.steps[static_cast<std::size_t>(i)].press);
    });
  }
  gap_ = new QSpacerItem(8, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  row->addItem(gap_);
  now_ = ui::makeLabel(QStringLiteral("Now:"), nullptr, this);
  now_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(ui::hex(ui::Token::Path)));
  row->addWidget(now_);
  hint_ = new ui::ElidedLabel({}, this);
  // Ignored width keeps a long hint from setting the row's minimum width; the stretch of 1 then
  // hands it the spare room while it is shown.
  hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  row->addWidget(hint_, 1);
  // Below 1024 px the hint is hidden: the room it leaves stays empty rather
  // than widening the buttons.
  row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  cycle_ = ui::makeLabel({}, nullptr, this);
  cycle_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  row->addWidget(cycle_);
  // The next step in the path colour, as every next-step button is.
  next_ = new QPushButton(this);
  next_->setProperty("look", "next");
  // Inside a dialog, Enter must not press this button just because it is there.
  next_->setAutoDefault(false);
  next_->setAccessibleName("Next step");
  row->addWidget(next_);
  nextPart_ = new ui::PlainButton(QStringLiteral("Next part \u25b8"), this);
  nextPart_->setAccessibleName("Next part");
  row->addWidget(nextPart_);
  connect(next_, &QPushButton::clicked, this, [this] { run(model_.next.action); });
  connect(nextPart_, &QPushButton::clicked, this, [this] {
    if (onNextPart_) onNextPart_();
  });
  connect(&hub_, &store::StoreHub::changed, this, &StepsBar::refresh);
  refresh();
}

// Repeats the constructor's pixel sizes through the scale, so a size changed in one place must be
// changed in the other as well. It returns early while the row is not built.
void StepsBar::applyScale(const ui::UiScale& scale) {
  if (!row_) return;
  row_->setContentsMargins(scale.px(8), scale.px(3), scale.px(8), scale.px(3));
  row_->setSpacing(scale.px(4));
  stepsFlow_->setSpacings(scale.px(4), scale.px(4));
  gap_->changeSize(scale.px(8), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  // A spacer resized after it was added to a layout takes effect only once that layout is
  // invalidated.
  row_->invalidate();
  // The step styles carry scaled padding and radius, so they are built again. Without the
  // next-step button the bar is still half built, and refresh would touch missing widgets.
  if (next_) refresh();
}

void StepsBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refresh();
}

// Watches the top-level window, whose width can change what the bar shows. The event is only
// observed and passed on, so the window still handles its own resize.
bool StepsBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == window()) refresh();
  return QWidget::eventFilter(watched, event);
}

// Recomputes the model from the hub, the quote queries and the window's width, then copies it into
// the widgets. The width is the window's and not the bar's, which is why both resize handlers lead
// here.
void StepsBar::refresh() {
  // Asking on each refresh also covers a bar that has moved to another window. Qt does not add the
  // same filter twice, so repeated calls do not stack up. A bar that is its own window relies on
  // resizeEvent instead.
  if (window() != this) window()->installEventFilter(this);  // the hint follows the window's width
  const auto timings = hub_.setupTimings();
  const StepsFacts facts =
      stepsFacts(hub_.state(), *timings, queries_.currentQuoteChecklist(), queries_.quoteReviewStatus());
  model_ = computeSteps(facts, window()->width());
  for (std::size_t i = 0; i < buttons_.size() && i < model_.steps.size(); ++i) {
    const StepView& v = model_.steps[i];
    QPushButton* b = buttons_[i];
    b->setText(qs(v.text));
    b->setAccessibleName(qs(v.text));
    b->setAccessibleDescription(v.current ? QStringLiteral("current step") : QString());
    b->setToolTip(qs(v.tooltip));
    b->setEnabled(v.enabled);
    // Set only when it changed: Qt polishes again even for an equal sheet.
    if (const QString look = stepStyle(v, ui::scaleOf(this)); b->styleSheet() != look) b->setStyleSheet(look);
  }
  now_->setVisible(model_.hintShown);
  hint_->setVisible(model_.hintShown);
  hint_->setText(qs(model_.hint));
  hint_->setToolTip(qs(model_.hint));
  cycle_->setText(qs(model_.cycle));
  cycle_->setVisible(!model_.cycle.empty());
  next_->setText(qs(model_.next.label));
  next_->setEnabled(model_.next.enabled);
  next_->setToolTip(qs(model_.next.tooltip));
  nextPart_->setVisible(model_.next.nextPart);
  nextPart_->setToolTip(qs(model_.next.nextPartTooltip));
}

// Carries out one step's action. The action is taken by value because a store write can lead to
// refresh, which replaces the model the caller's action sits in.
void StepsBar::run(StepAction action) {
  store::ProjectStore& store = hub_.store();
  // Finds the first checklist item not done, in checklist order: with done, open, open it gives
  // the second item's key. The list is read at the click, not taken from the last refresh, and the
  // key is copied out of it. An empty result means nothing is open.
  const auto firstGap = [this]() -> std::optional<quote::GapKey> {
    for (const auto& item : queries_.currentQuoteChecklist()) {
      if (!item.done) return item.key;
    }
    return std::nullopt;
  };
  using Kind = StepAction::Kind;
  switch (action.kind) {
    case Kind::None:
      break;
    case Kind::OpenPrint:
      if (onOpen_) onOpen_();
      break;
    case Kind::AskSetup:
      store.setSetupAsk(true);
      break;
    case Kind::SetMode:
      store.setMode(action.mode);
      break;
    case Kind::StockMode:
      store.setBottomTab(store::BottomTab::Ops);
      store.setMode(action.mode);
      break;
    case Kind::Advance:
      store.advance();
      break;
    // With a gap open, the focus goes straight to it; the quote tab is opened only when the
    // checklist has none.
    case Kind::GoPrice:
      if (auto gap = firstGap()) {
        focusQuoteGap(this, hub_, *gap);
      } else {
        store.setBottomTab(store::BottomTab::Quote);
      }
      break;
    case Kind::FocusGap:
      // An action that carries no gap does nothing.
      if (action.gap) focusQuoteGap(this, hub_, *action.gap);
      break;
    // Three outcomes in strict order: an open gap gets the focus, a complete but unconfirmed quote
    // opens the review, and only a confirmed one requests the customer report. RequestCustomer
    // below goes to the report without these checks.
    case Kind::Send:
      if (auto gap = firstGap()) {
        focusQuoteGap(this, hub_, *gap);
      } else if (queries_.quoteReviewStatus().confirmed) {
        store.requestReport(store::ReportKind::Customer);
      } else {
        store.setReviewOpen(true);
      }
      break;
    case Kind::RequestCustomer:
      store.requestReport(store::ReportKind::Customer);
      break;
    case Kind::OpenReview:
      store.setReviewOpen(true);
      break;
  }
}

// Builds the box as a child of the canvas it floats over and follows that canvas's size. It is
// hidden first, and the closing refresh decides whether it shows.
SetupAskBox::SetupAskBox(store::StoreHub& hub, QWidget* canvas)
    : ui::DragToMove(canvas), hub_(hub), canvas_(canvas) {
  setObjectName("setupAskBox");
  setAccessibleName("Material and machine");
  setFixedWidth(340);
  setStyleSheet(
      QStringLiteral("#setupAskBox { background: white; border: 2px solid %1; border-radius: 6px; }")
          .arg(ui::hex(ui::Token::Path)));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(6);
  auto* head = new QHBoxLayout;
  head->addWidget(new ui::DragGrip(this));
  QLabel* first = ui::makeLabel(QStringLiteral("1. What is it made of?"), "heading", this);
  head->addWidget(first, 1);
  col->addLayout(head);
  material_ = new ui::DropDown(this);
  material_->setAccessibleName("Material");
  // The box comes up by itself as a print opens: the ring shows the keys
  // are on its first answer, also after a click on the chooser.
  material_->setProperty(ui::kRingsWhenGiven, true);
  col->addWidget(material_);
  found_ = ui::makeLabel({}, nullptr, this);
  found_->setTextFormat(Qt::RichText);
  found_->setWordWrap(true);
  col->addWidget(found_);
  col->addWidget(ui::makeLabel(QStringLiteral("2. What does it run on?"), "heading", this));
  auto* machines = new QHBoxLayout;
  mill_ = new QPushButton(QStringLiteral("Mill"), this);
  lathe_ = new QPushButton(QStringLiteral("Lathe"), this);
  machines->addWidget(mill_);
  machines->addWidget(lathe_);
  col->addLayout(machines);
  QLabel* note = ui::makeLabel(
      QStringLiteral(
          "Drag the print to move it and scroll to zoom, to read its material. Speeds, feeds and cycle time "
          "are "
          "worked out for this material. A part that needs both machines gets its second setup later, with "
          "Add setup at the foot of the left panel."),
      "note", this);
  note->setWordWrap(true);
  col->addWidget(note);
  // The activated signal comes only from a user's choice, so refresh can set the current index
  // without writing the material back to the store. An entry without an id is ignored.
  connect(material_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    const QString id = material_->itemData(i).toString();
    if (!id.isEmpty()) hub_.store().setMaterial(id.toStdString());
  });
  connect(mill_, &QPushButton::clicked, this,
          [this] { hub_.store().pickMachineType(records::MachineType::Mill); });
  connect(lathe_, &QPushButton::clicked, this,
          [this] { hub_.store().pickMachineType(records::MachineType::Lathe); });
  if (canvas) canvas->installEventFilter(this);
  hide();
  connect(&hub_, &store::StoreHub::changed, this, &SetupAskBox::refresh);
  refresh();
}

// Keeps the box placed as the canvas changes size; the event itself goes on to the canvas.
bool SetupAskBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == canvas_ && event->type() == QEvent::Resize) place();
  return ui::DragToMove::eventFilter(watched, event);
}

// Fits the height to the present lines, then centres the box 40 pixels below the canvas top: on a
// canvas 1000 wide, the 340 wide box gets x = (1000 - 340) / 2 = 330. It is raised so that sibling
// widgets do not cover it.
void SetupAskBox::place() {
  if (!canvas_) return;
  // As high as its lines need at its fixed width.
  resize(width(), layout()->totalHeightForWidth(width()));
  placeAt(QPoint((canvas_->width() - width()) / 2, 40));
  raise();
}

// Brings the box in line with the state: queues the store writes that are due, hides and stops if
// there is nothing to ask, and otherwise updates the answers before showing or resizing.
void SetupAskBox::refresh() {
  const store::State& st = hub_.state();
  const bool visible = setupAskVisible(st);
  const tooling::MaterialTable* table = hub_.store().env().materials;
  // Store writes wait for the next turn, so no store notice is re-entered.
  if (visible != st.askingSetup) {
    // Visibility is worked out again when the timer fires, so a state that changed meanwhile is
    // written as it then stands. Once the stored flag agrees, no further write is queued. Passing
    // this as context drops the call if the box is destroyed first.
    QTimer::singleShot(0, this, [this] { hub_.store().setAskingSetup(setupAskVisible(hub_.state())); });
  }
  if (visible && table) {
    if (auto id = materialPreselection(st, *table)) {
      QTimer::singleShot(0, this, [this, id = *id] { hub_.store().preselectMaterial(id); });
    }
  }
  if (!visible) {
    // Only the change from shown to hidden resets the offset; refreshes while already hidden leave
    // it alone.
    if (shown_) resetOffset();
    shown_ = false;
    // Answered, the print waits for its scale: the keys go to it, also
    // while a chooser holds the activation and Qt would hand them on to
    // whatever comes first once the window is back.
    ui::handOnKeysOf(this);
    hide();
    return;
  }
  if (table) {
    const auto rows = table->rows();
    // Refilling clears the selection, so it is done only when the row count differs, and the index
    // is set again right after.
    if (material_->count() != static_cast<int>(rows->size())) {
      material_->clear();
      for (const auto& m : *rows) material_->addItem(qs(m.name), qs(m.id));
    }
  }
  // An id that is not in the list gives index -1, which leaves the chooser with nothing selected.
  material_->setCurrentIndex(material_->findData(qs(st.materialId)));
  // Without print facts this is an empty optional; the const reference keeps that temporary alive
  // to the end of the function.
  const auto& guess = st.printFacts ? st.printFacts->material : std::nullopt;
  // The line shows only while the chosen material is the one read from the print. If the print
  // gave one id and the user picks another, it disappears.
  const bool fromPrint = guess && guess->id == st.materialId && material_->currentIndex() >= 0;
  found_->setVisible(fromPrint);
  if (fromPrint) {
    // The label renders rich text, so the words found on the print are escaped; otherwise a "<" in
    // them would be read as markup.
    found_->setText(QStringLiteral("Read from the print: <b>%1</b>. Change it if that is wrong.")
                        .arg(qs(guess->found).toHtmlEscaped()));
  }
  // An unanswered machine question counts as not confirmed, so neither button is marked as chosen.
  const bool confirmed = st.quote->machineOk.value_or(false);
  const records::Ref<records::Setup> setup = store::activeSetup(st);
  const bool lathe = setup && setup->machine.type == records::MachineType::Lathe;
  for (auto [button, isLathe] : {std::pair{mill_, false}, {lathe_, true}}) {
    // With a confirmed lathe setup, Mill compares false with true and keeps the path colour, while
    // Lathe matches and takes the layout colour.
    const bool chosen = confirmed && isLathe == lathe;
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; "
                       "padding: 4px 12px; font-weight: 600; }")
            .arg(ui::hex(chosen ? ui::Token::Layout : ui::Token::Path)));
  }
  // On first showing, the focus is set after show(), as a hidden widget cannot hold it. Later
  // refreshes leave the focus alone, so they do not pull the keys away from the user.
  if (!shown_) {
    shown_ = true;
    show();
    place();
    material_->setFocus(Qt::OtherFocusReason);
  } else if (layout()->hasHeightForWidth() ? height() != layout()->totalHeightForWidth(width())
                                           : height() != sizeHint().height()) {
    // A line that came or went ("Read from the print", which follows the
    // preselection a turn later) gives the box a new height.
    place();
  }
}

}  // namespace quorrel::frame
