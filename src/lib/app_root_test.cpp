// The composed application layer in the real window, with the real print
// reader: the first run, two prints in two part tabs, a save and a reopen.
// With QUORREL_SCREENSHOTS set to a folder, the window is grabbed there at
// four moments.

#include "src/lib/app_root.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/canvas/qt/print_canvas.h"
#include "app/frame/chrome.h"
#include "app/frame/frame_rules.h"
#include "app/frame/print_session.h"
#include "app/frame/root_view.h"
#include "app/model/settings.h"
#include "app/panels/setup/left_panel.h"
#include "app/panels/setup/library_dialog.h"
#include "app/print/pdf/test_pdf.h"
#include "app/print/test_fixtures.h"
#include "app/store/store.h"
#include "app/store/store_selectors.h"
#include "app/ui/dxf_import_flow.h"
#include "app/ui/overlay.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"
#include "src/lib/main_window.h"

namespace quorrel::host {
namespace {

using ui::testing::findByAccessibleName;

// A drawing with an outline, a bore and a title, as a one-page print.
records::Blob drawing(const std::string& title, double holeX) {
  const std::string content =
      "1 w 72 144 m 540 144 l 540 600 l 72 600 l h S "
      "0.5 w " +
      std::to_string(holeX - 30) + " 372 m " + std::to_string(holeX + 30) + " 372 l S " +
      std::to_string(holeX) + " 342 m " + std::to_string(holeX) +
      " 402 l S 180 250 200 240 re S "
      "BT /F1 18 Tf 72 700 Td (" +
      title + ") Tj ET BT /F1 10 Tf 300 120 Td (4.000) Tj ET";
  return print::testing::onePagePdf(
      content, "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
}

// Answers the open dialogs; the prints it offers are files it writes in a
// folder of its own.
class Chooser : public frame::FileChooser {
 public:
  QStringList choosePrints(QWidget*) override { return std::exchange(prints, {}); }
  QString chooseQuote(QWidget*) override { return std::exchange(quote, {}); }
  QString chooseFile(QWidget*, const QString&, const QString&) override { return std::exchange(file, {}); }
  // Chosen with the next "Open print", under this name.
  void offerPrint(const QString& name, const records::Blob& bytes) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<qint64>(bytes->size()));
    prints.push_back(file.fileName());
  }
  QStringList prints;
  QString quote;
  QString file;
  QTemporaryDir folder;
};

void snap(QWidget* window, const char* name) {
  const QByteArray dir = qgetenv("QUORREL_SCREENSHOTS");
  if (dir.isEmpty()) return;
  // Long enough for a side panel's throttled re-scaling and the layouts it
  // asks for, each of which takes a turn of the event loop, so the picture
  // is the settled window.
  QTest::qWait(200);
  // What the last deferred deletes asked for (a layout) is done too.
  QApplication::processEvents();
  window->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name) + ".png"));
}

