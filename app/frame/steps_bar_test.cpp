#include "app/frame/steps_bar.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include "app/print/print_facts.h"
#include "app/quote/quote_queries.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"

namespace quorrel::frame {
namespace {

class StepsBarTest : public ::testing::Test, public ui::testing::StoreHubFixture {
 protected:
  StepsBarTest() : queries(s()) {
    ui::applyTheme(*qApp);
    window.resize(1280, 700);
    bar = new StepsBar(h(), queries, &window);
    canvas = new QWidget(&window);
    canvas->setGeometry(0, 60, 1280, 600);
    ask = new SetupAskBox(h(), canvas);
  }
  quote::QuoteQueries queries;
  QWidget window;
  StepsBar* bar = nullptr;
  QWidget* canvas = nullptr;
  SetupAskBox* ask = nullptr;
};

TEST_F(StepsBarTest, TheNextButtonLeadsFromPrintToScale) {
  int opened = 0;
  bar->setOnOpen([&] { ++opened; });
  ASSERT_TRUE(ui::testing::showActive(&window));
  EXPECT_EQ(bar->nextButton()->text(), "Open a print \u25b8");
  bar->nextButton()->click();
  EXPECT_EQ(opened, 1);

  // A fresh print: the question shows with the print's material preselected.
  const std::string guessed = materials.rows()->back().id;
  auto facts = std::make_shared<print::PrintFacts>();
  facts->material = print::MaterialGuess{guessed, "6061-T6"};
  s().setPrintFacts(facts);
  s().setPdf("part.pdf", 1, false);
  // The line that says where the material was read arrives a turn after the
  // box shows; the box grows to hold it and its note whole.
  const auto readLine = [&]() -> QLabel* {
    for (auto* l : ask->findChildren<QLabel*>()) {
      if (l->text().startsWith("Read from the print") && l->isVisible()) return l;
    }
    return nullptr;
  };
  const auto whole = [&] { return ask->height() >= ask->layout()->totalHeightForWidth(ask->width()); };
  EXPECT_TRUE(QTest::qWaitFor([&] { return ask->isVisible() && readLine() && whole(); }, 10000));
  EXPECT_TRUE(ask->isVisible());
  EXPECT_TRUE(st().askingSetup);
  EXPECT_EQ(st().materialId, guessed);
  EXPECT_NE(st().quote->materialOk, true);
  EXPECT_FALSE(s().isDirty());
  EXPECT_TRUE(bar->stepButton(StepKey::Material)->accessibleDescription() == "current step");
  ASSERT_TRUE(readLine());
  EXPECT_TRUE(whole());
  // The next step is in the path colour, as every next-step button is.
  const QImage next =
      window.grab(QRect(bar->nextButton()->mapTo(&window, QPoint(0, 0)), bar->nextButton()->size()))
          .toImage();
  const QColor face = next.pixelColor(next.width() - 4, next.height() / 2);
  EXPECT_EQ(face.name(), ui::hex(ui::Token::Path));

  QPushButton* mill = nullptr;
  for (auto* b : ask->findChildren<QPushButton*>()) {
    if (b->text() == "Mill") mill = b;
  }
  ASSERT_TRUE(mill);
  QTest::mouseClick(mill, Qt::LeftButton);
  // The answer is taken on a later turn of the loop.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return !ask->isVisible() && !st().askingSetup && st().mode == store::Mode::Calibrate &&
               bar->model().current == StepKey::Scale;
      },
      10000));
  EXPECT_FALSE(ask->isVisible());
  EXPECT_FALSE(st().askingSetup);
  EXPECT_EQ(bar->model().current, StepKey::Scale);
  EXPECT_EQ(st().mode, store::Mode::Calibrate);
  EXPECT_EQ(bar->nextButton()->text(), "Scale the print \u25b8");
}

// The question comes up by itself once a print is read: its drop-down has
// the keys and shows the ring round it, also when the print was chosen with
// clicks, and when a chooser of the window system had the activation.
TEST_F(StepsBarTest, TheMaterialDropDownShowsTheRingWithTheKeys) {
  using namespace ui::testing;
  ASSERT_TRUE(showActive(&window));
  QComboBox* material = nullptr;
  for (auto* box : ask->findChildren<QComboBox*>()) {
    if (box->accessibleName() == "Material") material = box;
  }
  ASSERT_TRUE(material);
  for (const bool chooser : {false, true}) {
    SCOPED_TRACE(chooser ? "through a chooser" : "in the window");
    s().newQuote();
    QApplication::processEvents();
    ASSERT_FALSE(ask->isVisible());
    clickThrough(bar->nextButton());  // "Open a print ▸"
    if (chooser) deactivateThrough();
    s().setPdf("part.pdf", 1, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ask->isVisible(); }, 5000));
    if (chooser) activateThrough(&window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == material; }, 5000));
    const RingLook look = lookAround(material, ui::color(ui::Token::Layout));
    EXPECT_TRUE(look.ring);
    EXPECT_TRUE(look.gap);
  }
}

}  // namespace
}  // namespace quorrel::frame
