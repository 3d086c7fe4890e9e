#include "app/canvas/qt/print_canvas.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <tuple>

#include "app/base/numbers.h"
#include "app/canvas/core/canvas_tools.h"
#include "app/canvas/qt/typed_size_box.h"
#include "app/estimate/mill_path.h"
#include "app/model/units.h"
#include "app/quote/quote_data.h"
#include "app/store/factories.h"
#include "app/store/store_selectors.h"
#include "app/ui/buttons.h"
#include "app/ui/drag_to_move.h"
#include "app/ui/fields.h"
#include "app/ui/focus_and_select.h"
#include "app/ui/overlay.h"
#include "app/ui/readouts.h"
#include "app/ui/theme.h"

namespace quorrel::canvas {

namespace {

constexpr const char* kKeepsFocus = "keepsFocus";

QString qs(const std::string& s) { return QString::fromStdString(s); }
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Point viewPoint(const QPointF& p) { return {p.x(), p.y()}; }

Mods modsOf(Qt::KeyboardModifiers m) {
  return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::AltModifier),
          m.testFlag(Qt::ControlModifier) || m.testFlag(Qt::MetaModifier)};
}

std::optional<Button> buttonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return Button::Left;
    case Qt::MiddleButton:
      return Button::Middle;
    case Qt::RightButton:
      return Button::Right;
    default:
      return std::nullopt;
  }
}

std::optional<KeyEvent> keyOf(const QKeyEvent* e) {
  KeyEvent k;
  k.mods = modsOf(e->modifiers());
  k.release = e->type() == QEvent::KeyRelease;
  switch (e->key()) {
    case Qt::Key_Space:
      k.key = Key::Space;
      break;
    case Qt::Key_Shift:
      k.key = Key::Shift;
      break;
    case Qt::Key_Escape:
      k.key = Key::Escape;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      k.key = Key::Enter;
      break;
    case Qt::Key_Backspace:
      k.key = Key::Backspace;
      break;
    case Qt::Key_Delete:
      k.key = Key::Delete;
      break;
    default:
      if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) {
        k.ch = static_cast<char>('0' + (e->key() - Qt::Key_0));
      } else if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
        k.ch = static_cast<char>('A' + (e->key() - Qt::Key_A));
      } else if (e->key() == Qt::Key_Period) {
        k.ch = '.';
      } else {
        return std::nullopt;
      }
  }
  return k;
}

// A box of tools over the print: white sheet, rule border, soft corners.
// Not a form: a press on the print takes the keys from its buttons.
QFrame* sheet(QWidget* parent, const char* name, int width) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setFixedWidth(width);
  f->setAutoFillBackground(true);
  f->setStyleSheet(
      QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2; border-radius: 6px; }")
          .arg(name, ui::hex(ui::Token::Rule)));
  f->hide();
  return f;
}

// A box the user can drag out of the way, its title after a grip. It is a
// form: Enter in its boxes is its own, answered or refused there.
ui::DragToMove* floating(QWidget* parent, const char* name, int width, QLabel* title) {
  auto* f = new ui::DragToMove(parent);
  f->setObjectName(name);
  f->setProperty(kKeepsFocus, true);
  f->setProperty("form", true);
  f->setFixedWidth(width);
  f->setAutoFillBackground(true);
  f->setStyleSheet(
      QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2; border-radius: 6px; }")
          .arg(name, ui::hex(ui::Token::Rule)));
  f->hide();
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

// A field shows a rounded value; until the user edits it, the exact value
// behind it is what counts, so an untouched field changes nothing.
void showValue(QLineEdit* e, const QString& shown, double exact) {
  e->setText(shown);
  e->setProperty("shown", shown);
  e->setProperty("exact", QString::fromStdString(base::shortestText(exact)));
}

std::string valueOf(const QLineEdit* e) {
  if (e->text() == e->property("shown").toString()) return e->property("exact").toString().toStdString();
  return e->text().toStdString();
}

// A size form's two fields in the warning colour while either is not a
// number above 0.
void warnUnlessPositive(QLineEdit* a, QLineEdit* b) {
  const bool bad = !parsePositive(a->text().toStdString()) || !parsePositive(b->text().toStdString());
  const QString border = bad ? ui::hex(ui::Token::Warn) : ui::hex(ui::Token::Rule);
  for (QLineEdit* e : {a, b})
    e->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; padding: 2px 4px; }").arg(border));
}

QLabel* wrapped(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  return l;
}

// One field of a two-size form: its object name, and the name it is read
// out by, which is also its placeholder.
struct SizeField {
  const char* object;
  const char* name;
};

// A form of two sizes side by side ("first x second unit Done") over a hint:
// the box, its two fields and its unit. The fields are in the warning colour
// while either is not above 0; Enter in either, or Done, gives both to `enter`.
std::tuple<ui::DragToMove*, QLineEdit*, QLineEdit*, QLabel*> sizePairForm(
    QWidget* parent, const char* name, int width, const char* titleText, SizeField a, SizeField b,
    int stretch, const char* hintText, std::function<void(const std::string&, const std::string&)> enter) {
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
  const auto field = [&](const SizeField& f, int column) {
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
  lay->addWidget(titleRow(form.box, title));
  lay->addLayout(row);
  lay->addWidget(hint);
  auto confirm = [form, enter = std::move(enter)] { enter(valueOf(form.first), valueOf(form.second)); };
  auto warn = [form] { warnUnlessPositive(form.first, form.second); };
  for (QLineEdit* e : {form.first, form.second}) {
    QObject::connect(e, &QLineEdit::textChanged, parent, warn);
    QObject::connect(e, &QLineEdit::returnPressed, parent, confirm);
  }
  QObject::connect(done, &QPushButton::clicked, parent, confirm);
  return {form.box, form.first, form.second, form.unit};
}

}  // namespace

PrintCanvas::PrintCanvas(ProjectStore& store, QWidget* parent) : QWidget(parent), store_(store) {
  setObjectName("PrintCanvas");
  setMouseTracking(true);
  // Every paint covers the whole view: no background to fill first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // No focus from a click: Qt would move it before the press is seen, out
  // of a form over the print. The press gives it where it may; Tab reaches
  // it as it reaches the boxes over it.
  setFocusPolicy(Qt::TabFocus);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setMinimumSize(200, 150);
  controller_ =
      std::make_unique<CanvasController>(store_, static_cast<CanvasUi&>(*this), [] { return nowMs(); });
  zoomSettle_.setSingleShot(true);
  zoomSettle_.setInterval(120);
  connect(&zoomSettle_, &QTimer::timeout, this, [this] { update(); });
  messageTimer_.setSingleShot(true);
  connect(&messageTimer_, &QTimer::timeout, this, [this] { refreshChildren(); });
  qApp->installEventFilter(this);
  refreshChildren();
}

PrintCanvas::~PrintCanvas() {
  qApp->removeEventFilter(this);
  if (capture_) capture_->clear();
  // The controller's store subscription must go before the children.
  controller_.reset();
}

