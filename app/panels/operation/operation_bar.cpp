/*
 * The bar draws what operationBarVM makes of the store's state and sends clicks back to the store,
 * so a click changes the look of the bar only by way of a state change and refresh. Clicks on
 * kinds that need a size first open a ToolSizePicker, which runs the typed text through
 * pickerResults and emits picked once before it is deleted. In the picker the list rows and
 * results_ must stay in the same order, since a row number is used as an index into both. In the
 * bar the buttons are made anew when the list of kinds changes and otherwise just updated, so a
 * pointer to a button is good until the next rebuild.
 */
#include "app/panels/operation/operation_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/model/settings.h"
#include "app/panels/operation/panel_kit.h"
#include "app/store/store_selectors.h"
#include "app/tooling/catalog.h"
#include "app/ui/buttons.h"
#include "app/ui/flow_layout.h"
#include "app/ui/readouts.h"
#include "app/ui/tab_order.h"
#include "app/ui/theme.h"
#include "app/ui/window_manners.h"

namespace quorrel::panels::operation {

// ---- the picker ------------------------------------------------------------------

namespace {

// The hint a result row shows at its right, apart from its own text.
constexpr int kHintRole = Qt::UserRole + 1;

// Draws a row's hint at its right in 11 px soft ink; the row's text gives
// way to it.
class HintDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The base class paints the row first, with text that initStyleOption has already shortened, so
  // the hint lands on free space. A row without a hint is painted as usual.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const QString hint = index.data(kHintRole).toString();
    if (hint.isEmpty()) return;
    // The view paints its rows with the same painter, so the font and pen have to be put back for
    // the next one.
    painter->save();
    painter->setFont(hintFont(option));
    painter->setPen(ui::color(ui::Token::InkSoft));
    painter->drawText(option.rect.adjusted(0, 0, -pad(option), 0), Qt::AlignRight | Qt::AlignVCenter, hint);
    painter->restore();
  }

 protected:
  // The base paint calls this to fill in the text, which makes it the place to shorten it. Three
  // pads are kept free: left of the text, between text and hint, and right of the hint. At scale 1
  // a row 280 px wide with a hint of 30 px leaves 280 - 24 - 30 = 226 px for the text.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QString hint = index.data(kHintRole).toString();
    if (hint.isEmpty()) return;
    const int room =
        option->rect.width() - 3 * pad(*option) - QFontMetrics(hintFont(*option)).horizontalAdvance(hint);
    // A hint wider than the row would make the room negative, so it stops at 0.
    option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, std::max(0, room));
  }

 private:
  // Used both to measure the hint and to draw it, so the room kept free matches what is painted.
  QFont hintFont(const QStyleOptionViewItem& option) const {
    QFont font = option.font;
    font.setPixelSize(ui::scaleOf(option.widget).px(11));
    return font;
  }
  static int pad(const QStyleOptionViewItem& option) { return ui::scaleOf(option.widget).px(8); }
};

}  // namespace

