/*
 * Lets the user fill in a quote, see its prices and make its PDFs. Edits go straight to the store
 * or the saved settings; the store's change signal brings refresh, which writes the stored values
 * back into the fields and works out the needs bar, check list, setup rates and prices anew. An
 * event filter leads Enter from one open gap to the next and handles the boxes that fill
 * themselves. Prices and PDFs wait until the review is confirmed; makeDocument then builds the
 * bytes and gives them to one reused preview. The widgets have to be built before they are tagged,
 * scaled or refreshed.
 */
#include "app/panels/quote/quote_panel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtGlobal>
#include <algorithm>
#include <exception>

#include "app/frame/quote_gaps.h"
#include "app/model/record_json.h"
#include "app/model/settings.h"
#include "app/panels/quote/pdf_preview.h"
#include "app/panels/quote/quote_panel_vm.h"
#include "app/panels/quote/shown_values.h"
#include "app/quote/pdf/quote_pdf.h"
#include "app/quote/pricing.h"
#include "app/quote/quote_queries.h"
#include "app/store/store_hub.h"
#include "app/ui/buttons.h"
#include "app/ui/fields.h"
#include "app/ui/flow_layout.h"
#include "app/ui/link_lines.h"
#include "app/ui/readouts.h"
#include "app/ui/stored_value.h"
#include "app/ui/tab_order.h"
#include "app/ui/theme.h"
#include "app/ui/window_manners.h"

namespace quorrel::panels::quote {

using quorrel::quote::GapKey;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The wrapping lets a long hint break over lines instead of widening the block it stands in.
QLabel* muted(const QString& text, QWidget* parent = nullptr) {
  QLabel* l = ui::makeLabel(text, "soft", parent);
  l->setWordWrap(true);
  return l;
}

// Number boxes show the mark themselves; other widgets get a property and a border. Switching off
// empties the widget's own style sheet, so this does not suit a widget that has a look of its own
// set there.
void ring(QWidget* w, bool on) {
  if (auto* edit = qobject_cast<ui::LooseNumberEdit*>(w)) {
    edit->setAttention(on);
  } else {
    ui::setStyleProperty(w, "attention", on);
    w->setStyleSheet(on ? QStringLiteral("border: 2px solid %1;").arg(ui::hex(ui::Token::Path)) : QString());
  }
}

// Offered as completions in the shipping box. They are suggestions: any other text typed there is
// stored as well.
const char* const kShippingTerms[] = {"FOB Origin",      "FOB Destination", "Prepaid and add",
                                      "Freight collect", "Customer pickup", "Ex Works (EXW)"};

// The key does three jobs: it finds the edit in numbers_, names the stored value as "quote." plus
// the key, and picks the settings field through plainField.
struct NumberInput {
  const char* key;
  const char* label;
  const char* accessible;
  const char* placeholder;
  model::NumberRange range;  // what the box and the file reader take
};

// The price inputs after the material, in order.
const NumberInput kPriceInputs[] = {
    {"materialCost", "Material per part, $", "Material cost per part", "", model::kMoney},
    {"toolSetupMin", "Tool setup, min per tool", "Tool setup minutes per tool", "", model::kMinutes},
    {"materialMarkupPct", "Material markup, %", "Material markup percent", "", model::kPercent},
    {"boreToolSetupMin", "Bore bar or reamer setup, min each", "Bore bar and reamer setup minutes", "",
     model::kMinutes},
    {"outsideCost", "Outside work per part, $", "Outside work per part", "", model::kMoney},
    {"faiMin", "First article inspection, min per lot", "First article inspection minutes", "",
     model::kMinutes},
    {"toolingCost", "Tooling and fixturing, $ one time", "Tooling and fixturing cost", "", model::kMoney},
    {"toolingQty", "Spread tooling over, parts", "Parts to spread tooling over", "each lot",
     model::kQuantity},
    {"marginPct", "Margin, % of price", "Margin percent", "", model::kPercent},
    {"engineeringHr", "Engineering and programming, hr per lot", "Engineering and programming hours", "",
     model::kHours},
};

// Maps a key to its field for the inputs kept as a plain number. toolingCost, toolingQty and
// laborRate give null because their fields can also hold no value; callers have to handle those by
// name.
double records::QuoteSettings::*plainField(const std::string& key) {
  if (key == "materialCost") return &records::QuoteSettings::materialCost;
  if (key == "toolSetupMin") return &records::QuoteSettings::toolSetupMin;
  if (key == "materialMarkupPct") return &records::QuoteSettings::materialMarkupPct;
  if (key == "boreToolSetupMin") return &records::QuoteSettings::boreToolSetupMin;
  if (key == "outsideCost") return &records::QuoteSettings::outsideCost;
  if (key == "faiMin") return &records::QuoteSettings::faiMin;
  if (key == "marginPct") return &records::QuoteSettings::marginPct;
  if (key == "engineeringHr") return &records::QuoteSettings::engineeringHr;
  return nullptr;
}

}  // namespace

QuotePanel::QuotePanel(QuotePanelServices services, QWidget* parent)
    : ui::Scaled<QWidget>(parent), s_(services) {
  setObjectName("quotePanel");
  setAccessibleName("Quote");
  // The sheet before the children, so they are styled once.
  applyScale(ui::scaleOf(parent));
  build();
  // Has to follow build, since it looks up the widgets made there.
  tagFields();
  // The first call stopped after the style sheet, as there were no boxes yet; this one also sets
  // their widths and heights.
  applyScale(ui::scaleOf(parent));
  connect(s_.hub, &store::StoreHub::changed, this, &QuotePanel::refresh);
  // Told once the box has handled its own focus (Tab there selects all of
  // it): the selection is made in the handling of the key or click that
  // brought the keys, so the next key typed replaces it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (filled_ && now == filled_) selectFilled(filled_);
    // Cleared on any change of focus, so one filling leads to one selection at most.
    filled_ = nullptr;
  });
  refresh();
}

// The pointer turns null when the preview is destroyed elsewhere, and deleting null does nothing,
// so a preview that was never made needs no test.
QuotePanel::~QuotePanel() { delete preview_.data(); }

PdfPreview* QuotePanel::preview() const { return preview_; }

void QuotePanel::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The needs bar heads the content and scrolls with it, so a low table
  // shows what it can of both rather than the bar alone, squeezed.
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  content->setObjectName("quoteContent");
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  auto* needs = new QFrame(content);
  needs->setObjectName("needsBar");
  needs->setAccessibleName("What this quote still needs");
  needs->setStyleSheet(QStringLiteral("#needsBar { background: %1; border-bottom: 1px solid %2; }")
                           .arg(ui::hex(ui::Token::Plate), ui::hex(ui::Token::Rule)));
  auto* needsRow = new QHBoxLayout(needs);
  needsRow->setContentsMargins(8, 4, 8, 4);
  needsHeading_ = ui::makeLabel({}, nullptr, needs);
  needsRow->addWidget(needsHeading_);
  chips_ = new QWidget(needs);
  chipFlow_ = new ui::FlowLayout(chips_, 4, 4);
  chipFlow_->setContentsMargins(0, 0, 0, 0);
  needsRow->addWidget(chips_, 1);
  needsRow->addWidget(muted(QStringLiteral("Tab or Enter moves down the list."), needs));
  stack->addWidget(needs);

  auto* blocks = new QHBoxLayout;
  blocks->setContentsMargins(8, 8, 8, 8);
  blocks->setSpacing(16);
  // The inputs and the printed quote keep the width they ask for; the stretch of 1 on the right
  // block gives the prices what is left over.
  blocks->addWidget(buildLeft(), 0, Qt::AlignTop);
  blocks->addWidget(buildPrinted(), 0, Qt::AlignTop);
  blocks->addWidget(buildRight(), 1, Qt::AlignTop);
  stack->addLayout(blocks, 1);
  scroll_->setWidget(content);
  column->addWidget(scroll_, 1);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeStickyHead(); });
}