TEST(AppRoot, FirstRunTwoPrintsSaveAndReopen) {
  ui::applyTheme(*qApp);
  QTemporaryDir dir;
  MainWindow window;
  window.setSaveDialog([&](QWidget*, const QString& proposed, const QString&, const QString&) {
    return dir.filePath(proposed);
  });
  auto settings = std::make_unique<model::MemorySettings>();
  auto* settingsSeen = settings.get();
  auto chooser = std::make_unique<Chooser>();
  auto* choose = chooser.get();
  auto* app = new AppRoot(window, std::move(settings), std::move(chooser));
  window.setCentralWidget(app);
  window.resize(1280, 800);
  ASSERT_TRUE(ui::testing::showActive(&window));

  auto* terms = window.findChild<frame::TermsDialog*>();
  ASSERT_TRUE(terms && terms->isOpen());
  snap(&window, "1-first-run-terms");
  // The notices open over the terms and go back to them.
  findByAccessibleName<QPushButton>(terms, "Open-source notices")->click();
  auto* notices = window.findChild<frame::NoticesDialog*>();
  ASSERT_TRUE(notices && notices->isOpen());
  auto* noticesText = findByAccessibleName<QPlainTextEdit>(notices, "Notices text");
  EXPECT_TRUE(noticesText->toPlainText().contains("MuPDF"));
  snap(&window, "1b-notices");
  QTest::mouseClick(findByAccessibleName<QPushButton>(notices, "Back"), Qt::LeftButton);
  EXPECT_FALSE(notices->isOpen());
  EXPECT_TRUE(terms->isOpen());
  QTest::mouseClick(findByAccessibleName<QPushButton>(terms, "I accept"), Qt::LeftButton);
  EXPECT_TRUE(frame::termsAccepted(settingsSeen->read(frame::kTermsKey)));

  auto* welcome = window.findChild<frame::WelcomeDialog*>();
  ASSERT_TRUE(welcome && welcome->isOpen());
  ui::testing::typeInto(findByAccessibleName<QLineEdit>(&window, "Your company name"), "Acme Machine");
  ui::testing::typeInto(findByAccessibleName<QLineEdit>(&window, "Your shop rate, dollars per hour"), "95");
  snap(&window, "2-welcome");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(welcome->isOpen());
  EXPECT_EQ(model::loadCompanyName(*settingsSeen), "Acme Machine");

  choose->offerPrint("bracket rev B.pdf", drawing("BRACKET REV B", 300));
  choose->offerPrint("plate.pdf", drawing("PLATE", 420));
  findByAccessibleName<QPushButton>(&window, "Open print")->click();
  frame::PrintSession& session = app->session();
  QTRY_VERIFY_WITH_TIMEOUT(!session.busy() && session.renderIsCurrent(), 10000);
  auto* badge = window.findChild<QLabel*>("loadingBadge");
  EXPECT_FALSE(badge->isVisible());
  ASSERT_TRUE(findByAccessibleName<QPushButton>(&window, "Move bracket rev B right"));
  EXPECT_TRUE(findByAccessibleName<QPushButton>(&window, "plate"));
  snap(&window, "3-two-parts");

  // The add-operation bar and the operation panel sit in their places.
  auto* pocket =
      findByAccessibleName<QPushButton>(findByAccessibleName(&window, "Add an operation"), "Pocket");
  ASSERT_TRUE(pocket && pocket->isEnabled());
  QTest::mouseClick(pocket, Qt::LeftButton);
  EXPECT_EQ(store::activeLayer(app->store().state())->op, "pocket");
  auto* depth =
      findByAccessibleName<QLineEdit>(findByAccessibleName(&window, "This operation"), "Total depth");
  ASSERT_TRUE(depth);
  ui::testing::typeInto(depth, "0.25");
  EXPECT_DOUBLE_EQ(store::activeLayer(app->store().state())->totalDepth, 0.25);
  snap(&window, "3b-pocket-added");

  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  const QString saved = dir.filePath("bracket_rev_B.qplan");
  ASSERT_TRUE(QFile::exists(saved));
  snap(&window, "4-after-save");

  // Reopened over a new quote: every part with its print.
  findByAccessibleName<QPushButton>(&window, "New")->click();
  auto* choice = window.findChild<frame::ChoiceDialog*>();
  ASSERT_TRUE(choice && choice->isOpen());
  QTest::mouseClick(findByAccessibleName<QPushButton>(choice, "Start new quote"), Qt::LeftButton);
  EXPECT_FALSE(session.printOpen());
  choose->quote = saved;
  findByAccessibleName<QPushButton>(&window, "Open quote")->click();
  QTRY_VERIFY_WITH_TIMEOUT(!session.busy() && session.renderIsCurrent(), 10000);
  EXPECT_TRUE(findByAccessibleName<QPushButton>(&window, "plate"));
  EXPECT_TRUE(session.printBytes());

  // A print that is not a PDF: its message, and the open work stays.
  const auto bytesBefore = session.printBytes();
  choose->offerPrint("broken.pdf", std::make_shared<const std::vector<std::uint8_t>>(10, 'x'));
  findByAccessibleName<QPushButton>(&window, "Open print")->click();
  QTRY_VERIFY_WITH_TIMEOUT(!session.busy(), 10000);
  auto* error = window.findChild<frame::MessageBar*>("errorBar");
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->text(),
            "Could not open \"broken.pdf\". Check that it is a PDF and is not password protected.");
  EXPECT_EQ(session.printBytes(), bytesBefore);

  // Closing over unsaved work asks; "Close without saving" closes.
  app->store().setQuote([](records::QuoteSettings& q) { q.customer = "Acme"; });
  window.close();
  ASSERT_TRUE(window.isVisible());
  ASSERT_TRUE(choice->isOpen());
  EXPECT_EQ(choice->accessibleName(), "Save this quote before closing?");
  QTest::mouseClick(findByAccessibleName<QPushButton>(choice, "Close without saving"), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
}

// A composed window past the terms and the welcome, at 1280 x 800, with a
// file chooser the test fills.
AppRoot* composeWelcomed(MainWindow& window, Chooser*& choose) {
  auto settings = std::make_unique<model::MemorySettings>();
  settings->write(frame::kTermsKey, frame::termsRecordText(0));
  model::markWelcomed(*settings);
  auto chooser = std::make_unique<Chooser>();
  choose = chooser.get();
  auto* app = new AppRoot(window, std::move(settings), std::move(chooser));
  window.setCentralWidget(app);
  window.resize(1280, 800);
  return app;
}