void PrintCanvas::setPage(std::shared_ptr<const print::PageRender> page) {
  if (page == render_) return;
  render_ = std::move(page);
  if (!render_) {
    pageImage_.setImage({});
    controller_->setPage(nullptr);
    return;
  }
  auto shown = std::make_shared<CanvasPage>();
  shown->width = render_->width;
  shown->height = render_->height;
  shown->text = render_->text;
  shown->lines = render_->lines;
  pageImage_.setImage(render_->canvas);
  controller_->setPage(std::move(shown));
}

// --- children -----------------------------------------------------------------------------------

// Every box over the print starts hidden but the empty state, and is made by
// the refresh that first shows it: a canvas with no print then holds only
// what is on screen, and a box is never built or styled for nothing.
std::array<QWidget*, 16> PrintCanvas::boxes() const {
  // The order they would be made in if all were made at once: the order
  // they stack in and the Tab key moves through them.
  return {instruction_, message_,  methodGroup_, profileBar_, typedBox_, holeGroup_, badge_,     measured_,
          empty_,       textMenu_, scaleDialog_, suggestion_, sizeForm_, barForm_,   depthForm_, dimDialog_};
}

void PrintCanvas::adopt(QWidget* box) {
  // Print text and file names reach these labels: never as rich text.
  for (auto* label : box->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  if (auto* label = qobject_cast<QLabel*>(box)) label->setTextFormat(Qt::PlainText);
  const auto all = boxes();
  const auto orderOf = [&all](const QObject* o) {
    return static_cast<std::size_t>(std::find(all.begin(), all.end(), o) - all.begin());
  };
  // The dialogs, forms and menus come up raised over the rest: any other
  // box made late goes under them and under the boxes after it in order.
  const auto raised = [this, &all](std::size_t i) {
    const QWidget* w = all[i];
    return w == typedBox_ || w == textMenu_ || w == scaleDialog_ || w == suggestion_ || w == sizeForm_ ||
           w == barForm_ || w == depthForm_ || w == dimDialog_;
  };
  const std::size_t at = orderOf(box);
  if (!raised(at)) {
    for (QObject* o : children()) {
      const std::size_t i = orderOf(o);
      if (i != at && i < all.size() && (i > at || raised(i))) {
        box->stackUnder(static_cast<QWidget*>(o));
        break;
      }
    }
  }
  // A new widget joins the end of the window's focus chain. The keyboard
  // stops of the boxes follow the canvas in their order: the new box's go
  // in among them, so Tab, and the focus leaving a closed box, go where
  // they went.
  const auto boxOf = [this](QWidget* w) {
    while (w && w->parentWidget() != this) w = w->parentWidget();
    return w;
  };
  QWidget* after = this;
  for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
    QWidget* owner = boxOf(w);
    if (!owner || owner == box || orderOf(owner) >= at) break;
    if (w->focusPolicy() != Qt::NoFocus) after = w;
  }
  QWidgetList stops;
  for (QWidget* w = box->nextInFocusChain(); box->isAncestorOf(w); w = w->nextInFocusChain()) {
    if (w->focusPolicy() != Qt::NoFocus) stops.push_back(w);
  }
  for (QWidget* w : stops) {
    QWidget::setTabOrder(after, w);
    after = w;
  }
  // Styled now, as it would have been with the canvas: its size is measured
  // before it first shows.
  if (testAttribute(Qt::WA_WState_Polished)) box->ensurePolished();
}

void PrintCanvas::makeInstruction() {
  // Status column: each box a direct child, only its text boxes let clicks through.
  instruction_ = new QLabel(this);
  instruction_->setObjectName("CanvasInstruction");
  instruction_->setWordWrap(true);
  instruction_->setMaximumWidth(640);
  instruction_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QColor ink = ui::color(ui::Token::Ink);
  instruction_->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,217); color: white; font-size: 10px; "
                                             "padding: 5px 8px; border-radius: 4px;")
                                  .arg(ink.red())
                                  .arg(ink.green())
                                  .arg(ink.blue()));
  adopt(instruction_);
}

void PrintCanvas::makeMessage() {
  message_ = new QLabel(this);
  message_->setObjectName("CanvasMessage");
  message_->setWordWrap(true);
  message_->setMaximumWidth(640);
  message_->setAttribute(Qt::WA_TransparentForMouseEvents);
  message_->setAccessibleDescription("status");
  message_->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: bold; font-size: 10px; "
                                         "padding: 5px 8px; border-radius: 4px;")
                              .arg(ui::hex(ui::Token::Path)));
  adopt(message_);
}

void PrintCanvas::makeMethodGroup() {
  methodGroup_ = sheet(this, "ScaleMethodGroup", 260);
  auto* lay = new QVBoxLayout(methodGroup_);
  lay->setContentsMargins(8, 6, 8, 8);
  lay->addWidget(new QLabel("How to set the scale", methodGroup_));
  auto* row = new QHBoxLayout;
  twoPoints_ = new ui::PlainButton("Two points", methodGroup_);
  twoPoints_->setToolTip("Click the two ends of a dimension you know");
  aCircle_ = new ui::PlainButton("A circle", methodGroup_);
  aCircle_->setToolTip("Click a hole or a round outline, then type its diameter");
  row->addWidget(twoPoints_);
  row->addWidget(aCircle_);
  lay->addLayout(row);
  connect(twoPoints_, &QPushButton::clicked, this, [this] { controller_->setCircleScaleMode(false); });
  connect(aCircle_, &QPushButton::clicked, this, [this] { controller_->setCircleScaleMode(true); });
  adopt(methodGroup_);
}

