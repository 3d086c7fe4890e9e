// Keys, focus, popups and the wheel in the composed window, with the real
// print: every event goes through the window as the window system sends
// it, so Qt's click focus, popup closing and key routing all take part.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/canvas/qt/print_canvas.h"
#include "app/geometry/sketch_geometry.h"
#include "app/panels/operation/operation_bar.h"
#include "app/panels/operation/operation_panel.h"
#include "app/panels/setup/left_panel.h"
#include "app/store/store.h"
#include "app/store/store_selectors.h"
#include "app/ui/buttons.h"
#include "app/ui/testing/stored_value_check.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/gripper_road.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using testing::RoadDriver;
namespace facts = testing::pagefacts;
using namespace ui::testing;

// Saves the window when QUORREL_SHOTS names a folder, for looking at.
void shot(QWidget* window, const char* name) { RoadDriver::shot(window, name); }

// The stock tool of the left panel with this name, clicked.
bool clickStockTool(RoadDriver& road, const QString& name) {
  return road.openSection("Stock", name) &&
         road.click(name, road.window().findChild<panels::setup::LeftPanel*>());
}

// The Gripper print open, its material and machine answered: the page
// waits for its scale.
class WindowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    road = std::make_unique<RoadDriver>(dir.path());
    ASSERT_TRUE(road->openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/") + testing::kGripperPrint}));
    QWidget* ask = findByAccessibleName(&road->window(), "Material and machine");
    ASSERT_TRUE(ask && road->click("Mill", ask));
    ASSERT_EQ(st().mode, store::Mode::Calibrate);
    const auto* rim = facts::largestCircle(road->page());
    ASSERT_TRUE(rim);
    this->rim = *rim->circle;
  }

  store::ProjectStore& store() { return road->app().store(); }
  const store::State& st() { return store().state(); }
  canvas::PrintCanvas& canvas() { return road->canvas(); }
  QPoint viewOf(records::Point p) {
    const records::Point v = canvas().controller().transform().toView(p);
    return QPoint(static_cast<int>(v.x), static_cast<int>(v.y));
  }
  void clickPrint(records::Point p) {
    moveThrough(&canvas(), viewOf(p));
    clickThrough(&canvas(), viewOf(p));
  }
  QPushButton* button(const QString& name) {
    QPushButton* b = road->button(name);
    EXPECT_TRUE(b) << name.toStdString();
    return b;
  }
  QWidget* focus() { return QApplication::focusWidget(); }
  // The page scaled full size, as the Gripper's holes give it.
  void scalePage() { store().setCalibration(1, {0, 0}, {72, 0}, 1); }
  std::size_t layerCount() { return store::activeSetup(st())->layers->size(); }
  // The operation kind of the active layer.
  std::string activeOp() { return store::activeLayer(st())->op.value_or(""); }

  QTemporaryDir dir;
  std::unique_ptr<RoadDriver> road;
  geometry::PrintCircle rim;
};

