#include "app/panels/setup/ops_table_vm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/model/record_json.h"
#include "app/store/store_test_fixture.h"
#include "app/ui/number_field_model.h"

namespace quorrel::panels::setup {
namespace {

using records::MachineType;
using store::testing::StoreFixture;

estimate::LayerTiming layerTiming(double cutMin, double rapidMin, bool hole = false) {
  estimate::LayerTiming t;
  t.tool.name = hole ? "1/4 drill" : "1/2 end mill";
  t.isHoleTool = hole;
  t.rpm = 1527.6;
  t.feed = 30.55;
  t.pathLengthIn = 10;
  t.passes = 2;
  t.holes = 4;
  t.cutTimeMin = cutMin;
  t.rapidTimeMin = rapidMin;
  return t;
}

// A mill setup of two layers and a lathe setup of one.
struct TwoSetups : StoreFixture {
  TwoSetups() {
    s().addLayer(setup()->id);
    s().addSetup(MachineType::Lathe);
    estimate::SetupTiming mill;
    mill.layers = {layerTiming(0.504, 0.1), layerTiming(0.2, 0.05, true)};
    mill.toolChanges = 1;
    mill.toolChangeMin = 0.1;
    estimate::SetupTiming lathe;
    lathe.layers = {layerTiming(0, 0)};
    lathe.toolChanges = 0;
    timings = {mill, lathe};
  }
  std::vector<OpsRow> rows() const { return buildOpsRows(st(), timings); }
  store::SetupTimings timings;
};

std::vector<OpsRowKind> kinds(const std::vector<OpsRow>& rows) {
  std::vector<OpsRowKind> out;
  for (const auto& r : rows) out.push_back(r.kind);
  return out;
}

TEST(OpsRows, TwoSetupsMillAndLathe) {
  TwoSetups f;
  const auto rows = f.rows();
  using K = OpsRowKind;
  // The untimed lathe setup has no adjustment row.
  EXPECT_EQ(kinds(rows), (std::vector<K>{K::Heading, K::Layer, K::Layer, K::Total, K::Adjust, K::Heading,
                                         K::Layer, K::Total, K::Part}));
  const OpsRow& first = rows[1];
  EXPECT_EQ(first.number, 1);
  EXPECT_FALSE(first.canUp);
  EXPECT_TRUE(first.canDown);
  EXPECT_EQ(first.cells[8], "0:30");
  EXPECT_EQ(first.cells[9], "0:06");
  EXPECT_EQ(first.cells[10], "0:36");
  EXPECT_EQ(first.cells[3], "1528");
  EXPECT_EQ(first.cells[4], "30.6");
  EXPECT_EQ(first.cells[5], "10.00");
  EXPECT_EQ(first.cells[6], "2");
  EXPECT_EQ(first.cells[7], "");
  const OpsRow& hole = rows[2];
  EXPECT_EQ(hole.cells[5], "");
  EXPECT_EQ(hole.cells[6], "");
  EXPECT_EQ(hole.cells[7], "4");
  EXPECT_FALSE(hole.canDown);
  // 0:36 + 0:15 + 0:06 tool change.
  const OpsRow& total = rows[3];
  EXPECT_EQ(total.text, "Setup 1 total, with 1 tool change at 6 sec (0:06)");
  EXPECT_EQ(total.cells[10], "0:57");
  EXPECT_EQ(rows[4].after, "% of what was timed. 100 leaves it as timed.");
  // The lathe setup's first layer cannot go up either: numbers run on.
  EXPECT_EQ(rows[6].number, 3);
  EXPECT_FALSE(rows[6].canUp);
  EXPECT_EQ(rows[7].text, rows[5].setupName + " total, with 0 tool changes at 2 sec (0:00)");
  EXPECT_EQ(rows[8].text, "Cycle time per part");
  EXPECT_EQ(rows[8].cells[10], "0:57");
}

TEST(OpsRows, CycleAdjustment) {
  StoreFixture f;
  estimate::SetupTiming t;
  t.layers = {layerTiming(10, 0)};
  store::SetupTimings timings{t};
  store::SetupQuotePatch patch;
  patch.cycleAdjustPct = std::optional<double>(120);
  f.s().patchSetupQuote(f.setup()->id, patch);
  auto rows = buildOpsRows(f.st(), timings);
  EXPECT_EQ(rows[3].cells[10], "12:00");
  EXPECT_EQ(rows[3].after, "% of what was timed. The quote uses the figure at the right.");
  EXPECT_EQ(rows[4].text, "Cycle time per part (timed 10:00, with your adjustments)");
  EXPECT_EQ(rows[4].cells[10], "12:00");

  // What a typed percent stores, read as its box reads it: blank, 0 and
  // negatives remove it; a text that is no number holds what was stored.
  struct Case {
    const char* text;
    bool reported;
    std::optional<double> want;
  };
  const Case cases[] = {{"", true, std::nullopt},     {"0", true, std::nullopt},
                        {"-5", true, std::nullopt},   {"0.5", true, 0.5},
                        {"112,5", true, 112.5},       {"110", true, 110.0},
                        {"abc", false, std::nullopt}, {"1,250", false, std::nullopt}};
  for (const Case& c : cases) {
    ui::NumberFieldModel box(100, model::kPercent, {1, std::nullopt, ui::BlankMeans::Null, {}});
    box.setFloor(-std::numeric_limits<double>::infinity());
    const ui::FieldReport r = box.onEdit(c.text);
    EXPECT_EQ(!r.held, c.reported) << c.text;
    if (!c.reported) continue;
    EXPECT_EQ(cycleAdjustFromTyped(r.value), c.want) << c.text;
  }
}

TEST(OpsRows, MillimetreHeadingsAndPath) {
  TwoSetups f;
  f.s().setUnits(records::Units::Mm);
  EXPECT_EQ(columnHeading(4, records::Units::Mm), "Feed, mm/min");
  EXPECT_EQ(columnHeading(5, records::Units::Mm), "Path, mm");
  EXPECT_EQ(columnHeading(5, records::Units::In), "Path, in");
  EXPECT_EQ(f.rows()[1].cells[5], "254.0");
  EXPECT_EQ(f.rows()[1].cells[4], "776");
}

TEST(OpsRows, ToolChangeWording) {
  EXPECT_EQ(totalText("Op 10", 1, 6, 6), "Op 10 total, with 1 tool change at 6 sec (0:06)");
  EXPECT_EQ(totalText("Op 10", 0, 6, 0), "Op 10 total, with 0 tool changes at 6 sec (0:00)");
  EXPECT_EQ(totalText("Op 10", 3, 2.5, 8), "Op 10 total, with 3 tool changes at 2.5 sec (0:08)");
}

TEST(OpsColumns, WidthsDragsAndStorage) {
  std::map<std::string, double> stored;
  auto w = columnWidths(stored);
  EXPECT_EQ(w[1], 230);
  EXPECT_EQ(w[8], 60);
  w[8] = draggedWidth(8, w[8], -100);
  EXPECT_EQ(w[8], 36);
  w[kTimeColumn] = draggedWidth(kTimeColumn, w[kTimeColumn], -20);
  EXPECT_EQ(w[kTimeColumn], 92);
  w[1] = draggedWidth(1, w[1], 40.4);
  stored["legacy"] = 12;
  stored = storeWidth(stored, 1, w[1]);
  // Only the column dragged is stored; other keys are carried along.
  EXPECT_EQ(stored, (std::map<std::string, double>{{"description", 270}, {"legacy", 12}}));
  EXPECT_EQ(columnWidths(stored)[1], 270);
  // Dragged back to its default, a column is no longer sized.
  EXPECT_EQ(storeWidth(stored, 1, 230).count("description"), 0u);
  stored = resetWidth(stored, 1);
  EXPECT_EQ(columnWidths(stored)[1], 230);
  EXPECT_EQ(stored.count("legacy"), 1u);

  // Damaged entries read tolerantly.
  const double inf = std::numeric_limits<double>::infinity();
  const auto damaged = columnWidths({{"cut", 5}, {"tool", inf}, {"rpm", std::nan("")}, {"time", 80.6}});
  EXPECT_EQ(damaged[8], 36);
  EXPECT_EQ(damaged[2], 230);
  EXPECT_EQ(damaged[3], 64);
  EXPECT_EQ(damaged[kTimeColumn], 81);

  // An older version stored every width on each drag: an entry at its
  // column's default sizes nothing, so the column follows its heading.
  EXPECT_EQ(sizedWidths({{"feed", 92}, {"cut", 60.2}, {"rpm", inf}, {"time", 80}, {"legacy", 92}}),
            (std::map<std::string, double>{{"time", 80}, {"legacy", 92}}));
}

TEST(OpsColumns, FittedWidthsFillTheRoomInProportion) {
  const auto w = columnWidths({});  // 1080 in all
  EXPECT_EQ(fittedWidths(w, 1080), w);
  EXPECT_EQ(fittedWidths(w, 700), w);  // narrower: the table scrolls
  const auto doubled = fittedWidths(w, 2160);
  for (std::size_t i = 0; i < kOpsColumnCount; ++i) EXPECT_EQ(doubled[i], 2 * w[i]);
  // An uneven share still adds up to the room, each column near its share.
  const auto fitted = fittedWidths(w, 1263);
  int sum = 0;
  for (std::size_t i = 0; i < kOpsColumnCount; ++i) {
    sum += fitted[i];
    EXPECT_NEAR(fitted[i], w[i] * 1263.0 / 1080, 1.0);
  }
  EXPECT_EQ(sum, 1263);
}

TEST(OpsColumns, WidthsFollowTheInterfaceZoom) {
  const auto w = columnWidths({{"cut", 36}});
  // On screen each width is scaled like the rest of the zoomed block.
  struct Shown {
    double zoom;
    int feed, description, cut;
  };
  for (const Shown& c : {Shown{1, 92, 230, 36}, Shown{0.6, 55, 138, 22}, Shown{1.3, 120, 299, 47}}) {
    SCOPED_TRACE(c.zoom);
    const auto shown = zoomedWidths(w, c.zoom);
    EXPECT_EQ(shown[4], c.feed);
    EXPECT_EQ(shown[1], c.description);
    EXPECT_EQ(shown[8], c.cut);
    // Fitting still spreads the zoomed widths over a wider panel only.
    int sum = 0;
    for (int s : shown) sum += s;
    EXPECT_EQ(fittedWidths(shown, sum - 50), shown);
    const auto fitted = fittedWidths(shown, sum + 300);
    int fittedSum = 0;
    for (int s : fitted) fittedSum += s;
    EXPECT_EQ(fittedSum, sum + 300);
  }
  // A drag of dx screen pixels stores the screen width over the zoom, whole
  // and at least 36.
  struct Drag {
    double zoom;
    std::size_t column;
    int start;
    double dx;
    int stored;
  };
  for (const Drag& c : {
           Drag{1, 4, 92, 13, 105},
           Drag{1.3, 4, 92, 26, 112},
           Drag{1.3, 4, 92, 13, 102},            // 101.99 rounds
           Drag{1.3, kTimeColumn, 72, -26, 92},  // the Time grip grows leftward
           Drag{0.6, 1, 230, 30, 280},
           Drag{1.3, 8, 60, -20, 45},
           Drag{1.3, 8, 60, -40, 36},  // 29 on the unzoomed scale: held at 36
           Drag{0.6, 8, 60, -15, 36},
       }) {
    SCOPED_TRACE(testing::Message() << c.zoom << " column " << c.column << " dx " << c.dx);
    EXPECT_EQ(draggedWidth(c.column, c.start, c.dx, c.zoom), c.stored);
  }
}

TEST(OpsChecks, LayerChecksLinkToTheirLayer) {
  StoreFixture f;
  f.openCalibratedPrint();
  f.s().addOperation("drill");
  const CheckListView v = partCheckList(f.st(), f.s().toProject(), f.materials, {});
  ASSERT_FALSE(v.heading.empty());
  EXPECT_TRUE(v.heading.ends_with(" on this part"));
  bool linked = false;
  for (const auto& item : v.items) linked = linked || item.layerId.has_value();
  EXPECT_TRUE(linked);
  for (const auto& item : v.items) EXPECT_FALSE(item.price);
}

}  // namespace
}  // namespace quorrel::panels::setup
