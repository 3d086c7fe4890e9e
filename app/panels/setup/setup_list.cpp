#include "app/panels/setup/setup_list.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "app/model/settings.h"
#include "app/panels/setup/panel_support.h"
#include "app/store/store_selectors.h"
#include "app/tooling/materials.h"
#include "app/ui/buttons.h"
#include "app/ui/disclosure.h"
#include "app/ui/elided_label.h"
#include "app/ui/fields.h"
#include "app/ui/flow_layout.h"
#include "app/ui/number_field_model.h"
#include "app/ui/readouts.h"
#include "app/ui/stored_value.h"
#include "app/ui/tab_order.h"
#include "app/ui/theme.h"

namespace quorrel::panels::setup {

namespace {
void setTextIfChanged(QPushButton* b, const QString& text) {
  if (b->text() != text) b->setText(text);
}
}  // namespace

// One layer: its numbered badge, the button that selects it, and its
// Hide/Lock (and, on the active layer, Copy/Delete) buttons.
class LayerRow : public QFrame {
 public:
  LayerRow(store::StoreHub& hub, std::string id) : hub_(hub), id_(std::move(id)) {
    setObjectName("layerRow");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 3, 4, 3);
    outer->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    badge_ = new QLabel;
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setFixedSize(20, 20);
    top->addWidget(badge_, 0, Qt::AlignTop);
    // The layer's name over its tool's, each cut short to the panel's
    // width; the button's tooltip gives both whole.
    pick_ = new ui::LinesButton;
    pick_->setObjectName("layerPick");
    pick_->setFlat(true);
    pick_->setCursor(Qt::PointingHandCursor);
    pick_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* texts = new QVBoxLayout(pick_);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    name_ = new ui::ElidedLabel;
    name_->setObjectName("layerName");
    tool_ = new ui::ElidedLabel;
    tool_->setProperty("role", "note");
    for (ui::ElidedLabel* l : {name_, tool_}) {
      l->setAttribute(Qt::WA_TransparentForMouseEvents);
      texts->addWidget(l);
    }
    top->addWidget(pick_, 1);
    outer->addLayout(top);
    auto* actions = new QWidget;
    actions->setContentsMargins(26, 0, 0, 0);
    auto* flow = new ui::FlowLayout(actions, 3, 3);
    hide_ = new ui::PlainButton("Hide");
    lock_ = new ui::PlainButton("Lock");
    copy_ = new ui::PlainButton("Copy");
    delete_ = new ui::PlainButton("Delete");
    for (QPushButton* b : {hide_, lock_, copy_, delete_}) flow->addWidget(b);
    outer->addWidget(actions);

    auto stored = [this](auto field) {
      return [this, field] {
        const store::LayerPlace at = store::findLayer(*hub_.state().setups, id_);
        return at.layer ? field(*at.layer) : QString();
      };
    };
    ui::showsStored(name_, "layer.name", stored([](const records::Layer& l) { return qs(l.name); }));
    ui::showsStored(tool_, "layer.tool.name",
                    stored([](const records::Layer& l) { return qs(l.tool.name); }));
    ui::showsStored(hide_, "layer.visible",
                    stored([](const records::Layer& l) { return QString(l.visible ? "Hide" : "Show"); }));
    ui::showsStored(lock_, "layer.locked",
                    stored([](const records::Layer& l) { return QString(l.locked ? "Unlock" : "Lock"); }));
    ui::showsStored(badge_, "layer.number", [this] {
      const auto numbers = layerNumbering(*hub_.state().setups);
      const auto it = numbers.find(id_);
      return it == numbers.end() ? QString() : QString::number(it->second);
    });

    connect(pick_, &QPushButton::clicked, this, [this] { hub_.store().selectLayer(id_); });
    connect(hide_, &QPushButton::clicked, this,
            [this] { hub_.store().patchLayer(id_, [v = !visible_](records::Layer& l) { l.visible = v; }); });
    connect(lock_, &QPushButton::clicked, this,
            [this] { hub_.store().patchLayer(id_, [v = !locked_](records::Layer& l) { l.locked = v; }); });
    connect(copy_, &QPushButton::clicked, this, [this] { hub_.store().duplicateLayer(id_); });
    connect(delete_, &QPushButton::clicked, this, [this] { hub_.store().deleteLayer(id_); });
  }

