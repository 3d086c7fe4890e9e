/*
 * Builds the read-only widgets of a panel from labels that show user text literally, and turns
 * spans into escaped HTML for the one label that takes markup. The section and the readout create
 * their children and layouts first, then size themselves at the base scale; the polish event of
 * their Scaled base later calls applyScale again with the scale of the subtree they ended up in.
 * Setters compare before they write, so refreshing a panel with unchanged values leaves its labels
 * alone.
 */
#include "app/ui/readouts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/ui/theme.h"

namespace quorrel::ui {

QLabel* makeLabel(const QString& text, const char* role, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  // A style sheet can select on this property, but does not look at it again by itself when it
  // changes after polishing, so it is set at creation.
  if (role) label->setProperty("role", role);
  return label;
}

// Qt guesses whether a tooltip is markup. Text it would take as plain must stay unescaped, or
// "&amp;" would show literally; the rest is escaped and wrapped in <qt>, which makes Qt decode the
// entities.
QString plainTip(const QString& text) {
  return Qt::mightBeRichText(text) ? "<qt>" + text.toHtmlEscaped() + "</qt>" : text;
}

QString spansToHtml(const Spans& spans) {
  QString html;
  for (const Span& s : spans) {
    // Escape before adding tags; the other way round the tags themselves would show as text.
    QString piece = QString::fromStdString(s.text).toHtmlEscaped();
    if (s.bold) piece = QStringLiteral("<b>%1</b>").arg(piece);
    if (!s.color.empty()) {
      if (auto token = tokenNamed(s.color)) {
        // Both values go into one arg call, so a "%1" or "%2" in the span's text is not taken for
        // a place marker.
        piece = QStringLiteral("<span style=\"color:%1\">%2</span>").arg(hex(*token), piece);
      }
    }
    html += piece;
  }
  return html;
}

PanelSection::PanelSection(const QString& title, QWidget* parent) : Scaled<QFrame>(parent) {
  setProperty("role", "section");
  title_ = makeLabel(title, "heading", this);
  title_->setAccessibleName(title);
  outer_ = new QVBoxLayout(this);
  outer_->addWidget(title_);
  body_ = new QVBoxLayout;
  body_->setContentsMargins(0, 0, 0, 0);
  outer_->addLayout(body_);
  // Must come last, as applyScale uses both layouts.
  applyScale(UiScale{});
}

void PanelSection::setTitle(const QString& title) {
  if (title_->text() != title) title_->setText(title);
  title_->setAccessibleName(title);
}

void PanelSection::addWidget(QWidget* child) { body_->addWidget(child); }

void PanelSection::applyScale(const UiScale& scale) {
  outer_->setContentsMargins(scale.px(8), scale.px(6), scale.px(8), scale.px(6));
  outer_->setSpacing(scale.px(4));
  body_->setSpacing(scale.px(4));
}

// The labels start without a parent; adding them to the layouts below hands them to the row or to
// this widget, which then own them.
Readout::Readout(const QString& label, QWidget* parent) : Scaled<QWidget>(parent) {
  label_ = makeLabel(label, "soft");
  value_ = makeLabel({}, "readout");
  value_->setAccessibleName(label);
  value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  unit_ = makeLabel({}, "soft");
  // Hidden explicitly, so that showing the readout does not show an empty unit along with it.
  unit_->hide();
  warn_ = makeLabel({}, "warn");
  warn_->setWordWrap(true);
  warn_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  warn_->hide();

  // The warning runs under the whole line, right-aligned under the value.
  valueRow_ = new QWidget(this);
  auto* row = new QHBoxLayout(valueRow_);
  row->setContentsMargins(0, 0, 0, 0);
  // The label wraps rather than push the value out of a narrow panel.
  label_->setWordWrap(true);
  // The stretch gives spare width to the label and keeps the value and unit at the right edge.
  row->addWidget(label_, 1);
  row->addWidget(value_);
  row->addWidget(unit_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(valueRow_);
  layout->addWidget(warn_);
  applyScale(UiScale{});
}

void Readout::setValue(const QString& value) {
  if (value_->text() != value) value_->setText(value);
}

void Readout::setUnit(const QString& unit) {
  if (unit_->text() != unit) unit_->setText(unit);
  unit_->setVisible(!unit.isEmpty());
}

// No warning and an empty one are treated alike: the text is cleared and the line takes no height.
void Readout::setWarn(const std::optional<QString>& warn) {
  const QString text = warn.value_or(QString());
  if (warn_->text() != text) warn_->setText(text);
  warn_->setVisible(warn.has_value() && !text.isEmpty());
}

void Readout::applyScale(const UiScale& scale) {
  if (auto* l = qobject_cast<QHBoxLayout*>(valueRow_->layout())) l->setSpacing(scale.px(4));
}

SpaceWrapLabel::SpaceWrapLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  // The accessible name keeps the text as given, while text() returns it with the joiners added
  // below.
  setAccessibleName(text);
  // A word joiner after each slash and hyphen: the lines break at blanks only.
  QString shown = text;
  shown.replace(QLatin1Char('/'), QStringLiteral("/\u2060"));
  shown.replace(QLatin1Char('-'), QStringLiteral("-\u2060"));
  setText(shown);
}

QSize SpaceWrapLabel::minimumSizeHint() const {
  QSize least = QLabel::minimumSizeHint();
  int widest = 0;
  for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
    widest = std::max(widest, fontMetrics().horizontalAdvance(word));
  const QMargins m = contentsMargins();
  // A word that cannot break would be cut off in a narrower label, so the longest one sets the
  // least width: at 62 px with no margins this asks for 62 + 1 = 63, or more if QLabel does.
  least.setWidth(std::max(least.width(), widest + m.left() + m.right() + 2 * margin() + 1));
  return least;
}

NoteLabel::NoteLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setProperty("role", "note");
}

WarnLabel::WarnLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setProperty("role", "warn");
}

RichLine::RichLine(QWidget* parent) : QLabel(parent) {
  // Fixed rather than guessed: a line with only entities, such as "a &amp; b", could otherwise be
  // taken as plain text.
  setTextFormat(Qt::RichText);
  setWordWrap(true);
  setTextInteractionFlags(Qt::NoTextInteraction);
}

void RichLine::setSpans(const Spans& spans) {
  if (spans == spans_) return;
  spans_ = spans;
  setText(spansToHtml(spans_));
}

}  // namespace quorrel::ui
