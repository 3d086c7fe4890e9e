// The main road through the real window with the real print reader: a print
// opened, scaled, stocked, traced, tooled and priced, saved as both quote
// PDFs and a quote file, and the quote file reopened in a fresh window.
// With QUORREL_SCREENSHOT naming a PNG file, the priced window is saved there,
// its operations table shown; with QUORREL_QUOTE_SCREENSHOT, its Quote tab.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/canvas/qt/print_canvas.h"
#include "app/frame/print_session.h"
#include "app/frame/root_view.h"
#include "app/model/settings.h"
#include "app/panels/quote/pdf_preview.h"
#include "app/print/pdf/pdf_reader.h"
#include "app/store/store.h"
#include "app/store/store_hub.h"
#include "app/store/store_selectors.h"
#include "app/ui/overlay.h"
#include "app/ui/testing/widget_testing.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/gripper_road.h"
#include "src/lib/testing/key_road.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using testing::GripperRoad;
using testing::KeyRoad;
using testing::priceTable;
using testing::RoadDriver;
using testing::rowOf;
namespace facts = testing::pagefacts;
using ui::testing::findByAccessibleName;

// Waits for the open document preview to draw, downloads it and closes it;
// the saved path, or nothing when a step failed.
QString downloadPreview(RoadDriver& road) {
  panels::quote::PdfPreview* preview = nullptr;
  const bool drawn = QTest::qWaitFor(
      [&] {
        for (auto* p : road.window().findChildren<panels::quote::PdfPreview*>()) {
          if (p->isOpen()) preview = p;
        }
        return preview && preview->shownPages() > 0;
      },
      20000);
  if (!drawn || !road.click("Download PDF", preview) || !preview->savedLabel()->isVisible()) return {};
  const QString saved = road.lastSaved();
  return road.click("Close", preview) ? saved : QString();
}

// A layer as the quote file must give it back.
struct LayerFacts {
  std::string name;
  std::string tool;
  double diameter = 0;
  double totalDepth = 0;
  double holeDepth = 0;
  std::vector<std::vector<records::Point>> paths;
  friend bool operator==(const LayerFacts&, const LayerFacts&) = default;
};

std::vector<LayerFacts> layerFacts(const store::State& st) {
  std::vector<LayerFacts> out;
  for (const auto& setup : *st.setups) {
    for (const auto& l : *setup->layers) {
      LayerFacts f{l->name, l->tool.name, l->tool.diameter, l->totalDepth, l->holeDepth, {}};
      for (const auto& feature : *l->features) f.paths.push_back(feature->points);
      out.push_back(std::move(f));
    }
  }
  return out;
}

// Every setup's cycle minutes, then every layer's.
std::vector<double> timesOf(RoadDriver& road) {
  std::vector<double> out;
  const auto timings = road.app().hub().setupTimings();
  for (const auto& s : *timings) out.push_back(s.totalMin);
  for (const auto& s : *timings) {
    for (const auto& l : s.layers) out.push_back(l.totalTimeMin);
  }
  return out;
}

// Every text run of every page of a PDF file, as MuPDF reads them.
std::string pdfText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  auto blob = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  print::PdfEngine engine;
  auto opened = engine.open(blob);
  if (!opened.document) return {};
  std::string out;
  for (int p = 1; p <= opened.document->pageCount(); ++p) {
    const auto page = engine.render(*opened.document, p);
    for (const auto& t : page.page.text) out += t.str + "\n";
  }
  return out;
}

std::size_t pointCount(const records::Layer& layer) {
  std::size_t n = 0;
  for (const auto& f : *layer.features) n += f->points.size();
  return n;
}