TEST(AppRoot, TheNoticesStayWithinReachFromTheLibrary) {
  ui::applyTheme(*qApp);
  MainWindow window;
  Chooser* choose = nullptr;
  composeWelcomed(window, choose);
  ASSERT_TRUE(ui::testing::showActive(&window));
  QTest::mouseClick(findByAccessibleName<QPushButton>(&window, "Library"), Qt::LeftButton);
  auto* library = window.findChild<panels::setup::LibraryDialog*>();
  ASSERT_TRUE(library && library->isOpen());
  auto* link = findByAccessibleName<QPushButton>(library, "Open-source notices");
  ASSERT_TRUE(link && link->isVisible());
  snap(&window, "6-library-notices-link");
  QTest::mouseClick(link, Qt::LeftButton);
  auto* notices = window.findChild<frame::NoticesDialog*>();
  ASSERT_TRUE(notices && notices->isOpen());
  EXPECT_TRUE(findByAccessibleName<QPlainTextEdit>(notices, "Notices text")->toPlainText().contains("MuPDF"));
  snap(&window, "6b-notices-over-library");
  QTest::mouseClick(findByAccessibleName<QPushButton>(notices, "Back"), Qt::LeftButton);
  EXPECT_FALSE(notices->isOpen());
  EXPECT_TRUE(library->isOpen());
}

TEST(AppRoot, APictureBecomesAPrint) {
  ui::applyTheme(*qApp);
  MainWindow window;
  Chooser* choose = nullptr;
  AppRoot* app = composeWelcomed(window, choose);
  ASSERT_TRUE(ui::testing::showActive(&window));

  QImage picture(1200, 900, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "PNG"));
  choose->offerPrint("scan.png", std::make_shared<const std::vector<std::uint8_t>>(png.begin(), png.end()));
  findByAccessibleName<QPushButton>(&window, "Open print")->click();
  frame::PrintSession& session = app->session();
  QTRY_VERIFY_WITH_TIMEOUT(!session.busy() && session.renderIsCurrent(), 10000);
  EXPECT_EQ(app->store().state().pdfName, "scan.png");
  const auto& bytes = *session.printBytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "%PDF");
  EXPECT_EQ(app->store().state().notice, std::string(frame::kLowDetailNotice));
  EXPECT_TRUE(window.findChild<frame::MessageBar*>("noticeBar")->isVisible());

  // The interface zoom at both ends.
  for (int i = 0; i < 3; ++i) findByAccessibleName<QPushButton>(&window, "Larger bars and table")->click();
  EXPECT_EQ(app->store().state().uiZoom, 1.3);
  snap(&window, "5-zoom-1.3");
  for (int i = 0; i < 7; ++i) findByAccessibleName<QPushButton>(&window, "Smaller bars and table")->click();
  EXPECT_EQ(app->store().state().uiZoom, 0.6);
  snap(&window, "6-zoom-0.6");
  window.destroy();
}

TEST(AppRoot, TheSetupPanelsSitInTheirPlaces) {
  ui::applyTheme(*qApp);
  MainWindow window;
  auto settings = std::make_unique<model::MemorySettings>();
  settings->write(frame::kTermsKey, frame::termsRecordText(0));
  model::markWelcomed(*settings);
  auto* app = new AppRoot(window, std::move(settings), std::make_unique<Chooser>());
  window.setCentralWidget(app);
  window.resize(1280, 800);
  ASSERT_TRUE(ui::testing::showActive(&window));

  // The setups list is in the left panel's "Operations" section, made when
  // the section first opens.
  auto* left = findByAccessibleName<QWidget>(&window, "Left panel");
  ASSERT_TRUE(left);
  EXPECT_FALSE(findByAccessibleName<QLineEdit>(left, "Setup name"));
  QTest::mouseClick(findByAccessibleName<QToolButton>(left, "Operations"), Qt::LeftButton);
  ui::testing::typeInto(findByAccessibleName<QLineEdit>(&window, "Setup name"), "Op 10");
  EXPECT_EQ(app->store().state().setups->front()->name, "Op 10");
  auto* table = findByAccessibleName<QWidget>(&window, "Operations table");
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->isVisible());
  snap(&window, "7-setup-panels");

  // The "Quote" tab is made when it is first shown, with what the store holds.
  EXPECT_FALSE(window.findChild<QWidget*>("quotePanel"));
  QTest::mouseClick(findByAccessibleName<QPushButton>(&window, "Quote"), Qt::LeftButton);
  auto* quote = window.findChild<QWidget*>("quotePanel");
  ASSERT_TRUE(quote);
  EXPECT_TRUE(quote->isVisible());
  QTest::mouseClick(findByAccessibleName<QPushButton>(&window, "Operations"), Qt::LeftButton);
  EXPECT_TRUE(table->isVisible());

  QPushButton* library = nullptr;
  for (QPushButton* b : window.findChildren<QPushButton*>()) {
    if (b->text() == "Library") library = b;
  }
  ASSERT_TRUE(library);
  library->click();
  auto* dialog = findByAccessibleName<ui::ModalOverlay>(&window, "Library");
  ASSERT_TRUE(dialog && dialog->isOpen());
  // It is in a grab of the window, as a user sees it: the window's pixels
  // where its sheet lies are the sheet's own.
  QApplication::processEvents();
  QWidget* sheet = dialog->sheet();
  const QRect part(8, 4, sheet->width() - 16, 56);
  EXPECT_EQ(window.grab(QRect(sheet->mapTo(&window, part.topLeft()), part.size()))
                .toImage()
                .convertToFormat(QImage::Format_RGB32),
            sheet->grab(part).toImage().convertToFormat(QImage::Format_RGB32));
  snap(&window, "8-library");
  QPushButton* close = nullptr;
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    if (b->text() == "Close") close = b;
  }
  ASSERT_TRUE(close);
  close->click();
  EXPECT_FALSE(app->store().state().libraryOpen);
  EXPECT_FALSE(dialog->isOpen());
  window.destroy();
}

