/*
 * Plays a user's session on a real MainWindow: an action finds a visible widget, scrolls it into
 * sight, sends it Qt input events and then settles, so queued work has run before the caller
 * looks. File dialogs do not open; Chooser and the save callback answer in their place, which is
 * why a path has to be offered before the click that asks for it. Opening a print also waits for
 * the reader, since the page arrives after the click. Actions on the print take page points and
 * map them through the canvas's current transform, while pagefacts finds such points in the
 * rendered page. Failure comes back as false, null or an empty optional, so callers can name the
 * step that stopped.
 */
#include "src/lib/testing/road_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/canvas/qt/print_canvas.h"
#include "app/frame/frame_rules.h"
#include "app/frame/print_session.h"
#include "app/frame/root_view.h"
#include "app/frame/steps_bar.h"
#include "app/model/settings.h"
#include "app/ui/disclosure.h"
#include "app/ui/dxf_import_flow.h"
#include "app/ui/elided_label.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/testing/window_input.h"
#include "app/ui/theme.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"

namespace quorrel::host::testing {

// Stands in for the file dialogs. An offered path goes before the answer callback and is used up
// by one request; with neither, the result is empty, as when a user cancels.
struct RoadDriver::Chooser : frame::FileChooser {
  QStringList choosePrints(QWidget*) override {
    // An empty answer has to become an empty list: a list holding one empty string would count as
    // one chosen file.
    if (prints.isEmpty() && answer) {
      const QString path = answer(QStringLiteral("print"));
      return path.isEmpty() ? QStringList{} : QStringList{path};
    }
    // The exchange hands the paths out and clears them, so a second request does not open the same
    // prints again.
    return std::exchange(prints, {});
  }
  QString chooseQuote(QWidget*) override {
    if (quote.isEmpty() && answer) return answer(QStringLiteral("quote"));
    return std::exchange(quote, {});
  }
  QString chooseFile(QWidget*, const QString& title, const QString& filter) override {
    // Kept before either way of answering, so the title is known even when the answer is empty.
    lastTitle = title;
    if (file.isEmpty() && answer) return answer(filter);
    return std::exchange(file, {});
  }
  QStringList prints;
  QString quote;
  QString file;
  QString lastTitle;
  FileAnswer answer;
};

// Builds the window with in-memory settings, so a run starts from the same state and leaves no
// stored settings behind. Terms and welcome are written first because the settings move into
// AppRoot, after which the local pointer is empty.
RoadDriver::RoadDriver(const QString& saveDir, int width, int height, std::function<std::int64_t()> clock,
                       bool welcomed)
    : window_(std::make_unique<MainWindow>()), saveDir_(saveDir) {
  ui::applyTheme(*qApp);
  // The proposed name is joined to the save folder: "/tmp/out" and "a.pdf" give "/tmp/out/a.pdf".
  // lastSaved_ is set when the path is asked for, before anything is written, so it does not prove
  // that a file exists.
  window_->setSaveDialog([this](QWidget*, const QString& proposed, const QString&, const QString&) {
    lastSaved_ = QDir(saveDir_).filePath(proposed);
    return lastSaved_;
  });
  auto settings = std::make_unique<model::MemorySettings>();
  settings->write(frame::kTermsKey, frame::termsRecordText(0));
  if (welcomed) model::markWelcomed(*settings);
  auto chooser = std::make_unique<Chooser>();
  // The raw pointer is taken before the move; AppRoot receives the chooser, and the driver keeps
  // this pointer to offer paths later.
  chooser_ = chooser.get();
  app_ = new AppRoot(*window_, std::move(settings), std::move(chooser), nullptr, std::move(clock));
  window_->setCentralWidget(app_);
  window_->resize(width, height);
  ui::testing::showActive(window_.get());
}

RoadDriver::~RoadDriver() { window_->destroy(); }

canvas::PrintCanvas& RoadDriver::canvas() { return *window_->findChild<canvas::PrintCanvas*>(); }

const print::PageRender& RoadDriver::page() const { return *app_->session().rendered(); }

std::string RoadDriver::hint() const {
  auto* bar = window_->findChild<frame::StepsBar*>();
  auto* label = bar ? bar->findChild<ui::ElidedLabel*>() : nullptr;
  return label ? label->text().toStdString() : std::string();
}

bool RoadDriver::waitForPage() {
  frame::PrintSession& session = app_->session();
  // Both conditions count: an idle reader may still show an older render. qWaitFor handles events
  // while it polls, so loading can go on; after 20 seconds it gives up.
  if (!QTest::qWaitFor([&] { return !session.busy() && session.renderIsCurrent(); }, 20000)) return false;
  settle();
  return true;
}

bool RoadDriver::waitForImports() {
  const ui::DxfImports& imports = app_->dxfImports();
  if (!QTest::qWaitFor([&] { return !imports.reading(); }, 60000)) return false;
  settle();
  return true;
}

bool RoadDriver::openPrints(const QStringList& paths) {
  // The paths are in place before the click, which makes the window ask for them. When the button
  // cannot be clicked, && returns at once instead of waiting for a page.
  chooser_->prints = paths;
  return click(QStringLiteral("Open print")) && waitForPage();
}

bool RoadDriver::openQuote(const QString& path) {
  chooser_->quote = path;
  return click(QStringLiteral("Open quote")) && waitForPage();
}

bool RoadDriver::offerFile(const QString& path) {
  chooser_->file = path;
  return QFileInfo::exists(path);
}

QString RoadDriver::lastChooserTitle() const { return chooser_->lastTitle; }

void RoadDriver::setFileAnswer(FileAnswer answer) { chooser_->answer = std::move(answer); }

bool RoadDriver::dropFiles(const QStringList& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const QString& p : paths) urls.push_back(QUrl::fromLocalFile(p));
  mime->setUrls(urls);
  QWidget* root = &app_->root();
  const bool taken = ui::testing::dropThrough(root, root->rect().center(), mime);
  // The drop gets a plain pointer and the data stays owned here, so it is deleted only once the
  // drop has been handled.
  delete mime;
  return taken && waitForPage();
}

