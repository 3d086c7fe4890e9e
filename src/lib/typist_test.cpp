// A fast typist in the composed window: keys typed in real time, a set gap
// apart with the event loop running between them, so whatever the window
// does a little later than a key (a selection, a focus) comes among the
// keys as it would for a user. Every key lands where the typist looks, in
// the order typed, and nothing is pressed that they did not reach.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/canvas/qt/print_canvas.h"
#include "app/panels/setup/left_panel.h"
#include "app/store/store.h"
#include "app/store/store_selectors.h"
#include "app/ui/overlay.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/testing/window_input.h"
#include "app/ui/window_manners.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/gripper_road.h"
#include "src/lib/testing/key_road.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using testing::RoadDriver;
using namespace ui::testing;

// The Gripper print on a mill, scaled, in millimetres, with one drilled
// layer: something is timed, so the quote has every gap to fill.
class Typist : public ::testing::Test {
 protected:
  void SetUp() override {
    road = std::make_unique<RoadDriver>(dir.path());
    ASSERT_TRUE(road->openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/") + testing::kGripperPrint}));
    QWidget* ask = findByAccessibleName(&road->window(), "Material and machine");
    ASSERT_TRUE(ask && road->click("Mill", ask));
    ASSERT_TRUE(road->click("Metric"));
    store().setCalibration(1, {0, 0}, {72, 0}, 1);
    store().addOperation("drill");
    store().addHolePoints(1, {{100, 100}, {200, 100}});
    // Not picking holes: an Enter on the print asks nothing.
    store().setMode(store::Mode::Pan);
    RoadDriver::settle();
  }

  store::ProjectStore& store() { return road->app().store(); }
  const store::State& st() { return store().state(); }
  const records::QuoteSettings& quote() { return *st().quote; }
  QWidget* focus() { return QApplication::focusWidget(); }
  // The name the keyboard user hears for the control with the keys.
  QString focusName() {
    QWidget* f = focus();
    auto* b = qobject_cast<QAbstractButton*>(f);
    return !f ? QString() : !f->accessibleName().isEmpty() || !b ? f->accessibleName() : b->text();
  }
  // The length and width of the last stock shape, in millimetres: the page
  // is at full size, 72 page units to the inch.
  std::pair<double, double> lastBoxMm() {
    if (st().sketch->empty()) return {0, 0};
    const records::SketchShape& box = *st().sketch->back();
    return {std::abs(box.b.x - box.a.x) / 72 * 25.4, std::abs(box.b.y - box.a.y) / 72 * 25.4};
  }
  // A stock box drawn with two clicks on the print.
  void drawBox(records::Point a, records::Point b) {
    road->clickPage(a);
    road->clickPage(b);
  }
  // Clicked as a user clicks it, scrolled into sight first.
  void clickBox(QWidget* box) {
    road->scrollIntoView(box);
    clickThrough(box);
  }

  QTemporaryDir dir;
  std::unique_ptr<RoadDriver> road;
};

// Lead time and Shipping, filled in as they get the keys, take the first key
// typed over the number of weeks or the whole term, and every key after it
// in order, however they were entered and however fast the typing.
TEST_F(Typist, TheFilledInQuoteFieldsKeepEveryKeyTyped) {
  struct Case {
    const char* what;
    const char* field;
    std::function<void(QLineEdit*)> enter;
    const char* typed;
    int gapMs;
    std::optional<std::string> records::QuoteSettings::*stored;
    const char* expected;
  };
  const auto click = [this](QLineEdit* box) { clickBox(box); };
  // A letter and Enter (the Enter walk) or Tab in the field before it.
  const auto from = [this](const char* before, const char* keys) {
    return [this, before, keys](QLineEdit*) {
      QLineEdit* box = road->box(before);
      ASSERT_TRUE(box);
      clickBox(box);
      typeInTime(box, keys);
    };
  };
  using Q = records::QuoteSettings;
  const Case cases[] = {
      {"Lead time clicked, 25 ms", "Lead time", click, "6 weeks ARO", 25, &Q::leadTime, "6 weeks ARO"},
      {"Lead time clicked, 60 ms", "Lead time", click, "12 weeks ARO", 60, &Q::leadTime, "12 weeks ARO"},
      {"Lead time by Enter, 25 ms", "Lead time", from("Quote number", "x\n"), "2 weeks after order", 25,
       &Q::leadTime, "2 weeks after order"},
      {"Lead time by Tab, 25 ms", "Lead time", from("Quote number", "x\t"), "3", 25, &Q::leadTime,
       "3 weeks after order"},
      {"Shipping clicked, 25 ms", "Shipping", click, "Prepaid and add", 25, &Q::shipping, "Prepaid and add"},
      {"Shipping by Enter, 60 ms", "Shipping", from("Lead time", "x\n"), "FOB Destination", 60, &Q::shipping,
       "FOB Destination"},
  };
  ASSERT_TRUE(road->click("Quote"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // From another field, its suggestions closed.
    if (QApplication::activePopupWidget()) keyThrough(&road->window(), Qt::Key_Escape);
    clickBox(road->box("Customer"));
    store().setQuote([](records::QuoteSettings& q) {
      q.quoteNo = std::nullopt;
      q.leadTime = std::nullopt;
      q.shipping = std::nullopt;
    });
    RoadDriver::settle();
    QLineEdit* box = road->box(c.field);
    ASSERT_TRUE(box);
    c.enter(box);
    ASSERT_EQ(focus(), box) << RoadDriver::where(focus());
    typeInTime(box, c.typed, c.gapMs);
    // Time for anything the window set off late to come.
    QTest::qWait(300);
    EXPECT_EQ(quote().*c.stored, c.expected);
    EXPECT_EQ(box->text(), c.expected);
  }
}

// The Quote tab by Enter alone, typed at 25 ms a key: each field holds what
// was typed in it, and the walk ends on the send button.
TEST_F(Typist, TheEnterWalkKeepsEveryKeyTyped) {
  ASSERT_TRUE(road->click("Quote"));
  QLineEdit* customer = road->box("Customer");
  ASSERT_TRUE(customer);
  clickBox(customer);
  // The material was confirmed with the machine: the walk passes it by.
  ASSERT_EQ(quote().materialOk, true);
  typeInTime(customer, "Acme\nAB-100\nGripper\nQ-7\n6 weeks ARO\nFOB Destination\n12,5\n95\n");
  QTest::qWait(300);
  EXPECT_EQ(quote().customer, "Acme");
  EXPECT_EQ(quote().partNo, "AB-100");
  EXPECT_EQ(quote().description, "Gripper");
  EXPECT_EQ(quote().quoteNo, "Q-7");
  EXPECT_EQ(quote().leadTime, "6 weeks ARO");
  EXPECT_EQ(quote().shipping, "FOB Destination");
  EXPECT_EQ(quote().materialCost, 12.5);
  EXPECT_EQ(store::activeSetup(st())->machine.hourlyRate, 95);
  auto* send = qobject_cast<QPushButton*>(focus());
  ASSERT_TRUE(send);
  EXPECT_EQ(send->text(), "Review quote");
}

// The stock size typed at 25 ms a key right after the box's second corner,
// of the first box and of one drawn while the form is still open for it:
// the box takes the size typed.
TEST_F(Typist, TheStockSizeFormKeepsEveryKeyTyped) {
  auto* panel = road->window().findChild<panels::setup::LeftPanel*>();
  ASSERT_TRUE(road->openSection("Stock", "Box") && road->click("Box", panel));
  ASSERT_EQ(st().mode, store::Mode::SkBox);
  drawBox({100, 200}, {300, 300});
  QLineEdit* length = road->box("StockLength");
  ASSERT_TRUE(length);
  // Begun, then left for another box.
  typeInTime(length, "50\t30");
  drawBox({400, 200}, {500, 300});
  typeInTime(length, "120,5\t80\n");
  QTest::qWait(300);
  ASSERT_EQ(st().sketch->size(), 2u);
  EXPECT_NEAR(lastBoxMm().first, 120.5, 1e-6);
  EXPECT_NEAR(lastBoxMm().second, 80, 1e-6);
  // The first keeps the size it was drawn at, to the pixel it was clicked on.
  EXPECT_NEAR(std::abs(st().sketch->front()->b.x - st().sketch->front()->a.x), 200, 2);

  // A box drawn afresh, typed at once.
  store().setMode(store::Mode::SkBox);
  RoadDriver::settle();
  drawBox({100, 400}, {300, 500});
  ASSERT_TRUE(length->isVisible());
  typeInTime(length, "60\t40\n");
  QTest::qWait(300);
  ASSERT_EQ(st().sketch->size(), 3u);
  EXPECT_NEAR(lastBoxMm().first, 60, 1e-6);
  EXPECT_NEAR(lastBoxMm().second, 40, 1e-6);
}

// Enter in a lone box ends the edit and the box gives up the keys: a second
// Enter and a Space press nothing. Tab then goes on from the box left, and
// Shift+Tab back from it, as from the box itself.
TEST_F(Typist, EnterLeavesALoneBoxAndTabGoesOnFromIt) {
  struct Case {
    const char* box;
    const char* typed;
    const char* after;   // what Tab reaches after the Enter
    const char* before;  // what Shift+Tab reaches after the Enter
  };
  const Case cases[] = {
      {"Tool change", "8", "Rapid X/Y", "Machine name"},
      {"Setup name", "Op 10", "Hide", "Operations"},
      {"Margin percent", "30", "Engineering and programming hours", "Parts to spread tooling over"},
  };
  testing::openEveryFold(&road->window());
  const std::size_t saved = st().savedMachines->size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    if (std::string(c.box) == "Margin percent") {
      ASSERT_TRUE(road->click("Quote"));
    }
    for (const bool forward : {true, false}) {
      QLineEdit* box = road->box(c.box);
      ASSERT_TRUE(box);
      clickBox(box);
      ASSERT_EQ(focus(), box);
      box->selectAll();
      typeInTime(box, QString(c.typed) + "\n\n ");
      EXPECT_NE(focus(), box);
      EXPECT_FALSE(qobject_cast<QAbstractButton*>(focus())) << RoadDriver::where(focus());
      keyThrough(&road->window(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
      EXPECT_EQ(focusName(), forward ? c.after : c.before);
    }
  }
  // Nothing was pressed: no machine saved, no tool path hidden.
  EXPECT_EQ(st().savedMachines->size(), saved);
  EXPECT_FALSE(road->button("Remove from saved"));
  for (const auto& layer : *store::activeSetup(st())->layers) EXPECT_TRUE(layer->visible);
  EXPECT_EQ(store::activeSetup(st())->name, "Op 10");
  EXPECT_DOUBLE_EQ(store::activeSetup(st())->machine.toolChangeSec, 8);
}

// In a dialog that is no form (the review, the library), Enter in a lone box
// ends the edit as in the window: the dialog keeps the keys, a second Enter
// and a Space press nothing, and Tab goes on from the box as it would have.
TEST_F(Typist, EnterLeavesALoneBoxOfADialog) {
  struct Case {
    const char* open;    // the button that opens the dialog
    const char* dialog;  // its name
    const char* box;     // the end of the box's name
    const char* typed;
    const char* shown;  // the box's text once the edit ended
  };
  const Case cases[] = {
      {"Review quote", "Review before pricing", " setup hours", "1,5", "1.5"},
      {"Library", "Library", "Cutting speed", "150", "150"},
  };
  store::SetupQuotePatch rate;
  rate.hourlyRate = 95.0;
  store().patchSetupQuote(store::activeSetup(st())->id, rate);
  ASSERT_TRUE(road->click("Quote"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    ASSERT_TRUE(road->click(c.open));
    QWidget* dialog = nullptr;
    for (auto* w : road->window().findChildren<ui::ModalOverlay*>()) {
      if (!dialog && w->isVisible() && w->accessibleName() == c.dialog) dialog = w;
    }
    ASSERT_TRUE(dialog);
    QLineEdit* box = nullptr;
    for (auto* b : dialog->findChildren<QLineEdit*>()) {
      if (!box && b->isVisible() && b->accessibleName().endsWith(c.box)) box = b;
    }
    ASSERT_TRUE(box);
    // Where Tab goes from the box.
    clickBox(box);
    keyThrough(box, Qt::Key_Tab);
    const QString next = focusName();
    ASSERT_NE(focus(), box);

    clickBox(box);
    ASSERT_EQ(focus(), box);
    box->selectAll();
    typeInTime(box, QString(c.typed) + "\n\n ");
    EXPECT_NE(focus(), box);
    EXPECT_FALSE(ui::isEditable(focus()) || qobject_cast<QAbstractButton*>(focus()))
        << RoadDriver::where(focus());
    EXPECT_TRUE(dialog->isVisible()) << "a second Enter or the Space pressed a button";
    EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
    keyThrough(dialog, Qt::Key_Tab);
    EXPECT_EQ(focusName(), next);
    ASSERT_TRUE(road->click("Close", dialog));
    ASSERT_FALSE(dialog->isVisible());
  }
  EXPECT_EQ(store::activeSetup(st())->setupHours, 1.5);
}

// The review opened by Enter from the send gap, ticked by keys and closed
// with Escape or Close, gives the keys to "Preview customer PDF"; the
// preview opened from it and closed with Escape or Close gives them back.
TEST_F(Typist, TheKeysFollowTheRoadThroughTheReviewAndThePreview) {
  store().setQuote([](records::QuoteSettings& q) {
    q.partNo = "AB-100";
    q.description = "Gripper";
    q.quoteNo = "Q-7";
    q.leadTime = "2 weeks";
    q.shipping = "FOB Origin";
    q.materialOk = true;
    q.materialCost = 4;
  });
  store::SetupQuotePatch rate;
  rate.hourlyRate = 95.0;
  store().patchSetupQuote(store::activeSetup(st())->id, rate);
  ASSERT_TRUE(road->click("Quote"));
  testing::KeyRoad keys(*road);
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "Close");
    const auto close = [&](QWidget* dialog) {
      if (escape) {
        keys.key(Qt::Key_Escape);
      } else {
        ASSERT_TRUE(keys.tabTo("Close", dialog));
        typeInTime(dialog, "\n");
      }
      ASSERT_FALSE(dialog->isVisible());
    };
    store().setQuote([](records::QuoteSettings& q) {
      q.customer = std::nullopt;
      q.reviewedSig = std::nullopt;
    });
    RoadDriver::settle();
    QLineEdit* customer = road->box("Customer");
    ASSERT_TRUE(customer);
    clickBox(customer);
    typeInTime(customer, "Acme\n");
    ASSERT_EQ(keys.focusName(), "Review quote");
    typeInTime(customer, "\n");
    QWidget* review = findByAccessibleName(&road->window(), "Review before pricing");
    ASSERT_TRUE(review && review->isVisible());
    ASSERT_TRUE(keys.tabTo("These times and settings look right to me.", review));
    typeInTime(review, " ");
    ASSERT_TRUE(st().quote->reviewedSig);
    close(review);
    EXPECT_EQ(keys.focusName(), "Preview customer PDF");

    // Enter opens the preview; closed, it gives the keys back.
    typeInTime(customer, "\n");
    QWidget* preview = findByAccessibleName(&road->window(), "Customer quote preview");
    ASSERT_TRUE(preview && preview->isVisible());
    close(preview);
    EXPECT_EQ(keys.focusName(), "Preview customer PDF");
  }
}

// A press on what only changes the view keeps the stock size form's keys:
// Enter then applies the form.
TEST_F(Typist, AViewControlPressedDuringTheStockSizeFormKeepsItsKeys) {
  auto* panel = road->window().findChild<panels::setup::LeftPanel*>();
  ASSERT_TRUE(road->openSection("Stock", "Box") && road->click("Box", panel));
  const char* controls[] = {"Fit page", "Smaller bars and table", "Larger bars and table", "Sight lines (X)",
                            "Settings"};
  double y = 100;
  for (const char* control : controls) {
    SCOPED_TRACE(control);
    const std::size_t before = st().sketch->size();
    drawBox({100, y}, {200, y + 50});
    QLineEdit* length = road->box("StockLength");
    ASSERT_TRUE(length);
    ASSERT_EQ(focus(), length);
    typeInTime(length, "50");
    ASSERT_TRUE(road->click(control));
    EXPECT_EQ(focus(), length) << RoadDriver::where(focus());
    typeInTime(&road->window(), "\n");
    EXPECT_FALSE(length->isVisible());
    ASSERT_EQ(st().sketch->size(), before + 1);
    EXPECT_NEAR(lastBoxMm().first, 50, 1e-6);
    y += 80;
  }
}

// With the keys on "Fit page", reached by Tab, a print tool chosen with the
// mouse gives the print the keys: Space held pans, and a drag places no
// point.
TEST_F(Typist, APrintToolChosenWithTheMouseGivesThePrintTheKeys) {
  QPushButton* fit = road->button("Fit page");
  ASSERT_TRUE(fit);
  fit->setFocus(Qt::TabFocusReason);
  auto* panel = road->window().findChild<panels::setup::LeftPanel*>();
  ASSERT_TRUE(road->openSection("Stock", "Line") && road->click("Line", panel));
  ASSERT_EQ(st().mode, store::Mode::SkLine);
  EXPECT_EQ(focus(), &road->canvas()) << RoadDriver::where(focus());
  QWindow* window = road->window().windowHandle();
  QTest::keyPress(window, Qt::Key_Space);
  EXPECT_TRUE(road->canvas().controller().local().spaceHeld);
  road->dragPage({100, 100}, {200, 150});
  QTest::keyRelease(window, Qt::Key_Space);
  EXPECT_TRUE(road->canvas().controller().local().clicks.empty());
  EXPECT_TRUE(st().sketch->empty());
}

// "▾" beside Tool name opens the tool list and, pressed again, closes it.
TEST_F(Typist, TheToolListButtonOpensAndClosesTheList) {
  auto* drop = findByAccessibleName<QToolButton>(&road->window(), "Show the tool list");
  ASSERT_TRUE(drop);
  road->scrollIntoView(drop);
  const auto listShown = [this] {
    QWidget* list = findByAccessibleName(&road->window(), "Tool list");
    return list && list->isVisible();
  };
  clickThrough(drop);
  EXPECT_TRUE(listShown());
  EXPECT_EQ(focus() ? focus()->accessibleName() : QString(), "Tool name");
  clickThrough(drop);
  EXPECT_FALSE(listShown());
  clickThrough(drop);
  EXPECT_TRUE(listShown());
}

// The welcome on a first run, typed at 25 ms a key, from its first box or
// from the rate clicked first: the company name and the shop rate are what
// was typed in them.
TEST(TypistFirstRun, TheWelcomeKeepsEveryKeyTyped) {
  struct Case {
    const char* what;
    bool rateFirst;
  };
  for (const Case c : {Case{"typed from the start", false}, Case{"the rate clicked first", true}}) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    RoadDriver road(dir.path(), 1280, 800, nullptr, false);
    QWidget* welcome = findByAccessibleName(&road.window(), "Two things before your first quote");
    ASSERT_TRUE(welcome && welcome->isVisible());
    if (c.rateFirst) {
      QLineEdit* rate = road.box("Your shop rate, dollars per hour");
      ASSERT_TRUE(rate);
      clickThrough(rate);
      typeInTime(rate, "95");
      typeInTime(rate, {{Qt::Key_Backtab, QString(), Qt::ShiftModifier}});
      typeInTime(rate, "Acme Machine\n");
    } else {
      typeInTime(&road.window(), "Acme Machine\t95\n");
    }
    QTest::qWait(300);
    EXPECT_FALSE(welcome->isVisible());
    EXPECT_EQ(store::activeSetup(road.app().store().state())->machine.hourlyRate, 95);
    ASSERT_TRUE(road.click("Quote"));
    QLineEdit* company = road.box("Company");
    ASSERT_TRUE(company);
    EXPECT_EQ(company->text(), "Acme Machine");
  }
}

}  // namespace
}  // namespace quorrel::host
