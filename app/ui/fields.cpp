#include "app/ui/fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QVBoxLayout>

#include "app/ui/popups.h"
#include "app/ui/readouts.h"
#include "app/ui/theme.h"
#include "app/ui/window_manners.h"

namespace quorrel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A label above its box, as the text, select and text-area fields have it.
QVBoxLayout* stackedLayout(QWidget* owner, const QString& label) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(makeLabel(label, "soft", owner));
  return layout;
}

}  // namespace

namespace {
EditRuns* installedRuns = nullptr;
// The box whose edit is going on, at most one: the one with the keys.
NumberBox* openBox = nullptr;
}  // namespace

EditRuns& editRuns() {
  static EditRuns none;
  return installedRuns ? *installedRuns : none;
}

void setEditRuns(EditRuns* runs) { installedRuns = runs; }

NumberBox::NumberBox(const base::NumberRange& range, const NumberFieldOptions& options)
    : model_(std::nullopt, range, options) {}

NumberBox::~NumberBox() {
  if (openBox == this) openBox = nullptr;
}

std::string NumberBox::whyNot() const { return model_.whyNot(); }

void NumberBox::report(std::optional<double> value) {
  if (!onChange_) return;
  // Called as the edit's own change.
  editRuns().ownChange(true);
  try {
    onChange_(value);
  } catch (...) {
    editRuns().ownChange(false);
    throw;
  }
  editRuns().ownChange(false);
}

void NumberBox::hold(std::optional<double> start) {
  if (editRuns().holdStart() || start == value_) return;
  report(start);
}

void NumberBox::edited(const QString& text) {
  if (!model_.editing()) {
    editRuns().begin();
    openBox = this;
  }
  FieldReport r = model_.onEdit(text.toStdString());
  if (!r.held) {
    report(r.value);
    if (std::string why = editRuns().refused(); !why.empty()) r = model_.refuse(std::move(why));
  }
  if (r.held) hold(r.value);
  showRefusal(QString::fromStdString(r.refusal));
}

void NumberBox::endEdit() {
  if (openBox == this) openBox = nullptr;
  if (!model_.editing()) return;
  editRuns().end();
  if (auto text = model_.endEdit()) showText(*text);
  showRefusal({});
}

void endOpenEdit() {
  NumberBox* box = openBox;
  if (!box) return;
  QLineEdit* line = box->lineEdit();
  // As Enter: the keys leave the box, which ends its edit.
  if (line && line->hasFocus()) endTyping(line);
  if (openBox == box) box->endEdit();
}

RefusalNote::RefusalNote(QWidget* parent) : WarnLabel({}, parent) {
  setObjectName("refusal");
  setAlignment(Qt::AlignRight | Qt::AlignTop);
  hide();
}

void RefusalNote::setReason(const QString& reason) {
  if (text() != reason) setText(reason);
  // Shown and hidden against its parent only: a note of a hidden block
  // must not show the block.
  if (isVisibleTo(parentWidget()) != !reason.isEmpty()) setVisible(!reason.isEmpty());
}

void RefusalNote::watch(LooseNumberEdit* box) {
  connect(box, &LooseNumberEdit::refusalChanged, this, &RefusalNote::setReason);
}

