// The composition of the application layer: every place of the root holds
// its view, the steps bar's next-step button does what it says on a small
// project, and the review opens from the quote tab into its place. With
// QUORREL_SCREENSHOTS set to a folder, the window is grabbed there at 1280
// and 1400 px wide before and after the review.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "app/frame/chrome.h"
#include "app/frame/frame_rules.h"
#include "app/frame/print_session.h"
#include "app/frame/root_view.h"
#include "app/model/settings.h"
#include "app/print/pdf/test_pdf.h"
#include "app/store/store.h"
#include "app/ui/overlay.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"

namespace quorrel::host {
namespace {

using frame::Place;
using ui::testing::findByAccessibleName;

// Counts the times it is asked and answers with one small print.
class OnePrint : public frame::FileChooser {
 public:
  QStringList choosePrints(QWidget*) override {
    ++asked;
    const QString path = folder.filePath("bracket.pdf");
    QFile file(path);
    const auto pdf = print::testing::onePagePdf("1 w 72 144 m 540 144 l 540 600 l 72 600 l h S");
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(reinterpret_cast<const char*>(pdf->data()), static_cast<qint64>(pdf->size()));
    return {path};
  }
  QString chooseQuote(QWidget*) override { return {}; }
  int asked = 0;
  QTemporaryDir folder;
};

void snap(QWidget* window, int width, const QString& name) {
  const QByteArray dir = qgetenv("QUORREL_SCREENSHOTS");
  if (dir.isEmpty()) return;
  window->resize(width, 800);
  // The settled window: every layout the resize asks for takes a turn.
  QTest::qWait(200);
  QApplication::processEvents();
  window->grab().save(
      QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("%1-%2.png").arg(name).arg(width)));
}

class ComposedRoot : public ::testing::Test {
 protected:
  ComposedRoot() {
    ui::applyTheme(*qApp);
    auto settings = std::make_unique<model::MemorySettings>();
    settings->write(frame::kTermsKey, frame::termsRecordText(0));
    model::markWelcomed(*settings);
    auto chooser = std::make_unique<OnePrint>();
    prints = chooser.get();
    app = new AppRoot(window, std::move(settings), std::move(chooser));
    window.setCentralWidget(app);
    window.resize(1280, 800);
  }
  ~ComposedRoot() override { window.destroy(); }

  frame::RootView& root() const { return app->root(); }
  store::ProjectStore& store() const { return app->store(); }
  QPushButton* next() const {
    return findByAccessibleName<QPushButton>(root().view(Place::StepsBar), "Next step");
  }
  // The quote tab scrolls sideways.
  bool quoteScrollsSideways() const {
    auto* scroll = root().view(Place::QuoteTab)->findChild<QScrollArea*>();
    return scroll && scroll->horizontalScrollBar()->maximum() > 0;
  }

  MainWindow window;
  AppRoot* app = nullptr;
  OnePrint* prints = nullptr;
};

TEST_F(ComposedRoot, EveryPlaceHoldsItsViewAndTheOverlaysComeWhenFirstOpened) {
  ASSERT_TRUE(ui::testing::showActive(&window));
  const std::pair<Place, QString> views[] = {
      {Place::LeftPanel, "Left panel"},        {Place::RightPanel, "This operation"},
      {Place::StepsBar, "Steps of the quote"}, {Place::OperationBar, "Add an operation"},
      {Place::OpsTable, "Operations table"},   {Place::QuoteTab, "Quote"},
  };
  // The quote tab is made when it is first shown.
  EXPECT_FALSE(root().view(Place::QuoteTab));
  store().setBottomTab(store::BottomTab::Quote);
  for (const auto& [place, name] : views) {
    QWidget* view = root().view(place);
    ASSERT_TRUE(view) << name.toStdString();
    EXPECT_EQ(view->accessibleName(), name);
    EXPECT_TRUE(root().placeWidget(place)->isAncestorOf(view)) << name.toStdString();
  }
  QWidget* canvas = root().view(Place::Canvas);
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->objectName(), "PrintCanvas");
  EXPECT_TRUE(root().placeWidget(Place::Canvas)->isAncestorOf(canvas));

  // The overlays are made when first opened and go with the root.
  const std::pair<Place, QString> overlays[] = {{Place::LibraryDialog, "Library"},
                                                {Place::ReviewDialog, "Review before pricing"}};
  for (const auto& [place, name] : overlays) EXPECT_FALSE(root().view(place)) << name.toStdString();
  store().setLibraryOpen(true);
  store().setLibraryOpen(false);
  store().setReviewOpen(true);
  std::vector<QPointer<QWidget>> made;
  for (const auto& [place, name] : overlays) {
    auto* overlay = qobject_cast<ui::ModalOverlay*>(root().view(place));
    ASSERT_TRUE(overlay) << name.toStdString();
    EXPECT_EQ(overlay->accessibleName(), name);
    EXPECT_EQ(overlay->isOpen(), place == Place::ReviewDialog);
    EXPECT_EQ(overlay->isVisible(), place == Place::ReviewDialog);
    made.push_back(overlay);
  }
  delete app;
  app = nullptr;
  for (const auto& overlay : made) EXPECT_FALSE(overlay);
}

