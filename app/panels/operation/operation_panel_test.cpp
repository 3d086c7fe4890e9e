// Widget tests of the panel and the bar: they type and click by accessible
// name, as a user would, and read the store.
#include "app/panels/operation/operation_panel.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <ostream>

#include "app/model/quote_file.h"
#include "app/panels/operation/operation_bar.h"
#include "app/panels/operation/panel_kit.h"
#include "app/panels/operation/panel_test_fixture.h"
#include "app/panels/operation/tool_section.h"
#include "app/store/store_selectors.h"
#include "app/ui/buttons.h"
#include "app/ui/disclosure.h"
#include "app/ui/elided_label.h"
#include "app/ui/popups.h"
#include "app/ui/tab_order.h"
#include "app/ui/testing/stored_value_check.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"

namespace quorrel::panels::operation {
namespace {

using ui::testing::clickThrough;
using ui::testing::findByAccessibleName;
using ui::testing::keyThrough;
using ui::testing::typeInto;
using ui::testing::typeThrough;

// What a user hears for a widget: its accessible name, else a button's text.
QString spokenName(const QWidget* w) {
  // A failed lookup, or a window with no focus widget, arrives here as null. It gets a word of its
  // own, so a Tab walk that loses the focus shows "(none)" in the failure text instead of
  // crashing.
  if (!w) return "(none)";
  if (!w->accessibleName().isEmpty()) return w->accessibleName();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  // A widget with neither name nor caption is heard as its class, such as "QLineEdit", so an
  // unnamed control stands out in a compared list.
  return w->metaObject()->className();
}

// The shown widget under `root` that a user hears by this name.
template <class T = QWidget>
T* shownNamed(QWidget* root, const QString& name) {
  // The search goes down through nested children, and the visibility test matters: blocks of other
  // layer kinds stay in the tree once made and can hold controls of the same name. The first
  // visible match in child order wins.
  for (T* w : root->findChildren<T*>()) {
    if (w->isVisible() && spokenName(w) == name) return w;
  }
  return nullptr;
}

// Where the focus goes, by name, on each of `count` presses of Tab (or
// Shift+Tab) from `from`, pressed through the window.
QStringList tabWalk(QWidget* from, int count, Qt::KeyboardModifiers mods = {}) {
  // The Tab reason makes a line edit take the focus as it would from the keyboard, with its text
  // selected.
  from->setFocus(Qt::TabFocusReason);
  QStringList heard;
  for (int i = 0; i < count; ++i) {
    keyThrough(from, Qt::Key_Tab, mods);
    // The name is read after the press, so the start is not in the list: three presses from A
    // through B, C and D give B, C, D.
    heard << spokenName(QApplication::focusWidget());
  }
  return heard;
}

// Every option of a drop-down opened with a click is in sight whole, and
// nothing scrolls.
void expectWholeList(QComboBox* box) {
  // A real click is needed, since the popup is sized as it opens. The ASSERT below leaves only
  // this helper and the calling test runs on, so one bad drop-down does not hide the next.
  clickThrough(box);
  QWidget* list = QApplication::activePopupWidget();
  ASSERT_TRUE(list && list->isAncestorOf(box->view())) << spokenName(box).toStdString();
  QAbstractItemView* view = box->view();
  for (int i = 0; i < box->count(); ++i) {
    const QRect row = view->visualRect(box->model()->index(i, box->modelColumn()));
    // The row is in viewport coordinates, and QRect::bottom() is the last pixel inside, hence the
    // strict comparison: the last of five 20 px rows in a 100 px list spans 80..99, and 99 < 100
    // passes.
    EXPECT_TRUE(row.top() >= 0 && row.bottom() < view->viewport()->height())
        << spokenName(box).toStdString() << ": " << box->itemText(i).toStdString() << " at " << row.top()
        << ".." << row.bottom() << " in a list " << view->viewport()->height() << " px tall";
  }
  EXPECT_EQ(view->verticalScrollBar()->maximum(), 0) << spokenName(box).toStdString();
  // The popup is closed again before returning, as an open one would take the next click meant for
  // the panel. Its pointer is still good afterwards because the combo box hides the list and keeps
  // it.
  keyThrough(view, Qt::Key_Escape);
  EXPECT_FALSE(list->isVisible());
}

// The store comes from a base class, so it is built before the panel and outlives it. That order
// is required: the panel keeps a reference to the hub.
struct PanelWidgetTest : ::testing::Test, ui::testing::StoreHubFixture {
  PanelWidgetTest() {
    openCalibratedPrint();
    panel = std::make_unique<OperationPanel>(h());
    // The width is the panel's base width, OperationPanel::kBaseWidth, so checks that a text fits
    // whole are made at the size the layout is designed for.
    panel->resize(236, 900);
    ui::testing::showActive(panel.get());
  }

  // Opens every closed fold the panel shows, with a click on its title.
  void openFolds() {
    // The list is taken once, before any click. A fold that comes into being because another one
    // opened is not visited in this pass.
    for (ui::FoldingBlock* fold : panel->findChildren<ui::FoldingBlock*>()) {
      // A click on an open fold would close it, so open ones are passed over. That makes the
      // method repeatable, which the tests that call it after each step depend on.
      if (fold->isVisible() && !fold->isOpen()) {
        panel->ensureWidgetVisible(fold->header());
        clickThrough(fold->header());
      }
    }
  }

