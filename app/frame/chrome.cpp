/*
 * Builds the frame's own widgets by hand: a painted icon and title bar, message strips, and the
 * choice, terms, notices and welcome dialogs. The title bar passes its actions to the host bridge,
 * while the strips and most of the dialogs answer through signals or a callback, so their owner
 * decides what an answer means. The welcome dialog differs: it writes the company name and shop
 * rate to the settings and store itself. Callbacks run after the dialog has closed, so that they
 * may open the next one. Long texts come from Qt resources, with a fallback sentence when one
 * cannot be opened.
 */
#include "app/frame/chrome.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/base/numbers.h"
#include "app/base/text.h"
#include "app/frame/frame_rules.h"
#include "app/model/record_json.h"
#include "app/model/settings.h"
#include "app/store/store.h"
#include "app/ui/buttons.h"
#include "app/ui/fields.h"
#include "app/ui/focus_and_select.h"
#include "app/ui/theme.h"

namespace quorrel::frame {

using ui::Token;

// Every measure is a fraction of the size, so one drawing serves all sizes. Line widths have a
// floor of 1 pixel: at 18 the pen is 18 * 0.09 = 1.62 wide, at 11 it would be 0.99 and becomes 1.
// The size must be above 0, since a null pixmap cannot be painted on.
QPixmap appIconPixmap(int size) {
  QPixmap pm(size, size);
  // A new pixmap holds undefined pixels; without the fill they would show outside the rounded
  // corners.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  p.setPen(Qt::NoPen);
  p.setBrush(ui::color(Token::Layout));
  p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.2, s * 0.2);
  // A part outline with a bore: what the program prices.
  QPen pen(Qt::white, std::max(1.0, s * 0.09));
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(s * 0.22, s * 0.3, s * 0.56, s * 0.44));
  p.setPen(QPen(ui::color(Token::Path), std::max(1.0, s * 0.09)));
  p.drawEllipse(QPointF(s * 0.5, s * 0.52), s * 0.1, s * 0.1);
  return pm;
}

// --- title bar ------------------------------------------------------------------

namespace {

enum class Glyph { Minimize, Maximize, Close };

// A button painted entirely by hand: the glyph chooses both the drawn shape and the hover look,
// where Close gets its own background with a white cross and the others a 10 percent ink shade.
class TitleButton : public QAbstractButton {
 public:
  TitleButton(Glyph glyph, const QString& name, QWidget* parent) : QAbstractButton(parent), glyph_(glyph) {
    setAccessibleName(name);
    setToolTip(name);
    setFixedSize(44, TitleBar::kHeight);
    // A click must not take the keyboard focus from the field being edited.
    setFocusPolicy(Qt::NoFocus);
    // Asks Qt for a repaint when the pointer enters or leaves; paintEvent reads underMouse() and
    // would otherwise show a stale background.
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor glyphColor = ui::color(Token::Ink);
    if (underMouse()) {
      if (glyph_ == Glyph::Close) {
        p.fillRect(rect(), QColor::fromRgba(ui::kCloseHover));
        glyphColor = Qt::white;
      } else {
        QColor shade = ui::color(Token::Ink);
        shade.setAlphaF(0.1);
        p.fillRect(rect(), shade);
      }
    }
    p.setPen(QPen(glyphColor, 1));
    // A 10 by 10 box in the middle: in a button 44 wide and 32 high it spans 17 to 27 across and
    // 11 to 21 down.
    const QRectF box(width() / 2.0 - 5, height() / 2.0 - 5, 10, 10);
    switch (glyph_) {
      case Glyph::Minimize:
        // The half pixel puts a 1-pixel line on the middle of a pixel row, here y = 16.5. At 16
        // antialiasing would smear it over two rows.
        p.drawLine(QPointF(box.left(), box.center().y() + 0.5), QPointF(box.right(), box.center().y() + 0.5));
        break;
      case Glyph::Maximize:
        p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
      case Glyph::Close:
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        break;
    }
  }

 private:
  Glyph glyph_;
};

}  // namespace

