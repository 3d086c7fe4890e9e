#include "app/panels/operation/tool_section.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "app/panels/operation/panel_kit.h"
#include "app/store/store_selectors.h"
#include "app/tooling/catalog.h"
#include "app/ui/buttons.h"
#include "app/ui/fields.h"
#include "app/ui/flow_layout.h"
#include "app/ui/popups.h"
#include "app/ui/tab_order.h"
#include "app/ui/theme.h"

namespace quorrel::panels::operation {

using records::ToolType;

namespace {

QString typeValue(ToolType t) { return qs(records::toolTypeName(t)); }

const std::vector<ui::SelectOption> kFeedTypes{{"ipt", "Per tooth, cuts along a path"},
                                               {"ipr", "Per revolution, cuts holes"}};

}  // namespace

ToolSection::ToolSection(store::StoreHub& hub, QWidget* parent)
    : ui::PanelSection("Tool", parent), hub_(hub) {
  // Children are made in place: one moved in from outside is styled over
  // again with all its own children.
  type_ = new ui::SelectField("Tool type", this);
  type_->box()->setAccessibleName("Tool type");
  type_->setOnChange([this](const QString& v) {
    search_.clear();
    hub_.store().setToolType(records::toolTypeFromName(v.toStdString()));
  });
  addWidget(type_);
  showsChoice(type_, "layer.tool.type", [this] { return qs(tooling::toolTypeLabel(vmNow().type)); });

  addWidget(ui::makeLabel("Tool name", "soft", this));
  auto* nameRow = new QWidget(this);
  auto* row = new QHBoxLayout(nameRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  name_ = new QLineEdit(nameRow);
  name_->setAccessibleName("Tool name");
  name_->setPlaceholderText("Pick a tool, or type your own");
  ui::showsStored(name_, "layer.tool.name", [this] { return qs(vmNow().name); });
  ui::tipWhenCut(name_);
  drop_ = new QToolButton(nameRow);
  drop_->setText("▾");
  drop_->setToolTip("Show the tool list");
  drop_->setAccessibleName("Show the tool list");
  drop_->setProperty("look", "plain");
  drop_->setFocusPolicy(Qt::NoFocus);
  // A part of the box: pressing it keeps the typing in the box going, so
  // the list it toggles stays as the press left it.
  drop_->setFocusProxy(name_);
  row->addWidget(name_, 1);
  row->addWidget(drop_);
  addWidget(nameRow);
  nameRow_ = nameRow;
  name_->installEventFilter(this);
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    search_ = text;
    openList();
    editToolName(hub_.store(), text.toStdString());
  });
  connect(drop_, &QToolButton::clicked, this, [this] {
    search_.clear();
    if (list_ && list_->isVisible()) {
      list_->hide();
    } else if (!name_->hasFocus()) {
      // The keys go where the list is: into the box, which opens it.
      name_->setFocus(Qt::MouseFocusReason);
    } else {
      openList();
    }
  });

  diameter_ = new ui::NumberField("Diameter", model::kToolSize, this);
  diameter_->setOnChange([this](std::optional<double> v) { editDiameter(hub_.store(), v); });
  flutes_ = new ui::NumberField("Flutes", model::kFlutes, this);
  flutes_->setDp(0);
  flutes_->setBlankValue(1);
  flutes_->setOnChange([this](std::optional<double> v) { editFlutes(hub_.store(), v); });
  addWidget(diameter_);
  addWidget(flutes_);
  showsNumber(diameter_, "layer.tool.diameter", [this] {
    return inUnit(vmNow().diameter, model::unitOf(model::QuantityKind::Length, hub_.state().units));
  });
  showsNumber(flutes_, "layer.tool.flutes", [this] { return ShownNumber{vmNow().flutes, 1, 0}; });
  pitchSlot_.emplace(body(), [this](QBoxLayout* slot) {
    pitch_ = new ui::NumberField("Threads per inch", model::kThreadsPerInch, slot->parentWidget());
    pitch_->setAllowBlank(true);
    pitch_->setOnChange([this](std::optional<double> v) {
      // The millimetre box shows the pitch x 25.4 and reports inches.
      editPitch(hub_.store(), v, tpi_);
    });
    slot->addWidget(pitch_);
    showsNumber(pitch_, "layer.tool.pitch", [this] {
      const ToolSectionVM vm = vmNow();
      return ShownNumber{vm.pitchValue, vm.tpi ? 1.0 : 25.4, 3};
    });
  });
  tipSlot_.emplace(body(), [this](QBoxLayout* slot) {
    tip_ = new ui::NumberField("Tip angle", model::kAngle, slot->parentWidget());
    tip_->setUnit("deg");
    tip_->setDp(0);
    // A point of 180 degrees or more is no point.
    tip_->setCeiling(model::kAngle.hi, true);
    tip_->setOnChange([this](std::optional<double> v) { editTipAngle(hub_.store(), v); });
    slot->addWidget(tip_);
    showsNumber(tip_, "layer.tool.tipAngle", [this] { return ShownNumber{vmNow().tipAngle, 1, 0}; });
  });