// Gives each field the name of its stored value and a function that reads that value. The
// functions hold the hub, the settings and member pointers instead of values, so a later call
// reads the state of that moment.
void QuotePanel::tagFields() {
  store::StoreHub* hub = s_.hub;
  model::SettingsStore* settings = s_.settings;
  const tooling::MaterialTable* materials = s_.materials;
  using Q = records::QuoteSettings;
  ui::showsStored(material_, "project.materialId", [hub, materials] {
    return qs(quorrel::quote::materialName(*materials, hub->state().materialId));
  });
  for (const NumberInput& in : kPriceInputs) {
    // toolingCost and toolingQty have no plain field and are skipped here; they are tagged one by
    // one below.
    if (auto field = plainField(in.key)) {
      ui::showsStored(numbers_[in.key], QStringLiteral("quote.%1").arg(in.key),
                      [hub, field] { return numberText(*hub->state().quote.*field); });
    }
  }
  ui::showsStored(numbers_["toolingCost"], "quote.toolingCost",
                  [hub] { return numberText(hub->state().quote->toolingCost.value_or(0)); });
  ui::showsStored(numbers_["toolingQty"], "quote.toolingQty",
                  [hub] { return numberText(hub->state().quote->toolingQty.get()); });
  // Reads the rate the pricing arrives at, not the raw setting, because that is also what
  // refreshSetups shows in the box.
  ui::showsStored(numbers_["laborRate"], "quote.laborRate",
                  [this] { return numberText(pricingNow().laborRate); });
  ui::showsStored(lots_, "quote.lots", [hub] { return qs(lotsText(hub->state().quote->lots)); });
  const struct {
    QCheckBox* tick;
    const char* key;
    std::optional<bool> Q::*field;
  } ticks[] = {{supplied_, "materialSupplied", &Q::materialSupplied},
               {toolingSeparate_, "toolingSeparate", &Q::toolingSeparate},
               {shopDollars_, "shopDollars", &Q::shopDollars}};
  // The member pointer is copied into the function, since the array it comes from ends with this
  // method.
  for (const auto& t : ticks) {
    ui::showsStored(t.tick, QStringLiteral("quote.%1").arg(t.key), [hub, field = t.field] {
      return tickText((*hub->state().quote.*field).value_or(false));
    });
  }
  const std::pair<const char*, std::optional<std::string> Q::*> texts[] = {
      {"customer", &Q::customer}, {"partNo", &Q::partNo},     {"description", &Q::description},
      {"quoteNo", &Q::quoteNo},   {"leadTime", &Q::leadTime}, {"shipping", &Q::shipping},
  };
  for (const auto& [key, field] : texts) {
    ui::showsStored(texts_[key], QStringLiteral("quote.%1").arg(key),
                    [hub, field] { return qs((*hub->state().quote.*field).value_or("")); });
  }
  ui::showsStored(notes_, "quote.notes", [hub] { return qs(hub->state().quote->notes.value_or("")); });
  ui::showsStored(texts_["company"], "settings.company",
                  [settings] { return qs(model::loadCompanyName(*settings)); });
  ui::showsStored(terms_, "settings.terms", [settings] { return qs(model::loadTerms(*settings)); });
}

void QuotePanel::applyScale(const ui::UiScale& scale) {
  // The tab's text is 11 px at the interface zoom.
  const QString look = QStringLiteral("QWidget { font-size: %1px; }").arg(scale.px(11));
  // An equal sheet is not set again, which spares the styling of the panel and its children.
  if (styleSheet() != look) setStyleSheet(look);
  if (!printed_) return;
  // The printed quote's boxes: 112 px at the zoom, or as wide as the
  // longest placeholder needs; the block widens with them.
  QFont font = this->font();
  font.setPixelSize(scale.px(11));
  const QFontMetrics metrics(font);
  int field = scale.px(112);
  for (const auto& [key, edit] : texts_) {
    // The text, 2 px of room each side, the padding and the border.
    field = std::max(field, metrics.horizontalAdvance(edit->placeholderText()) + 5 + 2 * scale.px(4) + 2);
  }
  // The boxes share one width, so the longest placeholder decides for the whole column.
  for (const auto& [key, edit] : texts_) edit->setFixedWidth(field);
  lots_->setFixedWidth(scale.px(112));
  // The Pick buttons are made as wide as the widest of them, and at least 34 px at the zoom. The
  // grid column gets the same minimum, so rows without a button line up with those that have one.
  int pick = scale.px(34);
  for (QPushButton* b : picks_) pick = std::max(pick, b->sizeHint().width());
  for (QPushButton* b : picks_) b->setFixedWidth(pick);
  printedGrid_->setColumnMinimumWidth(2, pick);
  // 236 already counts a box of 112, so just the extra is added. At a zoom of 1, a box of 130
  // gives 236 + 130 - 112 = 254.
  printed_->setMinimumWidth(scale.px(236) + field - scale.px(112));
  left_->setMaximumWidth(scale.px(460));
  const int line = metrics.lineSpacing();
  // Heights follow the font: two lines for the notes and three for the terms, with 12 px at the
  // zoom around them.
  notes_->setFixedHeight(line * 2 + scale.px(12));
  terms_->setFixedHeight(line * 3 + scale.px(12));
}

// Builds the setup table's headings and the price inputs. The table has no rows yet; refreshSetups
// adds them once it knows the setups.
QWidget* QuotePanel::buildLeft() {
  auto* left = new QWidget;
  left_ = left;
  // The inputs need no more; the prices beside take what is left.
  left->setMaximumWidth(460);
  auto* col = new QVBoxLayout(left);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);

  auto* table = new QFrame(left);
  table->setObjectName("setupRates");
  setupGrid_ = new QGridLayout(table);
  setupGrid_->setContentsMargins(0, 0, 0, 0);
  setupGrid_->setHorizontalSpacing(8);
  setupGrid_->setVerticalSpacing(3);
  const char* heads[] = {"Setup", "Cycle, min:sec", "Load, sec", "Setup, hr", "Tools to set", "Rate, $/hr"};
  // The band is made before the headings and spans their six columns, so it lies behind them and
  // also colours the gaps between them.
  auto* band = new QFrame(table);
  band->setStyleSheet(QStringLiteral("background: %1;").arg(ui::hex(ui::Token::PlateDeep)));
  setupGrid_->addWidget(band, 0, 0, 1, 6);
  for (int c = 0; c < 6; ++c) {
    // The table narrows to leave the prices room: its headings wrap.
    QLabel* h = new ui::SpaceWrapLabel(QString::fromUtf8(heads[c]), table);
    h->setProperty("role", "heading");
    h->setStyleSheet(QStringLiteral("padding: 2px 4px;"));
    h->setAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    setupGrid_->addWidget(h, 0, c);
  }
  col->addWidget(table);
  col->addWidget(
      muted(QStringLiteral("A rate you type is saved in the quote and remembered for that machine. A machine "
                           "with no rate of its own starts at the last rate you typed."),
            left));

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(3);
  // addNumber holds this counter by reference and moves it on by two, one row for the box and one
  // for its refusal, so the order of the calls is the order on screen.
  int row = 0;
  grid->addWidget(muted(QStringLiteral("Material")), row++, 0, 1, 2);
  auto* materialRow = new QHBoxLayout;
  material_ = new ui::DropDown(left);
  material_->setAccessibleName("Material");
  // A long material name must not widen the block.
  material_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  material_->setMinimumContentsLength(16);
  // The mark tells the gap helpers which item of the checklist this field answers; watching it
  // sends its key presses to eventFilter. Both are needed for Enter to move on from here.
  frame::markGap(material_, GapKey::Material);
  watchGap(material_, GapKey::Material);
  materialOk_ = new ui::PlainButton(QStringLiteral("OK"), left);
  materialOk_->setToolTip("Yes, this is the material. Speeds, feeds and cycle time are worked out for it.");
  materialRow->addWidget(material_, 1);
  materialRow->addWidget(materialOk_);
  grid->addLayout(materialRow, row++, 0, 1, 2);
  // activated comes from the user's own choice. A signal for each change of index would also fire
  // when refresh sets the row, and write that back to the store.
  connect(material_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    const QString id = material_->itemData(index).toString();
    if (!id.isEmpty()) s_.hub->store().setMaterial(id.toStdString());
  });
  // Accepts the material as it stands, without choosing it again; Enter in the list does the same
  // in eventFilter.
  connect(materialOk_, &QPushButton::clicked, this,
          [this] { s_.hub->store().setQuote([](records::QuoteSettings& q) { q.materialOk = true; }); });

  auto addNumber = [&](const NumberInput& in) {
    auto* edit = new ui::LooseNumberEdit(in.range, true, std::nullopt, 64, left);
    edit->setAccessibleName(QString::fromUtf8(in.accessible));
    edit->setPlaceholderText(QString::fromUtf8(in.placeholder));
    grid->addWidget(muted(QString::fromUtf8(in.label)), row, 0);
    grid->addWidget(edit, row++, 1, Qt::AlignRight);
    // Under the row, taking no room while nothing is refused.
    auto* refusal = new ui::RefusalNote(left);
    refusal->watch(edit);
    grid->addWidget(refusal, row++, 0, 1, 2);
    numbers_[in.key] = edit;
    return edit;
  };
  for (const NumberInput& in : kPriceInputs) {
    ui::LooseNumberEdit* edit = addNumber(in);
    const std::string key = in.key;
    // The tick belongs to the material cost, so it takes the grid row right below that box.
    if (key == "materialCost") {
      frame::markGap(edit, GapKey::MaterialCost);
      watchGap(edit, GapKey::MaterialCost);
      supplied_ = new QCheckBox(QStringLiteral("Customer supplies the material"), left);
      supplied_->setAccessibleName(supplied_->text());
      grid->addWidget(supplied_, row++, 0, 1, 2);
      // clicked is not sent by setChecked, so refresh can set the tick without causing a write.
      // The other ticks of this panel work the same way.
      connect(supplied_, &QCheckBox::clicked, this, [this](bool on) {
        s_.hub->store().setQuote([on](records::QuoteSettings& q) { q.materialSupplied = on; });
      });
    }
    // The guard is made before the store write and lives until that is over, as in the other
    // handlers of typed quote values. The write leads to refresh, which goes over this same box.
    edit->setOnChange([this, key, edit](std::optional<double> v) {
      TypingIn typing(typing_, edit);
      s_.hub->store().setQuote([&](records::QuoteSettings& q) {
        if (key == "toolingCost") {
          q.toolingCost = zeroWhenEmpty(v);
        } else if (key == "toolingQty") {
          // An empty box, or a number that toolingQtyFromInput turns down, is stored as an
          // explicit null and not as zero; the placeholder then reads "each lot".
          const auto qty = toolingQtyFromInput(v);
          q.toolingQty = qty ? records::Opt<double>(*qty) : records::Opt<double>::null();
        } else if (auto field = plainField(key)) {
          q.*field = zeroWhenEmpty(v);
        }
      });
    });
  }
  grid->addWidget(muted(QStringLiteral("Lot sizes, parts")), row, 0);
  lots_ = new QLineEdit(left);
  lots_->setAccessibleName("Lot sizes");
  lots_->setFixedWidth(112);
  ui::tipWhenCut(lots_);
  grid->addWidget(lots_, row++, 1, Qt::AlignRight);
  // Text that does not read as lot sizes is left in the box and not stored, so a list half typed
  // does no harm to the stored one. Leaving the box puts the stored lots back.
  connect(lots_, &QLineEdit::textEdited, this, [this](const QString& text) {
    TypingIn typing(typing_, lots_);
    if (auto lots = lotsFromText(text.toStdString())) {
      s_.hub->store().setQuote([&](records::QuoteSettings& q) { q.lots = *lots; });
    }
  });
  lots_->installEventFilter(this);
  ui::LooseNumberEdit* labor =
      addNumber({"laborRate", "Inspection and engineering rate, $/hr",
                 "Inspection and engineering rate per hour", "top rate", model::kHourlyRate});
  // An emptied box stores no value, where the boxes above store what zeroWhenEmpty makes of it.
  // The rate can then come from elsewhere, as the placeholder "top rate" says.
  labor->setOnChange([this, labor](std::optional<double> v) {
    TypingIn typing(typing_, labor);
    s_.hub->store().setQuote([&](records::QuoteSettings& q) { q.laborRate = v; });
  });
  // Joining the column gives the grid a parent widget, and with it the labels that were made
  // without one.
  col->addLayout(grid);

  toolingSeparate_ =
      new QCheckBox(QStringLiteral("Bill tooling and fixturing once, as its own line on the quote"), left);
  toolingSeparate_->setAccessibleName(toolingSeparate_->text());
  connect(toolingSeparate_, &QCheckBox::clicked, this, [this](bool on) {
    s_.hub->store().setQuote([on](records::QuoteSettings& q) { q.toolingSeparate = on; });
  });
  col->addWidget(toolingSeparate_);
  col->addWidget(muted(QStringLiteral("Left unticked, it is spread into the price per part."), left));
  col->addStretch(1);
  return left;
}