TEST_F(WindowKeys, ARefusedEnterLeavesTheFocusAndTheTextWhereTheyWere) {
  // The scale dialog refuses a text that is not a number.
  clickPrint({rim.c.x - rim.r, rim.c.y});
  clickPrint({rim.c.x + rim.r, rim.c.y});
  QLineEdit* scale = road->box("ScaleValue");
  ASSERT_TRUE(scale);
  ASSERT_EQ(focus(), scale);
  typeThrough(scale, "abc");
  keyThrough(scale, Qt::Key_Return);
  EXPECT_TRUE(scale->isVisible());
  EXPECT_EQ(focus(), scale);
  typeThrough(scale, "8");
  EXPECT_EQ(scale->text(), "abc8");
  // Escape is the dialog's, not the tool's.
  keyThrough(scale, Qt::Key_Escape);
  EXPECT_FALSE(scale->isVisible());
  EXPECT_EQ(st().mode, store::Mode::Calibrate);

  // The depth question refuses 0.
  scalePage();
  ASSERT_TRUE(road->click("Drill"));
  ASSERT_TRUE(road->typeHere("6.6", true));
  ASSERT_EQ(st().mode, store::Mode::Draw);
  const auto hole = facts::holeOfCount(road->page(), rim, 4);
  ASSERT_TRUE(hole);
  clickPrint({hole->c.x + hole->r, hole->c.y});
  keyThrough(&canvas(), Qt::Key_Return);
  QLineEdit* depth = road->box("DepthValue");
  ASSERT_TRUE(depth);
  ASSERT_EQ(focus(), depth);
  typeThrough(depth, "0");
  keyThrough(depth, Qt::Key_Return);
  EXPECT_TRUE(depth->isVisible());
  EXPECT_EQ(focus(), depth);
  typeThrough(depth, ".5");
  EXPECT_EQ(depth->text(), "0.5");
  keyThrough(depth, Qt::Key_Return);
  EXPECT_FALSE(depth->isVisible());
  EXPECT_DOUBLE_EQ(store::activeLayer(st())->holeDepth, 0.5);
  // Closed, the form hands the keys to the print, not to a panel field.
  EXPECT_EQ(focus(), &canvas());
}

// A focused button presses on Space and on Enter; the print takes neither.
TEST_F(WindowKeys, AFocusedButtonAnswersSpaceAndEnter) {
  scalePage();
  struct Case {
    const char* button;
    Qt::Key key;
  };
  for (const Case c : {Case{"Metric", Qt::Key_Space}, Case{"Inch", Qt::Key_Return},
                       Case{"Face", Qt::Key_Space}, Case{"Contour", Qt::Key_Return}}) {
    SCOPED_TRACE(c.button);
    QPushButton* b = button(c.button);
    ASSERT_TRUE(b);
    b->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focus(), b);
    shot(&road->window(), c.button);
    keyThrough(b, c.key);
    EXPECT_FALSE(canvas().controller().local().spaceHeld);
    const std::string name = c.button;
    if (name == "Metric") {
      EXPECT_EQ(st().units, records::Units::Mm);
    } else if (name == "Inch") {
      EXPECT_EQ(st().units, records::Units::In);
    } else {
      EXPECT_EQ(activeOp(), QString(c.button).toLower().toStdString());
    }
  }
  // Reached by Tab, the print and the send button show the keyboard is on them.
  canvas().setFocus(Qt::TabFocusReason);
  shot(&road->window(), "print");
  ASSERT_TRUE(road->click("Quote"));
  QPushButton* send = button("Review quote");
  road->scrollIntoView(send);
  send->setFocus(Qt::TabFocusReason);
  shot(&road->window(), "send");
}