// The parts are added to the body from top to bottom, and the common sizes and the last tool
// appear only when there are some. The list and the label for no match start hidden, because
// nothing has been typed yet. The picker keeps its own copy of the candidates for the searches
// that follow.
ToolSizePicker::ToolSizePicker(QWidget* anchor, const PickerSpec& spec, std::vector<PickerEntry> candidates,
                               std::optional<records::Tool> last, records::Units units)
    : ui::Popover(anchor), candidates_(std::move(candidates)), units_(units) {
  // A press outside closes the picker and goes on to what it was aimed at:
  // another button does its own work, and the picker's own button opens a
  // fresh one.
  setAttribute(Qt::WA_DeleteOnClose);
  setAccessibleName(qs(spec.title));
  setFixedWidth(300);
  setStyleSheet(QString("QFrame[role=\"popup\"] { border: 1px solid %1; }").arg(ui::hex(ui::Token::Layout)));
  auto* title = new QLabel(qs(spec.title));
  title->setStyleSheet("font-weight: 600;");
  body()->addWidget(title);
  if (spec.common) {
    const auto common = commonSizes(candidates_);
    if (!common.empty()) {
      auto* box = new QWidget;
      auto* flow = new ui::FlowLayout(box, 4, 4);
      flow->setContentsMargins(0, 0, 0, 0);
      for (const CommonSize& c : common) {
        auto* b = new ui::PlainButton(qs(c.label));
        // The tool is captured by value because the list of common sizes ends with this block,
        // long before a click.
        connect(b, &QPushButton::clicked, this, [this, tool = c.tool] { pick(tool); });
        flow->addWidget(b);
      }
      body()->addWidget(box);
    }
  }
  if (last) {
    // As tall as its line, wrapped or not: a long name takes two.
    auto* same = new ui::LinesButton;
    same->setProperty("look", "plain");
    auto* sameLabel = new ui::RichLine;
    sameLabel->setSpans({{"Same as last time: ", false, ""}, {last->name, true, ""}});
    sameLabel->setWordWrap(true);
    // The label covers the button's face. Letting the mouse through it makes a press on the words
    // reach the button.
    sameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* sameLayout = new QHBoxLayout(same);
    sameLayout->addWidget(sameLabel);
    same->setFaceMargins(8, 3);
    same->setAccessibleName(qs("Same as last time: " + last->name));
    connect(same, &QPushButton::clicked, this, [this, tool = *last] { pick(tool); });
    body()->addWidget(same);
  }
  search_ = new QLineEdit;
  search_->setAccessibleName(qs(spec.title + ": type a size"));
  search_->setPlaceholderText(spec.common ? "Or type a size, such as 7/16-14"
                                          : "Type a size, such as .281 or 17/32");
  search_->setStyleSheet("font-size: 14px;");
  // The filter sees the keys before the text box does, so Up, Down, Enter and Escape work the list
  // while typing goes on in the box.
  search_->installEventFilter(this);
  body()->addWidget(search_);
  list_ = new QListWidget;
  list_->setProperty("role", "droplist");
  // The keyboard stays in the search box, even after a click on a row.
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setItemDelegate(new HintDelegate(list_));
  list_->hide();
  body()->addWidget(list_);
  nothing_ = ui::makeLabel(qs(kNothingThatSize), "soft");
  nothing_->setWordWrap(true);
  nothing_->hide();
  body()->addWidget(nothing_);
  // textEdited is sent for typing and not for setText, so filling the box from code starts no
  // search.
  connect(search_, &QLineEdit::textEdited, this, &ToolSizePicker::search);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The row number doubles as the index into results_, which holds because search fills both in
    // the same order.
    const int row = list_->row(item);
    if (row >= 0 && row < static_cast<int>(results_.size()))
      pick(results_[static_cast<std::size_t>(row)].tool);
  });
}

// The picker is shown before the focus is set, since a hidden window cannot take the keyboard.
void ToolSizePicker::open() {
  openUnder();
  search_->setFocus(Qt::PopupFocusReason);
  // Once more when the window system has shown it, unless a key came first.
  QPointer<QLineEdit> box = search_;
  // The picker may be closed and deleted during the wait, so the box is held by a pointer that
  // turns null with it.
  ui::laterUnlessKeyed(this, 80, [box] {
    if (box) box->setFocus(Qt::PopupFocusReason);
  });
}

// Refills results_ and the rows together, then marks the first row, so Enter takes the best match
// unless the arrows have moved it. Blank text shows neither the list nor the label for no match.
// Text without a match shows the label alone.
void ToolSizePicker::search(const QString& text) {
  results_ = pickerResults(candidates_, text.toStdString(), units_);
  list_->clear();
  const bool blank = text.trimmed().isEmpty();
  for (const PickerEntry& r : results_) list_->addItem(qs(r.label));
  // With no results this returns at once and leaves current_ as it was. The range check on Enter
  // covers that case, and the next search that finds something starts at row 0 again.
  highlight(0);
  list_->setVisible(!blank && !results_.empty());
  if (!results_.empty()) {
    // The list is made just as tall as its rows, up to a limit. At scale 1, three rows of 22 px
    // give 66 px plus the frame, and anything above 224 px scrolls.
    const int rows = std::min<int>(static_cast<int>(results_.size()), 8);
    // The item padding of the style sheet is not in the row size hint.
    const int rowHeight =
        std::max(list_->sizeHintForRow(0), list_->fontMetrics().height() + 2 * ui::scaleOf(this).px(3) + 2);
    list_->setFixedHeight(std::min(ui::scaleOf(this).px(224), rows * rowHeight + 2 * list_->frameWidth()));
  }
  nothing_->setVisible(!blank && results_.empty());
  // Showing, hiding and resizing the list changes the height needed, so the picker is fitted last.
  fitContent();
}

