#include "app/ui/splitter_handle.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "app/ui/testing/widget_testing.h"

namespace quorrel::ui {
namespace {

// The handle alone in a shown, active window, so the mouse reaches it
// through the window as on a desktop.
struct HandleWindow {
  QWidget window;
  SplitterHandle* handle;
  HandleWindow(Qt::Orientation axis, const QString& name, std::function<int()> size)
      : handle(new SplitterHandle(axis, name, std::move(size), &window)) {
    window.resize(400, 400);
    handle->move(100, 100);
    handle->resize(200, 200);
    EXPECT_TRUE(testing::showActive(&window));
  }
};

struct DragCase {
  Qt::Orientation axis;
  QPoint travel;
  int expectedDelta;
};

class SplitterDrag : public ::testing::TestWithParam<DragCase> {};

// Each move reports the size at the press and the travel since, unclamped:
// the store clamps.
TEST_P(SplitterDrag, ReportsStartSizeAndTravel) {
  const DragCase c = GetParam();
  int size = 184;
  HandleWindow w(c.axis, "Left panel width", [&] { return size; });
  SplitterHandle* handle = w.handle;
  QSignalSpy spy(handle, &SplitterHandle::sizeDragged);

  testing::pressThrough(handle, {2, 2});
  size = 999;  // a size that changes during the drag does not move the start
  testing::moveThrough(handle, QPoint(2, 2) + c.travel / 2);
  testing::moveThrough(handle, QPoint(2, 2) + c.travel);
  testing::releaseThrough(handle, QPoint(2, 2) + c.travel);
  testing::moveThrough(handle, {50, 50});  // after release: nothing

  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.at(1).at(0).toInt(), 184);
  EXPECT_EQ(spy.at(1).at(1).toInt(), c.expectedDelta);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitterDrag,
                         ::testing::Values(DragCase{Qt::Horizontal, {40, 7}, 40},
                                           DragCase{Qt::Horizontal, {-600, 0}, -600},
                                           DragCase{Qt::Vertical, {9, -30}, -30},
                                           DragCase{Qt::Vertical, {0, 900}, 900}));

TEST(SplitterHandle, DoubleClickAsksForReset) {
  HandleWindow w(Qt::Vertical, "Table height", [] { return 170; });
  SplitterHandle& handle = *w.handle;
  QSignalSpy reset(&handle, &SplitterHandle::resetRequested);
  QSignalSpy sized(&handle, &SplitterHandle::sizeDragged);
  const auto [window, at] = testing::windowPoint(&handle, {1, 1});
  QTest::mouseDClick(window, Qt::LeftButton, {}, at);
  QApplication::processEvents();
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(sized.count(), 0);
  EXPECT_EQ(handle.accessibleName(), "Table height");
  EXPECT_EQ(handle.toolTip(), "Table height. Drag to resize, double-click to reset.");
  EXPECT_EQ(handle.height(), SplitterHandle::kThickness);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&handle)->role(), QAccessible::Separator);
}

}  // namespace
}  // namespace quorrel::ui