// A click outside an open popup closes it and does what it was aimed at.
TEST_F(WindowKeys, AClickOutsideAPopupReachesWhatItClicked) {
  scalePage();
  auto* bar = road->window().findChild<panels::operation::OperationBar*>();
  ASSERT_TRUE(bar);
  const auto picker = [&]() -> QWidget* {
    auto* p = bar->picker();
    return p && p->isVisible() ? p : nullptr;
  };
  const auto more = [&]() -> QMenu* {
    for (QMenu* m : bar->findChildren<QMenu*>()) {
      if (m->isVisible()) return m;
    }
    return nullptr;
  };

  // Ream with the Drill picker open opens the Ream picker.
  clickThrough(button("Drill"));
  ASSERT_TRUE(picker());
  clickThrough(button("Ream"));
  ASSERT_TRUE(picker());
  EXPECT_EQ(picker()->accessibleName(), "Ream: which size?");
  // Its own button opens a fresh picker.
  typeThrough(picker(), "6");
  clickThrough(button("Ream"));
  ASSERT_TRUE(picker());
  EXPECT_TRUE(bar->picker()->searchBox()->text().isEmpty());
  // Face with a picker open adds a face layer.
  clickThrough(button("Face"));
  EXPECT_FALSE(picker());
  EXPECT_EQ(activeOp(), "face");

  // The same with the "More" menu; a second click on "More" only closes it.
  clickThrough(button("More \u25be"));
  ASSERT_TRUE(more());
  const std::size_t layers = layerCount();
  clickThrough(button("Face"));
  EXPECT_FALSE(more());
  EXPECT_EQ(layerCount(), layers + 1);
  clickThrough(button("More \u25be"));
  ASSERT_TRUE(more());
  clickThrough(button("More \u25be"));
  EXPECT_FALSE(more());

  // The tool list under the tool's name.
  QLineEdit* name = road->box("Tool name");
  ASSERT_TRUE(name);
  road->scrollIntoView(name);
  clickThrough(name);
  auto* list = findByAccessibleName<QListWidget>(&road->window(), "Tool list");
  ASSERT_TRUE(list && list->isVisible());
  const std::size_t saved = st().savedTools->size();
  QPushButton* save = button("Save tool");
  road->scrollIntoView(save);
  clickThrough(save);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(st().savedTools->size(), saved + 1);

  // The shipping suggestions on the Quote tab.
  ASSERT_TRUE(road->click("Quote"));
  QLineEdit* shipping = road->box("Shipping");
  ASSERT_TRUE(shipping);
  road->scrollIntoView(shipping);
  clickThrough(shipping);
  shipping->selectAll();
  typeThrough(shipping, "F");
  ASSERT_TRUE(QApplication::activePopupWidget());
  QPushButton* review = button("Review quote");
  road->scrollIntoView(review);
  clickThrough(review);
  EXPECT_FALSE(QApplication::activePopupWidget());
  EXPECT_TRUE(st().reviewOpen);
}

TEST_F(WindowKeys, TheWheelOverAPanelScrollsItAndChangesNoValue) {
  scalePage();
  ASSERT_TRUE(road->click("Contour"));
  auto* type = findByAccessibleName<QComboBox>(&road->window(), "Tool type");
  ASSERT_TRUE(type && type->isVisible());
  const QString before = type->currentText();
  const std::string op = store::activeLayer(st())->op.value_or("");
  QScrollArea* area = nullptr;
  for (QWidget* p = type->parentWidget(); p && !area; p = p->parentWidget())
    area = qobject_cast<QScrollArea*>(p);
  ASSERT_TRUE(area);
  area->verticalScrollBar()->setValue(0);
  QApplication::processEvents();
  wheelThrough(type, type->rect().center(), -5);
  EXPECT_EQ(type->currentText(), before);
  EXPECT_EQ(store::activeLayer(st())->op.value_or(""), op);
  EXPECT_NE(focus(), type);
  if (area->verticalScrollBar()->maximum() > 0) {
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
  }
}

TEST_F(WindowKeys, NoKeyReachesTheWindowBehindTheReview) {
  store().setReviewOpen(true);
  QApplication::processEvents();
  // The box with the keyboard goes away (rebuilt, deleted): the review
  // takes the keyboard back, and Escape is still its own.
  if (QWidget* f = focus()) f->clearFocus();
  QApplication::processEvents();
  keyThrough(&road->window(), Qt::Key_Escape);
  EXPECT_FALSE(st().reviewOpen);
  EXPECT_EQ(st().mode, store::Mode::Calibrate);
}

