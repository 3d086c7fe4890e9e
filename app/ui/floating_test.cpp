// Floating pieces: boxes dragged out of the way, and the drop list that
// leaves the focus in its box.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "app/ui/drag_to_move.h"
#include "app/ui/fields.h"
#include "app/ui/popups.h"
#include "app/ui/scaled_panel.h"
#include "app/ui/testing/widget_testing.h"

namespace quorrel::ui {
namespace {

// The view under a floating box: it would pan on a press.
class Canvas : public QWidget {
 public:
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A press on `from` and the pointer moved by `travel` through the window,
// the points taken before the drag moves `from` along.
void drag(QWidget* from, QPoint start, QPoint travel) {
  const auto [window, at] = testing::windowPoint(from, start);
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  QTest::mouseMove(window, at + travel);
  QTest::mouseRelease(window, Qt::LeftButton, {}, at + travel);
  QApplication::processEvents();
}

TEST(DragToMove, DragsByItsBodyButNeverByItsButtons) {
  Canvas canvas;
  canvas.resize(600, 400);
  auto* box = new DragToMove(&canvas);
  auto* row = new QHBoxLayout(box);
  auto* grip = new DragGrip;
  auto* title = new QLabel("Material and machine");
  auto* button = new QPushButton("Mill");
  row->addWidget(grip);
  row->addWidget(title);
  row->addWidget(button);
  box->placeAt({20, 30});
  box->adjustSize();
  ASSERT_TRUE(testing::showActive(&canvas));
  QSignalSpy clicks(button, &QPushButton::clicked);

  // A drag that starts on the button presses the button; the box stays.
  testing::pressThrough(button, {5, 5});
  EXPECT_TRUE(button->isDown());
  testing::moveThrough(button, {8, 7});
  testing::releaseThrough(button, {8, 7});
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(box->pos(), QPoint(20, 30));
  EXPECT_EQ(box->offset(), QPoint(0, 0));

  drag(title, {3, 3}, {40, 25});
  EXPECT_EQ(box->offset(), QPoint(40, 25));
  EXPECT_EQ(box->pos(), QPoint(60, 55));
  drag(grip, {2, 2}, {-10, 5});  // the grip ignores the pointer: the box drags
  EXPECT_EQ(box->offset(), QPoint(30, 30));
  box->placeAt({100, 100});  // a new place keeps the user's shift
  EXPECT_EQ(box->pos(), QPoint(130, 130));
  EXPECT_EQ(canvas.presses, 0);
  EXPECT_EQ(box->toolTip(), "Drag to move this out of the way");
}

TEST(DropList, LeavesTheFocusInItsBoxAndClosesOnAPressOutside) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new QLineEdit;
  auto* elsewhere = new QPushButton("Elsewhere");
  layout->addWidget(edit);
  layout->addWidget(elsewhere);
  ASSERT_TRUE(testing::showActive(&window));
  DropList list(edit);
  list.setItems({"1/2 in end mill", "1/4 in drill", "Face mill"});
  QSignalSpy picked(&list, &DropList::picked);
  edit->setFocus();

  list.openUnder();
  EXPECT_TRUE(list.isVisible());
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(list.width(), edit->width());
  EXPECT_EQ(list.pos(), edit->mapToGlobal(QPoint(0, edit->height())));
  QTest::mouseClick(edit, Qt::LeftButton);  // the box itself is inside
  EXPECT_TRUE(list.isVisible());
  list.moveCurrent(1);
  list.moveCurrent(1);
  EXPECT_TRUE(list.pickCurrent());
  ASSERT_EQ(picked.count(), 1);
  EXPECT_EQ(picked.at(0).at(0).toString(), "1/4 in drill");
  EXPECT_FALSE(list.isVisible());