namespace {

// The row of a number field: the label at the left, wrapping, and the box
// with its unit at the right. Where a word of the label would not fit
// beside the box (a narrow panel, a long word), the label takes a line of
// its own above them, so the field never asks for more width than the box
// and its unit. A refusal, while there is one, takes the width of the row
// under it.
class FieldRowLayout : public QLayout {
 public:
  FieldRowLayout(QWidget* owner, QLabel* label, QWidget* box, QWidget* unit, QLabel* note) : QLayout(owner) {
    setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(label), box, unit, static_cast<QWidget*>(note)})
      items_.push_back(new QWidgetItem(w));
    label_ = label;
    note_ = note;
  }
  ~FieldRowLayout() override { qDeleteAll(items_); }

  void addItem(QLayoutItem*) override {}
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int i) const override {
    return i >= 0 && i < count() ? items_[static_cast<std::size_t>(i)] : nullptr;
  }
  QLayoutItem* takeAt(int i) override {
    if (i < 0 || i >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(i)];
    items_.erase(items_.begin() + i);
    return item;
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override {
    if (items_.size() != 4) return {};
    return {tail(), std::max(label().height(), boxHeight()) + noteHeight(tail())};
  }
  QSize sizeHint() const override {
    if (items_.size() != 4) return {};
    const int width = label_->sizeHint().width() + tail();
    return {width, std::max(label_->sizeHint().height(), boxHeight()) + noteHeight(width)};
  }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    place(rect, true);
  }
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

 private:
  QSize label() const { return label_->isHidden() ? QSize() : label_->minimumSizeHint(); }
  int tail() const { return items_[1]->sizeHint().width() + items_[2]->sizeHint().width(); }
  int boxHeight() const { return std::max(items_[1]->sizeHint().height(), items_[2]->sizeHint().height()); }
  int noteHeight(int width) const { return note_->isHidden() ? 0 : 2 + note_->heightForWidth(width); }

  int place(const QRect& r, bool apply) const {
    if (items_.size() != 4) return 0;
    const int room = r.width() - tail();
    const bool beside = room >= label().width();
    int labelH = 0;
    int y = r.y();
    if (!label_->isHidden()) labelH = label_->heightForWidth(beside ? room : r.width());
    const int rowH = beside ? std::max(labelH, boxHeight()) : boxHeight();
    if (!beside && labelH > 0) y += labelH + 2;
    if (apply) {
      items_[0]->setGeometry(beside ? QRect(r.x(), r.y(), room, rowH)
                                    : QRect(r.x(), r.y(), r.width(), labelH));
      int x = r.right() + 1 - tail();
      for (int i = 1; i < 3; ++i) {
        const int w = items_[i]->sizeHint().width();
        items_[i]->setGeometry(QRect(x, y + (rowH - boxHeight()) / 2, w, boxHeight()));
        x += w;
      }
      if (!note_->isHidden())
        items_[3]->setGeometry(QRect(r.x(), y + rowH + 2, r.width(), note_->heightForWidth(r.width())));
    }
    return y - r.y() + rowH + noteHeight(r.width());
  }

  std::vector<QLayoutItem*> items_;
  QLabel* label_;
  QLabel* note_;
};

}  // namespace

NumberField::NumberField(const QString& label, const base::NumberRange& range, QWidget* parent)
    : Scaled<QWidget>(parent), NumberBox(range, NumberFieldOptions{}) {
  // Made in place: a kit widget moved into its parent is styled again.
  label_ = makeLabel(label, "soft", this);
  label_->setWordWrap(true);
  box_ = new QLineEdit(this);
  box_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Every key is let in: a refused text is said to be so, never dropped.
  box_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  box_->setAccessibleName(label);
  tipWhenCut(box_);
  unit_ = makeLabel({}, "unit", this);
  note_ = new RefusalNote(this);
  new FieldRowLayout(this, label_, box_, unit_, note_);
  connect(box_, &QLineEdit::textEdited, this, [this](const QString& text) { edited(text); });
  box_->installEventFilter(this);
  applyScale(UiScale{});
}

bool NumberField::eventFilter(QObject* watched, QEvent* event) {
  // A popup of the box's own (its context menu) leaves the typing going on.
  if (watched == box_ && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    endEdit();
    showValue();
  }
  return Scaled<QWidget>::eventFilter(watched, event);
}

void NumberField::showValue() {
  if (!shown_) return;
  if (auto text = model_.showValue(value_)) showText(*text);
}

void NumberField::showText(const std::string& text) {
  const QString next = qs(text);
  if (box_->text() != next) box_->setText(next);
  note_->setReason(qs(model_.refusal()));
}

void NumberField::showRefusal(const QString& reason) { note_->setReason(reason); }

void NumberField::setRecord(const QString& record) {
  if (record == record_) return;
  record_ = record;
  // The change function now edits the new record: what was typed for the
  // old one is dropped, never put back into the new one.
  endEdit();
  showValue();
}

void NumberField::rewrite(std::optional<double> value, double factor) {
  if (!shown_) {
    // Until the first value arrives there is no typed text to keep.
    model_.onValue(value, factor);
    model_.showValue(value);
    value_ = value;
    return;
  }
  // A units switch ends the edit in the units it was typed in.
  if (factor != model_.options().factor) endEdit();
  const bool changed = value != value_ || factor != model_.options().factor;
  value_ = value;
  if (!changed) return;
  if (auto text = model_.onValue(value, factor)) showText(*text);
  updatePlaceholder();
}

