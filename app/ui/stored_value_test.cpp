// The check for values that are not what is stored: a stale box, drop-down
// or tick is named with what it shows and what is stored; numbers agree
// whatever their decimals; a box being typed in is left alone until its
// focus leaves.
#include "app/ui/stored_value.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/buttons.h"
#include "app/ui/elided_label.h"
#include "app/ui/testing/stored_value_check.h"
#include "app/ui/testing/widget_testing.h"

namespace quorrel::ui {
namespace {

using testing::checkStoredValues;
using testing::countStoredValues;

struct Window {
  QWidget root;
  QLineEdit* box = new QLineEdit(&root);
  QComboBox* pick = new QComboBox(&root);
  QCheckBox* tick = new QCheckBox(QStringLiteral("Tick"), &root);
  QLineEdit* other = new QLineEdit(&root);
  // The "store".
  QString depth = QStringLiteral("0.25");
  QString tool = QStringLiteral("Drill");
  bool ticked = true;

  Window() {
    auto* column = new QVBoxLayout(&root);
    for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(pick), static_cast<QWidget*>(tick),
                       static_cast<QWidget*>(other)})
      column->addWidget(w);
    box->setAccessibleName(QStringLiteral("Depth"));
    pick->addItems({QStringLiteral("Drill"), QStringLiteral("Reamer")});
    pick->setAccessibleName(QStringLiteral("Tool"));
    tick->setAccessibleName(QStringLiteral("Tick"));
    showsStored(box, QStringLiteral("layer.depth"), [this] { return depth; });
    showsStored(pick, QStringLiteral("layer.tool"), [this] { return tool; });
    showsStored(tick, QStringLiteral("quote.reviewed"),
                [this] { return ticked ? QStringLiteral("checked") : QStringLiteral("unchecked"); });
    box->setText(QStringLiteral("0.250"));
    tick->setChecked(true);
  }
};

TEST(StoredValueCheck, NamesEachWidgetThatShowsAnotherValueThanIsStored) {
  Window w;
  ASSERT_TRUE(testing::showActive(&w.root));
  EXPECT_EQ(countStoredValues(&w.root), 3);  // the untagged box is not looked at
  EXPECT_TRUE(checkStoredValues(&w.root).empty());

  w.depth = QStringLiteral("0.5");
  w.tool = QStringLiteral("Reamer");
  w.ticked = false;
  const auto stale = checkStoredValues(&w.root);
  ASSERT_EQ(stale.size(), 3u);
  EXPECT_EQ(stale[0].where, QStringLiteral("Depth"));
  EXPECT_EQ(stale[0].what, QStringLiteral("layer.depth"));
  EXPECT_EQ(stale[0].shown, QStringLiteral("0.250"));
  EXPECT_EQ(stale[0].stored, QStringLiteral("0.5"));
  EXPECT_EQ(stale[1].shown, QStringLiteral("Drill"));
  EXPECT_EQ(stale[2].shown, QStringLiteral("checked"));
  EXPECT_EQ(testing::describeAll(QStringLiteral("after undo"), stale).first(),
            QStringLiteral("after undo: Depth (layer.depth) shows \"0.250\" while \"0.5\" is stored"));
}

// A box's text is read as the box reads it: "1,5" is 1.5, so it agrees
// with 1.5 stored and is named over 15; a label's grouping comma groups.
TEST(StoredValueCheck, ABoxIsReadAsItsOwnReaderReadsIt) {
  Window w;
  auto* cycle = new QLabel(QStringLiteral("1,500"), &w.root);
  showsStored(cycle, QStringLiteral("setup.cycle"), [] { return QStringLiteral("1500"); });
  ASSERT_TRUE(testing::showActive(&w.root));
  w.box->setText(QStringLiteral("1,5"));
  w.depth = QStringLiteral("1.5");
  EXPECT_TRUE(checkStoredValues(&w.root).empty());
  w.depth = QStringLiteral("15");
  const auto stale = checkStoredValues(&w.root);
  ASSERT_EQ(stale.size(), 1u);
  EXPECT_EQ(stale[0].where, QStringLiteral("Depth"));
  EXPECT_EQ(stale[0].shown, QStringLiteral("1,5"));
}

TEST(StoredValueCheck, ABoxBeingTypedInWaitsUntilItsFocusLeaves) {
  Window w;
  ASSERT_TRUE(testing::showActive(&w.root));
  testing::typeInto(w.box, QStringLiteral("0.3"));
  EXPECT_EQ(checkStoredValues(&w.root, w.box).size(), 0u);
  EXPECT_EQ(checkStoredValues(&w.root).size(), 1u);
  w.other->setFocus();
  EXPECT_EQ(checkStoredValues(&w.root, w.box).size(), 1u);
}

TEST(StoredValueCheck, HiddenWidgetsAreNotLookedAt) {
  Window w;
  ASSERT_TRUE(testing::showActive(&w.root));
  w.depth = QStringLiteral("9");
  w.box->hide();
  EXPECT_TRUE(checkStoredValues(&w.root).empty());
}

// What a user reads where the widget's own text is not it: a label cut
// short, a line of bold spans, a toggle that shows its state by its look.
TEST(StoredValueCheck, ReadsCutLabelsRichLinesAndPressedToggles) {
  ElidedLabel name(QStringLiteral("Outside contour, finish pass at full depth"));
  name.resize(40, 20);
  QLabel rich(QStringLiteral("<b>4</b> picked on the print"));
  PlainButton toggle(QStringLiteral("Carbide"));
  PlainButton plain(QStringLiteral("Save tool"));
  EXPECT_EQ(shownText(&name), QStringLiteral("Outside contour, finish pass at full depth"));
  EXPECT_EQ(shownText(&rich), QStringLiteral("4 picked on the print"));
  EXPECT_EQ(shownText(&plain), QStringLiteral("Save tool"));
  setPressedLook(&toggle, true);
  EXPECT_EQ(shownText(&toggle), QStringLiteral("checked"));
  setPressedLook(&toggle, false);
  EXPECT_EQ(shownText(&toggle), QStringLiteral("unchecked"));
}

}  // namespace
}  // namespace quorrel::ui
