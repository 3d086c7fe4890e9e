#include "app/canvas/qt/print_canvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <iterator>
#include <string_view>

#include "app/base/numbers.h"
#include "app/canvas/core/canvas_test_page.h"
#include "app/canvas/core/scene.h"
#include "app/canvas/qt/typed_size_box.h"
#include "app/geometry/sketch_geometry.h"
#include "app/model/record_json.h"
#include "app/print/pdf/pdf_reader.h"
#include "app/print/test_fixtures.h"
#include "app/quote/quote_data.h"
#include "app/store/store_door.h"
#include "app/store/store_selectors.h"
#include "app/store/store_test_fixture.h"
#include "app/ui/testing/stored_value_check.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/testing/window_input.h"
#include "app/ui/theme.h"

namespace quorrel::canvas {
namespace {

std::shared_ptr<print::PageRender> renderOf(const CanvasPage& page) {
  auto r = std::make_shared<print::PageRender>();
  r->page = 1;
  r->width = page.width;
  r->height = page.height;
  r->text = page.text;
  r->lines = page.lines;
  r->canvas = QImage(static_cast<int>(page.width), static_cast<int>(page.height), QImage::Format_RGB32);
  r->canvas.fill(Qt::white);
  return r;
}

// A window holding the canvas and a panel field beside it.
class PrintCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The app's look, so pressed buttons and fonts show as a user sees them.
    ui::applyTheme(*qApp);
    window = std::make_unique<QWidget>();
    auto* lay = new QVBoxLayout(window.get());
    field = new QLineEdit(window.get());
    canvas = new PrintCanvas(f.s(), window.get());
    lay->addWidget(field);
    lay->addWidget(canvas, 1);
    window->resize(800, 640);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    f.s().setPdf("part.pdf", 1, false);
    canvas->setPage(renderOf(*testing::testPage()));
    canvas->controller().setTransform({1, 0, 0});
  }
  void TearDown() override { window.reset(); }

  // Mouse input at view point `at` of the canvas, through its window; a
  // move keeps the buttons held as they are.
  void mouse(QEvent::Type type, Point at, Qt::MouseButton button,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const auto [win, pos] = ui::testing::windowPoint(canvas, QPoint(qRound(at.x), qRound(at.y)));
    if (type == QEvent::MouseButtonPress) {
      QTest::mousePress(win, button, mods, pos);
    } else if (type == QEvent::MouseButtonRelease) {
      QTest::mouseRelease(win, button, mods, pos);
    } else {
      QTest::mouseMove(win, pos);
    }
    QApplication::processEvents();
  }
  void clickPage(Point p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Point v = canvas->controller().transform().toView(p);
    mouse(QEvent::MouseButtonPress, v, Qt::LeftButton, mods);
    mouse(QEvent::MouseButtonRelease, v, Qt::LeftButton, mods);
  }
  template <class T = QWidget>
  T* child(const char* name) {
    return canvas->findChild<T*>(name);
  }
  // A lathe setup on the scaled page, its bar drawn from corner to corner:
  // the bar form opens.
  void drawBar(Point a, Point b) {
    f.openCalibratedPrint();
    f.s().addSetup(records::MachineType::Lathe);
    f.s().setLatheCycle(records::LatheCycle::OdRough);
    f.s().setCenterline(1, {60, 400}, {560, 400});
    f.s().setMode(store::Mode::LatheStock);
    clickPage(a);
    clickPage(b);
  }

  store::testing::StoreFixture f;
  std::unique_ptr<QWidget> window;
  QLineEdit* field = nullptr;
  PrintCanvas* canvas = nullptr;
};

TEST_F(PrintCanvasTest, DeleteTypedInAPanelFieldLeavesTheStockShape) {
  f.openCalibratedPrint();
  f.s().addSketch(1, store::testing::boxShape({100, 100}, {200, 150}));
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Delete);
  EXPECT_EQ(f.st().sketch->size(), 1u);
  // With the print clicked the key is the canvas's.
  f.s().setMode(store::Mode::SkMove);
  clickPage({101, 120});
  EXPECT_EQ(QApplication::focusWidget(), canvas);
  QTest::keyClick(canvas, Qt::Key_Delete);
  EXPECT_TRUE(f.st().sketch->empty());
}

TEST_F(PrintCanvasTest, MiddleDragDuringATracePansAndAddsNoPoint) {
  f.openCalibratedPrint();
  f.s().setMode(store::Mode::Measure);
  clickPage({100, 100});
  mouse(QEvent::MouseButtonPress, {300, 300}, Qt::MiddleButton);
  mouse(QEvent::MouseMove, {340, 280}, Qt::NoButton);
  mouse(QEvent::MouseButtonRelease, {340, 280}, Qt::MiddleButton);
  EXPECT_EQ(canvas->controller().transform(), (ViewTransform{1, 40, -20}));
  EXPECT_EQ(canvas->controller().local().clicks.size(), 1u);
  // Wheel: a notch towards the screen zooms in about the pointer.
  ui::testing::wheelThrough(canvas, {200, 200}, 1);
  EXPECT_NEAR(canvas->controller().transform().scale, 1.15, 1e-12);
}

TEST_F(PrintCanvasTest, TextBandOpensTheMenuAndAddsToTheNotes) {
  mouse(QEvent::MouseButtonPress, {95, 95}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {130, 115}, Qt::NoButton);
  mouse(QEvent::MouseButtonRelease, {130, 115}, Qt::LeftButton);
  auto* menu = child("TextMenu");
  ASSERT_TRUE(menu);
  ASSERT_TRUE(menu->isVisible());
  QPushButton* add = nullptr;
  for (auto* b : menu->findChildren<QPushButton*>()) {
    if (b->text() == "Add to the quote's notes") add = b;
  }
  ASSERT_TRUE(add);
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(f.st().quote->notes, "A B");
  // Print text is shown as it is, never read as markup.
  for (auto* label : canvas->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_FALSE(menu->isVisible());
  EXPECT_TRUE(child("CanvasMessage")->isVisible());
}

TEST_F(PrintCanvasTest, ScaleDialogKeepsItsFocusWhileThePrintIsDraggedAndEnterSetsTheScale) {
  f.s().setMode(store::Mode::Calibrate);
  clickPage({100, 300});
  clickPage({244, 301});
  auto* value = child<QLineEdit>("ScaleValue");
  ASSERT_TRUE(value && value->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), value);
  // The print drags behind the open dialog; the field keeps the keys.
  mouse(QEvent::MouseButtonPress, {400, 400}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {420, 400}, Qt::NoButton);
  mouse(QEvent::MouseButtonRelease, {420, 400}, Qt::LeftButton);
  EXPECT_EQ(canvas->controller().transform().x, 20);
  EXPECT_EQ(QApplication::focusWidget(), value);
  QTest::keyClicks(value, "2");
  QTest::keyClick(value, Qt::Key_Return);
  EXPECT_NEAR(f.st().calibrations->at(1).ppi, 72, 1e-9);
  EXPECT_FALSE(value->isVisible());
}

