/*
 * Builds the buttons of panels and dialogs, with their looks held in dynamic properties. A click
 * on a mode toggle or a segment does not change the pressed look itself: it sends the choice out,
 * to the store or to the `onChange` callback. The look follows when the store's mode changes or
 * the owner calls setValue().
 */
#include "app/ui/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QTextDocument>
#include <cmath>

#include "app/store/store_hub.h"
#include "app/ui/theme.h"

namespace quorrel::ui {

PlainButton::PlainButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setProperty("look", "plain");
  // In a dialog a push button is auto-default unless told otherwise, and Enter could then press
  // it.
  setAutoDefault(false);
}

PrimaryButton::PrimaryButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setProperty("look", "primary");
  setAutoDefault(false);
}

LinesButton::LinesButton(QWidget* parent) : Scaled<QPushButton>(parent) {
  setAutoDefault(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void LinesButton::setFaceMargins(int across, int down) {
  across_ = across;
  down_ = down;
  // Applied at once for a layout already set; without one the numbers are only kept, and the next
  // applyScale() uses them.
  applyScale(scaleOf(this));
}

QSize LinesButton::sizeHint() const {
  if (!layout()) return QPushButton::sizeHint();
  // Its lines unwrapped, where they are labels that wrap: a wrapping label
  // asks for a width of its own choosing, narrower than one line.
  int natural = 0;
  for (const QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!label->wordWrap()) continue;
    QTextDocument doc;
    // A text document has a margin of its own by default, which would be counted on top of the
    // layout's margins.
    doc.setDocumentMargin(0);
    doc.setDefaultFont(label->font());
    if (label->textFormat() == Qt::PlainText) {
      doc.setPlainText(label->text());
    } else {
      doc.setHtml(label->text());
    }
    // Rounded up, 120.3 to 121, since a width cut to 120 would wrap the last word.
    natural = std::max(natural, static_cast<int>(std::ceil(doc.idealWidth())));
  }
  // No label wraps, or those that do are empty: the layout's own hint is right.
  if (natural == 0) return layout()->totalSizeHint();
  const QMargins m = layout()->contentsMargins();
  // A natural width of 121 with margins of 8 each side gives 138, one pixel to spare; the height
  // is then asked for that width.
  const int w = natural + m.left() + m.right() + 1;
  return {w, layout()->totalHeightForWidth(w)};
}

QSize LinesButton::minimumSizeHint() const {
  return layout() ? layout()->totalMinimumSize() : QPushButton::minimumSizeHint();
}

void LinesButton::applyScale(const UiScale& scale) {
  if (layout())
    layout()->setContentsMargins(scale.px(across_), scale.px(down_), scale.px(across_), scale.px(down_));
}

void setPressedLook(QAbstractButton* button, bool pressed) {
  setStyleProperty(button, "pressed", pressed);
  // A toggle is a tool, as a toolbar's buttons are: a click on it leaves
  // the keys where they were (Space pans the print); Tab reaches it.
  if (button->focusPolicy() & Qt::ClickFocus) button->setFocusPolicy(Qt::TabFocus);
}

bool hasPressedLook(const QAbstractButton* button) { return button && button->property("pressed").toBool(); }

void setDisabledReason(QAbstractButton* button, const QString& reason, const QString& tooltip) {
  button->setEnabled(reason.isEmpty());
  const QString tip = reason.isEmpty() ? tooltip : reason;
  // Setting a tooltip sends a change event, so an unchanged one is left alone.
  if (button->toolTip() != tip) button->setToolTip(tip);
}

ModeToggleButton::ModeToggleButton(store::StoreHub& hub, store::Mode mode, const QString& text,
                                   QWidget* parent)
    : PlainButton(text, parent), hub_(hub), mode_(mode) {
  // The look comes from the store, so a mode set elsewhere also presses or releases this button.
  store::bind(
      hub_, this, [](const store::State& s) { return s.mode; },
      [this](store::Mode current) { setPressedLook(this, current == mode_); });
  connect(this, &QPushButton::clicked, this, [this] {
    // Read at the time of the click, not from the button's look.
    const bool on = hub_.state().mode == mode_;
    hub_.store().setMode(on ? store::Mode::Pan : mode_);
  });
}

SegmentedGroup::SegmentedGroup(const std::vector<Option>& options, QWidget* parent)
    : QWidget(parent), options_(options) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (std::size_t i = 0; i < options_.size(); ++i) {
    auto* b = new PlainButton(options_[i].label);
    b->setProperty("look", "segment");
    if (i == 0) b->setProperty("edge", "first");
    // Of three segments the middle one gets no edge; a single one is first marked "first", then
    // overwritten with "only".
    if (i + 1 == options_.size()) b->setProperty("edge", options_.size() == 1 ? "only" : "last");
    const QString value = options_[i].value;
    connect(b, &QPushButton::clicked, this, [this, value] {
      // Looked up at each click, so the callback may be set or replaced after construction.
      // `value_` stays as it was until setValue().
      if (onChange_) onChange_(value);
    });
    row->addWidget(b);
    buttons_.push_back(b);
  }
}

void SegmentedGroup::setValue(const QString& value) {
  value_ = value;
  // Buttons and options share their index, so both lists must keep the same order and length.
  for (std::size_t i = 0; i < buttons_.size(); ++i) setPressedLook(buttons_[i], options_[i].value == value);
}

QPushButton* SegmentedGroup::button(const QString& value) const {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (options_[i].value == value) return buttons_[i];
  }
  return nullptr;
}

}  // namespace quorrel::ui