  // Hidden boxes are found too, which lets a test ask one for isVisible(). A miss records a
  // failure and still returns null; ASSERT cannot be used here because the method returns a value.
  QLineEdit* box(const QString& name) {
    auto* w = findByAccessibleName<QLineEdit>(panel.get(), name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
  }

  std::unique_ptr<OperationPanel> panel;
};

TEST_F(PanelWidgetTest, TypingKeepsItsTextAndCursorWhileTheStoreChanges) {
  s().addOperation("contour");
  // The pointer is kept through the store changes below, so the test also relies on a refresh
  // reusing the box rather than making a new one.
  QLineEdit* depth = box("Total depth");
  // The store gets the number 0.5 while the box keeps the typed "0.50". Writing the formatted
  // value back after each key would make trailing zeros impossible to type.
  typeInto(depth, "0.50");
  EXPECT_DOUBLE_EQ(active()->totalDepth, 0.5);
  EXPECT_TRUE(active()->depthSet.value_or(false));
  EXPECT_EQ(depth->text(), "0.50");

  typeInto(depth, "0.3");
  // Position 2 lies between the point and the 3. Setting a line edit's text moves the cursor to
  // the end, here 3, so even a rewrite with the same "0.3" would be caught.
  depth->setCursorPosition(2);
  // Another edit reaches the store (an undo of the name, a timing) while the box is being typed in.
  s().updateLayer([](records::Layer& l) { l.name = "Outside wall"; });
  EXPECT_EQ(depth->text(), "0.3");
  EXPECT_EQ(depth->cursorPosition(), 2);
  EXPECT_TRUE(depth->hasFocus());
  // The name box has no focus and takes the new name at once. This shows that the refresh did run,
  // and that the depth box was spared by choice.
  EXPECT_EQ(box("Shown in the operations list")->text(), "Outside wall");

  // An undo that changes the value itself rewrites the box.
  s().updateLayer([](records::Layer& l) { l.totalDepth = 0.75; });
  // The focus is still in the box, so what decides is the value: 0.75 is not what the typed "0.3"
  // stands for, and the stored number wins over the text.
  EXPECT_EQ(depth->text(), "0.75");
}

TEST_F(PanelWidgetTest, ZeroSurfaceSpeedEmptiesTheBoxAndShowsTheDefault) {
  s().addOperation("drill", testing::PanelFixture::catalogTool("drill:f16"));
  // The fold's body is made when it first opens, so the surface speed and feed boxes do not exist
  // before this click.
  QTest::mouseClick(findByAccessibleName<QToolButton>(panel.get(), "Speeds and feeds"), Qt::LeftButton);
  QLineEdit* sfm = box("Surface speed");
  typeInto(sfm, "250");
  EXPECT_EQ(active()->sfmOverride, 250);
  // Zero means no override here: after 250 is stored, typing 0 clears the optional, the text goes,
  // and the default shows through as the placeholder.
  typeInto(sfm, "0");
  EXPECT_EQ(active()->sfmOverride, std::nullopt);
  EXPECT_EQ(sfm->text(), "");
  EXPECT_FALSE(sfm->placeholderText().isEmpty());

  QLineEdit* feed = box("Feed override");
  // The feed override has no empty state in the store. Its neutral value is 100, which the box
  // shows as no text over a placeholder of "100".
  typeInto(feed, "");
  EXPECT_EQ(active()->feedOverridePct, 100);
  EXPECT_EQ(feed->text(), "");
  // A real override goes in first, so that the 100 expected after typing 0 is a change back from
  // 50 and not what was left from the step before.
  typeInto(feed, "50");
  EXPECT_EQ(active()->feedOverridePct, 50);
  typeInto(feed, "0");
  EXPECT_EQ(active()->feedOverridePct, 100);
  EXPECT_EQ(feed->text(), "");
  EXPECT_EQ(feed->placeholderText(), "100");
}

TEST_F(PanelWidgetTest, ToolListNarrowsAsTypedAndEnterPicksTheOnlyMatch) {
  s().addOperation("drill", testing::PanelFixture::catalogTool("drill:f16"));
  ToolSection* tool = panel->toolSection();
  QLineEdit* name = tool->nameBox();
  name->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(tool->toolList()->isVisible());
  // The box already holds the current tool's name, yet the list opens whole. The filter starts
  // with typing and not with the text found there.
  EXPECT_GT(tool->toolList()->list()->count(), 100);

  typeInto(name, "17/64");
  // Typing renames the active tool as it goes, before any pick. Return then replaces that loose
  // name with the catalog tool, which is why the id is checked only after the key.
  EXPECT_EQ(active()->tool.name, "17/64");
  EXPECT_EQ(tool->toolList()->items(), QStringList{"17/64\" drill (.2656)"});
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(active()->tool.id, "drill:f17");
  EXPECT_FALSE(tool->toolList()->isVisible());
  EXPECT_FALSE(name->hasFocus());

  typeInto(name, "no such drill");
  // With no match the list holds one row of advice instead of going blank, so a test that counts
  // rows cannot take one row to mean one tool.
  EXPECT_EQ(tool->toolList()->items(), QStringList{"Not in the list. Fill in the tool below."});
  QTest::keyClick(name, Qt::Key_Escape);
  EXPECT_FALSE(tool->toolList()->isVisible());
}

TEST_F(PanelWidgetTest, ADecimalCommaFindsAToolAsAPointDoes) {
  s().setUnits(records::Units::Mm);
  s().addOperation("drill", testing::PanelFixture::catalogTool("drill:f16"));
  ToolSection* tool = panel->toolSection();
  QLineEdit* name = tool->nameBox();
  for (const QString typed : {"6.8", "6,8"}) {
    clickThrough(name);
    ASSERT_TRUE(tool->toolList()->isVisible());
    // Everything in the box is selected first, so the typed size replaces the old tool name
    // instead of being inserted into it.
    keyThrough(name, Qt::Key_A, Qt::ControlModifier);
    ui::testing::typeInTime(name, typed);
    EXPECT_EQ(tool->toolList()->items(), QStringList{"6.8 mm drill"}) << typed.toStdString();
    keyThrough(name, Qt::Key_Return);
    EXPECT_EQ(active()->tool.id, "drill:m68") << typed.toStdString();
    // The quarter-inch drill is put back so that the second spelling has to make the pick itself;
    // otherwise the id would still be right from the first pass.
    s().pickTool(testing::PanelFixture::catalogTool("drill:f16"));
  }
}

TEST_F(PanelWidgetTest, AToolNamedForItsSizeFollowsATypedDiameter) {
  s().setUnits(records::Units::Mm);
  s().addOperation("drill", testing::PanelFixture::catalogTool("drill:f32"));
  ASSERT_EQ(active()->tool.name, "1/2\" drill (.5000)");
  typeInto(box("Diameter"), "6.8");
  // The box works in the shown unit and the store in inches, so 6.8 typed in millimetres is kept
  // as 6.8 / 25.4, about 0.2677. The tolerance covers the division.
  EXPECT_NEAR(active()->tool.diameter, 6.8 / 25.4, 1e-9);
  EXPECT_EQ(active()->tool.name, "6.8 mm drill");
  EXPECT_EQ(box("Tool name")->text(), "6.8 mm drill");
  // The saved quote carries the new name.
  records::Part part;
  // The project goes out through the writer and back through the reader, so the name is checked in
  // what a file would hold and not just in the live store.
  part.project = records::makeRef(s().toProject());
  const auto saved = model::readProjectFile(model::writeProjectFile({part}), "");
  ASSERT_TRUE(saved);
  EXPECT_EQ((*(*saved->project->setups)[0]->layers)[0]->tool.name, "6.8 mm drill");

  // A name the user typed stays whatever the size.
  typeInto(box("Tool name"), "Stub drill");
  // Typing in the name box opens the tool list. Escape closes it and keeps the typed name, where
  // Return could pick a tool.
  QTest::keyClick(box("Tool name"), Qt::Key_Escape);
  typeInto(box("Diameter"), "7");
  EXPECT_EQ(active()->tool.name, "Stub drill");
}

TEST_F(PanelWidgetTest, PathCardsDeleteByNumberAndFollowTheLock) {
  s().addOperation("contour");
  s().addFeature(testing::freehand("a", {{0, 0}, {72, 0}}));
  s().addFeature(testing::freehand("b", {{0, 0}, {0, 144}}));
  QApplication::processEvents();
  // This button is found before path 1 is changed and clicked after it, so the card of path 2 has
  // to survive the refresh in between.
  auto* del2 = findByAccessibleName<QPushButton>(panel.get(), "Delete path 2");
  ASSERT_TRUE(del2);
  auto* other1 = findByAccessibleName<QPushButton>(panel.get(), "Put the cutter on the other side of path 1");
  ASSERT_TRUE(other1);
  // The point is copied by value, since the click below changes the path it comes from.
  const records::Point first = active()->features->front()->points.front();
  QTest::mouseClick(other1, Qt::LeftButton);
  // Changing sides turns the path round: (0, 0) to (72, 0) becomes (72, 0) to (0, 0). That is why
  // the last point's x is expected to be 0 further down.
  EXPECT_NE(active()->features->front()->points.front(), first);
  QTest::mouseClick(del2, Qt::LeftButton);
  ASSERT_EQ(active()->features->size(), 1u);
  EXPECT_DOUBLE_EQ(active()->features->front()->points.back().x, 0);  // path 1 stays

  s().updateLayer([](records::Layer& l) { l.locked = true; });
  // A locked layer keeps its cards in place and disables their buttons, so the lookup still
  // succeeds and the state is what changes.
  EXPECT_FALSE(findByAccessibleName<QPushButton>(panel.get(), "Delete path 1")->isEnabled());
}

TEST_F(PanelWidgetTest, LatheLayerShowsItsCyclePageAndTakesTheSpindleLimit) {
  s().useMachineType(records::MachineType::Lathe);
  s().addOperation("l-thread");
  auto* cycle = findByAccessibleName<QComboBox>(panel.get(), "Cycle");
  ASSERT_TRUE(cycle && cycle->isVisible());
  EXPECT_EQ(cycle->currentText(), "Thread");
  EXPECT_TRUE(box("Threads per inch")->isVisible());
  EXPECT_EQ(box("Threads per inch")->text(), "16");
  // The thread pitch is text in its box, but the pass count is a placeholder: nothing has been
  // typed for it, and 12 is the value used meanwhile.
  EXPECT_EQ(box("Passes")->placeholderText(), "12");
  EXPECT_FALSE(box("Depth of cut, per side")->isVisible());
  EXPECT_FALSE(box("Total depth")->isVisible());

  typeInto(box("G50 spindle limit"), "2500");
  // The limit is read from the setup and not from the active layer, although it is typed in the
  // layer's panel.
  EXPECT_EQ(store::activeSetup(st())->g50.valueOr(0), 2500);
  typeInto(box("G50 spindle limit"), "");
  // An unset limit and a stored zero both pass, since either means that no limit applies.
  EXPECT_FALSE(store::activeSetup(st())->g50.valueOr(0) > 0);

  // The cycle changes on the same layer, so the page has to swap its fields without a new layer
  // being selected.
  s().setLatheCycle(records::LatheCycle::OdRough);
  EXPECT_TRUE(box("Depth of cut, per side")->isVisible());
  EXPECT_FALSE(box("Threads per inch")->isVisible());
}

TEST_F(PanelWidgetTest, TheToolListLetsGoOfTheKeysWhenTheFocusLeavesItsBox) {
  s().addOperation("drill", testing::PanelFixture::catalogTool("drill:f16"));
  ToolSection* tool = panel->toolSection();
  QLineEdit* name = tool->nameBox();
  QLineEdit* diameter = box("Diameter");

  // Tab out of the box: the list closes over the next field, which has the keys.
  clickThrough(name);
  ASSERT_TRUE(tool->toolList()->isVisible());
  keyThrough(name, Qt::Key_Tab);
  // Tab goes straight to the diameter. The "▾" button between them is not a stop, because focusing
  // the box already opens the list.
  EXPECT_EQ(QApplication::focusWidget(), diameter);
  EXPECT_FALSE(tool->toolList()->isVisible());

  // Escape closes it and leaves the box as it was.
  clickThrough(name);
  ASSERT_TRUE(tool->toolList()->isVisible());
  keyThrough(name, Qt::Key_Escape);
  EXPECT_FALSE(tool->toolList()->isVisible());
  // Escape leaves the keys in the box, unlike a pick, which moves them on. The tool id below shows
  // that looking through the list stores nothing.
  EXPECT_EQ(QApplication::focusWidget(), name);
  EXPECT_EQ(active()->tool.id, "drill:f16");

  // The "▾" button opens it with the keys in the box, wherever they were.
  diameter->setFocus();
  clickThrough(findByAccessibleName<QToolButton>(panel.get(), "Show the tool list"));
  EXPECT_TRUE(tool->toolList()->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), name);

