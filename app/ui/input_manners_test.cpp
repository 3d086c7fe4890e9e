// The desktop manners of keys and the wheel, sent through the window as the
// window system sends them.
#include "app/ui/input_manners.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/popups.h"
#include "app/ui/testing/widget_testing.h"

namespace quorrel::ui {
namespace {

using namespace testing;

TEST(InputManners, AFocusedButtonPressesOnEnterAndSpaceAndACheckBoxKeepsEnter) {
  installInputManners();
  QWidget window;
  auto* col = new QVBoxLayout(&window);
  auto* push = new QPushButton("Send");
  auto* tool = new QToolButton;
  auto* check = new QCheckBox("Show dollars");
  col->addWidget(push);
  col->addWidget(tool);
  col->addWidget(check);
  ASSERT_TRUE(showActive(&window));
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{push, tool}) {
    QSignalSpy clicks(b, &QAbstractButton::clicked);
    b->setFocus(Qt::TabFocusReason);
    keyThrough(b, Qt::Key_Return);
    keyThrough(b, Qt::Key_Enter, Qt::KeypadModifier);
    keyThrough(b, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 3) << b->metaObject()->className();
    // Not with a modifier: Ctrl+Enter is not a press.
    keyThrough(b, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks.count(), 3);
  }
  check->setFocus(Qt::TabFocusReason);
  keyThrough(check, Qt::Key_Return);
  EXPECT_FALSE(check->isChecked());
  keyThrough(check, Qt::Key_Space);
  EXPECT_TRUE(check->isChecked());
}

TEST(InputManners, APressOutsideAPopupClosesItAndGoesOnToWhatItWasAimedAt) {
  installInputManners();
  QWidget window;
  auto* col = new QVBoxLayout(&window);
  auto* opener = new QPushButton("Drill");
  auto* other = new QPushButton("Ream");
  auto* field = new QLineEdit;
  col->addWidget(opener);
  col->addStretch(1);
  col->addWidget(other);
  col->addWidget(field);
  window.resize(300, 300);
  ASSERT_TRUE(showActive(&window));
  Popover popup(opener);
  popup.body()->addWidget(new QLabel("Drill: which size?"));
  QSignalSpy clicks(other, &QPushButton::clicked);

  // Open, and the window system's answer to its showing in.
  const auto open = [&popup] {
    popup.openUnder();
    QApplication::processEvents();
  };
  open();
  ASSERT_EQ(QApplication::activePopupWidget(), &popup);
  clickThrough(other);
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(clicks.count(), 1);
  // A press into a field closes the popup and puts the keys there.
  open();
  clickThrough(field);
  EXPECT_FALSE(popup.isVisible());
  EXPECT_TRUE(field->hasFocus());
  // A quick click, its release in before the press is passed on, still clicks.
  open();
  const auto [handle, at] = windowPoint(other, other->rect().center());
  QTest::mouseClick(handle, Qt::LeftButton, {}, at);
  QApplication::processEvents();
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(clicks.count(), 2);
  // Marked by its owner, a press only closes it.
  open();
  popup.setProperty(kPressOnlyCloses, true);
  clickThrough(other);
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_FALSE(popup.property(kPressOnlyCloses).isValid());
}

// A panel of value controls taller than its scroll area.
struct ScrolledPanel {
  ScrolledPanel() {
    installInputManners();
    area.resize(240, 160);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    combo = new QComboBox;
    combo->addItems({"End mill", "Drill", "Spot drill", "Tap"});
    spin = new QDoubleSpinBox;
    spin->setValue(5);
    field = new QLineEdit;
    col->addWidget(field);
    col->addWidget(combo);
    col->addWidget(spin);
    for (int i = 0; i < 12; ++i) col->addWidget(new QLineEdit);
    area.setWidget(body);
    area.setWidgetResizable(true);
  }
  QScrollArea area;
  QComboBox* combo = nullptr;
  QDoubleSpinBox* spin = nullptr;
  QLineEdit* field = nullptr;
};

TEST(InputManners, TheWheelScrollsThePanelOverAValueWithoutTheFocusAndTurnsItWithTheFocus) {
  ScrolledPanel p;
  ASSERT_TRUE(showActive(&p.area));
  p.field->setFocus();
  QScrollBar* bar = p.area.verticalScrollBar();
  for (QWidget* control : std::initializer_list<QWidget*>{p.combo, p.spin}) {
    bar->setValue(0);
    // Five notches towards the user over the control: the panel scrolls
    // down, the value stays and the focus stays where it was.
    wheelThrough(control, control->rect().center(), -5);
    EXPECT_GT(bar->value(), 0) << control->metaObject()->className();
    EXPECT_EQ(p.combo->currentIndex(), 0);
    EXPECT_EQ(p.spin->value(), 5);
    EXPECT_TRUE(p.field->hasFocus());
  }
  // With the focus, the wheel is the control's, as in any Qt program.
  bar->setValue(0);
  p.combo->setFocus(Qt::TabFocusReason);
  wheelThrough(p.combo, p.combo->rect().center(), -1);
  EXPECT_EQ(p.combo->currentIndex(), 1);
  EXPECT_EQ(bar->value(), 0);
}

TEST(DropList, FollowsItsBoxWhenThePanelScrollsAndClosesWhenTheBoxScrollsAway) {
  ScrolledPanel p;
  ASSERT_TRUE(showActive(&p.area));
  DropList list(p.field);
  list.setItems({"1/4\" end mill", "3/8\" end mill"});
  p.field->setFocus();
  list.openUnder();
  ASSERT_TRUE(list.isVisible());
  const auto under = [&] { return p.field->mapToGlobal(QPoint(0, p.field->height())); };
  EXPECT_EQ(list.pos(), under());
  // A little: the list moves with its box.
  p.area.verticalScrollBar()->setValue(6);
  QApplication::processEvents();
  EXPECT_TRUE(list.isVisible());
  EXPECT_EQ(list.pos(), under());
  // The box out of sight: the list closes rather than float over others.
  p.area.verticalScrollBar()->setValue(p.area.verticalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_FALSE(list.isVisible());
}

}  // namespace
}  // namespace quorrel::ui
