#include "app/canvas/qt/print_canvas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/canvas/qt/print_canvas_kit.h"
#include "app/canvas/qt/typed_size_box.h"
#include "app/model/units.h"
#include "app/quote/quote_data.h"
#include "app/ui/drag_to_move.h"
#include "app/ui/focus_ring.h"
#include "app/ui/overlay.h"
#include "app/ui/stored_value.h"
#include "app/ui/tab_order.h"
#include "app/ui/theme.h"
#include "app/ui/window_manners.h"

namespace quorrel::canvas {

namespace {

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
      } else if (e->key() == Qt::Key_Comma) {
        k.ch = ',';
      } else {
        return std::nullopt;
      }
  }
  return k;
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
  // Its ring is drawn inside: the view fills its place to the edges.
  setProperty(ui::kOwnFocusMark, true);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setMinimumSize(200, 150);
  controller_ =
      std::make_unique<CanvasController>(store_, static_cast<CanvasUi&>(*this), [] { return nowMs(); });
  zoomSettle_.setSingleShot(true);
  zoomSettle_.setInterval(120);
  connect(&zoomSettle_, &QTimer::timeout, this, [this] { update(); });
  messageTimer_.setSingleShot(true);
  connect(&messageTimer_, &QTimer::timeout, this, [this] { refreshChildren(); });
  // The print's keys come from the whole window, after a focused control's own.
  ui::addMannerRule(this, ui::MannerStage::View, {QEvent::KeyPress, QEvent::KeyRelease},
                    [this](QObject* watched, QEvent* event) { return windowKey(watched, event); });
  // Keys held when the window loses the activation are never released here.
  ui::addMannerRule(this, ui::MannerStage::Watch, {QEvent::WindowDeactivate},
                    [this](QObject* watched, QEvent*) {
                      if (watched == window()) controller_->keysLost();
                      return false;
                    });
  refreshChildren();
}

PrintCanvas::~PrintCanvas() {
  ui::dropMannerRules(this);
  if (capture_) capture_->clear();
  // The controller's store subscription must go before the children.
  controller_.reset();
}

void PrintCanvas::setPage(std::shared_ptr<const print::PageRender> page, bool current, bool printOpen) {
  current = current && page;
  if (page == render_ && current == current_ && printOpen == printOpen_) return;
  printOpen_ = printOpen;
  if (page != render_) {
    render_ = std::move(page);
    shownPage_.reset();
    pageImage_.setImage(render_ ? render_->canvas : QImage());
    if (render_) {
      auto shown = std::make_shared<CanvasPage>();
      shown->width = render_->width;
      shown->height = render_->height;
      shown->text = render_->text;
      shown->lines = render_->lines;
      shownPage_ = std::move(shown);
    }
  }
  current_ = current;
  controller_->setPage(current_ ? shownPage_ : nullptr);
  // The empty state follows whether a page is in sight at all.
  refreshChildren();
  update();
}

// --- children -----------------------------------------------------------------------------------