  void showView(const LayerRowView& v) {
    // Each set style sheet styles the row again: only a changed row is shown.
    if (shown_ && *shown_ == v) return;
    shown_ = v;
    visible_ = v.visible;
    locked_ = v.locked;
    QColor c(qs(v.color));
    if (!c.isValid()) c = ui::color(ui::Token::Layout);
    const int alpha = v.visible ? 255 : 89;  // 35 % while hidden
    badge_->setText(QString::number(v.number));
    badge_->setStyleSheet(
        QString("background: rgba(%1,%2,%3,%4); color: rgba(255,255,255,%4); border-radius: 10px; "
                "font-size: 11px; font-weight: 600;")
            .arg(c.red())
            .arg(c.green())
            .arg(c.blue())
            .arg(alpha));
    name_->setText(qs(v.name));
    pick_->setStyleSheet(
        QString("QPushButton#layerPick { border: none; background: transparent; padding: 0px; }"
                "#layerName { font-weight: %1; }")
            .arg(v.active ? 600 : 400));
    tool_->setText(qs(v.toolName));
    pick_->setAccessibleName(qs(v.name));
    pick_->setToolTip(plainTip(qs(v.name + ": " + v.toolName)));
    setStyleSheet(v.active ? QString("QFrame#layerRow { background: %1; border-radius: 4px; }")
                                 .arg(ui::hex(ui::Token::LayoutWash))
                           : QString());
    setTextIfChanged(hide_, v.visible ? "Hide" : "Show");
    ui::setPressedLook(hide_, !v.visible);
    setTextIfChanged(lock_, v.locked ? "Unlock" : "Lock");
    ui::setPressedLook(lock_, v.locked);
    copy_->setVisible(v.active);
    delete_->setVisible(v.active);
    delete_->setEnabled(v.canDelete);
  }

 private:
  store::StoreHub& hub_;
  std::string id_;
  std::optional<LayerRowView> shown_;
  bool visible_ = true;
  bool locked_ = false;
  QLabel* badge_;
  QPushButton* pick_;
  ui::ElidedLabel* name_;
  ui::ElidedLabel* tool_;
  QPushButton* hide_;
  QPushButton* lock_;
  QPushButton* copy_;
  QPushButton* delete_;
};

namespace {
// The height a layer row takes when not active (badge, name, tool, Hide and
// Lock), for the stand-in of rows not made yet.
constexpr int kRowHeightGuess = 62;
// A card of this many layers makes its rows at once; a longer one makes
// this many more each time the stand-in of the rest comes into view.
constexpr std::size_t kRowsAtOnce = 12;
}  // namespace

// Holds the place of the rows of a card not made yet until it is painted,
// that is, until it comes into view.
class RowsStandIn : public QWidget {
 public:
  // `onShown` runs once, on the turn after the next paint.
  void arm(std::function<void()> onShown) { onShown_ = std::move(onShown); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Not while painting: the rows are made on the next turn.
    if (auto call = std::exchange(onShown_, nullptr)) QTimer::singleShot(0, this, std::move(call));
  }

 private:
  std::function<void()> onShown_;
};

MachineDisclosure::MachineDisclosure(QWidget* parent)
    : ui::FoldingBlock(QString(), "disclosure", false, QStringLiteral("▾"), QStringLiteral("▸"), parent),
      line_(new ui::RichLine) {
  // The summary names the setup and its machine and may be long: it wraps
  // beside the glyph rather than widening the panel.
  line_->setWordWrap(true);
  line_->setCursor(Qt::PointingHandCursor);
  line_->installEventFilter(this);
  headRow()->addWidget(line_, 1);
}

void MachineDisclosure::setSpans(const ui::Spans& spans) {
  line_->setSpans(spans);
  QString plain;
  for (const auto& span : spans) plain += qs(span.text);
  header()->setAccessibleName(plain);
}

bool MachineDisclosure::eventFilter(QObject* watched, QEvent* event) {
  if (watched == line_ && event->type() == QEvent::MouseButtonRelease) header()->click();
  return ui::FoldingBlock::eventFilter(watched, event);
}

