// Every number box of the window reads what is typed by one rule: a comma
// that can only be the decimal mark is one ("6,8" is 6.8), and a text the
// box refuses ("1,250", which could group thousands, "abc", a negative where
// none is taken) is said to be so beside the box and stores nothing. The
// keys go through the window in millimetres; what counts is the store.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/base/numbers.h"
#include "app/canvas/qt/print_canvas.h"
#include "app/model/quote_file.h"
#include "app/model/settings.h"
#include "app/panels/operation/lathe_section.h"
#include "app/panels/operation/mill_sections.h"
#include "app/panels/operation/tool_section.h"
#include "app/panels/setup/left_panel.h"
#include "app/panels/setup/library_editor.h"
#include "app/panels/setup/operations_table.h"
#include "app/panels/setup/setup_list.h"
#include "app/panels/setup/stock_panel.h"
#include "app/panels/setup/stock_panel_vm.h"
#include "app/store/store.h"
#include "app/store/store_door.h"
#include "app/store/store_selectors.h"
#include "app/ui/fields.h"
#include "app/ui/testing/layout_check.h"
#include "app/ui/testing/stored_value_check.h"
#include "app/ui/testing/widget_testing.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/gripper_road.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using testing::RoadDriver;
using namespace ui::testing;

constexpr double kMm = 25.4;

// A click on the box, Ctrl+A and the keys of `text`, as the window system
// hands them to the window.
void typeOver(RoadDriver& road, QLineEdit* box, const QString& text) {
  // A panel that just opened a section grows on a later turn: scrolled
  // again until the box shows whole.
  for (int i = 0; i < 10 && box->visibleRegion().boundingRect() != box->rect(); ++i) {
    road.scrollIntoView(box);
    RoadDriver::settle(20);
  }
  clickThrough(box);
  keyThrough(box, Qt::Key_A, Qt::ControlModifier);
  typeThrough(box, text);
  RoadDriver::settle();
}

// The refusal a note of the window shows, and the note; none when no note
// shows.
std::pair<QString, QWidget*> refusalShown(QWidget* window) {
  for (auto* note : window->findChildren<ui::RefusalNote*>()) {
    if (note->isVisible()) return {note->text(), note};
  }
  return {};
}

// Beside the box: on its line, or just under it.
bool beside(QWidget* note, QWidget* box) {
  QWidget* window = box->window();
  const QRect b(box->mapTo(window, QPoint()), box->size());
  const QRect n(note->mapTo(window, QPoint()), note->size());
  return n.top() >= b.top() - 2 && n.top() <= b.bottom() + 24;
}

std::set<QString> layoutFaults(QWidget* window) {
  std::set<QString> out;
  for (const auto& f : checkLayout(window)) out.insert(describe(f));
  return out;
}

