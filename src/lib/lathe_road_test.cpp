// A lathe part with a second setup on the mill, by keyboard wherever there
// is a key for the step: Tab to each control, Space or Enter on buttons,
// sizes typed, the Enter walk through the quote; the print itself is pointed
// at with the mouse. Each step's Tab presses are counted and printed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "app/frame/print_session.h"
#include "app/store/store.h"
#include "app/store/store_hub.h"
#include "app/store/store_selectors.h"
#include "app/ui/testing/widget_testing.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/key_road.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using testing::KeyRoad;
using testing::RoadDriver;
namespace facts = testing::pagefacts;
using ui::testing::findByAccessibleName;

// The candle holder turned outside, then a cross hole drilled on the mill,
// priced. Empty when every step went through, else the step that stalled.
std::string priceCandleHolderByKeys(RoadDriver& road, KeyRoad& keys) {
  const store::ProjectStore& store = road.app().store();
  const auto state = [&]() -> const store::State& { return store.state(); };
  const print::PageRender& page = road.page();
  QWidget* window = &road.window();

  QWidget* ask = findByAccessibleName(window, "Material and machine");
  if (!ask || !keys.tabTo("Material", ask)) return "the material";
  keys.type("Alu");
  if (!keys.tabTo("Lathe", ask)) return "Lathe";
  keys.key(Qt::Key_Space);
  if (!keys.tabTo("Metric")) return "Metric";
  keys.key(Qt::Key_Space);
  if (state().mode != store::Mode::Calibrate) return "the scale tool";

  // The side view, left of the page's middle: the body's two edges across
  // its middle are the "Ø38" below it, and its axis runs down between them.
  const double w = page.width, h = page.height;
  const auto across = facts::darkEnds(page, {0.17 * w, 0.46 * h}, {0.44 * w, 0.46 * h});
  if (!across) return "the body on the print";
  const double left = across->first.x, right = across->second.x, axis = (left + right) / 2;
  const auto down =
      facts::darkEnds(page, {axis + 0.3 * (right - axis), 0.37 * h}, {axis + 0.3 * (right - axis), 0.56 * h});
  if (!down) return "the body's length on the print";
  const double top = down->first.y, bottom = down->second.y;
  keys.clickPrint({left, 0.46 * h});
  keys.clickPrint({right, 0.46 * h});
  keys.type("38");
  keys.key(Qt::Key_Return);
  if (state().calibrations->count(1) == 0) return "the scale";
  const double mm = state().calibrations->at(1).ppi / 25.4;

  // The centerline, then the bar from it out past the body.
  if (state().mode != store::Mode::LatheCenter) return "the centerline tool";
  keys.clickPrint({axis, top - 3 * mm});
  keys.clickPrint({axis, bottom + 3 * mm});
  if (state().mode != store::Mode::LatheStock) return "the centerline";
  keys.clickPrint({axis, top - 1 * mm});
  keys.clickPrint({right + 2 * mm, bottom + 1 * mm});
  // The bar's size as drawn: its form has the keys, Enter takes it.
  if (state().mode != store::Mode::Pan || keys.focusName() != "Stock diameter") return "the bar";
  keys.key(Qt::Key_Return);
  if (keys.focusName() == "Stock diameter") return "the bar's size";

  // Turned outside: L for straight lines down the side, Enter to finish.
  if (!keys.tabTo("Turn OD")) return "Turn OD";
  keys.key(Qt::Key_Space);
  if (state().mode != store::Mode::LatheProfile) return "the profile tool";
  keys.key(Qt::Key_L);
  for (const records::Point p :
       {records::Point{right, top}, records::Point{right, bottom - 5 * mm},
        records::Point{right - mm, bottom - 5 * mm}, records::Point{right - mm, bottom}})
    keys.clickPrint(p);
  keys.key(Qt::Key_Return);
  if (state().mode != store::Mode::Pan || store::activeSetup(state())->layers->size() != 3)
    return "the profile";

  // The second setup, on the mill: a cross hole through the body.
  // Its section is the last of the left panel, drawn just before the print.
  if (!keys.tabTo("Another setup", nullptr, true)) return "Another setup";
  keys.key(Qt::Key_Space);
  if (!keys.tabTo("Add mill setup")) return "Add mill setup";
  keys.key(Qt::Key_Space);
  if (state().setups->size() != 2 || store::activeSetup(state())->machine.type != records::MachineType::Mill)
    return "the mill setup";
  // The add bar is drawn above the left panel: back up to it.
  if (!keys.tabTo("Drill", nullptr, true)) return "Drill";
  keys.key(Qt::Key_Return);
  keys.type("6");
  keys.key(Qt::Key_Return);
  if (state().mode != store::Mode::Draw) return "the drill size";
  keys.clickPrint({axis, (top + bottom) / 2});
  keys.key(Qt::Key_Return);
  keys.type("38");
  keys.key(Qt::Key_Return);
  if (!store::activeLayer(state())->depthSet.value_or(false)) return "the hole depth";

  // The quote: Enter walks from one open field to the next, a shop rate
  // for each setup.
  std::vector<std::pair<QString, QString>> fields{
      {"Customer", "Lumen Works"},       {"Part number", "CH-38"}, {"Description", "Candle holder"},
      {"Quote number", "Q-2040"},        {"Lead time", "2"},       {"Shipping", "FOB Origin"},
      {"Material cost per part", "6.20"}};
  for (const auto& setup : *state().setups) {
    fields.emplace_back(QString::fromStdString(setup->name) + " shop rate per hour",
                        setup->machine.type == records::MachineType::Lathe ? "80" : "95");
  }
  return keys.quote(fields, "25, 100");
}