void PrintCanvas::makeProfileBar() {
  profileBar_ = sheet(this, "ProfileToolbar", 380);
  profileBar_->setAccessibleName("Profile drawing tools");
  auto* lay = new QVBoxLayout(profileBar_);
  lay->setContentsMargins(8, 6, 8, 8);
  auto* tools = new QHBoxLayout;
  followBtn_ = new ui::PlainButton("Follow (F)", profileBar_);
  lineBtn_ = new ui::PlainButton("Line (L)", profileBar_);
  lineBtn_->setToolTip("Straight segment (L)");
  arcBtn_ = new ui::PlainButton("Arc (A)", profileBar_);
  arcBtn_->setToolTip("Arc: click its end, then a point on it (A)");
  tools->addWidget(followBtn_);
  tools->addWidget(lineBtn_);
  tools->addWidget(arcBtn_);
  tools->addStretch();
  lay->addLayout(tools);
  cutterRow_ = new QWidget(profileBar_);
  cutterRow_->setAccessibleName("Side the cutter runs on");
  auto* side = new QHBoxLayout(cutterRow_);
  side->setContentsMargins(0, 0, 0, 0);
  sideAuto_ = new ui::PlainButton("Auto", cutterRow_);
  sideAuto_->setToolTip("Inside a shape that sits within another, such as a pocket. Outside otherwise.");
  sideOut_ = new ui::PlainButton("Outside (O)", cutterRow_);
  sideOut_->setToolTip("Run the cutter around the outside of the shape");
  sideIn_ = new ui::PlainButton("Inside (I)", cutterRow_);
  sideIn_->setToolTip("Run the cutter around the inside of the shape");
  side->addWidget(new QLabel("Cutter:", cutterRow_));
  side->addWidget(sideAuto_);
  side->addWidget(sideOut_);
  side->addWidget(sideIn_);
  side->addStretch();
  lay->addWidget(cutterRow_);
  auto* ends = new QHBoxLayout;
  undoRun_ = new ui::PlainButton("Undo last (B)", profileBar_);
  undoRun_->setToolTip("Take back the last line or arc (B)");
  finishRun_ = new ui::PlainButton("Finish (Enter)", profileBar_);
  finishRun_->setToolTip("Keep the profile (Enter)");
  doneTrace_ = new ui::PlainButton("Done (Enter)", profileBar_);
  doneTrace_->setToolTip("Every profile for this operation is traced (Enter or right-click)");
  ends->addWidget(undoRun_);
  ends->addWidget(finishRun_);
  ends->addWidget(doneTrace_);
  ends->addStretch();
  lay->addLayout(ends);
  connect(followBtn_, &QPushButton::clicked, this, [this] { controller_->switchSubTool(SubTool::Follow); });
  connect(lineBtn_, &QPushButton::clicked, this, [this] { controller_->switchSubTool(SubTool::Line); });
  connect(arcBtn_, &QPushButton::clicked, this, [this] { controller_->switchSubTool(SubTool::Arc); });
  connect(sideAuto_, &QPushButton::clicked, this, [this] { controller_->setCutterSide(CutterSide::Auto); });
  connect(sideOut_, &QPushButton::clicked, this, [this] { controller_->setCutterSide(CutterSide::Out); });
  connect(sideIn_, &QPushButton::clicked, this, [this] { controller_->setCutterSide(CutterSide::In); });
  connect(undoRun_, &QPushButton::clicked, this, [this] { controller_->undoLastRun(); });
  connect(finishRun_, &QPushButton::clicked, this, [this] { controller_->finishTrace(); });
  connect(doneTrace_, &QPushButton::clicked, this, [this] { controller_->doneTracing(); });
  adopt(profileBar_);
}

void PrintCanvas::makeTypedBox() {
  typedBox_ = new TypedSizeBox(*controller_, this);
  adopt(typedBox_);
}

void PrintCanvas::makeHoleGroup() {
  holeGroup_ = sheet(this, "HolePickingGroup", 420);
  holeGroup_->setAccessibleName("Hole picking");
  auto* lay = new QHBoxLayout(holeGroup_);
  lay->setContentsMargins(8, 6, 8, 8);
  allSize_ = new ui::PlainButton("All this size", holeGroup_);
  allSize_->setToolTip("One click picks every hole on the print the same size as the one clicked");
  oneAtATime_ = new ui::PlainButton("One at a time", holeGroup_);
  oneAtATime_->setToolTip("Each click picks only the hole clicked");
  donePicking_ = new ui::PlainButton("Done picking (Enter)", holeGroup_);
  donePicking_->setToolTip("Every hole for this operation is picked (Enter or right-click)");
  lay->addWidget(allSize_);
  lay->addWidget(oneAtATime_);
  lay->addWidget(donePicking_);
  connect(allSize_, &QPushButton::clicked, this, [this] { controller_->setAllThisSize(true); });
  connect(oneAtATime_, &QPushButton::clicked, this, [this] { controller_->setAllThisSize(false); });
  connect(donePicking_, &QPushButton::clicked, this, [this] { controller_->doneTracing(); });
  adopt(holeGroup_);
}

void PrintCanvas::makeBadge() {
  badge_ = new QFrame(this);
  badge_->setObjectName("ScaleBadge");
  auto* lay = new QHBoxLayout(badge_);
  lay->setContentsMargins(0, 0, 0, 0);
  badgeText_ = new QLabel(badge_);
  badgeText_->setStyleSheet(QStringLiteral("background: white; border: 1px solid %1; border-radius: 4px; "
                                           "padding: 3px 8px;")
                                .arg(ui::hex(ui::Token::Rule)));
  auto* fit = new ui::PlainButton("Fit page", badge_);
  connect(fit, &QPushButton::clicked, this, [this] { controller_->fitPage(); });
  lay->addWidget(badgeText_);
  lay->addWidget(fit);
  adopt(badge_);
}

void PrintCanvas::makeMeasured() {
  measured_ = new QLabel(this);
  measured_->setObjectName("MeasuredBox");
  measured_->setStyleSheet(
      QStringLiteral("background: white; border: 1px solid %1; border-radius: 4px; padding: "
                     "4px 10px; font-weight: bold;")
          .arg(ui::hex(ui::Token::Layout)));
  adopt(measured_);
}

void PrintCanvas::makeEmptyState() {
  empty_ = sheet(this, "EmptyState", 420);
  auto* lay = new QVBoxLayout(empty_);
  lay->setContentsMargins(24, 20, 24, 20);
  emptyHeading_ = new QLabel(empty_);
  emptyHeading_->setStyleSheet("font-size: 16px; font-weight: bold;");
  emptyText_ = wrapped({}, empty_);
  auto* open = new ui::PrimaryButton("Open print", empty_);
  connect(open, &QPushButton::clicked, this, [this] {
    if (onOpen_) onOpen_();
  });
  auto* small = new QLabel("The file stays on this computer.", empty_);
  small->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(ui::hex(ui::Token::InkSoft)));
  lay->addWidget(emptyHeading_);
  lay->addWidget(emptyText_);
  lay->addWidget(open, 0, Qt::AlignLeft);
  lay->addWidget(small);
  adopt(empty_);
}

void PrintCanvas::makeTextMenu() {
  textMenu_ = sheet(this, "TextMenu", 230);
  auto* lay = new QVBoxLayout(textMenu_);
  lay->setContentsMargins(8, 6, 8, 8);
  auto* title = new QLabel("Text on the print", textMenu_);
  title->setStyleSheet("font-weight: bold;");
  textMenuText_ = wrapped({}, textMenu_);
  textMenuText_->setMaximumHeight(6 * 16);
  auto* add = new ui::PlainButton("Add to the quote's notes", textMenu_);
  auto* copy = new ui::PlainButton("Copy", textMenu_);
  connect(add, &QPushButton::clicked, this, [this] { controller_->addMenuTextToNotes(); });
  connect(copy, &QPushButton::clicked, this, [this] { controller_->copyMenuText(); });
  lay->addWidget(title);
  lay->addWidget(textMenuText_);
  lay->addWidget(add);
  lay->addWidget(copy);
  adopt(textMenu_);
}