// The Gripper print priced in millimetres, the review closed.
class NumberBoxes : public ::testing::Test {
 public:
  void SetUp() override {
    road = std::make_unique<RoadDriver>(dir.path());
    ASSERT_TRUE(road->openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/") + testing::kGripperPrint}));
    ASSERT_EQ(testing::priceGripper(*road), "");
    ASSERT_EQ(st().units, records::Units::Mm);
    keyThrough(&road->window(), Qt::Key_Escape);
    RoadDriver::settle();
    const auto layer = store::activeLayer(st());
    ASSERT_TRUE(layer && layer->op == "pocket");
    pocketId = layer->id;
    setupId = store::activeSetup(st())->id;
  }

  store::ProjectStore& store() { return road->app().store(); }
  const store::State& st() { return store().state(); }
  const records::Layer& pocket() { return *store::findLayer(*st().setups, pocketId).layer; }
  const records::Setup& setup() { return *store::findSetup(*st().setups, setupId); }

  // Clicks a visible control; false when there is none.
  bool press(QWidget* w) { return road->press(w); }
  QToolButton* header(const QString& startsWith) {
    for (auto* b : road->window().findChildren<QToolButton*>()) {
      if (b->isVisible() && b->accessibleName().startsWith(startsWith)) return b;
    }
    return nullptr;
  }
  // The box, after opening what holds it, in order, until it shows: a
  // heading ("Setup", "Machine for") or a button ("Quote", "Review quote").
  struct Open {
    bool heading;
    QString name;
  };
  QLineEdit* reach(const QString& box, const std::vector<Open>& open) {
    for (const Open& o : open) {
      if (road->box(box)) break;
      press(o.heading ? static_cast<QWidget*>(header(o.name)) : road->button(o.name));
    }
    return road->box(box);
  }

  QTemporaryDir dir;
  std::unique_ptr<RoadDriver> road;
  std::string pocketId;
  std::string setupId;
};

const QString kTexts[] = {"6,8", "2,5", "1,250", "abc", "-1"};
const QString kCommaAdvice = "Use a point for decimals: 1.250";

struct BoxCase {
  const char* name;
  // Brings the box into view; null when it cannot be reached.
  std::function<QLineEdit*(NumberBoxes&)> reach;
  // What the store holds for it, in the units the box shows.
  std::function<std::optional<double>(NumberBoxes&)> stored;
  // The stored value once the focus leaves after each text, and the refusal
  // beside the box while it shows. An edit that ends refused puts back what
  // the box held when it began, never what "1,25" of "1,250" stored.
  std::optional<double> after[5];
  QString refusal[5];
};

TEST_F(NumberBoxes, EveryKindOfBoxReadsACommaAndExplainsARefusal) {
  const QString notNegative = "Type a number of 0 or more.";
  const BoxCase cases[] = {
      {"right panel, tool diameter",
       [](NumberBoxes& t) { return t.reach("Diameter", {}); },
       [](NumberBoxes& t) { return t.pocket().tool.diameter * kMm; },
       {6.8, 2.5, 2.5, 2.5, 2.5},
       {"", "", kCommaAdvice, "Type a number.", notNegative}},
      {"left panel, machine tool change",
       [](NumberBoxes& t) {
         return t.reach("Tool change", {{true, "Setup"}, {true, "Machine for"}});
       },
       [](NumberBoxes& t) { return t.setup().machine.toolChangeSec; },
       {6.8, 2.5, 2.5, 2.5, 2.5},
       {"", "", kCommaAdvice, "Type a number.", notNegative}},
      {"left panel, stock size",
       [](NumberBoxes& t) {
         return t.reach("Length, left to right", {{true, "Stock"}});
       },
       [](NumberBoxes& t) -> std::optional<double> {
         for (const auto& f : panels::setup::stockPanelView(t.st()).sizes) {
           if (f.key == panels::setup::SizeKey::Width) return f.value * kMm;
         }
         return std::nullopt;
       },
       {6.8, 2.5, 2.5, 2.5, 2.5},
       {"", "", kCommaAdvice, "Type a number.", notNegative}},
      // Blank, 0 and negatives remove the adjustment: 100 %.
      {"operations table, cycle adjustment",
       [](NumberBoxes& t) {
         const QString name = QString::fromStdString(t.setup().name) + " cycle time adjustment, percent";
         return t.reach(name, {{false, "Operations"}});
       },
       [](NumberBoxes& t) { return t.setup().cycleAdjustPct.value_or(100); },
       {6.8, 2.5, 2.5, 2.5, 100},
       {"", "", kCommaAdvice, "Type a number.", ""}},
      {"Quote tab, material per part",
       [](NumberBoxes& t) {
         return t.reach("Material cost per part", {{false, "Quote"}});
       },
       [](NumberBoxes& t) { return t.st().quote->materialCost; },
       {6.8, 2.5, 2.5, 2.5, 2.5},
       {"", "", kCommaAdvice, "Type a number.", notNegative}},
      {"review, chip load",
       [](NumberBoxes& t) {
         return t.reach(QString::fromStdString(t.pocket().name) + " feed per tooth",
                        {{false, "Quote"}, {false, "Review quote"}});
       },
       [](NumberBoxes& t) -> std::optional<double> {
         const auto chip = t.pocket().chipLoadOverride;
         return chip ? std::optional<double>(*chip * kMm) : std::nullopt;
       },
       {6.8, 2.5, 2.5, 2.5, 2.5},
       {"", "", kCommaAdvice, "Type a number.", notNegative}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 5; ++i) {
      const QString& text = kTexts[i];
      SCOPED_TRACE(text.toStdString());
      QLineEdit* box = c.reach(*this);
      ASSERT_TRUE(box);
      const std::set<QString> before = layoutFaults(&road->window());
      typeOver(*road, box, text);
      EXPECT_EQ(box->text(), text) << "no key is lost";
      const auto [refusal, note] = refusalShown(&road->window());
      EXPECT_EQ(refusal, c.refusal[i]);
      if (note) {
        EXPECT_TRUE(beside(note, box));
        for (const QString& fault : layoutFaults(&road->window()))
          EXPECT_TRUE(before.count(fault)) << fault.toStdString();
      }
      // Once the keys move on, the box shows what is stored.
      keyThrough(box, Qt::Key_Tab);
      RoadDriver::settle();
      const std::optional<double> stored = c.stored(*this);
      ASSERT_TRUE(stored);
      EXPECT_NEAR(*stored, *c.after[i], 1e-9 * kMm);
      EXPECT_EQ(refusalShown(&road->window()).first, "");
      for (const QString& line : describeAll(c.name, checkStoredValues(&road->window())))
        ADD_FAILURE() << line.toStdString();
    }
  }
}

// Where a row's number is held: the store now, or a quote file saved and
// read back.
struct Held {
  const records::SetupList& setups;
  const records::QuoteSettings& quote;
};

const records::Layer& layerIn(const Held& h, const std::string& id) {
  return *store::findLayer(h.setups, id).layer;
}

const records::Setup& setupIn(const Held& h, const std::string& id) {
  return *store::findSetup(h.setups, id);
}

struct EndCase {
  const char* name;
  std::function<QLineEdit*(NumberBoxes&)> reach;
  // In the units the box shows.
  std::function<double(NumberBoxes&, const Held&)> stored;
  QString text;
  // The start of the refusal beside the box while the text shows.
  QString refusal;
  // The number once the focus leaves: the one typed, or else (none) the
  // one the box held before the edit.
  std::optional<double> typed;
};

// A text is stored as typed or not at all: while a text is refused or
// unfinished the store holds the number the box held when its edit began
// (not what its first keys stood for), with no undo step, so a save made
// then (Ctrl+S, the keys still in the box) writes that number; the save
// ends the edit as Enter does.
TEST_F(NumberBoxes, AnEditEndsWithTheNumberTypedOrTheOneHeldBefore) {
  std::string drillId;
  for (const auto& l : *setup().layers) {
    if (l->op == "drill") drillId = l->id;
  }
  ASSERT_FALSE(drillId.empty());
  std::string spotId;
  std::string latheId;
  std::string grooveId;
  // A lathe setup with a groove drawn: its layer is the active one.
  const auto lathe = [&](NumberBoxes& t) {
    if (grooveId.empty()) {
      t.press(t.road->button("Close"));  // the review
      t.store().addSetup(records::MachineType::Lathe);
      t.store().setCenterline(1, {100, 300}, {400, 300});
      t.store().addOperation("l-groove");
      t.store().setLatheStock(records::StockBox{{350, 246}, {332, 257}, {}});
      RoadDriver::settle();
      latheId = store::activeSetup(t.st())->id;
      grooveId = store::activeLayer(t.st())->id;
    }
  };
  const auto drill = [&](NumberBoxes& t) {
    t.store().selectLayer(drillId);
    RoadDriver::settle();
  };
  std::string tapId;
  std::string threadId;
  const QString commaAdvice = "Use a point for decimals: 1.500";
  // A file holds a pitch of at most 4 in.: a box past it would save a pitch
  // that reads back as another.
  const QString pitchTooCoarse = "Type a number of at most 101.6.";
  const EndCase cases[] = {
      {"operations table, cycle adjustment",
       [](NumberBoxes& t) {
         const QString name = QString::fromStdString(t.setup().name) + " cycle time adjustment, percent";
         return t.reach(name, {{false, "Operations"}});
       },
       [&](NumberBoxes& t, const Held& h) { return setupIn(h, t.setupId).cycleAdjustPct.value_or(100); },
       "1,500", commaAdvice, std::nullopt},
      {"right panel, depth to drill tip",
       [&](NumberBoxes& t) {
         drill(t);
         return t.reach("Depth to drill tip", {});
       },
       [&](NumberBoxes&, const Held& h) { return layerIn(h, drillId).holeDepth * kMm; }, "0,625", "", 0.625},
      {"right panel, depth to drill tip with a comma that may group thousands",
       [&](NumberBoxes& t) {
         drill(t);
         return t.reach("Depth to drill tip", {});
       },
       [&](NumberBoxes&, const Held& h) { return layerIn(h, drillId).holeDepth * kMm; }, "1,500", commaAdvice,
       std::nullopt},
      {"left panel, rapid X/Y in mm/min",
       [](NumberBoxes& t) {
         return t.reach("Rapid X/Y", {{true, "Setup"}, {true, "Machine for"}});
       },
       [&](NumberBoxes& t, const Held& h) { return setupIn(h, t.setupId).machine.rapidXY * kMm; }, "1,500",
       "", 1500},
      {"left panel, max spindle",
       [](NumberBoxes& t) {
         return t.reach("Max spindle", {{true, "Setup"}, {true, "Machine for"}});
       },
       [&](NumberBoxes& t, const Held& h) { return setupIn(h, t.setupId).machine.maxRpm; }, "9,000", "",
       9000},
      {"right panel, tip angle",
       [&](NumberBoxes& t) {
         t.store().addOperation("spot");
         RoadDriver::settle();
         spotId = store::activeLayer(t.st())->id;
         return t.reach("Tip angle", {});
       },
       [&](NumberBoxes&, const Held& h) { return layerIn(h, spotId).tool.tipAngle.value_or(90); }, "180",
       "Type a number below 180.", std::nullopt},
      {"right panel, a tap's pitch in mm past what a file holds",
       [&](NumberBoxes& t) {
         records::Tool tap;
         tap.id = "tap:0.25";
         tap.name = "1/4-20 tap";
         tap.type = records::ToolType::Tap;
         tap.diameter = 0.25;
         tap.pitch = 0.05;
         t.store().addOperation("drill", tap);
         RoadDriver::settle();
         tapId = store::activeLayer(t.st())->id;
         return t.reach("Pitch", {});
       },
       [&](NumberBoxes&, const Held& h) { return layerIn(h, tapId).tool.pitch.value_or(0) * kMm; }, "200",
       pitchTooCoarse, std::nullopt},
      {"right panel, a tap's pitch with a comma", [&](NumberBoxes& t) { return t.reach("Pitch", {}); },
       [&](NumberBoxes&, const Held& h) { return layerIn(h, tapId).tool.pitch.value_or(0) * kMm; }, "1,500",
       commaAdvice, std::nullopt},
      {"right panel, a tap's thread depth past what a file holds",
       [&](NumberBoxes& t) { return t.reach("Thread depth", {}); },
       [&](NumberBoxes&, const Held& h) { return layerIn(h, tapId).holeDepth * kMm; }, "1e308",
       "Type a number of at most 25,400.", std::nullopt},
      {"Quote tab, material per part past what a shop meets",
       [](NumberBoxes& t) {
         return t.reach("Material cost per part", {{false, "Quote"}});
       },
       [](NumberBoxes&, const Held& h) { return h.quote.materialCost; }, "1e308",
       "Type a number of at most 10,000,000.", std::nullopt},
      {"Quote tab, material per part with a decimal comma",
       [](NumberBoxes& t) {
         return t.reach("Material cost per part", {{false, "Quote"}});
       },
       [](NumberBoxes&, const Held& h) { return h.quote.materialCost; }, "0,125", "", 0.125},
      {"Quote tab, material per part with a comma that may group thousands",
       [](NumberBoxes& t) {
         return t.reach("Material cost per part", {{false, "Quote"}});
       },
       [](NumberBoxes&, const Held& h) { return h.quote.materialCost; }, "1,500", commaAdvice, std::nullopt},
      {"review, chip load",
       [](NumberBoxes& t) {
         return t.reach(QString::fromStdString(t.pocket().name) + " feed per tooth",
                        {{false, "Quote"}, {false, "Review quote"}});
       },
       [&](NumberBoxes& t, const Held& h) {
         return layerIn(h, t.pocketId).chipLoadOverride.value_or(0) * kMm;
       },
       "0,125", "", 0.125},
      {"review, surface speed past what a file holds",
       [](NumberBoxes& t) {
         return t.reach(QString::fromStdString(t.pocket().name) + " surface speed",
                        {{false, "Quote"}, {false, "Review quote"}});
       },
       [&](NumberBoxes& t, const Held& h) { return layerIn(h, t.pocketId).sfmOverride.value_or(0); },
       "250000", "Type a number of at most 100,000.", std::nullopt},
      {"review, cycle time override past what a file holds",
       [](NumberBoxes& t) {
         return t.reach(QString::fromStdString(t.setup().name) + " cycle time override percent",
                        {{false, "Quote"}, {false, "Review quote"}});
       },
       [&](NumberBoxes& t, const Held& h) { return setupIn(h, t.setupId).cycleAdjustPct.value_or(100); },
       "1e20", "Type a number of at most 100,000.", std::nullopt},
      {"lathe, G50",
       [&](NumberBoxes& t) {
         lathe(t);
         return t.reach("G50 spindle limit", {});
       },
       [&](NumberBoxes&, const Held& h) { return setupIn(h, latheId).g50.valueOr(0); }, "1,250", "", 1250},
      {"lathe, turret index with a comma that may group thousands",
       [&](NumberBoxes& t) {
         lathe(t);
         return t.reach("Turret index", {{true, "Setup"}, {true, "Machine for"}});
       },
       [&](NumberBoxes&, const Held& h) { return setupIn(h, latheId).machine.toolChangeSec; }, "1,500",
       commaAdvice, std::nullopt},
      {"lathe, groove bottom past its top",
       [&](NumberBoxes& t) {
         lathe(t);
         return t.reach("Bottom diameter", {});
       },
       [&](NumberBoxes&, const Held& h) {
         const auto& box = *layerIn(h, grooveId).lathe->stock;
         return box.a.y + 1000 * box.b.y;
       },
       "500", "Type a number below ", std::nullopt},
      {"lathe, thread pitch in mm past what a file holds",
       [&](NumberBoxes& t) {
         lathe(t);
         t.store().addOperation("l-thread");
         RoadDriver::settle();
         threadId = store::activeLayer(t.st())->id;
         return t.reach("Pitch", {});
       },
       [&](NumberBoxes&, const Held& h) {
         return layerIn(h, threadId).lathe->threadPitch.value_or(1.0 / 16) * kMm;
       },
       "200", pitchTooCoarse, std::nullopt},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    QLineEdit* box = c.reach(*this);
    ASSERT_TRUE(box);
    const Held live{*st().setups, *st().quote};
    const double before = c.stored(*this, live);
    const std::size_t steps = store().history().undoCount();
    const auto shownBefore = base::parseTypedNumber(box->text().toStdString());
    typeOver(*road, box, c.text);
    EXPECT_EQ(box->text(), c.text) << "the keys went to " << RoadDriver::where(QApplication::focusWidget());
    const QString refusal = refusalShown(&road->window()).first;
    EXPECT_TRUE(c.refusal.isEmpty() ? refusal.isEmpty() : refusal.startsWith(c.refusal))
        << refusal.toStdString();
    // While the text shows, before the focus leaves, the store holds the
    // number typed or the one the box held: never a prefix of the text.
    const double expected = c.typed.value_or(before);
    EXPECT_NEAR(c.stored(*this, Held{*st().setups, *st().quote}), expected, 1e-9 * kMm) << "while it shows";
    if (!c.typed) {
      EXPECT_EQ(store().history().undoCount(), steps) << "no undo step";
    }

    // A save made then writes it, and ends the edit as Enter does.
    keyThrough(box, Qt::Key_S, Qt::ControlModifier);
    RoadDriver::settle();
    QFile saved(road->lastSaved());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const model::QuoteRead read = model::readQuoteText(saved.readAll().toStdString(), "aluminum");
    ASSERT_TRUE(read.record);
    const records::Project& p = *read.record->project;
    EXPECT_NEAR(c.stored(*this, Held{*p.setups, *p.quote}), expected, 1e-9 * kMm) << "in the saved file";
    EXPECT_NEAR(c.stored(*this, Held{*st().setups, *st().quote}), expected, 1e-9 * kMm);
    // The box shows the number typed, or the one it showed before.
    EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget*>(box)) << "the keys left the box";
    const auto shown = base::parseTypedNumber(box->text().toStdString());
    EXPECT_EQ(shown.has_value(), c.typed || shownBefore) << box->text().toStdString();
    if (shown) {
      EXPECT_NEAR(*shown, c.typed ? *c.typed : shownBefore.value_or(0), 1e-9 * kMm);
    }
    EXPECT_EQ(refusalShown(&road->window()).first, "");
    if (!c.typed) {
      EXPECT_EQ(store().history().undoCount(), steps) << "no undo step";
    }
  }
}