TEST(LatheRoad, ALatheAndAMillSetupByKeyboardArePriced) {
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  ASSERT_TRUE(road.openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/prints/Candle_holder.jpg")}));
  KeyRoad keys(road);
  const std::string stalled = priceCandleHolderByKeys(road, keys);
  keys.printTabs("the candle holder, lathe and mill");
  ASSERT_EQ(stalled, "");
  // Each step takes the presses it takes today, give or take one.
  EXPECT_EQ(keys.tabsOutside({{"Material", 0},
                              {"Lathe", 2},
                              {"Metric", 28},
                              {"Turn OD", 51},
                              {"Another setup (Shift+Tab)", 1},
                              {"Add mill setup", 1},
                              {"Drill (Shift+Tab)", 33},
                              {"Next step", 51},
                              {"Lot sizes (Shift+Tab)", 12},
                              {"Review quote", 12},
                              {"These times and settings look right to me.", 22}}),
            "");

  // Both setups timed, each layer of them; the lots priced.
  const store::State& st = road.app().store().state();
  ASSERT_EQ(st.setups->size(), 2u);
  const auto timings = road.app().hub().setupTimings();
  ASSERT_EQ(timings->size(), 2u);
  for (const auto& setup : *timings) {
    EXPECT_GT(setup.totalMin, 0);
    for (const auto& layer : setup.layers) EXPECT_GT(layer.totalTimeMin, 0);
  }
  EXPECT_EQ(st.quote->lots, (std::vector<double>{25, 100}));
  const QStringList totals = testing::rowOf(testing::priceTable(road), "Lot total");
  ASSERT_EQ(totals.size(), 2);
  for (const QString& price : totals) EXPECT_TRUE(price.startsWith("$")) << qPrintable(price);
}

// A solid part's DXF laid on an upright centerline, in millimetres: its
// notice tells the stock shape and says nothing of a cored hole.
TEST(LatheRoad, ASolidPartsDxfOnAnUprightAxisHasNoCoredHole) {
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  ASSERT_TRUE(road.openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/prints/Candle_holder.jpg")}));
  ASSERT_TRUE(road.click("Lathe", findByAccessibleName(&road.window(), "Material and machine")));
  ASSERT_TRUE(road.click("Metric"));
  store::ProjectStore& store = road.app().store();
  store.setCalibration(1, {0, 0}, {72, 0}, 1);
  store.setCenterline(1, {300, 100}, {300, 600});
  store.setMode(store::Mode::Pan);
  ASSERT_TRUE(road.offerFile(QStringLiteral(QUORREL_FIXTURES_DIR "/dxf/screw.dxf")));
  ASSERT_TRUE(road.openSection("Stock", "Import DXF"));
  ASSERT_TRUE(road.click("Import DXF"));
  ASSERT_TRUE(road.waitForImports());
  ASSERT_EQ(store.state().mode, store::Mode::LatheDxf);
  road.clickPage({300, 150});
  ASSERT_TRUE(store.state().notice);
  const std::string& notice = *store.state().notice;
  EXPECT_EQ(notice.rfind("Stock shape imported: ", 0), 0u) << notice;
  EXPECT_EQ(notice.find("cored hole"), std::string::npos) << notice;
}

// The lathe's two DXF imports tell what they left out of a file, as the
// mill's does: a file none of whose shapes could be read says how many and
// why, one brought in without some of them names what it left, and one
// brought in whole leaves no notice of an earlier file standing.
TEST(LatheRoad, TheDxfImportsTellWhatTheyLeftOut) {
  QTemporaryDir dir;
  auto dxf = [&dir](const QString& name, const QByteArray& entities) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n");
    return file.fileName();
  };
  // Lines along the part, 2 long, half a unit off its axis; a line of no
  // length; a spline.
  const QByteArray line = "0\nLINE\n10\n0\n20\n0.5\n11\n2\n21\n0.5\n";
  const QByteArray wall = "0\nLINE\n10\n2\n20\n0.5\n11\n2\n21\n0\n";
  const QByteArray none = "0\nLINE\n10\n1\n20\n1\n11\n1\n21\n1\n";
  const QByteArray spline = "0\nSPLINE\n10\n0\n20\n0\n";
  const QString unreadable = dxf("unreadable.dxf", none + none);
  const QString whole = dxf("whole.dxf", line + wall);
  const QString partly = dxf("partly.dxf", line + none + spline + wall);

  RoadDriver road(dir.path());
  ASSERT_TRUE(road.openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/prints/Candle_holder.jpg")}));
  ASSERT_TRUE(road.click("Lathe", findByAccessibleName(&road.window(), "Material and machine")));
  store::ProjectStore& store = road.app().store();
  store.setCalibration(1, {0, 0}, {72, 0}, 1);
  store.setCenterline(1, {100, 400}, {500, 400});
  store.setMode(store::Mode::Pan);
  RoadDriver::settle();
  const struct {
    const char* button;
    bool core;
  } imports[] = {{"Import DXF", false}, {"Import core DXF", true}};
  for (const auto& i : imports) {
    if (i.core) store.setLatheCycle(records::LatheCycle::IdRough);
    auto import = [&](const QString& file) {
      store.setMode(store::Mode::Pan);
      RoadDriver::settle();
      EXPECT_TRUE(road.offerFile(file));
      if (!i.core) {
        EXPECT_TRUE(road.openSection("Stock", "Import DXF"));
      }
      EXPECT_TRUE(road.click(i.button)) << i.button;
      EXPECT_TRUE(road.waitForImports());
      return store.state().notice.value_or("");
    };
    EXPECT_EQ(import(unreadable),
              "No lines, arcs or polylines could be read from \"unreadable.dxf\". Left out: 2 shapes whose "
              "size could not be read.")
        << i.button;
    EXPECT_NE(store.state().mode, store::Mode::LatheDxf) << i.button;
    EXPECT_EQ(import(whole), "") << i.button << ": the earlier file's notice stayed";
    EXPECT_EQ(store.state().mode, store::Mode::LatheDxf) << i.button;
    EXPECT_EQ(store.state().latheImportCore, i.core) << i.button;
    EXPECT_EQ(import(partly),
              "Not all of \"partly.dxf\" was brought in. Not read: SPLINE. Left out: 1 shape whose size "
              "could not be read.")
        << i.button;
    EXPECT_EQ(store.state().mode, store::Mode::LatheDxf) << i.button;
    ASSERT_TRUE(store.state().latheImport);
    EXPECT_EQ(store.state().latheImport->size(), 2u) << i.button;
  }
}

// Inside roughing lists its buttons in the order of the work: the start
// bore, the cored hole, its drawing, then the profile; each chooser of a
// drawing or a library is titled for what it takes.
TEST(LatheRoad, TheRoughBoreButtonsAndTheChoosersOfItsDrawings) {
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  ASSERT_TRUE(road.openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/prints/Candle_holder.jpg")}));
  ASSERT_TRUE(road.click("Lathe", findByAccessibleName(&road.window(), "Material and machine")));
  store::ProjectStore& store = road.app().store();
  store.setCalibration(1, {0, 0}, {72, 0}, 1);
  store.setCenterline(1, {300, 100}, {300, 600});
  store.setLatheCycle(records::LatheCycle::IdRough);
  store.setMode(store::Mode::Pan);
  RoadDriver::settle();
  // In reading order: by line, then from the left.
  QStringList drawn;
  std::vector<std::pair<QPoint, QString>> at;
  for (const char* name : {"Draw start bore", "Trace cored hole", "Import core DXF", "Draw profile"}) {
    QPushButton* b = road.button(name);
    ASSERT_TRUE(b) << name;
    at.push_back({b->mapTo(&road.window(), QPoint(0, 0)), name});
  }
  std::sort(at.begin(), at.end(), [](const auto& a, const auto& b) {
    return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
  });
  for (const auto& [p, name] : at) drawn << name;
  EXPECT_EQ(drawn, (QStringList{"Draw start bore", "Trace cored hole", "Import core DXF", "Draw profile"}));

  const QString dxf = QStringLiteral(QUORREL_FIXTURES_DIR "/dxf/screw.dxf");
  ASSERT_TRUE(road.offerFile(dxf));
  ASSERT_TRUE(road.click("Import core DXF"));
  ASSERT_TRUE(road.waitForImports());
  EXPECT_EQ(road.lastChooserTitle(), "Cored hole DXF file");
  // The core waits to be placed; the stock's drawing comes after.
  store.setMode(store::Mode::Pan);
  RoadDriver::settle();
  ASSERT_TRUE(road.offerFile(dxf));
  ASSERT_TRUE(road.openSection("Stock", "Import DXF"));
  ASSERT_TRUE(road.click("Import DXF"));
  ASSERT_TRUE(road.waitForImports());
  EXPECT_EQ(road.lastChooserTitle(), "DXF file");
  store.setLibraryOpen(true);
  RoadDriver::settle();
  ASSERT_TRUE(road.click("Import library file"));
  EXPECT_EQ(road.lastChooserTitle(), "Library file");
}

}  // namespace
}  // namespace quorrel::host
