#include "app/ui/splitter_handle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

namespace quorrel::ui {
namespace {

void sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
  const QPointF global = w->mapToGlobal(QPointF(local));
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(local), global, button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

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
  SplitterHandle handle(c.axis, "Left panel width", [&] { return size; });
  handle.resize(200, 200);
  QSignalSpy spy(&handle, &SplitterHandle::sizeDragged);

  sendMouse(&handle, QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton);
  size = 999;  // a size that changes during the drag does not move the start
  sendMouse(&handle, QEvent::MouseMove, QPoint(2, 2) + c.travel / 2, Qt::LeftButton);
  sendMouse(&handle, QEvent::MouseMove, QPoint(2, 2) + c.travel, Qt::LeftButton);
  sendMouse(&handle, QEvent::MouseButtonRelease, QPoint(2, 2) + c.travel, Qt::NoButton);
  sendMouse(&handle, QEvent::MouseMove, {50, 50}, Qt::NoButton);  // after release: nothing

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
  SplitterHandle handle(Qt::Vertical, "Table height", [] { return 170; });
  QSignalSpy reset(&handle, &SplitterHandle::resetRequested);
  QSignalSpy sized(&handle, &SplitterHandle::sizeDragged);
  sendMouse(&handle, QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton);
  sendMouse(&handle, QEvent::MouseButtonRelease, {1, 1}, Qt::NoButton);
  sendMouse(&handle, QEvent::MouseButtonDblClick, {1, 1}, Qt::LeftButton);
  sendMouse(&handle, QEvent::MouseButtonRelease, {1, 1}, Qt::NoButton);
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(sized.count(), 0);
  EXPECT_EQ(handle.accessibleName(), "Table height");
  EXPECT_EQ(handle.toolTip(), "Table height. Drag to resize, double-click to reset.");
  EXPECT_EQ(handle.height(), SplitterHandle::kThickness);
}

}  // namespace
}  // namespace quorrel::ui
