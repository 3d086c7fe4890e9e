// Every text of the composed window fits and reads: the window is brought
// into each state a user meets (every kind of operation, setup and stock,
// the library, the quote before and after the review, the review, the
// preview, the material question, saved and unsaved machines and tools,
// the first run) and looked over at the window widths, interface zooms,
// units and panel widths a user has. Every state is looked at with the
// defaults; each other width, zoom, unit and panel width over every state
// at least once, the pairs turning from state to state.
//
// With QUORREL_LAYOUT_SHOTS set to a folder, each look is also saved there.

#include "app/ui/testing/layout_check.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>

#include "app/canvas/qt/print_canvas.h"
#include "app/frame/chrome.h"
#include "app/frame/print_session.h"
#include "app/frame/root_view.h"
#include "app/model/library_file.h"
#include "app/model/settings.h"
#include "app/panels/quote/pdf_preview.h"
#include "app/print/pdf/test_pdf.h"
#include "app/store/store.h"
#include "app/store/store_selectors.h"
#include "app/store/store_test_fixture.h"
#include "app/tooling/catalog.h"
#include "app/tooling/materials.h"
#include "app/ui/scaled_panel.h"
#include "app/ui/testing/stored_value_check.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using records::Point;
using records::Units;
using testing::RoadDriver;

// A window size, interface zoom, unit system and panel width.
struct Look {
  int width = 1280;
  int height = 800;
  double zoom = 1;
  Units units = Units::In;
  bool narrow = false;  // the narrowest panels the splitters allow

  QString name() const {
    return QStringLiteral("%1 px, zoom %2, %3, %4 panels")
        .arg(width)
        .arg(zoom)
        .arg(units == Units::In ? "inch" : "metric", narrow ? "narrowest" : "default");
  }
};

// The defaults first; then 1000, 1440 and 1920 px, with the zoom, the units
// and the panel widths turning by the state's number so that every state
// meets each of them once and the pairs differ from state to state.
std::vector<Look> looksFor(int state) {
  std::vector<Look> out{Look{}};
  const int widths[] = {1000, 1440, 1920};
  const int heights[] = {700, 900, 1080};
  const double zooms[] = {0.6, 1.3, 1};
  for (int r = 0; r < 3; ++r) {
    Look look;
    look.width = widths[r];
    look.height = heights[r];
    look.zoom = zooms[(r + state) % 3];
    look.units = (r + state) % 2 ? Units::Mm : Units::In;
    look.narrow = (r + state / 2) % 2 == 0;
    out.push_back(look);
  }
  return out;
}

// A print of one page with an outline, a bore and a title block; `material`
// is written in it when given.
QString writePrint(const QDir& dir, const QString& name, const std::string& material = {}, int pages = 1) {
  std::string content =
      "1 w 72 144 m 540 144 l 540 600 l 72 600 l h S 0.5 w 270 372 m 330 372 l S 300 342 m 300 402 l S "
      "BT /F1 18 Tf 72 700 Td (BRACKET) Tj ET BT /F1 10 Tf 300 120 Td (4.000) Tj ET";
  if (!material.empty()) content += " BT /F1 10 Tf 380 80 Td (MATERIAL: " + material + ") Tj ET";
  const std::string fonts = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  print::testing::PdfBuilder pdf;
  for (int i = 0; i < pages; ++i) pdf.page(content, fonts);
  const auto bytes = pdf.finish();
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<qint64>(bytes->size()));
  return path;
}

records::Feature path(std::vector<Point> points) {
  records::Feature f;
  f.page = 1;
  f.points = std::move(points);
  return f;
}

class LayoutLook : public ::testing::Test {
 protected:
  LayoutLook() { clock_.start(); }
  ~LayoutLook() override {
    if (road_ && window_ == &road_->window()) newAndOpen();
    const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::printf("[ layout ] %s: %d states, %d looks, %d value looks over %d widgets in %.1f s\n",
                qPrintable(name), states_, looks_, valueLooks_, valueWidgets_, clock_.elapsed() / 1000.0);
    EXPECT_TRUE(faults_.isEmpty()) << faults_.size() << " faults:\n" << faults_.join('\n').toStdString();
    EXPECT_TRUE(stale_.isEmpty()) << stale_.size() << " values not as stored:\n"
                                  << stale_.join('\n').toStdString();
  }

