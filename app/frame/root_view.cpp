#include "app/frame/root_view.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>

#include "app/frame/chrome.h"
#include "app/frame/frame_rules.h"
#include "app/frame/page_picture.h"
#include "app/frame/part_tabs.h"
#include "app/frame/toolbar.h"
#include "app/model/settings.h"
#include "app/ui/buttons.h"
#include "app/ui/file_dialogs.h"
#include "app/ui/overlay.h"
#include "app/ui/scaled_panel.h"
#include "app/ui/splitter_handle.h"
#include "app/ui/stored_value.h"
#include "app/ui/tab_order.h"
#include "app/ui/theme.h"
#include "app/ui/ui_scale.h"
#include "app/ui/window_manners.h"

namespace quorrel::frame {

using store::BottomTab;
using store::PanelSizePatch;
using ui::Token;

// --- files -------------------------------------------------------------------------

InFile readChosenFile(const QString& path, ui::OpenedAs kind) {
  ui::LocalFile file = ui::readLocalFile(path, kind);
  return InFile{std::move(file.name), std::move(file.mediaType), std::move(file.bytes),
                std::move(file.refusal)};
}

namespace {

// A print chosen, read when the session takes it (beside the window when
// it is large).
FileToRead printToRead(const QString& path) {
  const QFileInfo info(path);
  return {info.isFile() ? static_cast<std::uint64_t>(info.size()) : 0,
          [path] { return readChosenFile(path, ui::OpenedAs::Print); }};
}

// The chosen paths of an open dialog; empty when cancelled.
QStringList runOpenDialog(QWidget* parent, const QString& title, const QString& filter, bool several) {
  QFileDialog dialog(parent, title,
                     ui::listableFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
                     filter);
  ui::useNameOnlyIcons(dialog);
  dialog.setAccessibleName(title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString firstOf(const QStringList& paths) { return paths.isEmpty() ? QString() : paths.front(); }

}  // namespace

QStringList DialogFileChooser::choosePrints(QWidget* parent) {
  // The dialog's filters match letter case on Linux, so both are listed.
  return runOpenDialog(parent, "Open a print",
                       "Prints (*.pdf *.PDF *.tif *.TIF *.tiff *.TIFF *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG)",
                       true);
}

QString DialogFileChooser::chooseQuote(QWidget* parent) {
  return firstOf(
      runOpenDialog(parent, "Open a quote", "Quorrel quote (*.qplan *.QPLAN *.json *.JSON)", false));
}

QString FileChooser::chooseFile(QWidget*, const QString&, const QString&) { return {}; }

QString DialogFileChooser::chooseFile(QWidget* parent, const QString& title, const QString& filter) {
  return firstOf(runOpenDialog(parent, title, filter, false));
}

// --- the root ------------------------------------------------------------------------

namespace {

QWidget* placeBox(QWidget* parent, const char* name) {
  auto* box = new QWidget(parent);
  box->setObjectName(name);
  ui::markTabBlock(box);
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  return box;
}

// The rules of the frame's bars: the bottom tabs, the part tabs and the
// toolbar's buttons, which are a little tighter than the kit's so the bar
// fits one line on a common screen.
QString frameStyle(const ui::UiScale& scale) {
  return QStringLiteral(
             "#tableTabs { background: %1; border-top: 1px solid %2; }"
             "#tableTabs QPushButton { border: 1px solid transparent; border-bottom: none;"
             " border-radius: 0px; border-top-left-radius: %5px; border-top-right-radius: %5px;"
             " background: transparent; color: %3; padding: %6px %7px; }"
             "#tableTabs QPushButton[selected=\"true\"] { background: #ffffff; color: %4;"
             " font-weight: 700; border-color: %2; }"
             "#opsTablePlace, #quoteTabPlace { background: #ffffff; }")
             .arg(ui::hex(Token::PlateDeep), ui::hex(Token::Rule), ui::hex(Token::InkSoft),
                  ui::hex(Token::Ink))
             .arg(scale.px(4))
             .arg(scale.px(3))
             .arg(scale.px(12)) +
         partTabsStyle(scale) +
         QStringLiteral("#toolbar QPushButton { padding: %1px %2px; }").arg(scale.px(2)).arg(scale.px(6));
}

}  // namespace

RootView::RootView(RootServices services, QWidget* parent) : QWidget(parent), s_(std::move(services)) {
  setObjectName("root");
  ui::installWindowManners();
  setAcceptDrops(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  if (s_.showTitleBar && s_.host) {
    auto* titleBar = new TitleBar(*s_.host, this);
    ui::markTabBlock(titleBar);
    column->addWidget(titleBar);
  }

  // The top block, drawn at the interface zoom.
  top_ = new QWidget(this);
  top_->setObjectName("topBlock");
  // The frame's own rules only on the two blocks they style, set before
  // their children are made: every sheet above a widget adds to the cost of
  // styling it, and the panels and the canvas need none of these.
  top_->setStyleSheet(frameStyle(ui::UiScale{}));
  auto* topCol = new QVBoxLayout(top_);
  topCol->setContentsMargins(0, 0, 0, 0);
  topCol->setSpacing(0);
  ToolbarActions actions;
  actions.onNew = [this] { s_.session->newQuoteFlow(); };
  actions.onOpenQuote = [this] { chooseQuote(); };
  actions.onSaveQuote = [this] { saveQuote(); };
  actions.onOpenPrint = [this] { choosePrints(); };
  toolbar_ = new Toolbar(*s_.hub, std::move(actions), top_);
  topCol->addWidget(toolbar_);
  tabs_ = new PartTabs(*s_.hub, *s_.session, *s_.materials, s_.settings, top_);
  topCol->addWidget(tabs_);
  places_[static_cast<int>(Place::StepsBar)] = placeBox(top_, "stepsBarPlace");
  places_[static_cast<int>(Place::OperationBar)] = placeBox(top_, "operationBarPlace");
  topCol->addWidget(places_[static_cast<int>(Place::StepsBar)]);
  topCol->addWidget(places_[static_cast<int>(Place::OperationBar)]);
  column->addWidget(top_);

  error_ = new MessageBar(MessageBar::Kind::Error, this);
  notice_ = new MessageBar(MessageBar::Kind::Notice, this);
  connect(error_, &MessageBar::dismissed, this, [this] { s_.session->dismissError(); });
  connect(notice_, &MessageBar::dismissed, this, [this] { s_.hub->store().setNotice(std::nullopt); });
  ui::showsStored(notice_->findChild<QLabel*>(), "state.notice",
                  [hub = s_.hub] { return QString::fromStdString(hub->state().notice.value_or("")); });
  // Each bar is one block of the window's Tab order, in the order drawn.
  for (QWidget* bar : std::initializer_list<QWidget*>{toolbar_, tabs_, error_, notice_})
    ui::markTabBlock(bar);
  column->addWidget(error_);
  column->addWidget(notice_);

  // The main row.
  auto* mainRow = new QWidget(this);
  mainRow->setObjectName("mainRow");
  auto* row = new QHBoxLayout(mainRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto& store = s_.hub->store();
  places_[static_cast<int>(Place::LeftPanel)] = placeBox(mainRow, "leftPanelPlace");
  leftSplit_ = new ui::SplitterHandle(
      Qt::Horizontal, "Left panel width", [this] { return static_cast<int>(s_.hub->state().panelSize.left); },
      mainRow);
  connect(leftSplit_, &ui::SplitterHandle::sizeDragged, this, [&store](int start, int delta) {
    store.setPanelSize(PanelSizePatch{start + delta, {}, {}});
  });
  connect(leftSplit_, &ui::SplitterHandle::resetRequested, this, [&store] {
    store.setPanelSize(PanelSizePatch{model::defaultPanelSizes.left, {}, {}});
  });
  canvasArea_ = new QWidget(mainRow);
  canvasArea_->setObjectName("canvasArea");
  // The print and the boxes over it are one block of the Tab order.
  ui::markTabBlock(canvasArea_);
  places_[static_cast<int>(Place::Canvas)] = placeBox(canvasArea_, "canvasPlace");
  auto* canvasLayout = new QVBoxLayout(canvasArea_);
  canvasLayout->setContentsMargins(0, 0, 0, 0);
  canvasLayout->addWidget(places_[static_cast<int>(Place::Canvas)]);
  badge_ = new QLabel("Loading page...", canvasArea_);
  badge_->setObjectName("loadingBadge");
  badge_->setTextFormat(Qt::PlainText);
  badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
  badge_->setStyleSheet(
      "color: #ffffff; background: rgba(27, 32, 38, 0.85); padding: 4px 8px; border-radius: 4px;");
  badge_->hide();
  canvasArea_->installEventFilter(this);
  rightSplit_ = new ui::SplitterHandle(
      Qt::Horizontal, "Right panel width",
      [this] { return static_cast<int>(s_.hub->state().panelSize.right); }, mainRow);
  connect(rightSplit_, &ui::SplitterHandle::sizeDragged, this, [&store](int start, int delta) {
    store.setPanelSize(PanelSizePatch{{}, start - delta, {}});
  });
  connect(rightSplit_, &ui::SplitterHandle::resetRequested, this, [&store] {
    store.setPanelSize(PanelSizePatch{{}, model::defaultPanelSizes.right, {}});
  });
  places_[static_cast<int>(Place::RightPanel)] = placeBox(mainRow, "rightPanelPlace");
  row->addWidget(places_[static_cast<int>(Place::LeftPanel)]);
  row->addWidget(leftSplit_);
  row->addWidget(canvasArea_, 1);
  row->addWidget(rightSplit_);
  row->addWidget(places_[static_cast<int>(Place::RightPanel)]);
  column->addWidget(mainRow, 1);

  // The bottom table with its tabs, also at the interface zoom.
  bottom_ = new QWidget(this);
  bottom_->setObjectName("bottomTables");
  bottom_->setStyleSheet(frameStyle(ui::UiScale{}));
  auto* bottomCol = new QVBoxLayout(bottom_);
  bottomCol->setContentsMargins(0, 0, 0, 0);
  bottomCol->setSpacing(0);
  tableSplit_ = new ui::SplitterHandle(
      Qt::Vertical, "Table height", [this] { return static_cast<int>(s_.hub->state().panelSize.bottom); },
      this);
  connect(tableSplit_, &ui::SplitterHandle::sizeDragged, this, [&store](int start, int delta) {
    store.setPanelSize(PanelSizePatch{{}, {}, start - delta});
  });
  connect(tableSplit_, &ui::SplitterHandle::resetRequested, this, [&store] {
    store.setPanelSize(PanelSizePatch{{}, {}, model::defaultPanelSizes.bottom});
  });
  auto* tabStrip = new QWidget(bottom_);
  tabStrip->setObjectName("tableTabs");
  tabStrip->setAccessibleName("Tables");
  ui::markTabBlock(tabStrip);
  auto* tabRow = new QHBoxLayout(tabStrip);
  tabRow_ = tabRow;
  tabRow->setContentsMargins(8, 3, 8, 0);
  tabRow->setSpacing(2);
  opsTab_ = new QPushButton("Operations", tabStrip);
  quoteTab_ = new QPushButton("Quote", tabStrip);
  for (auto* b : {opsTab_, quoteTab_}) {
    b->setAccessibleName(b->text());
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    tabRow->addWidget(b);
  }
  tabRow->addStretch(1);
  connect(opsTab_, &QPushButton::clicked, this, [&store] { store.setBottomTab(BottomTab::Ops); });
  connect(quoteTab_, &QPushButton::clicked, this, [&store] { store.setBottomTab(BottomTab::Quote); });
  tables_ = new QStackedWidget(bottom_);
  places_[static_cast<int>(Place::OpsTable)] = placeBox(tables_, "opsTablePlace");
  places_[static_cast<int>(Place::QuoteTab)] = placeBox(tables_, "quoteTabPlace");
  tables_->addWidget(places_[static_cast<int>(Place::OpsTable)]);
  tables_->addWidget(places_[static_cast<int>(Place::QuoteTab)]);
  bottomCol->addWidget(tabStrip);
  bottomCol->addWidget(tables_, 1);
  column->addWidget(tableSplit_);
  column->addWidget(bottom_);

  // Until the canvas comes, the rendered page as a picture.
  picture_ = new PagePicture(
      *s_.session, [this] { choosePrints(); }, places_[static_cast<int>(Place::Canvas)]);
  setView(Place::Canvas, picture_);

  connect(s_.hub, &store::StoreHub::changed, this, &RootView::refreshStore);
  sessionToken_ = s_.session->subscribe([this] { refreshSession(); });
  ui::addMannerRule(this, ui::MannerStage::View, {QEvent::KeyPress},
                    [this](QObject* watched, QEvent* event) { return saveKey(watched, event); });
  refreshStore();
  refreshSession();
}

RootView::~RootView() {
  ui::dropMannerRules(this);
  // The dialogs belong to the window, which may outlive this view; they
  // hold on to the session, the store and the settings.
  delete choice_.data();
  delete terms_.data();
  delete welcome_.data();
  for (int i = 0; i < kPlaceCount; ++i) {
    if (isOverlayPlace(static_cast<Place>(i))) delete views_[i].data();
  }
  s_.session->unsubscribe(sessionToken_);
}

void RootView::setView(Place place, QWidget* view) {
  const int i = static_cast<int>(place);
  if (QWidget* old = views_[i]; old && old != view) {
    // Out of its place and out of sight now; deleted on the next turn, it
    // would otherwise share the place with the new view in the next frame
    // (the window's first frame, for the page picture the canvas replaces).
    old->hide();
    if (!isOverlayPlace(place)) places_[i]->layout()->removeWidget(old);
    old->deleteLater();
  }
  if (place == Place::Canvas && view != picture_) picture_ = nullptr;
  views_[i] = view;
  if (!view) return;
  if (place == Place::Canvas) ui::setFocusHome(view);
  if (isOverlayPlace(place)) {
    // A dialog of its own; shown while its store flag is set. An overlay
    // starts hidden and may have opened itself on that flag already.
    if (!qobject_cast<ui::ModalOverlay*>(view)) {
      view->setParent(this);
      view->hide();
    }
  } else {
    places_[i]->layout()->addWidget(view);
    view->show();
  }
  refreshStore();
}

QWidget* RootView::view(Place place) const { return views_[static_cast<int>(place)]; }

QWidget* RootView::placeWidget(Place place) const {
  return isOverlayPlace(place) ? const_cast<RootView*>(this) : places_[static_cast<int>(place)];
}

bool RootView::termsShown() const { return terms_ && terms_->isOpen(); }

bool RootView::overlayOpen() const { return ui::ModalOverlay::topmostOf(window()) != nullptr; }

bool RootView::questionOpen() const {
  return (choice_ && choice_->isOpen()) || (terms_ && terms_->isOpen()) || (welcome_ && welcome_->isOpen());
}

void RootView::choosePrints() {
  if (!s_.chooser) return;
  std::vector<FileToRead> files;
  for (const QString& path : s_.chooser->choosePrints(this)) files.push_back(printToRead(path));
  if (!files.empty()) s_.session->openPrintFilesAt(std::move(files), false);
}

void RootView::chooseQuote() {
  if (!s_.chooser) return;
  const QString path = s_.chooser->chooseQuote(this);
  if (!path.isEmpty()) openQuoteAt(path);
}

void RootView::openQuoteAt(const QString& path) {
  // A large file is read, not only parsed, beside the window.
  const QFileInfo info(path);
  s_.session->openQuoteFile(info.fileName().toStdString(), info.isFile() ? info.size() : 0,
                            [path] { return readChosenFile(path, ui::OpenedAs::Quote); });
}

void RootView::saveQuote() { s_.session->saveQuoteFile(); }

void RootView::applyZoom(double zoom) {
  if (zoom == zoom_) return;
  zoom_ = zoom;
  const ui::UiScale scale(zoom);
  // At zoom 1 the application's sheet holds; the kit's rules at another
  // zoom are set only then (setting a sheet costs start-up time).
  // Margins, gaps and fixed sizes follow the zoom as the text does; set
  // first, so the views that re-measure on the new sheet see the new zoom.
  ui::markSubtreeScale(top_, scale);
  ui::markSubtreeScale(bottom_, scale);
  tabRow_->setContentsMargins(scale.px(8), scale.px(3), scale.px(8), 0);
  tabRow_->setSpacing(scale.px(2));
  const QString sheet = (zoom == 1 ? QString() : ui::styleSheet(scale)) + frameStyle(scale);
  if (top_->styleSheet() != sheet) top_->setStyleSheet(sheet);
  if (bottom_->styleSheet() != sheet) bottom_->setStyleSheet(sheet);
  toolbar_->setIconPixels(scale.px(12 * 1.05));
}

void RootView::refreshStore() {
  const store::State& st = s_.hub->state();
  auto place = [this](Place p) { return places_[static_cast<int>(p)]; };
  place(Place::LeftPanel)->setVisible(st.panels.left);
  leftSplit_->setVisible(st.panels.left);
  place(Place::LeftPanel)->setFixedWidth(static_cast<int>(st.panelSize.left));
  place(Place::RightPanel)->setVisible(st.panels.right);
  rightSplit_->setVisible(st.panels.right);
  place(Place::RightPanel)->setFixedWidth(static_cast<int>(st.panelSize.right));
  bottom_->setVisible(st.panels.table);
  tableSplit_->setVisible(st.panels.table);
  // The table under its tabs is the stored height; the tabs come on top.
  tables_->setFixedHeight(static_cast<int>(st.panelSize.bottom));
  const bool quote = st.bottomTab == BottomTab::Quote;
  tables_->setCurrentIndex(quote ? 1 : 0);
  ui::setStyleProperty(opsTab_, "selected", !quote);
  ui::setStyleProperty(quoteTab_, "selected", quote);
  applyZoom(st.uiZoom);
  notice_->setMessage(st.notice);

  for (const auto& [overlayPlace, open] :
       {std::pair{Place::LibraryDialog, st.libraryOpen}, std::pair{Place::ReviewDialog, st.reviewOpen}}) {
    QWidget* dialog = views_[static_cast<int>(overlayPlace)];
    if (!dialog) continue;
    if (auto* overlay = qobject_cast<ui::ModalOverlay*>(dialog)) {
      if (open && !overlay->isOpen()) overlay->open();
      if (!open && overlay->isOpen()) overlay->close();
    } else {
      dialog->setVisible(open);
    }
  }
}

void RootView::refreshSession() {
  PrintSession& session = *s_.session;
  if (session.replacements() != replacementsSeen_) {
    replacementsSeen_ = session.replacements();
    // A new quote, or one opened: what had the keys belonged to the old
    // one, so they go to the print, unless already on it or on a box over
    // it (the material question of a fresh print). The window's own focus
    // is asked, as a chooser may hold the activation meanwhile.
    QWidget* focus = window()->focusWidget();
    QWidget* canvas = places_[static_cast<int>(Place::Canvas)];
    if (!(focus && canvas->isAncestorOf(focus))) ui::sendKeysToPrint(this);
  }
  error_->setMessage(session.error());
  const auto& reading = session.quoteReading();
  const auto& writing = session.quoteWriting();
  badge_->setText(reading
                      ? QString("Opening \"%1\"… Press Escape to stop.").arg(QString::fromStdString(*reading))
                  : writing ? QString("Saving \"%1\"…").arg(QString::fromStdString(*writing))
                            : QStringLiteral("Loading page..."));
  badge_->setVisible(session.busy() || writing);
  if (badge_->isVisible()) placeOverCanvas();
  // While a quote file is read, Escape lets it go, wherever the keys are in
  // the window, before anything else has it; a dialog or a list open over
  // the window closes with it first.
  if (reading && !readingKeys_) {
    readingKeys_ = new QObject(this);
    ui::addMannerRule(readingKeys_, ui::MannerStage::Gate, {QEvent::KeyPress, QEvent::ShortcutOverride},
                      [this](QObject* watched, QEvent* event) {
                        auto* target = qobject_cast<QWidget*>(watched);
                        auto* key = static_cast<QKeyEvent*>(event);
                        if (!target || target->window() != window() || key->key() != Qt::Key_Escape ||
                            key->modifiers() != Qt::NoModifier || overlayOpen() ||
                            QApplication::activePopupWidget()) {
                          return false;
                        }
                        event->accept();
                        if (event->type() == QEvent::KeyPress) s_.session->stopQuoteReading();
                        return true;
                      });
  } else if (!reading && readingKeys_) {
    ui::dropMannerRules(readingKeys_);
    readingKeys_->deleteLater();
    readingKeys_ = nullptr;
  }
  const auto& question = session.question();
  if (question) {
    if (!choice_) choice_ = new ChoiceDialog(this);
    if (!choice_->isOpen() || choice_->accessibleName() != QString::fromStdString(question->title)) {
      choice_->showRequest(*question, [this](int index) {
        if (index < 0) {
          s_.session->cancelQuestion();
        } else {
          s_.session->answer(static_cast<std::size_t>(index));
        }
      });
    }
  } else if (choice_ && choice_->isOpen()) {
    choice_->close();
  }
}

void RootView::placeOverCanvas() {
  badge_->adjustSize();
  badge_->move(8, canvasArea_->height() - badge_->height() - 8);
  badge_->raise();
}

void RootView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeOverCanvas();
}

void RootView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!started_) {
    started_ = true;
    startGates();
  }
}

void RootView::startGates() {
  if (!s_.settings) return;
  termsAccepted_ = termsAccepted(s_.settings->read(kTermsKey));
  firstRun_ = isFirstRun(model::isWelcomed(*s_.settings), model::loadCompanyName(*s_.settings),
                         model::loadShopRates(*s_.settings));
  // The welcome dialog waits under the terms.
  if (firstRun_) {
    welcome_ = new WelcomeDialog(this, *s_.settings, s_.hub->store());
    connect(welcome_, &ui::OverlayDialog::finished, this, [this] { firstRun_ = false; });
    welcome_->open();
  }
  if (!termsAccepted_) {
    terms_ = new TermsDialog(this);
    connect(terms_, &TermsDialog::acceptedTerms, this, [this] {
      termsAccepted_ = true;
      const std::int64_t now = s_.nowUtcMs ? s_.nowUtcMs() : 0;
      s_.settings->write(kTermsKey, termsRecordText(now));  // a failed write only asks again next time
    });
    connect(terms_, &TermsDialog::declinedTerms, this, [this] {
      if (s_.host) {
        s_.host->requestClose();
      } else {
        window()->close();
      }
    });
    terms_->open();
  }
}

bool RootView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == canvasArea_ && event->type() == QEvent::Resize) placeOverCanvas();
  return false;
}