// The library's feed per tooth reads "0,007" as 0.007 in., keeps it once the
// focus leaves and saves it so.
TEST_F(NumberBoxes, TheLibrarysFeedPerToothReadsADecimalComma) {
  ASSERT_TRUE(press(road->button("Library")));
  QLineEdit* feed = road->box("Feed per tooth");
  ASSERT_TRUE(feed);
  typeOver(*road, feed, "0,007");
  EXPECT_EQ(feed->text(), "0,007") << "the keys went to " << RoadDriver::where(QApplication::focusWidget());
  EXPECT_EQ(refusalShown(&road->window()).first, "");
  keyThrough(feed, Qt::Key_Tab);
  RoadDriver::settle();
  EXPECT_EQ(base::parseTypedNumber(feed->text().toStdString()), 0.007) << feed->text().toStdString();
  ASSERT_TRUE(press(road->button("Save materials")));
  const auto rows = model::loadCustomMaterials(*store().env().settings);
  ASSERT_TRUE(rows);
  bool found = false;
  for (const records::Material& m : *rows) {
    if (m.id == st().materialId) {
      found = true;
      const auto shown = panels::setup::feedFieldView(m.cutting.endmill, panels::setup::FeedTool::EndMill);
      ASSERT_TRUE(shown.value);
      EXPECT_NEAR(*shown.value, 0.007, 1e-12);
    }
  }
  EXPECT_TRUE(found);
}

