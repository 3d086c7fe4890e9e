#include "app/canvas/qt/typed_size_box.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/model/units.h"
#include "app/ui/stored_value.h"
#include "app/ui/theme.h"
#include "app/ui/window_manners.h"

namespace quorrel::canvas {

namespace {

// Only digits and a decimal mark are a size.
QString sizeText(const QString& text) {
  QString out;
  for (const QChar ch : text) {
    if (ch.isDigit() || ch == '.' || ch == ',') out += ch;
  }
  return out;
}

using LengthForm = CanvasController::LengthForm;

}  // namespace

TypedSizeBox::TypedSizeBox(CanvasController& controller, QWidget* parent)
    : ui::DragToMove(parent), c_(controller) {
  setObjectName("TypedSizeBox");
  // The canvas leaves the keyboard with boxes marked so. A form: Enter in
  // its box is its own, answered or refused there, and the keys stay.
  setProperty(ui::kKeepsFocus, true);
  setProperty("form", true);
  setFixedWidth(360);
  setAutoFillBackground(true);
  setStyleSheet(
      QStringLiteral("QFrame#TypedSizeBox { background: white; border: 1px solid %1; border-radius: 6px; }")
          .arg(ui::hex(ui::Token::Rule)));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(10, 6, 10, 8);
  lay->setSpacing(3);
  auto* row = new QHBoxLayout;
  label_ = new QLabel(this);
  label_->setStyleSheet("font-weight: bold;");
  value_ = new QLineEdit(this);
  value_->setObjectName("TypedSizeValue");
  value_->setPlaceholderText("type, then Enter");
  value_->setAlignment(Qt::AlignRight);
  value_->setStyleSheet("font-weight: bold;");
  value_->setFixedWidth(150);
  unit_ = new QLabel(this);
  row->addWidget(new ui::DragGrip(this));
  row->addWidget(label_);
  row->addWidget(value_);
  row->addWidget(unit_);
  row->addStretch();
  hint_ = new QLabel(this);
  hint_->setWordWrap(true);
  readout_ = new QLabel(this);
  readout_->setWordWrap(true);
  problem_ = new QLabel(this);
  problem_->setWordWrap(true);
  problem_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(ui::hex(ui::Token::Warn)));
  const QString soft = QStringLiteral("color: %1; font-size: 10px;").arg(ui::hex(ui::Token::InkSoft));
  hint_->setStyleSheet(soft);
  readout_->setStyleSheet(soft);
  lay->addLayout(row);
  lay->addWidget(hint_);
  lay->addWidget(readout_);
  lay->addWidget(problem_);
  for (auto* l : findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);
  connect(value_, &QLineEdit::textEdited, this, [this](const QString& typed) {
    const QString kept = sizeText(typed);
    if (kept != typed) value_->setText(kept);
    c_.editFormLength(LengthForm::TypedSize, 0, kept.toStdString());
  });
  connect(value_, &QLineEdit::returnPressed, this, [this] { c_.applyTypedSize(); });
  ui::showsStored(value_, "typed size", [this] {
    const FormLength* f = c_.formLength(LengthForm::TypedSize);
    return f ? QString::fromStdString(expectedLengthText(*f, c_.store().units)) : QString();
  });
  ui::showsStored(unit_, "units.length", [this] {
    const auto unit = model::unitOf(model::QuantityKind::Length, c_.store().units).label;
    return QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()));
  });
  value_->installEventFilter(this);
  hide();
}

bool TypedSizeBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == value_ && event->type() == QEvent::KeyPress && isTraceMode(c_.store().mode)) {
    // In a profile, B (or Backspace and Delete with nothing typed) takes
    // back the last run, as on the print.
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool erase = (key == Qt::Key_Backspace || key == Qt::Key_Delete) && value_->text().isEmpty();
    if (key == Qt::Key_B || erase) {
      c_.undoLastRun();
      return true;
    }
  }
  return ui::DragToMove::eventFilter(watched, event);
}

void TypedSizeBox::takeFocus() {
  value_->setFocus(Qt::OtherFocusReason);
  // Once more after the click or key that brought it up has settled, unless
  // a key went elsewhere meanwhile.
  ui::laterUnlessKeyed(value_, 0, [this] {
    if (isVisible()) value_->setFocus(Qt::OtherFocusReason);
  });
}

void TypedSizeBox::keepFocus() {
  if (!isVisible()) return;
  ui::laterUnlessKeyed(value_, 0, [this] {
    if (isVisible()) value_->setFocus(Qt::MouseFocusReason);
  });
}

void TypedSizeBox::refresh() {
  const auto target = c_.typedSizeTarget();
  if (!target) {
    hide();
    resetOffset();
    shownFor_.reset();
    return;
  }
  const auto& local = c_.local();
  // The typed length, and its unit, follow the display units.
  if (value_->text().toStdString() != local.typed.text)
    value_->setText(QString::fromStdString(local.typed.text));
  const auto unit = model::unitOf(model::QuantityKind::Length, c_.store().units).label;
  unit_->setText(QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size())));
  const auto readout = c_.pointerReadout();
  QString read = readout ? QString::fromStdString(readout->text) : QString();
  if (readout && readout->common && local.typed.text.empty())
    read += " Press Enter for " + QString::fromStdString(readout->common->label) + ".";
  readout_->setText(read);
  readout_->setVisible(!read.isEmpty());
  // A number past the most a length on the part may be is refused as it
  // is typed; other problems once Enter is pressed.
  std::string problem = c_.formRefusal(LengthForm::TypedSize);
  if (problem.empty()) problem = local.typedProblem.value_or("");
  problem_->setText(QString::fromStdString(problem));
  problem_->setVisible(!problem.empty());
  if (shownFor_ == target) return;
  const bool wasShown = shownFor_.has_value();
  shownFor_ = target;
  label_->setText(QString::fromStdString(target->label));
  hint_->setText(target->b ? "or click the print. The arc bulges toward the pointer." : "or click the print");
  show();
  raise();
  if (!wasShown) takeFocus();
}

}  // namespace quorrel::canvas