TEST(MainRoad, AMillPartFromPrintToBothQuotePdfsAndBack) {
  QTemporaryDir dir;
  QString customerPdf, shopPdf, quoteFile;
  std::vector<LayerFacts> layers;
  std::vector<double> times;
  QStringList prices, lotTotals, eachPrices;
  {
    RoadDriver road(dir.path());
    ASSERT_TRUE(road.openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/") + testing::kGripperPrint}));
    const store::ProjectStore& store = road.app().store();
    const print::PageRender& page = road.page();

    ASSERT_EQ(testing::priceGripper(road), "");
    // What the road left: "Mill" confirmed the material too; every hole of
    // the callout's size drilled to depth; the pocket closed, at its depth.
    EXPECT_TRUE(store.state().quote->materialOk.value_or(false));
    const auto hole = facts::holeOfCount(page, *facts::largestCircle(page)->circle, 4);
    const records::Setup& setup = *store.state().setups->front();
    ASSERT_EQ(setup.layers->size(), 2u);
    const records::Layer& holes = *setup.layers->at(0);
    const records::Layer& pocket = *setup.layers->at(1);
    EXPECT_EQ(pointCount(holes), facts::circlesOfRadius(page, hole->r).size());
    EXPECT_EQ(pointCount(holes), 4u);
    // The scale came from those holes: the rim is drawn at full size, 70.5 mm
    // across as its dimension says.
    EXPECT_NEAR(store.state().calibrations->at(1).ppi, 72, 0.05);
    EXPECT_DOUBLE_EQ(holes.holeDepth, GripperRoad::kHoleDepthMm / 25.4);
    ASSERT_EQ(pocket.features->size(), 1u);
    EXPECT_TRUE(pocket.features->front()->closed.value_or(false));
    EXPECT_DOUBLE_EQ(pocket.totalDepth, GripperRoad::kPocketDepthMm / 25.4);
    EXPECT_EQ(pocket.tool.diameter, 0.25);
    EXPECT_EQ(store.state().sketch->size(), 1u);
    EXPECT_EQ(store.state().quote->lots, (std::vector<double>{10, 50}));

    // Both documents downloaded from their previews.
    QWidget* review = findByAccessibleName(&road.window(), "Review before pricing");
    ASSERT_TRUE(road.click("Customer PDF \u25b8", review));
    customerPdf = downloadPreview(road);
    // The shop copy with its dollars.
    ASSERT_TRUE(road.tick("Show dollars on the shop copy"));
    ASSERT_TRUE(store.state().quote->shopDollars.value_or(false));
    ASSERT_TRUE(road.click("Preview shop PDF"));
    shopPdf = downloadPreview(road);
    // scripts/screenshot takes the window here: traced, priced, both PDFs out.
    store::ProjectStore& live = road.app().store();
    if (const QByteArray to = qgetenv("QUORREL_QUOTE_SCREENSHOT"); !to.isEmpty()) {
      // The Quote tab after the review, the table raised to show it whole.
      road.window().resize(1280, 900);
      live.setPanelSize({{}, {}, 560});
      RoadDriver::settle(200);
      for (QScrollArea* area : road.window().findChildren<QScrollArea*>()) {
        if (!area->findChild<QWidget*>("priceTable")) continue;
        area->verticalScrollBar()->setValue(0);
        area->horizontalScrollBar()->setValue(0);
      }
      RoadDriver::settle(200);
      ASSERT_TRUE(road.window().grab().save(QString::fromLocal8Bit(to)));
      live.setPanelSize({{}, {}, model::defaultPanelSizes.bottom});
      road.window().resize(1280, 800);
    }
    if (const QByteArray to = qgetenv("QUORREL_SCREENSHOT"); !to.isEmpty()) {
      // The operations and their times under the traced print.
      live.setBottomTab(store::BottomTab::Ops);
      RoadDriver::settle(200);
      ASSERT_TRUE(road.window().grab().save(QString::fromLocal8Bit(to)));
      live.setBottomTab(store::BottomTab::Quote);
      RoadDriver::settle();
    }
    EXPECT_TRUE(customerPdf.endsWith("Q-1019_quote.pdf"));
    EXPECT_TRUE(shopPdf.endsWith("Q-1019_shop_copy.pdf"));
    road.key(Qt::Key_S, Qt::ControlModifier);
    quoteFile = road.lastSaved();
    ASSERT_TRUE(quoteFile.endsWith(".qplan") && QFile::exists(quoteFile));

    // What the quote holds, as the window shows it and as the store keeps it.
    layers = layerFacts(store.state());
    times = timesOf(road);
    prices = priceTable(road);
    ASSERT_EQ(layers.size(), 2u);
    ASSERT_GT(times.front(), 0);
    lotTotals = rowOf(prices, "Lot total");
    eachPrices = rowOf(prices, "Price per part");
    ASSERT_EQ(lotTotals.size(), 2);
    for (const QString& price : lotTotals + eachPrices)
      EXPECT_TRUE(price.startsWith("$")) << qPrintable(price);

  }  // the first window closes

  // A fresh window opens the quote file: the same layers, times and prices.
  QTemporaryDir dir2;
  RoadDriver again(dir2.path());
  ASSERT_TRUE(again.openQuote(quoteFile));
  EXPECT_EQ(layerFacts(again.app().store().state()), layers);
  EXPECT_EQ(timesOf(again), times);
  ASSERT_TRUE(again.click("Quote"));  // the tab is made when first shown
  EXPECT_EQ(priceTable(again), prices);

  // Both documents read back with those prices.
  const std::string customerText = pdfText(customerPdf);
  const std::string shopText = pdfText(shopPdf);
  for (const QString& price : lotTotals + eachPrices) {
    EXPECT_NE(customerText.find(price.toStdString()), std::string::npos) << qPrintable(price);
  }
  for (const QString& price : eachPrices) {
    EXPECT_NE(shopText.find(price.toStdString()), std::string::npos) << qPrintable(price);
  }
  EXPECT_NE(customerText.find("UR10-29.20"), std::string::npos);
  EXPECT_NE(shopText.find("Gripper cam adapter"), std::string::npos);
}

// The Gripper road with the keyboard wherever there is a key for the step:
// Tab to a control, Space or Enter on buttons, the Enter walk through the
// quote; the print itself is clicked. Empty when every step went through.
std::string priceGripperByKeys(RoadDriver& road, KeyRoad& keys) {
  const store::ProjectStore& store = road.app().store();
  const print::PageRender& page = road.page();
  QWidget* w = &road.window();
  const auto state = [&]() -> const store::State& { return store.state(); };

  QWidget* ask = findByAccessibleName(w, "Material and machine");
  if (!ask || !keys.tabTo("Material", ask)) return "the material";
  keys.type("Alu");
  if (!keys.tabTo("Mill", ask)) return "Mill";
  keys.key(Qt::Key_Space);
  RoadDriver::settle(50);
  if (state().materialId != "aluminum" || state().mode != store::Mode::Calibrate) return "Mill, of aluminum";

  const geometry::PrintCircle rim = *facts::largestCircle(page)->circle;
  const auto hole = facts::holeOfCount(page, rim, 4);
  if (!hole || !keys.tabTo("Metric")) return "Metric";
  keys.key(Qt::Key_Space);
  if (!keys.tabTo("A circle")) return "A circle";
  keys.key(Qt::Key_Space);
  keys.clickPrint({hole->c.x + hole->r, hole->c.y});
  keys.type(QString::number(GripperRoad::kHoleMm));
  keys.key(Qt::Key_Return);
  if (state().calibrations->count(1) == 0 || state().mode != store::Mode::SkBox) return "the scale";

  // The stock box, its size typed: Tab between the two sizes, Enter.
  keys.clickPrint({rim.c.x - rim.r - 4, rim.c.y - rim.r - 4});
  keys.clickPrint({rim.c.x + rim.r + 4, rim.c.y + rim.r + 4});
  for (const char* side : {"StockLength", "StockWidth"}) {
    auto* size = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!size || size->objectName() != side) return "the stock size";
    keys.type(QString::number(std::ceil(size->text().toDouble() / 5) * 5));
    keys.key(side[5] == 'W' ? Qt::Key_Return : Qt::Key_Tab);
  }

  // The drill from its size, every hole of that size, and their depth. The
  // add bar is drawn above the left panel, which comes before the print: back
  // up to it.
  if (!keys.tabTo("Drill", nullptr, true)) return "Drill";
  keys.key(Qt::Key_Return);
  keys.type(QString::number(GripperRoad::kHoleMm));
  keys.key(Qt::Key_Return);
  if (state().mode != store::Mode::Draw || !keys.tabTo("All this size")) return "the drill";
  keys.key(Qt::Key_Space);
  keys.clickPrint({hole->c.x + hole->r, hole->c.y});
  keys.key(Qt::Key_Return);
  keys.type(QString::number(GripperRoad::kHoleDepthMm));
  keys.key(Qt::Key_Return);

  // The pocket: F follows, one click takes it whole, Enter asks the depth.
  const auto pocket = facts::straightOutlineInside(page, rim, facts::largestCircle(page)->w);
  if (!pocket || !keys.tabTo("Pocket", nullptr, true)) return "Pocket";
  keys.key(Qt::Key_Space);
  keys.key(Qt::Key_F);
  keys.clickPrint({(pocket->x0 + pocket->x1) / 2, pocket->y0});
  keys.key(Qt::Key_Return);
  keys.type(QString::number(GripperRoad::kPocketDepthMm));
  keys.key(Qt::Key_Return);
  if (!store::activeLayer(state())->depthSet.value_or(false)) return "the pocket depth";
  // Its cutter: the list narrowed by the size, the arrow keys to the row.
  if (!keys.tabTo("Tool name")) return "Tool name";
  keys.type("1/4");
  auto* list = findByAccessibleName<QListWidget>(w, "Tool list");
  for (int i = 0; list && i < 40; ++i) {
    if (list->currentItem() && list->currentItem()->text().contains("1/4\" end mill")) break;
    keys.key(Qt::Key_Down);
  }
  keys.key(Qt::Key_Return);
  if (store::activeLayer(state())->tool.diameter != 0.25) return "the end mill";

  // The quote: Enter walks from one open field to the next.
  const QString rate = QString::fromStdString(store::activeSetup(state())->name) + " shop rate per hour";
  return keys.quote({{"Customer", "Acme Robotics"},
                     {"Part number", "UR10-29.20"},
                     {"Description", "Gripper cam adapter"},
                     {"Quote number", "Q-1019"},
                     {"Lead time", "3"},
                     {"Shipping", "FOB Origin"},
                     {"Material cost per part", "14.50"},
                     {rate, "95"}},
                    "10, 50");
}

