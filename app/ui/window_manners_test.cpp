// The window's manners: keys, popups and the wheel sent through the window
// as the window system sends them, and the order the views' rules run in.
#include "app/ui/window_manners.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>

#include "app/ui/popups.h"
#include "app/ui/tab_order.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/testing/window_input.h"

namespace quorrel::ui {
namespace {

using namespace testing;

TEST(WindowManners, AFocusedButtonPressesOnEnterAndSpaceAndACheckBoxKeepsEnter) {
  installWindowManners();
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

TEST(WindowManners, APressOutsideAPopupClosesItAndGoesOnToWhatItWasAimedAt) {
  installWindowManners();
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
    installWindowManners();
    area.resize(240, 160);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    combo = new QComboBox;
    combo->addItems({"Spot drill", "End mill", "Drill", "Tap"});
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

TEST(WindowManners, TheWheelOverAValueScrollsThePanelWithOrWithoutTheFocus) {
  ScrolledPanel p;
  ASSERT_TRUE(showActive(&p.area));
  QScrollBar* bar = p.area.verticalScrollBar();
  // Five notches towards the user over the control: the panel scrolls
  // down, the value stays and the focus stays where it was.
  const auto turnOver = [&](QWidget* control) {
    bar->setValue(0);
    QWidget* focus = QApplication::focusWidget();
    wheelThrough(control, control->rect().center(), -5);
    EXPECT_GT(bar->value(), 0) << control->metaObject()->className();
    EXPECT_EQ(p.combo->currentText(), "End mill");
    EXPECT_EQ(p.spin->value(), 5);
    EXPECT_EQ(QApplication::focusWidget(), focus);
  };
  p.combo->setCurrentIndex(1);
  p.field->setFocus();
  turnOver(p.combo);
  turnOver(p.spin);

  // "End mill" picked with the mouse: the drop-down keeps the focus, and
  // the wheel still only scrolls.
  p.combo->setCurrentIndex(0);
  bar->setValue(0);
  clickThrough(p.combo);
  QAbstractItemView* list = p.combo->view();
  ASSERT_TRUE(list->isVisible());
  clickThrough(list->viewport(), list->visualRect(list->model()->index(1, 0)).center());
  ASSERT_EQ(p.combo->currentText(), "End mill");
  ASSERT_TRUE(p.combo->hasFocus());
  turnOver(p.combo);
  // A number box clicked into.
  bar->setValue(0);
  clickThrough(p.spin);
  ASSERT_TRUE(p.spin->hasFocus());
  turnOver(p.spin);
}

// What the rules of each stage saw on the way to the focused widget, in order.
struct Seen {
  std::string log;
  void rule(QObject* owner, MannerStage stage, const char* name, bool takes = false) {
    addMannerRule(owner, stage, {QEvent::KeyPress}, [this, name, takes](QObject* to, QEvent* e) {
      if (to != QApplication::focusWidget()) return false;
      const auto* key = static_cast<QKeyEvent*>(e);
      log += std::string(name) + ":" + key->text().toStdString() + " ";
      return takes;
    });
  }
};

TEST(WindowManners, RulesRunByStageAndTheViewsNeverSeeAFocusedControlsSpaceOrEnter) {
  installWindowManners();
  QWidget window;
  auto* col = new QVBoxLayout(&window);
  auto* field = new QLineEdit;
  auto* send = new QPushButton("Send");
  col->addWidget(field);
  col->addWidget(send);
  ASSERT_TRUE(showActive(&window));
  Seen seen;
  // Added out of their order, and one that goes with its owner.
  auto second = std::make_unique<QObject>();
  QObject first;
  QObject gate;
  seen.rule(second.get(), MannerStage::View, "second");
  seen.rule(&first, MannerStage::View, "first");
  seen.rule(&gate, MannerStage::Gate, "gate");
  field->setFocus(Qt::TabFocusReason);
  typeThrough(field, "a");
  EXPECT_EQ(seen.log, "gate:a second:a first:a ");
  EXPECT_EQ(field->text(), "a");

  // Space and Enter on a focused button are its own: the views' rules do
  // not see them, and the button presses.
  QSignalSpy clicks(send, &QPushButton::clicked);
  send->setFocus(Qt::TabFocusReason);
  seen.log.clear();
  keyThrough(send, Qt::Key_Space);
  keyThrough(send, Qt::Key_Return);
  EXPECT_EQ(seen.log, "gate:  gate:\r ");
  EXPECT_EQ(clicks.count(), 2);

  // A rule that takes the key ends its way; a gone owner's rules are gone.
  second.reset();
  dropMannerRules(&gate);
  seen.rule(&gate, MannerStage::Gate, "gate", true);
  field->setFocus(Qt::TabFocusReason);
  seen.log.clear();
  typeThrough(field, "b");
  EXPECT_EQ(seen.log, "gate:b ");
  EXPECT_EQ(field->text(), "a");
  dropMannerRules(&gate);
  dropMannerRules(&first);
}

// A value box and a control whose focus chooses something (a layer's
// description) between the control that goes away and the print, the
// window's focus home. Qt hands the focus of a hidden or disabled control on
// as if Tab were pressed, to the box, and gives a window active again a
// control of its choosing; the focus goes to the place the control's view
// names, else home, and the box and the chooser never hear of it.
TEST(WindowManners, AFocusQtHandsOnByItselfGoesWhereTheViewSaysAndChoosesNothing) {
  installWindowManners();
  struct Case {
    const char* what;
    std::function<void(QPushButton*)> goAway;  // run on the button's click
    bool reactivate;                           // the window left and came back
    bool viewPlace;                            // the view names the stop after it
    bool disabledAway = false;                 // disabled, not deleted, while away
  };
  const Case cases[] = {
      {"hidden", [](QPushButton* b) { b->hide(); }, false, false},
      {"disabled", [](QPushButton* b) { b->setEnabled(false); }, false, false},
      {"deleted", [](QPushButton* b) { b->deleteLater(); }, false, false},
      {"deleted while the window was away", nullptr, true, false},
      {"disabled while the window was away", nullptr, true, false, true},
      {"hidden, its view naming a place", [](QPushButton* b) { b->hide(); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    auto* done = new QPushButton("Done");
    auto* depth = new QLineEdit("0.5");
    auto* layer = new QLineEdit("Thread 4");
    layer->setProperty(kFocusChooses, true);
    auto* next = new QPushButton("Pick holes");
    auto* print = new QWidget;
    print->setFocusPolicy(Qt::StrongFocus);
    print->setMinimumHeight(80);
    for (QWidget* w : std::initializer_list<QWidget*>{done, depth, layer, next, print}) col->addWidget(w);
    setFocusHome(print);
    if (c.viewPlace) setFocusPlace(&window, [&window](QWidget* going) { return stopNear(&window, going); });
    int told = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{depth, layer}) {
      addMannerRule(w, MannerStage::View, {QEvent::FocusIn}, [&told, w](QObject* watched, QEvent*) {
        if (watched == w) ++told;
        return false;
      });
    }
    if (c.goAway) QObject::connect(done, &QPushButton::clicked, done, [done, &c] { c.goAway(done); });
    ASSERT_TRUE(showActive(&window));
    clickThrough(done);
    if (c.reactivate) {
      ASSERT_EQ(QApplication::focusWidget(), done);
      deactivateThrough();
      if (c.disabledAway) {
        done->setEnabled(false);
      } else {
        delete done;
      }
      ASSERT_TRUE(showActive(&window));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(told, 0);
    EXPECT_EQ(QApplication::focusWidget(), c.viewPlace ? static_cast<QWidget*>(next) : print);
  }
}

// A window without a focus home, whose control with the keys went away while
// it was inactive, keeps the control Qt gives the keys to when it is back.
TEST(WindowManners, AWindowWithoutAFocusHomeKeepsTheControlQtPicks) {
  installWindowManners();
  QWidget window;
  auto* col = new QVBoxLayout(&window);
  auto* name = new QLineEdit("Part 1");
  auto* done = new QPushButton("Done");
  col->addWidget(name);
  col->addWidget(done);
  ASSERT_TRUE(showActive(&window));
  clickThrough(done);
  ASSERT_EQ(QApplication::focusWidget(), done);
  deactivateThrough();
  delete done;
  ASSERT_TRUE(showActive(&window));
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), name);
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

// A press on a control that takes no keys ends the typing in the box that
// had them, as on a page: the next keys reach the print, never the box the
// user left. A press that scrolls or resizes keeps them. A box of a form
// over the print keeps them too, but for a button that picks other work:
// a switch of how the work is shown (the units) leaves them in the form.
TEST(WindowManners, APressOnWhatTakesNoKeysTakesThemFromTheBox) {
  installWindowManners();
  enum class Goes { Print, Box, Other };
  struct Case {
    const char* what;
    const char* pressed;  // the object name of the widget pressed
    bool boxInForm;
    Goes keys;
  };
  const Case cases[] = {
      {"a button a click gives no keys", "switch", false, Goes::Print},
      {"a label", "label", false, Goes::Print},
      {"a disabled box", "disabled", false, Goes::Print},
      {"the scroll bar", "scrollBar", false, Goes::Box},
      {"the splitter", "splitter", false, Goes::Box},
      {"another box", "other", false, Goes::Other},
      {"a button, the box in a form over the print", "switch", true, Goes::Print},
      {"the units switch, the box in a form over the print", "units", true, Goes::Box},
      {"a label, the box in a form over the print", "label", true, Goes::Box},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget window;
    window.resize(400, 400);
    auto* col = new QVBoxLayout(&window);
    auto* form = new QWidget;
    form->setProperty("form", c.boxInForm);
    form->setProperty(kKeepsFocus, c.boxInForm);
    auto* box = new QLineEdit("Path 2");
    (new QVBoxLayout(form))->addWidget(box);
    auto* other = new QLineEdit;
    other->setObjectName("other");
    auto* disabled = new QLineEdit;
    disabled->setObjectName("disabled");
    disabled->setEnabled(false);
    auto* lathe = new QPushButton("Lathe");
    lathe->setObjectName("switch");
    lathe->setFocusPolicy(Qt::TabFocus);
    auto* units = new QPushButton("Metric");
    units->setObjectName("units");
    units->setFocusPolicy(Qt::TabFocus);
    units->setProperty(kShowsOnly, true);
    auto* label = new QLabel("Path 7");
    label->setObjectName("label");
    auto* area = new QScrollArea;
    area->setFocusPolicy(Qt::NoFocus);
    auto* tall = new QWidget;
    tall->setMinimumHeight(1000);
    area->setWidget(tall);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->verticalScrollBar()->setObjectName("scrollBar");
    auto* split = new QSplitter;
    split->addWidget(new QLabel("left"));
    split->addWidget(new QLabel("right"));
    split->handle(1)->setObjectName("splitter");
    auto* print = new QWidget;
    print->setFocusPolicy(Qt::StrongFocus);
    print->setMinimumHeight(40);
    for (QWidget* w :
         std::initializer_list<QWidget*>{form, other, disabled, lathe, units, label, area, split, print})
      col->addWidget(w);
    setFocusHome(print);
    int printKeys = 0;
    addMannerRule(print, MannerStage::View, {QEvent::KeyPress},
                  [&printKeys, print](QObject* watched, QEvent*) {
                    if (watched == print) ++printKeys;
                    return false;
                  });
    ASSERT_TRUE(showActive(&window));
    clickThrough(box);
    ASSERT_EQ(QApplication::focusWidget(), box);
    auto* pressed = window.findChild<QWidget*>(c.pressed);
    ASSERT_TRUE(pressed);
    clickThrough(pressed);
    typeThrough(&window, "K");
    QWidget* keys = c.keys == Goes::Print ? print : c.keys == Goes::Box ? static_cast<QWidget*>(box) : other;
    EXPECT_EQ(QApplication::focusWidget(), keys);
    EXPECT_EQ(box->text(), c.keys == Goes::Box ? "Path 2K" : "Path 2");
    EXPECT_EQ(printKeys, c.keys == Goes::Print ? 1 : 0);
  }
}

}  // namespace
}  // namespace quorrel::ui