namespace {

// The window first, then the popups it opened (they are windows of their own).
QList<QWidget*> roots(QWidget* within, QWidget* window) {
  // A given widget limits the search to itself. Otherwise the main window comes first, so its
  // control wins over one of the same name in a popup.
  if (within) return {within};
  QList<QWidget*> out{window};
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != window && w->isVisible()) out.push_back(w);
  }
  return out;
}

}  // namespace

// Searches root by root, name before text within each, so a text match in the main window beats a
// name match in a popup. A hidden name match does not end the search.
QPushButton* RoadDriver::button(const QString& nameOrText, QWidget* within) {
  for (QWidget* root : roots(within, window_.get())) {
    auto* b = ui::testing::findByAccessibleName<QPushButton>(root, nameOrText);
    if (b && b->isVisible()) return b;
    for (QPushButton* t : root->findChildren<QPushButton*>()) {
      if (t->text() == nameOrText && t->isVisible()) return t;
    }
  }
  return nullptr;
}

bool RoadDriver::click(const QString& nameOrText, QWidget* within) {
  return press(button(nameOrText, within));
}

bool RoadDriver::press(QWidget* w) {
  if (!w || !w->isVisible() || !w->isEnabled()) return false;
  scrollIntoView(w);
  ui::testing::clickThrough(w);
  settle();
  return true;
}

bool RoadDriver::openSection(const QString& title, const QString& inside) {
  // Checked first because a click on the header of an open section would fold it shut.
  if (button(inside)) return true;
  auto* header = ui::testing::findByAccessibleName<QToolButton>(window_.get(), title);
  if (!header || !header->isVisible()) return false;
  ui::testing::clickThrough(header);
  settle();
  return button(inside) != nullptr;
}