// The orange ring marks the circle a click would take: none while the
// scale dialog is open, where a click pans.
TEST_F(PrintCanvasTest, TheCircleRingIsGoneWhileTheScaleDialogIsOpen) {
  f.s().setMode(store::Mode::Calibrate);
  canvas->controller().setCircleScaleMode(true);
  // The ring 3 px outside the circle of radius 10 at (190, 350).
  const auto ringed = [&] {
    const QColor c = canvas->grab().toImage().pixelColor(190 + 13, 350);
    return c.red() > 200 && c.green() > 80 && c.green() < 160 && c.blue() < 80;
  };
  mouse(QEvent::MouseMove, {190, 350}, Qt::NoButton);
  QTRY_VERIFY(ringed());
  clickPage({150, 350});
  auto* value = child<QLineEdit>("ScaleValue");
  ASSERT_TRUE(value && value->isVisible());
  mouse(QEvent::MouseMove, {191, 351}, Qt::NoButton);
  mouse(QEvent::MouseMove, {190, 350}, Qt::NoButton);
  EXPECT_FALSE(ringed());
}

// Each form over the print, opened as a user opens it.
class CanvasFormTest : public PrintCanvasTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The form's field.
  QLineEdit* openForm(std::string_view form) {
    if (form == "scale dialog") {
      f.s().setMode(store::Mode::Calibrate);
      clickPage({100, 300});
      clickPage({244, 301});
      return child<QLineEdit>("ScaleValue");
    }
    f.openCalibratedPrint();
    if (form == "depth form") {
      f.s().setToolType(records::ToolType::Drill);
      f.s().setMode(store::Mode::Draw);
      clickPage({160, 350});
      ui::testing::keyThrough(canvas, Qt::Key_Return);
      return child<QLineEdit>("DepthValue");
    }
    if (form == "stock size form") {
      f.s().setMode(store::Mode::SkBox);
      clickPage({100, 100});
      clickPage({300, 170});
      return child<QLineEdit>("StockLength");
    }
    if (form == "bar form") {
      drawBar({500, 400}, {300, 364});
      return child<QLineEdit>("BarDiameter");
    }
    if (form == "stock dimension dialog" || form == "stock distance dialog") {
      f.s().addSketch(1, store::testing::boxShape({100, 100}, {200, 150}));
      f.s().setMode(store::Mode::SkDim);
      if (form == "stock distance dialog") {
        // A print point 50 page units left of the box, then its left edge.
        clickPage({50, 130}, Qt::AltModifier);
        clickPage({101, 130});
        return child<QLineEdit>("StockDistance");
      }
      clickPage({101, 130});
      clickPage({101, 140});
      return child<QLineEdit>("Size-width");
    }
    if (form == "circle's typed size box") {
      f.s().setMode(store::Mode::SkCircle);
      clickPage({300, 300});
      auto* box = child<TypedSizeBox>("TypedSizeBox");
      return box ? box->field() : nullptr;
    }
    // The typed size box, for an arc's radius.
    f.s().setMode(store::Mode::MillProfile);
    canvas->controller().switchSubTool(SubTool::Line);
    clickPage({300, 300}, Qt::AltModifier);
    clickPage({400, 300}, Qt::AltModifier);
    ui::testing::keyThrough(canvas, Qt::Key_A);
    clickPage({500, 300}, Qt::AltModifier);
    auto* box = child<TypedSizeBox>("TypedSizeBox");
    return box ? box->field() : nullptr;
  }
  // The length the form applied to the project, in inches: the first
  // field's (the scale's true length, the depth, the box's length, the
  // bar's diameter, the shape's width, the arc's radius).
  double applied(std::string_view form) {
    const double ppi = 72;
    if (form == "scale dialog") return f.st().calibrations->at(1).trueInches;
    if (form == "depth form") return f.active()->holeDepth;
    if (form == "bar form") {
      const auto& box = *f.active()->lathe->stock;
      return 2 * std::abs(box.b.y - box.a.y) / ppi;
    }
    if (form == "stock size form" || form == "stock dimension dialog")
      return *geometry::shapeDims(*f.st().sketch->back()).width / ppi;
    if (form == "stock distance dialog") return (f.st().sketch->back()->a.x - 50) / ppi;
    // The arc from the corner at (400, 300) to the end clicked.
    const auto& chain = canvas->controller().tracer().chain();
    const auto corner = std::find(chain.begin(), chain.end(), Point{400, 300});
    if (corner == chain.end() || chain.end() - corner < 3) return 0;
    const auto circle = geometry::circleThrough3(*corner, corner[(chain.end() - corner) / 2], chain.back());
    return circle ? circle->r / ppi : 0;
  }
};

TEST_P(CanvasFormTest, KeepsItsKeysThroughPressesAndDragsOnThePrint) {
  using namespace ui::testing;
  const std::string_view form = GetParam();
  QLineEdit* field = openForm(form);
  ASSERT_TRUE(field && field->isVisible());
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), field);
  field->selectAll();
  typeThrough(field, "8.8");
  // The wheel button pans in every mode; the scale dialog asks for a left
  // drag of the print, which in the other tools would place points.
  const QPoint far(canvas->width() - 60, canvas->height() - 60);
  pressThrough(canvas, far, Qt::MiddleButton);
  moveThrough(canvas, far - QPoint(40, 30));
  releaseThrough(canvas, far - QPoint(40, 30), Qt::MiddleButton);
  if (form == "scale dialog") dragThrough(canvas, far, far - QPoint(40, 30));
  ASSERT_TRUE(field->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), field);
  typeThrough(field, "8");
  EXPECT_EQ(field->text(), "8.88");
}

// What the check of stored values finds on the window, one line each.
std::string staleValues(QWidget* root) {
  return ui::testing::describeAll("", ui::testing::checkStoredValues(root)).join('\n').toStdString();
}