SetupCard::SetupCard(store::StoreHub& hub, std::string id, QWidget* parent)
    : QFrame(parent), hub_(hub), id_(std::move(id)) {
  setObjectName("setupCard");
  setStyleSheet(QString("QFrame#setupCard { background: #ffffff; border: 1px solid %1; border-radius: 4px; }")
                    .arg(ui::hex(ui::Token::Rule)));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->setSpacing(4);
  // The name takes the whole width of the narrow panel; its buttons sit
  // under it, then the machine's name.
  name_ = new QLineEdit;
  name_->setAccessibleName("Setup name");
  ui::tipWhenCut(name_);
  outer->addWidget(name_);
  auto* head = new QHBoxLayout;
  head->setSpacing(3);
  hide_ = new ui::PlainButton("Hide");
  hide_->setToolTip("Hide or show every tool path of this setup, to clear the print for the next operation");
  delete_ = new ui::PlainButton("Delete");
  delete_->setToolTip("Delete this setup and its layers");
  head->addWidget(hide_);
  head->addWidget(delete_);
  head->addStretch(1);
  outer->addLayout(head);
  machine_ = new ui::ElidedLabel;
  machine_->setProperty("role", "soft");
  machine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  outer->addWidget(machine_);
  rowsLayout_ = new QVBoxLayout;
  rowsLayout_->setSpacing(1);
  outer->addLayout(rowsLayout_);
  standIn_ = new RowsStandIn;
  standIn_->hide();
  outer->addWidget(standIn_);
  auto* add = new ui::PlainButton("Add tool layer");
  outer->addWidget(add, 0, Qt::AlignLeft);
  rows_ = std::make_unique<ui::KeyedList<std::string, LayerRow>>(
      rowsLayout_, [this](const std::string& layerId) { return new LayerRow(hub_, layerId); });
  auto stored = [this](auto field) {
    return [this, field] {
      const records::Ref<records::Setup> setup = store::findSetup(*hub_.state().setups, id_);
      return setup ? field(*setup) : QString();
    };
  };
  ui::showsStored(name_, "setup.name", stored([](const records::Setup& s) { return qs(s.name); }));
  ui::showsStored(machine_, "setup.machine.name",
                  stored([](const records::Setup& s) { return qs(s.machine.name); }));

  connect(name_, &QLineEdit::textEdited, this,
          [this](const QString& t) { hub_.store().renameSetup(id_, us(t)); });
  connect(hide_, &QPushButton::clicked, this, [this] { hub_.store().toggleSetupVisible(id_); });
  connect(delete_, &QPushButton::clicked, this, [this] { hub_.store().deleteSetup(id_); });
  connect(add, &QPushButton::clicked, this, [this] { hub_.store().addLayer(id_); });
}

void SetupCard::showView(const SetupCardView& v) {
  // Never rewrite the box under the user's typing.
  if (name_->text() != qs(v.name)) {
    name_->setText(qs(v.name));
    if (!name_->hasFocus()) name_->setCursorPosition(0);  // show the start of a long name
  }
  setTextIfChanged(hide_, v.anyVisible ? "Hide" : "Show");
  ui::setPressedLook(hide_, !v.anyVisible);
  delete_->setVisible(v.canDelete);
  machine_->setText(qs(v.machineName));
  rowViews_ = v.rows;
  showRows();
}