  // A pick, by the keys or a click, hands the keys to the field after the box.
  keyThrough(name, Qt::Key_Down);
  keyThrough(name, Qt::Key_Down);
  const QString second = tool->toolList()->list()->item(1)->text();
  keyThrough(name, Qt::Key_Return);
  EXPECT_EQ(qs(active()->tool.name), second);
  EXPECT_FALSE(tool->toolList()->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), diameter);

  clickThrough(name);
  QListWidget* rows = tool->toolList()->list();
  const QString third = rows->item(2)->text();
  // The rectangle is in the viewport's coordinates and the viewport is what receives the mouse in
  // an item view, so the click goes there and not to the list widget.
  clickThrough(rows->viewport(), rows->visualItemRect(rows->item(2)).center());
  EXPECT_EQ(qs(active()->tool.name), third);
  EXPECT_EQ(QApplication::focusWidget(), diameter);
}

// "Entry and leads" reads as a title, in semibold, and what the entry adds
// to the time reads on from it in soft ink of normal weight.
TEST_F(PanelWidgetTest, TheEntryTitleIsSemiboldAndWhatItAddsSoft) {
  s().addOperation("contour");
  s().addFeature(testing::freehand("a", {{0, 0}, {144, 0}, {144, 72}}));
  ui::CollapsibleSection* entry = nullptr;
  for (auto* fold : panel->findChildren<ui::CollapsibleSection*>()) {
    if (fold->isVisible() && fold->header()->accessibleName() == "Entry and leads") entry = fold;
  }
  ASSERT_TRUE(entry);
  panel->ensureWidgetVisible(entry);
  QApplication::processEvents();
  ui::ElidedLabel* adds = entry->summary();
  // Just the start is compared, which leaves the exact seconds free to move with the cutting
  // defaults.
  EXPECT_TRUE(adds->text().startsWith("(adds 0:")) << adds->text().toStdString();
  EXPECT_EQ(adds->shownText(), adds->text());  // whole at the panel's width
  EXPECT_GE(entry->header()->font().weight(), QFont::DemiBold);
  EXPECT_EQ(adds->font().weight(), QFont::Normal);
  // The darkest pixel of each: ink in the title, soft ink in the aside.
  auto darkest = [](QWidget* w) {
    const QImage img = w->grab().toImage();
    // The search starts from white, so a widget that draws nothing keeps 255 and fails the title's
    // check instead of slipping through.
    int least = 255;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) least = std::min(least, qGray(img.pixel(x, y)));
    }
    return least;
  };
  // Smoothed edges are lighter than the ink, so the darkest pixel stands for the stroke's colour.
  // The aside gets more room because thin strokes may not fill a pixel: for a soft ink of gray
  // 100, values from 98 to 139 pass.
  EXPECT_LE(darkest(entry->header()), qGray(ui::color(ui::Token::Ink).rgb()) + 12);
  EXPECT_GE(darkest(adds), qGray(ui::color(ui::Token::InkSoft).rgb()) - 2);
  EXPECT_LT(darkest(adds), qGray(ui::color(ui::Token::InkSoft).rgb()) + 40);
}