void PrintCanvas::makeScaleDialog() {
  auto* title = new QLabel("Set the scale");
  scaleDialog_ = floating(this, "ScaleDialog", 288, title);
  auto* lay = new QVBoxLayout(scaleDialog_);
  lay->setContentsMargins(14, 12, 14, 12);
  title->setStyleSheet("font-weight: bold; font-size: 14px;");
  scaleText_ = wrapped({}, scaleDialog_);
  scaleNote_ = wrapped(qs(kShortScaleNote), scaleDialog_);
  scaleNote_->setStyleSheet(QStringLiteral("color: %1;").arg(ui::hex(ui::Token::Warn)));
  scaleFieldLabel_ = new QLabel(scaleDialog_);
  auto* row = new QHBoxLayout;
  scaleValue_ = new QLineEdit(scaleDialog_);
  scaleValue_->setObjectName("ScaleValue");
  scaleUnit_ = new QLabel(scaleDialog_);
  row->addWidget(scaleValue_);
  row->addWidget(scaleUnit_);
  auto* buttons = new QHBoxLayout;
  auto* cancel = new ui::PlainButton("Cancel", scaleDialog_);
  scaleSet_ = new ui::PrimaryButton("Set scale", scaleDialog_);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(scaleSet_);
  auto* foot = wrapped(qs(kScaleFootnote), scaleDialog_);
  foot->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(ui::hex(ui::Token::InkSoft)));
  for (QWidget* w : std::initializer_list<QWidget*>{titleRow(scaleDialog_, title), scaleText_, scaleNote_,
                                                    scaleFieldLabel_})
    lay->addWidget(w);
  lay->addLayout(row);
  lay->addLayout(buttons);
  lay->addWidget(foot);
  auto confirm = [this] { controller_->confirmScale(scaleValue_->text().toStdString()); };
  connect(scaleValue_, &QLineEdit::textChanged, this,
          [this](const QString& t) { scaleSet_->setEnabled(parsePositive(t.toStdString()).has_value()); });
  connect(scaleValue_, &QLineEdit::returnPressed, this, confirm);
  connect(scaleSet_, &QPushButton::clicked, this, confirm);
  connect(cancel, &QPushButton::clicked, this, [this] { controller_->cancelScale(); });
  adopt(scaleDialog_);
}

void PrintCanvas::makeSuggestion() {
  suggestionTitle_ = new QLabel;
  suggestion_ = floating(this, "PrintSuggestionBox", 340, suggestionTitle_);
  auto* lay = new QVBoxLayout(suggestion_);
  lay->setContentsMargins(14, 12, 14, 12);
  suggestionTitle_->setStyleSheet("font-weight: bold;");
  suggestionText_ = wrapped({}, suggestion_);
  suggestionWarn_ = wrapped({}, suggestion_);
  suggestionWarn_->setStyleSheet(QStringLiteral("color: %1;").arg(ui::hex(ui::Token::Warn)));
  suggestionYes_ = new ui::PrimaryButton("Yes, use it (Enter)", suggestion_);
  suggestionNo_ = new ui::PlainButton(QString(), suggestion_);
  auto* row = new QHBoxLayout;
  row->addWidget(suggestionYes_);
  row->addWidget(suggestionNo_);
  lay->addWidget(titleRow(suggestion_, suggestionTitle_));
  lay->addWidget(suggestionText_);
  lay->addWidget(suggestionWarn_);
  lay->addLayout(row);
  connect(suggestionYes_, &QPushButton::clicked, this, [this] {
    if (controller_->scaleSuggestion()) {
      controller_->acceptScaleSuggestion();
    } else {
      controller_->acceptCenterlineSuggestion();
    }
  });
  connect(suggestionNo_, &QPushButton::clicked, this, [this] {
    if (controller_->scaleSuggestion()) {
      controller_->declineScaleSuggestion();
    } else {
      controller_->declineCenterlineSuggestion();
    }
  });
  adopt(suggestion_);
}

void PrintCanvas::makeSizeForm() {
  std::tie(sizeForm_, sizeLength_, sizeWidth_, sizeUnit_) =
      sizePairForm(this, "StockSizeForm", 460, "Stock size", {"StockLength", "Stock length, left to right"},
                   {"StockWidth", "Stock width, up and down"}, 0,
                   "Left to right, then up and down. Type the blank size, Tab between them, Enter when done. "
                   "Esc keeps it as drawn.",
                   [this](const std::string& length, const std::string& width) {
                     controller_->confirmStockSize(length, width);
                   });
  adopt(sizeForm_);
}

// The bar variant of the stock size form: a lathe bar's diameter and length.
void PrintCanvas::makeBarForm() {
  std::tie(barForm_, barDiameter_, barLength_, barUnit_) = sizePairForm(
      this, "BarStockForm", 320, "Bar stock: diameter x length", {"BarDiameter", "Stock diameter"},
      {"BarLength", "Stock length"}, 1,
      "Diameter, then length. Type the bar's size, Tab between them, Enter when done. Esc keeps it as drawn.",
      [this](const std::string& diameter, const std::string& length) {
        controller_->confirmBarStock(diameter, length);
      });
  adopt(barForm_);
}

void PrintCanvas::makeDepthForm() {
  depthTitle_ = new QLabel;
  depthForm_ = floating(this, "DepthForm", 260, depthTitle_);
  auto* lay = new QVBoxLayout(depthForm_);
  lay->setContentsMargins(12, 10, 12, 10);
  depthTitle_->setStyleSheet("font-weight: bold;");
  depthTitle_->setWordWrap(true);
  auto* row = new QHBoxLayout;
  depthValue_ = new QLineEdit(depthForm_);
  depthValue_->setObjectName("DepthValue");
  depthValue_->setAccessibleName("Depth");
  depthUnit_ = new QLabel(depthForm_);
  auto* done = new ui::PrimaryButton("Done", depthForm_);
  row->addWidget(new QLabel("Depth", depthForm_));
  row->addWidget(depthValue_);
  row->addWidget(depthUnit_);
  row->addWidget(done);
  depthHint_ = wrapped("", depthForm_);
  lay->addWidget(titleRow(depthForm_, depthTitle_));
  lay->addLayout(row);
  lay->addWidget(depthHint_);
  auto enter = [this] { controller_->confirmDepth(valueOf(depthValue_)); };
  connect(depthValue_, &QLineEdit::returnPressed, this, enter);
  connect(done, &QPushButton::clicked, this, enter);
  // A refusal shows until the text changes.
  connect(depthValue_, &QLineEdit::textEdited, this, [this] {
    if (controller_->local().depthForm && controller_->local().depthForm->refused)
      controller_->clearDepthRefusal();
  });
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), depthForm_);
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, this, [this] { controller_->cancelDepth(); });
  adopt(depthForm_);
}