void SetupCard::showRows() {
  // A small setup shows whole at once; a long one makes its first rows when
  // its stand-in comes into view, and more as the user scrolls on.
  const std::size_t n = rowViews_.size();
  const std::size_t count = n <= kRowsAtOnce ? n : std::min(n, rowsWanted_);
  std::vector<std::string> ids;
  ids.reserve(count);
  for (std::size_t i = 0; i < count; ++i) ids.push_back(rowViews_[i].id);
  const bool reordered = ids != rows_->ids();
  const std::vector<LayerRow*> made = rows_->sync(ids);
  for (std::size_t i = 0; i < count; ++i) {
    if (LayerRow* row = rows_->row(ids[i])) row->showView(rowViews_[i]);
  }
  // Styled and laid out before the card is, so they take their own height
  // at once: a row's first height comes from its unstyled buttons, which
  // are wider and wrap.
  for (LayerRow* row : made) {
    row->ensurePolished();
    QCoreApplication::sendPostedEvents(row, QEvent::LayoutRequest);
  }
  const std::size_t rest = n - count;
  if (rest > 0) {
    // As tall as the rows it stands for, as far as a row made tells at the
    // stand-in's width, so the card keeps its height as they are made.
    int rowHeight = kRowHeightGuess;
    const int width = standIn_->width();
    for (std::size_t i = 0; i < count && width > 0; ++i) {
      LayerRow* row = rows_->row(ids[i]);
      if (row && !rowViews_[i].active && row->hasHeightForWidth()) {
        rowHeight = row->heightForWidth(width) + rowsLayout_->spacing();
        break;
      }
    }
    standIn_->setFixedHeight(static_cast<int>(rest) * rowHeight);
    standIn_->arm([this, count] {
      rowsWanted_ = count + kRowsAtOnce;
      showRows();
    });
  }
  standIn_->setVisible(rest > 0);
  // Rows made late or moved take their Tab places where they are drawn.
  if (reordered || !made.empty()) {
    QList<QWidget*> rows;
    for (const std::string& id : ids) rows << rows_->row(id);
    ui::fitTabOrder(this, rows);
  }
}

SetupList::SetupList(store::StoreHub& hub, QWidget* parent) : QWidget(parent), hub_(hub) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(6);
  cardsLayout_ = new QVBoxLayout;
  cardsLayout_->setSpacing(6);
  outer->addLayout(cardsLayout_);
  outer->addWidget(
      new ui::NoteLabel("The print shows the layers of the setup you are working in. Change the run order "
                        "with the arrows in the "
                        "table below."));
  cards_ = std::make_unique<ui::KeyedList<std::string, SetupCard>>(
      cardsLayout_, [this](const std::string& id) { return new SetupCard(hub_, id); });
  connect(&hub_, &store::StoreHub::changed, this, [this] { refresh(); });
  refresh();
}

void SetupList::refresh() {
  const store::State& s = hub_.state();
  const records::Ref<records::Layer> active = store::activeLayer(s);
  const records::Ref<records::Setup> activeSetup = store::activeSetup(s);
  const std::string activeId = active ? active->id : std::string();
  const bool canDelete = s.setups->size() > 1;
  std::vector<std::string> ids;
  ids.reserve(s.setups->size());
  for (const auto& setup : *s.setups) ids.push_back(setup->id);
  const std::vector<SetupCard*> made = cards_->sync(ids);
  // A card is worked out again only when what it shows may have changed: a
  // keystroke in one layer of thousands remakes one card's view.
  std::map<std::string, CardKey> keys;
  int number = 1;
  for (const auto& setup : *s.setups) {
    CardKey key{setup, number, setup == activeSetup ? activeId : std::string(), canDelete};
    number += static_cast<int>(setup->layers->size());
    SetupCard* card = cards_->row(setup->id);
    const auto was = shown_.find(setup->id);
    const bool fresh = std::find(made.begin(), made.end(), card) != made.end();
    if (card && (fresh || was == shown_.end() || !(was->second == key))) {
      card->showView(setupCard(*setup, key.firstNumber, key.activeId, canDelete));
    }
    keys.emplace(setup->id, std::move(key));
  }
  shown_ = std::move(keys);
  // Cards made late take their Tab places where they are drawn.
  if (!made.empty()) ui::fitTabOrder(this, {made.begin(), made.end()});
}