// Opened in millimetres, a length typed with a decimal comma, then the
// units switched: the form shows that length in inches, its unit label
// too, and applies the length it shows.
TEST_P(CanvasFormTest, AUnitsSwitchShowsTheTypedLengthInTheNewUnitAndItIsApplied) {
  using namespace ui::testing;
  const std::string_view form = GetParam();
  f.s().setUnits(records::Units::Mm);
  QLineEdit* field = openForm(form);
  ASSERT_TRUE(field && field->isVisible());
  ASSERT_EQ(f.st().units, records::Units::Mm);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), field);
  keyThrough(field, Qt::Key_A, Qt::ControlModifier);
  typeThrough(field, "50,8");
  EXPECT_EQ(staleValues(window.get()), "");
  f.s().setUnits(records::Units::In);
  EXPECT_EQ(base::parseTypedNumber(field->text().toStdString()), 2.0) << field->text().toStdString();
  EXPECT_EQ(staleValues(window.get()), "");
  bool inches = false;
  for (auto* l : field->parentWidget()->findChildren<QLabel*>())
    inches = inches || (l->isVisible() && (l->text() == "in" || l->text() == "inches"));
  EXPECT_TRUE(inches) << "no unit label in inches beside the field";
  keyThrough(field, Qt::Key_Return);
  EXPECT_FALSE(field->isVisible());
  EXPECT_NEAR(applied(form), 2, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(EveryForm, CanvasFormTest,
                         ::testing::Values("scale dialog", "depth form", "stock size form", "bar form",
                                           "stock dimension dialog", "stock distance dialog",
                                           "typed size box"));

// The box over the print that holds a field: the form.
QWidget* formOf(QWidget* field, QWidget* canvas) {
  QWidget* form = field;
  while (form->parentWidget() && form->parentWidget() != canvas) form = form->parentWidget();
  return form;
}

// The text of a label the form shows that starts with `start`; empty when
// none shows.
QString shownIn(QWidget* form, const QString& start) {
  for (auto* l : form->findChildren<QLabel*>()) {
    if (l->isVisible() && l->text().startsWith(start)) return l->text();
  }
  return {};
}

// What the file reader keeps of the length each field over the print sets,
// by the field's name, and the most it takes as a refusal in millimetres
// says it.
struct ReadersRange {
  QString field;
  base::NumberRange range;
  QString refusal;
};
const ReadersRange kReadersRanges[] = {
    {"ScaleValue", model::kTrueLength, "Type a number of at most 2,540,000."},
    {"DepthValue", model::kLength, "Type a number of at most 25,400."},
    {"StockLength", model::kTrueLength, "Type a number of at most 2,540,000."},
    {"StockWidth", model::kTrueLength, "Type a number of at most 2,540,000."},
    {"BarDiameter", model::kLength, "Type a number of at most 25,400."},
    {"BarLength", model::kLength, "Type a number of at most 25,400."},
    {"StockDistance", model::kTrueLength, "Type a number of at most 2,540,000."},
    {"Size-width", model::kTrueLength, "Type a number of at most 2,540,000."},
    {"Size-height", model::kTrueLength, "Type a number of at most 2,540,000."},
    {"TypedSizeValue", model::kTrueLength, "Type a number of at most 2,540,000."},
};

// Every field of a form over the print is found and holds the range the
// file reader keeps for the length it sets: "1e308" typed key by key (past
// it) is refused with its bound beside the form, in the form's decimals,
// and Enter applies nothing; the form stays.
TEST_P(CanvasFormTest, EveryFieldHoldsTheFileReadersRangeAndRefusesPastIt) {
  using namespace ui::testing;
  f.s().setUnits(records::Units::Mm);
  QLineEdit* opened = openForm(GetParam());
  ASSERT_TRUE(opened && opened->isVisible());
  QApplication::processEvents();
  QWidget* form = formOf(opened, canvas);
  std::vector<QLineEdit*> fields;
  for (auto* e : form->findChildren<QLineEdit*>()) {
    if (e->isVisible()) fields.push_back(e);
  }
  for (QLineEdit* field : fields) {
    SCOPED_TRACE(field->objectName().toStdString());
    const FormLength* length = canvas->lengthOf(field);
    ASSERT_TRUE(length) << "a box over the print without the range of what it sets";
    const auto expected = std::find_if(std::begin(kReadersRanges), std::end(kReadersRanges),
                                       [&](const ReadersRange& r) { return r.field == field->objectName(); });
    ASSERT_NE(expected, std::end(kReadersRanges)) << "no file keeps a range for it";
    EXPECT_EQ(length->range, expected->range);
    const QString was = field->text();
    const store::ProjectFields before = f.st().snapshot();
    const std::size_t chain = canvas->controller().tracer().chain().size();
    clickThrough(field);
    keyThrough(field, Qt::Key_A, Qt::ControlModifier);
    // Of a typed size only digits and the point stay.
    const QString typed = field->objectName() == "TypedSizeValue" ? "999999999" : "1e308";
    typeInTime(field, typed);
    ASSERT_EQ(field->text(), typed) << "the keys went elsewhere";
    EXPECT_EQ(shownIn(form, "Type a number"), expected->refusal);
    keyThrough(field, Qt::Key_Return);
    EXPECT_TRUE(field->isVisible()) << "the form stays";
    EXPECT_TRUE(f.st().snapshot() == before) << "the store holds what it held";
    EXPECT_EQ(canvas->controller().tracer().chain().size(), chain);
    EXPECT_EQ(shownIn(form, "Type a number"), expected->refusal);
    // The text it had, for the next field.
    keyThrough(field, Qt::Key_A, Qt::ControlModifier);
    keyThrough(field, Qt::Key_Backspace);
    typeInTime(field, was);
  }
}

// A size within its range at a scale a print may have (1000 in. at 72,000
// page units to the inch) draws past the page a quote file keeps: the
// store's door refuses it, the form that made it says why and stays, and
// nothing is stored.
class PastThePageTest : public CanvasFormTest {};

TEST_P(PastThePageTest, TheFormThatMadeItSaysWhyAndNothingIsStored) {
  using namespace ui::testing;
  QLineEdit* field = openForm(GetParam());
  ASSERT_TRUE(field && field->isVisible());
  QApplication::processEvents();
  f.s().setCalibration(1, {0, 0}, {72000, 0}, 1);
  QWidget* form = formOf(field, canvas);
  const store::ProjectFields before = f.st().snapshot();
  clickThrough(field);
  keyThrough(field, Qt::Key_A, Qt::ControlModifier);
  typeInTime(field, "1000");
  keyThrough(field, Qt::Key_Return);
  EXPECT_TRUE(field->isVisible()) << "the form stays";
  EXPECT_TRUE(f.st().snapshot() == before) << "the store holds what it held";
  EXPECT_EQ(shownIn(form, "That"), QString(store::kOffPageRefusal.data()));
  // A size the page holds is taken.
  keyThrough(field, Qt::Key_A, Qt::ControlModifier);
  typeInTime(field, "10");
  keyThrough(field, Qt::Key_Return);
  EXPECT_FALSE(f.st().snapshot() == before);
  EXPECT_EQ(shownIn(form, "That"), "");
}

INSTANTIATE_TEST_SUITE_P(FormsThatDraw, PastThePageTest,
                         ::testing::Values("stock size form", "bar form", "stock dimension dialog",
                                           "stock distance dialog", "circle's typed size box"));

// A field left as the form opened it keeps the length behind its rounded
// text through a units switch: applied, it changes nothing.
class UntouchedFormTest : public CanvasFormTest {};

TEST_P(UntouchedFormTest, AppliedAfterAUnitsSwitchChangesNothing) {
  using namespace ui::testing;
  const std::string_view form = GetParam();
  QLineEdit* field = openForm(form);
  ASSERT_TRUE(field && field->isVisible());
  const double before = applied(form);
  const std::string inInches = field->text().toStdString();
  f.s().setUnits(records::Units::Mm);
  EXPECT_NE(field->text().toStdString(), inInches);
  EXPECT_NEAR(*base::parseTypedNumber(field->text().toStdString()), *base::parseTypedNumber(inInches) * 25.4,
              0.01);
  EXPECT_EQ(staleValues(window.get()), "");
  keyThrough(field, Qt::Key_Return);
  EXPECT_FALSE(field->isVisible());
  EXPECT_NEAR(applied(form), before, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(FormsWithALength, UntouchedFormTest,
                         ::testing::Values("stock size form", "bar form", "stock dimension dialog",
                                           "stock distance dialog"));

TEST_F(PrintCanvasTest, ACanvasWithNoPrintHoldsOnlyWhatItShows) {
  QWidget host;
  auto* fresh = new PrintCanvas(f.s(), &host);
  host.resize(800, 600);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  const auto widgets = fresh->findChildren<QWidget*>();
  ASSERT_FALSE(widgets.empty());
  for (QWidget* w : widgets) EXPECT_TRUE(w->isVisible()) << w->metaObject()->className();
}

// Boxes over the print are made when first shown, after the others: they
// must still stack and take Tab where they would have from the start.
TEST_F(PrintCanvasTest, ABoxMadeLateStacksUnderAnOpenDialogAndKeepsItsTabPlace) {
  f.openCalibratedPrint();
  f.s().setToolType(records::ToolType::Drill);
  f.s().setMode(store::Mode::Calibrate);
  clickPage({100, 300});
  clickPage({244, 301});
  auto* dialog = child("ScaleDialog");
  ASSERT_TRUE(dialog && dialog->isVisible());
  // The dialog dragged up over the column at the left.
  const auto [win, from] = ui::testing::windowPoint(dialog, {4, 4});
  const QPoint to = from + QPoint(8 - dialog->x(), 40 - dialog->y());
  QTest::mousePress(win, Qt::LeftButton, {}, from);
  QTest::mouseMove(win, to);
  QTest::mouseRelease(win, Qt::LeftButton, {}, to);
  QApplication::processEvents();
  // Drilling chosen in a panel brings up the hole group in the column:
  // made now, it still stacks under the dialog.
  f.s().setMode(store::Mode::Draw);
  auto* group = child("HolePickingGroup");
  ASSERT_TRUE(group && group->isVisible() && dialog->isVisible());
  const QRect both = dialog->geometry() & group->geometry();
  ASSERT_FALSE(both.isEmpty());
  EXPECT_TRUE(dialog->isAncestorOf(canvas->childAt(both.center())));
  canvas->controller().cancelScale();
  f.s().setMode(store::Mode::MillProfile);
  // The size box of an arc, made last, hands Tab on to the next box shown.
  canvas->controller().switchSubTool(SubTool::Line);
  clickPage({300, 300}, Qt::AltModifier);
  clickPage({400, 300}, Qt::AltModifier);
  QTest::keyClick(canvas, Qt::Key_A);
  clickPage({500, 300}, Qt::AltModifier);
  auto* box = child<TypedSizeBox>("TypedSizeBox");
  ASSERT_TRUE(box && box->isVisible());
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), box->field());
  QTest::keyClick(box->field(), Qt::Key_Tab);
  auto* next = qobject_cast<QPushButton*>(QApplication::focusWidget());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text(), "Fit page");
}