void NumberField::setValue(std::optional<double> value) {
  if (!shown_) {
    rewrite(value, model_.options().factor);
    shown_ = true;
    showText(model_.text());
    updatePlaceholder();
    return;
  }
  rewrite(value, model_.options().factor);
}

void NumberField::setFactor(double factor) { rewrite(value_, factor); }

void NumberField::setDisplayUnit(const model::DisplayUnit& unit) {
  setUnit(QString::fromUtf8(unit.label.data(), static_cast<qsizetype>(unit.label.size())));
  setDp(unit.dp);
  setFactor(unit.factor);
}

void NumberField::setLabel(const QString& label) {
  if (label_->text() != label) label_->setText(label);
  box_->setAccessibleName(label);
}

void NumberField::setUnit(const QString& unit) {
  if (unit_->text() != unit) unit_->setText(unit);
}

void NumberField::setDp(int dp) {
  NumberFieldOptions o = model_.options();
  o.dp = dp;
  model_.setOptions(o);
  updatePlaceholder();
}

void NumberField::setAllowBlank(bool allow) {
  NumberFieldOptions o = model_.options();
  o.blank = allow ? BlankMeans::Null : BlankMeans::Number;
  model_.setOptions(o);
}

void NumberField::setBlankValue(std::optional<double> value) {
  NumberFieldOptions o = model_.options();
  o.blankValue = value;
  model_.setOptions(o);
  updatePlaceholder();
}

void NumberField::setPlaceholder(const QString& placeholder) {
  placeholder_ = placeholder;
  updatePlaceholder();
}

void NumberField::updatePlaceholder() {
  QString text = placeholder_;
  const NumberFieldOptions& o = model_.options();
  if (text.isEmpty() && o.blankValue && o.blank == BlankMeans::Number)
    text = qs(model_.shownText(o.blankValue));
  if (box_->placeholderText() != text) box_->setPlaceholderText(text);
}

namespace {

int unitSlotWidth(const UiScale& scale, const QFont& font) {
  // Every unit a field shows in either system, so the boxes of a panel line
  // up in inches and in millimetres alike.
  static const QStringList units = [] {
    QStringList out{"RPM", "sec", "deg", "TPI", "%"};
    for (auto units : {records::Units::In, records::Units::Mm}) {
      for (auto kind : {model::QuantityKind::Length, model::QuantityKind::Feed, model::QuantityKind::Speed,
                        model::QuantityKind::Chip}) {
        out << qs(std::string(model::unitOf(kind, units).label));
      }
      for (auto mode : {records::FeedMode::Ipt, records::FeedMode::Ipr})
        out << qs(std::string(model::feedPerLabel(mode, units)));
    }
    return out;
  }();
  QFont f = font;
  f.setPixelSize(scale.fontPx());
  const QFontMetrics metrics(f);
  int widest = 0;
  for (const QString& u : units) widest = std::max(widest, metrics.horizontalAdvance(u));
  return std::max(scale.px(36), widest + scale.px(4) + 1);
}

// The box holds a value of four digits and three decimals whole (a length
// in millimetres), with its padding and border, however wide the digits of
// the font are.
int numberBoxWidth(const UiScale& scale, const QFont& font) {
  QFont f = font;
  f.setPixelSize(scale.fontPx());
  const int text = QFontMetrics(f).horizontalAdvance(QStringLiteral("0000.000"));
  return std::max(scale.px(64), text + 5 + 2 * scale.px(4) + 2);
}

}  // namespace

void NumberField::applyScale(const UiScale& scale) {
  box_->setFixedWidth(numberBoxWidth(scale, box_->font()));
  unit_->setFixedWidth(unitSlotWidth(scale, unit_->font()));
  unit_->setIndent(scale.px(4));
}

LooseNumberEdit::LooseNumberEdit(const base::NumberRange& range, bool nullable, std::optional<int> decimals,
                                 int baseWidth, QWidget* parent)
    : Scaled<QLineEdit>(parent),
      NumberBox(range, NumberFieldOptions{1, decimals, nullable ? BlankMeans::Null : BlankMeans::Start, {}}),
      baseWidth_(baseWidth) {
  tipWhenCut(this);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // A text set by the view (a stored value, whoever sets it) is no
  // refusal; an edit says whether it is one, whichever is told first.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text != qs(model_.text())) showRefusal({});
  });
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { edited(text); });
  applyScale(UiScale{});
}