// Every box over the print starts hidden but the empty state, and is made by
// the refresh that first shows it: a canvas with no print then holds only
// what is on screen, and a box is never built or styled for nothing.
std::array<QWidget*, 16> PrintCanvas::boxes() const {
  // The order they would be made in if all were made at once: the order
  // they stack in and the Tab key moves through them. The text menu, opened
  // from the print, is its first stop.
  return {textMenu_,  instruction_, message_,   methodGroup_, profileBar_,  typedBox_,
          holeGroup_, badge_,       measured_,  empty_,       scaleDialog_, suggestion_,
          sizeForm_,  barForm_,     depthForm_, dimDialog_};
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
  const auto boxOf = [this](const QWidget* w) {
    while (w && w->parentWidget() != this) w = w->parentWidget();
    return w;
  };
  const auto takesFocus = [](const QWidget* w) { return w->focusPolicy() != Qt::NoFocus; };
  // The last stop of the boxes before this one in the chain, else the canvas.
  QWidget* end = ui::nextInChain(this, [&](const QWidget* w) {
    const QWidget* owner = boxOf(w);
    return !owner || owner == box || orderOf(owner) >= at;
  });
  QWidget* after = ui::nextInChain(
      end ? end : this, [&](const QWidget* w) { return w == this || takesFocus(w); }, false);
  if (!after) after = this;
  QWidgetList stops;
  const auto inBoxStop = [&](const QWidget* w) { return !box->isAncestorOf(w) || takesFocus(w); };
  for (QWidget* w = ui::nextInChain(box, inBoxStop); w && box->isAncestorOf(w);
       w = ui::nextInChain(w, inBoxStop))
    stops.push_back(w);
  ui::chainAfter(after, stops);
  // A box of tools is a toolbar: a click on one of its buttons leaves the
  // keys where they were, so Space still pans the print. Tab reaches them.
  if (!box->property(kKeepsFocus).toBool()) {
    for (auto* b : box->findChildren<QAbstractButton*>()) b->setFocusPolicy(Qt::TabFocus);
  }
  // Seen closing, to hand on the keys it held, and clicked.
  box->installEventFilter(this);
  // Styled now, as it would have been with the canvas: its size is measured
  // before it first shows.
  if (testAttribute(Qt::WA_WState_Polished)) box->ensurePolished();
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

void PrintCanvas::keepInside(ui::DragToMove* box) {
  if (!box || !box->isVisible()) return;
  constexpr int kMargin = 8;
  const QPoint at = box->pos();
  const QPoint inside(std::clamp(at.x(), kMargin, std::max(kMargin, width() - box->width() - kMargin)),
                      std::clamp(at.y(), kMargin, std::max(kMargin, height() - box->height() - kMargin)));
  if (inside != at) box->placeAt(box->home() + inside - at);
}

void PrintCanvas::refreshChildren() {
  refreshing_ = true;
  refreshStatus();
  refreshMethodGroup();
  refreshProfileBar();
  refreshHoleGroup();
  refreshBadge();
  refreshMeasured();
  refreshEmptyState();
  refreshTextMenu();
  refreshScaleDialog();
  refreshSuggestion();
  refreshStockForms();
  refreshBarForm();
  refreshDepthForm();
  refreshTypedBox();
  placeColumn();
  for (ui::DragToMove* form : {scaleDialog_, suggestion_, sizeForm_, barForm_, depthForm_, dimDialog_})
    keepInside(form);

  // In CursorKind order: text, grab, grabbing, none, move, cross.
  static constexpr Qt::CursorShape kCursors[] = {Qt::IBeamCursor, Qt::OpenHandCursor, Qt::ClosedHandCursor,
                                                 Qt::BlankCursor, Qt::SizeAllCursor,  Qt::CrossCursor};
  setCursor(kCursors[static_cast<int>(controller_->cursor())]);
  refreshing_ = false;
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
    if (shownPage_) {
      // The last page drawn, alone, where it was, until the current one comes.
      Prim image;
      image.kind = Prim::Kind::Image;
      image.c2 = {shownPage_->width, shownPage_->height};
      paintScene(p, {image}, controller_->transform(), size(), pageImage_, shownPage_->width,
                 shownPage_->height, true);
    } else {
      p.fillRect(rect(), ui::color(ui::Token::Table));
    }
    paintFocus(p);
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
  // Reached by Tab, or given the keys while the user was at the keyboard
  // (a dialog closed from the keys), the print shows the keyboard is on
  // it, as any control does; a click on it does not ring it.
  if (!keyboardIn_ || !hasFocus()) return;
  p.setPen(QPen(ui::color(ui::Token::Layout), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void PrintCanvas::focusInEvent(QFocusEvent*) {
  keyboardIn_ = ui::hasKeyboardFocus(this);
  update();
}

void PrintCanvas::focusOutEvent(QFocusEvent*) {
  keyboardIn_ = false;
  update();
}

// The capture of a page of w x h page units: what it shows, taken at once,
// and painted by paint(), on whichever thread runs it.
struct CaptureShot {
  Scene scene;
  PageImage page;  // shares the pixels of the view's page
  double w = 0;
  double h = 0;
  double n = 0;  // view scale: 1100 logical pixels on the longer side

  QImage paint() {
    const double ratio = 1.5;
    const QSize logical(static_cast<int>(std::ceil(w * n)), static_cast<int>(std::ceil(h * n)));
    QImage img(static_cast<int>(std::ceil(w * n * ratio)), static_cast<int>(std::ceil(h * n * ratio)),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(ui::color(ui::Token::Table));
    QPainter p(&img);
    paintScene(p, scene, ViewTransform{n, 0, 0}, logical, page, w, h, false);
    return img;
  }
};

namespace {

// The capture over white as a JPEG.
std::optional<records::PrintImage> encodeCapture(const QImage& img) {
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
  return records::PrintImage{std::move(blob), white.width(), white.height()};
}

}  // namespace

std::shared_ptr<CaptureShot> PrintCanvas::takeCapture() {
  const auto* page = controller_->page();
  if (!page || !(page->width > 0) || !(page->height > 0)) return nullptr;
  auto shot = std::make_shared<CaptureShot>();
  shot->w = page->width;
  shot->h = page->height;
  shot->n = 1100 / std::max(page->width, page->height);
  shot->scene = builder_.build(*controller_, shot->n);
  shot->page = pageImage_;
  return shot;
}

QImage PrintCanvas::captureImage() {
  const auto shot = takeCapture();
  return shot ? shot->paint() : QImage();
}

std::optional<records::PrintImage> PrintCanvas::capturePrintImage() { return encodeCapture(captureImage()); }

std::function<std::optional<records::PrintImage>()> PrintCanvas::preparePrintImage() {
  auto shot = takeCapture();
  if (!shot) return nullptr;
  // Painting many shapes takes long; off the window's thread it also fills
  // by itself, where the window's thread hands each fill to the pool.
  return [shot] { return encodeCapture(shot->paint()); };
}

void PrintCanvas::bindCapture(quote::PrintCapture* holder) {
  if (capture_) capture_->clear();
  capture_ = holder;
  if (capture_) capture_->set([this] { return capturePrintImage(); }, [this] { return preparePrintImage(); });
}

// --- length fields ------------------------------------------------------------------------------

const FormLength* PrintCanvas::lengthOf(const QLineEdit* field) const {
  const auto it = lengths_.find(field);
  return it == lengths_.end() ? nullptr : controller_->formLength(it->second.first, it->second.second);
}

void PrintCanvas::bindLength(QLineEdit* e, CanvasController::LengthForm form, std::size_t field,
                             const char* what) {
  lengths_[e] = {form, field};
  connect(e, &QLineEdit::textEdited, this, [this, form, field](const QString& text) {
    controller_->editFormLength(form, field, text.toStdString());
  });
  ui::showsStored(e, QString::fromLatin1(what), [this, form, field] {
    const FormLength* f = controller_ ? controller_->formLength(form, field) : nullptr;
    return f ? qs(expectedLengthText(*f, controller_->store().units)) : QString();
  });
}

void PrintCanvas::showLength(QLineEdit* e, CanvasController::LengthForm form, std::size_t field) {
  const FormLength* f = controller_->formLength(form, field);
  // Only a text that differs is written: what is being typed stays as it is.
  if (f && e->text() != qs(f->text)) e->setText(qs(f->text));
}

void PrintCanvas::markSizes(QLineEdit* a, QLineEdit* b, QLabel* problem, CanvasController::LengthForm form) {
  bool bad = false;
  for (std::size_t i = 0; i < 2; ++i) {
    const FormLength* f = controller_->formLength(form, i);
    bad = bad || !f || !f->inches || !(*f->inches > 0);
  }
  markSizePair(a, b, problem, bad, qs(controller_->formRefusal(form)));
}

QLabel* PrintCanvas::unitLabel(QLabel* l) {
  ui::showsStored(l, "units.length", [this] {
    return controller_ ? qs(model::unitOf(model::QuantityKind::Length, controller_->store().units).label)
                       : QString();
  });
  showUnit(l);
  return l;
}

void PrintCanvas::showUnit(QLabel* label) {
  label->setText(qs(model::unitOf(model::QuantityKind::Length, controller_->store().units).label));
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
  if (!f || f == this) return FocusKind::None;
  return ui::isEditable(f) ? FocusKind::Editable : FocusKind::Control;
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
  if (watched->parent() != this) return false;
  auto* box = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::Hide:
      // A box closing with the keyboard in it hands it to the print, not to
      // whatever field comes next in the window.
      if (isVisible() && box->isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      // A click on a box, beside its buttons, is the box's: not a click on
      // the print under it. The wheel button still pans from anywhere; a
      // box the user can drag takes its presses itself.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton ||
          qobject_cast<ui::DragToMove*>(box))
        return false;
      event->accept();
      return true;
    default:
      return false;
  }
}

bool PrintCanvas::windowKey(QObject* watched, QEvent* event) {
  const auto type = event->type();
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
  // A size is never typed with Space: held there, it pans the print as it
  // does anywhere on it, and the box keeps the keys for the size.
  if (key->key == Key::Space && typedBox_ && typedBox_->isAncestorOf(focus))
    return controller_->key(*key, FocusKind::None);
  return controller_->key(*key, focusKind());
}

}  // namespace quorrel::canvas
