// Every drop-down of the window opened from the keys in the smallest window
// and side panels the program allows, with the operations table's splitter
// at its top: its list is laid out once and waits, however little room is
// round the box. The keys matter: the focus ring then follows the keys into
// the open list.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/store/store.h"
#include "app/ui/testing/widget_testing.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/gripper_road.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using testing::RoadDriver;
using namespace ui::testing;

// Counts the layouts of an open list: each resize of its view or of the
// view's rows' room, and each change of its scroll range.
class LayoutCount : public QObject {
 public:
  explicit LayoutCount(QAbstractItemView* view) {
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ++count; });
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) ++count;
    return false;
  }
  int count = 0;
};

class DropDownsFromKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    road = std::make_unique<RoadDriver>(dir.path(), 900, 600);
    ASSERT_TRUE(road->openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/") + testing::kGripperPrint}));
    store().pickMachineType(records::MachineType::Mill);
    // The narrowest side panels, and the table dragged as high as it goes.
    store().setPanelSize({120, 150, 600});
    road->window().resize(900, 600);
    RoadDriver::settle(40);
    ASSERT_EQ(road->window().size(), QSize(900, 600));
  }

  store::ProjectStore& store() { return road->app().store(); }

  // Tabs to each drop-down in sight and opens it with Space: its list shows
  // and is laid out a few times at most while the window runs on.
  void openEach(const QString& state) {
    testing::openEveryFold(&road->window());
    QList<QPointer<QComboBox>> boxes;
    for (QComboBox* box : road->window().findChildren<QComboBox*>()) boxes << box;
    int opened = 0;
    for (const QPointer<QComboBox>& box : boxes) {
      if (!box || !box->isVisible() || !box->isEnabled() || box->count() < 2) continue;
      const QString name =
          state + ": " + (box->accessibleName().isEmpty() ? box->currentText() : box->accessibleName());
      road->scrollIntoView(box);
      ASSERT_TRUE(tabTo(box)) << name.toStdString();
      QAbstractItemView* view = box->view();
      LayoutCount layouts(view);
      keyThrough(box, Qt::Key_Space);
      QWidget* list = view->window();
      ASSERT_TRUE(list->isVisible()) << name.toStdString();
      // A list that never settles lays itself out on every turn of the
      // window's events; one that settles has done so long before these.
      for (int turn = 0; turn < 60; ++turn) QApplication::processEvents();
      EXPECT_LE(layouts.count, 16) << name.toStdString() << ": " << list->width() << " x " << list->height()
                                   << " at " << list->y();
      // The current row is in sight, top to bottom.
      const QRect current = view->visualRect(box->model()->index(box->currentIndex(), box->modelColumn()));
      EXPECT_TRUE(current.height() > 0 && current.top() >= 0 && current.bottom() < view->viewport()->height())
          << name.toStdString();
      EXPECT_TRUE(list->screen()->availableGeometry().contains(list->geometry())) << name.toStdString();
      keyThrough(view, Qt::Key_Escape);
      EXPECT_FALSE(list->isVisible()) << name.toStdString();
      ++opened;
    }
    EXPECT_GT(opened, 0) << state.toStdString();
  }

  QTemporaryDir dir;
  std::unique_ptr<RoadDriver> road;
};

TEST_F(DropDownsFromKeys, SettleInTheSmallestWindow) {
  const std::pair<const char*, std::function<void()>> states[] = {
      {"drill layer", [&] { store().addOperation("drill"); }},
      {"contour layer", [&] { store().addOperation("contour"); }},
      {"face layer", [&] { store().addOperation("face"); }},
      {"lathe turning layer",
       [&] {
         store().useMachineType(records::MachineType::Lathe);
         store().addOperation("l-od");
       }},
      {"lathe drill layer", [&] { store().addOperation("l-drill"); }},
      {"quote tab", [&] { store().setBottomTab(store::BottomTab::Quote); }},
  };
  for (const auto& [state, make] : states) {
    make();
    RoadDriver::settle();
    openEach(state);
  }
}

}  // namespace
}  // namespace quorrel::host
