#include "app/ui/fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/ui/readouts.h"
#include "app/ui/theme.h"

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

QValidator::State NumberPrefixValidator::validate(QString& input, int&) const {
  return isNumberPrefix(input.toStdString()) ? Acceptable : Invalid;
}

NumberField::NumberField(const QString& label, QWidget* parent)
    : Scaled<QWidget>(parent), model_(std::nullopt, NumberFieldOptions{}) {
  // Made in place: a kit widget moved into its parent is styled again.
  label_ = makeLabel(label, "soft", this);
  label_->setWordWrap(true);
  box_ = new QLineEdit(this);
  box_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  box_->setValidator(new NumberPrefixValidator(box_));
  box_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  box_->setAccessibleName(label);
  unit_ = makeLabel({}, "unit", this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(label_, 1);
  row->addWidget(box_);
  row->addWidget(unit_);
  connect(box_, &QLineEdit::textEdited, this, &NumberField::edited);
  applyScale(UiScale{});
}

void NumberField::edited(const QString& text) {
  const FieldReport r = model_.onEdit(text.toStdString());
  if (r.kind == FieldReport::Kind::None || !onChange_) return;
  onChange_(r.kind == FieldReport::Kind::Null ? std::nullopt : std::optional<double>(r.value));
}

void NumberField::rewrite(std::optional<double> value, double factor) {
  if (!shown_) {
    // Until the first value arrives there is no typed text to keep.
    NumberFieldOptions o = model_.options();
    o.factor = factor;
    model_ = NumberFieldModel(value, o);
    value_ = value;
    return;
  }
  const bool changed = value != value_ || factor != model_.options().factor;
  value_ = value;
  if (!changed) return;
  if (auto text = model_.onValue(value, factor)) {
    const QString next = qs(*text);
    if (box_->text() != next) box_->setText(next);
  }
  updatePlaceholder();
}

void NumberField::setValue(std::optional<double> value) {
  if (!shown_) {
    rewrite(value, model_.options().factor);
    shown_ = true;
    box_->setText(qs(model_.text()));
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

void NumberField::setMin(double min) {
  NumberFieldOptions o = model_.options();
  o.min = min;
  model_.setOptions(o);
}

void NumberField::setAllowBlank(bool allow) {
  NumberFieldOptions o = model_.options();
  o.allowBlank = allow;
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
  if (text.isEmpty() && o.blankValue && !o.allowBlank) text = qs(model_.shownText(o.blankValue));
  if (box_->placeholderText() != text) box_->setPlaceholderText(text);
}

void NumberField::applyScale(const UiScale& scale) {
  box_->setFixedWidth(scale.px(64));
  unit_->setFixedWidth(scale.px(36));
  unit_->setIndent(scale.px(4));
}

LooseNumberEdit::LooseNumberEdit(bool nullable, std::optional<int> decimals, int baseWidth, QWidget* parent)
    : Scaled<QLineEdit>(parent), nullable_(nullable), decimals_(decimals), baseWidth_(baseWidth) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    const FieldReport r = looseNumberReport(text.toStdString(), nullable_);
    if (r.kind == FieldReport::Kind::None || !onChange_) return;
    onChange_(r.kind == FieldReport::Kind::Null ? std::nullopt : std::optional<double>(r.value));
  });
  applyScale(UiScale{});
}

void LooseNumberEdit::setValue(std::optional<double> value) {
  value_ = value;
  if (hasFocus()) return;  // the typed text stays until the focus leaves
  const QString shown = qs(looseNumberText(value, decimals_));
  if (text() != shown) setText(shown);
}

void LooseNumberEdit::setAttention(bool on) { setStyleProperty(this, "attention", on); }

void LooseNumberEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  const QString shown = qs(looseNumberText(value_, decimals_));
  if (text() != shown) setText(shown);
}

void LooseNumberEdit::applyScale(const UiScale& scale) { setFixedWidth(scale.px(baseWidth_)); }

TextField::TextField(const QString& label, QWidget* parent) : QWidget(parent), box_(new QLineEdit(this)) {
  box_->setAccessibleName(label);
  stackedLayout(this, label)->addWidget(box_);
  connect(box_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (onChange_) onChange_(text);
  });
}

void TextField::setValue(const QString& value) {
  if (box_->text() != value) box_->setText(value);
}

void TextField::setPlaceholder(const QString& placeholder) { box_->setPlaceholderText(placeholder); }

SelectField::SelectField(const QString& label, QWidget* parent) : QWidget(parent), box_(new QComboBox(this)) {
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