TEST(MainRoad, TheGripperRoadByKeyboardPricesAsTheMouseRoad) {
  const QString print = QStringLiteral(QUORREL_FIXTURES_DIR "/") + testing::kGripperPrint;
  QStringList byMouse;
  {
    QTemporaryDir dir;
    RoadDriver road(dir.path());
    ASSERT_TRUE(road.openPrints({print}));
    ASSERT_EQ(testing::priceGripper(road), "");
    byMouse = priceTable(road);
  }
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  ASSERT_TRUE(road.openPrints({print}));
  KeyRoad keys(road);
  const std::string stalled = priceGripperByKeys(road, keys);
  keys.printTabs("the Gripper mill");
  ASSERT_EQ(stalled, "");
  // Each step takes the presses it takes today, give or take one: a Tab
  // order that sends a step the long way round, or skips controls, fails
  // here.
  EXPECT_EQ(keys.tabsOutside({{"Material", 0},
                              {"Mill", 1},
                              {"Metric", 34},
                              {"A circle", 35},
                              {"Drill (Shift+Tab)", 18},
                              {"All this size", 19},
                              {"Pocket (Shift+Tab)", 19},
                              {"Tool name", 13},
                              {"Next step", 49},
                              {"Lot sizes (Shift+Tab)", 12},
                              {"Review quote", 12},
                              {"These times and settings look right to me.", 12}}),
            "");
  EXPECT_EQ(road.app().store().state().quote->lots, (std::vector<double>{10, 50}));
  ASSERT_EQ(rowOf(byMouse, "Lot total").size(), 2);
  EXPECT_EQ(priceTable(road), byMouse);
}