TEST_F(PanelWidgetTest, DropDownsOpenWithEveryOptionInSight) {
  s().addOperation("drill", testing::PanelFixture::catalogTool("drill:f16"));
  for (const char* name : {"Drill cycle", "Tool type"})
    expectWholeList(shownNamed<QComboBox>(panel.get(), name));
  s().addOperation("contour");
  // "Entry at each depth" sits inside this fold, and the lookup skips what is not visible, so the
  // fold is opened before the loop.
  clickThrough(shownNamed(panel.get(), "Entry and leads"));
  for (const char* name : {"Cut", "Entry at each depth"})
    expectWholeList(shownNamed<QComboBox>(panel.get(), name));
  s().useMachineType(records::MachineType::Lathe);
  s().addOperation("l-od");
  expectWholeList(shownNamed<QComboBox>(panel.get(), "Cycle"));
}

// Tab from the panel's first stop goes through every control it shows, in
// the order they are drawn, and comes round to the first again.
TEST_F(PanelWidgetTest, TabReachesEveryShownControlInTheOrderDrawn) {
  struct Case {
    const char* layer;
    std::function<void()> make;
  };
  // The cases share one store and run in order. The later lathe cases do not switch the machine
  // themselves; they count on the rough case having done it.
  const Case cases[] = {
      {"drill", [&] { s().addOperation("drill", testing::PanelFixture::catalogTool("drill:f16")); }},
      {"tapped hole", [&] { s().addTappedHole(); }},
      {"contour with a path",
       [&] {
         s().addOperation("contour");
         s().addFeature(testing::freehand("a", {{0, 0}, {72, 0}}));
       }},
      {"face", [&] { s().addOperation("face"); }},
      {"lathe rough",
       [&] {
         s().useMachineType(records::MachineType::Lathe);
         s().addOperation("l-od");
       }},
      {"lathe thread", [&] { s().addOperation("l-thread"); }},
      {"lathe groove", [&] { s().addOperation("l-groove"); }},
      {"lathe drill", [&] { s().addOperation("l-drill"); }},
  };
  for (const Case& c : cases) {
    c.make();
    // Folds are opened after the layer is made, so the controls in their bodies count among the
    // stops to be walked.
    openFolds();
    QList<QWidget*> drawn;
    for (QWidget* w : ui::tabStops(panel.get())) {
      if (w->isVisible() && w->isEnabled()) drawn << w;
    }
    // Besides catching a nearly empty panel, this guards the code below, which takes the front of
    // the list and divides by its size.
    ASSERT_GT(drawn.size(), 5) << c.layer;
    // Every control shown is among them, but the "▾" that does what focusing its box does.
    for (QWidget* w : panel->findChildren<QWidget*>()) {
      const bool control =
          qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
      if (control && w->isVisible() && w->isEnabled() && spokenName(w) != "Show the tool list") {
        EXPECT_TRUE(drawn.contains(w)) << c.layer << ": " << spokenName(w).toStdString();
      }
    }
    QStringList expected;
    // The names are rotated by one, since the walk starts on the first stop without hearing it:
    // six stops give indexes 1, 2, 3, 4, 5 and then 6 % 6 = 0, back at the start.
    for (qsizetype i = 1; i <= drawn.size(); ++i) expected << spokenName(drawn[i % drawn.size()]);
    EXPECT_EQ(tabWalk(drawn.front(), static_cast<int>(drawn.size())), expected) << c.layer;
  }
}