// The row is clamped, so Up on the first row and Down on the last stay where they are. The loop
// goes over the other rows too, because the row marked before has to lose its wash and its hint.
void ToolSizePicker::highlight(int row) {
  const int n = static_cast<int>(results_.size());
  if (n == 0) return;
  current_ = std::clamp(row, 0, n - 1);
  // The row Enter picks wears the wash and says so.
  for (int i = 0; i < n; ++i) {
    QListWidgetItem* item = list_->item(i);
    const QString label = qs(results_[static_cast<std::size_t>(i)].label);
    item->setText(label);
    item->setData(kHintRole, i == current_ ? QStringLiteral("Enter") : QString());
    item->setBackground(i == current_ ? ui::color(ui::Token::LayoutWash) : QColor(Qt::white));
  }
  list_->scrollToItem(list_->item(current_));
}

// The picker closes before the signal goes out, so the receiver changes the store with the picker
// already off the screen. Deletion on close waits for the event loop, which keeps this object and
// the tool alive through the emit.
void ToolSizePicker::pick(const records::Tool& tool) {
  close();
  emit picked(tool);
}

// Returning true keeps a key from the text box. Enter is swallowed even when there is nothing to
// pick, and other keys go on to the box as typing.
bool ToolSizePicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      close();
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (current_ >= 0 && current_ < static_cast<int>(results_.size()))
        pick(results_[static_cast<std::size_t>(current_)].tool);
      return true;
    }
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
      highlight(current_ + (key->key() == Qt::Key_Down ? 1 : -1));
      return true;
    }
  }
  return ui::Popover::eventFilter(watched, event);
}

// ---- the bar ---------------------------------------------------------------------

OperationBar::OperationBar(store::StoreHub& hub, QWidget* parent) : ui::Scaled<QFrame>(parent), hub_(hub) {
  setObjectName("operationBar");
  setAccessibleName("Add an operation");
  setAccessibleDescription("toolbar");
  setStyleSheet(QString("QFrame#operationBar { background: %1; border-bottom: 1px solid %2; }")
                    .arg(ui::hex(ui::Token::Plate), ui::hex(ui::Token::Rule)));
  auto* flow = new ui::FlowLayout(this, 6, 4);
  flow->setContentsMargins(8, 4, 8, 4);
  machine_ = new ui::SegmentedGroup({{"mill", "Mill"}, {"lathe", "Lathe"}});
  // The machine in use reads as a choice, not as a mode: a washed face.
  machine_->setStyleSheet(
      QString("QPushButton { color: %1; }"
              "QPushButton[pressed=\"true\"] { background: %2; border-color: %3; color: %4; "
              "font-weight: 600; }")
          .arg(ui::hex(ui::Token::InkSoft), ui::hex(ui::Token::LayoutWash), ui::hex(ui::Token::Layout),
               ui::hex(ui::Token::Ink)));
  // The switch only tells the store. The pressed side is set again from the state in refresh, so
  // it shows the machine the store settled on.
  machine_->setOnChange([this](const QString& v) {
    hub_.store().useMachineType(v == "lathe" ? records::MachineType::Lathe : records::MachineType::Mill);
  });
  for (const auto type : {records::MachineType::Mill, records::MachineType::Lathe}) {
    showsTick(machine_->button(type == records::MachineType::Lathe ? "lathe" : "mill"), "setup.machine.type",
              [this, type] { return operationBarVM(hub_.state()).type == type; });
  }
  flow->addWidget(machine_);
  flow->addWidget(ui::makeLabel("Add:", "soft"));
  buttonsBox_ = new QWidget;
  auto* row = new ui::FlowLayout(buttonsBox_, 4, 4);
  row->setContentsMargins(0, 0, 0, 0);
  flow->addWidget(buttonsBox_);
  noPrint_ = ui::makeLabel("Open a print first.", "soft");
  flow->addWidget(noPrint_);
  // The tuple lists the state the bar depends on: setup, layer, mode and whether a print is open.
  // If operationBarVM comes to read something more, it belongs in this tuple too.
  store::bind(
      hub_, this,
      [](const store::State& s) {
        return std::make_tuple(store::activeSetup(s), store::activeLayer(s), s.mode, s.pdfName.has_value());
      },
      [this](const auto&) { refresh(); });
}