// While a refusal shows in a library box, the materials being edited hold
// the number the box began with: "Save materials" then saves that number,
// not "1,50" of "1,500".
TEST_F(NumberBoxes, TheLibraryHoldsTheNumberItBeganWithWhileARefusalShows) {
  ASSERT_TRUE(press(road->button("Library")));
  QLineEdit* speed = road->box("Cutting speed");
  ASSERT_TRUE(speed);
  const auto start = base::parseTypedNumber(speed->text().toStdString());
  ASSERT_TRUE(start);
  typeOver(*road, speed, "1,500");
  EXPECT_EQ(speed->text(), "1,500") << "the keys went to " << RoadDriver::where(QApplication::focusWidget());
  EXPECT_EQ(refusalShown(&road->window()).first, "Use a point for decimals: 1.500");
  ASSERT_TRUE(press(road->button("Save materials")));
  const auto rows = model::loadCustomMaterials(*store().env().settings);
  ASSERT_TRUE(rows);
  bool found = false;
  for (const records::Material& m : *rows) {
    if (m.id != st().materialId) continue;
    found = true;
    EXPECT_EQ(m.cutting.facemill.sfm, *start);
  }
  EXPECT_TRUE(found);
}

// The welcome dialog reads its shop rate when "Start quoting" is pressed: a
// rate it refuses keeps the dialog open with the reason under the box.
TEST(WelcomeRate, ReadsACommaAndExplainsARefusal) {
  const struct {
    QString text;
    std::optional<double> stored;
    QString refusal;
  } cases[] = {{"6,8", 6.8, ""},
               {"85,50", 85.5, ""},
               {"1,250", std::nullopt, kCommaAdvice},
               {"abc", std::nullopt, "Type a number."},
               {"-1", std::nullopt, "Type a number above 0."},
               // No more than a quote file keeps.
               {"250000", std::nullopt, "Type a number of at most 100,000."},
               {"100,000", std::nullopt, "Use a point for decimals: 100.000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    QTemporaryDir dir;
    RoadDriver road(dir.path(), 1280, 800, nullptr, false);
    QWidget* welcome = findByAccessibleName(&road.window(), "Two things before your first quote");
    ASSERT_TRUE(welcome && welcome->isVisible());
    QLineEdit* rate = road.box("Your shop rate, dollars per hour");
    ASSERT_TRUE(rate);
    // From the company name, where the dialog puts the keys.
    ASSERT_TRUE(tabTo(rate, 5));
    typeThrough(rate, c.text);
    EXPECT_EQ(refusalShown(&road.window()).first, c.refusal) << "as typed";
    keyThrough(rate, Qt::Key_Return);
    RoadDriver::settle();
    const auto [refusal, note] = refusalShown(&road.window());
    EXPECT_EQ(refusal, c.refusal);
    if (note) {
      EXPECT_TRUE(beside(note, rate));
    }
    EXPECT_EQ(welcome->isVisible(), !c.refusal.isEmpty());
    const model::Rates rates = model::loadShopRates(*road.app().store().env().settings);
    EXPECT_EQ(rates.count("shop") ? std::optional<double>(rates.at("shop")) : std::nullopt, c.stored);
  }
}

// A box holding a refused text shows the value of the layer made active,
// however it was made so, also where that layer holds the same value.
TEST_F(NumberBoxes, ARefusedTextGivesWayToTheNextLayersValue) {
  // A copy of the pocket, at the same depth, is the active layer.
  store().duplicateLayer(pocketId);
  RoadDriver::settle();
  const auto copy = store::activeLayer(st());
  ASSERT_TRUE(copy && copy->id != pocketId);
  ASSERT_EQ(copy->totalDepth, pocket().totalDepth);
  store().patchLayer(copy->id, [](records::Layer& l) { l.name = "Pocket copy"; });
  RoadDriver::settle();

  ASSERT_TRUE(press(road->button("Operations")));
  QLineEdit* depth = road->box("Total depth");
  ASSERT_TRUE(depth);
  typeOver(*road, depth, "-1");
  ASSERT_EQ(depth->text(), "-1");
  ASSERT_EQ(refusalShown(&road->window()).first, "Type a number of 0 or more.");

  // A click on the pocket's row of the operations table, which takes no
  // keys: it ends the typing in the box, as on a page.
  auto* table = road->window().findChild<panels::setup::OperationsTable*>();
  ASSERT_TRUE(table);
  QLineEdit* description = nullptr;
  for (auto* e : table->findChildren<QLineEdit*>()) {
    if (e->isVisible() && e->accessibleName() == "Description" &&
        e->text() == QString::fromStdString(pocket().name))
      description = e;
  }
  ASSERT_TRUE(description);
  QTableView* view = table->table();
  // The row of its description, which may lie in the table's fixed columns.
  const QModelIndex at =
      view->indexAt(view->viewport()->mapFromGlobal(description->mapToGlobal(description->rect().center())));
  ASSERT_TRUE(at.isValid());
  clickThrough(view->viewport(), view->visualRect(at.siblingAtColumn(2)).center());
  RoadDriver::settle();
  ASSERT_EQ(store::activeLayer(st())->id, pocketId);
  ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(&road->canvas()))
      << "the keys are on " << RoadDriver::where(QApplication::focusWidget()) << ", not on the print";

  const auto shown = base::parseTypedNumber(depth->text().toStdString());
  ASSERT_TRUE(shown) << "shows " << depth->text().toStdString();
  EXPECT_NEAR(*shown, pocket().totalDepth * kMm, 1e-9);
  EXPECT_EQ(refusalShown(&road->window()).first, "");
}