// Each value widget of the panel shows what is stored after each change that
// reaches it from outside: units, undo and redo, another layer, another tool,
// another setup; a box being typed in waits until its focus leaves.
TEST_F(PanelWidgetTest, EveryValueShownIsTheOneStoredAfterEachChange) {
  s().addOperation("pocket");
  s().addFeature(testing::freehand("a", {{0, 0}, {72, 0}, {72, 72}, {0, 72}, {0, 0}}));
  records::Feature drawn =
      testing::freehand("b", {{100, 100}, {172, 100}, {172, 136}, {100, 136}, {100, 100}});
  drawn.shape = store::testing::boxShape({100, 100}, {172, 136});
  s().addFeature(drawn);
  // The id is copied now because active() means the drill after the next addOperation, and later
  // steps need to return to this layer.
  const std::string pocket = active()->id;
  s().addOperation("drill", testing::PanelFixture::catalogTool("drill:f16"));
  const std::string drill = active()->id;
  ASSERT_NE(drill, pocket);
  // Real values are stored for depth, cycle and surface speed, so a widget that shows a default
  // instead of the stored one is noticed.
  s().updateLayer([](records::Layer& l) {
    l.holeDepth = 0.5;
    l.drillCycle = records::DrillCycle::G83;
    l.sfmOverride = 240;
  });
  struct Step {
    const char* what;
    std::function<void()> change;
    bool typing = false;  // the focused box is being typed in
  };
  // The order carries meaning: an undo takes back the change just before it, so the first one
  // reverts the typed depth, the second the chamfer mill and the last the thread layer. A step put
  // in between would alter what they undo.
  const Step steps[] = {
      {"as built", [] {}},
      {"units switched to mm", [&] { s().setUnits(records::Units::Mm); }},
      {"a depth typed",
       [&] {
         clickThrough(box("Depth to drill tip"));
         typeThrough(box("Depth to drill tip"), "9");
       },
       true},
      {"undo", [&] { s().undo(); }},
      {"another layer", [&] { s().selectLayer(pocket); }},
      {"another tool", [&] { s().pickTool(testing::PanelFixture::catalogTool("chamfermill:0.25")); }},
      {"undo", [&] { s().undo(); }},
      {"redo", [&] { s().redo(); }},
      {"units switched back to inches", [&] { s().setUnits(records::Units::In); }},
      {"the drill again", [&] { s().selectLayer(drill); }},
      {"a lathe setup",
       [&] {
         s().useMachineType(records::MachineType::Lathe);
         s().addOperation("l-od");
       }},
      {"a thread", [&] { s().addOperation("l-thread"); }},
      {"undo", [&] { s().undo(); }},
      {"the mill setup again", [&] { s().selectLayer(pocket); }},
  };
  for (const Step& step : steps) {
    step.change();
    openFolds();
    // In the typing step the focused box is excused, as its text may rightly differ in form from
    // the stored value. The other widgets are still checked.
    const auto stale =
        ui::testing::checkStoredValues(panel.get(), step.typing ? QApplication::focusWidget() : nullptr);
    EXPECT_TRUE(stale.empty()) << ui::testing::describeAll(step.what, stale).join("\n").toStdString();
    // With no tagged widgets the list of stale ones would be empty too, so a least count is asked
    // for to keep the check above from passing on nothing.
    EXPECT_GE(ui::testing::countStoredValues(panel.get()), 10) << step.what;
  }
}

