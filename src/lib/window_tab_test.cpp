// Tab through the whole window, as the window system hands the key: one
// round reaches every control that can take the keyboard, block by block in
// the order they are drawn, and Shift+Tab goes the same round backwards.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/store/store.h"
#include "app/ui/overlay.h"
#include "app/ui/tab_order.h"
#include "app/ui/testing/widget_testing.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/gripper_road.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using testing::RoadDriver;
using ui::testing::findByAccessibleName;
using ui::testing::keyThrough;

// The blocks of the window, top to bottom and left to right as drawn; the
// two tables share their place, one showing at a time.
const char* const kBlocks[] = {"titleBar",          "toolbar",         "partTabs",  "stepsBarPlace",
                               "operationBarPlace", "errorBar",        "noticeBar", "leftPanelPlace",
                               "canvasArea",        "rightPanelPlace", "tableTabs", "opsTablePlace",
                               "quoteTabPlace"};
constexpr int kOpsTable = 11;
constexpr int kQuoteTab = 12;

int blockIndex(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    for (int i = 0; i < static_cast<int>(std::size(kBlocks)); ++i) {
      if (w->objectName() == kBlocks[i]) return i;
    }
  }
  return -1;
}

int blockOf(const QWidget* w) {
  const int i = blockIndex(w);
  return i == kQuoteTab ? kOpsTable : i;
}

QString nameOf(const QWidget* w) {
  if (!w) return "nothing";
  const auto* b = qobject_cast<const QAbstractButton*>(w);
  const QString name = !w->accessibleName().isEmpty() ? w->accessibleName() : b ? b->text() : QString();
  return QString("%1 \"%2\" in %3")
      .arg(w->metaObject()->className(), name, blockIndex(w) >= 0 ? kBlocks[blockIndex(w)] : "no block");
}

// The controls the keyboard can come to in the window's content.
QSet<QWidget*> reachable(QWidget* window) {
  QSet<QWidget*> out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        !w->focusProxy() && blockOf(w) >= 0)
      out.insert(w);
  }
  return out;
}

// With QUORREL_SHOTS naming a folder, the window as Tab comes into a block,
// to look at the focus ring there.
void shot(QWidget* window, const char* state, const QWidget* at) {
  const char* block = blockIndex(at) >= 0 ? kBlocks[blockIndex(at)] : "none";
  RoadDriver::shot(window, QString("%1 - %2").arg(QString(state).remove('"'), block));
}

// One round of Tab (or Shift+Tab) from `start`, through the window; the
// stops met, `start` last (a stop remade on the way is null). Empty when the
// focus never came back. Each stop met is in sight, its panel scrolled to it.
QList<QPointer<QWidget>> round(QWidget* window, QWidget* start, bool forward, const char* state) {
  QList<QPointer<QWidget>> met;
  for (int i = 0; i < 600; ++i) {
    keyThrough(window, forward ? Qt::Key_Tab : Qt::Key_Backtab);
    QWidget* f = QApplication::focusWidget();
    if (forward && f && blockOf(f) != blockOf(met.value(i - 1, start))) shot(window, state, f);
    if (f && f->visibleRegion().isEmpty()) ADD_FAILURE() << "out of sight: " << nameOf(f).toStdString();
    met << f;
    if (f == start) return met;
  }
  return {};
}

// A bar drawn in one line, or wrapped onto more: each stop after the one
// before, or on a line below it.
bool drawnAfter(const QWidget* a, const QWidget* b) {
  const QRect ra(a->mapTo(a->window(), QPoint()), a->size());
  const QRect rb(b->mapTo(b->window(), QPoint()), b->size());
  return rb.top() >= ra.bottom() || (rb.left() > ra.left() && rb.top() < ra.bottom());
}