  // The window of a road: terms accepted, welcomed, an empty quote.
  RoadDriver& road() {
    if (!road_) road_ = std::make_unique<RoadDriver>(dir_.path());
    return *road_;
  }
  store::ProjectStore& store() { return road().app().store(); }
  QWidget& window() { return *window_; }
  void useWindow(QWidget* w) { window_ = w; }

  bool openPrint(const QString& name, const std::string& material = {}, int pages = 1) {
    return openPrints({name}, material, pages);
  }
  bool openPrints(const QStringList& names, const std::string& material = {}, int pages = 1) {
    window_ = &road().window();
    QStringList files;
    for (const QString& name : names) files << writePrint(QDir(dir_.path()), name, material, pages);
    return !files.contains(QString()) && road().openPrints(files);
  }

  // A mill part answered and scaled at 72 points to the inch.
  bool openMillPart(const QStringList& prints = {"bracket rev C.pdf"}) {
    if (!openPrints(prints)) return false;
    store().pickMachineType(records::MachineType::Mill);
    store().setCalibration(1, {72, 144}, {144, 144}, 1);
    store().setMode(store::Mode::Pan);
    RoadDriver::settle();
    return true;
  }

  // Looks at the window in one state, in each of its looks. `prepare` runs
  // after each look is set (folds to open, a popup to show).
  void look(const QString& state, const std::function<void()>& prepare = {}) {
    ++states_;
    for (const Look& l : looksFor(states_)) {
      apply(l);
      if (prepare) prepare();
      testing::openEveryFold(window_);
      settleLook();
      ++looks_;
      const QString name = QStringLiteral("%1 @ %2").arg(state, l.name());
      faults_ << ui::testing::describeAll(name, ui::testing::checkLayout(window_));
      if (!l.narrow) wholeInOperationPanel(name);
      // The looks switch the units: each shows what is stored in its own.
      values(name);
      shoot(name);
    }
    apply(Look{});
    dropDowns(state);
    changes(state);
  }

  // The operation panel at its first width is made to read whole (the
  // names in the left panel's lists are cut to its room): a text cut there
  // means the panel is laid out too tight.
  void wholeInOperationPanel(const QString& name) {
    if (!road_ || window_ != &road_->window()) return;
    if (QWidget* panel = road_->app().root().view(frame::Place::RightPanel))
      faults_ << ui::testing::describeAll(name, ui::testing::checkNothingCut(panel));
  }

  // Every drop-down in sight opens with all its options in sight, or as tall
  // as the window lets it.
  void dropDowns(const QString& state) {
    QList<QPointer<QComboBox>> boxes;
    for (QComboBox* box : window_->findChildren<QComboBox*>()) boxes << box;
    for (const QPointer<QComboBox>& box : boxes) {
      if (!box || !box->isVisible() || !box->isEnabled() || box->count() < 2) continue;
      // Opened as a user can: scrolled into sight, and not under a box
      // that covers the window.
      if (road_) road_->scrollIntoView(box);
      const QWidget* top = box->window();
      const QWidget* under = top->childAt(box->mapTo(top, box->rect().center()));
      if (under != box && !box->isAncestorOf(under)) continue;
      ui::testing::clickThrough(box);
      RoadDriver::settle();
      if (!box->view()->window()->isVisible()) continue;
      QAbstractItemView* view = box->view();
      QWidget* list = view->window();
      int rows = 0;
      for (int i = 0; i < box->count(); ++i)
        rows += view->visualRect(box->model()->index(i, box->modelColumn())).height();
      const bool whole = view->viewport()->height() >= rows;
      if (!whole && list->height() < window_->height() - 40) {
        faults_ << QStringLiteral("[%1] the drop-down \"%2\" opens %3 px tall for %4 px of options")
                       .arg(state,
                            box->accessibleName().isEmpty() ? box->currentText() : box->accessibleName())
                       .arg(list->height())
                       .arg(rows);
      }
      if (box) box->hidePopup();
      RoadDriver::settle();
    }
  }