TEST_F(PrintCanvasTest, SpaceDragPansAndWindowDeactivationLetsSpaceGo) {
  f.openCalibratedPrint();
  f.s().setMode(store::Mode::Measure);
  canvas->setFocus();
  QTest::keyPress(canvas, Qt::Key_Space);
  EXPECT_TRUE(canvas->controller().local().spaceHeld);
  mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {150, 100}, Qt::NoButton);
  mouse(QEvent::MouseButtonRelease, {150, 100}, Qt::LeftButton);
  EXPECT_EQ(canvas->controller().transform().x, 50);
  EXPECT_TRUE(canvas->controller().local().clicks.empty());
  ui::testing::deactivateThrough();
  EXPECT_FALSE(canvas->controller().local().spaceHeld);
}

// Equal up to the rounding of resizing about the centre, far below what a
// rounded field would move it (0.0005 in is 0.036 page units here).
void expectSameBox(const records::SketchShape& a, const records::SketchShape& b) {
  EXPECT_NEAR(a.a.x, b.a.x, 1e-9);
  EXPECT_NEAR(a.a.y, b.a.y, 1e-9);
  EXPECT_NEAR(a.b.x, b.b.x, 1e-9);
  EXPECT_NEAR(a.b.y, b.b.y, 1e-9);
}

TEST_F(PrintCanvasTest, UntouchedSizeFieldsKeepTheShapeAsDrawn) {
  f.openCalibratedPrint();
  f.s().setMode(store::Mode::SkBox);
  clickPage({100, 100}, Qt::AltModifier);
  clickPage({301, 173}, Qt::AltModifier);
  const auto drawn = *f.st().sketch->at(0);
  auto* length = child<QLineEdit>("StockLength");
  ASSERT_TRUE(length && length->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), length);
  EXPECT_EQ(length->text(), "2.792");
  // Each field's name shows over it while it holds a value, not only as a
  // placeholder of an empty box.
  for (const QString name : {"Stock length, left to right", "Stock width, up and down"}) {
    bool shown = false;
    for (QLabel* l : child("StockSizeForm")->findChildren<QLabel*>()) {
      if (l->text() == name && l->isVisible()) shown = true;
    }
    EXPECT_TRUE(shown) << name.toStdString();
  }
  QTest::keyClick(length, Qt::Key_Return);
  EXPECT_FALSE(length->isVisible());
  EXPECT_EQ(f.st().mode, store::Mode::Pan);
  expectSameBox(*f.st().sketch->at(0), drawn);
  EXPECT_FALSE(f.st().stockNote);
  // The size dialog: Apply on untouched fields changes nothing either.
  f.s().setMode(store::Mode::SkDim);
  clickPage({101, 130});
  clickPage({101, 140});
  auto* width = child<QLineEdit>("Size-width");
  ASSERT_TRUE(width && width->isVisible());
  EXPECT_EQ(width->text(), "2.7917");
  QTest::keyClick(width, Qt::Key_Return);
  EXPECT_FALSE(width->isVisible());
  expectSameBox(*f.st().sketch->at(0), drawn);
}

// The stock dialog asked for a distance after it asked for a size holds the
// distance fields only: no room is left where the size rows were.
TEST_F(PrintCanvasTest, TheDistanceDialogAfterTheSizeDialogFitsItsFields) {
  f.openCalibratedPrint();
  f.s().addSketch(1, store::testing::boxShape({100, 100}, {200, 150}));
  f.s().setMode(store::Mode::SkDim);
  clickPage({101, 130});
  clickPage({101, 140});
  auto* width = child<QLineEdit>("Size-width");
  ASSERT_TRUE(width && width->isVisible());
  QWidget* dialog = child("StockDimensionDialog");
  ui::testing::keyThrough(width, Qt::Key_Escape);
  clickPage({50, 130}, Qt::AltModifier);
  clickPage({101, 130});
  auto* distance = child<QLineEdit>("StockDistance");
  ASSERT_TRUE(distance && distance->isVisible());
  QApplication::processEvents();
  EXPECT_EQ(dialog->height(), dialog->sizeHint().height());
}

TEST_F(PrintCanvasTest, CaptureIsTheWholePageAtOneAndAHalfAndLeavesTheView) {
  canvas->controller().setTransform({2.5, -40, 13});
  const QImage img = canvas->captureImage();
  EXPECT_EQ(img.width(), 1275);
  EXPECT_EQ(img.height(), 1650);
  EXPECT_EQ(canvas->controller().transform(), (ViewTransform{2.5, -40, 13}));
  quote::PrintCapture holder;
  canvas->bindCapture(&holder);
  const auto jpeg = holder.capturePrintImage();
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->width, 1275);
  EXPECT_FALSE(jpeg->jpeg->empty());
  canvas->bindCapture(nullptr);
  EXPECT_FALSE(holder.capturePrintImage());
  canvas->setPage(nullptr);
  EXPECT_TRUE(canvas->captureImage().isNull());
  EXPECT_TRUE(child("EmptyState")->isVisible());
  // A print open whose page is not drawn (drawing, or failed) is offered to
  // nobody to open.
  canvas->setPage(nullptr, false, true);
  EXPECT_FALSE(child("EmptyState")->isVisible());
  canvas->setPage(nullptr, false, false);
  EXPECT_TRUE(child("EmptyState")->isVisible());
}