  gradeRow_ = new QWidget(this);
  auto* gradeLayout = new QHBoxLayout(gradeRow_);
  gradeLayout->setContentsMargins(0, 0, 0, 0);
  QLabel* gradeLabel = ui::makeLabel("Tool material", "soft", gradeRow_);
  gradeLabel->setWordWrap(true);  // gives way to the two buttons in a narrow panel
  gradeLayout->addWidget(gradeLabel, 1);
  grade_ = new ui::SegmentedGroup({{"carbide", "Carbide"}, {"hss", "HSS"}}, gradeRow_);
  grade_->setAccessibleName("Tool material");
  grade_->setOnChange([this](const QString& v) {
    editGrade(hub_.store(), v == "hss" ? records::Grade::Hss : records::Grade::Carbide);
  });
  gradeLayout->addWidget(grade_);
  for (const records::Grade g : {records::Grade::Carbide, records::Grade::Hss}) {
    showsTick(grade_->button(g == records::Grade::Hss ? "hss" : "carbide"), "layer.tool.grade",
              [this, g] { return vmNow().grade == g; });
  }
  addWidget(gradeRow_);

  feedTypeSlot_.emplace(body(), [this](QBoxLayout* slot) {
    feedType_ = new ui::SelectField("Feed type", slot->parentWidget());
    feedType_->box()->setAccessibleName("Feed type");
    feedType_->setOptions(kFeedTypes);
    feedType_->setOnChange([this](const QString& v) {
      editFeedMode(hub_.store(), v == "ipr" ? records::FeedMode::Ipr : records::FeedMode::Ipt);
    });
    slot->addWidget(feedType_);
    showsChoice(feedType_, "layer.tool.feedMode", [this] {
      return optionLabel(kFeedTypes, vmNow().feedMode == records::FeedMode::Ipr ? "ipr" : "ipt");
    });
  });

  // The two buttons wrap rather than squeeze in a narrow panel.
  auto* buttons = new QWidget(this);
  auto* buttonRow = new ui::FlowLayout(buttons, 4, 4);
  save_ = new ui::PlainButton("Save tool", buttons);
  remove_ = new ui::PlainButton("Remove from saved", buttons);
  connect(save_, &QPushButton::clicked, this, [this] { hub_.store().saveTool(); });
  connect(remove_, &QPushButton::clicked, this, [this] {
    if (const auto layer = store::activeLayer(hub_.state())) hub_.store().deleteSavedTool(layer->tool.id);
  });
  buttonRow->addWidget(save_);
  buttonRow->addWidget(remove_);
  addWidget(buttons);
}

void ToolSection::refresh(const store::State& s) {
  const auto layer = store::activeLayer(s);
  if (!layer) return;
  vm_ = toolSectionVM(*layer, s.units);
  std::vector<ui::SelectOption> types;
  for (ToolType t : vm_.types) types.push_back({typeValue(t), qs(tooling::toolTypeLabel(t))});
  type_->setOptions(types);
  type_->setValue(typeValue(vm_.type));
  const QString name = qs(vm_.name);
  // The box holds what the user types; the store gets the same text back.
  if (name_->text() != name) {
    name_->setText(name);
    // A long name shows from its start unless the user is typing in it.
    if (!name_->hasFocus()) name_->setCursorPosition(0);
  }

  showIf(diameter_, vm_.showDiameter);
  setKind(diameter_, model::QuantityKind::Length, s.units);
  diameter_->setValue(vm_.diameter);
  showIf(flutes_, vm_.flutesLabel.has_value());
  if (vm_.flutesLabel) flutes_->setLabel(qs(*vm_.flutesLabel));
  flutes_->setValue(vm_.flutes);
  tpi_ = vm_.tpi;
  if (pitchSlot_->need(vm_.showPitch)) {
    showIf(pitch_, vm_.showPitch);
    if (vm_.tpi) {
      pitch_->setLabel("Threads per inch");
      pitch_->setUnit("TPI");
      pitch_->setDp(3);
      pitch_->setFactor(1);
      pitch_->setRange(model::kThreadsPerInch);
    } else {
      pitch_->setLabel("Pitch");
      pitch_->setUnit("mm");
      pitch_->setDp(3);
      pitch_->setFactor(25.4);
      pitch_->setRange(model::kPitch);
    }
    pitch_->setValue(vm_.pitchValue);
  }
  if (tipSlot_->need(vm_.showTipAngle)) {
    showIf(tip_, vm_.showTipAngle);
    tip_->setValue(vm_.tipAngle);
  }
  grade_->setValue(vm_.grade == records::Grade::Hss ? "hss" : "carbide");
  if (feedTypeSlot_->need(vm_.showFeedType)) {
    showIf(feedType_, vm_.showFeedType);
    feedType_->setValue(vm_.feedMode == records::FeedMode::Ipr ? "ipr" : "ipt");
  }
  setText(save_, qs(vm_.saveLabel));
  showIf(remove_, vm_.showRemove);
  if (list_ && list_->isVisible()) fillList();
}