// Builds the texts that go on the quote and the buttons that make the PDFs. Most texts belong to
// the quote; the company and the terms are saved settings and carry over from one quote to the
// next.
QWidget* QuotePanel::buildPrinted() {
  auto* box = new QWidget;
  printed_ = box;
  // 236 px at the zoom, wider where its labels and boxes need it.
  box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  box->setMinimumWidth(236);
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  col->addWidget(ui::makeLabel(QStringLiteral("Printed quote"), "heading", box));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(3);
  // One line of the form. A gap is set where the checklist asks for the text, and a pick target
  // where it can be taken from the print; the company has neither.
  struct Row {
    const char* key;
    const char* label;
    std::optional<GapKey> gap;
    std::optional<store::TextTarget> pick;
    const char* placeholder;
  };
  const Row rows[] = {
      {"company", "Company", std::nullopt, std::nullopt, ""},
      {"customer", "Customer", GapKey::Customer, std::nullopt, ""},
      {"partNo", "Part number", GapKey::PartNo, store::TextTarget::PartNo, ""},
      {"description", "Description", GapKey::Description, store::TextTarget::Description, ""},
      {"quoteNo", "Quote number", GapKey::QuoteNo, std::nullopt, ""},
      {"leadTime", "Lead time", GapKey::LeadTime, std::nullopt, "4 weeks after order"},
      {"shipping", "Shipping", GapKey::Shipping, std::nullopt, "FOB Origin"},
  };
  int r = 0;
  for (const Row& row : rows) {
    const QString label = QString::fromUtf8(row.label);
    grid->addWidget(muted(label), r, 0);
    auto* edit = new QLineEdit(box);
    edit->setAccessibleName(label);
    edit->setFixedWidth(112);
    edit->setPlaceholderText(QString::fromUtf8(row.placeholder));
    ui::tipWhenCut(edit);
    grid->addWidget(edit, r, 1);
    texts_[row.key] = edit;
    if (row.gap) {
      frame::markGap(edit, *row.gap);
      watchGap(edit, *row.gap);
    }
    if (row.pick) {
      auto* pick = new ui::PlainButton(QStringLiteral("Pick"), box);
      // The button takes no focus, so a click leaves the keys where they were and Tab passes it
      // by.
      pick->setFocusPolicy(Qt::NoFocus);
      pick->setFixedWidth(34);
      pick->setStyleSheet(QStringLiteral("QPushButton { padding: 1px 0px; }"));
      picks_.push_back(pick);
      pick->setAccessibleName(QStringLiteral("Pick the %1 from the print").arg(label.toLower()));
      pick->setToolTip("Click this, then click the text on the print. Shift-click adds more words.");
      const store::TextTarget target = *row.pick;
      // A second click on the button whose text is being picked stops the picking. A click on the
      // other button changes the target without leaving the mode.
      connect(pick, &QPushButton::clicked, this, [this, target] {
        const store::State& st = s_.hub->state();
        if (st.mode == store::Mode::PickText && st.textTarget == target) {
          s_.hub->store().setMode(store::Mode::Pan);
        } else {
          s_.hub->store().pickText(target);
        }
      });
      grid->addWidget(pick, r, 2);
      (target == store::TextTarget::PartNo ? pickPartNo_ : pickDescription_) = pick;
    }
    ++r;
  }
  grid->setColumnMinimumWidth(2, 34);
  printedGrid_ = grid;
  col->addLayout(grid);

  // Written to the settings and not to the quote. textEdited leaves out changes made by the
  // program, so refresh can fill the box without saving it again.
  connect(texts_["company"], &QLineEdit::textEdited, this,
          [this](const QString& t) { model::saveCompanyName(*s_.settings, t.toStdString()); });
  using Q = records::QuoteSettings;
  const std::pair<const char*, std::optional<std::string> Q::*> fields[] = {
      {"customer", &Q::customer}, {"partNo", &Q::partNo},     {"description", &Q::description},
      {"quoteNo", &Q::quoteNo},   {"leadTime", &Q::leadTime}, {"shipping", &Q::shipping},
  };
  QStringList terms;
  for (const char* t : kShippingTerms) terms << QString::fromUtf8(t);
  const std::map<std::string, QStringList> suggestions = {{"shipping", terms}};
  for (const auto& [key, field] : fields) {
    auto member = field;
    QLineEdit* box = texts_[key];
    const auto store = [this, box, member](const QString& t) { setQuoteText(box, member, t); };
    // Lead time goes through keepLeadWords first, because that may change the box's text; what is
    // stored has to be what the box then shows.
    if (box == texts_["leadTime"]) {
      connect(box, &QLineEdit::textEdited, this,
              [this, box, store](const QString& t) { store(keepLeadWords(box, t)); });
    } else {
      connect(box, &QLineEdit::textEdited, this, store);
    }
    const auto list = suggestions.find(key);
    // Just the shipping box has suggestions, so the rest of the loop runs for that field alone and
    // shippingList_ is its list.
    if (list == suggestions.end()) continue;
    auto* completer = new QCompleter(list->second, texts_[key]);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    texts_[key]->setCompleter(completer);
    // Enter on the open list reaches the list, not the box.
    shippingList_ = completer->popup();
    shippingList_->installEventFilter(this);
    // A suggestion the box shows is written with setText, which is no edit:
    // what the box shows is what the quote keeps.
    connect(completer, qOverload<const QString&>(&QCompleter::highlighted), this, store);
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, store);
  }
  texts_["leadTime"]->installEventFilter(this);
  texts_["shipping"]->installEventFilter(this);

  col->addWidget(muted(QStringLiteral("Notes on the quote"), box));
  notes_ = new QPlainTextEdit(box);
  notes_->setAccessibleName("Notes on the quote");
  // Tab moves on, as in every other field here; it never types a tab.
  notes_->setTabChangesFocus(true);
  // A plain text edit has no signal for typing alone: textChanged also comes when refresh fills
  // the box, so the focus tells the two apart.
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
    if (!notes_->hasFocus()) return;  // the user's own typing only
    setQuoteText(notes_, &Q::notes, notes_->toPlainText());
  });
  col->addWidget(notes_);
  col->addWidget(muted(QStringLiteral("Terms and conditions, kept for every quote"), box));
  terms_ = new QPlainTextEdit(box);
  terms_->setAccessibleName("Terms and conditions, kept for every quote");
  terms_->setTabChangesFocus(true);
  terms_->setPlaceholderText(
      "Paste your standard terms here. They print at the foot of every customer quote.");
  // The same test as for the notes keeps refresh from saving the terms it has just loaded.
  connect(terms_, &QPlainTextEdit::textChanged, this, [this] {
    if (terms_->hasFocus()) model::saveTerms(*s_.settings, terms_->toPlainText().toStdString());
  });
  col->addWidget(terms_);

  multiPart_ = ui::makeLabel(QStringLiteral("Both PDFs cover every part in this quote that has a cycle time. "
                                            "A tab with nothing timed is left out."),
                             "heading", box);
  multiPart_->setWordWrap(true);
  col->addWidget(multiPart_);

  previewCustomer_ = new ui::PrimaryButton(QStringLiteral("Preview customer PDF"), box);
  previewCustomer_->setAccessibleName("Preview customer PDF");
  previewCustomer_->setToolTip("Prices by lot size only. No cost, rates or margin.");
  previewShop_ = new ui::PlainButton(QStringLiteral("Preview shop PDF"), box);
  previewShop_->setAccessibleName("Preview shop PDF");
  previewShop_->setToolTip(
      "Operations, times and the print with its tool paths. Rates, cost and price only if the box below is "
      "ticked.");
  review_ = new ui::PrimaryButton(QStringLiteral("Review quote"), box);
  review_->setAccessibleName("Review quote");
  review_->setToolTip("Read over the times and settings. Prices and the PDFs come after.");
  // Its own face; the kit's ring marks the keys on it.
  review_->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; border-color: %1; }").arg(ui::hex(ui::Token::Path)));
  // Both buttons answer the same gap. refresh shows one of them at a time, so the step to send the
  // quote has a visible place before and after the review.
  frame::markGap(previewCustomer_, GapKey::Send);
  frame::markGap(review_, GapKey::Send);
  col->addWidget(previewCustomer_);
  col->addWidget(previewShop_);
  col->addWidget(review_);
  // The review ticked, "Preview customer PDF" takes the place of "Review
  // quote", and gives it back when a change asks for the tick again: the
  // keys that leave the one, a dialog closing on them included, go to the
  // other.
  ui::setFocusPlace(box, [this](QWidget* going) -> QWidget* {
    if (going == review_) return previewCustomer_;
    if (going == previewCustomer_ || going == previewShop_) return review_;
    return nullptr;
  });
  // The handler needs no test of the review: makeDocument makes it for both kinds and for requests
  // that come through the store.
  connect(previewCustomer_, &QPushButton::clicked, this,
          [this] { makeDocument(store::ReportKind::Customer); });
  connect(previewShop_, &QPushButton::clicked, this, [this] { makeDocument(store::ReportKind::Shop); });
  connect(review_, &QPushButton::clicked, this, [this] { s_.hub->store().setReviewOpen(true); });

  shopDollars_ = new QCheckBox(QStringLiteral("Show dollars on the shop copy"), box);
  shopDollars_->setAccessibleName(shopDollars_->text());
  connect(shopDollars_, &QCheckBox::clicked, this, [this](bool on) {
    s_.hub->store().setQuote([on](records::QuoteSettings& q) { q.shopDollars = on; });
  });
  col->addWidget(shopDollars_);
  error_ = ui::makeLabel({}, nullptr, box);
  error_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(ui::hex(ui::Token::Warn)));
  error_->setWordWrap(true);
  error_->hide();
  col->addWidget(error_);
  col->addStretch(1);
  return box;
}

