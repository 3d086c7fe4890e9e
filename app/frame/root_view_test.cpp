#include "app/frame/root_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <deque>

#include "app/frame/chrome.h"
#include "app/frame/frame_rules.h"
#include "app/frame/testing/fake_print_service.h"
#include "app/ui/buttons.h"
#include "app/ui/fields.h"
#include "app/ui/overlay.h"
#include "app/ui/splitter_handle.h"
#include "app/ui/testing/odd_files.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"

namespace quorrel::frame {
namespace {

using testing::bytesOf;
using testing::FakeService;
using ui::testing::findByAccessibleName;

// Counts what the window asks of its host and does nothing else. The close guard is dropped, so
// `closeRequests` shows that a close was asked for, not that a guard let it through.
class FakeHost : public ui::HostBridge {
 public:
  // Only the name is kept; the bytes are ignored, so these tests show that a save happened and
  // under which name, not what was written.
  ui::SaveResult saveFile(const std::string& name, const std::vector<std::uint8_t>&) override {
    saves.push_back(name);
    return answer;
  }
  void minimize() override { ++minimizes; }
  void toggleMaximize() override { ++maximizes; }
  void requestClose() override { ++closeRequests; }
  void destroy() override {}
  void startDragging() override { ++drags; }
  void setCloseGuard(std::function<bool()>) override {}

  std::vector<std::string> saves;
  ui::SaveResult answer = ui::SaveResult::Saved;
  int closeRequests = 0;
  int minimizes = 0;
  int maximizes = 0;
  int drags = 0;
};

// Cancels every choice of prints, and cancels the quote choice too until a test sets `quote`.
// Other files fall to the base class's `chooseFile`.
class NoChooser : public FileChooser {
 public:
  QStringList choosePrints(QWidget*) override { return {}; }
  QString chooseQuote(QWidget*) override { return quote; }
  QString quote;  // the quote file chosen; none when empty
};

// Builds the whole window anew for each test. With `acceptedTerms` the terms record and the
// welcome mark are written before `build()`, because the root decides from the settings whether to
// open those dialogs, and an open one would swallow the test's input.
struct RootTest : ::testing::Test {
  explicit RootTest(bool acceptedTerms = true) {
    if (acceptedTerms) {
      f.settings.write(kTermsKey, termsRecordText(0));
      model::markWelcomed(f.settings);
    }
    // Saves go through the host's `saveMadeFile`, which takes a function that makes the bytes
    // rather than the bytes themselves. The tests then look for the name in `host.saves`.
    hooks.saveFile = [this](const std::string& n, std::function<std::vector<std::uint8_t>()> make) {
      return static_cast<ui::HostBridge&>(host).saveMadeFile(n, std::move(make));
    };
    hooks.requestClose = [this] { host.requestClose(); };
    build();
  }
  // The session and the root over the fixture's store, shown with the focus.
  void build() {
    // The session is given `hooks` here, so a test that changes a hook must drop the root and call
    // `build()` again. Dropping the root first matters: this assignment destroys the old session,
    // to which a living root would still point.
    session = std::make_unique<PrintSession>(f.s(), service, hooks);
    RootServices s;
    s.hub = &f.h();
    s.session = session.get();
    s.settings = &f.settings;
    s.materials = &f.materials;
    s.host = &host;
    s.chooser = &chooser;
    // A fixed clock, 2026-12-14 08:30:00.042 UTC, so that the time in the terms record can be
    // compared as exact text.
    s.nowUtcMs = [] { return std::int64_t{1797237000042}; };
    root = std::make_unique<RootView>(s);
    root->resize(1200, 800);
    // Several tests depend on keyboard focus, which widgets get only in an active window, so a
    // window that fails to become active is reported here.
    EXPECT_TRUE(ui::testing::showActive(root.get()));
  }
  // The root goes first because it holds a pointer to the session and would otherwise outlive it.
  ~RootTest() override {
    root.reset();
    session.reset();
  }

  // Looks a widget up by its accessible name, so the tests also pin the names a screen reader
  // gets. Null when there is none, hence the checks before use.
  template <class T = QWidget>
  T* find(const QString& name) {
    return findByAccessibleName<T>(root.get(), name);
  }
  // Adds one sketch, enough for `hasWork` to be true, so that "New" asks before it throws the
  // quote away.
  void addWork() { f.s().addSketch(1, store::testing::boxShape({0, 0}, {5, 5})); }
  void drag(QWidget* handle, QPoint by) {
    // The points are taken in window coordinates because the handle moves with the drag. Measured
    // from the handle itself, the release point would shift by the distance already moved.
    const auto [window, at] = ui::testing::windowPoint(handle, handle->rect().center());
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseMove(window, at + by);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at + by);
    // Lets the layout that follows the new size run before the caller measures anything.
    QApplication::processEvents();
  }
  // Drops at the middle of the root and tells whether the drop was taken. Empty `urls` or `text`
  // are left out of the data, so a text-only drag carries no list of files at all.
  bool sendDrop(const QList<QUrl>& urls, const QString& text = {}) {
    QMimeData data;
    if (!urls.isEmpty()) data.setUrls(urls);
    if (!text.isEmpty()) data.setText(text);
    return ui::testing::dropThrough(root.get(), root->rect().center(), &data);
  }