// The host is kept by reference and must outlive the bar, as the mouse handlers and button actions
// call it.
TitleBar::TitleBar(ui::HostBridge& host, QWidget* parent) : QFrame(parent), host_(host) {
  setObjectName("titleBar");
  setFixedHeight(kHeight);
  // Without this the Window colour set in the palette below would not be painted for a child
  // widget.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ui::color(Token::PlateDeep));
  setPalette(pal);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 0, 0);
  row->setSpacing(0);
  auto* icon = new QLabel(this);
  icon->setPixmap(appIconPixmap(18));
  icon->setFixedSize(18, 18);
  // Presses on the icon go to the bar beneath, so dragging and double-clicking work there as well.
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(icon);
  row->addStretch(1);
  auto* mark = new QLabel("Quorrel", this);
  mark->setAccessibleName("Quorrel");
  mark->setTextFormat(Qt::PlainText);
  QFont f = ui::uiFont(14);
  f.setBold(true);
  mark->setFont(f);
  mark->setStyleSheet(
      QStringLiteral("color: %1; font-size: 14px; font-weight: 700;").arg(ui::hex(Token::Layout)));
  mark->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(mark);
  row->addStretch(1);
  // The wordmark sits in the middle of the bar: the icon's side balances
  // the three buttons.
  row->addSpacing(3 * 44 - 18 - 8);
  // The order here is the order on screen, from left to right. Close only asks the host, which
  // leaves room for a refusal such as the one for unsaved work.
  const std::tuple<Glyph, const char*, std::function<void()>> buttons[] = {
      {Glyph::Minimize, "Minimize", [this] { host_.minimize(); }},
      {Glyph::Maximize, "Maximize or restore", [this] { host_.toggleMaximize(); }},
      {Glyph::Close, "Close", [this] { host_.requestClose(); }},
  };
  for (const auto& [glyph, name, action] : buttons) {
    auto* b = new TitleButton(glyph, name, this);
    connect(b, &QAbstractButton::clicked, this, action);
    row->addWidget(b);
  }
}

// The move starts once the pointer moves with the button held; a move begun
// on the press would swallow the double press.
void TitleBar::mousePressEvent(QMouseEvent* e) {
  // Only the left button arms a move. Pressing another button before the pointer moves disarms it
  // again.
  pressed_ = e->button() == Qt::LeftButton;
  e->accept();
}

// Starts at most one move per press. The flag is cleared before the host is called, so later move
// events of the same press, or one arriving during the call, cannot start a second.
void TitleBar::mouseMoveEvent(QMouseEvent* e) {
  // The held button is checked too, in case a release never reached the bar and left the flag set.
  if (pressed_ && (e->buttons() & Qt::LeftButton)) {
    pressed_ = false;
    host_.startDragging();
  }
}

void TitleBar::mouseReleaseEvent(QMouseEvent*) { pressed_ = false; }

// Qt delivers this in place of the second press, so pressed_ stays false and a small movement
// during the double-click does not also start a move.
void TitleBar::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) host_.toggleMaximize();
}

// --- message bars ---------------------------------------------------------------

MessageBar::MessageBar(Kind kind, QWidget* parent) : QFrame(parent), kind_(kind) {
  const bool error = kind == Kind::Error;
  setObjectName(error ? "errorBar" : "noticeBar");
  setAccessibleName(error ? "Error" : "Notice");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ui::color(error ? Token::Warn : Token::LayoutWash));
  pal.setColor(QPalette::WindowText, error ? QColor(Qt::white) : ui::color(Token::Ink));
  setPalette(pal);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 5, 10, 5);
  label_ = new QLabel(this);
  // Messages may hold any characters; as plain text a "<" is shown and not read as markup.
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label_->setStyleSheet(QStringLiteral("color: %1;").arg(error ? "#ffffff" : ui::hex(Token::Ink)));
  row->addWidget(label_, 1);
  auto* dismiss = new QPushButton("Dismiss", this);
  dismiss->setProperty("look", "link");
  dismiss->setAccessibleName(error ? "Dismiss the error" : "Dismiss the notice");
  dismiss->setCursor(Qt::PointingHandCursor);
  if (error) dismiss->setStyleSheet("color: #ffffff;");
  // Dismiss only emits the signal. The bar stays up until its owner calls setMessage with no text.
  connect(dismiss, &QPushButton::clicked, this, &MessageBar::dismissed);
  row->addWidget(dismiss);
  // A child would otherwise appear with its parent. Starting hidden also makes the first message
  // count as fresh in setMessage.
  hide();
}