// A size within its range, at a scale a print may have, draws past the page
// a quote file keeps: the store's door refuses it and nothing is stored;
// the stock shape's box says why beside itself, and the offset copy in the
// notice.
TEST_F(NumberBoxes, ASizePastThePageIsRefusedAndWhatMadeItSaysWhy) {
  // 72,000 page units to the inch: 1000 in. lies past the page.
  store().setCalibration(st().page, {0, 0}, {72000, 0}, 1);
  store().selectSketch(st().sketch->front()->id);
  RoadDriver::settle();
  ASSERT_TRUE(road->openSection("Stock", "Offset copy"));
  QLineEdit* length = road->box("Length, left to right");
  ASSERT_TRUE(length);
  const store::ProjectFields before = st().snapshot();
  typeOver(*road, length, "25400");
  ASSERT_EQ(length->text(), "25400");
  const auto [refusal, note] = refusalShown(&road->window());
  EXPECT_EQ(refusal, QString(store::kOffPageRefusal.data()));
  EXPECT_TRUE(note && beside(note, length));
  EXPECT_TRUE(st().snapshot() == before) << "the store holds what it held";
  ui::endOpenEdit();
  RoadDriver::settle();
  EXPECT_EQ(refusalShown(&road->window()).first, "");

  QLineEdit* offset = road->box("Offset by");
  ASSERT_TRUE(offset);
  typeOver(*road, offset, "25400");
  ASSERT_TRUE(press(road->button("Offset copy")));
  RoadDriver::settle();
  EXPECT_TRUE(st().snapshot() == before) << "no copy is made";
  EXPECT_EQ(st().notice, std::string(store::kOffPageRefusal));
}

// ---- every number box of the window -------------------------------------------

using Range = model::NumberRange;

// The view a box lies in, for the labels more than one view uses.
enum class Owner { Any, Tool, Lathe, Bar };

Owner ownerOf(const QWidget* box) {
  for (const QWidget* p = box->parentWidget(); p; p = p->parentWidget()) {
    if (dynamic_cast<const panels::operation::ToolSection*>(p)) return Owner::Tool;
    if (dynamic_cast<const panels::operation::LatheSection*>(p)) return Owner::Lathe;
    if (dynamic_cast<const panels::operation::PathListSection*>(p) ||
        dynamic_cast<const panels::setup::StockSketchPanel*>(p) ||
        dynamic_cast<const panels::setup::MaterialMachinePanel*>(p))
      return Owner::Any;
    if (dynamic_cast<const panels::setup::LeftPanel*>(p)) return Owner::Bar;
  }
  return Owner::Any;
}

// What the quote or library file keeps of the value a box edits, by the
// box's label (a loose box's name ends with it).
struct ExpectedRange {
  Owner owner;
  QString label;
  Range range;
};