void LooseNumberEdit::setDisplay(double factor, std::optional<int> decimals) {
  NumberFieldOptions o = model_.options();
  if (factor == o.factor && decimals == o.dp) return;
  // A new unit ends the edit in the unit it was typed in.
  endEdit();
  o.dp = decimals;
  model_.setOptions(o);
  model_.onValue(value_, factor);
  showStored();
}

void LooseNumberEdit::setValue(std::optional<double> value, bool overTyping) {
  value_ = value;
  // What is typed stays until the focus leaves; a value from elsewhere
  // shows over it, unless it is the one a refused text holds.
  if (hasFocus() && model_.editing() && (!overTyping || model_.holds(value))) {
    model_.noteValue(value);
    return;
  }
  endEdit();
  showStored();
}

void LooseNumberEdit::showStored() {
  model_.showValue(value_);
  showText(model_.text());
  showRefusal({});
}

void LooseNumberEdit::showText(const std::string& text) {
  const QString shown = qs(text);
  if (this->text() != shown) setText(shown);
}

void LooseNumberEdit::showRefusal(const QString& reason) {
  if (reason == refusal_) return;
  refusal_ = reason;
  emit refusalChanged(reason);
}

void LooseNumberEdit::setAttention(bool on) { setStyleProperty(this, "attention", on); }

void LooseNumberEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A popup of the box's own (its context menu) leaves the typing going on.
  if (event->reason() == Qt::PopupFocusReason) return;
  endEdit();
  showStored();
}

void LooseNumberEdit::applyScale(const UiScale& scale) {
  // Its base width at the zoom, or what its placeholder ("each lot") needs.
  const int placeholder = fontMetrics().horizontalAdvance(placeholderText()) + 5 + 2 * scale.px(4) + 2;
  setFixedWidth(std::max(scale.px(baseWidth_), placeholderText().isEmpty() ? 0 : placeholder));
}

void LooseNumberEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) applyScale(scaleOf(this));
}

namespace {

// A box too narrow for its text reads from its start while no one types
// in it (the start of a number or a list says most), with the whole text as
// its tooltip.
class CutTip : public QObject {
 public:
  explicit CutTip(QLineEdit* box) : QObject(box), box_(box) {
    setObjectName("cutTip");
    box->installEventFilter(this);
    connect(box, &QLineEdit::textChanged, this, [this] {
      // A text the view sets (typing marks the box modified) shows its start.
      if (!box_->hasFocus() && !box_->isModified()) box_->home(false);
      update();
    });
    update();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A box being destroyed is a box no more (its focus leaves as it goes).
    if (!qobject_cast<QLineEdit*>(watched)) return false;
    const auto t = event->type();
    if (t == QEvent::Resize || t == QEvent::FontChange || t == QEvent::StyleChange || t == QEvent::Show)
      update();
    // Leaving for another window or a menu keeps the place typed at.
    if (t == QEvent::FocusOut) {
      const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
      if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason) box_->home(false);
    }
    return false;
  }

 private:
  void update() {
    const QString shown = box_->text().isEmpty() ? box_->placeholderText() : box_->displayText();
    QStyleOptionFrame opt;
    opt.initFrom(box_);
    opt.rect = box_->contentsRect();
    opt.lineWidth =
        box_->hasFrame() ? box_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box_) : 0;
    const QRect room = box_->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box_);
    const QMargins m = box_->textMargins();
    // The box keeps 2 px each side of its text and a pixel for the cursor.
    const bool cut =
        box_->fontMetrics().horizontalAdvance(shown) + 1 > room.width() - m.left() - m.right() - 4;
    const QString tip = cut ? plainTip(shown) : QString();
    if (box_->toolTip() != tip) box_->setToolTip(tip);
  }

  QLineEdit* box_;
};

}  // namespace

void tipWhenCut(QLineEdit* box) {
  if (box && !box->findChild<QObject*>("cutTip", Qt::FindDirectChildrenOnly)) new CutTip(box);
}

TextField::TextField(const QString& label, QWidget* parent) : QWidget(parent), box_(new QLineEdit(this)) {
  box_->setAccessibleName(label);
  tipWhenCut(box_);
  stackedLayout(this, label)->addWidget(box_);
  connect(box_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (onChange_) onChange_(text);
  });
}