// Saves the canvas when QUORREL_SHOTS names a folder, for looking at.
void shot(QWidget* w, const char* name) {
  const QByteArray dir = qgetenv("QUORREL_SHOTS");
  if (!dir.isEmpty()) w->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

TEST_F(PrintCanvasTest, PickedHolesAskTheDepthWhichRefusesZeroAndStoresATypedOne) {
  f.openCalibratedPrint();
  f.s().setToolType(records::ToolType::Drill);
  f.s().setMode(store::Mode::Draw);
  clickPage({160, 350});
  QTest::keyClick(canvas, Qt::Key_Return);
  auto* form = child("DepthForm");
  ASSERT_TRUE(form);
  ASSERT_TRUE(form->isVisible());
  shot(window.get(), "holes-depth");
  // "One at a time" in the hole group turns All this size off.
  auto* group = child("HolePickingGroup");
  ASSERT_TRUE(group && group->isVisible());
  for (auto* b : group->findChildren<QPushButton*>()) {
    if (b->text() == "One at a time") b->click();
  }
  EXPECT_FALSE(canvas->controller().local().allThisSize);
  auto* value = child<QLineEdit>("DepthValue");
  QTest::keyClicks(value, "0");
  QTest::keyClick(value, Qt::Key_Return);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(canvas->controller().local().depthForm->refused);
  QTest::keyClick(value, Qt::Key_Backspace);
  QTest::keyClicks(value, ".25");
  QTest::keyClick(value, Qt::Key_Return);
  EXPECT_FALSE(form->isVisible());
  EXPECT_DOUBLE_EQ(f.active()->holeDepth, 0.25);
  EXPECT_EQ(f.st().mode, store::Mode::Pan);
}

TEST_F(PrintCanvasTest, TheDepthQuestionCountsEveryHolePicked) {
  f.openCalibratedPrint();
  f.s().setToolType(records::ToolType::Drill);
  f.s().setMode(store::Mode::Draw);
  for (const double x : {100, 150, 200, 250}) clickPage({x, 150}, Qt::AltModifier);
  ui::testing::keyThrough(canvas, Qt::Key_Return);
  auto* form = child("DepthForm");
  ASSERT_TRUE(form && form->isVisible());
  const auto title = [&] {
    for (auto* l : form->findChildren<QLabel*>()) {
      if (l->text().contains("picked")) return l->text().toStdString();
    }
    return std::string();
  };
  EXPECT_EQ(title(), "4 picked. How deep, to the drill tip?");
  // A fifth hole picked while the question is open, and one taken off.
  clickPage({450, 420}, Qt::AltModifier);
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(title(), "5 picked. How deep, to the drill tip?");
  EXPECT_EQ(staleValues(window.get()), "");
  clickPage({100, 150});
  EXPECT_EQ(title(), "4 picked. How deep, to the drill tip?");
  // The unit follows the display units while the form waits.
  f.s().setUnits(records::Units::Mm);
  EXPECT_EQ(staleValues(window.get()), "");
  // A decimal comma is read as one.
  ui::testing::typeThrough(child<QLineEdit>("DepthValue"), "6,35");
  ui::testing::keyThrough(canvas, Qt::Key_Return);
  EXPECT_FALSE(form->isVisible());
  EXPECT_NEAR(f.active()->holeDepth, 0.25, 1e-12);
}

TEST_F(PrintCanvasTest, AScaleTypedWithADecimalCommaIsReadOrExplained) {
  f.s().setUnits(records::Units::Mm);
  f.s().setMode(store::Mode::Calibrate);
  clickPage({100, 300});
  clickPage({244, 301});
  auto* dialog = child("ScaleDialog");
  auto* value = child<QLineEdit>("ScaleValue");
  ASSERT_TRUE(dialog && value && dialog->isVisible());
  QPushButton* set = nullptr;
  for (auto* b : dialog->findChildren<QPushButton*>()) {
    if (b->text() == "Set scale") set = b;
  }
  ASSERT_TRUE(set);
  const auto retype = [&](const QString& text) {
    // As many Backspaces as the text has letters, and no more: a box that
    // will not empty fails here rather than hanging the run.
    for (qsizetype n = value->text().size(); n > 0; --n) ui::testing::keyThrough(value, Qt::Key_Backspace);
    EXPECT_EQ(value->text(), "") << "before typing " << text.toStdString();
    ui::testing::typeThrough(value, text);
  };
  // Before anything is typed the button says what it waits for.
  EXPECT_FALSE(set->isEnabled());
  EXPECT_EQ(set->toolTip(), "Type the true dimension first.");
  // One comma that can only be the decimal mark.
  retype("200,00");
  EXPECT_TRUE(set->isEnabled());
  auto* problem = child<QLabel>("ScaleProblem");
  ASSERT_TRUE(problem);
  EXPECT_FALSE(problem->isVisible());
  // A comma before three digits may group thousands: refused, and said why.
  retype("1,500");
  EXPECT_FALSE(set->isEnabled());
  EXPECT_TRUE(problem->isVisible());
  EXPECT_EQ(problem->text(), "Use a point for decimals: 1.500");
  EXPECT_EQ(set->toolTip(), "Use a point for decimals: 1.500");
  shot(window.get(), "scale-comma");
  ui::testing::keyThrough(value, Qt::Key_Return);
  EXPECT_FALSE(f.st().calibrations->count(1));
  // Any other refusal is said once Enter is pressed on it.
  retype("0");
  EXPECT_FALSE(problem->isVisible());
  EXPECT_EQ(set->toolTip(), "Type a number above zero.");
  ui::testing::keyThrough(value, Qt::Key_Return);
  EXPECT_TRUE(problem->isVisible());
  EXPECT_EQ(problem->text(), "Type a number above zero.");
  // The unit follows the display units while the dialog is open.
  f.s().setUnits(records::Units::In);
  EXPECT_EQ(staleValues(window.get()), "");
  f.s().setUnits(records::Units::Mm);
  retype("200,00");
  EXPECT_FALSE(problem->isVisible());
  ui::testing::keyThrough(value, Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  ASSERT_TRUE(f.st().calibrations->count(1));
  EXPECT_NEAR(f.st().calibrations->at(1).trueInches, 200 / 25.4, 1e-12);
}

TEST_F(PrintCanvasTest, ATracedPocketShowsItsChainAndPreview) {
  f.openCalibratedPrint();
  f.s().setMode(store::Mode::MillProfile);
  canvas->controller().switchSubTool(SubTool::Line);
  clickPage({100, 200});
  clickPage({300, 203});
  mouse(QEvent::MouseMove, {300, 420}, Qt::NoButton);
  EXPECT_EQ(canvas->controller().local().tracePreview.size(), 2u);
  shot(window.get(), "trace-line");
  // The toolbar's buttons drive the tracer: Undo last takes the corner back.
  auto* bar = child("ProfileToolbar");
  ASSERT_TRUE(bar && bar->isVisible());
  for (auto* b : bar->findChildren<QPushButton*>()) {
    if (b->text() == "Undo last (B)") b->click();
  }
  EXPECT_EQ(canvas->controller().tracer().chain().size(), 1u);
  // Follow takes the whole outline in one click.
  canvas->controller().undoLastRun();
  canvas->controller().switchSubTool(SubTool::Follow);
  clickPage({300, 500});
  EXPECT_EQ(f.active()->features->size(), 1u);
  shot(window.get(), "trace-pocket");
}

TEST_F(PrintCanvasTest, ALatheProfileFromClicksShowsItsPasses) {
  drawBar({100, 400}, {500, 300});
  // The bar form takes the keys; Escape keeps the bar as drawn.
  auto* diameter = child<QLineEdit>("BarDiameter");
  ASSERT_TRUE(diameter && diameter->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), diameter);
  QTest::keyClick(diameter, Qt::Key_Escape);
  EXPECT_FALSE(diameter->isVisible());
  f.s().setMode(store::Mode::LatheProfile);
  canvas->controller().switchSubTool(SubTool::Line);
  // From the free end (the right, with the spindle on the left), stepping
  // up toward the chuck, so the passes reach both diameters.
  for (Point p : {Point{500, 340}, Point{250, 340}, Point{250, 320}, Point{100, 320}}) clickPage(p);
  QTest::keyClick(canvas, Qt::Key_Return);
  ASSERT_TRUE(f.active()->lathe->profile);
  EXPECT_EQ(f.active()->lathe->profile->size(), 4u);
  EXPECT_EQ(f.st().mode, store::Mode::Pan);
  shot(window.get(), "lathe-profile");
}

// On a lathe, a right-click away from the print's text finishes a profile
// under way, and with nothing traced yet leaves the tool on.
TEST_F(PrintCanvasTest, ARightClickEndsALatheProfileOnlyWhenOneIsUnderWay) {
  drawBar({100, 400}, {500, 300});
  QTest::keyClick(child<QLineEdit>("BarDiameter"), Qt::Key_Escape);
  auto rightClick = [&](Point p) {
    const Point v = canvas->controller().transform().toView(p);
    mouse(QEvent::MouseButtonPress, v, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, v, Qt::RightButton);
  };
  for (const auto mode : {store::Mode::LatheProfile, store::Mode::LatheOutline}) {
    f.s().setMode(mode);
    rightClick({400, 200});
    EXPECT_EQ(f.st().mode, mode) << store::modeName(mode);
  }
  f.s().setMode(store::Mode::LatheProfile);
  canvas->controller().switchSubTool(SubTool::Line);
  for (Point p : {Point{500, 340}, Point{250, 340}}) clickPage(p);
  rightClick({400, 200});
  ASSERT_TRUE(f.active()->lathe->profile);
  EXPECT_EQ(f.active()->lathe->profile->size(), 2u);
  EXPECT_EQ(f.st().mode, store::Mode::Pan);
}

TEST_F(PrintCanvasTest, TheTypedSizeBoxKeepsTheKeysWhenThePrintIsClicked) {
  f.openCalibratedPrint();
  f.s().setMode(store::Mode::MillProfile);
  canvas->controller().switchSubTool(SubTool::Line);
  clickPage({300, 300}, Qt::AltModifier);
  clickPage({400, 300}, Qt::AltModifier);
  QTest::keyClick(canvas, Qt::Key_A);
  clickPage({500, 300}, Qt::AltModifier);  // the arc's end
  auto* box = child<TypedSizeBox>("TypedSizeBox");
  ASSERT_TRUE(box && box->isVisible());
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), box->field());
  // A click on the print that adds nothing (in line with both ends) leaves
  // the keys with the box once it has settled.
  clickPage({450, 300}, Qt::AltModifier);
  QApplication::processEvents();
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), box->field());
  // Only digits and the point stay; Enter draws the arc of that radius.
  QTest::keyClicks(box->field(), "1x.5");
  EXPECT_EQ(box->field()->text(), "1.5");
  EXPECT_EQ(canvas->controller().local().typed.text, "1.5");
  QTest::keyClick(box->field(), Qt::Key_Return);
  EXPECT_FALSE(box->isVisible());
  const auto& chain = canvas->controller().tracer().chain();
  ASSERT_GT(chain.size(), 10u);
  EXPECT_EQ(chain.back(), (Point{500, 300}));
  // B in the box takes the arc back, as on the print.
  QTest::keyClick(canvas, Qt::Key_A);
  clickPage({600, 300}, Qt::AltModifier);
  QApplication::processEvents();
  QTest::keyClick(box->field(), Qt::Key_B);
  EXPECT_FALSE(canvas->controller().tracer().arcEnd());
  EXPECT_FALSE(box->isVisible());
}