MaterialMachinePanel::MaterialMachinePanel(store::StoreHub& hub, QWidget* parent)
    : QWidget(parent),
      hub_(hub),
      builtins_(hub.store().env().builtinMachines ? *hub.store().env().builtinMachines
                                                  : model::builtinMachines()) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(6);
  material_ = new ui::SelectField("Material");
  // Long material and machine names must not widen the panel.
  material_->box()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  material_->box()->setMinimumContentsLength(8);
  outer->addWidget(material_);
  machine_ = new MachineDisclosure;
  outer->addWidget(machine_);
  picker_ = new ui::SelectField("Pick a machine");
  picker_->box()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  picker_->box()->setMinimumContentsLength(8);
  machine_->addWidget(picker_);
  name_ = new ui::TextField("Machine name");
  machine_->addWidget(name_);
  for (const MachineFieldSpec& spec : machineFieldSpecs) {
    auto* f = new ui::NumberField(spec.millLabel, spec.range);
    const MachineFieldSpec* sp = &spec;
    f->setOnChange([this, sp](std::optional<double> v) {
      const double value = v.value_or(0);
      hub_.store().updateMachine([sp, value](records::Machine& m) { sp->set(m, value); });
    });
    machine_->addWidget(f);
    fields_.push_back(f);
  }
  // The two buttons wrap rather than squeeze in a narrow panel.
  auto* buttonRow = new QWidget;
  auto* buttons = new ui::FlowLayout(buttonRow, 4, 4);
  save_ = new ui::PlainButton("Save machine");
  remove_ = new ui::PlainButton("Remove from saved");
  buttons->addWidget(save_);
  buttons->addWidget(remove_);
  machine_->addWidget(buttonRow);
  machine_->addWidget(new ui::NoteLabel(
      "Each setup has its own machine. To keep one for later, give it a name and save it."));

  material_->setOnChange([this](const QString& id) { hub_.store().setMaterial(us(id)); });
  picker_->setOnChange([this](const QString& id) {
    if (!id.isEmpty()) hub_.store().selectMachine(us(id));
  });
  name_->setOnChange([this](const QString& t) {
    hub_.store().updateMachine([name = us(t)](records::Machine& m) { m.name = name; });
  });
  connect(save_, &QPushButton::clicked, this, [this] { hub_.store().saveMachine(); });
  connect(remove_, &QPushButton::clicked, this, [this] {
    if (auto setup = store::activeSetup(hub_.state())) hub_.store().deleteSavedMachine(setup->machine.id);
  });

  store::bind(
      hub_, this,
      [this](const store::State& s) { return materialMachineView(s, materialsOf(hub_), builtins_); },
      [this](const MaterialMachineView& v) { refresh(v); });

  // What each of them must show, worked out from the store anew.
  auto stored = [this] { return materialMachineView(hub_.state(), materialsOf(hub_), builtins_); };
  ui::showsStored(material_->box(), "project.materialId", [this, stored] {
    const MaterialMachineView v = stored();
    for (const PickerOption& o : v.materials) {
      if (o.value == v.materialId) return qs(o.label);
    }
    return QString();
  });
  ui::showsStored(machine_->line(), "setup.machine.name",
                  [stored] { return ui::spansToHtml(stored().summary); });
  ui::showsStored(picker_->box(), "setup.machine.id", [stored] {
    const MachinePicker p = stored().picker;
    for (const PickerOption& o : p.options) {
      if (o.value == p.current) return qs(o.label);
    }
    return QString();
  });
  ui::showsStored(name_->box(), "setup.machine.name", [stored] { return qs(stored().machineName); });
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    ui::showsStored(fields_[i]->box(), QString("setup.machine.") + machineFieldSpecs[i].key, [stored, i] {
      const MaterialMachineView v = stored();
      if (i >= v.fields.size()) return QString();
      const MachineFieldView& f = v.fields[i];
      return qs(ui::formatFieldNumber(f.value * f.factor, f.dp));
    });
  }
}

void MaterialMachinePanel::refresh(const MaterialMachineView& v) {
  std::vector<ui::SelectOption> materials;
  for (const auto& o : v.materials) materials.push_back({qs(o.value), qs(o.label)});
  material_->setOptions(materials);
  material_->setValue(qs(v.materialId));
  machine_->setSpans(v.summary);
  std::vector<ui::SelectOption> machines;
  for (const auto& o : v.picker.options) machines.push_back({qs(o.value), qs(o.label)});
  picker_->setOptions(machines);
  picker_->setValue(qs(v.picker.current));
  name_->setValue(qs(v.machineName));
  for (std::size_t i = 0; i < fields_.size() && i < v.fields.size(); ++i) {
    const MachineFieldView& f = v.fields[i];
    // Another setup's machine: nothing typed for the last one stays.
    fields_[i]->setRecord(qs(v.setupId));
    fields_[i]->setLabel(qs(f.label));
    fields_[i]->setUnit(qs(f.unit));
    fields_[i]->setDp(f.dp);
    fields_[i]->setFactor(f.factor);
    fields_[i]->setValue(f.value);
  }
  save_->setText(qs(v.saveLabel));
  remove_->setVisible(v.canRemove);
}

}  // namespace quorrel::panels::setup