  // Members are destroyed in reverse order, so the store, service, host, chooser and hooks,
  // declared before the session and the root, outlive both of them.
  ui::testing::StoreHubFixture f;
  FakeService service;
  FakeHost host;
  NoChooser chooser;
  SessionHooks hooks;
  std::unique_ptr<PrintSession> session;
  std::unique_ptr<RootView> root;
};

// Drags each splitter a little, then far past each end. The right panel and the table grow against
// the axis: from its default of 170 the table goes to 220 when dragged 50 up, and 400 down would
// give -230, which is held at the least height, 70.
TEST_F(RootTest, SplittersDragClampAndReset) {
  struct Case {
    const char* label;
    QPoint by;
    // A pointer to the member of `PanelSizes` the handle changes, so one loop can check three
    // different sizes.
    double model::PanelSizes::*field;
    double expected;
  };
  const Case cases[] = {
      {"Left panel width", {40, 0}, &model::PanelSizes::left, 224},
      {"Left panel width", {-500, 0}, &model::PanelSizes::left, 120},
      {"Left panel width", {900, 0}, &model::PanelSizes::left, 420},
      {"Right panel width", {-30, 0}, &model::PanelSizes::right, 266},
      {"Right panel width", {700, 0}, &model::PanelSizes::right, 150},
      {"Right panel width", {-900, 0}, &model::PanelSizes::right, 520},
      {"Table height", {0, -50}, &model::PanelSizes::bottom, 220},
      {"Table height", {0, 400}, &model::PanelSizes::bottom, 70},
      {"Table height", {0, -900}, &model::PanelSizes::bottom, 600},
  };
  for (const auto& c : cases) {
    auto* handle = find<ui::SplitterHandle>(c.label);
    ASSERT_TRUE(handle) << c.label;
    // The double-click puts the size back to its default, so each case starts from the same value
    // whatever the last one left.
    QTest::mouseDClick(handle, Qt::LeftButton);
    drag(handle, c.by);
    EXPECT_EQ(f.st().panelSize.*c.field, c.expected) << c.label << " " << c.by.x() << "," << c.by.y();
    QTest::mouseDClick(handle, Qt::LeftButton);
    EXPECT_EQ(f.st().panelSize.*c.field, model::defaultPanelSizes.*c.field) << c.label;
  }
  QApplication::processEvents();
  // The sizes checked in the loop are the stored ones; from here on the widgets themselves are
  // measured, to show that the layout follows the store.
  EXPECT_EQ(root->findChild<QWidget*>("leftPanelPlace")->width(), 184);
  // The stored height is the table's own, under its tabs.
  EXPECT_EQ(root->findChild<QWidget*>("opsTablePlace")->height(), 170);
  EXPECT_EQ(root->findChild<QWidget*>("bottomTables")->height(),
            170 + root->findChild<QWidget*>("tableTabs")->height());
}

// With all three panels off the canvas must be exactly as wide as the root, so the splitter
// handles may leave no strip behind either.
TEST_F(RootTest, HiddenPanelsLeaveTheCanvasAlone) {
  for (auto p : {store::PanelName::Left, store::PanelName::Right, store::PanelName::Table})
    f.s().togglePanel(p);
  QApplication::processEvents();
  EXPECT_FALSE(root->findChild<QWidget*>("leftPanelPlace")->isVisible());
  EXPECT_FALSE(root->findChild<QWidget*>("bottomTables")->isVisible());
  EXPECT_FALSE(find<ui::SplitterHandle>("Table height")->isVisible());
  auto* canvas = root->findChild<QWidget*>("canvasArea");
  EXPECT_EQ(canvas->width(), root->width());
  EXPECT_TRUE(find("Layers")->isVisible()) << "the toggles stay to bring the panels back";
}

TEST_F(RootTest, AViewReplacedInItsPlaceLeavesItAtOnce) {
  // The page picture holds the canvas place until the canvas comes: the
  // canvas fills the place in the very next layout, with no turn of the
  // event loop for the picture's deletion.
  auto* place = root->findChild<QWidget*>("canvasPlace");
  QWidget* picture = root->view(Place::Canvas);
  ASSERT_TRUE(picture && place);
  auto* canvas = new QWidget;
  root->setView(Place::Canvas, canvas);
  EXPECT_FALSE(picture->isVisible());
  // Lays the place out by hand without running the event loop. A picture still in the layout,
  // waiting for its deletion, would take part of the room and the canvas would not fill the place.
  place->layout()->activate();
  EXPECT_EQ(canvas->geometry(), place->contentsRect());
}

// Enter takes the focus out of a field that stands by itself, while saving with Ctrl+S must leave
// the focus where it is so that typing can go on.
TEST_F(RootTest, EnterLeavesALoneFieldAndCtrlSSaves) {
  auto* panel = new QWidget;
  auto* field = new QLineEdit(panel);
  field->setAccessibleName("Depth");
  root->setView(Place::LeftPanel, panel);
  QApplication::processEvents();
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_FALSE(field->hasFocus());

  field->setFocus();
  // On Windows, AltGr reaches the program as Ctrl+Alt, so this chord can be the typing of a
  // character and must not save.
  QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(host.saves.empty()) << "Ctrl+Alt+S does nothing";
  QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(host.saves.size(), 1u);
  EXPECT_EQ(host.saves[0], "quote.qplan");
  QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(host.saves.size(), 2u) << "either letter case";
  EXPECT_TRUE(field->hasFocus());
}

// Ctrl+S has to work while the keyboard is inside either overlay, unlike under an open question,
// where it is swallowed.
TEST_F(RootTest, CtrlSSavesUnderTheLibraryAndTheReview) {
  for (const Place place : {Place::LibraryDialog, Place::ReviewDialog}) {
    auto* dialog = new ui::ModalOverlay(root.get());
    auto* field = new QLineEdit(dialog->sheet());
    // The view goes into its place before the store flag is set, since it is the flag that makes
    // the root open the view it holds.
    root->setView(place, dialog);
    if (place == Place::LibraryDialog) {
      f.s().setLibraryOpen(true);
    } else {
      f.s().setReviewOpen(true);
    }
    ASSERT_TRUE(dialog->isOpen());
    field->setFocus();
    const std::size_t before = host.saves.size();
    ui::testing::keyThrough(field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(host.saves.size(), before + 1) << static_cast<int>(place);
    // Both flags are cleared so that the library is closed again before the review is opened in
    // the next round.
    f.s().setLibraryOpen(false);
    f.s().setReviewOpen(false);
  }
}

// While the question waits, each way into the window is tried in turn: the save key, toolbar and
// splitter clicks, and a dropped print. None may save or open anything, and Cancel must leave the
// work in place.
TEST_F(RootTest, AnOpenQuestionSwallowsKeysClicksAndDrops) {
  addWork();
  find<QPushButton>("New")->click();
  ASSERT_TRUE(session->question());
  auto* dialog = root->findChild<ChoiceDialog*>();
  ASSERT_TRUE(dialog && dialog->isOpen());
  EXPECT_EQ(dialog->accessibleName(), "Start a new quote?");

  QTest::keyClick(root.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(host.saves.empty());
  QTest::mouseClick(find<QPushButton>("Open print"), Qt::LeftButton);
  QTest::mouseClick(find<ui::SplitterHandle>("Left panel width"), Qt::LeftButton);
  QTemporaryDir dir;
  EXPECT_FALSE(sendDrop({QUrl::fromLocalFile(dir.filePath("x.pdf"))}));
  EXPECT_TRUE(service.opens.empty());

  // Cancel changes nothing.
  QTest::mouseClick(findByAccessibleName<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
  EXPECT_FALSE(session->question());
  EXPECT_FALSE(dialog->isOpen());
  EXPECT_TRUE(hasWork(f.st()));
}

// Text and web addresses are turned down as a whole. In a mixed drop the unknown kind is passed
// over and the print still opens, so two dropped files give one open.
TEST_F(RootTest, DropsOpenLocalFilesOnly) {
  EXPECT_FALSE(sendDrop({}, "some text")) << "a text drag is left alone";
  EXPECT_FALSE(sendDrop({QUrl("https://example.com/a.pdf")}));
  QTemporaryDir dir;
  const QString pdfPath = dir.filePath("bracket.pdf");
  QFile file(pdfPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("%PDF-1.4 fake");
  file.close();
  EXPECT_TRUE(sendDrop({QUrl::fromLocalFile(dir.filePath("notes.docx")), QUrl::fromLocalFile(pdfPath)}));
  ASSERT_EQ(service.opens.size(), 1u);
  // A drop only starts the opening; the store gets the print's name once the service has finished.
  service.settle();
  EXPECT_EQ(f.st().pdfName, "bracket.pdf");
}

// A drop reads only the files it opens, and only plain ones within their
// bound: a pipe among the dropped files holds nothing up, and a pipe, a
// device or a file far too large that the drop would open gets its message.
TEST_F(RootTest, DropsReadOnlyThePlainFilesTheyOpen) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("bracket.pdf");
  ASSERT_TRUE(ui::testing::makeSparseFile(pdf, 100));
  const QStringList pipes = {dir.filePath("notes.txt"), dir.filePath("fifo.pdf"), dir.filePath("fifo.qplan")};
  for (const QString& pipe : pipes) ASSERT_TRUE(ui::testing::makePipe(pipe));
  // One gibibyte is over both limits, 256 MB for prints and 512 MB for quotes. A sparse file
  // reports that size without taking the space on disk.
  ASSERT_TRUE(ui::testing::makeSparseFile(dir.filePath("huge.pdf"), qint64{1} << 30));
  ASSERT_TRUE(ui::testing::makeSparseFile(dir.filePath("huge.qplan"), qint64{1} << 30));
  // Set up once the pipes exist and before the first drop, so it covers all the drops below; the
  // last line of the test asks it whether a pipe was waited on.
  const ui::testing::PipeWatch watch(pipes);

  EXPECT_TRUE(sendDrop({QUrl::fromLocalFile(pipes[0]), QUrl::fromLocalFile(pdf)}));
  EXPECT_EQ(service.opens.size(), 1u) << "the print opens; the pipe beside it is not read";
  // Settling also empties `service.opens`, which the loop below needs: there an empty list means
  // that the refused file never reached the service.
  service.settle();
  EXPECT_FALSE(session->error());

  const struct Case {
    const char* name;
    const char* error;
  } cases[] = {
      {"fifo.pdf", "Could not open \"fifo.pdf\". It is a pipe, a device or a folder, not a file."},
      {"fifo.qplan", "Could not open \"fifo.qplan\". It is a pipe, a device or a folder, not a file."},
      {"huge.pdf", "Could not open \"huge.pdf\". A print file can be at most 256 MB."},
      {"huge.qplan", "Could not open \"huge.qplan\". A quote file can be at most 512 MB."},
  };
  for (const Case& c : cases) {
    // A refused file must leave the quote as it was, so the project's fields are compared before
    // and after each drop.
    const store::ProjectFields before = f.st().snapshot();
    EXPECT_TRUE(sendDrop({QUrl::fromLocalFile(dir.filePath(c.name))})) << c.name;
    EXPECT_TRUE(service.opens.empty()) << c.name;
    EXPECT_EQ(session->error(), c.error);
    EXPECT_EQ(root->findChild<MessageBar*>("errorBar")->text(), c.error);
    EXPECT_TRUE(f.st().snapshot() == before) << c.name;
  }
  EXPECT_FALSE(watch.waited()) << "a pipe was opened and the window waited on it";
}

// Hands the session broken bytes directly, with no file on disk. `{not json` cannot be parsed,
// while `[]` is valid JSON but no quote, and both get the same message.
TEST_F(RootTest, BadFilesShowTheirMessageInTheErrorBar) {
  session->openQuoteFile({"broken.qplan", "", bytesOf("{not json")});
  auto* bar = root->findChild<MessageBar*>("errorBar");
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->text(), "\"broken.qplan\" is not a Quorrel quote file.");
  session->openQuoteFile({"two.qplan", "", bytesOf("[]")});
  EXPECT_EQ(bar->text(), "\"two.qplan\" is not a Quorrel quote file.") << "a new error replaces the old";
  f.s().setNotice(std::string("A notice"));
  QApplication::processEvents();
  EXPECT_TRUE(root->findChild<MessageBar*>("noticeBar")->isVisible()) << "errors and notices show together";
  // Dismissing has to clear the source as well as hide the bar: the error lives in the session and
  // the notice in the store, and either would show again if it stayed there.
  find<QPushButton>("Dismiss the error")->click();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(session->error());
  find<QPushButton>("Dismiss the notice")->click();
  EXPECT_FALSE(f.st().notice);
}

TEST_F(RootTest, BusyShowsTheBadgeAndDisablesTheTabs) {
  session->addPart();
  session->openPrintFile(testing::pdf("a.pdf"));
  // Finishes the opening but not the drawing of the page, which holds the session in its busy
  // state until `settle()` below.
  service.finishOpen();
  auto* badge = root->findChild<QLabel*>("loadingBadge");
  EXPECT_TRUE(badge->isVisible());
  EXPECT_EQ(badge->text(), "Loading page...");
  EXPECT_FALSE(find<QPushButton>("+ Add part")->isEnabled());
  service.settle();
  EXPECT_FALSE(badge->isVisible());
  EXPECT_TRUE(find<QPushButton>("+ Add part")->isEnabled());
}

// The darkest ink of a widget as drawn.
int darkestInk(QWidget* w) {
  const QImage image = w->grab().toImage();
  // Lightness runs from 0 for black to 255 for white, so a lower result means darker ink, and a
  // blank white widget gives 255.
  int darkest = 255;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, image.pixelColor(x, y).lightness());
  }
  return darkest;
}

// Under each part's tab only its own drawing shows: while its page draws
// nothing of the part left behind stays in sight, the tabs it cannot take
// are faded, and a page that fails says so over its own print, with no
// invitation to open one.
TEST_F(RootTest, EachPartTabShowsItsOwnPage) {
  // The fading of disabled tabs is measured from pixels further down, so the theme has to be
  // applied before anything is drawn.
  ui::applyTheme(*qApp);
  session->openPrintFile(testing::pdf("alpha.pdf"));
  service.settle();
  session->addPart();
  session->openPrintFile(testing::pdf("beta.pdf"));
  service.settle();
  // Kept to tell the two drawings apart: after the switch to "alpha" the session may no longer
  // hand out this one.
  const auto betaPage = session->rendered();
  ASSERT_TRUE(betaPage);
  auto* invitation = find<QPushButton>("Open a print to start");
  ASSERT_TRUE(invitation);
  auto* beta = find<QPushButton>("beta");
  ASSERT_TRUE(beta);
  auto* betaLabel = beta->findChild<QWidget*>("tabTitle");
  ASSERT_TRUE(betaLabel);
  QTest::mouseClick(find<QPushButton>("alpha"), Qt::LeftButton);
  ASSERT_TRUE(session->busy());
  EXPECT_NE(session->rendered(), betaPage) << "the other part's drawing shows under this tab";
  EXPECT_FALSE(session->rendered());
  EXPECT_FALSE(invitation->isVisible());
  EXPECT_FALSE(beta->isEnabled());
  // Measured now, while the tab is disabled, and compared at the end with the same label once it
  // is enabled again.
  const int inkBusy = darkestInk(betaLabel);

  // Going back to a part opens its print again and then draws the page. The opening succeeds and
  // only the drawing fails, so the part still has a print and must not invite the user to open
  // one.
  service.finishOpen();
  service.failRender(PrintService::PastBudget::No);
  EXPECT_FALSE(session->busy());
  EXPECT_EQ(session->error(), pageDrawError(1));
  EXPECT_FALSE(session->rendered());
  EXPECT_FALSE(invitation->isVisible()) << "an open print is offered to be opened";
  ASSERT_TRUE(beta->isEnabled());
  // Faded text is lighter. If the enabled label's darkest pixel is 60, the busy one has to be
  // above 100; the margin keeps small drawing differences from passing as a fade.
  EXPECT_GT(inkBusy, darkestInk(betaLabel) + 40) << "a tab that cannot be taken is not faded";
}

// A quote file that takes longer than a moment to read holds the window no
// moment: "Open quote" answers at once, the window says what it opens, and
// Escape lets it go, leaving the quote in the window as it was.
TEST_F(RootTest, ALargeQuoteFileOpensBesideTheWindowAndEscapeLetsItGo) {
  // Holds each reading as a pair, the work and what follows it, instead of running it. The test
  // thereby decides when a reading ends, even after it was given up.
  std::deque<std::pair<std::function<void()>, std::function<void()>>> aside;
  hooks.aside = [&](std::function<void()> work, std::function<void()> done) {
    aside.emplace_back(std::move(work), std::move(done));
  };
  // The session already built has the old hooks, so the window is built again to take up the new
  // one. The root goes first because it points to that session.
  root.reset();
  build();
  QTemporaryDir dir;
  chooser.quote = dir.filePath("big.qplan");
  {
    // The inner block closes the file at its end, so all the bytes are on disk before "Open quote"
    // is clicked.
    const InFile quote = testing::bigQuote("big.qplan", f.s().toProject(), "big.pdf");
    QFile file(chooser.quote);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(quote.bytes->data()), static_cast<qint64>(quote.bytes->size()));
  }
  auto* badge = root->findChild<QLabel*>("loadingBadge");
  // The address of the parts list is compared later, not its contents: even an equal list put in
  // its place would show that the quote was replaced.
  const auto* partsBefore = f.st().parts.get();