// Blocks made after the panel was shown appear with the change that shows
// them and take their Tab stops where they are drawn, not at the end of the
// window's order.
TEST_F(PanelWidgetTest, BlocksMadeLaterShowAtOnceAndTabInTheOrderTheyAreDrawn) {
  auto shown = [this](const QString& name) -> QWidget* {
    for (QWidget* w : panel->findChildren<QWidget*>()) {
      // Asking for Tab focus as well leaves out labels and frames that go by the same name as a
      // control.
      if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && spokenName(w) == name) return w;
    }
    return nullptr;
  };
  struct Step {
    std::function<void()> change;
    QString from;
    Qt::Key key;
    QStringList expected;
  };
  const Step steps[] = {
      {[&] { s().addOperation("drill", testing::PanelFixture::catalogTool("drill:f16")); },
       "Number of holes",
       Qt::Key_Tab,
       {"Tool type"}},
      {{}, "Tool type", Qt::Key_Backtab, {"Number of holes"}},
      {{}, "Save tool", Qt::Key_Tab, {"Depth to drill tip", "Drill cycle", "Speeds and feeds"}},
      {[&] { openFolds(); },
       "Speeds and feeds",
       Qt::Key_Tab,
       {"Surface speed", "Feed per revolution", "Feed override", "Shown in the operations list"}},
      {[&] {
         s().addOperation("contour");
         openFolds();
       },
       "Depth per pass",
       Qt::Key_Tab,
       {"Passes", "Step-over", "Finish passes", "Stock to leave",
        "Cutter on the right of the direction traced", "Entry and leads", "Entry at each depth",
        "Entry feed, % of cutting feed", "Lead-in and lead-out, each", "How this works", "Speeds and feeds"}},
      {[&] {
         // With a path on the layer two controls answer to "How this works". The walk starts at
         // one and meets the other after "Typed length", so the repeated name is expected.
         s().addFeature(testing::freehand("a", {{0, 0}, {72, 0}}));
       },
       "How this works",
       Qt::Key_Tab,
       {"Put the cutter on the other side of path 1", "Delete path 1", "Typed length", "How this works",
        "Tool type"}},
      {[&] {
         // The contour has a "Passes" box too. It is hidden once the lathe layer shows, so the
         // visibility test picks the lathe's own box.
         s().useMachineType(records::MachineType::Lathe);
         s().addOperation("l-thread");
       },
       "Passes",
       Qt::Key_Tab,
       {"Tool type"}},
      {{}, "Cycle", Qt::Key_Backtab, {"This operation"}},
  };
  for (const Step& step : steps) {
    // Steps with an empty function change nothing and walk on from the layer the step before left,
    // so they cannot be moved on their own.
    if (step.change) step.change();
    // Shown by the change itself, not on a later turn of the event loop.
    QWidget* from = shown(step.from);
    ASSERT_TRUE(from) << step.from.toStdString();
    QApplication::processEvents();
    from->setFocus(Qt::TabFocusReason);
    QStringList heard;
    for (qsizetype i = 0; i < step.expected.size(); ++i) {
      // The key goes to whatever has the focus now, not to the starting widget, so each press
      // continues from where the last one landed.
      QTest::keyClick(QApplication::focusWidget(), step.key);
      heard << spokenName(QApplication::focusWidget());
    }
    EXPECT_EQ(heard, step.expected) << step.from.toStdString();
  }
}

// The bar at the top of a window of a desktop's size, over a box made after
// it that stands for the rest of the window.
struct BarWidgetTest : ::testing::Test, ui::testing::StoreHubFixture {
  BarWidgetTest() {
    openCalibratedPrint();
    auto* col = new QVBoxLayout(&window);
    bar = new OperationBar(h(), &window);
    col->addWidget(bar);
    // Qt puts a new widget at the end of the window's Tab order. Add buttons made after this box
    // would therefore come behind it unless the bar places them itself, which the Tab test checks.
    after = new QLineEdit(&window);
    after->setAccessibleName("After the bar");
    col->addWidget(after);
    col->addStretch(1);
    window.resize(1000, 700);
    ui::testing::showActive(&window);
  }
  // The window owns the bar and the box as their parent, so those two are plain pointers. As a
  // member it goes before the store in the base class does.
  QWidget window;
  OperationBar* bar;
  QLineEdit* after;
};