// Builds the check list and, below it, two boxes for the same place: the prices and the note that
// they are hidden. refreshPrices shows one of them.
QWidget* QuotePanel::buildRight() {
  auto* right = new QWidget;
  auto* col = new QVBoxLayout(right);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto* checks = new QFrame(right);
  checks->setAccessibleName("Check list");
  auto* checkCol = new QVBoxLayout(checks);
  checkCol->setContentsMargins(0, 0, 0, 0);
  checkHeading_ = ui::makeLabel({}, nullptr, checks);
  checkHeading_->setWordWrap(true);
  checkCol->addWidget(checkHeading_);
  // A line per check, made for the lines in view only: a quote of thousands
  // of layers may have as many checks.
  checkLines_ = new ui::LinkLines(2, QString::fromUtf8(quorrel::quote::goToOperationText.data()), checks);
  checkLines_->setTabRoot(this);  // before the prices
  // The number is an index into checkList_, which refresh replaces together with the lines shown.
  // A number out of range or a line without a layer does nothing; otherwise the layer is selected
  // before the operations tab comes up.
  connect(checkLines_, &ui::LinkLines::linkClicked, this, [this](int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= checkList_.lines.size()) return;
    const std::optional<std::string> layerId = checkList_.lines[static_cast<std::size_t>(i)].layerId;
    if (!layerId) return;
    s_.hub->store().selectLayer(*layerId);
    s_.hub->store().setBottomTab(store::BottomTab::Ops);
  });
  checkCol->addWidget(checkLines_);
  col->addWidget(checks);

  noRate_ = ui::makeLabel(QStringLiteral("Enter a shop rate in $ per hour for every setup. Without one, "
                                         "machine time and setup cost nothing."),
                          nullptr, right);
  noRate_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(ui::hex(ui::Token::Warn)));
  noRate_->setWordWrap(true);
  col->addWidget(noRate_);

  priceBox_ = new QWidget(right);
  auto* priceCol = new QVBoxLayout(priceBox_);
  priceCol->setContentsMargins(0, 0, 0, 0);
  auto* priceTable = new QFrame(priceBox_);
  priceTable->setObjectName("priceTable");
  priceTable->setAccessibleName("Prices");
  priceGrid_ = new QGridLayout(priceTable);
  priceGrid_->setContentsMargins(0, 0, 0, 0);
  priceGrid_->setHorizontalSpacing(0);
  priceGrid_->setVerticalSpacing(0);
  priceTable->installEventFilter(this);  // the kept-in-view heading follows its rows
  priceCol->addWidget(priceTable);
  toolingLine_ = new ui::RichLine(priceBox_);
  toolingLine_->setWordWrap(true);
  priceCol->addWidget(toolingLine_);
  col->addWidget(priceBox_);

  pricesHidden_ = new QFrame(right);
  pricesHidden_->setObjectName("pricesHidden");
  pricesHidden_->setAccessibleName("Prices");
  pricesHidden_->setStyleSheet(QStringLiteral("#pricesHidden { border: 1px solid %1; border-radius: 4px; }")
                                   .arg(ui::hex(ui::Token::Rule)));
  auto* hiddenCol = new QVBoxLayout(pricesHidden_);
  hiddenCol->addWidget(
      ui::makeLabel(QStringLiteral("Prices are shown after the review."), "heading", pricesHidden_));
  hiddenCol->addWidget(
      muted(QStringLiteral("Read over the times, speeds and feeds first and tick that they look right. "
                           "A change that moves a time asks for the tick again."),
            pricesHidden_));
  auto* reviewButton = new ui::PlainButton(QStringLiteral("Review quote"), pricesHidden_);
  connect(reviewButton, &QPushButton::clicked, this, [this] { s_.hub->store().setReviewOpen(true); });
  hiddenCol->addWidget(reviewButton, 0, Qt::AlignLeft);
  // The review ticked, "Preview customer PDF" takes the place of "Review
  // quote": the keys that left from the one come back to the other.
  ui::setFocusPlace(pricesHidden_, [this](QWidget*) -> QWidget* { return previewCustomer_; });
  col->addWidget(pricesHidden_);
  col->addStretch(1);
  return right;
}