// Space held pans in every tool mode, its tool chosen with the mouse: the
// button clicked does not keep the keys, so Space never presses it again,
// and the print says how it pans.
TEST_F(WindowKeys, SpaceHeldPansInEveryToolModeItsButtonWasClickedFor) {
  scalePage();
  ASSERT_TRUE(road->click("Select"));
  ASSERT_EQ(st().mode, store::Mode::Pan);
  // The keys to the print, as a click on it gives them.
  clickThrough(&canvas(), QPoint(canvas().width() / 2, canvas().height() - 40));
  ASSERT_EQ(focus(), &canvas());
  struct Case {
    const char* button;
    store::Mode mode;
    const char* section = nullptr;  // the left panel's section that holds it
  };
  for (const Case c : {Case{"Recalibrate", store::Mode::Calibrate, "Scale"},
                       Case{"Measure", store::Mode::Measure}, Case{"Line", store::Mode::SkLine, "Stock"},
                       Case{"Contour", store::Mode::MillProfile}, Case{"Line (L)", store::Mode::MillProfile},
                       Case{"Fit page", store::Mode::MillProfile}, Case{"Box", store::Mode::Draw}}) {
    SCOPED_TRACE(c.button);
    if (c.section) {
      ASSERT_TRUE(road->openSection(c.section, c.button));
    }
    // The stock's Line on the left, the cut's Box on the right.
    const std::string name = c.button;
    QWidget* within = name == "Line"
                          ? static_cast<QWidget*>(road->window().findChild<panels::setup::LeftPanel*>())
                      : name == "Box" ? road->window().findChild<panels::operation::OperationPanel*>()
                                      : nullptr;
    QPushButton* b = road->button(c.button, within);
    ASSERT_TRUE(b);
    road->scrollIntoView(b);
    clickThrough(b);
    ASSERT_EQ(st().mode, c.mode);
    EXPECT_NE(focus(), b);
    const std::size_t layers = layerCount();
    const auto before = canvas().controller().transform();
    QTest::keyPress(road->window().windowHandle(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_TRUE(canvas().controller().local().spaceHeld);
    EXPECT_EQ(canvas().controller().instruction(), "Drag to pan.");
    const QPoint from(canvas().width() / 2, canvas().height() / 2);
    dragThrough(&canvas(), from, from + QPoint(60, 30));
    QTest::keyRelease(road->window().windowHandle(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_FALSE(canvas().controller().local().spaceHeld);
    EXPECT_DOUBLE_EQ(canvas().controller().transform().x, before.x + 60);
    EXPECT_EQ(st().mode, c.mode);
    EXPECT_EQ(layerCount(), layers);
    EXPECT_TRUE(canvas().controller().local().clicks.empty());
    EXPECT_TRUE(canvas().controller().tracer().chain().empty());
    EXPECT_EQ(ui::testing::describeAll(c.button, ui::testing::checkStoredValues(&road->window())),
              QStringList());
  }
  EXPECT_EQ(canvas().controller().tracer().subTool(), canvas::SubTool::Line);
}

// A size the typed-size box refuses leaves the keys in the box: Ctrl+A
// selects its text there, digits go to it, X is no key of the print's.
TEST_F(WindowKeys, ATypedSizeRefusedLeavesTheKeysInItsBox) {
  scalePage();
  ASSERT_TRUE(clickStockTool(*road, "Arc"));
  ASSERT_EQ(st().mode, store::Mode::SkArc);
  // Two ends 100 page units (1.389 in) apart: the arc's radius is typed.
  clickPrint({100, 300});
  clickPrint({200, 300});
  QLineEdit* size = road->box("TypedSizeValue");
  ASSERT_TRUE(size && size->isVisible());
  ASSERT_EQ(focus(), size);
  // Too small for ends that far apart: refused, and the keys stay.
  typeThrough(size, "0.5");
  keyThrough(size, Qt::Key_Return);
  ASSERT_TRUE(canvas().controller().local().typedProblem);
  EXPECT_TRUE(size->isVisible());
  EXPECT_EQ(focus(), size);
  keyThrough(size, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(size->selectedText(), "0.5");
  typeThrough(size, "1");
  const bool sight = st().sightLines;
  keyThrough(size, Qt::Key_X);
  EXPECT_EQ(st().sightLines, sight);
  EXPECT_EQ(size->text(), "1");
  keyThrough(size, Qt::Key_Return);
  ASSERT_EQ(st().sketch->size(), 1u);
  const auto& arc = *st().sketch->front();
  const auto circle = geometry::circleThrough3(arc.a, arc.m, arc.b);
  ASSERT_TRUE(circle);
  EXPECT_NEAR(circle->r, 72, 1e-9);
}

// The depth question waits while the user measures, and is answered then.
TEST_F(WindowKeys, TheDepthQuestionWaitsWhileTheUserMeasures) {
  scalePage();
  ASSERT_TRUE(road->click("Drill"));
  ASSERT_TRUE(road->typeHere("6.6", true));
  const auto hole = facts::holeOfCount(road->page(), rim, 4);
  ASSERT_TRUE(hole);
  clickPrint({hole->c.x + hole->r, hole->c.y});
  keyThrough(&canvas(), Qt::Key_Return);
  QLineEdit* depth = road->box("DepthValue");
  ASSERT_TRUE(depth && depth->isVisible());
  ASSERT_TRUE(road->click("Measure"));
  ASSERT_EQ(st().mode, store::Mode::Measure);
  EXPECT_TRUE(depth->isVisible());
  clickPrint({100, 300});
  clickPrint({244, 300});
  EXPECT_TRUE(canvas().controller().local().measurePair);
  ASSERT_TRUE(depth->isVisible());
  clickThrough(depth);
  typeThrough(depth, "0.4");
  keyThrough(depth, Qt::Key_Return);
  EXPECT_FALSE(depth->isVisible());
  EXPECT_DOUBLE_EQ(store::activeLayer(st())->holeDepth, 0.4);
  EXPECT_EQ(st().mode, store::Mode::Measure);
}

// The stock size typed in millimetres, the units switched to inches on the
// toolbar while the form is open: it shows the size in inches, and the
// saved quote holds that size.
TEST_F(WindowKeys, AUnitsSwitchWhileTheStockSizeFormIsOpenSavesTheSizeItShows) {
  scalePage();
  ASSERT_TRUE(road->click("Metric"));
  ASSERT_EQ(st().units, records::Units::Mm);
  ASSERT_TRUE(clickStockTool(*road, "Box"));
  ASSERT_EQ(st().mode, store::Mode::SkBox);
  clickPrint({100, 200});
  clickPrint({300, 300});
  QLineEdit* length = road->box("StockLength");
  QLineEdit* width = road->box("StockWidth");
  ASSERT_TRUE(length && width);
  ASSERT_EQ(focus(), length);
  typeThrough(length, "101,6");
  keyThrough(length, Qt::Key_Tab);
  ASSERT_EQ(focus(), width);
  typeThrough(width, "50,8");
  ASSERT_TRUE(road->click("Inch"));
  ASSERT_EQ(st().units, records::Units::In);
  EXPECT_EQ(length->text(), "4.000");
  EXPECT_EQ(width->text(), "2.000");
  EXPECT_EQ(describeAll("stock size form", checkStoredValues(&road->window())), QStringList());
  // The form over the print keeps its keys through the switch: Enter ends it.
  EXPECT_EQ(focus(), width);
  keyThrough(width, Qt::Key_Return);
  EXPECT_FALSE(length->isVisible());
  ASSERT_TRUE(road->click("Save quote"));
  QFile saved(road->lastSaved());
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QJsonObject box = QJsonDocument::fromJson(saved.readAll()).object()["sketch"].toArray()[0].toObject();
  const auto at = [&](const char* corner, const char* axis) {
    return box[corner].toObject()[axis].toDouble();
  };
  // 72 page units to the inch.
  EXPECT_NEAR(std::abs(at("b", "x") - at("a", "x")), 4 * 72, 1e-9);
  EXPECT_NEAR(std::abs(at("b", "y") - at("a", "y")), 2 * 72, 1e-9);
}

// In a window of 1000 x 760 the stock size form opened at the print's
// bottom right lies whole inside the print, its hint too, and stays so as
// the window is made smaller.
TEST(WindowLayout, TheStockSizeFormStaysWholeInsideThePrint) {
  QTemporaryDir dir;
  RoadDriver road(dir.path(), 1000, 760);
  ASSERT_TRUE(road.openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/") + testing::kGripperPrint}));
  ASSERT_TRUE(road.click("Mill", findByAccessibleName(&road.window(), "Material and machine")));
  road.app().store().setCalibration(1, {0, 0}, {72, 0}, 1);
  ASSERT_TRUE(clickStockTool(road, "Box"));
  canvas::PrintCanvas& canvas = road.canvas();
  const auto& t = canvas.controller().transform();
  road.clickPage(t.toPage({canvas.width() / 2.0, canvas.height() / 2.0}));
  // Above and left of the scale badge in the corner.
  road.clickPage(t.toPage({canvas.width() - 160.0, canvas.height() - 50.0}));
  QWidget* form = canvas.findChild<QWidget*>("StockSizeForm");
  ASSERT_TRUE(form && form->isVisible());
  QLabel* hint = nullptr;
  for (QLabel* l : form->findChildren<QLabel*>()) {
    if (l->text().startsWith("Left to right")) hint = l;
  }
  ASSERT_TRUE(hint);
  const auto whole = [&] {
    const QRect at(hint->mapTo(&canvas, QPoint(0, 0)), hint->size());
    return canvas.rect().contains(at) && hint->height() >= hint->heightForWidth(hint->width());
  };
  EXPECT_TRUE(whole());
  // The print grows shorter with the window; the form settles inside it.
  const int before = canvas.height();
  road.window().resize(1000, 640);
  ASSERT_TRUE(QTest::qWaitFor([&] { return canvas.height() < before; }, 10000));
  EXPECT_TRUE(QTest::qWaitFor(whole, 10000));
}

// A click on a box of tools over the print, beside its buttons, stays in
// the box: it is not a click on the print under it.
TEST_F(WindowKeys, AClickOnABoxOverThePrintStaysInTheBox) {
  const auto& local = [this]() -> const canvas::CanvasState& { return canvas().controller().local(); };
  const auto besideButtons = [](QWidget* box) { return QPoint(3, box->height() / 2); };
  // The scale method group and the scale badge, while the page waits for
  // its scale: a click on the print there would be its first point.
  // Each case starts with no point: a point taken is dropped again.
  const auto dropPoint = [&] {
    if (!local().clicks.empty()) keyThrough(&canvas(), Qt::Key_Escape);
  };
  QWidget* method = canvas().findChild<QWidget*>("ScaleMethodGroup");
  ASSERT_TRUE(method && method->isVisible());
  clickThrough(method, besideButtons(method));
  EXPECT_TRUE(local().clicks.empty());
  dropPoint();
  auto* badge = canvas().findChild<QWidget*>("ScaleBadge");
  ASSERT_TRUE(badge && badge->isVisible());
  clickThrough(badge, QPoint(10, badge->height() / 2));
  EXPECT_TRUE(local().clicks.empty());
  dropPoint();
  EXPECT_EQ(st().mode, store::Mode::Calibrate);

  // The profile toolbar, tracing with Line: a click on the print is a corner.
  scalePage();
  ASSERT_TRUE(road->click("Contour"));
  ASSERT_TRUE(road->click("Line (L)"));
  QWidget* profile = canvas().findChild<QWidget*>("ProfileToolbar");
  ASSERT_TRUE(profile && profile->isVisible());
  clickThrough(profile, besideButtons(profile));
  clickThrough(profile, QPoint(profile->width() - 8, 12));
  EXPECT_TRUE(canvas().controller().tracer().chain().empty());
  keyThrough(&canvas(), Qt::Key_Escape);
  keyThrough(&canvas(), Qt::Key_Escape);

  // The hole group's margin over a hole of the print.
  ASSERT_TRUE(road->click("Drill"));
  ASSERT_TRUE(road->typeHere("6.6", true));
  ASSERT_EQ(st().mode, store::Mode::Draw);
  QWidget* holes = canvas().findChild<QWidget*>("HolePickingGroup");
  ASSERT_TRUE(holes && holes->isVisible());
  const auto hole = facts::holeOfCount(road->page(), rim, 4);
  ASSERT_TRUE(hole);
  const records::Point edge{hole->c.x + hole->r, hole->c.y};
  const auto put = [this, &edge](QPoint at) {
    canvas::ViewTransform t = canvas().controller().transform();
    t.x = at.x() - edge.x * t.scale;
    t.y = at.y() - edge.y * t.scale;
    canvas().controller().setTransform(t);
  };
  const QPoint margin = besideButtons(holes);
  put(holes->mapTo(&canvas(), margin));
  clickThrough(holes, margin);
  EXPECT_TRUE(store::activeLayer(st())->features->empty());
  // Where no box covers it, the same click picks the holes.
  const QPoint open(canvas().width() / 2, canvas().height() / 2);
  put(open);
  moveThrough(&canvas(), open);
  clickThrough(&canvas(), open);
  EXPECT_FALSE(store::activeLayer(st())->features->empty());
}

// The wheel scrolls the panel over a drop-down whose value was just picked
// with the mouse, and never changes it.
TEST_F(WindowKeys, TheWheelNeverChangesAValuePickedWithTheMouse) {
  scalePage();
  ASSERT_TRUE(road->click("Contour"));
  auto* type = findByAccessibleName<QComboBox>(&road->window(), "Tool type");
  ASSERT_TRUE(type && type->isVisible());
  road->scrollIntoView(type);
  clickThrough(type);
  QAbstractItemView* list = type->view();
  ASSERT_TRUE(list->isVisible());
  const int row = type->findText("End mill");
  ASSERT_GE(row, 0);
  clickThrough(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
  ASSERT_EQ(type->currentText(), "End mill");
  ASSERT_EQ(focus(), type);
  const records::Tool tool = store::activeLayer(st())->tool;
  QScrollArea* area = nullptr;
  for (QWidget* p = type->parentWidget(); p && !area; p = p->parentWidget())
    area = qobject_cast<QScrollArea*>(p);
  ASSERT_TRUE(area);
  const int scrolled = area->verticalScrollBar()->value();
  wheelThrough(type, type->rect().center(), -5);
  EXPECT_EQ(type->currentText(), "End mill");
  EXPECT_EQ(store::activeLayer(st())->tool.type, tool.type);
  EXPECT_EQ(store::activeLayer(st())->tool.name, tool.name);
  if (area->verticalScrollBar()->maximum() > scrolled) {
    EXPECT_GT(area->verticalScrollBar()->value(), scrolled);
  }
}

// The focus reached by Tab shows a ring of the accent colour outside the
// control, set apart from it: on the navy face of a pressed toggle and on
// the review's tick too.
TEST_F(WindowKeys, TheKeyboardFocusRingShowsOnNavyControls) {
  const QColor navy = ui::color(ui::Token::Layout);
  // Something timed at a rate, so the review's tick can be ticked.
  scalePage();
  store().applyWelcomeRate(95);
  ASSERT_TRUE(road->click("Drill"));
  ASSERT_TRUE(road->typeHere("6.6", true));
  const auto hole = facts::holeOfCount(road->page(), rim, 4);
  ASSERT_TRUE(hole);
  clickPrint({hole->c.x + hole->r, hole->c.y});
  keyThrough(&canvas(), Qt::Key_Return);
  ASSERT_TRUE(road->typeHere("0.5", true));

  QPushButton* inch = button("Inch");
  ASSERT_TRUE(inch && ui::hasPressedLook(inch));
  QPushButton* metric = button("Metric");
  metric->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(tabTo(inch, 4, Qt::ShiftModifier));
  shot(&road->window(), "ring-inch");
  RingLook look = lookAround(inch, navy);
  EXPECT_TRUE(look.ring);
  EXPECT_TRUE(look.gap);

  store().setReviewOpen(true);
  QApplication::processEvents();
  auto* tick = findByAccessibleName<QCheckBox>(&road->window(), "These times and settings look right to me.");
  ASSERT_TRUE(tick && tick->isVisible());
  ASSERT_TRUE(tabTo(tick, 200));
  keyThrough(tick, Qt::Key_Space);
  ASSERT_TRUE(tick->isChecked());
  shot(&road->window(), "ring-tick");
  look = lookAround(tick, navy);
  EXPECT_TRUE(look.ring);
  EXPECT_TRUE(look.gap);
}

}  // namespace
}  // namespace quorrel::host