// Screen readers are alerted to an error once per appearance. Setting the same text again while
// the bar is up stays silent, but the same text after a dismissal is announced again. Notices are
// never announced this way.
void MessageBar::setMessage(const std::optional<std::string>& text) {
  const QString t = text ? QString::fromStdString(*text) : QString();
  // Must be worked out before the label and the visibility change below, since it compares against
  // the old state.
  const bool fresh = isHidden() || label_->text() != t;
  if (label_->text() != t) label_->setText(t);
  setVisible(text.has_value());
  if (text && fresh && kind_ == Kind::Error) {
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
}

QString MessageBar::text() const { return label_->text(); }

namespace {

// A button is found (by tests and assistive tools) by its text.
void nameButtons(QWidget* root) {
  // Keeps names that were set on purpose and fills only the empty ones. It sees just the buttons
  // that exist at the time, so it is called after a dialog's buttons are made, and again for each
  // choice request.
  for (auto* b : root->findChildren<QAbstractButton*>()) {
    if (b->accessibleName().isEmpty()) b->setAccessibleName(b->text());
  }
}

}  // namespace

// --- choice dialog -----------------------------------------------------------------

ChoiceDialog::ChoiceDialog(QWidget* anyWidgetOfWindow) : ui::OverlayDialog(anyWidgetOfWindow) {
  setObjectName("choiceDialog");
  // Lies between the welcome dialog's layer 10 and the terms' layer 100.
  setLayer(50);
  setSheetSize(384);
  setEscapeCloses(true);
  auto* col = new QVBoxLayout(sheet());
  col->setContentsMargins(18, 16, 18, 16);
  col->setSpacing(10);
  title_ = new QLabel(sheet());
  title_->setTextFormat(Qt::PlainText);
  title_->setWordWrap(true);
  title_->setProperty("role", "heading");
  title_->setStyleSheet("font-size: 14px;");
  col->addWidget(title_);
  text_ = new QLabel(sheet());
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setProperty("role", "soft");
  col->addWidget(text_);
  buttons_ = new QHBoxLayout();
  buttons_->setSpacing(8);
  col->addLayout(buttons_);
  // Cancel arrives here through reject(). Taking the answer out before calling it means it runs at
  // most once, and the callback may call showRequest, which stores a new one.
  connect(this, &ui::OverlayDialog::rejected, this, [this] {
    if (auto answer = std::exchange(answer_, nullptr)) answer(-1);
  });
}

// Rebuilds the button row for each request and can replace a question that is still open. In that
// case the earlier callback is dropped without being called.
void ChoiceDialog::showRequest(const ChoiceRequest& request, std::function<void(int)> answer) {
  answer_ = std::move(answer);
  title_->setText(QString::fromStdString(request.title));
  text_->setText(QString::fromStdString(request.text));
  setAccessibleName(QString::fromStdString(request.title));
  // takeAt hands over the layout item but not its widget, so both have to be disposed of. The
  // stretch is an item without a widget.
  while (QLayoutItem* item = buttons_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();  // else drawn where it was until it is deleted
      // Deleted later, not at once: an answer callback may ask a follow-up question, and then this
      // runs inside the click of one of these very buttons.
      w->deleteLater();
    }
    delete item;
  }
  buttons_->addStretch(1);
  auto* cancel = new ui::PlainButton("Cancel", sheet());
  connect(cancel, &QPushButton::clicked, this, &ui::OverlayDialog::reject);
  buttons_->addWidget(cancel);
  QPushButton* primary = nullptr;
  for (std::size_t i = 0; i < request.options.size(); ++i) {
    const auto& option = request.options[i];
    const QString label = QString::fromStdString(option.label);
    QPushButton* b = option.primary ? static_cast<QPushButton*>(new ui::PrimaryButton(label, sheet()))
                                    : new ui::PlainButton(label, sheet());
    // With several primary options the first gets the default role and the focus; with none the
    // focus goes to Cancel.
    if (option.primary && !primary) primary = b;
    // The order matters. The answer is taken out first so no other path can call it, the dialog
    // closes next, and the callback runs last. Were it called before accept(), a follow-up
    // question it opened would be closed at once.
    connect(b, &QPushButton::clicked, this, [this, i] {
      auto answer = std::exchange(answer_, nullptr);
      accept();
      if (answer) answer(static_cast<int>(i));
    });
    buttons_->addWidget(b);
  }
  nameButtons(sheet());
  // Set for each request, even to null, because the previous default button has just been
  // scheduled for deletion.
  setDefaultButton(primary);
  setInitialFocus(primary ? primary : cancel);
  if (!isOpen()) open();
}

// --- texts from resources -------------------------------------------------------------

std::optional<QString> resourceText(const QString& path) {
  // Only a file that cannot be opened gives nullopt; an empty one gives an empty text, for which
  // callers show no fallback.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromUtf8(file.readAll());
}