  ui::testing::clickThrough(find<QPushButton>("Open quote"));
  ASSERT_EQ(aside.size(), 1u) << "the file was read while the window waited";
  EXPECT_TRUE(badge->isVisible());
  EXPECT_EQ(badge->text(), "Opening \"big.qplan\"… Press Escape to stop.");
  EXPECT_FALSE(find<QPushButton>("+ Add part")->isEnabled());
  // Escape closes a dialog opened meanwhile first.
  {
    // With a dialog open, Escape has two possible meanings. The first press must close only the
    // dialog and leave the reading going; the next one, sent to the root, stops the reading.
    ui::OverlayDialog dialog(root.get());
    dialog.setEscapeCloses(true);
    auto* ok = new QPushButton("OK", dialog.sheet());
    (new QVBoxLayout(dialog.sheet()))->addWidget(ok);
    dialog.open();
    QApplication::processEvents();
    ASSERT_TRUE(dialog.isAncestorOf(QApplication::focusWidget()));
    ui::testing::keyThrough(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_TRUE(session->busy());
  }
  ui::testing::keyThrough(root.get(), Qt::Key_Escape);
  EXPECT_FALSE(badge->isVisible());
  EXPECT_FALSE(session->busy());
  // The reading that was given up still runs to its end here, as it would on a real thread, and
  // its late result must be ignored. It is taken off the queue so that the next reading is again
  // the only entry.
  auto [work, done] = std::move(aside.front());
  aside.pop_front();
  work();
  done();
  EXPECT_EQ(f.st().parts.get(), partsBefore) << "a reading let go opens nothing";
  EXPECT_TRUE(service.opens.empty());

  // Left to its end, it opens.
  ui::testing::clickThrough(find<QPushButton>("Open quote"));
  ASSERT_EQ(aside.size(), 1u);
  aside.front().first();
  aside.front().second();
  service.settle();
  EXPECT_EQ(f.st().pdfName, "big.pdf");
  EXPECT_FALSE(badge->isVisible());
}

// With a single part there is nothing to move or remove, so those buttons stay hidden until a
// second part is added.
TEST_F(RootTest, PartTabsShowMovesAndRemoveOnlyWithSeveralParts) {
  EXPECT_FALSE(find<QPushButton>("Remove Part 1 from the quote")->isVisible());
  EXPECT_FALSE(find<QPushButton>("Move Part 1 right")->isVisible());
  find<QPushButton>("+ Add part")->click();
  QApplication::processEvents();
  ASSERT_EQ(f.st().parts->size(), 2u);
  auto* right = find<QPushButton>("Move Part 2 right");
  ASSERT_TRUE(right && right->isVisible());
  EXPECT_FALSE(right->isEnabled()) << "the last tab cannot move right";
  find<QPushButton>("Move Part 2 left")->click();
  EXPECT_EQ((*f.st().parts)[0].id, f.st().activePartId);
  // Untitled parts are named by their position: once the active part has moved to the front, the
  // part that was first is now called "Part 2".
  find<QPushButton>("Part 2")->click();  // after the move, the other part is second
  EXPECT_EQ((*f.st().parts)[1].id, f.st().activePartId);
  find<QPushButton>("Remove Part 1 from the quote")->click();
  ASSERT_TRUE(session->question());
  EXPECT_EQ(session->question()->title, "Remove Part 1 from this quote?");
}

// Four steps bring the zoom to its largest value, 1.3, where the button turns itself off. The
// button's real font size is read, to show that the zoom reaches the widgets and not just the
// store.
TEST_F(RootTest, ZoomScalesTheTopBlockOnly) {
  auto* toolbarButton = find<QPushButton>("New");
  const int before = toolbarButton->fontInfo().pixelSize();
  for (int i = 0; i < 4; ++i) find<QPushButton>("Larger bars and table")->click();
  QApplication::processEvents();
  EXPECT_EQ(f.st().uiZoom, 1.3);
  EXPECT_FALSE(find<QPushButton>("Larger bars and table")->isEnabled());
  EXPECT_EQ(toolbarButton->fontInfo().pixelSize(), 16);
  EXPECT_GT(toolbarButton->fontInfo().pixelSize(), before);
}

// The colour of a button's face as the window shows it, away from its text
// and border.
QColor faceOf(QWidget* button) {
  QWidget* window = button->window();
  // Grabs from the window, not from the button, so that a face drawn partly see-through is mixed
  // with what lies behind it.
  const QImage image = window->grab(QRect(button->mapTo(window, QPoint(0, 0)), button->size())).toImage();
  return image.pixelColor(image.width() - 4, image.height() / 2);
}

TEST_F(RootTest, TheToolbarShowsItsStatesAsTheyAre) {
  ui::applyTheme(*qApp);
  QApplication::processEvents();
  // Before a print is open "Select" is disabled, and still pressed: pan is
  // the mode. Its face is the pressed accent, faded as disabled controls are.
  auto* select = find<QPushButton>("Select");
  ASSERT_TRUE(select);
  EXPECT_FALSE(select->isEnabled());
  EXPECT_TRUE(ui::hasPressedLook(select));
  const QColor face = faceOf(select);
  // White and grey have equal red and blue, so a clear surplus of blue proves the accent. The next
  // check wants the face well lighter than the `Layout` colour, which an unfaded face in that
  // colour would fail.
  EXPECT_GT(face.blue(), face.red() + 25) << face.name().toStdString();  // accent, not white
  EXPECT_GT(face.lightness(), ui::color(ui::Token::Layout).lightness() + 40) << face.name().toStdString();

  // The panel toggles sit at the right end of the first line.
  QWidget* toolbar = root->findChild<QWidget*>("toolbar");
  auto* panels = find("Show or hide panels");
  auto* fresh = find<QPushButton>("New");
  ASSERT_TRUE(toolbar && panels && fresh);
  const QRect onBar(panels->mapTo(toolbar, QPoint(0, 0)), panels->size());
  // `QRect::right()` is the last pixel inside, one less than left plus width, hence the extra 1.
  // On a bar 1200 wide, a group whose last pixel is 1191 leaves 1200 - 1191 - 1 = 8.
  EXPECT_EQ(toolbar->width() - onBar.right() - 1, 8);
  EXPECT_EQ(onBar.center().y(), fresh->mapTo(toolbar, fresh->rect().center()).y());

  // "+ Add part" looks disabled while it is.
  auto* add = find<QPushButton>("+ Add part");
  const QImage enabled = add->grab().toImage();
  // Disabled directly, without making the session busy, so the two pictures differ only by the
  // button's own state. It is enabled again afterwards.
  add->setEnabled(false);
  const QImage disabled = add->grab().toImage();
  add->setEnabled(true);
  EXPECT_NE(enabled, disabled);
}

TEST_F(RootTest, TitleBarMovesAndControlsTheWindow) {
  auto* bar = root->findChild<TitleBar*>();
  ASSERT_TRUE(bar);
  // A third of the way along the bar, a spot the test takes to be clear of the window buttons,
  // where a press can begin a move.
  const QPoint empty(bar->width() / 3, bar->height() / 2);
  ui::testing::pressThrough(bar, empty);
  EXPECT_EQ(host.drags, 0) << "a press alone does not move, so a double-click still maximizes";
  ui::testing::moveThrough(bar, empty + QPoint(30, 5));
  EXPECT_EQ(host.drags, 1);
  ui::testing::releaseThrough(bar, empty + QPoint(30, 5));
  QTest::mouseDClick(bar, Qt::LeftButton, {}, empty);
  EXPECT_EQ(host.maximizes, 1);
  QTest::mouseClick(findByAccessibleName<QAbstractButton>(bar, "Minimize"), Qt::LeftButton);
  QTest::mouseClick(findByAccessibleName<QAbstractButton>(bar, "Maximize or restore"), Qt::LeftButton);
  QTest::mouseClick(findByAccessibleName<QAbstractButton>(bar, "Close"), Qt::LeftButton);
  EXPECT_EQ(host.minimizes, 1);
  // Two in all: one from the double-click on the bar and one from the button.
  EXPECT_EQ(host.maximizes, 2);
  EXPECT_EQ(host.closeRequests, 1) << "close goes through the host and its close guard";
}

// A part number that looks like markup must show letter for letter. Names carry it as it is, but
// the tool tip is rich text, so there `<` and `&` have to be escaped or the name would turn into
// bold text.
TEST_F(RootTest, PartTitlesShowAsTyped) {
  f.s().setQuote([](records::QuoteSettings& q) { q.partNo = "<b>A&B</b>"; });
  // A new part becomes the active one, which leaves the named part as the other tab, the one its
  // tool tip offers to go to.
  session->addPart();
  QApplication::processEvents();
  auto* other = find<QPushButton>("<b>A&B</b>");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->toolTip(), "<qt>Go to &lt;b&gt;A&amp;B&lt;/b&gt;</qt>");
  EXPECT_TRUE(find<QPushButton>("Remove <b>A&B</b> from the quote"));
}

