// The setup panels' widgets, offscreen, found by accessible name; each
// test asserts what reached the store.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <tuple>

#include "app/base/numbers.h"
#include "app/estimate/setup_time.h"
#include "app/model/library_file.h"
#include "app/model/settings.h"
#include "app/panels/setup/left_panel.h"
#include "app/panels/setup/library_dialog.h"
#include "app/panels/setup/operations_table.h"
#include "app/panels/setup/panel_testing.h"
#include "app/panels/setup/setup_list.h"
#include "app/panels/setup/stock_panel.h"
#include "app/store/store_selectors.h"
#include "app/tooling/feeds.h"
#include "app/ui/buttons.h"
#include "app/ui/disclosure.h"
#include "app/ui/elided_label.h"
#include "app/ui/fields.h"
#include "app/ui/host_bridge.h"
#include "app/ui/link_lines.h"
#include "app/ui/splitter_handle.h"
#include "app/ui/testing/dxf_testing.h"
#include "app/ui/testing/layout_check.h"
#include "app/ui/testing/stored_value_check.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"

namespace quorrel::panels::setup {
namespace {

using ui::testing::findByAccessibleName;
using ui::testing::StoreHubFixture;
using ui::testing::typeInto;

QPushButton* buttonNamed(QWidget* root, const QString& text) {
  for (QPushButton* b : root->findChildren<QPushButton*>()) {
    if (b->text() == text && b->isVisibleTo(root)) return b;
  }
  return nullptr;
}

// A grip dragged sideways through its window; the points are taken before
// the grip moves with its column.
void drag(QWidget* grip, int dx) {
  EXPECT_TRUE(QTest::qWaitForWindowExposed(grip->window()));
  const auto [window, at] = ui::testing::windowPoint(grip, {3, 3});
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  QTest::mouseMove(window, at + QPoint(dx, 0));
  QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(dx, 0));
  QApplication::processEvents();
}

void doubleClick(QWidget* grip) {
  const auto [window, at] = ui::testing::windowPoint(grip, {3, 3});
  QTest::mouseDClick(window, Qt::LeftButton, {}, at);
  QApplication::processEvents();
}

ChosenFile file(const char* name, const std::string& text, bool readable = true) {
  return {name, QByteArray::fromStdString(text), readable};
}

TEST(SetupListWidget, RenameHideDeleteAndSelect) {
  StoreHubFixture f;
  f.s().addLayer(f.setup()->id);
  SetupList list(f.h());
  list.resize(260, 600);
  list.show();
  auto* name = findByAccessibleName<QLineEdit>(&list, "Setup name");
  ASSERT_TRUE(name);
  typeInto(name, "Op 10");
  EXPECT_EQ(f.setup()->name, "Op 10");
  EXPECT_EQ(findByAccessibleName<QLineEdit>(&list, "Setup name"), name);  // the card was kept
  EXPECT_FALSE(buttonNamed(&list, "Delete") &&
               buttonNamed(&list, "Delete")->toolTip().startsWith("Delete this setup"));

  // Selecting the second layer shows its Copy and Delete.
  const std::string second = f.layer(0, 1)->id;
  QTest::mouseClick(findByAccessibleName<QPushButton>(&list, QString::fromStdString(f.layer(0, 1)->name)),
                    Qt::LeftButton);
  EXPECT_EQ(store::activeLayer(f.st())->id, second);
  QTest::mouseClick(buttonNamed(&list, "Copy"), Qt::LeftButton);
  EXPECT_EQ(f.setup()->layers->size(), 3u);

  // Hide on the card hides every layer; then it reads Show.
  QPushButton* hideAll = nullptr;
  for (QPushButton* b : list.findChildren<QPushButton*>()) {
    if (b->toolTip().startsWith("Hide or show every tool path")) hideAll = b;
  }
  ASSERT_TRUE(hideAll);
  QTest::mouseClick(hideAll, Qt::LeftButton);
  for (const auto& l : *f.setup()->layers) EXPECT_FALSE(l->visible);
  EXPECT_EQ(hideAll->text(), "Show");

  // A name that looks like markup shows as typed in its hover title.
  f.s().patchLayer(second, [](records::Layer& l) { l.name = "<b>Rough</b>"; });
  auto* pick = findByAccessibleName<QPushButton>(&list, "<b>Rough</b>");
  ASSERT_TRUE(pick);
  EXPECT_TRUE(pick->toolTip().contains("&lt;b&gt;Rough&lt;/b&gt;"));

  f.s().addSetup();
  QPushButton* del = nullptr;
  for (QPushButton* b : list.findChildren<QPushButton*>()) {
    if (b->toolTip() == "Delete this setup and its layers" && b->isVisibleTo(&list)) del = b;
  }
  ASSERT_TRUE(del);
  QTest::mouseClick(del, Qt::LeftButton);
  EXPECT_EQ(f.st().setups->size(), 1u);
}

// A long setup in a scrolled panel makes the rows in view, and more as they
// come into view; the rows made late take their Tab places in the drawn
// order, between the card's own buttons and "Add tool layer".
TEST(SetupListWidget, ALongSetupMakesItsRowsAsTheyComeIntoViewInTabOrder) {
  StoreHubFixture f;
  for (int i = 0; i < 40; ++i) f.s().addLayer(f.setup()->id);
  QScrollArea area;
  area.setWidgetResizable(true);
  auto* list = new SetupList(f.h());
  area.setWidget(list);
  area.resize(260, 500);
  ASSERT_TRUE(ui::testing::showActive(&area));
  auto picks = [&] {
    QStringList names;
    for (QPushButton* b : list->findChildren<QPushButton*>("layerPick")) {
      if (b->isVisibleTo(list)) names << b->accessibleName();
    }
    return names;
  };
  // The rows in sight are made on the next turns of the loop, the others
  // as they are scrolled to.
  EXPECT_TRUE(QTest::qWaitFor([&] { return picks().size() >= 5; }, 10000));
  EXPECT_LT(picks().size(), 41);
  QStringList all;
  for (const auto& l : *f.setup()->layers) all << QString::fromStdString(l->name);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        return picks().size() == all.size();
      },
      20000));
  ASSERT_EQ(picks().size(), all.size());

  // From the setup's name box, Tab walks every row before "Add tool layer".
  auto* name = findByAccessibleName<QLineEdit>(list, "Setup name");
  ASSERT_TRUE(name);
  name->setFocus(Qt::TabFocusReason);
  QStringList walked;
  for (int step = 0; step < 400; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (!b || b->text() == "Add tool layer") break;
    if (b->objectName() == "layerPick") walked << b->accessibleName();
  }
  EXPECT_EQ(walked.join(", ").toStdString(), all.join(", ").toStdString());
}

TEST(MachinePanelWidget, FieldsStoreInchesAndIgnoreNegatives) {
  StoreHubFixture f;
  f.s().setUnits(records::Units::Mm);
  MaterialMachinePanel panel(f.h());
  panel.machineBlock()->setOpen(true);
  panel.resize(260, 900);
  panel.show();
  auto* clearance = findByAccessibleName<QLineEdit>(&panel, "Clearance height");
  ASSERT_TRUE(clearance);
  EXPECT_EQ(clearance->text(), "25.4");
  EXPECT_EQ(findByAccessibleName<QLineEdit>(&panel, "Rapid X/Y")->text(), "25400");
  typeInto(clearance, "12.7");
  EXPECT_DOUBLE_EQ(f.setup()->machine.clearanceHeight, 0.5);
  auto* change = findByAccessibleName<QLineEdit>(&panel, "Tool change");
  // A minus put in front of the 6 reads -6: refused, the 6 stays.
  change->setFocus();
  QTest::keyClick(change, Qt::Key_Home);
  QTest::keyClick(change, Qt::Key_Minus);
  EXPECT_EQ(change->text(), "-6");
  EXPECT_DOUBLE_EQ(f.setup()->machine.toolChangeSec, 6);
  // Typed over, "-" and then "-1" leave the 6 as it was too.
  typeInto(change, "-1");
  EXPECT_EQ(change->text(), "-1");
  EXPECT_DOUBLE_EQ(f.setup()->machine.toolChangeSec, 6);
  auto* rapid = findByAccessibleName<QLineEdit>(&panel, "Rapid Z");
  typeInto(rapid, "-");
  EXPECT_DOUBLE_EQ(f.setup()->machine.rapidZ, 800);
  typeInto(change, "");
  EXPECT_DOUBLE_EQ(f.setup()->machine.toolChangeSec, 0);

  // "Unsaved machine" changes nothing; a saved machine can be removed.
  typeInto(findByAccessibleName<QLineEdit>(&panel, "Machine name"), "Shop VF2");
  QTest::mouseClick(buttonNamed(&panel, "Save machine"), Qt::LeftButton);
  ASSERT_EQ(f.st().savedMachines->size(), 1u);
  ASSERT_TRUE(buttonNamed(&panel, "Remove from saved"));
  QTest::mouseClick(buttonNamed(&panel, "Remove from saved"), Qt::LeftButton);
  EXPECT_TRUE(f.st().savedMachines->empty());
  EXPECT_EQ(f.setup()->machine.name, "Shop VF2");
}