ToolSectionVM ToolSection::vmNow() const {
  const auto layer = store::activeLayer(hub_.state());
  return layer ? toolSectionVM(*layer, hub_.state().units) : ToolSectionVM{};
}

void ToolSection::fillList() {
  const auto layer = store::activeLayer(hub_.state());
  if (!layer) return;
  const store::ToolList& catalogue =
      hub_.store().env().catalogue ? *hub_.store().env().catalogue : tooling::toolCatalog();
  entries_ = toolListEntries(*hub_.state().savedTools, catalogue, layer->tool.type, search_.toStdString(),
                             layer->tool.id);
  QStringList items;
  for (const auto& e : entries_) items << qs(e.label);
  if (entries_.empty()) items << qs(kNotInTheList);
  list_->setItems(items);
  for (int i = 0; i < list_->list()->count(); ++i) {
    QListWidgetItem* item = list_->list()->item(i);
    const bool selected = i < static_cast<int>(entries_.size()) && entries_[i].selected;
    QFont f = item->font();
    f.setBold(selected);
    item->setFont(f);
    item->setBackground(selected ? ui::color(ui::Token::PlateDeep) : QColor(Qt::white));
    if (entries_.empty()) {
      item->setForeground(ui::color(ui::Token::InkSoft));
      item->setFlags(Qt::NoItemFlags);
    }
  }
}

void ToolSection::openList() {
  if (!list_) {
    // Made when first wanted: most layers keep the tool they were given.
    list_ = new ui::DropList(nameRow_);
    list_->setExtraInside(drop_);
    list_->list()->setAccessibleName("Tool list");
    connect(list_, &ui::DropList::picked, this,
            [this](const QString&) { pickRow(list_->list()->currentRow()); });
  }
  fillList();
  // No row highlighted until the arrow keys move to one.
  list_->list()->setCurrentRow(-1);
  list_->openUnder();
}

void ToolSection::pickRow(int row) {
  if (row < 0 || row >= static_cast<int>(entries_.size())) return;
  const records::Tool tool = entries_[static_cast<std::size_t>(row)].tool;
  if (list_) list_->hide();
  search_.clear();
  hub_.store().pickTool(tool);
  // On to the field after the box, as Tab would go, among the fields the
  // picked tool shows; a focus cleared would start the next Tab from the
  // top of the window.
  const auto stop = [this](const QWidget* w) { return w->window() == window() && ui::takesTab(w); };
  if (QWidget* next = ui::nextInChain(name_, stop)) next->setFocus(Qt::TabFocusReason);
}

bool ToolSection::eventFilter(QObject* watched, QEvent* event) {
  if (watched == name_) {
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
      // The whole list of the type shows, whatever name the box holds; not
      // when the window comes back to the front with the box focused.
      search_.clear();
      openList();
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool open = list_ && list_->isVisible();
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && open) {
        // The row highlighted with the arrow keys, else the one match.
        if (!list_->pickCurrent() && enterPick(entries_)) pickRow(0);
        return true;
      }
      if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
        if (list_) list_->moveCurrent(key->key() == Qt::Key_Down ? 1 : -1);
        return true;
      }
    }
  }
  return ui::PanelSection::eventFilter(watched, event);
}

}  // namespace quorrel::panels::operation