void PrintCanvas::makeDimDialog() {
  dimTitle_ = new QLabel;
  dimDialog_ = floating(this, "StockDimensionDialog", 320, dimTitle_);
  auto* lay = new QVBoxLayout(dimDialog_);
  lay->setContentsMargins(14, 12, 14, 12);
  dimTitle_->setStyleSheet("font-weight: bold; font-size: 14px;");
  dimText_ = wrapped({}, dimDialog_);
  dimDistanceBox_ = new QFrame(dimDialog_);
  auto* dl = new QVBoxLayout(dimDistanceBox_);
  dl->setContentsMargins(0, 0, 0, 0);
  dimAxis_ = new QComboBox(dimDistanceBox_);
  dimAxis_->addItems({"Across (horizontal)", "Up and down (vertical)", "Point to point"});
  dimDistance_ = new QLineEdit(dimDistanceBox_);
  dimDistance_->setObjectName("StockDistance");
  dimOtherSide_ = new QCheckBox("Put it on the other side of the first point", dimDistanceBox_);
  dl->addWidget(new QLabel("Measured", dimDistanceBox_));
  dl->addWidget(dimAxis_);
  dl->addWidget(new QLabel("Distance", dimDistanceBox_));
  dl->addWidget(dimDistance_);
  dl->addWidget(dimOtherSide_);
  dimSizeBox_ = new QVBoxLayout;
  auto* buttons = new QHBoxLayout;
  auto* cancel = new ui::PlainButton("Cancel", dimDialog_);
  dimApply_ = new ui::PrimaryButton("Apply", dimDialog_);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(dimApply_);
  lay->addWidget(titleRow(dimDialog_, dimTitle_));
  lay->addWidget(dimText_);
  lay->addWidget(dimDistanceBox_);
  lay->addLayout(dimSizeBox_);
  lay->addLayout(buttons);
  connect(dimAxis_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (refreshing_) return;
    const auto axis = static_cast<geometry::Axis>(i);
    showValue(dimDistance_, qs(controller_->requestDistanceText(axis)), controller_->requestDistance(axis));
  });
  connect(dimDistance_, &QLineEdit::textChanged, this, [this](const QString& t) {
    const auto v = parseNumber(t.toStdString());
    dimApply_->setEnabled(v && *v >= 0);
  });
  connect(cancel, &QPushButton::clicked, this, [this] { controller_->cancelStockRequest(); });
  connect(dimApply_, &QPushButton::clicked, this, [this] {
    const auto& req = controller_->local().stockRequest;
    if (!req) return;
    if (req->kind == StockRequest::Kind::Dist) {
      controller_->applyStockDistance(valueOf(dimDistance_),
                                      static_cast<geometry::Axis>(dimAxis_->currentIndex()),
                                      dimOtherSide_->isChecked());
    } else {
      std::vector<std::string> values;
      for (auto* e : dimSizes_) values.push_back(valueOf(e));
      controller_->applyStockSize(values);
    }
  });
  connect(dimDistance_, &QLineEdit::returnPressed, dimApply_, &QPushButton::click);
  adopt(dimDialog_);
}

void PrintCanvas::placeColumn() {
  int y = 8;
  for (QWidget* w : std::initializer_list<QWidget*>{instruction_, message_, typedBox_, methodGroup_,
                                                    profileBar_, holeGroup_}) {
    if (!w || !w->isVisible()) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      // Word-wrapped labels would pick a narrow width: as wide as the text
      // wants, up to their maximum.
      const int want = l->fontMetrics().horizontalAdvance(l->text()) + 2 * 8 + 4;
      const int wide = std::min({want, l->maximumWidth(), std::max(120, width() - 16)});
      l->resize(wide, l->heightForWidth(wide));
    } else if (w->layout() && w->layout()->hasHeightForWidth()) {
      // Wrapped texts inside: the height they need at the box's width.
      w->layout()->activate();
      w->resize(w->width(), w->layout()->totalHeightForWidth(w->width()));
    } else {
      w->adjustSize();
    }
    if (auto* box = qobject_cast<ui::DragToMove*>(w)) {
      box->placeAt({8, y});  // keeps where the user dragged it
    } else {
      w->move(8, y);
    }
    y += w->height() + 6;
  }
}

void PrintCanvas::refreshChildren() {
  refreshing_ = true;
  const auto& c = *controller_;
  const auto& st = c.store();
  const bool page = c.page() != nullptr;
  const auto units = st.units;

  const std::string instruction = c.instruction();
  const bool showInstruction = page && !instruction.empty();
  if (showInstruction && !instruction_) makeInstruction();
  if (instruction_) {
    instruction_->setText(qs(instruction));
    instruction_->setVisible(showInstruction);
  }
  const auto msg = c.message();
  if (page && msg && !message_) makeMessage();
  if (message_) {
    message_->setText(msg ? qs(*msg) : QString());
    message_->setVisible(page && msg.has_value());
  }
  if (const auto at = c.messageExpiresAt(); msg && at) {
    messageTimer_.start(static_cast<int>(std::max<std::int64_t>(1, *at - nowMs())));
  }
  const bool showMethods = page && c.scaleMethodGroupShown();
  if (showMethods && !methodGroup_) makeMethodGroup();
  if (methodGroup_) {
    methodGroup_->setVisible(showMethods);
    ui::setPressedLook(twoPoints_, !c.local().circleScaleMode);
    ui::setPressedLook(aCircle_, c.local().circleScaleMode);
  }
  refreshToolGroups();

  if (page && !badge_) makeBadge();
  if (page) {
    const double ppi = c.ppiAt(std::nullopt);
    if (c.pageCalibrated() && ppi > 0) {
      badgeText_->setText("Scale 1 : " + qs(base::fixedText(72 / ppi, 3)));
      badgeText_->setToolTip(qs(model::derivedScaleNote));
    } else {
      badgeText_->setText("No scale set");
      badgeText_->setToolTip({});
    }
  }
  if (badge_) {
    badge_->setVisible(page);
    badge_->adjustSize();
    badge_->move(width() - badge_->width() - 10, height() - badge_->height() - 10);
  }

  const auto measured = c.measuredText();
  if (page && measured && !measured_) makeMeasured();
  if (measured_) measured_->setVisible(page && measured.has_value());
  if (measured_ && measured) {
    measured_->setText(qs(*measured));
    measured_->adjustSize();
    measured_->move(width() - measured_->width() - 10, 10);
  }

  if (!page && !empty_) makeEmptyState();
  if (empty_) empty_->setVisible(!page);
  if (!page) {
    if (st.awaitingPrint) {
      emptyHeading_->setText("Open this quote's print");
      emptyText_->setText(
          "The quote is loaded. Open " + qs(*st.awaitingPrint) +
          " to see its tool paths and stock on the drawing. The times below are already worked out.");
    } else {
      emptyHeading_->setText("Open a print to start");
      emptyText_->setText(
          "Load a drawing (PDF, TIF, JPG or PNG), set its scale from one known dimension, then drag a cutter "
          "over the "
          "features to time them.");
    }
    empty_->adjustSize();
    empty_->move((width() - empty_->width()) / 2, (height() - empty_->height()) / 2);
  }

  const auto& menu = c.local().textMenu;
  if (menu && !textMenu_) makeTextMenu();
  if (textMenu_) textMenu_->setVisible(menu.has_value());
  if (menu) {
    textMenuText_->setText(qs(menu->text));
    textMenuText_->setToolTip(Qt::convertFromPlainText(qs(menu->text)));
    textMenu_->adjustSize();
    textMenu_->move(static_cast<int>(menu->x), static_cast<int>(menu->y));
    textMenu_->raise();
  }
  (void)units;
  refreshScaleDialog();
  refreshSuggestion();
  refreshStockForms();
  refreshBarForm();
  refreshDepthForm();
  if (c.typedSizeTarget() && !typedBox_) makeTypedBox();
  if (typedBox_) typedBox_->refresh();
  placeColumn();

  // In CursorKind order: text, grab, grabbing, none, move, cross.
  static constexpr Qt::CursorShape kCursors[] = {Qt::IBeamCursor, Qt::OpenHandCursor, Qt::ClosedHandCursor,
                                                 Qt::BlankCursor, Qt::SizeAllCursor,  Qt::CrossCursor};
  setCursor(kCursors[static_cast<int>(c.cursor())]);
  refreshing_ = false;
}