// Leaves out the terms record and the welcome mark, so the window starts as it does on a new
// computer.
struct FirstRunTest : RootTest {
  FirstRunTest() : RootTest(false) {}
};

// Both dialogs are open from the start, stacked, with the terms on top. Accepting closes only the
// terms, writes the record and leaves the welcome in front.
TEST_F(FirstRunTest, TermsGateThenWelcome) {
  auto* terms = root->findChild<TermsDialog*>();
  auto* welcome = root->findChild<WelcomeDialog*>();
  ASSERT_TRUE(terms && terms->isOpen());
  ASSERT_TRUE(welcome && welcome->isOpen());
  EXPECT_EQ(ui::ModalOverlay::topmostOf(root.get()), terms) << "the welcome waits under the terms";

  // With work in the quote, "New" would normally ask a question, so the missing question below
  // shows that the click was stopped.
  addWork();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(host.saves.empty()) << "only the terms dialog takes input";
  QTest::mouseClick(find<QPushButton>("New"), Qt::LeftButton);
  EXPECT_FALSE(session->question());

  QTest::mouseClick(findByAccessibleName<QPushButton>(terms, "I accept"), Qt::LeftButton);
  EXPECT_FALSE(terms->isOpen());
  EXPECT_EQ(f.settings.read(kTermsKey), R"({"version":"2026-12-06","at":"2026-12-14T08:30:00.042Z"})");
  EXPECT_EQ(ui::ModalOverlay::topmostOf(root.get()), welcome);
}