  // Every value widget in sight against what is stored.
  void values(const QString& when) {
    RoadDriver::settle();
    stale_ << ui::testing::describeAll(when, ui::testing::checkStoredValues(window_));
    ++valueLooks_;
    valueWidgets_ += ui::testing::countStoredValues(window_);
  }

  // The changes a state can take and give back, each looked at: undo and
  // redo, another setup, another page and another part, and back.
  void changes(const QString& state) {
    if (!road_ || window_ != &road_->window()) return;
    store::ProjectStore& s = store();
    if (s.history().canUndo()) {
      s.undo();
      values(state + ", after undo");
      s.redo();
      values(state + ", after redo");
    }
    const std::string layer = s.state().activeLayerId;
    const records::Ref<records::Setup> active = store::activeSetup(s.state());
    for (const auto& setup : *s.state().setups) {
      if (setup == active || setup->layers->empty()) continue;
      s.selectLayer(setup->layers->front()->id);
      values(state + ", another setup");
      s.selectLayer(layer);
      values(state + ", its own setup again");
      break;
    }
    if (s.state().pageCount > 1) {
      const int page = s.state().page;
      s.setPage(page == 1 ? 2 : 1);
      road().waitForPage();
      values(state + ", another page");
      s.setPage(page);
      road().waitForPage();
      values(state + ", its own page again");
    }
    if (s.state().parts->size() > 1) {
      const std::string part = s.state().activePartId;
      const std::string other =
          s.state().parts->front().id == part ? s.state().parts->back().id : s.state().parts->front().id;
      road().app().session().switchPart(other);
      road().waitForPage();
      values(state + ", another part");
      road().app().session().switchPart(part);
      road().waitForPage();
      values(state + ", its own part again");
    }
  }

  // At the end of a road: a library imported, the quote saved, New, and the
  // saved quote opened again, each looked at.
  void newAndOpen() {
    model::LibraryFile library;
    library.company = "Second Shift Machining";
    library.terms = "Net 45. Prices hold for 60 days.";
    library.rates["shop"] = 120;
    store().importLibrary(library);
    values("after a library import");
    if (!road().click("Save quote")) {
      stale_ << "the quote could not be saved";
      return;
    }
    const QString saved = road().lastSaved();
    // New asks first only when the quote holds work.
    if (!road().click("New") || (road().button("Start new quote") && !road().click("Start new quote"))) {
      stale_ << "New could not start";
      return;
    }
    values("after New");
    if (!road().openQuote(saved)) {
      stale_ << "the saved quote did not open again";
      return;
    }
    values("after Open");
  }

  void apply(const Look& l) {
    if (road_ && window_ == &road_->window()) {
      store::ProjectStore& s = store();
      if (s.state().units != l.units) s.setUnits(l.units);
      if (s.state().uiZoom != l.zoom) s.zoomUi(l.zoom - s.state().uiZoom);
      const auto sizes =
          l.narrow ? store::PanelSizePatch{120, 150, 70}
                   : store::PanelSizePatch{model::defaultPanelSizes.left, model::defaultPanelSizes.right,
                                           model::defaultPanelSizes.bottom};
      s.setPanelSize(sizes);
    }
    window_->resize(l.width, l.height);
    settleLook();
  }

  // The layouts run, and the side panels, which take their new scale a
  // frame later, at the scale of their width, however long that frame takes.
  void settleLook() {
    RoadDriver::settle();
    const auto scaled = [this] {
      for (const ui::ScaledPanel* p : window_->findChildren<ui::ScaledPanel*>()) {
        const double want = ui::UiScale(p->width() / double(p->baseWidth())).factor();
        if (p->isVisible() && std::abs(want - p->scale().factor()) >= 0.01) return false;
      }
      return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(scaled, 10000)) << "a side panel kept its old scale";
    RoadDriver::settle();
  }

