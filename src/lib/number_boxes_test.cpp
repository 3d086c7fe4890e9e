// Every number box of the window reads what is typed by one rule: a comma
// that can only be the decimal mark is one ("6,8" is 6.8), and a text the
// box refuses ("1,250", which could group thousands, "abc", a negative where
// none is taken) is said to be so beside the box and stores nothing. The
// keys go through the window in millimetres; what counts is the store.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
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
#include "app/panels/setup/library_editor.h"
#include "app/panels/setup/operations_table.h"
#include "app/panels/setup/stock_panel_vm.h"
#include "app/store/store.h"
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

// A text is stored as typed or not at all: an edit that ends refused puts
// back the number the box held when it began (not what its first keys
// stored), leaves no undo step, and the quote saves that number.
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
      {"review, chip load",
       [](NumberBoxes& t) {
         return t.reach(QString::fromStdString(t.pocket().name) + " feed per tooth",
                        {{false, "Quote"}, {false, "Review quote"}});
       },
       [&](NumberBoxes& t, const Held& h) {
         return layerIn(h, t.pocketId).chipLoadOverride.value_or(0) * kMm;
       },
       "0,125", "", 0.125},
      {"lathe, G50",
       [&](NumberBoxes& t) {
         lathe(t);
         return t.reach("G50 spindle limit", {});
       },
       [&](NumberBoxes&, const Held& h) { return setupIn(h, latheId).g50.valueOr(0); }, "1,250", "", 1250},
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
    keyThrough(box, Qt::Key_Tab);
    RoadDriver::settle();
    const double expected = c.typed.value_or(before);
    EXPECT_NEAR(c.stored(*this, Held{*st().setups, *st().quote}), expected, 1e-9 * kMm);
    // The box shows the number typed, or the one it showed before.
    const auto shown = base::parseTypedNumber(box->text().toStdString());
    EXPECT_EQ(shown.has_value(), c.typed || shownBefore) << box->text().toStdString();
    if (shown) {
      EXPECT_NEAR(*shown, c.typed ? *c.typed : shownBefore.value_or(0), 1e-9 * kMm);
    }
    EXPECT_EQ(refusalShown(&road->window()).first, "");
    if (!c.typed) {
      EXPECT_EQ(store().history().undoCount(), steps) << "no undo step";
    }

    keyThrough(&road->window(), Qt::Key_S, Qt::ControlModifier);
    RoadDriver::settle();
    QFile saved(road->lastSaved());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const model::QuoteRead read = model::readQuoteText(saved.readAll().toStdString(), "aluminum");
    ASSERT_TRUE(read.record);
    const records::Project& p = *read.record->project;
    EXPECT_NEAR(c.stored(*this, Held{*p.setups, *p.quote}), expected, 1e-9 * kMm) << "in the saved file";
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

}  // namespace
}  // namespace quorrel::host