const std::vector<ExpectedRange>& expectedRanges() {
  using namespace model;
  static const std::vector<ExpectedRange> table = {
      // The tool.
      {Owner::Tool, "Diameter", kToolSize},
      {Owner::Any, "Flutes", kFlutes},
      {Owner::Tool, "Pitch", kPitch},
      {Owner::Any, "Threads per inch", kThreadsPerInch},
      {Owner::Any, "Tip angle", kAngle},
      // Holes and depths.
      {Owner::Any, "Number of holes", kCount},
      {Owner::Any, "Depth to drill tip", kLength},
      {Owner::Any, "Thread depth", kLength},
      {Owner::Any, "Spot depth", kLength},
      {Owner::Any, "Peck depth", kLength},
      {Owner::Any, "Total depth", kLength},
      {Owner::Any, "Depth per pass", kLength},
      // Speeds and feeds.
      {Owner::Any, "Surface speed", kSurfaceSpeed},
      {Owner::Any, "Feed per tooth", kChipLoad},
      {Owner::Any, "Feed override", kPercent},
      // The mill cut settings.
      {Owner::Any, "Passes", kCount},
      {Owner::Any, "Step-over", kLength},
      {Owner::Any, "Step-over, % of tool dia", kPercent},
      {Owner::Any, "Finish passes", kCount},
      {Owner::Any, "Stock to leave", kSignedLength},
      {Owner::Any, "Added for linking moves", kPercent},
      {Owner::Any, "Entry feed, % of cutting feed", kPercent},
      {Owner::Any, "Ramp or helix angle", kAngle},
      {Owner::Any, "Lead-in and lead-out, each", kLength},
      // A path's card, and the stock shape's sizes.
      {Owner::Any, "Width", kTrueLength},
      {Owner::Any, "Height", kTrueLength},
      {Owner::Any, "Diameter", kTrueLength},
      {Owner::Any, "Length", kTrueLength},
      {Owner::Any, "Typed length", kTrueLength},
      {Owner::Any, "Length, left to right", kTrueLength},
      {Owner::Any, "Width, up and down", kTrueLength},
      {Owner::Any, "Offset by", kSignedLength},
      // The lathe, and its bar stock in the left panel.
      {Owner::Any, "G50 spindle limit", kRpm},
      {Owner::Any, "Stock diameter", kLength},
      {Owner::Any, "Length to turn", kLength},
      {Owner::Any, "Depth of cut, per side", kLength},
      {Owner::Any, "Leave for finish, per side", kLength},
      {Owner::Any, "Casting stock, per side", kLength},
      {Owner::Any, "Facing passes", kCount},
      {Owner::Any, "Insert width", kToolSize},
      {Owner::Any, "Groove width", kLength},
      {Owner::Any, "Top diameter", kLength},
      {Owner::Any, "Bottom diameter", kLength},
      {Owner::Any, "Transfer time", kSeconds},
      {Owner::Any, "Major diameter", kLength},
      {Owner::Any, "Starts at Z, from Z zero", kLength},
      {Owner::Any, "Thread length", kLength},
      {Owner::Lathe, "Pitch", kPitchMm},
      {Owner::Bar, "Diameter", kLength},
      {Owner::Bar, "Length", kLength},
      // The machine.
      {Owner::Any, "Tool change", kSeconds},
      {Owner::Any, "Turret index", kSeconds},
      {Owner::Any, "Rapid X/Y", kFeedRate},
      {Owner::Any, "Rapid X", kFeedRate},
      {Owner::Any, "Rapid Z", kFeedRate},
      {Owner::Any, "Max spindle", kRpm},
      {Owner::Any, "Max feed", kFeedRate},
      {Owner::Any, "Clearance height", kLength},
      {Owner::Any, "Clearance, start of each cut", kLength},
      {Owner::Any, "Shortest rapid", kSeconds},
      {Owner::Any, "G83 peck reversal", kSeconds},
      {Owner::Any, "G73 chip break pause", kSeconds},
      {Owner::Any, "Tap reverse dwell", kSeconds},
      {Owner::Any, "Tool change to part, X/Y", kSignedLength},
      {Owner::Any, "Tool change to part, Z", kSignedLength},
      // The library.
      {Owner::Any, "Cutting speed", kSurfaceSpeed},
      {Owner::Any, "Feed per tooth (per insert)", kChipLoad},
      {Owner::Any, "Feed per turn of the drill", kChipLoad},
      {Owner::Any, "Roughing speed", kSurfaceSpeed},
      {Owner::Any, "Finishing speed", kSurfaceSpeed},
      {Owner::Any, "Roughing feed", kChipLoad},
      {Owner::Any, "Finishing feed", kChipLoad},
      // The Quote tab, the review and the operations table.
      {Owner::Any, "Material cost per part", kMoney},
      {Owner::Any, "Tool setup minutes per tool", kMinutes},
      {Owner::Any, "Material markup percent", kPercent},
      {Owner::Any, "Bore bar and reamer setup minutes", kMinutes},
      {Owner::Any, "Outside work per part", kMoney},
      {Owner::Any, "First article inspection minutes", kMinutes},
      {Owner::Any, "Tooling and fixturing cost", kMoney},
      {Owner::Any, "Parts to spread tooling over", kQuantity},
      {Owner::Any, "Margin percent", kPercent},
      {Owner::Any, "Engineering and programming hours", kHours},
      {Owner::Any, "Inspection and engineering rate per hour", kHourlyRate},
      {Owner::Any, " load and unload seconds", kSeconds},
      {Owner::Any, " setup hours", kHours},
      {Owner::Any, " shop rate per hour", kHourlyRate},
      {Owner::Any, " surface speed", kSurfaceSpeed},
      {Owner::Any, " feed per tooth", kChipLoad},
      {Owner::Any, " feed percent", kPercent},
      {Owner::Any, " cycle time override percent", kPercent},
      {Owner::Any, " cycle time adjustment, percent", kPercent},
      {Owner::Any, " material cost per part", kMoney},
      {Owner::Any, " margin percent", kPercent},
      {Owner::Any, "Your shop rate, dollars per hour", kHourlyRate},
      // Shown by other tools, machines and layers than the states here.
      {Owner::Any, "Inserts", kFlutes},
      {Owner::Any, "Hole depth", kLength},
      {Owner::Any, "Feed per revolution", kChipLoad},
      {Owner::Any, " feed per revolution", kChipLoad},
      {Owner::Any, "Start bore diameter", kLength},
      {Owner::Any, "Bore diameter", kLength},
      {Owner::Any, "Starts at Z", kLength},
  };
  return table;
}

QString labelOf(const ui::NumberBox* box) {
  if (auto* field = dynamic_cast<const ui::NumberField*>(box)) return field->label()->text();
  return box->lineEdit()->accessibleName();
}

