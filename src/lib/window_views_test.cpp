// The views as the user meets them in the composed window, at its narrowest
// and widest: a click in a long operations table, a list opened in the
// review, and Enter and typing in the Quote tab's printed fields. Every
// event goes through the window as the window system sends it.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/store/store.h"
#include "app/store/store_selectors.h"
#include "app/ui/testing/widget_testing.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/gripper_road.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using testing::RoadDriver;
using namespace ui::testing;

// The Gripper print on a mill, scaled, in millimetres, with one drilled
// layer and `layers` layers in all, named "Op 1", "Op 2"... in run order.
class WindowViews : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    road = std::make_unique<RoadDriver>(dir.path(), GetParam(), 800);
    ASSERT_TRUE(road->openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/") + testing::kGripperPrint}));
    QWidget* ask = findByAccessibleName(&road->window(), "Material and machine");
    ASSERT_TRUE(ask && road->click("Mill", ask));
    ASSERT_TRUE(road->click("Metric"));
    store().setCalibration(1, {0, 0}, {72, 0}, 1);
    store().setMode(store::Mode::Pan);
    store().addOperation("drill");
    store().addHolePoints(1, {{100, 100}, {200, 100}});
    RoadDriver::settle();
  }
  void makeLayers(std::size_t count) {
    // Copies of the drilled layer, so every layer is timed; made at once,
    // as a quote opened.
    store().batch([&] {
      const std::string drilled = store::activeLayer(st())->id;
      while (store::activeSetup(st())->layers->size() < count) store().duplicateLayer(drilled);
      const auto layers = store::activeSetup(st())->layers;
      for (std::size_t i = 0; i < layers->size(); ++i) {
        store().patchLayer((*layers)[i]->id,
                           [&](records::Layer& l) { l.name = "Op " + std::to_string(i + 1); });
      }
      store().selectLayer(layers->front()->id);
    });
    RoadDriver::settle();
  }
  std::map<std::string, std::string> namesById() {
    std::map<std::string, std::string> out;
    for (const auto& layer : *store::activeSetup(st())->layers) out[layer->id] = layer->name;
    return out;
  }

  store::ProjectStore& store() { return road->app().store(); }
  const store::State& st() { return store().state(); }
  QWidget* focus() { return QApplication::focusWidget(); }

  QTemporaryDir dir;
  std::unique_ptr<RoadDriver> road;
};

// A click anywhere on a row of a long operations table chooses its layer
// and leaves the table where it is, so the row stays under the pointer, a
// row cut by the table's edge included; both clicks of a double-click land
// on the same row, and what is typed then renames the layer double-clicked
// and no other.
TEST_P(WindowViews, AClickOnARowOfTheTableLeavesItUnderThePointer) {
  makeLayers(300);
  ASSERT_TRUE(road->click("Operations"));
  auto* rows = findByAccessibleName<QTableView>(&road->window(), "Operations");
  ASSERT_TRUE(rows && rows->isVisible());
  // Scrolled down to the layers past 200 with the wheel.
  QScrollBar* bar = rows->verticalScrollBar();
  for (int i = 0; i < 100 && rows->rowAt(0) < 200; ++i)
    wheelThrough(rows->viewport(), rows->viewport()->rect().center(), -10);
  ASSERT_GE(rows->rowAt(0), 200);
  const int height = rows->viewport()->height();
  const auto rectAt = [rows](int y) { return rows->visualRect(rows->model()->index(rows->rowAt(y), 1)); };
  const auto layerAt = [rows](int y) {
    return rows->model()->index(rows->rowAt(y), 1).data().toString().toStdString();
  };
  // The bar moved on as a user drags it, until the row at the top edge, or
  // the one at the bottom edge, shows 16 px of itself.
  const auto cutRow = [&](bool top) {
    const int shift = top ? rectAt(0).bottom() + 1 - 16 : rectAt(height - 1).top() - (height - 16);
    bar->setValue(bar->value() + shift);
    RoadDriver::settle();
  };
  const auto settle = [] { RoadDriver::settle(QApplication::doubleClickInterval() + 200); };
  struct Click {
    const char* what;
    bool top;
    int column;
  };
  for (const Click& c : {Click{"the Tool cell of the row cut at the bottom", false, 2},
                         Click{"the description of the row cut at the top", true, 1},
                         Click{"the RPM cell of the row cut at the top", true, 3},
                         Click{"the description of the row cut at the bottom", false, 1}}) {
    SCOPED_TRACE(c.what);
    cutRow(c.top);
    const int y = c.top ? 8 : height - 9;
    const int scrolled = bar->value();
    const std::string layer = layerAt(y);
    ASSERT_EQ(layer.rfind("Op ", 0), 0u) << layer;
    ASSERT_TRUE(rectAt(y).top() < 0 || rectAt(y).bottom() >= height);
    clickThrough(rows->viewport(),
                 QPoint(rows->visualRect(rows->model()->index(0, c.column)).center().x(), y));
    settle();
    EXPECT_EQ(store::activeLayer(st())->name, layer);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(layerAt(y), layer);
  }
  RoadDriver::shot(&road->window(), QString("table-click-%1").arg(GetParam()));

  // A double-click on the description of a row cut at the top, then a
  // letter typed.
  cutRow(true);
  const int y = 8;
  const std::string layer = layerAt(y);
  const auto before = namesById();
  const auto [window, at] = windowPoint(rows->viewport(), QPoint(rows->columnViewportPosition(1) + 20, y));
  QTest::mouseDClick(window, Qt::LeftButton, {}, at);
  settle();
  EXPECT_EQ(store::activeLayer(st())->name, layer);
  auto* box = qobject_cast<QLineEdit*>(focus());
  ASSERT_TRUE(box && box->accessibleName() == "Description");
  typeThrough(box, "X");
  const std::string id = store::activeLayer(st())->id;
  for (const auto& [other, name] : namesById()) {
    if (other == id) {
      EXPECT_NE(name.find('X'), std::string::npos) << "the layer double-clicked is " << name;
    } else {
      EXPECT_EQ(name, before.at(other)) << "another layer was renamed";
    }
  }
}