TEST_F(BarWidgetTest, DrillPickerTakesATypedSizeAndAddsTheLayer) {
  QTest::mouseClick(bar->button("drill"), Qt::LeftButton);
  ToolSizePicker* picker = bar->picker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->searchBox()->accessibleName(), "Drill: which size?: type a size");
  typeInto(picker->searchBox(), "1/4");
  EXPECT_GT(picker->results()->count(), 1);
  QTest::keyClick(picker->searchBox(), Qt::Key_Return);
  EXPECT_EQ(active()->op, "drill");
  EXPECT_EQ(active()->tool.id, "drill:f16");

  QTest::mouseClick(bar->button("drill"), Qt::LeftButton);
  QApplication::processEvents();
  // The picker is asked for again after the second click, since the pointer from the first opening
  // need not be the same widget.
  ASSERT_TRUE(bar->picker());
  EXPECT_TRUE(findByAccessibleName<QPushButton>(bar->picker(), "Same as last time: 1/4\" drill (.2500)"));
}

TEST_F(BarWidgetTest, AFractionTypedInMetricIsAnInchSize) {
  s().setUnits(records::Units::Mm);
  QTest::mouseClick(bar->button("drill"), Qt::LeftButton);
  ASSERT_TRUE(bar->picker());
  // Read as millimetres this would be 0.25; as an inch size it is 6.35 mm, the quarter-inch drill
  // expected below.
  typeInto(bar->picker()->searchBox(), "1/4");
  QTest::keyClick(bar->picker()->searchBox(), Qt::Key_Return);
  EXPECT_EQ(active()->op, "drill");
  EXPECT_EQ(active()->tool.id, "drill:f16");
}

TEST_F(BarWidgetTest, EnterTakesTheNearestSizeTypedInEitherUnit) {
  // A bare number takes the unit in use, and a written unit overrides it: "4 mm" finds a metric
  // drill under inches, and "0.25 in" the quarter-inch one under millimetres.
  const struct Case {
    records::Units units;
    const char* typed;
    const char* drill;
  } cases[] = {
      {records::Units::Mm, "6", "drill:m60"},
      {records::Units::Mm, "6,8", "drill:m68"},
      {records::Units::In, "4 mm", "drill:m40"},
      {records::Units::Mm, "0.25 in", "drill:f16"},
  };
  for (const Case& c : cases) {
    s().setUnits(c.units);
    clickThrough(bar->button("drill"));
    ASSERT_TRUE(bar->picker());
    // Opening the picker has to put the keys in its search box, or the typing below would go
    // elsewhere.
    ASSERT_EQ(QApplication::focusWidget(), bar->picker()->searchBox());
    typeThrough(bar->picker()->searchBox(), c.typed);
    keyThrough(bar->picker()->searchBox(), Qt::Key_Return);
    EXPECT_EQ(active()->op, "drill") << c.typed;
    EXPECT_EQ(active()->tool.id, c.drill) << c.typed;
  }
}

TEST_F(BarWidgetTest, ButtonsWaitForAPrintAndFollowTheMachine) {
  s().setPdf(std::nullopt, 0, false);
  EXPECT_FALSE(bar->button("pocket")->isEnabled());
  openCalibratedPrint();
  EXPECT_TRUE(bar->button("pocket")->isEnabled());
  QTest::mouseClick(bar->button("pocket"), Qt::LeftButton);
  EXPECT_EQ(active()->op, "pocket");
  EXPECT_TRUE(ui::hasPressedLook(bar->button("pocket")));

  // A QPointer turns null if its button is deleted, so the checks below can tell a button that is
  // hidden from one that no longer exists.
  QPointer<QPushButton> pocket = bar->button("pocket");
  s().useMachineType(records::MachineType::Lathe);
  EXPECT_TRUE(bar->button("l-od"));
  EXPECT_FALSE(bar->button("pocket"));
  // The mill's buttons are gone from sight at once, not a turn later, and
  // the lathe's start the row.
  ASSERT_TRUE(pocket);
  EXPECT_FALSE(pocket->isVisible());
  QApplication::processEvents();
  // The layout settles on a turn of the event loop, so the position is read after one. A left edge
  // of 0 means the old buttons leave no gap in the row.
  EXPECT_EQ(bar->button("l-face")->geometry().left(), 0);

  // The machine switch shows the setup's machine, after an undo too.
  for (const char* step : {"lathe", "undo"}) {
    // The first pass changes nothing, as the lathe is already set. The name is compared as a
    // string_view because == on two char pointers would compare addresses.
    if (std::string_view(step) == "undo") s().undo();
    const auto stale = ui::testing::checkStoredValues(bar);
    EXPECT_TRUE(stale.empty()) << ui::testing::describeAll(step, stale).join("\n").toStdString();
    EXPECT_EQ(ui::testing::countStoredValues(bar), 2) << step;
  }
}