TEST(LeftPanelWidget, SectionsFollowTheWorkAndTheWidth) {
  StoreHubFixture f;
  LeftPanel panel(f.h());
  panel.resize(184, 700);
  panel.show();
  EXPECT_TRUE(panel.section(Section::Scale)->isOpen());
  EXPECT_FALSE(panel.section(Section::Stock)->isOpen());
  EXPECT_FALSE(panel.section(Section::Center)->isVisible());
  f.openCalibratedPrint();
  EXPECT_FALSE(panel.section(Section::Scale)->isOpen());
  EXPECT_TRUE(panel.section(Section::Stock)->isOpen());
  EXPECT_EQ(panel.section(Section::Scale)->summary()->text(), "1 : 1.000");
  EXPECT_TRUE(findByAccessibleName<QPushButton>(&panel, "Page 2"));

  // A click on the heading closes it; choosing a stock tool opens it again.
  QTest::mouseClick(panel.section(Section::Stock)->header(), Qt::LeftButton);
  EXPECT_FALSE(panel.section(Section::Stock)->isOpen());
  f.s().setMode(store::Mode::SkBox);
  EXPECT_TRUE(panel.section(Section::Stock)->isOpen());

  QTest::mouseClick(panel.section(Section::More)->header(), Qt::LeftButton);
  QTest::mouseClick(buttonNamed(&panel, "Add lathe setup"), Qt::LeftButton);
  EXPECT_EQ(store::activeSetup(f.st())->machine.type, records::MachineType::Lathe);
  EXPECT_TRUE(panel.section(Section::Center)->isVisible());

  // The scale follows the width once its throttle has run out.
  panel.resize(368, 700);
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel.scale().factor() == 2; }, 10000));
  EXPECT_DOUBLE_EQ(panel.scale().factor(), 2);
}

TEST(LeftPanelWidget, TheCurrentPageReadsWhiteOnItsPressedFace) {
  ui::applyTheme(*qApp);
  StoreHubFixture f;
  f.openCalibratedPrint();
  LeftPanel panel(f.h());
  panel.resize(184, 700);
  panel.show();
  QTest::mouseClick(panel.section(Section::Scale)->header(), Qt::LeftButton);
  QApplication::processEvents();
  auto* current = findByAccessibleName<QPushButton>(&panel, "Page 1");
  ASSERT_TRUE(current && current->isVisible());
  EXPECT_TRUE(ui::hasPressedLook(current));
  // Inside its border: the navy face and, on it, white words.
  const QImage face =
      panel.grab(QRect(current->mapTo(&panel, QPoint(3, 3)), current->size() - QSize(6, 6))).toImage();
  int brightest = 0;
  for (int y = 0; y < face.height(); ++y) {
    for (int x = 0; x < face.width(); ++x) brightest = std::max(brightest, face.pixelColor(x, y).lightness());
  }
  EXPECT_GT(brightest, 230);
}

TEST(StockWidgets, ImportsRefuseBadFilesAndChangeNothing) {
  StoreHubFixture f;
  StockToolbar bar(f.h());
  bar.show();
  for (QPushButton* b : bar.findChildren<QPushButton*>())
    EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  f.openCalibratedPrint();
  const auto sketch = f.st().sketch;
  bar.importFile(ui::testing::dxfFileOf("part.dwg", "whatever"));
  EXPECT_EQ(f.st().notice,
            "DWG files cannot be read. Save the drawing as DXF from your CAD system and import that.");
  bar.importFile(ui::testing::dxfFileOf("blank.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"));
  EXPECT_EQ(f.st().notice,
            "No lines, arcs, circles or polylines were found in \"blank.dxf\". It may be a binary "
            "DXF, or hold only splines.");
  EXPECT_EQ(f.st().sketch, sketch);
  EXPECT_FALSE(f.st().pendingImport);
  bar.importFile(ui::testing::dxfFileOf("plate.dxf", testing::dxfWithLine(1, false, 2)));
  ASSERT_TRUE(f.st().pendingImport);
  EXPECT_EQ(f.st().pendingImport->size(), 2u);
  EXPECT_EQ(*f.st().notice,
            "Imported 2 shapes from \"plate.dxf\" as stock. Drag it into place or use Position.");

  // The lathe import's own refusal: no stock layer to keep it on.
  LeftPanel panel(f.h());
  f.s().pickMachineType(records::MachineType::Lathe);
  f.s().setLatheCycle(records::LatheCycle::OdFinish);
  panel.importLatheFile(ui::testing::dxfFileOf("bar.dxf", testing::dxfWithLine(std::nullopt)));
  EXPECT_EQ(f.st().notice, "Add a Face or OD rough layer to this setup first. The stock is kept on it.");
  EXPECT_FALSE(f.st().latheImport);
}

TEST(StockWidgets, SizeOffsetAndTurnTheSelectedShape) {
  StoreHubFixture f;
  f.openCalibratedPrint();
  f.s().addSketch(1, store::testing::boxShape({72, 72}, {216, 144}));
  StockSketchPanel panel(f.h());
  panel.resize(184, 500);
  panel.show();
  EXPECT_EQ(findByAccessibleName<QLabel>(&panel, "Overall stock size")->text(), "2.000 x 1.000 in");
  auto* width = findByAccessibleName<QLineEdit>(&panel, "Length, left to right");
  ASSERT_TRUE(width);
  typeInto(width, "3");
  EXPECT_DOUBLE_EQ(geometry::shapeDims(*f.st().sketch->front()).width.value(), 216);
  typeInto(width, "0");
  EXPECT_DOUBLE_EQ(geometry::shapeDims(*f.st().sketch->front()).width.value(), 216);
  EXPECT_EQ(findByAccessibleName<QLineEdit>(&panel, "Offset by")->text(), "0.25");
  QTest::mouseClick(buttonNamed(&panel, "Offset copy"), Qt::LeftButton);
  ASSERT_EQ(f.st().sketch->size(), 2u);
  const std::size_t undoBefore = f.s().history().undoCount();
  QTest::mouseClick(buttonNamed(&panel, "Rotate 90°"), Qt::LeftButton);
  QTest::mouseClick(buttonNamed(&panel, "Rotate 90°"), Qt::LeftButton);
  EXPECT_EQ(f.s().history().undoCount(), undoBefore + 2);  // one step each
  QTest::mouseClick(buttonNamed(&panel, "Delete"), Qt::LeftButton);
  EXPECT_EQ(f.st().sketch->size(), 1u);
}

// Two setups of two and one layers, on a calibrated print.
struct TableFixture : StoreHubFixture {
  TableFixture() {
    openCalibratedPrint();
    s().addLayer(setup()->id);
    s().addSetup(records::MachineType::Mill);
  }
};

TEST(OperationsTableWidget, EditsReachTheStore) {
  TableFixture f;
  OperationsTable table(f.h());
  table.resize(1100, 400);
  table.show();
  QTableView* t = table.table();
  // Heading, 2 layers, total; heading, 1 layer, total; part (nothing timed);
  // then the check list's row.
  ASSERT_EQ(t->model()->rowCount(), 9);
  auto* desc = findByAccessibleName<QLineEdit>(&table, "Description");
  ASSERT_TRUE(desc);
  typeInto(desc, "Face top");
  EXPECT_EQ(f.layer(0, 0)->name, "Face top");
  EXPECT_EQ(findByAccessibleName<QLineEdit>(&table, "Description"), desc);  // not rebuilt under the typing

  // ▲ is disabled on each setup's first layer; ▼ moves without selecting.
  f.s().selectLayer(f.layer(1, 0)->id);
  auto* up = findByAccessibleName<QPushButton>(&table, "Move Face top up");
  ASSERT_TRUE(up);
  EXPECT_FALSE(up->isEnabled());
  const std::string firstId = f.layer(0, 0)->id;
  QTest::mouseClick(findByAccessibleName<QPushButton>(&table, "Move Face top down"), Qt::LeftButton);
  EXPECT_EQ(f.layer(0, 1)->id, firstId);
  EXPECT_EQ(store::activeLayer(f.st())->id, f.layer(1, 0)->id);
}