// While a size can be typed its box holds the keys; Space held still pans
// the print, as anywhere on it, and the drag's press is no click.
TEST_F(PrintCanvasTest, SpaceHeldPansWhileASizeCanBeTyped) {
  f.openCalibratedPrint();
  struct Case {
    const char* name;
    store::Mode mode;
    std::vector<Point> clicks;
    bool profileArc = false;  // A before the last click: the arc's end
  } cases[] = {
      {"a circle's centre", store::Mode::SkCircle, {{300, 300}}},
      {"an arc's two ends", store::Mode::SkArc, {{300, 300}, {400, 300}}},
      {"a profile arc's end", store::Mode::MillProfile, {{300, 300}, {400, 300}, {500, 300}}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    f.s().setMode(store::Mode::Pan);
    f.s().setMode(k.mode);
    if (k.profileArc) canvas->controller().switchSubTool(SubTool::Line);
    for (std::size_t i = 0; i < k.clicks.size(); ++i) {
      if (k.profileArc && i + 1 == k.clicks.size()) ui::testing::keyThrough(canvas, Qt::Key_A);
      clickPage(k.clicks[i], Qt::AltModifier);
    }
    auto* box = child<TypedSizeBox>("TypedSizeBox");
    ASSERT_TRUE(box && box->isVisible());
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box->field());
    const auto before = canvas->controller().transform();
    const std::size_t shapes = f.st().sketch->size();
    QTest::keyPress(window->windowHandle(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_TRUE(canvas->controller().local().spaceHeld);
    EXPECT_EQ(canvas->controller().instruction(), "Drag to pan.");
    mouse(QEvent::MouseButtonPress, {200, 450}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {260, 480}, Qt::NoButton);
    mouse(QEvent::MouseButtonRelease, {260, 480}, Qt::LeftButton);
    QTest::keyRelease(window->windowHandle(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_FALSE(canvas->controller().local().spaceHeld);
    EXPECT_EQ(canvas->controller().transform().x, before.x + 60);
    EXPECT_EQ(canvas->controller().transform().y, before.y + 30);
    // Nothing drawn, the size still to type, and no space in its box.
    EXPECT_EQ(f.st().sketch->size(), shapes);
    EXPECT_TRUE(f.active()->features->empty());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->field()->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), box->field());
    canvas->controller().setTransform(before);
  }
}

// The depth question is its layer's: another tool leaves it open (the
// window's tests answer it while measuring), another layer made active
// ends it, and it is not asked again when that layer is left.
TEST_F(PrintCanvasTest, TheDepthQuestionEndsWhenAnotherLayerBecomesActive) {
  using namespace ui::testing;
  f.openCalibratedPrint();
  f.s().setToolType(records::ToolType::Drill);
  f.s().setMode(store::Mode::Draw);
  clickPage({160, 350}, Qt::AltModifier);
  keyThrough(canvas, Qt::Key_Return);
  auto* form = child("DepthForm");
  ASSERT_TRUE(form && form->isVisible());
  f.s().setMode(store::Mode::SkMove);
  EXPECT_TRUE(form->isVisible());
  const std::string first = f.active()->id;
  f.s().addLayer(f.st().activeSetupId);
  EXPECT_FALSE(form->isVisible());
  f.s().selectLayer(first);
  EXPECT_FALSE(form->isVisible());
}

// The depth answered while another tool waits for its second click leaves
// that tool's first click.
TEST_F(PrintCanvasTest, TheDepthAnsweredLeavesTheClicksOfTheToolInUse) {
  using namespace ui::testing;
  f.openCalibratedPrint();
  f.s().setToolType(records::ToolType::Drill);
  f.s().setMode(store::Mode::Draw);
  clickPage({160, 350}, Qt::AltModifier);
  keyThrough(canvas, Qt::Key_Return);
  auto* depth = child<QLineEdit>("DepthValue");
  ASSERT_TRUE(depth && depth->isVisible());
  f.s().setMode(store::Mode::Measure);
  clickPage({100, 100}, Qt::AltModifier);
  ASSERT_EQ(canvas->controller().local().clicks.size(), 1u);
  clickThrough(depth);
  typeThrough(depth, "0,5");
  keyThrough(depth, Qt::Key_Return);
  EXPECT_FALSE(depth->isVisible());
  EXPECT_EQ(f.active()->holeDepth, 0.5);
  EXPECT_EQ(f.st().mode, store::Mode::Measure);
  EXPECT_EQ(canvas->controller().local().clicks.size(), 1u);
}

// Escape that closes the text menu leaves the tool and its gesture as they
// were.
TEST_F(PrintCanvasTest, EscapeClosingTheTextMenuKeepsTheTool) {
  using namespace ui::testing;
  f.openCalibratedPrint();
  for (const store::Mode mode : {store::Mode::Calibrate, store::Mode::Measure}) {
    f.s().setMode(mode);
    if (mode == store::Mode::Measure) clickPage({300, 400});
    mouse(QEvent::MouseButtonPress, {104, 105}, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {104, 105}, Qt::RightButton);
    auto* menu = child("TextMenu");
    ASSERT_TRUE(menu && menu->isVisible());
    keyThrough(canvas, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(f.st().mode, mode);
    EXPECT_EQ(canvas->controller().local().clicks.size(), mode == store::Mode::Measure ? 1u : 0u);
  }
}

// The open text menu is the print's first Tab stop, and a press outside the
// print closes it as one on the print does.
TEST_F(PrintCanvasTest, TheTextMenuComesFirstFromThePrintAndAPressOutsideClosesIt) {
  using namespace ui::testing;
  f.openCalibratedPrint();
  f.s().setMode(store::Mode::Measure);
  mouse(QEvent::MouseButtonPress, {104, 105}, Qt::RightButton);
  mouse(QEvent::MouseButtonRelease, {104, 105}, Qt::RightButton);
  auto* menu = child("TextMenu");
  ASSERT_TRUE(menu && menu->isVisible());
  canvas->setFocus(Qt::OtherFocusReason);
  keyThrough(canvas, Qt::Key_Tab);
  EXPECT_TRUE(menu->isAncestorOf(QApplication::focusWidget()));
  clickThrough(field);
  EXPECT_FALSE(menu->isVisible());
}

// The first page of a fixture print, rendered as the reader renders it.
std::shared_ptr<print::PageRender> fixtureRender(const char* file) {
  print::PdfEngine engine;
  const std::string bytes = print::testing::fixtureBytes(std::string("prints/") + file);
  auto opened = engine.open(std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()));
  if (!opened.document) return nullptr;
  auto r = engine.render(*opened.document, 1);
  if (!r.ok) return nullptr;
  auto out = std::make_shared<print::PageRender>();
  out->page = 1;
  out->width = r.page.width;
  out->height = r.page.height;
  out->text = std::move(r.page.text);
  out->lines = std::move(r.page.lines);
  out->canvas = print::toImage(std::move(r.page.canvas));
  return out;
}

// The gripper print drawn full size in a larger window, for the shots.
class RealPrintTest : public PrintCanvasTest {
 protected:
  bool showGripper(const ViewTransform& t) {
    auto page = fixtureRender("Gripper.PDF");
    if (!page) return false;
    window->resize(1100, 800);
    canvas->setPage(page);
    f.s().setCalibration(1, {0, 0}, {72, 0}, 1);
    canvas->controller().setTransform(t);
    return true;
  }
  void move(Point p) { mouse(QEvent::MouseMove, canvas->controller().transform().toView(p), Qt::NoButton); }
};

TEST_F(RealPrintTest, APocketWithArcsHolesAndDrawnPathsOnARealPrint) {
  ASSERT_TRUE(showGripper({2.5, 5, -462}));
  auto& c = canvas->controller();
  // The slot as a pocket: two straight sides and two arcs, back to the start.
  f.s().addLayer(f.st().activeSetupId);
  f.s().setToolType(records::ToolType::EndMill);
  f.s().patchLayer(f.active()->id, [](records::Layer& l) {
    l.millOp = records::MillOp{};
    l.millOp->cut = records::MillCut::Pocket;
    l.tool.diameter = 0.125;
  });
  f.s().setMode(store::Mode::MillProfile);
  c.switchSubTool(SubTool::Line);
  clickPage({236.2, 325.89}, Qt::AltModifier);
  clickPage({274.5, 325.89}, Qt::AltModifier);
  QTest::keyClick(canvas, Qt::Key_A);
  clickPage({274.5, 348.49}, Qt::AltModifier);
  move({281, 337});
  shot(window.get(), "draw-arc-pending");
  clickPage({277.3, 337.19}, Qt::AltModifier);
  clickPage({236.2, 348.49}, Qt::AltModifier);
  QTest::keyClick(canvas, Qt::Key_A);
  clickPage({236.5, 326.2});  // near the start: the arc closes the pocket
  clickPage({233.4, 337.19}, Qt::AltModifier);
  ASSERT_EQ(f.active()->features->size(), 1u);
  EXPECT_TRUE(f.active()->features->at(0)->closed.value_or(false));
  // Follow offers the part's outline whole.
  c.switchSubTool(SubTool::Follow);
  move({218.48 + 99.9, 337.19});
  EXPECT_TRUE(c.local().traceFollows);
  shot(window.get(), "draw-follow-preview");
  // The four bolt holes from one click on one of them.
  f.s().addLayer(f.st().activeSetupId);
  f.s().setToolType(records::ToolType::Drill);
  f.s().updateTool([](records::Tool& t) { t.diameter = 0.257; });
  f.s().setMode(store::Mode::Draw);
  clickPage({168.4, 287.1 + 9.35});
  EXPECT_EQ(f.active()->features->at(0)->points.size(), 4u);
  move({330, 289});  // off the part, level with two holes
  shot(window.get(), "draw-holes");
  // Drawn paths: a circle of typed size round the part, a line and a box.
  f.s().addLayer(f.st().activeSetupId);
  f.s().setToolType(records::ToolType::EndMill);
  f.s().setPathShape(store::PathShape::Circle);
  f.s().setMode(store::Mode::Draw);
  clickPage({218.48, 337.19}, Qt::AltModifier);
  move({300, 400});
  QTest::keyClicks(QApplication::focusWidget(), "2.9");
  shot(window.get(), "draw-typed-diameter");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  f.s().setPathShape(store::PathShape::Line);
  clickPage({120, 450}, Qt::AltModifier);
  clickPage({320, 450}, Qt::AltModifier);
  f.s().setPathShape(store::PathShape::Box);
  clickPage({300, 230}, Qt::AltModifier);
  move({340, 260});
  shot(window.get(), "draw-box-preview");
  clickPage({340, 260}, Qt::AltModifier);
  ASSERT_EQ(f.active()->features->size(), 3u);
  EXPECT_NEAR(f.active()->features->at(0)->shape->r, 2.9 / 2 * 72, 1e-9);
  move({200, 250});
  shot(window.get(), "draw-paths");
}

TEST_F(RealPrintTest, APocketFollowedOnARealPrintShowsTheCutterPathAndItsSide) {
  ASSERT_TRUE(showGripper({4, -600, -1050}));
  auto& c = canvas->controller();
  f.s().addLayer(f.st().activeSetupId);
  f.s().setToolType(records::ToolType::EndMill);
  f.s().patchLayer(f.active()->id, [](records::Layer& l) {
    l.millOp = records::MillOp{};
    l.tool.diameter = 0.125;
  });
  f.s().setMode(store::Mode::MillProfile);
  // One Follow click would take the slot whole: start it with a corner,
  // then follow anticlockwise on the screen, so the cutter runs inside.
  c.switchSubTool(SubTool::Line);
  clickPage({260, 325.89}, Qt::AltModifier);
  c.switchSubTool(SubTool::Follow);
  clickPage({233.4, 337});
  ASSERT_GE(c.tracer().chain().size(), 3u);
  move({261.2, 326.1});  // back by the start: Follow would close the loop
  ASSERT_TRUE(c.local().traceCutterInside);
  EXPECT_TRUE(c.local().traceCutterInside->first);
  auto* bar = child("ProfileToolbar");
  ASSERT_TRUE(bar && bar->isVisible());
  const auto labels = bar->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                          [](const QLabel* l) { return l->isVisible() && l->text() == "Cutter:"; }));
  shot(window.get(), "trace-pocket-contour");
  clickPage({261.2, 326.1});
  ASSERT_EQ(f.active()->features->size(), 1u);
  EXPECT_TRUE(f.active()->features->at(0)->closed.value_or(false));
}