TEST(MainRoad, ALatheOnAPicturePrintTimedAndPriced) {
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  const store::ProjectStore& store = road.app().store();
  ASSERT_TRUE(road.openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/prints/Candle_holder.jpg")}));
  const print::PageRender& page = road.page();
  ASSERT_TRUE(page.lines.empty());  // a picture: only its pixels to go by

  QWidget* ask = findByAccessibleName(&road.window(), "Material and machine");
  ASSERT_TRUE(ask && ask->isVisible());
  ASSERT_TRUE(road.click("Lathe", ask));
  ASSERT_TRUE(road.click("Metric"));
  ASSERT_EQ(store.state().mode, store::Mode::Calibrate);

  // The side view, left of the page's middle: the body's two edges across
  // its middle are the "Ø38" below it, and its axis runs down between them.
  const double w = page.width, h = page.height;
  const auto across = facts::darkEnds(page, {0.17 * w, 0.46 * h}, {0.44 * w, 0.46 * h});
  ASSERT_TRUE(across);
  const double left = across->first.x, right = across->second.x, axis = (left + right) / 2;
  const auto down =
      facts::darkEnds(page, {axis + 0.3 * (right - axis), 0.37 * h}, {axis + 0.3 * (right - axis), 0.56 * h});
  ASSERT_TRUE(down);
  const double top = down->first.y, bottom = down->second.y;
  road.clickPage({left, 0.46 * h});
  road.clickPage({right, 0.46 * h});
  ASSERT_TRUE(road.type("ScaleValue", "38", true));
  ASSERT_GT(store.state().calibrations->count(1), 0u);
  const double mm = store.state().calibrations->at(1).ppi / 25.4;

  // The centerline, then the bar from it out past the body.
  ASSERT_EQ(store.state().mode, store::Mode::LatheCenter);
  road.clickPage({axis, top - 3 * mm});
  road.clickPage({axis, bottom + 3 * mm});
  ASSERT_EQ(store.state().mode, store::Mode::LatheStock);
  road.clickPage({axis, top - 1 * mm});
  road.clickPage({right + 2 * mm, bottom + 1 * mm});
  EXPECT_EQ(store.state().mode, store::Mode::Pan);

  // Turned outside, rough and finish, on a profile traced down the side.
  ASSERT_TRUE(road.click("Turn OD"));
  ASSERT_EQ(store.state().mode, store::Mode::LatheProfile);
  ASSERT_TRUE(road.click("Line (L)"));
  // Down the side from the start face, then in to the groove at the foot,
  // zoomed in there: its step is a millimetre.
  road.clickPage({right, top});
  const records::Point groove{right, bottom - 5 * mm};
  road.wheelPage(groove, 10);
  for (records::Point p :
       {groove, records::Point{right - mm, groove.y}, records::Point{right - mm, bottom}}) {
    road.clickPage(p);
  }
  road.key(Qt::Key_Return);

  EXPECT_EQ(store.state().mode, store::Mode::Pan);

  // The face the bar drawing gave, and the pair: each layer timed.
  const records::Setup& setup = *store.state().setups->front();
  ASSERT_EQ(setup.machine.type, records::MachineType::Lathe);
  ASSERT_EQ(setup.layers->size(), 3u);
  // The profile is traced once, on the roughing layer; the finish follows it.
  const auto& rough = *setup.layers->at(1);
  ASSERT_TRUE(rough.lathe && rough.lathe->profile);
  EXPECT_EQ(rough.lathe->profile->size(), 4u);
  std::vector<std::string> names;
  for (const auto& l : *setup.layers) names.push_back(l->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Face", "OD rough", "OD finish"}));
  const auto timings = road.app().hub().setupTimings();
  for (const auto& layer : timings->front().layers) EXPECT_GT(layer.totalTimeMin, 0);

  // Priced.
  ASSERT_EQ(testing::fillQuote(road), "");
  const QStringList totals = rowOf(priceTable(road), "Lot total");
  ASSERT_EQ(totals.size(), 2);
  for (const QString& price : totals) EXPECT_TRUE(price.startsWith("$")) << qPrintable(price);
}

// The names on the part tabs, left to right.
QStringList partTabs(RoadDriver& road) {
  QWidget* tabs = findByAccessibleName(&road.window(), "Parts in this quote");
  std::vector<std::pair<int, QString>> found;
  for (auto* b : tabs->findChildren<QPushButton*>()) {
    const QString name = b->accessibleName();
    if (!b->isVisible() || !name.startsWith("Remove ") || !name.endsWith(" from the quote")) continue;
    found.emplace_back(b->mapTo(tabs, QPoint()).x(), name.mid(7, name.size() - 7 - 15));
  }
  std::sort(found.begin(), found.end());
  QStringList out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

TEST(MainRoad, ThreePrintsDroppedWorkedSwitchedSavedAndReopened) {
  QTemporaryDir dir;
  const QString prints = QStringLiteral(QUORREL_FIXTURES_DIR "/prints/");
  QString quoteFile;
  double gripperWidth = 0;
  {
    RoadDriver road(dir.path());
    const store::ProjectStore& store = road.app().store();
    ASSERT_TRUE(road.dropFiles({prints + "Gripper.PDF", prints + "Halter.PDF", prints + "Aufspannung.PDF"}));
    ASSERT_EQ(partTabs(road), (QStringList{"Gripper", "Halter", "Aufspannung"}));
    // The first print dropped is the one shown.
    EXPECT_EQ(store.state().pdfName, "Gripper.PDF");
    gripperWidth = road.page().width;

    // Work the second part: its machine, and a pocket with its depth.
    ASSERT_TRUE(road.click("Halter"));
    ASSERT_TRUE(road.waitForPage());
    EXPECT_EQ(store.state().pdfName, "Halter.PDF");
    QWidget* ask = findByAccessibleName(&road.window(), "Material and machine");
    ASSERT_TRUE(ask && ask->isVisible());
    ASSERT_TRUE(road.click("Mill", ask));
    ASSERT_TRUE(road.click("Pocket"));
    ASSERT_TRUE(
        road.type("Total depth", "0.3", true, findByAccessibleName(&road.window(), "This operation")));
    EXPECT_DOUBLE_EQ(store::activeLayer(store.state())->totalDepth, 0.3);

    // Away and back: each part keeps its own print and work.
    ASSERT_TRUE(road.click("Aufspannung"));
    ASSERT_TRUE(road.waitForPage());
    EXPECT_EQ(store.state().pdfName, "Aufspannung.PDF");
    EXPECT_NE(store::activeLayer(store.state())->op, "pocket");
    ASSERT_TRUE(road.click("Halter"));
    ASSERT_TRUE(road.waitForPage());
    EXPECT_EQ(store::activeLayer(store.state())->op, "pocket");

    road.key(Qt::Key_S, Qt::ControlModifier);
    quoteFile = road.lastSaved();
    ASSERT_TRUE(QFile::exists(quoteFile));
  }

  RoadDriver again(dir.path());
  const store::ProjectStore& store = again.app().store();
  ASSERT_TRUE(again.openQuote(quoteFile));
  ASSERT_EQ(partTabs(again), (QStringList{"Gripper", "Halter", "Aufspannung"}));
  ASSERT_TRUE(again.click("Halter"));
  ASSERT_TRUE(again.waitForPage());
  EXPECT_EQ(store.state().pdfName, "Halter.PDF");
  EXPECT_EQ(store::activeLayer(store.state())->op, "pocket");
  EXPECT_DOUBLE_EQ(store::activeLayer(store.state())->totalDepth, 0.3);
  ASSERT_TRUE(again.click("Gripper"));
  ASSERT_TRUE(again.waitForPage());
  EXPECT_EQ(store.state().pdfName, "Gripper.PDF");
  EXPECT_DOUBLE_EQ(again.page().width, gripperWidth);
}

}  // namespace
}  // namespace quorrel::host