// The expected range of a box: the rule of its own view before one of any,
// its whole label before the end of its name. None when no rule has it.
std::optional<ExpectedRange> expectedFor(const ui::NumberBox* box) {
  const QString label = labelOf(box);
  const Owner owner = ownerOf(box->lineEdit());
  std::optional<ExpectedRange> found;
  int score = 0;
  for (const ExpectedRange& e : expectedRanges()) {
    const bool whole = e.label == label;
    if (!whole && !(e.label.startsWith(' ') && label.endsWith(e.label))) continue;
    if (e.owner != Owner::Any && e.owner != owner) continue;
    const int s = (e.owner == owner ? 2 : 0) + (whole ? 1 : 0);
    if (s >= score) {
      score = s;
      found = e;
    }
  }
  return found;
}

// Every number box of the window that shows.
std::vector<ui::NumberBox*> shownBoxes(QWidget* window) {
  std::vector<ui::NumberBox*> out;
  for (auto* f : window->findChildren<ui::NumberField*>()) {
    if (f->isVisible() && f->box()->isVisible()) out.push_back(f);
  }
  for (auto* e : window->findChildren<ui::LooseNumberEdit*>()) {
    if (e->isVisible()) out.push_back(e);
  }
  return out;
}

// The number a refusal names as the most a box takes: "Type a number of at
// most 25,400." or "Type a number below 180.".
std::optional<double> boundNamed(const QString& refusal) {
  for (const QString& start :
       {QStringLiteral("Type a number of at most "), QStringLiteral("Type a number below ")}) {
    if (!refusal.startsWith(start) || !refusal.endsWith('.')) continue;
    QString n = refusal.mid(start.size());
    n.chop(1);
    n.remove(',');
    bool ok = false;
    const double v = n.toDouble(&ok);
    if (ok) return v;
  }
  return std::nullopt;
}

// Checks the boxes a window shows: each has the range the file reader keeps
// for the value it edits, and "1e308" typed key by key is refused with its
// bound while the store holds what it held. Each box is typed in once.
class EveryBox {
 public:
  EveryBox(RoadDriver& road, QWidget* window) : road_(road), window_(window) {}

  void check(const char* state) {
    SCOPED_TRACE(state);
    for (ui::NumberBox* box : shownBoxes(window_)) {
      const QString label = labelOf(box);
      SCOPED_TRACE(label.toStdString());
      const std::optional<ExpectedRange> expected = expectedFor(box);
      if (!expected) {
        ADD_FAILURE() << "a box no file keeps a range for: " << label.toStdString();
        continue;
      }
      seen_.insert(expected->label + QString::number(static_cast<int>(expected->owner)));
      EXPECT_EQ(box->range(), expected->range) << "not the file reader's range";
      if (typed_.count({box, label})) continue;
      if (typedLabels_.count(label)) continue;
      typed_.insert({box, label});
      typeTooMuch(box);
    }
  }

  // The rules no box of the states met, or whose boxes none was typed in.
  std::vector<QString> unmet() const {
    std::vector<QString> out;
    for (const ExpectedRange& e : expectedRanges()) {
      const bool typed = std::any_of(typedLabels_.begin(), typedLabels_.end(), [&](const QString& label) {
        return label == e.label || (e.label.startsWith(' ') && label.endsWith(e.label));
      });
      if (!seen_.count(e.label + QString::number(static_cast<int>(e.owner))) || !typed)
        out.push_back(e.label);
    }
    return out;
  }

 private:
  // Scrolls the box into its panel's and its table's view; false when it
  // cannot be shown (a panel's edge may clip a pixel or two).
  static bool shown(const QLineEdit* line) {
    const QRect seen = line->visibleRegion().boundingRect();
    return seen.width() == line->width() && seen.height() >= line->height() - 4;
  }
  bool bringIntoView(QLineEdit* line) {
    for (int i = 0; i < 10 && !shown(line); ++i) {
      road_.scrollIntoView(line);
      for (QWidget* p = line->parentWidget(); p; p = p->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(p);
        if (!view) continue;
        const QPoint at = line->mapTo(view->viewport(), line->rect().center());
        const QModelIndex index = view->indexAt(at);
        if (index.isValid()) view->scrollTo(index, QAbstractItemView::PositionAtCenter);
      }
      RoadDriver::settle(20);
    }
    return shown(line);
  }

  void typeTooMuch(ui::NumberBox* box) {
    QLineEdit* line = box->lineEdit();
    if (!bringIntoView(line)) return;
    typedLabels_.insert(labelOf(box));
    store::ProjectStore& store = road_.app().store();
    const store::ProjectFields before = store.state().snapshot();
    const std::optional<double> value = box->value();
    typeOver(road_, line, "1e308");
    EXPECT_EQ(line->text(), "1e308") << "the keys went to " << RoadDriver::where(QApplication::focusWidget());
    const QString refusal = refusalShown(window_).first;
    const std::optional<double> bound = boundNamed(refusal);
    EXPECT_TRUE(bound) << "refused with " << refusal.toStdString();
    if (bound) {
      const double hi = box->taken().hi;
      EXPECT_NEAR(*bound, hi, 1e-3 * std::max(1.0, hi)) << refusal.toStdString();
    }
    EXPECT_TRUE(store.state().snapshot() == before) << "the store holds what it held";
    EXPECT_EQ(box->value(), value);
    ui::endOpenEdit();
    RoadDriver::settle();
    EXPECT_EQ(refusalShown(window_).first, "");
    EXPECT_TRUE(store.state().snapshot() == before);
  }

  RoadDriver& road_;
  QWidget* window_;
  std::set<QString> seen_;
  std::set<std::pair<const ui::NumberBox*, QString>> typed_;
  std::set<QString> typedLabels_;
};