TEST_F(PrintCanvasTest, TheBarFormSizesTheBarFromTypedDiameterAndLength) {
  drawBar({500, 400}, {300, 364});
  auto* form = child("BarStockForm");
  auto* diameter = child<QLineEdit>("BarDiameter");
  auto* length = child<QLineEdit>("BarLength");
  ASSERT_TRUE(form && diameter && length);
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->pos(), QPoint(318, 382));
  EXPECT_EQ(diameter->text(), "1.000");
  EXPECT_EQ(length->text(), "2.778");
  shot(window.get(), "lathe-bar-form");
  // A click on the print leaves the keys with the form.
  clickPage({200, 200});
  EXPECT_EQ(QApplication::focusWidget(), diameter);
  // Zero is refused: the form stays, its fields in the warning colour.
  diameter->selectAll();
  QTest::keyClicks(diameter, "0");
  QTest::keyClick(diameter, Qt::Key_Return);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(length->styleSheet().contains(ui::hex(ui::Token::Warn)));
  diameter->selectAll();
  QTest::keyClicks(diameter, "2");
  EXPECT_FALSE(length->styleSheet().contains(ui::hex(ui::Token::Warn)));
  QTest::keyClick(diameter, Qt::Key_Tab);
  length->selectAll();
  QTest::keyClicks(length, "3");
  QTest::keyClick(length, Qt::Key_Return);
  EXPECT_FALSE(form->isVisible());
  // 1 in from the axis, 3 in long from the main spindle's face (the right end).
  const auto& box = *f.active()->lathe->stock;
  EXPECT_EQ(box.a, (Point{500, 400}));
  EXPECT_EQ(box.b, (Point{500 - 216, 400 - 72}));
}