// The key is not used here: eventFilter reads the gap from the widget's mark when a key is
// pressed. A rate cell can thus be watched all along while its mark comes and goes.
void QuotePanel::watchGap(QWidget* field, quorrel::quote::GapKey) { field->installEventFilter(this); }

// The next gap is chosen from the checklist as it is now, so a value that settles the current gap
// has to be stored before this is called.
void QuotePanel::moveOnFrom(GapKey from) {
  // In the handling of the Enter itself, so the next key goes to the next gap.
  frame::focusQuoteGap(this, *s_.hub, enterRuleNext(s_.queries->currentQuoteChecklist(), from));
}

// For the lead time just the leading number is selected, so typing replaces the number and leaves
// the words after it. Other boxes are selected whole.
void QuotePanel::selectFilled(QLineEdit* box) {
  if (box == texts_["leadTime"]) {
    box->setSelection(0, static_cast<int>(leadNumberLength(box->text().toStdString())));
  } else {
    box->selectAll();
  }
}

// Lets a number be typed over the one in a suggested lead time without losing the words after it.
// It returns the text to store, which is the typed text itself when no words are being kept.
QString QuotePanel::keepLeadWords(QLineEdit* box, const QString& text) {
  if (leadRest_.isEmpty()) return text;
  // The cursor splits the text: what stands before it was typed, what follows is left of the old
  // text. With "4 weeks after order" and 6 typed over the 4, the parts are "6" and " weeks after
  // order".
  const int cursor = box->cursorPosition();
  const QString typed = text.left(cursor);
  const auto kept =
      typedOverLeadNumber(typed.toStdString(), text.mid(cursor).toStdString(), leadRest_.toStdString());
  // Once the words are no longer kept they are forgotten, and the rest of the typing passes
  // through unchanged.
  if (!kept || !kept->restKept) leadRest_.clear();
  if (!kept) return text;
  const QString shown = qs(kept->text);
  // setText does not send textEdited, so this does not come back here. It does put the cursor at
  // the end, so the cursor is set behind the typed part again for the next key.
  if (shown != text) {
    box->setText(shown);
    box->setCursorPosition(static_cast<int>(typed.size()));
  }
  return shown;
}

// The common way for texts into the quote. An emptied box is stored as an empty string, not as no
// value.
void QuotePanel::setQuoteText(QWidget* box, std::optional<std::string> records::QuoteSettings::*field,
                              const QString& text) {
  TypingIn typing(typing_, box);
  const std::string value = text.toStdString();
  s_.hub->store().setQuote([&](records::QuoteSettings& q) { q.*field = value; });
}

// Handles the fields' keys, focus and mouse in one place. The order counts: Enter on a gap is
// taken before the shipping arrows, and the filling on focus comes before the mouse test that
// relies on it. Returning true keeps the event from the widget.
bool QuotePanel::eventFilter(QObject* watched, QEvent* event) {
  if (priceGrid_ && watched == priceGrid_->parentWidget() &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
       event->type() == QEvent::LayoutRequest)) {
    QTimer::singleShot(0, this, [this] { placeStickyHead(); });
  }
  // Enter on the shipping suggestions picks the term highlighted, closes
  // the list and moves on as Enter in the box does, all before the next key.
  if (watched == shippingList_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Other keys are left to the list, so the arrows still move through it.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    QLineEdit* box = texts_["shipping"];
    auto* list = qobject_cast<QAbstractItemView*>(shippingList_);
    // With no term highlighted the box keeps its text, and Enter just closes the list and moves
    // on.
    if (const QModelIndex at = list ? list->currentIndex() : QModelIndex(); at.isValid()) {
      // setText does not count as typing, so the term is stored by hand on the next line, before
      // the move to the next gap looks at the checklist.
      box->setText(at.data().toString());
      setQuoteText(box, &records::QuoteSettings::shipping, box->text());
    }
    shippingList_->hide();
    moveOnFrom(GapKey::Shipping);
    return true;
  }
  auto* w = qobject_cast<QWidget*>(watched);
  // Watched objects that are not widgets have no gap; w is null for them and this part is skipped.
  if (event->type() == QEvent::KeyPress && w) {
    auto* key = static_cast<QKeyEvent*>(event);
    const auto gap = frame::gapOf(w);
    // The send buttons are left out, so Enter on one of them is not turned into a move to the next
    // gap.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && gap && *gap != GapKey::Send) {
      // Enter on the material counts as saying OK to it. It is stored before moving on, so that
      // the checklist already has the answer.
      if (*gap == GapKey::Material) {
        s_.hub->store().setQuote([](records::QuoteSettings& q) { q.materialOk = true; });
      }
      moveOnFrom(*gap);
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress && w == texts_["shipping"]) {
    // Down or Up offers the suggestions that start with the text, all of
    // them in an empty box (where the box alone would offer none).
    const int key = static_cast<QKeyEvent*>(event)->key();
    QCompleter* completer = texts_["shipping"]->completer();
    // While the list is open the arrows belong to it. Otherwise the text in the box becomes the
    // prefix, and an empty prefix matches every term.
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && !completer->popup()->isVisible()) {
      completer->setCompletionPrefix(texts_["shipping"]->text());
      completer->complete();
      return true;
    }
  }
  if (event->type() == QEvent::FocusIn && (w == texts_["leadTime"] || w == texts_["shipping"])) {
    auto* box = static_cast<QLineEdit*>(w);
    // Entering an empty box turns its placeholder into real text and stores it at once, so passing
    // through with Tab is enough to accept the suggestion. A box with text in it is left alone.
    if (box->text().trimmed().isEmpty()) {
      const bool lead = w == texts_["leadTime"];
      box->setText(box->placeholderText());
      setQuoteText(box, lead ? &records::QuoteSettings::leadTime : &records::QuoteSettings::shipping,
                   box->text());
      const int number = static_cast<int>(leadNumberLength(box->text().toStdString()));
      // The words after the number stay apart while a number is typed over it.
      if (lead) leadRest_ = box->text().mid(number);
      // Read by the focusChanged handler, which selects the text after the box has dealt with its
      // own focus.
      filled_ = box;
      // A press that gave the keys would put the cursor where it landed.
      pressedIn_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason ? box : nullptr;
    }
  }
  if (w && w == pressedIn_) {
    // The press is the box's way in: it selects, as entering by a key does,
    // and the drag of that press selects nothing else.
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
      selectFilled(pressedIn_);
      return true;
    }
    if (type == QEvent::MouseMove) return true;
    if (type == QEvent::MouseButtonRelease || type == QEvent::FocusOut) pressedIn_ = nullptr;
  }
  // The kept words last for one visit to the box. On the next visit with text in it, typing is
  // stored as it stands.
  if (event->type() == QEvent::FocusOut && w == texts_["leadTime"]) leadRest_.clear();
  // Brings back the stored lots in their usual form, in place of text that could not be read or
  // was written differently.
  if (event->type() == QEvent::FocusOut && w == lots_) {
    lots_->setText(qs(lotsText(s_.hub->state().quote->lots)));
  }
  return QWidget::eventFilter(watched, event);
}