void TextField::setValue(const QString& value) {
  if (box_->text() != value) box_->setText(value);
}

void TextField::setPlaceholder(const QString& placeholder) { box_->setPlaceholderText(placeholder); }

void DropDown::showPopup() {
  QComboBox::showPopup();
  fitDropDownList(this);
}

ComboBox::ComboBox(QWidget* parent) : DropDown(parent) {
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(6);
  connect(this, &QComboBox::currentTextChanged, this, [this] { updateTip(); });
}

QRect ComboBox::textRoom() const {
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // The style draws the text a pixel in from each side of the field.
  return style()
      ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this)
      .adjusted(1, 0, -1, 0);
}

void ComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  painter.drawComplexControl(QStyle::CC_ComboBox, opt);
  if (currentIndex() < 0 && !placeholderText().isEmpty()) {
    opt.palette.setBrush(QPalette::ButtonText, opt.palette.placeholderText());
    opt.currentText = placeholderText();
  }
  int room = textRoom().width();
  if (!opt.currentIcon.isNull()) room -= opt.iconSize.width() + 4;
  opt.currentText = fontMetrics().elidedText(opt.currentText, Qt::ElideRight, std::max(0, room));
  painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void ComboBox::resizeEvent(QResizeEvent* event) {
  QComboBox::resizeEvent(event);
  updateTip();
}

void ComboBox::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateTip();
}

void ComboBox::updateTip() {
  const QString text = currentText();
  const bool cut = fontMetrics().horizontalAdvance(text) > textRoom().width();
  const QString tip = cut ? plainTip(text) : QString();
  if (toolTip() != tip) setToolTip(tip);
}

SelectField::SelectField(const QString& label, QWidget* parent) : QWidget(parent), box_(new ComboBox(this)) {
  box_->setAccessibleName(label);
  stackedLayout(this, label)->addWidget(box_);
  connect(box_, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(options_.size())) return;
    value_ = options_[static_cast<std::size_t>(index)].value;
    if (onChange_) onChange_(value_);
  });
}

void SelectField::setOptions(const std::vector<SelectOption>& options) {
  if (options == options_) return;
  options_ = options;
  box_->clear();
  for (const SelectOption& o : options_) box_->addItem(o.label, o.value);
  const QString v = value_;
  value_.clear();
  setValue(v);
}

void SelectField::setValue(const QString& value) {
  int index = -1;
  for (std::size_t i = 0; i < options_.size(); ++i) {
    if (options_[i].value == value) index = static_cast<int>(i);
  }
  value_ = value;
  if (box_->currentIndex() != index) box_->setCurrentIndex(index);
}

QString SelectField::value() const { return value_; }

CheckField::CheckField(const QString& label, QWidget* parent)
    : QWidget(parent), box_(new QCheckBox(label, this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(box_);
  connect(box_, &QCheckBox::clicked, this, [this](bool on) {
    if (onChange_) onChange_(on);
  });
}

void CheckField::setChecked(bool checked) {
  if (box_->isChecked() != checked) box_->setChecked(checked);
}

TextArea::TextArea(const QString& label, QWidget* parent)
    : Scaled<QWidget>(parent), box_(new QPlainTextEdit(this)) {
  box_->setAccessibleName(label);
  box_->setTabChangesFocus(true);
  stackedLayout(this, label)->addWidget(box_);
  connect(box_, &QPlainTextEdit::textChanged, this, [this] {
    if (!setting_ && onChange_) onChange_(box_->toPlainText());
  });
  applyScale(UiScale{});
}

void TextArea::setValue(const QString& value) {
  if (box_->toPlainText() == value) return;
  setting_ = true;
  box_->setPlainText(value);
  setting_ = false;
}

void TextArea::setPlaceholder(const QString& placeholder) { box_->setPlaceholderText(placeholder); }

void TextArea::setLines(int lines) {
  lines_ = std::max(1, lines);
  applyScale(scaleOf(this));
}

void TextArea::applyScale(const UiScale& scale) {
  // Lines of the 12-px text at about 1.4 line height, plus the padding.
  box_->setFixedHeight(scale.px(17 * lines_ + 12));
}

}  // namespace quorrel::ui