// The accept button has the focus as soon as the terms open, so Enter alone is enough, even though
// the key is aimed at the root here.
TEST_F(FirstRunTest, EnterOnTheFocusedIAcceptAcceptsTheTerms) {
  auto* terms = root->findChild<TermsDialog*>();
  ASSERT_TRUE(terms && terms->isOpen());
  ASSERT_EQ(QApplication::focusWidget(), findByAccessibleName<QPushButton>(terms, "I accept"));
  ui::testing::keyThrough(root.get(), Qt::Key_Return);
  EXPECT_FALSE(terms->isOpen());
  EXPECT_TRUE(termsAccepted(f.settings.read(kTermsKey)));
}

TEST_F(FirstRunTest, TheTermsNameNoAddressAndSayWhereTheDataStays) {
  // Gathers the words a user can see or hover over, from labels, text boxes and buttons with their
  // tool tips, so an address hidden in a tool tip is found too.
  const auto shownText = [](QWidget* w) {
    QStringList texts;
    for (auto* l : w->findChildren<QLabel*>()) texts << l->text();
    for (auto* b : w->findChildren<QPlainTextEdit*>()) texts << b->toPlainText();
    for (auto* b : w->findChildren<QPushButton*>()) texts << b->text() << b->toolTip();
    return texts.join('\n');
  };
  auto* terms = root->findChild<TermsDialog*>();
  ASSERT_TRUE(terms);
  for (const char* address : {"http", "www.", ".app/", ".com"})
    EXPECT_FALSE(shownText(terms).contains(address)) << address;
  auto* data = findByAccessibleName<QLabel>(terms, "Your data");
  ASSERT_TRUE(data && data->isVisible());
  EXPECT_TRUE(data->text().contains("works offline"));
  EXPECT_TRUE(data->text().contains("stay on this computer"));
  // Terms that cannot be read name no address either.
  auto* unread = new TermsDialog(root.get(), ":/no-such-terms.txt");
  EXPECT_FALSE(shownText(unread).contains("http"));
  delete unread;
}