// Writes the whole panel from the store and the settings, once at the start and then on each
// change of the store. It also runs while the user types, since typing changes the store; this is
// why fields go through showNumber and showText with overFocus, and why looks are compared before
// they are set.
void QuotePanel::refresh() {
  const store::State& st = s_.hub->state();
  const records::QuoteSettings& q = *st.quote;
  const store::State& was = s_.hub->before();
  // Holds for the length of this refresh and is lowered at its end. It records that the quote, the
  // setups, the library or the active part is not the one from before the change.
  changedUnder_ = was.quote != st.quote || was.setups != st.setups || was.libraryRev != st.libraryRev ||
                  was.activePartId != st.activePartId;
  // A document's error belongs to the quote and part that made it: New,
  // Open and a part switch each bring another part.
  if (was.activePartId != st.activePartId && !error_->isHidden()) {
    error_->clear();
    error_->hide();
  }
  // This merely schedules the work, so no document is made in the middle of a refresh.
  takeRequest();

  // Needs bar.
  const auto& checklist = s_.queries->currentQuoteChecklist();
  const NeedsBar bar = needsBar(checklist);
  needsHeading_->setText(qs(bar.heading));
  // Qt polishes a widget again on every style sheet set, even an equal one:
  // a keystroke elsewhere must not restyle every chip.
  const QString headingLook = bar.allDone ? QStringLiteral("font-weight: bold;") : QString();
  if (needsHeading_->styleSheet() != headingLook) needsHeading_->setStyleSheet(headingLook);
  // Chips are added as needed and not removed; those beyond the current list are hidden below and
  // used again when it grows.
  while (chipButtons_.size() < bar.chips.size()) {
    auto* chip = new QPushButton(chips_);
    chip->setFocusPolicy(Qt::NoFocus);
    chipFlow_->addWidget(chip);
    // Taken before the chip is added, so it is the chip's own index. The click looks it up in the
    // checklist of that moment, because the gap at this place may have changed since.
    const std::size_t i = chipButtons_.size();
    connect(chip, &QPushButton::clicked, this, [this, i] {
      const auto& list = s_.queries->currentQuoteChecklist();
      if (i < list.size()) frame::focusQuoteGap(this, *s_.hub, list[i].key);
    });
    chipButtons_.push_back(chip);
  }
  for (std::size_t i = 0; i < chipButtons_.size(); ++i) {
    QPushButton* chip = chipButtons_[i];
    chip->setVisible(i < bar.chips.size());
    if (i >= bar.chips.size()) continue;
    const NeedsChip& c = bar.chips[i];
    chip->setText(qs(c.text));
    chip->setToolTip(ui::plainTip(qs(c.tooltip)));
    chip->setAccessibleName(qs(c.text));
    const QString colour = ui::hex(c.done ? ui::Token::Stock : ui::Token::Path);
    const QString look = c.done ? QStringLiteral(
                                      "QPushButton { background: %1; color: white; border: 1px solid %1; "
                                      "border-radius: 9px; padding: 1px 8px; }")
                                      .arg(colour)
                                : QStringLiteral(
                                      "QPushButton { background: white; color: %1; border: 1px solid %1; "
                                      "border-radius: 9px; padding: 1px 8px; }")
                                      .arg(colour);
    if (chip->styleSheet() != look) chip->setStyleSheet(look);
  }

  refreshSetups();

  // Material and price inputs.
  const auto open = [&](GapKey key) {
    // A key that is not in the checklist counts as not open, so its field gets no mark.
    for (const auto& item : checklist) {
      if (item.key == key) return !item.done;
    }
    return false;
  };
  // Listed again whenever the table changed: an edit or an import may rename a row.
  if (materialsShown_ != s_.materials->revision() && !material_->view()->isVisible()) {
    materialsShown_ = s_.materials->revision();
    material_->clear();
    for (const auto& m : *s_.materials->rows()) material_->addItem(qs(m.name), qs(m.id));
  }
  // An open list is left alone, so the row does not jump while the user is choosing. An id that is
  // not in the table gives -1, which shows no row.
  if (!material_->view()->isVisible()) material_->setCurrentIndex(material_->findData(qs(st.materialId)));
  ring(material_, open(GapKey::Material));
  materialOk_->setVisible(open(GapKey::Material));
  numbers_["materialCost"]->setAttention(open(GapKey::MaterialCost));
  for (const NumberInput& in : kPriceInputs) {
    const std::string key = in.key;
    if (auto field = plainField(key)) showNumber(numbers_[key], q.*field, overFocus(numbers_[key]));
  }
  // These two have no plain field, so the loop above skipped them. The labor rate is not set here
  // either: it needs the pricing and is shown by refreshSetups.
  showNumber(numbers_["toolingCost"], q.toolingCost.value_or(0), overFocus(numbers_["toolingCost"]));
  showNumber(numbers_["toolingQty"], q.toolingQty.get(), overFocus(numbers_["toolingQty"]));
  supplied_->setChecked(q.materialSupplied.value_or(false));
  toolingSeparate_->setChecked(q.toolingSeparate.value_or(false));
  showText(lots_, qs(lotsText(q.lots)), overFocus(lots_));

  // Printed quote. The company and the terms are the saved settings, which
  // an import replaces.
  const auto printed = [&](const char* key, const std::optional<std::string>& value) {
    showText(texts_[key], qs(value.value_or("")), overFocus(texts_[key]));
  };
  printed("company", model::loadCompanyName(*s_.settings));
  printed("customer", q.customer);
  printed("partNo", q.partNo);
  printed("description", q.description);
  printed("quoteNo", q.quoteNo);
  printed("leadTime", q.leadTime);
  printed("shipping", q.shipping);
  showText(notes_, qs(q.notes.value_or("")), overFocus(notes_));
  showText(terms_, qs(model::loadTerms(*s_.settings)), overFocus(terms_));
  // The fields are found by their marks. These boxes get the property alone, without the border
  // that ring puts on the material.
  for (GapKey key : {GapKey::Customer, GapKey::PartNo, GapKey::Description, GapKey::QuoteNo, GapKey::LeadTime,
                     GapKey::Shipping}) {
    if (QWidget* f = frame::findGapField(this, key)) ui::setStyleProperty(f, "attention", open(key));
  }
  // Each button looks pressed just while its own text is being picked, so at most one of the two
  // does.
  ui::setPressedLook(pickPartNo_,
                     st.mode == store::Mode::PickText && st.textTarget == store::TextTarget::PartNo);
  ui::setPressedLook(pickDescription_,
                     st.mode == store::Mode::PickText && st.textTarget == store::TextTarget::Description);
  multiPart_->setVisible(st.parts->size() > 1);
  const quorrel::quote::ReviewStatus review = s_.queries->quoteReviewStatus();
  // The previews and the review button change places here. If the one being hidden has the keys,
  // the focus places set in buildPrinted name where they go.
  previewCustomer_->setVisible(review.confirmed);
  previewShop_->setVisible(review.confirmed);
  review_->setVisible(!review.confirmed);
  shopDollars_->setChecked(q.shopDollars.value_or(false));

  // Check list.
  const model::Rates rates = model::loadShopRates(*s_.settings);
  const QuoteCheckList list =
      quoteCheckList(st, s_.hub->store().toProject(), *s_.materials, rates, &s_.hub->timingQueries());
  if (list.lines.empty()) {
    checkHeading_->setText(QString::fromUtf8(quorrel::quote::nothingMissingText.data(),
                                             static_cast<int>(quorrel::quote::nothingMissingText.size())));
  } else {
    checkHeading_->setText(qs(list.heading));
  }
  const QString checkLook = QStringLiteral("color: %1; font-weight: 600;")
                                .arg(ui::hex(list.lines.empty() ? ui::Token::Stock : ui::Token::Warn));
  if (checkHeading_->styleSheet() != checkLook) checkHeading_->setStyleSheet(checkLook);
  std::vector<ui::TextLine> lines;
  lines.reserve(list.lines.size());
  // The second value makes the line a link, which needs a layer to go to.
  for (const CheckLine& line : list.lines) lines.push_back({qs(line.text), line.layerId.has_value()});
  // Kept in step with the lines handed over next, because a click comes back as an index into this
  // list.
  checkList_ = list;
  checkLines_->setLines(std::move(lines));
  refreshPrices();
  changedUnder_ = false;
}

// Works the rows out from the current state on each call and keeps nothing, so the functions given
// to showsStored do not read an old price.
quorrel::quote::QuotePricing QuotePanel::pricingNow() const {
  const store::State& st = s_.hub->state();
  return quorrel::quote::buildQuoteRows(*st.setups, *s_.hub->setupTimings(), *st.quote,
                                        model::loadShopRates(*s_.settings));
}

std::vector<SetupRateRow> QuotePanel::rateRowsNow() const {
  const store::State& st = s_.hub->state();
  return setupRateRows(*st.setups, pricingNow().rows, *st.quote, model::loadShopRates(*s_.settings));
}