TEST_F(NumberBoxes, EveryBoxHoldsTheFileReadersRangeAndRefusesPastIt) {
  QWidget* window = &road->window();
  EveryBox boxes(*road, window);
  // Opens what holds a box until one of its label shows (of this view).
  const auto shows = [&](const QString& label, Owner owner) {
    for (ui::NumberBox* b : shownBoxes(window)) {
      if (labelOf(b) == label && ownerOf(b->lineEdit()) == owner) return true;
    }
    return false;
  };
  // Presses a heading until what it holds shows.
  const auto openUntil = [&](const QString& heading, const std::function<bool()>& shown) {
    for (int i = 0; i < 2 && !shown(); ++i) {
      press(header(heading));
      RoadDriver::settle();
    }
    EXPECT_TRUE(shown()) << heading.toStdString();
  };
  const auto open = [&](const QString& heading, const QString& label, Owner owner = Owner::Any) {
    openUntil(heading, [&] { return shows(label, owner); });
  };
  const auto openMachine = [&](const QString& label) {
    openUntil("Setup", [&] { return header("Machine for") != nullptr; });
    open("Machine for", label);
  };
  const auto layerNow = [&](const std::function<void(store::ProjectStore&)>& make) {
    make(store());
    RoadDriver::settle();
  };

  // The operations table, the Quote tab, the review and the library.
  ASSERT_TRUE(press(road->button("Operations")));
  boxes.check("operations table");
  ASSERT_TRUE(press(road->button("Quote")));
  boxes.check("Quote tab");
  store().setReviewOpen(true);
  RoadDriver::settle();
  boxes.check("review");
  ASSERT_TRUE(press(road->button("Close")));
  ASSERT_TRUE(press(road->button("Library")));
  boxes.check("library");
  ASSERT_TRUE(press(road->button("Close")));

  // A pocket: its tool, depth, cut settings, entry, speeds and its traced path.
  open("Entry", "Entry feed, % of cutting feed");
  open("Speeds and feeds", "Surface speed");
  boxes.check("pocket");
  // A contour, with a box, a circle and a line drawn as its paths.
  layerNow([&](store::ProjectStore& s) {
    s.patchLayer(pocketId, [](records::Layer& l) { l.millOp->cut = records::MillCut::Contour; });
    s.addOperation("contour");
    for (auto kind : {records::ShapeKind::Box, records::ShapeKind::Circle, records::ShapeKind::Line}) {
      records::Feature f;
      f.page = 1;
      f.points = {{100, 100}, {200, 100}, {200, 150}};
      records::SketchShape shape;
      shape.kind = kind;
      shape.a = {100, 100};
      shape.b = {200, 150};
      shape.c = {150, 150};
      shape.r = 30;
      f.shape = shape;
      s.addFeature(f);
    }
  });
  open("Entry", "Lead-in and lead-out, each");
  boxes.check("contour with drawn paths");
  layerNow([&](store::ProjectStore& s) { s.selectLayer(pocketId); });
  boxes.check("pocket made a contour");
  // Holes: a drill pecking, a tapped hole, a spot drill.
  layerNow([&](store::ProjectStore& s) {
    for (const auto& l : *setup().layers) {
      if (l->op == "drill") s.selectLayer(l->id);
    }
    s.updateLayer([](records::Layer& l) { l.drillCycle = records::DrillCycle::G83; });
  });
  boxes.check("drill");
  layerNow([](store::ProjectStore& s) { s.addTappedHole(); });
  boxes.check("tap");
  layerNow([](store::ProjectStore& s) { s.setUnits(records::Units::In); });
  boxes.check("tap, in inches");
  layerNow([](store::ProjectStore& s) { s.setUnits(records::Units::Mm); });
  layerNow([](store::ProjectStore& s) { s.addOperation("spot"); });
  boxes.check("spot drill");
  // The setup's machine, then the stock shape.
  openMachine("Max spindle");
  boxes.check("machine");
  layerNow([](store::ProjectStore& s) { s.selectSketch(s.state().sketch->front()->id); });
  open("Stock", "Offset by");
  boxes.check("stock");

  // A lathe setup, through its cycles.
  layerNow([](store::ProjectStore& s) {
    s.addSetup(records::MachineType::Lathe);
    s.setCenterline(1, {100, 300}, {400, 300});
    s.addOperation("l-od");
    s.setLatheStock(records::StockBox{{400, 300}, {256, 228}, {}});
    s.updateLathe([](records::LatheOp& op) {
      op.profile = std::vector<records::Point>{{400, 250}, {340, 250}, {330, 240}, {270, 240}};
    });
  });
  boxes.check("lathe, OD rough");
  openMachine("Turret index");
  boxes.check("lathe machine");
  open("Stock", "Length", Owner::Bar);
  boxes.check("lathe bar stock");
  for (auto cycle :
       {records::LatheCycle::Face, records::LatheCycle::OdFinish, records::LatheCycle::IdRough}) {
    layerNow([cycle](store::ProjectStore& s) { s.setLatheCycle(cycle); });
    boxes.check(std::string(records::latheCycleName(cycle)).c_str());
  }
  layerNow([](store::ProjectStore& s) {
    s.addOperation("l-groove");
    s.setLatheStock(records::StockBox{{350, 246}, {332, 256.8}, {}});
  });
  boxes.check("groove");
  layerNow([](store::ProjectStore& s) {
    s.addOperation("l-thread");
    s.updateLathe([](records::LatheOp& op) {
      op.profile = std::vector<records::Point>{{390, 228}, {318, 228}};
    });
  });
  boxes.check("thread");
  layerNow([](store::ProjectStore& s) {
    s.addOperation("l-cutoff");
    s.updateLathe([](records::LatheOp& op) { op.transfer = true; });
  });
  boxes.check("cutoff");
  layerNow([](store::ProjectStore& s) {
    s.addOperation("l-drill");
    s.updateLayer([](records::Layer& l) { l.drillCycle = records::DrillCycle::G83; });
  });
  boxes.check("lathe drill");

  // The welcome dialog's shop rate, on a first run.
  QTemporaryDir first;
  RoadDriver welcome(first.path(), 1280, 800, nullptr, false);
  QWidget* dialog = findByAccessibleName(&welcome.window(), "Two things before your first quote");
  ASSERT_TRUE(dialog && dialog->isVisible());
  // The dialog's first box keeps the keys through the first press after it opened.
  clickThrough(welcome.box("Your company name"));
  RoadDriver::settle();
  EveryBox welcomeBoxes(welcome, dialog);
  welcomeBoxes.check("welcome");

  std::vector<QString> unmet = boxes.unmet();
  const std::vector<QString> welcomeUnmet = welcomeBoxes.unmet();
  std::erase_if(unmet, [&](const QString& label) {
    return std::find(welcomeUnmet.begin(), welcomeUnmet.end(), label) == welcomeUnmet.end();
  });
  // Labels that only other tools, machines or layers show.
  for (const char* other :
       {"Inserts", "Hole depth", "Feed per revolution", " feed per revolution", "Start bore diameter",
        "Bore diameter", "Starts at Z", "Starts at Z, from Z zero"}) {
    std::erase(unmet, QString(other));
  }
  for (const QString& label : unmet) ADD_FAILURE() << "no state showed a box of " << label.toStdString();
}

}  // namespace
}  // namespace quorrel::host