void PrintCanvas::refreshScaleDialog() {
  const auto& d = controller_->local().scaleDialog;
  if (!d) {
    if (scaleDialog_) {
      scaleDialog_->hide();
      scaleDialog_->resetOffset();
    }
    scaleDialogShown_ = false;
    return;
  }
  if (!scaleDialog_) makeScaleDialog();
  const bool mm = controller_->store().units == model::Units::Mm;
  if (!scaleDialogShown_) {
    scaleDialogShown_ = true;
    scaleText_->setText(qs(scaleDialogText(d->circleCount)));
    scaleNote_->setVisible(d->isShort);
    scaleFieldLabel_->setText(d->circleCount ? "True diameter" : "True dimension");
    scaleValue_->clear();
    scaleValue_->setPlaceholderText(mm ? "150" : "6.000");
    scaleUnit_->setText(mm ? "mm" : "inches");
    scaleSet_->setEnabled(false);
    scaleDialog_->adjustSize();
    scaleDialog_->placeAt({(width() - scaleDialog_->width()) / 2, (height() - scaleDialog_->height()) / 2});
    scaleDialog_->show();
    scaleDialog_->raise();
    ui::focusAndSelect(scaleValue_);
  }
}

void PrintCanvas::refreshSuggestion() {
  const auto& c = *controller_;
  const auto dim = c.scaleSuggestion();
  const auto centre = dim ? std::nullopt : c.centerlineSuggestion();
  if (!dim && !centre) {
    if (suggestion_) {
      suggestion_->hide();
      suggestion_->resetOffset();
    }
    return;
  }
  if (!suggestion_) makeSuggestion();
  suggestion_->show();
  if (dim) {
    suggestionTitle_->setText("Scale read from the print");
    suggestionText_->setText(qs(scaleSuggestionText(*c.store().printFacts->scale, c.store().units)));
    const std::string warn = otherViewsText(c.store().printFacts->scale->otherViews);
    suggestionWarn_->setText(qs(warn));
    suggestionWarn_->setVisible(!warn.empty());
    suggestionNo_->setText("No, I will set it myself");
  } else {
    suggestionTitle_->setText("Centerline read from the print");
    suggestionText_->setText("The orange dashed line looks like the centerline of the part. Is that right?");
    suggestionWarn_->hide();
    suggestionNo_->setText("No, I will draw it");
  }
  suggestion_->adjustSize();
  bool upper = true;
  if (dim) upper = c.transform().toView(geometry::midpoint(dim->a, dim->b)).y < height() / 2.0;
  const int y = upper ? height() - suggestion_->height() - 48 : 48;
  suggestion_->placeAt({(width() - suggestion_->width()) / 2, y});
  suggestion_->raise();
}

void PrintCanvas::refreshToolGroups() {
  const auto& c = *controller_;
  const auto& st = c.store();
  const Mode m = st.mode;
  const bool ready = c.page() && c.pageCalibrated();
  const auto layer = model::activeLayer(st);
  const bool hasFeatures = layer && !layer->features->empty();
  const bool trace = m == Mode::MillProfile || m == Mode::LatheProfile || m == Mode::LatheOutline;
  const bool showBar = ready && trace;
  if (showBar && !profileBar_) makeProfileBar();
  if (profileBar_) profileBar_->setVisible(showBar);
  if (showBar) {
    const auto& t = c.tracer();
    const bool lines = !c.page()->lines.empty();
    followBtn_->setEnabled(lines);
    followBtn_->setToolTip(lines
                               ? "Follow the print's own lines: click a start and an end on the part line (F)"
                               : "This print is a scan or a picture, with no lines in it to follow. Follow "
                                 "works on a PDF saved straight from CAD.");
    ui::setPressedLook(followBtn_, t.subTool() == SubTool::Follow);
    ui::setPressedLook(lineBtn_, t.subTool() == SubTool::Line);
    ui::setPressedLook(arcBtn_, t.subTool() == SubTool::Arc);
    const auto op = layer ? estimate::effectiveMillOp(*layer) : std::nullopt;
    const bool contour = op && op->cut.value_or(model::MillCut::Contour) == model::MillCut::Contour;
    cutterRow_->setVisible(m == Mode::MillProfile && contour && t.subTool() == SubTool::Follow);
    ui::setPressedLook(sideAuto_, t.side() == CutterSide::Auto);
    ui::setPressedLook(sideOut_, t.side() == CutterSide::Out);
    ui::setPressedLook(sideIn_, t.side() == CutterSide::In);
    undoRun_->setEnabled(!t.chain().empty());
    finishRun_->setEnabled(t.chain().size() >= 2);
    doneTrace_->setVisible(m == Mode::MillProfile);
    doneTrace_->setEnabled(t.chain().empty() && hasFeatures);
  }
  const bool showHoles =
      ready && m == Mode::Draw && layer && !layer->isLathe() && model::isHoleTool(layer->tool);
  if (showHoles && !holeGroup_) makeHoleGroup();
  if (holeGroup_) holeGroup_->setVisible(showHoles);
  if (showHoles) {
    const bool circles = std::any_of(c.page()->lines.begin(), c.page()->lines.end(),
                                     [](const geometry::PrintLine& l) { return l.circle.has_value(); });
    allSize_->setVisible(circles);
    oneAtATime_->setVisible(circles);
    ui::setPressedLook(allSize_, c.local().allThisSize);
    ui::setPressedLook(oneAtATime_, !c.local().allThisSize);
    donePicking_->setEnabled(hasFeatures);
  }
}

void PrintCanvas::refreshDepthForm() {
  auto& c = *controller_;
  const model::Layer* layer = c.depthFormLayer();
  if (!layer) {
    if (depthForm_) {
      depthForm_->hide();
      depthForm_->resetOffset();
    }
    depthFormFor_.reset();
    return;
  }
  if (!depthForm_) makeDepthForm();
  const bool refused = c.local().depthForm->refused;
  depthHint_->setText(refused ? "Type a depth greater than zero."
                              : "Type the depth and press Enter. Esc to leave it for later.");
  depthHint_->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;")
                                .arg(ui::hex(refused ? ui::Token::Warn : ui::Token::InkSoft)));
  depthValue_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; padding: 2px 4px; }")
                                 .arg(ui::hex(refused ? ui::Token::Warn : ui::Token::Rule)));
  // Wrapped labels need their height for the form's fixed width.
  const auto fit = [this] {
    depthForm_->layout()->activate();
    depthForm_->resize(depthForm_->width(), depthForm_->layout()->totalHeightForWidth(depthForm_->width()));
  };
  if (depthFormFor_ == layer->id) {
    fit();
    return;
  }
  depthFormFor_ = layer->id;
  depthTitle_->setText(qs(c.depthFormTitle()));
  depthUnit_->setText(qs(model::unitOf(model::QuantityKind::Length, c.store().units).label));
  depthValue_->clear();
  fit();
  depthForm_->placeAt({static_cast<int>(c.local().depthForm->x), static_cast<int>(c.local().depthForm->y)});
  depthForm_->show();
  depthForm_->raise();
  // Once more after the click or key that opened it has settled.
  ui::focusAndSelect(depthValue_);
  QTimer::singleShot(0, depthValue_, [this] {
    if (depthForm_->isVisible()) ui::focusAndSelect(depthValue_);
  });
}