// Repeats the margins and gaps of the constructor at the given scale. A call that comes before the
// layout or the button box exists does nothing, so the two sets of numbers have to be kept alike.
void OperationBar::applyScale(const ui::UiScale& scale) {
  auto* flow = static_cast<ui::FlowLayout*>(layout());
  if (!flow || !buttonsBox_) return;
  flow->setContentsMargins(scale.px(8), scale.px(4), scale.px(8), scale.px(4));
  flow->setSpacings(scale.px(6), scale.px(4));
  static_cast<ui::FlowLayout*>(buttonsBox_->layout())->setSpacings(scale.px(4), scale.px(4));
}

// Looks the kind up without operator[], which would add an empty entry for a kind that is not on
// the bar.
QPushButton* OperationBar::button(const std::string& kind) const {
  const auto it = buttons_.find(kind);
  return it == buttons_.end() ? nullptr : it->second;
}

// Takes the old buttons and menu away, then makes new ones in the order of the view model. The
// map, the list of kinds and moreButton_ are reset along with the widgets, since they would
// otherwise point at buttons about to be deleted.
void OperationBar::rebuild(const OperationBarVM& vm) {
  auto* row = static_cast<ui::FlowLayout*>(buttonsBox_->layout());
  // Deleted on the next turn (the click that rebuilds the bar may be one of
  // theirs), so out of the row and out of sight now: else they show beside
  // the new ones until then.
  for (auto& [kind, b] : buttons_) {
    row->removeWidget(b);
    b->hide();
    b->deleteLater();
  }
  buttons_.clear();
  kinds_.clear();
  moreButton_ = nullptr;
  delete more_;
  more_ = nullptr;
  // Made in their row and chained after the machine switch, so Tab meets
  // them where they are drawn: a widget made later than its window goes to
  // the end of the window's Tab order.
  QList<QWidget*> made;
  for (const BarButtonVM& b : vm.buttons) {
    auto* button = new QPushButton(qs(b.label), buttonsBox_);
    button->setAccessibleName(qs(b.label));
    button->setToolTip(qs(b.tooltip));
    // By name, so the picker that opens under the button keeps the plain look.
    button->setObjectName("addOperationButton");
    button->setStyleSheet(QString("#addOperationButton { font-weight: 600; border-color: %1; }"
                                  "#addOperationButton[pressed=\"true\"] { border-color: %2; }")
                              .arg(ui::hex(ui::Token::InkSoft), ui::hex(ui::Token::Layout)));
    row->addWidget(button);
    made << button;
    buttons_[b.kind] = button;
    kinds_.push_back(b.kind);
    if (b.action == BarAction::Menu) moreButton_ = button;
    // Only the kind is captured, because the view model passed in is gone by the time of a click.
    // The button is looked up in a fresh one, so the click acts on the present state.
    connect(button, &QPushButton::clicked, this, [this, kind = b.kind, button] {
      const OperationBarVM now = operationBarVM(hub_.state());
      for (const BarButtonVM& x : now.buttons) {
        if (x.kind == kind) clicked(x, button);
      }
    });
  }
  ui::chainAfter(machine_->button("lathe"), made);
  // A lathe has no menu entries, so more_ stays null there and its users check for that.
  if (!vm.menu.empty()) {
    more_ = new QMenu(this);
    more_->setFixedWidth(210);
    for (const BarButtonVM& m : vm.menu) {
      QAction* a = more_->addAction(qs(m.label));
      a->setToolTip(qs(m.tooltip));
      connect(a, &QAction::triggered, this, [this, kind = m.kind] { hub_.store().addOperation(kind); });
    }
    more_->setToolTipsVisible(true);
    // A press on "More" while its menu is open only closes the menu, as a
    // second click on a menu button does; any other press outside closes
    // it and goes on to what it was aimed at.
    more_->installEventFilter(this);
  }
}