TEST_F(BarWidgetTest, TabMeetsTheAddButtonsWhereTheyAreDrawnAfterTheMachineChanges) {
  QPushButton* lathe = shownNamed<QPushButton>(bar, "Lathe");
  ASSERT_TRUE(lathe);
  clickThrough(lathe);
  ASSERT_TRUE(bar->button("l-face"));
  // Eight presses cover the seven lathe buttons and the box after the bar. Ending on that box
  // shows that no mill button is still a stop.
  EXPECT_EQ(tabWalk(lathe, 8), (QStringList{"Face", "Turn OD", "Drill", "Bore", "Groove", "Thread", "Cut off",
                                            "After the bar"}));
  clickThrough(shownNamed<QPushButton>(bar, "Mill"));
  ASSERT_TRUE(bar->button("pocket"));
  EXPECT_EQ(tabWalk(lathe, 10), (QStringList{"Face", "Contour", "Pocket", "Drill", "Tapped hole", "More ▾",
                                             "Ream", "Countersink", "Port", "After the bar"}));
  // The way back is walked too, because the order is linked in both directions and a wrong link
  // may show in one of them alone.
  EXPECT_EQ(tabWalk(after, 2, Qt::ShiftModifier), (QStringList{"Port", "Countersink"}));
}

TEST_F(BarWidgetTest, DownAndUpMoveThePickersChoiceAndEnterTakesIt) {
  clickThrough(bar->button("drill"));
  ToolSizePicker* picker = bar->picker();
  ASSERT_TRUE(picker);
  QLineEdit* search = picker->searchBox();
  ASSERT_EQ(QApplication::focusWidget(), search);
  typeThrough(search, "1/4");
  QListWidget* results = picker->results();
  // Three rows are needed for the key sequence below, which reaches index 2 before it comes back.
  ASSERT_GE(results->count(), 3);
  const QString second = results->item(1)->text();
  // Up at the top stays there, so the marked row goes 0, 1, 2, 1. If Up wrapped round to the end,
  // the sequence would finish on row 0 instead.
  for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) keyThrough(search, key);
  // The row Enter takes is the one marked: a hint drawn at its right, its
  // own text left as it is.
  EXPECT_EQ(results->item(1)->text(), second);
  const QImage shown = results->viewport()->grab().toImage();
  const auto inked = [&](int row) {
    const QRect cell = results->visualItemRect(results->item(row));
    int dark = 0;
    // The hint is looked for in the last 40 px of the row, by counting pixels darker than 170. The
    // unmarked row must have none there, so the tool names have to end before that strip.
    for (int x = cell.right() - 40; x < cell.right(); ++x) {
      for (int y = cell.top(); y <= cell.bottom(); ++y) dark += qGray(shown.pixel(x, y)) < 170;
    }
    return dark;
  };
  EXPECT_GT(inked(1), 10);
  EXPECT_EQ(inked(0), 0);
  keyThrough(search, Qt::Key_Return);
  EXPECT_EQ(active()->op, "drill");
  EXPECT_EQ(qs(active()->tool.name), second);
}

TEST_F(BarWidgetTest, TheTappedHolePickerShowsEveryCommonSizeAndTheLastOneUnderThem) {
  const auto tapped = std::string(kTappedHoleKind);
  clickThrough(bar->button(tapped));
  ASSERT_TRUE(bar->picker());
  QPushButton* quarter = shownNamed<QPushButton>(bar->picker(), "1/4-20");
  ASSERT_TRUE(quarter);
  // This first tapped hole is what gives the next opening a last size to offer.
  clickThrough(quarter);
  ASSERT_EQ(active()->tool.type, records::ToolType::Tap);

  clickThrough(bar->button(tapped));
  ToolSizePicker* picker = bar->picker();
  ASSERT_TRUE(picker);
  // The picker's rows: its title, the sizes, "Same as last time" and the box.
  QList<QWidget*> rows{picker->searchBox()};
  int sizes = 0;
  QWidget* same = nullptr;
  for (QWidget* w : picker->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      rows << b;
      // Any other visible button counts as a size, so adding one of a different kind to the picker
      // would change the 13 expected below.
      if (b->accessibleName().startsWith("Same as last time: "))
        same = b;
      else
        ++sizes;
    } else if (auto* l = qobject_cast<QLabel*>(w); l && l->text() == "Tapped hole: which size?") {
      rows << l;
    }
  }
  EXPECT_EQ(sizes, 13);
  ASSERT_TRUE(same);
  const QRect inside = picker->contentsRect();
  for (QWidget* a : rows) {
    // Positions are mapped into the picker because the rows may sit in nested containers, where
    // their own coordinates could not be compared.
    const QRect ra(a->mapTo(picker, QPoint(0, 0)), a->size());
    EXPECT_TRUE(inside.contains(ra)) << spokenName(a).toStdString() << " at " << ra.top() << ".."
                                     << ra.bottom() << " in a picker " << picker->height() << " px tall";
    for (QWidget* b : rows) {
      const QRect rb(b->mapTo(picker, QPoint(0, 0)), b->size());
      // A row always meets itself, so that pair is let through; any other overlap means that one
      // control covers part of another.
      EXPECT_TRUE(a == b || !ra.intersects(rb))
          << spokenName(a).toStdString() << " covers " << spokenName(b).toStdString();
    }
  }
  // Within the window.
  EXPECT_LE(picker->frameGeometry().bottom(), window.frameGeometry().bottom());
}

}  // namespace
}  // namespace quorrel::panels::operation
