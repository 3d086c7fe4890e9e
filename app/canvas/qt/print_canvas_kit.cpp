/*
 * Builds the widgets that the boxes over the print share. Each box starts hidden with a fixed
 * width, and the caller fills, places and shows it. sizePairForm puts the smaller pieces together:
 * a floating box, a title row, two named fields, a problem line and a hint. It hands back the
 * parts that change later, which markSizePair and showProblem then update on each refresh. Qt
 * parents own the widgets, so the raw pointers handed out are not for the caller to delete.
 */
#include "app/canvas/qt/print_canvas_kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

#include "app/ui/buttons.h"
#include "app/ui/drag_to_move.h"
#include "app/ui/fields.h"
#include "app/ui/readouts.h"
#include "app/ui/theme.h"

namespace quorrel::canvas {

QString qs(const std::string& s) { return QString::fromStdString(s); }
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A steady clock does not jump when the system time is changed. Its values mean something only
// against each other, so a deadline compared with this must come from the same clock.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

// A hidden box of the given width: white sheet, rule border, soft corners.
template <class Box>
Box* whiteBox(QWidget* parent, const char* name, int width) {
  auto* f = new Box(parent);
  f->setObjectName(name);
  f->setFixedWidth(width);
  f->setAutoFillBackground(true);
  // The selector names the object because QLabel is a QFrame too: a bare QFrame rule would draw
  // the border around every label in the box.
  f->setStyleSheet(
      QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2; border-radius: 6px; }")
          .arg(name, ui::hex(ui::Token::Rule)));
  // An explicit hide keeps the box hidden even when its parent is shown later.
  f->hide();
  return f;
}

}  // namespace

QFrame* sheet(QWidget* parent, const char* name, int width) { return whiteBox<QFrame>(parent, name, width); }

ui::DragToMove* floating(QWidget* parent, const char* name, int width, QLabel* title) {
  auto* f = whiteBox<ui::DragToMove>(parent, name, width);
  f->setProperty(kKeepsFocus, true);
  f->setProperty("form", true);
  // The title arrives without a parent; this gives it an owner until titleRow moves it into its
  // row.
  title->setParent(f);
  return f;
}

QWidget* titleRow(QWidget* parent, QLabel* title) {
  auto* row = new QWidget(parent);
  auto* lay = new QHBoxLayout(row);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(new ui::DragGrip(row));
  lay->addWidget(title, 1);
  return row;
}

void markSizePair(QLineEdit* a, QLineEdit* b, QLabel* problem, bool bad, const QString& why) {
  const QString border = bad ? ui::hex(ui::Token::Warn) : ui::hex(ui::Token::Rule);
  const QString sheet = QStringLiteral("QLineEdit { border: 1px solid %1; padding: 2px 4px; }").arg(border);
  for (QLineEdit* e : {a, b}) {
    // Setting a style sheet makes Qt style the widget again, so a refresh that changes nothing
    // skips it.
    if (e->styleSheet() != sheet) e->setStyleSheet(sheet);
  }
  showProblem(problem, why);
}

QLabel* problemLabel(QWidget* parent) {
  QLabel* l = wrapped({}, parent);
  l->setObjectName("FormProblem");
  // A reason holding "<" shows as typed; the default format might read it as rich text.
  l->setTextFormat(Qt::PlainText);
  l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(ui::hex(ui::Token::Warn)));
  l->hide();
  return l;
}

bool showProblem(QLabel* problem, const QString& why) {
  // isHidden is the label's own flag. isVisible would also be false while the whole form is
  // hidden, and an unchanged reason would then count as a change.
  if (problem->text() == why && problem->isHidden() == why.isEmpty()) return false;
  problem->setText(why);
  problem->setHidden(why.isEmpty());
  return true;
}

QLabel* wrapped(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  return l;
}

std::tuple<ui::DragToMove*, QLineEdit*, QLineEdit*, QLabel*, QLabel*> sizePairForm(
    QWidget* parent, const char* name, int width, const char* titleText, SizePairField a, SizePairField b,
    int stretch, const char* hintText, std::function<void()> enter) {
  auto* title = new QLabel(titleText);
  struct {
    ui::DragToMove* box;
    QLineEdit* first;
    QLineEdit* second;
    QLabel* unit;
  } form{floating(parent, name, width, title), nullptr, nullptr, nullptr};
  auto* lay = new QVBoxLayout(form.box);
  lay->setContentsMargins(12, 10, 12, 10);
  title->setStyleSheet("font-weight: bold;");
  // Each field's name over it, shown whether or not it holds a value.
  auto* row = new QGridLayout;
  row->setVerticalSpacing(2);
  // Names go in grid row 0 and controls in row 1: fields in columns 0 and 2, with "x", the unit
  // and Done in 1, 3 and 4. Bottom alignment keeps a short name next to its field when the other
  // name wraps.
  const auto field = [&](const SizePairField& f, int column) {
    auto* e = new QLineEdit(form.box);
    e->setObjectName(f.object);
    e->setAccessibleName(f.name);
    e->setPlaceholderText(f.name);
    ui::tipWhenCut(e);
    QLabel* name = ui::makeLabel(f.name, "soft", form.box);
    name->setWordWrap(true);
    row->addWidget(name, 0, column, Qt::AlignBottom);
    row->addWidget(e, 1, column);
    row->setColumnStretch(column, stretch);
    return e;
  };
  form.first = field(a, 0);
  form.second = field(b, 2);
  form.unit = new QLabel(form.box);
  auto* done = new ui::PrimaryButton("Done", form.box);
  row->addWidget(new QLabel("x", form.box), 1, 1);
  row->addWidget(form.unit, 1, 3);
  row->addWidget(done, 1, 4);
  auto* hint = wrapped(hintText, form.box);
  hint->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(ui::hex(ui::Token::InkSoft)));
  QLabel* problem = problemLabel(form.box);
  lay->addWidget(titleRow(form.box, title));
  lay->addLayout(row);
  lay->addWidget(problem);
  lay->addWidget(hint);
  // Each connection keeps its own copy of the callback, so it outlives this call.
  auto confirm = [enter = std::move(enter)] { enter(); };
  for (QLineEdit* e : {form.first, form.second})
    QObject::connect(e, &QLineEdit::returnPressed, parent, confirm);
  QObject::connect(done, &QPushButton::clicked, parent, confirm);
  return {form.box, form.first, form.second, form.unit, problem};
}

}  // namespace quorrel::canvas