void OperationBar::clicked(const BarButtonVM& b, QPushButton* button) {
  switch (b.action) {
    case BarAction::Add:
      if (more_) more_->hide();
      hub_.store().addOperation(b.kind);
      break;
    case BarAction::Menu:
      // popup returns at once, unlike exec, and puts the menu's corner at the lower left of the
      // button.
      if (more_) more_->popup(button->mapToGlobal(QPoint(0, button->height())));
      break;
    case BarAction::Picker:
      if (more_) more_->hide();
      openPicker(b.kind, button);
      break;
  }
}

// A kind without a picker spec opens nothing. A picker that is still open is closed first, so
// there is one at a time, and picker_ turns null by itself when its picker is deleted.
void OperationBar::openPicker(const std::string& kind, QPushButton* anchor) {
  const auto spec = pickerSpecFor(kind);
  if (!spec) return;
  if (picker_) picker_->close();
  const store::State& s = hub_.state();
  const store::StoreEnv& env = hub_.store().env();
  // A catalogue given in the environment takes the place of the built-in one.
  const store::ToolList& catalogue = env.catalogue ? *env.catalogue : tooling::toolCatalog();
  std::optional<records::Tool> last;
  // Without a settings store there is no remembered tool, and the picker leaves that button out.
  if (env.settings) last = lastToolFor(model::loadOpTools(*env.settings), *spec);
  picker_ = new ToolSizePicker(anchor, *spec, pickerCandidates(*s.savedTools, catalogue, spec->type), last,
                               s.units);
  // The kind is copied into the handler because the pick comes long after this function has
  // returned.
  connect(picker_, &ToolSizePicker::picked, this, [this, kind](const records::Tool& tool) {
    applyPick(hub_.store(), hub_.store().env().settings, kind, tool);
  });
  picker_->open();
}

// An open menu receives presses outside itself too, so the position is compared with the button in
// screen coordinates. The property is set before the event is passed on, so it is in place when
// the menu handles the press.
bool OperationBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == more_ && event->type() == QEvent::MouseButtonPress && moreButton_) {
    const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    if (QRect(moreButton_->mapToGlobal(QPoint(0, 0)), moreButton_->size()).contains(at))
      more_->setProperty(ui::kPressOnlyCloses, true);
  }
  return QFrame::eventFilter(watched, event);
}

// Buttons are replaced only when the kinds or their order differ. A change of mode or print keeps
// the widgets, and with them the keyboard focus. Labels and tooltips are set in rebuild alone, so
// they must depend on nothing but the kind.
void OperationBar::refresh() {
  const OperationBarVM vm = operationBarVM(hub_.state());
  std::vector<std::string> kinds;
  for (const auto& b : vm.buttons) kinds.push_back(b.kind);
  if (kinds != kinds_) rebuild(vm);
  machine_->setValue(vm.type == records::MachineType::Lathe ? "lathe" : "mill");
  machine_->setAccessibleName(qs(vm.groupName));
  machine_->setToolTip(ui::plainTip(qs(vm.groupTooltip)));
  for (const BarButtonVM& b : vm.buttons) {
    // The kinds match after the step above, so this finds an existing button and adds no empty
    // entry.
    QPushButton* button = buttons_[b.kind];
    ui::setPressedLook(button, b.pressed);
    setEnabledIf(button, b.enabled);
  }
  showIf(noPrint_, !vm.printOpen);
}

}  // namespace quorrel::panels::operation
