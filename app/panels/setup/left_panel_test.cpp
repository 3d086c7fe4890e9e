// The left panel in a window, driven through the window as a user drives
// it: its boxes show what is stored once the focus leaves them or the
// record changes, the focus stays in the drawn order when a control goes
// away, and Tab walks the panel as it is drawn.
#include "app/panels/setup/left_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <functional>

#include "app/geometry/sketch_geometry.h"
#include "app/panels/setup/operations_table.h"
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

QString nameOf(const QWidget* w) {
  if (!w) return "nothing";
  if (!w->accessibleName().isEmpty()) return w->accessibleName();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  return w->metaObject()->className();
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

// The left panel beside the operations table, whose description boxes
// choose their layer when they take the focus.
struct PanelAndTable : StoreHubFixture {
  QWidget window;
  LeftPanel* panel = nullptr;
  OperationsTable* table = nullptr;

  void show() {
    auto* row = new QHBoxLayout(&window);
    panel = new LeftPanel(h());
    panel->setFixedWidth(184);
    table = new OperationsTable(h());
    row->addWidget(panel);
    row->addWidget(table);
    window.resize(1200, 1400);
    ASSERT_TRUE(ui::testing::showActive(&window));
  }
  void press(QWidget* w) { clickInView(*panel, w); }
};

// A control that a change hides, disables or deletes under the focus hands
// the focus on to the control drawn after it in the panel: never to
// whatever Qt's chain holds next, such as another view's box.
TEST(LeftPanelFocus, GoesToTheControlDrawnAfterTheOneThatWentAway) {
  struct Case {
    const char* what;
    std::function<void(PanelAndTable&)> setUp;
    std::function<QWidget*(PanelAndTable&)> control;              // pressed
    std::function<bool(PanelAndTable&, QWidget*)> expectedFocus;  // where the focus must be
    // The layer the press chose; none: the one chosen before it.
    std::function<std::string(PanelAndTable&)> chosenLayer = nullptr;
    // Pressed with Space once Tab has reached it: a toggle takes no focus
    // from a click.
    bool byKeys = false;
  };
  auto isHeader = [](Section s) {
    return [s](PanelAndTable& f, QWidget* w) { return w == f.panel->section(s)->header(); };
  };
  const Case cases[] = {
      {"a section closes: page 2 back to page 1 closes Scale",
       [](PanelAndTable& f) {
         f.s().setPage(2);
         f.s().addLayer(f.setup()->id);
       },
       [](PanelAndTable& f) { return findByAccessibleName<QPushButton>(f.panel, "Page 1"); },
       isHeader(Section::Setup), nullptr, true},
      {"Copy",
       [](PanelAndTable& f) {
         f.s().addLayer(f.setup()->id);
         f.s().selectLayer(f.layer(0, 0)->id);
       },
       [](PanelAndTable& f) { return visibleButton(f.panel->section(Section::Ops), "Copy"); },
       // The copy, drawn under its original, is chosen; its row is next.
       [](PanelAndTable& f, QWidget* w) {
         return w->objectName() == "layerPick" &&
                w->accessibleName() == QString::fromStdString(f.layer(0, 1)->name) &&
                f.layer(0, 1)->id == store::activeLayer(f.st())->id;
       },
       [](PanelAndTable& f) { return f.layer(0, 1)->id; }},
      {"a layer deleted",
       [](PanelAndTable& f) {
         f.s().addLayer(f.setup()->id);
         f.s().addLayer(f.setup()->id);
         f.s().selectLayer(f.layer(0, 0)->id);
       },
       [](PanelAndTable& f) { return visibleButton(f.panel->section(Section::Ops), "Delete"); },
       // The row drawn next is now the first; its layer is chosen.
       [](PanelAndTable& f, QWidget* w) {
         return w->objectName() == "layerPick" &&
                w->accessibleName() == QString::fromStdString(f.layer(0, 0)->name) &&
                w->mapTo(f.panel, QPoint()).y() <
                    visibleButton(f.panel, "Copy")->mapTo(f.panel, QPoint()).y();
       },
       [](PanelAndTable& f) { return f.layer(0, 0)->id; }},
      {"a stock shape deleted",
       [](PanelAndTable& f) {
         f.s().addSketch(1, store::testing::boxShape({72, 72}, {216, 144}));
         f.s().addLayer(f.setup()->id);
       },
       [](PanelAndTable& f) {
         openSection(*f.panel, Section::Stock);
         return visibleButton(f.panel->findChild<StockSketchPanel*>(), "Delete");
       },
       isHeader(Section::Ops)},
      {"a machine removed from the saved ones",
       [](PanelAndTable& f) {
         f.s().addLayer(f.setup()->id);
         f.s().saveMachine();
       },
       [](PanelAndTable& f) {
         openSection(*f.panel, Section::Setup);
         clickInView(*f.panel, f.panel->findChild<MaterialMachinePanel*>()->machineBlock()->header());
         return visibleButton(f.panel, "Remove from saved");
       },
       isHeader(Section::Stock)},
      {"a detail view's scale deleted",
       [](PanelAndTable& f) {
         f.s().addView(1, {300, 200}, {500, 400}, {300, 300}, {336, 300}, 1);
         f.s().addLayer(f.setup()->id);
       },
       [](PanelAndTable& f) {
         openSection(*f.panel, Section::Scale);
         return findByAccessibleName<QPushButton>(f.panel, "Delete view scale 1");
       },
       isHeader(Section::Setup)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PanelAndTable f;
    f.openCalibratedPrint();
    c.setUp(f);
    f.show();
    QWidget* control = c.control(f);
    ASSERT_TRUE(control && control->isVisible());
    const std::string before = store::activeLayer(f.st())->id;
    if (c.byKeys) {
      control->setFocus(Qt::TabFocusReason);
      ui::testing::keyThrough(control, Qt::Key_Space);  // the control may be gone now
    } else {
      f.press(control);  // the control may be gone now
    }
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(f.panel->isAncestorOf(focus)) << nameOf(focus).toStdString();
    EXPECT_TRUE(focus->isVisible() && focus->isEnabled());
    EXPECT_TRUE(c.expectedFocus(f, focus)) << nameOf(focus).toStdString();
    EXPECT_EQ(store::activeLayer(f.st())->id, c.chosenLayer ? c.chosenLayer(f) : before);
  }
}

// Tab walks the panel's controls in the order they are drawn, top to
// bottom and left to right, each once, those of setups and sections made
// late included; it enters the panel at its first control and leaves it
// after its last, and the panel scrolls to show each.
TEST(LeftPanelTab, WalksTheControlsAsDrawnAndScrollsToEach) {
  StoreHubFixture f;
  f.openCalibratedPrint();
  f.s().addLayer(f.setup()->id);
  f.s().setUnits(records::Units::Mm);
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* before = new QLineEdit;
  row->addWidget(before);
  auto* panel = new LeftPanel(f.h());
  panel->setFixedSize(184, 420);
  row->addWidget(panel);
  auto* after = new QLineEdit;
  row->addWidget(after);
  ASSERT_TRUE(ui::testing::showActive(&window));
  // Made after the panel: the sections opened, then two more setups, as
  // "Add mill setup" makes them once every section is built.
  for (Section s : {Section::Ops, Section::More, Section::Setup, Section::Scale}) openSection(*panel, s);
  f.s().addSetup(records::MachineType::Mill);
  f.s().addSetup(records::MachineType::Lathe);
  f.s().selectLayer(f.layer(0, 0)->id);
  panel->ensureWidgetVisible(panel->section(Section::Scale)->header());

  clickThrough(before);
  QList<QWidget*> walked;
  for (int i = 0; i < 400; ++i) {
    keyThrough(&window, Qt::Key_Tab);
    QWidget* w = QApplication::focusWidget();
    if (!w || !panel->isAncestorOf(w) || walked.contains(w)) break;
    walked << w;
  }
  EXPECT_EQ(QApplication::focusWidget(), after);
  ASSERT_FALSE(walked.isEmpty());
  EXPECT_EQ(walked.front(), panel->section(Section::Scale)->header());
  EXPECT_EQ(nameOf(walked.back()).toStdString(), "Add lathe setup");
  QSet<QWidget*> controls;
  for (QWidget* w : panel->content()->findChildren<QWidget*>()) {
    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) controls.insert(w);
  }
  QStringList missed;
  for (QWidget* w : controls) {
    if (!walked.contains(w)) missed << nameOf(w);
  }
  EXPECT_TRUE(missed.isEmpty()) << "not reached: " << missed.join(", ").toStdString();
  QStringList setups;
  for (int i = 0; i < walked.size(); ++i) {
    QWidget* w = walked[i];
    SCOPED_TRACE(nameOf(w).toStdString());
    if (w->accessibleName() == "Setup name") setups << qobject_cast<QLineEdit*>(w)->text();
    if (i > 0) {
      const QPoint a = walked[i - 1]->mapTo(panel->content(), QPoint());
      const QPoint b = w->mapTo(panel->content(), QPoint());
      EXPECT_TRUE(b.y() > a.y() || (b.y() == a.y() && b.x() > a.x()))
          << "after " << nameOf(walked[i - 1]).toStdString();
    }
  }
  EXPECT_EQ(setups.join(", ").toStdString(), "Setup 1, Setup 2, Setup 3");

  // Back, each control was in view when it had the focus.
  for (int i = 0; i < 400; ++i) {
    keyThrough(&window, Qt::Key_Backtab, Qt::ShiftModifier);
    QWidget* w = QApplication::focusWidget();
    if (!w || !panel->isAncestorOf(w)) break;
    const QRect shown(w->mapTo(panel->viewport(), QPoint()), w->size());
    EXPECT_TRUE(panel->viewport()->rect().contains(shown)) << nameOf(w).toStdString();
  }
  EXPECT_EQ(QApplication::focusWidget(), before);
}

// A view's scale set once the panel is built: its Delete is reached by Tab
// where it is drawn, after "Calibrate view", not after the window's last.
TEST(LeftPanelTab, AViewScaleSetLateIsReachedWhereItIsDrawn) {
  StoreHubFixture f;
  f.openCalibratedPrint();
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* before = new QLineEdit;
  row->addWidget(before);
  auto* panel = new LeftPanel(f.h());
  panel->setFixedSize(184, 420);
  row->addWidget(panel);
  row->addWidget(new QLineEdit);
  ASSERT_TRUE(ui::testing::showActive(&window));
  openSection(*panel, Section::Scale);
  f.s().addView(1, {300, 200}, {500, 400}, {300, 300}, {336, 300}, 1);
  QWidget* remove = findByAccessibleName<QPushButton>(panel, "Delete view scale 1");
  ASSERT_TRUE(remove);

  clickThrough(before);
  QStringList walked;
  for (int i = 0; i < 400; ++i) {
    keyThrough(&window, Qt::Key_Tab);
    QWidget* w = QApplication::focusWidget();
    if (!w || !panel->isAncestorOf(w)) break;
    walked << nameOf(w);
  }
  const qsizetype at = walked.indexOf("Calibrate view");
  ASSERT_GE(at, 0) << walked.join(", ").toStdString();
  EXPECT_EQ(walked.value(at + 1).toStdString(), "Delete view scale 1") << walked.join(", ").toStdString();
}

}  // namespace
}  // namespace quorrel::panels::setup