namespace {

QPlainTextEdit* textBox(const QString& text, const QString& name, QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setReadOnly(true);
  box->setPlainText(text);
  box->setAccessibleName(name);
  box->setFocusPolicy(Qt::StrongFocus);
  // Has to follow setReadOnly, which resets these flags and would leave out selecting by keyboard.
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box->setStyleSheet("font-size: 12px;");
  return box;
}

// A null role leaves the property unset. Texts are always plain, so file contents such as the
// privacy note cannot turn into markup.
QLabel* plainLabel(const QString& text, QWidget* parent, const char* role = nullptr) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  if (role) l->setProperty("role", role);
  return l;
}

}  // namespace

NoticesDialog::NoticesDialog(QWidget* anyWidgetOfWindow, const QString& resource)
    : ui::OverlayDialog(anyWidgetOfWindow) {
  setObjectName("noticesDialog");
  setAccessibleName("Open-source notices");
  // Opened from the terms dialog, so it has to lie one layer above it.
  setLayer(TermsDialog::kLayer + 1);
  QColor shade = ui::color(Token::Ink);
  shade.setAlphaF(0.3);
  setShade(shade);
  setSheetSize(736, 0.94, 0.8);
  setEscapeCloses(true);
  auto* col = new QVBoxLayout(sheet());
  col->setContentsMargins(18, 16, 18, 16);
  auto* top = new QHBoxLayout();
  auto* heading = plainLabel("Open-source notices", sheet(), "heading");
  heading->setStyleSheet("font-size: 16px;");
  top->addWidget(heading, 1);
  auto* back = new ui::PlainButton("Back", sheet());
  connect(back, &QPushButton::clicked, this, &ui::OverlayDialog::reject);
  top->addWidget(back);
  col->addLayout(top);
  const auto text = resourceText(resource);
  col->addWidget(textBox(text.value_or("The notices could not be loaded."), "Notices text", sheet()), 1);
  nameButtons(sheet());
  setInitialFocus(back);
}

TermsDialog::TermsDialog(QWidget* anyWidgetOfWindow, const QString& resource, const QString& privacyResource)
    : ui::ModalOverlay(anyWidgetOfWindow) {
  setObjectName("termsDialog");
  setAccessibleName("Quorrel Terms and Conditions");
  setLayer(kLayer);
  setShade(ui::color(Token::Plate));
  setSheetSize(736, 0.94, 0.88);
  sheet()->setProperty("ring", true);
  auto* col = new QVBoxLayout(sheet());
  col->setContentsMargins(22, 18, 22, 18);
  col->setSpacing(8);
  auto* heading = plainLabel("Quorrel Terms and Conditions", sheet(), "heading");
  heading->setStyleSheet("font-size: 18px;");
  col->addWidget(heading);
  col->addWidget(plainLabel("The short version, before the full text below:", sheet()));
  col->addWidget(
      plainLabel(QString::fromUtf8("\u2022  Quorrel is an estimating aid. You check every estimate and "
                                   "every quote yourself before you rely on it or send it."),
                 sheet()));
  const auto text = resourceText(resource);
  col->addWidget(textBox(text.value_or("The Terms could not be loaded. They come with the program: install "
                                       "it again to read them here."),
                         "Terms text", sheet()),
                 1);
  // What the program does with data, shipped with it as the terms are.
  if (const auto privacy = resourceText(privacyResource)) {
    // Trimmed so that a line break at the end of the file adds no blank line. If the file cannot
    // be opened, the note is left out altogether.
    auto* note = plainLabel(privacy->trimmed(), sheet(), "soft");
    note->setAccessibleName("Your data");
    col->addWidget(note);
  }
  auto* row = new QHBoxLayout();
  auto* notices = new QPushButton("Open-source notices", sheet());
  notices->setProperty("look", "link");
  // Built on the first click and reused afterwards. The QPointer turns null if the dialog is
  // destroyed, and the next click then builds a new one.
  connect(notices, &QPushButton::clicked, this, [this] {
    if (!notices_) notices_ = new NoticesDialog(this);
    notices_->open();
  });
  row->addWidget(notices);
  row->addStretch(1);
  auto* decline = new ui::PlainButton("I do not accept (close the app)", sheet());
  auto* accept = new ui::PrimaryButton("I accept", sheet());
  // Declining leaves the dialog up and only signals; ending the program is up to the listener.
  connect(decline, &QPushButton::clicked, this, &TermsDialog::declinedTerms);
  // Closes before signalling, so a listener that opens another dialog finds this one already gone.
  connect(accept, &QPushButton::clicked, this, [this] {
    close();
    emit acceptedTerms();
  });
  row->addWidget(decline);
  row->addWidget(accept);
  col->addLayout(row);
  nameButtons(sheet());
  setInitialFocus(accept);
}

