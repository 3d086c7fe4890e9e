// Small kit widgets: wrapping rows, elision, focus on show, long link lists.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "app/ui/elided_label.h"
#include "app/ui/flow_layout.h"
#include "app/ui/focus_and_select.h"
#include "app/ui/link_lines.h"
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
  ASSERT_TRUE(testing::queuedWorkRan());
  EXPECT_TRUE(other->hasFocus());

  // A click of the user's own after it was shown goes where it was aimed.
  box->hide();
  box->show();
  testing::clickThrough(other);
  ASSERT_TRUE(testing::queuedWorkRan());
  EXPECT_TRUE(other->hasFocus());

  // While the box has the focus its selection is left alone.
  box->hide();
  box->show();
  box->setCursorPosition(3);
  ASSERT_TRUE(testing::queuedWorkRan());
  EXPECT_FALSE(box->hasSelectedText());

  // Tab typed at once after it was shown goes on: the keys are not pulled
  // back to the box on a later turn.
  box->hide();
  other->setFocus();
  box->show();
  ASSERT_TRUE(box->hasFocus());
  testing::keyThenTypeThrough(box, Qt::Key_Backtab, "");
  ASSERT_TRUE(testing::queuedWorkRan());
  EXPECT_TRUE(other->hasFocus());
}

// Lines in a scrolled view of this size, under a block `above` pixels tall.
LinkLines* linesIn(QScrollArea& area, QSize size, int above, const QString& tip) {
  area.resize(size);
  area.setWidgetResizable(true);
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  auto* block = new QWidget;
  block->setFixedHeight(above);
  col->addWidget(block);
  auto* lines = new LinkLines(1, tip);
  col->addWidget(lines);
  col->addStretch(1);
  area.setWidget(content);
  return lines;
}

// A long list in a scrolled view: only the lines in view (and a few more)
// have widgets; scrolled, the lines that come into view get theirs, a click
// names its line, and Tab walks on from link to link past those first made.
TEST(LinkLines, MakesTheLinesInViewAndFollowsTheScroll) {
  QScrollArea area;
  LinkLines* lines = linesIn(area, {400, 200}, 0, "Go to it");
  std::vector<TextLine> many;
  for (int i = 0; i < 1000; ++i) many.push_back({QString("Line %1").arg(i), i % 5 != 0});
  lines->setLines(many);
  ASSERT_TRUE(testing::showActive(&area));
  auto made = [&] {
    int n = 0;
    for (int i = 0; i < 1000; ++i) n += lines->lineWidget(i) != nullptr;
    return n;
  };
  EXPECT_LT(made(), 40);
  ASSERT_TRUE(lines->lineWidget(1));
  EXPECT_FALSE(lines->lineWidget(500));
  EXPECT_GT(lines->height(), 1000 * 10);  // room for every line

  int lastMade = 0;
  for (int i = 0; i < 1000; ++i) lastMade = lines->lineWidget(i) ? i : lastMade;
  EXPECT_GT(lastMade, 10);
  area.verticalScrollBar()->setValue(lines->height() / 2);
  EXPECT_FALSE(lines->lineWidget(lastMade));
  EXPECT_LT(made(), 60);  // the focused first link keeps its neighbours
  const int x = lines->mapTo(area.viewport(), QPoint(5, 0)).x();
  auto* link = qobject_cast<QPushButton*>(area.viewport()->childAt(QPoint(x, 100)));
  if (!link) link = qobject_cast<QPushButton*>(area.viewport()->childAt(QPoint(x, 120)));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->toolTip(), "Go to it");
  const int index = link->text().mid(5).toInt();
  EXPECT_GT(index, 300);
  QSignalSpy clicked(lines, &LinkLines::linkClicked);
  QTest::mouseClick(link, Qt::LeftButton);
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked[0][0].toInt(), index);

  link->setFocus(Qt::TabFocusReason);
  int at = index;
  for (int step = 0; step < 60; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    do {
      ++at;
    } while (at % 5 == 0);  // plain lines take no focus
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_TRUE(focused) << step;
    EXPECT_EQ(focused->text(), QString("Line %1").arg(at));
  }
}

// A short list makes every line, in view or not.
TEST(LinkLines, AShortListMakesEveryLine) {
  QScrollArea area;
  LinkLines* lines = linesIn(area, {300, 150}, 2000, {});
  lines->setLines({{"One", true}, {"Two: a plain line", false}, {"Three", true}});
  area.show();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lines->lineWidget(i)) << i;
  EXPECT_TRUE(qobject_cast<QLabel*>(lines->lineWidget(1)));
  // Lines that stay keep their widgets.
  QWidget* first = lines->lineWidget(0);
  lines->setLines({{"One", true}, {"Two, changed", false}});
  EXPECT_EQ(lines->lineWidget(0), first);
  EXPECT_EQ(qobject_cast<QLabel*>(lines->lineWidget(1))->text(), "Two, changed");
  EXPECT_FALSE(lines->lineWidget(2));
}

}  // namespace
}  // namespace quorrel::ui