bool RoadDriver::tick(const QString& name, QWidget* within) {
  for (QWidget* root : roots(within, window_.get())) {
    auto* box = ui::testing::findByAccessibleName<QCheckBox>(root, name);
    if (!box || !box->isVisible() || !box->isEnabled()) continue;
    scrollIntoView(box);
    // Aims at the square at the left end: a box 200 wide and 20 high is clicked at (10, 10). Its
    // centre, (100, 10), could lie past a short label, where a QCheckBox does not react. The click
    // toggles, so ticking twice unticks.
    ui::testing::clickThrough(box, QPoint(box->height() / 2, box->height() / 2));
    settle();
    return true;
  }
  return false;
}

QLineEdit* RoadDriver::box(const QString& name, QWidget* within) {
  for (QWidget* root : roots(within, window_.get())) {
    auto* e = ui::testing::findByAccessibleName<QLineEdit>(root, name);
    if (e && e->isVisible()) return e;
    for (QLineEdit* named : root->findChildren<QLineEdit*>(name)) {
      if (named->isVisible()) return named;
    }
  }
  return nullptr;
}

// The order matters: the suggestion list is closed before Enter, which could otherwise go to the
// list instead of the box.
bool RoadDriver::type(const QString& name, const QString& text, bool enter, QWidget* within) {
  QLineEdit* e = box(name, within);
  if (!e || !e->isEnabled()) return false;
  // Only for boxes in the main window; activating it for a box in another window would take the
  // focus away from that one.
  if (e->window() == window_.get()) activate();
  scrollIntoView(e);
  ui::testing::typeInto(e, text);
  closeCompletions(e);
  if (enter) ui::testing::keyThrough(e, Qt::Key_Return);
  settle();
  return true;
}

bool RoadDriver::typeHere(const QString& text, bool enter) {
  // The window's focus child: offscreen, a closed popup can leave the
  // window without activation, so the application may report no focus.
  auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget() ? QApplication::focusWidget()
                                                                 : window_->focusWidget());
  if (!e) return false;
  ui::testing::typeInto(e, text);
  closeCompletions(e);
  if (enter) ui::testing::keyThrough(e, Qt::Key_Return);
  settle();
  return true;
}

void RoadDriver::activate() {
  // A popup that closed offscreen can leave no window active; a user's
  // window is active when they type, and the views read focus from it.
  if (QApplication::activePopupWidget() || QApplication::activeWindow() == window_.get()) return;
  QApplication::setActiveWindow(window_.get());
  window_->activateWindow();
  (void)QTest::qWaitForWindowActive(window_.get(), 1000);
}

void RoadDriver::scrollIntoView(QWidget* w) {
  // As a user scrolls to it: a click lands on whatever the window shows there.
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(p);
    // The walk goes from the innermost area outwards, so nested areas each bring the widget into
    // view. The ancestor test leaves out widgets that belong to the area but not to its scrolled
    // content.
    if (area && area->widget() && area->widget()->isAncestorOf(w)) area->ensureWidgetVisible(w, 4, 4);
  }
  settle();
}

void RoadDriver::closeCompletions(QWidget* box) {
  // Keys typed straight into a box pass its completion list by, which a
  // user's keys would go through; Escape closes it and keeps the text.
  QWidget* popup = QApplication::activePopupWidget();
  // A popup that contains the box is left open, since Escape would close the very window being
  // typed into.
  if (popup && !popup->isAncestorOf(box)) ui::testing::keyThrough(popup, Qt::Key_Escape);
}

bool RoadDriver::pickRow(const QString& listName, const QString& text) {
  for (QWidget* root : roots(nullptr, window_.get())) {
    auto* list = ui::testing::findByAccessibleName<QListWidget>(root, listName);
    if (!list || !list->isVisible()) continue;
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      // Matches part of the text and takes the first hit, so "6 mm" would pick a "16 mm" row
      // standing above it. Callers need a text that singles out the row.
      if (!item->text().contains(text)) continue;
      // Scrolling comes before the rectangle is read, because visualItemRect is in viewport
      // coordinates and changes as the list scrolls.
      list->scrollToItem(item);
      ui::testing::clickThrough(list->viewport(), list->visualItemRect(item).center());
      settle();
      return true;
    }
  }
  return false;
}