  void shoot(const QString& name) {
    const QByteArray dir = qgetenv("QUORREL_LAYOUT_SHOTS");
    if (dir.isEmpty()) return;
    QString file = name;
    file.replace(QRegularExpression("[^A-Za-z0-9.]+"), "_");
    const QDir out(QString::fromLocal8Bit(dir));
    window_->grab().save(out.filePath(file + ".png"));
    // The side panels whole, scrolled parts included, for a closer look.
    if (!road_ || window_ != &road_->window()) return;
    const std::pair<frame::Place, const char*> sides[] = {{frame::Place::LeftPanel, "left"},
                                                          {frame::Place::RightPanel, "right"}};
    for (const auto& [place, side] : sides) {
      auto* panel = qobject_cast<ui::ScaledPanel*>(road_->app().root().view(place));
      if (panel && panel->isVisible())
        panel->content()->grab().save(out.filePath(file + "_" + side + ".png"));
    }
    if (auto* quote = window_->findChild<QWidget*>("quoteContent"); quote && quote->isVisible())
      quote->grab().save(out.filePath(file + "_quote.png"));
  }

  QTemporaryDir dir_;
  std::unique_ptr<RoadDriver> road_;
  QWidget* window_ = nullptr;
  QStringList faults_;
  QStringList stale_;
  int states_ = 0;
  int looks_ = 0;
  int valueLooks_ = 0;
  int valueWidgets_ = 0;
  QElapsedTimer clock_;
};

// --- the first run and the frame --------------------------------------------------------

TEST_F(LayoutLook, FirstRunDialogsAndTheEmptyWindow) {
  ui::applyTheme(*qApp);
  MainWindow window;
  auto settings = std::make_unique<model::MemorySettings>();
  auto* app = new AppRoot(window, std::move(settings));
  window.setCentralWidget(app);
  window.resize(1280, 800);
  ASSERT_TRUE(ui::testing::showActive(&window));
  useWindow(&window);
  auto* terms = window.findChild<frame::TermsDialog*>();
  ASSERT_TRUE(terms && terms->isOpen());
  look("terms");
  ui::testing::findByAccessibleName<QPushButton>(terms, "Open-source notices")->click();
  look("notices");
  QTest::mouseClick(ui::testing::findByAccessibleName<QPushButton>(&window, "Back"), Qt::LeftButton);
  QTest::mouseClick(ui::testing::findByAccessibleName<QPushButton>(terms, "I accept"), Qt::LeftButton);
  look("welcome");
  QTest::mouseClick(ui::testing::findByAccessibleName<QPushButton>(&window, "Skip for now"), Qt::LeftButton);
  look("no print open");
  app->store().setNotice(
      "DWG files cannot be read. Save the drawing as DXF from your CAD system and import that.");
  look("a notice");
  app->store().setNotice(std::nullopt);
  app->store().setQuote([](records::QuoteSettings& q) { q.customer = "Acme"; });
  ui::testing::findByAccessibleName<QPushButton>(&window, "New")->click();
  look("a question");
  window.destroy();
}

// --- the material question ------------------------------------------------------------

TEST_F(LayoutLook, TheMaterialQuestion) {
  ASSERT_TRUE(openPrint("plate.pdf"));
  look("material question");
  road_.reset();
  ASSERT_TRUE(openPrint("bracket.pdf", "ALUMINUM 6061-T6"));
  ASSERT_TRUE(store().state().printFacts && store().state().printFacts->material);
  look("material question, read from the print");
}

// --- the operation panel of every kind of layer -------------------------------------------

TEST_F(LayoutLook, MillOperations) {
  ASSERT_TRUE(openMillPart());
  look("face layer, nothing traced");
  const std::vector<Point> outline{{100, 200}, {400, 200}, {400, 500}, {100, 500}, {100, 200}};
  for (const char* kind : {"contour", "pocket", "slot", "chamfer", "perimeter"}) {
    store().addOperation(kind);
    store().addFeature(path(outline));
    store().updateLayer([](records::Layer& l) {
      l.totalDepth = 0.375;
      l.depthPerPass = 0.125;
    });
    look(QStringLiteral("%1 layer").arg(kind));
  }
  store().setMode(store::Mode::MillProfile);
  look("tracing a profile");
  // A circle's diameter typed: the size box in each look's units.
  store().setPathShape(store::PathShape::Circle);
  store().setMode(store::Mode::Draw);
  road().clickPage({250, 350});
  look("typing a circle's diameter");
  store().setMode(store::Mode::Pan);
}