TEST(OperationsTableWidget, CycleAdjustment) {
  TableFixture f;
  f.s().addOperation("drill");
  f.s().addHolePoints(1, {{100, 100}, {200, 100}});
  OperationsTable table(f.h());
  table.resize(1100, 500);
  ASSERT_TRUE(ui::testing::showActive(&table));
  const std::string setupId = f.setup(1)->id;
  const QString name = QString::fromStdString(f.setup(1)->name) + " cycle time adjustment, percent";
  auto* box = findByAccessibleName<QLineEdit>(&table, name);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), "100");
  typeInto(box, "120");
  EXPECT_EQ(store::findSetup(*f.st().setups, setupId)->cycleAdjustPct, 120);
  typeInto(box, "");
  EXPECT_FALSE(store::findSetup(*f.st().setups, setupId)->cycleAdjustPct);
  EXPECT_EQ(box->text(), "");  // blank while typing
  typeInto(box, "-5");
  EXPECT_FALSE(store::findSetup(*f.st().setups, setupId)->cycleAdjustPct);
  box->clearFocus();
  EXPECT_EQ(box->text(), "100");
}

TEST(OperationsTableWidget, ColumnWidthsDragResetAndPersist) {
  TableFixture f;
  f.settings.values[std::string(model::settings_keys::kOpsColumns)] = R"({"legacy": 9, "rpm": "wide"})";
  {
    // Narrower than the columns, so they keep their own widths.
    OperationsTable table(f.h());
    table.resize(900, 400);
    table.show();
    auto* cut = findByAccessibleName<ui::SplitterHandle>(&table, "Cut column width");
    auto* time = findByAccessibleName<ui::SplitterHandle>(&table, "Time column width");
    auto* descGrip = findByAccessibleName<ui::SplitterHandle>(&table, "Description column width");
    ASSERT_TRUE(cut && time && descGrip);
    // The Cut column lies past the right edge: scrolled into view first.
    QScrollBar* across = table.table()->horizontalScrollBar();
    QApplication::processEvents();  // the table laid out, its scroll range set
    across->setValue(across->maximum());
    QApplication::processEvents();
    ASSERT_TRUE(cut->isVisible()) << across->value() << " of " << across->maximum();
    drag(cut, -100);
    EXPECT_EQ(table.widths()[8], 36);
    EXPECT_EQ(table.table()->columnWidth(8), 36);
    drag(time, -20);
    EXPECT_EQ(table.widths()[kTimeColumn], 92);
    across->setValue(0);
    QApplication::processEvents();
    drag(descGrip, 50);
    EXPECT_EQ(table.widths()[1], 280);
    doubleClick(descGrip);
    EXPECT_EQ(table.widths()[1], 230);
  }
  OperationsTable again(f.h());
  EXPECT_EQ(again.widths()[8], 36);
  EXPECT_EQ(again.widths()[kTimeColumn], 92);
  EXPECT_EQ(again.widths()[1], 230);
  const auto stored = model::loadOpsColumnWidths(f.settings);
  EXPECT_EQ(stored.count("description"), 0u);
  EXPECT_EQ(stored.at("legacy"), 9);

  // At interface zoom 1.3 the same widths show scaled; a drag moves the edge
  // with the pointer on screen and stores the width unzoomed.
  f.s().zoomUi(0.3);
  OperationsTable zoomed(f.h());
  zoomed.resize(1300, 400);  // narrower than the zoomed columns: no fitting
  zoomed.show();
  EXPECT_EQ(zoomed.table()->columnWidth(8), 47);  // 36 x 1.3
  EXPECT_EQ(zoomed.table()->columnWidth(4), 120);
  auto* feed = findByAccessibleName<ui::SplitterHandle>(&zoomed, "Feed column width");
  ASSERT_TRUE(feed && feed->isVisible());
  const int edge = feed->mapTo(&zoomed, QPoint()).x();
  drag(feed, 26);
  EXPECT_EQ(zoomed.widths()[4], 112);
  EXPECT_EQ(zoomed.table()->columnWidth(4), 146);
  EXPECT_NEAR(feed->mapTo(&zoomed, QPoint()).x(), edge + 26, 1);
  EXPECT_EQ(model::loadOpsColumnWidths(f.settings).at("feed"), 112);
}

TEST(OperationsTableWidget, ColumnsFillAWidePanelAndTheCheckListScrollsAfterTheRows) {
  TableFixture f;
  OperationsTable table(f.h());
  table.resize(1280, 170);
  ASSERT_TRUE(ui::testing::showActive(&table));
  QTableView* t = table.table();
  // The columns fill the width: the Time column starts where Rapid ends.
  const int rapid = static_cast<int>(kTimeColumn) - 1;
  const QWidget* time = findByAccessibleName<QWidget>(&table, "Time");
  ASSERT_TRUE(time);
  EXPECT_EQ(t->horizontalHeader()->sectionViewportPosition(rapid) + t->columnWidth(rapid),
            t->viewport()->width());
  EXPECT_EQ(t->geometry().right() + 1, time->geometry().left());
  EXPECT_GT(t->columnWidth(1), table.widths()[1]);
  EXPECT_EQ(table.widths()[1], 230);  // what is stored stays
  // The check list is the last row: every table row keeps its room.
  auto* checks = findByAccessibleName<QWidget>(&table, "Check list");
  ASSERT_TRUE(checks);
  const int last = t->model()->rowCount() - 1;
  EXPECT_EQ(t->indexWidget(t->model()->index(last, 0)), checks);
  EXPECT_FALSE(t->isRowHidden(last));
  EXPECT_GE(t->rowHeight(last), checks->sizeHint().height());
  for (int r = 0; r < last; ++r) EXPECT_EQ(t->rowHeight(r), t->rowHeight(0));
  // A click on it leaves the active layer's row marked.
  t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
  QApplication::processEvents();
  ui::testing::clickThrough(checks, {checks->width() - 20, 4});
  const QModelIndexList marked = t->selectionModel()->selectedRows(1);
  ASSERT_EQ(marked.size(), 1);
  EXPECT_TRUE(marked.front().data(Qt::BackgroundRole).isValid());
}

// Rows made again while a description box has the focus leave the layer
// chosen by the change chosen: the focus is not handed on to another row's
// box, which would choose that row's layer.
TEST(OperationsTableWidget, RowsMadeAgainUnderTheFocusKeepTheChosenLayer) {
  TableFixture f;
  OperationsTable table(f.h());
  table.resize(1100, 400);
  ASSERT_TRUE(ui::testing::showActive(&table));
  QTableView* t = table.table();
  auto* first = qobject_cast<QLineEdit*>(t->indexWidget(t->model()->index(1, 1)));  // under the heading
  ASSERT_TRUE(first);
  QTest::mouseClick(first, Qt::LeftButton);
  ASSERT_EQ(store::activeLayer(f.st())->id, f.layer(0, 0)->id);
  f.s().duplicateLayer(f.layer(0, 0)->id);  // the copy is chosen
  const std::string copy = f.layer(0, 1)->id;
  ASSERT_EQ(store::activeLayer(f.st())->id, copy);
  QApplication::processEvents();
  EXPECT_EQ(store::activeLayer(f.st())->id, copy);
}