void RoadDriver::key(int key, int modifiers) {
  ui::testing::keyThrough(window_.get(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
  settle();
}

namespace {

QPointF viewPoint(canvas::PrintCanvas& c, Point p) {
  const Point v = c.controller().transform().toView(p);
  return {v.x, v.y};
}

}  // namespace

void RoadDriver::clickPage(Point p) {
  canvas::PrintCanvas& c = canvas();
  const QPointF at = viewPoint(c, p);
  // The move comes first, as with a real mouse, so the canvas knows the pointer's place before the
  // press. On release the left button is the one that changed, and none is still held.
  ui::testing::mouseThrough(&c, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  ui::testing::mouseThrough(&c, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  ui::testing::mouseThrough(&c, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  settle();
}

void RoadDriver::hoverPage(Point p) {
  canvas::PrintCanvas& c = canvas();
  ui::testing::mouseThrough(&c, QEvent::MouseMove, viewPoint(c, p), Qt::NoButton, Qt::NoButton);
  settle();
}

void RoadDriver::wheelPage(Point p, int notches) {
  canvas::PrintCanvas& c = canvas();
  const QPointF at = viewPoint(c, p);
  ui::testing::wheelThrough(&c, at.toPoint(), notches);
  settle();
}

void RoadDriver::dragPage(Point from, Point to) {
  canvas::PrintCanvas& c = canvas();
  const QPointF a = viewPoint(c, from);
  const QPointF b = viewPoint(c, to);
  ui::testing::mouseThrough(&c, QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
  ui::testing::mouseThrough(&c, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
  // Four even moves with the button held, the last one on the end point: from (10, 10) to (50, 30)
  // they go through (20, 15), (30, 20), (40, 25) and (50, 30).
  for (int i = 1; i <= 4; ++i) {
    ui::testing::mouseThrough(&c, QEvent::MouseMove, a + (b - a) * (i / 4.0), Qt::NoButton, Qt::LeftButton);
  }
  ui::testing::mouseThrough(&c, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
  settle();
}

void RoadDriver::settle(int ms) {
  QApplication::processEvents();
  if (ms > 0) QTest::qWait(ms);
  // The second pass handles events that the first pass or the wait has queued.
  QApplication::processEvents();
}

void openEveryFold(QWidget* window) {
  // A fold inside a closed one is not visible and may need a later round. The limit of three also
  // ends the loop if a header's click does not open its fold.
  for (int round = 0; round < 3; ++round) {
    bool opened = false;
    for (ui::FoldingBlock* fold : window->findChildren<ui::FoldingBlock*>()) {
      if (fold->isVisible() && !fold->isOpen() && fold->header()->isEnabled()) {
        fold->header()->click();
        opened = true;
      }
    }
    if (!opened) break;
    RoadDriver::settle();
  }
}

std::string RoadDriver::where(const QWidget* w) {
  if (!w) return "nowhere";
  std::string s = w->metaObject()->className();
  if (!w->accessibleName().isEmpty()) s += " \"" + w->accessibleName().toStdString() + "\"";
  if (auto* line = qobject_cast<const QLineEdit*>(w)) s += " holding \"" + line->text().toStdString() + "\"";
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) s += " \"" + b->text().toStdString() + "\"";
  return s;
}

void RoadDriver::shot(QWidget* window, const QString& name) {
  // Without the variable it returns before the 100 ms wait, so ordinary runs are not slowed.
  const QByteArray dir = qgetenv("QUORREL_SHOTS");
  if (dir.isEmpty()) return;
  settle(100);
  QDir().mkpath(QString::fromLocal8Bit(dir));
  window->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

namespace pagefacts {

const geometry::PrintLine* largestCircle(const print::PageRender& page) {
  const geometry::PrintLine* best = nullptr;
  for (const auto& l : page.lines) {
    // The strict comparison keeps the first of equal circles. The result points into page.lines
    // and lasts only as long as they do.
    if (l.circle && (!best || l.circle->r > best->circle->r)) best = &l;
  }
  return best;
}

std::vector<geometry::PrintCircle> circlesOfRadius(const print::PageRender& page, double r) {
  std::vector<geometry::PrintCircle> out;
  for (const auto& l : page.lines) {
    // The band is relative: for a radius of 10, 9.9 passes and 10.3 does not. A circle drawn
    // twice, with centres less than 0.5 page units apart, counts once.
    if (!l.circle || std::abs(l.circle->r - r) > 0.02 * r) continue;
    const bool seen = std::any_of(out.begin(), out.end(), [&](const geometry::PrintCircle& c) {
      return std::hypot(c.c.x - l.circle->c.x, c.c.y - l.circle->c.y) < 0.5;
    });
    if (!seen) out.push_back(*l.circle);
  }
  return out;
}

std::optional<geometry::PrintCircle> holeOfCount(const print::PageRender& page,
                                                 const geometry::PrintCircle& within, std::size_t count) {
  std::optional<geometry::PrintCircle> best;
  for (const auto& l : page.lines) {
    if (!l.circle || (best && l.circle->r >= best->r)) continue;
    const auto same = circlesOfRadius(page, l.circle->r);
    const auto inside = std::count_if(same.begin(), same.end(), [&](const geometry::PrintCircle& c) {
      // The whole circle must fit: with an outer radius of 50, a hole of radius 3 fits at distance
      // 46 (49) but not at 48 (51). The outer circle never counts itself, as 0 + 50 is not below
      // 50.
      return std::hypot(c.c.x - within.c.x, c.c.y - within.c.y) + c.r < within.r;
    });
    // The size must occur exactly count times on the whole page as well as inside, so four holes
    // with a fifth like them elsewhere are turned down.
    if (static_cast<std::size_t>(inside) == count && same.size() == count) best = l.circle;
  }
  return best;
}

std::optional<records::PageBox> straightOutlineInside(const print::PageRender& page,
                                                      const geometry::PrintCircle& within,
                                                      double strokeWidth) {
  std::optional<records::PageBox> box;
  for (const auto& l : page.lines) {
    if (l.circle || l.dashed || std::abs(l.w - strokeWidth) > 0.05) continue;
    // Testing the points is enough for straight lines: a circle is convex, so a segment between
    // two inside points stays inside.
    const bool inside = std::all_of(l.pts.begin(), l.pts.end(), [&](Point p) {
      return std::hypot(p.x - within.c.x, p.y - within.c.y) < within.r;
    });
    if (!inside) continue;
    for (Point p : l.pts) {
      // The first point seeds the box; starting from zeros would stretch it to the page origin.
      if (!box) box = records::PageBox{p.x, p.y, p.x, p.y};
      box->x0 = std::min(box->x0, p.x);
      box->y0 = std::min(box->y0, p.y);
      box->x1 = std::max(box->x1, p.x);
      box->y1 = std::max(box->y1, p.y);
    }
  }
  return box;
}

std::optional<std::pair<Point, Point>> darkEnds(const print::PageRender& page, Point a, Point b) {
  const QImage& img = page.canvas;
  if (img.isNull() || !(page.width > 0)) return std::nullopt;
  const double px = img.width() / page.width;
  // About one sample per pixel: an image 2000 wide for a page 1000 wide gives px = 2, so 300 units
  // take 600 steps. Ends closer than a pixel give 0 steps, and only a is sampled.
  const int steps = static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) * px);
  std::optional<Point> first, last;
  for (int i = 0; i <= steps; ++i) {
    const double t = steps ? static_cast<double>(i) / steps : 0;
    const Point p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    const int x = static_cast<int>(p.x * px), y = static_cast<int>(p.y * px);
    // Samples off the image or lighter than grey 110 are passed over, so gaps between dark pixels
    // do not end the search. A single dark sample is returned as both ends.
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height() || qGray(img.pixel(x, y)) > 110) continue;
    if (!first) first = p;
    last = p;
  }
  if (!first) return std::nullopt;
  return std::pair{*first, *last};
}

}  // namespace pagefacts

}  // namespace quorrel::host::testing