// The stock DXF imports of the left panel end on the print: the mill one
// placed at once in the middle of the view, the lathe one laid where the
// part zero is clicked.
TEST(AppRoot, StockDxfFilesFromTheLeftPanelReachThePrint) {
  ui::applyTheme(*qApp);
  MainWindow window;
  Chooser* choose = nullptr;
  AppRoot* app = composeWelcomed(window, choose);
  ASSERT_TRUE(ui::testing::showActive(&window));
  choose->offerPrint("shaft.pdf", drawing("SHAFT", 300));
  findByAccessibleName<QPushButton>(&window, "Open print")->click();
  QTRY_VERIFY_WITH_TIMEOUT(!app->session().busy() && app->session().renderIsCurrent(), 10000);
  store::ProjectStore& store = app->store();
  store.setCalibration(1, {72, 700}, {144, 700}, 1);

  auto* panel = window.findChild<panels::setup::LeftPanel*>();
  ASSERT_TRUE(panel);
  const QString fixtures = QStringLiteral(QUORREL_FIXTURES_DIR "/dxf/");
  auto importButton = [&] {
    for (QPushButton* b : panel->findChildren<QPushButton*>()) {
      if (b->text() == "Import DXF" && b->isVisible()) return b;
    }
    return static_cast<QPushButton*>(nullptr);
  };
  auto* canvas = window.findChild<canvas::PrintCanvas*>();
  ASSERT_TRUE(canvas);

  choose->file = fixtures + "kin50.dxf";
  ASSERT_TRUE(importButton());
  importButton()->click();
  QTRY_VERIFY(!app->dxfImports().reading());
  ASSERT_FALSE(store.state().sketch->empty());
  EXPECT_TRUE(store.state().sketch->front()->group);
  EXPECT_FALSE(store.state().pendingImport);
  EXPECT_EQ(store.state().mode, store::Mode::SkMove);
  // Placed about the middle of the view.
  const auto box = geometry::shapesBBox(std::span<const geometry::ShapeRef>(*store.state().sketch));
  const auto& t = canvas->controller().transform();
  ASSERT_TRUE(box);
  EXPECT_NEAR(t.toView({(box->x0 + box->x1) / 2, 0}).x, canvas->width() / 2.0, 1);
  snap(&window, "9-mill-dxf");

  // A lathe setup with its centerline: Import DXF, then the part zero.
  store.addSetup(records::MachineType::Lathe);
  store.setLatheCycle(records::LatheCycle::OdRough);
  store.setCenterline(1, {100, 400}, {500, 400});
  store.setMode(store::Mode::Pan);
  QApplication::processEvents();
  choose->file = fixtures + "screw.dxf";
  ASSERT_TRUE(importButton());
  importButton()->click();
  QTRY_VERIFY(!app->dxfImports().reading());
  EXPECT_EQ(store.state().mode, store::Mode::LatheDxf);
  const records::Point zero = t.toView({450, 400});
  QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(int(zero.x), int(zero.y) - 5));
  EXPECT_EQ(store.state().mode, store::Mode::Pan);
  const auto stock = store::stockLayerIn(*store::activeSetup(store.state()));
  ASSERT_TRUE(stock && stock->lathe->stockOutline);
  EXPECT_NEAR(stock->lathe->stockZero->y, 400, 1e-9);
  EXPECT_EQ(store.state().notice->rfind("Stock shape imported: 2.0000 in largest diameter", 0), 0u);
  snap(&window, "10-lathe-dxf");
  window.destroy();
}

}  // namespace
}  // namespace quorrel::host