// Works in two parts: the row widgets are made again if the list of setups changed, then the
// values are written into whatever rows there are. A plain change of value keeps the widgets, so
// the cell being typed in survives the refresh that its own typing causes.
void QuotePanel::refreshSetups() {
  const store::State& st = s_.hub->state();
  const quorrel::quote::QuotePricing pricing = pricingNow();
  const auto rows = setupRateRows(*st.setups, pricing.rows, *st.quote, model::loadShopRates(*s_.settings));
  std::vector<std::string> ids;
  for (const auto& r : rows) ids.push_back(r.setupId);
  // The order counts as well as the ids: two setups that swap places also cause new rows.
  if (ids != setupIds_) {
    // The column of the cell with the keyboard, if one is going: the focus
    // goes on to the same cell of the first new row.
    int focusedColumn = -1;
    for (SetupRow& row : setupRows_) {
      const QWidget* cells[] = {row.load, row.hours, row.rate};
      for (int c = 0; c < 3; ++c) {
        if (cells[c]->hasFocus()) focusedColumn = c;
      }
      for (QWidget* w :
           std::initializer_list<QWidget*>{row.name, row.cycle, row.load, row.hours, row.tools, row.rate,
                                           row.loadRefusal, row.hoursRefusal, row.rateRefusal})
        delete w;
    }
    setupRows_.clear();
    setupIds_ = ids;
    QWidget* table = setupGrid_->parentWidget();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The handlers keep the setup's id instead of its row number, so they go on meaning the same
      // setup.
      const std::string id = rows[i].setupId;
      const QString name = qs(rows[i].name);
      SetupRow row;
      row.name = ui::makeLabel({}, nullptr, table);
      row.name->setTextFormat(Qt::RichText);
      row.name->setWordWrap(true);
      row.cycle = ui::makeLabel({}, nullptr, table);
      row.cycle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      row.load = new ui::LooseNumberEdit(model::kSeconds, true, std::nullopt, 64, table);
      row.load->setAccessibleName(name + " load and unload seconds");
      row.hours = new ui::LooseNumberEdit(model::kHours, true, std::nullopt, 64, table);
      row.hours->setAccessibleName(name + " setup hours");
      row.tools = ui::makeLabel({}, nullptr, table);
      row.tools->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      row.tools->setToolTip("Different tools that cut on this setup, and the time to set them");
      row.rate = new ui::LooseNumberEdit(model::kHourlyRate, true, std::nullopt, 64, table);
      row.rate->setAccessibleName(name + " shop rate per hour");
      row.rate->setPlaceholderText("$ rate");
      // Makes the change handler of a cell: set puts the typed value into an otherwise fresh
      // patch, which then goes to the store under the setup's id. One helper serves the three
      // cells and gives each the same typing guard.
      auto patch = [this, id](QWidget* box, auto set) {
        return [this, id, box, set](std::optional<double> v) {
          TypingIn typing(typing_, box);
          store::SetupQuotePatch p;
          set(p, v);
          s_.hub->store().patchSetupQuote(id, p);
        };
      };
      row.load->setOnChange(patch(row.load, [](store::SetupQuotePatch& p, std::optional<double> v) {
        p.loadUnloadSec = zeroWhenEmpty(v);
      }));
      row.hours->setOnChange(patch(row.hours, [](store::SetupQuotePatch& p, std::optional<double> v) {
        p.setupHours = zeroWhenEmpty(v);
      }));
      // An emptied rate is passed on as no value and not through zeroWhenEmpty, so it stays
      // different from a rate of 0.
      row.rate->setOnChange(
          patch(row.rate, [](store::SetupQuotePatch& p, std::optional<double> v) { p.hourlyRate = v; }));
      // Each cell reads its row anew from the store.
      const auto tag = [this, id](QWidget* w, const char* what, QString (*text)(const SetupRateRow&)) {
        ui::showsStored(w, QString::fromUtf8(what), [this, id, text] {
          // The row is looked up by id at the time of reading; a setup that has gone meanwhile
          // gives an empty text.
          for (const SetupRateRow& r : rateRowsNow()) {
            if (r.setupId == id) return text(r);
          }
          return QString();
        });
      };
      tag(row.load, "setup.loadUnloadSec", [](const SetupRateRow& r) { return numberText(r.loadSec); });
      tag(row.hours, "setup.setupHours", [](const SetupRateRow& r) { return numberText(r.setupHours); });
      tag(row.rate, "setup.machine.hourlyRate", [](const SetupRateRow& r) { return numberText(r.rate); });
      tag(row.cycle, "setup.cycle", [](const SetupRateRow& r) { return qs(r.cycle); });
      tag(row.tools, "setup.tools", [](const SetupRateRow& r) { return qs(r.tools); });
      // Watched from the start but not marked: whether the rate is a gap can change with each
      // refresh, so the mark is set or taken away below.
      watchGap(row.rate, GapKey::Rate);
      const auto refusal = [table](ui::LooseNumberEdit* box, Qt::Alignment align) {
        auto* note = new ui::RefusalNote(table);
        note->setAlignment(align | Qt::AlignTop);
        note->watch(box);
        return note;
      };
      row.loadRefusal = refusal(row.load, Qt::AlignLeft);
      row.hoursRefusal = refusal(row.hours, Qt::AlignLeft);
      row.rateRefusal = refusal(row.rate, Qt::AlignRight);
      // Each setup takes two grid rows: its cells, and under them the
      // refusal of a text typed in one, which takes no room while hidden.
      const int r = 2 * static_cast<int>(i) + 1;
      // Row 0 holds the headings, so the first setup takes rows 1 and 2 and the second rows 3 and
      // 4.
      setupGrid_->addWidget(row.name, r, 0);
      setupGrid_->addWidget(row.cycle, r, 1);
      setupGrid_->addWidget(row.load, r, 2, Qt::AlignRight);
      setupGrid_->addWidget(row.hours, r, 3, Qt::AlignRight);
      setupGrid_->addWidget(row.tools, r, 4);
      setupGrid_->addWidget(row.rate, r, 5, Qt::AlignRight);
      // A refusal begins under its own cell and runs to the last column. The rate is the last
      // column itself, so its refusal spans the full width and is set to the right.
      setupGrid_->addWidget(row.loadRefusal, r + 1, 2, 1, 4);
      setupGrid_->addWidget(row.hoursRefusal, r + 1, 3, 1, 3);
      setupGrid_->addWidget(row.rateRefusal, r + 1, 0, 1, 6);
      setupRows_.push_back(row);
    }
    // Made after the panel: Tab reaches them where they are drawn, first.
    QList<QWidget*> made;
    for (const SetupRow& row : setupRows_) made << row.load << row.hours << row.rate;
    if (!made.isEmpty()) ui::fitTabOrder(this, made);
    if (focusedColumn >= 0) {
      // With no setup left there is no cell to go to, and the material box takes the keys.
      QWidget* next = material_;
      if (!setupRows_.empty()) {
        const SetupRow& first = setupRows_.front();
        next = focusedColumn == 0 ? first.load : focusedColumn == 1 ? first.hours : first.rate;
      }
      next->setFocus(Qt::OtherFocusReason);
    }
  }
  for (std::size_t i = 0; i < rows.size() && i < setupRows_.size(); ++i) {
    const SetupRateRow& r = rows[i];
    SetupRow& row = setupRows_[i];
    row.name->setText(ui::spansToHtml({{r.name, false, ""}, {" " + r.machine, false, "ink-soft"}}));
    row.cycle->setText(qs(r.cycle));
    // The cycle time of a setup that is not in use is shown in the softer ink.
    const QString cycleLook =
        r.used ? QString() : QStringLiteral("color: %1;").arg(ui::hex(ui::Token::InkSoft));
    if (row.cycle->styleSheet() != cycleLook) row.cycle->setStyleSheet(cycleLook);
    showNumber(row.load, r.loadSec, overFocus(row.load));
    showNumber(row.hours, r.setupHours, overFocus(row.hours));
    row.tools->setText(qs(r.tools));
    showNumber(row.rate, r.rate, overFocus(row.rate));
    // The look and the gap are separate: ring draws the mark on the cell, while rateGap decides
    // whether the gap search and Enter treat it as an open item.
    row.rate->setAttention(r.ring);
    if (r.rateGap) {
      frame::markGap(row.rate, GapKey::Rate);
    } else {
      // An invalid value removes the property, so the cell no longer answers as the rate gap.
      row.rate->setProperty(frame::kGapProperty, QVariant());
    }
  }
  showNumber(numbers_["laborRate"], pricing.laborRate, overFocus(numbers_["laborRate"]));
  noRate_->setVisible(pricing.noRate);
}