void PrintCanvas::refreshStockForms() {
  auto& c = *controller_;
  const bool mm = c.store().units == model::Units::Mm;
  const auto& unit = model::unitOf(model::QuantityKind::Length, c.store().units);
  const int dp = readoutDecimals(c.store().units);
  // Stock size form.
  const SketchShape* box = c.stockSizeShape();
  if (!box) {
    if (sizeForm_) {
      sizeForm_->hide();
      sizeForm_->resetOffset();
    }
    sizeFormFor_.reset();
  } else if (sizeFormFor_ != c.local().stockSizeForm->shapeId) {
    if (!sizeForm_) makeSizeForm();
    sizeFormFor_ = c.local().stockSizeForm->shapeId;
    const auto drawn = *c.stockSizeDrawn();
    showValue(sizeLength_, qs(base::fixedText(drawn.first, dp)), drawn.first);
    showValue(sizeWidth_, qs(base::fixedText(drawn.second, dp)), drawn.second);
    sizeUnit_->setText(qs(unit.label));
    sizeForm_->adjustSize();
    sizeForm_->placeAt(
        {static_cast<int>(c.local().stockSizeForm->x), static_cast<int>(c.local().stockSizeForm->y)});
    sizeForm_->show();
    sizeForm_->raise();
    // Again after the click that opened it has settled.
    ui::focusAndSelect(sizeLength_);
    for (int ms : {60, 200}) {
      QTimer::singleShot(ms, sizeLength_, [this] {
        if (sizeForm_->isVisible()) ui::focusAndSelect(sizeLength_);
      });
    }
  }
  (void)mm;
  // Stock dimension dialog.
  const SketchShape* shape = c.stockRequestShape();
  if (!shape) {
    if (dimDialog_) {
      dimDialog_->hide();
      dimDialog_->resetOffset();
    }
    dimFor_.reset();
    return;
  }
  const auto& req = *c.local().stockRequest;
  const std::string key = req.entityId + (req.kind == StockRequest::Kind::Dist ? ":d" : ":s");
  if (dimFor_ == key) return;
  dimFor_ = key;
  if (!dimDialog_) makeDimDialog();
  for (auto* e : dimSizes_) e->parentWidget()->deleteLater();
  dimSizes_.clear();
  const bool dist = req.kind == StockRequest::Kind::Dist;
  dimDistanceBox_->setVisible(dist);
  QLineEdit* first = nullptr;
  if (dist) {
    dimTitle_->setText("Set the distance");
    dimText_->setText("The stock shape moves so it sits this far from the first point you clicked.");
    const auto axis = geometry::dimensionAxis(*shape, req.p1, req.p2);
    dimAxis_->setCurrentIndex(static_cast<int>(axis));
    showValue(dimDistance_, qs(c.requestDistanceText(axis)), c.requestDistance(axis));
    dimOtherSide_->setChecked(false);
    first = dimDistance_;
  } else {
    dimTitle_->setText("Set the size");
    dimText_->setText(
        shape->kind == model::ShapeKind::Line
            ? "Type the real size of this stock shape. The line keeps its first point and direction."
            : "Type the real size of this stock shape. It stays centered where it is.");
    const double ppi = c.stockRequestScale();
    for (const auto& f : sizeFields(*shape)) {
      auto* row = new QWidget(dimDialog_);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      auto* e = new QLineEdit(row);
      showValue(e, qs(dialogValueText(f.pageValue, ppi, c.store().units)), f.pageValue / ppi * unit.factor);
      e->setObjectName(qs("Size-" + f.key));
      h->addWidget(new QLabel(qs(f.label), row));
      h->addWidget(e);
      h->addWidget(new QLabel(qs(unit.label), row));
      dimSizeBox_->addWidget(row);
      dimSizes_.push_back(e);
      connect(e, &QLineEdit::textChanged, this, [this] {
        bool ok = true;
        for (auto* x : dimSizes_) ok = ok && parsePositive(x->text().toStdString()).has_value();
        dimApply_->setEnabled(ok);
      });
      connect(e, &QLineEdit::returnPressed, dimApply_, &QPushButton::click);
      if (!first) first = e;
    }
    dimApply_->setEnabled(true);
  }
  dimDialog_->adjustSize();
  dimDialog_->placeAt({(width() - dimDialog_->width()) / 2, (height() - dimDialog_->height()) / 2});
  dimDialog_->show();
  dimDialog_->raise();
  if (first) ui::focusAndSelect(first);
}

void PrintCanvas::refreshBarForm() {
  const auto fields = controller_->barForm();
  if (!fields) {
    if (barForm_) {
      barForm_->hide();
      barForm_->resetOffset();
    }
    barFormOpen_ = false;
    return;
  }
  if (barFormOpen_) return;
  barFormOpen_ = true;
  if (!barForm_) makeBarForm();
  showValue(barDiameter_, qs(fields->diameterText), fields->diameter);
  showValue(barLength_, qs(fields->lengthText), fields->length);
  barUnit_->setText(qs(fields->unit));
  barForm_->layout()->activate();
  barForm_->resize(barForm_->width(), barForm_->layout()->totalHeightForWidth(barForm_->width()));
  const Point at = *controller_->local().barForm;
  barForm_->placeAt({static_cast<int>(at.x), static_cast<int>(at.y)});
  barForm_->show();
  barForm_->raise();
  // Once more after the click that opened it has settled.
  ui::focusAndSelect(barDiameter_);
  QTimer::singleShot(0, barDiameter_, [this] {
    if (barForm_->isVisible()) ui::focusAndSelect(barDiameter_);
  });
}

// --- CanvasUi ------------------------------------------------------------------------------------

void PrintCanvas::changed() {
  update();
  refreshChildren();
}

void PrintCanvas::copyText(const std::string& text) {
  if (auto* cb = QGuiApplication::clipboard()) cb->setText(qs(text));
}

// --- painting and capture ------------------------------------------------------------------------

void PrintCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto* page = controller_->page();
  if (!page) {
    p.fillRect(rect(), ui::color(ui::Token::Table));
    return;
  }
  const Scene scene = builder_.build(*controller_);
  // Wheel steps come faster than the layers can be drawn: in between, the
  // last picture is stretched, and drawn sharp once the wheel rests.
  if (zoomSettle_.isActive() && sceneCache_.paintStretched(p, scene, controller_->transform(), size(),
                                                           pageImage_, page->width, page->height)) {
    paintFocus(p);
    return;
  }
  sceneCache_.paint(p, scene, controller_->transform(), size(), pageImage_, page->width, page->height);
  paintFocus(p);
}