// The first page of a fixture print, rendered by the print reader.
print::PageRenderRef renderFixture(const char* name) {
  print::PrintReader reader;
  QSignalSpy opened(&reader, &print::PrintReader::pdfOpened);
  const std::string bytes = print::testing::fixtureBytes(std::string("prints/") + name);
  reader.openPdf(std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()));
  if (!opened.wait(10000)) return nullptr;
  QSignalSpy rendered(&reader, &print::PrintReader::pageRendered);
  reader.renderPage(opened[0][1].toInt(), 1);
  if (!rendered.wait(20000)) return nullptr;
  return rendered[0][2].value<print::PageRenderRef>();
}

records::SketchShape dxfLine(Point a, Point b) {
  records::SketchShape s;
  s.kind = records::ShapeKind::Line;
  s.a = a;
  s.b = b;
  return s;
}

// A block of a real print (its side view, 1:1) taken as a turned part: a
// stock outline laid from a DXF, roughing of a stepped profile with its
// finishing pass, and a thread on the small end.
TEST_F(PrintCanvasTest, ALathePrintShowsItsStockOutlinePassesAndThread) {
  const auto render = renderFixture("Halter.PDF");
  ASSERT_TRUE(render);
  window->resize(1100, 760);
  canvas->setPage(render);
  f.s().setCalibration(1, {0, 0}, {72, 0}, 1);
  f.s().addSetup(records::MachineType::Lathe);
  f.s().setLatheCycle(records::LatheCycle::OdRough);
  f.s().setCenterline(1, {90, 332.5}, {300, 332.5});
  // A forged blank drawn above its axis, 0,0 at the start face.
  std::vector<records::SketchShape> blank;
  const std::vector<Point> pts{{0, 0}, {0, -0.74}, {1.3, -0.74}, {1.45, -0.78}, {2.62, -0.78}, {2.62, 0}};
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) blank.push_back(dxfLine(pts[i], pts[i + 1]));
  f.s().startLatheImport(blank);
  clickPage({283, 330});
  const auto stockLayer = f.active();
  ASSERT_TRUE(stockLayer->lathe->stockOutline);
  f.s().updateLathe([](records::LatheOp& op) {
    op.profile = std::vector<Point>{{283, 300}, {232, 300}, {232, 283.5}, {100, 283.5}};
  });
  f.s().addOperation("l-thread");
  f.s().updateLathe([](records::LatheOp& op) { op.profile = std::vector<Point>{{283, 300}, {246, 300}}; });
  f.s().setNotice(std::nullopt);
  f.s().setMode(store::Mode::Pan);
  canvas->controller().setTransform({3.2, -120, -760});

  SceneBuilder builder;
  const Scene sc = builder.build(canvas->controller());
  auto count = [&](std::string_view item) {
    return std::count_if(sc.begin(), sc.end(), [&](const Prim& p) { return p.item == item; });
  };
  EXPECT_EQ(count("lathe-stock"), 1);  // the stock layer's outline only
  EXPECT_GT(count("lathe-pass"), 2);
  EXPECT_EQ(count("lathe-finish"), 1);
  EXPECT_EQ(count("lathe-thread"), 1);
  shot(window.get(), "lathe-print");
}

}  // namespace
}  // namespace quorrel::canvas