// Shows the prices after the review and the note before it. The table is made again on each
// confirmed refresh, since its rows and columns depend on the quote; before that it returns
// without working out a price.
void QuotePanel::refreshPrices() {
  const store::State& st = s_.hub->state();
  const bool confirmed = s_.queries->quoteReviewStatus().confirmed;
  priceBox_->setVisible(confirmed);
  pricesHidden_->setVisible(!confirmed);
  if (!confirmed) return;
  const model::Rates rates = model::loadShopRates(*s_.settings);
  const quorrel::quote::QuotePricing pricing =
      quorrel::quote::buildQuoteRows(*st.setups, *s_.hub->setupTimings(), *st.quote, rates);
  const PriceTable table = priceBreakdown(pricing, *st.quote);
  // takeAt gives up the layout item but deletes neither it nor its widget, so both are deleted
  // here. It returns null when the grid is empty, which ends the loop.
  while (QLayoutItem* item = priceGrid_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  QWidget* host = priceGrid_->parentWidget();
  const QString cell =
      QStringLiteral("padding: 2px 8px; border-bottom: 1px solid %1;").arg(ui::hex(ui::Token::Rule));
  const QString headLook = cell + QStringLiteral("background: %1;").arg(ui::hex(ui::Token::PlateDeep));
  // The labels these point to were deleted with the grid's items just above.
  priceHeads_.clear();
  // A child of the table but not part of its grid, so the loop above did not delete it.
  delete stickyHead_;
  // A copy of the heading row over the table, shown while the row itself
  // has scrolled out of sight.
  stickyHead_ = new QWidget(host);
  stickyHead_->setObjectName("stickyPriceHead");
  stickyHead_->hide();
  for (std::size_t c = 0; c < table.header.size(); ++c) {
    const Qt::Alignment align = c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter;
    QLabel* h = ui::makeLabel(qs(table.header[c]), "heading", host);
    h->setStyleSheet(headLook);
    h->setAlignment(align);
    priceGrid_->addWidget(h, 0, static_cast<int>(c));
    priceHeads_.push_back(h);
    // One copy per heading, made in column order, because placeStickyHead pairs them by index.
    QLabel* copy = ui::makeLabel(h->text(), "heading", stickyHead_);
    copy->setStyleSheet(headLook);
    copy->setAlignment(align);
  }
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const PriceRow& row = table.rows[r];
    const QString look =
        row.strong
            ? cell + QStringLiteral("font-weight: bold; background: %1;").arg(ui::hex(ui::Token::Plate))
            : cell;
    QLabel* label = ui::makeLabel(qs(row.label), nullptr, host);
    label->setStyleSheet(look);
    label->setWordWrap(true);  // long labels take two lines before the table outgrows the tab
    priceGrid_->addWidget(label, static_cast<int>(r) + 1, 0);
    // Row 0 is the heading and column 0 the label, so the first price of the first row stands at
    // row 1, column 1.
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      QLabel* v = ui::makeLabel(qs(row.cells[c]), nullptr, host);
      v->setStyleSheet(look);
      v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      priceGrid_->addWidget(v, static_cast<int>(r) + 1, static_cast<int>(c) + 1);
    }
  }
  // The money keeps its width; the labels take what is left, so they wrap
  // only when the tab is narrow.
  for (int c = 0; c < priceGrid_->columnCount(); ++c) priceGrid_->setColumnStretch(c, c == 0 ? 1 : 0);
  toolingLine_->setSpans(table.toolingLine);
  toolingLine_->setVisible(!table.toolingLine.empty());
  // The new labels have no size or place until the layout has run, so the heading is placed on the
  // next turn of the loop.
  QTimer::singleShot(0, this, [this] { placeStickyHead(); });
}

// Called after scrolling and after the table moves, resizes or is filled again. Before the first
// price table there is nothing to place, and it returns.
void QuotePanel::placeStickyHead() {
  if (!stickyHead_ || !scroll_ || priceHeads_.empty()) return;
  QWidget* table = priceGrid_->parentWidget();
  // Where the table's top is in the scrolled view: above it, the heading
  // row has gone out of sight.
  const int top = table->mapTo(scroll_->widget(), QPoint(0, 0)).y() - scroll_->verticalScrollBar()->value();
  const int rowHeight = priceHeads_.front()->height();
  // Say the table begins at 120 in the content, is 300 high and has a heading of 20. Scrolled to
  // 200, top is -80 and the copy goes 80 down the table. Scrolled to 420, top is -300 and the copy
  // stops at 300 - 20 = 280. Scrolled to 100, top is 20 and the real row is in sight, so the copy
  // is hidden.
  if (!priceBox_->isVisible() || top >= 0 || table->height() <= rowHeight) {
    stickyHead_->hide();
    return;
  }
  // At the top of the view, but never below the table's last row.
  const int y = std::min(-top, table->height() - rowHeight);
  stickyHead_->setGeometry(0, y, table->width(), rowHeight);
  // Direct children alone are wanted: these are the heading copies, in the order they were made.
  const auto copies = stickyHead_->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  for (std::size_t c = 0; c < priceHeads_.size() && c < static_cast<std::size_t>(copies.size()); ++c) {
    // The copies are in no layout, so each takes its place and width from the real heading to stay
    // over its column.
    const QRect g = priceHeads_[c]->geometry();
    copies[static_cast<int>(c)]->setGeometry(g.x(), 0, g.width(), rowHeight);
  }
  stickyHead_->show();
  stickyHead_->raise();
}

// Takes up a document asked for through the store. The flag keeps a refresh that comes before the
// timers have run from taking the same request twice.
void QuotePanel::takeRequest() {
  const auto kind = s_.hub->state().reportRequest;
  if (!kind || requestPending_) return;
  requestPending_ = true;
  // Cleared at once; the document is made on the next turn of the loop.
  QTimer::singleShot(0, this, [this] { s_.hub->store().requestReport(std::nullopt); });
  QTimer::singleShot(0, this, [this, k = *kind] {
    // Lowered before the document is made, so a request that comes up during the work can still be
    // taken. The kind was copied, because the store's request is being cleared.
    requestPending_ = false;
    makeDocument(k);
  });
}

// Makes the PDF for the customer or the shop and shows it in the preview. An error from an earlier
// try is cleared first, so a message on the panel belongs to the last attempt.
void QuotePanel::makeDocument(store::ReportKind kind) {
  // The document takes the quote: the edit going on ends first, as on a save.
  ui::endOpenEdit();
  error_->clear();
  error_->hide();
  // The buttons are hidden before the review, but a request from the store can still get here; it
  // opens the review and makes no document.
  if (!s_.queries->quoteReviewStatus().confirmed) {
    s_.hub->store().setReviewOpen(true);
    return;
  }
  // The date is read once and goes into the context, so the parts of one document share the same
  // day.
  const QDate today = QDate::currentDate();
  const quorrel::quote::QuoteContext context =
      quorrel::quote::quoteContext(*s_.settings, today.year(), today.month(), today.day());
  const quorrel::quote::QuotePdfKind pdfKind = kind == store::ReportKind::Customer
                                                   ? quorrel::quote::QuotePdfKind::Customer
                                                   : quorrel::quote::QuotePdfKind::Shop;
  std::vector<quorrel::quote::QuoteData> parts;
  for (auto& entry : s_.queries->collectQuoteParts(pdfKind, context)) parts.push_back(std::move(entry.data));
  const store::State& st = s_.hub->state();
  const std::string file = documentFileName(kind, quoteFileBase(*st.quote, st.pdfName));
  std::vector<std::uint8_t> bytes;
  // A failure is logged, shown under the buttons and ends the method here, so a preview from
  // before keeps its document. PriceNotShown also tells the user its reason; other errors give
  // just the general sentence.
  try {
    bytes = quorrel::quote::buildQuotePdf(pdfKind, parts);
  } catch (const quorrel::quote::PriceNotShown& e) {
    qWarning("report %s", e.what());
    error_->setText(QStringLiteral("The PDF could not be made. ") + quorrel::quote::kPriceNotShownReason);
    error_->show();
    return;
  } catch (const std::exception& e) {
    qWarning("report %s", e.what());
    error_->setText(QStringLiteral("The PDF could not be made."));
    error_->show();
    return;
  }
  // Made on first use and kept for later documents. The pointer turns null if the preview is
  // destroyed, and the next document then makes a new one.
  if (!preview_) {
    preview_ = new PdfPreview(this, *s_.renderer, *s_.host);
  }
  // The bytes are moved into a shared constant buffer, so the large array is not copied on the way
  // and bytes is not to be used after this.
  preview_->showDocument(qs(documentTitle(kind)), qs(file),
                         std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
}

}  // namespace quorrel::panels::quote
