// The left panel in a window, driven through the window as a user drives
// it: its boxes show what is stored once the focus leaves them or the
// record changes.
#include "app/panels/setup/left_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

#include "app/geometry/sketch_geometry.h"
#include "app/panels/setup/setup_list.h"
#include "app/panels/setup/stock_panel.h"
#include "app/store/store_selectors.h"
#include "app/ui/disclosure.h"
#include "app/ui/testing/stored_value_check.h"
#include "app/ui/testing/widget_testing.h"

namespace quorrel::panels::setup {
namespace {

using ui::testing::clickThrough;
using ui::testing::findByAccessibleName;
using ui::testing::keyThrough;
using ui::testing::StoreHubFixture;
using ui::testing::typeThrough;

QPushButton* visibleButton(QWidget* root, const QString& text) {
  for (QPushButton* b : root->findChildren<QPushButton*>()) {
    if (b->text() == text && b->isVisible()) return b;
  }
  return nullptr;
}

// Clicks into a box, selects what it holds and types over it.
void typeOver(QLineEdit* box, const QString& text) {
  clickThrough(box);
  keyThrough(box, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) keyThrough(box, Qt::Key_Backspace);
  typeThrough(box, text);
}

// Scrolled into view and clicked.
void clickInView(LeftPanel& panel, QWidget* w) {
  QApplication::processEvents();  // the content laid out at its new height
  panel.ensureWidgetVisible(w);
  QApplication::processEvents();
  clickThrough(w);
}

// Opens a section with a click on its heading unless it is open.
void openSection(LeftPanel& panel, Section s) {
  if (!panel.section(s)->isOpen()) clickInView(panel, panel.section(s)->header());
  ASSERT_TRUE(panel.section(s)->isOpen());
}

void expectNoStaleValues(QWidget* root, const QString& after) {
  const auto stale = ui::testing::checkStoredValues(root);
  EXPECT_TRUE(stale.empty()) << ui::testing::describeAll(after, stale).join("\n").toStdString();
}

// A mill setup and a lathe setup with a centerline and a bar, on a page
// scaled at 72 page units per inch.
struct TwoSetups : StoreHubFixture {
  TwoSetups() {
    openCalibratedPrint();
    s().addSetup(records::MachineType::Lathe);
    s().setCenterline(1, {0, 400}, {600, 400});
    s().addOperation("l-face");
    s().setLatheStock(records::StockBox{{500, 400}, {100, 328}, {}});  // 2 in across, 400/72 long
  }
};

// The boxes, drop-downs and labels of the panel show what is stored after
// each change, also a box left with a value the store refused and a box
// that shows another setup's machine while its typing stays.
TEST(LeftPanelValues, EveryValueShowsWhatIsStoredAfterEachChange) {
  TwoSetups f;
  LeftPanel panel(f.h());
  panel.resize(184, 900);
  ASSERT_TRUE(ui::testing::showActive(&panel));
  for (Section s : {Section::Scale, Section::Setup, Section::Center, Section::Stock, Section::Ops})
    openSection(panel, s);
  auto* machine = panel.findChild<MaterialMachinePanel*>();
  ASSERT_TRUE(machine);
  clickInView(panel, machine->machineBlock()->header());
  ASSERT_TRUE(machine->machineBlock()->isOpen());
  QApplication::processEvents();
  EXPECT_GT(ui::testing::countStoredValues(&panel), 25);
  expectNoStaleValues(&panel, "at first");

  auto box = [&](const QString& name) {
    auto* b = findByAccessibleName<QLineEdit>(&panel, name);
    EXPECT_TRUE(b && b->isVisible()) << name.toStdString();
    panel.ensureWidgetVisible(b);
    QApplication::processEvents();
    return b;
  };
  const std::string millLayer = f.layer(0, 0)->id;
  const std::string latheLayer = store::activeLayer(f.st())->id;
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"a refused -1 left with Tab",
       [&] {
         typeOver(box("Tool change to part, X/Y"), "-1");
         keyThrough(&panel, Qt::Key_Tab);
       }},
      {"the bar's diameter emptied and left",
       [&] {
         typeOver(box("Diameter"), "");
         keyThrough(&panel, Qt::Key_Tab);
       }},
      {"the bar's length typed", [&] { typeOver(box("Length"), "6"), keyThrough(&panel, Qt::Key_Tab); }},
      {"units switched", [&] { f.s().setUnits(records::Units::Mm); }},
      {"undo", [&] { f.s().undo(); }},
      {"redo", [&] { f.s().redo(); }},
      // The same 15 in both machines: the -1 typed for the lathe's must go.
      {"another setup under a refused -1",
       [&] {
         typeOver(box("Tool change to part, X/Y"), "-1");
         f.s().selectLayer(millLayer);
       }},
      {"back to the lathe", [&] { f.s().selectLayer(latheLayer); }},
  };
  for (const Step& step : steps) {
    step.act();
    QApplication::processEvents();
    expectNoStaleValues(&panel, step.what);
  }
}

// "Offset by" is the panel's own distance: the box shows the distance the
// copy is made with in either unit, never the one it opened with.
TEST(LeftPanelValues, TheOffsetBoxShowsTheDistanceTheCopyIsMadeWith) {
  StoreHubFixture f;
  f.openCalibratedPrint();
  f.s().setUnits(records::Units::Mm);
  f.s().addSketch(1, store::testing::boxShape({72, 72}, {216, 144}));  // 2 x 1 in
  StockSketchPanel panel(f.h());
  panel.resize(184, 500);
  ASSERT_TRUE(ui::testing::showActive(&panel));
  auto* offset = findByAccessibleName<QLineEdit>(&panel, "Offset by");
  ASSERT_TRUE(offset);
  EXPECT_EQ(offset->text().toStdString(), "6.35");
  typeOver(offset, "-3");
  f.s().setUnits(records::Units::In);
  EXPECT_EQ(offset->text().toStdString(), "-0.1181");
  f.s().setUnits(records::Units::Mm);
  EXPECT_EQ(offset->text().toStdString(), "-3");
  clickThrough(visibleButton(&panel, "Offset copy"));
  ASSERT_EQ(f.st().sketch->size(), 2u);
  const geometry::ShapeDims copy = geometry::shapeDims(*f.st().sketch->back());
  EXPECT_NEAR(*copy.width, (50.8 - 6) / 25.4 * 72, 1e-6);
  EXPECT_NEAR(*copy.height, (25.4 - 6) / 25.4 * 72, 1e-6);
}

}  // namespace
}  // namespace quorrel::panels::setup