TEST(OperationsTableWidget, AClickOnAHeadingOrATotalLeavesTheChosenLayerMarked) {
  TableFixture f;
  f.s().selectLayer(f.layer(0, 1)->id);
  OperationsTable table(f.h());
  table.resize(1100, 400);
  ASSERT_TRUE(ui::testing::showActive(&table));
  QTableView* t = table.table();
  auto marked = [t] {
    QList<int> rows;
    for (const QModelIndex& i : t->selectionModel()->selectedIndexes()) {
      if (!rows.contains(i.row())) rows << i.row();
    }
    return rows;
  };
  auto at = [t](int row) {
    return QPoint(t->columnViewportPosition(3) + 4, t->rowViewportPosition(row) + t->rowHeight(row) / 2);
  };
  auto clickRow = [t, at](int row) { ui::testing::clickThrough(t->viewport(), at(row)); };
  ASSERT_EQ(marked(), QList<int>{2});
  // Heading, 2 layers, total; heading, 1 layer, total; the part's row.
  for (int row : {0, 3, 4, 6, 7}) {
    clickRow(row);
    EXPECT_EQ(marked(), QList<int>{2}) << "row " << row;
    EXPECT_EQ(store::activeLayer(f.st())->id, f.layer(0, 1)->id) << "row " << row;
  }
  clickRow(5);
  EXPECT_EQ(marked(), QList<int>{5});
  EXPECT_EQ(store::activeLayer(f.st())->id, f.layer(1, 0)->id);

  // A drag from a layer over another and onto a total marks the pressed
  // layer alone.
  using ui::testing::mouseThrough;
  mouseThrough(t->viewport(), QEvent::MouseButtonPress, at(1), Qt::LeftButton, Qt::LeftButton);
  for (int row : {2, 3}) {
    mouseThrough(t->viewport(), QEvent::MouseMove, at(row), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(marked(), QList<int>{1}) << "over row " << row;
  }
  mouseThrough(t->viewport(), QEvent::MouseButtonRelease, at(3), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(marked(), QList<int>{1});
  EXPECT_EQ(store::activeLayer(f.st())->id, f.layer(0, 0)->id);
}

// A row where the check list was, hidden while it had nothing, is an
// ordinary row once the table grows past it.
TEST(OperationsTableWidget, RowsKeepTheirPlaceWhereTheCheckListWas) {
  ui::testing::StoreHubFixture f;  // one fresh layer: nothing to check
  OperationsTable table(f.h());
  table.resize(1100, 400);
  ASSERT_TRUE(ui::testing::showActive(&table));
  QTableView* t = table.table();
  ASSERT_TRUE(t->isRowHidden(t->model()->rowCount() - 1));
  f.s().addSetup();  // still nothing to check, on a new last row
  const int empty = t->model()->rowCount() - 1;
  ASSERT_TRUE(t->isRowHidden(empty));
  for (int i = 0; i < 4; ++i) f.s().addLayer(f.setup()->id);  // each now has nothing drawn
  const int last = t->model()->rowCount() - 1;
  ASSERT_GT(last, empty);
  auto* frozen = findByAccessibleName<QTableView>(&table, "Time");
  ASSERT_TRUE(frozen);
  for (QTableView* view : {t, frozen}) {
    EXPECT_FALSE(view->isRowHidden(last));
    for (int r = 0; r < last; ++r) {
      EXPECT_FALSE(view->isRowHidden(r)) << r;
      EXPECT_EQ(view->rowHeight(r), view->rowHeight(0)) << r;
    }
  }
}

// The table is drawn at the interface zoom: its header, its rows and the
// buttons in them grow and shrink with it, and the Time column keeps level.
TEST(OperationsTableWidget, FollowsTheInterfaceZoom) {
  TableFixture f;
  OperationsTable table(f.h());
  table.resize(1100, 400);
  ASSERT_TRUE(ui::testing::showActive(&table));
  QTableView* t = table.table();
  auto* frozen = findByAccessibleName<QTableView>(&table, "Time");
  ASSERT_TRUE(frozen);
  const int header = t->horizontalHeader()->height();
  const int layerRow = 1;
  EXPECT_EQ(t->rowHeight(layerRow), 28);
  for (const auto& [step, row, button, taller] :
       {std::tuple{0.3, 36, 26, true}, std::tuple{-0.7, 17, 12, false}, std::tuple{0.4, 28, 20, false}}) {
    f.s().zoomUi(step);
    QApplication::processEvents();
    SCOPED_TRACE(f.st().uiZoom);
    EXPECT_EQ(t->rowHeight(layerRow), row);
    EXPECT_EQ(frozen->rowHeight(layerRow), row);
    auto* up = findByAccessibleName<QPushButton>(
        &table, "Move " + QString::fromStdString(f.layer(0, 0)->name) + " up");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->height(), button);
    if (taller) {
      EXPECT_GT(t->horizontalHeader()->height(), header);
    } else {
      EXPECT_LE(t->horizontalHeader()->height(), header);
    }
    EXPECT_EQ(frozen->horizontalHeader()->height(), t->horizontalHeader()->height());
  }
}

TEST(OperationsTableWidget, CheckLinksGoToTheirLayer) {
  TableFixture f;
  f.s().addOperation("drill");
  const std::string drillId = store::activeLayer(f.st())->id;
  f.s().selectLayer(f.layer(0, 0)->id);
  f.s().setBottomTab(store::BottomTab::Quote);
  OperationsTable table(f.h());
  table.show();
  QPushButton* link = nullptr;
  for (QPushButton* b : table.findChildren<QPushButton*>()) {
    if (b->toolTip() == "Go to this operation") link = b;
  }
  ASSERT_TRUE(link);
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_EQ(store::activeLayer(f.st())->id, drillId);
  EXPECT_EQ(f.st().bottomTab, store::BottomTab::Ops);
}

// What a row shows in a column: the text of its box, else of its cell.
QString shownText(QTableView* view, int row, int column) {
  const QModelIndex index = view->model()->index(row, column);
  if (auto* edit = qobject_cast<QLineEdit*>(view->indexWidget(index))) return edit->text();
  return index.data().toString();
}

// Every layer row on screen shows the times of the layer named in it: the
// Cut cell of the row and the Time column beside it (a view of its own, kept
// level with the table), against the estimator's own timing of the store's
// setups.
void expectTimesOnTheirRows(OperationsTable& table, const store::State& st,
                            const tooling::MaterialTable& materials, int& rowsSeen) {
  std::map<QString, std::pair<std::string, std::string>> expected;  // name -> cut, time
  for (const auto& setup : *st.setups) {
    const estimate::SetupTiming timing =
        estimate::setupTimes(*setup, materials, st.materialId, *st.calibrations, *st.views, *st.sketch);
    for (std::size_t i = 0; i < setup->layers->size(); ++i) {
      const double cut = base::toSeconds(timing.layers[i].cutTimeMin);
      const double rapid = base::toSeconds(timing.layers[i].rapidTimeMin);
      expected[QString::fromStdString((*setup->layers)[i]->name)] = {tooling::formatMinSec(cut),
                                                                     tooling::formatMinSec(cut + rapid)};
    }
  }
  QTableView* t = table.table();
  auto* frozen = findByAccessibleName<QTableView>(&table, "Time");
  ASSERT_TRUE(frozen);
  int layerRows = 0;
  for (int r = 0; r < t->model()->rowCount(); ++r) {
    const QString name = shownText(t, r, 1);
    const auto it = expected.find(name);
    if (name.isEmpty() || it == expected.end()) continue;
    ++layerRows;
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(shownText(t, r, 8).toStdString(), it->second.first);
    const QRect cell = t->visualRect(t->model()->index(r, 1));
    if (cell.bottom() < 0 || cell.top() >= t->viewport()->height()) continue;  // scrolled away
    const QPoint at = frozen->viewport()->mapFromGlobal(t->viewport()->mapToGlobal(cell.center()));
    const QModelIndex time = frozen->indexAt(QPoint(frozen->viewport()->width() / 2, at.y()));
    EXPECT_EQ(time.data().toString().toStdString(), it->second.second);
    ++rowsSeen;
  }
  EXPECT_EQ(layerRows, static_cast<int>(expected.size()));
}

// A random run of adds, removes, moves, hides and copies over a mill setup
// and a lathe setup: after each step every row still shows its own layer's
// times, also with the table scrolled to its end.
TEST(OperationsTableWidget, TimesStayOnTheirRowsThroughRandomEdits) {
  StoreHubFixture f;
  f.openCalibratedPrint();
  int named = 0;
  auto nameActive = [&] {
    const std::string id = store::activeLayer(f.st())->id;
    f.s().patchLayer(id, [n = ++named](records::Layer& l) { l.name = "L" + std::to_string(n); });
  };
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // A drill with its own count of holes, so neighbouring rows differ.
  auto addDrill = [&] {
    f.s().addOperation("drill");
    std::vector<records::Point> holes;
    for (int h = 0, n = 1 + pick(6); h < n; ++h) holes.push_back({100.0 + 30 * h, 100.0 + 7 * named});
    f.s().addHolePoints(1, holes);
    nameActive();
  };
  auto addLathe = [&] {
    static const char* kinds[] = {"l-face", "l-od", "l-groove", "l-thread", "l-drill"};
    const char* kind = kinds[pick(5)];
    f.s().addOperation(kind);
    if (std::string_view(kind) == "l-drill") {
      f.s().updateLayer([d = 0.5 + 0.25 * pick(8)](records::Layer& l) { l.holeDepth = d; });
    }
    nameActive();
    if (std::string_view(kind) == "l-od") {  // two layers: the rough and its finish
      const auto& layers = *store::activeSetup(f.st())->layers;
      for (const auto& l : layers) {
        if (l->name.rfind("L", 0) != 0) {
          f.s().patchLayer(l->id, [n = ++named](records::Layer& x) { x.name = "L" + std::to_string(n); });
        }
      }
    }
  };
  nameActive();
  addDrill();
  addDrill();
  f.s().addSetup(records::MachineType::Lathe);
  f.s().setCenterline(1, {0, 400}, {600, 400});
  nameActive();
  f.s().addOperation("l-face");
  f.s().setLatheStock(records::StockBox{{500, 400}, {100, 330}, {}});
  nameActive();
  for (const char* kind : {"l-od", "l-groove", "l-thread", "l-drill"}) {
    (void)kind;
    addLathe();
  }

  OperationsTable table(f.h());
  // Narrower than the columns, so the table also scrolls sideways.
  table.resize(900, 420);
  ASSERT_TRUE(ui::testing::showActive(&table));
  int rowsSeen = 0;
  for (int step = 0; step < 60; ++step) {
    const auto& setups = *f.st().setups;
    const auto& setup = *setups[static_cast<std::size_t>(pick(static_cast<int>(setups.size())))];
    const auto& layers = *setup.layers;
    const std::string id = layers[static_cast<std::size_t>(pick(static_cast<int>(layers.size())))]->id;
    const bool lathe = setup.machine.type == records::MachineType::Lathe;
    std::string what;
    // Often the user has just clicked into a row's description, so the
    // focus sits in the table while its rows change.
    if (pick(2) == 0) {
      std::vector<QLineEdit*> boxes;
      for (QLineEdit* b : table.findChildren<QLineEdit*>()) {
        if (b->accessibleName() == "Description" && b->isVisible()) boxes.push_back(b);
      }
      if (!boxes.empty())
        QTest::mouseClick(boxes[static_cast<std::size_t>(pick(static_cast<int>(boxes.size())))],
                          Qt::LeftButton);
    }
    switch (pick(6)) {
      case 0:
        what = "add";
        f.s().selectLayer(id);
        if (lathe) {
          addLathe();
        } else {
          addDrill();
        }
        break;
      case 1:
        what = "remove";
        if (layers.size() > 1) f.s().deleteLayer(id);
        break;
      case 2:
        what = "move up";
        f.s().moveLayer(id, -1);
        break;
      case 3:
        what = "move down";
        f.s().moveLayer(id, +1);
        break;
      case 4:
        what = "hide or show";
        f.s().patchLayer(id, [](records::Layer& l) { l.visible = !l.visible; });
        break;
      default:
        what = "copy";
        f.s().duplicateLayer(id);
        nameActive();
        break;
    }
    QApplication::processEvents();
    SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
    table.table()->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    expectTimesOnTheirRows(table, f.st(), f.materials, rowsSeen);
    table.table()->verticalScrollBar()->setValue(table.table()->verticalScrollBar()->maximum());
    QApplication::processEvents();
    expectTimesOnTheirRows(table, f.st(), f.materials, rowsSeen);
    if (HasFailure()) break;
  }
  EXPECT_GT(rowsSeen, 200);
}

// A long table makes the widgets of the rows in view only; scrolled, the
// rows that come into view get theirs, and a click on a row's description
// still selects its layer.
TEST(OperationsTableWidget, MakesTheWidgetsOfTheRowsInViewOnly) {
  TableFixture f;
  for (int i = 0; i < 150; ++i) f.s().addLayer(f.setup(0)->id);
  OperationsTable table(f.h());
  table.resize(1100, 300);
  ASSERT_TRUE(ui::testing::showActive(&table));
  auto boxes = [&] {
    int n = 0;
    for (QLineEdit* b : table.findChildren<QLineEdit*>()) n += b->accessibleName() == "Description";
    return n;
  };
  EXPECT_LT(boxes(), 30);
  QTableView* t = table.table();
  t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the rows scrolled away
  EXPECT_LT(boxes(), 40);
  const int row = t->rowAt(t->viewport()->height() / 2);
  auto* box = qobject_cast<QLineEdit*>(t->indexWidget(t->model()->index(row, 1)));
  ASSERT_TRUE(box);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(QString::fromStdString(store::activeLayer(f.st())->name), box->text());
}

// Two setups, the second one timed, every layer named after its place, so
// a box is known by its text; the first setup holds `layers` layers.
struct NamedTableFixture : TableFixture {
  explicit NamedTableFixture(int layers = 26) {
    s().addOperation("drill");
    s().addHolePoints(1, {{100, 100}, {200, 100}});
    for (int i = 2; i < layers; ++i) s().addLayer(setup(0)->id);
    for (std::size_t si = 0; si < st().setups->size(); ++si) {
      for (std::size_t li = 0; li < setup(si)->layers->size(); ++li) {
        s().patchLayer(layer(si, li)->id, [&](records::Layer& l) {
          l.name = "S" + std::to_string(si + 1) + " L" + std::to_string(li + 1);
        });
      }
    }
  }
};

// The table in a window between two buttons, as the window's Tab chain has
// it between what is drawn before and after it.
struct TableWindow {
  explicit TableWindow(store::StoreHub& hub, QSize size = {1100, 400}) {
    auto* column = new QVBoxLayout(&window);
    before = new QPushButton("Before", &window);
    table = new OperationsTable(hub, &window);
    after = new QPushButton("After", &window);
    column->addWidget(before);
    column->addWidget(table, 1);
    column->addWidget(after);
    window.resize(size);
  }
  QLineEdit* description(const std::string& name) const {
    for (QLineEdit* b : table->findChildren<QLineEdit*>()) {
      if (b->accessibleName() == "Description" && b->text() == QString::fromStdString(name)) return b;
    }
    return nullptr;
  }
  QWidget window;
  QPushButton* before;
  OperationsTable* table;
  QPushButton* after;
};

// Columns the user has not dragged show their headings whole, "Feed, mm/min"
// included, after another column was dragged and after a restart, also
// when an older version stored every width on one drag. Only the dragged
// column is stored; a column dragged narrower than its heading stays so.
TEST(OperationsTableWidget, ColumnsNotDraggedShowTheirHeadingsWhole) {
  // The headings the layout check finds cut, by their text.
  const auto cutHeadings = [](QWidget* root) {
    QStringList cut;
    for (const auto& fault : ui::testing::checkLayout(root)) {
      if (fault.where.contains("section")) cut << ui::testing::describe(fault);
    }
    return cut.join('\n').toStdString();
  };
  const std::string olderFile =
      R"({"no":76,"description":230,"tool":230,"rpm":64,"feed":92,"path":76,"passes":64,"holes":56,)"
      R"("cut":60,"rapid":60,"time":72,"legacy":9})";
  for (const std::string& before : {std::string(), olderFile}) {
    SCOPED_TRACE(before.empty() ? "nothing stored" : "every width stored by an older version");
    NamedTableFixture f(3);
    f.s().setUnits(records::Units::Mm);
    if (!before.empty()) f.settings.values[std::string(model::settings_keys::kOpsColumns)] = before;
    {
      TableWindow w(f.h(), {1000, 400});
      ASSERT_TRUE(ui::testing::showActive(&w.window));
      EXPECT_EQ(cutHeadings(&w.window), "");
      auto* description = findByAccessibleName<ui::SplitterHandle>(w.table, "Description column width");
      ASSERT_TRUE(description && description->isVisible());
      drag(description, 40);
      EXPECT_EQ(w.table->widths()[1], 270);
      EXPECT_EQ(cutHeadings(&w.window), "");
    }
    auto stored = model::loadOpsColumnWidths(f.settings);
    EXPECT_EQ(stored.erase("legacy"), before.empty() ? 0u : 1u);
    EXPECT_EQ(stored, (std::map<std::string, double>{{"description", 270}}));

    TableWindow again(f.h(), {1000, 400});
    ASSERT_TRUE(ui::testing::showActive(&again.window));
    EXPECT_EQ(again.table->widths()[1], 270);
    EXPECT_EQ(cutHeadings(&again.window), "");
    // Dragged narrower than its heading, a column follows the pointer from
    // where its edge was drawn, and keeps the width it was given.
    QHeaderView* header = again.table->table()->horizontalHeader();
    const int feedWas = header->sectionSize(4);
    auto* feed = findByAccessibleName<ui::SplitterHandle>(again.table, "Feed column width");
    ASSERT_TRUE(feed && feed->isVisible());
    drag(feed, -30);
    EXPECT_EQ(header->sectionSize(4), feedWas - 30);
    EXPECT_EQ(model::loadOpsColumnWidths(f.settings).at("feed"), feedWas - 30);
  }
}

// A control of the window as the tests name it: a description by its text,
// a check list's link as "link", anything else by its name or text.
QString stopName(const QWidget* w) {
  if (!w) return "no focus";
  if (w->accessibleName() == "Description") return "Description " + qobject_cast<const QLineEdit*>(w)->text();
  if (auto* b = qobject_cast<const QPushButton*>(w)) {
    if (b->toolTip() == "Go to this operation") return "link";
    if (b->accessibleName().isEmpty()) return b->text();
  }
  return w->accessibleName();
}

// Rows made again under the focus (by a copy, a delete, an undo, a move or
// a scroll far away) put the focus back on the same control, or on the
// active layer's description when the control went with its layer. The
// layer the change chose stays chosen (the same as in a store without a
// table), and the keys typed next go to the box that has the focus.
TEST(OperationsTableWidget, RowsMadeAgainPutTheFocusOnAChosenPlace) {
  using Act = std::function<void(NamedTableFixture&, TableWindow*, const std::string& x)>;
  struct Case {
    const char* what;
    Act act;
    bool sameControl;
  };
  const Case cases[] = {
      {"copy", [](auto& f, auto*, const std::string& x) { f.s().duplicateLayer(x); }, true},
      {"delete another", [](auto& f, auto*, const std::string&) { f.s().deleteLayer(f.layer(0, 0)->id); },
       true},
      {"delete it", [](auto& f, auto*, const std::string& x) { f.s().deleteLayer(x); }, false},
      {"undo a copy",
       [](auto& f, auto*, const std::string& x) {
         f.s().duplicateLayer(x);
         f.s().undo();
       },
       true},
      {"its arrow up",
       [](auto& f, TableWindow* w, const std::string& x) {
         const QString name = QString::fromStdString(store::findLayer(*f.st().setups, x).layer->name);
         if (!w) return f.s().moveLayer(x, -1);
         auto* up = findByAccessibleName<QPushButton>(w->table, "Move " + name + " up");
         ASSERT_TRUE(up);
         ui::testing::clickThrough(up);
       },
       true},
      {"scrolled far away",
       [](auto&, TableWindow* w, const std::string&) {
         if (!w) return;
         QWidget* rows = w->table->table()->viewport();
         for (int i = 0; i < 10; ++i) ui::testing::wheelThrough(rows, rows->rect().center(), -5);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NamedTableFixture f;
    NamedTableFixture twin;  // the same changes, with no table
    TableWindow w(f.h());
    ASSERT_TRUE(ui::testing::showActive(&w.window));
    const std::string x = f.layer(0, 1)->id;
    QLineEdit* box = w.description(f.layer(0, 1)->name);
    ASSERT_TRUE(box);
    ui::testing::clickThrough(box);
    ASSERT_EQ(store::activeLayer(f.st())->id, x);
    twin.s().selectLayer(twin.layer(0, 1)->id);

    c.act(f, &w, x);
    c.act(twin, nullptr, twin.layer(0, 1)->id);
    QApplication::processEvents();

    const store::LayerPlace active = store::findLayer(*f.st().setups, store::activeLayer(f.st())->id);
    const store::LayerPlace chosen = store::findLayer(*twin.st().setups, store::activeLayer(twin.st())->id);
    ASSERT_TRUE(active.layer && chosen.layer);
    EXPECT_EQ(std::pair(active.setupIndex, active.layerIndex),
              std::pair(chosen.setupIndex, chosen.layerIndex));
    const std::string target = c.sameControl ? x : active.layer->id;
    const std::string name = store::findLayer(*f.st().setups, target).layer->name;
    EXPECT_EQ(stopName(QApplication::focusWidget()).toStdString(), "Description " + name);
    // The row marked is the active layer's, not the one with the focus.
    const QModelIndexList marked = w.table->table()->selectionModel()->selectedRows(1);
    ASSERT_EQ(marked.size(), 1);
    EXPECT_TRUE(marked.front().data(Qt::BackgroundRole).isValid()) << "the active row has the wash";
    EXPECT_TRUE(ui::testing::checkStoredValues(&w.window).empty());

    ui::testing::typeThrough(&w.window, "Q");
    EXPECT_EQ(store::findLayer(*f.st().setups, target).layer->name, name + "Q");
    EXPECT_EQ(store::activeLayer(f.st())->id, active.layer->id);
  }
}

// Tab walks the table's controls in the order they are drawn, row after
// row (each description, then a timed setup's percent box, then the check
// list's links), from what is drawn before the table to what is drawn after
// it, and Shift+Tab walks back; rows made late (scrolled into view, made
// again after a copy) take their places, and each control tabbed to is
// scrolled into view.
TEST(OperationsTableWidget, TabWalksTheRowsInTheirDrawnOrder) {
  struct Case {
    const char* what;
    std::function<void(NamedTableFixture&, TableWindow&)> before;
  };
  const Case cases[] = {
      {"as opened", [](auto&, auto&) {}},
      {"scrolled to the middle",
       [](auto&, TableWindow& w) {
         QWidget* rows = w.table->table()->viewport();
         ui::testing::wheelThrough(rows, rows->rect().center(), -6);
       }},
      {"after a copy",
       [](NamedTableFixture& f, auto&) {
         f.s().duplicateLayer(f.layer(0, 12)->id);
         f.s().patchLayer(f.layer(0, 13)->id, [](records::Layer& l) { l.name = "S1 copy"; });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NamedTableFixture f;
    TableWindow w(f.h());
    ASSERT_TRUE(ui::testing::showActive(&w.window));
    c.before(f, w);
    QApplication::processEvents();

    QStringList drawn;
    for (const OpsRow& r : buildOpsRows(f.st(), *f.h().setupTimings())) {
      if (r.kind == OpsRowKind::Layer) drawn << "Description " + QString::fromStdString(r.name);
      if (r.kind == OpsRowKind::Adjust)
        drawn << QString::fromStdString(r.setupName) + " cycle time adjustment, percent";
    }
    ASSERT_GT(drawn.size(), 25);

    QWidget* rows = w.table->table()->viewport();
    auto walk = [&](QPushButton* from, QPushButton* to, Qt::Key key, Qt::KeyboardModifiers mods) {
      ui::testing::clickThrough(from);
      QStringList walked;
      for (int step = 0; step < 200; ++step) {
        ui::testing::keyThrough(&w.window, key, mods);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus == to || focus == from) break;
        walked << stopName(focus);
        if (rows->isAncestorOf(focus)) {
          const QRect at(focus->mapTo(rows, QPoint()), focus->size());
          EXPECT_TRUE(rows->rect().contains(at)) << walked.last().toStdString() << " is out of view";
        }
      }
      EXPECT_EQ(stopName(QApplication::focusWidget()).toStdString(), to->text().toStdString());
      return walked;
    };
    // The check list's links come after the rows; how many there are
    // follows the layer chosen, which each description tabbed to changes.
    auto links = [](QStringList& walked, bool atEnd) {
      qsizetype n = 0;
      while (!walked.isEmpty() && (atEnd ? walked.last() : walked.first()) == "link") {
        atEnd ? walked.removeLast() : walked.removeFirst();
        ++n;
      }
      return n;
    };
    QStringList forth = walk(w.before, w.after, Qt::Key_Tab, {});
    EXPECT_GT(links(forth, true), 0);
    EXPECT_EQ(forth.join("\n").toStdString(), drawn.join("\n").toStdString());
    QStringList back = walk(w.after, w.before, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_GT(links(back, false), 0);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back.join("\n").toStdString(), drawn.join("\n").toStdString());
  }
}

// Every box and line of the table that shows a stored value shows what is
// stored after each change: by the store, undone, redone, in other units,
// another layer chosen, a new quote.
TEST(OperationsTableWidget, ShowsWhatIsStoredAfterEachChange) {
  NamedTableFixture f(4);
  TableWindow w(f.h());
  ASSERT_TRUE(ui::testing::showActive(&w.window));
  EXPECT_GE(ui::testing::countStoredValues(&w.window), 9);  // 5 names, 2 headings, a percent, the checks
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"a layer renamed",
       [&] { f.s().patchLayer(f.layer(0, 1)->id, [](records::Layer& l) { l.name = "Bore"; }); }},
      {"a setup renamed", [&] { f.s().renameSetup(f.setup(1)->id, "Second op"); }},
      {"the percent set",
       [&] {
         store::SetupQuotePatch patch;
         patch.cycleAdjustPct = 120;
         f.s().patchSetupQuote(f.setup(1)->id, patch);
       }},
      {"undo", [&] { f.s().undo(); }},
      {"undo again", [&] { f.s().undo(); }},
      {"redo", [&] { f.s().redo(); }},
      {"millimetres", [&] { f.s().setUnits(records::Units::Mm); }},
      {"another layer chosen", [&] { f.s().selectLayer(f.layer(0, 3)->id); }},
      {"a layer moved", [&] { f.s().moveLayer(f.layer(0, 3)->id, -1); }},
      {"a new quote", [&] { f.s().newQuote(); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    QApplication::processEvents();
    const auto stale = ui::testing::checkStoredValues(&w.window);
    EXPECT_TRUE(stale.empty()) << ui::testing::describeAll(what, stale).join("\n").toStdString();
  }
}

// Alt+Up and Alt+Down in a row run its layer earlier or later, as its
// arrows do and within its setup; the focus stays in the row's box for the
// next press, and the arrows' titles give the keys.
TEST(OperationsTableWidget, AltUpAndDownMoveTheLayerOfTheRow) {
  NamedTableFixture f(3);
  TableWindow w(f.h());
  ASSERT_TRUE(ui::testing::showActive(&w.window));
  const std::string x = f.layer(0, 1)->id;
  const std::string name = f.layer(0, 1)->name;
  ui::testing::clickThrough(w.description(name));
  const std::size_t lastOfSetup = f.setup(0)->layers->size() - 1;
  ASSERT_EQ(lastOfSetup, 2u);
  const std::size_t secondSetup = f.setup(1)->layers->size();
  struct Step {
    Qt::Key key;
    int times;
    std::size_t at;
  };
  for (const Step& step : {Step{Qt::Key_Up, 1, 0}, Step{Qt::Key_Up, 1, 0}, Step{Qt::Key_Down, 2, lastOfSetup},
                           Step{Qt::Key_Down, 1, lastOfSetup}}) {
    for (int i = 0; i < step.times; ++i) ui::testing::keyThrough(&w.window, step.key, Qt::AltModifier);
    SCOPED_TRACE(step.at);
    const store::LayerPlace place = store::findLayer(*f.st().setups, x);
    EXPECT_EQ(place.setupIndex, 0u);
    EXPECT_EQ(place.layerIndex, step.at);
    EXPECT_EQ(place.layer->name, name);  // no key reached the box as text
    EXPECT_EQ(stopName(QApplication::focusWidget()).toStdString(), "Description " + name);
  }
  EXPECT_EQ(f.setup(1)->layers->size(), secondSetup);
  auto* up = findByAccessibleName<QPushButton>(w.table, QString::fromStdString("Move " + name + " up"));
  auto* down = findByAccessibleName<QPushButton>(w.table, QString::fromStdString("Move " + name + " down"));
  ASSERT_TRUE(up && down);
  EXPECT_EQ(up->toolTip().toStdString(), "Run earlier (Alt+Up)");
  EXPECT_EQ(down->toolTip().toStdString(), "Run later (Alt+Down)");
}

// The Time column is a view of its own beside the table, scrolled with it.
// Turned to the end by the wheel over the rows, the last row shows whole
// and level in both, in the shortest panel and in the default one, with the
// table's sideways bar shown and hidden.
TEST(OperationsTableWidget, TheLastRowScrollsFullyIntoView) {
  NamedTableFixture f;
  for (const auto& [width, bar] : {std::pair{900, true}, std::pair{1400, false}}) {
    for (int height : {70, 170}) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
      // As the window places it: a place of the panel's height under the print.
      QWidget window;
      auto* column = new QVBoxLayout(&window);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(0);
      auto* place = new QWidget(&window);
      place->setFixedHeight(height);
      auto* inPlace = new QVBoxLayout(place);
      inPlace->setContentsMargins(0, 0, 0, 0);
      auto* table = new OperationsTable(f.h(), place);
      inPlace->addWidget(table);
      column->addWidget(new QWidget(&window), 1);
      column->addWidget(place);
      window.resize(width, 500);
      ASSERT_TRUE(ui::testing::showActive(&window));
      QTableView* t = table->table();
      auto* frozen = findByAccessibleName<QTableView>(table, "Time");
      ASSERT_TRUE(frozen);
      ASSERT_EQ(t->horizontalScrollBar()->isVisible(), bar);
      EXPECT_EQ(frozen->viewport()->height(), t->viewport()->height());
      int last = t->model()->rowCount() - 1;
      while (last > 0 && t->isRowHidden(last)) --last;
      // The wheel over the rows, then over the Time column (whose bar the
      // table's follows), to the top and back to the end.
      for (QAbstractScrollArea* over :
           {static_cast<QAbstractScrollArea*>(t), static_cast<QAbstractScrollArea*>(frozen)}) {
        SCOPED_TRACE(over == t ? "over the rows" : "over the Time column");
        QWidget* rows = over->viewport();
        for (int notches : {+1, -1}) {
          for (int turn = 0, was = -1; turn < 300 && t->verticalScrollBar()->value() != was; ++turn) {
            was = t->verticalScrollBar()->value();
            ui::testing::wheelThrough(rows, rows->rect().center(), notches);
          }
        }
        EXPECT_EQ(t->rowViewportPosition(last) + t->rowHeight(last), t->viewport()->height())
            << "the last row ends under the table's edge";
        EXPECT_EQ(frozen->viewport()->mapToGlobal(QPoint(0, frozen->rowViewportPosition(last))).y(),
                  t->viewport()->mapToGlobal(QPoint(0, t->rowViewportPosition(last))).y());
      }
    }
  }
}

struct LibraryFixture : StoreHubFixture {
  LibraryFixture() {
    window.resize(1000, 700);
    dialog = new LibraryDialog(h(), &host, &window, [] { return std::int64_t{1000}; });
    ui::testing::showActive(&window);
    s().setLibraryOpen(true);
  }
  QWidget window;
  testing::FakeHost host;
  LibraryDialog* dialog;
};

TEST(LibraryDialogWidget, BadLibraryFilesChangeNothing) {
  LibraryFixture f;
  ASSERT_TRUE(f.dialog->isOpen());
  const auto tools = f.st().savedTools;
  const auto rev = f.st().libraryRev;
  const std::string materialsBefore = f.settings.values[std::string(model::settings_keys::kMaterials)];
  struct Case {
    ChosenFile file;
  };
  const Case cases[] = {
      {file("notes.json", "this is not JSON")},
      {file("wrong.json", R"({"app": 7, "tools": []})")},
      {file("list.json", R"(["Quorrel library"])")},
      {file("other.json", R"({"app": "Someone else", "tools": []})")},
      {file("gone.json", "", false)},
  };
  for (const Case& c : cases) {
    f.dialog->importFile(c.file);
    auto* message = findByAccessibleName<QLabel>(f.dialog, "Library message");
    EXPECT_EQ(message->text(), "\"" + c.file.name + "\" is not a Quorrel library file.");
    EXPECT_TRUE(message->styleSheet().contains("font-weight: 600"));
  }
  EXPECT_EQ(f.st().savedTools, tools);
  EXPECT_EQ(f.st().libraryRev, rev);
  EXPECT_EQ(f.settings.values[std::string(model::settings_keys::kMaterials)], materialsBefore);
}

TEST(LibraryDialogWidget, EditSaveExportImportAndClose) {
  LibraryFixture f;
  auto* name = findByAccessibleName<QLineEdit>(f.dialog, "Material name");
  ASSERT_TRUE(name);
  auto* save = buttonNamed(f.dialog, "Save materials");
  EXPECT_FALSE(save->isEnabled());
  typeInto(name, "");
  EXPECT_TRUE(save->isEnabled());
  EXPECT_EQ(findByAccessibleName<QListWidget>(f.dialog, "Materials")->item(0)->text(), "Unnamed material");
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(findByAccessibleName<QLabel>(f.dialog, "Library message")->text(),
            "Every material needs a name.");
  EXPECT_TRUE(save->isEnabled());
  typeInto(name, "Aluminum");
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_TRUE(model::loadCustomMaterials(f.settings).has_value());
  EXPECT_FALSE(save->isEnabled());

  // Export writes two-space JSON through the host.
  QTest::mouseClick(buttonNamed(f.dialog, "Export library file"), Qt::LeftButton);
  EXPECT_EQ(f.host.savedName, "quorrel-library.json");
  EXPECT_NE(f.host.saved.find("\n  \""), std::string::npos);
  EXPECT_EQ(findByAccessibleName<QLabel>(f.dialog, "Library message")->text(), "Library file saved.");

  // An import of the exported file goes through; its counts are plural.
  f.dialog->importFile(file("backup.json", f.host.saved));
  EXPECT_TRUE(findByAccessibleName<QLabel>(f.dialog, "Library message")
                  ->text()
                  .startsWith("Library brought in: 0 saved tools, 0 saved machines, 17 materials."));

  // Escape does not close it; Close with unsaved edits leaves the notice.
  QTest::keyClick(name, Qt::Key_Escape);
  EXPECT_TRUE(f.dialog->isOpen());
  QTest::mouseClick(buttonNamed(f.dialog, "Add material"), Qt::LeftButton);
  QTest::mouseClick(buttonNamed(f.dialog, "Close"), Qt::LeftButton);
  EXPECT_FALSE(f.st().libraryOpen);
  EXPECT_FALSE(f.dialog->isOpen());
  EXPECT_EQ(f.st().notice, kDroppedNotice);

  f.s().setNotice(std::nullopt);
  f.s().setLibraryOpen(true);
  EXPECT_EQ(f.dialog->editor().rows().size(), 17u);  // the working copy made anew
  QTest::mouseClick(buttonNamed(f.dialog, "Close"), Qt::LeftButton);
  EXPECT_FALSE(f.st().notice);
}

TEST(LibraryDialogWidget, ANameOfSpacesIsListedAsUnnamedAndAPaddedNameTrimmed) {
  LibraryFixture f;
  auto* name = findByAccessibleName<QLineEdit>(f.dialog, "Material name");
  auto* list = findByAccessibleName<QListWidget>(f.dialog, "Materials");
  ASSERT_TRUE(name && list);
  for (const auto& [typed, shown] : {std::pair{"   ", "Unnamed material"}, {"  Cast iron  ", "Cast iron"}}) {
    ui::testing::clickThrough(name);
    ui::testing::keyThrough(name, Qt::Key_A, Qt::ControlModifier);
    ui::testing::typeInTime(name, typed);
    EXPECT_EQ(name->text(), typed);  // the box keeps what is typed
    EXPECT_EQ(list->item(0)->text(), shown) << "[" << typed << "]";
  }
}

// The table saved without the open project's material stores the table as
// saved; the project keeps timing with its own copy, so its id never dangles.
TEST(LibraryDialogWidget, DeletingTheProjectsMaterialLeavesTheProjectOnItsOwnCopy) {
  LibraryFixture f;
  const std::string current = f.st().materialId;
  const records::Material own = f.materials.lookup(current);
  ASSERT_EQ(f.dialog->editor().row().id, current);
  QTest::mouseClick(buttonNamed(f.dialog, "Delete this material"), Qt::LeftButton);
  QTest::mouseClick(buttonNamed(f.dialog, "Save materials"), Qt::LeftButton);
  EXPECT_EQ(f.st().materialId, current);
  EXPECT_EQ(f.materials.lookup(current), own);
  ASSERT_TRUE(model::loadCustomMaterials(f.settings));
  EXPECT_EQ(model::loadCustomMaterials(f.settings)->size(), 16u);
}

TEST(LibraryDialogWidget, FeedFieldsInPercentForm) {
  LibraryFixture f;
  auto* end = findByAccessibleName<QLineEdit>(f.dialog, "Feed per tooth");
  ASSERT_TRUE(end);
  const double pct = f.dialog->editor().row().cutting.endmill.chipLoadPctOfDia.value_or(0);
  ASSERT_FALSE(f.dialog->editor().row().cutting.endmill.chipLoad);
  EXPECT_EQ(end->text().toDouble(), pct / 100 * 0.5);
  typeInto(end, "0.01");
  EXPECT_DOUBLE_EQ(*f.dialog->editor().row().cutting.endmill.chipLoadPctOfDia, 2);
  // Refused, the text holds the feed the edit began with, not the one its
  // first keys stood for.
  typeInto(end, "-1");
  EXPECT_DOUBLE_EQ(*f.dialog->editor().row().cutting.endmill.chipLoadPctOfDia, pct);
}

// The material list's highlight is the shown material, however it moves:
// the arrows, Home and End move both, a Ctrl+click leaves it on, and the
// speed typed next goes into the highlighted material.
TEST(LibraryDialogWidget, TheKeysMoveTheHighlightAndTheShownMaterialTogether) {
  LibraryFixture f;
  auto* list = findByAccessibleName<QListWidget>(f.dialog, "Materials");
  auto* name = findByAccessibleName<QLineEdit>(f.dialog, "Material name");
  ASSERT_TRUE(list && name);
  ui::testing::clickThrough(list->viewport(), list->visualItemRect(list->item(0)).center());
  const int last = list->count() - 1;
  auto expectOneRow = [&](int row) {
    EXPECT_EQ(list->currentRow(), row);
    EXPECT_EQ(static_cast<int>(f.dialog->editor().shown()), row);
    const QList<QListWidgetItem*> lit = list->selectedItems();
    EXPECT_TRUE(lit.size() == 1 && lit.front() == list->item(row));
    EXPECT_EQ(name->text().toStdString(), f.dialog->editor().rows()[static_cast<std::size_t>(row)].name);
    const auto stale = ui::testing::checkStoredValues(f.dialog);
    EXPECT_TRUE(stale.empty())
        << ui::testing::describeAll("row " + QString::number(row), stale).join("\n").toStdString();
  };
  struct Step {
    Qt::Key key;
    int row;
  };
  for (const Step& step : {Step{Qt::Key_Down, 1}, Step{Qt::Key_Down, 2}, Step{Qt::Key_Up, 1},
                           Step{Qt::Key_End, last}, Step{Qt::Key_Home, 0}, Step{Qt::Key_Down, 1}}) {
    ui::testing::keyThrough(list, step.key);
    SCOPED_TRACE(step.row);
    expectOneRow(step.row);
  }
  ui::testing::clickThrough(list->viewport(), list->visualItemRect(list->item(1)).center(), Qt::LeftButton,
                            Qt::ControlModifier);
  expectOneRow(1);

  const double first = f.dialog->editor().rows()[0].cutting.facemill.sfm;
  auto* speed = findByAccessibleName<QLineEdit>(f.dialog, "Cutting speed");  // face milling's, the first
  ASSERT_TRUE(speed);
  ui::testing::clickThrough(speed);
  ui::testing::keyThrough(speed, Qt::Key_A, Qt::ControlModifier);
  ui::testing::typeThrough(speed, "321");
  EXPECT_EQ(f.dialog->editor().rows()[1].cutting.facemill.sfm, 321);
  EXPECT_EQ(f.dialog->editor().rows()[0].cutting.facemill.sfm, first);
}

}  // namespace
}  // namespace quorrel::panels::setup