TEST_F(ComposedRoot, TheTopBlockShrinksWithTheInterfaceZoom) {
  ASSERT_TRUE(ui::testing::showActive(&window));
  QWidget* top = window.findChild<QWidget*>("topBlock");
  ASSERT_TRUE(top);
  QApplication::processEvents();
  const int full = top->height();
  store().zoomUi(-0.4);
  ASSERT_EQ(store().state().uiZoom, 0.6);
  // Its margins, gaps and button faces shrink with its text: 0.6 of its
  // height, give or take the borders' pixels, once its layout has run.
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(top->height() - std::lround(full * 0.6)) <= 6; }, 10000));
  EXPECT_LE(top->height(), std::lround(full * 0.6) + 6) << full;
  EXPECT_GE(top->height(), std::lround(full * 0.6) - 6) << full;
}

TEST_F(ComposedRoot, TheNextStepLeadsAPrintToTheReviewAndItsPrices) {
  ASSERT_TRUE(ui::testing::showActive(&window));
  // No print: it opens one.
  EXPECT_EQ(next()->text(), "Open a print \u25b8");
  next()->click();
  EXPECT_EQ(prints->asked, 1);
  frame::PrintSession& session = app->session();
  QTRY_VERIFY_WITH_TIMEOUT(!session.busy() && session.renderIsCurrent(), 10000);
  EXPECT_EQ(store().state().pdfName, "bracket.pdf");

  // A fresh print: the question of material and machine.
  EXPECT_EQ(next()->text(), "Material and machine \u25b8");
  next()->click();
  auto* ask = findByAccessibleName<QWidget>(&window, "Material and machine");
  ASSERT_TRUE(ask);
  QTRY_VERIFY(ask->isVisible());
  QPushButton* mill = nullptr;
  for (auto* b : ask->findChildren<QPushButton*>()) {
    if (b->text() == "Mill") mill = b;
  }
  ASSERT_TRUE(mill);
  QTest::mouseClick(mill, Qt::LeftButton);

  // Not scaled: calibrate.
  EXPECT_EQ(next()->text(), "Scale the print \u25b8");
  next()->click();
  EXPECT_EQ(store().state().mode, store::Mode::Calibrate);
  store().setMode(store::Mode::Pan);
  store().setCalibration(1, {0, 0}, {72, 0}, 1);

  // Timed on the Operations tab: on to the price, at its first gap.
  store().addOperation("drill");
  store().addHolePoint(1, {100, 100});
  store().setBottomTab(store::BottomTab::Ops);
  EXPECT_EQ(next()->text(), "Done, price it \u25b8");
  ASSERT_TRUE(next()->isEnabled());
  next()->click();
  EXPECT_EQ(store().state().bottomTab, store::BottomTab::Quote);
  QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->accessibleName() == "Customer");
  EXPECT_EQ(next()->text(), "Next: Customer \u25b8");
  store().setPanelSize({{}, {}, 420});  // room to see the whole tab
  snap(&window, 1280, "9-quote-before-review");
  snap(&window, 1400, "9-quote-before-review");
  window.resize(1280, 800);

  // The quote tab's "Review quote" opens the review in its place.
  QWidget* quote = root().view(Place::QuoteTab);
  auto* review = findByAccessibleName<QPushButton>(quote, "Review quote");
  ASSERT_TRUE(review && review->isVisible());
  review->click();
  auto* dialog = qobject_cast<ui::ModalOverlay*>(root().view(Place::ReviewDialog));
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isOpen() && dialog->isVisible());
  EXPECT_EQ(dialog->accessibleName(), "Review before pricing");
  EXPECT_EQ(ui::ModalOverlay::topmostOf(&window), dialog);
  auto* rate = findByAccessibleName<QLineEdit>(dialog, "Setup 1 shop rate per hour");
  ASSERT_TRUE(rate);
  ui::testing::typeInto(rate, "95");
  auto* tick = findByAccessibleName<QCheckBox>(dialog, "These times and settings look right to me.");
  ASSERT_TRUE(tick && tick->isEnabled());
  QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
  ASSERT_TRUE(store().state().quote->reviewedSig);
  snap(&window, 1280, "10-review");
  snap(&window, 1400, "10-review");
  QTest::mouseClick(findByAccessibleName<QPushButton>(dialog, "Close"), Qt::LeftButton);
  EXPECT_FALSE(store().state().reviewOpen);
  EXPECT_FALSE(dialog->isVisible());

  // The prices show, and the quote tab fits the window's width.
  auto* prices = findByAccessibleName<QWidget>(quote, "Prices");
  ASSERT_TRUE(prices);
  EXPECT_TRUE(findByAccessibleName<QPushButton>(quote, "Preview customer PDF")->isVisible());
  for (int width : {1280, 1400}) {
    window.resize(width, 800);
    QApplication::processEvents();
    EXPECT_FALSE(quoteScrollsSideways()) << width;
    snap(&window, width, "11-quote-after-review");
  }
}

}  // namespace
}  // namespace quorrel::host