TEST_F(LayoutLook, HoleOperations) {
  ASSERT_TRUE(openMillPart());
  const std::vector<Point> holes{{150, 250}, {250, 250}, {350, 250}, {150, 350}};
  store().addOperation("drill", *tooling::findCatalogTool("drill:f16"));
  store().addHolePoints(1, holes);
  store().updateLayer([](records::Layer& l) { l.holeDepth = 2; });
  look("drill layer, deeper than 4 diameters");
  store().updateLayer([](records::Layer& l) { l.drillCycle = records::DrillCycle::G83; });
  look("drill layer, pecking");
  store().setMode(store::Mode::Draw);
  look("picking holes");
  // A new drill's holes picked: the depth question, in each look's units.
  store().addOperation("drill", *tooling::findCatalogTool("drill:f16"));
  store().setMode(store::Mode::Draw);
  road().clickPage({450, 450});
  road().key(Qt::Key_Return);
  look("the depth question");
  // A depth refused says why under the box.
  ASSERT_TRUE(road().type("DepthValue", "0,,5", true));
  look("the depth question, a depth refused");
  road().key(Qt::Key_Escape);
  // A hole picked at the foot of the print in sight: the question stays
  // whole inside the print.
  auto* canvas = window().findChild<canvas::PrintCanvas*>();
  ASSERT_TRUE(canvas);
  store().addOperation("drill", *tooling::findCatalogTool("drill:f16"));
  store().setMode(store::Mode::Draw);
  RoadDriver::settle();
  road().clickPage(canvas->controller().transform().toPage({300, canvas->height() - 12.0}));
  road().key(Qt::Key_Return);
  look("the depth question, a hole at the foot of the view");
  store().setMode(store::Mode::Pan);
  for (const char* kind : {"spot", "ream", "countersink"}) {
    store().addOperation(kind);
    store().addHolePoints(1, holes);
    look(QStringLiteral("%1 layer").arg(kind));
  }
  store().addTappedHole();
  store().addHolePoints(1, holes);
  look("tapped hole layer");
  store().addPort();
  look("port layer");
  store().addOperation("drill");
  store().updateLayer([](records::Layer& l) { l.holeCount = 12; });
  look("drill layer, holes counted");
}

TEST_F(LayoutLook, LatheOperations) {
  ASSERT_TRUE(openPrint("shaft.pdf"));
  store().pickMachineType(records::MachineType::Lathe);
  store().setCalibration(1, {72, 144}, {144, 144}, 1);
  store().setMode(store::Mode::Pan);
  look("lathe, no centerline");
  store().setCenterline(1, {100, 300}, {400, 300});
  store().setSpindle(records::Spindle::Main);
  look("lathe, centerline set");
  store().addOperation("l-od");
  store().setLatheStock(records::StockBox{{400, 300}, {256, 228}, {}});
  store().updateLathe([](records::LatheOp& op) {
    op.profile = std::vector<Point>{{400, 250}, {340, 250}, {330, 240}, {270, 240}};
  });
  look("turn OD layer, bar stock");
  // The bar drawn again: its form, in each look's units.
  store().setMode(store::Mode::LatheStock);
  road().clickPage({400, 300});
  road().clickPage({250, 230});
  look("bar form");
  store().setMode(store::Mode::Pan);
  for (const char* kind : {"l-face", "l-bore", "l-groove", "l-thread", "l-cutoff", "l-drill"}) {
    store().addOperation(kind);
    look(QStringLiteral("%1 layer").arg(kind));
  }
  // The last roughing layer's finishing pass.
  const auto setup = store::activeSetup(store().state());
  store().selectLayer((*setup->layers)[1]->id);
  look("finish layer");
  store().selectLayer((*setup->layers)[2]->id);
  store().setStockOutline({{400, 300}, {400, 240}, {330, 230}, {256, 230}, {256, 300}}, Point{400, 300},
                          false);
  look("shaped stock");
}