WelcomeDialog::WelcomeDialog(QWidget* anyWidgetOfWindow, model::SettingsStore& settings,
                             store::ProjectStore& store)
    : ui::OverlayDialog(anyWidgetOfWindow), settings_(settings), store_(store) {
  setObjectName("welcomeDialog");
  setAccessibleName("Two things before your first quote");
  setLayer(kLayer);
  setSheetSize(420);
  auto* col = new QVBoxLayout(sheet());
  col->setContentsMargins(20, 18, 20, 18);
  col->setSpacing(6);
  auto* heading = plainLabel("Two things before your first quote", sheet(), "heading");
  heading->setStyleSheet("font-size: 16px;");
  col->addWidget(heading);
  col->addWidget(
      plainLabel("They are asked once and kept on this computer. Both can be changed later on the "
                 "Quote tab.",
                 sheet(), "soft"));
  col->addSpacing(6);
  col->addWidget(plainLabel("Your company name", sheet(), "heading"));
  col->addWidget(plainLabel("Printed at the top of every quote.", sheet(), "note"));
  company_ = new QLineEdit(sheet());
  company_->setAccessibleName("Your company name");
  col->addWidget(company_);
  col->addSpacing(6);
  col->addWidget(plainLabel("Your shop rate, $ per hour", sheet(), "heading"));
  col->addWidget(plainLabel("What an hour on a machine is charged at. Each machine can have its own later.",
                            sheet(), "note"));
  // A rate above 0, and no more than the shop rates a file keeps.
  rate_ = new ui::LooseNumberEdit(model::kHourlyRate, true, std::nullopt, 120, sheet());
  rate_->setFloor(0, true);
  rate_->setAccessibleName("Your shop rate, dollars per hour");
  rate_->setPlaceholderText("85");
  // Nothing else holds the rate until Start quoting is pressed, so a reported change is put
  // straight back into the box.
  rate_->setOnChange([this](std::optional<double> v) { rate_->setValue(v); });
  col->addWidget(rate_);
  rateRefusal_ = new ui::RefusalNote(sheet());
  rateRefusal_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  rateRefusal_->watch(rate_);
  col->addWidget(rateRefusal_);
  col->addSpacing(6);
  col->addWidget(
      plainLabel("Quorrel is an estimating aid. Check every quote against your own experience before "
                 "you send it.",
                 sheet(), "note"));
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* skip = new ui::PlainButton("Skip for now", sheet());
  auto* start = new ui::PrimaryButton("Start quoting", sheet());
  // Skipping goes past startQuoting: whatever was typed is dropped and only the welcomed mark is
  // stored.
  connect(skip, &QPushButton::clicked, this, &WelcomeDialog::done);
  connect(start, &QPushButton::clicked, this, &WelcomeDialog::startQuoting);
  row->addWidget(skip);
  row->addWidget(start);
  col->addLayout(row);
  nameButtons(sheet());
  setDefaultButton(start);
  setInitialFocus(company_);
  // The field is the connection's context, so the call cannot outlive it.
  connect(this, &ui::ModalOverlay::opened, company_, [this] { ui::focusAndSelect(company_); });
}

// Checks the rate before saving anything, so a refused rate leaves the company name unsaved too
// and the dialog open. An empty rate box is accepted.
void WelcomeDialog::startQuoting() {
  if (!rate_->stands()) {
    // Closing would drop what was typed without a word.
    rateRefusal_->setReason(QString::fromStdString(rate_->whyNot()));
    ui::focusAndSelect(rate_);
    return;
  }
  const std::string name = base::trimText(company_->text().toStdString());
  // A name of spaces only is trimmed to nothing and leaves the stored name as it was.
  if (!name.empty()) model::saveCompanyName(settings_, name);
  // No rate typed means none is remembered or applied, and the name alone is kept.
  if (const auto rate = rate_->value()) {
    model::rememberShopRate(settings_, "shop", *rate);
    store_.applyWelcomeRate(*rate);
  }
  done();
}

// The common end of both buttons. The mark is stored before the dialog closes, so code reacting to
// the close already finds it set.
void WelcomeDialog::done() {
  model::markWelcomed(settings_);
  accept();
}

}  // namespace quorrel::frame