bool RootView::saveKey(QObject* watched, QEvent* event) {
  auto* target = qobject_cast<QWidget*>(watched);
  if (!target || target->window() != window()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Ctrl+S (Cmd+S on a Mac), with or without Shift but never with Alt.
  const auto mods = key->modifiers();
  if (key->key() == Qt::Key_S && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
    // Only a question waiting for its answer holds the save back; the
    // library and the review are work on the quote like any panel.
    if (questionOpen() || key->isAutoRepeat()) return true;
    saveQuote();
    return true;
  }
  return false;
}

void RootView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    QWidget* focus = QApplication::focusWidget();
    if (ui::isLineBox(focus) && isAncestorOf(focus) && !ui::insideForm(focus)) {
      // The edit ends and the box gives up the keys; Tab goes on from it.
      ui::leaveBox(focus);
      event->accept();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

namespace {

QStringList localPaths(const QMimeData* data) {
  QStringList out;
  if (!data || !data->hasUrls()) return out;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) out << url.toLocalFile();
  }
  return out;
}

}  // namespace

void RootView::dragEnterEvent(QDragEnterEvent* event) {
  if (!overlayOpen() && !localPaths(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void RootView::dragMoveEvent(QDragMoveEvent* event) {
  if (!overlayOpen() && !localPaths(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void RootView::dropEvent(QDropEvent* event) {
  const QStringList paths = localPaths(event->mimeData());
  if (overlayOpen() || paths.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // Which files the drop opens is told by their names (and a plain file's
  // first bytes); only those are read.
  QMimeDatabase types;
  std::vector<DroppedName> names;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    const QMimeType type = info.isFile() ? types.mimeTypeForFile(info)
                                         : types.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    names.push_back({info.fileName().toStdString(), type.name().toStdString()});
  }
  const DropPlan plan = planDrop(names);
  if (plan.quoteFile) {
    openQuoteAt(paths[static_cast<qsizetype>(*plan.quoteFile)]);
    return;
  }
  std::vector<FileToRead> files;
  for (const std::size_t i : plan.prints) files.push_back(printToRead(paths[static_cast<qsizetype>(i)]));
  if (!files.empty()) s_.session->openPrintFilesAt(std::move(files), true);
}

}  // namespace quorrel::frame