  list.openUnder();
  QTest::mousePress(elsewhere, Qt::LeftButton);
  EXPECT_FALSE(list.isVisible());
  EXPECT_EQ(picked.count(), 1);
}

TEST(DropList, EscapeAnywhereInItsWindowClosesItAndGoesNoFurther) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new QLineEdit;
  auto* other = new QLineEdit;
  layout->addWidget(edit);
  layout->addWidget(other);
  int escapes = 0;
  QObject::connect(new QShortcut(Qt::Key_Escape, &window), &QShortcut::activated, [&] { ++escapes; });
  ASSERT_TRUE(testing::showActive(&window));
  DropList list(edit);
  list.setItems({"1/2 in end mill", "1/4 in drill"});
  other->setFocus();
  list.openUnder();
  ASSERT_TRUE(list.isVisible());
  testing::keyThrough(other, Qt::Key_Escape);
  EXPECT_FALSE(list.isVisible());
  EXPECT_EQ(escapes, 0);
  testing::keyThrough(other, Qt::Key_Escape);  // the window's own, once the list is closed
  EXPECT_EQ(escapes, 1);

  // The focus leaving its box closes it.
  edit->setFocus();
  list.openUnder();
  QApplication::processEvents();
  ASSERT_TRUE(list.isVisible());
  testing::keyThrough(edit, Qt::Key_Tab);
  EXPECT_TRUE(other->hasFocus());
  EXPECT_FALSE(list.isVisible());
}

// A drop-down opened with a click shows every option of a short list whole,
// and a long one no taller than its window, scrolling.
TEST(DropDown, OpensAsTallAsItsOptionsWithinItsWindow) {
  struct Case {
    int options;
    int windowHeight;
  };
  for (const Case c : {Case{3, 400}, Case{9, 400}, Case{40, 300}}) {
    QWidget window;
    setSubtreeScale(&window, UiScale{});
    auto* layout = new QVBoxLayout(&window);
    auto* field = new SelectField("Pick a machine");
    std::vector<SelectOption> options;
    for (int i = 0; i < c.options; ++i)
      options.push_back({QString::number(i), QString("Saved: Mill %1").arg(i)});
    field->setOptions(options);
    field->setValue("0");
    layout->addWidget(field);
    layout->addStretch(1);
    window.resize(300, c.windowHeight);
    ASSERT_TRUE(testing::showActive(&window));
    testing::clickThrough(field->box());
    QAbstractItemView* view = field->box()->view();
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_TRUE(list && list->isAncestorOf(view)) << c.options;
    int rows = 0;
    for (int i = 0; i < c.options; ++i) rows += view->visualRect(view->model()->index(i, 0)).height();
    if (rows <= c.windowHeight - 20) {
      EXPECT_GE(view->viewport()->height(), rows) << c.options << " options";
      EXPECT_EQ(view->verticalScrollBar()->maximum(), 0) << c.options << " options";
    } else {
      EXPECT_LE(list->height(), c.windowHeight) << c.options << " options";
      EXPECT_GT(view->verticalScrollBar()->maximum(), 0) << c.options << " options";
    }
    testing::keyThrough(view, Qt::Key_Escape);
  }
}

TEST(Popover, OpensUnderItsButtonAtThePanelScale) {
  ScaledPanel panel(184);
  auto* layout = new QVBoxLayout(panel.content());
  auto* sizes = new QPushButton("Size ▾");
  layout->addWidget(sizes);
  panel.resize(276, 300);
  ASSERT_TRUE(testing::showActive(&panel));
  QTRY_COMPARE(panel.scale().factor(), 1.5);

  Popover pop(sizes);
  auto* chip = new QPushButton("1/4");
  pop.body()->addWidget(chip);
  pop.openUnder();
  EXPECT_TRUE(pop.isVisible());
  // The offscreen platform gives popups a 2-px frame of its own.
  EXPECT_LE((pop.pos() - sizes->mapToGlobal(QPoint(0, sizes->height()))).manhattanLength(), 4);
  EXPECT_EQ(chip->font().pixelSize(), 18);
  pop.close();
  EXPECT_FALSE(pop.isVisible());
}

}  // namespace
}  // namespace quorrel::ui