// Declining asks the host to close and writes no acceptance, so the terms will be asked for again
// at the next start.
TEST_F(FirstRunTest, DecliningTheTermsClosesTheProgram) {
  auto* terms = root->findChild<TermsDialog*>();
  QTest::mouseClick(findByAccessibleName<QPushButton>(terms, "I do not accept (close the app)"),
                    Qt::LeftButton);
  EXPECT_EQ(host.closeRequests, 1);
  EXPECT_FALSE(termsAccepted(f.settings.read(kTermsKey)));
}

// A rate that is no number above 0 is refused under its box and keeps the
// dialog open; "Skip for now" then leaves without it.
TEST_F(FirstRunTest, WelcomeRatesAndEnterSubmits) {
  struct Case {
    const char* company;
    const char* rate;
    std::optional<double> stored;
    // The message expected under the rate box; empty when the dialog should accept the input and
    // close.
    const char* refusal = "";
  };
  // A comma counts as the decimal sign in "85,50", giving 85.5. "1,250" could mean 1250 or 1.25,
  // so it is refused with a hint instead of guessed at.
  const Case cases[] = {{"Acme Machine", "", std::nullopt},
                        {"", "85", 85.0},
                        {"", "85,50", 85.5},
                        {"", "abc", std::nullopt, "Type a number."},
                        {"", "0", std::nullopt, "Type a number above 0."},
                        {"", "-5", std::nullopt, "Type a number above 0."},
                        {"", "1,250", std::nullopt, "Use a point for decimals: 1.250"}};
  for (const auto& c : cases) {
    // Each case needs an unused program. The root and the session go before the hub they use, then
    // the settings and the store are emptied, and a new hub must exist before `build()` hands it
    // on. Only the terms are marked accepted, so the welcome is the dialog in front.
    root.reset();
    session.reset();
    f.hub.reset();
    f.settings.values.clear();
    f.reset();
    f.hub = std::make_unique<store::StoreHub>(f.s(), f.materials);
    f.settings.write(kTermsKey, termsRecordText(0));
    build();
    auto* welcome = root->findChild<WelcomeDialog*>();
    ASSERT_TRUE(welcome && welcome->isOpen());
    auto* company = find<QLineEdit>("Your company name");
    // The focus may arrive only after some turns of the event loop, so this waits for it before
    // typing.
    QTRY_VERIFY(company->hasFocus());
    ui::testing::typeInto(company, c.company);
    ui::testing::typeInto(find<QLineEdit>("Your shop rate, dollars per hour"), c.rate);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto* refusal = welcome->findChild<ui::RefusalNote*>();
    ASSERT_TRUE(refusal);
    // A hidden note counts as no refusal, whatever text it may still hold.
    EXPECT_EQ(refusal->isVisible() ? refusal->text() : QString(), c.refusal) << c.rate;
    if (*c.refusal) {
      EXPECT_TRUE(welcome->isOpen()) << c.rate;
      EXPECT_FALSE(model::isWelcomed(f.settings));
      // The refused rate is still in its box when the dialog is skipped, and the checks below show
      // that none of it is stored.
      QTest::mouseClick(find<QPushButton>("Skip for now"), Qt::LeftButton);
    }
    EXPECT_FALSE(welcome->isOpen()) << c.rate;
    EXPECT_TRUE(model::isWelcomed(f.settings));
    EXPECT_EQ(model::loadCompanyName(f.settings), c.company);
    const auto rates = model::loadShopRates(f.settings);
    // An accepted rate has to arrive in two places, the saved shop rates and the machine of the
    // quote's first setup; without one, both stay unset.
    const auto machineRate = (*f.st().setups)[0]->machine.hourlyRate;
    if (c.stored) {
      EXPECT_EQ(rates.at("shop"), *c.stored);
      EXPECT_EQ(machineRate, c.stored);
    } else {
      EXPECT_EQ(rates.count("shop"), 0u) << c.rate;
      EXPECT_FALSE(machineRate) << c.rate;
    }
    // Filling in or skipping the welcome is no edit of the quote, so there must be nothing to save
    // afterwards.
    EXPECT_FALSE(f.s().isDirty());
  }
}

}  // namespace
}  // namespace quorrel::frame