class WindowTab : public ::testing::Test {
 protected:
  void SetUp() override {
    road = std::make_unique<RoadDriver>(dir.path());
    ASSERT_TRUE(road->openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/") + testing::kGripperPrint}));
  }

  // Tab goes round every control once, the blocks in their drawn order and
  // the bars' buttons as drawn; Shift+Tab goes the same way back. A round
  // through the table's rows picks their layers, and the panels follow.
  void expectRoundAsDrawn(const std::function<void()>& toState, const char* state) {
    SCOPED_TRACE(state);
    toState();
    RoadDriver::settle(50);
    for (const bool forward : {true, false}) {
      SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
      QWidget* window = &road->window();
      QWidget* start = road->button("New");
      ASSERT_TRUE(start);
      ASSERT_TRUE(ui::testing::tabTo(start));
      QList<QPointer<QWidget>> before;
      for (QWidget* w : reachable(window)) before << w;
      const QList<QPointer<QWidget>> met = round(window, start, forward, state);
      ASSERT_FALSE(met.isEmpty()) << "the focus never came back to New";
      for (int i = 0; i < met.size(); ++i) {
        QWidget* from = i > 0 ? met[i - 1].data() : start;
        QWidget* to = met[i];
        if (!from || !to) continue;
        const std::string step = (nameOf(from) + " -> " + nameOf(to)).toStdString();
        ASSERT_GE(blockOf(to), 0) << step;
        if (to == start) break;
        if (i == 0) continue;  // Shift+Tab from the first stop goes round to the last
        EXPECT_TRUE(forward ? blockOf(to) >= blockOf(from) : blockOf(to) <= blockOf(from)) << step;
        // The bars: left to right, line by line.
        const int bar = blockOf(to);
        if (bar == blockOf(from) && (bar <= 4 || bar == 10)) {
          EXPECT_TRUE(forward ? drawnAfter(from, to) : drawnAfter(to, from)) << step;
        }
      }
      // Every control there all along was met.
      const QSet<QWidget*> after = reachable(window);
      for (const QPointer<QWidget>& w : before) {
        if (w && after.contains(w) && !met.contains(w))
          ADD_FAILURE() << "never reached: " << nameOf(w).toStdString();
      }
    }
  }

  store::ProjectStore& store() { return road->app().store(); }

  QTemporaryDir dir;
  std::unique_ptr<RoadDriver> road;
};

TEST_F(WindowTab, OneRoundReachesEveryControlInTheDrawnOrder) {
  expectRoundAsDrawn([] {}, "the material question over a fresh print");
  expectRoundAsDrawn(
      [&] {
        ASSERT_EQ(testing::priceGripper(*road), "");
        keyThrough(&road->window(), Qt::Key_Escape);  // the review closes
        store().setBottomTab(store::BottomTab::Ops);
      },
      "priced, the operations shown: \"Done, price it\"");
  expectRoundAsDrawn([&] { ASSERT_TRUE(road->click("Quote")); }, "priced, the Quote tab");
  expectRoundAsDrawn(
      [&] {
        // A deeper pocket moves its time: the quote asks for the review again.
        ASSERT_TRUE(road->click("Pocket", road->window().findChild<QWidget*>("leftPanelPlace")));
        QWidget* panel = findByAccessibleName(&road->window(), "This operation");
        ASSERT_TRUE(road->type("Total depth", "0.3", true, panel));
        ASSERT_TRUE(road->button("Review quote"));
      },
      "the Quote tab waiting for its review");
  expectRoundAsDrawn(
      [&] {
        road->window().resize(1000, 800);
        const auto lineOf = [&](const char* name) {
          return road->button(name)->mapTo(&road->window(), QPoint()).y();
        };
        // Wrapped once the layouts the resize asks for have run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return lineOf("Metric") > lineOf("Layers"); }, 10000));
        ASSERT_GT(lineOf("Metric"), lineOf("Layers"));
      },
      "a narrow window, the toolbar on two lines");
}

}  // namespace
}  // namespace quorrel::host