// Escape with a list of the review open closes the list only, opened by the
// mouse or by the keys; the next Escape closes the review.
TEST_P(WindowViews, EscapeClosesTheReviewsOpenListFirst) {
  ASSERT_TRUE(road->click("Quote"));
  ASSERT_TRUE(road->click("Review quote"));
  ASSERT_TRUE(st().reviewOpen);
  QWidget* review = road->app().root().view(frame::Place::ReviewDialog);
  ASSERT_TRUE(review);
  QComboBox* material = nullptr;
  for (QComboBox* box : review->findChildren<QComboBox*>()) {
    if (box->isVisible() && box->accessibleName().endsWith(" material")) material = box;
  }
  ASSERT_TRUE(material);
  road->scrollIntoView(material);
  struct Way {
    const char* what;
    std::function<void()> open;
  };
  const Way ways[] = {
      {"clicked", [&] { clickThrough(material); }},
      {"from the keys",
       [&] {
         material->setFocus(Qt::TabFocusReason);
         keyThrough(material, Qt::Key_Down, Qt::AltModifier);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    way.open();
    RoadDriver::settle();
    ASSERT_TRUE(material->view()->isVisible());
    RoadDriver::shot(&road->window(), QString("review-list-") + way.what);
    keyThrough(material->view(), Qt::Key_Escape);
    RoadDriver::settle();
    EXPECT_FALSE(material->view()->isVisible());
    EXPECT_TRUE(st().reviewOpen);
    EXPECT_TRUE(review->isVisible());
  }
  keyThrough(&road->window(), Qt::Key_Escape);
  EXPECT_FALSE(st().reviewOpen);
}

// Enter in Shipping moves on to the next gap, with its suggestions open or
// not, so the material cost typed right after it is the material cost; the
// term in Shipping stays as picked.
TEST_P(WindowViews, EnterInShippingMovesOn) {
  struct Case {
    const char* what;
    std::function<void(QLineEdit*)> pick;
    const char* shipping;
  };
  const Case cases[] = {
      {"the term filled in", [](QLineEdit*) {}, "FOB Origin"},
      {"a suggestion picked with the arrows",
       [](QLineEdit* box) {
         keyThrough(box, Qt::Key_Backspace);
         for (int i = 0; i < 3; ++i) keyThrough(box, Qt::Key_Down);
       },
       "FOB Destination"},
      {"typed with the suggestions open",
       [](QLineEdit* box) {
         typeThrough(box, "Cust");
         ASSERT_TRUE(box->completer()->popup()->isVisible());
       },
       "Cust"},
  };
  ASSERT_TRUE(road->click("Quote"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store().setQuote([](records::QuoteSettings& q) {
      q.customer = "Acme";
      q.partNo = "AB-100";
      q.description = "Gripper";
      q.quoteNo = "Q-1";
      q.leadTime = "4 weeks after order";
      q.shipping = std::nullopt;
      q.materialCost = 0;
      q.materialOk = true;
    });
    RoadDriver::settle();
    QLineEdit* shipping = road->box("Shipping");
    QLineEdit* cost = road->box("Material cost per part");
    ASSERT_TRUE(shipping && cost);
    road->scrollIntoView(shipping);
    clickThrough(shipping);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shipping->selectedText() == "FOB Origin"; }, 5000));
    c.pick(shipping);
    // Enter and the cost in one burst, sent where the window system sends
    // keys: to the list while it is open, as it holds the keyboard.
    QWidget* list = QApplication::activePopupWidget();
    QWindow* keysTo = (list ? list : shipping->window())->windowHandle();
    QTest::keyClick(keysTo, Qt::Key_Return);
    for (const char ch : std::string("14.50")) QTest::keyClick(keysTo, ch);
    QApplication::processEvents();
    EXPECT_EQ(focus(), cost);
    EXPECT_EQ(st().quote->shipping, c.shipping);
    EXPECT_EQ(shipping->text(), c.shipping);
    EXPECT_EQ(st().quote->materialCost, 14.5);
  }
}

// A Lead time filled in on entry takes a number typed over its number with
// its words kept, and typed words in place of its own: never the words
// twice.
TEST_P(WindowViews, TypingOverAFilledInLeadTimeNeverDoublesItsWords) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  ASSERT_TRUE(road->click("Quote"));
  for (const Case& c :
       {Case{"3 weeks", "3 weeks"}, Case{"6", "6 weeks after order"}, Case{"2-3", "2-3 weeks after order"},
        Case{"10 days after order", "10 days after order"}}) {
    SCOPED_TRACE(c.typed);
    QLineEdit* lead = road->box("Lead time");
    QLineEdit* customer = road->box("Customer");
    ASSERT_TRUE(lead && customer);
    road->scrollIntoView(customer);
    clickThrough(customer);
    store().setQuote([](records::QuoteSettings& q) { q.leadTime = std::nullopt; });
    RoadDriver::settle();
    road->scrollIntoView(lead);
    clickThrough(lead);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lead->selectedText() == "4"; }, 5000));
    typeThrough(lead, c.typed);
    EXPECT_EQ(st().quote->leadTime, c.stored);
    EXPECT_EQ(lead->text(), c.stored);
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, WindowViews, ::testing::Values(1000, 1920),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param);
                         });

}  // namespace
}  // namespace quorrel::host