void PrintCanvas::paintFocus(QPainter& p) {
  // Reached by Tab, the print shows the keyboard is on it, as any control
  // does; a click on it does not ring it.
  if (!tabbedIn_ || !hasFocus()) return;
  p.setPen(QPen(ui::color(ui::Token::Layout), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void PrintCanvas::focusInEvent(QFocusEvent* e) {
  tabbedIn_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
  update();
}

void PrintCanvas::focusOutEvent(QFocusEvent*) {
  tabbedIn_ = false;
  update();
}

QImage PrintCanvas::captureImage() {
  const auto* page = controller_->page();
  if (!page || !(page->width > 0) || !(page->height > 0)) return {};
  const double n = 1100 / std::max(page->width, page->height);
  const double ratio = 1.5;
  const QSize logical(static_cast<int>(std::ceil(page->width * n)),
                      static_cast<int>(std::ceil(page->height * n)));
  QImage img(static_cast<int>(std::ceil(page->width * n * ratio)),
             static_cast<int>(std::ceil(page->height * n * ratio)), QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(ratio);
  img.fill(ui::color(ui::Token::Table));
  QPainter p(&img);
  const ViewTransform t{n, 0, 0};
  const Scene scene = builder_.build(*controller_, n);
  paintScene(p, scene, t, logical, pageImage_, page->width, page->height, false);
  return img;
}

std::optional<model::PrintImage> PrintCanvas::capturePrintImage() {
  const QImage img = captureImage();
  if (img.isNull()) return std::nullopt;
  QImage white(img.size(), QImage::Format_RGB32);
  white.fill(Qt::white);
  {
    QPainter p(&white);
    QImage flat = img;
    flat.setDevicePixelRatio(1);
    p.drawImage(0, 0, flat);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!white.save(&buffer, "JPEG", 85) || bytes.isEmpty()) return std::nullopt;
  auto blob = std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  return model::PrintImage{std::move(blob), white.width(), white.height()};
}

void PrintCanvas::bindCapture(quote::PrintCapture* holder) {
  if (capture_) capture_->clear();
  capture_ = holder;
  if (capture_) capture_->set([this] { return capturePrintImage(); });
}

// --- input ----------------------------------------------------------------------------------------

bool PrintCanvas::keepsFocus(QWidget* w) const {
  for (; w && w != this; w = w->parentWidget()) {
    if (w->property(kKeepsFocus).toBool()) return true;
  }
  return false;
}

FocusKind PrintCanvas::focusKind() const {
  QWidget* f = QApplication::focusWidget();
  if (!f) return FocusKind::None;
  if (qobject_cast<QLineEdit*>(f) || qobject_cast<QAbstractSpinBox*>(f) || qobject_cast<QComboBox*>(f) ||
      qobject_cast<QTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f))
    return FocusKind::Editable;
  if (f == this) return FocusKind::None;
  // Space and Enter press a button, tick a box or pick a row.
  if (qobject_cast<QAbstractButton*>(f) || qobject_cast<QAbstractItemView*>(f) ||
      qobject_cast<QAbstractSlider*>(f))
    return FocusKind::Button;
  return FocusKind::Control;
}

void PrintCanvas::resizeEvent(QResizeEvent*) {
  controller_->resize({static_cast<double>(width()), static_cast<double>(height())});
}

void PrintCanvas::mousePressEvent(QMouseEvent* e) {
  // Keys should reach the canvas, unless a form or a box over the print
  // (the material question) holds them.
  QWidget* focus = QApplication::focusWidget();
  const auto floatingBox = [](QWidget* w) {
    for (; w; w = w->parentWidget()) {
      if (qobject_cast<ui::DragToMove*>(w)) return true;
    }
    return false;
  };
  if (focus != this && !keepsFocus(focus) && !floatingBox(focus) && !(controller_->local().scaleDialog))
    setFocus(Qt::MouseFocusReason);
  // A size being typed keeps the keyboard while the print is clicked.
  if (typedBox_) typedBox_->keepFocus();
  if (const auto b = buttonOf(e->button()))
    controller_->press(viewPoint(e->position()), *b, modsOf(e->modifiers()));
}

void PrintCanvas::mouseMoveEvent(QMouseEvent* e) {
  const auto& l = controller_->local();
  // Qt keeps the pointer grabbed during a drag, so leaving is seen as a move
  // outside the view.
  if (!rect().contains(e->position().toPoint()) && (l.textBand || l.moveDrag) && !l.panDrag) {
    controller_->leave();
    return;
  }
  controller_->move(viewPoint(e->position()), modsOf(e->modifiers()));
}

void PrintCanvas::mouseReleaseEvent(QMouseEvent* e) {
  if (const auto b = buttonOf(e->button()))
    controller_->release(viewPoint(e->position()), *b, modsOf(e->modifiers()));
}

void PrintCanvas::leaveEvent(QEvent*) {
  if (!controller_->local().panDrag) controller_->leave();
}

void PrintCanvas::wheelEvent(QWheelEvent* e) {
  // A mouse notch is one zoom step; fine-grained wheels zoom in proportion.
  const double notches = e->angleDelta().y() / 120.0;
  if (notches != 0 && controller_->page()) {
    zoomSettle_.start();
    controller_->wheel(viewPoint(e->position()), notches);
  }
  e->accept();
}

bool PrintCanvas::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type == QEvent::WindowDeactivate && watched == window()) {
    controller_->keysLost();
    return false;
  }
  if (type == QEvent::Hide && watched->parent() == this && isVisible()) {
    // A box closing with the keyboard in it hands it to the print, not to
    // whatever field comes next in the window.
    auto* box = static_cast<QWidget*>(watched);
    if (box->isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
    return false;
  }
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->window() != window() || !isVisible()) return false;
  // Nothing reaches the print from behind a dialog over the window.
  if (ui::ModalOverlay::topmostOf(window()) && type == QEvent::KeyPress) return false;
  // Each key once: where it is delivered first (the focus widget, or the
  // window when nothing has the focus). Only the first delivery is
  // spontaneous: a key handed on to the parents is not seen again, though a
  // box that closed on it handed the focus to the print meanwhile.
  QWidget* focus = QApplication::focusWidget();
  if (!event->spontaneous() || (focus ? w != focus : w != window())) return false;
  auto* ke = static_cast<QKeyEvent*>(event);
  if (ke->isAutoRepeat() && type == QEvent::KeyRelease) return false;
  const auto key = keyOf(ke);
  if (!key) return false;
  // Escape inside a form over the print belongs to the form.
  if (key->key == Key::Escape && keepsFocus(focus)) {
    const auto within = [focus](const QWidget* box) { return box && box->isAncestorOf(focus); };
    if (within(sizeForm_)) controller_->skipStockSize();
    if (within(barForm_)) controller_->skipBarStock();
    if (within(scaleDialog_)) controller_->cancelScale();
    if (within(dimDialog_)) controller_->cancelStockRequest();
    setFocus();
    return true;
  }
  return controller_->key(*key, focusKind());
}

}  // namespace quorrel::canvas
