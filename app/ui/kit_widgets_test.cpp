// Small kit widgets: wrapping rows, elision, focus on show.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/elided_label.h"
#include "app/ui/flow_layout.h"
#include "app/ui/focus_and_select.h"
#include "app/ui/testing/widget_testing.h"

namespace quorrel::ui {
namespace {

// `count` boxes of 100 x 20 added to the layout.
std::vector<QWidget*> boxesIn(FlowLayout* flow, int count) {
  std::vector<QWidget*> items;
  for (int i = 0; i < count; ++i) {
    auto* w = new QWidget;
    w->setFixedSize(100, 20);
    flow->addWidget(w);
    items.push_back(w);
  }
  return items;
}

TEST(FlowLayout, WrapsWhenTheWidthRunsOut) {
  QWidget bar;
  auto* flow = new FlowLayout(&bar, 4, 6);
  const std::vector<QWidget*> items = boxesIn(flow, 3);
  EXPECT_EQ(flow->heightForWidth(400), 20);
  EXPECT_EQ(flow->heightForWidth(250), 46);  // two rows: 20 + 6 + 20
  EXPECT_EQ(flow->heightForWidth(90), 72);   // a too-wide item still gets its own row
  flow->setGeometry(QRect(0, 0, 250, 46));
  EXPECT_EQ(items[1]->geometry().topLeft(), QPoint(104, 0));
  EXPECT_EQ(items[2]->geometry().topLeft(), QPoint(0, 26));
  items[0]->hide();  // hidden items take no room
  flow->invalidate();
  EXPECT_EQ(flow->heightForWidth(250), 20);
}

TEST(FlowLayout, KeepsAPinnedItemAtTheRightEndOfTheFirstLine) {
  QWidget bar;
  auto* flow = new FlowLayout(&bar, 4, 6);
  const std::vector<QWidget*> items = boxesIn(flow, 3);
  auto* pinned = new QWidget;
  pinned->setFixedSize(60, 20);
  flow->addPinnedRight(pinned);
  flow->setGeometry(QRect(0, 0, 500, 100));
  EXPECT_EQ(pinned->geometry().topLeft(), QPoint(440, 0));
  EXPECT_EQ(items[2]->geometry().topLeft(), QPoint(208, 0));
  // Narrower: the others wrap under it; it keeps the first line's end.
  EXPECT_EQ(flow->heightForWidth(300), 46);
  flow->setGeometry(QRect(0, 0, 300, 46));
  EXPECT_EQ(pinned->geometry().topLeft(), QPoint(240, 0));
  EXPECT_EQ(items[1]->geometry().topLeft(), QPoint(104, 0));
  EXPECT_EQ(items[2]->geometry().topLeft(), QPoint(0, 26));
}

TEST(ElidedLabel, CutsToItsWidthAndKeepsTheWholeText) {
  ElidedLabel label("Bracket rev B <left side> second print.pdf");
  label.resize(label.sizeHint());
  label.show();
  EXPECT_EQ(label.shownText(), label.text());
  EXPECT_TRUE(label.toolTip().isEmpty());
  label.resize(80, label.height());
  EXPECT_TRUE(label.shownText().endsWith(QStringLiteral("…")));
  EXPECT_LE(label.fontMetrics().horizontalAdvance(label.shownText()), 80);
  EXPECT_EQ(label.toolTip(), label.text());
  label.setMaximumTextWidth(192);
  EXPECT_LE(label.sizeHint().width(), 192);
}

TEST(FocusAndSelect, TakesTheFocusOnShowAndAgainAfterTheOpeningClick) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* other = new QPushButton("Opener");
  auto* box = new QLineEdit("Acme Machining");
  box->hide();
  layout->addWidget(other);
  layout->addWidget(box);
  focusAndSelect(box);
  focusAndSelect(box);  // a second call adds nothing
  ASSERT_TRUE(testing::showActive(&window));

  box->show();
  EXPECT_TRUE(box->hasFocus());
  EXPECT_EQ(box->selectedText(), "Acme Machining");

  // The click that opened the dialog lands after it and takes the focus.
  other->setFocus();
  QTest::mouseRelease(other, Qt::LeftButton);
  QTRY_VERIFY(box->hasFocus());
  EXPECT_EQ(box->selectedText(), "Acme Machining");

  // Once only: a later click keeps its focus.
  other->setFocus();
  QTest::mouseRelease(other, Qt::LeftButton);
  QTest::qWait(20);
  EXPECT_TRUE(other->hasFocus());

  // While the box has the focus its selection is left alone.
  box->hide();
  box->show();
  box->setCursorPosition(3);
  QTest::qWait(20);
  EXPECT_FALSE(box->hasSelectedText());
}

}  // namespace
}  // namespace quorrel::ui