// --- tools and machines -------------------------------------------------------------------

TEST_F(LayoutLook, SavedAndUnsavedToolsAndMachines) {
  ASSERT_TRUE(openMillPart());
  store().addOperation("pocket");
  store().saveTool();
  look("saved tool");
  // A name that is in no list: the list says so.
  QLineEdit* name = road().box("Tool name");
  ASSERT_TRUE(name);
  look("tool list, nothing matches", [&] {
    road().scrollIntoView(name);
    ui::testing::typeInto(name, "zz no such tool");
    RoadDriver::settle();
  });
  QTest::keyClick(name, Qt::Key_Escape);
  store().updateTool([](records::Tool& t) { t.type = records::ToolType::Custom; });
  look("custom tool");
  store().saveMachine();
  look("saved machine");
  store().deleteSavedMachine(store::activeSetup(store().state())->machine.id);
  look("unsaved machine");
}

// --- stock ------------------------------------------------------------------------------------

TEST_F(LayoutLook, MillStock) {
  ASSERT_TRUE(openPrint("housing.pdf", {}, 3));
  store().pickMachineType(records::MachineType::Mill);
  look("three pages, none scaled");
  store().setMode(store::Mode::Calibrate);
  RoadDriver::settle();
  road().clickPage({72, 144});
  road().clickPage({288, 144});
  look("scale dialog");
  road().key(Qt::Key_Escape);
  store().setCalibration(1, {72, 144}, {144, 144}, 1);
  store().addView(1, {300, 300}, {500, 500}, {320, 400}, {420, 400}, 0.5);
  store().setMode(store::Mode::Pan);
  look("stock step, a detail view");
  // The first box asks its size on the print.
  store().setMode(store::Mode::SkBox);
  RoadDriver::settle();
  road().clickPage({90, 160});
  road().clickPage({520, 580});
  look("stock size form");
  road().key(Qt::Key_Escape);
  RoadDriver::settle();
  look("a box selected");
  store().addSketch(1, store::testing::boxShape({60, 130}, {90, 150}));
  records::SketchShape line;
  line.kind = records::ShapeKind::Line;
  line.a = {80, 620};
  line.b = {400, 620};
  store().addSketch(1, line);
  look("a line selected");
  records::SketchShape a = store::testing::boxShape({50, 50}, {120, 100});
  records::SketchShape b = store::testing::boxShape({60, 60}, {110, 90});
  store().addSketchGroup(1, {a, b});
  store().selectSketch((*store().state().sketch).back()->id);
  look("an imported outline selected");
  store().setMode(store::Mode::SkDim);
  look("position tool");
  // A print point, then the first box's left edge: the distance; the same
  // edge twice: the size; each in each look's units.
  road().clickPage({30, 700});
  road().clickPage({90, 400});
  look("stock distance dialog");
  road().key(Qt::Key_Escape);
  road().clickPage({90, 400});
  road().clickPage({90, 420});
  look("stock size dialog");
  road().key(Qt::Key_Escape);
}

// --- setups, the table and the library --------------------------------------------------------

TEST_F(LayoutLook, SetupsTheTableAndTheLibrary) {
  ASSERT_TRUE(openMillPart());
  store().addOperation("drill");
  store().addHolePoints(1, {{150, 250}, {250, 250}});
  store().addLayer(store::activeSetup(store().state())->id);
  store().renameSetup(store::activeSetup(store().state())->id, "Op 10 first side");
  store().addSetup(records::MachineType::Mill);
  store().addOperation("pocket");
  store().addFeature(path({{100, 200}, {400, 200}, {400, 500}, {100, 500}, {100, 200}}));
  store().updateLayer([](records::Layer& l) { l.totalDepth = 0.5; });
  store::SetupQuotePatch patch;
  patch.cycleAdjustPct = std::optional<double>(120);
  store().patchSetupQuote(store::activeSetup(store().state())->id, patch);
  store().addSetup(records::MachineType::Lathe);
  store().setBottomTab(store::BottomTab::Ops);
  look("three setups");
  store().setLibraryOpen(true);
  // The most a library holds, with a materials table of its own: the
  // longest counts in the title bar.
  model::LibraryFile most;
  for (std::size_t i = 0; i < model::kMaxLibraryTools; ++i) {
    records::Tool t;
    t.id = "tool-" + std::to_string(i);
    t.name = "Drill " + std::to_string(i);
    t.type = records::ToolType::Drill;
    t.diameter = 0.01 + 0.001 * static_cast<double>(i);
    t.flutes = 2;
    t.saved = true;
    most.tools.push_back(t);
  }
  for (std::size_t i = 0; i < model::kMaxLibraryMachines; ++i) {
    records::Machine m;
    m.id = "machine-" + std::to_string(i);
    m.name = "Mill " + std::to_string(i);
    most.machines.push_back(m);
  }
  const auto builtin = tooling::builtinMaterials();
  most.materials = std::vector<records::Material>(builtin.begin(), builtin.end());
  store().importLibrary(most);
  look("library, the most it holds");
  // A file refused: its name and the refusal share the bar with the
  // introduction.
  const QString refused =
      QDir(dir_.path()).filePath("library_backup_from_the_old_office_computer_of_the_shop.json");
  QFile file(refused);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("not a library") > 0);
  file.close();
  ASSERT_TRUE(road().offerFile(refused) && road().click("Import library file"));
  auto* message = ui::testing::findByAccessibleName<QLabel>(&window(), "Library message");
  ASSERT_TRUE(message && message->text().endsWith(" is not a Quorrel library file.")) << "no refusal shown";
  look("library, a file refused");
  store().setLibraryOpen(false);
}

// --- the quote --------------------------------------------------------------------------------

TEST_F(LayoutLook, TheQuoteTheReviewAndThePreview) {
  // Two parts: the tabs, and the note that both PDFs cover them.
  ASSERT_TRUE(openMillPart({"bracket rev C.pdf", "plate.pdf"}));
  store().addOperation("drill");
  store().addHolePoints(1, {{150, 250}, {250, 250}, {350, 250}});
  store().updateLayer([](records::Layer& l) { l.holeDepth = 0.5; });
  store().addOperation("pocket");
  store().addFeature(path({{100, 200}, {400, 200}, {400, 500}, {100, 500}, {100, 200}}));
  store().updateLayer([](records::Layer& l) { l.totalDepth = 0.5; });
  store().setBottomTab(store::BottomTab::Quote);
  look("quote tab, before the review");
  // Long values typed and left: each box reads from its start.
  ASSERT_TRUE(road().type("Outside work per part", "1234567.125"));
  ASSERT_TRUE(road().type("Lot sizes", "1, 10, 25, 100, 1000"));
  ASSERT_TRUE(road().type("Customer", "Acme"));
  look("quote tab, long values typed");
  store().setQuote([](records::QuoteSettings& q) {
    q.customer = "Acme Tool & Die";
    q.partNo = "AB-100";
    q.description = "Bracket, anodized";
    q.quoteNo = "Q-2207";
    q.leadTime = "4 weeks after order";
    q.shipping = "FOB Origin";
    q.materialCost = 12.5;
    q.toolingCost = 400;
    q.toolingSeparate = true;
    q.lots = {1, 10, 50, 250};
  });
  store().setReviewOpen(true);
  RoadDriver::settle();
  QWidget* review = road().app().root().view(frame::Place::ReviewDialog);
  ASSERT_TRUE(review);
  ASSERT_TRUE(road().type("Setup 1 shop rate per hour", "95", false, review));
  look("review");
  ASSERT_TRUE(road().tick("These times and settings look right to me.", review));
  look("review, ticked");
  store().setReviewOpen(false);
  look("quote tab, after the review");
  store().requestReport(store::ReportKind::Customer);
  panels::quote::PdfPreview* preview = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* p : window().findChildren<panels::quote::PdfPreview*>()) {
          if (p->isOpen()) preview = p;
        }
        return preview && preview->shownPages() > 0;
      },
      20000));
  look("preview");
  preview->closePreview();
}

}  // namespace
}  // namespace quorrel::host
